/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Malformed input never fails a
 * conversion: it is replaced and decoding goes on, so a text with replacements does not convert
 * back to its original.
 */
#include "platform/win32/PathText.h"

std::string QoUTF16ToUTF8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        // A high surrogate followed by a low one makes one code point, and ++i consumes the second
        // unit: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        // The size of the value sets the number of bytes, with six bits in each byte after the
        // first: U+20AC becomes E2 82 AC.
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string QoUTF8ToUTF16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow; -1 marks a stray continuation byte or a byte
        // from F8 up.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence that the end of the text cuts short is invalid, which also keeps the loop
        // below inside the text.
        bool valid = extra >= 0 && i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // valid is tested first, so minimum is never indexed with -1. C0 80 decodes to 0, below
        // the 0x80 that two bytes need, and is refused.
        if (valid && (c < minimum[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
            valid = false;
        if (!valid)
        {
            out += u'\uFFFD';
            // Only one byte is skipped, so a good character after a broken lead byte survives: E2
            // 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        if (c >= 0x10000)
        {
            // For U+1F600 the remainder 0xF600 splits into 0x3D and 0x200, giving D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            out += static_cast<char16_t>(c);
        i += extra + 1;
    }
    return out;
}

std::string QoPathToUTF8(LPCWSTR path)
{
    // A string view must not be built from a null pointer.
    if (path == nullptr)
        return std::string();
    return QoUTF16ToUTF8(std::u16string_view(path));
}
