/*
 * Reads, checks, compares and prints integers held in 32- or 64-bit machine storage. Text passes
 * through ScanInt, ScanUnsignedInt or ParseInteger64, and ParseWhole or ParseNarrow turns the
 * result into the stored value or reports where reading failed. Range checks go through the
 * virtual MinValue and MaxValue, so one template body serves the classes that share a storage
 * type. The readers take no length and stop at the first character they can't use, so the text
 * must be zero-terminated.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeInteger.h"

#include <charconv>
#include <type_traits>

namespace
{
bool IsCSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

struct QoXSConversion
{
    bool negative = false;
    bool overflow = false;
    bool anyDigit = false;
    uint64_t magnitude = 0;
    size_t end = 0; // where the conversion stopped
};

// The base-10 reading of the C library's long conversions: white space, sign, digits. The
// magnitude saturates past limit, which marks an overflow.
QoXSConversion ConvertDecimal(const char16_t* text, size_t position, uint64_t limit)
{
    QoXSConversion c;
    size_t i = position;
    while (IsCSpace(text[i]))
        ++i;
    // At most one sign is taken; in "+-5" the minus then counts as a non-digit and nothing is
    // read.
    if (text[i] == u'-' || text[i] == u'+')
        c.negative = text[i++] == u'-';
    for (; text[i] >= u'0' && text[i] <= u'9'; ++i)
    {
        c.anyDigit = true;
        const uint64_t digit = text[i] - u'0';
        // Tests before multiplying, so the product never wraps. With limit 2147483648 and
        // magnitude 214748364, digit 8 passes because (limit - 8) / 10 is 214748364, while digit 9
        // gives 214748363 and overflows. The flag is never cleared and scanning goes on, so end
        // still lies after the last digit; magnitude has no meaning once overflow is set.
        if (c.magnitude > (limit - digit) / 10)
            c.overflow = true;
        else
            c.magnitude = c.magnitude * 10 + digit;
    }
    // Without a digit nothing counts as read, not even the white space or sign passed on the way.
    c.end = c.anyDigit ? i : position;
    return c;
}

// First character after leading white space.
char16_t FirstNonSpace(const char16_t* text, size_t position)
{
    while (IsCSpace(text[position]))
        ++position;
    return text[position];
}

template <typename T> QoSymbol DecimalText(T value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QoXSDatatypeText::FromAscii(buffer, static_cast<size_t>(r.ptr - buffer));
}

} // namespace

bool ScanInt(const char16_t* text, size_t& position, int32_t& value, size_t* count)
{
    if (text == nullptr || text[position] == 0)
        return false;
    // The limit is one above INT32_MAX so that -2147483648 can be read; the positive 2147483648 is
    // refused separately below.
    const QoXSConversion c = ConvertDecimal(text, position, uint64_t(INT32_MAX) + 1);
    // A number followed by a point is refused outright, so "12.5" fails instead of yielding 12
    // with position on the point.
    if (!c.anyDigit || c.overflow || text[c.end] == u'.')
        return false;
    if (!c.negative && c.magnitude > uint64_t(INT32_MAX))
        return false;
    // Negates in 64 bits because the magnitude 2147483648 has no positive int32_t form.
    value = c.negative ? static_cast<int32_t>(-static_cast<int64_t>(c.magnitude))
                       : static_cast<int32_t>(c.magnitude);
    if (count)
        *count = c.end - position;
    position = c.end;
    return true;
}

bool ScanUnsignedInt(const char16_t* text, size_t& position, uint32_t& value, size_t* count)
{
    // ConvertDecimal would report the sign but still give a magnitude, so a minus is refused
    // first, even in "-0".
    if (text == nullptr || text[position] == 0 || FirstNonSpace(text, position) == u'-')
        return false;
    const QoXSConversion c = ConvertDecimal(text, position, UINT32_MAX);
    if (!c.anyDigit || c.overflow || text[c.end] == u'.')
        return false;
    value = static_cast<uint32_t>(c.magnitude);
    if (count)
        *count = c.end - position;
    position = c.end;
    return true;
}

// text must not be null. Letters count as digits 10 to 35 in either case, and no base prefix is
// recognised: "0x1F" in base 16 reads 0 and ends at the x.
uint64_t ParseInteger64(const char16_t* text, size_t& end, int base, bool isUnsigned, bool& overflow)
{
    overflow = false;
    size_t i = 0;
    while (IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+')
        negative = text[i++] == u'-';
    uint64_t value = 0;
    bool anyDigit = false, saturated = false;
    for (;; ++i)
    {
        const char16_t c = text[i];
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'z')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'Z')
            digit = c - u'A' + 10;
        else
            break;
        if (digit >= static_cast<unsigned>(base))
            break;
        anyDigit = true;
        // Later digits are still consumed after saturation, so end covers the whole number even
        // when it doesn't fit.
        if (value > (UINT64_MAX - digit) / static_cast<unsigned>(base))
            saturated = true;
        else
            value = value * static_cast<unsigned>(base) + digit;
    }
    if (!anyDigit)
    {
        end = 0;
        return 0;
    }
    end = i;
    if (isUnsigned)
    {
        if (saturated)
        {
            overflow = true;
            return UINT64_MAX;
        }
        // A minus on an unsigned number wraps as in the C library: "-1" gives UINT64_MAX without
        // overflow. ParseWhole therefore refuses the minus before it calls.
        return negative ? 0 - value : value;
    }
    // The negative side reaches one further: -9223372036854775808 fits, 9223372036854775808 does
    // not and is clamped to INT64_MAX.
    if (saturated || (!negative && value > uint64_t(INT64_MAX)) ||
        (negative && value > uint64_t(INT64_MAX) + 1))
    {
        overflow = true;
        return negative ? static_cast<uint64_t>(INT64_MIN) : static_cast<uint64_t>(INT64_MAX);
    }
    return negative ? 0 - value : value;
}

// --- the shared branch ----------------------------------------------------------------------------

template <typename T> bool QoXSDatatypeMachineInteger<T>::IsValidText(const char16_t* text) const
{
    // Up to 18 ASCII digits, after a minus where the type is signed, are judged by their value
    // against the type's range, without a value of the type made to read them; any other text is the
    // reader's to judge.
    if (text != nullptr)
    {
        // For an unsigned type a minus is not skipped, so no digit is counted and the text goes on
        // to the full reader.
        const bool negative = std::is_signed_v<T> && text[0] == u'-';
        const char16_t* digits = text + (negative ? 1 : 0);
        size_t count = 0;
        uint64_t magnitude = 0;
        // Counting up to 19 tells a longer number from one of exactly 18 digits. Eighteen digits
        // stay below 10^18, inside int64_t, so neither the sum nor the negation can overflow.
        for (; count < 19 && digits[count] >= u'0' && digits[count] <= u'9'; ++count)
            magnitude = magnitude * 10 + uint64_t(digits[count] - u'0');
        if (count > 0 && count <= 18 && digits[count] == 0)
        {
            if constexpr (std::is_signed_v<T>)
            {
                const int64_t v = negative ? -int64_t(magnitude) : int64_t(magnitude);
                // MinValue and MaxValue are the object's own, so "200" fails for a byte and passes
                // for a short.
                return v >= int64_t(MinValue()) && v <= int64_t(MaxValue());
            }
            else
                return magnitude >= uint64_t(MinValue()) && magnitude <= uint64_t(MaxValue());
        }
    }
    // Reached by null or empty text, a plus sign, white space, stray characters and 19 or more
    // digits. A fresh object is used, so this one keeps its value.
    return TakesText(NewOfSameType(), text);
}

template <typename T> int QoXSDatatypeMachineInteger<T>::Compare(const QoXSDatatype* other) const
{
    // The cast succeeds for any class over the same T, so a byte and an int compare by value,
    // while an int and a long are incomparable.
    const auto* o = dynamic_cast<const QoXSDatatypeMachineInteger*>(other);
    if (o == nullptr)
        return QoXSIncomparable;
    return value == o->value ? QoXSEqual : value < o->value ? QoXSLess : QoXSGreater;
}

template <typename T> QoSymbol QoXSDatatypeMachineInteger<T>::GetSampleText() const
{
    QoXSDatatypeMachineInteger* probe = NewOfSameType();
    probe->SetValue(GetSampleValue(), true);
    QoSymbol text = probe->CachedValueText();
    delete probe;
    return text;
}

template <typename T> QoSymbol QoXSDatatypeMachineInteger<T>::GetValueText() const
{
    return DecimalText(value);
}

template <typename T> void QoXSDatatypeMachineInteger<T>::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    using U = std::make_unsigned_t<T>;
    // Works in the unsigned type, where wrapping is defined; adding all one bits subtracts 1
    // modulo the width.
    value = static_cast<T>(static_cast<U>(value) + (up ? U(1) : static_cast<U>(~U(0))));
}

template <typename T> int QoXSDatatypeMachineInteger<T>::GetTotalDigits() const
{
    int n = 1;
    // Division truncates toward zero, so negatives need no absolute value, which the minimum
    // lacks: -128, -12, -1, 0 gives 3.
    for (T v = value; (v /= 10) != 0;)
        ++n;
    return n;
}

template <typename T> bool QoXSDatatypeMachineInteger<T>::SetValue(T v, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    ClearCachedValueText();
    // The value is stored even when it is out of range; only the validity flag and the result
    // tell.
    value = v;
    SetValid(CheckValue(nullptr));
    return IsValid();
}

template <typename T> bool QoXSDatatypeMachineInteger<T>::ParseWhole(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    const size_t length = GetLexicalText().GetCount();
    constexpr bool isUnsigned = std::is_unsigned_v<T>;
    if (length == 0 || (isUnsigned && FirstNonSpace(text, 0) == u'-'))
        return FailAtIndex(errorPosition, 0);
    size_t end = 0;
    if constexpr (sizeof(T) == 4)
    {
        T n = 0;
        bool ok;
        if constexpr (isUnsigned)
            ok = ScanUnsignedInt(text, end, n);
        else
            ok = ScanInt(text, end, n);
        if (!ok)
            return FailAtIndex(errorPosition, 0);
        value = n;
    }
    else
    {
        bool overflow = false;
        const uint64_t n = ParseInteger64(text, end, 10, isUnsigned, overflow);
        // The 64-bit branch has no test for a point, so "12.5" fails below at index 2, while the
        // 32-bit branch fails at 0.
        if (overflow || end == 0)
            return FailAtIndex(errorPosition, 0);
        value = static_cast<T>(n);
    }
    // The number is kept even when trailing characters refuse the text.
    if (end != length)
        return FailAtIndex(errorPosition, end);
    return true;
}

template <typename T> bool QoXSDatatypeMachineInteger<T>::ParseNarrow(const char16_t** errorPosition)
{
    T n = 0;
    size_t position = 0;
    bool ok = false;
    // For a 64-bit T neither branch applies and ok stays false; the classes that parse through
    // here all store 32 bits.
    if constexpr (std::is_same_v<T, uint32_t>)
        ok = ScanUnsignedInt(LexicalChars(), position, n);
    else if constexpr (std::is_same_v<T, int32_t>)
        ok = ScanInt(LexicalChars(), position, n);
    if (!ok)
        return FailAtIndex(errorPosition, 0);
    // A number outside the range is reported at its end, "300" for a byte at index 3. The old
    // value survives a failure, because SetValue runs last.
    if (n < MinValue() || n > MaxValue() || position != GetLexicalText().GetCount())
        return FailAtIndex(errorPosition, position);
    return SetValue(n, false);
}

template class QoXSDatatypeMachineInteger<int32_t>;
template class QoXSDatatypeMachineInteger<uint32_t>;
template class QoXSDatatypeMachineInteger<int64_t>;
template class QoXSDatatypeMachineInteger<uint64_t>;
