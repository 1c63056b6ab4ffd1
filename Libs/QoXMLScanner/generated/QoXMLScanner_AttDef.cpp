/*
 * Hands production 56 to the shared attribute-list steps, passing its own unit name and the
 * caller's position.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttDef.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

bool QoXMLScanner_AttDef(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerAttlist::RunAttDef(position, state,
                                          u"Libs/QoXMLScanner/generated/QoXMLScanner_AttDef");
}
