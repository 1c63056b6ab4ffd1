/*
 * Takes the current time from the C clock and formats a stored time as local text, through wide
 * characters and back to UTF-16.
 */
#include "platform/mfc/Time.h"

#include <ctime>
#include <cwchar>
#include <string>

CTime CTime::GetCurrentTime()
{
    return CTime(static_cast<int64_t>(std::time(nullptr)));
}

QoString CTime::Format(const WCHAR* format) const
{
    if (format == nullptr)
        return QoString();
    const std::time_t seconds = static_cast<std::time_t>(m_time);
    std::tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr)
        return QoString();
    // The wide form, so that the locale's own characters (month names, era) arrive as code points.
    std::wstring pattern;
    for (const WCHAR* at = format; *at != 0; ++at)
        pattern.push_back(static_cast<wchar_t>(*at));
    wchar_t buffer[512];
    // wcsftime returns 0 when the text and its terminator do not fit the buffer, and the result is
    // then empty.
    const size_t length = std::wcsftime(buffer, sizeof buffer / sizeof buffer[0], pattern.c_str(), &parts);
    std::u16string text;
    for (size_t i = 0; i < length; ++i)
    {
        const uint32_t unit = static_cast<uint32_t>(buffer[i]);
        // Code points past 16 bits become a surrogate pair: 0x1F600 gives 0xD83D and 0xDE00.
        if (unit >= 0x10000)
        {
            text.push_back(static_cast<char16_t>(0xD800 + ((unit - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((unit - 0x10000) & 0x3FF)));
        }
        else
            text.push_back(static_cast<char16_t>(unit));
    }
    return QoString(text.c_str(), static_cast<long long>(text.size()));
}
