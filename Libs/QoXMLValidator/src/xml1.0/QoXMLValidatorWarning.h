#pragma once

// A validator warning: a diagnostic that the XML recommendation leaves "at user option". It is never
// thrown; the validator appends it to its owner's warning list, and the output window shows it as a
// warning line. Warnings are equal by their short text.

#include "Libs/qocore/QoSymbol.h"
#include "Libs/qocore/QoSymbolImpl.h"

class QoXMLData;

class QoXMLValidatorWarningImpl final : public QoSymbolImpl
{
public:
    QoXMLValidatorWarningImpl() = default;

    void CopyFrom(const QoSymbolImpl& other) override;
    const QoSymbolImplClass* GetClass() const override { return GetWarningClass(); }
    QoSymbol& GetName(QoSymbol& out) const override;
    QoXMLData* GetXMLData() const override { return node; }
    uint64_t GetHash() const override;
    bool Equals(const QoSymbol& other) const override;
    QoSymbolIteratorImpl* NewIterator() override { return nullptr; }
    QoSymbol& GetValueText(QoSymbol& out) const override;
    uint64_t GetCount() const override { return 1; }

    static const QoSymbolImplClass* GetWarningClass();

    QoSymbol source;
    QoSymbol text;
    QoSymbol explanation;
    QoSymbol location;
    QoSymbol value;
    QoSymbol specReference;
    QoXMLData* node = nullptr; // not owned
};

// A new warning (count 1) in out; value comes before location here.
QoSymbol& MakeValidatorWarning(QoSymbol& out, const QoSymbol& source, const QoSymbol& text,
                               const QoSymbol& explanation, const QoSymbol& value, const QoSymbol& location,
                               const QoSymbol& specReference, QoXMLData* node);
