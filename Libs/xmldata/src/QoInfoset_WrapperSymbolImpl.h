#pragma once

// An information item as a symbol value, so that the validator can keep items in its symbol sets,
// maps and messages. Element and attribute items hash and compare by expanded name (namespace name,
// local name), so they meet the pair {namespace name, local name} built elsewhere; other items by
// their display name. The wrapper does not keep the node alive.

#include <typeinfo>

#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoInfoset_WrapperSymbolImpl final : public QoSymbolImpl
{
public:
    explicit QoInfoset_WrapperSymbolImpl(const QoInfoset_InformationItem& wrapped) : item(wrapped) {}
    ~QoInfoset_WrapperSymbolImpl() override { item = QoInfoset_InformationItem(); }

    // out becomes a new wrapper of the item (null first, so a failed allocation leaves it null).
    static void Create(QoSymbol& out, const QoInfoset_InformationItem& item);
    // The wrapper the value is, or null. The class has no subclasses, so its exact type decides: a
    // cheaper test than a cast through the hierarchy, which other values fail only at its end.
    static const QoInfoset_WrapperSymbolImpl* From(const QoSymbolImpl* impl)
    {
        return impl != nullptr && typeid(*impl) == typeid(QoInfoset_WrapperSymbolImpl)
                   ? static_cast<const QoInfoset_WrapperSymbolImpl*>(impl)
                   : nullptr;
    }
    // The item of a wrapper made by Create; the null item for an empty symbol.
    static void GetItem(const QoSymbol& symbol, QoInfoset_InformationItem& out);
    // "Information item wrapper symbol": the class of a wrapper of the null item.
    static const QoSymbolImplClass* GetClassRecord();

    void CopyFrom(const QoSymbolImpl& /*source*/) override {}
    // The item type of the item's node kind.
    const QoSymbolImplClass* GetClass() const override;
    QoSymbol& GetName(QoSymbol& out) const override;
    QoXMLData* GetXMLData() const override { return item.GetNode(); }
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    uint64_t GetCount() const override { return 1; }

    QoInfoset_InformationItem item;

private:
    bool HasExpandedName() const;
};
