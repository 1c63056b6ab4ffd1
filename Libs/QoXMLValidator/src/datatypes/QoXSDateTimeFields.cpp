/*
 * Scans numbers and zone suffixes from UTF-16 text, checks dates and times, adds durations on the
 * Gregorian calendar, orders two values and writes fields back as text. The scanners take an index
 * and, on success, move it past what they read. AddDurationToDateTime also serves comparison: an
 * unzoned value is shifted through it by 14 hours each way before it is set against a zoned one.
 * Comparisons answer 1 for incomparable, 2 for less, 4 for greater and 8 for equal.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDateTimeFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDouble.h"

namespace
{
bool IsDateDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Rounds towards minus infinity, where plain division rounds towards zero: -1 by 12 gives -1, not
// 0. The carries below need this to borrow correctly from the next larger field.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

bool IsLeapYear(int64_t year)
{
    // The remainder of a negative multiple is zero too, so the rule also works for negative years.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days from the given month of a year to the same month of the next year.
int64_t DaysToSameMonthNextYear(int64_t year, int64_t month)
{
    // From January or February the span crosses this year's 29 February, from March on next
    // year's. February 2024 to February 2025 is 366 days, and so is March 2023 to March 2024.
    const bool holdsLeapDay = month <= 2 ? IsLeapYear(year) : IsLeapYear(year + 1);
    return holdsLeapDay ? 366 : 365;
}

void NormaliseMonth(int64_t& year, int64_t& month)
{
    // Month 0 gives a carry of -1 and becomes December of the year before; month 14 gives 1 and
    // becomes February of the next.
    const int64_t carry = FloorDiv(month - 1, 12);
    year += carry;
    month -= 12 * carry;
}

QoXSDurationFields FourteenHours(bool negative)
{
    QoXSDurationFields d;
    d.negative = negative;
    d.hours = 14;
    return d;
}

// Compares from year down to seconds, and the first differing field decides. Zone offsets are not
// looked at, so two zoned values must already be on the same offset.
unsigned CompareSameZoneKind(const QoXSDateTimeFields& a, const QoXSDateTimeFields& b)
{
    if (a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
        a.minute == b.minute && a.seconds == b.seconds)
        return 8;
    const double x[6] = {double(a.year), double(a.month),  double(a.day),
                         double(a.hour), double(a.minute), a.seconds};
    const double y[6] = {double(b.year), double(b.month),  double(b.day),
                         double(b.hour), double(b.minute), b.seconds};
    for (int i = 0; i < 6; ++i)
    {
        if (x[i] == 0 && y[i] == 0)
            continue;
        // A zero in year, month or day on one side only means the two do not hold the same date
        // fields, so no order is given.
        if (i < 3 && (x[i] == 0 || y[i] == 0))
            return 1;
        if (x[i] < y[i])
            return 2;
        if (x[i] > y[i])
            return 4;
    }
    return 1;
}

// Compares a zoned value with an unzoned one read at its latest and at its earliest instant.
unsigned CompareZonedWithLocal(const QoXSDateTimeFields& zoned, QoXSDateTimeFields local)
{
    // latest becomes the local value minus 14 hours and earliest the value plus 14 hours. For a
    // local 12:00 on the 10th the bounds are 22:00 on the 9th and 02:00 on the 11th: a zoned 21:00
    // on the 9th is less, 03:00 on the 11th is greater, and a time between the bounds is
    // incomparable.
    QoXSDateTimeFields latest = local, earliest = local;
    AddDurationToDateTime(latest, FourteenHours(true));
    // Both sides must count as zoned now, or CompareDateTimes would come straight back here.
    latest.zone.present = true;
    unsigned r = CompareDateTimes(zoned, latest);
    if (r == 8 || r == 2)
        return r;
    AddDurationToDateTime(earliest, FourteenHours(false));
    earliest.zone.present = true;
    r = CompareDateTimes(zoned, earliest);
    // Below the upper bound but not below the lower one: the order depends on the unknown zone.
    return r == 2 ? 1 : r;
}

unsigned Reverse(unsigned r)
{
    return r == 2 ? 4 : r == 4 ? 2 : r;
}
} // namespace

const QoXSTimeZone& NoTimeZone()
{
    static const QoXSTimeZone none;
    return none;
}

// count includes leading zeros, so "007" gives value 7 and count 3, and callers can insist on a
// width. On failure position, value and count stay as they were.
bool ScanDigitsField(const char16_t* text, size_t& position, uint32_t& value, size_t& count)
{
    if (!IsDateDigit(text[position]))
        return false;
    uint64_t v = 0;
    size_t i = position;
    for (; IsDateDigit(text[i]); ++i)
    {
        v = v * 10 + (text[i] - u'0');
        // Checked at each digit, so v stays far below the 64-bit limit however long the run is.
        if (v > UINT32_MAX)
            return false;
    }
    value = static_cast<uint32_t>(v);
    count = i - position;
    position = i;
    return true;
}

bool ScanSignedDigitsField(const char16_t* text, size_t& position, int32_t& value, size_t& count)
{
    size_t i = position;
    const bool negative = text[i] == u'-';
    if (negative)
        ++i;
    if (!IsDateDigit(text[i]))
        return false;
    int64_t v = 0;
    for (; IsDateDigit(text[i]); ++i)
    {
        v = v * 10 + (text[i] - u'0');
        // The negative side reaches one further, so -2147483648 is accepted and 2147483648 is not.
        if (v > int64_t(INT32_MAX) + (negative ? 1 : 0))
            return false;
    }
    value = static_cast<int32_t>(negative ? -v : v);
    // The sign is counted: "-0044" gives -44 with count 5, which is the count CheckYearDigits
    // expects.
    count = i - position;
    position = i;
    return true;
}

bool ScanSecondsField(const char16_t* text, size_t& position, double& seconds, size_t& count)
{
    if (!IsDateDigit(text[position]))
        return false;
    // The whole rest of the text is searched, not just the number, and position is left on the
    // offending letter.
    for (size_t k = position; text[k]; ++k)
        if (text[k] == u'd' || text[k] == u'D' || text[k] == u'e' || text[k] == u'E')
        {
            position = k;
            return false;
        }
    size_t i = position;
    while (IsDateDigit(text[i]))
        ++i;
    if (text[i] == u'.')
        for (++i; IsDateDigit(text[i]); ++i)
        {
        }
    // The range holds only ASCII digits and perhaps a point, so narrowing to char loses nothing.
    const std::string ascii(text + position, text + i);
    const double v = QoXSStrtod(ascii.c_str(), nullptr);
    if (!std::isfinite(v))
        return false;
    seconds = v;
    count = i - position;
    position = i;
    return true;
}

bool ParseTimeZoneSuffix(const char16_t* text, size_t& position, QoXSDurationFields& shift)
{
    // No suffix is a success that leaves shift untouched, so the caller must have set it
    // beforehand.
    if (text[position] == 0)
        return true;
    // A 'Z' is not taken here and fails like other characters, with position unmoved.
    if (text[position] != u'+' && text[position] != u'-')
        return false;
    const bool west = text[position] == u'-';
    size_t i = position + 1;
    uint32_t hours = 0, minutes = 0;
    size_t count = 0;
    if (!ScanDigitsField(text, i, hours, count) || count != 2 || text[i] != u':')
    {
        position = i;
        return false;
    }
    ++i;
    if (!ScanDigitsField(text, i, minutes, count) || count != 2 || text[i] != 0)
    {
        position = i;
        return false;
    }
    if (hours > 14 || minutes > 59 || (hours == 14 && minutes != 0))
    {
        position = i;
        return false;
    }
    shift = QoXSDurationFields();
    // The shift is what must be added to reach UTC, so its sign is the opposite of the written
    // one: 12:00+02:00 needs minus 2 hours and becomes 10:00.
    shift.negative = !west;
    shift.hours = hours;
    shift.minutes = minutes;
    position = i;
    return true;
}

// Four digits are the least, and a longer year may not start with zero: "0044" and "12004" pass,
// "02004" does not. With a minus sign each count is one higher, and the first digit is text[1].
bool CheckYearDigits(int64_t year, const char16_t* text, size_t count)
{
    if (year >= 0 && text[0] != u'-')
        return count >= 4 && (count == 4 || text[0] != u'0');
    return count >= 5 && (count == 5 || text[1] != u'0');
}

int DaysInMonth(int64_t year, int64_t month)
{
    NormaliseMonth(year, month);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year))
        return 29;
    return days[month - 1];
}

bool IsValidDate(int64_t year, int64_t month, int64_t day)
{
    // The month range is tested before DaysInMonth, which would wrap month 13 into January instead
    // of refusing it.
    return month >= 1 && month <= 12 && year != 0 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTimeOfDay(int64_t hour, int64_t minute, double seconds)
{
    // Written as a negated range so that NaN fails too. Seconds from 60 to below 61 leave room for
    // a leap second.
    if (hour > 24 || minute > 59 || !(seconds >= 0 && seconds < 61))
        return false;
    // Hour 24 stands only for 24:00:00 exactly.
    return hour < 24 || (minute == 0 && seconds == 0);
}

// Years and months are applied first, then the day is cut to the length of the month reached, and
// last come the days and the carry from the time. So 31 January 2023 plus one month is 28
// February. The zone is left alone.
void AddDurationToDateTime(QoXSDateTimeFields& f, const QoXSDurationFields& d)
{
    const int64_t sign = d.negative ? -1 : 1;
    int64_t year = f.year + sign * int64_t(d.years);
    int64_t month = int64_t(f.month) + sign * int64_t(d.months);
    int64_t hour = int64_t(f.hour) + sign * int64_t(d.hours);
    int64_t minute = int64_t(f.minute) + sign * int64_t(d.minutes);
    double seconds = f.seconds + double(sign) * d.seconds;
    const int64_t dayCount = sign * int64_t(d.days);

    NormaliseMonth(year, month);
    // Absurdly large second counts are carried only as far as 64-bit minutes reach.
    const double secondCarry = std::clamp(std::floor(seconds / 60), -4.0e15, 4.0e15);
    minute += static_cast<int64_t>(secondCarry);
    seconds -= 60 * secondCarry;
    // Negative minutes borrow an hour: -5 gives a carry of -1 and leaves 55.
    int64_t carry = FloorDiv(minute, 60);
    hour += carry;
    minute -= 60 * carry;
    const int64_t dayCarry = FloorDiv(hour, 24);
    hour -= 24 * dayCarry;

    int64_t days = dayCount + std::min<int64_t>(f.day, DaysInMonth(year, month)) + dayCarry;
    // 400 Gregorian years are exactly 146097 days, so whole cycles leave month and day as they
    // are. Taking them out at once keeps the yearly loops below to about 400 rounds.
    const int64_t cycles = days / 146097;
    year += 400 * cycles;
    days -= 146097 * cycles;
    while (days > 366)
    {
        days -= DaysToSameMonthNextYear(year, month);
        ++year;
    }
    while (days < -366)
    {
        --year;
        days += DaysToSameMonthNextYear(year, month);
    }
    // days now counts from the first of the month and is walked in month by month: day 0 of March
    // 2024 becomes 29 February, day 32 of January becomes 1 February.
    for (;;)
    {
        if (days < 1)
        {
            --month;
            NormaliseMonth(year, month);
            days += DaysInMonth(year, month);
        }
        else if (days > DaysInMonth(year, month))
        {
            days -= DaysInMonth(year, month);
            ++month;
            NormaliseMonth(year, month);
        }
        else
            break;
    }
    f.year = year;
    // The steps above bring month, day, hour and minute into their calendar ranges, so the
    // narrowing keeps their values.
    f.month = static_cast<uint8_t>(month);
    f.day = static_cast<uint8_t>(days);
    f.hour = static_cast<uint8_t>(hour);
    f.minute = static_cast<uint8_t>(minute);
    f.seconds = seconds;
}

unsigned CompareDateTimes(const QoXSDateTimeFields& a, const QoXSDateTimeFields& b)
{
    if (a.zone.present == b.zone.present)
        return CompareSameZoneKind(a, b);
    if (a.zone.present)
        return CompareZonedWithLocal(a, b);
    // The helper wants the zoned value first, so the arguments are swapped and less and greater
    // are swapped back.
    return Reverse(CompareZonedWithLocal(b, a));
}

namespace QoXSDateTimeText
{
void AppendYear(std::string& out, int64_t year)
{
    if (year < 0)
        out += '-';
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart. The sign
    // is already out, so -44 is written as "-0044".
    const uint64_t magnitude = year < 0 ? 0 - static_cast<uint64_t>(year) : static_cast<uint64_t>(year);
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    for (ptrdiff_t n = r.ptr - buffer; n < 4; ++n)
        out += '0';
    out.append(buffer, r.ptr);
}

void AppendTwoDigits(std::string& out, unsigned value)
{
    out += char('0' + value / 10 % 10);
    out += char('0' + value % 10);
}

void AppendZoneAsWritten(std::string& out, const QoXSTimeZone& zone)
{
    if (!zone.present)
        return;
    if (zone.hours == 0 && zone.minutes == 0)
    {
        out += 'Z';
        return;
    }
    out += zone.negative ? '-' : '+';
    AppendTwoDigits(out, zone.hours);
    out += ':';
    AppendTwoDigits(out, zone.minutes);
}

void AppendZoneFolded(std::string& out, const QoXSTimeZone& zone)
{
    QoXSTimeZone z = zone;
    // Offsets are folded into -11:59 to +12:00 by moving them a whole day: +13:00 becomes -11:00,
    // +12:30 becomes -11:30 and -12:00 becomes +12:00. The date is not adjusted here.
    const bool beyond = z.negative ? z.hours >= 12 : (z.hours > 12 || (z.hours == 12 && z.minutes > 0));
    if (z.present && beyond)
    {
        if (z.minutes == 0)
            z.hours = static_cast<uint8_t>(24 - z.hours);
        else
        {
            z.hours = static_cast<uint8_t>(23 - z.hours);
            z.minutes = static_cast<uint8_t>(60 - z.minutes);
        }
        z.negative = !z.negative;
    }
    AppendZoneAsWritten(out, z);
}

// Rounds by printing and reading back. With sixDecimals 12.3456789 gives 12.345679; otherwise six
// significant digits are kept, giving 12.3457.
double RoundSeconds(double seconds, bool sixDecimals)
{
    char buffer[64];
    // One byte is held back because to_chars writes no terminator and QoXSStrtod needs one.
    const auto r =
        sixDecimals
            ? std::to_chars(buffer, buffer + sizeof buffer - 1, seconds, std::chars_format::fixed, 6)
            : std::to_chars(buffer, buffer + sizeof buffer - 1, seconds, std::chars_format::scientific, 5);
    *r.ptr = 0;
    return QoXSStrtod(buffer, nullptr);
}

// The value 5 is written "5", with minimumFraction "5.0", and with twoDigits as well "05.0".
void AppendSeconds(std::string& out, double rounded, bool minimumFraction, bool twoDigits)
{
    if (twoDigits && rounded < 10)
        out += '0';
    // Fixed notation never uses an exponent, so the largest double takes 309 digits; the buffer is
    // sized for that.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
    std::string text(buffer, r.ptr);
    const size_t point = text.find('.');
    if (point == std::string::npos)
    {
        if (minimumFraction)
            text += ".0";
    }
    else
    {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
        {
            if (minimumFraction)
                text += '0';
            else
                text.pop_back();
        }
    }
    out += text;
}
} // namespace QoXSDateTimeText
