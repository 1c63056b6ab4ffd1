#include "io/store/QoXMLTextRange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmltextrangetest
{
namespace
{
using xmldatatest::Child;

std::string RangeOf(const QoXMLTextRange& range)
{
    int64_t start = 0;
    int64_t end = 0;
    if (!range.Get(start, end))
        return "invalid";
    return std::to_string(start) + ".." + std::to_string(end);
}

TEST(QoXMLTextRangeTest, SetRefusesBadRangesAndKeepsTheRecord)
{
    QoXMLTextRange range;
    EXPECT_EQ(RangeOf(range), "invalid");
    EXPECT_FALSE(range.IsPending());

    struct
    {
        int64_t start, end;
        bool accepted;
        const char* after;
    } cases[] = {
        {5, 4, false, "invalid"}, {-1, 3, false, "invalid"}, {2, 9, true, "2..9"},
        {5, 4, false, "2..9"},    {-1, -1, false, "2..9"},   {7, 7, true, "7..7"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(range.Set(c.start, c.end), c.accepted) << c.start << ".." << c.end;
        EXPECT_EQ(RangeOf(range), c.after) << c.start << ".." << c.end;
    }

    range.SetPending(true);
    EXPECT_TRUE(range.Set(1, 2));
    EXPECT_FALSE(range.IsPending()) << "a set range is no longer pending";
    range.SetPending(true);
    range.Reset();
    EXPECT_EQ(RangeOf(range), "invalid");
    EXPECT_FALSE(range.IsPending());
}

// doc > e[0,40] > (a[2,10], b[10,20] > (c[12,15]), u[-1,-1], d[25,30])
class MarkedTreeTest : public ::testing::Test
{
protected:
    MarkedTreeTest() : doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct())
    {
        xmldatatest::Build(doc.get(), "e(a,b(c),u,d)");
        e = Child(doc.get(), 0);
        a = Child(e, 0);
        b = Child(e, 1);
        c = Child(b, 0);
        u = Child(e, 2);
        d = Child(e, 3);
        e->SetSourceRange(0, 40);
        a->SetSourceRange(2, 10);
        b->SetSourceRange(10, 20);
        c->SetSourceRange(12, 15);
        d->SetSourceRange(25, 30);
    }
    NodeHolder doc;
    QoXMLData *e, *a, *b, *c, *u, *d;
};

TEST_F(MarkedTreeTest, ResolveTakesTheSpanOfTheMarkedNodes)
{
    QoXMLTextRange range;
    range.SetPending(true);
    c->SetViewFlag(true, false, 4);
    d->SetViewFlag(true, false, 4);
    u->SetViewFlag(true, false, 4); // no known position: adds nothing

    range.Resolve(nullptr);
    EXPECT_TRUE(range.IsPending()) << "no tree, nothing done";

    range.Resolve(doc.get());
    EXPECT_FALSE(range.IsPending());
    EXPECT_EQ(RangeOf(range), "12..30");
}

TEST_F(MarkedTreeTest, ResolveReadsMarksInheritedFromASubtree)
{
    QoXMLTextRange range;
    range.SetPending(true);
    b->SetViewFlag(true, true, 4);
    a->SetViewFlag(true, true, 1); // another flag: not a mark
    range.Resolve(doc.get());
    EXPECT_EQ(RangeOf(range), "10..20");
}

TEST_F(MarkedTreeTest, ResolveKeepsAPendingRangeThatIsAlreadyUsable)
{
    QoXMLTextRange range;
    ASSERT_TRUE(range.Set(10, 20));
    range.SetPending(true);
    d->SetViewFlag(true, false, 4);
    range.Resolve(doc.get());
    EXPECT_EQ(RangeOf(range), "10..20");
    EXPECT_FALSE(range.IsPending());

    // Not pending: the marks are not read.
    QoXMLTextRange unset;
    unset.Resolve(doc.get());
    EXPECT_EQ(RangeOf(unset), "invalid");
}

TEST_F(MarkedTreeTest, ResolveWithoutMarkedNodesGivesNoRange)
{
    QoXMLTextRange range;
    range.SetPending(true);
    u->SetViewFlag(true, false, 4);
    range.Resolve(doc.get());
    EXPECT_FALSE(range.IsPending());
    EXPECT_EQ(RangeOf(range), "invalid") << "a range of -1..-1 must not be offered as a selection";
}

// r > (@k[1,6], A[10,20] > (A1[11,14], A2[14,19]), B[20,30], C[30,40], "t"[-1,-1])
class FindNodesTest : public ::testing::Test
{
protected:
    FindNodesTest() : doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct())
    {
        xmldatatest::Build(doc.get(), "r(@k=v,A(A1,A2),B,C,\"t\")");
        r = Child(doc.get(), 0);
        const struct
        {
            QoXMLData* node;
            int start, end;
        } ranges[] = {
            {Child(r, 0), 1, 6},
            {Child(r, 1), 10, 20},
            {Child(Child(r, 1), 0), 11, 14},
            {Child(Child(r, 1), 1), 14, 19},
            {Child(r, 2), 20, 30},
            {Child(r, 3), 30, 40},
        };
        for (const auto& range : ranges)
            range.node->SetSourceRange(range.start, range.end);
    }
    static std::string NameOf(const QoXMLData* node)
    {
        if (node == nullptr)
            return "-";
        return node->GetKind() == QoXMLDataKind::Attribute ? "@" + xmldatatest::Utf8(node->GetName())
                                                           : xmldatatest::Utf8(node->GetName());
    }
    NodeHolder doc;
    QoXMLData* r;
};

TEST_F(FindNodesTest, CoveredNodesAndResult)
{
    struct
    {
        int64_t start, end;
        bool result;
        const char* first;
        bool unique;
    } cases[] = {
        // Inside A1 only: A answers for its children, the walk stops at B.
        {12, 13, true, "A1", true},
        {11, 14, true, "A1", true},
        // Starting inside A1 and reaching into A2: both covered below A.
        {12, 16, true, "A1", false},
        // A from its start, and B.
        {10, 30, true, "A", false},
        // Starting before A: A is covered whole, not searched.
        {9, 12, true, "A", true},
        // Everything overlaps and there are several children: the caller takes r whole.
        {0, 100, false, "@k", false},
        // Empty range at a boundary: the child that ends there and the one that starts there.
        {20, 20, true, "A", false},
        // ... but not the first child that is not an attribute.
        {10, 10, false, "-", true},
        {45, 50, false, "-", true},
        {3, 4, true, "@k", true},
    };
    for (const auto& c : cases)
    {
        QoXMLData* first = nullptr;
        bool unique = true;
        EXPECT_EQ(FindNodesInTextRange(r, c.start, c.end, false, first, unique), c.result)
            << c.start << ".." << c.end;
        EXPECT_EQ(NameOf(first), c.first) << c.start << ".." << c.end;
        EXPECT_EQ(unique, c.unique) << c.start << ".." << c.end;
    }
}

TEST(FindNodesInTextRangeTest, SingleChildAnswersForItsParent)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    xmldatatest::Build(doc.get(), "e(x,y)");
    QoXMLData* e = Child(doc.get(), 0);
    Child(e, 0)->SetSourceRange(0, 5);
    Child(e, 1)->SetSourceRange(5, 12);
    QoXMLData* first = nullptr;
    bool unique = true;
    EXPECT_TRUE(FindNodesInTextRange(e, 7, 8, false, first, unique));
    EXPECT_EQ(first, Child(e, 1));
    EXPECT_TRUE(unique);

    // One child that overlaps: true although nothing lies outside the range.
    NodeHolder single(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    xmldatatest::Build(single.get(), "e(x)");
    QoXMLData* lone = Child(single.get(), 0);
    Child(lone, 0)->SetSourceRange(0, 5);
    first = nullptr;
    EXPECT_TRUE(FindNodesInTextRange(lone, 0, 5, false, first, unique));
    EXPECT_EQ(first, Child(lone, 0));
    // A first node given by the caller makes any find not unique.
    EXPECT_TRUE(FindNodesInTextRange(lone, 0, 5, false, first, unique));
    EXPECT_FALSE(unique);
}

TEST_F(FindNodesTest, MarkingExpandsTheCoveredSubtrees)
{
    QoXMLData* A = Child(r, 1);
    QoXMLData* first = nullptr;
    bool unique = true;
    FindNodesInTextRange(r, 12, 13, true, first, unique);
    EXPECT_FALSE(A->GetViewFlag(nullptr, 1)) << "A was searched, not covered";
    EXPECT_TRUE(Child(A, 0)->GetViewFlag(nullptr, 1));
    EXPECT_FALSE(Child(A, 1)->GetViewFlag(nullptr, 1));

    FindNodesInTextRange(r, 30, 31, false, first, unique);
    EXPECT_FALSE(Child(r, 3)->GetViewFlag(nullptr, 1)) << "without mark nothing changes";

    // A, all of whose children lie in the range, counts whole; so does B.
    FindNodesInTextRange(r, 12, 25, true, first, unique);
    bool inherited = false;
    EXPECT_TRUE(A->GetViewFlag(nullptr, 1));
    EXPECT_TRUE(Child(A, 1)->GetViewFlag(&inherited, 1));
    EXPECT_TRUE(inherited) << "the mark holds for the subtree";
    EXPECT_TRUE(Child(r, 2)->GetViewFlag(nullptr, 1));
    EXPECT_FALSE(Child(r, 3)->GetViewFlag(nullptr, 1));
    EXPECT_FALSE(Child(r, 2)->GetViewFlag(nullptr, 4)) << "marking does not mark for output";
}

// The text view's use: the node at position p is the first node found for p .. p + 1 below the
// document element of a parsed document.
TEST(FindNodesInTextRangeTest, NodeAtEachPositionOfAParsedDocument)
{
    const char16_t* text = u"<r><a>xy<i/></a><b k='v'>z<i/></b><!--c--></r>";
    QoXMLScannerDriver driver(false);
    NodeHolder doc(driver.ParseStringToEntityDocument(text, 1, false, nullptr, false));
    ASSERT_NE(doc, nullptr);
    QoXMLData* root = doc->GetFirstChildElement();
    ASSERT_NE(root, nullptr);

    const std::u16string source(text);
    auto at = [&](const std::u16string& marker, size_t offset = 0)
    {
        const size_t p = source.find(marker) + offset;
        QoXMLData* first = nullptr;
        bool unique = true;
        FindNodesInTextRange(root, static_cast<int64_t>(p), static_cast<int64_t>(p + 1), false, first,
                             unique);
        EXPECT_TRUE(unique) << p;
        return first == nullptr ? std::string("-") : xmldatatest::Describe(first);
    };
    EXPECT_EQ(at(u"<a>"), "a(\"xy\",i)");
    EXPECT_EQ(at(u"<a>", 1), "a(\"xy\",i)");
    EXPECT_EQ(at(u"xy", 1), "\"xy\"");
    EXPECT_EQ(at(u"<i/></a>", 2), "i");
    EXPECT_EQ(at(u"</a>", 2), "a(\"xy\",i)");
    EXPECT_EQ(at(u"k="), "@k=v");
    EXPECT_EQ(at(u"z"), "\"z\"");
    EXPECT_EQ(at(u"<!--"), "!c");
    EXPECT_EQ(at(u"<r>", 1), "-") << "r's own start tag lies before its children";
}
} // namespace

} // namespace qoxmltextrangetest
