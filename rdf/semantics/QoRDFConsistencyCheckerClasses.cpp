/*
 * Decides whether an individual can belong to a class description, and whether a literal fits a
 * data range. CheckClass is the centre: it settles disjoint classes and the Thing and Nothing
 * terms first, sends restrictions to CheckRestriction, and otherwise requires the set expressions
 * of the class, then its superclasses and equivalent classes, to hold. Intersections, unions,
 * complements and object values lead back through TestMembership or CheckClass, so one
 * QoRDFConsistencyState travels along with the assumed memberships, the nesting depth and the mark
 * mode. Answers come back as bool, while problems go to the reporter, which may be null.
 */
#include "rdf/semantics/QoRDFConsistencyChecker.h"

#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "rdf/semantics/QoRDFTripleToAbstractSyntax.h"

namespace QoRDFConsistencyDetail
{
void RemarkTypeClosure(QoRDFRepository* repository, const QoRDFResource& individual, uint32_t mode);

// Property codes of the class-membership rules.
enum : uint32_t
{
    CodeAllValuesFrom = 0x801,
    CodeSomeValuesFrom = 0x1001,
    CodeHasValue = 0x2001,
    CodeCardinality = 0x4001,
    CodeMaxCardinality = 0x8001,
    CodeMinCardinality = 0x10001,
    CodeComplementOf = 0x20001,
    CodeEquivalentClass = 0x200001,
    CodeIntersectionOf = 0x800001,
    CodeOneOf = 0x2000001,
    CodeOnProperty = 0x4000001,
    CodeUnionOf = 0x10000001,
    ClassOrRestriction = TF_OWL_CLASS | TF_OWL_RESTRICTION,
};

// The word of a vocabulary property is its term code: the predicate is the property with code K.
bool IsPropertyTerm(const QoRDFResource& resource, uint32_t code)
{
    const uint32_t word = resource.GetTypeFlags();
    // Bit 0 is set in the property codes above, so a match must share a further bit with the word.
    // Word 0x1001 against code 0x801 shares only 1 and fails, while word 0x801 shares 0x801 and
    // passes.
    const uint32_t shared = word & code;
    return (word & 1) != 0 && shared != 0 && shared != 1;
}

uint32_t TermCodeOf(const QoRDFSemanticRepositoryHook* hook, const QoRDFResource& resource)
{
    // 0 stands for no term. Both tests below answer false for it, so without a hook a class goes
    // on to the test of its statements.
    return hook && !resource.IsNull() ? hook->GetTermCode(resource) : 0;
}

bool IsThingOrClassTerm(uint32_t code)
{
    // The class bits count only while bit 0 is clear, because a code with bit 0 set is a property
    // code.
    return (code & 1) == 0 && (code & (TF_OWL_THING | TF_OWL_CLASS)) != 0;
}

bool IsNothingTerm(uint32_t code)
{
    return (code & 1) == 0 && (code & TF_OWL_NOTHING) != 0;
}

QoSymbol ObjectPart(const QoRDFStatement& statement)
{
    return QoRDFStatementPart::Create(statement, 2);
}

QoSymbol DecimalText(uint64_t value)
{
    const std::string digits = std::to_string(value);
    // Decimal digits are plain ASCII, so widening each char to char16_t keeps the text.
    return QoSymbol(std::u16string(digits.begin(), digits.end()));
}

// A cardinality bound: an unsigned decimal with optional blanks around and a leading "+". Bounds
// beyond 32 bits are kept as they are written (the syntax check lets them pass at OWL DL), so that
// comparing with a count never wraps; past 64 bits the bound saturates.
uint64_t ReadBound(const QoSymbol& literalSymbol)
{
    const QoRDFLiteral literal = QoRDFLiteral::Of(literalSymbol);
    // A symbol that is not a literal is read through its own text.
    const char16_t* text = literal.IsNull() ? literalSymbol.c_str() : literal.GetText().c_str();
    if (!text)
        return 0;
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    // The terminating zero is not a blank, so this stops at the end of the text at the latest.
    while (blank(*text))
        ++text;
    if (*text == u'+')
        ++text;
    uint64_t value = 0;
    bool digits = false;
    for (; *text >= u'0' && *text <= u'9'; ++text)
    {
        digits = true;
        const uint64_t digit = static_cast<uint64_t>(*text - u'0');
        // The test comes before the multiplication, so nothing wraps. With value
        // 1844674407370955161 a digit of 5 still fits and gives exactly UINT64_MAX, while a digit
        // of 6 saturates. A saturated value stays there for all further digits.
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    while (blank(*text))
        ++text;
    // Text without digits or with anything but blanks behind them reads as 0, so "3 x" and "-3"
    // both give 0. Such a bound is met by any count as a minimum, but only by a count of 0 as a
    // maximum.
    return digits && *text == 0 ? value : 0;
}

// The value-property set of a restriction and the value statements of X that use it.
struct RestrictionValues
{
    // Callers choose between object values and literals by the flags of this property, not by
    // those of the other members of the set.
    QoRDFResource property;
    // Holds the object of onProperty and whatever CollectValueProperties adds, so a statement with
    // another property of the set counts as a value too.
    QoRDFPartSet properties;

    RestrictionValues(const QoRDFStatement& onProperty, const QoRDFSemanticRepositoryHook* hook)
        : property(onProperty.GetObjectIfResource())
    {
        properties.Insert(ObjectPart(onProperty));
        CollectValueProperties(property, properties, hook);
    }

    // Stops at the first statement for which visit returns true, and answers false when no
    // statement uses a property of the set. A caller that needs all values to hold lets visit
    // return true for a violation and negates the answer.
    template <class Visit> bool AnyOf(const QoRDFResource& individual, Visit&& visit) const
    {
        for (const QoRDFStatement& statement : individual.GetStatements())
            if (properties.PointsAt(statement.GetPredicate()) && visit(statement))
                return true;
        return false;
    }
};

enum class CardinalityKind
{
    Min,
    Max,
    Exact,
};

// Compares the number of distinct values with the bound and reports a mismatch under the code of
// its kind, with both numbers as text. With three values and a bound of 2, Min holds, Max fails
// with code 38 and Exact fails with code 58.
bool CheckCardinalityBound(const QoRDFResource& individual, const QoRDFStatement& onProperty,
                           const QoRDFStatement& constraint, const QoRDFSemanticRepositoryHook* hook,
                           QoRDFProblemReporter* reporter, CardinalityKind kind)
{
    const QoRDFStatementSet& statements = individual.GetStatements();
    const uint64_t count =
        CountDistinctValues(statements.begin(), statements.end(), ObjectPart(onProperty), hook);
    const uint64_t bound = ReadBound(constraint.GetObject());
    bool holds = false;
    int code = 0;
    switch (kind)
    {
    case CardinalityKind::Min:
        holds = count >= bound;
        code = 59;
        break;
    case CardinalityKind::Max:
        holds = count <= bound;
        code = 38;
        break;
    case CardinalityKind::Exact:
        holds = count == bound;
        code = 58;
        break;
    }
    if (!holds && reporter)
        reporter->Report(code, individual, ObjectPart(onProperty), DecimalText(count), DecimalText(bound));
    return holds;
}

// A missing datatype on either side never matches, not even when both are missing, so callers must
// handle untyped literals themselves. Any comparison result other than equal is a mismatch.
bool DatatypeValuesMatch(const QoXSDatatype* value, const QoXSDatatype* other)
{
    return value && other && value->Compare(other) == QoXSEqual;
}

} // namespace QoRDFConsistencyDetail

namespace qocd = QoRDFConsistencyDetail;

// Works as a chain of refusals: each test may end with false, and true needs all of them passed.
// The cheap answers that need no look at other classes come first. A false answer is not always
// reported, so callers must not take an empty problem list for membership.
bool QoRDFConsistencyChecker::CheckClass(const QoRDFResource& individual, const QoRDFResource& cls,
                                         QoRDFConsistencyState& state,
                                         const QoRDFSemanticRepositoryHook* hook,
                                         QoRDFProblemReporter* reporter)
{
    if (!AreAllStatementsRecognized(cls))
        return false;
    // The whole word is compared, so a class that carries any other flag besides this one takes
    // the normal path.
    if (cls.GetTypeFlags() == TF_OWL_DEPRECATED)
        return true;
    if (state.disjointClasses.PointsAt(cls))
    {
        // Deeper refusals stay silent: CheckComplementOf raises the depth before it calls this
        // method, and there a refusal is the answer it hopes for.
        if (reporter && state.depth == 1)
            reporter->Report(36, individual, QoSymbol(), cls, QoSymbol());
        return false;
    }
    const uint32_t code = qocd::TermCodeOf(hook, cls);
    if (qocd::IsThingOrClassTerm(code))
        return true;
    if (qocd::IsNothingTerm(code))
        return false;
    // A restriction is settled by its constraint alone. Neither its other statements nor the mark
    // test at the end are applied to it.
    if (HasClassFlags(cls, TF_OWL_RESTRICTION))
        return CheckRestriction(individual, cls, state, hook, reporter);

    for (const QoRDFStatement& statement : cls.GetStatements())
    {
        // Literal objects such as labels say nothing about membership.
        if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
            continue;
        const QoRDFResource object = statement.GetObjectIfResource();
        if (object.IsNull() || !AreAllStatementsRecognized(object))
            return false;
        const uint32_t objectCode = qocd::TermCodeOf(hook, object);
        // Objects are sorted out before the predicate is looked at, so a type statement that
        // merely names the class term needs no membership test.
        if (qocd::IsThingOrClassTerm(objectCode))
            continue;
        if (qocd::IsNothingTerm(objectCode))
            return false;
        const QoRDFResource predicate = statement.GetPredicate();
        if (qocd::IsPropertyTerm(predicate, TERM_RDF_TYPE))
        {
            if (!TestMembership(individual, QoRDFMembership{object, QoSymbol()}, state, hook, reporter))
                return false;
        }
        else if (qocd::IsPropertyTerm(predicate, qocd::CodeOneOf))
        {
            if (!CheckOneOf(individual, object, state, hook, reporter))
                return false;
        }
        else if (qocd::IsPropertyTerm(predicate, qocd::CodeIntersectionOf))
        {
            if (!CheckIntersectionOf(individual, object, state, hook, reporter))
                return false;
        }
        else if (qocd::IsPropertyTerm(predicate, qocd::CodeUnionOf))
        {
            if (!CheckUnionOf(individual, object, state, hook, reporter))
                return false;
        }
        else if (qocd::IsPropertyTerm(predicate, qocd::CodeComplementOf))
        {
            if (CheckComplementOf(individual, object, state, hook, reporter))
                continue;
            if (reporter)
            {
                // The conflict shows when the class itself is assumed already, whatever its mark.
                QoRDFMembershipGuard guard(state);
                // This push is only a probe: guard.inserted tells whether the class was new to the
                // state, and no class is tested before the pop.
                PushMembership(guard, QoRDFMembership{cls, PartnerTerm(hook, qocd::CodeComplementOf)});
                ++state.depth;
                if (!guard.inserted)
                    reporter->Report(37, individual, qocd::ObjectPart(statement), cls, QoSymbol());
                --state.depth;
                PopMembership(guard);
            }
            return false;
        }
    }

    // Reached only when no statement in the loop above refused, so problems 51 and 52 are reported
    // only for a class whose own set expressions held.
    for (const QoRDFStatement& statement : cls.GetStatements())
    {
        const QoRDFResource object = statement.GetObjectIfResource();
        const QoRDFResource predicate = statement.GetPredicate();
        const bool subClassOf = qocd::IsPropertyTerm(predicate, QoRDFPartnerTermCodes::rdfsSubClassOf);
        if (!subClassOf && !qocd::IsPropertyTerm(predicate, qocd::CodeEquivalentClass))
            continue;
        // Membership is passed upwards: an individual of a class must also pass the test of each
        // superclass and equivalent class named here, and the first that fails ends the loop.
        if (TestMembership(individual, QoRDFMembership{object, QoSymbol()}, state, hook, reporter))
            continue;
        if (reporter)
        {
            const QoSymbol predicatePart = QoRDFStatementPart::Create(statement, 1);
            // The two codes take object and predicate in opposite places, so the calls cannot be
            // merged by choosing just the code.
            if (subClassOf)
                reporter->Report(51, individual, qocd::ObjectPart(statement), cls, predicatePart);
            else
                reporter->Report(52, individual, predicatePart, cls, qocd::ObjectPart(statement));
        }
        return false;
    }

    // A class met only through an expansion holds when it is one of the classes known for the
    // individual: its types with their superclasses, subclasses and equivalent classes.
    if (state.markMode != 1 && state.markMode != 2)
        return true;
    // The marks are made anew because CheckAllValuesFrom may have made them for a value of the
    // individual in the same mode. Reading them without this step could judge the class by the
    // types of another individual.
    qocd::RemarkTypeClosure(individual.GetRepository(), individual, state.markMode);
    return HasClassMark(cls, state.markMode);
}

// Collects the constraint and the property in one pass, since either may come first among the
// statements, and then hands both to the check of the kind found. If several constraints are
// present, the last one met decides.
bool QoRDFConsistencyChecker::CheckRestriction(const QoRDFResource& individual,
                                               const QoRDFResource& restriction, QoRDFConsistencyState& state,
                                               const QoRDFSemanticRepositoryHook* hook,
                                               QoRDFProblemReporter* reporter)
{
    // A new kind needs an entry here and a case in the switch below. With only the entry, the
    // restriction would end in the default branch and be refused.
    static constexpr uint32_t kinds[] = {qocd::CodeAllValuesFrom,  qocd::CodeSomeValuesFrom,
                                         qocd::CodeHasValue,       qocd::CodeCardinality,
                                         qocd::CodeMaxCardinality, qocd::CodeMinCardinality};
    QoRDFStatement constraint;
    QoRDFStatement onProperty;
    uint32_t kind = 0;
    for (const QoRDFStatement& statement : restriction.GetStatements())
    {
        const QoRDFResource predicate = statement.GetPredicate();
        for (uint32_t candidate : kinds)
            if (qocd::IsPropertyTerm(predicate, candidate))
            {
                constraint = statement;
                kind = candidate;
            }
        if (qocd::IsPropertyTerm(predicate, qocd::CodeOnProperty))
            onProperty = statement;
    }
    switch (kind)
    {
    case qocd::CodeAllValuesFrom:
        return CheckAllValuesFrom(individual, onProperty, constraint, state, hook, reporter);
    case qocd::CodeSomeValuesFrom:
        return CheckSomeValuesFrom(individual, onProperty, constraint, state, hook, reporter);
    case qocd::CodeHasValue:
        return CheckHasValue(individual, onProperty, constraint, state, hook, reporter);
    case qocd::CodeMinCardinality:
        return CheckMinCardinality(individual, onProperty, constraint, state, hook, reporter);
    case qocd::CodeMaxCardinality:
        return CheckMaxCardinality(individual, onProperty, constraint, state, hook, reporter);
    case qocd::CodeCardinality:
        return CheckCardinality(individual, onProperty, constraint, state, hook, reporter);
    // Kind is still 0 here when no constraint was met, and such a restriction admits no
    // individual.
    default:
        return false;
    }
}

// An enumeration holds only if the individual itself is in the list. An empty list therefore
// refuses every individual.
bool QoRDFConsistencyChecker::CheckOneOf(const QoRDFResource& individual, const QoRDFResource& listHead,
                                         QoRDFConsistencyState& state,
                                         const QoRDFSemanticRepositoryHook* /*hook*/,
                                         QoRDFProblemReporter* reporter)
{
    QoRDFListCursor cursor(listHead);
    for (QoSymbol item = cursor.Next(); !item.IsNull(); item = cursor.Next())
    {
        const QoRDFResource member = QoRDFResource::Of(item);
        const uint32_t word = member.GetTypeFlags();
        // A member that is not an individual ends the walk, so later members are not compared and
        // the answer is false. The individual bit counts only while bit 0 is clear.
        if ((word & 1) != 0 || (word & TF_INDIVIDUAL) == 0)
            break;
        if (member.IsSame(individual))
            return true;
    }
    if (reporter && state.depth == 1)
        reporter->Report(48, individual, QoSymbol(), listHead, QoSymbol());
    return false;
}

// The first member that refuses ends the walk, and an empty list holds. The flag test stands
// before the membership test, so a member that is neither class nor restriction refuses without
// being expanded.
bool QoRDFConsistencyChecker::CheckIntersectionOf(const QoRDFResource& individual,
                                                  const QoRDFResource& listHead, QoRDFConsistencyState& state,
                                                  const QoRDFSemanticRepositoryHook* hook,
                                                  QoRDFProblemReporter* reporter)
{
    QoRDFListCursor cursor(listHead);
    for (QoSymbol item = cursor.Next(); !item.IsNull(); item = cursor.Next())
    {
        const QoRDFResource member = QoRDFResource::Of(item);
        if (!HasClassFlags(member, qocd::ClassOrRestriction) ||
            !TestMembership(individual, QoRDFMembership{member, QoSymbol()}, state, hook, reporter))
            return false;
    }
    return true;
}

// An empty list gives false, the opposite of CheckIntersectionOf. Returning early on the first
// success would change the outcome of CheckIndividual, which goes by the number of problems and
// not by the answer.
bool QoRDFConsistencyChecker::CheckUnionOf(const QoRDFResource& individual, const QoRDFResource& listHead,
                                           QoRDFConsistencyState& state,
                                           const QoRDFSemanticRepositoryHook* hook,
                                           QoRDFProblemReporter* reporter)
{
    // Every member is tried, also after one held: their problems count whatever the answer.
    bool result = false;
    QoRDFListCursor cursor(listHead);
    for (QoSymbol item = cursor.Next(); !item.IsNull(); item = cursor.Next())
    {
        const QoRDFResource member = QoRDFResource::Of(item);
        // A member of the wrong kind ends the walk but does not undo a success found before it.
        if (!HasClassFlags(member, qocd::ClassOrRestriction))
            break;
        if (TestMembership(individual, QoRDFMembership{member, QoSymbol()}, state, hook, reporter))
            result = true;
    }
    return result;
}

// Holds when the individual is not in the complemented class. The membership is put into the state
// with the complement term as its mark, so that a nested check that meets the same class again can
// tell which way it was assumed.
bool QoRDFConsistencyChecker::CheckComplementOf(const QoRDFResource& individual,
                                                const QoRDFResource& complemented,
                                                QoRDFConsistencyState& state,
                                                const QoRDFSemanticRepositoryHook* hook,
                                                QoRDFProblemReporter* reporter)
{
    const QoRDFResource complementTerm = PartnerTerm(hook, qocd::CodeComplementOf);
    QoRDFMembershipGuard guard(state);
    PushMembership(guard, QoRDFMembership{complemented, complementTerm});
    ++state.depth;
    bool result;
    // Only a new entry is expanded, which keeps descriptions that lead back to themselves from
    // recursing without end. For a known entry the mark answers: one made as a complement agrees
    // with this check, one made with a null mark contradicts it.
    if (guard.inserted)
        result = !Nested([&] { return CheckClass(individual, complemented, state, hook, reporter); });
    else
        result = guard.position->complementMark.IsSame(complementTerm);
    // Depth and entry must be restored on both branches, which is why the answer is kept in a
    // variable and not returned above.
    --state.depth;
    PopMembership(guard);
    return result;
}

// Looks for a counterexample, so an individual without values for the property holds. The walk
// stops at the first violation, and at most one problem 55 is added by this call itself.
bool QoRDFConsistencyChecker::CheckAllValuesFrom(
    const QoRDFResource& individual, const QoRDFStatement& onProperty, const QoRDFStatement& constraint,
    QoRDFConsistencyState& state, const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter)
{
    const qocd::RestrictionValues values(onProperty, hook);
    const QoRDFResource range = constraint.GetObjectIfResource();
    if (HasClassFlags(values.property, TF_OWL_OBJECT_PROPERTY))
    {
        return !values.AnyOf(
            individual,
            [&](const QoRDFStatement& value)
            {
                const QoRDFResource object = value.GetObjectIfResource();
                // From here on the marks are those of the value and no longer those of the
                // individual. CheckClass makes them anew before it reads them.
                qocd::RemarkTypeClosure(range.GetRepository(), object, state.markMode);
                if (TestMembership(object, QoRDFMembership{range, QoSymbol()}, state, hook, reporter))
                    return false;
                if (reporter)
                    reporter->Report(55, individual, qocd::ObjectPart(value), qocd::ObjectPart(onProperty),
                                     range);
                return true;
            });
    }
    if (HasClassFlags(values.property, TF_OWL_DATATYPE_PROPERTY))
    {
        return !values.AnyOf(individual,
                             [&](const QoRDFStatement& value)
                             {
                                 if (LiteralMatchesDataRange(QoRDFLiteral::Of(value.GetObject()),
                                                             constraint.GetObject(), hook))
                                     return false;
                                 if (reporter)
                                     reporter->Report(55, individual, qocd::ObjectPart(value),
                                                      values.property, qocd::ObjectPart(constraint));
                                 return true;
                             });
    }
    // A property flagged neither as object nor as datatype property puts no limit on its values.
    return true;
}

// Needs one value that fits, so unlike CheckAllValuesFrom it fails with problem 56 when there is
// no value, and also when the property has neither of the two flags.
bool QoRDFConsistencyChecker::CheckSomeValuesFrom(
    const QoRDFResource& individual, const QoRDFStatement& onProperty, const QoRDFStatement& constraint,
    QoRDFConsistencyState& state, const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter)
{
    const qocd::RestrictionValues values(onProperty, hook);
    const QoRDFResource range = constraint.GetObjectIfResource();
    bool found = false;
    if (HasClassFlags(values.property, TF_OWL_OBJECT_PROPERTY))
    {
        if (PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsRange).IsNull())
            return true;
        // The value is another individual, so it gets a state of its own. The memberships assumed
        // so far are copied, but the disjoint classes are collected from the range, because those
        // of the outer individual say nothing about its value. Depth is not taken over, and the
        // caller's state stays unchanged.
        QoRDFConsistencyState trial;
        trial.namedClasses = state.namedClasses;
        trial.otherDescriptions = state.otherDescriptions;
        CollectDisjointClassesOfTypes(range, trial.disjointClasses, hook);
        // Must agree with the mode passed to RemarkTypeClosure below, as CheckClass reads the
        // marks in the mode of the state it is given.
        trial.markMode = 2;
        found = values.AnyOf(
            individual,
            [&](const QoRDFStatement& value)
            {
                const QoRDFResource object = value.GetObjectIfResource();
                qocd::RemarkTypeClosure(range.GetRepository(), object, 2);
                return TestMembership(object, QoRDFMembership{range, QoSymbol()}, trial, hook, reporter);
            });
    }
    else if (HasClassFlags(values.property, TF_OWL_DATATYPE_PROPERTY))
    {
        found = values.AnyOf(individual,
                             [&](const QoRDFStatement& value) {
                                 return LiteralMatchesDataRange(QoRDFLiteral::Of(value.GetObject()),
                                                                constraint.GetObject(), hook);
                             });
    }
    if (!found && reporter)
        reporter->Report(56, individual, qocd::ObjectPart(onProperty), qocd::ObjectPart(constraint),
                         QoSymbol());
    return found;
}

// Looks for the one wanted object among the values. No other class is expanded, so the state is
// not needed.
bool QoRDFConsistencyChecker::CheckHasValue(const QoRDFResource& individual, const QoRDFStatement& onProperty,
                                            const QoRDFStatement& constraint,
                                            QoRDFConsistencyState& /*state*/,
                                            const QoRDFSemanticRepositoryHook* hook,
                                            QoRDFProblemReporter* reporter)
{
    const qocd::RestrictionValues values(onProperty, hook);
    const QoSymbol& wanted = constraint.GetObject();
    const bool found = values.AnyOf(individual,
                                    [&](const QoRDFStatement& value)
                                    {
                                        const QoSymbol& object = value.GetObject();
                                        // Resources must be the same one. Literals are compared
                                        // with ==, not by datatype value as in
                                        // LiteralMatchesDataRange, and a null wanted object
                                        // matches no literal.
                                        if (value.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE)
                                            return object.IsSame(wanted);
                                        return value.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL &&
                                               !wanted.IsNull() && object == wanted;
                                    });
    if (!found && reporter)
        reporter->Report(57, individual, qocd::ObjectPart(onProperty), qocd::ObjectPart(constraint),
                         QoSymbol());
    return found;
}

// With a count of 0 only a bound of 0 is met.
bool QoRDFConsistencyChecker::CheckMinCardinality(
    const QoRDFResource& individual, const QoRDFStatement& onProperty, const QoRDFStatement& constraint,
    QoRDFConsistencyState& /*state*/, const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter)
{
    return qocd::CheckCardinalityBound(individual, onProperty, constraint, hook, reporter,
                                       qocd::CardinalityKind::Min);
}

// A bound that cannot be read counts as 0, so a single value is then already too many.
bool QoRDFConsistencyChecker::CheckMaxCardinality(
    const QoRDFResource& individual, const QoRDFStatement& onProperty, const QoRDFStatement& constraint,
    QoRDFConsistencyState& /*state*/, const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter)
{
    return qocd::CheckCardinalityBound(individual, onProperty, constraint, hook, reporter,
                                       qocd::CardinalityKind::Max);
}

bool QoRDFConsistencyChecker::CheckCardinality(
    const QoRDFResource& individual, const QoRDFStatement& onProperty, const QoRDFStatement& constraint,
    QoRDFConsistencyState& /*state*/, const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter)
{
    return qocd::CheckCardinalityBound(individual, onProperty, constraint, hook, reporter,
                                       qocd::CardinalityKind::Exact);
}

// The description takes one of three forms: a data range with an enumeration, a datatype, or a
// plain literal to be equal to. A resource that is neither of the first two matches nothing.
bool LiteralMatchesDataRange(const QoSymbol& literalSymbol, const QoSymbol& description,
                             const QoRDFSemanticRepositoryHook* hook)
{
    const QoRDFLiteral literal = QoRDFLiteral::Of(literalSymbol);
    const QoXSDatatype* value = literal.GetXSDDatatype();
    if (const QoRDFResource range = QoRDFResource::Of(description); !range.IsNull())
    {
        if (HasClassFlags(range, TF_OWL_DATARANGE))
        {
            const QoRDFResource oneOf = PartnerTerm(hook, qocd::CodeOneOf);
            if (oneOf.IsNull())
                return false;
            auto [at, end] = range.GetStatements().equal_range(QoRDFStatement(oneOf));
            // The range found by equal_range may hold statements with other predicates, so the
            // walk goes on to the first that really uses oneOf. Without one the data range is
            // empty and nothing matches.
            for (; at != end && !at->GetPredicate().IsSame(oneOf); ++at)
            {
            }
            if (at == end)
                return false;
            QoRDFListCursor cursor(at->GetObjectIfResource());
            for (QoSymbol item = cursor.Next(); !item.IsNull(); item = cursor.Next())
            {
                const QoRDFLiteral member = QoRDFLiteral::Of(item);
                const QoXSDatatype* memberValue = member.GetXSDDatatype();
                // Two untyped literals are compared by text. If just one has a datatype,
                // DatatypeValuesMatch gets a null and refuses, so a typed literal never equals an
                // untyped one even with the same text.
                if (!value && !memberValue)
                {
                    if (literal.GetText() == member.GetText())
                        return true;
                }
                else if (qocd::DatatypeValuesMatch(value, memberValue))
                    return true;
            }
            return false;
        }
        if (HasClassFlags(range, TF_RDFS_DATATYPE))
        {
            const std::unique_ptr<QoXSDatatype> datatype = GetXSDDatatypeOfResource(range);
            // Only the text is tested against the datatype of the range; the literal's own
            // datatype is not asked. An unknown datatype gives null and refuses.
            return datatype && datatype->IsValidSymbolText(literal.GetText());
        }
        return false;
    }
    const QoRDFLiteral expected = QoRDFLiteral::Of(description);
    if (expected.IsNull())
        return false;
    // The same rule as in the enumeration: a typed literal needs a typed partner of equal value.
    if (value)
        return qocd::DatatypeValuesMatch(value, expected.GetXSDDatatype());
    // Reached only for an untyped literal, which must meet an equal symbol that has no datatype
    // either.
    return !expected.GetXSDDatatype() && literalSymbol == description;
}
