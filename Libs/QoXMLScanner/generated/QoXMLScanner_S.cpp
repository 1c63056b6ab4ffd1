#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

// One or more of space, tab, CR and LF. No scope, no record, no event.
bool QoXMLScanner_S(uint64_t* position, QoXMLScannerState* state)
{
    uint64_t p = *position;
    for (;;)
    {
        const char16_t ch = state->CharAt(p);
        if (ch != u' ' && ch != u'\t' && ch != u'\r' && ch != u'\n')
            break;
        ++p;
    }
    if (p == *position)
        return false;
    *position = p - 1;
    return true;
}
