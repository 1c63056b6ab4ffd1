/*
 * Converts between UTF-8 and UTF-16 in two passes: one measures the output, the other writes it
 * into a buffer of that size. Both passes of a direction read their input through the same helper,
 * NextCodePoint or NextFromUTF8, so they agree on every replacement. The writing functions do not
 * check the buffer's size, so any change to what is written must also be made in the measuring
 * pass. The string overloads run both passes in order.
 */
#include "Libs/qocore/QoUTF8.h"

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Reads one code point from UTF-16; a lone surrogate reads as U+FFFD.
char32_t NextCodePoint(const char16_t* text, size_t count, size_t& i)
{
    char16_t c = text[i++];
    if (IsHigh(c))
    {
        // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600.
        if (i < count && IsLow(text[i]))
            return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
        // Only the high surrogate has been consumed; the unit after it is read on its own by the
        // next call.
        return kReplacement;
    }
    if (IsLow(c))
        return kReplacement;
    return c;
}

// These limits must match the branches of Encode, or EncodedLength would size the buffer wrongly.
size_t Utf8Bytes(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Reads one code point from UTF-8. Ill-formed input yields U+FFFD for its maximal subpart: the
// longest prefix of a well-formed sequence, or a single byte when no such prefix starts here.
char32_t NextFromUTF8(const unsigned char* b, size_t count, size_t& i)
{
    unsigned char c = b[i++];
    if (c < 0x80)
        return c;
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII; they fall
    // through to the replacement, as do stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF)
    {
        need = 1;
        cp = c & 0x1F;
    }
    else if (c >= 0xE0 && c <= 0xEF)
    {
        need = 2;
        cp = c & 0x0F;
        // After E0 a second byte below A0 would encode a value under 0x800, which is overlong;
        // after ED one above 9F would encode a surrogate.
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        need = 3;
        cp = c & 0x07;
        // After F0 a second byte below 90 would encode a value under 0x10000; after F4 one above
        // 8F would pass 0x10FFFF.
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    }
    else
        return kReplacement;
    for (int k = 0; k < need; ++k)
    {
        // Input that ends inside a sequence gives one replacement for all the bytes read so far.
        if (i >= count)
            return kReplacement;
        unsigned char t = b[i];
        // The byte that does not fit is not consumed, so it starts the next code point: E2 82 41
        // gives U+FFFD and then "A".
        if (k == 0 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF))
            return kReplacement;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (t & 0x3F);
        ++i;
    }
    return cp;
}
} // namespace

namespace QoUTF8
{
size_t EncodedLength(const char16_t* text, size_t count) noexcept
{
    size_t n = 0;
    for (size_t i = 0; i < count;)
    {
        // Runs of ASCII, the bulk of markup, one byte a unit.
        const size_t run = i;
        while (i < count && text[i] < 0x80)
            ++i;
        n += i - run;
        if (i < count)
            n += Utf8Bytes(NextCodePoint(text, count, i));
    }
    return n;
}

size_t Encode(const char16_t* text, size_t count, char* out) noexcept
{
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    for (size_t i = 0; i < count;)
    {
        while (i < count && text[i] < 0x80)
            *o++ = static_cast<unsigned char>(text[i++]);
        // The ASCII run may have used up the text, and NextCodePoint reads a unit without checking
        // that one is left.
        if (i == count)
            break;
        char32_t cp = NextCodePoint(text, count, i);
        if (cp < 0x80)
            *o++ = static_cast<unsigned char>(cp);
        else if (cp < 0x800)
        {
            *o++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            *o++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else
        {
            *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    }
    return static_cast<size_t>(reinterpret_cast<char*>(o) - out);
}

std::string Encode(std::u16string_view text)
{
    std::string out(EncodedLength(text.data(), text.size()), '\0');
    Encode(text.data(), text.size(), out.data());
    return out;
}

size_t DecodedLength(const char* bytes, size_t count) noexcept
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    size_t n = 0;
    for (size_t i = 0; i < count;)
        n += NextFromUTF8(b, count, i) >= 0x10000 ? 2 : 1;
    return n;
}

size_t Decode(const char* bytes, size_t count, char16_t* out) noexcept
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    char16_t* o = out;
    for (size_t i = 0; i < count;)
    {
        char32_t cp = NextFromUTF8(b, count, i);
        if (cp >= 0x10000)
        {
            // The 20 bits left are split in two halves: 0x1F600 becomes 0xF600, giving D800 + 0x3D
            // = D83D and DC00 + 0x200 = DE00.
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
            *o++ = static_cast<char16_t>(cp);
    }
    return static_cast<size_t>(o - out);
}

std::u16string Decode(std::string_view bytes)
{
    std::u16string out(DecodedLength(bytes.data(), bytes.size()), u'\0');
    Decode(bytes.data(), bytes.size(), out.data());
    return out;
}
} // namespace QoUTF8
