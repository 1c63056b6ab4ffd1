#include "gui/textview/lexers/QoCSSLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/textview/QoDocumentLists.h"
#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/Utf8.h"

// Named apart from the other lexer tests, which share a unity batch with these.
namespace css_lexer_test
{
const QoLexerKeywords keywords{u"color margin", u"hover first-child before"};

struct StyleCase
{
    const char16_t* text;
    const char* styles; // one digit per unit, 0-9 A-F; spaces ignored
};

const StyleCase styleCases[] = {
    {u"a:hover { color: red !important; }", "1 333333 0 5 0 66666 5 0 888 0 BBBBBBBBBB 5 0 5"},
    // Names outside the lists.
    {u"a:foo{margn:1}", "1 4444 5 77777 5 8 5"},
    {u"p::before{}", "1 33333333 55"},
    {u"@import \"x.css\";", "CCCCCCC 8 DDDDDDD 5"},
    {u"@charset 'utf-8';", "CCCCCCCC 8 EEEEEEE 5"},
    {u"[a=\"x\"] b", "FFF DDD F 0 1"},
    {u"a > b + c", "1 0 1 0 1 0 1 0 1"},
    {u"p.c#i, q", "1 22 AA 5 0 1"},
    // Braces and quotes in comments and strings are text.
    {u"/* c { */ a", "999999999 0 1"},
    {u"a{b:'x;}y'}", "1 5 7 5 EEEEEE 5"},
    {u"/*/ x */a", "99999999 1"},
    // Colours and numbers in values, commas as operators.
    {u"a{color:#fff;margin:1px,2px}", "1 5 66666 5 8888 5 666666 5 888 5 888 5"},
};

TEST(QoCSSLexerTest, StylesPerUnit)
{
    for (const StyleCase& c : styleCases)
    {
        MemoryLexerTarget target(c.text);
        QoCSSLexer::Colourise(target, 0, target.GetLength(), 0, keywords);
        EXPECT_EQ(target.StyleString(), ExpectedStyles(c.styles)) << Utf8(c.text);
    }
}

// Styling again from a line start, with the style before it, ends as a whole pass does: the block
// and value flags come back from the operators before the start, comments and strings go on.
TEST(QoCSSLexerTest, RestartFromEveryLineGivesTheWholePassStyles)
{
    const char16_t* texts[] = {
        u"a {\n color: red;\n margin: 0 }\n/* x\ny */ b:hover { }",
        u"a[x=\"1\"]\n{ color:\n red }\nb\n{ margin: 'a\nb' }",
        u"@import 'x';\np { color: red }",
    };
    for (const char16_t* text : texts)
    {
        MemoryLexerTarget whole(text);
        QoCSSLexer::Colourise(whole, 0, whole.GetLength(), 0, keywords);
        for (size_t line = 1; line < whole.lineStarts.size(); ++line)
        {
            MemoryLexerTarget again(text);
            QoCSSLexer::Colourise(again, 0, again.GetLength(), 0, keywords);
            const long long start = again.lineStarts[line];
            std::fill(again.styles.begin() + start, again.styles.end(), 0);
            QoCSSLexer::Colourise(again, start, again.GetLength() - start, again.styles[size_t(start) - 1],
                                  keywords);
            EXPECT_EQ(again.StyleString(), whole.StyleString()) << Utf8(text) << " from line " << line;
            EXPECT_EQ(again.lists.Ranges(), whole.lists.Ranges()) << Utf8(text) << " from line " << line;
        }
    }
}

std::string Ranges(const QoDocumentLists& lists)
{
    std::string out;
    for (const QoRangeEntry& r : lists.Ranges())
        out += std::to_string(r.kind) + "@" + std::to_string(r.start) + "-" + std::to_string(r.end) + " ";
    return out;
}

TEST(QoCSSLexerTest, SelectorRanges)
{
    // Each selector of a group is a range; white space after it belongs to it, an operator ends it.
    MemoryLexerTarget target(u"a, b.c { x: y }\n#i { }");
    QoCSSLexer::Colourise(target, 0, target.GetLength(), 0, keywords);
    EXPECT_EQ(Ranges(target.lists), "5@0-1 5@3-7 5@16-19 ");

    // A selector over two lines is one range; styling from its second line finds it again whole.
    MemoryLexerTarget split(u"a\nb {}\nc {}");
    QoCSSLexer::Colourise(split, 0, split.GetLength(), 0, keywords);
    EXPECT_EQ(Ranges(split.lists), "5@0-4 5@7-9 ");
    QoCSSLexer::Colourise(split, 2, split.GetLength() - 2, split.styles[1], keywords);
    EXPECT_EQ(Ranges(split.lists), "5@0-4 5@7-9 ");
}

TEST(QoCSSLexerTest, FoldWords)
{
    const int32_t H = QoFoldLevelHeaderFlag, W = QoFoldLevelWhiteFlag;
    struct Case
    {
        const char16_t* text;
        int foldComment;
        std::vector<int32_t> words;
    } cases[] = {
        {u"a {\n  color: red;\n}", 0, {0x4010400 | H, 0x4010401, 0x4000401}},
        {u"a { }\n\nb {\n}", 0, {0x4000400, 0x4000400 | W, 0x4010400 | H, 0x4000401}},
        {u"/* a\nb */\nx", 1, {0x4010400 | H, 0x4000401, 0x4000400}},
        {u"/* a\nb */\nx", 0, {0x4000400, 0x4000400, 0x4000400}},
        // A brace in a comment does not fold.
        {u"/* { */\nx", 0, {0x4000400, 0x4000400}},
    };
    for (const Case& c : cases)
    {
        MemoryLexerTarget target(c.text);
        target.properties["fold.comment"] = c.foldComment;
        QoCSSLexer::Lex(target, 0, target.GetLength(), 0, keywords);
        EXPECT_EQ(target.folds, c.words) << Utf8(c.text) << " fold.comment " << c.foldComment;
    }
}
} // namespace css_lexer_test
