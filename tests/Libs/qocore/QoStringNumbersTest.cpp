/*
 * Checks how numbers are read from and written to UTF-16 text, using tables whose rows a loop
 * feeds through the calls. The parser tables fix saturation, hex digits, defaults and how far a
 * cursor moves. The writer tables first call without a buffer to learn the size, then with one to
 * get the text. The last tests go through string objects, where a number replaces or extends text
 * already there.
 */
#include "Libs/qocore/QoString.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include "tests/support/StringText.h"

namespace
{
// Cuts each unit to its low byte, which is enough for the ASCII texts of these tables. The null
// test lets rows with a null text be printed too.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out += static_cast<char>(*s);
    return out;
}
} // namespace

// --- parsers ---

TEST(QoStringParse, ParseInt32)
{
    // Decimal text stops at the ends of the range. Up to eight hex digits are taken as the bit
    // pattern, so 0xFFFFFFFF is -1; a ninth saturates by the sign of the first eight. Reading ends
    // at the first character that does not fit, and what came before it counts: 0x1g is 1, and
    // -0x10 is 0 because the x ends the number.
    struct Case
    {
        const char16_t* text;
        int expected;
    } cases[] = {
        {u"-2147483649", INT_MIN},
        {u"0x7FFFFFFF", INT_MAX},
        {u"0x100000000", INT_MAX},
        {u"0xFFFFFFFF", -1},
        {u"abc", 0},
        {u"0x1g", 1},
        {nullptr, 0},
        {u"", 0},
        {u"42", 42},
        {u"+7", 7},
        {u"-0", 0},
        {u"-", 0},
        {u"12abc", 12},
        {u"2147483647", INT_MAX},
        {u"2147483648", INT_MAX},
        {u"99999999999999999999", INT_MAX},
        {u"-2147483647", -2147483647},
        {u"-2147483648", INT_MIN},
        {u" 5", 0}, // blanks are not skipped with the program's options
        {u"0x0x1F", 31},
        {u"0x80000000", INT_MIN},
        {u"0x000000000001", 1},     // leading zeros do not count
        {u"0x8000000000", INT_MIN}, // nine digits, the first eight negative
        {u"0x7FFFFFFF0", INT_MAX},
        {u"0xabcdef", 0xABCDEF},
        {u"0X10", 0}, // only a lower-case x is a prefix
        {u"0x", 0},
        {u"-0x10", 0},
    };
    for (const Case& c : cases)
    {
        // No row expects 12345, so a parser that returns without storing a result fails the
        // comparison.
        int value = 12345;
        QoString::ParseInt32(c.text, &value);
        EXPECT_EQ(value, c.expected) << Narrow(c.text);
    }
}

// Each text goes through both widths, and each saturates at its own maximum: 70000 stays 70000 in
// 32 bits and becomes 65535 in 16. A negative number gives 0 instead of wrapping around.
TEST(QoStringParse, ParseUnsigned)
{
    struct Case
    {
        const char16_t* text;
        unsigned expected32;
        unsigned short expected16;
    } cases[] = {
        {u"70000", 70000, 65535},
        {u"0x10000", 0x10000, 0xFFFF},
        {u"-5", 0, 0},
        {u"+5", 5, 5},
        {u"65535", 65535, 65535},
        {u"4294967295", 4294967295u, 65535},
        {u"4294967296", 4294967295u, 65535},
        {u"0xFFFFFFFF", 0xFFFFFFFFu, 0xFFFF},
        {u"0x100000000", 0xFFFFFFFFu, 0xFFFF},
        {u"0x0000ffff", 0xFFFF, 0xFFFF},
        {u"0x0x12", 0x12, 0x12},
        {u"x", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases)
    {
        unsigned v32 = 1;
        unsigned short v16 = 1;
        QoString::ParseUInt32(c.text, &v32);
        QoString::ParseUInt16(c.text, &v16);
        EXPECT_EQ(v32, c.expected32) << Narrow(c.text);
        EXPECT_EQ(v16, c.expected16) << Narrow(c.text);
    }
}

TEST(QoStringParse, OptionsDecideBlanksHexAndDefaults)
{
    struct Case
    {
        const char16_t* text;
        // In order: skip leading blanks, defaultMode, defaultValue, accept hex. With hex off, 0x12
        // ends at the x and gives 0. With a mode other than 0, the default steps in when no digit
        // was read, as for a lone minus or 0xZ.
        QoNumberParseOptions options;
        int expected32;
        unsigned expectedU32;
        unsigned short expectedU16;
    } cases[] = {
        {u" \t 12", {true, 0, 0, true}, 12, 12, 12},
        {u" \t 0x12", {true, 0, 0, true}, 0x12, 0x12, 0x12},
        {u"0x12", {false, 0, 0, false}, 0, 0, 0},
        {u"", {false, 1, 7, true}, 7, 7, 7},
        {u"", {false, 1, 70000, true}, 70000, 70000, 65535},
        // Above 0 the default is read as unsigned: a negative one is larger than any maximum.
        {u"", {false, 1, -1, true}, INT_MAX, 4294967295u, 65535},
        // Below 0 it is clamped to the type's range.
        {u"", {false, -1, -5, true}, -5, 0, 0},
        {u"", {false, -1, 5000000000LL, true}, INT_MAX, 4294967295u, 65535},
        {u"", {false, -1, -5000000000LL, true}, INT_MIN, 0, 0},
        {u"0xZ", {false, -1, 9, true}, 9, 9, 9},
        {u"-", {false, -1, 9, true}, 9, 9, 9},
        {u"3", {false, -1, 9, true}, 3, 3, 3},
    };
    for (const Case& c : cases)
    {
        int v32 = 1;
        unsigned u32 = 1;
        unsigned short u16 = 1;
        QoString::ParseInt32(c.text, &v32, c.options);
        QoString::ParseUInt32(c.text, &u32, c.options);
        QoString::ParseUInt16(c.text, &u16, c.options);
        SCOPED_TRACE(Narrow(c.text) + " mode " + std::to_string(c.options.defaultMode) + " default " +
                     std::to_string(c.options.defaultValue));
        EXPECT_EQ(v32, c.expected32);
        EXPECT_EQ(u32, c.expectedU32);
        EXPECT_EQ(u16, c.expectedU16);
    }
}

TEST(QoStringParse, ParseIntAdvance)
{
    struct Case
    {
        const char16_t* text;
        char16_t skip;
        int expected;
        // Counts the units the cursor moves, skipped characters included: 1,234,567; moves 9 and
        // stops at the semicolon. A sign is passed even if no digit follows, so -x moves 1.
        size_t consumed;
    } cases[] = {
        {u"123abc", 0, 123, 3},
        {u"-45,6", 0, -45, 3},
        {u"+8", 0, 8, 2},
        {u"1,234,567;", u',', 1234567, 9},
        {u"1,234", 0, 1, 1},
        {u"", 0, 0, 0},
        {u"x", 0, 0, 0},
        {u"-x", 0, 0, 1},
        {u"4294967296", 0, 0, 10}, // 32 bits, wrapping
        {u"2147483648", 0, INT_MIN, 10},
        {u"-2147483648", 0, INT_MIN, 11},
    };
    for (const Case& c : cases)
    {
        const char16_t* cursor = c.text;
        EXPECT_EQ(QoString::ParseIntAdvance(&cursor, c.skip), c.expected) << Narrow(c.text);
        EXPECT_EQ(static_cast<size_t>(cursor - c.text), c.consumed) << Narrow(c.text);
    }
}

// --- writers ---

TEST(QoStringWrite, DecimalLayout)
{
    struct Case
    {
        unsigned long long magnitude;
        // A minimum width and a fill character; the sign counts towards the width. A fill of 0
        // goes between sign and digits, so -42 in width 5 is -0042, while blanks go in front of
        // the sign. A width that is too small or negative changes nothing.
        QoNumberFormat format;
        bool negative;
        const char16_t* expected;
    } cases[] = {
        {0, {0, 0}, false, u"0"},
        {0, {0, 0}, true, u"-0"},
        {42, {0, 0}, true, u"-42"},
        {42, {5, u'0'}, true, u"-0042"},
        {42, {5, u' '}, true, u"  -42"},
        {42, {5, u'*'}, false, u"***42"},
        {42, {5, u' '}, false, u"   42"},
        {12345, {3, u'0'}, true, u"-12345"},
        {7, {-4, u'0'}, false, u"7"},
        {18446744073709551615ULL, {0, 0}, false, u"18446744073709551615"},
        {18446744073709551615ULL, {0, 0}, true, u"-18446744073709551615"},
    };
    for (const Case& c : cases)
    {
        const std::u16string expected = c.expected;
        char16_t buffer[32];
        // A null buffer of size 0 asks for the size needed, terminator included: 6 for -0042. The
        // return of 0 below means the text was written.
        EXPECT_EQ(QoString::WriteUInt64(nullptr, 0, c.magnitude, c.format, c.negative), expected.size() + 1);
        EXPECT_EQ(QoString::WriteUInt64(buffer, std::size(buffer), c.magnitude, c.format, c.negative), 0u);
        EXPECT_EQ(std::u16string(buffer), expected);
        // The rows with the largest 64-bit value are left out, since the cast to unsigned would
        // keep only their low half.
        if (c.magnitude <= 0xFFFFFFFF)
        {
            EXPECT_EQ(QoString::WriteInt32(buffer, std::size(buffer), static_cast<unsigned>(c.magnitude),
                                           c.format, c.negative),
                      0u);
            EXPECT_EQ(std::u16string(buffer), expected);
        }
    }
}

TEST(QoStringWrite, TooSmallBufferGetsNothingAndTheSizeNeeded)
{
    char16_t buffer[8];
    // The marker makes a partial write visible: 12345 needs 6 units with its terminator, so a size
    // of 5 must leave the whole buffer as it is.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(QoString::WriteUInt32(buffer, 5, 12345), 6u);
    EXPECT_EQ(QoString::WriteUInt16(buffer, 2, 65535), 6u);
    EXPECT_EQ(QoString::WriteHex(buffer, 2, 0xAB, 1, URIEscapeFormat), 4u);
    EXPECT_EQ(std::u16string(buffer, 8), u"########");

    EXPECT_EQ(QoString::WriteUInt32(buffer, 6, 12345), 0u);
    // The explicit length takes the comparison past the embedded terminator to unit 6, which lies
    // beyond the size passed and must still hold the marker.
    EXPECT_EQ(std::u16string(buffer, 7), std::u16string(u"12345\0#", 7));
    EXPECT_EQ(QoString::WriteUInt16(buffer, 6, 65535), 0u);
    EXPECT_EQ(std::u16string(buffer), u"65535");
}

TEST(QoStringWrite, HexLayout)
{
    struct Case
    {
        unsigned long long value;
        // Widths 1, 2 and 4 keep that many low bytes, so 0x12345 with width 2 gives 2345, while
        // the row with width 3 is not cut. The width does not pad: 0 in 4 bytes is a single 0.
        int byteWidth;
        // Holds the upper-case flag, the prefix and the padding, whose width includes the prefix.
        // In width 6, zeros go behind the prefix, as in 0x00ff, but blanks go in front of it.
        QoHexNumberFormat format;
        const char16_t* expected;
    } cases[] = {
        {0x5, 1, URIEscapeFormat, u"%05"},
        {0xAB, 1, URIEscapeFormat, u"%AB"},
        {0x1FF, 1, URIEscapeFormat, u"%FF"},
        {0x12345, 2, {false, nullptr, {0, 0}}, u"2345"},
        {0x123456789, 4, {false, nullptr, {0, 0}}, u"23456789"},
        {0x123456789ABCDEFULL, 8, {true, nullptr, {0, 0}}, u"123456789ABCDEF"},
        {0x123456789ABCDEFULL, 3, {false, nullptr, {0, 0}}, u"123456789abcdef"},
        {0, 4, {false, nullptr, {0, 0}}, u"0"},
        {0xFF, 1, {false, u"0x", {6, u'0'}}, u"0x00ff"},
        {0xFF, 1, {false, u"0x", {6, u' '}}, u"  0xff"},
        {0xFF, 1, {true, u"0x", {3, u'0'}}, u"0xFF"},
        {0xFF, 1, {true, u"", {4, u'.'}}, u"..FF"},
    };
    for (const Case& c : cases)
    {
        const std::u16string expected = c.expected;
        char16_t buffer[32];
        EXPECT_EQ(QoString::WriteHex(nullptr, 0, c.value, c.byteWidth, c.format), expected.size() + 1);
        EXPECT_EQ(QoString::WriteHex(buffer, expected.size() + 1, c.value, c.byteWidth, c.format), 0u);
        EXPECT_EQ(std::u16string(buffer), expected);
    }
}

// --- string operations ---

TEST(QoStringNumbers, SetAndAppend)
{
    QoString s(u"old text");
    s.SetInt32(-42);
    EXPECT_EQ(Text(s), u"-42");
    s.SetInt32(INT_MIN);
    EXPECT_EQ(Text(s), u"-2147483648");
    s.SetInt32(7, QoNumberFormat{4, u'0'});
    EXPECT_EQ(Text(s), u"0007");
    s.SetInt32(-7, QoNumberFormat{4, u' '});
    EXPECT_EQ(Text(s), u"  -7");
    s.SetUInt16(65535);
    EXPECT_EQ(Text(s), u"65535");
    s.SetUInt32(4294967295u);
    EXPECT_EQ(Text(s), u"4294967295");
    s.SetUInt64(18446744073709551615ULL);
    EXPECT_EQ(Text(s), u"18446744073709551615");
    s.SetUInt32(0);
    EXPECT_EQ(Text(s), u"0");
    // The text before had 20 digits, so the stored length has to shrink along with the text.
    EXPECT_EQ(s.GetLength(), 1);

    QoString empty;
    empty.SetUInt16(5);
    EXPECT_EQ(Text(empty), u"5");

    QoString a(u"n=");
    a.AppendInt(INT_MIN);
    EXPECT_EQ(Text(a), u"n=-2147483648");
    a.AppendInt(0);
    EXPECT_EQ(Text(a), u"n=-21474836480");
    QoString b;
    b.AppendInt(17);
    EXPECT_EQ(Text(b), u"17");
}

TEST(QoStringNumbers, SetDouble)
{
    struct Case
    {
        double x;
        int decimals;
        // An x this close to a whole number is written as that number: 0.9999999999 with 1e-8
        // gives 1. With a larger gap the fraction is cut to the given decimals and zeros may
        // remain, so 1.0000001 with 1e-9 and 3 decimals gives 1.000.
        double epsilon;
        const char16_t* expected;
    } cases[] = {
        {-0.0000001, 3, 1e-6, u"0"},
        {12.25, 1, 1e-9, u"12.2"},
        {-3.5, 2, 1e-9, u"-3.5"},
        {0.9999999999, 2, 1e-8, u"1"},
        {0.0, 999, 1e-8, u"0"},
        {-0.0, 999, 1e-8, u"0"},
        {42.0, 999, 1e-8, u"42"},
        {-2.0, 999, 1e-8, u"-2"},
        {4294967295.0, 999, 1e-8, u"4294967295"},
        {5e9, 999, 1e-8, u"5000000000"},
        {1e20, 999, 1e-8, u"100000000000000000000"},
        {0.125, 2, 1e-9, u"0.12"}, // cut, not rounded
        {2.75, 3, 1e-9, u"2.75"},
        {0.5, 0, 1e-9, u"0"},
        {-0.5, 0, 1e-9, u"0"},
        {-0.5, 1, 1e-9, u"-0.5"},
        {1.0000001, 3, 1e-9, u"1.000"},
        {-0.0000001, 3, 1e-9, u"-0.000"},
        {0.19999999999, 5, 1e-8, u"0.2"},
        {NAN, 2, 1e-9, u"nan"},
        {-INFINITY, 2, 1e-9, u"-inf"},
    };
    for (const Case& c : cases)
    {
        QoString s(u"previous");
        s.SetDouble(c.x, c.decimals, c.epsilon);
        EXPECT_EQ(Text(s), std::u16string(c.expected)) << c.x << " " << c.decimals << " " << c.epsilon;
        // The old text has 8 characters, so a shorter result must not give up the room already
        // held.
        EXPECT_GE(s.GetCapacity(), 8);
    }
}
