/*
 * Builds the warning record a validator reports, a symbol implementation that carries several
 * descriptive symbols and a node. MakeValidatorWarning fills a new record and hands it to a symbol
 * handle. The text alone acts as the record's identity: name, hash and equality all rest on it, so
 * two warnings with the same text but different nodes or locations compare equal.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLValidatorWarning.h"

#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/QoSymbolStringImpl.h"

void QoXMLValidatorWarningImpl::CopyFrom(const QoSymbolImpl& other)
{
    // The class check must precede the cast below; a symbol of another class leaves this record
    // unchanged.
    if (other.GetClass() != GetWarningClass())
        return;
    const auto& warning = static_cast<const QoXMLValidatorWarningImpl&>(other);
    source = warning.source;
    text = warning.text;
    explanation = warning.explanation;
    location = warning.location;
    value = warning.value;
    specReference = warning.specReference;
    node = warning.node;
}

QoSymbol& QoXMLValidatorWarningImpl::GetName(QoSymbol& out) const
{
    out = text;
    return out;
}

uint64_t QoXMLValidatorWarningImpl::GetHash() const
{
    return text.GetHash();
}

bool QoXMLValidatorWarningImpl::Equals(const QoSymbol& other) const
{
    // Compares by name text without checking the class, so a symbol that isn't a warning can match
    // too.
    QoSymbol name;
    other.GetNameText(name);
    return text == name;
}

QoSymbol& QoXMLValidatorWarningImpl::GetValueText(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

const QoSymbolImplClass* QoXMLValidatorWarningImpl::GetWarningClass()
{
    // Built once, on first call; CopyFrom relies on this single address to recognise warnings.
    static const QoSymbolImplClass_T<QoXMLValidatorWarningImpl, QoSymbolImpl> record(QoSymbol::GetNullClass(),
                                                                                     u"ValidatorWarning");
    return &record;
}

QoSymbol& MakeValidatorWarning(QoSymbol& out, const QoSymbol& source, const QoSymbol& text,
                               const QoSymbol& explanation, const QoSymbol& value, const QoSymbol& location,
                               const QoSymbol& specReference, QoXMLData* node)
{
    auto* warning = new QoXMLValidatorWarningImpl();
    warning->source = source;
    warning->text = text;
    warning->explanation = explanation;
    warning->location = location;
    warning->value = value;
    warning->specReference = specReference;
    warning->node = node;
    out._SetImpl(warning);
    return out;
}
