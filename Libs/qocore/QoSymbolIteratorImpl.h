#pragma once

// The implementation side of symbol iteration (QoSymbol::Iterator::Impl). Iterators are plain
// reference-counted objects: made with count 0 and taken by a QoSymbol::Iterator handle.

#include "Libs/qocore/QoReferenceCounted.h"

class QoSymbol;

class QoSymbolIteratorImpl : public QoReferenceCounted
{
public:
    // Every iterator releases here the reference it holds on its container.
    ~QoSymbolIteratorImpl() override = default;

    // Positions on the first element.
    virtual void Reset() = 0;
    // True when there is no current element.
    virtual bool AtEnd() const = 0;
    // Advances; nothing at the end.
    virtual void Next() = 0;
    virtual const QoSymbol& GetCurrent() const = 0;
    virtual QoSymbol& GetContainer(QoSymbol& out) const = 0;
};
