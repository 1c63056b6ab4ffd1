#pragma once
// Comparing a schema symbol's text with a literal, where either may be absent (read as empty), and
// two texts of the data tree.

#include "Libs/qocore/QoSymbol.h"

namespace qoschema
{
// Two zero-ended texts compared in place up to the first difference: neither length is counted
// first. Both must be there.
inline bool SameZeroEndedText(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

inline bool SameText(const QoSymbol& s, const char16_t* text)
{
    const char16_t* own = s.c_str();
    return SameZeroEndedText(own ? own : u"", text ? text : u"");
}

// The one symbol of "qualified" that the schemas and declarations a thread reads hold where a form
// reads so, so that the qualified test of a local declaration, asked by its token and again by the
// agreement check of its group, answers by identity.
inline const QoSymbol& QualifiedFormSymbol()
{
    thread_local const QoSymbol qualified(u"qualified");
    return qualified;
}

// Whether a form's text is "qualified".
inline bool IsQualifiedForm(const QoSymbol& form)
{
    return (form.GetPointer() && form.GetPointer() == QualifiedFormSymbol().GetPointer()) ||
           SameText(form, u"qualified");
}
} // namespace qoschema
