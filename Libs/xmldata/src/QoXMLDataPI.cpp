/*
 * Drops the separately set value when SetTextN or a derived-state reset runs, so that GetValue
 * falls back to the text.
 */
#include "Libs/xmldata/src/QoXMLDataPI.h"

QoXMLData* QoXMLDataPI::Clone(bool dropViewState) const
{
    return CloneLeaf(*this, dropViewState);
}

void QoXMLDataPI::ResetDerivedState()
{
    QoXMLDataVarNameAndText::ResetDerivedState();
    value = nullptr;
}

void QoXMLDataPI::SetTextN(const char16_t* newText, long long length)
{
    QoXMLDataVarNameAndText::SetTextN(newText, length);
    value = nullptr;
}
