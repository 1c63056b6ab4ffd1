/*
 * Hands the whole match to the shared attribute-list step RunEnumeratedType, adding only this
 * unit's name; its result is returned unchanged.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EnumeratedType.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

bool QoXMLScanner_EnumeratedType(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerAttlist::RunEnumeratedType(position, state,
                                                  u"Libs/QoXMLScanner/generated/QoXMLScanner_EnumeratedType");
}
