#include "gui/textview/lexers/QoXQueryLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/textview/QoDocumentLists.h"
#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/Utf8.h"

// Named apart from the other lexer tests, which share a unity batch with these.
namespace xquery_lexer_test
{
const QoLexerKeywords keywords{u"for in return let declare function where", u"count concat"};

struct StyleCase
{
    const char16_t* text;
    const char* styles; // one digit per unit: 0-9 A-V for 0 to 31 (G 16, H 17, I 18, J 19, K 20, L 21,
                        // M 22, N 23); spaces in the string are ignored
};

const StyleCase styleCases[] = {
    {u"for $x in (1, 2) return $x", "GGG 0 II 0 GG 0 LKL 0 KL 0 GGGGGG 0 II"},
    // Nested comments are one run.
    {u"(: a (: b :) c :)x", "HHHHHHHHHHHHHHHHH K"},
    {u"count(x) xcount", "MMMMM LKL 0 KKKKKK"},
    {u"(# p #) 1", "NNNNNNN 0 K"},
    {u"'a'\"b\" x", "JJJJJJ 0 K"},
    // A quote of the other kind does not end a string.
    {u"\"it's\" x", "JJJJJJ 0 K"},
    // A line feed is no white space between expression tokens.
    {u"a\nb", "K L K"},
    // A "$" without a name is a variable of its own.
    {u"$ x", "I 0 K"},
    {u"$a+$b", "II L II"},
    // Constructors: XML styles, enclosed expressions coloured as expressions.
    {u"<a href='{$u}'>{$t}</a>", "61 3 3333 88 L II L 8 6 L II L 772 7"},
    {u"<a>{{x}}</a>", "616 55 5 55 7727"},
    {u"<a/>, <b/>", "6166 L 0 6166"},
    {u"<a>(:c:)</a>", "616 HHHHH 7727"},
    {u"<a>x/y</a>", "616 5 L K 7727"},
    // Declarations are not recognised: "<!" opens a start tag.
    {u"<a><!x></a>", "616 6116 7727"},
    // Quotes do not protect "<" and ">" in a constructor's attribute value.
    {u"<a b=\"<c>\">", "613388 616 5 6"},
    // Comments, instructions and CDATA sections return to the expression.
    {u"<!--c-->x", "9999 A 999 K"},
    {u"<?p x?>y", "DDDDDDD K"},
    {u"<![CDATA[<]]>x", "CCCCCCCCC B CCC K"},
    // A "<" that starts no markup is an operator.
    {u"$a<$b", "II L II"},
};

TEST(QoXQueryLexerTest, StylesPerUnit)
{
    for (const StyleCase& c : styleCases)
    {
        MemoryLexerTarget target(c.text);
        QoXQueryLexer::Colourise(target, 0, target.GetLength(), 0, keywords);
        EXPECT_EQ(target.StyleString(), ExpectedStyles(c.styles)) << Utf8(c.text);
    }
}

// Styling again from any line start, with the style of the unit before it as the component gives
// it, ends with the styles of a whole pass: comments, strings and pragmas that span lines are
// picked up again at their first unit.
TEST(QoXQueryLexerTest, RestartFromEveryLineGivesTheWholePassStyles)
{
    const char16_t* texts[] = {
        u"let $a := (: one\n(: two\n:) still\n:) $a",
        u"let $s := \"one\ntwo\nthree\" return $s",
        u"(# ext:p\nmore\n#) { 1 }\nfor $x in 1 return $x",
        u"<a>{\n$x\n}</a>",
        u"<a>\n<!-- c\nd -->\n</a>",
    };
    for (const char16_t* text : texts)
    {
        MemoryLexerTarget whole(text);
        QoXQueryLexer::Colourise(whole, 0, whole.GetLength(), 0, keywords);
        for (size_t line = 1; line < whole.lineStarts.size(); ++line)
        {
            MemoryLexerTarget again(text);
            QoXQueryLexer::Colourise(again, 0, again.GetLength(), 0, keywords);
            const long long start = again.lineStarts[line];
            std::fill(again.styles.begin() + start, again.styles.end(), 0);
            const QoLexedRange range = QoXQueryLexer::Colourise(again, start, again.GetLength() - start,
                                                                again.styles[size_t(start) - 1], keywords);
            EXPECT_LE(range.start, start);
            EXPECT_EQ(again.StyleString(), whole.StyleString()) << Utf8(text) << " from line " << line;
        }
    }
}

TEST(QoXQueryLexerTest, WordSetHoldsEveryVariableOnce)
{
    MemoryLexerTarget target(u"let $a := 1 let $bc := $a return <x y='{$a}'>{$bc}</x>");
    target.lists.AddWord(u"$stale");
    // Styling the end of the text refills the set from the whole text.
    QoXQueryLexer::Colourise(target, 0, target.GetLength(), 0, keywords);
    QoXQueryLexer::Colourise(target, 30, target.GetLength() - 30, target.styles[29], keywords);
    std::vector<std::string> words;
    for (const QoString& w : target.lists.Words())
        words.push_back(Utf8(w));
    EXPECT_EQ(words, (std::vector<std::string>{"$a", "$bc"}));
}

TEST(QoXQueryLexerTest, TagsOfConstructorsAreReported)
{
    MemoryLexerTarget target(u"for $i in 1 return <r>{<c/>}<d></d></r>");
    QoXQueryLexer::Colourise(target, 0, target.GetLength(), 0, keywords);
    std::string out;
    for (const TagEntry& t : target.lists.Tags())
        out += (t.kind == 0 ? "<" : "</") + std::to_string(t.depth) + "@" + std::to_string(t.start) + "-" +
               std::to_string(t.end) + (t.selfClosing ? "/ " : " ");
    EXPECT_EQ(out, "<0@19-21 <1@23-26/ <1@28-30 </1@31-34 </0@35-38 ");
}

struct FoldCase
{
    const char16_t* text;
    int foldComment;
    std::vector<int32_t> words;
};

TEST(QoXQueryLexerTest, FoldWords)
{
    const int32_t H = QoFoldLevelHeaderFlag, W = QoFoldLevelWhiteFlag;
    const FoldCase cases[] = {
        // A comment over three lines folds only with "fold.comment".
        {u"(: a\nb\nc :)\nx", 1, {0x4010400 | H, 0x4010401, 0x4000401, 0x4000400}},
        {u"(: a\nb\nc :)\nx", 0, {0x4000400, 0x4000400, 0x4000400, 0x4000400}},
        // Braces of the expression and elements of a constructor.
        {u"f() {\n1\n}", 0, {0x4010400 | H, 0x4010401, 0x4000401}},
        {u"<a>\n\n<b/></a>", 0, {0x4010400 | H, 0x4010401 | W, 0x4000401}},
        // An XML comment folds with "fold.comment" too.
        {u"<!--\n-->", 1, {0x4010400 | H, 0x4000401}},
    };
    for (const FoldCase& c : cases)
    {
        MemoryLexerTarget target(c.text);
        target.properties["fold.comment"] = c.foldComment;
        QoXQueryLexer::Lex(target, 0, target.GetLength(), 0, keywords);
        EXPECT_EQ(target.folds, c.words) << Utf8(c.text) << " fold.comment " << c.foldComment;
    }
}
} // namespace xquery_lexer_test
