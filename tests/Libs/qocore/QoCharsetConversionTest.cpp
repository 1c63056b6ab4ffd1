/*
 * Checks the conversions between UTF-16 text and bytes in a named charset, in both directions and
 * for each kind of destination: a new buffer, a caller's buffer of fixed capacity and a QoString.
 * One table of text and byte pairs drives both directions, and separate tests cover empty,
 * malformed, expanding and oversized input. The results are counts of bytes or UTF-16 units, and
 * -1 stands for an unknown converter. Buffers returned through a pointer belong to the caller, who
 * releases them with delete[].
 */
#include "Libs/qocore/QoCharsetConversion.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/qocore/QoString.h"

namespace
{
// Byte texts as the standards give them; Python's codecs give the same bytes. Without a byte order
// in the name, a byte-order mark and the machine's (little-endian) order are written.
struct Case
{
    const char16_t* text;
    const char16_t* converter;
    // A std::string, because UTF-16 and UTF-32 bytes contain zeros and the comparison needs the
    // true length.
    std::string bytes;
};

// Entries with zero bytes pass an explicit length, as a plain literal would end at the first zero.
// Some literals are split after an escape because \x takes every hex digit that follows: in
// "\xFEA" the A would become part of the number.
const Case kCases[] = {
    {u"\u65E5\u672C\u8A9E", u"utf-8", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
    {u"\u65E5\u672C", u"Shift_JIS", "\x93\xFA\x96\x7B"},
    {u"\u65E5\u672C", u"EUC-JP", "\xC6\xFC\xCB\xDC"},
    // Stateful: escape sequences around the double-byte part.
    {u"\u65E5\u672C", u"ISO-2022-JP", "\x1B$BF|K\\\x1B(B"},
    {u"A\u00E9\u20AC", u"windows-1252", "A\xE9\x80"},
    {u"A\u00E9", u"ISO-8859-1", "A\xE9"},
    {u"\u03A9", u"ISO-8859-7", "\xD9"},
    {u"Hi!", u"ebcdic-cp-us", "\xC8\x89\x5A"},
    {u"A\u00E9", u"UTF-16LE", std::string("A\0\xE9\0", 4)},
    {u"A\u00E9", u"UTF-16BE", std::string("\0A\0\xE9", 4)},
    {u"A\u00E9", u"UTF-16",
     std::string("\xFF\xFE"
                 "A\0\xE9\0",
                 6)},
    {u"A\U00010000", u"UTF-32BE", std::string("\0\0\0A\0\x01\0\0", 8)},
    {u"A\U00010000", u"UTF-32",
     std::string("\xFF\xFE\0\0"
                 "A\0\0\0\0\0\x01\0",
                 12)},
    {u"A\u65E5", u"UTF-7", "A+ZeU-"},
};

// SCSU: SDX defines window 0 at U+10000 and selects it; each byte from 0x80 on is then one
// supplementary character, two UTF-16 units.
const std::string kScsuBytes("\x0B\x00\x00\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89", 13);
// Builds U+10000 to U+10009 as surrogate pairs. The ten bytes 0x80 to 0x89 in kScsuBytes stand for
// them after a three-byte prefix, so 13 bytes become 20 units.
std::u16string ScsuText()
{
    std::u16string s;
    for (char16_t low = 0xDC00; low <= 0xDC09; ++low)
        s += {0xD800, low};
    return s;
}

const char16_t* kUnknown = u"no-such-charset";
} // namespace

TEST(QoCharsetConversionTest, WideToBytes)
{
    for (const Case& c : kCases)
    {
        char* out = nullptr;
        const int n = ConvertWideToBytes(c.text, &out, c.converter);
        ASSERT_NE(out, nullptr);
        // A result of -1 would become a huge length in the string constructor, so a failure is
        // compared as empty text instead.
        EXPECT_EQ(std::string(out, n > 0 ? n : 0), c.bytes) << QoString(c.converter);
        EXPECT_EQ(n, static_cast<int>(c.bytes.size())) << QoString(c.converter);
        EXPECT_EQ(out[c.bytes.size()], 0) << "zero byte behind the text, " << QoString(c.converter);
        delete[] out;
    }
}

// Three UTF-8 bytes per character, a zero byte behind them, and only the counted units read.
TEST(QoCharsetConversionTest, WideToBytesNewCountsUnits)
{
    // The units xyz lie behind the counted three and would show up in the result if the count were
    // ignored.
    const char16_t text[] = u"\u20AC\u20AC\u20ACxyz";
    char* out = nullptr;
    ASSERT_EQ(ConvertWideToBytesNew(text, 3, &out, u"utf-8"), 9);
    // Takes ten bytes for a result of 9, to include the zero byte in the comparison.
    EXPECT_EQ(std::string(out, 10), std::string("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\0", 10));
    delete[] out;
}

TEST(QoCharsetConversionTest, EmptyAndNegativeLengths)
{
    // Empty text must give no bytes at all, not even the byte-order mark UTF-16 writes for other
    // texts or an ISO-2022-JP escape sequence.
    for (const char16_t* converter : {u"utf-8", u"UTF-16", u"ISO-2022-JP"})
    {
        char* out = nullptr;
        EXPECT_EQ(ConvertWideToBytes(u"", &out, converter), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out[0], 0);
        delete[] out;

        out = nullptr;
        // A negative count is treated as 0, not as a request to look for the terminator, although
        // the text is not empty.
        EXPECT_EQ(ConvertWideToBytesNew(u"abc", -5, &out, converter), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out[0], 0);
        delete[] out;
    }
    char16_t* wide = nullptr;
    EXPECT_EQ(ConvertBytesToWideNew("abc", -1, &wide, u"utf-8"), 0);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], 0);
    delete[] wide;
}

TEST(QoCharsetConversionTest, BytesToWideNew)
{
    for (const Case& c : kCases)
    {
        char16_t* out = nullptr;
        const int n =
            ConvertBytesToWideNew(c.bytes.data(), static_cast<int>(c.bytes.size()), &out, c.converter);
        ASSERT_NE(out, nullptr);
        // The texts in the table have no U+FEFF, so a byte-order mark in the input must be
        // consumed rather than passed on as a character.
        EXPECT_EQ(std::u16string(out), std::u16string(c.text)) << QoString(c.converter);
        // Counts units, not characters: A followed by U+10000 has a length of 3.
        EXPECT_EQ(n, static_cast<int>(std::char_traits<char16_t>::length(c.text))) << QoString(c.converter);
        delete[] out;
    }
}

TEST(QoCharsetConversionTest, StringToWideNewIsZeroTerminated)
{
    char16_t* out = nullptr;
    // 11 bytes become 7 units: g, r, two accented or special letters and a space make 5, and the
    // character beyond U+FFFF adds a surrogate pair.
    const int n = ConvertStringToWideNew("gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80", &out, u"utf-8");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(std::u16string(out), u"gr\u00FC\u00DF \U0001F600");
    EXPECT_EQ(static_cast<int>(std::char_traits<char16_t>::length(out)), n);
    delete[] out;
}

TEST(QoCharsetConversionTest, MalformedInputIsSubstituted)
{
    char16_t* out = nullptr;
    // The one invalid byte becomes one U+FFFD, and conversion goes on with the b after it. The
    // literal is split so that b is not read as another hex digit of the escape.
    EXPECT_EQ(ConvertStringToWideNew("a\xFF"
                                     "b",
                                     &out, u"utf-8"),
              3);
    EXPECT_EQ(std::u16string(out), u"a\uFFFDb");
    delete[] out;

    // ICU's substitution byte for a character the set does not have.
    char* bytes = nullptr;
    EXPECT_EQ(ConvertWideToBytes(u"a\u20ACb", &bytes, u"ISO-8859-1"), 3);
    EXPECT_EQ(std::string(bytes), "a\x1A"
                                  "b");
    delete[] bytes;
}

// More units than bytes: the new buffer still holds the whole text and its zero.
TEST(QoCharsetConversionTest, BytesToWideNewMakesRoomForExpandingInput)
{
    // Ten of the 13 bytes give two units each, so room for one unit per byte would not hold the 20
    // units.
    char16_t* out = nullptr;
    const int n =
        ConvertBytesToWideNew(kScsuBytes.data(), static_cast<int>(kScsuBytes.size()), &out, u"SCSU");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(std::u16string(out), ScsuText());
    delete[] out;
}

TEST(QoCharsetConversionTest, BytesToWideKeepsToTheCapacity)
{
    // Units still holding # after a call were not written, which shows where the conversion
    // stopped.
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Three units fit a capacity of 4, so the zero goes to index 3 and index 4 stays untouched.
    EXPECT_EQ(ConvertBytesToWide("abc", 3, buffer, 4, u"utf-8"), 3);
    EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"abc\0#", 5));

    // Exactly full: no room for the zero unit, and none is written past the capacity.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(ConvertBytesToWide("abcd", 4, buffer, 4, u"utf-8"), 4);
    EXPECT_EQ(std::u16string(buffer, 5), u"abcd#");

    // Too small: the result is the size the text needs.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(ConvertBytesToWide("abcdefgh", 8, buffer, 3, u"utf-8"), 8);
    // Only the units from index 3 on are checked; the contents within the capacity are left open
    // when the text does not fit.
    EXPECT_EQ(std::u16string(buffer + 3, 5), u"#####");
    // Without a buffer the call still measures, so a caller can ask for the size first.
    EXPECT_EQ(ConvertBytesToWide("abcdefgh", 8, nullptr, 0, u"utf-8"), 8);
}

TEST(QoCharsetConversionTest, BytesToQoString)
{
    for (const Case& c : kCases)
    {
        // Starts with a text longer than the results, so that a leftover tail or a stale length
        // would be seen.
        QoString s(u"previous text that is long");
        const int n =
            ConvertBytesToQoString(c.bytes.data(), static_cast<int>(c.bytes.size()), s, c.converter);
        EXPECT_EQ(n, static_cast<int>(std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(s.GetLength(), n);
        EXPECT_TRUE(s == c.text) << s;
    }

    QoString grown;
    EXPECT_EQ(ConvertBytesToQoString("hello", 5, grown, u"utf-8"), 5);
    EXPECT_TRUE(grown == u"hello");

    // The length is counted up to the first zero unit.
    QoString cut;
    // The two numbers differ on purpose: the result counts all five converted units, while the
    // string's length stops before the zero at index 2.
    EXPECT_EQ(ConvertBytesToQoString("ab\0cd", 5, cut, u"utf-8"), 5);
    EXPECT_EQ(cut.GetLength(), 2);

    // Ten units go into a string declared with 4, and then a shorter text replaces the longer one
    // in the same object.
    QoStringBuffer<4> inlineText;
    EXPECT_EQ(ConvertBytesToQoString("0123456789", 10, inlineText, u"utf-8"), 10);
    EXPECT_TRUE(inlineText == u"0123456789");
    EXPECT_EQ(ConvertBytesToQoString("xy", 2, inlineText, u"utf-8"), 2);
    EXPECT_TRUE(inlineText == u"xy");
}

TEST(QoCharsetConversionTest, BytesToQoStringWithMoreUnitsThanBytes)
{
    QoString s;
    const int n = ConvertBytesToQoString(kScsuBytes.data(), static_cast<int>(kScsuBytes.size()), s, u"SCSU");
    EXPECT_EQ(n, 20);
    EXPECT_EQ(s.GetLength(), 20);
    EXPECT_EQ(std::u16string(s.View()), ScsuText());
}

TEST(QoCharsetConversionTest, NoBytesGiveTheEmptyString)
{
    QoString shared;
    EXPECT_EQ(ConvertBytesToQoString("", 0, shared, u"utf-8"), 0);
    EXPECT_TRUE(shared.IsNullData());

    // A string that already holds text must be emptied by a conversion of no bytes, not left as it
    // was.
    QoString owned(u"abc");
    EXPECT_EQ(ConvertBytesToQoString("", 0, owned, u"utf-8"), 0);
    EXPECT_EQ(owned.GetLength(), 0);
    EXPECT_TRUE(owned.IsEmpty());
}

TEST(QoCharsetConversionTest, UnknownConverterChangesNothing)
{
    // A marker that is only compared, never read through or deleted. It shows that a failed call
    // leaves the output pointer alone, so there is nothing to release.
    char* bytes = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(ConvertWideToBytes(u"abc", &bytes, kUnknown), -1);
    EXPECT_EQ(ConvertWideToBytesNew(u"abc", 3, &bytes, kUnknown), -1);
    EXPECT_EQ(bytes, reinterpret_cast<char*>(0x1));

    char16_t* wide = reinterpret_cast<char16_t*>(0x2);
    EXPECT_EQ(ConvertBytesToWideNew("abc", 3, &wide, kUnknown), -1);
    EXPECT_EQ(ConvertStringToWideNew("abc", &wide, kUnknown), -1);
    EXPECT_EQ(wide, reinterpret_cast<char16_t*>(0x2));

    char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(ConvertBytesToWide("abc", 3, buffer, 4, kUnknown), -1);
    EXPECT_EQ(std::u16string(buffer, 4), u"####");

    QoString s(u"previous");
    EXPECT_EQ(ConvertBytesToQoString("abc", 3, s, kUnknown), -1);
    EXPECT_TRUE(s == u"previous");
}
