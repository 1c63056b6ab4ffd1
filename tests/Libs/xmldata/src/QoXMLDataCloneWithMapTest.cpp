// Copies into another store with a map (CloneWithMap): whole suite documents and ontologies must write
// back as their sources do, with the DOCTYPE left behind, every source node mapped to its copy and
// every copy in the target store; small trees show defaulted members, expansions, filters, origins and
// the kinds that fall back to a plain deep copy.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataCopyMap.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/CopyTestSupport.h"
#include "tests/Libs/xmldata/src/SerializerTestSupport.h"
#include "tests/Libs/xmldata/src/SuiteDocuments.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"
#include "tests/support/XmlconfCases.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataclonewithmaptest
{
namespace fs = std::filesystem;

namespace clonemaptest
{
using copytest::Written;
using copytest::WrittenWithoutDoctype;
using serializertest::ParseDocument;

bool IsDocumentKind(int32_t kind)
{
    return kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::XMLEntity ||
           kind == QoXMLDataKind::XMLFragment;
}

// Kinds that copy their information-set children; the others are copied whole and mapped alone.
bool CopiesChildren(int32_t kind)
{
    return IsDocumentKind(kind) || kind == QoXMLDataKind::Element || kind == QoXMLDataKind::XMLDecl;
}

// Walks the source as the copy does; every source node must be mapped to the node at its place in the
// copy, which lies in the store and remembers the source when origins are on. Counts the nodes.
void CheckMapped(QoXMLData* source, QoXMLData* copy, const QoXMLDataCopyMap& map, QoXMLDataStore* store,
                 bool origins, size_t& visited)
{
    ++visited;
    const auto found = map.find(source);
    ASSERT_TRUE(found != map.end()) << "unmapped " << Utf8(source->GetKindName()) << " "
                                    << Utf8(source->GetName());
    ASSERT_EQ(found->second, copy) << Utf8(source->GetName());
    EXPECT_EQ(copy->GetStore(), store) << Utf8(source->GetName());
    if (origins)
    {
        ASSERT_NE(copy->GetDocumentContext(), nullptr);
        EXPECT_EQ(copy->GetDocumentContext()->GetOrigin(), source);
    }
    const int32_t kind = source->GetKind();
    if (!CopiesChildren(kind))
        return;
    QoXMLDataInfosetIterator walk;
    source->NewChildIterator(walk);
    QoXMLDataChildPos pos = copy->BeginChildren();
    for (walk.First(); walk.IsValid(); walk.Next())
    {
        QoXMLData* child = walk.Current();
        if (IsDocumentKind(kind) && child->GetKind() == QoXMLDataKind::Doctype)
            continue;
        ASSERT_FALSE(copy->IsEnd(pos)) << "copy of " << Utf8(source->GetName()) << " ends early";
        CheckMapped(child, pos->node, map, store, origins, visited);
        pos = pos->next;
    }
    EXPECT_TRUE(copy->IsEnd(pos)) << "copy of " << Utf8(source->GetName()) << " has more children";
}

// The copy of the document into a fresh store (or one that shares the source's pool) writes what the
// source writes without its DOCTYPE, also after the source is gone. False when the scanner refuses
// the file.
bool CopiesAsWritten(const fs::path& file, bool sharePool)
{
    NodeHolder source = suitedocs::Parse(file);
    if (!source)
        return false;
    const std::u16string expected = WrittenWithoutDoctype(source.get());
    QoRefHandle<QoXMLDataStore> store(sharePool ? new QoXMLDataStore(source->GetStore()->GetNamePool())
                                                : new QoXMLDataStore());
    QoXMLDataCopyMap map;
    NodeHolder copy(source->CloneWithMap(store.GetPointer(), true, &map, nullptr, false));
    EXPECT_EQ(copy->GetKind(), QoXMLDataKind::XMLDocument);
    size_t visited = 0;
    CheckMapped(source.get(), copy.get(), map, store.GetPointer(), true, visited);
    EXPECT_EQ(map.size(), visited) << file;
    if (sharePool)
    {
        // Names come from the shared pool: the same pointers, not copies.
        QoXMLData* root = static_cast<QoXMLDataXMLDocStruct*>(source.get())->GetRootElement();
        EXPECT_EQ(map[root]->GetName(), root->GetName()) << file;
    }
    EXPECT_EQ(WrittenWithoutDoctype(source.get()), expected) << "the copy changed its source: " << file;
    source.reset();
    EXPECT_EQ(Written(copy.get()), expected) << file;
    return true;
}

TEST(QoXMLDataCloneWithMapXmlconf, ValidDocumentsCopyAsWritten)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the conformance suite is not at " << root;
    int copied = 0;
    int refused = 0;
    for (const char* folder : {"xmltest", "sun", "oasis", "ibm", "japanese", "eduni"})
    {
        for (const QoXmlconfCase& test : QoXmlconfCasesOf(root, folder))
        {
            if (test.type != "valid")
                continue;
            if (CopiesAsWritten(test.file, false))
                ++copied;
            else
            {
                ++refused;
                std::cout << "refused by the scanner: " << test.file << "\n";
            }
        }
    }
    std::cout << "copied " << copied << " valid documents; " << refused << " refused by the scanner\n";
    EXPECT_GT(copied, 800);
}

TEST(QoXMLDataCloneWithMapOntologies, CopyAsWritten)
{
    const fs::path folder = fs::path(QO_TESTDATA_DIR) / "ontologies";
    const auto files = suitedocs::Collect({folder}, {".rdf", ".rdfs", ".owl"});
    if (files.empty())
        GTEST_SKIP() << "no ontologies at " << folder;
    for (const fs::path& file : files)
    {
        EXPECT_TRUE(CopiesAsWritten(file, false)) << "refused: " << file;
        EXPECT_TRUE(CopiesAsWritten(file, true)) << "refused: " << file;
    }
}

// ---- small trees ----

QoXMLData* Root(const NodeHolder& doc)
{
    return doc->GetFirstChildElement();
}

// An element's simple content is its own text, not a child: the copy must keep it.
TEST(QoXMLDataCloneWithMap, SimpleContentIsCopied)
{
    NodeHolder doc = ParseDocument(u"<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                                   u"xmlns:rdfs='http://www.w3.org/2000/01/rdf-schema#'>"
                                   u"<rdfs:label>Pizza</rdfs:label><rdfs:comment xml:lang='en'>A dish"
                                   u"</rdfs:comment></rdf:RDF>");
    ASSERT_TRUE(doc);
    QoXMLData* label = xmldatatest::Child(Root(doc), 2);
    ASSERT_EQ(xmldatatest::Describe(label), "rdfs:label=Pizza");
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    NodeHolder copy(label->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, false));
    EXPECT_EQ(Utf8(copy->GetText()), "Pizza");
    EXPECT_EQ(Written(copy.get()), u"<rdfs:label>Pizza</rdfs:label>");

    NodeHolder whole(Root(doc)->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, false));
    EXPECT_EQ(Written(whole.get()), Written(Root(doc)));
    EXPECT_NE(Written(whole.get()).find(u"<rdfs:label>Pizza</rdfs:label>"), std::u16string::npos);
}

size_t CountTree(const QoXMLData* node)
{
    size_t count = 1;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        count += CountTree(pos->node);
    return count;
}

// Each kind copied on its own: where the copy lives and what it writes.
TEST(QoXMLDataCloneWithMap, EachKindOnItsOwn)
{
    NodeHolder doc = ParseDocument(u"<?xml version='1.0' encoding='UTF-8'?><!DOCTYPE r [<!ENTITY e 'x'>]>"
                                   u"<r a='&lt;1'>t<![CDATA[<c>]]><!--k--><?p d?><e>s</e></r>");
    ASSERT_TRUE(doc);
    QoXMLData* decl = xmldatatest::Child(doc.get(), 0);
    QoXMLData* doctype = xmldatatest::Child(doc.get(), 1);
    QoXMLData* r = Root(doc);
    struct Case
    {
        QoXMLData* source;
        bool ownCopy; // false: a deep copy in the source's store
    };
    const Case cases[] = {
        {decl, true},
        {doctype, false},
        {r, true},
        {xmldatatest::Child(r, 0), true},  // attribute
        {xmldatatest::Child(r, 1), true},  // text
        {xmldatatest::Child(r, 2), false}, // CDATA
        {xmldatatest::Child(r, 3), true},  // comment
        {xmldatatest::Child(r, 4), true},  // processing instruction
        {xmldatatest::Child(r, 5), true},  // element with simple content
    };
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.source->GetKindName()));
        QoXMLDataCopyMap map;
        NodeHolder copy(c.source->CloneWithMap(store.GetPointer(), false, &map, nullptr, false));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetKind(), c.source->GetKind());
        EXPECT_EQ(copy->GetParent(), nullptr);
        EXPECT_EQ(copy->GetStore(), c.ownCopy ? store.GetPointer() : doc->GetStore());
        EXPECT_EQ(Written(copy.get()), Written(c.source));
        EXPECT_EQ(map.size(), c.ownCopy ? CountTree(copy.get()) : 1u);
        EXPECT_EQ(map[c.source], copy.get());
    }
}

// A CDATA section copied under an element moves into the element copy's store.
TEST(QoXMLDataCloneWithMap, FallbackChildrenJoinTheTargetStore)
{
    NodeHolder doc = ParseDocument(u"<r><![CDATA[x]]>y</r>");
    ASSERT_TRUE(doc);
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    NodeHolder copy(Root(doc)->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, false));
    EXPECT_EQ(xmldatatest::Child(copy.get(), 0)->GetStore(), store.GetPointer());
    EXPECT_EQ(Written(copy.get()), u"<r><![CDATA[x]]>y</r>");
}

// Validation adds a defaulted attribute as a member of the element's document context.
TEST(QoXMLDataCloneWithMap, DefaultedMembersOnlyOnRequest)
{
    NodeHolder doc = ParseDocument(u"<r a='1'><b/></r>");
    ASSERT_TRUE(doc);
    QoXMLData* r = Root(doc);
    auto* defaulted = new QoXMLDataAttr(u"d", u"2", doc->GetStore());
    defaulted->GetOrCreateDocumentContext()->SetDefaulted(true);
    defaulted->GetOrCreateDocumentContext()->SetPropertyCode(12);
    r->GetOrCreateDocumentContext()->AddMember(defaulted);

    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    NodeHolder without(r->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, false));
    EXPECT_EQ(xmldatatest::Describe(without.get()), "r(@a=1,b)");
    NodeHolder with(r->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, true));
    EXPECT_EQ(xmldatatest::Describe(with.get()), "r(@a=1,@d=2,b)");
    const QoXMLDataDocumentContext* context = xmldatatest::Child(with.get(), 1)->GetDocumentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->IsDefaulted());
    EXPECT_EQ(context->GetPropertyCode(), 12);
    // The specified attribute has no context and its copy gets none.
    EXPECT_EQ(xmldatatest::Child(with.get(), 0)->GetDocumentContext(), nullptr);
}

// An expanded entity reference stands for its members: the copy holds the expanded content.
TEST(QoXMLDataCloneWithMap, ExpansionsAreCopiedAsTheirContent)
{
    NodeHolder doc = ParseDocument(u"<r>x<ref/>z</r>");
    ASSERT_TRUE(doc);
    QoXMLData* ref = xmldatatest::Child(Root(doc), 1);
    QoXMLDataDocumentContext* context = ref->GetOrCreateDocumentContext();
    context->SetExpanded(true);
    context->AddMember(new QoXMLDataText(u"A", doc->GetStore()));
    context->AddMember(new QoXMLDataElement(u"b", u"B", doc->GetStore()));

    QoXMLDataCopyMap map;
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    NodeHolder copy(Root(doc)->CloneWithMap(store.GetPointer(), false, &map, nullptr, false));
    EXPECT_EQ(xmldatatest::Describe(copy.get()), "r(\"x\",\"A\",b=B,\"z\")");
    EXPECT_EQ(map.count(ref), 0u) << "the expanded node itself is not copied";
    EXPECT_EQ(map.size(), 5u);
}

TEST(QoXMLDataCloneWithMap, DocumentKindsCopyAsDocumentsWithoutDoctype)
{
    NodeHolder doc = ParseDocument(u"<!DOCTYPE r><!--c--><r/>");
    ASSERT_TRUE(doc);
    NodeHolder copy(doc->CloneWithMap(nullptr, false, nullptr, nullptr, false));
    EXPECT_NE(copy->GetStore(), doc->GetStore()) << "a document without target makes a store";
    EXPECT_EQ(Written(copy.get()), u"<!--c-->\n<r></r>\n");

    // Entity and fragment documents copy into plain documents.
    for (QoXMLData* source : {static_cast<QoXMLData*>(new QoXMLDataXMLEntityDocStruct()),
                              static_cast<QoXMLData*>(new QoXMLDataXMLDocStructFragment(doc->GetStore()))})
    {
        NodeHolder holder(source);
        xmldatatest::Add(source, QoXMLDataKind::Element, u"e", u"v");
        NodeHolder entityCopy(source->CloneWithMap(nullptr, false, nullptr, nullptr, false));
        EXPECT_EQ(entityCopy->GetKind(), QoXMLDataKind::XMLDocument);
        EXPECT_EQ(xmldatatest::Describe(entityCopy.get()), "#0:(e=v)");
    }
}

class ElementsOnly : public QoXMLDataCopyFilter
{
public:
    bool Accepts(const QoXMLData* source) const override { return source->IsElement(); }
};

TEST(QoXMLDataCloneWithMap, FilterChoosesWhatTheMapRecords)
{
    NodeHolder doc = ParseDocument(u"<r a='1'>t<e b='2'><f/></e><!--c--><![CDATA[d]]></r>");
    ASSERT_TRUE(doc);
    QoXMLData* r = Root(doc);
    QoXMLData* e = xmldatatest::Child(r, 2);
    QoXMLData* f = xmldatatest::Child(e, 1);
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());

    ElementsOnly filter;
    QoXMLDataCopyMap map;
    NodeHolder copy(r->CloneWithMap(store.GetPointer(), false, &map, &filter, false));
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[r], copy.get());
    EXPECT_EQ(map[e], xmldatatest::Child(copy.get(), 2));
    EXPECT_EQ(map[f], xmldatatest::Child(xmldatatest::Child(copy.get(), 2), 1));
    EXPECT_EQ(Written(copy.get()), Written(r)) << "a filter leaves out nothing from the copy";

    // Without a filter every node is recorded; a map given again keeps the newest copies.
    QoXMLDataCopyMap all;
    NodeHolder first(r->CloneWithMap(store.GetPointer(), false, &all, nullptr, false));
    NodeHolder second(r->CloneWithMap(store.GetPointer(), false, &all, nullptr, false));
    EXPECT_EQ(all.size(), 8u);
    EXPECT_EQ(all[r], second.get());
}

TEST(QoXMLDataCloneWithMap, OriginIsTheFirstSource)
{
    NodeHolder doc = ParseDocument(u"<r><e/></r>");
    ASSERT_TRUE(doc);
    QoXMLData* r = Root(doc);
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    NodeHolder copy(r->CloneWithMap(store.GetPointer(), true, nullptr, nullptr, false));
    NodeHolder copyOfCopy(copy->CloneWithMap(store.GetPointer(), true, nullptr, nullptr, false));
    EXPECT_EQ(copy->GetDocumentContext()->GetOrigin(), r);
    EXPECT_EQ(copyOfCopy->GetDocumentContext()->GetOrigin(), r);
    EXPECT_EQ(xmldatatest::Child(copyOfCopy.get(), 0)->GetDocumentContext()->GetOrigin(),
              xmldatatest::Child(r, 0));
    // Without origins the copies carry no context at all.
    NodeHolder plain(r->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, false));
    EXPECT_EQ(plain->GetDocumentContext(), nullptr);
}

// The copy's attributes write as written and answer the expanded value the source answers.
TEST(QoXMLDataCloneWithMap, AttributeKeepsItsWrittenAndExpandedValue)
{
    NodeHolder doc = ParseDocument(u"<r a='x&amp;y'/>");
    ASSERT_TRUE(doc);
    QoXMLData* a = xmldatatest::Child(Root(doc), 0);
    static_cast<QoXMLDataAttr*>(a)->SetValue(doc->GetStore()->InternName(u"x&y", 3));
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    NodeHolder copy(Root(doc)->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, false));
    doc.reset();
    EXPECT_EQ(Written(copy.get()), u"<r a=\"x&amp;y\"></r>");
    EXPECT_EQ(std::u16string(xmldatatest::Child(copy.get(), 0)->GetValue()), u"x&y");
}

// Namespace declarations are the copy's own: they resolve once the source is gone.
TEST(QoXMLDataCloneWithMap, CopyResolvesPrefixesThroughItsOwnDeclarations)
{
    NodeHolder doc = ParseDocument(u"<p:r xmlns:p='urn:p'><p:e/></p:r>");
    ASSERT_TRUE(doc);
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    NodeHolder copy(Root(doc)->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, false));
    doc.reset();
    EXPECT_EQ(std::u16string(xmldatatest::Child(copy.get(), 1)->GetNamespaceURI()), u"urn:p");
}

// Copies start without view state, so they belong to no grid table of the source.
TEST(QoXMLDataCloneWithMap, CopiesCarryNoViewState)
{
    NodeHolder doc = ParseDocument(u"<r><e>1</e><![CDATA[c]]></r>");
    ASSERT_TRUE(doc);
    QoXMLData* r = Root(doc);
    for (QoXMLData* node : {r, xmldatatest::Child(r, 0), xmldatatest::Child(r, 1)})
        node->SetViewFlag(true, false, QoXMLDataViewState::FlagExpanded);
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    NodeHolder copy(r->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, false));
    NodeHolder cdata(
        xmldatatest::Child(r, 1)->CloneWithMap(store.GetPointer(), false, nullptr, nullptr, false));
    for (QoXMLData* node :
         {copy.get(), xmldatatest::Child(copy.get(), 0), xmldatatest::Child(copy.get(), 1), cdata.get()})
    {
        const QoXMLDataNodeLink* link = node->GetLink();
        EXPECT_TRUE(link == nullptr || QoXMLDataNodeLink::IsPrimary(link) || link->GetViewState() == nullptr)
            << Utf8(node->GetKindName());
    }
}

// The node factory's copy: into the node's own store, filling the map.
TEST(QoXMLDataCloneWithMap, InitializerCopiesIntoTheNodesStore)
{
    NodeHolder doc = ParseDocument(u"<r><e>1</e></r>");
    ASSERT_TRUE(doc);
    QoXMLDataCopyMap map;
    NodeHolder copy(QoXMLDataInitializer::Instance().CloneNodeWithMap(Root(doc), &map));
    EXPECT_EQ(copy->GetStore(), doc->GetStore());
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(Written(copy.get()), u"<r><e>1</e></r>");
    EXPECT_EQ(QoXMLDataInitializer::Instance().CloneNodeWithMap(nullptr, &map), nullptr);
}
} // namespace clonemaptest

} // namespace qoxmldataclonewithmaptest
