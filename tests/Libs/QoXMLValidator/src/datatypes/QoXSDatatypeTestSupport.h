/*
 * Lets the datatype tests write types and values as plain literals and read results back as
 * printable strings. Make widens the type name and the text, passes them to the factory by name
 * and wraps the result in a unique_ptr. That pointer is null for an unknown type name, so tests
 * that use it directly must name a real type.
 */
#pragma once

// Helpers of the datatype tests: values made by name, texts as UTF-8 for messages.

#include <memory>
#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

namespace QoXSDatatypeTestSupport
{
// Turns UTF-8 into UTF-16. The bytes F0 9F 98 80 give the code point 0x1F600, which is above
// 0xFFFF and becomes the pair D83D DE00.
inline std::u16string Widen(const std::string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();)
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
        // three following bytes.
        if (extra)
            cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += 1 + extra;
        if (cp >= 0x10000)
        {
            out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
            out += char16_t(cp);
    }
    return out;
}

inline std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
    {
        if (*text < 0x80)
            out += static_cast<char>(*text);
        else
        {
            char buffer[12];
            snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(*text));
            out += buffer;
        }
    }
    return out;
}

inline std::string Narrow(const QoSymbol& s)
{
    return Narrow(s.c_str());
}

// Taking UTF-16 directly lets a test pass lone surrogate halves.
inline std::unique_ptr<QoXSDatatype> Make(const char* type, const std::u16string& text)
{
    return std::unique_ptr<QoXSDatatype>(
        CreateDatatypeByName(QoSymbol(Widen(type)), QoSymbol(text.c_str(), text.size()), 0));
}

inline std::unique_ptr<QoXSDatatype> Make(const char* type, const char* text)
{
    return Make(type, Widen(text));
}

inline int CompareTexts(const char* typeA, const char* a, const char* typeB, const char* b)
{
    auto x = Make(typeA, a), y = Make(typeB, b);
    return x->Compare(y.get());
}

// The index of the reported error position, -1 for none.
inline long ErrorIndex(QoXSDatatype& value, const std::u16string& text)
{
    const char16_t* at = nullptr;
    value.AssignLexical(QoSymbol(text.c_str(), text.size()), &at);
    if (at == nullptr)
        return -1;
    // The reported position points into the text stored by the value, not into the argument, so
    // the index is counted from LexicalChars after the assignment.
    return static_cast<long>(at - value.LexicalChars());
}
} // namespace QoXSDatatypeTestSupport
