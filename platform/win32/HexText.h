#pragma once

// Hexadecimal digits in the layer's UTF-16 texts: the registry files' escapes and numbers, GUID texts.

#include <cstddef>
#include <cstdint>
#include <string_view>

// Value of a hexadecimal digit (either case), or -1.
inline int QoHexDigitValue(char16_t c) noexcept
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads exactly digits hexadecimal digits from pos on and moves pos past them; false when the text
// ends first or one is not a digit.
inline bool QoReadHexDigits(std::u16string_view text, size_t& pos, size_t digits, uint64_t& value) noexcept
{
    value = 0;
    for (size_t k = 0; k < digits; ++k, ++pos)
    {
        const int d = pos < text.size() ? QoHexDigitValue(text[pos]) : -1;
        if (d < 0)
            return false;
        value = value << 4 | static_cast<uint64_t>(d);
    }
    return true;
}
