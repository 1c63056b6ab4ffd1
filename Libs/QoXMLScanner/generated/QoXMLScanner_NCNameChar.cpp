#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

// A name character other than ':'; tests the character at the position only.
bool QoXMLScanner_NCNameChar(uint64_t* position, QoXMLScannerState* state)
{
    return state->CharAt(*position) != u':' && QoXMLScanner_NameChar(position, state);
}
