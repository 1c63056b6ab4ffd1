#include "Libs/QoXMLValidator/src/datatypes/QoBigDecimal.h"

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

#include <algorithm>
#include <string>

namespace
{
constexpr uint32_t kGroupBase = 10000;

uint32_t PowerOfTen(int n)
{
    static const uint32_t powers[] = {1, 10, 100, 1000, 10000};
    return powers[n];
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

QoBigDecimal::QoBigDecimal()
{
    groups.reserve(32);
    groups.push_back(0);
}

bool QoBigDecimal::IsZero() const
{
    for (uint32_t g : groups)
        if (g != 0)
            return false;
    return true;
}

bool QoBigDecimal::Parse(const char16_t* text, size_t& position)
{
    groups.clear();
    scale = 0;
    negative = false;
    if (text == nullptr || text[position] == 0)
        return false;
    size_t i = position;
    if (text[i] == u'-' || text[i] == u'+')
    {
        negative = text[i] == u'-';
        ++i;
        if (text[i] == 0)
        {
            position = i;
            return false;
        }
    }
    const size_t first = i;
    size_t point = SIZE_MAX;
    for (; text[i]; ++i)
    {
        if (IsAsciiDigit(text[i]))
            continue;
        if (text[i] == u'.' && point == SIZE_MAX)
        {
            point = i;
            continue;
        }
        position = i;
        return false;
    }
    position = i;
    uint32_t group = 0, place = 0;
    for (size_t k = i; k-- > first;)
    {
        if (text[k] == u'.')
            continue;
        group += (text[k] - u'0') * PowerOfTen(static_cast<int>(place));
        if (++place == 4)
        {
            groups.push_back(group);
            group = 0;
            place = 0;
        }
    }
    if (place != 0)
        groups.push_back(group);
    if (groups.empty())
        return false;
    scale = point == SIZE_MAX ? 0 : static_cast<int32_t>(i - point - 1);
    TrimHigh();
    TrimFraction();
    if (negative && IsZero())
        negative = false;
    return true;
}

void QoBigDecimal::TrimHigh()
{
    while (groups.size() > 1 && groups.back() == 0)
        groups.pop_back();
    if (groups.size() == 1 && groups[0] == 0)
        scale = 0;
}

void QoBigDecimal::TrimFraction()
{
    size_t skip = 0;
    while (skip < groups.size() && groups[skip] == 0 && scale >= 4)
    {
        ++skip;
        scale -= 4;
    }
    if (skip == groups.size())
    {
        groups.assign(1, 0);
        scale = 0;
        return;
    }
    groups.erase(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(skip));
}

void QoBigDecimal::Rescale(int32_t newScale)
{
    if (groups.empty())
        groups.push_back(0);
    if (IsZero())
    {
        scale = newScale;
        return;
    }
    const int32_t d = newScale - scale;
    if (d > 0)
    {
        groups.insert(groups.begin(), static_cast<size_t>(d / 4), 0);
        if (d % 4)
            MultiplySmall(PowerOfTen(d % 4));
    }
    else if (d < 0)
    {
        const int32_t e = -d;
        const size_t drop = std::min(groups.size(), static_cast<size_t>(e / 4));
        groups.erase(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(drop));
        if (groups.empty())
            groups.push_back(0);
        if (e % 4)
            DivideSmall(PowerOfTen(e % 4));
    }
    scale = newScale;
}

void QoBigDecimal::MultiplySmall(uint32_t factor)
{
    if (factor == 1 || IsZero())
        return;
    if (factor == 0)
    {
        groups.assign(1, 0);
        return;
    }
    uint32_t carry = 0;
    for (uint32_t& g : groups)
    {
        const uint32_t v = g * factor + carry;
        carry = v / kGroupBase;
        g = v % kGroupBase;
    }
    if (carry != 0)
        groups.push_back(carry);
}

uint32_t QoBigDecimal::DivideSmall(uint32_t divisor)
{
    uint32_t r = 0;
    for (size_t i = groups.size(); i-- > 0;)
    {
        r = r * kGroupBase + groups[i];
        groups[i] = r / divisor;
        r %= divisor;
    }
    TrimHigh();
    return r;
}

int QoBigDecimal::CompareMagnitude(const QoBigDecimal& other) const
{
    if (groups.size() != other.groups.size())
        return groups.size() > other.groups.size() ? 1 : -1;
    for (size_t i = groups.size(); i-- > 0;)
        if (groups[i] != other.groups[i])
            return groups[i] > other.groups[i] ? 1 : -1;
    return 0;
}

void QoBigDecimal::AddMagnitude(const QoBigDecimal& other)
{
    if (groups.size() < other.groups.size())
        groups.resize(other.groups.size(), 0);
    uint32_t carry = 0;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const uint32_t v = groups[i] + (i < other.groups.size() ? other.groups[i] : 0) + carry;
        groups[i] = v % kGroupBase;
        carry = v / kGroupBase;
        if (carry == 0 && i >= other.groups.size())
            break;
    }
    if (carry != 0)
        groups.push_back(carry);
}

void QoBigDecimal::SubtractMagnitude(const QoBigDecimal& other)
{
    std::vector<uint32_t> smaller;
    std::vector<uint32_t> result;
    if (CompareMagnitude(other) < 0)
    {
        smaller = groups;
        result = other.groups;
        negative = !negative;
    }
    else
    {
        smaller = other.groups;
        result = groups;
    }
    uint32_t borrow = 0;
    for (size_t i = 0; i < result.size(); ++i)
    {
        const uint32_t sub = (i < smaller.size() ? smaller[i] : 0) + borrow;
        if (result[i] < sub)
        {
            result[i] = result[i] + kGroupBase - sub;
            borrow = 1;
        }
        else
        {
            result[i] -= sub;
            borrow = 0;
        }
    }
    groups.swap(result);
    TrimHigh();
}

int QoBigDecimal::Compare(const QoBigDecimal& a, const QoBigDecimal& b)
{
    QoBigDecimal x = a, y = b;
    x.TrimHigh();
    y.TrimHigh();
    const int32_t s = std::max(x.scale, y.scale);
    x.Rescale(s);
    y.Rescale(s);
    const bool xNeg = x.negative && !x.IsZero(), yNeg = y.negative && !y.IsZero();
    if (xNeg != yNeg)
        return xNeg ? -1 : 1;
    const int r = x.CompareMagnitude(y);
    return xNeg ? -r : r;
}

QoSymbol QoBigDecimal::ToCanonicalText() const
{
    QoBigDecimal c = *this;
    if (c.groups.empty())
        c.groups.push_back(0);
    c.TrimHigh();
    if (c.scale % 4 != 0 && c.scale > 0)
        c.Rescale(c.scale + (4 - c.scale % 4));
    c.TrimFraction();
    // Whole digit string, most significant first, then the point placed by the scale.
    std::string digits;
    for (size_t i = c.groups.size(); i-- > 0;)
    {
        char piece[5] = {char('0' + c.groups[i] / 1000), char('0' + c.groups[i] / 100 % 10),
                         char('0' + c.groups[i] / 10 % 10), char('0' + c.groups[i] % 10), 0};
        digits += piece;
    }
    const int32_t scaleDigits = std::max<int32_t>(c.scale, 0);
    if (c.scale < 0)
        digits.append(static_cast<size_t>(-c.scale), '0');
    if (static_cast<int32_t>(digits.size()) <= scaleDigits)
        digits.insert(0, static_cast<size_t>(scaleDigits) - digits.size() + 1, '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(scaleDigits));
    std::string fraction = digits.substr(digits.size() - static_cast<size_t>(scaleDigits));
    const size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    const size_t lastNonZero = fraction.find_last_not_of('0');
    fraction = lastNonZero == std::string::npos ? "0" : fraction.substr(0, lastNonZero + 1);
    std::string text;
    if (c.negative && !c.IsZero())
        text = "-";
    text += whole;
    text += '.';
    text += fraction;
    return QoXSDatatypeText::FromAscii(text.data(), text.size());
}

int QoBigDecimal::TrailingFractionZeros() const
{
    if (scale >= 3 && groups[0] % 1000 == 0)
        return 3;
    if (scale >= 2 && groups[0] % 100 == 0)
        return 2;
    if (scale >= 1 && groups[0] % 10 == 0)
        return 1;
    return 0;
}

int QoBigDecimal::GetFractionDigits() const
{
    if (groups.empty())
        return 0;
    QoBigDecimal c = *this;
    c.TrimHigh();
    c.TrimFraction();
    if (c.IsZero())
        return 0;
    return std::max(0, c.scale - c.TrailingFractionZeros());
}

int QoBigDecimal::GetTotalDigits() const
{
    if (groups.empty())
        return 0;
    QoBigDecimal c = *this;
    c.TrimHigh();
    c.TrimFraction();
    if (c.IsZero())
        return 1;
    const uint32_t top = c.groups.back();
    const int topDigits = top >= 1000 ? 4 : top >= 100 ? 3 : top >= 10 ? 2 : 1;
    const int trailing = c.TrailingFractionZeros();
    const int digits = 4 * static_cast<int>(c.groups.size()) - (4 - topDigits) - trailing;
    // digits counts the integer i of i x 10^-f; a pure fraction needs f digits at least.
    return std::max(std::max(0, c.scale - trailing), digits);
}

bool ParseDecimalText(const char16_t* text, size_t& position, QoBigDecimal& number)
{
    return number.Parse(text, position);
}
