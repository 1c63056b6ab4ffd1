// Text conversions: UTF-8, XML escaping and character references, percent-encoding.

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoStringText.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "Libs/qocore/QoUTF8.h"

namespace
{
const char* const kUTF8Failed = "QoString::ConvertFromUTF8String failed!";

size_t UnitCount(const char16_t* p)
{
    return std::char_traits<char16_t>::length(p);
}

using QoStringText::HexDigitValue;

// Appends to the escaping output; when it must grow it doubles what it needs (at least 1,024).
void AppendGrowing(QoString& out, const char16_t* text, long long count)
{
    if (count <= 0)
        return;
    const long long length = out.GetLength();
    const long long need = length + count;
    if (out.GetCapacity() < need)
        out._Reserve(need * 2 > 1024 ? need * 2 : 1024, QoString::ReserveKeep);
    std::memcpy(out.GetBuffer() + length, text, static_cast<size_t>(count) * sizeof(char16_t));
    out._SetStringEnd(need);
}

// "&#" decimal ";"
void AppendCharReference(QoString& out, char16_t ch)
{
    char16_t ref[16] = u"&#";
    QoStringBase::WriteUInt32(ref + 2, 8, ch);
    const size_t n = UnitCount(ref);
    ref[n] = u';';
    AppendGrowing(out, ref, static_cast<long long>(n) + 1);
}

const char16_t* XMLReplacement(char16_t c, bool quotes)
{
    switch (c)
    {
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'"':
        return quotes ? u"&quot;" : nullptr;
    case u'\'':
        return quotes ? u"&apos;" : nullptr;
    default:
        return nullptr;
    }
}

bool IsEscapedControl(char16_t c)
{
    return c >= 1 && c < 32 && c != u'\t' && c != u'\n' && c != u'\r';
}

bool InExtraChars(char16_t c, const char16_t* extraChars)
{
    if (extraChars == nullptr)
        return false;
    for (; *extraChars; ++extraChars)
        if (*extraChars == c)
            return true;
    return false;
}

// A numeric character reference after "&#" at p: its code point and where it ends (after ';').
// Values beyond the last code point are no reference at all.
bool ReadCharReference(const char16_t* p, char32_t& value, const char16_t*& end)
{
    const bool hex = *p == u'x';
    if (hex)
        ++p;
    const int base = hex ? 16 : 10;
    char32_t v = 0;
    bool any = false;
    bool tooLarge = false;
    for (;; ++p)
    {
        const int d = hex ? HexDigitValue(*p) : (*p >= u'0' && *p <= u'9' ? *p - u'0' : -1);
        if (d < 0)
            break;
        any = true;
        v = v * base + static_cast<char32_t>(d);
        if (v > 0x10FFFF)
        {
            tooLarge = true;
            v = 0x110000; // keeps the arithmetic bounded while the digits are read
        }
    }
    if (!any || *p != u';' || tooLarge)
        return false;
    value = v;
    end = p + 1;
    return true;
}

struct NamedEntity
{
    const char16_t* name; // with its ';'
    size_t length;
    char16_t ch;
};
const NamedEntity kNamedEntities[] = {
    {u"amp;", 4, u'&'}, {u"apos;", 5, u'\''}, {u"gt;", 3, u'>'}, {u"lt;", 3, u'<'}, {u"quot;", 5, u'"'},
};

// Stops at the first difference, so it never reads past the text's terminator.
bool StartsWith(const char16_t* text, const char16_t* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (*text != *prefix)
            return false;
    return true;
}

// Kept unescaped by EscapeURI: '!' to '~' except " % < > ^ ` { | }, and in mode 1 also ; / ? : @ & = + $ ,
bool KeptInURI(char16_t c, int mode)
{
    if (c < 0x21 || c > 0x7E)
        return false;
    if (std::char_traits<char16_t>::find(u"\"%<>^`{|}", 9, c))
        return false;
    return mode != 1 || !std::char_traits<char16_t>::find(u";/?:@&=+$,", 10, c);
}

// The UTF-8 bytes of a run of characters that stand for themselves in a URI text.
void AppendUTF8(std::string& bytes, const char16_t* text, size_t count)
{
    const size_t at = bytes.size();
    bytes.resize(at + QoUTF8::EncodedLength(text, count));
    QoUTF8::Encode(text, count, bytes.data() + at);
}
} // namespace

// --- UTF-8 ---

void QoString::ToUTF8Units()
{
    const size_t count = UnitCount(chars);
    if (count == 0)
        return;
    const std::string bytes = QoUTF8::Encode(std::u16string_view(chars, count));
    const long long n = static_cast<long long>(bytes.size());
    if (GetCapacity() < n)
        _Reserve(n, 0);
    for (long long i = 0; i < n; ++i)
        chars[i] = static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    _SetStringEnd(n);
}

void QoString::ConvertFromUTF8String(const char* utf8)
{
    if (utf8 == nullptr || *utf8 == 0)
    {
        if (!IsNullData())
            _SetStringEnd(0);
        return;
    }
    const size_t byteCount = std::strlen(utf8);
    const size_t n = QoUTF8::DecodedLength(utf8, byteCount);
    if (n == 0)
        throw std::runtime_error(kUTF8Failed);
    if (GetCapacity() < static_cast<long long>(n))
        _Reserve(static_cast<long long>(n), 0);
    if (QoUTF8::Decode(utf8, byteCount, chars) != n)
        throw std::runtime_error(kUTF8Failed);
    _SetStringEnd(static_cast<long long>(n));
}

// --- XML ---

bool QoStringBase::EscapeXMLText(const char16_t* source, QoString& out, bool quotes,
                                 const char16_t* extraChars)
{
    if (source == nullptr)
        return false;
    // Escaping a text into the string that holds it would read a block while it is rewritten.
    if (!out.IsNullData() && source >= out.c_str() && source <= out.c_str() + out.GetCapacity())
    {
        const QoString copy(source);
        return EscapeXMLText(copy.c_str(), out, quotes, extraChars);
    }

    bool escaped = false;
    const char16_t* run = source; // start of the characters not yet appended
    const char16_t* p = source;
    for (; *p; ++p)
    {
        const char16_t c = *p;
        const char16_t* replacement = XMLReplacement(c, quotes);
        const bool reference = !replacement && (IsEscapedControl(c) || InExtraChars(c, extraChars));
        if (!replacement && !reference)
            continue;
        escaped = true;
        AppendGrowing(out, run, p - run);
        run = p + 1;
        if (replacement)
            AppendGrowing(out, replacement, static_cast<long long>(UnitCount(replacement)));
        else
            AppendCharReference(out, c);
    }
    if (escaped)
        AppendGrowing(out, run, p - run);
    return escaped;
}

void QoString::EscapeXML(bool quotes, const char16_t* extraChars)
{
    QoString escaped;
    if (EscapeXMLText(chars, escaped, quotes, extraChars))
        MoveAssign(escaped);
}

void QoString::UnescapeEntities(bool numeric, bool named)
{
    const long long length = GetLength();
    const char16_t* first = std::char_traits<char16_t>::find(chars, static_cast<size_t>(length), u'&');
    if (first == nullptr)
        return;

    const char16_t* const end = chars + length;
    const char16_t* r = first;
    char16_t* w = chars + (first - chars);
    while (r < end)
    {
        if (*r != u'&')
        {
            *w++ = *r++;
            continue;
        }
        char32_t value;
        const char16_t* after;
        if (numeric && r[1] == u'#' && ReadCharReference(r + 2, value, after))
        {
            // A reference is never shorter than the one or two units it stands for.
            if (value == 0)
                *w++ = u'?';
            else if (value < 0x10000)
                *w++ = static_cast<char16_t>(value);
            else
            {
                value -= 0x10000;
                *w++ = static_cast<char16_t>(0xD800 + (value >> 10));
                *w++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
            }
            r = after;
            continue;
        }
        bool replaced = false;
        if (named)
        {
            for (const NamedEntity& e : kNamedEntities)
            {
                if (StartsWith(r + 1, e.name))
                {
                    *w++ = e.ch;
                    r += 1 + e.length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            *w++ = *r++;
    }
    _SetStringEnd(w - chars);
}

// --- URIs ---

void QoString::EscapeURI(int mode)
{
    ToUTF8Units();
    const long long length = GetLength();
    if (length == 0)
        return;
    QoString result;
    result._Reserve(3 * length, 0);
    char16_t* w = result.GetBuffer();
    for (long long i = 0; i < length; ++i)
    {
        const char16_t c = chars[i];
        if (KeptInURI(c, mode))
            *w++ = c;
        else
        {
            WriteHex(w, 4, c, 1, URIEscapeFormat);
            w += 3;
        }
    }
    result._SetStringEnd(w - result.c_str());
    MoveAssign(result);
}

void QoString::UnescapeURI()
{
    const long long length = GetLength();
    if (std::char_traits<char16_t>::find(chars, static_cast<size_t>(length), u'%') == nullptr)
        return;

    std::string bytes;
    bytes.reserve(static_cast<size_t>(length) + 1);
    const char16_t* p = chars;
    const char16_t* const end = chars + length;
    while (p < end)
    {
        if (*p != u'%')
        {
            // Characters that stand for themselves keep their value: their UTF-8 bytes join the
            // decoded escapes.
            const char16_t* run = p;
            while (p < end && *p != u'%')
                ++p;
            AppendUTF8(bytes, run, static_cast<size_t>(p - run));
            continue;
        }
        if (p + 1 == end)
        {
            bytes += '%';
            ++p;
            continue;
        }
        if (p[1] == u'%')
        {
            bytes += '%';
            p += 2;
            continue;
        }
        const int high = HexDigitValue(p[1]);
        if (high < 0)
        {
            p += 2; // '%' and the character after it are dropped
            continue;
        }
        const int low = p + 2 < end ? HexDigitValue(p[2]) : -1;
        if (low >= 0)
            bytes += static_cast<char>(high * 16 + low);
        // A '%' with one digit is dropped with both (never past the end of the text).
        p = p + 2 < end ? p + 3 : end;
    }
    ConvertFromUTF8String(bytes.c_str());
}
