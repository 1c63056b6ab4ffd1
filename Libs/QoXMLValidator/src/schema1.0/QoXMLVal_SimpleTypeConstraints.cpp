// Simple types: the schema constraints, the derivation test and the validation of values.

#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype_regexpImpl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace
{
const char16_t* const constraintsUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_SimpleTypeConstraints";
// Stops a walk up a base chain that loops back on itself after 4194304 steps.
constexpr size_t constraintChainLimit = 1u << 22;

bool SameChars(const char16_t* a, const char16_t* b)
{
    // Null and empty text count as equal.
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

bool IsSpaceChar(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The order of a against b read in the datatype; QoXSIncomparable when either is invalid.
int Order(const QoXSDatatype* datatype, const QoSymbol& a, const QoSymbol& b)
{
    if (!datatype)
        return QoXSIncomparable;
    // Assigning a text changes the datatype object, so the comparison works on clones and leaves
    // the type's own datatype as it was.
    std::unique_ptr<QoXSDatatype> x(datatype->Clone());
    std::unique_ptr<QoXSDatatype> y(datatype->Clone());
    if (!x->AssignLexical(a) || !y->AssignLexical(b))
        return QoXSIncomparable;
    return x->Compare(y.get());
}

// Reads a facet value as a plain decimal number; a missing facet, an empty text, a sign or any
// other non-digit gives -1.
int64_t Count(const QoXMLVal_FacetImpl* f)
{
    const char16_t* p = f ? f->value.c_str() : nullptr;
    if (!p || !*p)
        return -1;
    int64_t n = 0;
    for (; *p; ++p)
    {
        // The size is tested before each further digit, which keeps the product far inside 64
        // bits: 4294967296 is still read, and one more digit after it gives -1.
        if (*p < u'0' || *p > u'9' || n > 0xFFFFFFFFll)
            return -1;
        n = n * 10 + (*p - u'0');
    }
    return n;
}
} // namespace

void QoXMLVal_SimpleTypeDefinitionImpl::KeepCause(int32_t causeKind, const char16_t* clause,
                                                  const QoSymbol& v, int line)
{
    // Without a validator there is nowhere to keep the cause and it is dropped. The value is
    // collapsed for the record only; the value under test is not touched.
    if (validator)
        validator->KeepComponentError(
            causeKind, clause, constraintsUnit, line,
            QoXMLValidatorExceptionValue::Make(NormalizeWhiteSpace(v, WhiteSpaceCollapse), QoSymbol()),
            HoldSymbol(this));
}

// ---- schema constraints ----

void QoXMLVal_SimpleTypeDefinitionImpl::CheckRepresentationConstraints()
{
    if (phaseFlags & PhaseRepresentationTested)
        return;
    // The base chain is tested from its far end, so that no test nests deeper than one step.
    std::vector<QoXMLVal_SimpleTypeDefinitionImpl*> chain;
    // Stops at the first base already tested, since that one has seen to the bases above it.
    for (QoXMLVal_SimpleTypeDefinitionImpl* at = GetBaseType();
         at && !(at->phaseFlags & PhaseRepresentationTested) && chain.size() < constraintChainLimit;
         at = at->GetBaseType())
        chain.push_back(at);
    // Set before any other type is visited, so that item, member or base references leading back
    // here return at once instead of recursing without end.
    phaseFlags |= PhaseRepresentationTested;
    for (size_t i = chain.size(); i-- > 0;)
        chain[i]->CheckRepresentationConstraints();
    if (QoXMLVal_SimpleTypeDefinitionImpl* item = AsSimpleType(itemOrPrimitiveType))
        item->CheckRepresentationConstraints();
    for (QoXMLVal_SimpleTypeDefinitionImpl* member : memberTypes)
        member->CheckRepresentationConstraints();

    // Finds the first child element by local name alone, without comparing its namespace; null for
    // a type that has no node.
    auto childElement = [&](const char16_t* local) -> QoXMLData*
    {
        if (!node)
            return nullptr;
        for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            if (pos->node && pos->node->IsElement() && SameChars(pos->node->GetLocalName(), local))
                return pos->node;
        return nullptr;
    };
    auto raiseOn = [&](int32_t k, const char16_t* clause, QoXMLData* where, int line)
    {
        // The base type is the other component the record names.
        RaiseValidationError(k, constraintsUnit, line, clause,
                             QoXMLValidatorExceptionValue::Make(name, QoSymbol()), validator,
                             where ? where : node, HoldSymbol(this), HoldSymbol(GetBaseType()));
    };
    const bool simpleTypeElement = node && SameChars(node->GetLocalName(), u"simpleType");
    if (derivedByRestriction && simpleTypeElement)
    {
        // Exactly one source of the base is allowed: a base reference without a child type, or a
        // child type without a reference. Neither and both are refused.
        if (baseReference.GetPointer() == nullptr ? childTypes.empty() : !childTypes.empty())
            raiseOn(k_Schema_src_simple_type, u"2", childElement(u"restriction"), __LINE__);
    }
    else if (variety == VarietyList && node && !fromRestrictionElement)
    {
        // The same either-or rule for the item type of a list. Types made by a restriction element
        // are left out, as they take their item type from the base.
        if (typeReferenceAttribute ? !childTypes.empty() : childTypes.empty())
            raiseOn(k_Schema_src_simple_type, u"3", childElement(u"list"), __LINE__);
    }
    // A union derived by restriction is exempt here: it has its members from the base and need not
    // name them.
    if (variety == VarietyUnion && memberTypes.empty() && !derivedByRestriction)
        raiseOn(k_Schema_src_union_memberTypes_or_simpleTypes, u"", childElement(u"union"), __LINE__);
    QoXMLVal_SimpleTypeDefinitionImpl* base = GetBaseType();
    // A restriction keeps the variety of its base and, if atomic, its primitive too. Primitives
    // and types directly below anySimpleType have no such base to agree with.
    if (derivedByRestriction && !IsPrimitive() && base && !base->IsAnySimpleType())
    {
        if (base->GetVariety() != GetVariety())
            raiseOn(k_Schema_st_restrict_facets, u"1", node, __LINE__);
        if (GetVariety() == VarietyAtomic &&
            base->GetPrimitiveTypeDefinition() != GetPrimitiveTypeDefinition())
            raiseOn(k_Schema_st_restrict_facets, u"2", node, __LINE__);
    }
    CheckComponentConstraints();
}

// Tests the finished component rather than its XML form. The order runs from facets and variety to
// the base and then to the facets among themselves; CheckRepresentationConstraints calls this
// last, after the bases, item and members were tested.
void QoXMLVal_SimpleTypeDefinitionImpl::CheckComponentConstraints()
{
    for (QoXMLVal_FacetImpl* f : facetsInEffect)
        if (!applicableFacets.count(f->GetFacetName()))
            RaiseComponentError(k_Schema_cos_applicable_facets, constraintsUnit, __LINE__, nullptr,
                                QoXMLValidatorExceptionValue::Make(QoSymbol(f->GetFacetName()), QoSymbol()),
                                validator, HoldSymbol(f), HoldSymbol(f), HoldSymbol(this));
    if (GetVariety() == VarietyList)
        if (QoXMLVal_SimpleTypeDefinitionImpl* item = GetItemTypeDefinition();
            item && item->GetVariety() != VarietyAtomic && item->GetVariety() != VarietyUnion)
            Raise(k_Schema_cos_list_of_atomic, u"", name, __LINE__);
    // Compares the direct members by name and namespace, so an unnamed union has nothing to
    // compare and is skipped.
    if (GetVariety() == VarietyUnion && name.GetPointer())
        for (QoXMLVal_SimpleTypeDefinitionImpl* m : memberTypes)
            if (m->name == name && m->GetTargetNamespace() == GetTargetNamespace())
                Raise(k_Schema_cos_no_circular_unions, u"", name, __LINE__);
    QoXMLVal_SimpleTypeDefinitionImpl* base = GetBaseType();
    if (base && (base->final & DerivationRestriction) && derivedByRestriction)
        Raise(k_Schema_st_props_correct, u"3", name, __LINE__, QoSymbol(), HoldSymbol(base));
    if (base)
        CheckRestricts(base);
    if (!singleFacets.empty())
        CheckFacetConsistency();
    static const QoSymbol notation(u"NOTATION");
    static const QoSymbol schemaNamespace(XMLSchemaNamespace);
    // An atomic type derives from NOTATION exactly when NOTATION is its primitive: asked so, the test
    // costs nothing however long the base chain is.
    QoXMLVal_SimpleTypeDefinitionImpl* primitive = GetPrimitiveTypeDefinition();
    // NOTATION itself is left out by the comparison with this; only types derived from it must
    // carry an enumeration.
    if (GetVariety() == VarietyAtomic && primitive && primitive != this && primitive->name == notation &&
        primitive->GetTargetNamespace() == schemaNamespace)
    {
        if (!HasEnumerationFacets())
            Raise(k_Schema_enumeration_required_notation, u"", name, __LINE__);
        auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
        for (const QoSymbol& e : enumerations)
        {
            QoXMLVal_FacetImpl* f = AsFacet(e);
            QoSymbol local, ns;
            // The prefix is resolved at the facet's own node, where its namespace declarations are
            // in scope. A name that resolves must also be found among the declared notations.
            const bool bound = QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(f->value, f->node, local, ns);
            if (!bound ||
                !schemaValidator->LookUpQName(GetSchema(), f->node, local, ns, SymbolSpaceNotations, false)
                     .GetPointer())
                RaiseComponentError(k_Schema_enumeration_valid_restriction, constraintsUnit, __LINE__, u"",
                                    QoXMLValidatorExceptionValue::Make(f->value, QoSymbol()), validator, e);
        }
    }
}

// Compares the facets of one type with each other. Most tests start from a facet the type sets
// itself and look up its partner through GetFacet, so a bound set here can clash with one from
// further up the chain.
void QoXMLVal_SimpleTypeDefinitionImpl::CheckFacetConsistency()
{
    auto own = [&](const char16_t* n) { return GetOwnFacet(n); };
    auto effective = [&](const char16_t* n) { return GetFacet(n, false); };
    // The record is about the facet f, compared with the facet other.
    auto fail = [&](int32_t k, const char16_t* clause, QoXMLVal_FacetImpl* f, QoXMLVal_FacetImpl* other, int line)
    {
        RaiseComponentError(k, constraintsUnit, line, clause,
                            QoXMLValidatorExceptionValue::Make(f->value, QoSymbol()), validator,
                            HoldSymbol(f), HoldSymbol(f), HoldSymbol(other));
    };
    // a
    if (QoXMLVal_FacetImpl* fd = own(u"fractionDigits"))
        if (QoXMLVal_FacetImpl* td = effective(u"totalDigits"); td && Count(fd) > Count(td))
            fail(k_Schema_fractionDigits_totalDigits, u"", fd, td, __LINE__);
    QoXMLVal_FacetImpl* length = own(u"length");
    // Setting length together with minLength or maxLength on the same type is refused whatever the
    // values are.
    if (length && own(u"minLength"))
        fail(k_Schema_length_minLength_maxLength, u"1.2", length, own(u"minLength"), __LINE__);
    if (length && own(u"maxLength"))
        fail(k_Schema_length_minLength_maxLength, u"2.2", length, own(u"maxLength"), __LINE__);
    QoXMLVal_FacetImpl* effLength = effective(u"length");
    QoXMLVal_FacetImpl* effMin = effective(u"minLength");
    QoXMLVal_FacetImpl* effMax = effective(u"maxLength");
    // Where the facets come from different steps their values must agree: with length 4, a
    // minLength of 5 or a maxLength of 3 is refused.
    if (effLength && effMin && Count(effMin) > Count(effLength))
        fail(k_Schema_length_minLength_maxLength, u"1.1", effMin, effLength, __LINE__);
    if (effLength && effMax && Count(effMax) < Count(effLength))
        fail(k_Schema_length_minLength_maxLength, u"2.1", effMax, effLength, __LINE__);
    // Both upper bounds on one type are refused even if they would allow the same values; the
    // lower bounds follow the same rule.
    if (own(u"maxInclusive") && own(u"maxExclusive"))
        fail(k_Schema_maxInclusive_maxExclusive, u"", own(u"maxInclusive"), own(u"maxExclusive"), __LINE__);
    if (own(u"minInclusive") && own(u"minExclusive"))
        fail(k_Schema_minInclusive_minExclusive, u"", own(u"minInclusive"), own(u"minExclusive"), __LINE__);
    QoXSDatatype* d = GetDatatype();
    struct Pair
    {
        const char16_t* minName;
        const char16_t* maxName;
        // A mask of the order results that break the pair. Incomparable is in every mask, so a
        // bound that cannot be read in the datatype fails too.
        int breaking;
        int32_t kind;
    };
    const Pair pairs[] = {
        {u"minExclusive", u"maxExclusive", QoXSGreater | QoXSIncomparable,
         k_Schema_minExclusive_less_than_equal_to_maxExclusive},
        {u"minExclusive", u"maxInclusive", QoXSGreater | QoXSEqual | QoXSIncomparable,
         k_Schema_minExclusive_less_than_maxInclusive},
        {u"minInclusive", u"maxInclusive", QoXSGreater | QoXSIncomparable,
         k_Schema_minInclusive_less_than_equal_to_maxInclusive},
        {u"minInclusive", u"maxExclusive", QoXSGreater | QoXSEqual | QoXSIncomparable,
         k_Schema_minInclusive_less_than_maxExclusive},
    };
    for (const Pair& p : pairs)
        if (QoXMLVal_FacetImpl* lo = own(p.minName))
            if (QoXMLVal_FacetImpl* hi = effective(p.maxName))
                if (Order(d, lo->value, hi->value) & p.breaking)
                    fail(p.kind, u"", lo, hi, __LINE__);
    if (effMin && effMax && Count(effMin) > Count(effMax))
        fail(k_Schema_minLength_less_than_equal_to_maxLength, u"", effMin, effMax, __LINE__);
}

// Applies the derivation rules for the type's variety and reports each breach through Raise. The
// only return value is true, so a caller learns of a failure from the raised records and not from
// the result.
bool QoXMLVal_SimpleTypeDefinitionImpl::CheckRestricts(QoXMLVal_SimpleTypeDefinitionImpl* b)
{
    // The record names the base it was checked against as its second component; a final that forbids
    // the derivation is named by the type that carries it.
    auto fail = [&](const char16_t* clause, int line, QoXMLVal_SimpleTypeDefinitionImpl* carrier = nullptr)
    {
        Raise(k_Schema_cos_st_restricts, clause, carrier ? HoldSymbol(carrier) : name, line, QoSymbol(),
              b ? HoldSymbol(b) : QoSymbol());
    };
    if (!b)
        fail(u"1.1", __LINE__);
    QoXMLVal_SimpleTypeDefinitionImpl* s = GetBaseType();
    // If the given type is further up than the direct base, the direct base is first checked
    // against it, and so on step by step.
    if (b != s && s)
        s->CheckRestricts(b);
    auto isAtomicOrAtomicUnion = [](QoXMLVal_SimpleTypeDefinitionImpl* t)
    {
        if (!t)
            return false;
        if (t->GetVariety() == VarietyAtomic)
            return true;
        if (t->GetVariety() != VarietyUnion)
            return false;
        // Looks at direct members only: a union that contains another union does not count as
        // atomic, a union without members does.
        for (QoXMLVal_SimpleTypeDefinitionImpl* m : t->memberTypes)
            if (m->GetVariety() != VarietyAtomic)
                return false;
        return true;
    };
    switch (GetVariety())
    {
    case VarietyAtomic:
        // Only a primitive may stand without an atomic base.
        if (!IsPrimitive() && (!s || s->GetVariety() != VarietyAtomic))
            fail(u"1.1", __LINE__);
        if (s && (s->final & DerivationRestriction))
            fail(u"1.2", __LINE__);
        for (const QoSymbol& fs : singleFacets)
        {
            QoXMLVal_FacetImpl* f = AsFacet(fs);
            if (!applicableFacets.count(f->GetFacetName()))
                fail(u"1.3.1", __LINE__);
            QoXMLVal_FacetImpl* inherited = GetFacet(f->GetFacetName(), true);
            if (inherited)
                f->IsValidRestrictionOf(inherited);
            else if (f->kind & (FacetMaxInclusive | FacetMaxExclusive | FacetMinExclusive |
                                FacetMinInclusive | FacetTotalDigits | FacetFractionDigits))
                f->IsValidRestrictionOf(f);
        }
        // An enumeration value has no single inherited counterpart, hence the null argument.
        for (const QoSymbol& e : enumerations)
            AsFacet(e)->IsValidRestrictionOf(nullptr);
        break;
    case VarietyList:
    {
        QoXMLVal_SimpleTypeDefinitionImpl* item = GetItemTypeDefinition();
        if (!isAtomicOrAtomicUnion(item))
            fail(u"2.1", __LINE__);
        // Bounds and digit counts have no meaning for a list as a whole, so only length, pattern,
        // enumeration and whiteSpace facets may be in effect.
        for (QoXMLVal_FacetImpl* f : facetsInEffect)
            if (!(f->kind & (FacetLength | FacetMinLength | FacetMaxLength | FacetPattern | FacetEnumeration |
                             FacetWhiteSpace)))
                fail(u"2.3.2.4", __LINE__);
        // Two cases: a list made directly from an item type, and the restriction of an existing
        // list.
        if (!s || s->IsAnySimpleType())
        {
            if (item && (item->final & DerivationList))
                fail(u"2.3.1.1", __LINE__, item);
            // The size test comes first and guards the access to element 0.
            const bool onlyWhiteSpace =
                singleFacets.size() == 1 && AsFacet(singleFacets[0])->kind == FacetWhiteSpace;
            // A lone whiteSpace facet is accepted on a newly made list; a length next to it, an
            // enumeration or a pattern is refused.
            if (!singleFacets.empty() && (!onlyWhiteSpace || !enumerations.empty() || !patterns.empty()))
                fail(u"2.3.1.2", __LINE__);
        }
        else
        {
            if (s->GetVariety() != VarietyList)
                fail(u"2.3.2.1", __LINE__);
            if (s->final & DerivationRestriction)
                fail(u"2.3.2.2", __LINE__);
            // Restricting a list may narrow its item type too, but only to a type derived from the
            // base's item type.
            if (item && s->GetItemTypeDefinition() &&
                !item->IsValidlyDerivedFrom(s->GetItemTypeDefinition(), 0, false))
                fail(u"2.3.2.3", __LINE__);
            for (const QoSymbol& fs : singleFacets)
                if (QoXMLVal_FacetImpl* inherited = GetFacet(AsFacet(fs)->GetFacetName(), true))
                    AsFacet(fs)->IsValidRestrictionOf(inherited);
            for (const QoSymbol& e : enumerations)
                AsFacet(e)->IsValidRestrictionOf(nullptr);
        }
        break;
    }
    case VarietyUnion:
        // Members that are unions themselves are refused, so by this point the member list has to
        // be flat.
        for (QoXMLVal_SimpleTypeDefinitionImpl* m : memberTypes)
            if (m->GetVariety() != VarietyAtomic && m->GetVariety() != VarietyList)
                fail(u"3.1", __LINE__);
        // Only pattern and enumeration apply to a union, because its members may differ in every
        // other respect.
        for (QoXMLVal_FacetImpl* f : facetsInEffect)
            if (!(f->kind & (FacetPattern | FacetEnumeration)))
                fail(u"3.3.2.4", __LINE__);
        if (!s || s->IsAnySimpleType())
        {
            for (QoXMLVal_SimpleTypeDefinitionImpl* m : memberTypes)
                if (m->final & DerivationUnion)
                    fail(u"3.3.1.1", __LINE__, m);
            if (!facetsInEffect.empty())
                fail(u"3.3.1.2", __LINE__);
        }
        else
        {
            if (s->GetVariety() != VarietyUnion)
                fail(u"3.3.2.1", __LINE__);
            if (s->final & DerivationRestriction)
                fail(u"3.3.2.2", __LINE__);
            const auto& theirs = s->memberTypes;
            // Members are compared by index, each with the one at the same place in the base. A
            // base with members A and B against a type with only A fails at index 1; members
            // beyond the base's count are not looked at.
            for (size_t i = 0; i < theirs.size(); ++i)
                if (i >= memberTypes.size() || !memberTypes[i]->IsValidlyDerivedFrom(theirs[i], 0, false))
                    fail(u"3.3.2.3", __LINE__);
            for (const QoSymbol& e : enumerations)
                AsFacet(e)->IsValidRestrictionOf(nullptr);
        }
        break;
    default:
        break;
    }
    for (const QoSymbol& fs : singleFacets)
    {
        QoXMLVal_FacetImpl* f = AsFacet(fs);
        // A fixed facet may be repeated but not changed. The texts are compared, not the values,
        // so 05 does not repeat a fixed 5.
        if (QoXMLVal_FacetImpl* inherited = GetFacet(f->GetFacetName(), true);
            inherited && inherited->fixed && !SameChars(inherited->value.c_str(), f->value.c_str()))
            fail(u"fixed_facet_value", __LINE__);
    }
    return true;
}

// Climbs from this type towards b and answers true as soon as one step reaches it. A record is
// raised only if raise is set and, apart from the step limit, only for a failure at the first
// step; failures further up just return false.
bool QoXMLVal_SimpleTypeDefinitionImpl::IsValidlyDerivedFrom(QoXMLVal_SimpleTypeDefinitionImpl* b,
                                                             uint32_t blocked, bool raise)
{
    // The record names the type the derivation was tested against, or for a final that forbids it
    // the base that carries the final.
    auto no = [&](const char16_t* clause, int line, QoXMLVal_SimpleTypeDefinitionImpl* other)
    {
        if (raise)
            Raise(k_Schema_cos_st_derived_ok, clause, name, line, QoSymbol(),
                  other ? HoldSymbol(other) : QoSymbol());
        return false;
    };
    // The walk up the base chain is a loop: a long chain costs no stack.
    QoXMLVal_SimpleTypeDefinitionImpl* d = this;
    for (size_t steps = 0; d && steps < constraintChainLimit; ++steps)
    {
        if (!b)
            return false;
        // The top of the hierarchy derives from nothing but itself.
        if (d->IsAnySimpleType())
            return d == b;
        if (d == b)
            return true;
        QoXMLVal_SimpleTypeDefinitionImpl* base = d->GetBaseType();
        // Each step by restriction is tested against the caller's blocked set joined with the
        // final of that step's base, so one forbidding base anywhere on the way breaks the
        // derivation.
        if ((blocked | (base ? base->final : 0)) & DerivationRestriction && d->derivedByRestriction)
            return d == this ? no(u"2.1", __LINE__, base) : false;
        if (base == b)
            return true;
        // Lists and unions count as derived straight from anySimpleType, without climbing through
        // their bases.
        if ((d->GetVariety() == VarietyList || d->GetVariety() == VarietyUnion) && b->IsAnySimpleType())
            return true;
        if (b->GetVariety() == VarietyUnion)
            for (QoXMLVal_SimpleTypeDefinitionImpl* m : b->memberTypes)
                if (d->IsDerivedFrom(m->name, m->GetTargetNamespace()) &&
                    d->IsValidlyDerivedFrom(m, blocked, false))
                    return true;
        if (!base)
            return d == this ? no(u"2.2.4", __LINE__, b) : false;
        d = base;
    }
    // Reached only when the step limit ends the loop, as the other ways out return inside it.
    return no(u"2.2", __LINE__, b);
}

// ---- validation ----

bool QoXMLVal_SimpleTypeDefinitionImpl::ValidatePatterns(const QoSymbol& value, bool normalize)
{
    if (IsAnySimpleType())
        return true;
    const QoSymbol v = NormalizeValue(value, normalize);
    // Patterns of one step are alternatives; the steps are conjunctive.
    QoXMLVal_SimpleTypeDefinitionImpl* at = this;
    for (size_t steps = 0; at && !at->IsAnySimpleType() && steps < constraintChainLimit;
         ++steps, at = at->GetBaseType())
    {
        if (at->patterns.empty())
            continue;
        // Patterns may be left uncompiled until a value is first tested against this step.
        if (at->patternsDeferred)
            at->CompilePatterns();
        bool matched = false;
        for (size_t i = 0; i < at->compiledPatterns.size(); ++i)
        {
            QoXMLRegexDFA* dfa = GetCompiledRegexp(at->compiledPatterns[i]);
            const char16_t* errorPos = nullptr;
            if (dfa && dfa->Match(v.c_str() ? v.c_str() : u"", &errorPos))
            {
                matched = true;
                // A match makes the causes kept for earlier alternatives irrelevant, so they must
                // not show up in a later error.
                if (validator)
                    validator->ClearExceptionList();
                break;
            }
            if (validator)
                validator->KeepComponentError(k_Schema_cvc_pattern_valid, nullptr, constraintsUnit, __LINE__,
                                              QoXMLValidatorExceptionValue::Make(
                                                  NormalizeWhiteSpace(v, WhiteSpaceCollapse), QoSymbol()),
                                              at->patterns[i]);
        }
        if (!matched)
            return false;
    }
    return true;
}

// Tests enumerations and single facets of each step from this type upwards, stopping before end.
// The value must pass at every step, so an enumeration in a derived type does not replace that of
// its base.
bool QoXMLVal_SimpleTypeDefinitionImpl::ValidateFacetsOfValue(const QoSymbol& v,
                                                               const QoXMLVal_SimpleTypeDefinitionImpl* end)
{
    QoXMLVal_SimpleTypeDefinitionImpl* t = this;
    for (size_t steps = 0; t && t != end && !t->IsAnySimpleType() && steps < constraintChainLimit;
         ++steps, t = t->GetBaseType())
    {
        if (!t->enumerations.empty())
        {
            QoXSDatatype* d = t->GetDatatype();
            const int code = d ? d->GetTypeCode() : 0;
            bool matched = false;
            // QName and NOTATION values depend on how their prefix is bound, so comparing texts is
            // not enough and each facet compares for itself.
            if (code != QoXSQName && code != QoXSNOTATION)
            {
                // The set is filled on first use and kept, so later values cost one lookup instead
                // of a walk over the enumeration.
                if (t->enumerationValues.empty())
                {
                    // A clone serves as scratch space for both the enumeration texts and the
                    // tested values, leaving the type's own datatype alone.
                    if (d)
                        t->enumerationDatatype.reset(d->Clone());
                    for (const QoSymbol& e : t->enumerations)
                    {
                        const QoSymbol& text = AsFacet(e)->value;
                        if (t->enumerationDatatype && t->enumerationDatatype->AssignLexical(text))
                            t->enumerationValues.insert(t->enumerationDatatype->CachedValueText().c_str()
                                                            ?: u"");
                        else if (!t->enumerationDatatype)
                            t->enumerationValues.insert(text.c_str() ? text.c_str() : u"");
                    }
                }
                if (t->enumerationDatatype)
                {
                    // Values are looked up in the form the datatype gives them, the same form the
                    // set was filled with. A value the datatype cannot read matches nothing.
                    if (t->enumerationDatatype->AssignLexical(v))
                        matched = t->enumerationValues.count(t->enumerationDatatype->CachedValueText().c_str()
                                                                 ?: u"") != 0;
                }
                else
                    matched = t->enumerationValues.count(v.c_str() ? v.c_str() : u"") != 0;
                // A miss of the set leaves only the summary below: a cause per value would make
                // refusing a value cost as much as the enumeration is long.
                if (matched && validator)
                    validator->ClearExceptionList();
            }
            else
                for (const QoSymbol& e : t->enumerations)
                    if (AsFacet(e)->CheckValue(v))
                    {
                        matched = true;
                        if (validator)
                            validator->ClearExceptionList();
                        break;
                    }
            if (!matched)
            {
                t->KeepCause(k_Schema_cvc_datatype_valid, u"2.enumerations", v, __LINE__);
                return false;
            }
        }
        for (const QoSymbol& f : t->singleFacets)
            if (!AsFacet(f)->CheckValue(v))
            {
                t->KeepCause(k_Schema_cvc_datatype_valid, u"2.fixed_facets", v, __LINE__);
                return false;
            }
    }
    return true;
}

// Normalizes once, then tests patterns, the rules of the variety and finally the facets, stopping
// at the first failure. List items and union members come back through this same method with their
// own types.
bool QoXMLVal_SimpleTypeDefinitionImpl::ValidateValue(const QoSymbol& value, bool normalize, QoSymbol* actual)
{
    if (IsAnySimpleType())
        return true;
    // Cleared first, since the union branch takes a null here as proof that no member accepted
    // this value.
    lastMatchedMember = nullptr;
    const ValueFacts facts = GetValueFacts();
    const QoSymbol v = NormalizeValue(value, normalize);
    // The value is already normalized, so ValidatePatterns is told not to do it again.
    if (facts.hasPatterns && !ValidatePatterns(v, false))
    {
        KeepCause(k_Schema_cvc_datatype_valid, u"1.1", v, __LINE__);
        return false;
    }
    switch (GetVariety())
    {
    case VarietyAtomic:
    {
        QoXSDatatype* d = GetDatatype();
        bool valid = d && d->IsValidSymbolText(v);
        // A QName needs both: a lexically valid name and a bound prefix.
        if (valid && facts.builtinCode == QoXSQName)
        {
            const char16_t* text = v.c_str();
            const std::u16string_view whole(text ? text : u"");
            const size_t colon = whole.find(u':');
            // For p:item the prefix p must be bound in the instance document; a name without a
            // colon needs no lookup. Without a validator a prefixed name cannot be resolved and is
            // invalid.
            if (colon != std::u16string_view::npos)
            {
                const std::u16string prefix(whole.substr(0, colon));
                auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
                valid = schemaValidator && schemaValidator->LookUpInstancePrefix(prefix.c_str()) != nullptr;
            }
        }
        // The value space of NOTATION itself is the notations the schemas declare; a type derived
        // from it holds enumerations of declared notations, which its facets test.
        if (valid && facts.primitive && facts.builtinCode == QoXSNOTATION)
        {
            const char16_t* text = v.c_str();
            const std::u16string_view whole(text ? text : u"");
            const size_t colon = whole.find(u':');
            const std::u16string prefix(colon == std::u16string_view::npos ? std::u16string_view()
                                                                           : whole.substr(0, colon));
            const std::u16string local(colon == std::u16string_view::npos ? whole : whole.substr(colon + 1));
            auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
            const char16_t* ns = schemaValidator ? schemaValidator->LookUpInstancePrefix(prefix.c_str()) : nullptr;
            // A name without a prefix may lack a namespace and is then looked up with an empty
            // one; a prefix that is not bound makes the value invalid.
            valid = schemaValidator && (prefix.empty() || ns) &&
                    schemaValidator->IsNotationDeclared(ns ? ns : u"", local.c_str());
        }
        if (!valid)
        {
            KeepCause(k_Schema_cvc_datatype_valid, u"1.2.1", v, __LINE__);
            return false;
        }
        break;
    }
    case VarietyList:
    {
        QoXMLVal_SimpleTypeDefinitionImpl* item = GetItemTypeDefinition();
        const char16_t* p = v.c_str() ? v.c_str() : u"";
        // Splits at white space, so a text with surrounding or doubled spaces around a and b still
        // gives just those two items. An empty value has no items and passes; a minimum length is
        // left to the facets.
        while (*p)
        {
            while (*p && IsSpaceChar(*p))
                ++p;
            const char16_t* start = p;
            while (*p && !IsSpaceChar(*p))
                ++p;
            // Only trailing white space was left, which is not an item.
            if (p == start)
                break;
            if (!item ||
                !item->ValidateValue(QoSymbol(start, static_cast<size_t>(p - start)), false, nullptr))
            {
                KeepCause(k_Schema_cvc_datatype_valid, u"1.2.2", v, __LINE__);
                return false;
            }
        }
        break;
    }
    case VarietyUnion:
    {
        // Members are tried in order and the first that accepts wins, so their order decides which
        // type the value gets. Each normalizes for itself, as their whiteSpace rules may differ.
        for (QoXMLVal_SimpleTypeDefinitionImpl* member : memberTypes)
        {
            bool accepted = false;
            try
            {
                accepted = member->ValidateValue(v, true, actual);
            }
            catch (const QoXMLValidatorException&)
            {
                accepted = false;
            }
            if (accepted)
            {
                lastMatchedMember = member;
                // Drops the causes left by members that refused before this one accepted.
                if (validator)
                    validator->ClearExceptionList();
                break;
            }
        }
        if (!lastMatchedMember)
        {
            KeepCause(k_Schema_cvc_datatype_valid, u"1.2.3", v, __LINE__);
            return false;
        }
        break;
    }
    default:
        break;
    }
    // Where only whiteSpace facets stand on the chain, every step would pass.
    if (facts.testsFacets && !ValidateFacetsOfValue(v, facts.facetsEnd))
        return false;
    // For a union the accepting member has already stored its own normalized value, which must not
    // be overwritten. As that happens before the union's facets are tested, the stored value only
    // counts when the result is true.
    if (normalize && actual && GetVariety() != VarietyUnion)
        *actual = v;
    return true;
}

bool QoXMLVal_SimpleTypeDefinitionImpl::ValidateSimpleValue(const QoSymbol& value, bool normalize,
                                                            QoSymbol* actual)
{
    if (IsAnySimpleType())
    {
        // Every value is valid here and is handed back as given, without normalizing;
        // ValidateValue would leave the output untouched.
        if (actual)
            *actual = value;
        return true;
    }
    if (!ValidateValue(value, normalize, actual))
    {
        // Adds the general cause after the specific one that ValidateValue has kept.
        KeepCause(k_Schema_cvc_simple_type, u"1", value, __LINE__);
        return false;
    }
    return true;
}
