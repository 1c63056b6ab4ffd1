/*
 * Hands production 34 to the shared attribute-list steps, passing its own unit name and the
 * caller's position.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_AttlistDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

bool QoXMLScanner_AttlistDecl(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerAttlist::RunAttlistDecl(position, state,
                                               u"Libs/QoXMLScanner/generated/QoXMLScanner_AttlistDecl");
}
