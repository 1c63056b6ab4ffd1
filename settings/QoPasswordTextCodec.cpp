/*
 * Converts password bytes to text and back, treating each block of four bytes as one number
 * written in base 41. The codec class handles raw bytes; the free functions around it turn
 * characters into bytes, one byte each or, behind a '*', two. Decoding works on local buffers and
 * hands over its result only at the end, so a bad text leaves the caller's data as it was.
 */
#include "settings/QoPasswordTextCodec.h"

namespace
{
// A character's position is its digit value, so changing the order would make stored texts decode
// differently. Neither '-' nor '*' may be added, as both have a meaning of their own in the text.
constexpr char16_t PasswordAlphabet[] = u"0123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefg";
// Six digits suffice for a 32-bit block: 41^6 is 4750104241, above 2^32, while 41^5 is only
// 115856201.
constexpr uint32_t PasswordRadix = 41;
static_assert(sizeof(PasswordAlphabet) / sizeof(char16_t) == PasswordRadix + 1);

int PasswordDigit(char16_t c)
{
    for (uint32_t i = 0; i < PasswordRadix; ++i)
        if (PasswordAlphabet[i] == c)
            return static_cast<int>(i);
    return -1;
}
} // namespace

QoString QoPasswordTextCodec::EncodeStoredPassword(const uint8_t* bytes, size_t length) const
{
    // The extra block leaves room for the length byte: 3 bytes fit in one block, 4 bytes need two,
    // and no bytes still give one block, "000000".
    const size_t blocks = length / 4 + 1;
    std::vector<uint8_t> padded(bytes, bytes + length);
    padded.resize(blocks * 4, 0);
    // One byte of length: with the block count it names the length exactly, also above 255.
    padded.back() = static_cast<uint8_t>(length);
    QoString out;
    for (size_t b = 0; b < blocks; ++b)
    {
        // The first byte is the lowest. The single byte 65 is padded to 65, 0, 0, 1, which makes
        // 16777281 and the text "gMHe50". The cast keeps the top byte from being shifted into the
        // sign of an int.
        uint32_t v = padded[4 * b] | padded[4 * b + 1] << 8 | padded[4 * b + 2] << 16 |
                     static_cast<uint32_t>(padded[4 * b + 3]) << 24;
        if (b > 0)
            out.AppendChar(u'-');
        // The lowest digit is written first, which is why the decoder runs from the sixth
        // character back to the first.
        for (int k = 0; k < 6; ++k, v /= PasswordRadix)
            out.AppendChar(PasswordAlphabet[v % PasswordRadix]);
    }
    return out;
}

bool QoPasswordTextCodec::DecodeStoredPassword(const char16_t* text, std::vector<uint8_t>& bytes) const
{
    size_t length = 0;
    while (text[length])
        ++length;
    // n blocks take 6n characters and n - 1 separators, so length + 1 must be 7n. This also
    // refuses the empty text, so there is at least one block below.
    if ((length + 1) % 7 != 0)
        return false;
    const size_t blocks = (length + 1) / 7;
    std::vector<uint8_t> out;
    for (size_t b = 0; b < blocks; ++b)
    {
        uint32_t v = 0;
        for (int k = 5; k >= 0; --k)
        {
            const int digit = PasswordDigit(text[7 * b + static_cast<size_t>(k)]);
            if (digit < 0)
                return false;
            v = v * PasswordRadix + static_cast<uint32_t>(digit);
        }
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
    // The block count leaves four possible lengths, and the stored byte picks one: 65 blocks allow
    // 256 to 259, and a byte of 1 means 257. No match means the text is not valid.
    const size_t low = 4 * blocks - 4;
    size_t stored = low;
    while ((stored & 0xFF) != out.back() && stored < low + 3)
        ++stored;
    if ((stored & 0xFF) != out.back())
        return false;
    out.resize(stored);
    bytes = std::move(out);
    return true;
}

bool EncodePasswordText(const QoString& password, QoString& encoded)
{
    std::vector<uint8_t> bytes;
    for (const char16_t* p = password.c_str(); *p; ++p)
    {
        if (*p > 0xFF)
            return false;
        bytes.push_back(static_cast<uint8_t>(*p));
    }
    encoded = QoPasswordTextCodec().EncodeStoredPassword(bytes.data(), bytes.size());
    return true;
}

int DecodePasswordText(QoString& member, const char16_t* stored)
{
    std::vector<uint8_t> bytes;
    if (!QoPasswordTextCodec().DecodeStoredPassword(stored, bytes))
        return 12;
    // Cleared only after decoding, so a failure keeps the old text and the stored text may even be
    // the member's own.
    member.Clear();
    for (uint8_t b : bytes)
        member.AppendChar(static_cast<char16_t>(b));
    return 0;
}

QoString EncodeFlatPasswordText(const QoString& password)
{
    QoString encoded;
    if (EncodePasswordText(password, encoded))
        return encoded;
    std::vector<uint8_t> bytes;
    for (const char16_t* p = password.c_str(); *p; ++p)
    {
        // Low byte first, so U+20AC becomes AC, 20; DecodeFlatPasswordText joins the pairs in the
        // same order.
        bytes.push_back(static_cast<uint8_t>(*p & 0xFF));
        bytes.push_back(static_cast<uint8_t>(*p >> 8));
    }
    encoded = u"*";
    encoded += QoPasswordTextCodec().EncodeStoredPassword(bytes.data(), bytes.size());
    return encoded;
}

int DecodeFlatPasswordText(QoString& member, const char16_t* stored)
{
    if (stored[0] != u'*')
        return DecodePasswordText(member, stored);
    std::vector<uint8_t> bytes;
    // An odd count cannot come from whole UTF-16 units, and the loop below would read past the
    // end.
    if (!QoPasswordTextCodec().DecodeStoredPassword(stored + 1, bytes) || bytes.size() % 2 != 0)
        return 12;
    member.Clear();
    for (size_t i = 0; i < bytes.size(); i += 2)
        member.AppendChar(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    return 0;
}
