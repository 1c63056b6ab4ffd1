/*
 * Answers questions about encoding names from ICU's alias tables. SameEncodingName does the
 * comparing for the other tests and for ResolveByteOrder, and names pass through Narrow first
 * because ICU takes char strings. SameEncodingName and Narrow need real strings; the other
 * functions deal with null before they call them.
 */
#include "io/resolver/QoIOEncodingNames.h"

#include <string>

#include <unicode/ucnv.h>

namespace
{
std::string Narrow(const char16_t* name)
{
    std::string out;
    for (const char16_t* p = name; *p; ++p)
        out += static_cast<char>(*p & 0xFF);
    return out;
}

const char16_t* const kUnicodeNames[] = {u"UTF-8",  u"UTF-16",   u"UTF-16BE", u"UTF-16LE",
                                         u"UTF-32", u"UTF-32BE", u"UTF-32LE"};
} // namespace

bool IsKnownEncodingName(const char16_t* name)
{
    if (name == nullptr)
        return true;
    if (*name == 0)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts no aliases for a name it does not know.
    return ucnv_countAliases(Narrow(name).c_str(), &status) > 0 && U_SUCCESS(status);
}

bool SameEncodingName(const char16_t* a, const char16_t* b)
{
    const std::string na = Narrow(a);
    const std::string nb = Narrow(b);
    if (ucnv_compareNames(na.c_str(), nb.c_str()) == 0)
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const uint16_t count = ucnv_countAliases(na.c_str(), &status);
    // Only the aliases of a are walked. A name ICU does not know has none, so it matches by
    // spelling alone.
    for (uint16_t i = 0; i < count && U_SUCCESS(status); ++i)
    {
        const char* alias = ucnv_getAlias(na.c_str(), i, &status);
        if (U_SUCCESS(status) && alias && ucnv_compareNames(alias, nb.c_str()) == 0)
            return true;
    }
    return false;
}

bool IsSameEncoding(const char16_t* a, const char16_t* b)
{
    // Also covers two null names.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return SameEncodingName(a, b);
}

bool IsUnicodeEncoding(const char16_t* name)
{
    if (name == nullptr)
        return false;
    for (const char16_t* known : kUnicodeNames)
        if (SameEncodingName(known, name))
            return true;
    return false;
}

bool IsGenericUnicodeEncoding(const char16_t* name)
{
    return name != nullptr && (SameEncodingName(u"UTF-16", name) || SameEncodingName(u"UTF-32", name));
}

QoString ResolveByteOrder(const char16_t* name, int32_t byteOrder)
{
    if (name == nullptr)
        return QoString();
    if (SameEncodingName(u"UTF-16", name))
    {
        if (byteOrder == 1)
            return QoString(u"UTF-16LE");
        if (byteOrder == 2)
            return QoString(u"UTF-16BE");
    }
    else if (SameEncodingName(u"UTF-32", name))
    {
        if (byteOrder == 1)
            return QoString(u"UTF-32LE");
        if (byteOrder == 2)
            return QoString(u"UTF-32BE");
    }
    // Reached by other encodings and by orders other than 1 and 2: "UTF-16" with order 1 has
    // returned "UTF-16LE" above, while with order 0 it stays "UTF-16".
    return QoString(name);
}
