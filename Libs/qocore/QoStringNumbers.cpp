// Numbers to text and back: the parsers with their clamping rules, the decimal and hexadecimal
// writers, and the string operations built on them.

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoStringText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

// Converts between UTF-16 text and numbers. The parsers that take options strip the lead with
// SkipLead, collect digits with ReadHex or ReadDecimal up to the limit of the target type, and
// turn to DefaultValue when no digit was read. The writers work in two steps: with a null or too
// small buffer they write nothing and return the size needed, terminator included; with enough
// room they fill the buffer and return 0. SetNumberText and AppendInt use the first step to
// reserve room in a string and the second to write straight into it.
const QoNumberFormat DefaultNumberFormat = {0, 0};
const QoHexNumberFormat URIEscapeFormat = {true, u"%", {3, u'0'}};
const QoNumberParseOptions DefaultNumberParseOptions = {false, 0, 0, true};

namespace
{
bool IsDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

using QoStringText::HexDigitValue;

// What an input without digits yields, for a target type with the range [low, high].
long long DefaultValue(const QoNumberParseOptions& options, long long low, long long high)
{
    if (options.defaultMode == 0)
        return 0;
    // A positive mode reads the default as unsigned, so a negative one becomes huge and is clamped
    // to the top: -1 with high 65535 gives 65535. A negative mode clamps it as a signed value to
    // both ends.
    if (options.defaultMode > 0)
    {
        const unsigned long long u = static_cast<unsigned long long>(options.defaultValue);
        return u > static_cast<unsigned long long>(high) ? high : static_cast<long long>(u);
    }
    if (options.defaultValue < low)
        return low;
    if (options.defaultValue > high)
        return high;
    return options.defaultValue;
}

// Leading blanks (with skipBlanks) and the "0x" prefix (with allowHex; a second one is skipped too).
const char16_t* SkipLead(const char16_t* p, const QoNumberParseOptions& options, bool& hex)
{
    if (options.skipBlanks)
        while (*p == u' ' || *p == u'\t')
            ++p;
    hex = false;
    // Only a lower-case 'x' counts. p[1] may be read because p[0] is then '0' and not the
    // terminator. "0x0x1F" leaves p at "1F".
    if (options.allowHex && p[0] == u'0' && p[1] == u'x')
    {
        hex = true;
        p += 2;
        if (p[0] == u'0' && p[1] == u'x')
            p += 2;
    }
    return p;
}

struct HexDigits
{
    bool any;                 // at least one hexadecimal digit
    int significant;          // digits after leading zeros, counted up to maxDigits + 1
    unsigned long long value; // of the first maxDigits significant digits
};

// Stops at the first character that is no hexadecimal digit or at the first digit too many. With
// maxDigits 4, "0012345" gives value 0x1234 and significant 5, which is how callers recognise an
// overflow.
HexDigits ReadHex(const char16_t* p, int maxDigits)
{
    HexDigits r{false, 0, 0};
    for (int d; (d = HexDigitValue(*p)) >= 0; ++p)
    {
        r.any = true;
        // Leading zeros use up no digit places, but any is already set, so "0x0" is a real zero
        // and not an input without digits.
        if (r.significant == 0 && d == 0)
            continue;
        if (r.significant == maxDigits)
        {
            r.significant = maxDigits + 1;
            break;
        }
        ++r.significant;
        r.value = (r.value << 4) | static_cast<unsigned>(d);
    }
    return r;
}

struct DecimalDigits
{
    bool any;
    bool overflow;
    unsigned long long value; // clamped to the limit on overflow
};

DecimalDigits ReadDecimal(const char16_t* p, unsigned long long limit)
{
    DecimalDigits r{false, false, 0};
    for (; IsDecimalDigit(*p); ++p)
    {
        r.any = true;
        // This cannot wrap: r.value is at most limit, and the largest limit passed in here is
        // 0xFFFFFFFF. With limit 65535, "70000" reaches 7000, then next is 70000 and the result is
        // clamped to 65535.
        const unsigned long long next = r.value * 10 + static_cast<unsigned>(*p - u'0');
        if (next > limit)
        {
            r.value = limit;
            r.overflow = true;
            break;
        }
        r.value = next;
    }
    return r;
}

// The unsigned parsers differ only in their limits.
unsigned long long ParseUnsigned(const char16_t* text, const QoNumberParseOptions& options,
                                 unsigned long long limit, int hexDigits)
{
    bool hex;
    const char16_t* p = SkipLead(text ? text : u"", options, hex);
    if (hex)
    {
        const HexDigits h = ReadHex(p, hexDigits);
        if (!h.any)
            return static_cast<unsigned long long>(DefaultValue(options, 0, static_cast<long long>(limit)));
        // hexDigits is the digit count of limit itself (4 for 0xFFFF), so a value that fits the
        // digit count also fits the limit.
        return h.significant > hexDigits ? limit : h.value;
    }
    // Only '+' is accepted. "-5" therefore has no digits at this point and yields the default.
    if (*p == u'+')
        ++p;
    const DecimalDigits d = ReadDecimal(p, limit);
    if (!d.any)
        return static_cast<unsigned long long>(DefaultValue(options, 0, static_cast<long long>(limit)));
    return d.value;
}

// Starts at 1 because zero is still written as one digit.
int CountDecimalDigits(unsigned long long v)
{
    int n = 1;
    while (v >= 10)
    {
        v /= 10;
        ++n;
    }
    return n;
}

// minDigits is the width of the whole text, sign included. For -42 and a width of 6, fill '0'
// gives "-00042" and fill ' ' gives "   -42". A number longer than minDigits is not cut.
size_t WriteDecimal(char16_t* buffer, size_t size, unsigned long long magnitude, const QoNumberFormat& format,
                    bool negative)
{
    const int digits = CountDecimalDigits(magnitude);
    const int count = digits + (negative ? 1 : 0);
    const int width = format.minDigits > count ? format.minDigits : count;
    const size_t needed = static_cast<size_t>(width) + 1;
    if (buffer == nullptr || size < needed)
        return needed;

    char16_t* end = buffer + width;
    *end = 0;
    char16_t* p = end;
    // The digits come out last first, so they are written backwards from the terminator. The test
    // at the end makes zero produce "0".
    do
    {
        *--p = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // A space fill keeps the sign next to the digits; any other fill goes between sign and digits.
    if (negative && format.fill == u' ')
        *--p = u'-';
    char16_t* start = buffer;
    if (negative && format.fill != u' ')
        *start++ = u'-';
    // Without padding p has already met start, so the fill character 0 of DefaultNumberFormat does
    // not get into the text.
    while (p > start)
        *--p = format.fill;
    return 0;
}

// Takes the size answered by a measuring call and removes the terminator, which leaves the string
// length.
long long NeededWidth(size_t needed)
{
    return static_cast<long long>(needed) - 1;
}
} // namespace

// --- parsers ---

void QoStringBase::ParseInt32(const char16_t* text, int* value, const QoNumberParseOptions& options)
{
    constexpr long long kMax = std::numeric_limits<int>::max();
    constexpr long long kMin = std::numeric_limits<int>::min();
    bool hex;
    const char16_t* p = SkipLead(text ? text : u"", options, hex);
    if (hex)
    {
        const HexDigits h = ReadHex(p, 8);
        if (!h.any)
        {
            *value = static_cast<int>(DefaultValue(options, kMin, kMax));
            return;
        }
        // Eight digits are a 32-bit pattern; a ninth saturates towards that pattern's sign.
        const int pattern = static_cast<int>(static_cast<unsigned>(h.value));
        // "0xFFFFFFFF" is -1. "0x800000000" has nine digits, its first eight form a negative
        // pattern, and the result is the minimum.
        if (h.significant > 8)
            *value = pattern >= 0 ? static_cast<int>(kMax) : static_cast<int>(kMin);
        else
            *value = pattern;
        return;
    }
    bool negative = false;
    if (*p == u'-' || *p == u'+')
        negative = *p++ == u'-';
    // Both signs share the limit 2147483647. "-2147483648" therefore reports an overflow and
    // becomes kMin, which is its exact value, and the negation further down cannot overflow.
    const DecimalDigits d = ReadDecimal(p, static_cast<unsigned long long>(kMax));
    if (!d.any)
    {
        *value = static_cast<int>(DefaultValue(options, kMin, kMax));
        return;
    }
    if (!negative)
        *value = static_cast<int>(d.value);
    else if (d.overflow)
        *value = static_cast<int>(kMin);
    else
        *value = -static_cast<int>(d.value);
}

void QoStringBase::ParseUInt32(const char16_t* text, unsigned* value, const QoNumberParseOptions& options)
{
    *value = static_cast<unsigned>(ParseUnsigned(text, options, 0xFFFFFFFFu, 8));
}

// The limit and the four hexadecimal digits match, so the cast loses nothing.
void QoStringBase::ParseUInt16(const char16_t* text, unsigned short* value,
                               const QoNumberParseOptions& options)
{
    *value = static_cast<unsigned short>(ParseUnsigned(text, options, 0xFFFFu, 4));
}

// Leaves the cursor on the first character it did not consume, so that a caller can go on from
// there. A sign is consumed even when no digit follows: "-x" returns 0 with the cursor on 'x'.
// With skipChar ',' the text "1,234" gives 1234. Blanks and "0x" get no special treatment.
int QoStringBase::ParseIntAdvance(const char16_t** cursor, char16_t skipChar)
{
    if (cursor == nullptr || *cursor == nullptr)
        return 0;
    const char16_t* p = *cursor;
    bool negative = false;
    if (*p == u'-' || *p == u'+')
        negative = *p++ == u'-';
    // 32-bit arithmetic that wraps silently, done unsigned so that it stays defined.
    uint32_t v = 0;
    // Large input wraps modulo 2^32 instead of being clamped: "4294967297" gives 1.
    for (; IsDecimalDigit(*p) || (skipChar != 0 && *p == skipChar); ++p)
        if (*p != skipChar)
            v = v * 10 + static_cast<uint32_t>(*p - u'0');
    *cursor = p;
    return static_cast<int>(negative ? 0u - v : v);
}

// --- writers ---

size_t QoStringBase::WriteUInt16(char16_t* buffer, size_t size, unsigned short value)
{
    return WriteDecimal(buffer, size, value, DefaultNumberFormat, false);
}

size_t QoStringBase::WriteUInt32(char16_t* buffer, size_t size, unsigned value)
{
    return WriteDecimal(buffer, size, value, DefaultNumberFormat, false);
}

size_t QoStringBase::WriteUInt64(char16_t* buffer, size_t size, unsigned long long magnitude,
                                 const QoNumberFormat& format, bool negative)
{
    return WriteDecimal(buffer, size, magnitude, format, negative);
}

size_t QoStringBase::WriteInt32(char16_t* buffer, size_t size, unsigned magnitude,
                                const QoNumberFormat& format, bool negative)
{
    return WriteDecimal(buffer, size, magnitude, format, negative);
}

// byteWidth cuts a sign-extended value back to its own size: all 64 bits set with byteWidth 2
// gives "ffff". Other widths than 1, 2 and 4 leave the value as it is.
size_t QoStringBase::WriteHex(char16_t* buffer, size_t size, unsigned long long value, int byteWidth,
                              const QoHexNumberFormat& format)
{
    if (byteWidth == 1)
        value &= 0xFF;
    else if (byteWidth == 2)
        value &= 0xFFFF;
    else if (byteWidth == 4)
        value &= 0xFFFFFFFF;

    const size_t prefixLength = format.prefix ? std::char_traits<char16_t>::length(format.prefix) : 0;
    int digits = 1;
    for (unsigned long long v = value >> 4; v != 0; v >>= 4)
        ++digits;
    const size_t count = static_cast<size_t>(digits) + prefixLength;
    // The width includes the prefix: URIEscapeFormat asks for 3, so 0x0A becomes "%0A". Testing
    // minDigits > 0 first keeps a negative one from turning into a huge size_t.
    const size_t width = format.digits.minDigits > 0 && static_cast<size_t>(format.digits.minDigits) > count
                             ? static_cast<size_t>(format.digits.minDigits)
                             : count;
    if (buffer == nullptr || size < width + 1)
        return width + 1;

    const char16_t* const letters = format.upperCase ? u"0123456789ABCDEF" : u"0123456789abcdef";
    char16_t* p = buffer + width;
    *p = 0;
    do
    {
        *--p = letters[value & 0xF];
        value >>= 4;
    } while (value != 0);
    // A space fill stands in front of the prefix; any other fill lies between prefix and digits.
    const bool spaceFill = format.digits.fill == u' ';
    // At this point p stands on the first digit. With prefix "0x", width 6 and a space fill, 0x1F
    // becomes "  0x1F"; with fill '0' it becomes "0x001F".
    if (spaceFill)
    {
        p -= prefixLength;
        std::memcpy(p, format.prefix, prefixLength * sizeof(char16_t));
    }
    else if (prefixLength > 0)
        std::memcpy(buffer, format.prefix, prefixLength * sizeof(char16_t));
    char16_t* const start = spaceFill ? buffer : buffer + prefixLength;
    while (p > start)
        *--p = format.digits.fill;
    return 0;
}

// --- string operations ---

namespace
{
// Calls write twice, first to measure and then to fill, so write must produce the same text both
// times. The old contents are about to be overwritten, hence no ReserveKeep. The string end is set
// last because the characters bypass the string's own methods.
template <class Write> void SetNumberText(QoString& s, Write write)
{
    const long long width = NeededWidth(write(nullptr, 0));
    if (s.GetCapacity() < width)
        s._Reserve(width, 0);
    write(s.GetBuffer(), static_cast<size_t>(width) + 1);
    s._SetStringEnd(width);
}
} // namespace

void QoString::SetUInt16(unsigned short value)
{
    SetNumberText(*this, [value](char16_t* b, size_t n) { return WriteUInt16(b, n, value); });
}

void QoString::SetUInt32(unsigned value)
{
    SetNumberText(*this, [value](char16_t* b, size_t n) { return WriteUInt32(b, n, value); });
}

void QoString::SetInt32(int value, const QoNumberFormat& format)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also covers the smallest int, whose magnitude 2147483648
    // does not fit an int.
    const unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    SetNumberText(*this,
                  [&](char16_t* b, size_t n) { return WriteInt32(b, n, magnitude, format, negative); });
}

void QoString::SetUInt64(unsigned long long value)
{
    SetNumberText(*this, [value](char16_t* b, size_t n) { return WriteUInt64(b, n, value); });
}

void QoString::AppendInt(int value)
{
    const bool negative = value < 0;
    const unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const long long width = NeededWidth(WriteInt32(nullptr, 0, magnitude, DefaultNumberFormat, negative));
    const long long length = GetLength();
    // ReserveKeep is needed because the present text stays in front of the number. chars is read
    // again after this step, so the block may move.
    if (GetCapacity() < length + width)
        _Reserve(length + width, ReserveKeep);
    WriteInt32(chars + length, static_cast<size_t>(width) + 1, magnitude, DefaultNumberFormat, negative);
    _SetStringEnd(length + width);
}

// Writes at most decimals places and cuts the rest off instead of rounding: 0.25 with one place
// gives "0.2". Trailing zeros are not written, so 1.5 with three places stays "1.5". epsilon only
// absorbs tiny representation errors near a whole digit.
void QoString::SetDouble(double x, int decimals, double epsilon)
{
    if (GetCapacity() < 8)
        _Reserve(8, 0);
    _SetStringEnd(0);

    std::u16string text;
    if (!std::isfinite(x))
    {
        // Not a number of digits at all: the C library's spelling.
        text = std::isnan(x) ? u"nan" : x < 0 ? u"-inf" : u"inf";
        Append(text.data(), static_cast<long long>(text.size()));
        return;
    }

    const double a = std::fabs(x);
    double i = std::trunc(a); // whole-number part of any size, exact in a double
    double f = a - i;
    // 2.9999999 with epsilon 0.000001 becomes 3 with no fraction left.
    if (std::fabs(f - 1) < epsilon)
    {
        i += 1;
        f = 0;
    }
    else if (std::fabs(f) < epsilon)
        f = 0;

    // The minus sign is dropped when a zero whole part is all that will be shown, so -0.3 without
    // decimals gives "0" and not "-0".
    if (x < 0 && (i >= 1 || (f > 0 && decimals >= 1)))
        text += u'-';
    // The largest finite double has 309 digits before the point, so 400 is enough.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", i);
    for (const char* d = digits; *d; ++d)
        text += static_cast<char16_t>(*d);

    if (f > 0 && decimals > 0)
    {
        text += u'.';
        // Writes all places but the last and ends early once the fraction is used up.
        for (int place = 0; place < decimals - 1 && f > 0; ++place)
        {
            const double scaled = f * 10;
            int digit = static_cast<int>(scaled);
            f = scaled - digit;
            // 0.2999999 with epsilon 0.00001 gives digit 2 and a rest near 1, which becomes 3 and
            // ends the text as "0.3". The digit 9 gets no such carry: its f would have been within
            // epsilon/10 of 1 and was caught by the test one step earlier.
            if (std::fabs(f - 1) < epsilon)
            {
                digit += 1;
                f = 0;
            }
            else if (std::fabs(f) < epsilon)
                f = 0;
            text += static_cast<char16_t>(u'0' + digit);
        }
        if (f > 0)
            text += static_cast<char16_t>(u'0' + static_cast<int>(f * 10));
    }
    Append(text.data(), static_cast<long long>(text.size()));
}
