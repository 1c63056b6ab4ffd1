#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

// Tests the character at the position only: no scope, no record, position unchanged. Under the
// relaxed tables either half of a surrogate pair for U+10000 to U+EFFFF counts as a letter, so a
// name may hold characters outside the Basic Multilingual Plane.
bool QoXMLScanner_Letter(uint64_t* position, QoXMLScannerState* state)
{
    const char16_t ch = state->CharAt(*position);
    if (state->HasFlag(QoXMLScannerState::FlagNameTables))
        return QoXMLScanner_IsLetterEd4(ch);
    if (QoXMLScanner_IsLetterEd5(ch))
        return true;
    return (ch & 0xF800) == 0xD800 && QoXMLScanner_IsSupplementaryNameCharAt(*position, state);
}
