#include "gui/textview/QoDocumentLists.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "gui/textview/QoDocumentListsSelect.h"
#include "gui/textview/lexers/QoXMLLexer.h"
#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/Utf8.h"

namespace
{
TagEntry Tag(int32_t kind, int32_t depth, long long start, long long end, bool selfClosing = false)
{
    TagEntry t;
    t.kind = kind;
    t.depth = depth;
    t.start = start;
    t.end = end;
    t.selfClosing = selfClosing;
    return t;
}

TEST(QoDocumentListsTest, TagList)
{
    QoDocumentLists lists;
    EXPECT_EQ(lists.TagDepthToContinue(), -1);
    EXPECT_EQ(lists.FindTag(0), Tag(0, -1, -1, -1));
    EXPECT_EQ(lists.LastTagBefore(10), -1);

    lists.AddTag(Tag(0, 0, 0, 2));
    lists.AddTag(Tag(0, 1, 3, 6, true));
    lists.AddTag(Tag(0, 1, 7, -1)); // still open
    // Found by containment; an open record contains everything after its start.
    EXPECT_EQ(lists.FindTag(2), Tag(0, 0, 0, 2));
    EXPECT_EQ(lists.FindTag(5), Tag(0, 1, 3, 6, true));
    EXPECT_EQ(lists.FindTag(100), Tag(0, 1, 7, -1));
    EXPECT_EQ(lists.LastTagBefore(3), 0);
    EXPECT_EQ(lists.LastTagBefore(4), 1);
    EXPECT_EQ(lists.LastTagBefore(0), -1);
    // The depth to continue from: a start tag's own, else one less.
    EXPECT_EQ(lists.TagDepthToContinue(), 1);
    lists.RemoveTag(8);
    EXPECT_EQ(lists.TagDepthToContinue(), 0); // a self-closing tag at depth 1 is last
    lists.AddTag(Tag(1, 0, 7, 10));
    EXPECT_EQ(lists.TagDepthToContinue(), -1);

    std::deque<TagEntry> copy;
    EXPECT_EQ(lists.CopyTags(copy), 3);
    EXPECT_EQ(copy, lists.Tags());

    // Dropping from a position takes the records that start there or later; from 0 all.
    lists.DropTagsFrom(4);
    EXPECT_EQ(lists.Tags().size(), 2u);
    lists.DropTagsFrom(3);
    EXPECT_EQ(lists.Tags().size(), 1u);
    lists.DropTagsFrom(0);
    EXPECT_TRUE(lists.Tags().empty());
}

// A pass holds the records from an index on, reports its own in their place and puts back those
// behind it, moved: more records than it replaced, fewer, as many, none kept, and a pass whose lexer
// went back before the held records (dropping some of the part before them).
TEST(QoDocumentListsTest, HeldTagsGoBackMovedBehindTheAddedOnes)
{
    struct Case
    {
        const char* what;
        size_t holdFrom;
        long long dropFrom; // the lexer's drop, -1 for none
        std::vector<long long> added;
        size_t keepFrom;
        long long delta;
        std::vector<long long> starts; // the list's starts afterwards
    };
    const Case cases[] = {
        {"as many", 2, -1, {21, 31}, 2, 1, {0, 10, 21, 31, 41, 51, 61}},
        {"more", 2, -1, {21, 25, 31, 35}, 2, 5, {0, 10, 21, 25, 31, 35, 45, 55, 65}},
        {"fewer", 2, -1, {22}, 3, 2, {0, 10, 22, 52, 62}},
        {"none added, one kept", 1, -1, {}, 5, -3, {0, 57}},
        {"none kept", 3, -1, {30}, 4, 0, {0, 10, 20, 30}},
        {"the lexer went back", 3, 10, {10, 20, 30}, 1, 0, {0, 10, 20, 30, 40, 50, 60}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QoDocumentLists lists;
        for (int i = 0; i < 7; ++i)
            lists.AddTag(Tag(i % 2, i, i * 10, i * 10 + 3));
        lists.HoldTagsFrom(c.holdFrom);
        ASSERT_EQ(lists.HeldTagCount(), 7 - c.holdFrom);
        EXPECT_EQ(lists.HeldTag(0).start, static_cast<long long>(c.holdFrom * 10));
        // For the lexer the list ends before the held records.
        EXPECT_EQ(lists.TagDepthToContinue(), int32_t(c.holdFrom) - 1 - int32_t((c.holdFrom - 1) % 2));
        if (c.dropFrom >= 0)
            lists.DropTagsFrom(c.dropFrom);
        for (long long start : c.added)
        {
            lists.AddTag(Tag(1, 9, start, start + 1));
            EXPECT_EQ(lists.TagDepthToContinue(), 8);
        }
        lists.EndTagHold(c.keepFrom, c.delta);
        EXPECT_EQ(lists.HeldTagCount(), 0u);
        std::vector<long long> starts, ends;
        for (const TagEntry& t : lists.Tags())
        {
            starts.push_back(t.start);
            ends.push_back(t.end);
        }
        EXPECT_EQ(starts, c.starts);
        // Every record keeps its end beside its start: the added ones one after it, the others three.
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_EQ(ends[i] - starts[i], lists.Tags()[i].depth == 9 ? 1 : 3) << i;
    }
}

TEST(QoDocumentListsTest, RangeList)
{
    auto make = []
    {
        QoDocumentLists lists;
        lists.AddRange({1, 0, 10});
        lists.AddRange({2, 12, 20});
        lists.AddRange({3, 22, -1});
        return lists;
    };
    QoDocumentLists lists = make();
    EXPECT_EQ(lists.FindRange(15), (QoRangeEntry{2, 12, 20}));
    EXPECT_EQ(lists.FindRange(1000), (QoRangeEntry{3, 22, -1}));
    EXPECT_EQ(lists.FindRange(11).start, -1);
    EXPECT_EQ(lists.FindRange(11).end, -1);
    lists.RemoveRange(5);
    EXPECT_EQ(lists.Ranges().front(), (QoRangeEntry{2, 12, 20}));

    // From the end: ranges from the position on go, a range across it goes and ends the walk.
    const struct
    {
        long long position;
        size_t left;
    } drops[] = {{0, 0}, {22, 2}, {21, 2}, {15, 1}, {12, 1}, {11, 1}, {5, 0}};
    for (const auto& d : drops)
    {
        QoDocumentLists l = make();
        l.DropRangesFrom(d.position);
        EXPECT_EQ(l.Ranges().size(), d.left) << d.position;
    }
}

TEST(QoDocumentListsTest, WordSet)
{
    QoDocumentLists lists;
    for (const char16_t* w : {u"b", u"a", u"", u"B", u"a", u"\u00e4", u"ab"})
        lists.AddWord(QoString(w));
    // Each word once, ordered by its units, empty words left out.
    std::vector<std::u16string> words;
    for (const QoString& w : lists.Words())
        words.emplace_back(w.c_str());
    EXPECT_EQ(words, (std::vector<std::u16string>{u"B", u"a", u"ab", u"b", u"\u00e4"}));
    QoWordSet copy;
    copy.insert(QoString(u"old"));
    EXPECT_EQ(lists.CopyWords(copy), 5);
    EXPECT_EQ(copy.count(QoString(u"old")), 0u);
    lists.ClearWords();
    EXPECT_TRUE(lists.Words().empty());
}

struct PathCase
{
    const char16_t* text;
    std::vector<QoNodePathStep> steps;
    // What is selected: the anchor's occurrence in the text, shifted by offset, of the length;
    // no anchor: nothing found.
    const char16_t* anchor;
    long long offset;
    long long length;
};

QoNodePathStep Step(int kind, const char16_t* name, int index = 0)
{
    return {QoString(name), kind, index};
}

const char16_t* const dtd =
    u"<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ATTLIST r a CDATA #IMPLIED>\n<!ENTITY e \"x\">\n"
    u"<!NOTATION n SYSTEM \"n\">\n]>\n<r/>";

TEST(QoDocumentListsTest, SelectNodeByPath)
{
    const PathCase cases[] = {
        // Siblings are counted; an element of the same name inside the first is skipped with it.
        {u"<r><a><a/></a><a/></r>", {Step(1, u"r"), Step(1, u"a", 1)}, u"</a><a/>", 5, 1},
        {u"<r><a/><b/></r>", {Step(1, u"r"), Step(1, u"", 1)}, u"<b/>", 1, 1},
        {u"<r><a/></r>", {Step(1, u"r"), Step(1, u"a", 1)}, nullptr, 0, 0},
        {u"<r><a x='1'/></r>", {Step(1, u"r"), Step(1, u"a"), Step(1, u"b")}, nullptr, 0, 0},
        // Attributes of the current start tag, and their values.
        {u"<r a='1' b='2' b='3'/>", {Step(1, u"r"), Step(3, u"b", 1)}, u"b='3'", 0, 1},
        {u"<r a='1' b=\"22\"/>", {Step(1, u"r"), Step(4, u"b")}, u"22", 0, 2},
        {u"<r a/>", {Step(1, u"r"), Step(4, u"a")}, u"a/", 0, 1},
        {u"<r a='1'><c b='2'/></r>", {Step(1, u"r"), Step(3, u"b")}, nullptr, 0, 0},
        // Text: white space before a child is passed over with the child.
        {u"<r>\n  <c/>tail</r>", {Step(1, u"r"), Step(5, u"")}, u"tail", 0, 4},
        {u"<r> <c/></r>", {Step(1, u"r"), Step(5, u"")}, u"r>", 0, 1},
        {u"<r/>", {Step(1, u"r"), Step(5, u"")}, u"r/", 0, 1},
        {u"<r>x<!--c-->y</r>", {Step(1, u"r"), Step(5, u"", 1)}, u"y<", 0, 1},
        {u"<r>x<c>in</c>y</r>", {Step(1, u"r"), Step(5, u"", 1)}, u"y<", 0, 1},
        // CDATA sections, instructions and comments by their runs.
        {u"<r><![CDATA[a]]><![CDATA[b]]></r>", {Step(1, u"r"), Step(6, u"", 1)}, u"b]", 0, 1},
        {u"<?p x?><r><?q y?></r>", {Step(7, u"", 1)}, u"<?q y?>", 0, 7},
        {u"<r><!--a--><!--b--></r>", {Step(1, u"r"), Step(8, u"", 1)}, u"<!--b-->", 0, 8},
        // Declarations by keyword and name; the document type declaration is its own.
        {dtd, {Step(15, u"r")}, u"r [", 0, 1},
        {dtd, {Step(10, u"r")}, u"r ANY", 0, 1},
        {dtd, {Step(11, u"", 0)}, u"<!ATTLIST", 0, 29},
        {dtd, {Step(11, u""), Step(12, u"a")}, u"a CDATA", 0, 1},
        {dtd, {Step(13, u"e")}, u"e \"x", 0, 1},
        {dtd, {Step(14, u"n")}, u"n SYSTEM", 0, 1},
        {dtd, {Step(13, u"r")}, nullptr, 0, 0},
        // A step of no kind fails after the one before it has selected.
        {u"<r/>", {Step(1, u"r"), Step(99, u"")}, nullptr, 0, 0},
    };
    for (const PathCase& c : cases)
    {
        MemoryLexerTarget target(c.text);
        target.LexAll(QoXMLLexerFolding);
        QoNodePathRequest request;
        request.steps = c.steps;
        const QoNodeSelection got = SelectNodeByPath(target, target.lists, request);
        const std::u16string text = c.text;
        if (c.anchor == nullptr)
        {
            EXPECT_FALSE(got.found) << Utf8(text);
            continue;
        }
        const size_t at = text.find(c.anchor);
        ASSERT_NE(at, std::u16string::npos);
        EXPECT_TRUE(got.found) << Utf8(text);
        EXPECT_TRUE(got.selects) << Utf8(text);
        EXPECT_EQ(Utf8(text.substr(static_cast<size_t>(got.start), static_cast<size_t>(got.end - got.start))),
                  Utf8(text.substr(at + static_cast<size_t>(c.offset), static_cast<size_t>(c.length))))
            << Utf8(text);
        EXPECT_EQ(got.start, static_cast<long long>(at) + c.offset) << Utf8(text);
    }
}

TEST(QoDocumentListsTest, SelectNodeByPathEdges)
{
    MemoryLexerTarget target(u"<r/>");
    target.LexAll(QoXMLLexerFolding);
    // A position selects its range as given.
    QoNodePathRequest request;
    request.position = 1;
    request.length = 2;
    QoNodeSelection got = SelectNodeByPath(target, target.lists, request);
    EXPECT_TRUE(got.found && got.selects);
    EXPECT_EQ(got.start, 1);
    EXPECT_EQ(got.end, 3);
    // No path, no position: nothing.
    request.position = -1;
    got = SelectNodeByPath(target, target.lists, request);
    EXPECT_FALSE(got.found || got.selects);
    // A step of no kind: the step before it selects, the result is 0.
    request.steps = {Step(1, u"r"), Step(0, u"")};
    got = SelectNodeByPath(target, target.lists, request);
    EXPECT_FALSE(got.found);
    EXPECT_TRUE(got.selects);
    EXPECT_EQ(got.start, 1);
    EXPECT_EQ(got.end, 2);
}

struct RunCase
{
    const char16_t* text;
    bool wrapped;
    std::vector<std::string> runs; // text:style@x,y
};

TEST(QoDocumentListsTest, StyleRuns)
{
    // Points of a fixed-pitch screen: 10 units wide, lines of 4 characters when wrapped.
    const RunCase cases[] = {
        {u"", false, {}},
        {u"abc", false, {"abc:5@0,0"}},
        {u"ab\r\ncd", false, {"ab:5@0,0", "cd:5@0,1"}},
        {u"<a>x</a>", false, {"<:6@0,0", "a:1@1,0", ">:6@2,0", "x:5@3,0", "</:7@4,0", "a:2@6,0", ">:7@7,0"}},
        {u"abcdefghij", true, {"abcd:5@0,0", "efgh:5@0,1", "ij:5@0,2"}},
        {u"abcdefghij", false, {"abcdefghij:5@0,0"}},
        // An astral character is one character.
        {u"a\U0001F600b", false, {"a\U0001F600b:5@0,0"}},
    };
    for (const RunCase& c : cases)
    {
        MemoryLexerTarget target(c.text);
        target.LexAll(QoXMLLexerFolding);
        auto pointOf = [&](long long position)
        {
            const long long line = target.GetLineOfPosition(position);
            const long long column = position - target.GetLineStart(line);
            if (!c.wrapped)
                return QoRunPoint{static_cast<int>(column), static_cast<int>(line)};
            return QoRunPoint{static_cast<int>(column % 4), static_cast<int>(line + column / 4)};
        };
        std::vector<QoStyleRun> runs{{QoString(u"stale"), 1, 0, 0}};
        EXPECT_EQ(CollectStyleRuns(target, runs, c.wrapped, pointOf), static_cast<long long>(c.runs.size()));
        std::vector<std::string> got;
        for (const QoStyleRun& r : runs)
            got.push_back(Utf8(r.text) + ":" + std::to_string(r.style) + "@" + std::to_string(r.x) + "," +
                          std::to_string(r.y));
        EXPECT_EQ(got, c.runs) << Utf8(c.text);
    }
}
} // namespace
