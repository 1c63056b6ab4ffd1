/*
 * Implements the linked-list symbol on top of qolist, together with an iterator that keeps its
 * list referenced while it walks the nodes. All lists hash alike, so telling them apart is left to
 * Equals, which compares element by element in order.
 */
#include "Libs/qocore/QoSymbolListImpl.h"

namespace
{
const QoSymbol& ListName()
{
    static const QoSymbol name(u"List");
    return name;
}
} // namespace

const QoSymbolImplClass* QoSymbolListImpl::GetClassRecord()
{
    static const QoSymbolImplClass_T<QoSymbolListImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(),
                                                                            u"List");
    return &record;
}

const QoSymbolImplClass* QoSymbolListImpl::GetClass() const
{
    return GetClassRecord();
}

void QoSymbolListImpl::CopyFrom(const QoSymbolImpl& source)
{
    const auto& from = static_cast<const QoSymbolListImpl&>(source);
    // Only the elements are replaced; this object's reference count stays as it is.
    static_cast<qolist<QoSymbol>&>(*this) = from;
}

QoSymbol& QoSymbolListImpl::GetName(QoSymbol& out) const
{
    out = ListName();
    return out;
}

uint64_t QoSymbolListImpl::GetHash() const
{
    // The hash ignores the elements, so equal lists agree as a hash set requires, but lists kept
    // in one set all collide and are told apart by Equals alone.
    return ListName().GetHash();
}

bool QoSymbolListImpl::Equals(const QoSymbol& other) const
{
    if (other.IsNull() || !other.IsKindOf(GetClassRecord()))
        return false;
    const auto& that = static_cast<const QoSymbolListImpl&>(*other.GetPointer());
    if (that.size() != size())
        return false;
    // The sizes are already known to match, so b needs no end test of its own.
    for (auto a = begin(), b = that.begin(); a != end(); ++a, ++b)
    {
        if (!(*a == *b))
            return false;
    }
    return true;
}

QoSymbolIteratorImpl* QoSymbolListImpl::NewIterator()
{
    return new QoSymbolListIterator(this);
}

QoSymbolListIterator::QoSymbolListIterator(QoSymbolListImpl* list)
{
    container = list;
    node = list->begin();
}

void QoSymbolListIterator::Reset()
{
    node = List().begin();
}

bool QoSymbolListIterator::AtEnd() const
{
    return node == List().end();
}

void QoSymbolListIterator::Next()
{
    // Without the test, a call at the end would move node past the end of the list.
    if (!AtEnd())
        ++node;
}

const QoSymbol& QoSymbolListIterator::GetCurrent() const
{
    return AtEnd() ? QoSymbol::GetEmpty() : *node;
}

QoSymbol& QoSymbolListIterator::GetContainer(QoSymbol& out) const
{
    out = container;
    return out;
}
