// The answers of the information-set callback object that need the DTD validator.

#include <string>

#include "Libs/QoXMLValidator/src/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorImpl.h"
#include "Libs/qocore/QoSymbolIterator.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

// Starts from the raw text and replaces it only when a DTD validator is the target and its
// normalisation succeeds, so out is set on each path.
QoSymbol& QoXMLValInfoset_validator::NormalizeAttributeValue(QoSymbol& out, const char16_t* text,
                                                             int32_t type) const
{
    out = QoSymbol(text);
    auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(target);
    if (dtd == nullptr || text == nullptr)
        return out;
    try
    {
        // The result goes into a local first, so that a normalisation that throws halfway leaves
        // nothing of itself in out.
        QoSymbol normalised;
        dtd->NormalizeAttributeValue(normalised, text, QoXMLVal_XMLValidator_1_0::ModeAttributeValue, type);
        out = normalised;
    }
    catch (const QoXMLValidatorException&)
    {
        // A validator error is not passed on: the caller gets the text as written and no sign of
        // the failure. Exceptions of other types still leave the method.
        out = QoSymbol(text);
    }
    return out;
}

const char16_t* QoXMLValInfoset_validator::NormalizeAttributeValueInStore(const char16_t* text, int32_t type,
                                                                          QoXMLDataStore* store) const
{
    if (store == nullptr || text == nullptr)
        return nullptr;
    QoSymbol normalised;
    NormalizeAttributeValue(normalised, text, type);
    // A null symbol becomes an empty string here, because a string must not be built from a null
    // pointer.
    const std::u16string value = normalised.IsNull() ? std::u16string() : std::u16string(normalised.c_str());
    // The normalised symbol is local, so the returned pointer has to come from the store's pool
    // rather than from the symbol.
    return store->GetDerivedTextPool().StoreText(value.c_str(), static_cast<long long>(value.size()));
}

const char16_t* QoXMLValInfoset_validator::NormalizeLineEnds(const char16_t* text, QoXMLDataStore* store)
{
    if (store == nullptr || text == nullptr)
        return nullptr;
    QoSymbol normalised;
    // Called on the class and not on target, so line ends are normalised even when no DTD
    // validator is attached. An exception from it reaches the caller, unlike in
    // NormalizeAttributeValue.
    QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(normalised, text, -1);
    const std::u16string value = normalised.IsNull() ? std::u16string() : std::u16string(normalised.c_str());
    return store->GetDerivedTextPool().StoreText(value.c_str(), static_cast<long long>(value.size()));
}

void QoXMLValInfoset_validator::SetCurrentNode(QoXMLData* node) const
{
    // With a target of another type, or none, the cast gives null and the node is not noted.
    if (auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(target))
        dtd->SetCurrentNode(node);
}

QoInfoset_InformationItem QoXMLValInfoset_validator::BuildInfoset(QoXMLData* node) const
{
    auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(target);
    return dtd != nullptr ? dtd->BuildInfoset(node, true) : QoInfoset_InformationItem();
}

void QoXMLValInfoset_validator::CollectDefaultAttributes(std::vector<std::pair<QoSymbol, QoSymbol>>& out,
                                                         const char16_t* elementName, const QoSymbol& doctype)
{
    // Emptied before the early returns, so that a caller reusing the list never sees the
    // attributes of a previous element.
    out.clear();
    QoSymbol attlists;
    GetAttlistDeclsWithoutElement(attlists, doctype);
    if (attlists.IsNull() || elementName == nullptr)
        return;
    const QoSymbol definitions = attlists.SetFindText(elementName);
    if (definitions.IsNull())
        return;
    for (QoSymbol::Iterator it(definitions.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        const QoSymbol value = GetAttlistDeclDefaultValue(it.GetCurrent());
        // Declarations without a default value add no pair: of three declarations with one default
        // between them, one pair results.
        if (value.IsNull())
            continue;
        QoSymbol name;
        it.GetCurrent().GetName(name);
        out.emplace_back(name, value);
    }
}

QoSymbol& QoXMLValInfoset_validator::GetAttlistDeclsWithoutElement(QoSymbol& out, const QoSymbol& doctype)
{
    // A null doctype gives a null symbol, which CollectDefaultAttributes treats as having no
    // declarations.
    out = doctype.IsNull() ? QoSymbol() : GetDTDDeclarations(doctype, u"/AttlistDeclNoElement");
    return out;
}
