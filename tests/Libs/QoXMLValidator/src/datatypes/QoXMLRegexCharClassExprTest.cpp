/*
 * Checks the parser for bracketed character classes, with its ranges, negation, escapes and nested
 * subtraction, against classes built by hand. ParseCharClassExpr takes the text pointer by
 * reference: on success it stands just after the closing bracket, on failure at the character at
 * fault. The tests therefore check the pointer as well as the result. The single-character escape
 * table is checked on its own.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClassExpr.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexUnicode.h"

namespace
{
// Used for failure messages only. A surrogate pair prints as two question marks, since the loop
// goes by UTF-16 units.
std::string RegexExprText(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

QoXMLRegexCharClass RegexExprClassOf(std::initializer_list<QoXMLRegexRange> ranges)
{
    QoXMLRegexCharClass c;
    for (const QoXMLRegexRange& r : ranges)
        c.AddRange(r.first, r.last);
    return c;
}

TEST(QoXMLRegexCharClassExprTest, AcceptedExpressions)
{
    QoXMLRegexCharClass consonants = QoXMLRegexCharClass::FromRange(U'a', U'z');
    // The literal's array includes its terminating zero, which the test on v keeps from being
    // removed as a character.
    for (char32_t v : U"aeiou")
        if (v)
            consonants.RemoveChar(v);
    QoXMLRegexCharClass notCaret = QoXMLRegexCharClass::FromChar(U'^');
    notCaret.Complement();
    QoXMLRegexCharClass notLetter;
    GetCategoryClass(u"L", notLetter);
    notLetter.Complement();
    // Negation comes before subtraction: the class is first everything outside a to z, and then
    // loses the digits.
    QoXMLRegexCharClass notAtoZminusDigits = QoXMLRegexCharClass::FromRange(U'a', U'z');
    notAtoZminusDigits.Complement();
    notAtoZminusDigits.Subtract(QoXMLRegexCharClass::FromRange(U'0', U'9'));
    QoXMLRegexCharClass digitsAndA;
    GetMultiCharEscapeClass(u"d", digitsAndA);
    digitsAndA.AddChar(U'a');

    // A hyphen is literal first or last in the brackets, but "[\\--a]" is a range from the escaped
    // hyphen, 0x2D, to 'a', 0x61. Neighbouring characters merge, so "[\\n\\t]" equals the single
    // range 9 to 10.
    const struct
    {
        std::u16string text;
        QoXMLRegexCharClass expected;
    } rows[] = {
        {u"[-a]", RegexExprClassOf({{U'-', U'-'}, {U'a', U'a'}})},
        {u"[a-]", RegexExprClassOf({{U'-', U'-'}, {U'a', U'a'}})},
        {u"[-]", QoXMLRegexCharClass::FromChar(U'-')},
        {u"[--]", QoXMLRegexCharClass::FromChar(U'-')},
        {u"[a-c-]", RegexExprClassOf({{U'-', U'-'}, {U'a', U'c'}})},
        {u"[\\--a]", QoXMLRegexCharClass::FromRange(U'-', U'a')},
        {u"[a-z-[aeiou]]", consonants},
        {u"[a-[b]]", QoXMLRegexCharClass::FromChar(U'a')},
        {u"[^^]", notCaret},
        {u"[\\n\\t]", QoXMLRegexCharClass::FromRange(9, 10)},
        {u"[\\p{IsBasicLatin}]", QoXMLRegexCharClass::FromRange(0, 0x7F)},
        {u"[\\P{L}]", notLetter},
        {u"[^a-z-[0-9]]", notAtoZminusDigits},
        {u"[a\\d]", digitsAndA},
        {u"[\\^\\]\\[]", RegexExprClassOf({{U'[', U'['}, {U']', U'^'}})},
        // A surrogate pair is one character, so it can end a range.
        {u"[\U00010000-\U00010005x]", RegexExprClassOf({{U'x', U'x'}, {0x10000, 0x10005}})},
        {u"[\\p{IsGothic}]", QoXMLRegexCharClass::FromRange(0x10330, 0x1034F)},
        {u"[^\\p{IsBasicLatin}]", QoXMLRegexCharClass::FromRange(0x80, 0x10FFFF)},
    };
    for (const auto& row : rows)
    {
        const char16_t* p = row.text.c_str();
        QoXMLRegexCharClass c;
        ASSERT_TRUE(ParseCharClassExpr(p, c)) << RegexExprText(row.text);
        EXPECT_EQ(c, row.expected) << RegexExprText(row.text);
        EXPECT_EQ(p, row.text.c_str() + row.text.size()) << RegexExprText(row.text);
    }
    // Text after the closing bracket is left to the caller.
    const std::u16string text = u"[ab]cd";
    const char16_t* p = text.c_str();
    QoXMLRegexCharClass c;
    ASSERT_TRUE(ParseCharClassExpr(p, c));
    EXPECT_EQ(p - text.c_str(), 4);
}

TEST(QoXMLRegexCharClassExprTest, ErrorsStopAtTheOffendingCharacter)
{
    // Offsets count UTF-16 units: in "[a-\U00010000-x]" the pair takes 3 and 4, so the second
    // hyphen is at 5. A class that is never closed is reported at its own opening bracket, which
    // gives 0 for "[abc" and 3 for "[a-[b".
    const struct
    {
        std::u16string text;
        ptrdiff_t at;
    } rows[] = {
        {u"[]", 1},           {u"[^]", 2},        {u"[a-c-x]", 4},   {u"[a--]", 3},
        {u"[a-\\-]", 3},      {u"[z-a]", 3},      {u"[a-\\d]", 3},   {u"[\\d-z]", 1},
        {u"[-[a]]", 1},       {u"[a-[b]c]", 6},   {u"[a[b]]", 2},    {u"[\\x]", 1},
        {u"[\\p{Is}]", 1},    {u"[\\p{}]", 1},    {u"[\\p{L]", 1},   {u"[abc", 0},
        {u"[\\p{IsFoo}]", 1}, {u"[\\pL]", 1},     {u"[\\p{Lu", 1},   {u"a]", 0},
        {u"[a-[b", 3},        {u"[a-[b-[]]]", 7}, {u"[\\p{Cs}]", 1}, {u"[a-\U00010000-x]", 5},
        {u"[\\", 1},
    };
    for (const auto& row : rows)
    {
        const char16_t* p = row.text.c_str();
        QoXMLRegexCharClass c;
        EXPECT_FALSE(ParseCharClassExpr(p, c)) << RegexExprText(row.text);
        EXPECT_EQ(p - row.text.c_str(), row.at) << RegexExprText(row.text);
    }
}

TEST(QoXMLRegexCharClassExprTest, DeepSubtractionsFailInsteadOfExhaustingTheStack)
{
    // The brackets balance, 100001 opened and 100001 closed, so the refusal comes from the depth
    // and not from the form.
    std::u16string text;
    for (int i = 0; i < 100000; ++i)
        text += u"[a-";
    text += u"[b]";
    text.append(100000, u']');
    const char16_t* p = text.c_str();
    QoXMLRegexCharClass c;
    EXPECT_FALSE(ParseCharClassExpr(p, c));
    // Only some progress is asked for, so the depth limit can change without touching this test.
    EXPECT_GT(p, text.c_str());

    // Subtraction nests from the inside: b without c is b, and a without b is a. The class object
    // from the failed parse is reused and must hold only the new result.
    std::u16string shallow = u"[a-[b-[c]]]";
    p = shallow.c_str();
    ASSERT_TRUE(ParseCharClassExpr(p, c));
    EXPECT_EQ(c, QoXMLRegexCharClass::FromChar(U'a'));
}

TEST(QoXMLRegexCharClassExprTest, SingleCharacterEscapes)
{
    for (char16_t c : std::u16string_view(u"()*+-.?[\\]^{|}"))
        EXPECT_EQ(GetSingleCharEscape(c), c);
    EXPECT_EQ(GetSingleCharEscape(u'n'), 0x0A);
    EXPECT_EQ(GetSingleCharEscape(u'r'), 0x0D);
    EXPECT_EQ(GetSingleCharEscape(u't'), 0x09);
    // Zero means that the character is no single-character escape. 'd' and 's' belong here because
    // they name whole classes.
    for (char16_t c : std::u16string_view(u"xdsa$/ 0"))
        EXPECT_EQ(GetSingleCharEscape(c), 0);
}
} // namespace
