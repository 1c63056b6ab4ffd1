#include "Libs/QoXMLScanner/generated/QoXMLScanner_CharData.h"

#include <gtest/gtest.h>

#include "tests/Libs/QoXMLScanner/generated/TextScanTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_chardatatest
{
using namespace textscantest;

namespace
{
const std::vector<int32_t> CharDataExpected = {20};

TEST(QoXMLScanner_CharData, RunsEndWhereCharacterDataEnds)
{
    const ProductionCase cases[] = {
        {"plain text", u"abc", true, 2},
        {"stops before '<'", u"a<b", true, 0},
        {"stops before '&'", u"a&b", true, 0},
        {"stops before \"]]>\"", u"a]]>b", true, 0},
        {"\"]>\" twice is ordinary data", u"a]>]>b", true, 5},
        {"three ']' keep the first", u"x]]]>", true, 1},
        {"a lone ']' at the end", u"a]", true, 1},
        {"\"]]>\" at the start", u"]]>", false, 0, 39, CharDataExpected},
        {"'<' at the start", u"<a", false, 0, 39, CharDataExpected},
        {"empty input", u"", false, 0, 39, CharDataExpected},
        {"not a Char: #x1", u"a\x01", true, 0},
        {"not a Char: #xFFFE", u"a\xFFFE", true, 0},
        // Characters above U+FFFF are one Char of two units; a lone half is none.
        {"a pair inside", u"a\xD83D\xDE00z", true, 3},
        {"two pairs", u"\xD83D\xDE00\xD840\xDC00", true, 3},
        {"a lone high half ends the run", u"a\xD83Dz", true, 0},
        {"a lone low half ends the run", u"a\xDE00z", true, 0},
        {"a high half at the end", u"a\xD83D", true, 0},
        {"two high halves, then a low one", u"a\xD83D\xD83D\xDE00", true, 0},
        {"a lone low half first", u"\xDE00z", false, 0, 39, CharDataExpected},
        {"low before high is no pair", u"\xDE00\xD83D", false, 0, 39, CharDataExpected},
        // White space first, then whatever ends the run or goes on with it.
        {"blanks, then a non-Char", u"  \t\x01", true, 2},
        {"blanks, then a lone low half", u"\n \xDE00", true, 1},
        {"blanks, then \"]]>\"", u"\n ]]>", true, 1},
        {"blanks, then a pair", u"\n\xD83D\xDE00<", true, 2},
        {"blanks, then text longer than a block", u"\n  abcdefghijklmnop<", true, 18},
    };
    for (const ProductionCase& c : cases)
        CheckProductionCase(QoXMLScanner_CharData, c);
}

TEST(QoXMLScanner_CharData, WhiteSpaceFlagTellsWhetherTheRunIsBlank)
{
    struct Case
    {
        std::u16string text;
        bool blank;
    } const cases[] = {
        {u" \t\r\n", true},
        {u"  x ", false},
        {u"x", false},
        {u"\xD83D\xDE00", false},
        // The "]]" given back is not part of the run.
        {u"  ]]>", true},
        {u"  ]x", false},
        {u"\n   \xE9", false},
        {u"\n \xD83D\xDE00", false},
        {u"  \x01", true},
        {u"\n  abcdefghijklmnop", false},
    };
    for (const Case& c : cases)
        for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
        {
            const RunResult r = textscantest::RunProduction(QoXMLScanner_CharData, c.text, kind);
            ASSERT_TRUE(r.matched);
            EXPECT_EQ((r.flags & QoXMLScannerState::FlagWhitespaceOnly) != 0, c.blank)
                << scannertest::Describe(kind);
        }
}

TEST(QoXMLScanner_CharData, RunEventPrecedesTheMatchAndDataEventFollowsIt)
{
    // The run event still sees the match before the run; the data event sees the run.
    CheckEvents(QoXMLScanner_CharData, u"ab<",
                {{"CharDataRun", 1, 0, 0, 0, 39}, {"CharData", 1, 39, 0, 1, 39}});
}

TEST(QoXMLScanner_CharData, StartsAnywhereInTheText)
{
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        const RunResult r = textscantest::RunProduction(QoXMLScanner_CharData, u"<a>text</a>", kind, 3);
        ASSERT_TRUE(r.matched) << scannertest::Describe(kind);
        EXPECT_EQ(r.position, 6u);
        EXPECT_EQ(r.lastMatch.start, 3u);
        EXPECT_EQ(r.lastMatch.end, 6u);
    }
}
} // namespace

} // namespace qoxmlscanner_chardatatest
