#include "Libs/QoXMLScanner/generated/QoXMLScanner_PubidChar.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerLiteralSteps.h"

// A test of the one character under the position: nothing moves, nothing is recorded.
bool QoXMLScanner_PubidChar(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerSteps::IsPubidUnit(state->CharAt(*position));
}
