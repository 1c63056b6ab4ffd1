/*
 * Checks dates, times and their combination over a calendar that is Julian up to 4 October 1582,
 * Gregorian from 15 October 1582, and has no year 0. Day numbers are compared with fixed
 * landmarks, an independent Julian day computation and Python, and must convert back to the same
 * date. The time tests cover the day carry from adding hours or minutes, which the parsing tests
 * then need to move the date when a zone offset crosses midnight. Comparison works on parsed
 * values, already converted to UTC.
 */
#include "Libs/qocore/QoDateTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "tests/support/MissingPrerequisite.h"

namespace
{
std::string Text(const QoDate& d)
{
    QoString s;
    d.ToString(s);
    return s.ToUTF8String();
}

std::string Text(const QoTime& t)
{
    QoString s;
    t.ToString(s);
    return s.ToUTF8String();
}

std::string Text(const QoDateTime& v)
{
    QoString s;
    v.ToString(s);
    return s.ToUTF8String();
}

// Parse takes the address of a position; here that is the parameter, a local copy, so no caller's
// pointer is involved.
QoDateTime Parsed(const char16_t* text)
{
    QoDateTime v;
    v.Parse(&text);
    return v;
}

// Chronological Julian day number, computed from the textbook formulas; astronomical year
// numbering (the year before 1 is 0).
long long JulianDayNumber(int year, int month, int day, bool gregorian)
{
    // Closes the gap at year 0 so that the arithmetic is continuous: -1 becomes 0 and -5 becomes
    // -4.
    const long long astro = year < 0 ? year + 1 : year;
    // 1 for January and February, otherwise 0. These months are counted with the previous year,
    // which puts the leap day at the end of the counted year.
    const long long a = (14 - month) / 12;
    const long long y = astro + 4800 - a;
    const long long m = month + 12 * a - 3;
    // With March as month 0, (153 * m + 2) / 5 gives the days before the month: 31 for April, 61
    // for May. For 1 January 1 in the Julian calendar, y is 4800 and m is 10, so the sum is 1 +
    // 306 + 1752000, and with + 1200 - 32083 it comes to 1721424.
    long long jdn = day + (153 * m + 2) / 5 + 365 * y;
    // y stays positive for every year tested, so truncating division is floor division.
    if (gregorian)
        jdn += y / 4 - y / 100 + y / 400 - 32045;
    else
        jdn += y / 4 - 32083;
    return jdn;
}

// The first Gregorian day is 15 October 1582; anything earlier is counted by the Julian rule.
bool IsGregorian(int year, int month, int day)
{
    return year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15)));
}

// Day number of a date by way of the Julian day number: 1 January 1 (Julian) is JDN 1721424.
long long ModelDayNumber(int year, int month, int day)
{
    return JulianDayNumber(year, month, day, IsGregorian(year, month, day)) - 1721424;
}

bool SameDate(const QoDate& d, int year, int month, int day)
{
    return d.year == year && d.month == month && d.day == day;
}
} // namespace

TEST(QoDateTest, LeapYears)
{
    // 1500 is a leap year by the Julian rule, 1700 is not by the Gregorian one. As year 0 does not
    // exist, the leap years before 1 are -1, -5 and so on, which makes -4 a common year and 0 none
    // at all.
    struct Case
    {
        int year;
        bool leap;
    } cases[] = {
        {1900, false}, {2000, true},  {2024, true}, {2023, false}, {1700, false}, {1600, true},
        {1500, true},  {1582, false}, {1584, true}, {1583, false}, {4, true},     {1, false},
        {-1, true},    {0, false},    {-5, true},   {-4, false},   {-2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoDate(c.year, 1, 1).IsLeapYear(), c.leap) << c.year;
}

TEST(QoDateTest, Validity)
{
    // 5 to 14 October do not exist in 1582 but do in 1583. 29 February follows the calendar in
    // force, so it is valid in 1500 and not in 1900.
    struct Case
    {
        int year, month, day;
        bool valid;
    } cases[] = {
        {1582, 10, 4, true},   {1582, 10, 15, true}, {1582, 10, 5, false}, {1582, 10, 10, false},
        {1582, 10, 14, false}, {1582, 10, 31, true}, {1583, 10, 10, true}, {2000, 2, 29, true},
        {1900, 2, 29, false},  {1500, 2, 29, true},  {2001, 2, 29, false}, {-1, 2, 29, true},
        {-2, 2, 29, false},    {0, 1, 1, false},     {2012, 13, 1, false}, {2012, 0, 1, false},
        {2012, 1, 0, false},   {2012, 1, 32, false}, {2012, 4, 31, false}, {2012, 12, 31, true},
        {2012, -1, 1, false},  {2012, 6, -3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoDate(c.year, c.month, c.day).IsValid(), c.valid)
            << c.year << '-' << c.month << '-' << c.day;
}

TEST(QoDateTest, DayOfYearAcrossTheReform)
{
    // The ten dropped days are not counted: 4 October 1582 is day 273 + 4 = 277, the 15th is 278,
    // and the year ends with day 355.
    struct Case
    {
        int year, month, day, dayOfYear;
    } cases[] = {
        {2012, 1, 1, 1},     {2012, 3, 1, 61},    {2011, 3, 1, 60},   {2012, 12, 31, 366},
        {1582, 10, 4, 277},  {1582, 10, 15, 278}, {1582, 11, 1, 295}, {1582, 12, 31, 355},
        {1500, 12, 31, 366}, {1900, 12, 31, 365}, {-1, 12, 31, 366},
    };
    for (const Case& c : cases)
    {
        const QoDate d(c.year, c.month, c.day);
        EXPECT_EQ(d.GetDayOfYear(), c.dayOfYear) << Text(d);
        // Month and day start as 0, so SetDayOfYear has to derive both from the year and the day
        // count.
        QoDate back(c.year, 0, 0);
        back.SetDayOfYear(c.dayOfYear);
        EXPECT_TRUE(SameDate(back, c.year, c.month, c.day)) << Text(back);
    }
}

TEST(QoDateTest, DayNumberLandmarks)
{
    // Day 0 is 1 January 1, and the day before it is 31 December -1. Year -1 has 366 days and -4
    // to -2 have 365 each, so 1 January -4 is -(366 + 3 * 365) = -1461. Across the reform the
    // numbers go on without a gap, from 577736 to 577737.
    struct Case
    {
        int year, month, day;
        long long number;
    } cases[] = {
        {1, 1, 1, 0},           {-1, 12, 31, -1},       {-1, 1, 1, -366},       {-4, 1, 1, -1461},
        {1582, 10, 4, 577736},  {1582, 10, 15, 577737}, {1582, 12, 31, 577814}, {1583, 1, 1, 577815},
        {1600, 12, 31, 584389}, {2000, 3, 1, 730181},
    };
    for (const Case& c : cases)
    {
        const QoDate d(c.year, c.month, c.day);
        EXPECT_EQ(d.ToDayNumber(), c.number) << Text(d);
        QoDate back;
        back.FromDayNumber(c.number);
        EXPECT_TRUE(SameDate(back, c.year, c.month, c.day)) << c.number << " gave " << Text(back);
    }
}

// Every day number over a wide range, negative years and the 1582 gap included, gives a valid
// date that maps back to it, agrees with the Julian day number, and follows the previous day.
TEST(QoDateTest, DayNumbersRoundTripAndStayContiguous)
{
    QoDate previous;
    // One day before the loop starts, so that the first pass also has a predecessor to compare
    // with.
    previous.FromDayNumber(-1100001);
    for (long long n = -1100000; n <= 3700000; ++n)
    {
        QoDate d;
        d.FromDayNumber(n);
        ASSERT_TRUE(d.IsValid()) << n << " gave " << Text(d);
        ASSERT_EQ(d.ToDayNumber(), n) << Text(d);
        ASSERT_EQ(ModelDayNumber(d.year, d.month, d.day), n) << Text(d);

        QoDate expected = previous;
        // The sum is an int and is narrowed back to the small type of the field; 32 at the most,
        // it fits.
        expected.day = static_cast<int8_t>(expected.day + 1);
        // The successor of 4 October is the 15th. Without this, the 5th would be found invalid and
        // the expected date would move to 1 November.
        if (previous.year == 1582 && previous.month == 10 && previous.day == 4)
            expected.day = 15;
        // The end of a month is found by asking IsValid, so month lengths and leap days need no
        // second table here.
        if (!expected.IsValid())
        {
            expected.day = 1;
            expected.month = static_cast<int8_t>(expected.month + 1);
            if (expected.month > 12)
            {
                expected.month = 1;
                // 31 December -1 is followed by 1 January 1, as there is no year 0.
                expected.year = previous.year == -1 ? 1 : previous.year + 1;
            }
        }
        ASSERT_TRUE(SameDate(d, expected.year, expected.month, expected.day))
            << n << " gave " << Text(d) << " after " << Text(previous);
        previous = d;
    }
}

// Gregorian day numbers against Python's proleptic ordinals (1 = 0001-01-01), which count one
// less than ours from 1583 on.
TEST(QoDateTest, GregorianDayNumbersMatchPython)
{
    const char* python = "/usr/bin/python3";
    struct stat st;
    // Checked beforehand because popen starts a shell and can succeed even when the command itself
    // does not exist.
    if (stat(python, &st) != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << python
                                   << " is not installed: Gregorian day numbers not compared with Python";

    // A fixed seed makes each run test the same days. The listed years include centuries with a
    // leap day, such as 1600 and 2000, and without one, such as 1700 and 1900. The text is passed
    // in single quotes, so it must not contain any itself.
    const char* script =
        "import calendar, datetime, random\n"
        "rng = random.Random(1582)\n"
        "days = [datetime.date(1583, 1, 1), datetime.date(9999, 12, 31)]\n"
        "lo, hi = datetime.date(1583, 1, 1).toordinal(), datetime.date(9999, 12, 31).toordinal()\n"
        "days += [datetime.date.fromordinal(rng.randint(lo, hi)) for _ in range(4000)]\n"
        "for y in (1600, 1700, 1800, 1900, 2000, 2001, 2004, 2100, 2400, 9996):\n"
        "    for m in range(1, 13):\n"
        "        days.append(datetime.date(y, m, 1))\n"
        "        days.append(datetime.date(y, m, calendar.monthrange(y, m)[1]))\n"
        "for d in days:\n"
        "    print(d.year, d.month, d.day, d.toordinal())\n";
    const std::string command = std::string(python) + " -c '" + script + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int year, month, day;
    long long ordinal;
    int count = 0;
    // Ends at the end of the output or at the first line without four numbers; the count after the
    // loop tells a short run from a full one.
    while (fscanf(pipe, "%d %d %d %lld", &year, &month, &day, &ordinal) == 4)
    {
        ++count;
        const QoDate d(year, month, day);
        ASSERT_TRUE(d.IsValid()) << Text(d);
        // Ordinal 1 is 1 January 1 in the Gregorian calendar extended backwards, with Julian day
        // number 1721426. Day 0 here is 1721424, so that day would be 2, one more than the
        // ordinal.
        ASSERT_EQ(d.ToDayNumber(), ordinal + 1) << Text(d);
        QoDate back;
        back.FromDayNumber(ordinal + 1);
        ASSERT_TRUE(SameDate(back, year, month, day)) << ordinal << " gave " << Text(back);
    }
    // Waits for the script and gives its exit status, so an error in Python fails the test.
    ASSERT_EQ(pclose(pipe), 0);
    // Both ends of the range, 4000 random days, and the first and last day of 12 months in ten
    // years: 4242 lines.
    EXPECT_EQ(count, 2 + 4000 + 10 * 12 * 2);
}

TEST(QoDateTest, TextForms)
{
    // The year is padded to four digits after any minus sign, and longer years are not cut.
    // Writing the text does not require a valid date, as the row of zeros shows.
    struct Case
    {
        int year, month, day;
        const char* text;
    } cases[] = {
        {2012, 5, 7, "2012-05-07"}, {5, 1, 2, "0005-01-02"},      {-5, 12, 31, "-0005-12-31"},
        {0, 0, 0, "0000-00-00"},    {12345, 1, 1, "12345-01-01"}, {-12345, 1, 1, "-12345-01-01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(QoDate(c.year, c.month, c.day)), c.text);
    EXPECT_EQ(Text(QoTime(7, 5, 3)), "07:05:03");
    EXPECT_EQ(Text(QoTime(23, 59, 59)), "23:59:59");
    EXPECT_EQ(Text(QoDateTime(QoDate(2012, 5, 7), QoTime(13, 45, 0))), "2012-05-07T13:45:00");
}

TEST(QoTimeTest, AddHoursAndMinutesCarryWholeDays)
{
    // The time stays within the day and whole days go to the carry, rounded down: -25 hours from
    // 00:00 is -2 days plus 23 hours, and -1441 minutes is -2 days plus 1439 minutes, or 23:59.
    struct Case
    {
        int hour, minute, hours, minutes;
        int wantHour, wantMinute, wantCarry;
    } cases[] = {
        {0, 0, -1, 0, 23, 0, -1},     {0, 0, -24, 0, 0, 0, -1},       {0, 0, -25, 0, 23, 0, -2},
        {23, 0, 1, 0, 0, 0, 1},       {10, 0, 50, 0, 12, 0, 2},       {5, 0, 0, 0, 5, 0, 0},
        {10, 30, 0, 45, 11, 15, 0},   {23, 59, 0, 1, 0, 0, 1},        {0, 0, 0, -1, 23, 59, -1},
        {0, 0, 0, -1441, 23, 59, -2}, {12, 0, 0, 1440 * 3, 12, 0, 3}, {0, 30, 0, -30, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        QoTime t(c.hour, c.minute, 7);
        // Neither 0 nor an expected result, so a call that fails to store a carry of 0 is noticed.
        int carry = 99;
        // Each row uses either hours or minutes; a row with both at 0 goes through AddHours.
        QoTime& result = c.minutes ? t.AddMinutes(c.minutes, &carry) : t.AddHours(c.hours, &carry);
        // Returning the object itself is what lets calls be chained, as at the end of this test.
        EXPECT_EQ(&result, &t);
        EXPECT_EQ(t.hour, c.wantHour) << c.hour << ':' << c.minute << " + " << c.hours << "h" << c.minutes;
        EXPECT_EQ(t.minute, c.wantMinute) << c.hour << ':' << c.minute << " + " << c.minutes;
        EXPECT_EQ(t.second, 7);
        EXPECT_EQ(carry, c.wantCarry) << c.hour << ':' << c.minute << " + " << c.hours << "h" << c.minutes;
    }
    QoTime t(22, 0, 0);
    // A null carry pointer is accepted and the days are dropped: 22:00 plus 5 hours is 03:00, and
    // 61 minutes less is 01:59.
    t.AddHours(5, nullptr).AddMinutes(-61, nullptr);
    EXPECT_EQ(Text(t), "01:59:00");
}

TEST(QoTimeTest, ApplyTimeZoneShiftsWithinTheDayAndAdvances)
{
    // The offset is subtracted to get UTC, so 01:10 at +02:00 is 23:10; a bare time has no date to
    // carry the day change into. Minutes may be missing, as in +3, and text that is no zone leaves
    // both the time and the position as they were.
    struct Case
    {
        const char16_t* zone;
        int hour, minute;
        const char* want;
        size_t consumed;
    } cases[] = {
        {u"+02:00", 1, 10, "23:10:00", 6},
        {u"-05:30", 20, 45, "02:15:00", 6},
        {u"Z", 1, 10, "01:10:00", 1},
        {u"x", 1, 10, "01:10:00", 0},
        {u"", 1, 10, "01:10:00", 0},
        {u"+3", 1, 10, "22:10:00", 2},
        {u"-00:30 rest", 23, 40, "00:10:00", 6},
    };
    for (const Case& c : cases)
    {
        QoTime t(c.hour, c.minute, 0);
        const char16_t* p = c.zone;
        t.ApplyTimeZone(&p);
        EXPECT_EQ(Text(t), c.want);
        EXPECT_EQ(static_cast<size_t>(p - c.zone), c.consumed);
    }
}

// A date has no time to shift, so the zone is read past without moving the day. The six characters
// of +05:00 are consumed and xyz remains.
TEST(QoDateTest, ApplyTimeZoneOnlyReadsTheSuffix)
{
    const char16_t* zone = u"+05:00xyz";
    const char16_t* p = zone;
    QoDate d(2012, 5, 7);
    d.ApplyTimeZone(&p);
    EXPECT_EQ(p, zone + 6);
    EXPECT_EQ(Text(d), "2012-05-07");
}

TEST(QoDateTimeTest, ParseConvertsToUtc)
{
    // The carry has to follow the calendar: 23:00 on 4 October 1582 at -02:00 is 01:00 on the
    // 15th, and an offset of -48:00 moves the date by two days. Fractions of a second are dropped.
    // An hour of 24 or a minute or second of 60 is stored as read, but the value is not valid.
    struct Case
    {
        const char16_t* text;
        const char* want;
        bool valid;
    } cases[] = {
        {u"2012-05-07T23:30:00-01:00", "2012-05-08T00:30:00", true},
        {u"2012-05-07T00:10:00+00:30", "2012-05-06T23:40:00", true},
        {u"2012-05-07T10:00:00Z", "2012-05-07T10:00:00", true},
        {u"2012-05-07T13:45:00.125+02:00", "2012-05-07T11:45:00", true},
        {u"2012-05-07T13:45:00", "2012-05-07T13:45:00", true},
        {u"2012-05-07T", "2012-05-07T00:00:00", true},
        {u"2012-12-31T23:00:00-01:30", "2013-01-01T00:30:00", true},
        {u"2013-01-01T00:30:00+01:30", "2012-12-31T23:00:00", true},
        {u"2000-02-28T23:59:00-00:01", "2000-02-29T00:00:00", true},
        {u"1900-02-28T23:00:00-01:00", "1900-03-01T00:00:00", true},
        {u"1582-10-04T23:00:00-02:00", "1582-10-15T01:00:00", true},
        {u"1582-10-15T01:00:00+02:00", "1582-10-04T23:00:00", true},
        {u"-0001-12-31T23:00:00-01:00", "0001-01-01T00:00:00", true},
        {u"0001-01-01T00:00:00+00:01", "-0001-12-31T23:59:00", true},
        {u"2012-05-07T10:00:00+14:00", "2012-05-06T20:00:00", true},
        {u"2012-05-07T10:00:00-48:00", "2012-05-09T10:00:00", true},
        {u"2012-13-40", "2012-13-40T11:22:33", false},
        {u"", "0000-00-00T11:22:33", false},
        {u"2012-05-07T24:00:00", "2012-05-07T24:00:00", false},
        {u"2012-05-07T12:60:00", "2012-05-07T12:60:00", false},
        {u"2012-05-07T12:00:60", "2012-05-07T12:00:60", false},
        // Only the low 8 bits of a month are kept: 261 is read as 5.
        {u"2012-261-07", "2012-05-07T11:22:33", true},
    };
    for (const Case& c : cases)
    {
        // Starting from other values shows what Parse writes. Text without a T keeps the time
        // 11:22:33, while a T with nothing after it sets the time to 00:00:00. The date is
        // replaced in each case, by zeros for empty text.
        QoDateTime v(QoDate(1999, 9, 9), QoTime(11, 22, 33));
        const char16_t* p = c.text;
        v.Parse(&p);
        EXPECT_EQ(p, c.text) << "the caller's position must not move";
        EXPECT_EQ(Text(v), c.want) << Text(v);
        EXPECT_EQ(v.IsValid(), c.valid) << Text(v);
    }
}

// A value without a valid date keeps it when a zone carries the time past midnight: moving it by
// its day number would turn it into some valid date.
TEST(QoDateTimeTest, ZoneCarryLeavesAnInvalidDateAlone)
{
    // The time still wraps, from 23:00 to 01:00, although the date stays as it was read.
    EXPECT_EQ(Text(Parsed(u"2012-13-40T23:00:00-02:00")), "2012-13-40T01:00:00");
    const QoDateTime timeOnly = Parsed(u"T23:30:00-01:00");
    EXPECT_EQ(Text(timeOnly), "0000-00-00T00:30:00");
    EXPECT_FALSE(timeOnly.IsValid());
    // Month and day are each in the usual range, but 30 February is no date, so the day is not
    // carried here either.
    EXPECT_EQ(Text(Parsed(u"2012-02-30T23:00:00-01:00")), "2012-02-30T00:00:00");
}

TEST(QoDateTimeTest, Comparison)
{
    // Zones are applied before comparing: 10:00 at +02:00 is 08:00 UTC and so comes before 09:00.
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        int order; // -1: a < b, 0: equal, 1: a > b
    } cases[] = {
        {u"2012-05-07T10:00:00", u"2012-05-07T10:00:00", 0},
        {u"2011-12-31T23:59:59", u"2012-01-01T00:00:00", -1},
        {u"2012-05-07T10:00:01", u"2012-05-07T10:00:00", 1},
        {u"2012-05-07T09:59:59", u"2012-05-07T10:00:00", -1},
        {u"2012-05-08T00:00:00", u"2012-05-07T23:59:59", 1},
        {u"2012-06-01T00:00:00", u"2012-05-31T23:59:59", 1},
        {u"-0005-01-01T00:00:00", u"0005-01-01T00:00:00", -1},
        {u"2012-05-07T10:00:00+02:00", u"2012-05-07T09:00:00", -1},
        {u"2012-05-07T10:01:00", u"2012-05-07T10:00:59", 1},
    };
    for (const Case& c : cases)
    {
        const QoDateTime a = Parsed(c.a);
        const QoDateTime b = Parsed(c.b);
        // Equal values have order 0, so this check and the next require both operators to be false
        // for them.
        EXPECT_EQ(a < b, c.order < 0) << Text(a) << " < " << Text(b);
        EXPECT_EQ(a > b, c.order > 0) << Text(a) << " > " << Text(b);
        // Swapping the operands must agree with a > b, which ties the two operators together.
        EXPECT_EQ(b<a, c.order> 0) << Text(b) << " < " << Text(a);
    }
}
