/*
 * Builds the root class record, the one without a parent, on first request.
 */
#include "Libs/qocore/QoSymbolImplClass.h"

const QoSymbolImplClass* QoSymbolImpl::GetClassRecord()
{
    static const QoSymbolImplClass record(nullptr, u"Null");
    return &record;
}

const QoSymbolImplClass* QoSymbol::GetNullClass()
{
    return QoSymbolImpl::GetClassRecord();
}
