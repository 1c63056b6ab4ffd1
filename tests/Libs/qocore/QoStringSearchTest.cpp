/*
 * Table-driven tests for character sets, for searching in a string and for cutting substrings out
 * of it. Most tables hold one call per row, with the input, the expected index and, where a
 * position object is passed, the value it must have afterwards. Found pointers are turned into
 * indexes by IndexIn, so that rows can state plain numbers with -1 for no match. The rows
 * concentrate on the edges: negative and too large positions, null and empty arguments, and
 * matches that touch either end of the text.
 */
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoStringCharSet.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include "tests/support/StringText.h"

namespace
{
// The text of s; its recorded length must agree with its terminator.
// Index of a found pointer in s, or -1 for null.
long long IndexIn(const QoString& s, const char16_t* p)
{
    // The pointer must come from s itself, because subtracting pointers into different arrays is
    // undefined. A search on a temporary copy of the string could not be checked this way.
    return p ? static_cast<long long>(p - s.c_str()) : -1;
}

// --- QoStringCharSet ---

struct CharSetCase
{
    const char16_t* members;
    bool ignoreCase;
    // Asks the set to keep its own copy of the members instead of referring to the caller's text.
    // The result of Contains must not depend on it.
    bool copy;
    char16_t tested;
    bool expected;
};

TEST(QoStringCharSetTest, Membership)
{
    // Folding has to work in both directions, so lower-case members are tested with upper-case
    // characters and the reverse, also beyond ASCII. The character 0 is not a member of the sets
    // tested with it, although it ends the member text; a scan that compared before checking for
    // the end would wrongly report it as found. A null member text behaves like an empty one.
    const CharSetCase cases[] = {
        {u",;", false, false, u';', true},
        {u",;", false, false, u'.', false},
        {u"abc", false, false, u'B', false},
        {u"abc", true, false, u'B', true},
        {u"ABC", true, false, u'b', true},
        {u"abc", false, true, u'c', true},
        {u"x", false, false, u'x', true},
        {u"x", false, false, u'X', false},
        {u"x", true, false, u'X', true},
        {u"\u00E4", true, false, u'\u00C4', true}, // beyond ASCII: ä / Ä
        {u"\u00C4", true, true, u'\u00E4', true},
        {u"\u00E4", false, false, u'\u00C4', false},
        {u"", false, false, u'a', false},
        {nullptr, false, false, u'a', false},
        {nullptr, true, true, u'a', false},
        {u"", false, false, 0, false},
        {u"ab", false, false, 0, false},
        {u"a", false, false, 0, false},
    };
    for (const CharSetCase& c : cases)
    {
        const QoStringCharSet set(c.members, c.ignoreCase, c.copy);
        // The message prints the number of members and the tested code unit in hexadecimal, as the
        // failing row could not be told from the values of Contains alone.
        EXPECT_EQ(set.Contains(c.tested), c.expected)
            << "members " << (c.members ? std::u16string(c.members).size() : 0) << " ignoreCase "
            << c.ignoreCase << " tested U+" << std::hex << static_cast<int>(c.tested);
    }
}

TEST(QoStringCharSetTest, SingleCharacter)
{
    const QoStringCharSet set(u'x');
    EXPECT_TRUE(set.IsSingleChar());
    EXPECT_TRUE(set.Contains(u'x'));
    EXPECT_FALSE(set.Contains(u'X'));
    EXPECT_FALSE(set.Contains(0));

    // A set made from the character 0 is empty rather than a set with one member, so it does not
    // even contain 0.
    const QoStringCharSet none(char16_t(0));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none.Contains(0));
}

TEST(QoStringCharSetTest, StorageOfMembers)
{
    const char16_t* members = u"abc";
    const QoStringCharSet referring(members, false, false);
    // This compares addresses, not text: without folding or copying the set keeps the caller's
    // pointer, so the member text has to outlive the set.
    EXPECT_EQ(referring.GetChars(), members) << "a plain set refers to the caller's text";
    EXPECT_FALSE(referring.IsSingleChar());

    const QoStringCharSet copied(members, false, true);
    EXPECT_NE(copied.GetChars(), members);
    EXPECT_EQ(std::u16string(copied.GetChars()), u"abc");

    // Folding changes the members, so they cannot stay in the caller's literal even though no copy
    // was asked for. The character U+00FF has its upper-case form U+0178, far outside Latin-1, and
    // the digit 1 has no case and stays as it is. The escape takes exactly four hexadecimal
    // digits, so the 1 after 0178 is a member of its own.
    const QoStringCharSet folded(u"ab\u00E4\u00FF1", true, false);
    EXPECT_EQ(std::u16string(folded.GetChars()), u"AB\u00C4\u01781") << "members are kept upper-cased";
}

TEST(QoStringCharSetTest, LargeSetsInlineAndOnTheHeap)
{
    // The counts lie on both sides of the limit: up to 255 members, 256 code units with the
    // terminator, are stored inside the object, and from 256 members on they are stored elsewhere.
    for (int count : {254, 255, 256, 300, 5000})
    {
        std::u16string members;
        for (int i = 0; i < count; ++i)
            members.push_back(static_cast<char16_t>(0x100 + i));
        // The members are consecutive code units from U+0100, so the last one is 0x100 + count - 1
        // and the one after it must be missing. For 255 members these are U+01FE and U+01FF. A set
        // that cut off or overran its members would fail one of the two checks.
        const QoStringCharSet set(members.c_str(), false, true);
        const auto* object = reinterpret_cast<const unsigned char*>(&set);
        const auto* stored = reinterpret_cast<const unsigned char*>(set.GetChars());
        // The members are inline exactly when their address falls within the bytes of the set
        // object, so the test needs no access to private fields.
        const bool inObject = stored >= object && stored < object + sizeof(set);
        EXPECT_EQ(inObject, count <= 255) << count << " members";
        EXPECT_EQ(std::u16string(set.GetChars()), members);
        EXPECT_TRUE(set.Contains(static_cast<char16_t>(0x100 + count - 1)));
        EXPECT_FALSE(set.Contains(static_cast<char16_t>(0x100 + count)));
    }
}

TEST(QoStringConstantsTest, SharedTexts)
{
    EXPECT_EQ(std::u16string(psz_CRLF), u"\r\n");
    EXPECT_EQ(std::u16string(psz_CR), u"\r");
    EXPECT_EQ(std::u16string(psz_LF), u"\n");
    EXPECT_EQ(std::u16string(psz_PathSeparators), u"/\\");
    EXPECT_EQ(std::u16string(psz_WhiteSpace), u" \t\r\n");
    EXPECT_EQ(std::u16string(psz_WhiteSpaceNbsp), u" \t\r\n\u00A0");
}

// --- search ---

struct FindCase
{
    const char16_t* text;
    const char16_t* needle; // a one-character needle for the character searches
    long long count;        // ReverseFind only
    long long pos;
    long long expected; // index, -1 for null
    // Searches may correct the position they are given, and the correction is visible to the
    // caller. Rows with a negative pos therefore expect 0 here, while a position past the end
    // stays as it was.
    long long posAfter; // the caller's position after the call
};

TEST(QoStringSearchTest, FindChar)
{
    // In "abcabc" the b stands at 1 and 4. The start itself is included, so a search from 1 finds
    // 1, while one from 2 finds 4. Starting at the length (6) or beyond it (7) finds nothing and
    // must not read past the terminator.
    const FindCase cases[] = {
        {u"abcabc", u"b", 0, 0, 1, 0},  {u"abcabc", u"b", 0, 2, 4, 2},  {u"abcabc", u"b", 0, 1, 1, 1},
        {u"abcabc", u"b", 0, -5, 1, 0}, {u"abcabc", u"b", 0, 5, -1, 5}, {u"abcabc", u"b", 0, 6, -1, 6},
        {u"abcabc", u"b", 0, 7, -1, 7}, {u"abcabc", u"z", 0, 0, -1, 0}, {u"", u"a", 0, 0, -1, 0},
        {u"", u"a", 0, -1, -1, 0},
    };
    for (const FindCase& c : cases)
    {
        const QoString s(c.text);
        // The position is const and still changes: -5 comes back as 0. That is why its value is
        // checked after the call, and why each row builds a new one.
        const QoStringPos pos(c.pos);
        EXPECT_EQ(IndexIn(s, s.FindChar(c.needle[0], pos)), c.expected) << "pos " << c.pos;
        EXPECT_EQ(pos.value, c.posAfter);
    }
}

TEST(QoStringSearchTest, Find)
{
    // An empty needle is not found, unlike with std::u16string::find, which would return the
    // start. In "aaab" the needle "aab" matches two characters at 0 and then fails; the search
    // must go back and try 1, not continue after the failed part.
    const FindCase cases[] = {
        {u"abcabc", u"ca", 0, 0, 2, 0},   {u"abcabc", u"bc", 0, 2, 4, 2},
        {u"abcabc", u"abc", 0, -3, 0, 0}, {u"abcabc", u"c", 0, 6, -1, 6},
        {u"abcabc", u"c", 0, 7, -1, 7},   {u"abcabc", u"abcabcd", 0, 0, -1, 0},
        {u"abcabc", u"", 0, 0, -1, 0},    {u"abcabc", nullptr, 0, 0, -1, 0},
        {u"", u"a", 0, 0, -1, 0},         {u"aaab", u"aab", 0, 0, 1, 0},
    };
    for (const FindCase& c : cases)
    {
        const QoString s(c.text);
        const QoStringPos pos(c.pos);
        EXPECT_EQ(IndexIn(s, s.Find(c.needle, pos)), c.expected) << "pos " << c.pos;
        EXPECT_EQ(pos.value, c.posAfter);
    }
}

TEST(QoStringSearchTest, ReverseFind)
{
    // A match has to end at or before pos, so its start plus count may not exceed it. For "bc" and
    // pos 5 the occurrence at 4 would end at 6 and is refused, and the one at 1, ending at 3, is
    // taken. A count of 0 or a negative pos finds nothing.
    const FindCase cases[] = {
        {u"abcabc", u"bc", 2, 6, 4, 6},     // ends at the end
        {u"abcabc", u"bc", 2, 5, 1, 5},     // the later one would end after pos
        {u"abcabc", u"bc", 2, 100, 4, 100}, // pos lowered to the length
        {u"abcabc", u"bcX", 2, 6, 4, 6},    // only the first count characters
        {u"abcabc", u"ab", 2, 2, 0, 2},     {u"abcabc", u"bc", 2, 1, -1, 1}, // pos < count
        {u"abc", u"abcd", 4, 10, -1, 10},                                    // string shorter than count
        {u"abcabc", u"", 0, 6, -1, 6},      {u"abcabc", nullptr, 2, 6, -1, 6},
        {u"abcabc", u"bc", 2, -1, -1, -1},
    };
    for (const FindCase& c : cases)
    {
        const QoString s(c.text);
        // The position goes in as a plain number here, so no corrected value can be read back and
        // posAfter is not compared.
        EXPECT_EQ(IndexIn(s, s.ReverseFind(c.needle, c.count, c.pos)), c.expected)
            << "pos " << c.pos << " count " << c.count;
    }
}

TEST(QoStringSearchTest, ReverseFindChar)
{
    // The character at pos is excluded: from 4 the b at 4 does not count and the one at 1 is
    // found, while from 5 the answer is 4. A position beyond the end searches the whole text but
    // is left at 100, whereas -5 is set to 0.
    const FindCase cases[] = {
        {u"abcabc", u"b", 0, 6, 4, 6},   {u"abcabc", u"b", 0, 4, 1, 4}, // strictly before pos
        {u"abcabc", u"b", 0, 5, 4, 5},   {u"abcabc", u"a", 0, 0, -1, 0}, {u"abcabc", u"b", 0, 100, 4, 100},
        {u"abcabc", u"b", 0, -5, -1, 0}, {u"abcabc", u"z", 0, 6, -1, 6}, {u"", u"a", 0, 3, -1, 3},
    };
    for (const FindCase& c : cases)
    {
        const QoString s(c.text);
        const QoStringPos pos(c.pos);
        EXPECT_EQ(IndexIn(s, s.ReverseFindChar(c.needle[0], pos)), c.expected) << "pos " << c.pos;
        EXPECT_EQ(pos.value, c.posAfter);
    }
}

TEST(QoStringSearchTest, CountChar)
{
    // Here expected holds a number of occurrences, not an index, so a search without a match gives
    // 0 instead of -1. In "banana" the letter a stands at 1, 3 and 5; counting from 2 leaves two
    // of them.
    const FindCase cases[] = {
        {u"banana", u"a", 0, 0, 3, 0}, {u"banana", u"a", 0, 2, 2, 2}, {u"banana", u"a", 0, -5, 3, 0},
        {u"banana", u"a", 0, 6, 0, 6}, {u"banana", u"a", 0, 9, 0, 9}, {u"banana", u"x", 0, 0, 0, 0},
        {u"", u"a", 0, 0, 0, 0},
    };
    for (const FindCase& c : cases)
    {
        const QoString s(c.text);
        const QoStringPos pos(c.pos);
        EXPECT_EQ(s.CountChar(c.needle[0], pos), c.expected) << QoString(c.text) << " pos " << c.pos;
        EXPECT_EQ(pos.value, c.posAfter);
    }
}

TEST(QoStringSearchTest, FindFirstOf)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* set;
        long long pos;
        bool inSet;
        long long expected;
        long long posAfter;
    };
    // In "key = value" the characters at 3, 4 and 5 belong to the set " =", so the first character
    // outside it from 3 on is the v at 6. An empty or null set finds nothing even when looking for
    // characters outside it, although each character would then qualify.
    const Case cases[] = {
        {u"key = value", u" =", 0, true, 3, 0},     {u"key = value", u" =", 3, false, 6, 3},
        {u"key = value", u" =", -2, true, 3, 0},    {u"key = value", u"=", 5, true, -1, 5},
        {u"key = value", u" =", 11, false, -1, 11}, {u"key = value", u" =", 12, false, -1, 12},
        {u"key = value", u"", 0, false, -1, 0},     {u"key = value", nullptr, 0, false, -1, 0},
        {u"abc", u"xyz", 0, false, 0, 0},           {u"abc", u"cba", 0, false, -1, 0},
    };
    for (const Case& c : cases)
    {
        const QoString s(c.text);
        const QoStringPos pos(c.pos);
        // The pointer to the member function decides whether the search stops at the first member
        // of the set or at the first character that is not one.
        const char16_t* found = s.FindFirstOf(c.set, pos, c.inSet ? &QoString::InSet : &QoString::NotInSet);
        EXPECT_EQ(IndexIn(s, found), c.expected) << "pos " << c.pos << " inSet " << c.inSet;
        EXPECT_EQ(pos.value, c.posAfter);
    }
}

TEST(QoStringSearchTest, FindWord)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* word;
        long long pos;
        bool backwards;
        long long expected;
        long long posAfter;
    };
    const char16_t* const t = u"a banana, an apple"; // length 18
    // A word counts when a separator or an end of the text stands on both sides. The "an" inside
    // "banana" is refused, and the one at 10 is accepted. Going backwards, the word must end at or
    // before pos: it covers 10 and 11, so 12 finds it and 11 does not. "apple" ends with the text
    // at 18, so 17 is too small.
    const Case cases[] = {
        {t, u"an", 0, false, 10, 0},
        {t, u"an", 18, true, 10, 18},
        {t, u"an", 100, true, 10, 100},
        {t, u"an", 11, false, -1, 11},
        {t, u"an", 11, true, -1, 11}, // the one at 10 ends after 11
        {t, u"an", 12, true, 10, 12},
        {t, u"ban", 0, false, -1, 0},
        {t, u"ban", 18, true, -1, 18},
        {t, u"a", 0, false, 0, 0},
        {t, u"a", 1, false, -1, 1},
        {t, u"a", 18, true, 0, 18},
        {t, u"apple", 18, true, 13, 18},
        {t, u"apple", 17, true, -1, 17},
        {t, u"an", -3, false, 10, 0},
        {t, u"an", -3, true, -1, 0},
        {t, u"an", 19, false, -1, 19},
        {t, u"", 0, false, -1, 0},
        {t, nullptr, 0, false, -1, 0},
        {u"", u"a", 0, false, -1, 0},
        // A word that contains a separator: a rejected occurrence must not hide an overlapping
        // whole one before it.
        {u"a a ab", u"a a", 0, false, 0, 0},
        {u"a a ab", u"a a", 6, true, 0, 6},
    };
    for (const Case& c : cases)
    {
        const QoString s(c.text);
        const QoStringPos pos(c.pos);
        // FindWord returns an index itself, so the result is compared directly and IndexIn is not
        // needed.
        EXPECT_EQ(s.FindWord(c.word, pos, c.backwards), c.expected)
            << QoString(c.text) << " / " << QoString(c.word) << " pos " << c.pos << " backwards "
            << c.backwards;
        EXPECT_EQ(pos.value, c.posAfter);
    }
}

TEST(QoStringSearchTest, FindWordSeparators)
{
    const std::u16string separators = u" ,.;:!?\r\n\"<>()[]";
    const std::u16string others = u"\t-_'/a1\u00A0";
    // The characters outside the separator list matter as much as those in it: a tab, a hyphen, an
    // apostrophe and a no-break space do not end a word, so "an" between two of them is not found.
    for (char16_t sep : separators + others)
    {
        const bool isSeparator = separators.find(sep) != std::u16string::npos;
        const char16_t text[] = {u'b', sep, u'a', u'n', sep, u'b', 0};
        const QoString s(text);
        EXPECT_EQ(s.FindWord(u"an", 0, false), isSeparator ? 2 : -1) << "U+" << std::hex << int(sep);
        // The word at 2 ends at 4, within the limit of 5, so both directions must agree on the
        // same index.
        EXPECT_EQ(s.FindWord(u"an", 5, true), isSeparator ? 2 : -1) << "U+" << std::hex << int(sep);
    }
}

TEST(QoStringSearchTest, EndsAndStarts)
{
    struct EndsCase
    {
        const char16_t* text;
        const char16_t* suffix;
        long long count;
        bool expected;
    };
    // The count says how many characters of the suffix are compared, so "bcX" with 2 is tested as
    // "bc". A count of 0 or below gives false, even though an empty suffix would match by the
    // usual definition.
    const EndsCase ends[] = {
        {u"abc", u"bc", 2, true},    {u"abc", u"bcX", 2, true}, {u"abc", u"abc", 3, true},
        {u"abc", u"zabc", 4, false}, {u"abc", u"", 0, false},   {u"abc", u"c", 0, false},
        {u"abc", u"C", 1, false},    {u"abc", u"b", 1, false},  {u"", u"a", 1, false},
        {u"abc", nullptr, 1, false}, {u"abc", u"c", -1, false},
    };
    for (const EndsCase& c : ends)
        EXPECT_EQ(QoString(c.text).EndsWith(c.suffix, c.count), c.expected)
            << QoString(c.text) << " count " << c.count;

    struct StartsCase
    {
        const char16_t* text;
        const char16_t* prefix;
        bool ignoreCase;
        bool expected;
    };
    // An empty prefix is not a match, and neither is a null text or prefix. The pair Ä and ä shows
    // that ignoring case reaches beyond ASCII.
    const StartsCase starts[] = {
        {u"Hello", u"hE", true, true},           {u"Hello", u"hE", false, false},
        {u"Hello", u"He", false, true},          {u"Hello", u"Hello", true, true},
        {u"He", u"Hello", true, false},          {u"Hello", u"", true, false},
        {u"Hello", nullptr, true, false},        {u"\u00C4BC", u"\u00E4b", true, true},
        {u"\u00C4BC", u"\u00E4b", false, false}, {nullptr, u"a", true, false},
        {nullptr, u"a", false, false},           {u"", u"a", false, false},
    };
    for (const StartsCase& c : starts)
    {
        EXPECT_EQ(QoStringBase::StringStartsWith(c.text, c.prefix, c.ignoreCase), c.expected)
            << QoString(c.text) << " / " << QoString(c.prefix) << " ignoreCase " << c.ignoreCase;
        // The member function has no exact-case form in this test, so it is run just on the rows
        // that ignore case. A null text becomes an empty string there, and the expected result
        // stays the same.
        if (c.ignoreCase)
        {
            EXPECT_EQ(QoString(c.text).StartsWithNoCase(c.prefix), c.expected) << QoString(c.text);
        }
    }
}

TEST(QoStringSearchTest, FindLineEnd)
{
    struct Case
    {
        const char16_t* text;
        long long lineIndex;
        long long maxLength;
        bool expected;
        long long result;
    };
    const Case cases[] = {
        {u"ab\r\ncd\nef", 1, 100, false, 6},
        {u"ab\r\ncd\nef", 0, 100, false, 2},
        {u"ab\r\ncd\nef", 2, 100, true, 9},
        {u"ab\r\ncd\nef", 5, 100, true, 9}, // more lines skipped than there are
        {u"ab\r\ncd\nef", 0, 1, true, 1},   // maxLength passes first
        {u"ab\r\ncd\nef", 0, 2, true, 2},
        {u"ab\r\ncd\nef", 0, 3, false, 2},
        {u"ab\r\ncd\nef", 1, 0, true, 4},
        {u"ab\r\ncd\nef", 2, 1, true, 8},
        {u"a\r\rb", 1, 10, false, 2}, // lone CRs are line ends of their own
        {u"a\r\rb", 2, 10, true, 4},
        {u"a\n\r\nb", 1, 10, false, 2}, // LF then CR LF
        {u"a\n\r\nb", 2, 10, true, 5},
        {u"\r\n", 1, 10, true, 2},
        {u"", 0, 5, true, 0},
        {u"", 3, 5, true, 0},
        {u"abc", -1, 10, true, 3},
        {u"abc", 0, 0x7FFFFFFFFFFFFFFFLL, true, 3},
    };
    for (const Case& c : cases)
    {
        const QoString s(c.text);
        // The start value -99 is not an expected result in the table, so a call that fails to set
        // the position would be noticed.
        QoStringPos result(-99);
        EXPECT_EQ(s.FindLineEnd(c.lineIndex, c.maxLength, result), c.expected)
            << "line " << c.lineIndex << " max " << c.maxLength;
        EXPECT_EQ(result.value, c.result) << "line " << c.lineIndex << " max " << c.maxLength;
    }
}

// --- substrings ---

TEST(QoStringSearchTest, Substrings)
{
    struct Case
    {
        const char* name;
        const char16_t* text;
        // Each row carries its call as a function, which lets operations with different arguments
        // share one table and one loop.
        std::function<QoString(const QoString&)> op;
        const char16_t* expected;
    };
    const char16_t* const abc = u"abcdef";
    // Mid with a count clips the range instead of moving it: from -2 with 5 characters it covers
    // -2 to 3, which leaves "abc", and from -10 it ends before the text and gives nothing. Without
    // a count a negative start means 0. The functions that take a fallback return it when the
    // separator is missing, with null giving an empty string. Without a colon, AfterColon returns
    // the whole text but BeforeColon an empty one.
    const Case cases[] = {
        {"Left(0)", abc, [](const QoString& s) { return s.Left(0); }, u""},
        {"Left(-1)", abc, [](const QoString& s) { return s.Left(-1); }, u""},
        {"Left(2)", abc, [](const QoString& s) { return s.Left(2); }, u"ab"},
        {"Left(6)", abc, [](const QoString& s) { return s.Left(6); }, abc},
        {"Left(10)", abc, [](const QoString& s) { return s.Left(10); }, abc},
        {"Right(-1)", abc, [](const QoString& s) { return s.Right(-1); }, u""},
        {"Right(0)", abc, [](const QoString& s) { return s.Right(0); }, u""},
        {"Right(2)", abc, [](const QoString& s) { return s.Right(2); }, u"ef"},
        {"Right(10)", abc, [](const QoString& s) { return s.Right(10); }, abc},
        {"Mid(-2,5)", abc, [](const QoString& s) { return s.Mid(-2, 5); }, u"abc"},
        {"Mid(-10,5)", abc, [](const QoString& s) { return s.Mid(-10, 5); }, u""},
        {"Mid(2,2)", abc, [](const QoString& s) { return s.Mid(2, 2); }, u"cd"},
        {"Mid(4,10)", abc, [](const QoString& s) { return s.Mid(4, 10); }, u"ef"},
        {"Mid(5,1)", abc, [](const QoString& s) { return s.Mid(5, 1); }, u"f"},
        {"Mid(6,1)", abc, [](const QoString& s) { return s.Mid(6, 1); }, u""},
        {"Mid(2,0)", abc, [](const QoString& s) { return s.Mid(2, 0); }, u""},
        {"Mid(2,-1)", abc, [](const QoString& s) { return s.Mid(2, -1); }, u""},
        {"Mid(10) of abc", u"abc", [](const QoString& s) { return s.Mid(10); }, u""},
        {"Mid(3) of abc", u"abc", [](const QoString& s) { return s.Mid(3); }, u""},
        {"Mid(-1)", abc, [](const QoString& s) { return s.Mid(-1); }, abc},
        {"Mid(0)", abc, [](const QoString& s) { return s.Mid(0); }, abc},
        {"Mid(2)", abc, [](const QoString& s) { return s.Mid(2); }, u"cdef"},
        {"BeforeFirst", u"a/b/c", [](const QoString& s) { return s.BeforeFirst(u'/', u"fb"); }, u"a"},
        {"BeforeFirst at 0", u"/abc", [](const QoString& s) { return s.BeforeFirst(u'/', u"fb"); }, u""},
        {"BeforeFirst none", u"abc", [](const QoString& s) { return s.BeforeFirst(u'/', u"fb"); }, u"fb"},
        {"BeforeFirst none null", u"abc", [](const QoString& s) { return s.BeforeFirst(u'/', nullptr); },
         u""},
        {"BeforeLast", u"a/b/c", [](const QoString& s) { return s.BeforeLast(u'/', u"fb"); }, u"a/b"},
        {"BeforeLast none", u"abc", [](const QoString& s) { return s.BeforeLast(u'/', u"fb"); }, u"fb"},
        {"AfterFirst", u"a/b/c", [](const QoString& s) { return s.AfterFirst(u'/', u"fb"); }, u"b/c"},
        {"AfterFirst none", u"abc", [](const QoString& s) { return s.AfterFirst(u'/', u"fb"); }, u"fb"},
        {"AfterLast", u"a/b/c", [](const QoString& s) { return s.AfterLast(u'/', u"fb"); }, u"c"},
        {"AfterLast at end", u"abc/", [](const QoString& s) { return s.AfterLast(u'/', u"fb"); }, u""},
        {"AfterLast none", u"abc", [](const QoString& s) { return s.AfterLast(u'/', nullptr); }, u""},
        {"BeforeFirstText", u"a::b::c", [](const QoString& s) { return s.BeforeFirstText(u"::", u"fb"); },
         u"a"},
        {"BeforeFirstText none", u"a:b", [](const QoString& s) { return s.BeforeFirstText(u"::", u"fb"); },
         u"fb"},
        {"BeforeFirstText empty", u"a:b", [](const QoString& s) { return s.BeforeFirstText(u"", u"fb"); },
         u"fb"},
        {"BeforeFirstText null", u"a:b", [](const QoString& s) { return s.BeforeFirstText(nullptr, u"fb"); },
         u"fb"},
        {"BeforeColon", u"http://x:1", [](const QoString& s) { return s.BeforeColon(); }, u"http"},
        {"BeforeColon none", u"abc", [](const QoString& s) { return s.BeforeColon(); }, u""},
        {"AfterColon", u"http://x:1", [](const QoString& s) { return s.AfterColon(); }, u"//x:1"},
        {"AfterColon none", u"abc", [](const QoString& s) { return s.AfterColon(); }, u"abc"},
        {"Left of empty", u"", [](const QoString& s) { return s.Left(3); }, u""},
        {"Right of empty", u"", [](const QoString& s) { return s.Right(3); }, u""},
    };
    for (const Case& c : cases)
    {
        const QoString s(c.text);
        const QoString result = c.op(s);
        EXPECT_EQ(Text(result), std::u16string(c.expected)) << c.name;
        // The comparison runs after the call, so an operation that cut the source in place to
        // build its result would fail here.
        EXPECT_EQ(Text(s), std::u16string(c.text)) << c.name << ": the source must not change";
    }
}

TEST(QoStringSearchTest, EmptyResultsShareTheEmptyRecord)
{
    const QoString s(u"abc");
    // Comparing with an empty text would also pass for an allocated empty block. IsNullData is
    // stricter: a result with no characters must use the shared record, whether the count is 0,
    // the start 7 lies past the end, or the colon is missing.
    EXPECT_TRUE(s.Left(0).IsNullData());
    EXPECT_TRUE(s.Mid(7).IsNullData());
    EXPECT_TRUE(s.BeforeColon().IsNullData());
}
} // namespace
