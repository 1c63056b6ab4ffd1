#include "Libs/qocore/QoDateTime.h"

#include "Libs/qocore/QoString.h"

namespace
{
const int8_t kCommonYear[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int8_t kLeapYear[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// October 1582 lost the days 5 to 14 when the Gregorian calendar began.
const int8_t kYear1582[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 21, 30, 31};

const int kReformYear = 1582;
const long long kLastJulianDay = 577814; // 1582-12-31
const long long kDaysIn4Years = 1461;
const long long kDaysIn100Years = 36524;
const long long kDaysIn400Years = 146097;

const int8_t* MonthLengths(const QoDate& date)
{
    if (date.year == kReformYear)
        return kYear1582;
    return date.IsLeapYear() ? kLeapYear : kCommonYear;
}

bool IsLostReformDay(int year, int month, int day)
{
    return year == kReformYear && month == 10 && day >= 5 && day <= 14;
}

// Reads a zone suffix ("Z", "+hh:mm", "-hh:mm") and returns the hours and minutes that bring the
// value to UTC. False when nothing is to be shifted.
bool ReadZoneShift(const char16_t** position, int& hours, int& minutes)
{
    if (position == nullptr || *position == nullptr)
        return false;
    const char16_t* p = *position;
    if (*p == u'Z')
    {
        *position = p + 1;
        return false;
    }
    if (*p != u'+' && *p != u'-')
        return false;
    const bool east = *p == u'+';
    ++p;
    long long h = QoStringBase::ParseIntAdvance(&p);
    long long m = 0;
    if (*p == u':')
    {
        ++p;
        m = QoStringBase::ParseIntAdvance(&p);
    }
    *position = p;
    // A zone east of UTC is ahead of it: its offset is subtracted.
    hours = static_cast<int>(east ? -h : h);
    minutes = static_cast<int>(east ? -m : m);
    return true;
}

// Division rounded toward minus infinity, so that the remainder a - d * result lies in 0 .. d - 1.
long long FloorDiv(long long a, long long d)
{
    return a >= 0 ? a / d : (a + 1) / d - 1;
}

void ShiftDays(QoDate& date, int days)
{
    // An invalid date (for instance one never given) has no day to move from: moving it would
    // turn it into some valid date.
    if (days != 0 && date.IsValid())
        date.FromDayNumber(date.ToDayNumber() + days);
}
} // namespace

// --- QoDate ---

bool QoDate::IsLeapYear() const
{
    if (year > kReformYear)
        return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // Julian rule; there is no year 0, so -1 counts as the year 0 of the cycle.
    const int y = year <= 0 ? year + 1 : year;
    return y % 4 == 0;
}

bool QoDate::IsDayValid() const
{
    if (month < 1 || month > 12)
        return false;
    const int8_t* lengths = IsLeapYear() ? kLeapYear : kCommonYear;
    return day >= 1 && day <= lengths[month - 1] && !IsLostReformDay(year, month, day);
}

bool QoDate::IsValid() const
{
    return year != 0 && month >= 1 && month <= 12 && IsDayValid();
}

int QoDate::GetDayOfYear() const
{
    const int8_t* lengths = MonthLengths(*this);
    // Months outside 1..12 (an unvalidated date) only count the months that exist.
    const int before = month < 1 ? 0 : (month > 12 ? 12 : month - 1);
    int n = day;
    for (int i = 0; i < before; ++i)
        n += lengths[i];
    if (year == kReformYear && month == 10 && day >= 15)
        n -= 10;
    return n;
}

void QoDate::SetDayOfYear(int n)
{
    const int8_t* lengths = MonthLengths(*this);
    int m = 1;
    while (m <= 12 && n > lengths[m - 1])
    {
        n -= lengths[m - 1];
        ++m;
    }
    if (year == kReformYear && m == 10 && n > 4)
        n += 10;
    month = static_cast<int8_t>(m);
    day = static_cast<int8_t>(n);
}

long long QoDate::ToDayNumber() const
{
    const long long y = year;
    long long n;
    if (y > 0)
    {
        n = 365 * (y - 1) + (y - 1) / 4;
        if (y > kReformYear)
            n += (y - 1) / 400 - (y - 1) / 100 + 2;
    }
    else
        n = 365 * y + (y - 3) / 4;
    return n + GetDayOfYear() - 1;
}

void QoDate::FromDayNumber(long long n)
{
    long long y;
    long long r; // day within a four-year cycle whose fourth year is the leap year
    if (n < 0)
    {
        y = 4 * ((n + 1) / kDaysIn4Years) - 4;
        r = (n + 1) % kDaysIn4Years + kDaysIn4Years - 1;
    }
    else if (n <= kLastJulianDay)
    {
        const long long b = n / kDaysIn4Years;
        y = 4 * b + 1;
        r = n - kDaysIn4Years * b;
    }
    else
    {
        long long m = n - 2;
        y = 400 * (m / kDaysIn400Years) + 1;
        m %= kDaysIn400Years;
        // The last day of a 400-year cycle belongs to its fourth century, which has one day more.
        const long long c = m == kDaysIn400Years - 1 ? 3 : m / kDaysIn100Years;
        y += 100 * c;
        m -= kDaysIn100Years * c;
        const long long b = m / kDaysIn4Years;
        y += 4 * b;
        r = m - kDaysIn4Years * b;
    }
    const long long y4 = r == kDaysIn4Years - 1 ? 3 : r / 365;
    year = static_cast<int32_t>(y + y4);
    SetDayOfYear(static_cast<int>(r - 365 * y4 + 1));
}

void QoDate::ToString(QoString& out) const
{
    // The minus sign of a year before 1 takes one place of the width.
    out.Format(u"%0*d-%02d-%02d", year >= 0 ? 4 : 5, year, month, day);
}

void QoDate::ApplyTimeZone(const char16_t** position)
{
    int hours = 0;
    int minutes = 0;
    ReadZoneShift(position, hours, minutes);
}

// --- QoTime ---

QoTime& QoTime::AddHours(int n, int* dayCarry)
{
    const long long h = static_cast<long long>(hour) + n;
    const long long carry = FloorDiv(h, 24);
    hour = static_cast<int8_t>(h - 24 * carry);
    if (dayCarry)
        *dayCarry = static_cast<int>(carry);
    return *this;
}

QoTime& QoTime::AddMinutes(int n, int* dayCarry)
{
    const long long m = static_cast<long long>(minute) + n;
    const long long carry = FloorDiv(m, 60);
    minute = static_cast<int8_t>(m - 60 * carry);
    return AddHours(static_cast<int>(carry), dayCarry);
}

void QoTime::ToString(QoString& out) const
{
    out.Format(u"%02d:%02d:%02d", hour, minute, second);
}

void QoTime::ApplyTimeZone(const char16_t** position)
{
    int hours = 0;
    int minutes = 0;
    if (!ReadZoneShift(position, hours, minutes))
        return;
    AddHours(hours, nullptr);
    AddMinutes(minutes, nullptr);
}

// --- QoDateTime ---

void QoDateTime::Parse(const char16_t** position)
{
    const char16_t* p = position ? *position : nullptr;
    date.year = 0;
    date.month = 0;
    date.day = 0;
    if (p == nullptr)
        return;
    if (*p)
    {
        date.year = QoStringBase::ParseIntAdvance(&p);
        if (*p == u'-')
        {
            ++p;
            date.month = static_cast<int8_t>(QoStringBase::ParseIntAdvance(&p));
            if (*p == u'-')
            {
                ++p;
                date.day = static_cast<int8_t>(QoStringBase::ParseIntAdvance(&p));
            }
        }
    }
    if (*p == u'T')
    {
        ++p;
        time.hour = 0;
        time.minute = 0;
        time.second = 0;
        if (*p)
        {
            time.hour = static_cast<int8_t>(QoStringBase::ParseIntAdvance(&p));
            if (*p == u':')
            {
                ++p;
                time.minute = static_cast<int8_t>(QoStringBase::ParseIntAdvance(&p));
                if (*p == u':')
                {
                    ++p;
                    time.second = static_cast<int8_t>(QoStringBase::ParseIntAdvance(&p));
                }
            }
        }
    }
    if (*p == u'.')
    {
        // Fractions of a second are not kept.
        ++p;
        QoStringBase::ParseIntAdvance(&p);
    }
    ApplyTimeZone(&p);
}

bool QoDateTime::IsValid() const
{
    return date.IsValid() && time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
           time.second >= 0 && time.second <= 59;
}

bool QoDateTime::operator<(const QoDateTime& other) const
{
    if (date.year != other.date.year)
        return date.year < other.date.year;
    if (date.month != other.date.month)
        return date.month < other.date.month;
    if (date.day != other.date.day)
        return date.day < other.date.day;
    if (time.hour != other.time.hour)
        return time.hour < other.time.hour;
    if (time.minute != other.time.minute)
        return time.minute < other.time.minute;
    return time.second < other.time.second;
}

bool QoDateTime::operator>(const QoDateTime& other) const
{
    return other < *this;
}

void QoDateTime::ToString(QoString& out) const
{
    date.ToString(out);
    QoString timeText;
    time.ToString(timeText);
    out.Append(u"T", 1);
    out.Append(timeText);
}

void QoDateTime::ApplyTimeZone(const char16_t** position)
{
    int hours = 0;
    int minutes = 0;
    if (!ReadZoneShift(position, hours, minutes))
        return;
    int days = 0;
    time.AddHours(hours, &days);
    ShiftDays(date, days);
    time.AddMinutes(minutes, &days);
    ShiftDays(date, days);
}
