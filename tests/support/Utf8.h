#pragma once

// UTF-8 forms of UTF-16 texts, for failure messages, file names and peers that read UTF-8. A null
// pointer is the empty text.

#include <cstdint>
#include <string>
#include <string_view>

#include "Libs/qocore/QoString.h"

inline std::string Utf8(const QoString& text)
{
    return text.ToUTF8String();
}

inline std::string Utf8(const char16_t* text)
{
    return QoString(text != nullptr ? text : u"").ToUTF8String();
}

inline std::string Utf8(const std::u16string& text)
{
    return QoString(text.c_str(), static_cast<long long>(text.size())).ToUTF8String();
}

inline std::string Utf8(std::u16string_view text)
{
    return Utf8(std::u16string(text));
}

// Appends one code point in UTF-8 (no check that it is a character).
inline void AppendUtf8CodePoint(uint32_t code, std::string& out)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}
