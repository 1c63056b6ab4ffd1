/*
 * Checks how a text is cut into tokens at delimiter characters, and the helpers that recognise
 * references and trim white space. The splitting tests feed tables of texts through one helper,
 * which builds a list over the text, walks an iterator to the list's end and returns copies of the
 * tokens. The remaining tests look at the list's own state, at where a token's characters live,
 * and at the reference and trim functions directly. Lists and token keys point into the caller's
 * text, so each test keeps that text alive while it uses them.
 */
#include "Libs/QoXMLScanner/generated/QoXMLTokenList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmltokenlisttest
{
namespace
{
const QoXMLCharsAndTokens* Table()
{
    return QoXMLCharsAndTokens_1_0::GetInstance();
}

// The tokens of a text, walked from the first to the end iterator.
std::vector<std::u16string> Split(const std::u16string& text, bool skipWhitespace,
                                  const char16_t* delimiters = nullptr, bool replaceDelimiters = false)
{
    QoXMLTokenList list(Table(), text.c_str(), static_cast<int64_t>(text.size()), skipWhitespace ? 1 : 0, 52);
    // A separate flag is needed because null is itself a delimiter argument under test: it leaves
    // no delimiters, while a false flag keeps the list's defaults.
    if (replaceDelimiters)
        StoreShortName(&list, delimiters);
    // Copies are taken because a one-character token lives inside the iterator and is gone after
    // the next step.
    std::vector<std::u16string> tokens;
    for (QoXMLTokenIterator it(&list, false); it != list.end; it.Next())
    {
        EXPECT_EQ(it.tokenLength, it.token.Length());
        // Holds with skipping on too: blanks that were passed over are not counted in the advance
        // of either neighbouring token.
        EXPECT_EQ(it.advance, it.tokenLength);
        tokens.emplace_back(it.token.View());
        // Stops an iterator that never reaches the end; the longest expected result has only a
        // handful of tokens, so the bound cannot cut off a valid case.
        if (tokens.size() > 100)
        {
            ADD_FAILURE() << "no end";
            break;
        }
    }
    return tokens;
}

// One text with the exact tokens it must give, in order; the description is printed when the
// comparison fails.
struct SplitCase
{
    const char* what;
    std::u16string text;
    bool skipWhitespace;
    std::vector<std::u16string> tokens;
};

// The white-space rows show that skipping drops a whole run, not single blanks. In "a ;b" the run
// is " ;", so skipping loses the ';' as well and leaves "a" and "b". A run that reaches the end of
// the text is still returned: "a  " gives "a" and "  ".
const SplitCase defaultDelimiterCases[] = {
    {"word, quoted, reference, word", u"a \"b c\" &amp; d", true, {u"a", u"\"b c\"", u"&amp;", u"d"}},
    {"the same with blanks kept",
     u"a \"b c\" &amp; d",
     false,
     {u"a", u" ", u"\"b c\"", u" ", u"&amp;", u" ", u"d"}},
    {"a plain run goes through ';'", u"a;b", true, {u"a;b"}},
    {"a plain run stops before '&'", u"a&b;", true, {u"a", u"&b;"}},
    {"a plain run stops before '%'", u"x%pe;y", true, {u"x", u"%pe;", u"y"}},
    {"unterminated quote runs to the end", u"a 'b c", true, {u"a", u"'b c"}},
    {"the other quote inside a quote", u"'a\"b' c", true, {u"'a\"b'", u"c"}},
    {"references inside a quote", u"\"&a; %b;\"", true, {u"\"&a; %b;\""}},
    {"white space only", u" \t\r\n", true, {u" \t\r\n"}},
    {"white space at the end stays with skip", u"a  ", true, {u"a", u"  "}},
    {"unterminated reference ends before a blank", u"&ab cd", true, {u"&ab", u"cd"}},
    {"unterminated reference ends before a quote", u"&ab'x'", true, {u"&ab", u"'x'"}},
    {"reference ends at its ';'", u"&a;;b", true, {u"&a;", u";b"}},
    {"a ';' after white space joins the run", u"a ;b", false, {u"a", u" ;", u"b"}},
    {"and disappears with it when skipped", u"a ;b", true, {u"a", u"b"}},
    {"the run goes on after the ';'", u"a ; b", false, {u"a", u" ; ", u"b"}},
    {"a quote ends a plain run", u"ab\"c\"", true, {u"ab", u"\"c\""}},
    {"a reference ends a white-space run", u" &a;", false, {u" ", u"&a;"}},
    {"leading white space is skipped", u"  a", true, {u"a"}},
    {"single characters", u"a b", true, {u"a", u"b"}},
    {"empty", u"", true, {}},
};

TEST(QoXMLTokenList, SplitsWithTheDefaultDelimiters)
{
    for (const SplitCase& c : defaultDelimiterCases)
        EXPECT_EQ(Split(c.text, c.skipWhitespace), c.tokens) << c.what;
}

// With only the two quotes, white space, references and ';' are ordinary characters.
TEST(QoXMLTokenList, SplitsWithChosenDelimiters)
{
    const char16_t quotes[] = {u'"', u'\'', 0};
    // Skipping is on but has no effect, since blanks are no delimiters here: "x " keeps its blank,
    // and " y; &z; " stays one token up to the next quote.
    EXPECT_EQ(Split(u"x \"a b\" y; &z; 'c' w", true, quotes, true),
              (std::vector<std::u16string>{u"x ", u"\"a b\"", u" y; &z; ", u"'c'", u" w"}));
    EXPECT_EQ(Split(u"a &b; c %d;e", false, GetReferenceDelimiters(), true),
              (std::vector<std::u16string>{u"a ", u"&b;", u" c ", u"%d;", u"e"}));
    // With no delimiters nothing can end a run, so the whole text comes back as one token, quotes
    // included.
    EXPECT_EQ(Split(u"a \"b\" c", true, nullptr, true), (std::vector<std::u16string>{u"a \"b\" c"}));
    EXPECT_TRUE(std::u16string(GetReferenceDelimiters()) == u"%&;");
}

TEST(QoXMLTokenList, DelimitersAndText)
{
    // A length of -1 means the text is measured up to its terminating zero, here 3.
    QoXMLTokenList list(Table(), u"abc", -1, 1, 52);
    // The default set has exactly nine characters, which is also the most that can be stored.
    EXPECT_TRUE(std::u16string(list.delimiters) == u"%&;'\" \t\r\n");
    EXPECT_EQ(list.length, 3u);
    EXPECT_EQ(list.option, 52);
    StoreShortName(&list, u"0123456789AB"); // more than nine: nine are kept
    EXPECT_TRUE(std::u16string(list.delimiters) == u"012345678");

    struct Case
    {
        const char16_t* text;
        int64_t length;
        uint64_t expectedLength;
    } cases[] = {{nullptr, 5, 0}, {u"", -1, 0}, {u"abc", 0, 0}, {u"abc", -1, 3}, {u"abc", 2, 2}};
    // The same list takes every text in turn, so each call must replace the text, length and end
    // left by the previous one.
    for (const Case& c : cases)
    {
        list.SetText(c.text, c.length);
        EXPECT_EQ(list.length, c.expectedLength);
        // An empty text is stored as null even when the caller passed a real pointer, as with
        // "abc" and length 0.
        EXPECT_EQ(list.text, c.expectedLength ? c.text : nullptr);
        // Passing true builds the end iterator directly, without walking the tokens.
        EXPECT_TRUE(QoXMLTokenIterator(&list, true) == list.end);
        EXPECT_EQ(list.end.position, list.text + list.length);
        EXPECT_EQ(list.end.advance, 0u);
        EXPECT_TRUE(list.end.token.IsEmpty());
        // An empty list starts at its end.
        EXPECT_EQ(QoXMLTokenIterator(&list, false) == list.end, c.expectedLength == 0);
    }
}

// A token shorter than two characters is held inline; a longer one points into the text.
TEST(QoXMLTokenList, TokenKeysPointIntoTheTextOrHoldOneCharacter)
{
    const std::u16string text = u"a bc";
    QoXMLTokenList list(Table(), text.c_str(), -1, 1, 52);
    QoXMLTokenIterator it(&list, false);
    EXPECT_TRUE(it.token.IsInline());
    EXPECT_NE(it.token.Data(), text.c_str());
    EXPECT_EQ(it.token.Data()[0], u'a');
    // The inline character carries its own terminating zero, whereas in the text a blank follows
    // the 'a'.
    EXPECT_EQ(it.token.Data()[1], 0);
    // A copied iterator must be able to read its inline character too, although that character is
    // not in the text.
    QoXMLTokenIterator copy = it;
    EXPECT_EQ(copy.token.Data()[0], u'a');
    it.Next();
    EXPECT_FALSE(it.token.IsInline());
    // The blank at offset 1 was skipped, so "bc" starts at offset 2 of the original text.
    EXPECT_EQ(it.token.Data(), text.c_str() + 2);
    EXPECT_EQ(it.position, text.c_str() + 2);
    it.Next();
    EXPECT_TRUE(it == list.end);
}

TEST(QoXMLTokenList, ReferenceTests)
{
    struct Case
    {
        const char16_t* text;
        int64_t length;
        // At most one of the three is true in a row: the kinds of reference exclude each other.
        bool pe, entity, character;
    } cases[] = {
        {u"&amp;", -1, false, true, false},
        {u"%pe;", -1, true, false, false},
        {u"&a:b;", -1, false, true, false},
        {u"&;", -1, false, false, false},    // length 2
        {u"&a b;", -1, false, false, false}, // not a Name
        {u"&amp", -1, false, false, false},  // no ';'
        {u"&1a;", -1, false, false, false},
        {u"&amp;x", 5, false, true, false}, // the length counts, not the terminator
        {u"&#38;", -1, false, false, true},
        {u"&#x26;", -1, false, false, true},
        {u"&#xaF;", -1, false, false, true},
        {u"&#x;", -1, false, false, false},   // no digit
        {u"&#X26;", -1, false, false, false}, // upper-case X takes the decimal branch
        {u"&#;", -1, false, false, false},
        {u"&#3a;", -1, false, false, false},
        {u"&#\x0663;", -1, false, false, false}, // only ASCII digits
        {u"&#38;", 0, false, false, false},
        {u"", -1, false, false, false},
        {nullptr, -1, false, false, false},
    };
    for (const Case& c : cases)
    {
        // Narrowed only for the failure message; null is handled apart because measuring its
        // length would be undefined.
        const std::string what =
            c.text ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                   : std::string("null");
        EXPECT_EQ(QoXMLCharsAndTokens_IsPEReference(Table(), c.text, c.length), c.pe) << what;
        EXPECT_EQ(QoXMLCharsAndTokens_IsEntityReference(Table(), c.text, c.length), c.entity) << what;
        // Takes no character table, as a character reference is made only of fixed signs and ASCII
        // digits.
        EXPECT_EQ(QoXMLCharsAndTokens_IsCharReference(c.text, c.length), c.character) << what;
    }
    // A zero unit inside the given length is no name character.
    const char16_t withZero[] = {u'&', u'a', 0, u'b', u';', 0};
    // The length 5 covers the zero and the ';' after it, so a test that stopped at the zero would
    // not see the whole input.
    EXPECT_FALSE(QoXMLCharsAndTokens_IsEntityReference(Table(), withZero, 5));
}

TEST(QoXMLTokenList, Trim)
{
    struct Case
    {
        const char16_t* text;
        int64_t length;
        std::u16string expected;
        // True when fewer than two characters remain: "x" and the empty result are inline, "ab"
        // points into the text.
        bool isInline;
    } cases[] = {
        {u"  ab c \t", -1, u"ab c", false}, {u" \r\n\t", -1, u"", true}, {u" x ", -1, u"x", true},
        {u"abc  ", 4, u"abc", false},       {u"ab", -1, u"ab", false},   {u"", -1, u"", true},
        {nullptr, -1, u"", true},           {u"ab", 0, u"", true},
    };
    for (const Case& c : cases)
    {
        // The key starts with old text, so a result that is empty, or comes from a null text, must
        // overwrite it rather than leave it alone.
        QoWideStringKey key = MakeWideStringKey(u"stale", 5);
        // Only the given length is looked at: "abc  " with length 4 is trimmed as "abc " and gives
        // "abc".
        QoXMLCharsAndTokens_Trim(Table(), key, c.text, c.length);
        EXPECT_TRUE(key.View() == c.expected);
        EXPECT_EQ(key.IsInline(), c.isInline);
        if (!c.isInline)
        {
            EXPECT_GE(key.Data(), c.text); // a key into the text, not a copy
        }
    }
}
} // namespace

} // namespace qoxmltokenlisttest
