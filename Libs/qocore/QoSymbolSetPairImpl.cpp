/*
 * Implements the pair, where first alone decides hash, name and equality and second is mere
 * payload. Changing first while the pair is stored in a set would leave it in the bucket of its
 * old hash, where look-ups by the new key miss it.
 */
#include "Libs/qocore/QoSymbolSetPairImpl.h"

const QoSymbolImplClass* QoSymbolSetPairImpl::GetClassRecord()
{
    static const QoSymbolImplClass_T<QoSymbolSetPairImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(),
                                                                               u"Set::Pair");
    return &record;
}

const QoSymbolImplClass* QoSymbolSetPairImpl::GetClass() const
{
    return GetClassRecord();
}

void QoSymbolSetPairImpl::CopyFrom(const QoSymbolImpl& source)
{
    const auto& from = static_cast<const QoSymbolSetPairImpl&>(source);
    first = from.first;
    second = from.second;
}

QoSymbol& QoSymbolSetPairImpl::GetName(QoSymbol& out) const
{
    return first.GetValueText(out);
}

bool QoSymbolSetPairImpl::Equals(const QoSymbol& other) const
{
    QoSymbol otherName;
    other.GetNameText(otherName);
    return first == otherName;
}
