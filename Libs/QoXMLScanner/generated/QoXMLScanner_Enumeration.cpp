/*
 * Hands the whole match to the shared attribute-list step RunEnumeration, adding only this unit's
 * name; its result is returned unchanged.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_Enumeration.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

bool QoXMLScanner_Enumeration(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerAttlist::RunEnumeration(position, state,
                                               u"Libs/QoXMLScanner/generated/QoXMLScanner_Enumeration");
}
