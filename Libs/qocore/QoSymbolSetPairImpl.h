#pragma once

// The pair symbol (class "Set::Pair"). A pair is keyed by its first member: it hashes as first and
// equals any value whose name text equals first, so a set of pairs maps first to second.

#include "Libs/qocore/QoSymbolImplClass.h"

class QoSymbolSetPairImpl : public QoSymbolImpl
{
public:
    QoSymbolSetPairImpl() = default;
    QoSymbolSetPairImpl(const QoSymbol& firstValue, const QoSymbol& secondValue)
        : first(firstValue), second(secondValue)
    {
    }

    void CopyFrom(const QoSymbolImpl& source) override;
    const QoSymbolImplClass* GetClass() const override;
    // The value text of first.
    QoSymbol& GetName(QoSymbol& out) const override;
    uint64_t GetHash() const override { return first.GetHash(); }
    bool Equals(const QoSymbol& other) const override;
    // A pair has no iterator.
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }

    static const QoSymbolImplClass* GetClassRecord();

    // Destroyed in reverse order: second is released before first.
    QoSymbol first;
    QoSymbol second;
};
