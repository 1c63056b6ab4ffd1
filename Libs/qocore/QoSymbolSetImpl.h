#pragma once

// The set symbol (class "Set"): a named hash set of symbols. A set hashes as its name and equals a
// string equal to its name, so a set of named sets or of pairs serves as a dictionary keyed by text.

#include <boost/unordered_set.hpp>
#include <cstddef>

#include "Libs/qocore/QoSymbolImplClass.h"

struct QoSymbol_hash
{
    size_t operator()(const QoSymbol& s) const { return static_cast<size_t>(s.GetHash()); }
};

// The stored element's Equals decides. The container passes the probe first and the stored
// element second.
struct QoSymbol_equ
{
    bool operator()(const QoSymbol& probe, const QoSymbol& stored) const { return stored == probe; }
};

class QoSymbolSetImpl : public QoSymbolImpl,
                        public boost::unordered_set<QoSymbol, QoSymbol_hash, QoSymbol_equ>
{
public:
    using Elements = boost::unordered_set<QoSymbol, QoSymbol_hash, QoSymbol_equ>;

    // Named "Set".
    QoSymbolSetImpl();
    explicit QoSymbolSetImpl(const QoSymbol& setName) : name(setName) {}

    void CopyFrom(const QoSymbolImpl& source) override;
    const QoSymbolImplClass* GetClass() const override;
    QoSymbol& GetName(QoSymbol& out) const override;
    uint64_t GetHash() const override { return name.GetHash(); }
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override;
    uint64_t GetCount() const override { return size(); }

    static const QoSymbolImplClass* GetClassRecord();

    QoSymbol name;
};

class QoSymbolSetIterator : public QoSymbolIteratorImpl
{
public:
    // Holds a reference to the set; positioned on its first element in the container's order.
    explicit QoSymbolSetIterator(QoSymbolSetImpl* set);

    void Reset() override;
    bool AtEnd() const override;
    void Next() override;
    const QoSymbol& GetCurrent() const override;
    QoSymbol& GetContainer(QoSymbol& out) const override;

private:
    const QoSymbolSetImpl& Set() const
    {
        return static_cast<const QoSymbolSetImpl&>(*container.GetPointer());
    }

    QoSymbol container;
    QoSymbolSetImpl::Elements::const_iterator position;
};
