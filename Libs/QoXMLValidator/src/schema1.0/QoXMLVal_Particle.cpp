#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory_resource>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoPointerSet.h"
#include "Libs/qocore/QoFixedBlockPool.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace
{
const char16_t* const particleSourceUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_Particle";

bool IsLocalName(const char16_t* local, const char16_t* localName)
{
    return local && qoschema::SameZeroEndedText(local, localName);
}

bool IsLocalName(const QoXMLData* element, const char16_t* localName)
{
    return IsLocalName(element ? element->GetLocalName() : nullptr, localName);
}

// Validators may run on several threads; the shared pool is taken one at a time.
std::mutex& ParticlePoolLock()
{
    static std::mutex lock;
    return lock;
}

QoFixedBlockPool& ParticlePool()
{
    // Kept for the process's life: particles of static schemas may outlive every clean-up order.
    static QoFixedBlockPool* pool = new QoFixedBlockPool(sizeof(QoXMLVal_ParticleImpl), 256);
    return *pool;
}

QoXMLVal_SchemaComponentImpl* AsSchemaComponent(const QoSymbol& symbol)
{
    if (!symbol.GetPointer() || !symbol.IsKindOf(QoXMLVal_SchemaComponentImpl::GetSchemaComponentClass()))
        return nullptr;
    return static_cast<QoXMLVal_SchemaComponentImpl*>(symbol.GetPointer());
}

// Puts the validator's outermost particle back however the check ends.
class OutermostParticleScope
{
public:
    OutermostParticleScope(QoXMLVal_SchemaValidator* v, const QoSymbol& particle)
        : validator(v), saved(v ? v->GetOutermostParticle() : QoSymbol())
    {
        if (validator)
            validator->SetOutermostParticle(particle);
    }
    ~OutermostParticleScope()
    {
        if (validator)
            validator->SetOutermostParticle(saved);
    }
    OutermostParticleScope(const OutermostParticleScope&) = delete;
    OutermostParticleScope& operator=(const OutermostParticleScope&) = delete;

private:
    QoXMLVal_SchemaValidator* validator;
    QoSymbol saved;
};
} // namespace

uint32_t OccursSum(uint32_t a, uint32_t b)
{
    const uint64_t sum = uint64_t{a} + b;
    return sum >= OCCURS_UNBOUNDED ? OCCURS_UNBOUNDED : static_cast<uint32_t>(sum);
}

uint32_t OccursProduct(uint32_t a, uint32_t b)
{
    const uint64_t product = uint64_t{a} * b;
    return product >= OCCURS_UNBOUNDED ? OCCURS_UNBOUNDED : static_cast<uint32_t>(product);
}

QoXMLVal_ParticleImpl* AsParticle(const QoSymbol& symbol)
{
    if (!symbol.GetPointer() || !symbol.IsKindOf(QoXMLVal_ParticleImpl::GetParticleClass()))
        return nullptr;
    return static_cast<QoXMLVal_ParticleImpl*>(symbol.GetPointer());
}

QoXMLVal_ModelGroupImpl* AsModelGroup(const QoSymbol& symbol)
{
    if (!symbol.GetPointer() || !symbol.IsKindOf(QoXMLVal_ModelGroupImpl::GetGroupClass()))
        return nullptr;
    return static_cast<QoXMLVal_ModelGroupImpl*>(symbol.GetPointer());
}

// ---- particles ----

const QoSymbolImplClass* QoXMLVal_ParticleImpl::GetParticleClass()
{
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"particle");
    return &record;
}

void* QoXMLVal_ParticleImpl::operator new(size_t size)
{
    if (size != sizeof(QoXMLVal_ParticleImpl))
        return ::operator new(size);
    void* block = nullptr;
    {
        std::lock_guard<std::mutex> hold(ParticlePoolLock());
        block = ParticlePool().Allocate();
    }
    if (!block)
        throw std::bad_alloc();
    return block;
}

void QoXMLVal_ParticleImpl::operator delete(void* block) noexcept
{
    if (!block)
        return;
    std::lock_guard<std::mutex> hold(ParticlePoolLock());
    ParticlePool().Free(block);
}

QoXMLVal_ParticleImpl::QoXMLVal_ParticleImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema,
                                             QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_SchemaComponentImpl(element, owningSchema, schemaValidator)
{
}

QoXMLVal_ParticleImpl::~QoXMLVal_ParticleImpl() = default;

QoSymbol QoXMLVal_ParticleImpl::Create(const QoSymbol& termComponent, uint32_t min, uint32_t max)
{
    QoXMLVal_SchemaComponentImpl* t = AsSchemaComponent(termComponent);
    auto* impl = new QoXMLVal_ParticleImpl(nullptr, nullptr, t ? t->validator : nullptr);
    impl->minOccurs = min;
    impl->maxOccurs = max;
    impl->term = termComponent;
    impl->resolved = true;
    impl->stateFlags |= StateResolved;
    QoSymbol out;
    out._SetImpl(impl);
    return out;
}

QoSymbol QoXMLVal_ParticleImpl::CreateForItem(QoXMLData* item, QoXMLVal_SchemaComponentImpl* owningSchema,
                                              QoXMLVal_SchemaValidator* schemaValidator)
{
    QoSymbol out;
    out._SetImpl(new QoXMLVal_ParticleImpl(item, owningSchema, schemaValidator));
    return out;
}

uint32_t QoXMLVal_ParticleImpl::ParseOccurrence(const char16_t* text)
{
    // Plain digits, as nearly every bound is written, have no white space to collapse: read in place.
    if (text && *text >= u'0' && *text <= u'9')
    {
        uint64_t value = 0;
        const char16_t* p = text;
        for (; *p >= u'0' && *p <= u'9'; ++p)
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*p - u'0'), OCCURS_UNBOUNDED);
        if (*p == 0)
            return static_cast<uint32_t>(value);
    }
    const QoSymbol collapsed = NormalizeWhiteSpace(QoSymbol(text), WhiteSpaceCollapse);
    if (collapsed.EqualsText(u"unbounded"))
        return OCCURS_UNBOUNDED;
    const char16_t* p = collapsed.c_str() ? collapsed.c_str() : u"";
    while (*p == u' ')
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    uint64_t value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*p - u'0'), OCCURS_UNBOUNDED);
    const uint32_t word = static_cast<uint32_t>(value);
    return negative ? 0u - word : word;
}

uint32_t QoXMLVal_ParticleImpl::ReadOccurrence(const QoXMLData* element, const char16_t* localName,
                                               uint32_t defaultValue)
{
    QoXMLData* attribute = element ? element->FindAttribute(localName) : nullptr;
    if (!attribute)
        return defaultValue;
    return ParseOccurrence(attribute->GetText());
}

bool QoXMLVal_ParticleImpl::IsEmptiable(const QoSymbol& particle)
{
    std::unordered_map<const void*, bool> known;
    return IsEmptiable(particle, known);
}

bool QoXMLVal_ParticleImpl::IsEmptiable(const QoSymbol& particle,
                                        std::unordered_map<const void*, bool>& known)
{
    // A walk over the groups with its own stack; a group met again on the way (a circle) does not
    // help. A group's answer is kept in known when it holds whatever the way there: an emptiable one
    // always, one that is not only when nothing below it met a group further up the way (a group
    // higher on the way counted as not emptiable there).
    const QoXMLVal_ParticleImpl* p = AsParticle(particle);
    if (!p || p->minOccurs == 0)
        return true;
    struct Frame
    {
        const QoXMLVal_ModelGroupImpl* group;
        size_t next;
        bool result;
        // The highest place on the way that a group below met again; the frame's own place when none.
        size_t reached;
    };
    std::vector<Frame> way;
    QoPointerSet onPath;
    // The answer of the particle given to the frame on top (or to the caller), or a frame pushed.
    bool answer = false;
    auto visit = [&](const QoXMLVal_ParticleImpl* at) -> bool
    {
        if (!at || at->minOccurs == 0)
        {
            answer = true;
            return false;
        }
        const QoXMLVal_ModelGroupImpl* g = AsModelGroup(at->term);
        if (!g)
        {
            answer = false;
            return false;
        }
        if (const auto k = known.find(g); k != known.end())
        {
            answer = k->second;
            return false;
        }
        if (onPath.count(g))
        {
            for (size_t i = 0; i < way.size(); ++i)
                if (way[i].group == g)
                {
                    way.back().reached = std::min(way.back().reached, i);
                    break;
                }
            answer = false;
            return false;
        }
        onPath.insert(g);
        way.push_back({g, 0, g->compositor != CompositorChoice, way.size()});
        return true;
    };
    if (!visit(p))
        return answer;
    while (true)
    {
        Frame& f = way.back();
        const QoXMLVal_ModelGroupImpl* g = f.group;
        bool done = f.next == g->particles.size();
        if (!done && visit(AsParticle(g->particles[f.next++])))
            continue;
        Frame& top = way.back();
        if (!done)
        {
            // A member answered at once.
            if (g->compositor == CompositorChoice && answer)
                top.result = true, done = true;
            else if (g->compositor != CompositorChoice && !answer)
                top.result = false, done = true;
            else
                done = top.next == g->particles.size();
            if (!done)
                continue;
        }
        // The group is answered.
        const Frame finished = top;
        way.pop_back();
        onPath.erase(finished.group);
        if (finished.result || finished.reached >= way.size())
            known[finished.group] = finished.result;
        answer = finished.result;
        if (way.empty())
            return answer;
        Frame& parent = way.back();
        parent.reached = std::min(parent.reached, finished.reached);
        if (parent.group->compositor == CompositorChoice && answer)
            parent.result = true, parent.next = parent.group->particles.size();
        else if (parent.group->compositor != CompositorChoice && !answer)
            parent.result = false, parent.next = parent.group->particles.size();
    }
}

bool QoXMLVal_ParticleImpl::IsEmptiableByRange(const QoSymbol& particle)
{
    const QoXMLVal_ParticleImpl* p = AsParticle(particle);
    if (!p || p->minOccurs == 0)
        return true;
    const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term);
    if (!g)
        return false;
    uint32_t range[2];
    g->GetEffectiveTotalRange(range, p->minOccurs, p->maxOccurs);
    return range[0] == 0;
}

bool QoXMLVal_ParticleImpl::Equals(const QoSymbol& other) const
{
    if (!other.IsKindOf(GetParticleClass()))
        return QoXMLVal_SchemaComponentImpl::Equals(other);
    const QoXMLVal_ParticleImpl* p = AsParticle(other);
    const QoSymbol& otherTerm = p ? p->term : QoSymbol::GetEmpty();
    if (term.GetPointer() == otherTerm.GetPointer())
        return true;
    return term.GetPointer() && otherTerm.GetPointer() && term == otherTerm;
}

bool QoXMLVal_ParticleImpl::CanReleaseReferences(QoXMLVal_ValidationComponentImpl* requester) const
{
    // A particle made for a derivation check or a content particle has no schema of its own.
    return QoXMLVal_SchemaComponentImpl::CanReleaseReferences(requester) ||
           (!schema && !(phaseFlags & PhaseReleased));
}

void QoXMLVal_ParticleImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    // A referenced term belongs to its global component; only the handle goes, which also breaks
    // circles of references.
    if (QoXMLVal_SchemaComponentImpl* t = AsSchemaComponent(term);
        t && !isReference && !t->IsGlobal() && term.GetClass() != QoXMLVal_FacetImpl::GetFacetClass())
        t->ReleaseReferences(schema ? schema : requester);
    term = QoSymbol();
}

void QoXMLVal_ParticleImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                   QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_SchemaComponentImpl::CopyTo(target, newSchema);
    auto* copy = dynamic_cast<QoXMLVal_ParticleImpl*>(&target);
    if (!copy)
        return;
    copy->minOccurs = minOccurs;
    copy->maxOccurs = maxOccurs;
    copy->isReference = isReference;
    copy->resolved = resolved;
    copy->statesRef = statesRef; // of the node, which the copy shares
    copy->term = term;
}

const QoXSAttributeNames& QoXMLVal_ParticleImpl::AttributeNames()
{
    static constexpr const char16_t* names[3] = {u"minOccurs", u"maxOccurs", u"ref"};
    static constexpr QoXSAttributeNames asked = QoXSAttributeNames::Of(names);
    return asked;
}

void QoXMLVal_ParticleImpl::TakeAttributes(QoXMLData* const (&stated)[3])
{
    ReadStatedAttributes(stated);
    attributesTaken = true;
}

void QoXMLVal_ParticleImpl::ReadAttributes()
{
    if (attributesTaken)
    {
        attributesTaken = false;
        return;
    }
    QoXMLData* stated[3];
    FindAttributes(node, AttributeNames(), stated);
    ReadStatedAttributes(stated);
}

void QoXMLVal_ParticleImpl::ReadStatedAttributes(QoXMLData* const (&stated)[3])
{
    minOccurs = stated[0] ? ParseOccurrence(stated[0]->GetText()) : 1;
    maxOccurs = stated[1] ? ParseOccurrence(stated[1]->GetText()) : 1;
    if (node)
        statesRef = stated[2] ? 1 : 0;
}

bool QoXMLVal_ParticleImpl::StatesRef()
{
    if (statesRef < 0)
        statesRef = node && node->FindAttribute(u"ref") ? 1 : 0;
    return statesRef == 1;
}

void QoXMLVal_ParticleImpl::ReadChildren()
{
    if (!node)
        return;
    QoXMLVal_SchemaComponentImpl* owner = GetSchema();
    const bool hasRef = StatesRef();
    // The element's local name, taken once for the kinds it is tested against.
    const char16_t* local = node->GetLocalName();
    if (IsLocalName(local, u"all") || IsLocalName(local, u"choice") || IsLocalName(local, u"sequence"))
        term = QoXMLVal_ModelGroupImpl::CreateForItem(node, owner, validator);
    else if (IsLocalName(local, u"any"))
        term = QoXMLVal_WildcardImpl::CreateForItem(node, owner, validator);
    else if (IsLocalName(local, u"element") && !hasRef)
        term = CreateElementDeclaration(node, owner, validator);
    else if (hasRef)
    {
        // The reference's own annotations belong to the particle's metadata only.
        if (validator && (validator->GetFlags() & QoXMLVal_SchemaValidator::FlagRegisterMetadata))
        {
            QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
            auto* factory = AsSchemaValidator10(validator);
            for (QoXMLDataChildPos pos = node->BeginChildren(); factory && !node->IsEnd(pos); pos = pos->next)
                if (pos->node && pos->node->IsElement() && IsLocalName(pos->node, u"annotation"))
                    QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(
                        validator, factory->CreateComponent(pos->node, owner), {this, nullptr}, {});
        }
        return;
    }
    if (QoXMLVal_SchemaComponentImpl* t = AsSchemaComponent(term))
        t->Load();
}

void QoXMLVal_ParticleImpl::SetParent(const QoSymbol& parentComponent)
{
    QoXMLVal_SchemaComponentImpl::SetParent(parentComponent);
    if (QoXMLVal_SchemaComponentImpl* t = AsSchemaComponent(term); t && !isReference)
        t->SetParent(HoldSymbol(this));
}

void QoXMLVal_ParticleImpl::ResolveReferencesWith(std::vector<QoSymbol>* deferred)
{
    if (resolved)
        return;
    resolved = true;
    stateFlags |= StateResolved;
    auto* v = AsSchemaValidator10(validator);
    if (!term.GetPointer() && node && v)
    {
        QoXMLData* ref = StatesRef() ? node->FindAttribute(u"ref") : nullptr;
        if (!ref)
            return;
        QoSymbol local, ns;
        const QoSymbol text = AttributeValueText(ref);
        if (!QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(text, ref, local, ns))
            RaiseValidationError(k_Schema_src_resolve, particleSourceUnit, __LINE__, u"",
                                 QoXMLValidatorExceptionValue::Make(text, QoSymbol()), validator, ref);
        isReference = true;
        if (IsLocalName(node, u"group"))
        {
            const QoSymbol found = v->LookUpQName(GetSchema(), ref, local, ns, SymbolSpaceModelGroups, true);
            // The definition itself is resolved as a global of its schema: taking its group here
            // keeps long chains of references from nesting.
            if (QoXMLVal_ModelGroupDefinitionImpl* definition = AsModelGroupDefinition(found))
                term = definition->GetModelGroup();
        }
        else
        {
            term = v->LookUpQName(GetSchema(), ref, local, ns, SymbolSpaceElements, true);
            if (QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(term))
                d->AddReference();
        }
        return;
    }
    if (QoXMLVal_ModelGroupImpl* g = AsModelGroup(term))
        g->ResolveReferencesWith(deferred);
    else if (QoXMLVal_SchemaComponentImpl* t = AsSchemaComponent(term))
    {
        if (deferred && !AsWildcard(term))
            deferred->push_back(term);
        else
            t->ResolveReferences();
    }
}

void QoXMLVal_ParticleImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    phaseFlags |= PhaseMarked;
    // A referenced term is marked as part of its own global component.
    if (QoXMLVal_SchemaComponentImpl* t = AsSchemaComponent(term); t && !isReference)
        t->PropagateMark(mark);
}

void QoXMLVal_ParticleImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    const QoSymbol self = HoldSymbol(this);
    if (node && StatesRef())
    {
        // What a reference may not carry, in one walk of the attributes.
        static constexpr const char16_t* names[] = {u"name",  u"nillable", u"default", u"fixed",
                                                    u"form",  u"block",    u"type"};
        QoXMLData* found[std::size(names)] = {};
        static constexpr QoXSAttributeNames asked = QoXSAttributeNames::Of(names);
        FindAttributes(node, asked, found);
        auto raise = [&](const char16_t* clause, QoXMLData* at)
        {
            // About the offending attribute or child, where there is one.
            if (at)
                RaiseValidationError(k_Schema_src_element, particleSourceUnit, __LINE__, clause,
                                     QoXMLValidatorExceptionValue::Make(QoSymbol(at->GetName()), QoSymbol()),
                                     validator, at, self, self);
            RaiseComponentError(
                k_Schema_src_element, particleSourceUnit, __LINE__, clause,
                QoXMLValidatorExceptionValue::Make(QoSymbol(), QoSymbol()), validator, self, self);
        };
        if (found[0])
            raise(u"2.1", found[0]);
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            if (pos->node && pos->node->IsElement())
                for (const char16_t* local : {u"complexType", u"simpleType", u"key", u"keyref", u"unique"})
                    if (IsLocalName(pos->node, local))
                        raise(u"2.2", pos->node);
        for (size_t i = 1; i < std::size(names); ++i)
            if (found[i])
                raise(u"2.2", found[i]);
    }
    CheckComponentConstraints();
    // A referenced term is checked by the pass over the globals, as it is marked: checking it from
    // here nests once per link of a chain of elements that each require the next.
    if (QoXMLVal_SchemaComponentImpl* t = AsSchemaComponent(term); t && !isReference)
        t->CheckRepresentationConstraints();
}

void QoXMLVal_ParticleImpl::CheckComponentConstraints()
{
    const QoSymbol self = HoldSymbol(this);
    const char16_t* clause = nullptr;
    int32_t kind = k_Schema_p_props_correct;
    if (minOccurs > maxOccurs)
        clause = u"2.1";
    else if (maxOccurs == 0)
        clause = u"2.2";
    else if (term.GetPointer() && term.GetClass() == QoXMLVal_ModelGroupImpl::GetAllClass())
    {
        const QoSymbol& outermost = validator ? validator->GetOutermostParticle() : QoSymbol::GetEmpty();
        if (maxOccurs != 1 || (outermost.GetPointer() && outermost.GetPointer() != this))
        {
            kind = k_Schema_cos_all_limited;
            clause = u"1";
        }
    }
    if (clause)
        RaiseComponentError(kind, particleSourceUnit, __LINE__, clause,
                            QoXMLValidatorExceptionValue::Make(self, QoSymbol()), validator, self, self);
}

// ---- model groups ----

const QoSymbolImplClass* QoXMLVal_ModelGroupImpl::GetGroupClass()
{
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"group");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_ModelGroupImpl::GetAllClass()
{
    static const QoSymbolImplClass record(GetGroupClass(), u"all");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_ModelGroupImpl::GetChoiceClass()
{
    static const QoSymbolImplClass record(GetGroupClass(), u"choice");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_ModelGroupImpl::GetSequenceClass()
{
    static const QoSymbolImplClass record(GetGroupClass(), u"sequence");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_ModelGroupImpl::GetClass() const
{
    switch (compositor)
    {
    case CompositorAll:
        return GetAllClass();
    case CompositorChoice:
        return GetChoiceClass();
    case CompositorSequence:
        return GetSequenceClass();
    default:
        return GetGroupClass();
    }
}

QoXMLVal_ModelGroupImpl::QoXMLVal_ModelGroupImpl(QoXMLData* element,
                                                 QoXMLVal_SchemaComponentImpl* owningSchema,
                                                 QoXMLVal_SchemaValidator* schemaValidator, uint32_t kind)
    : QoXMLVal_SchemaComponentImpl(nullptr, owningSchema, schemaValidator), compositor(kind)
{
    // The group stands on its particle's element, whose "name" (if any) is not the group's.
    node = element;
}

QoXMLVal_ModelGroupImpl::~QoXMLVal_ModelGroupImpl() = default;

QoSymbol QoXMLVal_ModelGroupImpl::CreateForItem(QoXMLData* item, QoXMLVal_SchemaComponentImpl* owningSchema,
                                                QoXMLVal_SchemaValidator* schemaValidator)
{
    uint32_t kind = 0;
    const char16_t* local = item ? item->GetLocalName() : nullptr;
    if (IsLocalName(local, u"all"))
        kind = CompositorAll;
    else if (IsLocalName(local, u"choice"))
        kind = CompositorChoice;
    else if (IsLocalName(local, u"sequence"))
        kind = CompositorSequence;
    QoSymbol out;
    if (kind == CompositorAll)
        out._SetImpl(new QoXMLVal_allImpl(item, owningSchema, schemaValidator));
    else if (kind)
        out._SetImpl(new QoXMLVal_ModelGroupImpl(item, owningSchema, schemaValidator, kind));
    return out;
}

QoSymbol QoXMLVal_ModelGroupImpl::Create(uint32_t kind, QoXMLVal_SchemaValidator* schemaValidator)
{
    QoSymbol out;
    QoXMLVal_ModelGroupImpl* impl =
        kind == CompositorAll ? new QoXMLVal_allImpl(nullptr, nullptr, schemaValidator)
                              : new QoXMLVal_ModelGroupImpl(nullptr, nullptr, schemaValidator, kind);
    impl->stateFlags |= uint8_t(ResolutionDone) | uint8_t(StateResolved);
    out._SetImpl(impl);
    return out;
}

void QoXMLVal_ModelGroupImpl::AppendParticle(const QoSymbol& particle)
{
    if (AsParticle(particle))
        particles.push_back(particle);
}

bool QoXMLVal_ModelGroupImpl::Equals(const QoSymbol& other) const
{
    if (!other.GetPointer() || other.GetClass() != GetClass())
        return QoXMLVal_SchemaComponentImpl::Equals(other);
    // Two distinct "all" groups never stand for each other.
    if (compositor == CompositorAll)
        return other.GetPointer() == this;
    // Groups nested in groups are compared with a list of pairs instead of a call per level, as
    // a long extension chain nests its content once per link.
    std::vector<std::pair<const QoXMLVal_ModelGroupImpl*, const QoXMLVal_ModelGroupImpl*>> pairs{
        {this, static_cast<const QoXMLVal_ModelGroupImpl*>(other.GetPointer())}};
    while (!pairs.empty())
    {
        const auto [a, g] = pairs.back();
        pairs.pop_back();
        if (g == a)
            continue;
        if (g->particles.size() != a->particles.size())
            return false;
        for (size_t i = 0; i < a->particles.size(); ++i)
        {
            const QoSymbol& mine = a->particles[i];
            const QoSymbol& theirs = g->particles[i];
            const QoXMLVal_ParticleImpl* p = AsParticle(mine);
            const QoXMLVal_ParticleImpl* q = AsParticle(theirs);
            // A particle equals another whose term equals its own (QoXMLVal_ParticleImpl::Equals).
            const auto* x = p ? AsModelGroup(p->term) : nullptr;
            const auto* y = q ? AsModelGroup(q->term) : nullptr;
            if (mine.GetPointer() != theirs.GetPointer() && x && y && x->compositor != CompositorAll &&
                p->term.GetClass() == q->term.GetClass())
            {
                pairs.push_back({x, y});
                continue;
            }
            if (!(mine == theirs))
                return false;
        }
    }
    return true;
}

void QoXMLVal_ModelGroupImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester) && !(!schema && !(phaseFlags & PhaseReleased)))
        return;
    phaseFlags |= PhaseReleased;
    if (QoXMLVal_SchemaComponentImpl* a = AsSchemaComponent(annotation); a && !a->IsGlobal())
        a->ReleaseReferences(schema ? schema : requester);
    annotation = QoSymbol();
    std::vector<QoSymbol> members;
    members.swap(particles);
    for (const QoSymbol& p : members)
        if (QoXMLVal_SchemaComponentImpl* c = AsSchemaComponent(p); c && !c->IsGlobal())
            c->ReleaseReferences(schema ? schema : requester);
}

void QoXMLVal_ModelGroupImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                     QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_SchemaComponentImpl::CopyTo(target, newSchema);
    auto* copy = dynamic_cast<QoXMLVal_ModelGroupImpl*>(&target);
    if (!copy)
        return;
    copy->compositor = compositor;
    copy->particles = particles;
    copy->annotation = annotation;
}

void QoXMLVal_ModelGroupImpl::ReadChildren()
{
    QoXMLVal_SchemaValidator::RegisterIdMetadata(validator, node, {this, nullptr}, {});
    QoXMLVal_SchemaComponentImpl::ReadChildren();
}

void QoXMLVal_ModelGroupImpl::OnAddChild(const QoSymbol& child)
{
    if (child.GetPointer() && child.GetClass() == QoXMLVal_AnnotationImpl::GetAnnotationClass())
    {
        QoXMLVal_SchemaValidator::RegisterAnnotationMetadata(validator, child, {this, nullptr}, {});
        annotation = child;
    }
    else if (child.GetPointer() && child.GetClass() == QoXMLVal_ParticleImpl::GetParticleClass())
    {
        // Most groups hold a few particles: room for four at once instead of growing by one, two, four.
        if (particles.empty())
            particles.reserve(4);
        particles.push_back(child);
    }
}

void QoXMLVal_ModelGroupImpl::ResolveReferencesWith(std::vector<QoSymbol>* deferred)
{
    if (stateFlags & ResolutionDone)
        return;
    stateFlags |= uint8_t(ResolutionDone) | uint8_t(StateResolved);
    for (const QoSymbol& p : particles)
        if (QoXMLVal_ParticleImpl* particle = AsParticle(p))
            particle->ResolveReferencesWith(deferred);
    if (QoXMLVal_SchemaComponentImpl* a = AsSchemaComponent(annotation))
        a->ResolveReferences();
}

void QoXMLVal_ModelGroupImpl::PropagateMark(bool mark)
{
    if (phaseFlags & PhaseMarked)
        return;
    phaseFlags |= PhaseMarked;
    if (QoXMLVal_SchemaComponentImpl* a = AsSchemaComponent(annotation))
        a->PropagateMark(mark);
    for (const QoSymbol& p : particles)
        if (QoXMLVal_SchemaComponentImpl* c = AsSchemaComponent(p))
            c->PropagateMark(mark);
}

void QoXMLVal_ModelGroupImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseChecked)
        return;
    phaseFlags |= PhaseChecked;
    // The groups this one reaches are checked first, from the far end, so that a long chain of
    // references costs no deep nesting of checks: each of them finds its own members done.
    {
        std::vector<QoXMLVal_ModelGroupImpl*> order;
        // Room for a few nested groups at once, instead of a growth at each new depth.
        std::vector<std::pair<QoXMLVal_ModelGroupImpl*, size_t>> stack;
        stack.reserve(8);
        stack.emplace_back(this, 0);
        QoPointerSet seen{this};
        while (!stack.empty())
        {
            auto& [g, next] = stack.back();
            if (next == g->particles.size())
            {
                if (g != this)
                    order.push_back(g);
                stack.pop_back();
                continue;
            }
            const QoXMLVal_ParticleImpl* p = AsParticle(g->particles[next++]);
            QoXMLVal_ModelGroupImpl* inner = p ? AsModelGroup(p->term) : nullptr;
            if (inner && !(inner->phaseFlags & PhaseChecked) && seen.insert(inner).second)
                stack.emplace_back(inner, 0);
        }
        for (QoXMLVal_ModelGroupImpl* g : order)
            g->CheckRepresentationConstraints();
    }
    if (QoXMLVal_SchemaComponentImpl* a = AsSchemaComponent(annotation))
        a->CheckRepresentationConstraints();
    for (const QoSymbol& p : particles)
        if (QoXMLVal_SchemaComponentImpl* c = AsSchemaComponent(p))
            c->CheckRepresentationConstraints();
    CheckComponentConstraints();
}

void QoXMLVal_ModelGroupImpl::CheckComponentConstraints()
{
    CheckNoSelfNesting();
    CheckElementsConsistent();
}

void QoXMLVal_ModelGroupImpl::CheckNoSelfNesting()
{
    const QoSymbol self = HoldSymbol(this);
    // A group that passed this test cannot reach this one unless this is an "all" group, which its
    // walk does not enter; so its members need no second visit.
    const bool pruneChecked = compositor != CompositorAll;
    // Room for a few groups waiting at once, instead of a growth at each one more.
    std::vector<const QoXMLVal_ModelGroupImpl*> stack;
    stack.reserve(8);
    stack.push_back(this);
    QoPointerSet seen{this};
    while (!stack.empty())
    {
        const QoXMLVal_ModelGroupImpl* g = stack.back();
        stack.pop_back();
        for (const QoSymbol& member : g->particles)
        {
            const QoXMLVal_ParticleImpl* p = AsParticle(member);
            if (!p || (p->term.GetPointer() && !p->term.IsKindOf(GetGroupClass())))
                continue;
            const QoXMLVal_ModelGroupImpl* inner = AsModelGroup(p->term);
            if (!inner || inner == this)
                RaiseComponentError(k_Schema_mg_props_correct, particleSourceUnit, __LINE__, u"2",
                                    QoXMLValidatorExceptionValue::Make(member, QoSymbol()), validator, self,
                                    self, member);
            if (inner->compositor == CompositorAll)
                continue;
            if (pruneChecked && (inner->phaseFlags & SelfNestingChecked))
                continue;
            if (seen.insert(inner).second)
                stack.push_back(inner);
        }
    }
    phaseFlags |= SelfNestingChecked;
}

namespace
{
// The expanded name of a declaration as one key.
std::u16string ExpandedNameKey(const QoSymbol& ns, const QoSymbol& localName)
{
    const std::u16string_view nsText = ns.c_str() ? ns.c_str() : u"";
    const std::u16string_view localText = localName.c_str() ? localName.c_str() : u"";
    // Sized once: appending to the namespace alone would grow the buffer for every key.
    std::u16string key;
    key.reserve(nsText.size() + 1 + localText.size());
    key += nsText;
    key += u'\x01';
    key += localText;
    return key;
}

std::u16string ExpandedNameKey(const QoXMLVal_ElementDeclarationImpl* d)
{
    return ExpandedNameKey(d->GetTargetNamespace(), d->name);
}

} // namespace

// The key types of the consistency summaries, which QoXMLVal_ModelGroupImpl's member type holds: a
// namespace with a name, as a type of a file-local namespace may not be the field of a class that
// other files see.
namespace qoparticle_summary
{
// The expanded name of a declaration as a key of the consistency summaries, made without a copy of
// its texts: the namespace and local name symbols are held, and the key carries the hash of the one
// text ExpandedNameKey makes of them, worked out once, so that the summaries keep that order.
struct ExpandedName
{
    explicit ExpandedName(const QoXMLVal_ElementDeclarationImpl* d)
        : heldNamespace(d->GetTargetNamespace()), heldName(d->name), ns(TextOf(heldNamespace)),
          localName(TextOf(heldName))
    {
        const size_t length = ns.size() + 1 + localName.size();
        char16_t near[256];
        std::u16string far;
        char16_t* text = near;
        if (length > std::size(near))
        {
            far.resize(length);
            text = far.data();
        }
        std::copy(ns.begin(), ns.end(), text);
        text[ns.size()] = u'\x01';
        std::copy(localName.begin(), localName.end(), text + ns.size() + 1);
        hash = std::hash<std::u16string_view>()(std::u16string_view(text, length));
    }
    QoSymbol heldNamespace;
    QoSymbol heldName;
    std::u16string_view ns;
    std::u16string_view localName;
    size_t hash = 0;
    bool operator==(const ExpandedName& other) const
    {
        return hash == other.hash && localName == other.localName && ns == other.ns;
    }

private:
    static std::u16string_view TextOf(const QoSymbol& symbol)
    {
        const char16_t* text = symbol.c_str();
        return text ? text : u"";
    }
};

struct ExpandedNameHash
{
    size_t operator()(const ExpandedName& key) const { return key.hash; }
};
} // namespace qoparticle_summary

using qoparticle_summary::ExpandedName;
using qoparticle_summary::ExpandedNameHash;

namespace
{

// Calls visit for every member of the declaration's substitution group, itself included unless
// abstract.
template <class Visit> void ForEachSubstitute(QoXMLVal_ElementDeclarationImpl* d, Visit&& visit)
{
    // A local declaration heads no group, nor does a global one that no schema lists members for: it
    // stands for itself alone, without a set made for it.
    if (!d->HasSubstitutionMembers())
    {
        if (!d->IsAbstract())
            visit(HoldSymbol(d));
        return;
    }
    // The head first, then its members: the members' set is kept by the schema, while one with the
    // head as well would be a copy of it made for this walk.
    if (!d->IsAbstract())
        visit(HoldSymbol(d));
    const QoSymbol group = d->GetSubstitutionGroup(false);
    if (group.GetPointer() && group.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        for (const QoSymbol& m : *static_cast<const QoSymbolSetImpl*>(group.GetPointer()))
            visit(m);
}

QoSymbol TextItem(QoXMLData* node)
{
    QoSymbol out;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(out, node);
    return out;
}

// Summaries are layered on the largest summary of a member group; past this many layers one is
// flattened, so that look-ups stay short and copies stay rare.
constexpr size_t summaryLayers = 256;
} // namespace

namespace qoparticle_summary
{
// The memory of one summary's map: its first entries and bucket arrays are cut from room kept in the
// summary itself, so that a summary of a few names is one allocation with its control block; what
// does not fit comes from the blocks of a monotonic resource. Nothing is given back before the
// summary goes, as with the monotonic resource alone.
class SummaryMemory final : public std::pmr::memory_resource
{
public:
    explicit SummaryMemory(size_t expected) : overflow(64 + expected * 96) {}

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        const size_t at = (used + alignment - 1) & ~(alignment - 1);
        if (alignment <= alignof(std::max_align_t) && at <= sizeof(room) && bytes <= sizeof(room) - at)
        {
            used = at + bytes;
            return room + at;
        }
        return overflow.allocate(bytes, alignment);
    }
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // Room for four entries (about 80 bytes each) with their bucket arrays, as most groups hold a few.
    alignas(std::max_align_t) std::byte room[512];
    size_t used = 0;
    std::pmr::monotonic_buffer_resource overflow;
};
} // namespace qoparticle_summary

struct QoXMLVal_ModelGroupImpl::ConsistencySummary
{
    // The entries and bucket arrays of own come from memory that goes with the summary, as all its
    // entries do: no allocation of its own for each. The allocator does not change the map's order.
    explicit ConsistencySummary(size_t expected) : memory(expected) {}
    qoparticle_summary::SummaryMemory memory;
    std::shared_ptr<const ConsistencySummary> base;
    std::pmr::unordered_map<ExpandedName, QoSymbol, ExpandedNameHash> own{&memory};
    size_t layers = 0;
    size_t total = 0;

    const QoSymbol* Find(const ExpandedName& key) const
    {
        for (const ConsistencySummary* s = this; s; s = s->base.get())
            if (const auto at = s->own.find(key); at != s->own.end())
                return &at->second;
        return nullptr;
    }
    template <class Visit> void ForEach(Visit&& visit) const
    {
        for (const ConsistencySummary* s = this; s; s = s->base.get())
            for (const auto& [key, declaration] : s->own)
                visit(key, declaration);
    }
};

void QoXMLVal_ModelGroupImpl::CheckElementsConsistent()
{
    // The groups within this one have passed their own checks before it (they are tested first), so
    // their summaries stand for their content; only a group still under test is walked. The largest
    // summary becomes the base of this group's own, so that a long chain of references costs about
    // its length.
    struct Content
    {
        QoSymbol declaration;                              // an element declaration met directly, or
        std::shared_ptr<const ConsistencySummary> summary; // the summary of a group within
        const QoXMLVal_ElementDeclarationImpl* element = nullptr; // the declaration's own, once known
    };
    using Stack = std::vector<std::pair<const QoXMLVal_ModelGroupImpl*, size_t>>;
    // The two lists keep their room from one check to the next, as nearly every group makes them
    // anew otherwise; a check begun while another runs takes lists of its own.
    static thread_local std::vector<Content> spareContents;
    static thread_local Stack spareStack;
    static thread_local bool sparesTaken = false;
    std::vector<Content> ownContents;
    Stack ownStack;
    const bool takeSpares = !sparesTaken;
    std::vector<Content>& contents = takeSpares ? spareContents : ownContents;
    Stack& stack = takeSpares ? spareStack : ownStack;
    struct Reuse
    {
        std::vector<Content>& contents;
        Stack& stack;
        bool spares;
        ~Reuse()
        {
            contents.clear();
            stack.clear();
            if (spares)
                sparesTaken = false;
        }
    };
    sparesTaken = true;
    const Reuse reuse{contents, stack, takeSpares};
    stack.emplace_back(this, 0);
    QoPointerSet seen{this};
    bool metGroup = false;
    while (!stack.empty())
    {
        const QoXMLVal_ModelGroupImpl* g = stack.back().first;
        const size_t index = stack.back().second++;
        if (index == g->particles.size())
        {
            stack.pop_back();
            continue;
        }
        const QoXMLVal_ParticleImpl* p = AsParticle(g->particles[index]);
        if (!p)
            continue;
        if (QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term))
            ForEachSubstitute(d,
                              [&](const QoSymbol& m)
                              {
                                  contents.push_back({m, nullptr, m.GetPointer() == d ? d : AsElementDeclaration(m)});
                              });
        else if (const QoXMLVal_ModelGroupImpl* inner = AsModelGroup(p->term))
        {
            metGroup = true;
            if (!seen.insert(inner).second)
                continue;
            if (inner->consistency)
                contents.push_back({QoSymbol(), inner->consistency});
            else
                stack.emplace_back(inner, 0);
        }
    }
    // One declaration and no group has nothing to agree with, and a group that holds this one finds
    // that declaration by walking in, one step, as there is no group further in: no summary is kept.
    if (!metGroup && contents.size() <= 1)
        return;
    std::shared_ptr<const ConsistencySummary> largest;
    for (const Content& content : contents)
        if (content.summary && (!largest || content.summary->total > largest->total))
            largest = content.summary;
    size_t expected = 0;
    for (const Content& content : contents)
        expected += !content.summary ? 1 : content.summary == largest ? 0 : content.summary->total;
    auto summary = std::make_shared<ConsistencySummary>(std::min<size_t>(expected, 4096));
    auto admit = [&](const ExpandedName& key, const QoSymbol& declaration)
    {
        if (const QoSymbol* there = largest ? largest->Find(key) : nullptr)
            CheckElementPair(this, declaration, *there);
        else if (auto [at, inserted] = summary->own.try_emplace(key, declaration); !inserted)
            CheckElementPair(this, declaration, at->second);
    };
    for (const Content& content : contents)
    {
        if (content.summary == largest && largest)
            continue;
        if (content.summary)
            content.summary->ForEach(admit);
        else if (content.element)
            admit(ExpandedName(content.element), content.declaration);
    }
    if (largest && summary->own.empty())
    {
        consistency = largest;
        return;
    }
    summary->total = summary->own.size();
    if (largest)
    {
        summary->total += largest->total;
        if (largest->layers + 1 < summaryLayers)
        {
            summary->base = largest;
            summary->layers = largest->layers + 1;
        }
        else
            largest->ForEach([&](const ExpandedName& key, const QoSymbol& declaration)
                             { summary->own.try_emplace(key, declaration); });
    }
    consistency = std::move(summary);
}

void QoXMLVal_ModelGroupImpl::CheckElementPair(QoXMLVal_ModelGroupImpl* group, const QoSymbol& a,
                                               const QoSymbol& b)
{
    if (a.GetPointer() == b.GetPointer())
        return;
    const QoXMLVal_ElementDeclarationImpl* da = AsElementDeclaration(a);
    const QoXMLVal_ElementDeclarationImpl* db = AsElementDeclaration(b);
    if (!da || !db)
        return;
    const QoXMLVal_SchemaComponentImpl* ta = AsSchemaComponent(da->typeDefinition);
    const QoXMLVal_SchemaComponentImpl* tb = AsSchemaComponent(db->typeDefinition);
    const char16_t* clause = nullptr;
    if (!ta || !ta->GetComponentName().GetPointer() || !*ta->GetComponentName().c_str())
        clause = u"1";
    else if (!tb || !(ta->GetComponentName() == tb->GetComponentName()))
        clause = u"2";
    else if (!(ta->GetTargetNamespace() == tb->GetTargetNamespace()))
        clause = u"3";
    if (!clause)
        return;
    const QoSymbol context = HoldSymbol(group);
    RaiseValidationError(k_Schema_cos_element_consistent, particleSourceUnit, __LINE__, clause,
                         QoXMLValidatorExceptionValue::Make(a, b), group ? group->validator : nullptr,
                         group ? group->node : nullptr, context);
}

void QoXMLVal_ModelGroupImpl::CompleteDefinition()
{
    phaseFlags |= PhaseCompletedBase;
}

// ---- "all" groups ----

struct QoXMLVal_allImpl::ElementTable
{
    struct Entry
    {
        QoSymbol declaration;
        QoSymbol particle;
    };
    std::unordered_map<std::u16string, Entry> byName;
};

QoXMLVal_allImpl::QoXMLVal_allImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema,
                                   QoXMLVal_SchemaValidator* schemaValidator)
    : QoXMLVal_ModelGroupImpl(element, owningSchema, schemaValidator, CompositorAll)
{
}

QoXMLVal_allImpl::~QoXMLVal_allImpl() = default;

void QoXMLVal_allImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester) && !(!schema && !(phaseFlags & PhaseReleased)))
        return;
    elementTable.reset();
    QoXMLVal_ModelGroupImpl::ReleaseReferences(requester);
}

void QoXMLVal_allImpl::CompleteDefinition()
{
    if (phaseFlags & PhaseCompletedBase)
        return;
    phaseFlags |= PhaseCompletedBase;
    auto table = std::make_unique<ElementTable>();
    const QoSymbol self = HoldSymbol(this);
    for (const QoSymbol& member : particles)
    {
        const QoXMLVal_ParticleImpl* p = AsParticle(member);
        QoXMLVal_ElementDeclarationImpl* d = p ? AsElementDeclaration(p->term) : nullptr;
        if (!d)
            continue;
        ForEachSubstitute(
            d,
            [&](const QoSymbol& declaration)
            {
                const auto* m = AsElementDeclaration(declaration);
                if (!m)
                    return;
                auto [at, inserted] = table->byName.try_emplace(ExpandedNameKey(m), ElementTable::Entry{});
                if (inserted)
                {
                    at->second = {declaration, member};
                    return;
                }
                RaiseComponentError(k_Schema_cos_nonambig, particleSourceUnit, __LINE__, u"",
                                    QoXMLValidatorExceptionValue::Make(member, at->second.particle),
                                    validator, self, self);
            });
    }
    elementTable = std::move(table);
}

bool QoXMLVal_allImpl::FindElement(const char16_t* ns, const char16_t* localName, QoSymbol& declaration,
                                   QoSymbol& particle) const
{
    if (!elementTable)
        return false;
    const auto at = elementTable->byName.find(ExpandedNameKey(QoSymbol(ns), QoSymbol(localName)));
    if (at == elementTable->byName.end())
        return false;
    declaration = at->second.declaration;
    particle = at->second.particle;
    return true;
}

size_t QoXMLVal_allImpl::GetElementTableSize() const
{
    return elementTable ? elementTable->byName.size() : 0;
}

QoSymbol QoXMLVal_allImpl::GetUnmatchedDeclarations(const QoPointerSet& matched) const
{
    QoSymbol out = QoSymbol::MakeSet(QoSymbol());
    if (!elementTable)
        return out;
    for (const auto& [key, entry] : elementTable->byName)
        if (!matched.count(entry.particle.GetPointer()))
            out.SetInsert(entry.declaration, false);
    return out;
}

void QoXMLVal_allImpl::ValidateContent(QoXMLData* element, QoXMLVal_SchemaValidator* context, bool mixed,
                                       bool emptyAllowed, ChildSummary& summary)
{
    if (!element)
        return;
    // Content may meet the group before its schema completed it.
    CompleteDefinition();
    const QoSymbol self = HoldSymbol(this);
    QoSymbol parentItem;
    QoXMLValidatorExceptionXMLDataSymbolImpl::Create(parentItem, element);
    QoPointerSet matched;
    bool sawElement = false;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || child->IsAttribute())
            continue;
        const int32_t kind = child->GetKind();
        if (kind == QoXMLDataKind::Element)
        {
            sawElement = true;
            ++summary.elementCount;
            QoSymbol declaration, particle;
            if (!FindElement(child->GetNamespaceURI(), child->GetLocalName(), declaration, particle))
                RaiseValidationError(
                    k_Schema_cvc_model_group, particleSourceUnit, __LINE__, u"3.unexpected",
                    QoXMLValidatorExceptionValue::Make(parentItem, GetUnmatchedDeclarations(matched)),
                    validator, child, self);
            if (!matched.insert(particle.GetPointer()).second)
                RaiseValidationError(
                    k_Schema_cvc_model_group, particleSourceUnit, __LINE__, u"3.duplicate",
                    QoXMLValidatorExceptionValue::Make(parentItem, GetUnmatchedDeclarations(matched)),
                    validator, child, self, declaration);
            if (context)
                context->AssessItem(child, declaration, 2);
        }
        else if (kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData)
        {
            summary.hasCharacterData = true;
            const char16_t* text = child->GetText();
            const std::u16string_view view(text ? text : u"");
            if (!mixed && !QoXMLCharsAndTokens_1_0::GetInstance()->AllWhitespace(
                              view.data(), static_cast<long long>(view.size()), nullptr))
                RaiseValidationError(k_Schema_cvc_complex_type, particleSourceUnit, __LINE__, u"2.3",
                                     QoXMLValidatorExceptionValue::Make(TextItem(child), QoSymbol()),
                                     validator, element, self);
            if (context)
                context->AssessItem(child, QoSymbol(), 1);
        }
        else if (kind == QoXMLDataKind::XMLEntity)
            RaiseValidationError(k_XMLVC_EntityDeclared, particleSourceUnit, __LINE__, nullptr,
                                 QoXMLValidatorExceptionValue::Make(QoSymbol(child->GetName()), QoSymbol()),
                                 validator, child, self);
        else if (context)
            context->AssessItem(child, QoSymbol(), 1);
    }
    if (!sawElement && emptyAllowed)
        return;
    for (const QoSymbol& member : particles)
    {
        const QoXMLVal_ParticleImpl* p = AsParticle(member);
        if (!p || p->minOccurs != 1 || matched.count(p))
            continue;
        RaiseValidationError(k_Schema_cvc_model_group, particleSourceUnit, __LINE__, u"3.missing",
                             QoXMLValidatorExceptionValue::Make(p->term, GetUnmatchedDeclarations(matched)),
                             validator, element, self);
    }
}

void QoXMLVal_ModelGroupImpl::ValidateAllContent(const QoSymbol& group, QoXMLData* element,
                                                 QoXMLVal_SchemaValidator* context, bool mixed,
                                                 bool emptyAllowed, ChildSummary& summary)
{
    if (group.GetPointer() && group.GetClass() == GetAllClass())
        static_cast<QoXMLVal_allImpl*>(group.GetPointer())
            ->ValidateContent(element, context, mixed, emptyAllowed, summary);
}

void QoXMLVal_ModelGroupImpl::GetEffectiveTotalRange(uint32_t range[2], uint32_t m, uint32_t M) const
{
    // Groups nest through references as deep as a schema makes them (thousands of levels in
    // generated or hostile schemas), so the walk keeps its own stack: one entry per group on the path,
    // each summing its members' ranges as they come back.
    struct Level
    {
        const QoXMLVal_ModelGroupImpl* group;
        uint32_t m, M;
        size_t next = 0;
        uint32_t least = OCCURS_UNBOUNDED, most = 0; // a choice's members
        uint32_t sumMin = 0, sumMax = 0;              // a sequence's or all's members
    };
    // A group that contains itself has failed its own test; were it asked anyway, the circle counts as
    // any number of occurrences.
    QoPointerSet active;
    // The range of a group without looking at its members, when it has one.
    auto settled = [&active](const QoXMLVal_ModelGroupImpl* g, uint32_t gm, uint32_t gM, uint32_t out[2])
    {
        out[0] = out[1] = 0;
        if (g->particles.empty())
            return true;
        if ((gm == 0 && gM == OCCURS_UNBOUNDED) || active.count(g))
        {
            out[1] = OCCURS_UNBOUNDED;
            return true;
        }
        return false;
    };
    auto add = [](Level& level, const QoXMLVal_ParticleImpl* p, uint32_t pmin, uint32_t pmax)
    {
        if (level.group->compositor == CompositorChoice)
        {
            level.least = std::min(level.least, pmin);
            if (level.most != OCCURS_UNBOUNDED && (p->maxOccurs == OCCURS_UNBOUNDED || pmax > level.most))
                level.most = p->maxOccurs == OCCURS_UNBOUNDED ? OCCURS_UNBOUNDED : pmax;
            return;
        }
        level.sumMin = OccursSum(level.sumMin, pmin);
        if (level.sumMax != OCCURS_UNBOUNDED)
            level.sumMax = p->maxOccurs == OCCURS_UNBOUNDED || pmax == OCCURS_UNBOUNDED
                               ? OCCURS_UNBOUNDED
                               : OccursSum(level.sumMax, pmax);
    };
    auto finish = [](const Level& level, uint32_t out[2])
    {
        if (level.group->compositor == CompositorChoice)
        {
            out[0] = OccursProduct(level.least, level.m);
            out[1] = level.most == OCCURS_UNBOUNDED || (level.M == OCCURS_UNBOUNDED && level.most != 0)
                         ? OCCURS_UNBOUNDED
                         : OccursProduct(level.most, level.M);
            return;
        }
        out[0] = OccursProduct(level.sumMin, level.m);
        out[1] = level.sumMax == OCCURS_UNBOUNDED || level.M == OCCURS_UNBOUNDED
                     ? OCCURS_UNBOUNDED
                     : OccursProduct(level.sumMax, level.M);
    };

    if (settled(this, m, M, range))
        return;
    std::vector<Level> path;
    path.push_back(Level{this, m, M});
    active.insert(this);
    while (true)
    {
        Level& level = path.back();
        if (level.next == level.group->particles.size())
        {
            uint32_t done[2];
            finish(level, done);
            active.erase(level.group);
            path.pop_back();
            if (path.empty())
            {
                range[0] = done[0];
                range[1] = done[1];
                return;
            }
            Level& parent = path.back();
            add(parent, AsParticle(parent.group->particles[parent.next]), done[0], done[1]);
            ++parent.next;
            continue;
        }
        const QoXMLVal_ParticleImpl* p = AsParticle(level.group->particles[level.next]);
        if (!p)
        {
            ++level.next;
            continue;
        }
        if (p->term.GetPointer() && !p->term.IsKindOf(GetGroupClass()))
        {
            add(level, p, p->minOccurs, p->maxOccurs);
            ++level.next;
            continue;
        }
        // A group term, or none: the nested group's range for the particle's occurrences.
        uint32_t inner[2] = {0, 0};
        const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term);
        if (!g || settled(g, p->minOccurs, p->maxOccurs, inner))
        {
            add(level, p, inner[0], inner[1]);
            ++level.next;
            continue;
        }
        active.insert(g);
        path.push_back(Level{g, p->minOccurs, p->maxOccurs}); // `level` is not used past this point
    }
}

// ---- handles ----

uint32_t QoXMLVal_Particle::GetMinOccurs() const
{
    const QoXMLVal_ParticleImpl* p = AsParticle(*this);
    return p ? p->minOccurs : 0;
}

uint32_t QoXMLVal_Particle::GetMaxOccurs() const
{
    const QoXMLVal_ParticleImpl* p = AsParticle(*this);
    return p ? p->maxOccurs : 0;
}

const QoSymbol& QoXMLVal_Particle::GetTerm() const
{
    const QoXMLVal_ParticleImpl* p = AsParticle(*this);
    return p ? p->term : QoSymbol::GetEmpty();
}

void QoXMLVal_ModelGroup::GetEffectiveTotalRange(uint32_t range[2], uint32_t m, uint32_t M) const
{
    if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(*this))
        g->GetEffectiveTotalRange(range, m, M);
    else
        range[0] = range[1] = 0;
}

uint32_t QoXMLVal_ModelGroup::GetCompositor() const
{
    const QoXMLVal_ModelGroupImpl* g = AsModelGroup(*this);
    return g ? g->compositor : 0;
}
