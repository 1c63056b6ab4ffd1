/*
 * Decides whether an RDF property counts as complex and checks the literal values of cardinality
 * statements. A property is complex when its own functional or inverse-functional flag or a
 * cardinality restriction on it says so, or when an inverse or super-property reached from it is
 * complex. One shared test examines a single property and hands back its neighbours. The walks
 * differ in what they start from and in whether they remember results between calls. The value
 * check works apart from them: it parses each literal and gathers its verdict in a record that the
 * caller passes in.
 */
#include "rdf/semantics/QoRDFComplexProperty.h"

#include <string>
#include <vector>

#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFTypeFlags.h"

namespace
{

// owl:onProperty, whose code belongs to this term only.
constexpr uint32_t ComplexTermOnProperty = 0x4000001;

bool ComplexIsCSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool ComplexIsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Compares by implementation object, not by URI text. Two null resources are not the same, so a
// missing object or term matches nothing.
bool ComplexSame(const QoRDFResource& a, const QoRDFResource& b)
{
    return !a.IsNull() && a.GetImpl() == b.GetImpl();
}

// The statements of one predicate in an index ordered by predicate URI.
std::pair<QoRDFStatementSet::const_iterator, QoRDFStatementSet::const_iterator>
ComplexRun(const QoRDFStatementSet& set, const QoRDFResource& predicate)
{
    // The probe statement carries only a predicate, so the set passed in must be ordered by
    // predicate first. Callers still compare each predicate by identity within the range.
    return set.equal_range(QoRDFStatement(predicate));
}

// The properties a walk still has to look at, each taken in once.
struct ComplexWalk
{
    // Refers to the caller's set, so whatever an earlier walk put there is skipped by this one
    // too.
    QoRDFComplexPropertyVisited& visited;
    std::vector<QoRDFResource> pending;

    void Add(const QoRDFResource& property)
    {
        // The insert succeeds only on the first meeting, which is what ends the walk when inverses
        // or super-properties form a cycle.
        if (!property.IsNull() && visited.insert(property.GetImpl()).second)
            pending.push_back(property);
    }
};

// Queues every Q of "Q owl:inverseOf P".
void ComplexAddInverses(ComplexWalk& walk, const QoRDFResource& property, const QoRDFResource& inverseOf,
                        const QoRDFStatementSet& index)
{
    if (property.IsNull() || inverseOf.IsNull())
        return;
    auto [first, last] = ComplexRun(index, inverseOf);
    for (auto it = first; it != last; ++it)
    {
        if (ComplexSame(it->GetPredicate(), inverseOf) && ComplexSame(it->GetObjectIfResource(), property))
            walk.Add(it->GetSubject());
    }
}

// Whether a property is complex by its own flags or a cardinality restriction on it; its
// neighbours (inverses Q of "Q owl:inverseOf P", super-properties) go to next. A vocabulary
// property is neither complex nor walked through.
bool ComplexOwnTest(const QoRDFResource& property, std::vector<QoRDFResource>& next)
{
    // The vocabulary test must come first: it returns before the functional flags are looked at.
    // The flags are then tried before the index scans because they need no search. Neighbours are
    // appended only after every test of the property itself has failed, so a true result leaves
    // next untouched.
    const uint32_t word = property.GetTypeFlags();
    if (word & TF_PROPERTY_CODE)
        return false;
    if (word & (TF_OWL_FUNCTIONAL | TF_OWL_INVERSE_FUNCTIONAL))
        return true;
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(property);
    QoRDFRepository* repository = property.GetRepository();
    if (!hook || !repository)
        return false;
    const QoRDFStatementSet& index = repository->GetPredicateIndex();
    for (uint32_t code : {TERM_OWL_CARDINALITY, TERM_OWL_MINCARDINALITY, TERM_OWL_MAXCARDINALITY})
    {
        if (HasCardinalityRestrictionOn(property, hook->GetTermResource(code), index))
            return true;
    }
    const QoRDFResource inverseOf = hook->GetTermResource(TERM_OWL_INVERSEOF);
    if (!inverseOf.IsNull())
    {
        // Inverses are found from the object side, so this scans all inverseOf statements of the
        // repository. Super-properties below need only the property's own statements.
        auto [first, last] = ComplexRun(index, inverseOf);
        for (auto it = first; it != last; ++it)
        {
            if (ComplexSame(it->GetPredicate(), inverseOf) &&
                ComplexSame(it->GetObjectIfResource(), property))
                next.push_back(it->GetSubject());
        }
    }
    // Complexity passes down from super-property to sub-property: with "A subPropertyOf B" and B
    // functional, testing A queues B, and B then makes A complex.
    const QoRDFResource subPropertyOf = hook->GetTermResource(TERM_RDFS_SUBPROPERTYOF);
    if (!subPropertyOf.IsNull())
    {
        auto [first, last] = ComplexRun(property.GetStatements(), subPropertyOf);
        for (auto it = first; it != last; ++it)
        {
            const QoRDFResource object = it->GetObjectIfResource();
            if (ComplexSame(it->GetPredicate(), subPropertyOf) && !object.IsNull())
                next.push_back(object);
        }
    }
    return false;
}

// Whether some queued property, or one reached from it through inverses and super-properties, is
// complex by its own flags or a cardinality restriction on it.
bool ComplexRunWalk(ComplexWalk& walk)
{
    std::vector<QoRDFResource> next;
    while (!walk.pending.empty())
    {
        // Takes the newest entry first. The order affects only how soon a complex property is
        // found, not the answer.
        const QoRDFResource property = walk.pending.back();
        walk.pending.pop_back();
        next.clear();
        if (ComplexOwnTest(property, next))
            return true;
        for (const QoRDFResource& neighbour : next)
            walk.Add(neighbour);
    }
    return false;
}

} // namespace

// Reads optional white space, an optional plus sign and at least one digit. On success, position
// moves past the digits and count includes the skipped space and sign: " +12" gives value 12 and
// count 4. On failure, position, value and count keep their old contents.
bool ReadUnsigned32(const char16_t* text, size_t length, size_t& position, uint32_t& value, size_t& count)
{
    size_t at = position;
    while (at < length && ComplexIsCSpace(text[at]))
        ++at;
    if (at < length && text[at] == u'+')
        ++at;
    if (at >= length || !ComplexIsDigit(text[at]))
        return false;
    uint64_t number = 0;
    while (at < length && ComplexIsDigit(text[at]))
    {
        number = number * 10 + static_cast<uint64_t>(text[at] - u'0');
        // Checked after every digit, so the 64-bit number cannot overflow itself. 4294967295
        // passes, 4294967296 is refused.
        if (number > 0xffffffffu)
            return false;
        ++at;
    }
    if (at < length && text[at] == u'.')
        return false;
    value = static_cast<uint32_t>(number);
    count = at - position;
    position = at;
    return true;
}

// Checks the form only and computes no value, so the digits may be of any length. A minus sign is
// accepted only before zeros: "-0" passes, "-5" fails. Unlike ReadUnsigned32 it skips no leading
// white space. Position moves only on success.
bool ReadNonNegativeInteger(const char16_t* text, size_t length, size_t& position)
{
    size_t at = position;
    bool negative = false;
    if (at < length && (text[at] == u'+' || text[at] == u'-'))
        negative = text[at++] == u'-';
    const size_t digits = at;
    while (at < length && ComplexIsDigit(text[at]))
    {
        if (negative && text[at] != u'0')
            return false;
        ++at;
    }
    if (at == digits)
        return false;
    position = at;
    return true;
}

// Runs the value check on each literal statement in the range whose predicate is one of the three
// terms. Single results are dropped and the loop goes on after a bad value, so the outcome must be
// read from the record, which is returned by reference.
QoRDFCardinalityValueTest&
CheckCardinalityValues(QoRDFStatementSet::const_iterator first, QoRDFStatementSet::const_iterator last,
                       const QoRDFResource& cardinality, const QoRDFResource& minCardinality,
                       const QoRDFResource& maxCardinality, QoRDFCardinalityValueTest& record)
{
    for (auto it = first; it != last; ++it)
    {
        if (it->GetObjectKind() != QoRDFStatement::OBJECT_LITERAL)
            continue;
        const QoRDFResource predicate = it->GetPredicate();
        if (ComplexSame(predicate, cardinality) || ComplexSame(predicate, minCardinality) ||
            ComplexSame(predicate, maxCardinality))
            CheckCardinalityValue(record, *it);
    }
    return record;
}

// Returns true when the value is acceptable at the record's level. A null literal is treated as
// empty text, which neither reader accepts, so it clears valid. The reporter is optional; the
// record is updated without it.
bool CheckCardinalityValue(QoRDFCardinalityValueTest& record, const QoRDFStatement& statement)
{
    const QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
    const char16_t* text = literal.IsNull() ? nullptr : literal.GetText().c_str();
    const size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
    if (!text)
        text = u"";
    size_t position = 0;
    uint32_t value = 0;
    size_t count = 0;
    bool large = false;
    if (!ReadUnsigned32(text, length, position, value, count))
    {
        position = 0;
        if (!ReadNonNegativeInteger(text, length, position))
        {
            record.valid = false;
            if (record.reporter)
                record.reporter->Report(5, statement, QoRDFStatementPart::Create(statement, 2));
            return false;
        }
        // The text is a well-formed integer that did not fit the 32-bit reader, such as
        // 4294967296, so value must not be relied on from here.
        large = true;
    }
    if (position != length)
        return false;
    // At level 4 only 0 and 1 pass. A value of 2 sets species to 3 and returns false but leaves
    // valid alone; at other levels the same value is accepted.
    if (record.level == 4 && (large || value > 1))
    {
        record.species = 3;
        if (record.reporter)
            record.reporter->Report(6, statement, QoRDFStatementPart::Create(statement, 2));
        return false;
    }
    return true;
}

// The start is queued directly, so it is tested even if visited already holds it. Its neighbours
// are not: with a reused set, false speaks only for properties not met before.
bool IsComplexProperty(const QoRDFResource& property, QoRDFComplexPropertyVisited& visited)
{
    if (property.IsNull())
        return false;
    ComplexWalk walk{visited, {}};
    // The start goes in as well, so that a cycle back to it ends.
    visited.insert(property.GetImpl());
    walk.pending.push_back(property);
    return ComplexRunWalk(walk);
}

// Gives the same kind of answer as IsComplexProperty but uses its own visited set and keeps
// results in the cache. Cached answers are not rechecked here, so the cache holds only while the
// statements and flags behind it stay unchanged.
bool IsComplexPropertyCached(const QoRDFResource& property, QoRDFComplexPropertyCache& cache)
{
    if (property.IsNull())
        return false;
    // The walk keeps for each property the one it was reached from, so that the path to a complex
    // property can be marked complex too.
    struct Step
    {
        QoRDFResource property;
        // An index into steps, not a pointer, because the vector may move its elements as it
        // grows.
        size_t from;
    };
    constexpr size_t none = static_cast<size_t>(-1);
    std::vector<Step> steps;
    std::vector<size_t> pending;
    QoRDFComplexPropertyVisited visited;
    auto markPath = [&](size_t at)
    {
        // Follows the from links back to the start, whose link is none. If P led to Q and Q to a
        // functional R, then R, Q and P are all marked. Properties on side branches stay unmarked,
        // since nothing is proved about them yet.
        for (; at != none; at = steps[at].from)
            cache.complex.insert(steps[at].property.GetImpl());
    };
    auto reach = [&](const QoRDFResource& reached, size_t from)
    {
        const QoRDFResourceImpl* impl = reached.GetImpl();
        // False here means only that nothing complex was found at this step: the property is known
        // to be simple, or was already met in this walk.
        if (cache.simple.count(impl) != 0 || !visited.insert(impl).second)
            return false;
        steps.push_back({reached, from});
        if (cache.complex.count(impl) != 0)
        {
            markPath(steps.size() - 1);
            return true;
        }
        pending.push_back(steps.size() - 1);
        return false;
    };
    if (reach(property, none))
        return true;
    // Tells a start already known to be simple from one just queued, since reach returns false for
    // both.
    if (cache.simple.count(property.GetImpl()) != 0)
        return false;
    std::vector<QoRDFResource> next;
    while (!pending.empty())
    {
        const size_t at = pending.back();
        pending.pop_back();
        next.clear();
        const QoRDFResource current = steps[at].property;
        if (ComplexOwnTest(current, next))
        {
            markPath(at);
            return true;
        }
        for (const QoRDFResource& neighbour : next)
        {
            if (reach(neighbour, at))
                return true;
        }
    }
    // Nothing complex is reachable from any property this walk met.
    cache.simple.insert(visited.begin(), visited.end());
    return false;
}

// Looks for a restriction that carries the cardinality term and names the property through
// onProperty. The index must be ordered by predicate. A null property or term, or a missing hook,
// gives false.
bool HasCardinalityRestrictionOn(const QoRDFResource& property, const QoRDFResource& cardinalityTerm,
                                 const QoRDFStatementSet& predicateIndex)
{
    if (property.IsNull() || cardinalityTerm.IsNull())
        return false;
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(cardinalityTerm);
    const QoRDFResource onProperty = hook ? hook->GetTermResource(ComplexTermOnProperty) : QoRDFResource();
    if (onProperty.IsNull())
        return false;
    auto [first, last] = ComplexRun(predicateIndex, cardinalityTerm);
    for (auto it = first; it != last; ++it)
    {
        if (!ComplexSame(it->GetPredicate(), cardinalityTerm))
            continue;
        const QoRDFResource restriction = it->GetSubject();
        auto [from, to] = ComplexRun(restriction.GetStatements(), onProperty);
        for (auto at = from; at != to; ++at)
        {
            if (!ComplexSame(at->GetPredicate(), onProperty))
                continue;
            if (ComplexSame(at->GetObjectIfResource(), property))
                return true;
            // Only the first onProperty statement of a restriction is compared; later ones are
            // ignored.
            break;
        }
    }
    return false;
}

// Starts from the inverses rather than from the property itself, so the property's own flags and
// restrictions count only if the walk leads back to it.
bool HasComplexInverse(const QoRDFResource& property, const QoRDFResource& inverseOfTerm,
                       const QoRDFStatementSet& predicateIndex, QoRDFComplexPropertyVisited& visited)
{
    if (property.IsNull() || inverseOfTerm.IsNull())
        return false;
    ComplexWalk walk{visited, {}};
    ComplexAddInverses(walk, property, inverseOfTerm, predicateIndex);
    return ComplexRunWalk(walk);
}
