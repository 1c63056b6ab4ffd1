/*
 * Forwards the string attribute type to the shared attribute-list steps, passing this unit's name
 * along as the source.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_StringType.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

bool QoXMLScanner_StringType(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerAttlist::RunStringType(position, state,
                                              u"Libs/QoXMLScanner/generated/QoXMLScanner_StringType");
}
