#pragma once

// The vector symbol (class "List"): symbols in order. Every vector hashes as its name "List".

#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/qocontainers.h"

class QoSymbolVectorImpl : public QoSymbolImpl, public qovector<QoSymbol>
{
public:
    QoSymbolVectorImpl() = default;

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

class QoSymbolVectorIterator : public QoSymbolIteratorImpl
{
public:
    // Holds a reference to the vector; positioned on the first element.
    explicit QoSymbolVectorIterator(QoSymbolVectorImpl* vector);

    void Reset() override { index = 0; }
    bool AtEnd() const override;
    void Next() override;
    const QoSymbol& GetCurrent() const override;
    QoSymbol& GetContainer(QoSymbol& out) const override;

private:
    QoSymbol container;
    size_t index = 0; // an index stays meaningful when the vector reallocates
};
