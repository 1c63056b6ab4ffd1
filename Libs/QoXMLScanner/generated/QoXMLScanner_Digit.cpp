/*
 * Matches one digit through the shared one-character matcher: a static record carries number 4,
 * its scope, expected tokens and unit name, and the lambda supplies IsXMLDigit as the test.
 */
#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerOneCharProduction.h"
#include "Libs/qocore/QoXMLChars.h"

namespace
{
const int32_t scope[] = {4, 4, 0};
const int32_t expected[] = {133, QoXMLScannerError::TokenListEnd}; // Digit
} // namespace

bool QoXMLScanner_Digit(uint64_t* position, QoXMLScannerState* state)
{
    static const QoXMLScannerOneCharProduction production = {
        4, scope, expected, u"Libs/QoXMLScanner/generated/QoXMLScanner_Digit"};
    return QoXMLScannerMatchOneChar(position, state, production, [](char16_t ch) { return IsXMLDigit(ch); });
}
