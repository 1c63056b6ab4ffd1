#pragma once

// UTF-8 forms of UTF-16 texts, for failure messages, file names and peers that read UTF-8. A null
// pointer is the empty text.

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
