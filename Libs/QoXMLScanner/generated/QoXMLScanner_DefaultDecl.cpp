/*
 * Runs the attribute default production through the shared attribute-list steps, adding only the
 * unit name of this production.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_DefaultDecl.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

bool QoXMLScanner_DefaultDecl(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerAttlist::RunDefaultDecl(position, state,
                                               u"Libs/QoXMLScanner/generated/QoXMLScanner_DefaultDecl");
}
