#pragma once

// An arbitrary-precision signed decimal: a digit string in base 10000 (least significant group
// first) and the number of its digits that lie after the point. One value has several
// representations ('1.50' keeps its trailing zero); comparisons bring both to one scale first.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoSymbol.h"

class QoBigDecimal
{
public:
    QoBigDecimal();

    // Replaces the number; position is where to start (in) and where the scan stopped (out).
    bool Parse(const char16_t* text, size_t& position);
    // -1, 0 or 1 by numeric value.
    static int Compare(const QoBigDecimal& a, const QoBigDecimal& b);

    // Growing the scale keeps the value; shrinking it cuts digits off (toward zero).
    void Rescale(int32_t newScale);
    void TrimHigh();
    void TrimFraction();
    // Factor and divisor below 10000.
    void MultiplySmall(uint32_t factor);
    uint32_t DivideSmall(uint32_t divisor);
    // Both numbers at the same scale and in normal form.
    void AddMagnitude(const QoBigDecimal& other);
    void SubtractMagnitude(const QoBigDecimal& other);
    int CompareMagnitude(const QoBigDecimal& other) const;

    QoSymbol ToCanonicalText() const;
    // The canonical text cut before its point.
    QoSymbol ToIntegerText() const;
    int GetTotalDigits() const;
    int GetFractionDigits() const;

    bool IsZero() const;
    bool IsNegative() const { return negative; }
    void SetNegative(bool n) { negative = n; }
    int32_t GetScale() const { return scale; }
    const std::vector<uint32_t>& Groups() const { return groups; }

private:
    QoSymbol ToText(bool integerPartOnly) const;
    // A copy in normal form (TrimHigh, then TrimFraction).
    QoBigDecimal NormalCopy() const;
    // Digits written after the point once the fraction is whole groups; shared by the digit counts.
    int TrailingFractionZeros() const;

    std::vector<uint32_t> groups;
    int32_t scale = 0;
    bool negative = false;
};

bool ParseDecimalText(const char16_t* text, size_t& position, QoBigDecimal& number);
