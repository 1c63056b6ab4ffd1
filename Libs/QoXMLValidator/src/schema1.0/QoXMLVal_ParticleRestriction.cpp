// Particle Valid (Restriction) and Particle Valid (Extension): the reduced particle lists, the
// occurrence range test, the dispatch by kinds of terms and the cases in which the derived term is an
// element declaration or a wildcard. The cases of a derived group are in QoXMLVal_GroupRestriction.

#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ParticleRestriction.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Libs/QoXMLValidator/src/facade/QoXMLValRunValidators.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoPointerSet.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoSymbolVectorImpl.h"

namespace qoparticle_restriction
{
// Decides whether a derived particle stays within a base particle, or properly extends it.
// IsValidRestriction looks at the kinds of the two terms and hands over to one Check method; an
// element set against a group is wrapped in a group of its own and sent through IsValidRestriction
// again. GetReducedParticles flattens a group's members for these comparisons and keeps the list
// in the schema's componentCache. The answers are plain booleans: causes go through Record into
// the validator's exception list, which SetAside can empty for a while and Restore puts back
// together in order.
const char16_t* const particleUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_Particle";

// The derived particle's validator wins; the base's serves when the derived handle is null, is no
// particle or has no validator. Null is a possible answer, so callers must test for it.
QoXMLValidatorImpl* RecordingValidator(const QoSymbol& derived, const QoSymbol& base)
{
    if (const QoXMLVal_ParticleImpl* r = AsParticle(derived); r && r->validator)
        return r->validator;
    const QoXMLVal_ParticleImpl* b = AsParticle(base);
    return b ? b->validator : nullptr;
}

// Keeps a cause without raising it. With no validator on either side the cause is dropped, and the
// caller's false is then the only sign of the failure. A node places the record in the document;
// without one the record is tied to the components and takes its location from their schema.
void Record(const QoSymbol& derived, const QoSymbol& base, int32_t kind, const char16_t* clause, int line,
            const QoXMLValidatorExceptionValue& value, QoXMLData* node)
{
    QoXMLValidatorImpl* validator = RecordingValidator(derived, base);
    if (!validator)
        return;
    if (node)
    {
        validator->KeepException(
            QoXMLValidatorException(kind, particleUnit, line, clause, value, validator, node, derived, base),
            true);
        return;
    }
    // A record about components lies in the document of the derived particle's schema (a particle
    // made for a check has none: then the base's).
    QoSymbol location;
    // The order of the pair matters: the first particle that yields a document URI settles the
    // location, and the IsNull test keeps the base from replacing it.
    for (const QoSymbol& p : {derived, base})
        if (const QoXMLVal_ParticleImpl* particle = AsParticle(p); particle && location.IsNull())
            if (const QoXMLVal_SchemaComponentImpl* schema = particle->GetSchema())
                location = schema->GetDocumentURI();
    validator->KeepException(QoXMLValidatorException(derived.GetPointer() ? derived : base, kind,
                                                     particleUnit, line, clause, value, validator, derived,
                                                     base, location),
                             true);
}

// Takes the pending records away, so that the list holds just what the following attempts add.
// With no validator or no list nothing is saved, and Restore then does nothing either.
SetAside::SetAside(QoXMLValidatorImpl* v) : validator(v)
{
    if (std::vector<QoXMLValidatorException>* list = validator ? validator->GetExceptionList() : nullptr)
    {
        saved = std::move(*list);
        // A vector that has been moved from has no guaranteed content, so it is emptied explicitly
        // before new records arrive.
        list->clear();
    }
}

void SetAside::Restore()
{
    std::vector<QoXMLValidatorException>* list = validator ? validator->GetExceptionList() : nullptr;
    if (!list)
        return;
    // The earlier records come first, then those of the failed attempts; the failure follows.
    std::vector<QoXMLValidatorException> attempts = std::move(*list);
    *list = std::move(saved);
    saved.clear();
    for (const QoXMLValidatorException& record : attempts)
        validator->KeepException(record, true);
}

// Gives the reduced list as a plain vector. The list is null for a group that reduces to nothing
// and for a term that is no group; both come out as an empty vector.
std::vector<QoSymbol> ReducedMembers(const QoSymbol& particle)
{
    std::vector<QoSymbol> out;
    const QoSymbol list = QoXMLVal_ModelGroupImpl::GetReducedParticles(QoXMLVal_Particle(particle).GetTerm());
    if (list.GetPointer() && list.IsKindOf(QoSymbolVectorImpl::GetClassRecord()))
    {
        const auto* members = static_cast<const QoSymbolVectorImpl*>(list.GetPointer());
        out.assign(members->begin(), members->end());
    }
    return out;
}

// A null m stands for a base member that no derived member was mapped to: that is allowed only if
// b may occur zero times by its range. Otherwise the pair is checked with the range test on.
bool MemberRestricts(const QoSymbol& m, const QoSymbol& b)
{
    if (!m.GetPointer())
        return QoXMLVal_ParticleImpl::IsEmptiableByRange(b);
    return QoXMLVal_ParticleImpl::IsValidRestriction(m, b, true);
}

// Compares by text, with a null string equal to an empty one, so that an absent namespace matches
// an empty namespace.
bool SameName(const QoSymbol& a, const QoSymbol& b)
{
    const std::u16string_view left = a.c_str() ? a.c_str() : u"";
    const std::u16string_view right = b.c_str() ? b.c_str() : u"";
    return left == right;
}
} // namespace qoparticle_restriction

using namespace qoparticle_restriction;

namespace
{
// Makes a handle from a bare component pointer, which records, cache entries and groups need. The
// const is cast away only because HoldSymbol is given a non-const pointer.
QoSymbol Hold(const QoXMLVal_SchemaComponentImpl* component)
{
    return HoldSymbol(const_cast<QoXMLVal_SchemaComponentImpl*>(component));
}

// Answers null whenever a group must not be cached; lookup and store both go through here, so they
// always agree on which groups take part.
QoXMLVal_SchemaImpl* CacheOf(const QoXMLVal_ModelGroupImpl* group)
{
    // Groups made for a check have no parent: they are reduced afresh each time.
    if (!group || !group->parent)
        return nullptr;
    QoXMLVal_SchemaComponentImpl* schema = group->GetSchema();
    // GetSchema returns a general component; the class is compared first because the static_cast
    // below checks nothing itself.
    if (!schema || schema->GetClass() != QoXMLVal_SchemaImpl::GetSchemaClass())
        return nullptr;
    return static_cast<QoXMLVal_SchemaImpl*>(schema);
}

// The cache keeps the group with its list, so that the key's address stays the group's while the
// entry lives; the schema drops the entries when it lets its components go.
bool LookUpReduced(const QoXMLVal_ModelGroupImpl* group, QoSymbol& list)
{
    QoXMLVal_SchemaImpl* schema = CacheOf(group);
    QoSymbol entry;
    // An entry with a null list still counts as found: it means the group was reduced before and
    // nothing was left. The first half of the pair is compared with the group as well as the key.
    if (!schema || !schema->FindCached(group, entry) || entry.GetPairFirst().GetPointer() != group)
        return false;
    list = entry.GetPairSecond();
    return true;
}

void StoreReduced(const QoXMLVal_ModelGroupImpl* group, const QoSymbol& list)
{
    if (QoXMLVal_SchemaImpl* schema = CacheOf(group))
        schema->componentCache[group] = QoSymbol::MakePair(Hold(group), list);
}

// The empty list is represented by the null symbol rather than by an empty vector, and ListSize
// and AppendAll read it that way.
QoSymbol MakeList(const std::vector<QoSymbol>& members)
{
    if (members.empty())
        return QoSymbol();
    auto* vector = new QoSymbolVectorImpl();
    vector->reserve(members.size());
    for (const QoSymbol& m : members)
        vector->push_back(m);
    QoSymbol out;
    out._SetImpl(vector);
    return out;
}

size_t ListSize(const QoSymbol& list)
{
    return list.GetPointer() ? static_cast<size_t>(list.GetCount()) : 0;
}

void AppendAll(std::vector<QoSymbol>& out, const QoSymbol& list)
{
    if (list.GetPointer() && list.IsKindOf(QoSymbolVectorImpl::GetClassRecord()))
        for (const QoSymbol& m : *static_cast<const QoSymbolVectorImpl*>(list.GetPointer()))
            if (m.GetPointer())
                out.push_back(m);
}

// Offers the particle P to the reduced list of a group of compositor c. inner is the reduced list
// of P's group term, or null when it is not known (a group that contains itself): P then stays.
void AppendReduced(std::vector<QoSymbol>& out, const QoSymbol& P, uint32_t c, const QoSymbol* inner)
{
    // Anything that is not a particle is left out of the reduced list.
    const QoXMLVal_ParticleImpl* p = AsParticle(P);
    if (!p)
        return;
    if (!p->term.GetPointer() || AsModelGroup(p->term))
    {
        const QoXMLVal_ModelGroupImpl* g = AsModelGroup(p->term);
        if (!g || !inner)
        {
            out.push_back(P);
            return;
        }
        // Counts the members left after reduction, not those written in the schema: a sequence
        // holding only an empty sequence has n = 0 here.
        const size_t n = ListSize(*inner);
        // Only a 1..1 group can give way to its members without losing an occurrence range. For
        // choice and sequence this is a condition of dissolving; the "all" case does not consult
        // it.
        const bool once = p->minOccurs == 1 && p->maxOccurs == 1;
        switch (g->compositor)
        {
        // An empty "all" vanishes, one with a single member gives its place to that member, and a
        // larger one stays whole.
        case CompositorAll:
            if (n == 1)
                AppendAll(out, *inner);
            else if (n > 1)
                out.push_back(P);
            return;
        case CompositorChoice:
            // An empty choice can match nothing, so it may be dropped only where it is optional. A
            // required one inside a sequence stays, because it makes the sequence unsatisfiable;
            // inside a choice it merely adds no alternative, and the branch below appends nothing
            // for it.
            if (p->minOccurs == 0 && n == 0)
                return;
            if (once && (n == 1 || c == CompositorChoice))
                AppendAll(out, *inner);
            else
                out.push_back(P);
            return;
        case CompositorSequence:
            if (n == 0)
                return;
            // For example, the sequence (a, (b, c)) with an inner 1..1 sequence becomes a, b, c.
            // If the inner range is 0..1, the inner particle stays as one member, since b and c
            // may only be absent together. A single-member 1..1 sequence dissolves in a group of
            // any compositor.
            if (once && (n == 1 || c == CompositorSequence))
                AppendAll(out, *inner);
            else
                out.push_back(P);
            return;
        default:
            out.push_back(P);
            return;
        }
    }
    // The parent test keeps particles made for a check, such as the members of an already expanded
    // choice, from being expanded again.
    if (AsElementDeclaration(p->term) && p->parent)
    {
        const QoSymbol expanded = QoXMLVal_ParticleImpl::ExpandSubstitutionGroup(P);
        if (!expanded.GetPointer())
            out.push_back(P);
        else if (c == CompositorChoice)
        {
            // The members of the new choice have no parent: nothing in them reduces further.
            if (const QoXMLVal_ModelGroupImpl* choice = AsModelGroup(QoXMLVal_Particle(expanded).GetTerm()))
                for (const QoSymbol& m : choice->particles)
                    out.push_back(m);
        }
        else
            out.push_back(expanded);
        return;
    }
    out.push_back(P);
}

const QoSymbol& XSDNamespace()
{
    static const QoSymbol ns(XMLSchemaNamespace);
    return ns;
}

// Writes an occurrence for a record. The flag tells whether the all-bits word is a maximum:
// 4294967295 is written as "unbounded" with it and as digits without it. The digits are ASCII, so
// each char widens to one char16_t unchanged.
QoSymbol DecimalText(uint32_t value, bool unboundedWord)
{
    if (unboundedWord && value == OCCURS_UNBOUNDED)
        return QoSymbol(u"unbounded");
    const std::string digits = std::to_string(value);
    return QoSymbol(std::u16string(digits.begin(), digits.end()));
}

// The simple type that a fixed value of an element of the type is read as; null when none.
QoXMLVal_SimpleTypeDefinitionImpl* ValueTypeOf(const QoSymbol& type)
{
    if (QoXMLVal_SimpleTypeDefinitionImpl* simple = AsSimpleType(type))
        return simple;
    const QoXMLVal_ComplexTypeDefinitionImpl* complex = AsComplexType(type);
    return complex ? AsSimpleType(complex->contentType) : nullptr;
}

// One definition, or two of one category whose selectors are equal and whose fields all appear
// among the other's.
bool SameIdentityConstraint(const QoSymbol& a, const QoSymbol& b)
{
    if (a.GetPointer() == b.GetPointer())
        return true;
    const QoXMLVal_IdentityConstraintDefinitionImpl* d = AsIdentityConstraint(a);
    return d && d->IsSame(b);
}

// A null symbol, or one that is not a set, is treated as an empty set, so a declaration without
// identity constraints needs no case of its own.
template <class Visit> void ForEachInSet(const QoSymbol& set, Visit&& visit)
{
    if (set.GetPointer() && set.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        for (const QoSymbol& m : *static_cast<const QoSymbolSetImpl*>(set.GetPointer()))
            visit(m);
}
} // namespace

// ---- reduced lists ----

QoSymbol QoXMLVal_ModelGroupImpl::GetReducedParticles(const QoSymbol& group)
{
    const QoXMLVal_ModelGroupImpl* top = AsModelGroup(group);
    if (!top)
        return QoSymbol();
    QoSymbol result;
    if (LookUpReduced(top, result))
        return result;
    // Groups within groups are reduced from the innermost out on a stack of their own, so that deep
    // nesting and long chains of group references cost no depth of calls.
    struct Frame
    {
        const QoXMLVal_ModelGroupImpl* group;
        size_t next;
        std::vector<QoSymbol> out;
    };
    // Lists finished in this walk. Groups without a parent are not kept by the schema, so without
    // this map the walk would reduce them again on each visit and never get past the member
    // holding them.
    std::unordered_map<const void*, QoSymbol> done;
    // Groups that have a frame on the stack. Finding an inner group here, with no list for it yet,
    // is how a cycle is recognised.
    QoPointerSet open{top};
    std::vector<Frame> stack;
    stack.push_back({top, 0, {}});
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (frame.next == frame.group->particles.size())
        {
            // All members have been offered. The list must be stored before pop_back, because
            // frame refers to the top of the stack and dies with it.
            QoSymbol list = MakeList(frame.out);
            StoreReduced(frame.group, list);
            open.erase(frame.group);
            done[frame.group] = list;
            // Only the bottom frame belongs to the group that was asked for; the lists of the
            // others serve their outer groups.
            if (stack.size() == 1)
                result = list;
            stack.pop_back();
            continue;
        }
        const QoSymbol& P = frame.group->particles[frame.next];
        const QoXMLVal_ParticleImpl* p = AsParticle(P);
        const QoXMLVal_ModelGroupImpl* inner = p ? AsModelGroup(p->term) : nullptr;
        // Keeps two cases apart: an engaged optional holding a null symbol is a group that reduced
        // to nothing, while a disengaged one means the list is not known.
        std::optional<QoSymbol> innerList;
        if (inner)
        {
            QoSymbol known;
            if (const auto at = done.find(inner); at != done.end())
                innerList = at->second;
            else if (LookUpReduced(inner, known))
                innerList = known;
            else if (!open.count(inner))
            {
                open.insert(inner);
                stack.push_back({inner, 0, {}});
                // next has not been advanced, so this same member comes up again and then finds
                // its list in done.
                continue; // frame is stale now; the member is offered when the inner group is done
            }
        }
        // For a sequence (a, (b, (c, d))) of 1..1 groups, the innermost list c, d is finished
        // first, then b, c, d, and the top group ends with a, b, c, d.
        AppendReduced(frame.out, P, frame.group->compositor, innerList ? &*innerList : nullptr);
        ++frame.next;
    }
    return result;
}

// Builds a particle with the original's range around a new choice that holds one 1..1 particle for
// each member of the substitution group. Null means that there is nothing to expand: no parent, a
// term that is no element declaration, or a group with no member besides the declaration itself.
// The original particle is left unchanged.
QoSymbol QoXMLVal_ParticleImpl::ExpandSubstitutionGroup(const QoSymbol& particle)
{
    const QoXMLVal_ParticleImpl* p = AsParticle(particle);
    if (!p || !p->parent)
        return QoSymbol();
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term);
    if (!d)
        return QoSymbol();
    const QoSymbol members = d->GetSubstitutionGroup(true);
    if (!members.GetPointer() || !members.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        return QoSymbol();
    const auto* set = static_cast<const QoSymbolSetImpl*>(members.GetPointer());
    if (set->empty() || (set->size() == 1 && set->begin()->GetPointer() == d))
        return QoSymbol();
    // The set keeps no order of its own. The members go by expanded name, so that the choices of two
    // heads list their common members in the same order and the order-preserving walks can map one
    // onto the other.
    // Namespace first, then local name, as text; the namespaces of a group's members are mostly one
    // text, so the same text met twice is not compared.
    struct Named
    {
        std::u16string_view ns;
        std::u16string_view local;
        const QoSymbol* member;
    };
    // These views do not own their text, and Named also points into the set; members holds the set
    // for the whole method.
    const auto text = [](const QoSymbol& t)
    { return t.GetPointer() && t.c_str() ? std::u16string_view(t.c_str()) : std::u16string_view(); };
    std::vector<Named> ordered;
    ordered.reserve(set->size());
    for (const QoSymbol& m : *set)
    {
        const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(m);
        ordered.push_back({e ? text(e->GetTargetNamespace()) : std::u16string_view(),
                           e ? text(e->name) : std::u16string_view(), &m});
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Named& x, const Named& y)
                     {
                         // Equal address and length prove equal text, so the comparison is
                         // skipped. Different addresses prove nothing: the texts are then
                         // compared, and a result of 0 still falls through to the local name.
                         if (x.ns.data() != y.ns.data() || x.ns.size() != y.ns.size())
                             if (const int c = x.ns.compare(y.ns); c != 0)
                                 return c < 0;
                         return x.local < y.local;
                     });
    const QoSymbol choice = QoXMLVal_ModelGroupImpl::Create(CompositorChoice, p->validator);
    QoXMLVal_ModelGroupImpl* g = AsModelGroup(choice);
    for (const Named& named : ordered)
    {
        const QoSymbol& m = *named.member;
        QoSymbol member = Create(m, 1, 1);
        // Create gives a particle its term's validator. It is replaced by the original particle's,
        // so that causes found while checking the expansion go to the same list as the others.
        AsParticle(member)->validator = p->validator;
        g->AppendParticle(member);
    }
    QoSymbol expanded = Create(choice, p->minOccurs, p->maxOccurs);
    AsParticle(expanded)->validator = p->validator;
    // Nothing has failed here: the record notes that the comparison went on with an expanded
    // choice, and carries the member set.
    Record(particle, QoSymbol(), k_Schema_cos_particle_restrict, u"2.1", __LINE__,
           QoXMLValidatorExceptionValue::Make(members, QoSymbol()));
    return expanded;
}

// ---- ranges and dispatch ----

bool QoXMLVal_ParticleImpl::CheckRangeOK(const QoSymbol& particle, uint32_t derivedMin, uint32_t derivedMax,
                                         uint32_t baseMin, uint32_t baseMax)
{
    const QoXMLVal_ParticleImpl* p = AsParticle(particle);
    QoXMLData* at = p ? p->node : nullptr;
    if (derivedMin < baseMin)
    {
        Record(
            particle, QoSymbol(), k_Schema_range_ok, u"1", __LINE__,
            QoXMLValidatorExceptionValue::Make(DecimalText(derivedMin, false), DecimalText(baseMin, false)),
            at);
        return false;
    }
    // An unbounded base has no upper limit to test. An unbounded derived maximum is the largest
    // word, so the plain unsigned comparison rejects it against any finite base.
    if (baseMax != OCCURS_UNBOUNDED && derivedMax > baseMax)
    {
        Record(particle, QoSymbol(), k_Schema_range_ok, u"2.2", __LINE__,
               QoXMLValidatorExceptionValue::Make(DecimalText(derivedMax, true), DecimalText(baseMax, false)),
               at);
        return false;
    }
    return true;
}

// Chooses the check by the derived term first and the base term second. A derived handle that is
// no particle, or has no term, fails without a record. The range flag is passed on except to the
// cases that wrap an element in a group.
bool QoXMLVal_ParticleImpl::IsValidRestriction(const QoSymbol& derived, const QoSymbol& base, bool rangeFlag)
{
    if (!derived.GetPointer())
        return IsEmptiableByRange(base);
    QoXMLVal_ParticleImpl* r = AsParticle(derived);
    if (!r || !r->term.GetPointer())
        return false;
    // A particle restricts itself; this also spares walking two identical subtrees.
    if (derived.GetPointer() == base.GetPointer())
        return true;
    // Each level of nested groups is one level of calls: the validator's limit bounds them.
    std::optional<QoXMLValidatorImpl::DepthGuard> guard;
    // The guard lives in an optional because a particle may have no validator; once engaged, it
    // counts this level until the method returns.
    if (r->validator)
        guard.emplace(*r->validator);
    const QoSymbol& baseTerm = QoXMLVal_Particle(base).GetTerm();
    if (AsElementDeclaration(r->term))
    {
        // A base without a term also goes this way: CheckNameAndTypeOK finds no base declaration
        // and records clause 1, so the failure has a cause.
        if (!baseTerm.GetPointer() || AsElementDeclaration(baseTerm))
            return r->CheckNameAndTypeOK(base, rangeFlag);
        if (AsWildcard(baseTerm))
            return r->CheckNSCompat(base, rangeFlag);
        if (AsModelGroup(baseTerm))
            return r->CheckRecurseAsIfGroup(base);
        return false;
    }
    if (AsWildcard(r->term))
        return AsWildcard(baseTerm) && r->CheckNSSubset(base, rangeFlag);
    if (AsModelGroup(r->term))
        return r->CheckRestrictionOfGroup(base, rangeFlag);
    return false;
}

// An absent base can be extended by anything, even by nothing; a present base needs a derived
// particle. Accepted are a 1..1 sequence whose first member is the base particle itself, and a
// particle with the same range and an equal term.
bool QoXMLVal_ParticleImpl::IsValidExtension(const QoSymbol& derived, const QoSymbol& base)
{
    if (!base.GetPointer())
        return true;
    const QoXMLVal_ParticleImpl* e = AsParticle(derived);
    if (!e)
        return false;
    const QoXMLVal_ParticleImpl* b = AsParticle(base);
    // The sequence an extension makes of the base's particle and its own is tried first: it is the
    // usual form, and comparing the groups would walk down the whole chain of bases at every link.
    bool sequenceOfBase = false;
    if (e->minOccurs == 1 && e->maxOccurs == 1)
        if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(e->term);
            g && g->compositor == CompositorSequence)
        {
            if (!g->particles.empty() && g->particles.front().GetPointer() == base.GetPointer())
                return true;
            sequenceOfBase = true;
        }
    // Pointers are compared before the terms themselves, since comparing two groups by content can
    // walk through everything they contain.
    if (b && e->minOccurs == b->minOccurs && e->maxOccurs == b->maxOccurs &&
        (e->term.GetPointer() == b->term.GetPointer() ||
         (e->term.GetPointer() && b->term.GetPointer() && e->term == b->term)))
        return true;
    if (sequenceOfBase)
        return false;
    Record(derived, base, k_Schema_cos_particle_extend, nullptr, __LINE__);
    return false;
}

// ---- a derived element ----

bool QoXMLVal_ParticleImpl::CheckNameAndTypeOK(const QoSymbol& base, bool rangeFlag)
{
    const QoSymbol self = Hold(this);
    const QoXMLVal_ElementDeclarationImpl* dR = AsElementDeclaration(term);
    const QoXMLVal_ElementDeclarationImpl* dB = AsElementDeclaration(QoXMLVal_Particle(base).GetTerm());
    auto fail = [&](const char16_t* clause, int line)
    {
        Record(self, base, k_Schema_rcase_NameAndTypeOK, clause, line);
        return false;
    };
    if (!dR || !dB || !SameName(dR->name, dB->name) ||
        !SameName(dR->GetTargetNamespace(), dB->GetTargetNamespace()))
        return fail(u"1", __LINE__);
    const QoXMLVal_Particle b(base);
    if (rangeFlag && !CheckRangeOK(self, minOccurs, maxOccurs, b.GetMinOccurs(), b.GetMaxOccurs()))
        return fail(u"2", __LINE__);
    // Two global declarations of one expanded name are taken as the same declaration, so their
    // properties are not compared. The range has been tested by now, because it belongs to the
    // particles and may still differ.
    if (dR->IsGlobal() && dB->IsGlobal())
        return true;
    // The derived element may give up nillable but not add it, as that would admit content the
    // base refuses.
    if (dR->nillable && !dB->nillable)
        return fail(u"3.2.1", __LINE__);
    // A fixed value stays fixed with the same value, compared as a value of the base's type.
    if (IsFixedConstraint(dB->valueConstraint) &&
        (!IsFixedConstraint(dR->valueConstraint) ||
         !SameValueOfType(ValueTypeOf(dB->typeDefinition), ValueConstraintValue(dR->valueConstraint),
                          ValueConstraintValue(dB->valueConstraint))))
        return fail(u"3.2.2", __LINE__);
    // Each identity constraint of the derived declaration must have its like in the base.
    // Constraints found only in the base are not looked for.
    bool constraintsKept = true;
    ForEachInSet(dR->identityConstraints,
                 [&](const QoSymbol& own)
                 {
                     bool found = false;
                     ForEachInSet(dB->identityConstraints, [&](const QoSymbol& other)
                                  { found = found || SameIdentityConstraint(own, other); });
                     constraintsKept = constraintsKept && found;
                 });
    if (!constraintsKept)
        return fail(u"3.2.3", __LINE__);
    // Every substitution the base disallows must be disallowed by the derived declaration too; it
    // may disallow more. With base bits 18, a derived 22 passes (22 & 18 = 18), while 16 fails (16
    // & 18 = 16).
    if ((dR->disallowedSubstitutions & dB->disallowedSubstitutions) != dB->disallowedSubstitutions)
        return fail(u"3.2.4", __LINE__);
    constexpr uint32_t excluded = 2 | 4 | 16; // list, union, extension
    // The derived type must come from the base type without any of the excluded methods, which
    // leaves restriction as the way to derive it.
    if (!TypeIsValidlyDerivedFrom(dR->typeDefinition, dB->typeDefinition, excluded))
        return fail(u"3.2.5", __LINE__);
    return true;
}

// An element may stand where the base has a wildcard if the wildcard admits the element's
// namespace and the range fits. The wildcard's processContents plays no part here.
bool QoXMLVal_ParticleImpl::CheckNSCompat(const QoSymbol& base, bool rangeFlag)
{
    const QoSymbol self = Hold(this);
    const QoXMLVal_ElementDeclarationImpl* dR = AsElementDeclaration(term);
    const QoXMLVal_WildcardImpl* w = AsWildcard(QoXMLVal_Particle(base).GetTerm());
    if (!dR || !w || !w->AllowsNamespace(dR->GetTargetNamespace()))
    {
        Record(self, base, k_Schema_rcase_NSCompat, u"1", __LINE__);
        return false;
    }
    const QoXMLVal_Particle b(base);
    if (rangeFlag && !CheckRangeOK(self, minOccurs, maxOccurs, b.GetMinOccurs(), b.GetMaxOccurs()))
    {
        Record(self, base, k_Schema_rcase_NSCompat, u"2", __LINE__);
        return false;
    }
    return true;
}

// Treats the element as the only member of a 1..1 group with the base's compositor, then compares
// group with group. An element a against the choice (a | b) becomes the choice (a) against (a |
// b). A range failure found on the way is kept next to the record made here.
bool QoXMLVal_ParticleImpl::CheckRecurseAsIfGroup(const QoSymbol& base)
{
    const QoSymbol self = Hold(this);
    const uint32_t k = QoXMLVal_ModelGroup(QoXMLVal_Particle(base).GetTerm()).GetCompositor();
    if (k == CompositorAll || k == CompositorChoice || k == CompositorSequence)
    {
        const QoSymbol group = QoXMLVal_ModelGroupImpl::Create(k, validator);
        AsModelGroup(group)->AppendParticle(self);
        QoSymbol wrapper = Create(group, 1, 1);
        AsParticle(wrapper)->validator = validator;
        // The wrapper's 1..1 range is tested against the base group's range; the element's own
        // range stays on the member inside it.
        if (IsValidRestriction(wrapper, base, true))
            return true;
    }
    Record(self, base, k_Schema_rcase_RecurseAsIfGroup, nullptr, __LINE__);
    return false;
}

// ---- a derived wildcard ----

bool QoXMLVal_ParticleImpl::CheckNSSubset(const QoSymbol& base, bool rangeFlag)
{
    const QoSymbol self = Hold(this);
    const QoXMLVal_WildcardImpl* wR = AsWildcard(term);
    const QoXMLVal_WildcardImpl* wB = AsWildcard(QoXMLVal_Particle(base).GetTerm());
    if (!wR || !wB)
        return false;
    const QoXMLVal_Particle b(base);
    if (rangeFlag && !CheckRangeOK(self, minOccurs, maxOccurs, b.GetMinOccurs(), b.GetMaxOccurs()))
    {
        Record(self, base, k_Schema_rcase_NSSubset, u"1", __LINE__);
        return false;
    }
    const auto value = QoXMLValidatorExceptionValue::Make(term, b.GetTerm());
    if (!wR->IsSubsetOf(wB))
    {
        Record(self, base, k_Schema_rcase_NSSubset, u"2", __LINE__, value, node);
        return false;
    }
    // skip < lax < strict, as their codes
    if (wR->processContents < wB->processContents)
    {
        Record(self, base, k_Schema_rcase_NSSubset, u"3", __LINE__, value, node);
        return false;
    }
    return true;
}

// ---- a derived group ----

bool QoXMLVal_ParticleImpl::CheckRestrictionOfGroup(const QoSymbol& base, bool rangeFlag)
{
    const QoSymbol self = Hold(this);
    const QoXMLVal_ParticleImpl* b = AsParticle(base);
    const QoSymbol& baseTerm = b ? b->term : QoSymbol::GetEmpty();
    // The content model of the ur-type admits any restriction.
    if (const QoXMLVal_ModelGroupImpl* g = AsModelGroup(baseTerm))
        if (SameName(g->GetTargetNamespace(), XSDNamespace()) &&
            !SameName(g->GetTargetNamespace(), GetTargetNamespace()))
            if (const QoXMLVal_ComplexTypeDefinitionImpl* owner = AsComplexType(b->GetParent());
                owner && owner->IsAnyType())
                return true;
    if (AsWildcard(baseTerm))
        return CheckNSRecurseCheckCardinality(base, rangeFlag);
    const QoXMLVal_ModelGroupImpl* gR = AsModelGroup(term);
    const QoXMLVal_ModelGroupImpl* gB = AsModelGroup(baseTerm);
    if (gR && gB)
    {
        const uint32_t r = gR->compositor, k = gB->compositor;
        if ((r == CompositorAll && k == CompositorAll) ||
            (r == CompositorSequence && k == CompositorSequence))
            return CheckRecurse(base, rangeFlag);
        if (r == CompositorChoice && k == CompositorChoice)
            return CheckRecurseLax(base, rangeFlag);
        // The members of an "all" may appear in any order, so a derived sequence is matched
        // against them without regard to order.
        if (r == CompositorSequence && k == CompositorAll)
            return CheckRecurseUnordered(base, rangeFlag);
        // CheckMapAndSum takes no range flag, so this case cannot be told to leave out the range
        // test.
        if (r == CompositorSequence && k == CompositorChoice)
            return CheckMapAndSum(base);
    }
    Record(self, base, k_Schema_cos_particle_restrict, u"2", __LINE__);
    return false;
}
