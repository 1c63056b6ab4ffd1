#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeGroupDefinition.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
const char16_t* const attributeGroupUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_AttributeGroupDefinition";

QoXMLVal_SchemaComponentImpl* GroupComponentOf(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass())
               ? static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer())
               : nullptr;
}

bool IsGroupClass(const QoSymbol& s, const char16_t* className)
{
    const QoSymbol::Class* cls = s.GetPointer() ? s.GetClass() : nullptr;
    return cls && cls->name && std::u16string_view(cls->name) == className;
}

// The definition a reference names, without raising; null for a definition or an unknown name.
QoXMLVal_AttributeGroupDefinitionImpl* ReferencedGroup(QoXMLVal_AttributeGroupDefinitionImpl* reference)
{
    auto* v = AsSchemaValidator10(reference->validator);
    QoXMLData* ref = reference->node ? reference->node->FindAttribute(u"ref") : nullptr;
    QoSymbol local, ns;
    if (!v || !ref ||
        !QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(AttributeValueText(ref), ref, local, ns))
        return nullptr;
    return AsAttributeGroup(
        v->LookUpQName(reference->GetSchema(), ref, local, ns, SymbolSpaceAttributeGroups, false));
}

std::vector<QoSymbol> Members(const QoSymbol& contents)
{
    std::vector<QoSymbol> out;
    for (uint64_t i = 0, n = contents.GetPointer() ? contents.GetCount() : 0; i < n; ++i)
        out.push_back(contents.VectorGetAt(static_cast<size_t>(i)));
    return out;
}

// The name a reference gives, as the self-reference walk compares it: the chameleon copy's namespace
// for an unqualified one. False for a reference whose name does not read.
bool ReferenceName(const QoXMLVal_AttributeGroupDefinitionImpl* m, QoSymbol& local, QoSymbol& ns)
{
    QoXMLData* ref = m->node ? m->node->FindAttribute(u"ref") : nullptr;
    if (!ref || !QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(AttributeValueText(ref), ref, local, ns))
        return false;
    QoXMLVal_SchemaComponentImpl* owner = m->GetSchema();
    if (!ns.GetPointer() && owner && owner->copySource && owner->copySource != owner)
        ns = owner->GetTargetNamespace();
    return true;
}

// A name as a key; an absent and an empty part are taken alike (a key may stand for more names than
// the walk's comparison does, never for fewer).
std::u16string NameKey(const QoSymbol& local, const QoSymbol& ns)
{
    const std::u16string_view nsText = ns.GetPointer() && ns.c_str() ? ns.c_str() : u"";
    const std::u16string_view localText = local.GetPointer() && local.c_str() ? local.c_str() : u"";
    // Sized once: appending to the namespace alone would grow the buffer for every key.
    std::u16string key;
    key.reserve(nsText.size() + 1 + localText.size());
    key += nsText;
    key += u'\x1';
    key += localText;
    return key;
}

// What the checks of one schema's definitions share: the graph that the self-reference walk follows
// (a node per contents list, an edge from a list to the contents of each reference in it) cut into
// its strongly connected parts, and the references by the name they give, each with its list. Each
// list is explored once for all the checks, so that a chain of references costs its length, not its
// square. Kept only while a scope is open, since lists die with their schema.
struct ReferenceGraph
{
    int scopes = 0;
    size_t parts = 0;
    std::unordered_map<const void*, size_t> part;
    std::unordered_map<std::u16string,
                       std::vector<std::pair<const QoXMLVal_AttributeGroupDefinitionImpl*, const void*>>>
        byName;

    void Clear()
    {
        part.clear();
        byName.clear();
        parts = 0;
    }

    // The parts of every list reached from the root not explored yet (Tarjan's walk, with a stack of
    // its own).
    void Explore(const QoSymbol& root)
    {
        if (!root.GetPointer() || part.count(root.GetPointer()))
            return;
        struct Frame
        {
            QoSymbol list;
            std::vector<QoSymbol> members;
            size_t next = 0;
        };
        std::unordered_map<const void*, std::pair<size_t, size_t>> order; // index, lowest reached
        std::vector<const void*> open;                                    // lists not yet in a part
        std::vector<Frame> path;
        auto enter = [&](const QoSymbol& list)
        {
            const size_t index = order.size();
            order[list.GetPointer()] = {index, index};
            open.push_back(list.GetPointer());
            path.push_back({list, Members(list), 0});
        };
        enter(root);
        while (!path.empty())
        {
            Frame& top = path.back();
            const void* list = top.list.GetPointer();
            if (top.next < top.members.size())
            {
                const QoSymbol& member = top.members[top.next++];
                const QoXMLVal_AttributeGroupDefinitionImpl* m = AsAttributeGroup(member);
                if (!m)
                    continue;
                QoSymbol local, ns;
                if (ReferenceName(m, local, ns))
                    byName[NameKey(local, ns)].emplace_back(m, list);
                const void* next = m->contents.GetPointer();
                if (!next || part.count(next))
                    continue;
                if (const auto seen = order.find(next); seen != order.end())
                {
                    // Still open: on the path or in a part not finished yet.
                    auto& low = order[list].second;
                    low = std::min(low, seen->second.first);
                    continue;
                }
                enter(m->contents);
                continue;
            }
            const auto [index, low] = order[list];
            path.pop_back();
            if (!path.empty())
            {
                auto& parentLow = order[path.back().list.GetPointer()].second;
                parentLow = std::min(parentLow, low);
            }
            if (low != index)
                continue;
            const size_t id = parts++;
            for (;;)
            {
                const void* done = open.back();
                open.pop_back();
                part[done] = id;
                if (done == list)
                    break;
            }
        }
    }

    // True when the self-reference walk from the group would surely find nothing: each reference
    // giving the group's name leads to the group's own contents, and its list lies in another part
    // (the group reaches such a list exactly when both lie in one part). Otherwise the walk decides.
    bool SurelyWithoutSelfReferences(const QoXMLVal_AttributeGroupDefinitionImpl* g)
    {
        const void* own = g->contents.GetPointer();
        if (!scopes || !own)
            return false;
        Explore(g->contents);
        const auto named = byName.find(NameKey(g->name, g->GetTargetNamespace()));
        if (named == byName.end())
            return true;
        const size_t ownPart = part.at(own);
        for (const auto& [reference, list] : named->second)
            if (reference->contents.GetPointer() != own || part.at(list) == ownPart)
                return false;
        return true;
    }
};

thread_local ReferenceGraph referenceGraph;
} // namespace

// A scope opened or closed inside another (a schema loaded while one is checked) starts the graph
// afresh: lists may have gone with a schema in between.
QoXMLVal_AttributeGroupCheckScope::QoXMLVal_AttributeGroupCheckScope()
{
    ++referenceGraph.scopes;
    referenceGraph.Clear();
}

QoXMLVal_AttributeGroupCheckScope::~QoXMLVal_AttributeGroupCheckScope()
{
    --referenceGraph.scopes;
    referenceGraph.Clear();
}

const QoSymbolImplClass* QoXMLVal_AttributeGroupDefinitionImpl::GetAttributeGroupClass()
{
    static const QoSymbolImplClass record(GetRedefinableClass(), u"attributeGroup");
    return &record;
}

QoXMLVal_AttributeGroupDefinitionImpl* AsAttributeGroup(const QoSymbol& component)
{
    return component.GetPointer() &&
                   component.IsKindOf(QoXMLVal_AttributeGroupDefinitionImpl::GetAttributeGroupClass())
               ? static_cast<QoXMLVal_AttributeGroupDefinitionImpl*>(component.GetPointer())
               : nullptr;
}

QoSymbol CreateAttributeGroupDefinition(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                        QoXMLVal_SchemaValidator* validator)
{
    QoSymbol handle;
    handle._SetImpl(new QoXMLVal_AttributeGroupDefinitionImpl(element, schema, validator));
    return handle;
}

QoXMLVal_AttributeGroupDefinitionImpl::QoXMLVal_AttributeGroupDefinitionImpl(
    QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema, QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_RedefinableImpl(element, owningSchema, schemaValidator),
      isReference(element && element->FindAttribute(u"ref"))
{
}

QoXMLVal_AttributeGroupDefinitionImpl::~QoXMLVal_AttributeGroupDefinitionImpl()
{
    ReleaseReferences(nullptr);
}

QoSymbol& QoXMLVal_AttributeGroupDefinitionImpl::GetName(QoSymbol& out) const
{
    out = name;
    return out;
}

void QoXMLVal_AttributeGroupDefinitionImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    ReleaseRedefined();
    const bool shared = IsReference();
    for (QoSymbol* held : {&attributeWildcard, &annotation, &localWildcard})
    {
        QoSymbol h;
        std::swap(h, *held);
        QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(h);
        if (c && !shared && c != this && !c->IsGlobal())
            c->ReleaseReferences(schema);
    }
    // A reference shares the definition's lists; only a definition lets its members go.
    if (!shared)
        for (const QoSymbol& member : Members(contents))
            if (QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(member); c && !c->IsGlobal())
                c->ReleaseReferences(schema);
    contents = QoSymbol();
    attributeUses = QoSymbol();
}

void QoXMLVal_AttributeGroupDefinitionImpl::ReadChildren()
{
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
    QoXMLVal_SchemaComponentImpl::ReadChildren();
}

void QoXMLVal_AttributeGroupDefinitionImpl::OnAddChild(const QoSymbol& child)
{
    if (child.IsClass(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
    {
        QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(validator, child, {this, nullptr}, {});
        annotation = child;
    }
    else if (AsAttributeUse(child) || AsAttributeGroup(child))
        contents.VectorAppend(child, true, true);
    else if (IsGroupClass(child, u"wildcard"))
        localWildcard = attributeWildcard = child;
}

void QoXMLVal_AttributeGroupDefinitionImpl::ResolveReferences()
{
    if (stateFlags & ResolutionStarted)
    {
        if (stateFlags & ResolutionInProgress)
        {
            QoSymbol leaving;
            for (const QoSymbol& member : Members(contents))
                if (QoXMLVal_AttributeGroupDefinitionImpl* g = AsAttributeGroup(member);
                    g && (g->stateFlags & BeingResolved))
                {
                    leaving = member;
                    break;
                }
            RaiseComponentError(k_Schema_src_attribute_group, attributeGroupUnit, __LINE__, u"3",
                                QoXMLValidatorExceptionValue::Make(leaving, QoSymbol()), validator,
                                HoldSymbol(this), HoldSymbol(this));
        }
        return;
    }
    // Answers kept from the grammar as it was are no longer sure, during and after the resolution.
    QoXMLVal_AdvanceGrammarGeneration();
    struct AdvanceOnLeave
    {
        ~AdvanceOnLeave() { QoXMLVal_AdvanceGrammarGeneration(); }
    } advanceOnLeave;
    // The definitions this one reaches through references are resolved deepest first, found by a
    // walk with its own stack, so that long chains of references cost no recursion; a reference
    // back to a definition on the walk's path is the circle that resolution would meet.
    if (!IsReference() && !redefined.GetPointer())
    {
        struct Frame
        {
            QoXMLVal_AttributeGroupDefinitionImpl* group;
            std::vector<QoSymbol> members;
            size_t next;
        };
        std::unordered_map<const void*, int> state; // 1 on the path, 2 done
        std::vector<Frame> path;
        std::vector<QoXMLVal_AttributeGroupDefinitionImpl*> order;
        path.push_back({this, Members(contents), 0});
        state[this] = 1;
        while (!path.empty())
        {
            Frame& top = path.back();
            if (top.next == top.members.size())
            {
                state[top.group] = 2;
                order.push_back(top.group);
                path.pop_back();
                continue;
            }
            const QoSymbol member = top.members[top.next++];
            QoXMLVal_AttributeGroupDefinitionImpl* reference = AsAttributeGroup(member);
            QoXMLVal_AttributeGroupDefinitionImpl* target = reference ? ReferencedGroup(reference) : nullptr;
            if (!target || (target->stateFlags & ResolutionStarted))
                continue;
            const int seen = state[target];
            if (seen == 1)
                RaiseComponentError(k_Schema_src_attribute_group, attributeGroupUnit, __LINE__, u"3",
                                    QoXMLValidatorExceptionValue::Make(member, QoSymbol()), validator,
                                    HoldSymbol(target), HoldSymbol(target));
            if (seen == 2)
                continue;
            state[target] = 1;
            path.push_back({target, Members(target->contents), 0});
        }
        for (QoXMLVal_AttributeGroupDefinitionImpl* g : order)
            if (g != this)
                g->ResolveReferences();
    }

    stateFlags |= uint8_t(ResolutionStarted) | uint8_t(StateResolved);
    QoSymbol savedRedefined;
    if (redefined.GetPointer())
    {
        savedRedefined = validator->GetRedefinedComponent();
        validator->SetRedefinedComponent(redefined);
        if (QoXMLVal_SchemaComponentImpl* r = GroupComponentOf(redefined))
            r->ResolveReferences();
    }
    const QoSymbol self = HoldSymbol(this);
    if (!IsReference())
    {
        for (const QoSymbol* held : {&annotation, &localWildcard})
            if (QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(*held))
                c->ResolveReferences();
        stateFlags |= ResolutionInProgress;
        for (const QoSymbol& member : Members(contents))
            if (QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(member))
                c->ResolveReferences();
        stateFlags &= static_cast<uint8_t>(~ResolutionInProgress);

        bool groupReferenced = false;
        bool idSeen = false;
        QoSymbol uses;
        auto add = [&](const QoSymbol& u)
        {
            QoXMLVal_AttributeUseImpl* use = AsAttributeUse(u);
            QoXMLVal_AttributeDeclarationImpl* declaration = use ? use->GetDeclaration() : nullptr;
            if (!declaration || use->use == UseProhibited || declaration->use == UseProhibited)
                return;
            QoSymbol existing;
            if (!uses.SetTryInsert(u, existing, true) && existing.GetPointer() != u.GetPointer())
                RaiseComponentError(k_Schema_ag_props_correct, attributeGroupUnit, __LINE__, u"2",
                                    QoXMLValidatorExceptionValue::Make(use->attributeDeclaration, QoSymbol()),
                                    validator, self, self);
            if (QoXMLVal_SimpleTypeDefinitionImpl* type = declaration->GetType();
                type && type->IsDerivedFrom(QoSymbol(u"ID"), QoSymbol(XMLSchemaNamespace)))
            {
                if (idSeen)
                    RaiseComponentError(
                        k_Schema_ag_props_correct, attributeGroupUnit, __LINE__, u"3",
                        QoXMLValidatorExceptionValue::Make(use->attributeDeclaration, QoSymbol()), validator,
                        self, self);
                idSeen = true;
            }
        };
        for (const QoSymbol& member : Members(contents))
        {
            if (QoXMLVal_AttributeGroupDefinitionImpl* g = AsAttributeGroup(member))
            {
                groupReferenced = true;
                if (g->attributeUses.GetPointer() &&
                    g->attributeUses.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
                    for (const QoSymbol& u :
                         *static_cast<const QoSymbolSetImpl*>(g->attributeUses.GetPointer()))
                        add(u);
            }
            else
                add(member);
        }
        attributeUses = uses;
        // The referenced groups' wildcards: the first one stands where the group has none of its own.
        // Their intersection with the group's own comes with the wildcard components.
        if (groupReferenced && !attributeWildcard.GetPointer())
            for (const QoSymbol& member : Members(contents))
                if (QoXMLVal_AttributeGroupDefinitionImpl* g = AsAttributeGroup(member);
                    g && g->attributeWildcard.GetPointer())
                {
                    attributeWildcard = g->attributeWildcard;
                    break;
                }
    }
    else
    {
        auto* v = AsSchemaValidator10(validator);
        QoXMLData* ref = node->FindAttribute(u"ref");
        const QoXSQNameParts q = ReadQNameAttribute(this, ref);
        const QoSymbol found = v ? v->LookUpQName(GetSchema(), ref, q.localName, q.namespaceName,
                                                  SymbolSpaceAttributeGroups, true)
                                 : QoSymbol();
        // What a reference shares is its definition's; owners must not release it.
        phaseFlags |= PhaseGlobal;
        if (QoXMLVal_AttributeGroupDefinitionImpl* definition = AsAttributeGroup(found))
        {
            if (parent)
                parent->stateFlags |= ResolutionInProgress;
            stateFlags |= BeingResolved;
            definition->ResolveReferences();
            if (parent)
                parent->stateFlags &= static_cast<uint8_t>(~ResolutionInProgress);
            stateFlags &= static_cast<uint8_t>(~BeingResolved);
            attributeUses = definition->attributeUses;
            contents = definition->contents;
            attributeWildcard = definition->attributeWildcard;
        }
    }
    if (redefined.GetPointer())
        validator->SetRedefinedComponent(savedRedefined);
}

void QoXMLVal_AttributeGroupDefinitionImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    phaseFlags |= PhaseMarked;
    if (QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(annotation))
        c->PropagateMark(mark);
    if (!IsReference())
        for (const QoSymbol& member : Members(contents))
            if (QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(member))
                c->PropagateMark(mark);
    if (QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(attributeWildcard))
        c->PropagateMark(mark);
}

void QoXMLVal_AttributeGroupDefinitionImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    if (QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(annotation))
        c->CheckRepresentationConstraints();
    if (QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(attributeWildcard))
        c->CheckRepresentationConstraints();
    if (IsReference())
        return;
    for (const QoSymbol& member : Members(contents))
        if (QoXMLVal_SchemaComponentImpl* c = GroupComponentOf(member))
            c->CheckRepresentationConstraints();
    QoSymbol selfReferences;
    // A definition outside any circle of references needs no walk of its own (a chain of n groups
    // would walk n squared lists).
    if (redefined.GetPointer() || !referenceGraph.SurelyWithoutSelfReferences(this))
        CollectSelfReferences(name, GetTargetNamespace(), this, selfReferences);
    const QoSymbol self = HoldSymbol(this);
    const uint64_t count = selfReferences.GetPointer() ? selfReferences.GetCount() : 0;
    if (!redefined.GetPointer())
    {
        if (count)
            RaiseComponentError(k_Schema_src_attribute_group, attributeGroupUnit, __LINE__, u"3",
                                QoXMLValidatorExceptionValue::Make(selfReferences, QoSymbol()), validator,
                                self, self);
        return;
    }
    if (count > 1)
        RaiseComponentError(k_Schema_src_redefine, attributeGroupUnit, __LINE__, u"7.1",
                            QoXMLValidatorExceptionValue::Make(selfReferences, QoSymbol()), validator, self,
                            self, redefined);
    // Without a self-reference a redefinition must restrict the group it replaces, as a complex
    // type's attribute uses restrict its base's.
    if (count == 0)
        if (const auto* old = AsAttributeGroup(redefined);
            old &&
            !CheckAttributeUsesRestriction(attributeUses, QoSymbol(), old->attributeUses,
                                           old->attributeWildcard, validator, self, self, redefined, false))
            RaiseComponentError(k_Schema_src_redefine, attributeGroupUnit, __LINE__, u"7.2.2",
                                QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator, self, self,
                                redefined);
}

void QoXMLVal_AttributeGroupDefinitionImpl::CollectSelfReferences(
    const QoSymbol& localName, const QoSymbol& ns, QoXMLVal_AttributeGroupDefinitionImpl* group,
    QoSymbol& out)
{
    // Each definition's contents are walked once: a shared definition reached twice adds nothing
    // new, and the walk keeps its own stack.
    std::vector<QoXMLVal_AttributeGroupDefinitionImpl*> work{group};
    std::unordered_map<const void*, bool> walked;
    while (!work.empty())
    {
        QoXMLVal_AttributeGroupDefinitionImpl* p = work.back();
        work.pop_back();
        if (!p || walked[p->contents.GetPointer()])
            continue;
        walked[p->contents.GetPointer()] = true;
        const std::vector<QoSymbol> members = Members(p->contents);
        for (auto it = members.rbegin(); it != members.rend(); ++it)
        {
            QoXMLVal_AttributeGroupDefinitionImpl* m = AsAttributeGroup(*it);
            if (!m)
                continue;
            if (QoXMLData* ref = m->node ? m->node->FindAttribute(u"ref") : nullptr)
            {
                QoSymbol local, refNs;
                if (QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(AttributeValueText(ref), ref, local,
                                                                    refNs))
                {
                    QoXMLVal_SchemaComponentImpl* owner = m->GetSchema();
                    if (!refNs.GetPointer() && owner && owner->copySource && owner->copySource != owner)
                        refNs = owner->GetTargetNamespace();
                    if (local == localName && refNs == ns)
                        out.VectorAppend(*it, true, true);
                }
            }
            work.push_back(m);
        }
    }
}

void QoXMLVal_AttributeGroupDefinitionImpl::CollectAttributeUses(QoXMLVal_AttributeGroupDefinitionImpl* group,
                                                                 std::vector<QoSymbol>& out, QoSymbol& listed,
                                                                 const QoSymbol& effective)
{
    std::vector<std::pair<std::vector<QoSymbol>, size_t>> work;
    std::unordered_map<const void*, bool> walked;
    if (group)
        work.push_back({Members(group->contents), 0});
    while (!work.empty())
    {
        auto& [members, next] = work.back();
        if (next == members.size())
        {
            work.pop_back();
            continue;
        }
        const QoSymbol member = members[next++];
        if (QoXMLVal_AttributeGroupDefinitionImpl* g = AsAttributeGroup(member))
        {
            if (!walked[g->contents.GetPointer()])
            {
                walked[g->contents.GetPointer()] = true;
                work.push_back({Members(g->contents), 0});
            }
            continue;
        }
        const QoSymbol& found = effective.GetPointer() ? effective.SetFind(member) : QoSymbol::GetEmpty();
        if (found.GetPointer() && !listed.SetFindImpl(found.GetPointer()).GetPointer())
        {
            listed.SetInsert(found, true);
            out.push_back(found);
        }
    }
}
