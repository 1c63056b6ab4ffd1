#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

// Tests the character at the position only: no scope, no record, position unchanged. Under the
// relaxed tables either half of a surrogate pair for U+10000 to U+EFFFF is a name character.
bool QoXMLScanner_NameChar(uint64_t* position, QoXMLScannerState* state)
{
    const char16_t ch = state->CharAt(*position);
    if (state->HasFlag(QoXMLScannerState::FlagNameTables))
        return QoXMLScanner_IsNameCharFourthEdition(ch);
    if (QoXMLScanner_IsNameCharRelaxed(ch))
        return true;
    return (ch & 0xF800) == 0xD800 && QoXMLScanner_IsSupplementaryNameCharAt(*position, state);
}
