#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"

// Ignore and Extender stand in the table as productions but are never matched on their own.
bool QoXMLScanner_MatchNothing(uint64_t* /*position*/, QoXMLScannerState* /*state*/)
{
    return false;
}
