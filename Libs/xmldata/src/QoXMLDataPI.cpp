#include "Libs/xmldata/src/QoXMLDataPI.h"

QoXMLData* QoXMLDataPI::Clone(bool dropViewState) const
{
    return CloneLeaf(*this, dropViewState);
}
