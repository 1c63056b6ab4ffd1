/*
 * Hands production 83 to the shared attribute-list steps, passing its own unit name and the
 * caller's position.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttType.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

bool QoXMLScanner_AttType(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerAttlist::RunAttType(position, state,
                                           u"Libs/QoXMLScanner/generated/QoXMLScanner_AttType");
}
