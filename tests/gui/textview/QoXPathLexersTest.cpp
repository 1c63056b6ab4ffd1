#include "gui/textview/lexers/QoXPathLexers.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/Utf8.h"

// Named apart from the other lexer tests, which share a unity batch with these.
namespace xpath_lexers_test
{
TEST(QoXPathLexersTest, XPath2StylesPerUnit)
{
    const QoLexerKeywords keywords{u"for", u"count", u"and"};
    const struct
    {
        const char16_t* text;
        const char* styles;
    } cases[] = {
        {u"$price * 2", "0 55555 0000"},
        {u"(: a (: b :) c :)", "44444444444444444"},
        {u"(:a:)x", "44444 0"},
        {u"fn(@id)", "00 3 0 66 3"},
        // White space before a word belongs to the word's token.
        {u"for $x and count", "111 0 0 5 2222 333333"},
        // A word is looked up without the punctuation at its ends, which takes the word's style.
        {u"a/for", "0 1111"},
        {u"@ü", "0 6"},
    };
    for (const auto& c : cases)
    {
        MemoryLexerTarget target(c.text);
        QoXPathLexers::ColouriseXPath2(target, 0, target.GetLength(), 0, keywords);
        EXPECT_EQ(target.StyleString(), ExpectedStyles(c.styles)) << Utf8(c.text);
    }
}

TEST(QoXPathLexersTest, XPath2CommentRestartsAtItsStart)
{
    const QoLexerKeywords keywords{u"for"};
    MemoryLexerTarget target(u"x (: a (: b\n:) c :) for");
    QoXPathLexers::ColouriseXPath2(target, 0, target.GetLength(), 0, keywords);
    const std::string whole = target.StyleString();
    EXPECT_EQ(whole, ExpectedStyles("00 444444444 44444444 1111"));
    std::fill(target.styles.begin() + 12, target.styles.end(), 0);
    const QoLexedRange range =
        QoXPathLexers::ColouriseXPath2(target, 12, target.GetLength() - 12, target.styles[11], keywords);
    EXPECT_EQ(range.start, 2);
    EXPECT_EQ(target.StyleString(), whole);
}

TEST(QoXPathLexersTest, XPathAndIdentityPaths)
{
    MemoryLexerTarget xpath(u"a/@b");
    QoXPathLexers::ColouriseXPath(xpath, 0, xpath.GetLength(), QoLexerKeywords{u"/ @"});
    EXPECT_EQ(xpath.StyleString(), "0110");

    MemoryLexerTarget idc(u"a/b|c");
    QoXPathLexers::ColouriseIdentityPath(idc, 0, idc.GetLength(), 0);
    EXPECT_EQ(idc.StyleString(), "01010");
    // The units before the first separator keep the style the range starts in.
    MemoryLexerTarget tail(u"ab/c");
    QoXPathLexers::ColouriseIdentityPath(tail, 1, tail.GetLength() - 1, 1);
    EXPECT_EQ(tail.StyleString(), "0110");
}
} // namespace xpath_lexers_test
