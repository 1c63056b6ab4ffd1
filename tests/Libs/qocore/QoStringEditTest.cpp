/*
 * Checks the editing, line-end, splitting and position rules of QoString by comparing results with
 * literal expected texts. For most edits a table pairs a starting text with a lambda and the
 * outcome, and RunEdits applies that lambda to freshly built strings in three storage states,
 * since growing, shrinking and moving the text take different routes in each. Operations with
 * another shape, such as a returned length, a vector of pieces or a position that is written back,
 * have a local Case struct and their own loop. The tests share no state, so a row can be added or
 * moved without touching the others.
 */
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoStringCharSet.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "tests/support/StringText.h"

namespace
{
// The text of s; its recorded length must agree with its terminator.
// True when the string's characters lie in the object itself (a QoStringBuffer's inline buffer).
template <class S> bool UsesInlineBuffer(const S& s)
{
    // Byte pointers let the address of the text be compared with the extent of the object. S is
    // the static type, so pass the QoStringBuffer itself: through a QoString reference sizeof(S)
    // would measure just the base class, and an inline buffer behind it would count as outside.
    const auto* object = reinterpret_cast<const unsigned char*>(&s);
    const auto* text = reinterpret_cast<const unsigned char*>(s.c_str());
    return text >= object && text < object + sizeof(S);
}

using Edit = std::function<void(QoString&)>;

// One table row. RunEdits calls the same edit three times, on three different strings, so the
// lambda must work from its argument alone and keep nothing from one call to the next.
struct EditCase
{
    const char* name;
    const char16_t* text;
    // Takes the base class, so one lambda serves plain and inline-buffer strings. A pointer into
    // the text has to be taken from s inside the lambda, as EraseBefore(s.c_str() + 2) does,
    // because the three strings hold their characters at different addresses.
    Edit edit;
    // Must not be null, because RunEdits builds a std::u16string from it. An edit that should do
    // nothing repeats the starting text here.
    const char16_t* expected;
};

// Runs each edit on a plain string, on one with spare capacity and on an inline-buffer string
// whose text may or may not fit, so that every storage state meets every edit.
void RunEdits(const EditCase* begin, const EditCase* end)
{
    for (const EditCase* c = begin; c != end; ++c)
    {
        QoString plain(c->text);
        c->edit(plain);
        EXPECT_EQ(Text(plain), std::u16string(c->expected)) << c->name << " (plain)";

        // The room is requested first and the text assigned afterwards. 64 is well above the
        // longest result in the tables (28 units, the base64 lines), so growing edits have space
        // to work without a new block.
        QoString roomy(QoStringPos(64), false);
        roomy = c->text;
        c->edit(roomy);
        EXPECT_EQ(Text(roomy), std::u16string(c->expected)) << c->name << " (spare capacity)";

        // With 8 units, "abcdef" starts inside the object, while ReplaceTail growing it to the 15
        // units of "abcde0123456789" has to leave it. A longer starting text, such as the base64
        // row, is outside from the beginning.
        QoStringBuffer<8> small(c->text);
        c->edit(small);
        EXPECT_EQ(Text(small), std::u16string(c->expected)) << c->name << " (inline buffer)";
        // The flag says that the object has an inline buffer, not that the text is in it now, so
        // it must survive an edit that moved the text to the heap.
        EXPECT_NE(small.GetFlags() & QoString::FlagHasInlineBuffer, 0) << c->name;
    }
}

// Deduces the number of rows from the array, so a table can grow without a count to keep in step,
// then hands over to the pointer version.
template <size_t N> void RunEdits(const EditCase (&cases)[N])
{
    RunEdits(cases, cases + N);
}

// Out-of-range counts are clamped, not rejected. Zero or less empties the string for Truncate and
// KeepRight, which say how much to keep, but changes nothing for RemoveHead, which says how much
// to drop.
TEST(QoStringEditTest, Cuts)
{
    // Serves as the starting text and also as the expected text of the rows where nothing may
    // change.
    const char16_t* const t = u"abcdef";
    // A negative start in KeepMid uses up part of the count: (-2, 5) covers positions -2 to 2, of
    // which 0 to 2 exist, giving "abc", and (-10, 5) ends before the text begins, giving "".
    // EraseBefore takes a pointer into the text and keeps what starts there: in "key=value" the
    // pointer one past the found '=' leaves "value", and a pointer to the terminator leaves
    // nothing.
    const EditCase cases[] = {
        {"Truncate(0)", t, [](QoString& s) { s.Truncate(0); }, u""},
        {"Truncate(-1)", t, [](QoString& s) { s.Truncate(-1); }, u""},
        {"Truncate(2)", t, [](QoString& s) { s.Truncate(2); }, u"ab"},
        {"Truncate(6)", t, [](QoString& s) { s.Truncate(6); }, t},
        {"Truncate(10)", t, [](QoString& s) { s.Truncate(10); }, t},
        {"Truncate on empty", u"", [](QoString& s) { s.Truncate(0); }, u""},
        {"KeepRight(-1)", t, [](QoString& s) { s.KeepRight(-1); }, u""},
        {"KeepRight(0)", t, [](QoString& s) { s.KeepRight(0); }, u""},
        {"KeepRight(2)", t, [](QoString& s) { s.KeepRight(2); }, u"ef"},
        {"KeepRight(10)", t, [](QoString& s) { s.KeepRight(10); }, t},
        {"KeepMid(-2,5)", t, [](QoString& s) { s.KeepMid(-2, 5); }, u"abc"},
        {"KeepMid(2,2)", t, [](QoString& s) { s.KeepMid(2, 2); }, u"cd"},
        {"KeepMid(4,10)", t, [](QoString& s) { s.KeepMid(4, 10); }, u"ef"},
        {"KeepMid(6,1)", t, [](QoString& s) { s.KeepMid(6, 1); }, u""},
        {"KeepMid(1,-1)", t, [](QoString& s) { s.KeepMid(1, -1); }, u""},
        {"KeepMid(-10,5)", t, [](QoString& s) { s.KeepMid(-10, 5); }, u""},
        {"RemoveHead(0)", t, [](QoString& s) { s.RemoveHead(0); }, t},
        {"RemoveHead(-1)", t, [](QoString& s) { s.RemoveHead(-1); }, t},
        {"RemoveHead(2)", t, [](QoString& s) { s.RemoveHead(2); }, u"cdef"},
        {"RemoveHead(6)", t, [](QoString& s) { s.RemoveHead(6); }, u""},
        {"RemoveHead(10)", t, [](QoString& s) { s.RemoveHead(10); }, u""},
        {"EraseBefore(start)", t, [](QoString& s) { s.EraseBefore(s.c_str()); }, t},
        {"EraseBefore(start - 1)", t, [](QoString& s) { s.EraseBefore(s.c_str() - 1); }, t},
        {"EraseBefore(2)", t, [](QoString& s) { s.EraseBefore(s.c_str() + 2); }, u"cdef"},
        {"EraseBefore(end)", t, [](QoString& s) { s.EraseBefore(s.c_str() + 6); }, u""},
        {"EraseBefore(found)", u"key=value", [](QoString& s) { s.EraseBefore(s.FindChar(u'=') + 1); },
         u"value"},
    };
    RunEdits(cases);
}

TEST(QoStringEditTest, Trimming)
{
    // White space here means space, tab, CR and LF; NBSP, VT and FF stay. The argument of the
    // Chars variants is a set, so its order does not matter: "xyxaxy" trimmed on the left with
    // "yx" loses x, y, x and stops at a, leaving "axy". A null or empty set trims nothing, and so
    // does the character 0, which would otherwise match the terminator.
    const EditCase cases[] = {
        {"TrimLeft", u"\t\r\n a b \n", [](QoString& s) { s.TrimLeft(); }, u"a b \n"},
        {"TrimRight", u"\t a b \r\n\t ", [](QoString& s) { s.TrimRight(); }, u"\t a b"},
        {"TrimLeft all", u" \t ", [](QoString& s) { s.TrimLeft(); }, u""},
        {"TrimRight all", u" \t ", [](QoString& s) { s.TrimRight(); }, u""},
        {"TrimLeft keeps NBSP", u"\u00A0a", [](QoString& s) { s.TrimLeft(); }, u"\u00A0a"},
        {"TrimRight keeps VT and FF", u"a\v\f", [](QoString& s) { s.TrimRight(); }, u"a\v\f"},
        {"TrimLeft on empty", u"", [](QoString& s) { s.TrimLeft(); }, u""},
        {"TrimLeftChars", u"xyxaxy", [](QoString& s) { s.TrimLeftChars(u"yx"); }, u"axy"},
        {"TrimRightChars", u"xyxaxy", [](QoString& s) { s.TrimRightChars(u"yx"); }, u"xyxa"},
        {"TrimLeftChars null", u"xa", [](QoString& s) { s.TrimLeftChars(nullptr); }, u"xa"},
        {"TrimRightChars empty set", u"ax", [](QoString& s) { s.TrimRightChars(u""); }, u"ax"},
        {"TrimRightChars all", u"xyx", [](QoString& s) { s.TrimRightChars(u"xy"); }, u""},
        {"TrimLeftChar", u"0012300", [](QoString& s) { s.TrimLeftChar(u'0'); }, u"12300"},
        {"TrimRightChar", u"0012300", [](QoString& s) { s.TrimRightChar(u'0'); }, u"00123"},
        {"TrimRightChar 0", u"a", [](QoString& s) { s.TrimRightChar(0); }, u"a"},
    };
    RunEdits(cases);
}

TEST(QoStringEditTest, CaseAndOrder)
{
    // With true, letters outside ASCII keep their case, so U+00E4 stays in the first row and
    // becomes U+00C4 in the second. The mapping swaps one unit for one unit: sharp s stays because
    // its capital form "SS" needs two, and U+00FF goes to U+0178, which no fixed offset between
    // the cases would give. Reverse(n) turns round the first n characters and leaves the rest:
    // "abcde" with 3 is "cba" followed by "de". A larger n is cut to the length.
    const EditCase cases[] = {
        {"MakeUpper(ascii)", u"a\u00E4zZ1", [](QoString& s) { s.MakeUpper(true); }, u"A\u00E4ZZ1"},
        {"MakeUpper", u"a\u00E4zZ1", [](QoString& s) { s.MakeUpper(false); }, u"A\u00C4ZZ1"},
        {"MakeLower(ascii)", u"A\u00C4z", [](QoString& s) { s.MakeLower(true); }, u"a\u00C4z"},
        {"MakeLower", u"A\u00C4z", [](QoString& s) { s.MakeLower(false); }, u"a\u00E4z"},
        // Per 16-bit unit and independent of the locale: no special casing, pairs left alone.
        {"MakeUpper i and y-diaeresis", u"i\u00FF", [](QoString& s) { s.MakeUpper(false); }, u"I\u0178"},
        {"MakeUpper sharp s", u"\u00DF", [](QoString& s) { s.MakeUpper(false); }, u"\u00DF"},
        {"MakeUpper Greek", u"\u03B1\u03C2", [](QoString& s) { s.MakeUpper(false); }, u"\u0391\u03A3"},
        {"MakeUpper surrogate pair", u"\U00010428", [](QoString& s) { s.MakeUpper(false); }, u"\U00010428"},
        {"MakeLower surrogate pair", u"\U00010400", [](QoString& s) { s.MakeLower(false); }, u"\U00010400"},
        {"MakeUpper on empty", u"", [](QoString& s) { s.MakeUpper(false); }, u""},
        {"Reverse(3)", u"abcde", [](QoString& s) { s.Reverse(3); }, u"cbade"},
        {"Reverse(10)", u"abcde", [](QoString& s) { s.Reverse(10); }, u"edcba"},
        {"Reverse(0)", u"abcde", [](QoString& s) { s.Reverse(0); }, u"abcde"},
        {"Reverse(-1)", u"abcde", [](QoString& s) { s.Reverse(-1); }, u"abcde"},
    };
    RunEdits(cases);
}

TEST(QoStringEditTest, CaseMappingRecountsTheLength)
{
    // Text written straight into the buffer carries no length; the mapping counts it.
    QoString s(QoStringPos(10), true);
    // No terminator is written after the 'c', so the mapping finds the length 3 just because the
    // unit at index 3 is already zero. The constructor has to have prepared the buffer that way.
    char16_t* buffer = s.GetBuffer();
    buffer[0] = u'a';
    buffer[1] = u'b';
    buffer[2] = u'c';
    s.MakeUpper(false);
    EXPECT_EQ(Text(s), u"ABC");

    // A zero inside the recorded text ends it.
    for (bool upper : {true, false})
    {
        QoString z;
        // The length is passed explicitly because counting up to the first zero would record 2
        // instead of 5.
        z.Assign(u"ab\0cd", 5LL);
        // Stops here if the zero was not taken in as part of the text, since the check below would
        // then pass without any recount.
        ASSERT_EQ(z.GetLength(), 5);
        if (upper)
            z.MakeUpper(false);
        else
            z.MakeLower(false);
        // The mapping stops at the zero at index 2 and records that as the length, so "cd" is no
        // longer part of the string.
        EXPECT_EQ(z.GetLength(), 2) << (upper ? "MakeUpper" : "MakeLower");
    }
}

TEST(QoStringEditTest, Inserting)
{
    const char16_t* const t = u"abc";
    // The position may equal the length, which appends; one further leaves the string alone. The
    // count limits how much of the text is taken ("XYZ" with 2 gives "XY") and does not reach past
    // its terminator, so an empty text with count 2 inserts nothing. SetRun overwrites from the
    // position and ends the string after the run: "abcdef" with two '-' at 1 becomes "a--", not
    // "a--def". A zero character is refused by InsertChar and SetRun, as it would end the text
    // early.
    const EditCase cases[] = {
        {"Insert at 1", t, [](QoString& s) { s.Insert(u"XY", 2, 1); }, u"aXYbc"},
        {"Insert at 0", t, [](QoString& s) { s.Insert(u"XY", 2, 0); }, u"XYabc"},
        {"Insert at end", t, [](QoString& s) { s.Insert(u"XY", 2, 3); }, u"abcXY"},
        {"Insert beyond", t, [](QoString& s) { s.Insert(u"XY", 2, 4); }, t},
        {"Insert count chars", t, [](QoString& s) { s.Insert(u"XYZ", 2, 1); }, u"aXYbc"},
        {"Insert count 0", t, [](QoString& s) { s.Insert(u"XY", 0, 1); }, t},
        {"Insert empty", t, [](QoString& s) { s.Insert(u"", 2, 1); }, t},
        {"Insert null", t, [](QoString& s) { s.Insert(nullptr, 2, 1); }, t},
        {"Insert into empty", u"", [](QoString& s) { s.Insert(u"XY", 2, 0); }, u"XY"},
        {"Insert long", t, [](QoString& s) { s.Insert(u"0123456789", 10, 2); }, u"ab0123456789c"},
        {"InsertChar", t, [](QoString& s) { s.InsertChar(u'X', 1); }, u"aXbc"},
        {"InsertChar at end", t, [](QoString& s) { s.InsertChar(u'X', 3); }, u"abcX"},
        {"InsertChar beyond", t, [](QoString& s) { s.InsertChar(u'X', 4); }, t},
        {"InsertChar 0", t, [](QoString& s) { s.InsertChar(0, 1); }, t},
        {"SetRun", u"abcdef", [](QoString& s) { s.SetRun(u'-', 2, 1); }, u"a--"},
        {"SetRun at end", u"abcdef", [](QoString& s) { s.SetRun(u'-', 2, 6); }, u"abcdef--"},
        {"SetRun growing", u"ab", [](QoString& s) { s.SetRun(u'*', 9, 2); }, u"ab*********"},
        {"SetRun beyond", u"abcdef", [](QoString& s) { s.SetRun(u'-', 2, 7); }, u"abcdef"},
        {"SetRun 0", u"abcdef", [](QoString& s) { s.SetRun(0, 2, 1); }, u"abcdef"},
        {"SetRun count 0", u"abcdef", [](QoString& s) { s.SetRun(u'-', 0, 1); }, u"abcdef"},
        {"SetRun on empty", u"", [](QoString& s) { s.SetRun(u'-', 3, 0); }, u"---"},
    };
    RunEdits(cases);
}

TEST(QoStringEditTest, ReplacingRanges)
{
    const char16_t* const t = u"abcdef";
    // The count to replace is cut at the end of the string, and a negative one counts as 0, which
    // makes ReplaceAt a plain insertion. Deleting needs a non-empty text with textCount 0; a null
    // or empty text makes the call do nothing. ReplaceTail differs on two points: null still cuts
    // the tail ("abc" for position 3), and a position equal to the length changes nothing, where
    // ReplaceAt appends.
    const EditCase cases[] = {
        {"ReplaceAt", t, [](QoString& s) { s.ReplaceAt(1, 2, u"XYZ", 3); }, u"aXYZdef"},
        {"ReplaceAt shrinking", t, [](QoString& s) { s.ReplaceAt(1, 4, u"X", 1); }, u"aXf"},
        {"ReplaceAt count past end", t, [](QoString& s) { s.ReplaceAt(4, 10, u"X", 1); }, u"abcdX"},
        {"ReplaceAt at end", t, [](QoString& s) { s.ReplaceAt(6, 1, u"X", 1); }, u"abcdefX"},
        {"ReplaceAt beyond", t, [](QoString& s) { s.ReplaceAt(7, 1, u"X", 1); }, t},
        {"ReplaceAt count 0", t, [](QoString& s) { s.ReplaceAt(1, 0, u"X", 1); }, u"aXbcdef"},
        {"ReplaceAt negative count", t, [](QoString& s) { s.ReplaceAt(1, -3, u"X", 1); }, u"aXbcdef"},
        {"ReplaceAt textCount 0", t, [](QoString& s) { s.ReplaceAt(1, 2, u"X", 0); }, u"adef"},
        {"ReplaceAt textCount part", t, [](QoString& s) { s.ReplaceAt(0, 1, u"XYZ", 2); }, u"XYbcdef"},
        {"ReplaceAt empty text", t, [](QoString& s) { s.ReplaceAt(1, 2, u"", 0); }, t},
        {"ReplaceAt null text", t, [](QoString& s) { s.ReplaceAt(1, 2, nullptr, 1); }, t},
        {"ReplaceAt growing", t, [](QoString& s) { s.ReplaceAt(3, 1, u"0123456789", 10); },
         u"abc0123456789ef"},
        {"ReplaceTail", t, [](QoString& s) { s.ReplaceTail(2, u"XY"); }, u"abXY"},
        {"ReplaceTail at 0", t, [](QoString& s) { s.ReplaceTail(0, u"XY"); }, u"XY"},
        {"ReplaceTail at end", t, [](QoString& s) { s.ReplaceTail(6, u"XY"); }, t},
        {"ReplaceTail beyond", t, [](QoString& s) { s.ReplaceTail(9, u"XY"); }, t},
        {"ReplaceTail null", t, [](QoString& s) { s.ReplaceTail(3, nullptr); }, u"abc"},
        {"ReplaceTail growing", t, [](QoString& s) { s.ReplaceTail(5, u"0123456789"); }, u"abcde0123456789"},
    };
    RunEdits(cases);
}

TEST(QoStringEditTest, Replace)
{
    // Matches are taken from the left without overlap, and a maximum of 0 means no limit: "aaaaa"
    // with "aa" to "b" gives b, b and the left-over a. Inserted text is not searched again, so
    // "abab" becomes "baba" although that contains a new "ab". A negative maximum depends on the
    // lengths: nothing is replaced when they differ, one match when they are equal. A null
    // replacement deletes, whatever its count says. The find count may take just part of the
    // pattern: "-bX" with 2 looks for "-b".
    const EditCase cases[] = {
        {"growing, max 2", u"aaaa", [](QoString& s) { s.Replace(u"a", 1, u"xyz", 3, 2); }, u"xyzxyzaa"},
        {"growing, all", u"aaaa", [](QoString& s) { s.Replace(u"a", 1, u"xyz", 3); }, u"xyzxyzxyzxyz"},
        {"shrinking, non-overlapping", u"aaaaa", [](QoString& s) { s.Replace(u"aa", 2, u"b", 1, 0); },
         u"bba"},
        {"shrinking, max 1", u"aaaaa", [](QoString& s) { s.Replace(u"aa", 2, u"b", 1, 1); }, u"baaa"},
        {"different length, negative max", u"aaaa", [](QoString& s) { s.Replace(u"a", 1, u"xy", 2, -1); },
         u"aaaa"},
        {"same length", u"aaaaa", [](QoString& s) { s.Replace(u"aa", 2, u"bb", 2); }, u"bbbba"},
        {"same length, max 1", u"aaaaa", [](QoString& s) { s.Replace(u"aa", 2, u"bb", 2, 1); }, u"bbaaa"},
        {"same length, negative max", u"aaaaa", [](QoString& s) { s.Replace(u"aa", 2, u"bb", 2, -3); },
         u"bbaaa"},
        {"same length, pattern reappears", u"abab", [](QoString& s) { s.Replace(u"ab", 2, u"ba", 2); },
         u"baba"},
        {"removing", u"abcabc", [](QoString& s) { s.Replace(u"bc", 2, nullptr, 5); }, u"aa"},
        {"removing everything", u"abab", [](QoString& s) { s.Replace(u"ab", 2, u"", 0); }, u""},
        {"whole string", u"abc", [](QoString& s) { s.Replace(u"abc", 3, u"0123456789", 10); }, u"0123456789"},
        {"separators", u"a.b.c", [](QoString& s) { s.Replace(u".", 1, u"::", 2); }, u"a::b::c"},
        {"at both ends", u".a.", [](QoString& s) { s.Replace(u".", 1, u"--", 2); }, u"--a--"},
        {"with count part", u"a-b", [](QoString& s) { s.Replace(u"-", 1, u"XYZ", 2); }, u"aXYb"},
        {"find count part", u"a-b-", [](QoString& s) { s.Replace(u"-bX", 2, u"+", 1); }, u"a+-"},
        {"not found", u"abc", [](QoString& s) { s.Replace(u"x", 1, u"yy", 2); }, u"abc"},
        {"find longer than text", u"ab", [](QoString& s) { s.Replace(u"abc", 3, u"y", 1); }, u"ab"},
        {"empty find", u"abc", [](QoString& s) { s.Replace(u"", 0, u"y", 1); }, u"abc"},
        {"null find", u"abc", [](QoString& s) { s.Replace(nullptr, 1, u"y", 1); }, u"abc"},
        {"on empty", u"", [](QoString& s) { s.Replace(u"a", 1, u"y", 1); }, u""},
    };
    RunEdits(cases);
}

TEST(QoStringEditTest, RemovingCharacters)
{
    // Case handling belongs to the set, not to RemoveChars: the set built from "ab" with true,
    // false also matches A and B, so "AaBbc" is left with "c". RemoveChar(0) must not touch the
    // text or its terminator.
    const EditCase cases[] = {
        {"RemoveChars", u"a,b;c,", [](QoString& s) { s.RemoveChars(QoStringCharSet(u",;")); }, u"abc"},
        {"RemoveChars ignoring case", u"AaBbc",
         [](QoString& s) { s.RemoveChars(QoStringCharSet(u"ab", true, false)); }, u"c"},
        {"RemoveChars empty set", u"abc", [](QoString& s) { s.RemoveChars(QoStringCharSet(u"")); }, u"abc"},
        {"RemoveChars none present", u"abc", [](QoString& s) { s.RemoveChars(QoStringCharSet(u"xy")); },
         u"abc"},
        {"RemoveChars all", u"abab", [](QoString& s) { s.RemoveChars(QoStringCharSet(u"ba")); }, u""},
        {"RemoveChar", u"banana", [](QoString& s) { s.RemoveChar(u'a'); }, u"bnn"},
        {"RemoveChar 0", u"banana", [](QoString& s) { s.RemoveChar(0); }, u"banana"},
        {"RemoveChar on empty", u"", [](QoString& s) { s.RemoveChar(u'a'); }, u""},
    };
    RunEdits(cases);
}

TEST(QoStringEditTest, InsertEvery)
{
    // Without the end flag a text of n characters gets (n - 1) / count separators, rounded down: 2
    // for "abcde" by 2, but 1 for "abcd", whose last group is full. With the flag one more follows
    // the last group, even a partial one, so "abcde" gets 3. An empty string has no group and
    // stays empty. The base64 row has 24 characters, hence 23 / 8 = 2 line breaks and 28 units in
    // all.
    const EditCase cases[] = {
        {"abcde by 2", u"abcde", [](QoString& s) { s.InsertEvery(2, u"-", false); }, u"ab-cd-e"},
        {"abcde by 2 at end", u"abcde", [](QoString& s) { s.InsertEvery(2, u"-", true); }, u"ab-cd-e-"},
        {"abcd by 2", u"abcd", [](QoString& s) { s.InsertEvery(2, u"-", false); }, u"ab-cd"},
        {"abcd by 2 at end", u"abcd", [](QoString& s) { s.InsertEvery(2, u"-", true); }, u"ab-cd-"},
        {"by 1, longer text", u"abc", [](QoString& s) { s.InsertEvery(1, u"<>", false); }, u"a<>b<>c"},
        {"by 1 at end", u"abc", [](QoString& s) { s.InsertEvery(1, u"<>", true); }, u"a<>b<>c<>"},
        {"count above length", u"abc", [](QoString& s) { s.InsertEvery(5, u"-", false); }, u"abc"},
        {"count above length at end", u"abc", [](QoString& s) { s.InsertEvery(5, u"-", true); }, u"abc-"},
        {"empty string", u"", [](QoString& s) { s.InsertEvery(2, u"-", true); }, u""},
        {"null text", u"abc", [](QoString& s) { s.InsertEvery(1, nullptr, true); }, u"abc"},
        {"empty text", u"abc", [](QoString& s) { s.InsertEvery(1, u"", true); }, u"abc"},
        {"count 0", u"abc", [](QoString& s) { s.InsertEvery(0, u"-", true); }, u"abc"},
        {"negative count", u"abc", [](QoString& s) { s.InsertEvery(-2, u"-", false); }, u"abc"},
        {"base64 lines", u"QUJDREVGR0hJSktMTU5PUA==", [](QoString& s) { s.InsertEvery(8, psz_CRLF, false); },
         u"QUJDREVG\r\nR0hJSktM\r\nTU5PUA=="},
    };
    RunEdits(cases);
}

TEST(QoStringEditTest, InsertEveryKeepsTheInlineBuffer)
{
    // A result that fits stays in the object's own buffer; one that does not moves to the heap.
    QoStringBuffer<16> fits(u"abcd");
    // The result has 5 units, well within the 16 of the buffer, so an intermediate copy on the
    // heap must not remain as the string's storage.
    fits.InsertEvery(2, u"-", false);
    EXPECT_EQ(Text(fits), u"ab-cd");
    EXPECT_TRUE(UsesInlineBuffer(fits));

    QoStringBuffer<4> grows(u"abcd");
    // Four separators double the text to 8 units, more than the inline buffer of 4 can hold.
    grows.InsertEvery(1, u"-", true);
    EXPECT_EQ(Text(grows), u"a-b-c-d-");
    EXPECT_FALSE(UsesInlineBuffer(grows));
    // Compared for equality, not just tested for the bit: moving to the heap must neither drop
    // this flag nor leave another one set.
    EXPECT_EQ(grows.GetFlags(), QoString::FlagHasInlineBuffer);
    grows.Clear();
    // Once cleared, the string is back in its own buffer and no longer tied to the heap block.
    EXPECT_TRUE(UsesInlineBuffer(grows));
}

TEST(QoStringEditTest, ReplaceGrowingOutOfTheInlineBuffer)
{
    QoStringBuffer<8> s(u"a.b.c");
    // The move is tested just when the text starts inside the object, so the test stops if it does
    // not.
    ASSERT_TRUE(UsesInlineBuffer(s));
    // Each of the two matches adds 3 units, taking the text from 5 to 11 and past the buffer of 8.
    s.Replace(u".", 1, u" :: ", 4);
    EXPECT_EQ(Text(s), u"a :: b :: c");
    EXPECT_FALSE(UsesInlineBuffer(s));
    EXPECT_EQ(s.GetFlags(), QoString::FlagHasInlineBuffer);

    QoStringBuffer<8> shrinking(u"a :: b");
    // The text shrinks from 6 units to 3, which gives no reason to leave the buffer it started in.
    shrinking.Replace(u" :: ", 4, u".", 1);
    EXPECT_EQ(Text(shrinking), u"a.b");
    EXPECT_TRUE(UsesInlineBuffer(shrinking));
}

// Texts passed to an edit that lie inside the edited string itself. The strings have exact
// capacity, so that every growing edit moves the block and frees the old one (ASan reports a
// read from it).
TEST(QoStringEditTest, TextInsideTheStringItself)
{
    // The expected texts use the argument as it read before the edit. Inserting "cd" from position
    // 2 at position 1 of "abcd" must give "a", "cd", "bcd", though opening the gap shifts those
    // two characters. In "Replace own find, same length" the pattern is the first "ab"; once that
    // is overwritten with "ba", a pattern read from the live text would miss the second match and
    // give "baab" instead of "baba".
    const EditCase cases[] = {
        {"Insert own text", u"abcd", [](QoString& s) { s.Insert(s.c_str() + 1, 2, 0); }, u"bcabcd"},
        {"Insert own text after the gap", u"abcd", [](QoString& s) { s.Insert(s.c_str() + 2, 2, 1); },
         u"acdbcd"},
        {"Insert whole self", u"ab", [](QoString& s) { s.Insert(s.c_str(), 2, 1); }, u"aabb"},
        {"ReplaceAt own text", u"abcd", [](QoString& s) { s.ReplaceAt(0, 1, s.c_str() + 1, 3); }, u"bcdbcd"},
        {"ReplaceAt own text shrinking", u"abcdef", [](QoString& s) { s.ReplaceAt(0, 4, s.c_str() + 4, 2); },
         u"efef"},
        {"ReplaceTail own text", u"abcdef", [](QoString& s) { s.ReplaceTail(4, s.c_str() + 1); },
         u"abcdbcdef"},
        {"ReplaceTail own tail", u"abcdef", [](QoString& s) { s.ReplaceTail(1, s.c_str() + 3); }, u"adef"},
        {"Replace with own text", u"ab", [](QoString& s) { s.Replace(u"a", 1, s.c_str(), 2); }, u"abb"},
        {"Replace own find, same length", u"abab", [](QoString& s) { s.Replace(s.c_str(), 2, u"ba", 2); },
         u"baba"},
        {"Replace own find and with", u"abcabc",
         [](QoString& s) { s.Replace(s.c_str(), 1, s.c_str() + 1, 2); }, u"bcbcbcbc"},
        {"Replace own find, shrinking", u"aXaXa", [](QoString& s) { s.Replace(s.c_str() + 1, 2, u"-", 1); },
         u"a--"},
        {"InsertEvery own text", u"abcd", [](QoString& s) { s.InsertEvery(2, s.c_str() + 3, false); },
         u"abdcd"},
        {"InsertEvery own text at end", u"ab", [](QoString& s) { s.InsertEvery(1, s.c_str(), true); },
         u"aabbab"},
    };
    // The run with spare capacity matters here too: where the block need not move, the danger is
    // reading characters that the edit has already shifted or overwritten in place.
    RunEdits(cases);
}

// --- line ends ---

TEST(QoStringEditTest, ConvertLineEnds)
{
    struct Case
    {
        // Null is a valid source and converts to an empty string.
        const char16_t* source;
        // Either a single CR or LF, or two units of which the first is CR or the second is LF.
        // Null, an empty text and three units are among the refused values.
        const char16_t* lineEnd;
        const char16_t* expected; // null: the string is left as it was
    };
    // CR followed by LF is one line end, and any other CR or LF is one by itself. So "\r\r\n\n"
    // holds three (CR, CRLF, LF), while "\n\r" holds two and becomes two CRLF pairs.
    const Case cases[] = {
        {u"x\r\ny\rz\n", psz_CRLF, u"x\r\ny\r\nz\r\n"},
        {u"x\r\ny\rz\n", psz_CR, u"x\ry\rz\r"},
        {u"x\r\ny\rz\n", psz_LF, u"x\ny\nz\n"},
        {u"\r\r\n\n", psz_LF, u"\n\n\n"},
        {u"\n\r", psz_CRLF, u"\r\n\r\n"},
        {u"\r", psz_CRLF, u"\r\n"},
        {u"a\r\nb\r\n", psz_CRLF, u"a\r\nb\r\n"}, // nothing to convert
        {u"no line ends", psz_CRLF, u"no line ends"},
        {u"no line ends", psz_LF, u"no line ends"},
        {u"", psz_CRLF, u""},
        {u"", psz_CR, u""},
        {nullptr, psz_CRLF, u""},
        {nullptr, psz_LF, u""},
        // Another pair with CR first or LF second: written even where the length does not change.
        {u"a\r\nb", u"\n\n", u"a\n\nb"},
        {u"a\nb\r\n", u"\r\r", u"a\r\rb\r\r"},
        {u"a\nb", u"X\n", u"aX\nb"},
        // Any other line end leaves the string alone.
        {u"a\nb", u"", nullptr},
        {u"a\nb", nullptr, nullptr},
        {u"a\nb", u"X", nullptr},
        {u"a\nb", u"\n\r", nullptr},
        {u"a\nb", u"\r\n\r", nullptr},
    };
    for (const Case& c : cases)
    {
        const std::u16string source = c.source ? c.source : u"(null)";
        const std::u16string lineEnd = c.lineEnd ? c.lineEnd : u"(null)";
        const std::u16string old = u"old text";
        // When the line end is refused, the target has to keep its previous content, not become
        // empty or take over the source.
        const std::u16string fromOther = c.expected ? std::u16string(c.expected) : old;
        // When the string is its own source, a refused line end leaves the unconverted source
        // text. The placeholder for null does not get this far, as the in-place checks are skipped
        // for a null source.
        const std::u16string fromSelf = c.expected ? std::u16string(c.expected) : std::u16string(source);
        const std::string label =
            QoString(source.c_str()).ToUTF8String() + " to " + QoString(lineEnd.c_str()).ToUTF8String();

        QoString target(old.c_str());
        target.ConvertLineEnds(c.source, c.lineEnd);
        EXPECT_EQ(Text(target), fromOther) << label;

        QoString returned(old.c_str());
        const char16_t* p = returned.ConvertLineEndsTo(c.source, c.lineEnd);
        // The returned pointer must be the string's buffer after the conversion, which may not be
        // the one it had before.
        EXPECT_EQ(p, returned.c_str()) << label;
        EXPECT_EQ(Text(returned), fromOther) << label;

        // "old text" has 8 units, so this string starts on the heap despite its inline buffer of
        // 4.
        QoStringBuffer<4> small(old.c_str());
        small.ConvertLineEnds(c.source, c.lineEnd);
        EXPECT_EQ(Text(small), fromOther) << label;

        if (c.source != nullptr)
        {
            // The source is the string itself, with exact capacity.
            QoString self(c.source);
            // Converting "x\r\ny\rz\n" to CRLF grows it from 7 units to 9, so the source must stay
            // readable while its own string gets larger.
            self.ConvertLineEnds(self.c_str(), c.lineEnd);
            EXPECT_EQ(Text(self), fromSelf) << label << " (in place)";

            QoStringBuffer<4> smallSelf(c.source);
            smallSelf.ConvertLineEnds(smallSelf.c_str(), c.lineEnd);
            EXPECT_EQ(Text(smallSelf), fromSelf) << label << " (inline buffer, in place)";

            // The source lies further on in the string itself.
            QoString inside((u"##" + std::u16string(c.source)).c_str());
            // The result replaces the whole string, so the two leading '#' have to vanish although
            // they lie before the source.
            inside.ConvertLineEnds(inside.c_str() + 2, c.lineEnd);
            // After a refused line end the string is untouched, so here the "##" is still expected
            // in front.
            EXPECT_EQ(Text(inside), c.expected ? fromSelf : u"##" + source) << label << " (inside)";
        }
    }
}

// --- buffer helpers ---

TEST(QoStringEditTest, CollapseRuns)
{
    struct Case
    {
        const char16_t* text;
        // The set of characters that form a run. Null or an empty set leaves the text as it is.
        const char16_t* runChars;
        // Written once for a run of any length, including a single character, so "a\tb" becomes "a
        // b".
        char16_t replacement;
        // Characters that open a quoted stretch, in which runs are kept; null turns quoting off.
        const char16_t* quoteChars;
        // Drops the runs at both ends instead of writing the replacement for them.
        bool trimEnds;
        const char16_t* expected;
    };
    // A quote is closed by the character that opened it, so the double quote in 'b  "  c' is
    // ordinary text and both gaps around it survive. A quote left open protects everything up to
    // the end of the text.
    const Case cases[] = {
        {u"  a  b  ", psz_WhiteSpace, u' ', nullptr, true, u"a b"},
        {u"  a  b  ", psz_WhiteSpace, u' ', nullptr, false, u" a b "},
        {u"a \t\r\nb", psz_WhiteSpace, u'_', nullptr, false, u"a_b"},
        {u"a\tb", psz_WhiteSpace, u' ', nullptr, true, u"a b"},
        {u"   ", psz_WhiteSpace, u' ', nullptr, true, u""},
        {u"   ", psz_WhiteSpace, u' ', nullptr, false, u" "},
        {u"", psz_WhiteSpace, u' ', nullptr, true, u""},
        {u"a--b---c-", u"-", u'-', nullptr, false, u"a-b-c-"},
        {u"a--b---c-", u"-", u'-', nullptr, true, u"a-b-c"},
        {u"a  b", nullptr, u' ', nullptr, true, u"a  b"},
        {u"a  b", u"", u' ', nullptr, true, u"a  b"},
        {u"a  \"b   c\"  d", psz_WhiteSpace, u' ', u"\"", false, u"a \"b   c\" d"},
        {u"a  'b  \"  c'  d", psz_WhiteSpace, u' ', u"\"'", false, u"a 'b  \"  c' d"},
        {u"\"a  b\"  ", psz_WhiteSpace, u' ', u"\"", true, u"\"a  b\""},
        {u"  \"a  b\"", psz_WhiteSpace, u' ', u"\"", true, u"\"a  b\""},
        {u"a  \"b  c", psz_WhiteSpace, u' ', u"\"", false, u"a \"b  c"}, // unterminated quote
        {u"\"\"  x", psz_WhiteSpace, u' ', u"\"", true, u"\"\" x"},
    };
    for (const Case& c : cases)
    {
        // The function rewrites its argument in place, so it needs a writable copy of the literal.
        // No extra room is required, because a run shrinks to at most one character.
        std::u16string buffer(c.text);
        const long long n =
            QoStringBase::CollapseRuns(buffer.data(), c.runChars, c.replacement, c.quoteChars, c.trimEnds);
        // The size of buffer is still that of the original text, so the result is read up to its
        // new terminator.
        const std::u16string result(buffer.c_str());
        EXPECT_EQ(result, std::u16string(c.expected)) << QoString(c.text) << " trimEnds " << c.trimEnds;
        // The returned value is the new length, which callers working on a string's own buffer
        // depend on.
        EXPECT_EQ(n, static_cast<long long>(result.size())) << QoString(c.text);
    }
    EXPECT_EQ(QoStringBase::CollapseRuns(nullptr, psz_WhiteSpace, u' ', nullptr, true), 0);

    // On a string's own buffer: the new length is recorded with _SetStringEnd.
    QoString s(u" x   y ");
    // Writing through GetBuffer leaves the recorded length at 7. The collapse runs first, as the
    // argument, and returns 3, which then becomes the string's length.
    s._SetStringEnd(QoStringBase::CollapseRuns(s.GetBuffer(), psz_WhiteSpace, u' ', nullptr, true));
    EXPECT_EQ(Text(s), u"x y");
}

// Goes through Text for each piece, so the comparison covers number, order and content of the
// pieces as well as their recorded lengths.
std::vector<std::u16string> Texts(const qovector<QoString>& pieces)
{
    std::vector<std::u16string> out;
    for (const QoString& piece : pieces)
        out.push_back(Text(piece));
    return out;
}

TEST(QoStringEditTest, SplitAtChars)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* delimiters;
        bool trim;
        bool skipEmpty;
        std::vector<std::u16string> expected;
    };
    // Without skipEmpty, n delimiters give n + 1 pieces: "," yields two empty ones and an empty or
    // null text yields one. Trimming comes before the test for emptiness, so in " a , \t ,b" the
    // middle piece is dropped when both flags are set. An empty delimiter set finds nothing to
    // split at and returns the text whole.
    const Case cases[] = {
        {u"a,,b", u",", false, false, {u"a", u"", u"b"}},
        {u"a,,b", u",", false, true, {u"a", u"b"}},
        {u"", u",", false, false, {u""}},
        {u"", u",", false, true, {}},
        {nullptr, u",", false, false, {u""}},
        {u",", u",", false, false, {u"", u""}},
        {u",", u",", false, true, {}},
        {u" a , b ,", u",", true, false, {u"a", u"b", u""}},
        {u" a , b ,", u",", false, false, {u" a ", u" b ", u""}},
        {u" a , \t ,b", u",", true, true, {u"a", u"b"}},
        {u"a;b,c", u";,", false, false, {u"a", u"b", u"c"}},
        {u"a\u00A0, b", u",", true, false, {u"a\u00A0", u"b"}}, // NBSP is not white space here
        {u"abc", u",", false, false, {u"abc"}},
        {u"abc", u"", false, false, {u"abc"}},
    };
    for (const Case& c : cases)
    {
        qovector<QoString> pieces;
        // With a final argument of false the old content must go, even where the split yields no
        // piece at all.
        pieces.emplace_back(u"stale");
        QoStringBase::SplitAtChars(c.text, pieces, QoStringCharSet(c.delimiters), c.trim, c.skipEmpty, false);
        EXPECT_EQ(Texts(pieces), c.expected)
            << QoString(c.text) << " trim " << c.trim << " skip " << c.skipEmpty;

        qovector<QoString> appended;
        appended.emplace_back(u"kept");
        QoStringBase::SplitAtChars(c.text, appended, QoStringCharSet(c.delimiters), c.trim, c.skipEmpty,
                                   true);
        // In append mode the existing element stays in front, and the new pieces follow in text
        // order.
        std::vector<std::u16string> expected{u"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Texts(appended), expected) << QoString(c.text) << " (append)";
    }

    // A single delimiter character and a case-insensitive set.
    qovector<QoString> pieces;
    QoStringBase::SplitAtChars(u"aXbxc", pieces, QoStringCharSet(u"x", true, false), false, false, false);
    EXPECT_EQ(Texts(pieces), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // Reuses the vector that still holds a, b and c, so this also checks that the overload for one
    // character replaces old pieces.
    QoStringBase::SplitAtChars(u"a=b", pieces, u'=', false, false, false);
    EXPECT_EQ(Texts(pieces), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(QoStringEditTest, SplitTextHeldByThePieces)
{
    // The text belongs to a string in the vector that the split empties or grows.
    qovector<QoString> pieces;
    pieces.emplace_back(u"x,y,z");
    // Clearing the vector destroys the string that holds the text, so the split has to secure the
    // text or finish reading it before that happens.
    QoStringBase::SplitAtChars(pieces[0], pieces, u',', false, false, false);
    EXPECT_EQ(Texts(pieces), (std::vector<std::u16string>{u"x", u"y", u"z"}));

    qovector<QoString> grown;
    grown.emplace_back(u"x,y,z");
    // Asks for a vector without spare room, so that appending the first piece has to reallocate
    // and move the very string being split.
    grown.shrink_to_fit();
    QoStringBase::SplitAtChars(grown[0], grown, u',', false, false, true);
    EXPECT_EQ(Texts(grown), (std::vector<std::u16string>{u"x,y,z", u"x", u"y", u"z"}));
}

// --- position write-back ---

TEST(QoStringEditTest, NegativePositionsAreWrittenBack)
{
    struct Case
    {
        const char* name;
        // The position arrives by const reference and is still changed by the call. The lambda
        // must pass on p itself, as a copy would receive the new value and be thrown away.
        std::function<void(QoString&, const QoStringPos&)> op;
        const char16_t* expected; // the string afterwards
    };
    // A start of -5 is set to 0 even where the call does nothing else, as with a null text to
    // insert. The insertions, SetRun and ReplaceAt leave the text alone for a negative position,
    // while ReplaceTail goes on from 0 and replaces all of it with "X". Results of the searches
    // are ignored, since just the position matters here.
    const Case cases[] = {
        {"Insert", [](QoString& s, const QoStringPos& p) { s.Insert(u"XY", 2, p); }, u"abc"},
        {"Insert null", [](QoString& s, const QoStringPos& p) { s.Insert(nullptr, 2, p); }, u"abc"},
        {"InsertChar", [](QoString& s, const QoStringPos& p) { s.InsertChar(u'X', p); }, u"abc"},
        {"SetRun", [](QoString& s, const QoStringPos& p) { s.SetRun(u'-', 2, p); }, u"abc"},
        {"ReplaceAt", [](QoString& s, const QoStringPos& p) { s.ReplaceAt(p, 1, u"X", 1); }, u"abc"},
        {"ReplaceTail", [](QoString& s, const QoStringPos& p) { s.ReplaceTail(p, u"X"); }, u"X"},
        {"FindChar", [](QoString& s, const QoStringPos& p) { s.FindChar(u'a', p); }, u"abc"},
        {"Find", [](QoString& s, const QoStringPos& p) { s.Find(u"a", p); }, u"abc"},
        {"ReverseFindChar", [](QoString& s, const QoStringPos& p) { s.ReverseFindChar(u'a', p); }, u"abc"},
        {"FindFirstOf", [](QoString& s, const QoStringPos& p) { s.FindFirstOf(u"a", p, &QoString::InSet); },
         u"abc"},
        {"FindWord", [](QoString& s, const QoStringPos& p) { s.FindWord(u"abc", p, false); }, u"abc"},
        {"FindWord backwards", [](QoString& s, const QoStringPos& p) { s.FindWord(u"abc", p, true); },
         u"abc"},
        {"CountChar", [](QoString& s, const QoStringPos& p) { s.CountChar(u'a', p); }, u"abc"},
    };
    for (const Case& c : cases)
    {
        QoString s(u"abc");
        // A named object is needed to see the effect; a position converted from a plain number
        // would be a temporary.
        QoStringPos pos(-5);
        c.op(s, pos);
        EXPECT_EQ(pos.value, 0) << c.name;
        EXPECT_EQ(Text(s), std::u16string(c.expected)) << c.name;

        // A position that needs no normalising is left as it is, also one beyond the text.
        QoString t(u"abc");
        // 7 is past the end of "abc", yet it must not be pulled back to the length 3: the
        // correction applies to negative values alone.
        QoStringPos far(7);
        c.op(t, far);
        EXPECT_EQ(far.value, 7) << c.name;
    }
}
} // namespace
