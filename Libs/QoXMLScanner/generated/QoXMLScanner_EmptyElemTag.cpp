/*
 * Delegates the entire tag to the shared tag scanner, selecting the empty-element form and
 * supplying this production's unit name.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_EmptyElemTag.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerTagBody.h"

// '<' Name (S Attribute)* S? "/>", run alone.
bool QoXMLScanner_EmptyElemTag(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScanner_WholeTag(position, state, QoXMLScannerTagForm::EmptyElemTag,
                                 u"Libs/QoXMLScanner/generated/QoXMLScanner_EmptyElemTag");
}
