#include "gui/textview/lexers/QoJSONLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/Utf8.h"

// Named apart from the other lexer tests, which share a unity batch with these.
namespace json_lexer_test
{
const QoLexerKeywords keywords{u"true false null "};

struct StyleCase
{
    const char16_t* text;
    const char* styles; // one digit per unit; spaces ignored
};

const StyleCase styleCases[] = {
    {u"{\"a\": \"x\", \"b\": [1, \"y\"]}", "5 111 5 0 222 5 0 111 5 0 5 3 5 0 222 5 5"},
    // After a comma: a value inside an array, a key inside an object.
    {u"{\"a\": [\"x\", \"y\"], \"b\": 1}", "5 111 5 0 5 222 5 0 222 5 5 0 111 5 0 3 5"},
    {u"[{\"a\": 1}, \"v\"]", "5 5 111 5 0 3 5 5 0 222 5"},
    // A string with nothing before it is a key when a ":" follows it, also on the next line.
    {u"\"k\"\n  :1", "111 000 5 3"},
    {u"\"v\" 1", "222 0 3"},
    {u"[true, false, null, True]", "5 4444 5 0 44444 5 0 4444 5 0 0000 5"},
    // An escaped quote or backslash does not end the string.
    {u"[\"a\\\"b\", \"c\\\\\", 1]", "5 222222 5 0 22222 5 0 3 5"},
    // A number takes the unit after it; "1.5" is one run.
    {u"[1.5 ,-2]", "5 333 3 5 0 3 5"},
    // A keyword after an unknown word is read with it.
    {u"[abc true]", "5 000 0 0000 5"},
    {u"[truex]", "5 00000 5"},
};

TEST(QoJSONLexerTest, StylesPerUnit)
{
    for (const StyleCase& c : styleCases)
    {
        MemoryLexerTarget target(c.text);
        QoJSONLexer::Colourise(target, 0, target.GetLength(), keywords);
        EXPECT_EQ(target.StyleString(), ExpectedStyles(c.styles)) << Utf8(c.text);
    }
}

TEST(QoJSONLexerTest, ObjectsFoldArraysDoNot)
{
    const int32_t H = QoFoldLevelHeaderFlag;
    MemoryLexerTarget target(u"{\n\"a\": [\n1\n]\n}");
    QoJSONLexer::Lex(target, 0, target.GetLength(), keywords);
    EXPECT_EQ(target.folds,
              (std::vector<int32_t>{0x4010400 | H, 0x4010401, 0x4010401, 0x4010401, 0x4000401}));
}

// Styling from a line start takes the key test from the whole text before it.
TEST(QoJSONLexerTest, RestartFromEveryLineGivesTheWholePassStyles)
{
    const char16_t* text = u"{\n\"a\": [\n\"x\",\n\"y\"\n],\n\"b\"\n: {\"c\": true}\n}";
    MemoryLexerTarget whole(text);
    QoJSONLexer::Colourise(whole, 0, whole.GetLength(), keywords);
    for (size_t line = 1; line < whole.lineStarts.size(); ++line)
    {
        MemoryLexerTarget again(text);
        QoJSONLexer::Colourise(again, 0, again.GetLength(), keywords);
        const long long start = again.lineStarts[line];
        std::fill(again.styles.begin() + start, again.styles.end(), 0);
        QoJSONLexer::Colourise(again, start, again.GetLength() - start, keywords);
        EXPECT_EQ(again.StyleString(), whole.StyleString()) << "from line " << line;
    }
}
} // namespace json_lexer_test
