#include "gui/textview/lexers/QoXMLLexer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "gui/textview/QoDocumentLists.h"
#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/Utf8.h"

namespace
{
struct StyleCase
{
    const char16_t* text;
    const char* styles; // one hexadecimal digit per unit
};

// Text -> the style of each unit, the whole text coloured from its start.
const StyleCase styleCases[] = {
    {u"<a b='1'>x</a>", "61338848657727"},
    {u"<a/>", "6166"},
    {u"<!-- x -->", "9999AAA999"},
    // The declaration runs to its first ">" (the inner declaration's); "]>" in content is one too.
    {u"<!DOCTYPE a [<!ELEMENT a ANY> ]>", "EEEEEEEEEEEEEEEEEEEEEEEEEEEEE5EE"},
    // A quote of the other kind inside a literal does not hide the declaration's ">".
    {u"<!DOCTYPE a [<!ENTITY e \"don't\">]><a/>", "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE6166"},
    {u"<a b='x\"y'/>", "613388444866"},
    {u"<a b=\"<>\"/>", "61338844866"},
    // A ">" in character data after a start tag is tag punctuation; after an end tag it is content.
    {u"<a>x>y</a>", "6165657727"},
    {u"<a></a>x>", "61677275"
                   "5"},
    {u"<a><![CDATA[x<y]]></a>", "616CCCCCCCCCBBBCCC7727"},
    {u"<?xml version=\"1.0\"?><a/>", "DDDDDDDDDDDDDDDDDDDDD6166"},
    {u"<%x%>y", "FFFFF5"},
    {u"<a>]]></a>", "616EEE7727"},
    {u"<a></a >", "61677227"},
    // White space before the name belongs to it; a line end after the name starts the attributes.
    {u"< a>", "6116"},
    {u"<a\nb=\"1\">", "613388486"},
    {u"<a\r\n b=\"1\">", "61333388486"},
    {u"<a b=c>", "6133836"},
    {u"<a b = \"1\">", "61333888486"},
    {u"<a b=\n  \"1\"/>", "6133888884866"},
    {u"<!-- x", "9999AA"},
    {u"<!--<?x?>-->", "9999AAAAA999"},
    {u"<!--c--><a/>", "9999A9996166"},
    {u"<!---->", "9999999"},
    {u"x<a/>", "56166"},
    {u"<a>x</a>\n<b/>", "6165772756166"},
    // An unclosed quote keeps the rest of the tag as value.
    {u"<a b=\"1>x</a>", "6133884444444"},
    // A comment inside a start tag.
    {u"<a <!--c-->b>", "6139999A99956"},
};

TEST(QoXMLLexerTest, StylesPerUnit)
{
    for (const StyleCase& c : styleCases)
    {
        for (int identifier : {QoXMLLexerFolding, QoXMLLexerPlain, QoXMLLexerVariant})
        {
            MemoryLexerTarget target(c.text);
            target.LexAll(identifier);
            std::string expected = c.styles;
            std::erase(expected, ' ');
            EXPECT_EQ(target.StyleString(), expected) << Utf8(c.text) << " lexer " << identifier;
        }
    }
}
} // namespace

namespace
{
std::string Describe(const std::deque<TagEntry>& tags)
{
    std::string out;
    for (const TagEntry& t : tags)
        out += (t.kind == 0 ? "<" : "</") + std::to_string(t.depth) + "@" + std::to_string(t.start) + "-" +
               std::to_string(t.end) + (t.selfClosing ? "/" : "") + " ";
    return out;
}

struct TagCase
{
    const char16_t* text;
    const char* tags; // kind and depth @ start - end, "/" self-closing
};

const TagCase tagCases[] = {
    {u"<a b='1'>x</a>", "<0@0-8 </0@10-13 "},
    // A self-closing element leaves the depth as it was for its sibling.
    {u"<r><a/><b/></r>", "<0@0-2 <1@3-6/ <1@7-10/ </0@11-14 "},
    // An unclosed tag ends before the next "<".
    {u"<r><a <b/></r>", "<0@0-2 <1@3-5 <2@6-9/ </1@10-13 "},
    // A ">" in character data after a start tag is a tag of its own.
    {u"<a>x>y</a>", "<0@0-2 <1@4-4 </0@6-9 "},
    // A tag still open at the end ends with the text.
    {u"<a b=\"1", "<0@0-6 "},
    // Comments, declarations, instructions and CDATA sections are no tags.
    {u"<?xml version='1.0'?><!DOCTYPE r [<!ELEMENT r ANY>]><!--<x>--><r><![CDATA[<y>]]></r>",
     "<0@62-64 </0@80-83 "},
    {u"<a><b></b><c/></a>", "<0@0-2 <1@3-5 </1@6-9 <1@10-13/ </0@14-17 "},
};

TEST(QoXMLLexerTest, TagRecords)
{
    for (const TagCase& c : tagCases)
    {
        for (int identifier : {QoXMLLexerFolding, QoXMLLexerPlain})
        {
            MemoryLexerTarget target(c.text);
            target.LexAll(identifier);
            EXPECT_EQ(Describe(target.lists.Tags()), c.tags) << Utf8(c.text) << " lexer " << identifier;
        }
        // The variant reports none.
        MemoryLexerTarget variant(c.text);
        variant.LexAll(QoXMLLexerVariant);
        EXPECT_TRUE(variant.lists.Tags().empty()) << Utf8(c.text);
    }
}

constexpr int32_t Base = QoFoldLevelBase, White = QoFoldLevelWhiteFlag, Header = QoFoldLevelHeaderFlag;

int32_t Word(int32_t next, int32_t own, int32_t flags = 0)
{
    return next << 16 | own | flags;
}

struct FoldCase
{
    const char16_t* text;
    int foldComment;
    int foldCompact;
    std::vector<int32_t> words; // one per line
};

TEST(QoXMLLexerTest, FoldWords)
{
    const FoldCase cases[] = {
        // A start tag alone on its line heads a fold; a blank line inside carries the blank flag; the
        // end tag's line keeps the inner level and hands the outer one on.
        {u"<a>\n<b>x</b>\n\n</a>\n",
         0,
         1,
         {Word(Base + 1, Base, Header), Word(Base + 1, Base + 1), Word(Base + 1, Base + 1, White),
          Word(Base, Base + 1), Word(Base, Base, White)}},
        {u"<a>\n\n</a>",
         0,
         0,
         {Word(Base + 1, Base, Header), Word(Base + 1, Base + 1), Word(Base, Base + 1)}},
        // Closing one element and opening the next on one line makes a header too.
        {u"<r>\n<a>\n</a><b>\n</b>\n</r>",
         0,
         1,
         {Word(Base + 1, Base, Header), Word(Base + 2, Base + 1, Header), Word(Base + 2, Base + 1, Header),
          Word(Base + 1, Base + 2), Word(Base, Base + 1)}},
        // An empty-element tag and a processing instruction open nothing.
        {u"<?x?>\n<a/>\n", 0, 1, {Word(Base, Base), Word(Base, Base), Word(Base, Base, White)}},
        // CR LF and lone CR end lines as LF does.
        {u"<a>\r\n</a>\r<b>\r</b>",
         0,
         1,
         {Word(Base + 1, Base, Header), Word(Base, Base + 1), Word(Base + 1, Base, Header),
          Word(Base, Base + 1)}},
        // Comments fold only when asked.
        {u"<!--\nx\n-->", 0, 1, {Word(Base, Base), Word(Base, Base), Word(Base, Base)}},
        {u"<!--\nx\n-->",
         1,
         1,
         {Word(Base + 1, Base, Header), Word(Base + 1, Base + 1), Word(Base, Base + 1)}},
    };
    for (const FoldCase& c : cases)
    {
        MemoryLexerTarget target(c.text);
        target.properties["fold.comment"] = c.foldComment;
        target.properties["fold.compact"] = c.foldCompact;
        target.LexAll(QoXMLLexerFolding);
        EXPECT_EQ(target.folds, c.words) << Utf8(c.text);
        // The lexer without folding leaves the words alone.
        MemoryLexerTarget plain(c.text);
        plain.LexAll(QoXMLLexerPlain);
        EXPECT_EQ(plain.folds, std::vector<int32_t>(c.words.size(), Base)) << Utf8(c.text);
    }
}

// Deep nesting cannot reach the flag bits of the word.
TEST(QoXMLLexerTest, FoldLevelsStayInTheirField)
{
    std::u16string text;
    for (int i = 0; i < 4000; ++i)
        text += u"<a>\n";
    MemoryLexerTarget target(text);
    target.LexAll(QoXMLLexerFolding);
    for (size_t line = 0; line + 1 < target.folds.size(); ++line)
    {
        ASSERT_EQ(target.folds[line] & QoFoldLevelWhiteFlag, 0) << line;
        ASSERT_LE(target.folds[line] & QoFoldLevelNumberMask, QoFoldLevelNumberMask);
    }
}

// A pass from a line start (where the component starts one) inside a start tag or a declaration goes
// back to the tag's "<" and gives what a pass over the whole text gives; the tag list continues at
// the right depth.
TEST(QoXMLLexerTest, RestartInsideATag)
{
    const std::u16string text =
        u"<!DOCTYPE r [\n<!ELEMENT r ANY>\n]>\n<r>\n <a b='1'\n c=\"2\n\">x</a>\n <d\n  "
        u"e='3'/><!--\n-->\n<f\n/></r>\n";
    MemoryLexerTarget whole(text);
    whole.LexAll(QoXMLLexerFolding);
    for (long long start : whole.lineStarts)
    {
        if (start == 0)
            continue;
        MemoryLexerTarget part(text);
        part.LexAll(QoXMLLexerFolding);
        // Spoil what follows the start, as an edit there would leave it.
        std::fill(part.styles.begin() + start, part.styles.end(), 0);
        part.lists.DropTagsFrom(start);
        const int initStyle = part.styles[static_cast<size_t>(start - 1)];
        const QoLexedRange range =
            QoXMLLexer::Lex(part, QoXMLLexerFolding, start, part.GetLength() - start, initStyle);
        EXPECT_LE(range.start, start);
        ASSERT_EQ(part.StyleString(), whole.StyleString()) << "from " << start;
        ASSERT_EQ(Describe(part.lists.Tags()), Describe(whole.lists.Tags())) << "from " << start;
        ASSERT_EQ(part.folds, whole.folds) << "from " << start;
    }
}

// Which styles start the walk back: 1, 3, 4, 8 and 14, but 14 not for the variant.
TEST(QoXMLLexerTest, RestartRuleByLexer)
{
    const std::u16string text = u"<!DOCTYPE a [<!ELEMENT a ANY> ]><a b='1'/>";
    for (int identifier : {QoXMLLexerFolding, QoXMLLexerPlain, QoXMLLexerVariant})
    {
        MemoryLexerTarget target(text);
        target.LexAll(identifier);
        const std::string styles = target.StyleString();
        EXPECT_EQ(
            QoXMLLexer::Colourise(target, identifier, 5, target.GetLength() - 5, XML_STYLE_DECLARATION).start,
            identifier == QoXMLLexerVariant ? 5 : 0);
        EXPECT_EQ(target.StyleString(), styles);
        // Inside the attribute value: back to the "<" of the tag (position 32).
        EXPECT_EQ(QoXMLLexer::Colourise(target, identifier, 38, 4, XML_STYLE_ATTRIBUTE_VALUE).start, 32);
        EXPECT_EQ(target.StyleString(), styles);
        // In content no walk back.
        EXPECT_EQ(QoXMLLexer::Colourise(target, identifier, 30, 12, XML_STYLE_CONTENT).start, 30);
    }
}
} // namespace
