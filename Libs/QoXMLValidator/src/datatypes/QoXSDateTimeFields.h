#pragma once

// The records and calendar arithmetic that the date, time and duration types share: field records,
// readers of numeric fields and zone suffixes, the Gregorian rules, adding a duration to a
// date-time (which also brings values to UTC), the order of two date-times and the text pieces of
// the canonical forms. Positions are indices of UTF-16 units.

#include <cstdint>
#include <string>

struct QoXSTimeZone
{
    bool present = false;
    bool negative = false; // west of UTC, written with '-'
    uint8_t hours = 0;
    uint8_t minutes = 0;
};

const QoXSTimeZone& NoTimeZone();

// One date-time value; 0 in year, month or day stands for an absent field. The year is held in 64
// bits so that adding the largest durations cannot overflow it; texts give 32-bit years only.
struct QoXSDateTimeFields
{
    int64_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    double seconds = 0;
    QoXSTimeZone zone;
};

struct QoXSDurationFields
{
    bool negative = false;
    uint64_t years = 0; // 64 bits: parsed counts fit 32, normalised sums need more
    uint64_t months = 0;
    uint64_t days = 0;
    uint64_t hours = 0;
    uint64_t minutes = 0;
    double seconds = 0;
};

bool ScanDigitsField(const char16_t* text, size_t& position, uint32_t& value, size_t& count);
bool ScanSignedDigitsField(const char16_t* text, size_t& position, int32_t& value, size_t& count);
// Digits with an optional fraction; any exponent letter in the rest of the text is refused.
bool ScanSecondsField(const char16_t* text, size_t& position, double& seconds, size_t& count);
// The zone suffix that ends a text: "+hh:mm" or "-hh:mm" (the caller handles "Z"). shift receives the
// amount that brings a local value to UTC and is left alone at the end of the text.
bool ParseTimeZoneSuffix(const char16_t* text, size_t& position, QoXSDurationFields& shift);
bool CheckYearDigits(int64_t year, const char16_t* text, size_t count);
int DaysInMonth(int64_t year, int64_t month);
bool IsValidDate(int64_t year, int64_t month, int64_t day);
bool IsValidTimeOfDay(int64_t hour, int64_t minute, double seconds);
// Counts are added in 64 bits, so counts of 2^31 and above are added as the numbers they are.
void AddDurationToDateTime(QoXSDateTimeFields& fields, const QoXSDurationFields& duration);
// 1 incomparable, 2 a before b, 4 a after b, 8 equal; only the zones' present flags are read.
unsigned CompareDateTimes(const QoXSDateTimeFields& a, const QoXSDateTimeFields& b);

// Text pieces of the canonical forms, appended to out.
namespace QoXSDateTimeText
{
void AppendYear(std::string& out, int64_t year);
void AppendTwoDigits(std::string& out, unsigned value);
void AppendZoneAsWritten(std::string& out, const QoXSTimeZone& zone);
// Moves zones beyond +12:00 or at -12:00 and beyond by 24 hours (the zone only).
void AppendZoneFolded(std::string& out, const QoXSTimeZone& zone);
// Seconds rounded to the printed precision: six decimals (fixed) or six significant digits.
double RoundSeconds(double seconds, bool sixDecimals);
// The rounded seconds in plain decimals, never an exponent; minimumFraction keeps '.0' on whole
// numbers; twoDigits puts a '0' before seconds below 10.
void AppendSeconds(std::string& out, double roundedSeconds, bool minimumFraction, bool twoDigits);
} // namespace QoXSDateTimeText
