/*
 * Matches one BaseChar through the shared one-character production, supplying its number, scope,
 * expected token and character test.
 */
#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerOneCharProduction.h"
#include "Libs/qocore/QoXMLChars.h"

namespace
{
const int32_t scope[] = {64, 64, 0};
const int32_t expected[] = {145, QoXMLScannerError::TokenListEnd}; // BaseChar
} // namespace

bool QoXMLScanner_BaseChar(uint64_t* position, QoXMLScannerState* state)
{
    static const QoXMLScannerOneCharProduction production = {
        64, scope, expected, u"Libs/QoXMLScanner/generated/QoXMLScanner_BaseChar"};
    // In XML 1.0 a Letter is a BaseChar or an Ideographic, so 'A' passes and U+4E00 does not.
    return QoXMLScannerMatchOneChar(position, state, production,
                                    [](char16_t ch) { return IsXMLLetter(ch) && !IsXMLIdeographic(ch); });
}
