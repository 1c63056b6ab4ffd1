// The property values of an individual against the property axioms: domains, ranges, super-,
// equivalent and inverse properties, symmetry, and functional and inverse-functional properties.

#include <string>
#include <unordered_set>

#include "rdf/semantics/QoRDFConsistencyChecker.h"

namespace qordfproperty_detail
{

// The digits are ASCII, so widening each char to char16_t keeps the character: 12 becomes the two
// units 1 and 2. CheckFunctional uses this to put its count into a report.
QoSymbol DecimalText(uint64_t n)
{
    const std::string digits = std::to_string(n);
    return QoSymbol(std::u16string(digits.begin(), digits.end()));
}

// The statements of r with predicate p, in order.
std::pair<QoRDFStatementSet::const_iterator, QoRDFStatementSet::const_iterator>
OwnStatements(const QoRDFResource& r, const QoRDFResource& p)
{
    static const QoRDFStatementSet none;
    // Null terms come from PartnerTerm when there is no hook. Both iterators then belong to the
    // same static empty set, so a caller's loop may compare them and ends at once.
    if (r.IsNull() || p.IsNull())
        return {none.end(), none.end()};
    return r.GetStatements().equal_range(QoRDFStatement(p));
}

} // namespace qordfproperty_detail

namespace qordfprop = qordfproperty_detail;

QoRDFMembership MembershipAt(const QoRDFMembershipSet& set, QoRDFMembershipSet::const_iterator position)
{
    return position == set.end() ? QoRDFMembership{} : *position;
}

// A property is functional through its super-properties too: with p below q, p passes here even
// when only q carries the flag.
bool IsFunctionalProperty(const QoRDFResource& property, const QoRDFSemanticRepositoryHook* hook)
{
    QoRDFVisitedSet visited;
    return HasInheritedPropertyFlag(property, TF_OWL_FUNCTIONAL, hook, visited);
}

bool IsInverseFunctionalProperty(const QoRDFResource& property, const QoRDFSemanticRepositoryHook* hook)
{
    // Only the property's own flags are tested here. A datatype property is refused before the
    // climb, so an inverse-functional super-property cannot make it one.
    if (HasClassFlags(property, TF_OWL_DATATYPE_PROPERTY))
        return false;
    QoRDFVisitedSet visited;
    return HasInheritedPropertyFlag(property, TF_OWL_INVERSE_FUNCTIONAL, hook, visited);
}

// Runs each statement whose predicate is an OWL property through CheckPropertyValue, then tests
// that property as functional and as inverse functional. The first failure ends the whole check,
// and later statements are not looked at.
bool QoRDFConsistencyChecker::CheckPropertyValues(const QoRDFResource& individual,
                                                  QoRDFConsistencyState& state,
                                                  const QoRDFSemanticRepositoryHook* hook,
                                                  QoRDFProblemReporter* reporter)
{
    // Both tests look at all values of the individual at once: a property that passed once passes
    // for its further values too.
    std::unordered_set<const QoSymbolImpl*> functionalPassed;
    std::unordered_set<const QoSymbolImpl*> inverseFunctionalPassed;
    for (const QoRDFStatement& statement : individual.GetStatements())
    {
        const QoRDFResource property = statement.GetPredicate();
        if (!HasClassFlags(property, QO_OWL_PROPERTY_FLAGS))
            continue;
        // Part 1 of a statement is its predicate, part 0 its subject and part 2 its object.
        // Passing the part rather than the bare property lets a report point back at this
        // statement.
        const QoSymbol propertyPart = QoRDFStatementPart::Create(statement, 1);
        // Fresh for each statement, since the disjoint classes gathered in it depend on the
        // value's types. The mark range is taken over from the individual's state, and mode 2
        // keeps the value's marks apart from the mode 1 used for domain tests.
        QoRDFConsistencyState valueState;
        valueState.markRange = state.markRange;
        valueState.markMode = 2;
        if (!CheckPropertyValue(individual, propertyPart, statement.GetObject(), state, valueState, hook,
                                reporter))
            return false;
        if (!functionalPassed.count(property.GetPointer()) && IsFunctionalProperty(property, hook))
        {
            if (!CheckFunctional(individual, propertyPart, hook, reporter))
                return false;
            functionalPassed.insert(property.GetPointer());
        }
        if (!inverseFunctionalPassed.count(property.GetPointer()) &&
            IsInverseFunctionalProperty(property, hook))
        {
            if (!CheckInverseFunctional(individual, propertyPart, hook, reporter))
                return false;
            inverseFunctionalPassed.insert(property.GetPointer());
        }
    }
    return true;
}

// Checks one use of a property against its axioms, then calls itself for super-, equivalent and
// inverse properties and for symmetry. Each level adds its own report on the way back: if p is
// below q, q below r and the range of r fails, code 54 comes first, then 60 for q and r, then 60
// for p and q.
bool QoRDFConsistencyChecker::CheckPropertyValue(const QoRDFResource& subject, const QoSymbol& propertyPart,
                                                 const QoSymbol& value, QoRDFConsistencyState& subjectState,
                                                 QoRDFConsistencyState& valueState,
                                                 const QoRDFSemanticRepositoryHook* hook,
                                                 QoRDFProblemReporter* reporter)
{
    const QoRDFResource property = PartResource(propertyPart);
    // A link to a literal names no property: nothing holds or fails for it.
    if (property.IsNull())
        return true;
    const uint32_t flags = property.GetTypeFlags();
    // An equality, not a bit test: a property that is deprecated and has further flags is still
    // checked.
    if (flags == TF_OWL_DEPRECATED)
        return true;

    // The property use guard: the same property for the same subject is under way already
    // (sub-property cycles, inverse pairs, symmetry).
    QoRDFMembershipGuard guard(subjectState);
    PushMembership(guard, QoRDFMembership{property, subject});
    ++subjectState.depth;
    // For a symmetric p and the value b of a, the calls run p of a, p of b, then p of a again. The
    // third push finds the entry of the first with a as its mark, and the recursion ends in
    // success. The value is not part of the entry.
    if (!guard.inserted && guard.position->complementMark.GetPointer() == subject.GetPointer())
    {
        --subjectState.depth;
        return true;
    }
    // Failures after the push have to leave through here: the depth is restored, and the entry is
    // removed only by the call that inserted it, so an outer call keeps its own.
    auto fail = [&]()
    {
        --subjectState.depth;
        if (guard.inserted)
            PopMembership(guard);
        return false;
    };
    const QoRDFResource valueResource = QoRDFResource::Of(value);

    const QoRDFResource domain = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsDomain);
    // A property may have several domains, and the subject must pass the membership test for each
    // of them. Its disjoint classes are collected once before the loop, and only when there is a
    // domain at all.
    if (auto [at, end] = qordfprop::OwnStatements(property, domain); at != end)
    {
        QoRDFConsistencyState domainState;
        domainState.markRange = subjectState.markRange;
        domainState.markMode = 1;
        CollectDisjointClassesOfTypes(subject, domainState.disjointClasses, hook);
        for (; at != end; ++at)
        {
            const QoRDFMembership membership{at->GetObjectIfResource(), QoSymbol()};
            if (!TestMembership(subject, membership, domainState, hook, reporter))
            {
                if (reporter)
                    reporter->Report(53, subject, QoRDFStatementPart::Create(*at, 2), propertyPart,
                                     QoSymbol());
                return fail();
            }
        }
    }

    const QoRDFResource range = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsRange);
    if (auto [at, end] = qordfprop::OwnStatements(property, range); at != end)
    {
        // A property with neither flag has its ranges left untested. One with both is treated as
        // an object property.
        if (HasClassFlags(property, TF_OWL_OBJECT_PROPERTY))
        {
            for (; at != end; ++at)
            {
                // ClearMarks works on the repository, not on valueState, so the marks of mode 2
                // are rebuilt from the value's types before each range test.
                ClearMarks(subject.GetRepository(), 2);
                MarkTypeClosure(valueResource, 2);
                if (valueState.disjointClasses.IsEmpty())
                    CollectDisjointClassesOfTypes(valueResource, valueState.disjointClasses, hook);
                const QoRDFMembership membership{at->GetObjectIfResource(), QoSymbol()};
                if (!TestMembership(valueResource, membership, valueState, hook, reporter))
                {
                    if (reporter)
                        reporter->Report(54, subject, QoRDFStatementPart::Create(*at, 2), propertyPart,
                                         value);
                    return fail();
                }
            }
        }
        else if (HasClassFlags(property, TF_OWL_DATATYPE_PROPERTY))
        {
            for (; at != end; ++at)
                if (!LiteralMatchesDataRange(value, at->GetObject(), hook))
                {
                    if (reporter)
                        reporter->Report(54, subject, QoRDFStatementPart::Create(*at, 2), propertyPart,
                                         value);
                    return fail();
                }
        }
    }

    const QoRDFResource subPropertyOf = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsSubPropertyOf);
    for (auto [at, end] = qordfprop::OwnStatements(property, subPropertyOf); at != end; ++at)
    {
        const QoSymbol superPart = QoRDFStatementPart::Create(*at, 2);
        if (!Nested(
                [&] {
                    return CheckPropertyValue(subject, superPart, value, subjectState, valueState, hook,
                                              reporter);
                }))
        {
            if (reporter)
                reporter->Report(60, subject, superPart, propertyPart, QoSymbol());
            return fail();
        }
    }

    const QoRDFResource equivalentProperty = PartnerTerm(hook, QoRDFPartnerTermCodes::owlEquivalentProperty);
    if (!equivalentProperty.IsNull())
    {
        QoRDFPartSet equivalents;
        QoRDFVisitedSet visited;
        // CollectPartners reads the axiom in both directions and also climbs the super-properties,
        // so this set holds equivalents declared for those as well. It is complete before the
        // first nested call.
        CollectPartners(property, equivalentProperty, equivalents, visited);
        for (const auto& [equivalent, part] : equivalents)
            if (!Nested(
                    [&] {
                        return CheckPropertyValue(subject, part, value, subjectState, valueState, hook,
                                                  reporter);
                    }))
            {
                if (reporter)
                    reporter->Report(61, subject, QoSymbol(), property, part);
                return fail();
            }
    }

    const QoRDFResource inverseOf = PartnerTerm(hook, QoRDFPartnerTermCodes::owlInverseOf);
    if (HasClassFlags(property, TF_OWL_OBJECT_PROPERTY) && !inverseOf.IsNull())
    {
        QoRDFPartSet inverses;
        QoRDFVisitedSet visited;
        CollectPartners(property, inverseOf, inverses, visited);
        for (const auto& [inverse, part] : inverses)
            if (!Nested(
                    [&] {
                        // Subject and value change places, but subjectState is passed on as it is:
                        // the guard entries live in it, and the walk from a property to its
                        // inverse and back ends only if both calls share them.
                        return CheckPropertyValue(valueResource, part, subject, subjectState, valueState,
                                                  hook, reporter);
                    }))
            {
                if (reporter)
                    reporter->Report(62, subject, QoSymbol(), property, part);
                return fail();
            }
    }

    // Reads the flag of the property itself. The symmetry of a super-property is covered when the
    // nested call above reaches it.
    if (HasClassFlags(property, TF_OWL_SYMMETRIC) &&
        !Nested(
            [&]
            {
                return CheckPropertyValue(valueResource, propertyPart, subject, subjectState, valueState,
                                          hook, reporter);
            }))
    {
        if (reporter)
            reporter->Report(63, subject, QoSymbol(), property, QoSymbol());
        return fail();
    }

    --subjectState.depth;
    if (guard.inserted)
        PopMembership(guard);
    return true;
}

// For an object property, three values pairwise declared different give a count of 3 and a report
// with that number. Two values with no such declaration count as 1 and pass, because different
// names may stand for one individual.
bool QoRDFConsistencyChecker::CheckFunctional(const QoRDFResource& individual, const QoSymbol& propertyPart,
                                              const QoRDFSemanticRepositoryHook* hook,
                                              QoRDFProblemReporter* reporter)
{
    const QoRDFStatementSet& statements = individual.GetStatements();
    const uint64_t count = CountDistinctValues(statements.begin(), statements.end(), propertyPart, hook);
    if (count < 2)
        return true;
    if (reporter)
        reporter->Report(39, individual, QoSymbol(), PartResource(propertyPart),
                         qordfprop::DecimalText(count));
    return false;
}

// Another individual declared different from this one that shares a value of the property (or of
// one of its sub-properties), directly or through owl:sameAs of the value, breaks the property.
// Only the statements of the individual under check are tested, each against the other subjects of
// its values, so the problem names the two individuals concerned.
bool QoRDFConsistencyChecker::CheckInverseFunctional(const QoRDFResource& individual,
                                                     const QoSymbol& propertyPart,
                                                     const QoRDFSemanticRepositoryHook* hook,
                                                     QoRDFProblemReporter* reporter)
{
    const QoRDFResource property = PartResource(propertyPart);
    QoRDFPartSet different;
    // Sharing a value is a problem only with an individual declared different, so with none there
    // is nothing to search.
    if (CollectDeclaredDifferent(individual, different, hook) == 0)
        return true;
    QoRDFPartSet properties;
    properties.Insert(propertyPart);
    CollectSubPropertiesOf(property, properties, hook);
    QoRDFPartnerIndex::Statements scratch;
    for (const QoRDFStatement& statement : individual.GetStatements())
    {
        if (!properties.PointsAt(statement.GetPredicate()))
            continue;
        QoRDFPartSet values;
        values.Insert(QoRDFStatementPart::Create(statement, 2));
        const QoRDFResource object = statement.GetObjectIfResource();
        if (!object.IsNull())
            CollectSameAs(object, values, hook);
        // With q below p, a p v, v owl:sameAs w, b q w, and a declared different from b, the pair
        // q and w finds the statement of b, and code 40 names a and b.
        for (const auto& [usedProperty, usedPart] : properties)
            for (const auto& [sharedValue, valuePart] : values)
                for (const QoRDFStatement& other : StatementsWithObject(
                         QoRDFResource::Of(usedProperty), QoRDFResource::Of(sharedValue), scratch))
                {
                    const QoRDFResource otherSubject = other.GetSubject();
                    if (otherSubject.IsSame(individual) || !different.PointsAt(otherSubject))
                        continue;
                    if (reporter)
                        reporter->Report(40, individual, QoRDFStatementPart::Create(other, 0), QoSymbol(),
                                         property);
                    return false;
                }
    }
    return true;
}
