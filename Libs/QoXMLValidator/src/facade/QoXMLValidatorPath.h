#pragma once

// Locations as the facade compares them, and the entries of its document registry: a location with
// the document loaded or registered under it.

#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImplClass.h"

class QoXMLData;

// Whether two location texts name the same resource: separators, scheme and host case and "." and
// ".." segments do not count; the built-in documents (morvane://ystream/) are named without case.
bool SameLocation(const char16_t* a, const char16_t* b);

class QoXMLValidatorPath
{
public:
    class Impl final : public QoSymbolImpl
    {
    public:
        Impl() = default;
        Impl(const QoSymbol& location, QoXMLData* node) : location(location), node(node) {}

        void CopyFrom(const QoSymbolImpl& source) override;
        const QoSymbolImplClass* GetClass() const override { return GetPathClass(); }
        QoSymbol& GetName(QoSymbol& out) const override;
        QoXMLData* GetXMLData() const override { return node; }
        uint64_t GetHash() const override;
        bool Equals(const QoSymbol& other) const override;
        QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
        QoSymbol& GetValueText(QoSymbol& out) const override;
        uint64_t GetCount() const override { return 1; }

        void SetNode(QoXMLData* document) noexcept { node = document; }
        static const QoSymbolImplClass* GetPathClass();

    private:
        QoSymbol location;
        QoXMLData* node = nullptr;
    };

    // A handle to a new path.
    static QoSymbol Make(const QoSymbol& location, QoXMLData* node);
};
