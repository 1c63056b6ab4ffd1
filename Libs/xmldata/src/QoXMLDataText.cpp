/*
 * Keeps the stored text and the cached expanded value of a text node in step: replacing the text,
 * resetting the derived state or recomputing drops the cached pointer, so reads fall back to the
 * stored text.
 */
#include "Libs/xmldata/src/QoXMLDataText.h"

QoXMLDataText::QoXMLDataText(const char16_t* value, QoXMLDataStore* store) : QoXMLDataVarText(store)
{
    SetText(value);
}

QoXMLData* QoXMLDataText::Clone(bool dropViewState) const
{
    return CloneLeaf(*this, dropViewState);
}

void QoXMLDataText::ResetDerivedState()
{
    QoXMLDataVarText::ResetDerivedState();
    expandedValue = nullptr;
}

void QoXMLDataText::SetTextN(const char16_t* value, long long length)
{
    QoXMLDataVarText::SetTextN(value, length);
    expandedValue = nullptr;
}

const char16_t* QoXMLDataText::RecomputeValue()
{
    expandedValue = nullptr;
    return GetValue();
}
