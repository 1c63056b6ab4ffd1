#include "Libs/qocore/QoLocationText.h"
#include "Libs/qocore/QoStringText.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoUTF8.h"

namespace
{
bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}
bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int HexValue(char16_t c)
{
    return QoStringText::HexDigitValue(c);
}

size_t TextLength(const char16_t* text)
{
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

bool StartsWith(const char16_t* text, std::u16string_view prefix)
{
    for (char16_t c : prefix)
        if (*text++ != c)
            return false;
    return true;
}

bool Contains(const char16_t* set, char16_t c)
{
    if (set == nullptr)
        return false;
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

// '|' followed by "zip" in any case and then a separator or the end of the text.
bool IsArchiveMarker(const char16_t* p, const char16_t* end)
{
    if (end - p < 4)
        return false;
    if ((p[1] | 0x20) != u'z' || (p[2] | 0x20) != u'i' || (p[3] | 0x20) != u'p')
        return false;
    return p + 4 == end || p[4] == 0 || IsSeparator(p[4]);
}

struct KindPrefix
{
    std::u16string_view prefix;
    unsigned kind;
};

// Compared in this order; the first prefix that begins the text decides.
constexpr KindPrefix kKindPrefixes[] = {
    {u"http://", QoURLKindHttp},
    {u"https://", QoURLKindHttps},
    {u"ftp:", QoURLKindFtp},
    {u"file://", QoURLKindFile},
    {u"morvane://ystream/", QoURLKindYStream},
    {u"morvane://db2schema/", QoURLKindDB2Schema},
    {u"morvane://oracleschema/", QoURLKindOracleSchema},
    {u"morvane://sqlserverschema/", QoURLKindSQLServerSchema},
    {u"morvane://file_resource/", QoURLKindGlobalResource},
    {u"morvane://projectfile_resource/", QoURLKindGlobalResource},
    {u"morvane://folder_resource/", QoURLKindGlobalResource},
    {u"morvane://database_resource/", QoURLKindGlobalResource},
};

// Bytes that percent encoding never copies, even inside the printable range.
bool IsUnsafeByte(unsigned char b)
{
    switch (b)
    {
    case '<':
    case '>':
    case '#':
    case '%':
    case '{':
    case '}':
    case '|':
    case '\\':
    case '^':
    case '`':
        return true;
    default:
        return false;
    }
}

// The printable ASCII characters that the URI character check takes as they are, without a further
// test: neither refused nor '|' nor '%'.
struct OrdinaryURIUnits
{
    bool ordinary[128] = {};
    constexpr OrdinaryURIUnits()
    {
        for (char16_t c = u'!'; c <= u'~'; ++c)
            ordinary[c] = std::u16string_view(u"\"<>\\^`{}|%").find(c) == std::u16string_view::npos;
    }
};
constexpr OrdinaryURIUnits kOrdinaryURIUnits;
} // namespace

unsigned GetURLKind(const char16_t* text, bool checkArchive)
{
    if (text == nullptr || *text == 0)
        return 0;
    const size_t length = TextLength(text);
    unsigned kind = 0;
    bool matched = false;
    for (const KindPrefix& row : kKindPrefixes)
    {
        if (StartsWith(text, row.prefix))
        {
            kind = row.kind;
            matched = true;
            break;
        }
    }
    if (!matched && IsLocalPath(text, length))
        kind = QoURLKindFile;
    if (checkArchive && length > 4)
    {
        const std::u16string_view view(text, length);
        if (view.ends_with(u"|zip"))
            kind |= QoURLKindArchive;
        const size_t marker = view.find(u"|zip");
        if (marker != std::u16string_view::npos && marker + 4 < length && IsSeparator(view[marker + 4]))
            kind |= QoURLKindInArchive;
    }
    return kind;
}

bool IsLocalPath(const char16_t* text, size_t length)
{
    if (text == nullptr || length == 0 || text[0] == 0)
        return false;
    // A POSIX absolute path; "//" starts a network path instead.
    if (text[0] == u'/' && (length < 2 || !IsSeparator(text[1])))
        return true;
    if (length <= 2)
        return false;
    if (IsAsciiLetter(text[0]) && text[1] == u':' && IsSeparator(text[2]))
        return true;
    if (!IsSeparator(text[0]) || !IsSeparator(text[1]))
        return false;
    for (size_t i = 2; i < length && text[i] != 0; ++i)
    {
        if (text[i] == u':')
            return false;
        if (IsSeparator(text[i]))
            return true;
    }
    return false;
}

int CheckURICharacters(const char16_t* text, size_t length, bool allowArchiveMarker,
                       const char16_t** errorPosition)
{
    auto finish = [errorPosition](int result, const char16_t* at)
    {
        if (errorPosition)
            *errorPosition = at;
        return result;
    };
    if (text == nullptr)
        return finish(0, text);
    const size_t n = length ? length : TextLength(text);
    const char16_t* const end = text + n;
    if (n >= 8 && StartsWith(text, u"morvane:"))
        return finish(0, end);

    bool markerSeen = false;
    int escapeDigits = 0; // hexadecimal digits still owed to an open '%' escape
    const char16_t* p = text;
    for (; p < end && *p != 0; ++p)
    {
        const char16_t c = *p;
        // Most characters need none of the tests below.
        if (c < 128 && kOrdinaryURIUnits.ordinary[c] && escapeDigits == 0)
            continue;
        if (c < u'!' || c > u'~')
        {
            // Past an archive marker the member path may hold anything; the URI part ends here.
            if (markerSeen)
                return finish(0, p);
            return finish(1, p);
        }
        switch (c)
        {
        case u'"':
        case u'<':
        case u'>':
        case u'\\':
        case u'^':
        case u'`':
        case u'{':
        case u'}':
            if (!markerSeen)
                return finish(1, p);
            break;
        case u'|':
            if (!allowArchiveMarker || !IsArchiveMarker(p, end))
                return finish(1, p);
            markerSeen = true;
            break;
        default:
            break;
        }
        if (escapeDigits > 0)
        {
            if (HexValue(c) < 0)
                return finish(2, p);
            --escapeDigits;
        }
        else if (c == u'%')
            escapeDigits = 2;
    }
    return finish(0, p);
}

bool IsValidURIScheme(const char16_t* text, size_t length)
{
    if (text == nullptr)
        return true;
    const size_t n = length ? length : TextLength(text);
    for (size_t i = 0; i < n && text[i] != 0 && text[i] != u':'; ++i)
    {
        const char16_t c = text[i];
        const bool ok = IsAsciiLetter(c) || (i > 0 && (IsDigit(c) || c == u'+' || c == u'-' || c == u'.'));
        if (!ok)
            return false;
    }
    return true;
}

unsigned RemoveDotSegments(const char16_t* source, char16_t* target)
{
    if (target == nullptr)
        return 0;
    if (source == nullptr)
    {
        target[0] = 0;
        return 0;
    }
    // Writing never runs ahead of reading, so target may be source. At the start of each segment the
    // target is empty or ends with '/'.
    unsigned flags = 0;
    size_t r = 0;
    size_t w = 0;
    while (source[r] != 0)
    {
        if (source[r] == u'.' && (source[r + 1] == u'/' || source[r + 1] == 0))
        {
            r += source[r + 1] ? 2 : 1;
            continue;
        }
        if (source[r] == u'.' && source[r + 1] == u'.' && (source[r + 2] == u'/' || source[r + 2] == 0))
        {
            r += source[r + 2] ? 3 : 2;
            if (w <= 1)
                flags |= QoDotSegmentsAboveRoot; // nothing before it, or only the leading '/'
            else
            {
                size_t s = w - 1;
                while (s > 0 && target[s - 1] != u'/')
                    --s;
                w = s;
            }
            continue;
        }
        while (source[r] != 0 && source[r] != u'/')
            target[w++] = source[r++];
        if (source[r] == u'/')
            target[w++] = source[r++];
    }
    target[w] = 0;
    return flags;
}

void PercentEncodeUTF8(QoString& out, const char16_t* text, size_t length, bool backslashToSlash,
                       const char16_t* keep)
{
    const size_t n = length ? length : TextLength(text);
    const std::string bytes = n ? QoUTF8::Encode(std::u16string_view(text, n)) : std::string();
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    // Built aside: text may be out's own characters.
    std::u16string result;
    result.reserve(bytes.size());
    for (char ch : bytes)
    {
        unsigned char b = static_cast<unsigned char>(ch);
        if (backslashToSlash && b == '\\')
            b = '/';
        // Only ASCII can be kept: a byte of a multi-byte sequence copied as a character would no
        // longer decode to the character it came from.
        if ((b >= '!' && b <= '~' && !IsUnsafeByte(b)) || (b < 0x80 && Contains(keep, b)))
            result.push_back(b);
        else
        {
            result.push_back(u'%');
            result.push_back(kHex[b >> 4]);
            result.push_back(kHex[b & 0x0F]);
        }
    }
    out.Assign(result.data(), static_cast<long long>(result.size()));
}

void PercentDecodeInPlace(char16_t* target, const char16_t* source, size_t length)
{
    if (target == nullptr)
        return;
    const size_t n = source ? (length ? length : TextLength(source)) : 0;
    // All bytes are gathered before anything is written, so target may be source.
    std::string bytes;
    bytes.reserve(n);
    size_t i = 0;
    while (i < n && source[i] != 0)
    {
        const char16_t c = source[i];
        if (c == u'%' && i + 2 < n)
        {
            const int hi = HexValue(source[i + 1]);
            const int lo = hi >= 0 ? HexValue(source[i + 2]) : -1;
            if (lo >= 0)
            {
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        if (c < 0x80)
        {
            bytes.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Characters that were never encoded keep their value rather than a truncated byte.
        size_t j = i;
        while (j < n && source[j] >= 0x80)
            ++j;
        bytes += QoUTF8::Encode(std::u16string_view(source + i, j - i));
        i = j;
    }
    const size_t read = i;
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    // Every source character decodes to at most one unit (a surrogate pair to two from two), so the
    // caller's read + 1 characters suffice; the bound is kept in case that ever changes.
    size_t units = QoUTF8::DecodedLength(bytes.data(), bytes.size());
    if (units <= read)
        QoUTF8::Decode(bytes.data(), bytes.size(), target);
    else
    {
        const std::u16string decoded = QoUTF8::Decode(bytes);
        decoded.copy(target, read);
        units = read;
    }
    target[units] = 0;
}

void QoString::AssignPercentDecoded(const char16_t* text, size_t length)
{
    const size_t n = text ? (length ? length : TextLength(text)) : 0;
    if (n == 0)
    {
        Assign(nullptr, 0LL);
        return;
    }
    // Text inside this string's block would be lost when the block is replaced.
    std::u16string copy;
    const auto at = reinterpret_cast<uintptr_t>(text);
    const auto begin = reinterpret_cast<uintptr_t>(chars);
    if (!IsNullData() && at >= begin && at <= begin + sizeof(char16_t) * static_cast<size_t>(GetCapacity()))
    {
        copy.assign(text, n);
        text = copy.data();
    }
    PrepareBuffer(static_cast<long long>(n) + 1);
    PercentDecodeInPlace(GetBuffer(), text, n);
    GetLength();
}
