// The answers of the information-set callback object that need the DTD validator.

#include <string>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfosetXMLData.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbolIterator.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

// Passes questions about text, declarations, entities and schemas on to the validator behind
// target, and turns the results into symbols, pooled text or new nodes. Functions that need the
// DTD validator find it by a dynamic_cast of target, and give a neutral answer (the text
// unchanged, a null symbol, an empty item, zero) when target is of another kind. Text returned as
// a raw pointer is first copied into the store's derived text pool, because the local symbols it
// came from end with the call. The two collecting functions take no doctype: they read whatever
// declarations the DTD validator holds at that moment, and SelectDoctype changes that validator's
// declarations as a side effect.
QoSymbol& QoXMLValInfoset_validator::NormalizeAttributeValue(QoSymbol& out, const char16_t* text,
                                                             int32_t type) const
{
    // Set before any check, so that the early return below already carries the unnormalised text.
    out = QoSymbol(text);
    auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(target);
    if (dtd == nullptr || text == nullptr)
        return out;
    try
    {
        // The result goes to a local first, so a normalisation that throws halfway leaves no
        // partial value in out.
        QoSymbol normalised;
        dtd->NormalizeAttributeValue(normalised, text, QoXMLVal_XMLValidator_1_0::ModeAttributeValue, type);
        out = normalised;
    }
    catch (const QoXMLValidatorException&)
    {
        // A value that cannot be normalised is no error for the caller, who gets the text as it
        // was passed in. Exceptions of other types still propagate.
        out = QoSymbol(text);
    }
    return out;
}

// Null comes back at once for a null store or text. Otherwise the text is pooled even when no DTD
// validator is there to normalise it, so the caller gets a pool pointer and not its own argument
// back.
const char16_t* QoXMLValInfoset_validator::NormalizeAttributeValueInStore(const char16_t* text, int32_t type,
                                                                          QoXMLDataStore* store) const
{
    if (store == nullptr || text == nullptr)
        return nullptr;
    QoSymbol normalised;
    NormalizeAttributeValue(normalised, text, type);
    // A null symbol becomes the empty string, so StoreText is given a valid pointer and length 0.
    // The length counts UTF-16 units, not bytes: u"a b" is stored with 3.
    const std::u16string value = normalised.IsNull() ? std::u16string() : std::u16string(normalised.c_str());
    return store->GetDerivedTextPool().StoreText(value.c_str(), static_cast<long long>(value.size()));
}

// Uses no target, so it works the same whatever kind of validator is in use. Unlike attribute
// normalisation, nothing is caught here: an exception from the validator reaches the caller.
const char16_t* QoXMLValInfoset_validator::NormalizeLineEnds(const char16_t* text, QoXMLDataStore* store)
{
    if (store == nullptr || text == nullptr)
        return nullptr;
    QoSymbol normalised;
    QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(normalised, text, -1);
    const std::u16string value = normalised.IsNull() ? std::u16string() : std::u16string(normalised.c_str());
    return store->GetDerivedTextPool().StoreText(value.c_str(), static_cast<long long>(value.size()));
}

void QoXMLValInfoset_validator::SetCurrentNode(QoXMLData* node) const
{
    if (auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(target))
        dtd->SetCurrentNode(node);
}

// Without a DTD validator the result is a default-constructed item, so callers must be ready for
// an empty one.
QoInfoset_InformationItem QoXMLValInfoset_validator::BuildInfoset(QoXMLData* node) const
{
    auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(target);
    return dtd != nullptr ? dtd->BuildInfoset(node, true) : QoInfoset_InformationItem();
}

void QoXMLValInfoset_validator::CollectDefaultAttributes(std::vector<std::pair<QoSymbol, QoSymbol>>& out,
                                                         const char16_t* elementName, const QoSymbol& doctype)
{
    // Cleared ahead of the early returns: a caller that reuses its vector never sees the pairs of
    // a previous element.
    out.clear();
    QoSymbol attlists;
    GetAttlistDeclsWithoutElement(attlists, doctype);
    if (attlists.IsNull() || elementName == nullptr)
        return;
    // The declarations are keyed by element name, so a single lookup yields those of this element;
    // null means that it has none.
    const QoSymbol definitions = attlists.SetFindText(elementName);
    if (definitions.IsNull())
        return;
    for (QoSymbol::Iterator it(definitions.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        const QoSymbol value = GetAttlistDeclDefaultValue(it.GetCurrent());
        // Only declarations with a default produce a pair. If an element declares three attributes
        // and one of them has a default value, out ends with one entry.
        if (value.IsNull())
            continue;
        QoSymbol name;
        it.GetCurrent().GetName(name);
        out.emplace_back(name, value);
    }
}

QoSymbol& QoXMLValInfoset_validator::GetAttlistDeclsWithoutElement(QoSymbol& out, const QoSymbol& doctype)
{
    // A null doctype is answered here with a null symbol and never reaches GetDTDDeclarations;
    // CollectDefaultAttributes takes that as no defaults.
    out = doctype.IsNull() ? QoSymbol() : GetDTDDeclarations(doctype, u"/AttlistDeclNoElement");
    return out;
}

void QoXMLValInfosetNodeDelete::operator()(QoXMLData* node) const
{
    // Nodes are disposed of through their own DeleteSelf instead of a plain delete; a null pointer
    // is accepted.
    if (node != nullptr)
        node->DeleteSelf();
}

namespace qxinfosetval
{
// The text kept in the store's pool; null for a null symbol.
const char16_t* PoolText(QoXMLDataStore* store, const QoSymbol& text)
{
    // Missing text stays null here, whereas NormalizeAttributeValueInStore turns a null symbol
    // into empty text.
    if (text.IsNull() || text.c_str() == nullptr)
        return nullptr;
    const std::u16string value(text.c_str());
    return store->GetDerivedTextPool().StoreText(value.c_str(), static_cast<long long>(value.size()));
}

// A public identifier as the information set gives it: runs of white space made one space, none at
// either end.
const char16_t* PoolPublicId(QoXMLDataStore* store, const QoSymbol& text)
{
    if (text.IsNull() || text.c_str() == nullptr)
        return nullptr;
    std::u16string value(text.c_str());
    // CollapseRuns rewrites the buffer in place and returns the new length; without the resize the
    // old tail would be stored too. For example, u"  a \n b " has 8 units and becomes u"a b" with
    // 3.
    value.resize(static_cast<size_t>(QoString::CollapseRuns(value.data(), u" \t\r\n", u' ', nullptr, true)));
    return store->GetDerivedTextPool().StoreText(value.c_str(), static_cast<long long>(value.size()));
}

// A validator of another kind, or one without declaration spaces, gives a null symbol, which both
// collecting functions treat as nothing to add.
QoSymbol CurrentDeclarations(QoXMLValidatorImpl* target, const char16_t* space)
{
    auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(target);
    if (dtd == nullptr || dtd->GetDeclarationSpaces().IsNull())
        return QoSymbol();
    return dtd->GetDeclarationSpaces().SetFindText(space);
}
} // namespace qxinfosetval

size_t QoXMLValInfoset_validator::CollectNotations(QoXMLValInfosetNodeMap& map, QoXMLDataStore* store) const
{
    const QoSymbol notations = qxinfosetval::CurrentDeclarations(target, u"/NotationDecl");
    if (store == nullptr || notations.IsNull())
        return 0;
    size_t added = 0;
    for (QoSymbol::Iterator it(notations.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        const QoSymbol declaration = it.GetCurrent();
        // The class test is what makes the static_cast below valid, so it must stay ahead of it.
        if (declaration.IsNull() || !declaration.IsClass(QoXMLVal_NotationDeclImpl::GetNotationDeclClass()))
            continue;
        const auto* notation = static_cast<const QoXMLVal_NotationDeclImpl*>(declaration.GetPointer());
        const QoSymbol& name = notation->GetNameSymbol();
        // The first entry for a name wins, whether it came from this loop or was in the map before
        // the call. With "gif" already there and "gif" and "png" declared, only "png" is added and
        // the result is 1, not the size of the map.
        if (name.IsNull() || map.count(name.c_str()) != 0)
            continue;
        // Only the public identifier has its white space collapsed; the system identifier is
        // pooled as declared.
        map.emplace(name.c_str(),
                    new QoXMLValInfosetXMLData_Notation(qxinfosetval::PoolText(store, name),
                                                        qxinfosetval::PoolText(store, notation->systemId),
                                                        qxinfosetval::PoolPublicId(store, notation->publicId),
                                                        qxinfosetval::PoolText(store, notation->GetBaseURI()),
                                                        notation->GetXMLData()));
        ++added;
    }
    return added;
}

size_t QoXMLValInfoset_validator::CollectUnparsedEntities(QoXMLValInfosetNodeMap& map,
                                                          QoXMLDataStore* store) const
{
    const QoSymbol entities = qxinfosetval::CurrentDeclarations(target, u"/NDataDecl");
    if (store == nullptr || entities.IsNull())
        return 0;
    size_t added = 0;
    for (QoSymbol::Iterator it(entities.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        const QoXMLVal_EntityDeclImpl* entity = GetEntityDecl(it.GetCurrent());
        // The class must match exactly, since the entity is cast to QoXMLVal_GEDeclImpl further
        // down to read its notation name.
        if (entity == nullptr || entity->GetClass() != QoXMLVal_GEDeclImpl::GetGEDeclClass())
            continue;
        const QoSymbol& name = entity->GetNameSymbol();
        if (name.IsNull() || map.count(name.c_str()) != 0)
            continue;
        const QoSymbol& notation = static_cast<const QoXMLVal_GEDeclImpl*>(entity)->GetNotationName();
        // The notation is recorded by name only, with no lookup, so CollectNotations need not have
        // run before.
        map.emplace(name.c_str(), new QoXMLValInfosetXMLData_UnparsedEntity(
                                      qxinfosetval::PoolText(store, name),
                                      qxinfosetval::PoolText(store, entity->GetSystemLiteral()),
                                      qxinfosetval::PoolPublicId(store, entity->GetPublicLiteral()),
                                      qxinfosetval::PoolText(store, entity->GetBaseURI()),
                                      qxinfosetval::PoolText(store, notation)));
        ++added;
    }
    return added;
}

QoSymbol& QoXMLValInfoset_validator::SelectDoctype(QoSymbol& out, const QoSymbol& location) const
{
    out = QoSymbol();
    auto* dtd = dynamic_cast<QoXMLVal_XMLValidator_1_0*>(target);
    QoXMLValidatorSymbolSpaceImpl* space = GetRootSymbolSpace();
    if (dtd == nullptr || space == nullptr || location.IsNull())
        return out;
    const QoXMLVal_entityImpl* entity = QoXMLVal_entity(space->FindEntity(location)).GetImpl();
    // Leaving here keeps the validator's declarations as they were; they change only when a
    // doctype is found.
    if (entity == nullptr || entity->doctype.IsNull())
        return out;
    const QoSymbol doctype = entity->doctype;
    // Although this method is const, it switches the shared validator to this doctype, which
    // affects later calls that use the validator's declarations.
    dtd->SetDeclarations(doctype);
    out = doctype;
    return out;
}

// False also when there is no target or it has no owner, so a false result does not prove that
// preparation was tried.
bool QoXMLValInfoset_validator::PrepareValidation(QoXMLData* node, uint32_t runFlags) const
{
    auto* facade = target != nullptr ? target->GetOwner() : nullptr;
    return facade != nullptr && facade->PrepareValidation(node, runFlags);
}

QoXMLData* QoXMLValInfoset_validator::GetDocumentNode() const
{
    auto* facade = target != nullptr ? target->GetOwner() : nullptr;
    return facade != nullptr ? facade->GetValidatedNode() : nullptr;
}

QoSymbol& QoXMLValInfoset_validator::FindSchemaForNamespace(QoSymbol& out,
                                                            const QoSymbol& namespaceName) const
{
    out = QoSymbol();
    // The search covers the set that the root symbol space belongs to; without a root space out
    // stays null.
    if (QoXMLValidatorSymbolSpaceImpl* root = GetRootSymbolSpace())
        out = QoXMLVal_SchemaValidator::FindSpaceSchema(namespaceName, root->GetSet());
    return out;
}

// Depends only on the grammar passed in, not on the declarations the validator currently holds.
QoSymbol& QoXMLValInfoset_validator::GetSymbolSpace(QoSymbol& out, const QoSymbol& grammar)
{
    out = GetDTDDeclarationSpaces(grammar);
    return out;
}
