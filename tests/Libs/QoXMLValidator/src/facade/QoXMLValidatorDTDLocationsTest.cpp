// Where a DTD declaration argument leads: every declaration located by LocateDTDComponent leads back
// to its declaring node, by the path of its node, by its index among the namesakes of its document,
// or, when it was declared in a fragment re-parsed during validation, to the markup the fragment was
// made from. The system's DTDs (DocBook, XHTML 1.1, SVG 1.1) are walked declaration by declaration.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorMessageArguments.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TempFolder.h"

namespace dtdlocationtest
{
std::string Utf8(const char16_t* text)
{
    return text != nullptr ? QoString(text).ToUTF8String() : std::string();
}

std::string Utf8(const QoSymbol& text)
{
    return Utf8(text.c_str());
}

bool SameText(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

// The node kind that a declaration step names.
int32_t NodeKindOfStep(int32_t stepKind)
{
    switch (stepKind)
    {
    case QoXMLDataLocationStep::KindElement:
        return QoXMLDataKind::Element;
    case QoXMLDataLocationStep::KindText:
        return QoXMLDataKind::Text;
    case QoXMLDataLocationStep::KindCData:
        return QoXMLDataKind::CData;
    case QoXMLDataLocationStep::KindPI:
        return QoXMLDataKind::PI;
    case QoXMLDataLocationStep::KindComment:
        return QoXMLDataKind::Comment;
    case QoXMLDataLocationStep::KindDefElement:
        return QoXMLDataKind::DefElement;
    case QoXMLDataLocationStep::KindDefAttlist:
        return QoXMLDataKind::DefAttlist;
    case QoXMLDataLocationStep::KindDefEntity:
        return QoXMLDataKind::DefEntity;
    case QoXMLDataLocationStep::KindDefNotation:
        return QoXMLDataKind::DefNotation;
    case QoXMLDataLocationStep::KindDoctype:
        return QoXMLDataKind::Doctype;
    default:
        return -1;
    }
}

bool IsDeclarationKind(int32_t kind)
{
    return kind == QoXMLDataKind::DefElement || kind == QoXMLDataKind::DefAttlist ||
           kind == QoXMLDataKind::DefEntity || kind == QoXMLDataKind::DefNotation;
}

// The declarations of the kind (and name) in document order; what lies inside a declaration (content
// particles, the pieces of an attribute definition) are no declarations of their own.
void CollectInDocumentOrder(const QoXMLData* node, int32_t kind, const char16_t* name,
                            std::vector<const QoXMLData*>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos != nullptr && !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (IsDeclarationKind(child->GetKind()))
        {
            if (child->GetKind() == kind && (name == nullptr || SameText(child->GetName(), name)))
                out.push_back(child);
            continue;
        }
        CollectInDocumentOrder(child, kind, name, out);
    }
}

// The node a path of steps names, read from the document independently of how it was written: each
// step picks among the children of its kind (and name) the one at its index.
const QoXMLData* ResolvePath(const QoXMLData* document, const QoXMLDataLocation& location)
{
    const QoXMLData* current = document;
    for (const QoXMLDataLocationStep& step : location.GetSteps())
    {
        const int32_t kind = NodeKindOfStep(step.kind);
        const QoXMLData* found = nullptr;
        int32_t index = 0;
        for (QoXMLDataChildPos pos = current->BeginChildren(); pos != nullptr && !current->IsEnd(pos);
             pos = pos->next)
        {
            if (pos->node->GetKind() != kind ||
                (step.name != nullptr && !SameText(pos->node->GetName(), step.name)))
                continue;
            if (index++ == step.index)
            {
                found = pos->node;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        current = found;
    }
    return current;
}

// A declaration step alone: the index-th namesake of the document, in document order.
const QoXMLData* ResolveIndex(const QoXMLData* document, const QoXMLDataLocationStep& step)
{
    std::vector<const QoXMLData*> namesakes;
    CollectInDocumentOrder(document, NodeKindOfStep(step.kind), step.name, namesakes);
    return step.index >= 0 && static_cast<size_t>(step.index) < namesakes.size() ? namesakes[step.index]
                                                                                 : nullptr;
}

const QoXMLData* RootOf(const QoXMLData* node)
{
    while (node != nullptr && node->GetParent() != nullptr)
        node = node->GetParent();
    return node;
}

// A DTD loaded by a facade of one mode, with every declaration its DOCTYPE holds.
struct LoadedDTD
{
    LoadedDTD(const std::string& file, int32_t mode)
        : catalog{nullptr, true}, storage(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance()),
          facade(&storage, mode)
    {
        const QoString location = QoString::FromUTF8(file);
        QoSymbol error;
        node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindDTD, error, false, nullptr);
        if (node == nullptr)
        {
            failure = "load: " + Utf8(error);
            return;
        }
        facade.Validate(node, false, false, false);
        if (const QoXMLValidatorException* record = facade.GetCurrentException(); record && record->kind != 0)
        {
            failure = "validate: kind " + std::to_string(record->kind);
            return;
        }
        const QoXMLVal_entityImpl* entity =
            QoXMLVal_entity(facade.GetRootSymbolSpace()->FindEntity(facade.GetDocumentLocation(node)))
                .GetImpl();
        if (entity == nullptr || entity->doctype.IsNull())
        {
            failure = "no declarations";
            return;
        }
        const QoSymbol& doctype = entity->doctype;
        for (const char16_t* space :
             {u"/elementdecl", u"/GEDecl", u"/PEDecl", u"/NDataDecl", u"/NotationDecl"})
            Collect(GetDTDDeclarations(doctype, space));
        const QoSymbol perElement = GetDTDDeclarations(doctype, u"/AttlistDeclNoElement");
        for (QoSymbol::Iterator it(perElement.NewIteratorImpl()); it.IsValid(); it.Next())
            Collect(it.GetCurrent());
    }

    void Collect(const QoSymbol& set)
    {
        for (QoSymbol::Iterator it(set.NewIteratorImpl()); it.IsValid(); it.Next())
        {
            const QoSymbol declaration = it.GetCurrent();
            if (declaration.IsKindOf(QoXMLVal_ValidationComponentImpl::GetXMLValidationComponentClass()) &&
                !IsPredefinedEntity(declaration))
                declarations.push_back(declaration);
        }
    }

    QoXMLCatalog catalog;
    QoXMLFileStorage storage;
    QoXMLValidator facade;
    QoXMLData* node = nullptr;
    std::string failure;
    std::vector<QoSymbol> declarations;
};

// How each declaration was found again.
struct Tally
{
    size_t byPath = 0;
    size_t byIndex = 0;
    size_t byFragmentMarkup = 0;
    size_t byDocumentOnly = 0;
    std::vector<std::string> failures;

    void Fail(const std::string& text)
    {
        if (failures.size() < 20)
            failures.push_back(text);
        else if (failures.size() == 20)
            failures.push_back("...");
    }
};

// Locates one declaration and checks that the location leads back to it.
void CheckDeclaration(const LoadedDTD& dtd, const QoSymbol& component, Tally& tally)
{
    const auto* declaration = dynamic_cast<const QoXMLVal_DTDComponentImpl*>(component.GetPointer());
    ASSERT_NE(declaration, nullptr);
    const std::string label = QoString(component.GetClass()->name).ToUTF8String() + " " +
                              Utf8(declaration->GetNameSymbol()) + " in " + Utf8(declaration->GetBaseURI());
    QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
    const QoXMLDataLocationPos pos = LocateDTDComponent(list, component);
    const QoXMLDataLocation& entry = QoXMLDataLocationList::GetEntry(pos);
    const QoXMLData* declaring = declaration->GetXMLData();
    const QoXMLData* locationNode = declaration->GetLocationNode();

    if (pos.IsNull())
        tally.Fail(label + ": no location");
    else if (!SameText(entry.GetName(), declaration->GetBaseURI().c_str()))
        tally.Fail(label + ": document " + Utf8(entry.GetName()));
    else
    {
        // The document the entry names, as the facade knows it; else the one the markup lies in.
        const QoXMLData* document = dtd.facade.FindDocument(declaration->GetBaseURI());
        if (document == nullptr)
            document = RootOf(locationNode);
        const auto& steps = entry.GetSteps();
        const bool declarationStep = steps.size() == 1 && IsDeclarationKind(NodeKindOfStep(steps[0].kind));
        if (steps.empty())
        {
            // Declared in a fragment: the document is the one whose markup the fragment was made from.
            if (declaring == locationNode && !IsDeclarationKind(locationNode->GetKind()))
                tally.Fail(label + ": a declaration of the document itself without a step");
            else if (RootOf(locationNode) != document &&
                     RootOf(locationNode)->GetKind() == QoXMLDataKind::DTDDocument)
                tally.Fail(label + ": the entry names another document than the markup's");
            else
                ++tally.byDocumentOnly;
        }
        else if (declarationStep && declaring == locationNode &&
                 ResolveIndex(document, steps[0]) == declaring)
            ++tally.byIndex;
        else if (ResolvePath(RootOf(locationNode), entry) == locationNode && RootOf(locationNode) == document)
        {
            if (declaring == locationNode)
                ++tally.byPath;
            else if (locationNode->GetSourceStart() != -1 &&
                     (entry.GetPosition() != locationNode->GetSourceStart() ||
                      entry.GetLength() != locationNode->GetSourceEnd() - locationNode->GetSourceStart()))
                tally.Fail(label + ": the range is not the markup's");
            else
                ++tally.byFragmentMarkup;
        }
        else
        {
            std::vector<const QoXMLData*> namesakes;
            CollectInDocumentOrder(document, NodeKindOfStep(steps[0].kind), steps[0].name, namesakes);
            tally.Fail(
                label + ": the location names another node (" + std::to_string(steps.size()) +
                " steps, last index " + std::to_string(steps.back().index) + ", namesakes " +
                std::to_string(namesakes.size()) + ", node " +
                Utf8(declaring ? declaring->GetName() : nullptr) + " kind " +
                std::to_string(declaring ? declaring->GetKind() : -1) + " parent " +
                std::to_string(declaring && declaring->GetParent() ? declaring->GetParent()->GetKind() : -1) +
                (RootOf(declaring) == document ? " same doc" : " other doc") + "; location node " +
                Utf8(locationNode ? locationNode->GetName() : nullptr) + " kind " +
                std::to_string(locationNode ? locationNode->GetKind() : -1) + " step " + Utf8(steps[0].name) +
                " kind " + std::to_string(steps[0].kind) +
                (RootOf(locationNode) == document ? " loc same doc" : " loc other doc") + " resolved " +
                std::to_string(reinterpret_cast<uintptr_t>(ResolvePath(RootOf(locationNode), entry))) + ")");
        }
    }
    QoXMLDataLocationList::Destroy(list);
}

struct SystemDTD
{
    const char* name;
    const char* file;
};

const SystemDTD systemDTDs[] = {
    {"docbookx", "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd"},
    {"xhtml11", "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml11-20101123/xhtml11.dtd"},
    {"svg11", "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd"},
};

std::string Report(const Tally& tally)
{
    std::string text = "path " + std::to_string(tally.byPath) + ", index " + std::to_string(tally.byIndex) +
                       ", fragment markup " + std::to_string(tally.byFragmentMarkup) + ", document only " +
                       std::to_string(tally.byDocumentOnly);
    for (const std::string& failure : tally.failures)
        text += "\n  " + failure;
    return text;
}
} // namespace dtdlocationtest

namespace dtdlocationtest
{
// Loads the DTD with a facade of the mode and locates every declaration of it.
void CheckSystemDTD(const SystemDTD& file, int32_t mode)
{
    if (!std::filesystem::exists(file.file))
        QO_SKIP_OR_FAIL_UNDER_CI() << file.file
                                   << " is missing (Debian packages docbook-xml and w3c-sgml-lib)";
    const auto dtd = std::make_unique<LoadedDTD>(file.file, mode);
    ASSERT_TRUE(dtd->failure.empty()) << dtd->failure;
    ASSERT_FALSE(dtd->declarations.empty());
    Tally tally;
    for (const QoSymbol& declaration : dtd->declarations)
        CheckDeclaration(*dtd, declaration, tally);
    const std::string report = Report(tally);
    testing::Test::RecordProperty("located", report);
    std::printf("%s mode %d: %zu declarations: %s\n", file.name, mode, dtd->declarations.size(),
                report.c_str());
    EXPECT_TRUE(tally.failures.empty()) << report;
}

// One suite per DTD, so that each stays short under the sanitizers; the parameter is the facade's mode
// (1 the ordinary one, which locates the declarations of the DTD's own document by their node).
class DocBookDTDLocations : public testing::TestWithParam<int32_t>
{
};
class XHTMLDTDLocations : public testing::TestWithParam<int32_t>
{
};
class SVGDTDLocations : public testing::TestWithParam<int32_t>
{
};
} // namespace dtdlocationtest

using dtdlocationtest::DocBookDTDLocations;
using dtdlocationtest::SVGDTDLocations;
using dtdlocationtest::XHTMLDTDLocations;

TEST_P(DocBookDTDLocations, EveryDeclarationLeadsBackToItsNode)
{
    dtdlocationtest::CheckSystemDTD(dtdlocationtest::systemDTDs[0], GetParam());
}

TEST_P(XHTMLDTDLocations, EveryDeclarationLeadsBackToItsNode)
{
    dtdlocationtest::CheckSystemDTD(dtdlocationtest::systemDTDs[1], GetParam());
}

TEST_P(SVGDTDLocations, EveryDeclarationLeadsBackToItsNode)
{
    dtdlocationtest::CheckSystemDTD(dtdlocationtest::systemDTDs[2], GetParam());
}

// Each mode is a suite of its own as well: a DocBook load takes long under the sanitizers.
INSTANTIATE_TEST_SUITE_P(OrdinaryMode, DocBookDTDLocations, testing::Values(1));
INSTANTIATE_TEST_SUITE_P(OtherMode, DocBookDTDLocations, testing::Values(52));
INSTANTIATE_TEST_SUITE_P(OrdinaryMode, XHTMLDTDLocations, testing::Values(1));
INSTANTIATE_TEST_SUITE_P(OtherMode, XHTMLDTDLocations, testing::Values(52));
INSTANTIATE_TEST_SUITE_P(OrdinaryMode, SVGDTDLocations, testing::Values(1));
INSTANTIATE_TEST_SUITE_P(OtherMode, SVGDTDLocations, testing::Values(52));

// The steps each declaration of a small DTD gets, in the ordinary mode (the path of its node) and in
// another (its index among the namesakes of its document), and for declarations a parameter entity
// brought in (only the document, or the markup that was re-parsed).
TEST(DTDLocations, StepsOfEachDeclaration)
{
    TempFolder folder;
    const std::string file = folder / "main.dtd";
    TempFolder::Write(file, "<!ELEMENT a (b)>\n"
                            "<!ATTLIST a x CDATA #IMPLIED y CDATA #IMPLIED>\n"
                            "<!ENTITY % p 'q'>\n"
                            "<!ENTITY p 'g'>\n"
                            "<!ELEMENT b EMPTY>\n"
                            "<!ATTLIST b z CDATA #IMPLIED>\n"
                            "<!ENTITY % n 'c'>\n"
                            "<!ELEMENT %n; EMPTY>\n"
                            "<!NOTATION t SYSTEM 't'>\n");
    struct Expected
    {
        const char* space;
        const char* name;
        const char* steps; // kind:name:index of each step
    };
    const Expected expected[] = {
        {"/elementdecl", "a", "10:a:0"},
        {"/elementdecl", "b", "10:b:0"},
        {"/AttlistDeclNoElement/a", "x", "11::0"},
        {"/AttlistDeclNoElement/a", "y", "11::1"},
        {"/AttlistDeclNoElement/b", "z", "11::2"},
        {"/PEDecl", "p", "13:% p:0"},
        {"/GEDecl", "p", "13:p:0"},
        {"/NotationDecl", "t", "14:t:0"},
    };
    for (int32_t mode : {1, 52})
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        dtdlocationtest::LoadedDTD dtd(file, mode);
        ASSERT_TRUE(dtd.failure.empty()) << dtd.failure;
        const QoXMLVal_entityImpl* entity = QoXMLVal_entity(dtd.facade.GetRootSymbolSpace()->FindEntity(
                                                                dtd.facade.GetDocumentLocation(dtd.node)))
                                                .GetImpl();
        ASSERT_NE(entity, nullptr);
        for (const Expected& e : expected)
        {
            SCOPED_TRACE(std::string(e.space) + " " + e.name);
            std::string space = e.space;
            QoSymbol set;
            if (space.rfind("/AttlistDeclNoElement/", 0) == 0)
                set = GetDTDDeclarations(entity->doctype, u"/AttlistDeclNoElement")
                          .SetFindText(QoString::FromUTF8(space.substr(22)).c_str());
            else
                set = GetDTDDeclarations(entity->doctype, QoString::FromUTF8(space).c_str());
            const QoSymbol declaration = set.SetFindText(QoString::FromUTF8(e.name).c_str());
            ASSERT_FALSE(declaration.IsNull());
            QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
            const QoXMLDataLocation& entry =
                QoXMLDataLocationList::GetEntry(LocateDTDComponent(list, declaration));
            std::string steps;
            for (const QoXMLDataLocationStep& step : entry.GetSteps())
                steps += (steps.empty() ? "" : "/") + std::to_string(step.kind) + ":" +
                         dtdlocationtest::Utf8(step.name) + ":" + std::to_string(step.index);
            // The ordinary mode writes the path of the node, the same single step in a DTD document;
            // every attribute definition is a declaration node of its own.
            EXPECT_EQ(steps, e.steps);
            EXPECT_EQ(dtdlocationtest::Utf8(entry.GetName()), dtdlocationtest::Utf8(entity->baseURI));
            // Located by index, an attribute definition carries the range it records.
            if (mode != 1 && GetAttlistDecl(declaration) != nullptr)
            {
                EXPECT_EQ(entry.GetPosition(), GetAttlistDecl(declaration)->GetSourceStart());
            }
            QoXMLDataLocationList::Destroy(list);
        }
        // The element whose name a parameter entity gives was declared by a re-parsed node.
        const QoSymbol c = GetDTDDeclarations(entity->doctype, u"/elementdecl").SetFindText(u"c");
        ASSERT_FALSE(c.IsNull());
        QoXMLDataLocationList* list = QoXMLDataLocationList::Create();
        const QoXMLDataLocation& entry = QoXMLDataLocationList::GetEntry(LocateDTDComponent(list, c));
        const auto* declaration = dynamic_cast<const QoXMLVal_DTDComponentImpl*>(c.GetPointer());
        const QoXMLData* markup = declaration->GetLocationNode();
        ASSERT_NE(declaration->GetXMLData(), markup);
        if (mode == 1)
        {
            ASSERT_EQ(entry.GetSteps().size(), 1u);
            EXPECT_EQ(entry.GetPosition(), markup->GetSourceStart());
            EXPECT_EQ(entry.GetLength(), markup->GetSourceEnd() - markup->GetSourceStart());
        }
        else
            EXPECT_TRUE(entry.GetSteps().empty());
        QoXMLDataLocationList::Destroy(list);
    }
}
