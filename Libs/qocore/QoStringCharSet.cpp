#include "Libs/qocore/QoStringCharSet.h"

#include <string>

#include "Libs/qocore/QoCharCase.h"

QoStringCharSet::QoStringCharSet(char16_t ch) noexcept
    : chars(inlineChars), ownsHeapCopy(false), singleChar(true), ignoreCase(false)
{
    inlineChars[0] = ch;
    inlineChars[1] = 0;
}

QoStringCharSet::QoStringCharSet(const char16_t* members, bool ignoreCase_, bool copy)
    : chars(inlineChars), ownsHeapCopy(false), singleChar(true), ignoreCase(ignoreCase_)
{
    inlineChars[0] = 0;
    if (members == nullptr || members[0] == 0)
        return;

    const size_t count = std::char_traits<char16_t>::length(members);
    singleChar = count == 1;
    if (!ignoreCase && !copy)
    {
        chars = members;
        return;
    }

    char16_t* dest = inlineChars;
    if (count + 1 > static_cast<size_t>(InlineCapacity))
    {
        dest = new char16_t[count + 1];
        ownsHeapCopy = true;
    }
    for (size_t i = 0; i < count; ++i)
        dest[i] = ignoreCase ? QoCharToUpper(members[i]) : members[i];
    dest[count] = 0;
    chars = dest;
}

QoStringCharSet::~QoStringCharSet()
{
    if (ownsHeapCopy)
        delete[] chars;
}

bool QoStringCharSet::Contains(char16_t c) const noexcept
{
    if (c == 0)
        return false;
    if (ignoreCase)
        c = QoCharToUpper(c);
    if (singleChar)
        return c == chars[0];
    for (const char16_t* p = chars; *p != 0; ++p)
        if (*p == c)
            return true;
    return false;
}
