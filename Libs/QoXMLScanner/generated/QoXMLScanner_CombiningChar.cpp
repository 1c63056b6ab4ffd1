/*
 * Matches a single combining character by giving the shared one-character matcher a static record,
 * which holds number 59, the scope, the expected tokens and the unit name, together with
 * IsXMLCombiningChar as the test.
 */
#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerOneCharProduction.h"
#include "Libs/qocore/QoXMLChars.h"

namespace
{
const int32_t scope[] = {59, 59, 0};
const int32_t expected[] = {144, QoXMLScannerError::TokenListEnd}; // CombiningChar
} // namespace

bool QoXMLScanner_CombiningChar(uint64_t* position, QoXMLScannerState* state)
{
    static const QoXMLScannerOneCharProduction production = {
        59, scope, expected, u"Libs/QoXMLScanner/generated/QoXMLScanner_CombiningChar"};
    return QoXMLScannerMatchOneChar(position, state, production,
                                    [](char16_t ch) { return IsXMLCombiningChar(ch); });
}
