/*
 * Finds the properties that apply to a class, with bounds on how often each may occur.
 * Restrictions reached through subClassOf and through intersectionOf lists come first and are
 * merged into one entry per property; properties whose rdfs:domain is the class are then added
 * where no entry exists. The vocabulary terms come from the semantic hook, and a term it does not
 * supply matches nothing, so without a hook the map is left as it was.
 */
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"

namespace
{

constexpr uint32_t CODE_NIL = 0x10;
constexpr uint32_t CODE_INTERSECTION_OF = 0x800001;
constexpr uint32_t CODE_SUBCLASS_OF = 0x101;
constexpr uint32_t CODE_DOMAIN = 0x41;
constexpr uint32_t CODE_ON_PROPERTY = 0x4000001;
constexpr uint32_t PROPERTY_TYPE_BITS = 0x31D00000;
// All 64 bits set, 18446744073709551615. It stands for no upper bound and is also where
// ReadCardinality stops on overflow.
constexpr uint64_t NO_MAXIMUM = ~uint64_t(0);

bool HasClassBits(const QoRDFResource& resource, uint32_t bits)
{
    const uint32_t word = resource.GetTypeFlags();
    return (word & 1) == 0 && (word & bits) != 0;
}

// The value of an xsd:nonNegativeInteger literal; beyond 64 bits it stays at the largest number
// rather than wrapping.
bool ReadCardinality(const QoRDFStatement& statement, uint64_t& value)
{
    if (statement.GetObjectKind() != QoRDFStatement::OBJECT_LITERAL)
        return false;
    const QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
    const QoXSDatatype* datatype = literal.GetXSDDatatype();
    if (!datatype || datatype->GetTypeCode() != QoXSNonNegativeInteger || !datatype->IsValid())
        return false;
    const char16_t* text = literal.GetText().c_str();
    value = 0;
    bool digits = false;
    for (; *text; ++text)
    {
        const char16_t c = *text;
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'+')
            continue;
        if (c < u'0' || c > u'9')
            break;
        digits = true;
        const uint64_t digit = static_cast<uint64_t>(c - u'0');
        // The limit is checked before multiplying, since afterwards the value would already have
        // wrapped. With 1844674407370955161 read so far, a next digit 5 still fits and gives
        // exactly the largest number, while 6 is replaced by it; further digits then leave it
        // there.
        value = value > (NO_MAXIMUM - digit) / 10 ? NO_MAXIMUM : value * 10 + digit;
    }
    // A text without a digit is refused, so an empty literal does not count as 0.
    return digits;
}

struct Terms
{
    QoRDFResource nil, intersectionOf, subClassOf, minCardinality, maxCardinality, cardinality, onProperty;
};

Terms TermsOf(const QoRDFResource& cls)
{
    Terms terms;
    if (QoRDFSemanticRepositoryHook* hook = GetSemanticHook(cls))
    {
        terms.nil = hook->GetTermResource(CODE_NIL);
        terms.intersectionOf = hook->GetTermResource(CODE_INTERSECTION_OF);
        terms.subClassOf = hook->GetTermResource(CODE_SUBCLASS_OF);
        terms.minCardinality = hook->GetTermResource(TERM_OWL_MINCARDINALITY);
        terms.maxCardinality = hook->GetTermResource(TERM_OWL_MAXCARDINALITY);
        terms.cardinality = hook->GetTermResource(TERM_OWL_CARDINALITY);
        terms.onProperty = hook->GetTermResource(CODE_ON_PROPERTY);
    }
    return terms;
}

// The null test keeps a term that was not supplied from matching a null resource.
bool Is(const QoRDFResource& resource, const QoRDFResource& term)
{
    return !term.IsNull() && resource.IsSame(term);
}

} // namespace

void CollectRestrictedProperties(const QoRDFResource& cls, ClassPropertyMap& map)
{
    if (cls.IsNull())
        return;
    const Terms terms = TermsOf(cls);
    std::vector<QoRDFResource> candidates;
    for (const QoRDFStatement& statement : cls.GetStatements())
    {
        const QoRDFResource object = statement.GetObjectIfResource();
        if (object.IsNull())
            continue;
        const QoRDFResource predicate = statement.GetPredicate();
        if (Is(predicate, terms.subClassOf))
            candidates.push_back(object);
        else if (Is(predicate, terms.intersectionOf))
        {
            // Each cell once: a list closed into a circle ends.
            std::unordered_set<const QoRDFResourceImpl*> visited;
            // The walk also ends at a cell not typed as a list, at a nil member and at a missing
            // rest; members gathered until then are kept.
            for (QoRDFResource cell = object; !cell.IsNull() && visited.insert(cell.GetImpl()).second;)
            {
                if (!HasClassBits(cell, TF_RDF_LIST))
                    break;
                const auto [first, rest] = GetListCell(cell);
                const QoRDFResource member = first.IsNull() ? QoRDFResource() : first.GetObjectIfResource();
                if (Is(member, terms.nil))
                    break;
                if (!member.IsNull())
                    candidates.push_back(member);
                cell = rest.IsNull() ? QoRDFResource() : rest.GetObjectIfResource();
            }
        }
    }

    // Holds the properties that some restriction gives a maximum of 0. Erasing the map entry is
    // not enough, because a later candidate would put it back: with maximum 0 first and minimum 1
    // second, the property still stays out.
    std::unordered_set<const QoRDFResourceImpl*> excluded;
    for (const QoRDFResource& candidate : candidates)
    {
        // The candidates also include ordinary superclasses, which are not looked into any
        // further.
        if (!HasClassBits(candidate, TF_OWL_RESTRICTION))
            continue;
        // Property and bounds are gathered over all statements before they are used, since
        // onProperty may come after the cardinality.
        QoRDFResource property;
        uint64_t minimum = 0;
        uint64_t maximum = NO_MAXIMUM;
        bool zeroMaximum = false;
        for (const QoRDFStatement& statement : candidate.GetStatements())
        {
            const QoRDFResource predicate = statement.GetPredicate();
            const QoRDFResource object = statement.GetObjectIfResource();
            uint64_t n = 0;
            if (Is(predicate, terms.onProperty))
            {
                // An object not typed as a property is ignored; without another onProperty the
                // whole restriction then has no effect.
                if (!object.IsNull() && HasClassBits(object, PROPERTY_TYPE_BITS))
                    property = object;
            }
            else if (!ReadCardinality(statement, n))
                continue;
            else if (Is(predicate, terms.minCardinality))
                minimum = n;
            else if (Is(predicate, terms.maxCardinality))
            {
                maximum = n;
                // Once set it stays set, so a later nonzero maximum in the same restriction cannot
                // undo a 0.
                zeroMaximum = zeroMaximum || n == 0;
            }
            else if (Is(predicate, terms.cardinality))
            {
                minimum = maximum = n;
                zeroMaximum = zeroMaximum || n == 0;
            }
        }
        if (property.IsNull())
            continue;
        if (zeroMaximum)
        {
            excluded.insert(property.GetImpl());
            map.erase(property);
            continue;
        }
        if (excluded.count(property.GetImpl()))
            continue;
        auto [at, inserted] = map.emplace(property, ClassPropertyEntry{property, minimum, maximum});
        // All restrictions on a property hold together, so the tighter bounds win: 1 to 5 merged
        // with at least 2 and no maximum gives 2 to 5. Entries the caller's map already had take
        // part too.
        if (!inserted)
        {
            at->second.minimum = std::max(at->second.minimum, minimum);
            if (maximum != NO_MAXIMUM)
                at->second.maximum = std::min(at->second.maximum, maximum);
        }
    }
}

// Answers map.end() on every path; the result is in map.
ClassPropertyMap::iterator CollectClassProperties(const QoRDFResource& cls, ClassPropertyMap& map,
                                                  bool includeBlankNodes)
{
    CollectRestrictedProperties(cls, map);
    QoRDFRepository* repository = cls.GetRepository();
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(cls);
    const QoRDFResource domain = hook ? hook->GetTermResource(CODE_DOMAIN) : QoRDFResource();
    if (!repository || domain.IsNull())
        return map.end();
    // The statements with rdfs:domain are one run of the predicate index.
    auto range = repository->GetPredicateIndex().equal_range(QoRDFStatement(domain));
    for (auto at = range.first; at != range.second; ++at)
    {
        if (!at->GetPredicate().IsSame(domain) || at->GetObjectKind() != QoRDFStatement::OBJECT_RESOURCE ||
            !at->GetObjectResource().IsSame(cls))
            continue;
        const QoRDFResource property = at->GetSubject();
        if (property.GetKind() == QoRDFResource::KIND_ANONYMOUS && !includeBlankNodes)
            continue;
        // An entry made from restrictions is left alone by emplace. A property known only by its
        // domain gets 0 as its maximum, not NO_MAXIMUM.
        map.emplace(property, ClassPropertyEntry{property, 0, 0});
    }
    return map.end();
}
