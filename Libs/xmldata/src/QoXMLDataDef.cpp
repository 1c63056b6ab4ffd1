/*
 * Gives three declaration nodes their Clone, each passing itself to CloneStruct as its own class.
 */
#include "Libs/xmldata/src/QoXMLDataDef.h"

QoXMLData* QoXMLDataDefExternalID::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

QoXMLData* QoXMLDataDefEntity::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}

QoXMLData* QoXMLDataDefNotation::Clone(bool dropViewState) const
{
    return CloneStruct(*this, dropViewState);
}
