/*
 * Holds a decimal number of any length as a sign, base-10000 groups with the lowest first, and a
 * scale: the value is the integer in the groups times 10^-scale. Parse fills and normalises these.
 * Compare first brings copies to one scale, because the magnitude methods look at groups alone and
 * expect equal scales. A failed Parse leaves no groups, which the text and digit-count methods
 * handle as a case of their own.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoBigDecimal.h"

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr uint32_t kGroupBase = 10000;

// n must be from 0 to 4; it is not checked.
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

// Starts as zero in one group, with room for 128 digits before the vector has to grow.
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

// Accepts an optional sign, digits and at most one point, up to the terminating zero. position
// ends at the character that stopped the scan, or at the end of the text; for a null or empty text
// it does not move.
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
    // Groups are filled from the last digit backwards, skipping the point: "-12.345" gives the
    // groups 2345 and 1 with scale 3.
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
    // Reached without digits by a text such as "." or "+.".
    if (groups.empty())
        return false;
    scale = point == SIZE_MAX ? 0 : static_cast<int32_t>(i - point - 1);
    TrimHigh();
    TrimFraction();
    // "-0.0" becomes plain zero, so that zero has one form.
    if (negative && IsZero())
        negative = false;
    return true;
}

// Drops zero groups at the high end but keeps one, since CompareMagnitude takes the longer number
// as the larger. A zero also loses its scale.
void QoBigDecimal::TrimHigh()
{
    while (groups.size() > 1 && groups.back() == 0)
        groups.pop_back();
    if (groups.size() == 1 && groups[0] == 0)
        scale = 0;
}

// Drops whole groups of fraction zeros: 1.50000 is held as the groups 0 and 15 with scale 5 and
// becomes 15 with scale 1. Up to three zeros can remain inside the lowest group;
// TrailingFractionZeros counts those.
void QoBigDecimal::TrimFraction()
{
    size_t skip = 0;
    while (skip < groups.size() && groups[skip] == 0 && scale >= 4)
    {
        ++skip;
        scale -= 4;
    }
    // Only zero groups were found, or there were none at all; both become a plain zero.
    if (skip == groups.size())
    {
        groups.assign(1, 0);
        scale = 0;
        return;
    }
    groups.erase(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(skip));
}

// Changes the scale and adjusts the groups to suit. Raising it keeps the value: 15 at scale 1 goes
// to scale 7 as one zero group and a factor of 100. Lowering it cuts digits off towards zero:
// 12345 at scale 3 becomes 123 at scale 1.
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
    // Set last, because DivideSmall calls TrimHigh, which resets the scale when nothing is left.
    scale = newScale;
}

// The factor may be at most 10000: then the products fit 32 bits and the last carry fits one
// group.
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

// Long division from the highest group down, returning the remainder: 12345 by 100 leaves 123 and
// returns 45. The divisor must be from 1 to 10000 so that r * 10000 plus a group fits 32 bits.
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

// Valid only for equal scales and without zero groups at the high end, because the number of
// groups decides first.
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
        // Past the other number's groups nothing changes once the carry is used up.
        if (carry == 0 && i >= other.groups.size())
            break;
    }
    if (carry != 0)
        groups.push_back(carry);
}

// Takes the smaller magnitude from the larger and flips the sign if this number was the smaller: 3
// less 5 gives 2 with the sign turned. Scales must be equal.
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
            // sub is at most 10000, so this cannot go below zero. For 10000 less 1 the low group
            // becomes 9999 and the borrow clears the high one, which TrimHigh then removes.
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
    // The larger scale is used so that no digit is cut off: 1.5 and 1.50 both become 150 at scale
    // 2.
    const int32_t s = std::max(x.scale, y.scale);
    x.Rescale(s);
    y.Rescale(s);
    // A zero counts as positive even if its sign is set.
    const bool xNeg = x.negative && !x.IsZero(), yNeg = y.negative && !y.IsZero();
    if (xNeg != yNeg)
        return xNeg ? -1 : 1;
    const int r = x.CompareMagnitude(y);
    // Of two negative numbers the one with the larger magnitude is the smaller.
    return xNeg ? -r : r;
}

QoSymbol QoBigDecimal::ToCanonicalText() const
{
    return ToText(false);
}

QoSymbol QoBigDecimal::ToIntegerText() const
{
    return ToText(true);
}

QoSymbol QoBigDecimal::ToText(bool integerPartOnly) const
{
    // The digit string, most significant first, straight from the groups; the point goes where the
    // scale puts it. Short numbers stay on the stack.
    const size_t groupCount = groups.empty() ? 1 : groups.size();
    const size_t scaleDigits = scale > 0 ? static_cast<size_t>(scale) : 0;
    // A negative scale stands for zeros after the stored digits.
    const size_t trailingZeros = scale < 0 ? static_cast<size_t>(-scale) : 0;
    const size_t digitCount = 4 * groupCount + trailingZeros;
    char stackDigits[256];
    std::string heapDigits;
    char* digits = stackDigits;
    if (digitCount > sizeof stackDigits)
    {
        heapDigits.resize(digitCount);
        digits = heapDigits.data();
    }
    for (size_t k = 0; k < groupCount; ++k)
    {
        const uint32_t g = groups.empty() ? 0 : groups[groupCount - 1 - k];
        digits[4 * k] = char('0' + g / 1000);
        digits[4 * k + 1] = char('0' + g / 100 % 10);
        digits[4 * k + 2] = char('0' + g / 10 % 10);
        digits[4 * k + 3] = char('0' + g % 10);
    }
    std::memset(digits + 4 * groupCount, '0', trailingZeros);
    // Integer part [0, split), fraction [split, digitCount); a fraction longer than the digit
    // string starts with zeros that are not stored.
    const size_t split = digitCount > scaleDigits ? digitCount - scaleDigits : 0;
    const size_t leadingFractionZeros = scaleDigits > digitCount ? scaleDigits - digitCount : 0;
    size_t intStart = 0;
    while (intStart < split && digits[intStart] == '0')
        ++intStart;
    size_t fracEnd = digitCount;
    while (fracEnd > split && digits[fracEnd - 1] == '0')
        --fracEnd;
    const bool zero = intStart == split && fracEnd == split;
    const bool minus = negative && !zero;
    // An empty integer part or fraction is still written as one 0, so 5 becomes "5.0".
    const size_t intLength = intStart == split ? 1 : split - intStart;
    const size_t fracLength = fracEnd == split ? 1 : leadingFractionZeros + (fracEnd - split);
    // Must agree with the characters written below, branch by branch.
    const size_t length = (minus ? 1 : 0) + intLength + (integerPartOnly ? 0 : 1 + fracLength);
    QoSymbol out;
    char16_t* p = out.AllocateChars(length);
    if (minus)
        *p++ = u'-';
    if (intStart == split)
        *p++ = u'0';
    for (size_t k = intStart; k < split; ++k)
        *p++ = static_cast<char16_t>(digits[k]);
    if (integerPartOnly)
        return out;
    *p++ = u'.';
    if (fracEnd == split)
        *p++ = u'0';
    else
    {
        for (size_t k = 0; k < leadingFractionZeros; ++k)
            *p++ = u'0';
        for (size_t k = split; k < fracEnd; ++k)
            *p++ = static_cast<char16_t>(digits[k]);
    }
    return out;
}

// Needs at least one group and a number already through TrimFraction, so that at most three zeros
// are left to count. The scale limits the count, so zeros of the integer part are not taken: 100
// at scale 0 gives 0.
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

QoBigDecimal QoBigDecimal::NormalCopy() const
{
    QoBigDecimal c = *this;
    c.TrimHigh();
    c.TrimFraction();
    return c;
}

// 1.500 is held as 1500 at scale 3 with two trailing zeros, so it has one fraction digit.
int QoBigDecimal::GetFractionDigits() const
{
    if (groups.empty())
        return 0;
    const QoBigDecimal c = NormalCopy();
    return c.IsZero() ? 0 : std::max(0, c.scale - c.TrailingFractionZeros());
}

// A number without groups has 0 digits, but zero has 1. Zeros at the end of an integer count, so
// 100 has three; those at the end of a fraction do not, so 12.50 has three as well.
int QoBigDecimal::GetTotalDigits() const
{
    if (groups.empty())
        return 0;
    const QoBigDecimal c = NormalCopy();
    if (c.IsZero())
        return 1;
    const uint32_t top = c.groups.back();
    const int topDigits = top >= 1000 ? 4 : top >= 100 ? 3 : top >= 10 ? 2 : 1;
    const int trailing = c.TrailingFractionZeros();
    // Full groups count four digits each, less the unused places of the highest group and the
    // trailing zeros. 0.05 gives 1 here and is raised to 2 by its scale.
    const int digits = 4 * static_cast<int>(c.groups.size()) - (4 - topDigits) - trailing;
    // digits counts the integer i of i x 10^-f; a pure fraction needs f digits at least.
    return std::max(std::max(0, c.scale - trailing), digits);
}

// Forwards to Parse, with the same meaning of position and result.
bool ParseDecimalText(const char16_t* text, size_t& position, QoBigDecimal& number)
{
    return number.Parse(text, position);
}
