#pragma once

// Small helpers shared by the text operations of QoString.

#include <cstdint>
#include <string>

#include "Libs/qocore/QoString.h"
#include "platform/win32/HexText.h"

namespace QoStringText
{
// TAB, LF, CR and space: the white space of trimming and splitting.
inline bool IsWhiteSpace(char16_t c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Length of a zero-terminated text; null counts as "".
inline long long Length(const char16_t* p) noexcept
{
    return p ? static_cast<long long>(std::char_traits<char16_t>::length(p)) : 0;
}

// Value of a hexadecimal digit (either case), or -1.
inline int HexDigitValue(char16_t c) noexcept
{
    return QoHexDigitValue(c);
}

// True when p lies in the block that s currently uses (terminator slot included), so that an
// operation which rewrites or moves that block must read p's text before it does so.
inline bool PointsInto(const QoString& s, const char16_t* p) noexcept
{
    const uintptr_t begin = reinterpret_cast<uintptr_t>(s.c_str());
    const uintptr_t end = begin + static_cast<uintptr_t>(s.GetCapacity() + 1) * sizeof(char16_t);
    const uintptr_t q = reinterpret_cast<uintptr_t>(p);
    return q >= begin && q < end;
}
} // namespace QoStringText
