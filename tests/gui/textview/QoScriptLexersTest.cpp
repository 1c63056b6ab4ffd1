#include "gui/textview/lexers/QoScriptLexers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/Utf8.h"

// Named apart from the other lexer tests, which share a unity batch with these.
namespace script_lexers_test
{
struct StyleCase
{
    const char16_t* text;
    const char* styles; // one digit per unit, A for 10; spaces ignored
};

TEST(QoScriptLexersTest, HaskellStylesPerUnit)
{
    const QoLexerKeywords keywords{u"where let", u"map", u"Int", u"Eq", u"Just"};
    const StyleCase cases[] = {
        {u"f x = map g xs where", "A 0 A 0 0 0 555 0 A 0 AA 0 11111"},
        {u"Just 1 :: Int -- c\ny", "8888 0 A 0 00 0 666 0 3333 3 A"},
        // Block comments do not nest: the first "-}" ends the comment.
        {u"{- a {- b -} c -}", "222222222222 0 A 0 00"},
        {u"\"a -- b\" Eq", "44444444 0 77"},
        {u"x_1'", "AAA 0"},
    };
    for (const StyleCase& c : cases)
    {
        MemoryLexerTarget target(c.text);
        QoScriptLexers::ColouriseHaskell(target, 0, target.GetLength(), 0, keywords);
        EXPECT_EQ(target.StyleString(), ExpectedStyles(c.styles)) << Utf8(c.text);
    }
}

TEST(QoScriptLexersTest, HaskellCommentOverLinesRestartsAtItsStartAndFolds)
{
    const QoLexerKeywords keywords{u"where"};
    const std::u16string text = u"{- a\nwhere\n-} where";
    MemoryLexerTarget whole(text);
    whole.properties["fold.comment"] = 1;
    QoScriptLexers::ColouriseHaskell(whole, 0, whole.GetLength(), 0, keywords);
    QoScriptLexers::FoldHaskell(whole, 0, whole.GetLength());
    EXPECT_EQ(whole.StyleString(), ExpectedStyles("22222 222222 22 0 11111"));
    const int32_t H = QoFoldLevelHeaderFlag;
    EXPECT_EQ(whole.folds, (std::vector<int32_t>{0x4010400 | H, 0x4010401, 0x4000401}));

    MemoryLexerTarget again(text);
    QoScriptLexers::ColouriseHaskell(again, 0, again.GetLength(), 0, keywords);
    std::fill(again.styles.begin() + 5, again.styles.end(), 0);
    QoScriptLexers::ColouriseHaskell(again, 5, again.GetLength() - 5, again.styles[4], keywords);
    EXPECT_EQ(again.StyleString(), whole.StyleString());
}

TEST(QoScriptLexersTest, SqlColumnType)
{
    const QoLexerKeywords keywords{u"int text", u"varchar nvarchar", u"decimal numeric", u"float"};
    const StyleCase cases[] = {
        {u"varchar(max)", "2222222 0 555 0"},
        {u"  VarChar (20) ", "00 2222222 0 0 55 0 0"},
        {u"decimal(10, 2)", "3333333 0 55 00 5 0"},
        // A first value that is not a number: the rest is wrong.
        {u"decimal(x,2)", "3333333 0 6666"},
        {u"float(x)", "44444 0 66"},
        {u"int(4)", "111 000"},
        // A name of no list: with a bracket, the bracket and the rest are wrong.
        {u"foo(1)", "000 666"},
        {u"foo bar", "0000000"},
        {u"(1)", "666"},
        {u" \t", "00"},
    };
    for (const StyleCase& c : cases)
    {
        MemoryLexerTarget target(c.text);
        QoScriptLexers::ColouriseSqlColumnType(target, keywords);
        EXPECT_EQ(target.StyleString(), ExpectedStyles(c.styles)) << Utf8(c.text);
    }
}

TEST(QoScriptLexersTest, SqlOptionList)
{
    const QoLexerKeywords keywords{u"primary unique", u"asc desc key"};
    const StyleCase cases[] = {
        // The same option twice: first 1, then 2; a value word after an option is 3; the word at the
        // end keeps the style it started in.
        {u"unique desc unique x", "111111 0 3333 0 222222 0 5"},
        {u"Primary KEY, foo asc", "1111111 0 333 00 666 0 444"},
        {u"primary key primary ke", "1111111 0 333 0 2222222 0 55"},
        {u"foo", "444"},
    };
    for (const StyleCase& c : cases)
    {
        MemoryLexerTarget target(c.text);
        QoScriptLexers::ColouriseSqlOptionList(target, 0, target.GetLength(), keywords);
        EXPECT_EQ(target.StyleString(), ExpectedStyles(c.styles)) << Utf8(c.text);
    }
}

// The VB fold reads the styles the component's colouriser left: keywords are style 3 here.
TEST(QoScriptLexersTest, VBKeywordFold)
{
    const std::u16string text = u"Sub A()\n  If x Then Exit Sub\nEnd   Sub\nfunction b\nend function\nx";
    MemoryLexerTarget target(text);
    for (const char16_t* keyword : {u"Sub", u"If", u"Then", u"Exit", u"End", u"function", u"end"})
        for (size_t at = text.find(keyword); at != std::u16string::npos; at = text.find(keyword, at + 1))
            std::fill_n(target.styles.begin() + long(at), std::char_traits<char16_t>::length(keyword),
                        QoVBKeywordStyle);
    QoScriptLexers::FoldVB(target, 0, target.GetLength());
    const int32_t H = QoFoldLevelHeaderFlag;
    EXPECT_EQ(target.folds, (std::vector<int32_t>{0x4010400 | H, 0x4010401, 0x4000401, 0x4010400 | H,
                                                  0x4000401, 0x4000400}));
}
} // namespace script_lexers_test
