#pragma once

// Handle of a symbol iterator. Protocol: First (an iterator must be reset before first use), then
// while IsValid: read GetCurrent and call Next. A null iterator is never valid.

#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolIteratorImpl.h"

class QoSymbol::Iterator : public QoRefHandle<QoSymbolIteratorImpl>
{
public:
    using Impl = QoSymbolIteratorImpl;

    Iterator() noexcept = default;
    // Takes the iterator with a reference (iterators are made with count 0).
    Iterator(Impl* impl) noexcept : QoRefHandle<Impl>(impl) {}

    void First();
    bool IsValid() const;
    // The empty symbol for a null iterator.
    const QoSymbol& GetCurrent() const;
    void Next();
    QoSymbol& GetContainer(QoSymbol& out) const;
};

static_assert(sizeof(QoSymbol::Iterator) == sizeof(void*), "an iterator handle is exactly one pointer");
