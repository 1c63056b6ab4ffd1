#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

// Tests the character at the position only: no scope, no record, position unchanged.
bool QoXMLScanner_NameChar(uint64_t* position, QoXMLScannerState* state)
{
    const char16_t ch = state->CharAt(*position);
    return state->HasFlag(QoXMLScannerState::FlagNameTables) ? QoXMLScanner_IsNameCharFourthEdition(ch)
                                                             : QoXMLScanner_IsNameCharRelaxed(ch);
}
