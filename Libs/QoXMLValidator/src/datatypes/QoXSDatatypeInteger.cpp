#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeInteger.h"

#include <charconv>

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
    if (text[i] == u'-' || text[i] == u'+')
        c.negative = text[i++] == u'-';
    for (; text[i] >= u'0' && text[i] <= u'9'; ++i)
    {
        c.anyDigit = true;
        const uint64_t digit = text[i] - u'0';
        if (c.magnitude > (limit - digit) / 10)
            c.overflow = true;
        else
            c.magnitude = c.magnitude * 10 + digit;
    }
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

template <typename T> int CountDigits(T value)
{
    int n = 1;
    while ((value /= 10) != 0)
        ++n;
    return n;
}

template <typename T> int CompareNumbers(T a, T b)
{
    return a == b ? QoXSEqual : a < b ? QoXSLess : QoXSGreater;
}

// Reads a whole 32-bit text as int and unsignedInt do: the number must fit and use the whole text.
template <typename T>
bool ParseWhole32(const char16_t* text, size_t length, bool isUnsigned, T& stored,
                  const char16_t** errorPosition)
{
    auto fail = [&](size_t at)
    {
        if (errorPosition)
            *errorPosition = text + at;
        return false;
    };
    if (length == 0)
        return fail(0);
    if (isUnsigned && FirstNonSpace(text, 0) == u'-')
        return fail(0);
    int32_t signedValue = 0;
    uint32_t unsignedValue = 0;
    size_t position = 0;
    const bool ok =
        isUnsigned ? ScanUnsignedInt(text, position, unsignedValue) : ScanInt(text, position, signedValue);
    if (!ok)
        return fail(0);
    stored = isUnsigned ? static_cast<T>(unsignedValue) : static_cast<T>(signedValue);
    if (position != length)
        return fail(position);
    return true;
}
} // namespace

bool ScanInt(const char16_t* text, size_t& position, int32_t& value, size_t* count)
{
    if (text == nullptr || text[position] == 0)
        return false;
    const QoXSConversion c = ConvertDecimal(text, position, uint64_t(INT32_MAX) + 1);
    if (!c.anyDigit || c.overflow || text[c.end] == u'.')
        return false;
    if (!c.negative && c.magnitude > uint64_t(INT32_MAX))
        return false;
    value = c.negative ? static_cast<int32_t>(-static_cast<int64_t>(c.magnitude))
                       : static_cast<int32_t>(c.magnitude);
    if (count)
        *count = c.end - position;
    position = c.end;
    return true;
}

bool ScanUnsignedInt(const char16_t* text, size_t& position, uint32_t& value, size_t* count)
{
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
        return negative ? 0 - value : value;
    }
    if (saturated || (!negative && value > uint64_t(INT64_MAX)) ||
        (negative && value > uint64_t(INT64_MAX) + 1))
    {
        overflow = true;
        return negative ? static_cast<uint64_t>(INT64_MIN) : static_cast<uint64_t>(INT64_MAX);
    }
    return negative ? 0 - value : value;
}

// --- int, short, byte --------------------------------------------------------------------------------

bool QoXSDatatype_int::IsValidText(const char16_t* text) const
{
    QoXSDatatype_int* probe = NewOfSameType();
    const bool ok = probe->AssignLexicalText(text);
    delete probe;
    return ok;
}

const QoSymbol& QoXSDatatype_int::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSInt);
}

int QoXSDatatype_int::Compare(const QoXSDatatype* other) const
{
    const auto* o = dynamic_cast<const QoXSDatatype_int*>(other);
    return o == nullptr ? QoXSIncomparable : CompareNumbers(value, o->value);
}

QoSymbol QoXSDatatype_int::GetSampleText() const
{
    QoXSDatatype_int* probe = NewOfSameType();
    probe->SetValue(GetSampleValue(), true);
    QoSymbol text = probe->CachedValueText();
    delete probe;
    return text;
}

QoSymbol QoXSDatatype_int::GetValueText() const
{
    return DecimalText(value);
}

bool QoXSDatatype_int::Parse(const char16_t** errorPosition)
{
    return ParseWhole32(LexicalChars(), GetLexicalText().GetCount(), false, value, errorPosition);
}

void QoXSDatatype_int::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + (up ? 1u : 0xFFFFFFFFu));
}

int QoXSDatatype_int::GetTotalDigits() const
{
    return CountDigits(value);
}

bool QoXSDatatype_int::SetValue(int32_t v, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    ClearCachedValueText();
    value = v;
    SetValid(CheckValue(nullptr));
    return IsValid();
}

const QoSymbol& QoXSDatatype_short::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSShort);
}

bool QoXSDatatype_short::Parse(const char16_t** errorPosition)
{
    int32_t n = 0;
    size_t position = 0;
    if (!ScanInt(LexicalChars(), position, n))
        return FailAtIndex(errorPosition, 0);
    if (n < MinValue() || n > MaxValue() || position != GetLexicalText().GetCount())
        return FailAtIndex(errorPosition, position);
    return SetValue(n, false);
}

const QoSymbol& QoXSDatatype_byte::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSByte);
}

// --- unsignedInt, unsignedShort, unsignedByte ----------------------------------------------------------

bool QoXSDatatype_unsignedInt::IsValidText(const char16_t* text) const
{
    QoXSDatatype_unsignedInt* probe = NewOfSameType();
    const bool ok = probe->AssignLexicalText(text);
    delete probe;
    return ok;
}

const QoSymbol& QoXSDatatype_unsignedInt::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSUnsignedInt);
}

int QoXSDatatype_unsignedInt::Compare(const QoXSDatatype* other) const
{
    const auto* o = dynamic_cast<const QoXSDatatype_unsignedInt*>(other);
    return o == nullptr ? QoXSIncomparable : CompareNumbers(value, o->value);
}

QoSymbol QoXSDatatype_unsignedInt::GetSampleText() const
{
    QoXSDatatype_unsignedInt* probe = NewOfSameType();
    probe->SetValue(GetSampleValue(), true);
    QoSymbol text = probe->CachedValueText();
    delete probe;
    return text;
}

QoSymbol QoXSDatatype_unsignedInt::GetValueText() const
{
    return DecimalText(value);
}

bool QoXSDatatype_unsignedInt::Parse(const char16_t** errorPosition)
{
    return ParseWhole32(LexicalChars(), GetLexicalText().GetCount(), true, value, errorPosition);
}

void QoXSDatatype_unsignedInt::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    value += up ? 1u : 0xFFFFFFFFu;
}

int QoXSDatatype_unsignedInt::GetTotalDigits() const
{
    return CountDigits(value);
}

bool QoXSDatatype_unsignedInt::SetValue(uint32_t v, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    ClearCachedValueText();
    value = v;
    SetValid(CheckValue(nullptr));
    return IsValid();
}

const QoSymbol& QoXSDatatype_unsignedShort::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSUnsignedShort);
}

bool QoXSDatatype_unsignedShort::Parse(const char16_t** errorPosition)
{
    uint32_t n = 0;
    size_t position = 0;
    if (!ScanUnsignedInt(LexicalChars(), position, n))
        return FailAtIndex(errorPosition, 0);
    if (n > MaxValue() || position != GetLexicalText().GetCount())
        return FailAtIndex(errorPosition, position);
    return SetValue(n, false);
}

const QoSymbol& QoXSDatatype_unsignedByte::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSUnsignedByte);
}

// --- long and unsignedLong ---------------------------------------------------------------------------

bool QoXSDatatype_long::IsValidText(const char16_t* text) const
{
    return QoXSDatatype_long(QoSymbol(text)).IsValid();
}

const QoSymbol& QoXSDatatype_long::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSLong);
}

int QoXSDatatype_long::Compare(const QoXSDatatype* other) const
{
    const auto* o = dynamic_cast<const QoXSDatatype_long*>(other);
    return o == nullptr ? QoXSIncomparable : CompareNumbers(value, o->value);
}

QoSymbol QoXSDatatype_long::GetSampleText() const
{
    QoXSDatatype_long probe;
    probe.SetValue(GetSampleValue(), true);
    return probe.CachedValueText();
}

QoSymbol QoXSDatatype_long::GetValueText() const
{
    return DecimalText(value);
}

bool QoXSDatatype_long::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    if (text[0] == 0)
        return FailAtIndex(errorPosition, 0);
    size_t end = 0;
    bool overflow = false;
    const uint64_t n = ParseInteger64(text, end, 10, false, overflow);
    if (overflow || end == 0)
        return FailAtIndex(errorPosition, 0);
    value = static_cast<int64_t>(n);
    if (end != GetLexicalText().GetCount())
        return FailAtIndex(errorPosition, end);
    return true;
}

void QoXSDatatype_long::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    value = static_cast<int64_t>(static_cast<uint64_t>(value) + (up ? 1u : UINT64_MAX));
}

int QoXSDatatype_long::GetTotalDigits() const
{
    return CountDigits(value);
}

bool QoXSDatatype_long::SetValue(int64_t v, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    ClearCachedValueText();
    value = v;
    SetValid(CheckValue(nullptr));
    return IsValid();
}

bool QoXSDatatype_unsignedLong::IsValidText(const char16_t* text) const
{
    return QoXSDatatype_unsignedLong(QoSymbol(text)).IsValid();
}

const QoSymbol& QoXSDatatype_unsignedLong::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSUnsignedLong);
}

int QoXSDatatype_unsignedLong::Compare(const QoXSDatatype* other) const
{
    const auto* o = dynamic_cast<const QoXSDatatype_unsignedLong*>(other);
    return o == nullptr ? QoXSIncomparable : CompareNumbers(value, o->value);
}

QoSymbol QoXSDatatype_unsignedLong::GetSampleText() const
{
    QoXSDatatype_unsignedLong probe;
    probe.SetValue(GetSampleValue(), true);
    return probe.CachedValueText();
}

QoSymbol QoXSDatatype_unsignedLong::GetValueText() const
{
    return DecimalText(value);
}

bool QoXSDatatype_unsignedLong::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    if (text[0] == 0 || FirstNonSpace(text, 0) == u'-')
        return FailAtIndex(errorPosition, 0);
    size_t end = 0;
    bool overflow = false;
    const uint64_t n = ParseInteger64(text, end, 10, true, overflow);
    if (overflow || end == 0)
        return FailAtIndex(errorPosition, 0);
    value = n;
    if (end != GetLexicalText().GetCount())
        return FailAtIndex(errorPosition, end);
    return true;
}

void QoXSDatatype_unsignedLong::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    value += up ? 1u : UINT64_MAX;
}

int QoXSDatatype_unsignedLong::GetTotalDigits() const
{
    return CountDigits(value);
}

bool QoXSDatatype_unsignedLong::SetValue(uint64_t v, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    ClearCachedValueText();
    value = v;
    SetValid(CheckValue(nullptr));
    return IsValid();
}
