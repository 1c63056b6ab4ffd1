/*
 * Duplicates a declaration node by passing it to the shared CloneStruct helper.
 */
#include "Libs/xmldata/src/QoXMLDataXML.h"

QoXMLData* QoXMLDataXML::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}
