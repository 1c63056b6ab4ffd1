#pragma once

// An entry of a facade's base-location stack: the location that relative references of the document
// being processed resolve against. Compares equal to any symbol whose name text is that location.

#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImplClass.h"

class MarkwrightBaseURIImpl final : public QoSymbolImpl
{
public:
    MarkwrightBaseURIImpl() = default;
    explicit MarkwrightBaseURIImpl(const QoSymbol& baseLocation) : location(baseLocation) {}

    void CopyFrom(const QoSymbolImpl& source) override;
    const QoSymbolImplClass* GetClass() const override { return GetBaseURIClass(); }
    uint64_t GetHash() const override { return location.GetHash(); }
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    const QoSymbol& GetLocation() const noexcept { return location; }
    // A handle to a new entry for the location.
    static QoSymbol Make(const QoSymbol& baseLocation);
    static const QoSymbolImplClass* GetBaseURIClass();

private:
    QoSymbol location;
};
