/*
 * Tests one UTF-16 unit against fixed ranges. One function matches it through the shared
 * one-character matcher, the other merely peeks and leaves *position alone; both use
 * InIdeographicRange, so they agree on every unit.
 */
#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerOneCharProduction.h"

namespace
{
const int32_t scope[] = {67, 67, 0};
const int32_t expected[] = {147, QoXMLScannerError::TokenListEnd}; // Ideographic

bool InIdeographicRange(char16_t ch)
{
    // Both ends of each range count: 0x3029 is in and 0x302A is out. Surrogate halves start at
    // 0xD800, above the last range, and so fail.
    return (ch >= 0x4E00 && ch <= 0x9FA5) || ch == 0x3007 || (ch >= 0x3021 && ch <= 0x3029);
}
} // namespace

bool QoXMLScanner_Ideographic(uint64_t* position, QoXMLScannerState* state)
{
    static const QoXMLScannerOneCharProduction production = {
        67, scope, expected, u"Libs/QoXMLScanner/generated/QoXMLScanner_Ideographic"};
    return QoXMLScannerMatchOneChar(position, state, production,
                                    [](char16_t ch) { return InIdeographicRange(ch); });
}

bool QoXMLScanner_IsIdeographicChar(uint64_t* position, QoXMLScannerState* state)
{
    return InIdeographicRange(state->CharAt(*position));
}
