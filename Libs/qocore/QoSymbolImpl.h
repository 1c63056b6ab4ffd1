#pragma once

// The implementation behind a QoSymbol: the program's polymorphic value. Implementations are
// born with their count at 1; the creator hands that reference to a handle with QoSymbol::_SetImpl.

#include <cstdint>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoSymbolIteratorImpl.h"

class QoSymbol;
class QoSymbolImplClass;
class QoXMLData;

class QoSymbolImpl : public QoReferenceCounted
{
public:
    QoSymbolImpl() noexcept { refCount = 1; }
    QoSymbolImpl(const QoSymbolImpl&) noexcept : QoReferenceCounted() { refCount = 1; }
    QoSymbolImpl& operator=(const QoSymbolImpl&) noexcept { return *this; }
    ~QoSymbolImpl() override = default;

    // Makes this implementation equal to a source of the same class (copy-on-write).
    virtual void CopyFrom(const QoSymbolImpl& source) = 0;
    virtual const QoSymbolImplClass* GetClass() const;
    virtual QoSymbol& GetName(QoSymbol& out) const;
    virtual QoXMLData* GetXMLData() const;
    virtual uint64_t GetHash() const = 0;
    virtual bool Equals(const QoSymbol& other) const = 0;
    // A new iterator over the value, with count 0; null when the value cannot be iterated.
    virtual QoSymbolIteratorImpl* NewIterator() = 0;
    virtual QoSymbol& GetValueText(QoSymbol& out) const;
    // Number of characters or elements.
    virtual uint64_t GetCount() const;

    // The "Null" record, root of the class tree.
    static const QoSymbolImplClass* GetClassRecord();
};
