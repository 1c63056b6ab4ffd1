/*
 * Looks up schema declarations in a symbol space, keeps its entity registry and remembers what
 * validation bound to individual nodes. Lookups start at a global component found by expanded
 * name; a longer path goes on through the content particles of each element's complex type, and
 * elements, types and attributes that are found come back wrapped with the space's validator. The
 * node setters go through Bind, which also enters the space in a registry shared by all spaces, so
 * that the destroy hook can erase bindings of dying nodes. Readers use Find and never create a
 * binding. ReleaseBindings takes the space out of that registry again.
 */
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorSymbolSpaceMetaData.h"

#include <set>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLValidatorSymbolSpace.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qometadata_detail
{
std::u16string_view MetaView(const QoSymbol& s);
}
using namespace qometadata_detail;

// The spaces that hold bindings; a destroyed node leaves each of them.
struct QoXMLValidatorNodeBindingRegistry
{
    static std::set<QoXMLValidatorSymbolSpaceInterface*>& Spaces()
    {
        // Constructed on the first call, so a space that binds a node during static initialisation
        // still finds a usable set.
        static std::set<QoXMLValidatorSymbolSpaceInterface*> spaces;
        return spaces;
    }

    static void NodeDestroyed(QoXMLData* node)
    {
        // Bindings are keyed by address. Without the erase, a later node allocated at the same
        // address would inherit the dead node's declaration. Erasing a node that a space never
        // bound changes nothing.
        for (QoXMLValidatorSymbolSpaceInterface* space : Spaces())
            space->bindings.erase(node);
    }

    static void Enter(QoXMLValidatorSymbolSpaceInterface* space)
    {
        // Bind calls this for each non-null node, so repeats must be harmless: the insert reports
        // true only for a new space, and the hook is installed only when the set grows from none
        // to one.
        if (Spaces().insert(space).second && Spaces().size() == 1)
            QoXMLData::SetDestroyHook(&NodeDestroyed);
    }

    static void Leave(QoXMLValidatorSymbolSpaceInterface* space)
    {
        // A space that never bound a node is not in the set, so its erase gives 0 and the hook
        // stays for the others. Only the departure of the last space removes it.
        if (Spaces().erase(space) && Spaces().empty())
            QoXMLData::SetDestroyHook(nullptr);
    }
};

namespace
{
constexpr const char16_t* kEntities = u"/entities";

// The schema category of a metadata kind.
int CategoryOfKind(int32_t kind)
{
    // Type kinds combine bits: 12 is 4|8 and 28 is 4|8|16, and both lead to the one category for
    // types. A kind not listed gives 0, which FindComponent answers with an empty symbol.
    switch (kind)
    {
    case 4:
    case 8:
    case 12:
    case 16:
    case 28: return SymbolSpaceTypes;
    case MetaAttribute: return SymbolSpaceAttributes;
    case MetaElement: return SymbolSpaceElements;
    case 0x10000: return SymbolSpaceAttributeGroups;
    case 0x8000: return SymbolSpaceModelGroups;
    case MetaNotation: return SymbolSpaceNotations;
    default: return 0;
    }
}

bool SameName(const QoSymbol& a, const QoSymbol& b)
{
    // Compares the text and not the handles, so two separate symbols with equal characters match.
    return MetaView(a) == MetaView(b);
}
} // namespace

// ---- declarations ----

QoSymbol QoXMLValidatorSymbolSpaceInterface::FindComponent(const QoXSQNameParts& step, int32_t kind) const
{
    if (MetaView(step.localName).empty())
        return QoSymbol();
    const QoSymbol schema = QoXMLVal_SchemaValidator::FindSpaceSchema(step.namespaceName, component);
    // The cast gives null both for a missing schema and for a symbol of another class, so one test
    // below covers the two cases.
    auto* s = dynamic_cast<QoXMLVal_SchemaImpl*>(static_cast<QoSymbolImpl*>(schema.GetPointer()));
    const int category = CategoryOfKind(kind);
    if (!s || !category)
        return QoSymbol();
    // A view need not end in a null character, but Find takes a plain pointer; the copy supplies
    // the terminator and lives until the call returns.
    const std::u16string local(MetaView(step.localName));
    return s->Find(category, local.c_str());
}

QoXMLValidatorMetaData QoXMLValidatorSymbolSpaceInterface::FindDeclaration(const QoSymbol& ns,
                                                                           const QoSymbol& localName,
                                                                           int32_t kind) const
{
    // A single name is a path of one step, so both public lookups share the wrapping of the
    // result.
    QoXSQNameParts step;
    step.localName = localName;
    step.namespaceName = ns;
    return FindDeclarationByPath({step}, kind);
}

QoXMLValidatorMetaData
QoXMLValidatorSymbolSpaceInterface::FindDeclarationByPath(const std::vector<QoXSQNameParts>& path,
                                                          int32_t kind) const
{
    if (path.empty())
        return QoXMLValidatorMetaData();
    QoSymbol found;
    // One step names a global component of the requested kind. A longer path has to begin at a
    // global element, whatever kind is wanted at its end.
    if (path.size() == 1)
        found = FindComponent(path.front(), kind);
    else
    {
        QoSymbol current = FindComponent(path.front(), MetaElement);
        // For an attribute the last step is not an element and is left for the search below. With
        // the path a, b, c, a search for an attribute walks a and b and then looks for c on b; a
        // search for an element walks all three.
        const size_t walked = kind == MetaAttribute ? path.size() - 1 : path.size();
        for (size_t i = 1; i < walked && current.GetPointer(); ++i)
        {
            const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(current);
            // Only a complex type has child elements. An element of simple type leaves next empty,
            // which ends the walk and the whole lookup without a result.
            const QoXMLVal_ComplexTypeDefinitionImpl* type = e ? AsComplexType(e->typeDefinition) : nullptr;
            QoSymbol next;
            if (type)
                for (const QoSymbol& p : CollectElementParticles(*type, true, false, false))
                    if (const QoXMLVal_ParticleImpl* particle = AsParticle(p))
                        if (const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(particle->term);
                            d && SameName(d->GetComponentName(), path[i].localName) &&
                            SameName(d->GetTargetNamespace(), path[i].namespaceName))
                        {
                            // The first particle with a matching name and namespace decides; later
                            // ones of the same name are not looked at.
                            next = particle->term;
                            break;
                        }
            current = next;
        }
        // Kinds other than element and attribute have no meaning at the end of a longer path, so
        // found stays empty for them.
        if (kind == MetaElement)
            found = current;
        else if (kind == MetaAttribute && current.GetPointer())
        {
            const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(current);
            QoXMLVal_ComplexTypeDefinitionImpl* type = e ? AsComplexType(e->typeDefinition) : nullptr;
            if (type)
            {
                std::vector<QoSymbol> uses;
                type->CollectAttributeUses(uses, true);
                for (const QoSymbol& u : uses)
                    if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u))
                        if (const QoXMLVal_AttributeDeclarationImpl* d = use->GetDeclaration();
                            d && SameName(d->GetComponentName(), path.back().localName) &&
                            SameName(d->GetTargetNamespace(), path.back().namespaceName))
                        {
                            // Keeps the attribute use and not the declaration inside it, so the
                            // wrapper starts from the attribute as this type uses it.
                            found = u;
                            break;
                        }
            }
        }
    }
    if (!found.GetPointer())
        return QoXMLValidatorMetaData();
    if (kind == MetaElement)
        return new QoXMLValidatorElementImpl(found, GetValidator());
    // A bit test, so combined kinds such as 12 and 28 are wrapped as types too.
    if (kind & (4 | 8 | 16))
        return new QoXMLValidatorTypeDefinitionImpl(found, GetValidator());
    if (kind == MetaAttribute)
        return new QoXMLValidatorAttributeImpl(found, GetValidator());
    // Attribute groups (0x10000) and model groups (0x8000) can be found above but have no wrapper
    // here, so they also end as empty metadata.
    return QoXMLValidatorMetaData();
}

// ---- entities ----

QoSymbol QoXMLValidatorSymbolSpaceInterface::GetEntityByName(const QoSymbol& name) const
{
    if (!name.GetPointer() || !component.GetPointer())
        return QoSymbol();
    // Each named entity sits in a set of its own: the path leads to the set called name, and the
    // entity is its member "entity".
    const QoSymbol set = component.SetFindPath(kEntities, name.c_str(), nullptr);
    return set.GetPointer() ? set.SetFindText(u"entity") : QoSymbol();
}

QoSymbol QoXMLValidatorSymbolSpaceInterface::GetEntities(bool includeGuests) const
{
    QoSymbol list;
    const QoSymbol entities = component.GetPointer() ? component.SetFindText(kEntities) : QoSymbol();
    for (const QoSymbol& member : SymbolMembers(entities))
    {
        if (!member.GetPointer() || !member.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
            continue;
        QoSymbol name;
        member.GetNameText(name);
        // These two sets share the level of the named ones but hold many entities each. Anonymous
        // entities are not listed by this method; guests follow at the end on request. With sets
        // A, /anonymous and /guests, a call with false gives A's entity, and with true A's entity
        // and then the guests.
        if (MetaView(name) == u"/anonymous" || MetaView(name) == u"/guests")
            continue;
        if (const QoSymbol entity = member.SetFindText(u"entity"); entity.GetPointer())
            list.VectorAppend(entity, false, true);
    }
    if (includeGuests && entities.GetPointer())
        for (const QoSymbol& guest : SymbolMembers(entities.SetFindText(u"/guests")))
            list.VectorAppend(guest, false, true);
    return list;
}

bool QoXMLValidatorSymbolSpaceInterface::AddEntity(const QoSymbol& name, const QoSymbol& entity)
{
    QoSymbol entities = component.GetPointer() ? component.SetFindText(kEntities) : QoSymbol();
    if (!entities.GetPointer() || !name.GetPointer())
        return false;
    // The first set of a name stays.
    if (const QoSymbol existing = entities.SetFindText(name.c_str());
        existing.GetPointer() && existing.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        return true;
    QoSymbol set = QoSymbol::MakeSet(name);
    // GetEntityByName and GetEntities look for the member by the text "entity", so the symbol
    // passed in has to answer to that name to be found again.
    set.SetInsert(entity, false);
    return entities.SetInsert(set, false).GetPointer() != nullptr;
}

bool QoXMLValidatorSymbolSpaceInterface::AddToNamedSet(const char16_t* setName, const QoSymbol& entity)
{
    QoSymbol entities = component.GetPointer() ? component.SetFindText(kEntities) : QoSymbol();
    if (!entities.GetPointer())
        return false;
    QoSymbol set = entities.SetFindText(setName);
    // The set is created by the first entity that needs it. Unlike AddEntity, later calls add to
    // the existing set.
    if (!set.GetPointer())
    {
        set = QoSymbol::MakeSet(QoSymbol(setName));
        if (!entities.SetInsert(set, false).GetPointer())
            return false;
    }
    return set.SetInsert(entity, false).GetPointer() != nullptr;
}

bool QoXMLValidatorSymbolSpaceInterface::AddAnonymousEntity(const QoSymbol& entity)
{
    return AddToNamedSet(u"/anonymous", entity);
}

bool QoXMLValidatorSymbolSpaceInterface::AddGuestEntity(const QoSymbol& entity)
{
    return AddToNamedSet(u"/guests", entity);
}

QoSymbol QoXMLValidatorSymbolSpaceInterface::RemoveEntity(const QoSymbol& name)
{
    QoSymbol entities = component.GetPointer() ? component.SetFindText(kEntities) : QoSymbol();
    if (!entities.GetPointer() || !name.GetPointer())
        return QoSymbol();
    QoSymbol set = entities.SetFindText(name.c_str());
    if (!set.GetPointer() || !set.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        return QoSymbol();
    QoSymbol removed;
    // Taking out the whole set, not just its entity, frees the name; otherwise AddEntity would
    // still find the set and ignore a new entity.
    entities.SetRemove(removed, set, false);
    QoSymbol entity = set.SetFindText(u"entity");
    if (entity.GetPointer())
    {
        QoSymbol taken;
        // The local handle still refers to the set after its removal. The entity is detached from
        // it too, so the caller receives a symbol that no longer belongs to the discarded set.
        set.SetRemove(taken, entity, false);
    }
    return entity;
}

// ---- node bindings ----

NodeBinding* QoXMLValidatorSymbolSpaceInterface::Bind(QoXMLData* node)
{
    if (!node)
        return nullptr;
    // Entered before the map gets its entry, so that no binding exists which the destroy hook
    // cannot reach.
    QoXMLValidatorNodeBindingRegistry::Enter(this);
    // Creates an empty binding for a new node and returns the present one otherwise, so the
    // setters can fill its fields in any order. The address stays valid while other nodes are
    // added, but ends with the node or with ReleaseBindings.
    NodeBinding& binding = bindings[node];
    if (!binding.owner)
        binding.owner = static_cast<QoXMLValidatorSymbolSpaceImpl*>(this);
    return &binding;
}

const NodeBinding* QoXMLValidatorSymbolSpaceInterface::Find(QoXMLData* node) const
{
    // A null node takes the same way out as an unknown one, so callers may pass on a node they
    // have not checked.
    const auto it = node ? bindings.find(node) : bindings.end();
    return it == bindings.end() ? nullptr : &it->second;
}

void QoXMLValidatorSymbolSpaceInterface::ReleaseBindings()
{
    // Leaving comes first: should a node be destroyed while the map is being emptied, the hook no
    // longer reaches into this map.
    QoXMLValidatorNodeBindingRegistry::Leave(this);
    bindings.clear();
}

void QoXMLValidatorSymbolSpaceInterface::SetNodeItem(QoXMLData* node, const QoInfoset_InformationItem& item)
{
    if (NodeBinding* b = Bind(node))
        QoInfoset_WrapperSymbolImpl::Create(b->item, item);
}

void QoXMLValidatorSymbolSpaceInterface::SetNodeDeclaration(QoXMLData* node, const QoSymbol& declaration)
{
    if (NodeBinding* b = Bind(node))
        b->declaration = declaration;
}

void QoXMLValidatorSymbolSpaceInterface::SetNodeLink(QoXMLData* node, const QoSymbol& link)
{
    if (NodeBinding* b = Bind(node))
        b->link = link;
}

void QoXMLValidatorSymbolSpaceInterface::SetNodeExtra(QoXMLData* node, const QoSymbol& extra)
{
    if (NodeBinding* b = Bind(node))
        b->extra = extra;
}

namespace
{
bool IsElementAttribute(QoXMLData* node)
{
    // An attribute without an element as parent does not count, so a detached one gets neither an
    // item nor metadata.
    return node && node->IsAttribute() && node->GetParent() && node->GetParent()->IsElement();
}

bool IsDocumentNode(QoXMLData* node)
{
    // Reads the node without a test, so callers must have excluded null.
    const int32_t kind = node->GetKind();
    return kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::XMLEntity;
}

// The declaration that validation recorded on an element or attribute without a binding.
QoSymbol RecordedDeclaration(QoXMLData* node)
{
    QoSymbol record;
    if (node->IsElement())
    {
        GetElementPSVI(record, QoInfoset_InformationItem::FromElementNode(node));
        // Where no record of this class was delivered the cast gives null, and the function ends
        // with an empty symbol.
        if (auto* psvi = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(record.GetPointer()))
            return psvi->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyDeclaration);
    }
    else if (node->IsAttribute())
    {
        GetAttributePSVI(record, QoInfoset_InformationItem::FromAttributeNode(node));
        if (auto* psvi = dynamic_cast<QoXMLValInfoset_AttributePSVIImpl*>(record.GetPointer()))
            return psvi->GetProperty(QoXMLValInfoset_AttributePSVIImpl::PropertyDeclaration);
    }
    return QoSymbol();
}
} // namespace

QoInfoset_InformationItem QoXMLValidatorSymbolSpaceInterface::GetNodeItem(QoXMLData* node) const
{
    if (!node || !(IsDocumentNode(node) || node->IsElement() || IsElementAttribute(node)))
        return QoInfoset_InformationItem();
    // Only a binding answers here; unlike GetNodeMetadata there is no fallback to the
    // post-validation records, and an unbound node gives a default item.
    const NodeBinding* b = Find(node);
    QoInfoset_InformationItem item;
    if (b)
        QoInfoset_WrapperSymbolImpl::GetItem(b->item, item);
    return item;
}

QoXMLValidatorMetaData QoXMLValidatorSymbolSpaceInterface::GetNodeMetadata(QoXMLData* node) const
{
    if (!node)
        return QoXMLValidatorMetaData();
    const NodeBinding* b = Find(node);
    const int32_t kind = node->GetKind();
    if (kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::XMLEntity ||
        kind == QoXMLDataKind::DTDDocument)
        return b ? new QoXMLValidatorInfoImpl(b->item, GetValidator()) : QoXMLValidatorMetaData();
    // Validation keeps its bindings in the post-validation records: they answer for nodes that no
    // binding names.
    if (kind == QoXMLDataKind::Element || kind == QoXMLDataKind::DefElement)
    {
        // A binding takes precedence even when its declaration is empty. An element bound only
        // through SetNodeItem therefore gives no metadata, although validation may have recorded a
        // declaration for it.
        const QoSymbol d = b ? b->declaration : node->IsElement() ? RecordedDeclaration(node) : QoSymbol();
        return d.GetPointer() ? new QoXMLValidatorElementImpl(d, GetValidator()) : QoXMLValidatorMetaData();
    }
    if (IsElementAttribute(node) || kind == QoXMLDataKind::DefAttlist)
    {
        const QoSymbol d = b ? b->declaration : node->IsAttribute() ? RecordedDeclaration(node) : QoSymbol();
        return d.GetPointer() ? new QoXMLValidatorAttributeImpl(d, GetValidator()) : QoXMLValidatorMetaData();
    }
    return QoXMLValidatorMetaData();
}

QoXMLValidatorMetaData QoXMLValidatorSymbolSpaceInterface::GetLinkedElement(QoXMLData* node) const
{
    const NodeBinding* first = Find(node);
    if (!first || !first->link.GetPointer())
        return QoXMLValidatorMetaData();
    // Two steps: the node's link leads to a second node, and the link bound to that one is the
    // element returned. A link without a node yields null, which Find accepts.
    const NodeBinding* second = Find(first->link.GetXMLData());
    if (!second)
        return QoXMLValidatorMetaData();
    return new QoXMLValidatorElementImpl(second->link, GetValidator());
}

// ---- the entry object's way in ----

QoXMLValidatorMetaData QoXMLValidatorInfoImpl::GetSymbolSpaceMetaData() const
{
    const QoXMLVal_entityImpl* e = Entity();
    QoXMLValidatorSymbolSpaceImpl* space = e ? e->GetLiveSymbolSpace() : nullptr;
    if (!space)
        return QoXMLValidatorMetaData();
    // The space itself is the metadata object, so the validator is stored in it, and declarations
    // looked up afterwards carry the validator of the latest call.
    space->SetValidator(GetValidator());
    return QoXMLValidatorMetaData(space);
}
