#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannercharpredicatestest
{
namespace
{
using Predicate = bool (*)(uint64_t*, QoXMLScannerState*);

// Answers the predicate for the one unit of a text, at every input kind (they must agree).
bool Answer(Predicate predicate, char16_t unit)
{
    const std::u16string text(1, unit);
    bool first = false;
    bool seen = false;
    for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
    {
        QoXMLScannerState state;
        state.Init(scannertest::MakeInput(text, kind), nullptr);
        uint64_t position = 0;
        const bool answer = predicate(&position, &state);
        EXPECT_EQ(position, 0u) << "a predicate never moves";
        if (seen)
        {
            EXPECT_EQ(answer, first) << scannertest::Describe(kind);
        }
        first = answer;
        seen = true;
    }
    return first;
}

TEST(QoXMLScannerCharPredicates, EachAcceptsACharExceptItsOwnUnits)
{
    struct Case
    {
        const char* name;
        Predicate predicate;
        std::u16string accepted;
        std::u16string refused;
    } const cases[] = {
        {"AttValueCharQuot", QoXMLScanner_IsAttValueCharQuot, u"a'%>\t\xE000\xFFFD",
         u"\"&<\x01\xFFFE\xFFFF\xD800"},
        {"AttValueCharApos", QoXMLScanner_IsAttValueCharApos, u"a\"%>\n", u"'&<\x1F\xFFFE"},
        {"EntityValueCharQuot", QoXMLScanner_IsEntityValueCharQuot, u"a'<>\r", u"\"%&\x08\xFFFF"},
        {"EntityValueCharApos", QoXMLScanner_IsEntityValueCharApos, u"a\"<>", u"'%&\x0B"},
        {"SystemLiteralCharQuot", QoXMLScanner_IsSystemLiteralCharQuot, u"a'%&<", u"\"\x0C\xDFFF"},
        {"SystemLiteralCharApos", QoXMLScanner_IsSystemLiteralCharApos, u"a\"%&<", u"'\x0E"},
        {"CommentChar", QoXMLScanner_IsCommentChar, u"a>!<&\xD7FF", u"-\x01\xDC00"},
        {"PubidCharApos", QoXMLScanner_IsPubidCharApos, u"aZ09 \r\n-()+,./:=?;!*#@$_%",
         u"'\t\"<>&[]{}^`|~\\\xE9"},
        {"DecimalDigit", QoXMLScanner_IsDecimalDigit, u"0123456789", u"a/:\x0660\xFF10"},
        {"HexDigit", QoXMLScanner_IsHexDigit, u"09afAF", u"gG/:@`x\xFF21"},
        {"Ideographic", QoXMLScanner_IsIdeographic, u"\x4E00\x9FA5\x3007\x3021\x3029",
         u"\x9FA6\x3006\x3020\x302A\x3400"
         u"a"},
    };
    for (const Case& c : cases)
    {
        for (char16_t unit : c.accepted)
            EXPECT_TRUE(Answer(c.predicate, unit)) << c.name << " refuses U+" << std::hex << unsigned(unit);
        for (char16_t unit : c.refused)
            EXPECT_FALSE(Answer(c.predicate, unit)) << c.name << " accepts U+" << std::hex << unsigned(unit);
        // The end of the input and a state without a buffer answer false.
        QoXMLScannerState state;
        uint64_t position = 0;
        EXPECT_FALSE(c.predicate(&position, &state)) << c.name;
        state.Init(scannertest::MakeInput(u"", {0, false}), nullptr);
        EXPECT_FALSE(c.predicate(&position, &state)) << c.name;
    }
}

// Every unit of the BMP: the Char test at a position agrees with the one-unit test outside the
// surrogate block, and the predicates are that test minus their own units.
TEST(QoXMLScannerCharPredicates, AgreeWithTheOneUnitCharTestOutsideSurrogates)
{
    std::u16string all;
    for (unsigned u = 1; u <= 0xFFFF; ++u)
        if (u < 0xD800 || u > 0xDFFF)
            all.push_back(char16_t(u));
    QoXMLScannerState state;
    state.Init(scannertest::MakeInput(all, {0, false}), nullptr);
    for (uint64_t p = 0; p < all.size(); ++p)
    {
        const char16_t u = all[p];
        const bool isChar = QoXMLScanner_IsXMLChar(u);
        ASSERT_EQ(QoXMLScanner_IsXMLCharAt(p, &state), isChar) << std::hex << unsigned(u);
        EXPECT_EQ(QoXMLScanner_IsAttValueCharQuot(&p, &state), isChar && u != u'"' && u != u'&' && u != u'<');
        EXPECT_EQ(QoXMLScanner_IsCommentChar(&p, &state), isChar && u != u'-');
        EXPECT_EQ(QoXMLScanner_IsEntityValueCharApos(&p, &state),
                  isChar && u != u'\'' && u != u'%' && u != u'&');
    }
}

// Characters above U+FFFF: both halves of a valid pair are Char units, at every window size, also
// when the pair is split between two windows; a lone half never is.
TEST(QoXMLScannerCharPredicates, SurrogatePairIsOneChar)
{
    struct Case
    {
        std::u16string text;
        std::string chars; // per unit: 'c' a Char unit, '-' not
        std::string names; // per unit under the relaxed name rules: 'n' a name unit, '-' not
    } const cases[] = {
        {u"\xD83D\xDE00", "cc", "nn"},         // U+1F600: a name character too
        {u"a\xD840\xDC00z", "cccc", "-nn-"},   // U+20000 (CJK Extension B)
        {u"\xDB7F\xDFFF", "cc", "nn"},         // U+EFFFF, the last name character
        {u"\xDB80\xDC00", "cc", "--"},         // U+F0000, private use
        {u"\xDBFF\xDFFF", "cc", "--"},         // U+10FFFF
        {u"\xD800", "-", "-"},                 // lone high at the end
        {u"\xDC00", "-", "-"},                 // lone low at the start
        {u"\xDC00\xD800", "--", "--"},         // low before high
        {u"\xD800\xD800\xDC00", "-cc", "-nn"}, // a lone high, then a pair
        {u"\xD800\xDC00\xDC00", "cc-", "nn-"}, // a pair, then a lone low
        {u"x\xD800y\xDC00", "c-c-", "----"},
    };
    for (const Case& c : cases)
        for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
        {
            QoXMLScannerState state;
            state.Init(scannertest::MakeInput(c.text, kind), nullptr);
            for (uint64_t p = 0; p < c.text.size(); ++p)
            {
                EXPECT_EQ(QoXMLScanner_IsXMLCharAt(p, &state), c.chars[p] == 'c')
                    << "unit " << p << ", " << scannertest::Describe(kind);
                EXPECT_EQ(QoXMLScanner_IsSupplementaryNameCharAt(p, &state), c.names[p] == 'n')
                    << "unit " << p << ", " << scannertest::Describe(kind);
                if (c.chars[p] == 'c')
                {
                    EXPECT_TRUE(QoXMLScanner_IsAttValueCharApos(&p, &state));
                    EXPECT_TRUE(QoXMLScanner_IsSystemLiteralCharQuot(&p, &state));
                }
            }
        }
}
} // namespace

} // namespace qoxmlscannercharpredicatestest
