/*
 * Implements a named model group definition: an annotation, one particle, and the group that is
 * read from that particle's term. OnAddChild takes in the parsed children, ResolveReferencesWith
 * resolves the particle and then stores the group, and the marking, completing and checking phases
 * work on the result. Flag bits set on entry let each of these phases run once per object. A
 * definition that redefines another resolves and completes the old one before its own content, and
 * its check compares the two.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"

#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
const char16_t* const groupDefinitionUnit =
    u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_ModelGroupDefinition";

// Gives null for an empty symbol or one of another kind, so callers can pass members that were
// never set.
QoXMLVal_SchemaComponentImpl* AsGroupMember(const QoSymbol& symbol)
{
    if (!symbol.GetPointer() || !symbol.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass()))
        return nullptr;
    return static_cast<QoXMLVal_SchemaComponentImpl*>(symbol.GetPointer());
}

// Puts the validator's saved component back however the step ends.
class RestoreOnExit
{
public:
    // Reads the validator's current component at construction, so the guard has to exist before
    // the caller sets a new one. A null validator turns both ends into no-ops.
    RestoreOnExit(QoXMLVal_SchemaValidator* v, bool outermost)
        : validator(v), outermostKind(outermost), saved(!v          ? QoSymbol()
                                                        : outermost ? v->GetOutermostParticle()
                                                                    : v->GetRedefinedComponent())
    {
    }
    ~RestoreOnExit()
    {
        if (!validator)
            return;
        if (outermostKind)
            validator->SetOutermostParticle(saved);
        else
            validator->SetRedefinedComponent(saved);
    }
    // A copy would write the saved component back a second time, possibly over one set in between.
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    QoXMLVal_SchemaValidator* validator;
    bool outermostKind;
    QoSymbol saved;
};
} // namespace

QoXMLVal_ModelGroupDefinitionImpl* AsModelGroupDefinition(const QoSymbol& symbol)
{
    if (!symbol.GetPointer() ||
        !symbol.IsKindOf(QoXMLVal_ModelGroupDefinitionImpl::GetModelGroupDefinitionClass()))
        return nullptr;
    return static_cast<QoXMLVal_ModelGroupDefinitionImpl*>(symbol.GetPointer());
}

const QoSymbolImplClass* QoXMLVal_ModelGroupDefinitionImpl::GetModelGroupDefinitionClass()
{
    // One record, built on first use. Its address identifies the class, which is why class tests
    // can compare pointers.
    static const QoSymbolImplClass record(GetRedefinableClass(), u"group");
    return &record;
}

QoXMLVal_ModelGroupDefinitionImpl::QoXMLVal_ModelGroupDefinitionImpl(
    QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema, QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_RedefinableImpl(element, owningSchema, schemaValidator)
{
}

QoXMLVal_ModelGroupDefinitionImpl::~QoXMLVal_ModelGroupDefinitionImpl()
{
    ReleaseReferences(nullptr);
}

QoSymbol QoXMLVal_ModelGroupDefinitionImpl::CreateForItem(QoXMLData* item,
                                                          QoXMLVal_SchemaComponentImpl* owningSchema,
                                                          QoXMLVal_SchemaValidator* schemaValidator)
{
    QoSymbol out;
    out._SetImpl(new QoXMLVal_ModelGroupDefinitionImpl(item, owningSchema, schemaValidator));
    return out;
}

// After resolution the stored group answers; before that it is looked up through the particle on
// each call. The returned reference may point into this object or its particle, so it should not
// be kept across ReleaseReferences.
const QoSymbol& QoXMLVal_ModelGroupDefinitionImpl::GetModelGroup() const
{
    if (modelGroup.GetPointer())
        return modelGroup;
    // Only a compositor makes a group: an element or wildcard standing alone in the definition
    // leaves it without one.
    const QoXMLVal_ParticleImpl* p = AsParticle(particle);
    return p && AsModelGroup(p->term) ? p->term : QoSymbol::GetEmpty();
}

void QoXMLVal_ModelGroupDefinitionImpl::OnAddChild(const QoSymbol& child)
{
    if (!child.GetPointer())
        return;
    // The class must match exactly, not just by kind. A later child of the same class replaces the
    // earlier one, and children of other classes are ignored.
    if (child.GetClass() == QoXMLVal_AnnotationImpl::GetAnnotationClass())
        annotation = child;
    else if (child.GetClass() == QoXMLVal_ParticleImpl::GetParticleClass())
        particle = child;
}

void QoXMLVal_ModelGroupDefinitionImpl::ResolveReferencesWith(std::vector<QoSymbol>* deferred)
{
    if (stateFlags & ResolutionDone)
        return;
    // Set before the descent, so a path of references leading back here returns at once instead of
    // recursing without end.
    stateFlags |= uint8_t(ResolutionDone) | uint8_t(StateResolved);
    auto* v = validator;
    // Lives until the function returns, so the redefined component stays set on the validator
    // while this definition's own particle is resolved too. Without a redefinition the guard gets
    // null and does nothing.
    RestoreOnExit restore(redefined.GetPointer() ? v : nullptr, false);
    if (redefined.GetPointer() && v)
    {
        v->SetRedefinedComponent(redefined);
        if (QoXMLVal_ModelGroupDefinitionImpl* old = AsModelGroupDefinition(redefined))
            old->ResolveReferencesWith(deferred);
    }
    std::vector<QoSymbol> local;
    // With a caller's list, what the particle defers goes there and the local list stays empty, so
    // the loop below does nothing. With null, the local list collects it and the loop resolves it
    // once the particle is done.
    std::vector<QoSymbol>* list = deferred ? deferred : &local;
    if (QoXMLVal_ParticleImpl* p = AsParticle(particle))
        p->ResolveReferencesWith(list);
    // Must follow the particle's resolution, because the group is taken from the particle's term.
    modelGroup = GetModelGroup();
    for (const QoSymbol& declaration : local)
        if (QoXMLVal_SchemaComponentImpl* d = AsGroupMember(declaration))
            d->ResolveReferences();
    if (QoXMLVal_SchemaComponentImpl* a = AsGroupMember(annotation))
        a->ResolveReferences();
}

void QoXMLVal_ModelGroupDefinitionImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    // The flag ignores the value of the mark: while it stands, a second call with the other value
    // changes nothing.
    phaseFlags |= PhaseMarked;
    for (const QoSymbol* member : {&annotation, &modelGroup, &particle})
        if (QoXMLVal_SchemaComponentImpl* c = AsGroupMember(*member))
            c->PropagateMark(mark);
}

void QoXMLVal_ModelGroupDefinitionImpl::CompleteDefinition()
{
    if (phaseFlags & PhaseCompletedBase)
        return;
    phaseFlags |= PhaseCompletedBase;
    if (QoXMLVal_ModelGroupDefinitionImpl* old = AsModelGroupDefinition(redefined); old && old != this)
        old->CompleteDefinition();
    CompleteLocalTypes(particle);
}

void QoXMLVal_ModelGroupDefinitionImpl::CheckComponentConstraints()
{
    const QoSymbol self = HoldSymbol(this);
    if (!GetModelGroup().GetPointer())
        RaiseComponentError(k_Schema_mgd_props_correct, groupDefinitionUnit, __LINE__, u"",
                            QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator, self, self);
    {
        // The definition's own particle is the one place where an "all" group may stand.
        RestoreOnExit restore(validator, true);
        // The block ends before the group itself is checked below, so that check sees the previous
        // outermost particle again.
        if (validator)
            validator->SetOutermostParticle(particle);
        if (QoXMLVal_SchemaComponentImpl* p = AsGroupMember(particle))
            p->CheckRepresentationConstraints();
    }
    if (QoXMLVal_SchemaComponentImpl* g = AsGroupMember(GetModelGroup()))
        g->CheckRepresentationConstraints();
    if (QoXMLVal_SchemaComponentImpl* a = AsGroupMember(annotation))
        a->CheckRepresentationConstraints();
}

void QoXMLVal_ModelGroupDefinitionImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    CheckComponentConstraints();
    if (!redefined.GetPointer())
        return;
    const QoSymbol self = HoldSymbol(this);
    // The number of self-references selects the rule: none requires a valid restriction of the old
    // particle, one must occur exactly once, and two or more are an error. For example, a single
    // reference with minOccurs 0 and maxOccurs 1 raises 6.1.2.
    std::vector<QoSymbol> selfReferences;
    if (particle.GetPointer())
        CollectSelfReferences(name, GetTargetNamespace(), particle, selfReferences);
    if (selfReferences.size() > 1)
        RaiseComponentError(k_Schema_src_redefine, groupDefinitionUnit, __LINE__, u"6.1.1",
                            QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator, self, self);
    if (selfReferences.size() == 1)
    {
        const QoXMLVal_ParticleImpl* p = AsParticle(selfReferences.front());
        if (!p || p->minOccurs != 1 || p->maxOccurs != 1)
            RaiseComponentError(k_Schema_src_redefine, groupDefinitionUnit, __LINE__, u"6.1.2",
                                QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator,
                                selfReferences.front(), self);
    }
    // Without a self-reference the new group must restrict the old one.
    if (selfReferences.empty())
        if (const QoXMLVal_ModelGroupDefinitionImpl* old = AsModelGroupDefinition(redefined);
            old && particle.GetPointer() && old->particle.GetPointer() &&
            !QoXMLVal_ParticleImpl::IsValidRestriction(particle, old->particle, true))
            RaiseComponentError(k_Schema_src_redefine, groupDefinitionUnit, __LINE__, u"6.2.2",
                                QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator, self, self,
                                redefined);
}

void QoXMLVal_ModelGroupDefinitionImpl::CollectSelfReferences(const QoSymbol& groupName, const QoSymbol& ns,
                                                              const QoSymbol& start,
                                                              std::vector<QoSymbol>& out)
{
    // An explicit stack gives a depth-first walk without recursion, however deeply the groups are
    // nested.
    std::vector<QoSymbol> pending{start};
    while (!pending.empty())
    {
        const QoSymbol at = pending.back();
        pending.pop_back();
        const QoXMLVal_ParticleImpl* p = AsParticle(at);
        // A particle without a term is passed over even if it is a reference, so references need
        // to be resolved before this runs.
        if (!p || !p->term.GetPointer())
            continue;
        QoXMLData* element = p->node;
        const char16_t* local = element ? element->GetLocalName() : nullptr;
        if (local && std::u16string_view(local) == u"group")
        {
            QoXMLData* ref = element->FindAttribute(u"ref");
            QoSymbol refLocal, refNs;
            if (ref && QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(AttributeValueText(ref), ref, refLocal,
                                                                       refNs))
            {
                // A chameleon copy reads unqualified names in the including schema's namespace.
                const QoXMLVal_SchemaComponentImpl* s = p->GetSchema();
                if (!refNs.GetPointer() && s && s->copySource && s->copySource != s)
                    refNs = s->GetTargetNamespace();
                if (refLocal == groupName && refNs == ns)
                    out.push_back(at);
            }
            // A reference is never followed into the group it names, so only references written in
            // this definition's own content count, and circular groups cannot trap the walk.
            continue;
        }
        const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term);
        // An "all" group holds only element particles in XML Schema 1.0, so no group reference can
        // lie inside it.
        if (!g || g->compositor == CompositorAll)
            continue;
        // In document order: the members are taken from the back of the stack.
        for (size_t i = g->particles.size(); i-- > 0;)
            pending.push_back(g->particles[i]);
    }
}

void QoXMLVal_ModelGroupDefinitionImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                               QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_RedefinableImpl::CopyTo(target, newSchema);
    // The group is not handed over: the copy finds it through its particle. A target of another
    // class gets only the base part.
    auto* copy = dynamic_cast<QoXMLVal_ModelGroupDefinitionImpl*>(&target);
    if (!copy)
        return;
    copy->annotation = annotation;
    copy->particle = particle;
}

void QoXMLVal_ModelGroupDefinitionImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    ReleaseRedefined();
    for (QoSymbol* member : {&modelGroup, &particle, &annotation})
    {
        // Global components are only let go of here, not told to release their own references. The
        // others get the owning schema as requester, or the caller's when there is none.
        if (QoXMLVal_SchemaComponentImpl* c = AsGroupMember(*member); c && !c->IsGlobal())
            c->ReleaseReferences(schema ? schema : requester);
        *member = QoSymbol();
    }
}
