// The element entry helper's candidate refresh with a grammar of the test's own: outside any element
// the global elements, inside one without its nodes every element, inside a known element its
// children, the positional query only for fewer than 1000 of them, and a frozen helper that keeps its
// lists.

#include <gtest/gtest.h>

#include "app/shell/QoTextCompletionEntryHelper.h"

namespace entryhelper_test
{
// Gives count distinct names: the letter runs through a to z and the tail of x grows by one every
// 26 names. With prefix c, index 0 is cax, 25 is czx and 26 is caxx.
std::vector<QoString> Named(const char16_t* prefix, size_t count)
{
    std::vector<QoString> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(QoString((std::u16string(prefix) + std::u16string(1, char16_t(u'a' + i % 26)) +
                                  std::u16string(i / 26 + 1, u'x'))
                                     .c_str()));
    return names;
}

// Answers by the query; counts the positional queries.
class FakeSource : public QoElementCandidateSource
{
public:
    size_t GlobalElements(std::vector<QoString>& names, std::vector<QoString>& second) override
    {
        names = {QoString(u"book"), QoString(u"article")};
        second = {QoString(u"global"), QoString(u"global")};
        return names.size();
    }
    size_t AllElements(std::vector<QoString>& names, std::vector<QoString>& second) override
    {
        names = {QoString(u"any")};
        second = {QoString(u"all")};
        return 1;
    }
    size_t ChildElements(QoXMLData*, std::vector<QoString>& names, std::vector<QoString>& second) override
    {
        names = Named(u"c", children);
        second.assign(children, QoString(u"child"));
        return children;
    }
    // Its single row resembles no other list of this source, so "here" in the results proves that
    // this query filled them.
    size_t ElementsAtPosition(QoXMLData*, const QoString&, std::vector<QoString>& positions,
                              std::vector<QoString>& names, std::vector<QoString>& second) override
    {
        ++positional;
        names = {QoString(u"here")};
        second = {QoString(u"at the caret")};
        positions = {QoString(u"1")};
        return 1;
    }
    bool HasError() override { return error; }

    // Sets the length of both child lists, so the tests can move it across the limit of the
    // positional query.
    size_t children = 3;
    int positional = 0;
    bool error = false;
};

std::string Join(const std::vector<QoString>& names)
{
    std::string out;
    for (const QoString& name : names)
        out += (out.empty() ? "" : " ") + name.ToUTF8String();
    return out;
}

class EntryHelperTest : public ::testing::Test
{
protected:
    // The least a refresh needs: a current page, a caret context and a source. The helper points
    // at the fixture's source, which is declared before it and so is destroyed after it.
    void SetUp() override
    {
        helper.pages.resize(1);
        helper.elementEntries.resize(1);
        helper.caretContext = std::make_unique<QoEntryHelperCaretContext>();
        helper.source = &source;
    }
    QoEntryHelperCaretContext& Context() { return *helper.caretContext; }

    FakeSource source;
    QoElementEntryHelper helper;
    // Stand-ins for nodes: only their identity counts.
    QoXMLData* element = reinterpret_cast<QoXMLData*>(0x1000);
    // Differs from element, so a context node apart from the element can be told from one that is
    // the element itself.
    QoXMLData* other = reinterpret_cast<QoXMLData*>(0x2000);
};

// The steps share one helper and one context: each changes a few fields and relies on what the
// earlier refreshes left behind.
TEST_F(EntryHelperTest, OutsideAndInsideElements)
{
    RefreshElementCandidates(helper);
    EXPECT_EQ("book article", Join(helper.pages[0].results)) << "before the root: the global elements";
    EXPECT_EQ("global global", Join(helper.pages[0].second));

    Context().insideElement = true;
    RefreshElementCandidates(helper);
    EXPECT_EQ("any", Join(helper.pages[0].results)) << "inside, nodes unknown: every element";

    Context().contextNode = other;
    Context().elementNode = element;
    Context().name = u"p";
    // With kind 3 the positional query stays out although 3 children are well below the limit; the
    // same caret with kind 4 asks it further down.
    Context().kind = 3;
    RefreshElementCandidates(helper);
    EXPECT_EQ("cax cbx ccx", Join(helper.pages[0].results));
    // Without a positional answer the child list itself serves as the results.
    EXPECT_EQ(helper.pages[0].results, helper.pages[0].children);
    ASSERT_EQ(1u, helper.locations.size()) << "the context node's place is kept";
    EXPECT_EQ(other, helper.locations[0]);
    EXPECT_EQ(0, source.positional);

    Context().kind = 4;
    // The error flag of the source must reach the helper even though both queries return rows.
    source.error = true;
    RefreshElementCandidates(helper);
    EXPECT_EQ("here", Join(helper.pages[0].results));
    EXPECT_EQ("1", Join(helper.pages[0].positions));
    // The positional answer replaces the results alone; the full child list stays beside it.
    EXPECT_EQ("cax cbx ccx", Join(helper.pages[0].children));
    EXPECT_TRUE(helper.hasError);
    EXPECT_EQ(1, source.positional);

    // Without a name at the caret only the location list is renewed.
    Context().name = QoString();
    // Context node and element are now the same, so the location kept before must go, while the
    // results of the last refresh stay.
    Context().contextNode = element;
    RefreshElementCandidates(helper);
    EXPECT_TRUE(helper.locations.empty());
    EXPECT_EQ("here", Join(helper.pages[0].results));
}

// Tries both sides of the limit: 999 children still ask for the position, 1000 and 1500 do not.
TEST_F(EntryHelperTest, AThousandChildrenSkipThePositionalQuery)
{
    Context().insideElement = true;
    Context().contextNode = element;
    Context().elementNode = element;
    Context().name = u"p";
    Context().kind = 4;
    for (const size_t children : {999u, 1000u, 1500u})
    {
        SCOPED_TRACE(children);
        source.children = children;
        // The source lives through all rounds, so its counter starts again for each.
        source.positional = 0;
        RefreshElementCandidates(helper);
        EXPECT_EQ(children < 1000 ? 1 : 0, source.positional);
        // Below the limit the results are the one positional row, from it on they are the whole
        // child list.
        EXPECT_EQ(children < 1000 ? 1u : children, helper.pages[0].results.size());
        EXPECT_EQ(children, helper.pages[0].children.size());
        EXPECT_TRUE(helper.locations.empty()) << "the context node is the element";
    }
}

// After the first fill the context moves inside an element, where a working refresh would give
// "any". The unchanged "book article" therefore shows that the refresh stopped early.
TEST_F(EntryHelperTest, FrozenOrIncompleteHelpersKeepTheirLists)
{
    RefreshElementCandidates(helper);
    ASSERT_EQ("book article", Join(helper.pages[0].results));
    helper.frozen = true;
    Context().insideElement = true;
    RefreshElementCandidates(helper);
    EXPECT_EQ("book article", Join(helper.pages[0].results)) << "frozen while the user types";
    helper.frozen = false;
    // There is one page, at index 0, so index 1 points past the end.
    helper.currentIndex = 1;
    RefreshElementCandidates(helper);
    EXPECT_EQ("book article", Join(helper.pages[0].results)) << "no current page";
    // The valid index is restored so that the absent context is the sole reason left to stop.
    helper.currentIndex = 0;
    helper.caretContext.reset();
    RefreshElementCandidates(helper);
    EXPECT_EQ("book article", Join(helper.pages[0].results)) << "no caret context";
}
} // namespace entryhelper_test
