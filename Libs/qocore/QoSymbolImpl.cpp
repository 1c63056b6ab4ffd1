/*
 * Supplies the answers an implementation gives when it does not override them: the root class
 * record, empty name and value texts, no XML data, and a count of 1.
 */
#include "Libs/qocore/QoSymbolImpl.h"

#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImplClass.h"

const QoSymbolImplClass* QoSymbolImpl::GetClass() const
{
    return GetClassRecord();
}

QoSymbol& QoSymbolImpl::GetName(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

QoXMLData* QoSymbolImpl::GetXMLData() const
{
    return nullptr;
}

QoSymbol& QoSymbolImpl::GetValueText(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

uint64_t QoSymbolImpl::GetCount() const
{
    return 1;
}
