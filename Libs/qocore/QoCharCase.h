#pragma once

// Case mapping of one UTF-16 unit, the same in every process locale. A unit whose simple mapping
// would leave the Basic Multilingual Plane (or a lone surrogate) stays as it is.

#include <unicode/uchar.h>

inline char16_t QoCharToUpper(char16_t c) noexcept
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    const UChar32 u = u_toupper(c);
    return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

inline char16_t QoCharToLower(char16_t c) noexcept
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
    const UChar32 u = u_tolower(c);
    return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}
