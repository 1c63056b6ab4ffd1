#pragma once

// Calendar dates, times of day and their combination, with the ISO 8601 text forms of XML Schema.
// The calendar is Julian up to 1582-10-04 and Gregorian from 1582-10-15 on; every date maps to a
// continuous day number (day 0 is 0001-01-01). The classes are plain values: each has one virtual
// operation and no virtual destructor.

#include <cstdint>

class QoString;

class QoDate
{
public:
    QoDate() = default;
    QoDate(int year_, int month_, int day_)
        : year(year_), month(static_cast<int8_t>(month_)), day(static_cast<int8_t>(day_))
    {
    }

    bool IsLeapYear() const;
    bool IsDayValid() const;
    bool IsValid() const;
    int GetDayOfYear() const;
    void SetDayOfYear(int n);
    long long ToDayNumber() const;
    void FromDayNumber(long long n);
    void ToString(QoString& out) const;
    // Reads a zone suffix; a date alone does not change.
    virtual void ApplyTimeZone(const char16_t** position);

    int32_t year = 0; // 0: no date; the year before 1 is -1
    int8_t month = 0;
    int8_t day = 0;
};

class QoTime
{
public:
    QoTime() = default;
    QoTime(int hour_, int minute_, int second_)
        : hour(static_cast<int8_t>(hour_)), minute(static_cast<int8_t>(minute_)),
          second(static_cast<int8_t>(second_))
    {
    }

    // Both add with carry; the whole days carried go to dayCarry when it is given.
    QoTime& AddHours(int n, int* dayCarry);
    QoTime& AddMinutes(int n, int* dayCarry);
    void ToString(QoString& out) const;
    // Shifts the time to UTC; a day carry is dropped.
    virtual void ApplyTimeZone(const char16_t** position);

    int8_t hour = 0;
    int8_t minute = 0;
    int8_t second = 0;
};

class QoDateTime
{
public:
    QoDateTime() = default;
    QoDateTime(const QoDate& date_, const QoTime& time_) : date(date_), time(time_) {}

    // Reads a value and converts it to UTC; the caller's position does not move. Nothing is
    // validated: callers test IsValid afterwards.
    void Parse(const char16_t** position);
    bool IsValid() const;
    bool operator<(const QoDateTime& other) const;
    bool operator>(const QoDateTime& other) const;
    void ToString(QoString& out) const;
    // Shifts the value to UTC, carrying whole days into the date.
    virtual void ApplyTimeZone(const char16_t** position);

    QoDate date;
    QoTime time;
};
