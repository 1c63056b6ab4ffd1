/*
 * Implements the named set on a boost hash set, together with its iterator. A look-up goes to the
 * bucket of the probe's hash and then asks the stored element's Equals. The iterator keeps its set
 * referenced, but an insertion that rehashes the set invalidates its position until Reset is
 * called.
 */
#include "Libs/qocore/QoSymbolSetImpl.h"

QoSymbolSetImpl::QoSymbolSetImpl() : name(u"Set") {}

const QoSymbolImplClass* QoSymbolSetImpl::GetClassRecord()
{
    static const QoSymbolImplClass_T<QoSymbolSetImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(), u"Set");
    return &record;
}

const QoSymbolImplClass* QoSymbolSetImpl::GetClass() const
{
    return GetClassRecord();
}

void QoSymbolSetImpl::CopyFrom(const QoSymbolImpl& source)
{
    const auto& from = static_cast<const QoSymbolSetImpl&>(source);
    static_cast<Elements&>(*this) = from;
    // The name lies outside the Elements base, so the assignment above does not carry it over.
    name = from.name;
}

QoSymbol& QoSymbolSetImpl::GetName(QoSymbol& out) const
{
    out = name;
    return out;
}

bool QoSymbolSetImpl::Equals(const QoSymbol& other) const
{
    QoSymbol otherName;
    other.GetNameText(otherName);
    if (!(name == otherName))
        return false;
    // The names match by now, and for a value that is not a set this is enough: a set named
    // u"Color" equals the string u"Color", which lets SetFindText find it.
    if (other.IsNull() || !other.IsKindOf(GetClassRecord()))
        return true;
    const auto& that = static_cast<const QoSymbolSetImpl&>(*other.GetPointer());
    if (that.size() != size())
        return false;
    for (const QoSymbol& element : *this)
    {
        // With equal sizes and no duplicates in either set, finding each element of this one in
        // the other proves both hold the same.
        if (that.find(element) == that.end())
            return false;
    }
    return true;
}

QoSymbolIteratorImpl* QoSymbolSetImpl::NewIterator()
{
    return new QoSymbolSetIterator(this);
}

QoSymbolSetIterator::QoSymbolSetIterator(QoSymbolSetImpl* set)
{
    container = set;
    position = set->cbegin();
}

void QoSymbolSetIterator::Reset()
{
    position = Set().cbegin();
}

bool QoSymbolSetIterator::AtEnd() const
{
    return position == Set().cend();
}

void QoSymbolSetIterator::Next()
{
    if (!AtEnd())
        ++position;
}

const QoSymbol& QoSymbolSetIterator::GetCurrent() const
{
    return AtEnd() ? QoSymbol::GetEmpty() : *position;
}

QoSymbol& QoSymbolSetIterator::GetContainer(QoSymbol& out) const
{
    out = container;
    return out;
}
