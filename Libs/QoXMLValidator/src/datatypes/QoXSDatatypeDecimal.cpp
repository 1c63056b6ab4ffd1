/*
 * Implements decimal and its integer subtypes on top of one QoBigDecimal. Integer text passes a
 * form check and then a number parse, while arithmetic works on rescaled copies. Both store their
 * result through SetNumber, which runs the virtual CheckValue and sets the validity. Validity
 * matters for the order of calls, because Add and Subtract leave the object alone when either
 * operand is invalid. The sign-restricted types come from one macro and differ in their form
 * check, value check and sample.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDecimal.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
// ASCII digits only. The terminating null is not a digit, so digit scans end with the text and
// need no length.
bool IsDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Scans digits from i; returns the index after them and tells whether one was not '0'.
size_t ScanDecimalDigits(const char16_t* text, size_t i, bool& nonZero)
{
    // Reset here, so callers may pass an uninitialised bool. A result equal to the start index
    // means that no digit was found.
    nonZero = false;
    for (; IsDecimalDigit(text[i]); ++i)
        nonZero = nonZero || text[i] != u'0';
    return i;
}

// Stores the error index and returns false, so a form check can fail in a single return statement.
bool FormFails(size_t& position, size_t at)
{
    position = at;
    return false;
}

// nonNegativeInteger and nonPositiveInteger: after anySign ('+' standing for no sign too) any digits,
// after the other sign only zeros.
bool SignRestrictedForm(const char16_t* text, size_t& position, char16_t anySign)
{
    size_t i = position;
    // A missing sign counts as '+', so nonPositiveInteger refuses "5" just as it refuses "+5".
    const char16_t sign = text[i] == u'-' || text[i] == u'+' ? text[i++] : u'+';
    // Empty text and a lone '-' report index 0. A lone '+' gets past this test and fails below at
    // index 1.
    if (text[position] == 0 || (sign == u'-' && text[i] == 0))
        return FormFails(position, 0);
    bool nonZero;
    const size_t end = ScanDecimalDigits(text, i, nonZero);
    if (end == i)
        return FormFails(position, i);
    // The error points at the digit that makes the value nonzero: with anySign '+', "-005" fails
    // at 3, while "-00" is accepted as zero. This test comes before the one for trailing
    // characters, so "-5x" reports 1 and not 2.
    if (nonZero && sign != anySign)
    {
        while (text[i] == u'0')
            ++i;
        return FormFails(position, i);
    }
    if (text[end] != 0)
        return FormFails(position, end);
    position = end;
    return true;
}

// Both constants are built on the first call and then shared, so steps by one do not parse text
// each time.
const QoXSDatatype_decimal& DecimalConstant(bool negativeOne)
{
    static const QoXSDatatype_decimal one(u"1");
    static const QoXSDatatype_decimal minusOne(u"-1");
    return negativeOne ? minusOne : one;
}
} // namespace

// --- decimal -----------------------------------------------------------------------------------------

bool QoXSDatatype_decimal::IsValidText(const char16_t* text) const
{
    // NewOfSameType is virtual, so a subclass that inherits this method has the text tried by its
    // own rules, and this object stays unchanged.
    return TakesText(NewOfSameType(), text);
}

const QoSymbol& QoXSDatatype_decimal::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSDecimal);
}

int QoXSDatatype_decimal::Compare(const QoXSDatatype* other) const
{
    // The cast accepts subclasses too, so an integer can be compared with a decimal. Null or a
    // value outside the decimal family gives QoXSIncomparable.
    const auto* o = dynamic_cast<const QoXSDatatype_decimal*>(other);
    return o == nullptr ? QoXSIncomparable : CompareDecimal(*o);
}

int QoXSDatatype_decimal::CompareDecimal(const QoXSDatatype_decimal& other) const
{
    // Only the sign of c counts. The returned codes serve as bits, which StepValue tests against
    // its mask.
    const int c = QoBigDecimal::Compare(number, other.number);
    return c < 0 ? QoXSLess : c > 0 ? QoXSGreater : QoXSEqual;
}

QoSymbol QoXSDatatype_decimal::GetSampleText() const
{
    return QoSymbol(u"0.0");
}

QoSymbol QoXSDatatype_decimal::GetValueText() const
{
    return number.ToCanonicalText();
}

bool QoXSDatatype_decimal::Parse(const char16_t** errorPosition)
{
    size_t position = 0;
    if (!number.Parse(LexicalChars(), position))
        return FailAtIndex(errorPosition, position);
    return true;
}

QoBigDecimal& QoXSDatatype_decimal::GetSampleValue(QoBigDecimal& n) const
{
    // n is the caller's storage; it is filled and handed back so that the call can stand as an
    // argument.
    size_t position = 0;
    n.Parse(u"0.0", position);
    return n;
}

bool QoXSDatatype_decimal::SetNumber(const QoBigDecimal& n, bool clearLexical)
{
    // Copying first leaves the caller's number intact, even when n is this object's own number,
    // and keeps the storing rules in one overload.
    return SetNumber(QoBigDecimal(n), clearLexical);
}

bool QoXSDatatype_decimal::SetNumber(QoBigDecimal&& n, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    // Value text cached for the old number must not outlive it.
    ClearCachedValueText();
    // The number goes in before CheckValue runs, because the integer checks read it through
    // GetNumber. It stays stored when the check fails; the object is then marked invalid.
    number = std::move(n);
    SetValid(CheckValue(nullptr));
    return IsValid();
}

void QoXSDatatype_decimal::AddSigned(const QoXSDatatype_decimal& other, bool subtract)
{
    // The call returns without an error and keeps the old value, so a caller that must know has to
    // test IsValid itself.
    if (!IsValid() || !other.IsValid())
        return;
    // Rescaling changes a number, so it is done on copies. This also lets other be the same
    // object.
    QoBigDecimal a = number, b = other.number;
    // Digits line up only at equal scales: 1.5 and 0.25 are combined as 1.50 and 0.25.
    const int32_t scale = std::max(a.GetScale(), b.GetScale());
    a.Rescale(scale);
    b.Rescale(scale);
    // Magnitudes are added for a sum of equal signs or a difference of unequal signs. For 5 - (-3)
    // the signs differ and subtract is true, so 5 and 3 are added; for 5 + (-3) they are
    // subtracted.
    if ((a.IsNegative() == b.IsNegative()) != subtract)
        a.AddMagnitude(b);
    else
        a.SubtractMagnitude(b);
    // The result has to pass the check of the object's own class: 0 minus 1 in a
    // nonNegativeInteger stores -1 and turns invalid, after which further Add and Subtract calls
    // do nothing.
    SetNumber(a, true);
}

void QoXSDatatype_decimal::Add(const QoXSDatatype_decimal& other)
{
    AddSigned(other, false);
}

void QoXSDatatype_decimal::Subtract(const QoXSDatatype_decimal& other)
{
    AddSigned(other, true);
}

QoSymbol QoXSDatatype_decimal::GetIntegerPartText() const
{
    if (!IsValid())
        return QoSymbol();
    return number.ToIntegerText();
}

void QoXSDatatype_decimal::StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask)
{
    // Each pass steps by 10^-k on the value truncated to k digits. A limit on the right side is met
    // once k passes the digits of both numbers; a limit on the wrong side never is, so the passes
    // end there and the value stays as it was.
    int32_t lastPass = 0;
    // Without a decimal limit only k = 0 is tried. The extra pass reaches between close
    // neighbours: from 1.25 up, with limit 1.26 and only QoXSLess accepted, k = 2 gives 1.26,
    // which is refused, and k = 3 gives 1.251.
    if (const auto* l = dynamic_cast<const QoXSDatatype_decimal*>(limit))
        lastPass = std::max(number.GetScale(), l->number.GetScale()) + 1;
    for (int32_t k = 0; k <= lastPass; ++k)
    {
        // Each pass starts from the unchanged number, so a refused step leaves nothing behind.
        QoBigDecimal c = number;
        c.Rescale(k);
        // 10^-k, written out: '1', '0.1', '0.01' ...
        std::u16string unit = k == 0 ? u"1" : u"0." + std::u16string(static_cast<size_t>(k - 1), u'0') + u"1";
        QoBigDecimal step;
        size_t position = 0;
        step.Parse(unit.c_str(), position);
        QoXSDatatype_decimal t, d;
        t.SetNumber(c, true);
        // SetNumber also marks t and d valid, which Add and Subtract require. Both are plain
        // decimals, whose CheckValue accepts any number.
        d.SetNumber(step, true);
        if (up)
            t.Add(d);
        else
            t.Subtract(d);
        // With no limit the first pass is taken, so 1.25 steps up to 2. With limit 1.5 and
        // QoXSLess accepted, 2 is refused and the next pass gives 1.2 + 0.1 = 1.3.
        if (limit == nullptr || (static_cast<unsigned>(t.Compare(limit)) & acceptMask) != 0)
        {
            ClearLexical();
            SetNumber(t.number, true);
            return;
        }
    }
}

// --- integer -----------------------------------------------------------------------------------------

const QoSymbol& QoXSDatatype_integer::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSInteger);
}

QoSymbol QoXSDatatype_integer::GetSampleText() const
{
    // The probe has the class of this object, so the sample is checked and printed by that class's
    // rules.
    QoXSDatatype_decimal* probe = NewOfSameType();
    QoBigDecimal n;
    probe->SetNumber(GetSampleValue(n), true);
    QoSymbol text = probe->CachedValueText();
    delete probe;
    return text;
}

QoSymbol QoXSDatatype_integer::GetValueText() const
{
    // Replaces the decimal form, so that an integer prints without a point.
    return GetNumber().ToIntegerText();
}

bool QoXSDatatype_integer::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    size_t position = 0;
    // The form check decides what the class allows, so "1.0" is refused at index 1 before the
    // number is parsed.
    if (!CheckForm(text, position))
        return FailAtIndex(errorPosition, position);
    // Parsing into a local keeps the held number as it was if one of the tests below fails.
    QoBigDecimal n;
    size_t start = 0;
    if (!ParseDecimalText(text, start, n))
        return FailAtIndex(errorPosition, start);
    // The form checks accept at the first null character. Comparing with the counted length
    // refuses text that continues after it.
    if (RequiresWholeText() && position != GetLexicalText().GetCount())
        return FailAtIndex(errorPosition, position);
    // false keeps the text just read, since it belongs to this number.
    return SetNumber(std::move(n), false);
}

bool QoXSDatatype_integer::CheckForm(const char16_t* text, size_t& position) const
{
    return IsIntegerForm(text, position);
}

void QoXSDatatype_integer::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    // The neighbour of an integer is one away whatever the limit, so the result is not compared
    // with it.
    if (up)
        Add(DecimalConstant(false));
    else
        Subtract(DecimalConstant(false));
}

QoBigDecimal& QoXSDatatype_integer::GetSampleValue(QoBigDecimal& n) const
{
    size_t position = 0;
    n.Parse(SampleText(), position);
    return n;
}

bool QoXSDatatype_integer::IsIntegral() const
{
    const QoBigDecimal& n = GetNumber();
    // The groups hold four decimal digits each, lowest first, and the last GetScale() digits are
    // the fraction. For 12.500 with scale 3, groups[0] is 2500 and 2500 % 1000 = 500, so the value
    // is not integral.
    const auto& groups = n.Groups();
    if (n.GetScale() <= 0)
        return true;
    const size_t whole = static_cast<size_t>(n.GetScale() / 4);
    // With too few groups to reach past the fraction the magnitude is below 1, so only zero is
    // integral. The test also keeps groups[whole] in range below.
    if (groups.size() < whole + (n.GetScale() % 4 ? 1 : 0))
        return n.IsZero();
    for (size_t i = 0; i < whole; ++i)
        if (groups[i] != 0)
            return false;
    static const uint32_t powers[] = {1, 10, 100, 1000};
    // This group may hold digits from both sides of the point. 7.00000 with scale 5 has the groups
    // 0 and 70, and 70 % 10 = 0, so it is integral.
    return n.GetScale() % 4 == 0 || groups[whole] % powers[n.GetScale() % 4] == 0;
}

void QoXSDatatype_integer::Increment()
{
    // The class check still applies: a negativeInteger of -1 becomes 0 and is then invalid.
    Add(DecimalConstant(false));
}

void QoXSDatatype_integer::Decrement()
{
    Add(DecimalConstant(true));
}

// --- the sign-restricted integers --------------------------------------------------------------------

#define QOXS_BOUNDED_INTEGER_DEFINE(Class, code, form, sample, check)                                        \
    const QoSymbol& Class::GetTypeName() const                                                               \
    {                                                                                                        \
        return QoXSDatatypeText::TypeNameSymbol(code);                                                       \
    }                                                                                                        \
    int Class::GetTypeCode() const                                                                           \
    {                                                                                                        \
        return code;                                                                                         \
    }                                                                                                        \
    bool Class::CheckForm(const char16_t* text, size_t& position) const                                      \
    {                                                                                                        \
        return form(text, position);                                                                         \
    }                                                                                                        \
    const char16_t* Class::SampleText() const                                                                \
    {                                                                                                        \
        return sample;                                                                                       \
    }                                                                                                        \
    bool Class::CheckValue(const char16_t**)                                                                 \
    {                                                                                                        \
        const bool negative = GetNumber().IsNegative();                                                      \
        return IsIntegral() && (check);                                                                      \
    }

// The last argument is pasted into CheckValue, where it can use the local negative. IsZero is
// tested beside the sign because zero may be written with either sign, as in "-0". These checks
// also cover computed numbers, which never meet a form check.
QOXS_BOUNDED_INTEGER_DEFINE(QoXSDatatype_nonNegativeInteger, QoXSNonNegativeInteger, IsNonNegativeIntegerForm,
                            u"1", !negative || IsZero())
QOXS_BOUNDED_INTEGER_DEFINE(QoXSDatatype_positiveInteger, QoXSPositiveInteger, IsPositiveIntegerForm, u"2",
                            !negative && !IsZero())
QOXS_BOUNDED_INTEGER_DEFINE(QoXSDatatype_negativeInteger, QoXSNegativeInteger, IsNegativeIntegerForm, u"-2",
                            negative && !IsZero())
QOXS_BOUNDED_INTEGER_DEFINE(QoXSDatatype_nonPositiveInteger, QoXSNonPositiveInteger, IsNonPositiveIntegerForm,
                            u"-1", negative || IsZero())

// --- lexical forms -----------------------------------------------------------------------------------

bool IsIntegerForm(const char16_t* text, size_t& position)
{
    size_t i = position;
    if (text[i] == u'-' || text[i] == u'+')
        ++i;
    bool nonZero;
    const size_t end = ScanDecimalDigits(text, i, nonZero);
    // Empty text and a lone sign report 0, while "+a" reports 1, the index of the wrong character.
    if (end == i)
        return FormFails(position, text[i] == 0 ? 0 : i);
    if (text[end] != 0)
        return FormFails(position, end);
    position = end;
    return true;
}

bool IsNonNegativeIntegerForm(const char16_t* text, size_t& position)
{
    return SignRestrictedForm(text, position, u'+');
}

bool IsPositiveIntegerForm(const char16_t* text, size_t& position)
{
    size_t i = position;
    // Only '+' is skipped, so "-5" fails at index 0 as a character that is not a digit.
    if (text[i] == u'+')
        ++i;
    bool nonZero;
    const size_t end = ScanDecimalDigits(text, i, nonZero);
    if (end == i)
        return FormFails(position, text[i] == 0 ? 0 : i);
    if (text[end] != 0)
        return FormFails(position, end);
    // "000" has the right shape but is zero, so the error index is its end, 3.
    if (!nonZero)
        return FormFails(position, end);
    position = end;
    return true;
}

bool IsNegativeIntegerForm(const char16_t* text, size_t& position)
{
    size_t i = position;
    // The sign is required here, so "5" and "+5" fail at index 0.
    if (text[i] != u'-')
        return FormFails(position, 0);
    ++i;
    bool nonZero;
    const size_t end = ScanDecimalDigits(text, i, nonZero);
    if (text[end] != 0)
        return FormFails(position, end);
    // A lone '-' fails at 1 and "-00" at 3, in both cases the end of the text.
    if (end == i || !nonZero)
        return FormFails(position, end);
    position = end;
    return true;
}

bool IsNonPositiveIntegerForm(const char16_t* text, size_t& position)
{
    return SignRestrictedForm(text, position, u'-');
}

bool IsNonNegativeIntegerText(const char16_t* text, size_t& position, QoBigDecimal& number)
{
    const size_t start = position;
    if (!IsNonNegativeIntegerForm(text, position))
        return false;
    // The form check has moved position to the end of the text. The number parse gets its own
    // index, so the caller still receives that end.
    size_t p = start;
    return ParseDecimalText(text, p, number);
}
