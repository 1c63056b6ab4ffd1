/*
 * Forwards the tokenized attribute types to the shared attribute-list steps, passing this unit's
 * name along as the source.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_TokenizedType.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerAttlistSteps.h"

bool QoXMLScanner_TokenizedType(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScannerAttlist::RunTokenizedType(position, state,
                                                 u"Libs/QoXMLScanner/generated/QoXMLScanner_TokenizedType");
}
