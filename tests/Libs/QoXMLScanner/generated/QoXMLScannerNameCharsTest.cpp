// The scanner's character classes on every UTF-16 unit: the fourth-edition tables against libxml2's
// classes of XML 1.0 Appendix B, the relaxed tables against the fifth edition's NameStartChar and
// NameChar, and the one-character productions against the same classes.

#include <gtest/gtest.h>

#include <libxml/chvalid.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannernamecharstest
{
using namespace scannertest;

namespace
{
bool IsSurrogate(unsigned u)
{
    return u >= 0xD800 && u <= 0xDFFF;
}

bool PeerLetter(unsigned u)
{
    return xmlIsBaseChar(u) || xmlIsIdeographic(u);
}

bool PeerNameChar4(unsigned u)
{
    return PeerLetter(u) || xmlIsDigit(u) || u == '.' || u == '-' || u == '_' || u == ':' ||
           xmlIsCombining(u) || xmlIsExtender(u);
}

struct Range
{
    unsigned first, last;
};

// XML 1.0 fifth edition, [4] NameStartChar and [4a] NameChar (the part within the BMP).
const Range nameStartChar5[] = {
    {':', ':'},       {'A', 'Z'},       {'_', '_'},       {'a', 'z'},       {0xC0, 0xD6},
    {0xD8, 0xF6},     {0xF8, 0x2FF},    {0x370, 0x37D},   {0x37F, 0x1FFF},  {0x200C, 0x200D},
    {0x2070, 0x218F}, {0x2C00, 0x2FEF}, {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD},
};
const Range nameCharExtra5[] = {{'-', '-'},   {'.', '.'},     {'0', '9'},
                                {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}};

template <size_t N> bool InRanges(const Range (&ranges)[N], unsigned u)
{
    for (const Range& r : ranges)
        if (u >= r.first && u <= r.last)
            return true;
    return false;
}

bool NameStartChar5(unsigned u)
{
    return InRanges(nameStartChar5, u);
}

bool NameChar5(unsigned u)
{
    return NameStartChar5(u) || InRanges(nameCharExtra5, u);
}

TEST(QoXMLScannerNameChars, CharMatchesXMLCharOnEveryUnit)
{
    for (unsigned u = 0; u <= 0xFFFF; ++u)
        ASSERT_EQ(QoXMLScanner_IsXMLChar(char16_t(u)), bool(xmlIsChar(u))) << std::hex << u;
}

TEST(QoXMLScannerNameChars, FourthEditionTablesMatchAppendixB)
{
    for (unsigned u = 0; u <= 0xFFFF; ++u)
    {
        ASSERT_EQ(QoXMLScanner_IsLetterEd4(char16_t(u)), PeerLetter(u)) << std::hex << u;
        ASSERT_EQ(QoXMLScanner_IsNameCharFourthEdition(char16_t(u)), PeerNameChar4(u)) << std::hex << u;
    }
}

// Below #x100 the relaxed tables are the fifth edition's (without ':' and '_' as letters, which the
// name productions test themselves); from #x100 up they take every Char, a superset of it.
TEST(QoXMLScannerNameChars, RelaxedTablesAgainstTheFifthEdition)
{
    for (unsigned u = 0; u <= 0xFFFF; ++u)
    {
        const char16_t ch = char16_t(u);
        const bool letter = QoXMLScanner_IsLetterEd5(ch);
        const bool nameChar = QoXMLScanner_IsNameCharRelaxed(ch);
        if (u < 0x100)
        {
            ASSERT_EQ(letter, NameStartChar5(u) && u != ':' && u != '_') << std::hex << u;
            ASSERT_EQ(nameChar, NameChar5(u)) << std::hex << u;
        }
        else
        {
            ASSERT_EQ(letter, bool(xmlIsChar(u))) << std::hex << u;
            ASSERT_EQ(nameChar, bool(xmlIsChar(u))) << std::hex << u;
            if (!IsSurrogate(u))
            {
                ASSERT_TRUE(!NameChar5(u) || nameChar) << std::hex << u;
            }
        }
    }
}

TEST(QoXMLScannerNameChars, NoSurrogateUnitPassesAnyTest)
{
    for (unsigned u = 0xD800; u <= 0xDFFF; ++u)
    {
        const char16_t ch = char16_t(u);
        ASSERT_FALSE(QoXMLScanner_IsXMLChar(ch) || QoXMLScanner_IsLetterEd4(ch) ||
                     QoXMLScanner_IsLetterEd5(ch) || QoXMLScanner_IsNameCharRelaxed(ch) ||
                     QoXMLScanner_IsNameCharFourthEdition(ch))
            << std::hex << u;
    }
}

// Every unit at its own position of one input: the productions read it there.
std::u16string AllUnits()
{
    std::u16string text(0x10000, u'\0');
    for (unsigned u = 0; u <= 0xFFFF; ++u)
        text[u] = char16_t(u);
    return text;
}

// On single units the productions answer as the unit tests; the one pair of the text is no name character.
TEST(QoXMLScannerNameChars, CharacterTestProductionsFollowTheTableFlag)
{
    QoXMLScannerState state;
    state.Init(MakeInput(AllUnits(), {7, false}), nullptr);
    for (uint8_t tables : {uint8_t(0), uint8_t(QoXMLScannerState::FlagNameTables)})
    {
        state.flags = static_cast<uint8_t>(QoXMLScannerState::FlagWhitespaceOnly | tables);
        const bool ed4 = tables != 0;
        for (unsigned u = 0; u <= 0xFFFF; ++u)
        {
            uint64_t position = u;
            const char16_t ch = char16_t(u);
            ASSERT_EQ(QoXMLScanner_Letter(&position, &state),
                      ed4 ? QoXMLScanner_IsLetterEd4(ch) : QoXMLScanner_IsLetterEd5(ch))
                << std::hex << u;
            const bool nameChar =
                ed4 ? QoXMLScanner_IsNameCharFourthEdition(ch) : QoXMLScanner_IsNameCharRelaxed(ch);
            ASSERT_EQ(QoXMLScanner_NameChar(&position, &state), nameChar) << std::hex << u;
            ASSERT_EQ(QoXMLScanner_NCNameChar(&position, &state), nameChar && u != ':') << std::hex << u;
            // The one valid pair of the text, DBFF DC00 (U+10FC00, private use), is a Char but no name.
            const bool pairHalf = u == 0xDBFF || u == 0xDC00;
            ASSERT_EQ(QoXMLScanner_Char(&position, &state), QoXMLScanner_IsXMLChar(ch) || pairHalf)
                << std::hex << u;
            ASSERT_EQ(position, u);
        }
    }
    EXPECT_TRUE(state.scopes.IsEmpty());
    EXPECT_EQ(state.failure.kind, 0);
    EXPECT_EQ(state.lastMatch.production, 0);
}

struct OneCharProduction
{
    const char* name;
    QoXMLScannerProductionFunction function;
    int32_t number;
    int32_t token; // names the class in a failure
    bool (*peer)(unsigned);
};

const OneCharProduction oneCharProductions[] = {
    {"Digit", QoXMLScanner_Digit, 4, 133, [](unsigned u) { return bool(xmlIsDigit(u)); }},
    {"CombiningChar", QoXMLScanner_CombiningChar, 59, 144,
     [](unsigned u) { return bool(xmlIsCombining(u)); }},
    {"BaseChar", QoXMLScanner_BaseChar, 64, 145, [](unsigned u) { return bool(xmlIsBaseChar(u)); }},
    {"Ideographic", QoXMLScanner_Ideographic, 67, 147, [](unsigned u) { return bool(xmlIsIdeographic(u)); }},
};

TEST(QoXMLScannerNameChars, OneCharacterProductionsMatchTheirClassOnEveryUnit)
{
    QoXMLScannerState state;
    state.Init(MakeInput(AllUnits(), {3, false}), nullptr);
    for (const OneCharProduction& p : oneCharProductions)
        for (unsigned u = 1; u <= 0xFFFF; ++u)
        {
            uint64_t position = u;
            ASSERT_EQ(p.function(&position, &state), p.peer(u)) << p.name << " " << std::hex << u;
            ASSERT_EQ(position, u);
        }
    uint64_t position = 0x4E00;
    EXPECT_TRUE(QoXMLScanner_IsIdeographicChar(&position, &state));
    position = 0x9FA6;
    EXPECT_FALSE(QoXMLScanner_IsIdeographicChar(&position, &state));
}

// A match: the last match is the character, the position stays on it and an empty expectation is
// offered after it. A miss: the failure names the class at the character.
TEST(QoXMLScannerNameChars, OneCharacterProductionsRecordTheirMatchOrFailure)
{
    struct Case
    {
        int production; // index into oneCharProductions
        std::u16string text;
        bool matched;
    } cases[] = {
        {0, u"x7", true},       {0, u"x\x0667", true}, {0, u"xa", false},      {0, u"x", false},
        {1, u"x\x0300", true},  {1, u"xa", false},     {2, u"xA", true},       {2, u"x\x4E00", false},
        {2, u"x\x0300", false}, {3, u"x\x4E00", true}, {3, u"x\x9FA5", true},  {3, u"x\x9FA6", false},
        {3, u"x\x3007", true},  {3, u"x\x3029", true}, {3, u"x\x302A", false},
    };
    for (const InputKind& kind : AllInputKinds())
        for (const Case& c : cases)
        {
            const OneCharProduction& p = oneCharProductions[c.production];
            SCOPED_TRACE(Describe(kind) + ": " + p.name + " case " + std::to_string(&c - cases));
            QoXMLScannerState state;
            state.Init(MakeInput(c.text, kind), nullptr);
            uint64_t position = 1;
            ASSERT_EQ(p.function(&position, &state), c.matched);
            EXPECT_EQ(position, 1u);
            EXPECT_TRUE(state.scopes.IsEmpty());
            EXPECT_EQ(state.failure.kind, QoXMLScannerError::KindSyntax);
            ASSERT_NE(state.failure.expectedTokens, nullptr);
            if (c.matched)
            {
                EXPECT_EQ(state.lastMatch.production, p.number);
                EXPECT_EQ(state.lastMatch.start, 1u);
                EXPECT_EQ(state.lastMatch.end, 1u);
                EXPECT_EQ(state.failure.position, 2u);
                EXPECT_EQ(state.failure.production, 0);
                EXPECT_EQ(state.failure.expectedTokens[0], QoXMLScannerError::TokenListEnd);
            }
            else
            {
                EXPECT_EQ(state.lastMatch.production, 0);
                EXPECT_EQ(state.failure.position, 1u);
                EXPECT_EQ(state.failure.production, p.number);
                EXPECT_EQ(state.failure.expectedTokens[0], p.token);
                EXPECT_EQ(state.failure.expectedTokens[1], QoXMLScannerError::TokenListEnd);
            }
        }
}

// Their offers follow the furthest-failure rule: a failure recorded further on stays.
TEST(QoXMLScannerNameChars, OneCharacterProductionsOfferUnderTheFurthestRule)
{
    const int32_t someTokens[] = {8, -1};
    for (const OneCharProduction& p : oneCharProductions)
        for (const char16_t* text : {u"7\x0300\x4E00", u"a"})
        {
            QoXMLScannerState state;
            state.Init(MakeInput(text, {0, false}), nullptr);
            state.OfferFailure(5, 90, someTokens, u"further", 1);
            uint64_t position = 0;
            p.function(&position, &state);
            EXPECT_EQ(state.failure.position, 5u) << p.name;
            EXPECT_EQ(state.failure.production, 90) << p.name;
        }
}
} // namespace

} // namespace qoxmlscannernamecharstest
