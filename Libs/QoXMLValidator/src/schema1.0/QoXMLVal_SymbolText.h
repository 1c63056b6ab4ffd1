#pragma once
// Comparing a schema symbol's text with a literal, where either may be absent (read as empty).

#include "Libs/qocore/QoSymbol.h"

namespace qoschema
{
// Compared in place up to the first difference: neither length is counted first.
inline bool SameText(const QoSymbol& s, const char16_t* text)
{
    const char16_t* own = s.c_str();
    const char16_t* a = own ? own : u"";
    const char16_t* b = text ? text : u"";
    while (*a && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}
} // namespace qoschema
