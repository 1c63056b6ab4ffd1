/*
 * Turns text into a double plus a NaN flag, and turns that pair back into canonical scientific
 * text, with comparison and stepping on the stored pair. Both Parse methods go through
 * ParseDoubleText and insist that it reached the end of the text; the float version then adds its
 * own range limit. Printing goes through ScientificText and is reached by way of a cached text, so
 * code that changes the number must clear that cache, as SetNumber and StepValue do. Conversions
 * from text use QoXSStrtod, so a decimal point means the same under any user locale.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDouble.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace
{
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsExactly(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// The longest prefix of text that reads as a number (sign, digits with an optional point, an
// optional exponent with digits); 0 when no digit is there.
size_t NumberPrefix(const char16_t* text)
{
    // Traced: "1.5e" gives 3, because an exponent without digits is left unread; ".5" and "1."
    // both give 2; "." gives 0.
    size_t i = 0;
    if (text[i] == u'+' || text[i] == u'-')
        ++i;
    bool digits = false;
    while (IsDigit(text[i]))
        ++i, digits = true;
    if (text[i] == u'.')
    {
        ++i;
        while (IsDigit(text[i]))
            ++i, digits = true;
    }
    if (!digits)
        return 0;
    if (text[i] == u'e' || text[i] == u'E')
    {
        size_t k = i + 1;
        if (text[k] == u'+' || text[k] == u'-')
            ++k;
        if (IsDigit(text[k]))
        {
            while (IsDigit(text[k]))
                ++k;
            i = k;
        }
    }
    return i;
}

int CompareDoubles(double a, double b)
{
    // NaN would fall through to QoXSGreater here, so Compare deals with NaN before calling. Zero
    // and minus zero count as equal.
    return a == b ? QoXSEqual : a < b ? QoXSLess : QoXSGreater;
}

// The float type refuses from here on: what would round to infinity in single precision.
constexpr double kFloatRefusedFrom = 3.4028235677973366e38;

// One digit, the point, the given number of decimals (the fewest that read back as the number
// when none is given) with trailing zeros dropped, 'E' and the exponent without '+' or leading zeros.
std::string ScientificText(double number, std::optional<int> decimals)
{
    // Fourteen decimals need at most 22 characters, for example "-1.79769313486232e+308", so the
    // buffer has room to spare.
    char buffer[50];
    const auto r =
        decimals
            ? std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific, *decimals)
            : std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    std::string text(buffer, r.ptr);
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e), exponent = text.substr(e + 1);
    // The shortest form may have no point, as in "1e+00". Adding one first keeps the zero
    // stripping below from eating digits of a whole number; "1.0" is stripped to "1." and then
    // gets its one zero back.
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    while (mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa.back() == '.')
        mantissa += '0';
    std::string out = mantissa + "E";
    size_t k = 0;
    if (exponent[k] == '-')
        out += '-';
    if (exponent[k] == '-' || exponent[k] == '+')
        ++k;
    // Stops before the last digit so that a zero exponent keeps one: "+00" becomes "0", "-05"
    // becomes "-5".
    while (k + 1 < exponent.size() && exponent[k] == '0')
        ++k;
    out += exponent.substr(k);
    return out;
}
} // namespace

double QoXSStrtod(const char* text, char** end)
{
    // Created once on first use and kept for the life of the process. Under a locale with a
    // decimal comma, plain strtod would stop at the point in "1.5".
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, end, cLocale);
}

bool ParseDoubleText(const char16_t* text, size_t& position, double& number, bool& isNaN)
{
    const char16_t* at = text + position;
    isNaN = true;
    // The three special words must fill the whole rest of the text, so "NaNx" is not taken as NaN.
    // "+INF" matches none of them and fails below for lack of digits.
    if (IsExactly(at, u"NaN"))
    {
        number = 0;
        position += 3;
        return true;
    }
    isNaN = false;
    if (IsExactly(at, u"INF") || IsExactly(at, u"-INF"))
    {
        number = at[0] == u'-' ? -HUGE_VAL : HUGE_VAL;
        position += at[0] == u'-' ? 4 : 3;
        return true;
    }
    for (const char16_t* p = at; *p; ++p)
        if (*p == u'd' || *p == u'D')
            return false;
    const size_t length = NumberPrefix(at);
    if (length == 0)
        return false;
    // Narrowing to char loses nothing, since the prefix holds only digits, signs, a point and an
    // exponent letter.
    std::string ascii(at, at + length);
    errno = 0;
    char* end = nullptr;
    const double value = QoXSStrtod(ascii.c_str(), &end);
    const bool rangeError = errno == ERANGE;
    // Refuses overflow and also underflow to zero: "1e-400" fails through ERANGE, while "0e-400"
    // is a true zero and passes. A subnormal result is nonzero and passes even if ERANGE was set.
    // On failure position stays where it was.
    if (std::isinf(value) || (value == 0 && (end == ascii.c_str() || rangeError)))
        return false;
    number = value;
    position += static_cast<size_t>(end - ascii.c_str());
    return true;
}

double StepDouble(double number, bool up, std::optional<double> limit, unsigned acceptMask)
{
    if (!std::isfinite(number))
        return number;
    // Splits the printed number at 'e' and moves the mantissa to the next whole number, keeping
    // the exponent. 1234.5 prints as 1.234500e+03, so up gives 2E+03 = 2000 and down gives 1000.
    char buffer[100];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer - 1, number, std::chars_format::scientific, 6);
    *r.ptr = 0;
    char* e = buffer;
    while (*e && *e != 'e')
        ++e;
    *e = 0;
    const double m = QoXSStrtod(buffer, nullptr);
    const char* exponent = e + 1;
    double n = up ? std::ceil(m) : std::floor(m);
    // A mantissa that is already whole would not move, so it is pushed one further: 2000 goes up
    // to 3000, and 1000 goes down to 0.
    if (m == n)
        n += up ? 1 : -1;
    const std::string candidateText = std::to_string(static_cast<long long>(n)) + "E" + exponent;
    double candidate = QoXSStrtod(candidateText.c_str(), nullptr);
    // The comparison result is a bit tested against the mask. From 1234.5 up with limit 1500 and
    // only QoXSLess accepted, 2000 fails and the mean 1367.25 is returned.
    if (limit && (static_cast<unsigned>(CompareDoubles(candidate, *limit)) & acceptMask) == 0)
        candidate = (number + *limit) / 2;
    return candidate;
}

bool QoXSDatatype_double::IsValidText(const char16_t* text) const
{
    // NewOfSameType is virtual, so a float object tries the text on a float and applies the
    // float's range.
    return TakesText(NewOfSameType(), text);
}

const QoSymbol& QoXSDatatype_double::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSDouble);
}

QoXSDatatype* QoXSDatatype_double::Clone() const
{
    // The copy takes over the value and the NaN flag through SetNumber, not the source's lexical
    // text.
    auto* copy = new QoXSDatatype_double();
    copy->SetNumber(number, isNaN, true);
    return copy;
}

int QoXSDatatype_double::Compare(const QoXSDatatype* other) const
{
    // A float passes this cast too, as its class derives from this one, so floats and doubles
    // compare with each other by value.
    const auto* o = dynamic_cast<const QoXSDatatype_double*>(other);
    if (o == nullptr)
        return QoXSIncomparable;
    if (isNaN || o->isNaN)
        return isNaN && o->isNaN ? QoXSEqual : QoXSIncomparable;
    return CompareDoubles(number, o->number);
}

QoSymbol QoXSDatatype_double::GetSampleText() const
{
    // The probe prints the virtual sample value under its own type: "3.14159265358979E0" for
    // double, "3.14159E0" for float. The text is copied out before the probe is deleted.
    QoXSDatatype_double* probe = NewOfSameType();
    probe->SetNumber(GetSampleValue(), false, true);
    QoSymbol text = probe->CachedValueText();
    delete probe;
    return text;
}

QoSymbol QoXSDatatype_double::GetValueText() const
{
    static const QoSymbol nanText(u"NaN"), zeroText(u"0.0E0"), infText(u"INF"), minusInfText(u"-INF");
    if (isNaN)
        return nanText;
    // Also catches minus zero, which therefore prints without a sign.
    if (number == 0)
        return zeroText;
    if (std::isinf(number))
        return number < 0 ? minusInfText : infText;
    std::string out = ScientificText(number, 14);
    // Next to the largest magnitudes fifteen digits round past the type's range, and the text would
    // be refused; the shortest text that reads back as the number stays inside it.
    const double readBack = QoXSStrtod(out.c_str(), nullptr);
    // The largest double, 1.7976931348623157E308, shows the case: with fifteen digits it becomes
    // 1.79769313486232E308, which reads back as infinity.
    if (!std::isfinite(readBack) || (GetTypeCode() == QoXSFloat && std::fabs(readBack) >= kFloatRefusedFrom))
        out = ScientificText(number, std::nullopt);
    return QoXSDatatypeText::FromAscii(out.data(), out.size());
}

bool QoXSDatatype_double::Parse(const char16_t** errorPosition)
{
    size_t position = 0;
    double value = 0;
    bool nan = false;
    const char16_t* text = LexicalChars();
    if (!ParseDoubleText(text, position, value, nan) || text[position] != 0)
        return FailAtIndex(errorPosition, position);
    // Stored only after the whole text was accepted, so a failed parse leaves the previous number
    // and flag in place.
    number = value;
    isNaN = nan;
    return true;
}

void QoXSDatatype_double::StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask)
{
    std::optional<double> limitNumber;
    if (const auto* l = dynamic_cast<const QoXSDatatype_double*>(limit))
        limitNumber = l->number;
    number = StepDouble(number, up, limitNumber, acceptMask);
    ClearCachedValueText();
}

bool QoXSDatatype_double::SetNumber(double value, bool nan, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    // The cached text belongs to the old number and must go whether or not the lexical text is
    // kept. No range is checked here; the value is marked valid as given.
    ClearCachedValueText();
    number = value;
    isNaN = nan;
    SetValid(true);
    return true;
}

const QoSymbol& QoXSDatatype_float::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSFloat);
}

QoXSDatatype* QoXSDatatype_float::Clone() const
{
    auto* copy = new QoXSDatatype_float();
    copy->SetNumber(GetNumber(), IsNaN(), true);
    return copy;
}

bool QoXSDatatype_float::Parse(const char16_t** errorPosition)
{
    size_t position = 0;
    double value = 0;
    bool nan = false;
    const char16_t* text = LexicalChars();
    if (!ParseDoubleText(text, position, value, nan) || text[position] != 0)
        return FailAtIndex(errorPosition, position);
    // Beyond the largest single-precision number only what would round to infinity is refused, so
    // that the largest float's fourteen-digit canonical text reads back.
    if (std::isfinite(value) && std::fabs(value) >= kFloatRefusedFrom)
        return FailAtIndex(errorPosition, position);
    // The lexical text is kept, because it is the very text just parsed.
    SetNumber(value, nan, false);
    return true;
}
