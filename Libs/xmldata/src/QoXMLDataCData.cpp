#include "Libs/xmldata/src/QoXMLDataCData.h"

QoXMLData* QoXMLDataCData::Clone(bool dropViewState) const
{
    return CloneLeaf(*this, dropViewState);
}

void QoXMLDataCData::ReinternText()
{
    // A section keeps its expanded value when its text is set; moving to another store must then
    // take the value along, or it would point into the old store's pool.
    const char16_t* expanded = expandedValue;
    QoXMLDataVarText::ReinternText();
    if (expanded != nullptr)
        expandedValue = InternAsText(expanded, TextLength(expanded));
}

void QoXMLDataCData::ResetDerivedState()
{
    QoXMLDataVarText::ResetDerivedState();
    expandedValue = nullptr;
}

const char16_t* QoXMLDataCData::RecomputeValue()
{
    expandedValue = nullptr;
    return GetValue();
}
