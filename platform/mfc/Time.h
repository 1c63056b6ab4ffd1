#pragma once

// CTime: a point in time in seconds since 1970 (UTC), shown as local time.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "platform/win32/WinTypes.h"

class CTime
{
public:
    CTime() = default;
    explicit CTime(int64_t seconds) : m_time(seconds) {}
    static CTime GetCurrentTime();
    int64_t GetTime() const { return m_time; }
    // The local time through strftime's conversions ("%c": the date and time as the process
    // locale's LC_TIME writes them); an empty text for a time the C library cannot convert.
    QoString Format(const WCHAR* format) const;

private:
    int64_t m_time = 0;
};
