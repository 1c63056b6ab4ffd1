/*
 * Forwards the notation-type production to the shared attribute-list steps, adding this unit's
 * name as the source for them to use.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_NotationType.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

bool QoXMLScanner_NotationType(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerAttlist::RunNotationType(position, state,
                                                u"Libs/QoXMLScanner/generated/QoXMLScanner_NotationType");
}
