// Schema-location hints: read from the instance, each hinted document loaded through the facade as a
// schema document of the namespace the hint gives, and registered for the instance run that follows.

#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"

#include <algorithm>
#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/resolver/QoXMLFileError.h"

namespace
{
const char16_t* const hintsUnit = u"Libs\\QoXMLValidator\\src\\QoXMLValidator";
const char16_t* const pairsUnit = u"libs\\qoxmlvalidator\\src\\metadata/QoXMLValidatorXMLDataPath";

bool SameText(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

bool IsWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

QoSymbol ValueOf(QoXMLData* attribute, const QoSymbol* value)
{
    return value ? *value : AttributeValueText(attribute);
}

void AddHint(const QoSymbol& ns, const QoSymbol& location, QoXMLData* attribute, QoXMLValSchemaHintList* list,
             QoXMLValSchemaHintMap* map)
{
    if (!list || !map)
        return;
    const std::pair<bool, std::u16string> key(ns.GetPointer() != nullptr, ns.c_str() ? ns.c_str() : u"");
    const auto [at, added] = map->emplace(key, location);
    // The map keeps the first location; a repeated pair is listed once.
    if (added || !SameText(at->second.c_str(), location.c_str()))
        list->push_back({ns, location, attribute});
}

QoXMLData* DocumentElementOf(QoXMLData* node)
{
    if (!node)
        return nullptr;
    const int32_t kind = node->GetKind();
    if (kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::XMLEntity ||
        kind == QoXMLDataKind::XMLFragment)
        return node->GetFirstChildElement();
    return node->IsElement() ? node : nullptr;
}

QoXMLData* TreeRoot(QoXMLData* node)
{
    while (node && node->GetParent())
        node = node->GetParent();
    return node;
}
} // namespace

bool ParseSchemaLocationPairs(QoXMLData* attribute, QoXMLValSchemaHintList* list, QoXMLValSchemaHintMap* map,
                              const QoSymbol* value)
{
    if (!attribute)
        return false;
    const QoSymbol text = ValueOf(attribute, value);
    const std::u16string_view whole(text.c_str() ? text.c_str() : u"");
    std::vector<std::u16string> tokens;
    for (size_t i = 0; i < whole.size();)
    {
        while (i < whole.size() && IsWhite(whole[i]))
            ++i;
        const size_t start = i;
        while (i < whole.size() && !IsWhite(whole[i]))
            ++i;
        if (i > start)
            tokens.emplace_back(whole.substr(start, i - start));
    }
    bool any = false;
    for (size_t i = 0; i < tokens.size(); i += 2)
    {
        if (i + 1 >= tokens.size())
        {
            if (!list)
                return true;
            RaiseValidationError(k_Schema_schemaLocation, pairsUnit, 608, u"pairs",
                                 QoXMLValidatorExceptionValue::Make(QoSymbol(tokens[i].c_str()), QoSymbol()),
                                 nullptr, attribute);
        }
        AddHint(QoSymbol(tokens[i].c_str()), QoSymbol(tokens[i + 1].c_str()), attribute, list, map);
        any = true;
    }
    return any;
}

bool ParseNoNamespaceSchemaLocation(QoXMLData* attribute, QoXMLValSchemaHintList* list,
                                    QoXMLValSchemaHintMap* map, const QoSymbol* value)
{
    if (!attribute)
        return false;
    const QoSymbol text = ValueOf(attribute, value);
    if (!text.c_str() || !*text.c_str())
        return false;
    AddHint(QoSymbol(), text, attribute, list, map);
    return true;
}

bool FindSchemaLocationHints(QoXMLData* node, QoXMLValSchemaHintList* list, QoXMLValSchemaHintMap* map,
                             bool recurse, bool rethrow)
{
    QoXMLData* element = DocumentElementOf(node);
    if (!element)
        return false;
    QoXMLValSchemaHintMap own;
    if (!map && list)
        map = &own;
    // In a document as the scanner built it (its store's mark, which any change takes away), every
    // attribute whose name could be a hint's was counted as it was named: once the walk has met that
    // many, no hint is left below.
    bool counted = false;
    uint64_t hintLike = 0;
    if (recurse)
    {
        const QoXMLDataStore* store = element->GetStore();
        if (store != nullptr && store->IsScannerChecked(TreeRoot(element)))
        {
            counted = true;
            hintLike = store->CountHintLikeAttributes();
        }
    }
    if (counted && hintLike == 0)
        return false;
    bool found = false;
    try
    {
        // A work list: the nesting of the instance costs no stack.
        std::vector<QoXMLData*> work{element};
        while (!work.empty())
        {
            QoXMLData* at = work.back();
            work.pop_back();
            QoXMLData* pairs = nullptr;
            QoXMLData* single = nullptr;
            // The children go onto the work list after the element, last first, so that the first
            // is taken next.
            const size_t firstChild = work.size();
            for (QoXMLDataChildPos pos = at->BeginChildren(); !at->IsEnd(pos); pos = pos->next)
            {
                QoXMLData* child = pos->node;
                if (!child)
                    continue;
                if (child->IsElement())
                {
                    if (recurse)
                        work.push_back(child);
                    continue;
                }
                if (!child->IsAttribute())
                    continue;
                if (counted && hintLike != 0 && QoXMLDataStore::IsHintLikeAttributeName(child->GetName()))
                    --hintLike;
                // The local name first: the namespace of a prefixed name is looked up through the scopes.
                // Its first letter tells most attributes apart without measuring either text.
                const char16_t* local = child->GetLocalName();
                const char16_t first = local != nullptr ? local[0] : u'\0';
                if (first != u's' && first != u'n')
                    continue;
                const bool isPairs = first == u's' && SameText(local, u"schemaLocation");
                if ((!isPairs && !SameText(local, u"noNamespaceSchemaLocation")) ||
                    QoXMLData::IsNamespaceDeclarationName(child->GetName()) ||
                    !SameText(child->GetNamespaceURI(), XMLSchemaInstanceNamespaceText))
                    continue;
                (isPairs ? pairs : single) = child;
            }
            std::reverse(work.begin() + static_cast<std::ptrdiff_t>(firstChild), work.end());
            if (pairs)
                found = ParseSchemaLocationPairs(pairs, list, map) || found;
            if (single)
                found = ParseNoNamespaceSchemaLocation(single, list, map) || found;
            // Asked only whether there is a hint, the first one answers.
            if (!recurse || (found && !list) || (counted && hintLike == 0))
                break;
        }
    }
    catch (const QoXMLValidatorException&)
    {
        if (rethrow)
            throw;
        return false;
    }
    return found;
}

namespace
{
// The hinted schema document's entity joins the instance's referenced entities (its guests), through
// which the instance's entry object answers; a schema that two hints name is one guest.
void AddHintGuest(QoXMLVal_entity& instance, const QoSymbol& schema, QoXMLData* document,
                  const QoSymbol& location, QoXMLValidatorSymbolSpaceImpl* space)
{
    const QoXMLVal_entityImpl* impl = instance.GetImpl();
    if (impl == nullptr || !schema.GetPointer())
        return;
    const QoSymbol& guests = impl->referencedEntities;
    for (uint64_t i = 0, n = guests.IsNull() ? 0 : guests.GetCount(); i < n; ++i)
        if (const QoXMLVal_entityImpl* g = QoXMLVal_entity(guests.VectorGetAt(static_cast<size_t>(i))).GetImpl();
            g && g->schema.GetPointer() == schema.GetPointer())
            return;
    QoSymbol guest = space->FindEntity(location);
    const QoXMLVal_entityImpl* registered = QoXMLVal_entity(guest).GetImpl();
    if (!registered || registered->schema.GetPointer() != schema.GetPointer())
    {
        QoXMLVal_entity::Create(guest, document, location);
        QoXMLVal_entity made(guest);
        made.SetKind(QoXMLVal_entityImpl::KindXMLSchema);
        made.SetSymbolSpace(space);
        made.SetSchema(schema);
        made.SetGrammar(schema);
    }
    // The instance does not keep itself alive.
    if (guest.GetPointer() != instance.GetPointer())
        instance.AddReferencedEntity(guest);
}
} // namespace

bool QoXMLValidator::FindSchemaLocationHints(QoXMLData* element)
{
    // Without an XML Schema validator to lend, hints are not read: the run goes on as without them.
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    if (!pool || !pool->LendsValidator(QoXMLVal_EntityPool::CodeSchemaValidator))
        return false;
    return ::FindSchemaLocationHints(element, nullptr, nullptr, true, false);
}

bool QoXMLValidator::LoadSchemasFromHints(QoXMLData* element, uint32_t runFlags)
{
    QoXMLData* document = TreeRoot(element);
    QoXMLValidatorSymbolSpaceImpl* space = GetRootSymbolSpace().GetPointer();
    if (!document || !space)
        return false;
    const QoSymbol ownLocation = GetDocumentLocation(document);
    QoXMLVal_entity entity(space->FindEntity(ownLocation));
    QoXMLVal_entityImpl* entityImpl = entity.GetImpl();
    const auto referencesAny = [&entityImpl]()
    {
        return entityImpl && !entityImpl->referencedEntities.IsNull() &&
               entityImpl->referencedEntities.GetCount() > 0;
    };
    if (!(runFlags & 0x800000))
        return referencesAny() || (entityImpl && entityImpl->grammar.GetPointer());

    QoXMLValSchemaHintList hints;
    QoXMLValSchemaHintMap map;
    ::FindSchemaLocationHints(element, &hints, &map, true, true);
    QoXMLVal_EntityPool* pool = QoXMLVal_EntityPool::Instance();
    auto* validator = pool ? dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(
                                 pool->CreateValidator(16, QoSymbol(u"1.0"), this, entity, element))
                           : nullptr;
    if (!validator)
        return false;
    validator->LoadBuiltInSchemas();
    const QoXMLDataStore* store = document->GetStore();
    const QoSymbol base(store && store->GetBaseURI() ? store->GetBaseURI() : ownLocation.c_str());
    QoSymbol first;
    for (const QoXMLValSchemaHint& hint : hints)
    {
        QoSymbol loadedLocation;
        int errorKind = QoXMLFileError::KindNone;
        QoXMLData* loaded = QoXMLVal_SchemaValidator::LoadSchemaDocument(
            hint.ns, hint.location, base, base, loadedLocation, this, true, hint.attribute, &errorKind);
        // A file that was read but is no XML document (a DTD, say) is there, only not a schema.
        if (!loaded && errorKind == QoXMLFileError::KindScanner)
            RaiseValidationError(k_Schema_schema_reference, hintsUnit, 2897, u"4",
                                 QoXMLValidatorExceptionValue::Make(hint.ns, hint.location), nullptr,
                                 hint.attribute);
        if (!loaded)
            RaiseValidationError(k_Schema_schema_reference, hintsUnit, 2867, u"not_found",
                                 QoXMLValidatorExceptionValue::Make(hint.ns, hint.location), nullptr,
                                 hint.attribute);
        // A hint at the document itself is no schema to load.
        if (loaded == document || SameText(loadedLocation.c_str(), ownLocation.c_str()))
            continue;
        QoXMLData* root = loaded->GetFirstChildElement();
        if (!root || !SameText(root->GetLocalName(), u"schema") ||
            !SameText(root->GetNamespaceURI(), XMLSchemaNamespace))
            RaiseValidationError(k_Schema_schema_reference, hintsUnit, 2897, u"4",
                                 QoXMLValidatorExceptionValue::Make(hint.ns, hint.location), nullptr, loaded);
        QoSymbol schema = validator->FindLoadedSchema(loaded);
        if (!schema.GetPointer())
            validator->LoadSchemaDocument(schema, root, 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000);
        const QoSymbol& target = validator->GetTargetNamespace(schema);
        const bool absent = !target.c_str() || !*target.c_str();
        const bool hintAbsent = !hint.ns.c_str() || !*hint.ns.c_str();
        if (absent != hintAbsent || (!absent && !SameText(target.c_str(), hint.ns.c_str())))
            RaiseValidationError(k_Schema_schema_reference, hintsUnit, 2981, u"namespace_mismatch",
                                 QoXMLValidatorExceptionValue::Make(hint.ns, QoSymbol()), nullptr,
                                 hint.attribute, schema);
        validator->RegisterSchema(schema, space, false);
        AddHintGuest(entity, schema, loaded, loadedLocation, space);
        if (!first.GetPointer())
            first = schema;
    }
    if (!first.GetPointer())
        return referencesAny();
    if (entityImpl)
        entity.SetGrammar(first);
    // The instance run borrows the validator again; what was loaded here must outlive that reset.
    validator->KeepLoadedSchemasOnce();
    return true;
}

QoXMLValidatorImpl* MakeXMLSchemaValidator(int code, QoXMLValidator* owner, const QoSymbol& entity)
{
    if (code == QoXMLVal_EntityPool::CodeSchemaValidator)
        return new QoXMLVal_SchemaValidator_1_0(owner, entity);
    return MakeXMLValidator(code, owner, entity);
}
