#pragma once

// The questions the consistency rules ask over and over: which resources a symmetric vocabulary
// property (owl:sameAs, owl:differentFrom, owl:disjointWith, rdfs:subClassOf ...) links to a
// resource, which individuals an owl:AllDifferent declares different from it, which properties count
// as a property, which items an RDF list holds and how many distinct values a property has.
//
// Answers are sets of statement parts, so that a problem can point at the statement that links two
// resources. Sets are ordered by the URI of the resource each part points at, so one document gives
// the same answers in the same order in every run. Walks along subClassOf and subPropertyOf chains
// keep their own stacks: a chain of any length read from a file is walked without deep recursion,
// and visited sets end cycles.
//
// A check over a whole document holds a QoRDFPartnerIndex for its duration: the per-resource
// questions then look up the statements that name a resource instead of walking every statement of
// a property, and a check of n individuals stays linear. Without one they walk, with the same
// answers.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"

class QoXSDatatype;

// Orders the values that statement parts point at: the null symbol first, then resources by URI,
// then literals by text and datatype or language, then anything else; objects that compare equal
// there fall back to their address (which only separates distinct objects of one URI or text).
struct QoRDFPartKeyLess
{
    bool operator()(const QoSymbol& a, const QoSymbol& b) const;
};

// An ordered set of statement parts keyed by the value each part points at. Inserting a part whose
// value is already present keeps the part already there.
class QoRDFPartSet
{
public:
    using Map = std::map<QoSymbol, QoSymbol, QoRDFPartKeyLess>;
    using const_iterator = Map::const_iterator;

    // True when it inserted.
    bool Insert(const QoSymbol& part);
    // The part that points at the value, or the null symbol.
    const QoSymbol& Find(const QoSymbol& value) const;
    bool PointsAt(const QoSymbol& value) const { return !Find(value).IsNull(); }
    size_t Size() const { return parts.size(); }
    bool IsEmpty() const { return parts.empty(); }
    void Clear() { parts.clear(); }
    const_iterator begin() const { return parts.begin(); }
    const_iterator end() const { return parts.end(); }
    // The first part in set order, or the null symbol.
    const QoSymbol& First() const;

private:
    Map parts;
};

// Resources by identity, to stop walks.
using QoRDFVisitedSet = std::unordered_set<const QoSymbolImpl*>;

// Distinct literal objects (not yet distinct values), in the order they were added.
class QoRDFLiteralSet
{
public:
    bool Insert(const QoRDFLiteral& literal);
    size_t Size() const { return literals.size(); }
    const std::vector<QoRDFLiteral>& Items() const { return literals; }

private:
    std::vector<QoRDFLiteral> literals;
    std::unordered_set<const QoSymbolImpl*> seen;
};

// Statements of the partner properties by the resources they name, built one property at a time on
// first use and kept while the object lives. The model must not change meanwhile: the consistency
// check changes only the traversal marks of resources. While it lives it is the index of its
// repository; a second index of the same repository stands in for the first until it goes.
class QoRDFPartnerIndex
{
public:
    explicit QoRDFPartnerIndex(QoRDFRepository& repository);
    QoRDFPartnerIndex(const QoRDFPartnerIndex&) = delete;
    QoRDFPartnerIndex& operator=(const QoRDFPartnerIndex&) = delete;
    ~QoRDFPartnerIndex();

    // The index that stands for the repository now, or null.
    static QoRDFPartnerIndex* Of(const QoRDFRepository* repository);

    using Statements = std::vector<QoRDFStatement>;
    // The statements with predicate p whose subject or object is r, each once, in index order.
    const Statements& Naming(const QoRDFResource& p, const QoRDFResource& r);
    // The statements with predicate p whose object is the resource r, in index order.
    const Statements& WithObject(const QoRDFResource& p, const QoRDFResource& r);
    // The owl:distinctMembers statements (predicate p) whose list holds r, each once, in index order.
    const Statements& ListsHolding(const QoRDFResource& p, const QoRDFResource& r);
    // The rdf:first statement of every cell of a list from its head, in list order (the last of
    // each cell's rdf:first statements; a cell without one adds nothing).
    const Statements& ListItems(const QoRDFResource& head);
    // The resources from which a walk along superclasses or super-properties meets no statement
    // with predicate p: a later walk need not pass them again.
    std::unordered_set<const QoSymbolImpl*>& FruitlessWalks(const QoRDFResource& p)
    {
        return RunsOf(p).fruitless;
    }

private:
    struct Runs
    {
        bool naming = false;
        bool byObject = false;
        bool lists = false;
        std::unordered_map<const QoSymbolImpl*, Statements> namingOf;
        std::unordered_map<const QoSymbolImpl*, Statements> withObject;
        std::unordered_map<const QoSymbolImpl*, Statements> listsHolding;
        std::unordered_set<const QoSymbolImpl*> fruitless;
    };
    Runs& RunsOf(const QoRDFResource& p);

    QoRDFRepository& repository;
    QoRDFPartnerIndex* previous = nullptr;
    std::unordered_map<const QoSymbolImpl*, Runs> runs;
    std::unordered_map<const QoSymbolImpl*, Statements> listItems;
    static const Statements noStatements;
};

// Partner sets. Each answers the size of its result.
size_t CollectPartners(const QoRDFResource& x, const QoRDFResource& p, QoRDFPartSet& result,
                       QoRDFVisitedSet& visited);
size_t CollectDisjointClasses(const QoRDFResource& c, QoRDFPartSet& result,
                              const QoRDFSemanticRepositoryHook* hook);
size_t CollectDisjointClassesOfTypes(const QoRDFResource& x, QoRDFPartSet& result,
                                     const QoRDFSemanticRepositoryHook* hook);
size_t CollectDifferentFrom(const QoRDFResource& x, QoRDFPartSet& result,
                            const QoRDFSemanticRepositoryHook* hook);
size_t CollectSameAs(const QoRDFResource& x, QoRDFPartSet& result, const QoRDFSemanticRepositoryHook* hook);
size_t CollectAllDifferentPartners(const QoRDFResource& x, QoRDFPartSet& result,
                                   const QoRDFSemanticRepositoryHook* hook);
// The different-from partners of x followed by its AllDifferent partners, in one set.
size_t CollectDeclaredDifferent(const QoRDFResource& x, QoRDFPartSet& result,
                                const QoRDFSemanticRepositoryHook* hook);
// True when d or s is empty or no member of d points at a resource a member of s points at; else
// false with the first such member of d in `out`.
bool PartnerSetsOverlap(const QoRDFPartSet& d, const QoRDFPartSet& s, QoSymbol& out);
// The properties below x through p (rdfs:subPropertyOf), transitively: part(S, 0) of each link.
size_t CollectSubProperties(const QoRDFResource& x, const QoRDFResource& p, QoRDFPartSet& result);
// CollectSubProperties as the rules ask for it: only for an object or datatype property and when
// the rdfs:subPropertyOf term exists.
size_t CollectSubPropertiesOf(const QoRDFResource& x, QoRDFPartSet& result,
                              const QoRDFSemanticRepositoryHook* hook);
// The equivalent properties of x, then its sub-properties; the caller adds x itself first.
size_t CollectValueProperties(const QoRDFResource& x, QoRDFPartSet& result,
                              const QoRDFSemanticRepositoryHook* hook);

// Walks one RDF list. The walk ends at the first null item: at rdf:nil, at a cell without rdf:rest,
// and at a cell it has passed before (a cyclic list).
class QoRDFListCursor
{
public:
    explicit QoRDFListCursor(const QoRDFResource& head);

    // Steps to the next cell and answers its item.
    QoSymbol Next();
    // The object of the current cell's first rdf:first statement, or the null symbol when the cell
    // is null or rdf:nil (or has no rdf:first).
    QoSymbol CurrentItem() const;
    const QoRDFResource& GetCurrentCell() const { return current; }
    uint64_t GetStepCount() const { return steps; }

private:
    QoRDFResource head;
    QoRDFResource current;
    QoRDFResource nil;
    QoRDFResource first;
    QoRDFResource rest;
    uint64_t steps = 0;
    bool started = false;
    QoRDFVisitedSet cells;
};

// {rdf:first statement, rdf:rest statement} of the cell of list l that holds the value, or a pair
// of null statements (a cyclic or broken list ends the search too). With `previous`, it receives
// the cell before the one found (rdf:nil when nothing is found).
std::pair<QoRDFStatement, QoRDFStatement> FindListCell(const QoRDFResource& l, const QoSymbol& value,
                                                       QoRDFResource* previous = nullptr);

// Counting.
// The distinct values of the property pp points at and of its sub-properties among the statements
// [begin, end): individuals by CountDistinctIndividuals, literals by CountDistinctLiterals.
uint64_t CountDistinctValues(QoRDFStatementSet::const_iterator begin, QoRDFStatementSet::const_iterator end,
                             const QoSymbol& pp, const QoRDFSemanticRepositoryHook* hook);
// A value counts as one more only when it is declared different from every value counted before it.
uint64_t CountDistinctIndividuals(const QoRDFPartSet& v, const QoRDFSemanticRepositoryHook* hook);
// Literals by value: typed ones by their datatype values, the others by their text.
uint64_t CountDistinctLiterals(const QoRDFLiteralSet& w);
// True when every resource a member of k points at is pointed at by a member of d.
bool ContainsAllOf(const QoRDFPartSet& d, const QoRDFPartSet& k);
// P or one of its super-properties has the class bit.
bool HasInheritedPropertyFlag(const QoRDFResource& p, uint32_t bit, const QoRDFSemanticRepositoryHook* hook,
                              QoRDFVisitedSet& visited);

// The datatype value of an XML Schema datatype URI, or null.
std::unique_ptr<QoXSDatatype> GetXSDDatatypeOfResource(const QoRDFResource& resource);

// The statements with predicate p whose object is the resource r, in index order: from the index of
// the repository when one stands, else found by a walk into `scratch`.
const QoRDFPartnerIndex::Statements& StatementsWithObject(const QoRDFResource& p, const QoRDFResource& r,
                                                          QoRDFPartnerIndex::Statements& scratch);

// The resource an RDF statement part points at (null when it points at a literal).
QoRDFResource PartResource(const QoSymbol& part);
// The term of a code through the hook (null hook or unknown code: the null resource).
QoRDFResource PartnerTerm(const QoRDFSemanticRepositoryHook* hook, uint32_t code);
// Bit 0 clear and some bit of the mask set.
inline bool HasClassFlags(const QoRDFResource& r, uint32_t mask)
{
    const uint32_t word = r.GetTypeFlags();
    return (word & 1) == 0 && (word & mask) != 0;
}

// The type-flag mask of an OWL property.
constexpr uint32_t QO_OWL_PROPERTY_FLAGS = TF_OWL_TRANSITIVE | TF_OWL_SYMMETRIC | TF_OWL_OBJECT_PROPERTY |
                                           TF_OWL_INVERSE_FUNCTIONAL | TF_OWL_FUNCTIONAL |
                                           TF_OWL_DATATYPE_PROPERTY;

// Term codes of the properties the partner sets and the property-value rules look up.
struct QoRDFPartnerTermCodes
{
    static constexpr uint32_t rdfType = 0x3;
    static constexpr uint32_t rdfFirst = 0x9;
    static constexpr uint32_t rdfRest = 0x11;
    static constexpr uint32_t rdfsDomain = 0x41;
    static constexpr uint32_t rdfsRange = 0x81;
    static constexpr uint32_t rdfsSubClassOf = 0x101;
    static constexpr uint32_t rdfsSubPropertyOf = 0x201;
    static constexpr uint32_t owlDifferentFrom = 0x40001;
    static constexpr uint32_t owlDisjointWith = 0x80001;
    static constexpr uint32_t owlDistinctMembers = 0x100001;
    static constexpr uint32_t owlEquivalentClass = 0x200001;
    static constexpr uint32_t owlEquivalentProperty = 0x400001;
    static constexpr uint32_t owlInverseOf = 0x1000001;
    static constexpr uint32_t owlSameAs = 0x8000001;
};
