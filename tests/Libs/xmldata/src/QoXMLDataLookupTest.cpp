/*
 * Checks searches in a node tree: children by kind and name, attributes, nested elements, and the
 * positions that mark an end. Build makes each tree from a short text, and results are compared
 * with nodes picked by index through Child. Attributes sit in the same child list as the other
 * nodes, ahead of them, so they count in these indexes. The later tests put yes-or-no questions
 * about document structure to static functions, using heap nodes that each row creates and
 * releases with DeleteSelf.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatalookuptest
{
using namespace xmldatatest;

namespace
{
TEST(QoXMLDataLookup, ChildrenByKindAndName)
{
    QoXMLDataXMLDocStruct doc;
    // Child indexes: 0 and 1 are the attributes, 2 is x, 3 the comment, 4 is y, 5 the second x, 6
    // the text. The x inside y is not a direct child, so three elements are counted.
    Build(&doc, "r(@a=1,@b=2,x,!x,y(x(deep)),x,\"t\")");
    QoXMLData* r = Child(&doc, 0);
    EXPECT_EQ(r->CountChildrenOfKind(QoXMLDataKind::Element), 3);
    EXPECT_EQ(r->CountChildrenOfKind(QoXMLDataKind::Attribute), 2);
    EXPECT_EQ(r->FirstNonAttributeChild(), PosOf(r, 2));
    QoXMLData* x1 = r->FindChildOfKindAndName(QoXMLDataKind::Element, u"x");
    EXPECT_EQ(x1, Child(r, 2));
    // The third argument is the node after which the search resumes: from index 2 it finds index
    // 5, and from index 5 nothing.
    EXPECT_EQ(r->FindChildOfKindAndName(QoXMLDataKind::Element, u"x", x1), Child(r, 5));
    EXPECT_EQ(r->FindChildOfKindAndName(QoXMLDataKind::Element, u"x", Child(r, 5)), nullptr);
    // A comment is found under the fixed name Comment, not under its content x.
    EXPECT_EQ(r->FindChildOfKindAndName(QoXMLDataKind::Comment, u"Comment"), Child(r, 3));
    EXPECT_EQ(r->FindAttribute(u"b"), Child(r, 1));
    EXPECT_EQ(r->FindAttribute(u""), nullptr);
    EXPECT_EQ(r->FindAttribute(nullptr), nullptr);
    EXPECT_EQ(Utf8(r->GetAttributeValue(u"a", u"none")), "1");
    EXPECT_EQ(Utf8(r->GetAttributeValue(u"c", u"none")), "none");
    EXPECT_EQ(r->FindAttributePosition(u"b").Node(), Child(r, 1));
    EXPECT_TRUE(r->FindAttributePosition(u"c").IsEnd());
    EXPECT_TRUE(r->FindAttributePosition(u"").IsEnd());
    EXPECT_EQ(r->GetFirstChildElement(), x1);
    // The element lies two levels further down, in the x inside y, so it is found only when the
    // flag asks for nested elements.
    EXPECT_EQ(Utf8(r->FindElementByName(u"deep", true)->GetName()), "deep");
    EXPECT_EQ(r->FindElementByName(u"deep", false), nullptr);
    // Depth first: the x inside y comes before the second x child.
    EXPECT_EQ(Child(r, 4)->FindElementByName(u"x", true), Child(Child(r, 4), 0));
    EXPECT_TRUE(r->BeginChildrenOfKind(QoXMLDataKind::NoKind).IsEnd());
    r->SetAttribute(u"a", u"changed");
    // The existing attribute keeps its place and takes the new value, while the added one goes
    // behind b and before the first x. The 27 characters compared below end right after the
    // comment.
    r->SetAttribute(u"c", u"new");
    EXPECT_EQ(DescribeChildren(r).substr(0, 27), "@a=changed,@b=2,@c=new,x,!x");
}

TEST(QoXMLDataLookup, KindIteratorSkipsOtherKinds)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "r(a,\"t\",b,!c,c)");
    std::string names;
    QoXMLData* r = Child(&doc, 0);
    // The final c comes from the last child alone; the comment holding the same letter is passed
    // over.
    for (QoXMLDataKindIterator it = r->BeginChildrenOfKind(QoXMLDataKind::Element); !it.IsEnd(); it.Next())
        names += Utf8(it.Node()->GetName());
    EXPECT_EQ(names, "abc");
    // Leaves have no positions.
    QoXMLData* text = Child(r, 1);
    EXPECT_TRUE(text->IsEnd(text->BeginChildren()));
    EXPECT_TRUE(text->BeginChildrenOfKind(QoXMLDataKind::Element).IsEnd());
}

TEST(QoXMLDataLookup, IsEndOfAnEntryWithoutNode)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "r(a)");
    QoXMLData* r = Child(&doc, 0);
    QoXMLDataChildPos pos = r->BeginChildren();
    // Keeps the node while its entry is cleared, so that the link can be restored below.
    QoXMLData* a = pos->node;
    pos->node = nullptr;
    EXPECT_TRUE(r->IsEnd(pos));
    EXPECT_TRUE(r->IsEnd(nullptr));
    EXPECT_TRUE(r->IsEnd(r->EndChildren()));
    // The same position stops being an end once its entry has a node again, so the answer depends
    // on the entry's present content.
    pos->node = a;
    EXPECT_FALSE(r->IsEnd(pos));
}

TEST(QoXMLDataLookup, CheckDocumentDeclarationTable)
{
    struct Row
    {
        int32_t kind;
        const char* children;
        bool expected;
    };
    // The first and last rows have the same children and differ only in kind, which is enough to
    // change the answer. Among the rows of kind 0, a declaration needs its version, and exactly
    // one element must be present, with no text or CData beside it.
    const Row rows[] = {
        {0, "e", true},
        {0, "XML(@version=1.0),!c,e", true},
        {0, "XML(@encoding=UTF-8),e", false},
        {0, "e,e", false},
        {0, "!c", false},
        {0, "e,\"t\"", false},
        {0, "e,[c]", false},
        {1, "e", true},
        {18, "XML(@version=1.0),e", true},
        {2, "e", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.children);
        // A fragment is constructed directly, while the other kinds go through the factory; both
        // paths give a heap node.
        QoXMLData* node = row.kind == QoXMLDataKind::XMLFragment
                              ? new QoXMLDataXMLDocStructFragment()
                              : QoXMLData::CreateNodeOfKind(row.kind, nullptr);
        Build(node, row.children);
        EXPECT_EQ(QoXMLData::CheckDocumentDeclaration(node), row.expected);
        // Reached even after a mismatch, since EXPECT_EQ does not leave the loop.
        node->DeleteSelf();
    }
    EXPECT_FALSE(QoXMLData::CheckDocumentDeclaration(nullptr));
}

TEST(QoXMLDataLookup, LacksDoctypeAndStandaloneTable)
{
    struct Row
    {
        int32_t kind;
        const char* children;
        bool expected;
    };
    // The entry #10:e turns the answer false under kind 0 but not under kind 1, so the kind of the
    // parent matters too.
    const Row rows[] = {
        {0, "e", true},
        {0, "#10:e,e", false},
        {0, "XML(@version=1.0,@standalone=yes),e", false},
        {0, "XML(@version=1.0),e", true},
        {1, "#10:e", true},
        {4, "", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.children);
        QoXMLData* node = QoXMLData::CreateNodeOfKind(row.kind, nullptr);
        Build(node, row.children);
        EXPECT_EQ(QoXMLData::LacksDoctypeAndStandalone(node), row.expected);
        node->DeleteSelf();
    }
    // Null gives true here, whereas CheckDocumentDeclaration gives false for it.
    EXPECT_TRUE(QoXMLData::LacksDoctypeAndStandalone(nullptr));
}

TEST(QoXMLDataLookup, FindElementByScanHandleWithoutScannedNodes)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "r(a)");
    EXPECT_EQ(QoXMLData::FindElementByScanHandle(&doc, 3), nullptr);
    // Searching for NoScanHandle returns the start node itself, ahead of its descendants.
    EXPECT_EQ(QoXMLData::FindElementByScanHandle(&doc, QoXMLData::NoScanHandle), &doc);
}
} // namespace

} // namespace qoxmldatalookuptest
