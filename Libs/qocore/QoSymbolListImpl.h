#pragma once

// The linked-list symbol: symbols in order. Its class record is not the vector's, though both
// carry the name "List".

#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/qocontainers.h"

class QoSymbolListImpl : public QoSymbolImpl, public qolist<QoSymbol>
{
public:
    QoSymbolListImpl() = default;

    void CopyFrom(const QoSymbolImpl& source) override;
    const QoSymbolImplClass* GetClass() const override;
    // The string symbol "List".
    QoSymbol& GetName(QoSymbol& out) const override;
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override;
    uint64_t GetCount() const override { return size(); }

    static const QoSymbolImplClass* GetClassRecord();
};

class QoSymbolListIterator : public QoSymbolIteratorImpl
{
public:
    // Holds a reference to the list; positioned on the first node.
    explicit QoSymbolListIterator(QoSymbolListImpl* list);

    void Reset() override;
    bool AtEnd() const override;
    void Next() override;
    const QoSymbol& GetCurrent() const override;
    QoSymbol& GetContainer(QoSymbol& out) const override;

private:
    const QoSymbolListImpl& List() const
    {
        return static_cast<const QoSymbolListImpl&>(*container.GetPointer());
    }

    QoSymbol container;
    qolist<QoSymbol>::const_iterator node;
};
