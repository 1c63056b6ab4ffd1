#include "Libs/qocore/QoLocationDisplay.h"

#include <string_view>

#include "Libs/qocore/QoString.h"

const char16_t psz_MaskedPassword[] = u"***";

namespace
{
bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

bool IsSchemeChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u'-' || c == u'.';
}

// Where the authority of a location text starts (after its "//"), or npos when it has none.
size_t FindAuthority(std::u16string_view t)
{
    if (t.size() >= 2 && IsSeparator(t[0]) && IsSeparator(t[1]))
        return 2;
    size_t i = 0;
    while (i < t.size() && IsSchemeChar(t[i]))
        ++i;
    if (i > 0 && i + 2 < t.size() && t[i] == u':' && t[i + 1] == u'/' && t[i + 2] == u'/')
        return i + 3;
    return std::u16string_view::npos;
}
} // namespace

void MaskLocationPassword(QoString& text)
{
    const std::u16string_view t = text.View();
    const size_t start = FindAuthority(t);
    if (start == std::u16string_view::npos)
        return;
    size_t end = start;
    while (end < t.size() && !IsSeparator(t[end]) && t[end] != u'?' && t[end] != u'#')
        ++end;
    // The last '@' ends the user information: anything before it may belong to the password.
    const std::u16string_view authority = t.substr(start, end - start);
    const size_t at = authority.rfind(u'@');
    if (at == std::u16string_view::npos)
        return;
    const size_t colon = authority.substr(0, at).find(u':');
    if (colon == std::u16string_view::npos || colon + 1 == at)
        return;
    const size_t from = start + colon + 1;
    text.ReplaceAt(static_cast<long long>(from), static_cast<long long>(at - colon - 1), psz_MaskedPassword,
                   3);
}
