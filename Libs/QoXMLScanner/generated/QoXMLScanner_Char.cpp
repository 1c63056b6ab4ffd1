#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"

// Tests the character at the position only: no scope, no record, position unchanged. Either half of
// a valid surrogate pair is (part of) a Char; a lone surrogate is not.
bool QoXMLScanner_Char(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScanner_IsXMLCharAt(*position, state);
}
