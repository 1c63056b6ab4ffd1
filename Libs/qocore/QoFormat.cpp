/*
 * Formats printf-style text into a bounded char16_t buffer and builds QoString formatting on top
 * of it. QoFormatBounded copies plain runs to an Output and hands each '%' to Convert, which reads
 * flags, width, precision and size into a Spec, fetches the argument and calls the matching Put
 * function. Output goes on counting past the buffer's end, so a truncated result still reports the
 * full length, and FormatV uses that length to pick its next capacity. Convert moves the format
 * pointer and the argument list by reference, so the order in which arguments are fetched must
 * match the order in the format text.
 */
#include "Libs/qocore/QoFormat.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoUTF8.h"

namespace
{
// Counts every unit of the output and stores those that fit.
class Output
{
public:
    // A null buffer gets a count of 0, so the Put functions need no null check of their own and
    // the output is only measured.
    Output(char16_t* buffer, size_t count) : buffer(buffer), count(buffer ? count : 0) {}

    void Put(char16_t c)
    {
        if (length < count)
            buffer[length] = c;
        ++length;
    }
    void Put(const char16_t* text, size_t n)
    {
        // Tested before the subtraction: length can already be past count, and count - length
        // would then wrap to a huge room.
        if (length < count)
        {
            const size_t room = count - length;
            std::memcpy(buffer + length, text, (n < room ? n : room) * sizeof(char16_t));
        }
        length += n;
    }
    void Repeat(char16_t c, size_t n)
    {
        // Stops at the buffer's end, so a width of two billion costs no more than the buffer's
        // size; the rest is only added to length.
        for (size_t i = 0; i < n && length + i < count; ++i)
            buffer[length + i] = c;
        length += n;
    }
    size_t Length() const { return length; }

private:
    char16_t* buffer;
    size_t count;
    size_t length = 0;
};

// Bits of Spec::flags, combined freely; conflicts such as '-' with '0' are settled where the
// padding is written, not while parsing.
enum Flags : unsigned
{
    FlagLeft = 1,
    FlagPlus = 2,
    FlagSpace = 4,
    FlagAlternate = 8,
    FlagZero = 16,
};

// The size prefix of a conversion, which selects the type va_arg reads. A type other than the one
// the caller passed would also misread the arguments after it.
enum class Size
{
    None,
    Char,       // hh
    Short,      // h
    Long,       // l: 32 bits
    LongLong,   // ll
    Int32,      // I32
    Int64,      // I64
    Pointer,    // I, z, t
    IntMax,     // j
    Wide,       // w
    LongDouble, // L
};

// One parsed conversion. Convert keeps width at or below INT_MAX, which PutFloating's cast to int
// relies on; a width of 0 means no padding, while a precision of 0 differs from none (-1).
struct Spec
{
    unsigned flags = 0;
    size_t width = 0;
    int precision = -1; // none
    Size size = Size::None;
};

// Pads a piece of text to the width: spaces on the left, or zeros when the 0 flag asks for them,
// or spaces on the right when left-justified.
void PutPadded(Output& out, const Spec& spec, const char16_t* text, size_t n)
{
    const size_t pad = spec.width > n ? spec.width - n : 0;
    // Tested before the 0 flag: zeros added on the right would read as part of the text.
    if (spec.flags & FlagLeft)
    {
        out.Put(text, n);
        out.Repeat(u' ', pad);
        return;
    }
    out.Repeat((spec.flags & FlagZero) ? u'0' : u' ', pad);
    out.Put(text, n);
}

// Writes an integer as padding, prefix, zeros and digits. The sign travels in negative, apart from
// the magnitude, and is used for d and i only. Example: -42 with %08d has prefix "-", two digits
// and total 3, so pad is 5 and the result is "-0000042".
void PutInteger(Output& out, const Spec& spec, char conv, unsigned long long magnitude, bool negative)
{
    const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
    const char* const letters = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // Large enough for 64 bits in the smallest base: octal needs 22 digits.
    char16_t digits[32];
    size_t n = 0;
    // Fills the array from its end, since the lowest digit comes out first. A magnitude of 0
    // yields no digits at all; its "0" comes from the minimum digit count below.
    for (unsigned long long v = magnitude; v != 0; v /= base)
        digits[sizeof digits / sizeof *digits - ++n] = static_cast<char16_t>(letters[v % base]);
    const char16_t* digitText = digits + sizeof digits / sizeof *digits - n;

    // Minimum digits: the precision (a zero precision prints nothing for 0), otherwise one.
    size_t minDigits = spec.precision >= 0 ? static_cast<size_t>(spec.precision) : 1;
    // Example: 8 in octal is "10", so n is 2, minDigits becomes 3 and one zero is put in front:
    // "010". A precision that already adds zeros is left as it is.
    if (conv == 'o' && (spec.flags & FlagAlternate) && minDigits <= n)
        minDigits = n + 1; // the first digit becomes a 0 (0 itself is already "0")
    if (conv == 'o' && (spec.flags & FlagAlternate) && magnitude == 0 && minDigits == 0)
        minDigits = 1;
    const size_t zeros = minDigits > n ? minDigits - n : 0;

    char16_t prefix[2];
    size_t prefixLength = 0;
    if (conv == 'd' || conv == 'i')
    {
        if (negative)
            prefix[prefixLength++] = u'-';
        else if (spec.flags & FlagPlus)
            prefix[prefixLength++] = u'+';
        else if (spec.flags & FlagSpace)
            prefix[prefixLength++] = u' ';
    }
    else if ((conv == 'x' || conv == 'X') && (spec.flags & FlagAlternate) && magnitude != 0)
    {
        // The second character is the conversion letter itself, so 255 gives "0xff" with %#x and
        // "0XFF" with %#X.
        prefix[prefixLength++] = u'0';
        prefix[prefixLength++] = static_cast<char16_t>(conv);
    }

    const size_t total = prefixLength + zeros + n;
    const size_t pad = spec.width > total ? spec.width - total : 0;
    // The 0 flag gives way to a precision and to left-justification.
    const bool zeroPad = (spec.flags & FlagZero) && !(spec.flags & FlagLeft) && spec.precision < 0;
    if (!(spec.flags & FlagLeft) && !zeroPad)
        out.Repeat(u' ', pad);
    // Spaces go before the prefix but padding zeros after it; otherwise a sign or "0x" would end
    // up in the middle of the zeros.
    out.Put(prefix, prefixLength);
    if (zeroPad)
        out.Repeat(u'0', pad);
    out.Repeat(u'0', zeros);
    out.Put(digitText, n);
    if (spec.flags & FlagLeft)
        out.Repeat(u' ', pad);
}

// Reads one signed argument and widens it to long long. Returns false, with no argument taken, for
// sizes that don't apply to integers (w and L), which makes the whole format invalid.
bool FetchSigned(const Spec& spec, va_list& args, long long& value)
{
    switch (spec.size)
    {
    case Size::None:
    case Size::Long:
    case Size::Int32:
        value = va_arg(args, int);
        return true;
    case Size::Short:
        // Variadic calls promote short and char to int, so int is what must be read; the cast then
        // drops the upper bits. Example: 65535 with %hd prints -1.
        value = static_cast<short>(va_arg(args, int));
        return true;
    case Size::Char:
        value = static_cast<signed char>(va_arg(args, int));
        return true;
    case Size::LongLong:
    case Size::Int64:
        value = va_arg(args, long long);
        return true;
    case Size::Pointer:
        value = va_arg(args, ptrdiff_t);
        return true;
    case Size::IntMax:
        value = va_arg(args, intmax_t);
        return true;
    default:
        return false;
    }
}

// Unsigned counterpart of FetchSigned. The narrowing casts matter for promoted negative values: a
// char of -1 with %hhx prints "ff", not "ffffffff".
bool FetchUnsigned(const Spec& spec, va_list& args, unsigned long long& value)
{
    switch (spec.size)
    {
    case Size::None:
    case Size::Long:
    case Size::Int32:
        value = va_arg(args, unsigned);
        return true;
    case Size::Short:
        value = static_cast<unsigned short>(va_arg(args, unsigned));
        return true;
    case Size::Char:
        value = static_cast<unsigned char>(va_arg(args, unsigned));
        return true;
    case Size::LongLong:
    case Size::Int64:
        value = va_arg(args, unsigned long long);
        return true;
    case Size::Pointer:
        value = va_arg(args, size_t);
        return true;
    case Size::IntMax:
        value = va_arg(args, uintmax_t);
        return true;
    default:
        return false;
    }
}

void PutWideString(Output& out, const Spec& spec, const char16_t* s)
{
    if (s == nullptr)
        s = u"(null)";
    size_t n = 0;
    // With a precision the text need not be terminated: read no further than it.
    while ((spec.precision < 0 || n < static_cast<size_t>(spec.precision)) && s[n] != 0)
        ++n;
    PutPadded(out, spec, s, n);
}

void PutNarrowString(Output& out, const Spec& spec, const char* s)
{
    if (s == nullptr)
        s = "(null)";
    // With a precision, strnlen looks at no more than that many bytes, so the string need not be
    // terminated.
    const size_t bytes =
        spec.precision >= 0 ? strnlen(s, static_cast<size_t>(spec.precision)) : std::strlen(s);
    // Decoded before padding, so the width counts char16_t units while the precision has counted
    // bytes.
    const std::u16string text = QoUTF8::Decode(std::string_view(s, bytes));
    PutPadded(out, spec, text.data(), text.size());
}

// Rebuilds the conversion as a narrow format and leaves the digits to snprintf. Width and
// precision are passed through '*', and a precision of -1 counts there as none.
void PutFloating(Output& out, const Spec& spec, char conv, double value)
{
    // The longest text is '%', five flags, "*.*", the letter and the terminator: 11 characters.
    char format[16];
    char* f = format;
    *f++ = '%';
    if (spec.flags & FlagLeft)
        *f++ = '-';
    if (spec.flags & FlagPlus)
        *f++ = '+';
    if (spec.flags & FlagSpace)
        *f++ = ' ';
    if (spec.flags & FlagAlternate)
        *f++ = '#';
    if (spec.flags & FlagZero)
        *f++ = '0';
    std::strcpy(f, "*.*");
    f += 3;
    *f++ = conv;
    *f = 0;
    const int width = static_cast<int>(spec.width);
    char small[128];
    const int n = std::snprintf(small, sizeof small, format, width, spec.precision, value);
    if (n < 0)
        return;
    std::string big;
    const char* text = small;
    // snprintf returns the full length even when it cut the text, so a second call with n + 1
    // bytes is sure to fit. A large value with %f, or a wide field, gets here.
    if (static_cast<size_t>(n) >= sizeof small)
    {
        big.resize(static_cast<size_t>(n) + 1);
        std::snprintf(big.data(), big.size(), format, width, spec.precision, value);
        text = big.data();
    }
    // Goes through unsigned char so that a byte above 0x7F is not sign-extended into a different
    // char16_t.
    for (int i = 0; i < n; ++i)
        out.Put(static_cast<unsigned char>(text[i]));
}

// Reads decimal digits into an int; false when the number does not fit.
bool ReadNumber(const char16_t*& f, int& value)
{
    // Without digits the result is 0 and f stays put: a missing width means 0, and a lone '.'
    // means precision 0.
    long long v = 0;
    for (; *f >= u'0' && *f <= u'9'; ++f)
    {
        v = v * 10 + (*f - u'0');
        // Checked after each digit, so v is at most INT_MAX before the next multiplication and
        // cannot overflow a long long.
        if (v > INT_MAX)
            return false;
    }
    value = static_cast<int>(v);
    return true;
}

// Consumes the size prefix, if there is one, and leaves f on the conversion letter. Looking ahead
// is within bounds because each further unit is read only after the one before it proved not to be
// the terminator.
Size ReadSize(const char16_t*& f)
{
    switch (*f)
    {
    case u'h':
        if (f[1] == u'h')
        {
            f += 2;
            return Size::Char;
        }
        ++f;
        return Size::Short;
    case u'l':
        if (f[1] == u'l')
        {
            f += 2;
            return Size::LongLong;
        }
        ++f;
        return Size::Long;
    case u'I':
        // The longer prefixes are tried first: "I64d" consumes three units, while "Id" consumes
        // one and takes the pointer size.
        if (f[1] == u'3' && f[2] == u'2')
        {
            f += 3;
            return Size::Int32;
        }
        if (f[1] == u'6' && f[2] == u'4')
        {
            f += 3;
            return Size::Int64;
        }
        ++f;
        return Size::Pointer;
    case u'z':
    case u't':
        ++f;
        return Size::Pointer;
    case u'j':
        ++f;
        return Size::IntMax;
    case u'w':
        ++f;
        return Size::Wide;
    case u'L':
        ++f;
        return Size::LongDouble;
    default:
        return Size::None;
    }
}

// One conversion after its '%'; false when the format is invalid.
bool Convert(Output& out, const char16_t*& f, va_list& args)
{
    Spec spec;
    // Flags may come in any order and repeat. Leading zeros are taken here, so "%08d" gives the 0
    // flag and a width of 8.
    for (;; ++f)
    {
        if (*f == u'-')
            spec.flags |= FlagLeft;
        else if (*f == u'+')
            spec.flags |= FlagPlus;
        else if (*f == u' ')
            spec.flags |= FlagSpace;
        else if (*f == u'#')
            spec.flags |= FlagAlternate;
        else if (*f == u'0')
            spec.flags |= FlagZero;
        else
            break;
    }

    if (*f == u'*')
    {
        ++f;
        const int w = va_arg(args, int);
        if (w < 0)
        {
            spec.flags |= FlagLeft;
            // Negated as long long because -INT_MIN does not fit an int; the resulting 2147483648
            // is then refused by the check against INT_MAX.
            spec.width = static_cast<size_t>(-static_cast<long long>(w));
        }
        else
            spec.width = static_cast<size_t>(w);
    }
    else
    {
        int w;
        if (!ReadNumber(f, w))
            return false;
        spec.width = static_cast<size_t>(w);
    }
    if (spec.width > INT_MAX)
        return false;

    if (*f == u'.')
    {
        ++f;
        if (*f == u'*')
        {
            ++f;
            const int p = va_arg(args, int);
            spec.precision = p < 0 ? -1 : p;
        }
        else if (!ReadNumber(f, spec.precision))
            return false;
    }

    spec.size = ReadSize(f);
    const char16_t conv = *f;
    // The text ended inside a conversion. Returning before the increment keeps f from passing the
    // terminator.
    if (conv == 0)
        return false;
    ++f;

    switch (conv)
    {
    case u'%':
        // Flags and width have no effect on a percent sign, though a '*' before it has already
        // taken its argument.
        out.Put(u'%');
        return true;
    case u'd':
    case u'i':
    {
        long long v;
        if (!FetchSigned(spec, args, v))
            return false;
        // Negated in unsigned arithmetic, which is defined for LLONG_MIN too, where -v would
        // overflow.
        const unsigned long long magnitude =
            v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        PutInteger(out, spec, static_cast<char>(conv), magnitude, v < 0);
        return true;
    }
    case u'u':
    case u'o':
    case u'x':
    case u'X':
    {
        unsigned long long v;
        if (!FetchUnsigned(spec, args, v))
            return false;
        PutInteger(out, spec, static_cast<char>(conv), v, false);
        return true;
    }
    case u's':
    case u'S':
    {
        // Without a size, %s is the string of the formatter's own width and %S the other one.
        bool wide;
        // An explicit size overrides the letter's case: %hs and %hS are both narrow, %ls and %lS
        // both wide.
        if (spec.size == Size::None)
            wide = conv == u's';
        else if (spec.size == Size::Long || spec.size == Size::Wide)
            wide = true;
        else if (spec.size == Size::Short)
            wide = false;
        else
            return false;
        if (wide)
            PutWideString(out, spec, va_arg(args, const char16_t*));
        else
            PutNarrowString(out, spec, va_arg(args, const char*));
        return true;
    }
    case u'c':
    case u'C':
    {
        bool wide;
        if (spec.size == Size::None)
            wide = conv == u'c';
        else if (spec.size == Size::Long || spec.size == Size::Wide)
            wide = true;
        else if (spec.size == Size::Short)
            wide = false;
        else
            return false;
        const int v = va_arg(args, int);
        char16_t ch;
        if (wide)
            ch = static_cast<char16_t>(v);
        else
        {
            // A single byte is a character of its own only in the ASCII range of UTF-8.
            const unsigned char b = static_cast<unsigned char>(v);
            // Example: 0x41 gives 'A', while 0xE9 could only be part of a longer sequence and
            // gives U+FFFD.
            ch = b < 0x80 ? b : u'\xFFFD';
        }
        Spec charSpec = spec;
        charSpec.precision = -1;
        PutPadded(out, charSpec, &ch, 1);
        return true;
    }
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
    {
        if (spec.size != Size::None && spec.size != Size::Long && spec.size != Size::LongDouble)
            return false;
        PutFloating(out, spec, static_cast<char>(conv), va_arg(args, double));
        return true;
    }
    case u'p':
    {
        const uintptr_t v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        char16_t digits[16];
        // Takes the highest four bits first and keeps leading zeros: 0x1A2B gives
        // "0000000000001A2B".
        for (int i = 15; i >= 0; --i)
            digits[15 - i] = static_cast<char16_t>("0123456789ABCDEF"[(v >> (4 * i)) & 0xF]);
        PutPadded(out, spec, digits, 16);
        return true;
    }
    default:
        // Including %n: a format text is not allowed to write to memory.
        return false;
    }
}
} // namespace

QoFormatResult QoFormatBounded(char16_t* buffer, size_t count, const char16_t* format, va_list args)
{
    if (format == nullptr)
        format = u"";
    va_list ap;
    // Works on a copy, so the caller's args stay unread; FormatV depends on this when it formats
    // the same arguments again.
    va_copy(ap, args);
    Output out(buffer, count);
    bool valid = true;
    for (const char16_t* f = format; *f;)
    {
        if (*f != u'%')
        {
            const char16_t* run = f;
            while (*f && *f != u'%')
                ++f;
            out.Put(run, static_cast<size_t>(f - run));
            continue;
        }
        ++f;
        if (!Convert(out, f, ap))
        {
            valid = false;
            break;
        }
    }
    va_end(ap);

    if (!valid)
    {
        if (buffer && count > 0)
            buffer[0] = 0;
        // Discards the length counted so far; what earlier conversions wrote is cut off by the
        // terminator at the start.
        return {QoFormatStatus::Invalid, 0};
    }
    const size_t length = out.Length();
    if (buffer && length < count)
        buffer[length] = 0;
    // An exact fit counts as Ok. With a count of 4, "abc" is terminated, "abcd" is Ok without a
    // terminator, and "abcde" is Truncated with length 5 and only "abcd" stored.
    return {length > count ? QoFormatStatus::Truncated : QoFormatStatus::Ok, length};
}

int QoVsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args, QoFormatStatus* status)
{
    QoFormatResult r = QoFormatBounded(buffer, count, format, args);
    // Reached only with a count above INT_MAX, since a longer output would otherwise be Truncated
    // already.
    if (r.status == QoFormatStatus::Ok && r.length > INT_MAX)
    {
        // The count cannot be reported.
        if (buffer && count > 0)
            buffer[0] = 0;
        r.status = QoFormatStatus::Invalid;
    }
    if (status)
        *status = r.status;
    return r.status == QoFormatStatus::Ok ? static_cast<int>(r.length) : -1;
}

int QoSnwprintf(char16_t* buffer, size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = QoVsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

// --- QoString ---

void QoString::Format(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // Calls va_end from a destructor, so it also runs if FormatV leaves by an exception.
    struct End
    {
        va_list& args;
        ~End() { va_end(args); }
    } end{args};
    FormatV(format, args);
}

void QoString::FormatV(const char16_t* format, va_list args)
{
    // Formatted into a string of its own: an argument may be this string's own text.
    QoString text;
    long long capacity = 1024;
    for (;;)
    {
        if (text.GetCapacity() < capacity)
            text._Reserve(capacity, 0);
        text._SetStringEnd(0);
        text.MarkLengthUnknown();
        // Every pass formats from the beginning with the same args. The count is the requested
        // capacity, even if the block is larger.
        const QoFormatResult r =
            QoFormatBounded(text.GetBuffer(), static_cast<size_t>(capacity), format, args);
        if (r.status == QoFormatStatus::Invalid)
            break;
        if (r.status == QoFormatStatus::Ok)
        {
            // The formatter leaves no terminator when the text fills the block exactly.
            text._SetStringEnd(static_cast<long long>(r.length));
            text.MarkLengthUnknown();
            text.FreeExtra();
            break;
        }
        // Grows in steps of 1,024, straight to the first step that holds the whole text.
        const long long needed = static_cast<long long>(r.length);
        // Example: a length of 1025 gives 2048 and 3000 gives 3072. The new capacity is never
        // below the needed length, so the next pass fits.
        capacity = (needed + 1023) / 1024 * 1024;
    }
    // Reached for an invalid format too: the formatter has then put a terminator at the start of
    // text, so this string loses its old content.
    MoveAssign(text);
}
