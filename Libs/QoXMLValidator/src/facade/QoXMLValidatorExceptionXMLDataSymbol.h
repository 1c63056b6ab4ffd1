#pragma once

// The symbol that stands for one data node in a validation record and its message lines: records
// carry it as their detail so the node can be shown and found again. The node is not owned.

#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImpl.h"

class QoXMLData;

class QoXMLValidatorExceptionXMLDataSymbolImpl final : public QoSymbolImpl
{
public:
    QoXMLValidatorExceptionXMLDataSymbolImpl() = default;
    explicit QoXMLValidatorExceptionXMLDataSymbolImpl(QoXMLData* node) : node(node) {}

    void CopyFrom(const QoSymbolImpl&) override {}
    const QoSymbolImplClass* GetClass() const override { return GetXMLDataSymbolClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    QoXMLData* GetXMLData() const override { return node; }
    uint64_t GetHash() const override { return 0; }
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    static const QoSymbolImplClass* GetXMLDataSymbolClass();
    // Stores a new symbol for the node into out.
    static QoSymbol& Create(QoSymbol& out, QoXMLData* node);

private:
    QoXMLData* node = nullptr;
};
