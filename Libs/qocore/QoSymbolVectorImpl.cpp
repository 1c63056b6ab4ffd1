/*
 * Implements an ordered list of symbols and an iterator that walks it by index. The iterator keeps
 * the list in a symbol handle and looks at the list's present size on each access, so elements may
 * be added or removed during a walk. Equality depends on the elements, whereas the hash is the
 * same for every list.
 */
#include "Libs/qocore/QoSymbolVectorImpl.h"

namespace
{
const QoSymbol& ListName()
{
    static const QoSymbol name(u"List");
    return name;
}
} // namespace

const QoSymbolImplClass* QoSymbolVectorImpl::GetClassRecord()
{
    static const QoSymbolImplClass_T<QoSymbolVectorImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(),
                                                                              u"List");
    return &record;
}

const QoSymbolImplClass* QoSymbolVectorImpl::GetClass() const
{
    return GetClassRecord();
}

void QoSymbolVectorImpl::CopyFrom(const QoSymbolImpl& source)
{
    const auto& from = static_cast<const QoSymbolVectorImpl&>(source);
    // The cast selects the element assignment alone, leaving the QoSymbolImpl base of this object
    // as it was. The source must be a vector, since its type is not checked here.
    static_cast<qovector<QoSymbol>&>(*this) = from;
}

QoSymbol& QoSymbolVectorImpl::GetName(QoSymbol& out) const
{
    out = ListName();
    return out;
}

uint64_t QoSymbolVectorImpl::GetHash() const
{
    // Equal lists must hash alike, which a constant ensures; changing the elements does not change
    // the hash either.
    return ListName().GetHash();
}

bool QoSymbolVectorImpl::Equals(const QoSymbol& other) const
{
    if (other.IsNull() || !other.IsKindOf(GetClassRecord()))
        return false;
    const auto& that = static_cast<const QoSymbolVectorImpl&>(*other.GetPointer());
    // Equal sizes also keep that[i] in range in the loop below.
    if (that.size() != size())
        return false;
    for (size_t i = 0; i < size(); ++i)
    {
        if (!((*this)[i] == that[i]))
            return false;
    }
    return true;
}

QoSymbolIteratorImpl* QoSymbolVectorImpl::NewIterator()
{
    return new QoSymbolVectorIterator(this);
}

QoSymbolVectorIterator::QoSymbolVectorIterator(QoSymbolVectorImpl* vector)
{
    container = vector;
}

bool QoSymbolVectorIterator::AtEnd() const
{
    // Uses >= because the list may have shrunk below the index since the last step.
    return index >= static_cast<const QoSymbolVectorImpl*>(container.GetPointer())->size();
}

void QoSymbolVectorIterator::Next()
{
    if (!AtEnd())
        ++index;
}

const QoSymbol& QoSymbolVectorIterator::GetCurrent() const
{
    const auto* vector = static_cast<const QoSymbolVectorImpl*>(container.GetPointer());
    // The result refers to the element inside the list, so it does not survive a reallocation of
    // the list.
    return index < vector->size() ? (*vector)[index] : QoSymbol::GetEmpty();
}

QoSymbol& QoSymbolVectorIterator::GetContainer(QoSymbol& out) const
{
    out = container;
    return out;
}
