#pragma once

// Text helpers shared by the resource identifier's source files (not part of its interface).

#include <cstddef>
#include <string_view>

#include "Libs/qocore/QoLocationText.h"
#include "Libs/qocore/QoString.h"

namespace QoURIParts
{
inline bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

inline bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// '|' followed by "zip" in any case and then a separator or the end.
inline bool IsArchiveMarker(const char16_t* p, const char16_t* end)
{
    if (end - p < 4 || *p != u'|')
        return false;
    if ((p[1] | 0x20) != u'z' || (p[2] | 0x20) != u'i' || (p[3] | 0x20) != u'p')
        return false;
    return p + 4 == end || IsSeparator(p[4]);
}

// A path of a "file:" identifier that starts with a drive: "/C:" followed by '/' or the end.
inline bool IsDrivePath(std::u16string_view path)
{
    return path.size() >= 3 && path[0] == u'/' && IsAsciiLetter(path[1]) && path[2] == u':' &&
           (path.size() == 3 || path[3] == u'/');
}

// Removes dot segments in place and returns RemoveDotSegments' flags.
inline unsigned RemoveDotSegmentsIn(QoString& text)
{
    if (text.IsEmpty())
        return 0;
    char16_t* buffer = text.GetBuffer();
    const unsigned flags = RemoveDotSegments(buffer, buffer);
    text.GetLength();
    return flags;
}

// The pieces of an authority ("//user:password@host:port"): the user information before the last
// '@', the host (an IPv6 literal keeps its brackets) and the port text after the host's ':'.
struct AuthorityParts
{
    std::u16string_view userInfo; // without the '@'; empty when there is none
    std::u16string_view host;
    std::u16string_view port; // without the ':'
    bool hasUserInfo = false;
    bool hasPort = false;
};

inline AuthorityParts SplitAuthority(std::u16string_view authority)
{
    AuthorityParts parts;
    if (authority.starts_with(u"//"))
        authority.remove_prefix(2);
    const size_t at = authority.rfind(u'@');
    if (at != std::u16string_view::npos)
    {
        parts.userInfo = authority.substr(0, at);
        parts.hasUserInfo = true;
        authority.remove_prefix(at + 1);
    }
    size_t colon = std::u16string_view::npos;
    if (authority.starts_with(u'['))
    {
        const size_t close = authority.find(u']');
        if (close != std::u16string_view::npos && close + 1 < authority.size() &&
            authority[close + 1] == u':')
            colon = close + 1;
    }
    else
        colon = authority.find(u':');
    parts.host = authority.substr(0, colon);
    if (colon != std::u16string_view::npos)
    {
        parts.port = authority.substr(colon + 1);
        parts.hasPort = true;
    }
    return parts;
}
} // namespace QoURIParts
