/*
 * Checks the productions that read quoted system and public literals and the identifiers built
 * from them, by running each one alone on short texts. Table rows go through the shared
 * CheckProductionCase, which gets the text, the expected result, end position, furthest failure
 * and recorded events. PubidChar is tested apart, because it only answers yes or no about the unit
 * at the position: each nonzero 16-bit unit is compared with a predicate written independently of
 * the scanner. The last test ties the functions to their numbers in the production table, the same
 * numbers that the expected events carry.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_ExternalID.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PubidChar.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PubidLiteral.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_PublicID.h"
#include "Libs/QoXMLScanner/generated/QoXMLScanner_SystemLiteral.h"
#include "tests/Libs/QoXMLScanner/generated/ProductionCase.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscanner_externalidtest
{
// System and public literals, external identifiers and public identifiers, each run alone over every
// kind of input; PubidChar against the character set of XML 1.0.

using namespace scannertest;

namespace
{
// A literal ends at the first quote of its own kind: 'it's' matches only units 0 to 3, and what
// follows is left to the caller. Events read name@position number:first-last, where the position
// is the last unit consumed. ExternalID raises ExternalIDStart on the first letter, so "SYSTEN"
// fails at 5 with the event already out, while "system" fails at 0 without it; PublicID raises no
// start event. The lone surrogate is written as two adjacent strings because a hex escape would
// otherwise swallow the 'b' after it.
const ProductionCase literalCases[] = {
    // System literals: any Char but the opening quote.
    {"system literal with '<' and '&'", QoXMLScanner_SystemLiteral, u"\"a<&b\"", true, 5,
     "6 0: ", "SystemLiteral@5 30:0-5"},
    {"empty system literal", QoXMLScanner_SystemLiteral, u"\"\"", true, 1, "2 0: ", "SystemLiteral@1 30:0-1"},
    {"double quote between apostrophes", QoXMLScanner_SystemLiteral, u"'a\"b'x", true, 4,
     "5 0: ", "SystemLiteral@4 30:0-4"},
    {"surrogate pair in a system literal", QoXMLScanner_SystemLiteral, u"\"\xD83D\xDE00\"", true, 3,
     "4 0: ", "SystemLiteral@3 30:0-3"},
    {"lone high surrogate", QoXMLScanner_SystemLiteral,
     u"\"a\xD83D"
     u"b\"",
     false, 0, "2 SystemLiteral: \"\"\" [^\"]", ""},
    {"unterminated system literal", QoXMLScanner_SystemLiteral, u"'abc", false, 0,
     "4 SystemLiteral: \"'\" [^']", ""},
    {"no quote", QoXMLScanner_SystemLiteral, u"abc", false, 0, "0 SystemLiteral: \"\"\" \"'\"", ""},
    {"empty input", QoXMLScanner_SystemLiteral, u"", false, 0, "0 SystemLiteral: \"\"\" \"'\"", ""},

    // Public literals: PubidChar, less the apostrophe between apostrophes.
    {"formal public identifier", QoXMLScanner_PubidLiteral, u"\"-//W3C//DTD XHTML 1.0 Strict//EN\"", true, 33,
     "34 0: ", "PubidLiteral@33 66:0-33"},
    {"apostrophe inside double quotes", QoXMLScanner_PubidLiteral, u"\"it's\"", true, 5,
     "6 0: ", "PubidLiteral@5 66:0-5"},
    {"every punctuation PubidChar allows", QoXMLScanner_PubidLiteral, u"\"-'()+,./:=?;!*#@$_% \r\n\"", true,
     23, "24 0: ", "PubidLiteral@23 66:0-23"},
    {"empty public literal", QoXMLScanner_PubidLiteral, u"''", true, 1, "2 0: ", "PubidLiteral@1 66:0-1"},
    {"an apostrophe ends a literal between apostrophes", QoXMLScanner_PubidLiteral, u"'it's'", true, 3,
     "4 0: ", "PubidLiteral@3 66:0-3"},
    {"tab in a public literal", QoXMLScanner_PubidLiteral, u"\"a\tb\"", false, 0, "2 PubidLiteral: \"\"\"",
     ""},
    {"'&' in a public literal", QoXMLScanner_PubidLiteral, u"\"a&b\"", false, 0, "2 PubidLiteral: \"\"\"",
     ""},
    {"'<' in a public literal", QoXMLScanner_PubidLiteral, u"\"a<b\"", false, 0, "2 PubidLiteral: \"\"\"",
     ""},
    {"double quote between apostrophes is no PubidChar", QoXMLScanner_PubidLiteral, u"'a\"b'", false, 0,
     "2 PubidLiteral: \"'\" PubidChar - \"'\" )", ""},
    {"non-ASCII letter", QoXMLScanner_PubidLiteral, u"\"\u00e9\"", false, 0, "1 PubidLiteral: \"\"\"", ""},
    {"unterminated public literal", QoXMLScanner_PubidLiteral, u"\"ab", false, 0, "3 PubidLiteral: \"\"\"",
     ""},

    // External identifiers: plain white space, both keywords.
    {"SYSTEM form", QoXMLScanner_ExternalID, u"SYSTEM \"a.dtd\"", true, 13,
     "14 0: ", "ExternalIDStart@0 0:0-0|SystemLiteral@13 30:7-13|ExternalID@13 78:0-13"},
    {"PUBLIC form, blanks of every kind", QoXMLScanner_ExternalID, u"PUBLIC\t\"-//A//B\"\r\n'b.dtd'", true,
     24, "25 0: ",
     "ExternalIDStart@0 0:0-0|PubidLiteral@15 66:7-15|SystemLiteral@24 30:18-24|ExternalID@24 78:0-24"},
    {"PUBLIC form with empty literals", QoXMLScanner_ExternalID, u"PUBLIC \"\" ''", true, 11, "12 0: ",
     "ExternalIDStart@0 0:0-0|PubidLiteral@8 66:7-8|SystemLiteral@11 30:10-11|ExternalID@11 78:0-11"},
    {"lower-case keyword", QoXMLScanner_ExternalID, u"system \"a\"", false, 0,
     "0 ExternalID: \"PUBLIC\" \"SYSTEM\"", ""},
    {"misspelt PUBLIC", QoXMLScanner_ExternalID, u"PUBLIK \"a\" \"b\"", false, 0, "5 ExternalID: \"C\"",
     "ExternalIDStart@0 0:0-0"},
    {"misspelt SYSTEM", QoXMLScanner_ExternalID, u"SYSTEN \"a\"", false, 0, "5 ExternalID: \"M\"",
     "ExternalIDStart@0 0:0-0"},
    {"SYSTEM directly followed by a quote", QoXMLScanner_ExternalID, u"SYSTEM\"a\"", false, 0,
     "6 ExternalID: S", "ExternalIDStart@0 0:0-0"},
    {"SYSTEM without a literal", QoXMLScanner_ExternalID, u"SYSTEM x", false, 0,
     "7 SystemLiteral: \"\"\" \"'\"", "ExternalIDStart@0 0:0-0"},
    {"PUBLIC without a public literal", QoXMLScanner_ExternalID, u"PUBLIC x", false, 0,
     "7 PubidLiteral: \"\"\" \"'\"", "ExternalIDStart@0 0:0-0"},
    {"no blank between the literals", QoXMLScanner_ExternalID, u"PUBLIC \"a\"\"b\"", false, 0,
     "10 ExternalID: S", "ExternalIDStart@0 0:0-0|PubidLiteral@9 66:7-9"},
    {"no system literal after the public one", QoXMLScanner_ExternalID, u"PUBLIC \"a\" >", false, 0,
     "11 SystemLiteral: \"\"\" \"'\"", "ExternalIDStart@0 0:0-0|PubidLiteral@9 66:7-9"},
    {"refused character in the public literal", QoXMLScanner_ExternalID, u"PUBLIC \"a{\" \"b\"", false, 0,
     "9 PubidLiteral: \"\"\"", "ExternalIDStart@0 0:0-0"},
    {"unterminated system literal", QoXMLScanner_ExternalID, u"SYSTEM 'a", false, 0,
     "9 SystemLiteral: \"'\" [^']", "ExternalIDStart@0 0:0-0"},
    {"empty input", QoXMLScanner_ExternalID, u"", false, 0, "0 ExternalID: \"PUBLIC\" \"SYSTEM\"", ""},

    // Public identifiers (notation declarations): no system literal and no ExternalIDStart.
    {"public identifier", QoXMLScanner_PublicID, u"PUBLIC 'x'", true, 9,
     "10 0: ", "PubidLiteral@9 66:7-9|PublicID@9 96:0-9"},
    {"PUBLIC at the end of the input", QoXMLScanner_PublicID, u"PUBLIC", false, 0, "6 PublicID: S", ""},
    {"SYSTEM is no public identifier", QoXMLScanner_PublicID, u"SYSTEM \"x\"", false, 0,
     "0 PublicID: \"PUBLIC\"", ""},
    {"misspelt PUBLIC in a public identifier", QoXMLScanner_PublicID, u"PUBLIc 'x'", false, 0,
     "5 PublicID: \"C\"", ""},
    {"refused character", QoXMLScanner_PublicID, u"PUBLIC 'a\"'", false, 0,
     "9 PubidLiteral: \"'\" PubidChar - \"'\" )", ""},
};

class LiteralTable : public testing::TestWithParam<ProductionCase>
{
};

TEST_P(LiteralTable, EventsPositionAndFailureAtEveryWindow)
{
    // The parameter carries both the input and the expectations, so a new case needs only a row in
    // literalCases.
    CheckProductionCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, LiteralTable, testing::ValuesIn(literalCases), CaseName);

// XML 1.0 [13]: #x20 | #xD | #xA | [a-zA-Z0-9] | [-'()+,./:=?;!*#@$_%]
bool IsPubidCharPerRecommendation(char16_t c)
{
    // Static, so the string is built once and not for each of the 65535 units that the test passes
    // in. It holds 19 characters, a count the total at the end of that test relies on.
    static const std::u16string punctuation = u"-'()+,./:=?;!*#@$_%";
    return c == 0x20 || c == 0xD || c == 0xA || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= u'0' && c <= u'9') || punctuation.find(c) != std::u16string::npos;
}

// Goes through the whole range, so a unit wrongly accepted is found as surely as one wrongly
// refused, including surrogate halves standing alone.
TEST(PubidChar, AcceptsExactlyTheRecommendationsSetAndNeverMoves)
{
    int accepted = 0;
    // The counter is wider than a UTF-16 unit on purpose: a char16_t would wrap from 0xFFFF to 0
    // and the loop would never end. Zero is left out.
    for (uint32_t unit = 1; unit <= 0xFFFF; ++unit)
    {
        const std::u16string text(1, static_cast<char16_t>(unit));
        // A new state for each unit, so that a scope or failure left by one cannot hide or cause a
        // fault in the next.
        QoXMLScannerState state;
        state.Init(MakeInput(text, {0, false}), nullptr);
        uint64_t position = 0;
        const bool result = QoXMLScanner_PubidChar(&position, &state);
        // An ASSERT stops at the first unit that differs; with EXPECT, one wrong range could print
        // thousands of messages. The stream is switched to hexadecimal so that the unit appears as
        // a code value.
        ASSERT_EQ(result, IsPubidCharPerRecommendation(static_cast<char16_t>(unit))) << std::hex << unit;
        // Holds for accepted units too: PubidChar tests the unit without consuming it, so moving
        // on is up to its caller.
        ASSERT_EQ(position, 0u);
        ASSERT_TRUE(state.scopes.IsEmpty());
        // A refusal records no failure either. This fits its use as a test inside a loop, where a
        // unit outside the set may simply be the closing quote.
        ASSERT_EQ(state.failure.kind, QoXMLScannerError::KindNone);
        accepted += result ? 1 : 0;
    }
    // 3 blanks (space, CR, LF), 62 letters and digits (26 + 26 + 10) and 19 punctuation
    // characters, 84 in all. The count guards against the predicate and the scanner being wrong in
    // the same way.
    EXPECT_EQ(accepted, 3 + 62 + 19);
}

TEST(PubidChar, EndOfInputIsNoPubidChar)
{
    QoXMLScannerState state;
    state.Init(MakeInput(u"a", {1, true}), nullptr);
    // One past the only unit of "a", read through a one-unit window over a stream. The end of the
    // input has to give false and leave the position at 1.
    uint64_t position = 1;
    EXPECT_FALSE(QoXMLScanner_PubidChar(&position, &state));
    EXPECT_EQ(position, 1u);
}

TEST(LiteralProductions, AreRowsOfTheProductionTable)
{
    // The numbers 30, 66, 78 and 96 below are those in the last matches of the table above, as in
    // "SystemLiteral@5 30:0-5"; 16 does not occur there, since PubidChar raises no event.
    EXPECT_EQ(GetProductionFunction(16), &QoXMLScanner_PubidChar);
    EXPECT_EQ(GetProductionFunction(30), &QoXMLScanner_SystemLiteral);
    EXPECT_EQ(GetProductionFunction(66), &QoXMLScanner_PubidLiteral);
    EXPECT_EQ(GetProductionFunction(78), &QoXMLScanner_ExternalID);
    EXPECT_EQ(GetProductionFunction(96), &QoXMLScanner_PublicID);
}
} // namespace

} // namespace qoxmlscanner_externalidtest
