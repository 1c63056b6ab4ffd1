// Conversion of a node into another kind in its place, with undo back to the original text; which
// conversions are allowed; empty copies of every kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"
#include "tests/Libs/xmldata/src/CopyTestSupport.h"
#include "tests/Libs/xmldata/src/SerializerTestSupport.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/Utf8.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataconverttotest
{
namespace converttest
{
using copytest::Written;
using serializertest::ParseDocument;

// The node reached from the document by child indices.
QoXMLData* At(QoXMLData* doc, std::initializer_list<int> path)
{
    QoXMLData* node = doc;
    for (int index : path)
    {
        node = xmldatatest::Child(node, index);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

struct ConvertCase
{
    const char16_t* source;
    std::initializer_list<int> path;
    int32_t kind;
    const char16_t* expected; // the document written after the conversion
};

TEST(QoXMLDataConvertTo, ConvertsInPlaceAndUndoes)
{
    const ConvertCase cases[] = {
        {u"<r><a>text</a></r>", {0, 0}, QoXMLDataKind::Comment, u"<r><!--text--></r>\n"},
        {u"<r><a/></r>", {0, 0}, QoXMLDataKind::Text, u"<r></r>\n"},
        {u"<r>x<!--c--></r>", {0, 1}, QoXMLDataKind::Text, u"<r>xc</r>\n"},
        {u"<r>abc<b/></r>", {0, 0}, QoXMLDataKind::CData, u"<r><![CDATA[abc]]><b></b></r>\n"},
        {u"<r><![CDATA[y]]><b/></r>", {0, 0}, QoXMLDataKind::Text, u"<r>y<b></b></r>\n"},
        {u"<r><?pi data?></r>", {0, 0}, QoXMLDataKind::Element, u"<r><pi>data</pi></r>\n"},
        {u"<r><e>d</e></r>", {0, 0}, QoXMLDataKind::PI, u"<r><?e d?></r>\n"},
        {u"<r a='v'/>", {0, 0}, QoXMLDataKind::Element, u"<r><a>v</a></r>\n"},
        {u"<r><a>v</a></r>", {0, 0}, QoXMLDataKind::Attribute, u"<r a=\"v\"></r>\n"},
        {u"<r><!--k--><?p d?></r>", {0}, QoXMLDataKind::Doctype, u"<!DOCTYPE r [\n<!--k-->\n<?p d?>\n]>\n"},
    };
    for (const ConvertCase& c : cases)
    {
        SCOPED_TRACE(Utf8(c.source) + " to kind " + std::to_string(c.kind));
        NodeHolder doc = ParseDocument(c.source);
        ASSERT_TRUE(doc);
        const std::u16string original = Written(doc.get());
        QoXMLData* old = At(doc.get(), c.path);
        ASSERT_NE(old, nullptr);
        ASSERT_TRUE(old->CanConvertTo(c.kind));
        std::vector<NodeHolder> taken;
        {
            QoXMLUndoStep undo;
            QoXMLData* made = old->ConvertTo(c.kind, &undo);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->GetKind(), c.kind);
            EXPECT_EQ(At(doc.get(), c.path), made);
            EXPECT_EQ(made->GetStore(), doc->GetStore());
            EXPECT_EQ(Written(doc.get()), c.expected);
            xmldatatest::TakeBack(undo, &taken);
            EXPECT_EQ(At(doc.get(), c.path), old) << "the old node is back in its place";
            EXPECT_EQ(Written(doc.get()), original);
        }
        // Without an undo step the old node is deleted at once.
        QoXMLData* again = At(doc.get(), c.path)->ConvertTo(c.kind, nullptr);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Written(doc.get()), c.expected);
    }
}

// The step records the children's moves, then the insertion of the new node and the erasure of the
// old one, which stays alive in its record.
TEST(QoXMLDataConvertTo, UndoStepRecordsMovesInsertionAndErasure)
{
    NodeHolder doc = ParseDocument(u"<r><!--k--><?p d?></r>");
    ASSERT_TRUE(doc);
    QoXMLData* old = At(doc.get(), {0});
    QoXMLUndoStep undo;
    QoXMLData* made = old->ConvertTo(QoXMLDataKind::Doctype, &undo);
    ASSERT_NE(made, nullptr);
    std::vector<int32_t> kinds;
    for (size_t i = 0; i < undo.GetPartCount(); ++i)
        kinds.push_back(undo.GetPart(i)->changeKind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{QoXMLUndoPart::ChangeMove, QoXMLUndoPart::ChangeMove,
                                           QoXMLUndoPart::ChangeInsert, QoXMLUndoPart::ChangeErase}));
    QoXMLUndoPart* erased = undo.GetPart(3);
    ASSERT_FALSE(erased->keptEntries.IsEmpty());
    EXPECT_EQ(erased->keptEntries.Begin()->node, old);
    EXPECT_EQ(Utf8(old->GetName()), "r");
    EXPECT_FALSE(old->HasChildren());
    EXPECT_EQ(xmldatatest::Describe(made), "#10:r(!k,?p)");
}

// A root has nowhere to record its place: it is deleted, and the step must not name it afterwards.
TEST(QoXMLDataConvertTo, RootConversionLeavesNothingToUndo)
{
    NodeHolder doc = NewDocument();
    auto* root = new QoXMLDataElement(u"r", nullptr, doc->GetStore());
    xmldatatest::Add(root, QoXMLDataKind::Comment, nullptr, u"k");
    QoXMLUndoStep undo;
    NodeHolder made(root->ConvertTo(QoXMLDataKind::Doctype, &undo));
    ASSERT_TRUE(made);
    EXPECT_EQ(undo.GetPartCount(), 0u);
    EXPECT_EQ(made->GetParent(), nullptr);
    EXPECT_EQ(made->GetStore(), doc->GetStore());
    EXPECT_EQ(xmldatatest::Describe(made.get()), "#10:r(!k)");
}

// The table-layout bytes go over to a new node that can hold children.
TEST(QoXMLDataConvertTo, LayoutBytesGoOver)
{
    NodeHolder doc = ParseDocument(u"<r><!--k--></r>");
    ASSERT_TRUE(doc);
    QoXMLData* old = At(doc.get(), {0});
    old->GetOrCreateDocumentContext();
    QoXMLDataNodeLink* link = old->GetLink();
    ASSERT_FALSE(QoXMLDataNodeLink::IsPrimary(link));
    link->TableLayout() = new QoXMLDataTableLayout();
    link->GetTableLayout()->expanded = 1;
    link->GetTableLayout()->tableMode = 1;
    QoXMLData* made = old->ConvertTo(QoXMLDataKind::Doctype, nullptr);
    ASSERT_NE(made, nullptr);
    const QoXMLDataNodeLink* madeLink = made->GetLink();
    ASSERT_TRUE(madeLink != nullptr && !QoXMLDataNodeLink::IsPrimary(madeLink) && madeLink->GetTableLayout());
    EXPECT_EQ(madeLink->GetTableLayout()->expanded, 1);
    EXPECT_EQ(madeLink->GetTableLayout()->tableMode, 1);
}

struct AllowCase
{
    const char16_t* source;
    std::initializer_list<int> path;
    int32_t kind;
    bool allowed;
};

TEST(QoXMLDataConvertTo, CanConvertTo)
{
    const AllowCase cases[] = {
        {u"<r><a>t</a></r>", {0, 0}, QoXMLDataKind::Comment, true},      // childless: keeps the text
        {u"<r><a>t<b/></a></r>", {0, 0}, QoXMLDataKind::Comment, false}, // a comment holds no children
        {u"<r><a x='1'/></r>", {0, 0}, QoXMLDataKind::Comment, false},   // nor attributes
        {u"<r><a>t</a></r>", {0, 0}, QoXMLDataKind::Element, false},     // its own kind
        {u"<r><a>t</a></r>", {0, 0}, QoXMLDataKind::DefElement, false},  // never 12
        {u"<r><a>t</a></r>", {0, 0}, QoXMLDataKind::DefAttlist, false},  // never 13
        {u"<r><a>t</a></r>", {0, 0}, QoXMLDataKind::Doctype, false},     // not inside an element
        {u"<r><a>t</a></r>", {0, 0}, QoXMLDataKind::NoKind, false},      // no node kind
        {u"<!DOCTYPE r [<!--c-->]><r/>", {0, 0}, QoXMLDataKind::Element, false}, // a DOCTYPE holds none
        {u"<!DOCTYPE r [<!--c-->]><r/>", {0, 0}, QoXMLDataKind::PI, true},
        {u"<r><!--k--></r>", {0}, QoXMLDataKind::Doctype, true},               // a DOCTYPE holds comments
        {u"<r><b/></r>", {0}, QoXMLDataKind::Doctype, false},                  // but no elements
        {u"<?xml version='1.0'?><r/>", {0, 0}, QoXMLDataKind::Element, false}, // declarations hold attributes
        {u"<r a='1'/>", {0, 0}, QoXMLDataKind::Text, true},
        {u"<r/>", {}, QoXMLDataKind::Element, false}, // documents never
    };
    for (const AllowCase& c : cases)
    {
        NodeHolder doc = ParseDocument(c.source);
        ASSERT_TRUE(doc);
        QoXMLData* node = At(doc.get(), c.path);
        ASSERT_NE(node, nullptr) << Utf8(c.source);
        EXPECT_EQ(node->CanConvertTo(c.kind), c.allowed) << Utf8(c.source) << " to kind " << c.kind;
        if (!c.allowed)
        {
            const std::u16string before = Written(doc.get());
            EXPECT_EQ(node->ConvertTo(c.kind, nullptr), nullptr) << Utf8(c.source);
            EXPECT_EQ(Written(doc.get()), before) << "a refused conversion changes nothing";
        }
    }
    NodeHolder dtd(new QoXMLDataDTDDocStruct());
    EXPECT_FALSE(dtd->CanConvertTo(QoXMLDataKind::XMLDocument));
}

TEST(QoXMLDataConvertTo, PrototypesAnswerForTheirKind)
{
    for (int32_t kind = 0; kind < 16; ++kind)
    {
        const QoXMLData* prototype = QoXMLData::GetPrototype(kind);
        ASSERT_NE(prototype, nullptr) << kind;
        EXPECT_EQ(prototype->GetKind(), kind);
        EXPECT_EQ(QoXMLData::GetPrototype(kind), prototype) << "made once";
    }
    EXPECT_EQ(QoXMLData::GetPrototype(QoXMLDataKind::NoKind), nullptr);
    EXPECT_EQ(QoXMLData::GetPrototype(-1), nullptr);
}

TEST(QoXMLDataEmptyCopy, EveryKind)
{
    NodeHolder doc = NewDocument();
    QoXMLDataStore* store = doc->GetStore();
    for (int32_t kind = 0; kind < 16; ++kind)
    {
        SCOPED_TRACE(kind);
        NodeHolder source(QoXMLData::CreateNodeOfKind(kind, store));
        source->SetName(u"n");
        if (source->HasText())
            source->SetText(u"t");
        if (source->CanContainKind(QoXMLDataKind::Comment))
            xmldatatest::Add(source.get(), QoXMLDataKind::Comment, nullptr, u"child");
        NodeHolder fresh(QoXMLData::CreateNodeOfKind(kind, store));

        for (const bool withText : {true, false})
        {
            NodeHolder empty(withText ? source->CreateEmptyOfSameKind()
                                      : source->CreateEmptyOfSameKindNoText());
            ASSERT_TRUE(empty);
            EXPECT_EQ(empty->GetKind(), kind);
            EXPECT_EQ(empty->GetStore(), store) << "on the source's store";
            EXPECT_EQ(empty->GetParent(), nullptr);
            EXPECT_FALSE(empty->HasChildren());
            EXPECT_EQ(empty->GetSourceStart(), -1);
            EXPECT_EQ(std::u16string(empty->GetName()),
                      std::u16string(source->IsNameEditable() ? source->GetName() : fresh->GetName()));
            EXPECT_EQ(std::u16string(empty->GetText()),
                      std::u16string(withText && source->HasText() ? source->GetText() : fresh->GetText()));
        }
    }
    // A text keeps its text; a named element its name.
    NodeHolder element(new QoXMLDataElement(u"e", u"v", store));
    NodeHolder copy(element->CreateEmptyOfSameKind());
    EXPECT_EQ(xmldatatest::Describe(copy.get()), "e=v");
    // Fragments have no empty form.
    NodeHolder fragment(new QoXMLDataXMLDocStructFragment(store));
    EXPECT_EQ(fragment->CreateEmptyOfSameKind(), nullptr);
}

// A converted grid-table row must not stay a row of its old table. Tables are built by the grid-view
// code; with it, make a table over a run of rows, convert one row, and check that the new node is no
// row of the old table (or of the rebuilt one, as that code decides) and that undo restores the rows.
} // namespace converttest

} // namespace qoxmldataconverttotest
