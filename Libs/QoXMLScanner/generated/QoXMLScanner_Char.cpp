#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

// Tests the character at the position only: no scope, no record, position unchanged.
bool QoXMLScanner_Char(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScanner_IsXMLChar(state->CharAt(*position));
}
