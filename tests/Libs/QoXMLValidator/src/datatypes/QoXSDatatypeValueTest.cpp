// The operations beyond reading and printing: digit counts and arithmetic of decimals, the number
// readers, QName parts, text chunks, lengths, and the calendar arithmetic.

#include <gtest/gtest.h>

#include "Libs/QoXMLValidator/src/datatypes/QoTextChunkList.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDateTimeFields.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeBinary.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDecimal.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeInteger.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"

using namespace QoXSDatatypeTestSupport;

namespace
{
// Zeros that do not change the value are not counted: 007.500 is 7.5, with two digits in all and
// one in the fraction. Zeros just after the point do count, so 0.0500 has two fraction digits and
// a total of two. Zero itself has one digit.
TEST(QoXSDatatypeValueTest, DecimalDigitCounts)
{
    const struct
    {
        const char* text;
        int total, fraction;
    } cases[] = {{"007.500", 2, 1},    {"100", 3, 0},   {"0.0500", 2, 2},
                 {"0.005", 3, 3},      {"0.000", 1, 0}, {"-12.25", 4, 2},
                 {"12345678.9", 9, 1}, {"10000", 5, 0}, {"0.12340000", 4, 4}};
    for (const auto& c : cases)
    {
        QoXSDatatype_decimal d(Widen(c.text).c_str());
        ASSERT_TRUE(d.IsValid()) << c.text;
        EXPECT_EQ(d.GetTotalDigits(), c.total) << c.text;
        EXPECT_EQ(d.GetFractionDigits(), c.fraction) << c.text;
    }
    // The sign is no digit, but the final zero of an integer is one, so -120 has three.
    QoXSDatatype_int i(QoSymbol(u"-120"));
    EXPECT_EQ(i.GetTotalDigits(), 3);
}

TEST(QoXSDatatypeValueTest, DecimalArithmeticAndNegativeZero)
{
    QoXSDatatype_decimal a(u"1.25"), b(u"-3.5");
    a.Add(b);
    EXPECT_TRUE(a.CachedValueText().EqualsText(u"-2.25"));
    a.Subtract(b);
    EXPECT_TRUE(a.CachedValueText().EqualsText(u"1.25"));
    QoXSDatatype_decimal c(u"1.5"), d(u"1.50");
    c.Subtract(d);
    // The operands have different numbers of written fraction digits, yet 1.5 minus 1.50 is plain
    // zero.
    EXPECT_TRUE(c.CachedValueText().EqualsText(u"0.0"));
    QoXSDatatype_decimal invalid(u"x");
    // An invalid operand leaves the target untouched: c is still valid and still zero.
    c.Add(invalid);
    EXPECT_TRUE(c.CachedValueText().EqualsText(u"0.0"));

    QoBigDecimal zero;
    // A number may carry a minus sign on zero, but the canonical text must not show it.
    zero.SetNegative(true);
    QoXSDatatype_decimal z;
    z.SetNumber(zero, true);
    EXPECT_TRUE(z.CachedValueText().EqualsText(u"0.0"));
    EXPECT_TRUE(QoXSDatatype_decimal(u"123.456").GetIntegerPartText().EqualsText(u"123"));
}

TEST(QoXSDatatypeValueTest, IntegerReadersAndIncrements)
{
    size_t position = 0, count = 0;
    uint32_t value = 0;
    // The reader stops at the blank and succeeds. The position ends at 1, just behind the digit,
    // and the count tells how many characters were taken.
    ASSERT_TRUE(ScanUnsignedInt(u"5 apples", position, value, &count));
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(position, 1u);
    position = 0;
    // A number directly followed by a point is refused, unlike one followed by a blank, and the
    // next line fails because the value does not fit 32 bits.
    EXPECT_FALSE(ScanUnsignedInt(u"5.0", position, value));
    EXPECT_FALSE(ScanUnsignedInt(u"99999999999", position, value));
    EXPECT_FALSE(ScanUnsignedInt(u" -1", position, value));
    int32_t signedValue = 0;
    // The position was not reset after the refused calls, so reading the minus sign here relies on
    // their having left it at 0.
    EXPECT_TRUE(ScanInt(u"-2147483648", position, signedValue));
    EXPECT_EQ(signedValue, INT32_MIN);

    QoBigDecimal n;
    position = 0;
    // Thirty digits are far beyond 64 bits, so the number is kept as a big decimal, whose
    // canonical text ends in ".0".
    ASSERT_TRUE(IsNonNegativeIntegerText(u"123456789012345678901234567890", position, n));
    EXPECT_TRUE(n.ToCanonicalText().EqualsText(u"123456789012345678901234567890.0"));
    position = 0;
    // Minus zero is accepted as non-negative because the value decides, not the sign.
    EXPECT_TRUE(IsNonNegativeIntegerText(u"-0", position, n));
    position = 0;
    EXPECT_FALSE(IsNonNegativeIntegerText(u"-1", position, n));

    bool overflow = false;
    size_t end = 0;
    EXPECT_EQ(ParseInteger64(u"  ff", end, 16, true, overflow), 255u);
    // The end position includes the skipped blanks: two blanks and two hexadecimal digits make 4.
    EXPECT_EQ(end, 4u);
    ParseInteger64(u"99999999999999999999", end, 10, true, overflow);
    // Twenty nines exceed the largest unsigned 64-bit number, about 1.8 times 10 to the 19th, and
    // the flag reports it.
    EXPECT_TRUE(overflow);

    QoXSDatatype_integer zero(QoSymbol(u"0"));
    // Going down from zero and back crosses the sign in both directions and must not leave "-0"
    // behind.
    zero.Decrement();
    EXPECT_TRUE(zero.CachedValueText().EqualsText(u"-1"));
    zero.Increment();
    EXPECT_TRUE(zero.CachedValueText().EqualsText(u"0"));

    // A conversion that succeeds keeps its number even when trailing characters refuse the text.
    QoXSDatatype_unsignedInt u(QoSymbol(u"12abc"));
    EXPECT_FALSE(u.IsValid());
    EXPECT_EQ(u.GetValue(), 12u);
}

TEST(QoXSDatatypeValueTest, QNamePartsAndChunks)
{
    QoXSDatatype_QName q(QoSymbol(u"a:b"), 0);
    ASSERT_TRUE(q.IsValid());
    EXPECT_TRUE(q.GetParts().prefix.EqualsText(u"a"));
    // A text carries only prefix and local name, so the namespace stays null until parts are set.
    EXPECT_TRUE(q.GetParts().namespaceName.IsNull());
    // The length covers the whole name with its colon: "a:b" is 3.
    EXPECT_EQ(q.GetLength(), 3);
    EXPECT_EQ(QoXSDatatype_QName(QoSymbol(u"b"), 0).GetLength(), 1);

    QoXSDatatype_QName x(QoXSQNameParts{QoSymbol(u"x"), QoSymbol(u"n"), QoSymbol(u"urn:a")}, 0);
    QoXSDatatype_QName y(QoSymbol(u"y:n"), 0);
    // The local names are equal, but y has no namespace yet, which gives 1. Once both have the
    // same namespace they are equal, although the prefixes x and y still differ.
    EXPECT_EQ(x.Compare(&y), 1);
    y.SetParts(QoXSQNameParts{QoSymbol(u"y"), QoSymbol(u"n"), QoSymbol(u"urn:a")}, true);
    EXPECT_EQ(x.Compare(&y), 8);

    QoXSDatatype_QName made(QoXSQNameParts{QoSymbol(u"p"), QoSymbol(u"l"), QoSymbol(u"urn:x")}, 0);
    EXPECT_TRUE(made.IsValid());
    // A name built from parts has no stored lexical text at first. GetLexicalText later supplies
    // "p:l", the same as the canonical text.
    EXPECT_TRUE(std::u16string(made.LexicalChars()).empty());
    EXPECT_TRUE(made.CachedValueText().EqualsText(u"p:l"));
    EXPECT_TRUE(made.GetLexicalText().EqualsText(u"p:l"));

    QoXSDatatype_NOTATION notation(QoSymbol(u"n:x"));
    std::unique_ptr<QoXSDatatype> clone(notation.Clone());
    EXPECT_EQ(clone->GetTypeCode(), 21);
    EXPECT_TRUE(clone->GetLexicalText().EqualsText(u"n:x"));

    QoTextChunkList chunks;
    QoSymbol out(u"old");
    // Without any characters to join the result is null, and the old content of the target does
    // not survive. The empty chunk and the null chunk added next change nothing about that.
    EXPECT_TRUE(ConcatenateTextChunks(out, chunks.begin(), chunks.end()).IsNull());
    chunks.emplace_back(u"", 0);
    chunks.emplace_back(nullptr);
    EXPECT_TRUE(ConcatenateTextChunks(out, chunks.begin(), chunks.end()).IsNull());
    chunks.emplace_back(u"p");
    chunks.emplace_back(u":", 1);
    chunks.emplace_back(u"local");
    EXPECT_TRUE(ConcatenateTextChunks(out, chunks.begin(), chunks.end()).EqualsText(u"p:local"));
}

// The text check answers as the parse does, without making the prefix and local name.
TEST(QoXSDatatypeValueTest, QNameTextCheckAgreesWithParse)
{
    const struct
    {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"a", true},         {u"xs:string", true}, {u"_a.b-c:d_1", true}, {u"\u00e9t\u00e9:x", true},
        {u"", false},         {u":", false},        {u":a", false},        {u"a:", false},
        {u"a:b:c", false},    {u"a::b", false},     {u"1a", false},        {u"a:1b", false},
        {u"-a:b", false},     {u"a b", false},      {u" a", false},        {u"a:b ", false},
        {u"a\u00b7:b", true}, {u"\u00b7a", false},
    };
    // Both checkers are const and hold no value, so the check must work from the text alone.
    const QoXSDatatype_QName checker;
    const QoXSDatatype_NOTATION notation;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        EXPECT_EQ(checker.IsValidText(c.text), c.valid);
        EXPECT_EQ(notation.IsValidText(c.text), c.valid);
        EXPECT_EQ(QoXSDatatype_QName(QoSymbol(c.text), 0).IsValid(), c.valid);
    }
    EXPECT_FALSE(checker.IsValidText(nullptr));
}

TEST(QoXSDatatypeValueTest, LengthsCountCharactersAndOctets)
{
    // A surrogate pair is one character; a lone half is no XML character.
    EXPECT_EQ(Make("string", Widen("a\xF0\x9F\x98\x80"))->GetLength(), 2);
    EXPECT_FALSE(Make("string", std::u16string(1, char16_t(0xD800)))->IsValid());
    EXPECT_FALSE(Make("string", std::u16string(u"a") + char16_t(0xDC00))->IsValid());
    EXPECT_FALSE(Make("token", std::u16string(1, char16_t(0xDBFF)) + u"a")->IsValid() &&
                 Make("string", std::u16string(1, char16_t(0xDBFF)) + u"a")->IsValid());
    // A list is as long as its items are many, whatever separates them.
    EXPECT_EQ(Make("NMTOKENS", "a b")->GetLength(), 2);
    // Leading, trailing and repeated blanks or tabs add no items, so three names give 3.
    EXPECT_EQ(Make("IDREFS", " x1\t y2  z3 ")->GetLength(), 3);
    EXPECT_EQ(Make("ENTITIES", "")->GetLength(), 0);
    // Binary lengths count decoded octets, not characters: "QUJD" stands for the three bytes of
    // "ABC", and four hexadecimal digits for two bytes.
    EXPECT_EQ(Make("base64Binary", "QUJD")->GetLength(), 3);
    EXPECT_EQ(Make("hexBinary", "0FA9")->GetLength(), 2);
    // A type without a notion of length answers -1, which cannot be mistaken for the 0 of an empty
    // list.
    EXPECT_EQ(Make("decimal", "1")->GetLength(), -1);
    auto octets = static_cast<QoXSDatatype_base64Binary*>(Make("base64Binary", "QUJD").release());
    // Takes over the pointer released above, while octets keeps the derived type needed for the
    // binary calls.
    std::unique_ptr<QoXSDatatype> owner(octets);
    EXPECT_EQ(octets->GetOctets(), QoXSOctets(reinterpret_cast<const unsigned char*>("ABC")));
    octets->SetOctets(QoXSOctets(1, 'A'), true);
    // Setting the octets renews the text: the single byte A encodes to "QQ==", with padding.
    EXPECT_TRUE(octets->CachedValueText().EqualsText(u"QQ=="));
}

TEST(QoXSDatatypeValueTest, CalendarRules)
{
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    // Year 0 has a leap February in the day count, although IsValidDate below refuses it as a
    // date.
    EXPECT_EQ(DaysInMonth(0, 2), 29);
    EXPECT_EQ(DaysInMonth(-1, 2), 28);
    // Months out of range carry into the neighbouring year: month 14 of 2001 is February 2002 with
    // 28 days, and month 0 is December 2000 with 31.
    EXPECT_EQ(DaysInMonth(2001, 14), 28);
    EXPECT_EQ(DaysInMonth(2001, 0), 31);
    EXPECT_FALSE(IsValidDate(0, 1, 1));
    // Hour 24 is allowed for the exact end of the day alone, so half a second more is refused.
    // Seconds may go beyond 60, but must stay below 61.
    EXPECT_TRUE(IsValidTimeOfDay(24, 0, 0.0));
    EXPECT_FALSE(IsValidTimeOfDay(24, 0, 0.5));
    EXPECT_FALSE(IsValidTimeOfDay(23, 59, 61.0));
    EXPECT_TRUE(IsValidTimeOfDay(23, 59, 60.9));

    size_t position = 0, count = 0;
    double seconds = 0;
    ASSERT_TRUE(ScanSecondsField(u"05.5Z", position, seconds, count));
    EXPECT_EQ(seconds, 5.5);
    // Four characters are read and the Z is left for the zone reader.
    EXPECT_EQ(count, 4u);
    position = 0;
    EXPECT_FALSE(ScanSecondsField(u"5.5E1", position, seconds, count));
    // On failure the position shows the offending character, here the E at index 3.
    EXPECT_EQ(position, 3u);
    position = 0;
    // A point without digits after it is accepted and counted.
    ASSERT_TRUE(ScanSecondsField(u"12.", position, seconds, count));
    EXPECT_EQ(count, 3u);

    const struct
    {
        const char16_t* text;
        // Zone shifts reach 14:00 at most and need two digits for the hours, a sign in front and
        // nothing behind.
        bool ok;
    } zones[] = {{u"+14:00", true}, {u"+14:01", false},  {u"+15:00", false}, {u"+05:60", false},
                 {u"+5:00", false}, {u"+05:00Z", false}, {u"05:00", false},  {u"-00:00", true}};
    for (const auto& z : zones)
    {
        QoXSDurationFields shift;
        position = 0;
        EXPECT_EQ(ParseTimeZoneSuffix(z.text, position, shift), z.ok) << Narrow(z.text);
    }
    QoXSDurationFields shift;
    position = 0;
    ASSERT_TRUE(ParseTimeZoneSuffix(u"+05:30", position, shift));
    // The shift is what must be added to reach UTC, so a zone ahead of it, +05:30, yields a
    // negative duration.
    EXPECT_TRUE(shift.negative);
    EXPECT_EQ(shift.hours, 5u);
    EXPECT_EQ(shift.minutes, 30u);
}

// Builds a date and time from plain numbers without checking them, so tests can also make zero
// months and days. Seconds and zone keep their defaults.
QoXSDateTimeFields Fields(int64_t y, int m, int d, int h = 0, int min = 0)
{
    QoXSDateTimeFields f;
    f.year = y;
    f.month = static_cast<uint8_t>(m);
    f.day = static_cast<uint8_t>(d);
    f.hour = static_cast<uint8_t>(h);
    f.minute = static_cast<uint8_t>(min);
    return f;
}

// Compares year, month, day and hour; minutes, seconds and zone are not looked at.
void ExpectFields(const QoXSDateTimeFields& f, int64_t y, int m, int d, int h)
{
    EXPECT_EQ(f.year, y);
    EXPECT_EQ(f.month, m);
    EXPECT_EQ(f.day, d);
    EXPECT_EQ(f.hour, h);
}

TEST(QoXSDatatypeValueTest, AddingDurations)
{
    QoXSDurationFields minus14;
    minus14.negative = true;
    minus14.hours = 14;
    QoXSDateTimeFields f = Fields(2000, 3, 1, 5);
    AddDurationToDateTime(f, minus14);
    // Fourteen hours before 05:00 on 1 March is 15:00 the day before, which is 29 February in the
    // leap year 2000.
    ExpectFields(f, 2000, 2, 29, 15);

    QoXSDurationFields oneMonth;
    oneMonth.months = 1;
    f = Fields(2000, 1, 31);
    AddDurationToDateTime(f, oneMonth);
    // February has no day 31, so the day is cut to the last one of the target month.
    ExpectFields(f, 2000, 2, 29, 0);

    QoXSDurationFields days400;
    days400.days = 400;
    f = Fields(1696, 9, 1);
    AddDurationToDateTime(f, days400);
    // 365 days lead from 1 September 1696 to 1 September 1697, and the remaining 35 to 6 October.
    ExpectFields(f, 1697, 10, 6, 0);

    QoXSDurationFields oneDay;
    oneDay.days = 1;
    // Zero fields count backwards from the first: month 0 of year 0 is December of year -1, and
    // day 0 is the day before its first. Adding one day therefore gives 1 December, and adding
    // nothing, as below, still normalizes to 30 November.
    f = Fields(0, 0, 0);
    AddDurationToDateTime(f, oneDay);
    ExpectFields(f, -1, 12, 1, 0);
    f = Fields(0, 0, 0);
    AddDurationToDateTime(f, QoXSDurationFields());
    ExpectFields(f, -1, 11, 30, 0);

    // The largest counts are added as the numbers they are, quickly and without overflow.
    QoXSDurationFields huge;
    huge.years = UINT32_MAX;
    huge.days = UINT32_MAX;
    huge.hours = UINT32_MAX;
    f = Fields(2000, 1, 1);
    AddDurationToDateTime(f, huge);
    // The years alone reach beyond 32 bits, so the year field has to be 64 bits wide.
    EXPECT_GT(f.year, int64_t(UINT32_MAX));
    huge.negative = true;
    f = Fields(2000, 1, 1);
    AddDurationToDateTime(f, huge);
    EXPECT_LT(f.year, -int64_t(UINT32_MAX));
}

TEST(QoXSDatatypeValueTest, DateTimeOrderWithAndWithoutZones)
{
    QoXSDateTimeFields local = Fields(2000, 1, 1, 12), zoned = Fields(2000, 1, 1, 12);
    zoned.zone.present = true;
    // Without a zone the local time could lie up to 14 hours to either side, so equal readings
    // cannot be ordered and the answer is 1.
    EXPECT_EQ(CompareDateTimes(local, zoned), 1u);
    local = Fields(2000, 1, 1);
    zoned = Fields(2000, 1, 2);
    zoned.zone.present = true;
    // A full day apart is more than the unknown zone can bridge, so the order is certain: 2 for
    // earlier and, with the arguments swapped, 4 for later.
    EXPECT_EQ(CompareDateTimes(local, zoned), 2u);
    EXPECT_EQ(CompareDateTimes(zoned, local), 4u);
    local = Fields(2000, 1, 1, 14);
    zoned = Fields(2000, 1, 1);
    zoned.zone.present = true;
    EXPECT_EQ(CompareDateTimes(local, zoned), 8u);
    // Year 0 is no valid date, so the comparison answers 1 even though the numbers could be
    // ordered.
    EXPECT_EQ(CompareDateTimes(Fields(0, 1, 1), Fields(2000, 1, 1)), 1u);
}
} // namespace
