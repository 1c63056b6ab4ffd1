#include "Libs/xmldata/src/QoXMLData.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatalocationpathtest
{
using namespace xmldatatest;

namespace
{
// doc( root( @id, "t", item, item(sub), !c, ?a, ?b, [cd], other ) )
class LocationPathTest : public ::testing::Test
{
protected:
    void SetUp() override { Build(&doc, "root(@id=1,\"t\",item,item(sub,\"x\",\"y\"),!c,?a,?b,[cd],other)"); }
    QoXMLData* Root() { return Child(&doc, 0); }

    QoXMLDataXMLDocStruct doc;
};

TEST_F(LocationPathTest, PathsWithAndWithoutPositions)
{
    struct Row
    {
        QoXMLData* node;
        const char* withPositions;
        const char* without;
    };
    QoXMLData* root = Root();
    QoXMLData* item2 = Child(root, 3);
    const Row rows[] = {
        {root, "/root", "/root"},
        {Child(root, 0), "/root/@id", "/root/@id"},
        // A text that is unique among the texts of its parent has no predicate.
        {Child(root, 1), "/root/text()", "/root/text()"},
        {Child(root, 2), "/root/item[1]", "/root/item"},
        {item2, "/root/item[2]", "/root/item"},
        {Child(item2, 0), "/root/item[2]/sub", "/root/item/sub"},
        {Child(item2, 2), "/root/item[2]/text()[2]", "/root/item/text()"},
        {Child(root, 4), "/root/comment()", "/root/comment()"},
        {Child(root, 5), "/root/processing-instruction()[1]", "/root/processing-instruction(a)"},
        {Child(root, 6), "/root/processing-instruction()[2]", "/root/processing-instruction(b)"},
        {Child(root, 7), "/root", "/root"},
        {Child(root, 8), "/root/other", "/root/other"},
        {&doc, "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.withPositions);
        QoString path(u"stale");
        row.node->GetLocationPath(path, true);
        EXPECT_EQ(Utf8(path), row.withPositions);
        row.node->GetLocationPath(path, false);
        EXPECT_EQ(Utf8(path), row.without);
    }
}

TEST_F(LocationPathTest, NamesakesCountKindAndName)
{
    QoXMLData* root = Root();
    EXPECT_TRUE(root->IsUniqueAmongNamesakes());
    EXPECT_EQ(root->GetPositionAmongNamesakes(), 1);
    EXPECT_FALSE(Child(root, 3)->IsUniqueAmongNamesakes());
    EXPECT_EQ(Child(root, 3)->GetPositionAmongNamesakes(), 2);
    EXPECT_TRUE(Child(root, 8)->IsUniqueAmongNamesakes());
    // All texts of a parent are namesakes, whatever they hold.
    QoXMLData* item2 = Child(root, 3);
    EXPECT_TRUE(Child(item2, 1)->HasSameKindAndName(Child(item2, 2)));
    EXPECT_FALSE(Child(root, 2)->HasSameKindAndName(Child(root, 8)));
    EXPECT_FALSE(Child(root, 2)->HasSameKindAndName(nullptr));
}

TEST_F(LocationPathTest, DocumentOrderForwardAndBackward)
{
    // Forward from the document visits every node once, attributes included; backward undoes it.
    std::vector<QoXMLData*> forward;
    for (QoXMLData* n = &doc; n != nullptr; n = n->GetNodeInDocumentOrder(true))
        forward.push_back(n);
    std::string names;
    for (QoXMLData* n : forward)
        names += (n->GetKind() == QoXMLDataKind::XMLDocument ? std::string("doc") : Utf8(n->GetName())) + " ";
    EXPECT_EQ(names, "doc root id Text item item sub Text Text Comment a b CData other ");
    std::vector<QoXMLData*> backward;
    for (QoXMLData* n = forward.back(); n != nullptr; n = n->GetNodeInDocumentOrder(false))
        backward.push_back(n);
    ASSERT_EQ(backward.size(), forward.size());
    EXPECT_TRUE(std::equal(forward.begin(), forward.end(), backward.rbegin()));
}
} // namespace

} // namespace qoxmldatalocationpathtest
