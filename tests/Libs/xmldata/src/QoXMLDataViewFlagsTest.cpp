#include "Libs/xmldata/src/QoXMLData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataviewflagstest
{
namespace
{
using xmldatatest::Child;

// "1" or "0" for the value, "i" when the answer comes from a subtree bit.
std::string FlagOf(const QoXMLData* node, uint8_t mask)
{
    bool inherited = false;
    std::string out = node->GetViewFlag(&inherited, mask) ? "1" : "0";
    return inherited ? out + "i" : out;
}

class ViewFlagsTest : public ::testing::Test
{
protected:
    ViewFlagsTest() : doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct())
    {
        xmldatatest::Build(doc.get(), "e(a(b,c),d)");
        e = Child(doc.get(), 0);
        a = Child(e, 0);
        b = Child(a, 0);
        c = Child(a, 1);
        d = Child(e, 1);
    }
    std::string Flags(uint8_t mask)
    {
        std::string out;
        for (const QoXMLData* node : {e, a, b, c, d})
            out += (out.empty() ? "" : " ") + FlagOf(node, mask);
        return out;
    }

    std::unique_ptr<QoXMLData, DeleteNode> doc;
    QoXMLData *e, *a, *b, *c, *d;
};

TEST_F(ViewFlagsTest, SubtreeFlagIsInheritedAndPushedDownWhenADescendantChanges)
{
    EXPECT_EQ(Flags(4), "0 0 0 0 0");
    e->SetViewFlag(true, true, 4);
    // e, a, b, c, d
    EXPECT_EQ(Flags(4), "1i 1i 1i 1i 1i");
    EXPECT_EQ(Flags(1), "0 0 0 0 0") << "flags are independent";

    b->SetViewFlag(false, false, 4);
    EXPECT_EQ(Flags(4), "1 1 0 1i 1i") << "the path keeps its value without the subtree bit";
    EXPECT_TRUE(b->GetViewFlag(nullptr, 4) == false);

    // Setting what a node already answers changes nothing, also not the governing ancestor.
    a->SetViewFlag(true, false, 4);
    EXPECT_EQ(Flags(4), "1 1 0 1i 1i");
}

TEST_F(ViewFlagsTest, OutermostGoverningAncestorAnswers)
{
    a->SetViewFlag(false, true, 1);
    e->SetViewFlag(true, true, 1);
    EXPECT_EQ(Flags(1), "1i 1i 1i 1i 1i");
    c->SetViewFlag(true, true, 1);
    EXPECT_EQ(Flags(1), "1i 1i 1i 1i 1i") << "already the answer";
    c->SetViewFlag(false, true, 1);
    EXPECT_EQ(Flags(1), "1 1 1i 0i 1i");
}
} // namespace

} // namespace qoxmldataviewflagstest
