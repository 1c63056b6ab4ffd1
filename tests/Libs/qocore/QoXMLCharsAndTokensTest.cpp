/*
 * Checks the XML 1.0 character classes and the tests for names, name tokens and white space, both
 * against libxml2 and against rows with known answers. Classes are swept over their whole range,
 * tokens over generated texts. The text tests share one rule for their out-pointer: on failure it
 * is set to the first unit refused, on success it is not written. The tests show this by starting
 * the pointer at a marker address. Calls go through the base type, on the one shared instance.
 */
#include "Libs/qocore/QoXMLCharsAndTokens.h"

#include <cstdint>
#include <string>
#include <gtest/gtest.h>
#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include "Libs/qocore/QoUTF8.h"

using namespace std::string_literals;

namespace
{
const QoXMLCharsAndTokens& Rules()
{
    return *QoXMLCharsAndTokens_1_0::GetInstance();
}

// Distinct from every address a test passes, to show that an out-pointer was left alone.
const char16_t untouched[] = u"untouched";
} // namespace

TEST(QoXMLCharsAndTokens, OneInstanceServesThroughTheInterface)
{
    QoXMLCharsAndTokens_1_0* instance = QoXMLCharsAndTokens_1_0::GetInstance();
    // This must end the test on failure, because Rules() dereferences the same pointer without a
    // check.
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance, QoXMLCharsAndTokens_1_0::GetInstance());
    EXPECT_EQ(std::u16string(Rules().GetWhitespaceChars()), u" \t\r\n");
}

// The unit classes against libxml2. libxml2 has no public NameStartChar or NameChar test for the
// fourth-edition rules that this table follows, so those two are composed from its class tests as
// XML 1.0 productions [4] and [5] define them.
TEST(QoXMLCharsAndTokens, UnitClassesAgreeWithLibxml2)
{
    const QoXMLCharsAndTokens& rules = Rules();
    // Lambdas without captures convert to plain function pointers, which is why the rules are
    // passed as an argument instead of being captured.
    struct Pair
    {
        const char* name;
        bool (*ours)(const QoXMLCharsAndTokens&, char16_t);
        bool (*peer)(unsigned);
    } pairs[] = {
        {"S", [](const QoXMLCharsAndTokens& r, char16_t c) { return r.IsWhitespace(c); },
         [](unsigned c) { return xmlIsBlank(c) != 0; }},
        {"PubidChar", [](const QoXMLCharsAndTokens& r, char16_t c) { return r.IsPubidChar(c); },
         [](unsigned c) { return xmlIsPubidChar(c) != 0; }},
        {"NameStartChar", [](const QoXMLCharsAndTokens& r, char16_t c) { return r.IsNameStartChar(c); },
         [](unsigned c) { return xmlIsLetter(static_cast<int>(c)) || c == '_' || c == ':'; }},
        {"NameChar", [](const QoXMLCharsAndTokens& r, char16_t c) { return r.IsNameChar(c); },
         [](unsigned c)
         {
             return xmlIsLetter(static_cast<int>(c)) || xmlIsDigit(c) || c == '.' || c == '-' || c == '_' ||
                    c == ':' || xmlIsCombining(c) || xmlIsExtender(c);
         }},
    };
    for (const Pair& pair : pairs)
    {
        int mismatches = 0;
        // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 0xFFFF to 0
        // and the loop would never end.
        for (unsigned c = 0; c <= 0xFFFF; ++c)
        {
            bool ours = pair.ours(rules, static_cast<char16_t>(c));
            // The increment stands to the right of the &&, so it runs for each mismatch and for
            // nothing else. All are counted, but only the first five are printed.
            if (ours != pair.peer(c) && ++mismatches <= 5)
                ADD_FAILURE() << pair.name << " differs from libxml2 at U+" << std::hex << c << ": ours "
                              << ours;
        }
        EXPECT_EQ(mismatches, 0) << pair.name;
    }
}

TEST(QoXMLCharsAndTokens, XMLCharAgreesWithLibxml2OnEveryCodePoint)
{
    int mismatches = 0;
    // The sweep goes 17 values past the last code point, 0x10FFFF, to show that the upper limit is
    // enforced.
    for (uint32_t c = 0; c <= 0x110010; ++c)
    {
        bool ours = Rules().IsXMLChar(c);
        if (ours != (xmlIsChar(c) != 0) && ++mismatches <= 5)
            ADD_FAILURE() << "Char differs from libxml2 at U+" << std::hex << c << ": ours " << ours;
    }
    EXPECT_EQ(mismatches, 0);
    // The borders of the allowed ranges, stated without libxml2. 0xFFFFFFFF lies far outside the
    // sweep above and would expose a value cut to fewer bits.
    for (uint32_t c : {0x0u, 0x8u, 0xD800u, 0xDFFFu, 0xFFFEu, 0xFFFFu, 0x110000u, 0xFFFFFFFFu})
        EXPECT_FALSE(Rules().IsXMLChar(c)) << std::hex << c;
    for (uint32_t c : {0x9u, 0xAu, 0xDu, 0x20u, 0xD7FFu, 0xE000u, 0xFFFDu, 0x10000u, 0x10FFFFu})
        EXPECT_TRUE(Rules().IsXMLChar(c)) << std::hex << c;
}

TEST(QoXMLCharsAndTokens, UnitTests)
{
    const QoXMLCharsAndTokens& rules = Rules();
    // Looping over a string literal also visits its terminating zero, the one unit here that must
    // be refused; hence the comparison with c != 0.
    for (char16_t c : u"0123456789%-'()+,./:=?;!*#@$_ \r\nazAZ")
        EXPECT_EQ(rules.IsPubidChar(c), c != 0) << unsigned(c);
    for (char16_t c : {u'&', u'<', u'\t', u'"', u'>', char16_t(0xE9)})
        EXPECT_FALSE(rules.IsPubidChar(c)) << unsigned(c);
    // Blanks elsewhere but not in XML: the no-break and ideographic spaces of Unicode, and the
    // vertical tab and form feed that C's isspace accepts.
    for (char16_t c : {char16_t(0), char16_t(0xA0), char16_t(0xB), char16_t(0xC), char16_t(0x3000)})
        EXPECT_FALSE(rules.IsWhitespace(c)) << unsigned(c);
    for (char16_t c : {u'_', u':', char16_t(0xAC00), char16_t(0x3007)})
        EXPECT_TRUE(rules.IsNameStartChar(c)) << unsigned(c);
    // All but the last may follow in a name without being able to start one. The last is half of a
    // surrogate pair, tested on its own.
    for (char16_t c : {u'-', u'.', u'5', char16_t(0x0300), char16_t(0x00B7), char16_t(0xD800)})
        EXPECT_FALSE(rules.IsNameStartChar(c)) << unsigned(c);
}

namespace
{
enum class Token
{
    Name,
    NCName,
    Nmtoken
};

// Lets one table of rows drive three methods, passing the arguments on unchanged. The switch has
// no default, so a compiler can warn about an enumerator without a case; the return below it is
// reached only by a value outside the enum.
bool TestToken(Token token, const char16_t* text, long long length, const char16_t** stop)
{
    switch (token)
    {
    case Token::Name:
        return Rules().IsName(text, length, stop);
    case Token::NCName:
        return Rules().IsNCName(text, length, stop);
    case Token::Nmtoken:
        return Rules().IsNmtoken(text, length, stop);
    }
    return false;
}

const char* TokenName(Token token)
{
    return token == Token::Name ? "Name" : token == Token::NCName ? "NCName" : "Nmtoken";
}
} // namespace

TEST(QoXMLCharsAndTokens, TokenTests)
{
    const int none = -1; // stop must be left alone
    struct Row
    {
        Token token;
        // A row with a zero unit inside needs the s suffix on its literal, or the string would be
        // built only up to that zero.
        std::u16string text;
        long long length;
        bool expected;
        // Counted in units from the start of the text. An empty text is refused at 0, and so is
        // "ab c" with length 0, although its first unit would be valid: the position is where
        // reading ended.
        int stopAt;
    } rows[] = {
        {Token::Name, u"a:b", -1, true, none},
        {Token::Name, u"_x.y-z", -1, true, none},
        {Token::Name, u":", -1, true, none},
        {Token::Name, u"9ab", -1, false, 0},
        {Token::Name, u"ab c", -1, false, 2},
        {Token::Name, u"ab c", 2, true, none}, // the length ends the text before the blank
        {Token::Name, u"ab c", 3, false, 2},
        {Token::Name, u"ab c", 0, false, 0},
        {Token::Name, u"", -1, false, 0},
        {Token::Name, u"ab\0 c"s, 5, true, none}, // a zero unit ends the text within the length
        {Token::Name, u"-a", -1, false, 0},
        {Token::Name, u"\u00B7a", -1, false, 0}, // an extender may not start a name
        {Token::Name, u"a\u00B7\u0300\u0661", -1, true, none},
        {Token::Name, u"\u4E00\uAC00", -1, true, none},
        {Token::Name, u"a\u00D7", -1, false, 1},
        {Token::Name, u"a\U00010000", -1, false, 1}, // the high surrogate fails on its own
        {Token::Name, u"ab", -2, true, none},        // any negative length reads to the zero
        {Token::NCName, u"a:b", -1, false, 1},
        {Token::NCName, u":a", -1, false, 0},
        {Token::NCName, u"_a.b-c", -1, true, none},
        {Token::NCName, u"ab:", 2, true, none},
        {Token::NCName, u"9a", -1, false, 0},
        {Token::NCName, u"", -1, false, 0},
        {Token::Nmtoken, u"9ab", -1, true, none},
        {Token::Nmtoken, u"-", -1, true, none},
        {Token::Nmtoken, u".:\u0300\u00B7", -1, true, none},
        {Token::Nmtoken, u"", -1, false, 0},
        {Token::Nmtoken, u"a", 0, false, 0},
        {Token::Nmtoken, u"a b", -1, false, 1},
        {Token::Nmtoken, u"a b", 1, true, none},
        {Token::Nmtoken, u"a&", -1, false, 1},
        {Token::Nmtoken, u"\U00010000", -1, false, 0},
    };
    for (const Row& row : rows)
    {
        const char16_t* stop = untouched;
        // The row is a reference and its string is not changed, so c_str() gives the same address
        // here and in the subtraction below.
        bool result = TestToken(row.token, row.text.c_str(), row.length, &stop);
        std::string where = std::string(TokenName(row.token)) + " of \"" + QoUTF8::Encode(row.text) +
                            "\" length " + std::to_string(row.length);
        EXPECT_EQ(result, row.expected) << where;
        if (row.stopAt == none)
            EXPECT_EQ(stop, untouched) << where;
        else
            EXPECT_EQ(stop - row.text.c_str(), row.stopAt) << where;
        // Without an out-pointer the answer is the same.
        EXPECT_EQ(TestToken(row.token, row.text.c_str(), row.length, nullptr), row.expected) << where;
    }
}

TEST(QoXMLCharsAndTokens, NullTextIsRefusedWithStopAtNull)
{
    // Null is refused before anything is read, even with a length of 5. The stop is then the start
    // of the text, which is null, in line with the 0 reported for an empty text.
    for (Token token : {Token::Name, Token::NCName, Token::Nmtoken})
    {
        for (long long length : {-1LL, 0LL, 5LL})
        {
            const char16_t* stop = untouched;
            EXPECT_FALSE(TestToken(token, nullptr, length, &stop)) << TokenName(token);
            EXPECT_EQ(stop, nullptr) << TokenName(token);
        }
    }
}

// The three token tests against libxml2's validators on generated texts over an alphabet of
// every kind of unit, supplementary characters included (XML 1.0 Appendix B has none in its
// classes, so testing each surrogate on its own and decoding the pair agree).
TEST(QoXMLCharsAndTokens, TokensAgreeWithLibxml2)
{
    // The entries are strings because the last one takes two units in UTF-16.
    const std::u16string alphabet[] = {
        u"a",      u"Z",      u"_",      u":",      u".",      u"-",      u"0",      u"9",
        u" ",      u"\t",     u"&",      u"%",      u"\u00B7", u"\u0300", u"\u0660", u"\u4E00",
        u"\uAC00", u"\u00D7", u"\u0E46", u"\u3007", u"\u2126", u"\u0BE6", u"\u00C0", u"\U00010000",
    };
    const size_t letters = sizeof(alphabet) / sizeof(alphabet[0]);
    uint32_t state = 20240601;
    auto next = [&state](uint32_t bound)
    {
        // The product wraps modulo 2^32, which is well defined for unsigned values. The low bits
        // of such a generator repeat after short periods, so they are shifted out before the
        // remainder is taken. The start value is fixed, so the same texts come in every run.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    int mismatches = 0;
    for (int i = 0; i < 30000; ++i)
    {
        std::u16string text;
        for (uint32_t n = next(6); n > 0; --n)
            text += alphabet[next(letters)];
        std::string utf8 = QoUTF8::Encode(text);
        // The alphabet has no zero unit, so both sides, which read up to the terminator, see the
        // whole text. The pointer is good only while utf8 lives unchanged.
        const xmlChar* value = reinterpret_cast<const xmlChar*>(utf8.c_str());
        // The validators return 0 for a valid value. Their second argument is 0 to forbid blanks
        // at either end; with 1 they would accept them, and texts that begin or end with a blank
        // would disagree with our answer.
        struct
        {
            Token token;
            bool peer;
        } checks[] = {
            {Token::Name, xmlValidateName(value, 0) == 0},
            {Token::NCName, xmlValidateNCName(value, 0) == 0},
            {Token::Nmtoken, xmlValidateNMToken(value, 0) == 0},
        };
        for (const auto& check : checks)
        {
            bool ours = TestToken(check.token, text.c_str(), -1, nullptr);
            if (ours != check.peer && ++mismatches <= 10)
                ADD_FAILURE() << TokenName(check.token) << " of \"" << utf8 << "\": ours " << ours;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(QoXMLCharsAndTokens, AllWhitespace)
{
    const int none = -1;
    // The rules differ from those of the token tests in two ways. An empty text passes, as it
    // holds nothing but white space. A zero inside an explicit length is tested like any other
    // unit: blank, zero, blank with length 3 fails at 1, while a name simply ends at such a zero.
    struct Row
    {
        std::u16string text;
        long long length;
        bool expected;
        int firstOther;
    } rows[] = {
        {u"", -1, true, none},      {u" \t\r\n", -1, true, none},
        {u" \t a", -1, false, 3},   {u" \t a", 3, true, none}, // the length stops before the letter
        {u"x", 0, true, none},      {u" \0 "s, 3, false, 1},   // an explicit length tests a zero unit too
        {u" \0x"s, -1, true, none},                            // -1 counts up to the zero
        {u"\u00A0", -1, false, 0},                             // no-break space is not white space
    };
    for (const Row& row : rows)
    {
        const char16_t* other = untouched;
        std::string where = QoUTF8::Encode(row.text) + " length " + std::to_string(row.length);
        EXPECT_EQ(Rules().AllWhitespace(row.text.c_str(), row.length, &other), row.expected) << where;
        if (row.firstOther == none)
            EXPECT_EQ(other, untouched) << where;
        else
            EXPECT_EQ(other - row.text.c_str(), row.firstOther) << where;
        EXPECT_EQ(Rules().AllWhitespace(row.text.c_str(), row.length, nullptr), row.expected) << where;
    }
    // Unlike the token tests, this one takes a null text as empty and accepts it, whatever the
    // length says: with 4 nothing is read and the out-pointer stays as it was.
    const char16_t* other = untouched;
    EXPECT_TRUE(Rules().AllWhitespace(nullptr, 4, &other));
    EXPECT_EQ(other, untouched);
}
