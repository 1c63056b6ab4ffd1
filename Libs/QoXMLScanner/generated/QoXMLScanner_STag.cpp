/*
 * Matches a start tag on its own by running the shared whole-tag scanner in its STag form.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScanner_STag.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerTagBody.h"

// '<' Name (S Attribute)* S? '>', run alone.
bool QoXMLScanner_STag(uint64_t* position, QoXMLScannerState* state)
{
    return QoXMLScanner_WholeTag(position, state, QoXMLScannerTagForm::STag,
                                 u"Libs/QoXMLScanner/generated/QoXMLScanner_STag");
}
