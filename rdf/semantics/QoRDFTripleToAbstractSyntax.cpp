/*
 * Tests the statements of RDF resources against the triple shapes that OWL DL and OWL Lite allow,
 * and leaves a recognised mark on those that fit. Transform reads a resource's flag word and picks
 * a Map_ routine, which fills a pattern table and runs MapStatements over it. Patterns can also
 * count matches and collect statements, which the routine then uses to find missing parts, bad
 * literal values and lists to follow. Lists go through Map_SEQ, which sets marks, before
 * WalkListMembers visits the members and may withdraw some, so that order matters.
 * AreAllStatementsRecognized reads the marks back.
 */
#include "rdf/semantics/QoRDFTripleToAbstractSyntax.h"

#include <cstdio>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/semantics/QoRDFSyntaxCheck.h"

namespace
{

// Masks of the pattern tables.
constexpr uint32_t AbsClassDescriptions = 0x824e000;
constexpr uint32_t AbsDataRanges = 0x80080200;
constexpr uint32_t AbsIndividuals = 0x40004000;
constexpr uint32_t AbsObjectProperties = 0x31e00000;
// Differs from AbsObjectProperties in two bits: 0x200000 is absent and 0x100000 is added. Since a
// word must be a subset of its mask, a property that carries 0x200000 cannot match the
// owl:onProperty pattern.
constexpr uint32_t AbsRestrictedProperties = 0x31d00000;
constexpr uint32_t AbsDatatypeProperties = 0x700000;
constexpr uint32_t AbsAnnotationPredicates = 0x20020001;
constexpr uint32_t AbsIndividualTypes = 0x3fffa000;
constexpr uint32_t AbsList = TF_RDF_LIST;

// Property codes of the tables.
constexpr uint32_t AbsType = 0x3;
constexpr uint32_t AbsSubClassOf = 0x101;
constexpr uint32_t AbsSubPropertyOf = 0x201;
constexpr uint32_t AbsDomain = 0x41;
constexpr uint32_t AbsRange = 0x81;
constexpr uint32_t AbsAllValuesFrom = 0x801;
constexpr uint32_t AbsSomeValuesFrom = 0x1001;
constexpr uint32_t AbsHasValue = 0x2001;
// Joins three codes in one mask: 0x4000, 0x8000 and 0x10000, each with the common bit 0x1. A
// predicate word such as 0x4001 is a subset of 0x1c001 and so fits.
constexpr uint32_t AbsCardinalities = 0x1c001;
constexpr uint32_t AbsComplementOf = 0x20001;
constexpr uint32_t AbsEquivalentOrDisjointClass = 0x280001;
constexpr uint32_t AbsEquivalentProperty = 0x400001;
constexpr uint32_t AbsUnionOrIntersectionOf = 0x10800001;
constexpr uint32_t AbsInverseOf = 0x1000001;
constexpr uint32_t AbsOneOf = 0x2000001;
constexpr uint32_t AbsOnProperty = 0x4000001;
constexpr uint32_t AbsSameOrDifferent = 0x8040001;
constexpr uint32_t AbsDistinctMembers = 0x100001;
constexpr uint32_t AbsOntologyProperties = 0x40000001;
// Unlike the codes above, this is not a pattern mask: Map_SEQ passes it to AbsTerm to fetch the
// list class that nodes are typed with.
constexpr uint32_t AbsRdfList = 0x8;

bool AbsHasClassFlags(uint32_t word, uint32_t mask)
{
    // Property codes reuse bits of the class flags, so words with a TF_PROPERTY_CODE bit are
    // refused before the mask is tried. For example 0x1c001 of AbsCardinalities and 0x824e000 of
    // AbsClassDescriptions share 0xc000, and the mask test alone would take one for the other.
    return (word & TF_PROPERTY_CODE) == 0 && (word & mask) != 0;
}

bool AbsHasClassFlags(const QoRDFResource& resource, uint32_t mask)
{
    return !resource.IsNull() && AbsHasClassFlags(resource.GetTypeFlags(), mask);
}

bool AbsSame(const QoRDFResource& a, const QoRDFResource& b)
{
    // Compares identity, not URI text. Two null handles do not count as the same, so a missing
    // term cannot match a missing object.
    return !a.IsNull() && a.GetImpl() == b.GetImpl();
}

bool AbsIsBlankNode(const QoRDFResource& resource)
{
    const int32_t kind = resource.GetKind();
    return kind == QoRDFResource::KIND_ANONYMOUS || kind == QoRDFResource::KIND_NODE_ID;
}

// A vocabulary resource of the repository by its term code; null when the document never uses it.
QoRDFResource AbsTerm(QoRDFRepository* repository, const QoRDFResource& resource, uint32_t code)
{
    // The resource's own hook has priority; the repository's is a fallback. WalkListMembers passes
    // no repository and so depends on the first alone.
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(resource);
    if (!hook && repository)
        hook = dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook());
    return hook ? hook->GetTermResource(code) : QoRDFResource();
}

void AbsSetMark(const QoRDFStatement& statement, bool on)
{
    // SetSyntaxMark needs a handle that is not const, hence the copy. The mark has to land on the
    // statement behind the handle, because callers mark copies held in vectors while
    // AreAllStatementsRecognized reads the resource's own set.
    QoRDFStatement handle = statement;
    handle.SetSyntaxMark(on);
}

QoSymbol AbsPart(const QoRDFStatement& statement, int32_t side)
{
    // A null statement gives an empty symbol, which lets the list checks report a node without
    // rdf:first through the same call as a bad member.
    return statement.IsNull() ? QoSymbol() : QoRDFStatementPart::Create(statement, side);
}

void AbsTrace(const char* routine, const QoRDFResource& resource)
{
    if (g_semanticTrace)
        std::printf("%s %s\n", routine, QoString(resource.GetURI().c_str()).ToUTF8String().c_str());
}

void AbsReport(QoRDFProblemReporter* reporter, int code, const QoSymbol& r, const QoSymbol& a1 = {},
               const QoSymbol& a2 = {})
{
    if (reporter)
        reporter->Report(code, r, a1, a2);
}

// Patterns of one routine, with the routine's subject mask.
struct AbsPatternTable
{
    // Add puts this mask into every pattern it makes. AddAnnotationPatterns works on the bare
    // vector, so the routines pass the mask to it again.
    uint32_t subjectMask;
    QoRDFTriplePatterns patterns;

    void Add(uint32_t predicateMask, uint32_t objectMask, QoRDFPatternCounter* counter = nullptr,
             std::vector<QoRDFStatement>* collector = nullptr)
    {
        // The counter and collector are stored as plain pointers to the routine's local variables,
        // which must stay alive and in place until MapStatements has finished.
        patterns.push_back({subjectMask, predicateMask, objectMask, counter, collector});
    }
};

void AbsCheckLiterals(const std::vector<QoRDFStatement>& statements, const QoRDFResource& subject,
                      QoRDFProblemReporter* reporter)
{
    // The answer of CheckLiteralValue is dropped: a bad literal is reported, but its statement
    // keeps the mark that the pattern match gave it. Map_DataRange calls CheckLiteralValue itself
    // because it does withdraw the mark.
    for (const QoRDFStatement& statement : statements)
        CheckLiteralValue(statement, subject, reporter);
}

// Further rdf:first or rdf:rest statements of a list node must repeat the first one's object:
// each that does is marked; the first that does not gives problem 18 and ends the walk (false).
bool AbsMarkRepeats(const std::vector<QoRDFStatement>& statements, const QoRDFResource& head,
                    QoRDFProblemReporter* reporter)
{
    // Statement 0 is the reference and is handled by the caller, so a node with a single statement
    // passes without any work here.
    for (size_t i = 1; i < statements.size(); ++i)
    {
        if (!(statements[i].GetObject() == statements[0].GetObject()))
        {
            AbsReport(reporter, 18, head, AbsPart(statements[i], 1), AbsPart(statements[0], 2));
            return false;
        }
        AbsSetMark(statements[i], true);
    }
    return true;
}

// Map_SEQ on the object of each list statement, each walk with a fresh visited set.
void AbsMapLists(QoRDFRepository* repository, const std::vector<QoRDFStatement>& statements,
                 QoRDFProblemReporter* reporter)
{
    for (const QoRDFStatement& statement : statements)
    {
        // With one set for all lists, two lists that share a tail would be taken for a cycle and
        // reported as problem 41.
        QoRDFListVisited visited;
        QoRDFTripleToAbstractSyntax::Map_SEQ(repository, statement.GetObjectIfResource(), visited, reporter);
    }
}

} // namespace

uint32_t GetObjectWord(const QoRDFStatement& statement)
{
    switch (statement.GetObjectKind())
    {
    case QoRDFStatement::OBJECT_RESOURCE:
        return statement.GetObjectResource().GetTypeFlags();
    case QoRDFStatement::OBJECT_NONE:
        // An untyped resource can have the word 0 as well, so a pattern with object mask 0 accepts
        // both cases.
        return 0;
    default:
        return TF_LITERAL;
    }
}

std::vector<QoRDFStatement> GetStatementsWithPredicate(const QoRDFResource& subject,
                                                       const QoRDFResource& predicate)
{
    std::vector<QoRDFStatement> out;
    if (subject.IsNull() || predicate.IsNull())
        return out;
    // The probe statement holds just the predicate, so the lookup relies on the set's order
    // keeping statements with equal predicates together. The loop then narrows the range to the
    // identical predicate resource.
    auto [first, last] = subject.GetStatements().equal_range(QoRDFStatement(predicate));
    for (auto it = first; it != last; ++it)
    {
        if (AbsSame(it->GetPredicate(), predicate))
            out.push_back(*it);
    }
    return out;
}

bool MatchTriplePattern(QoRDFTriplePattern& pattern, const QoRDFStatement& statement)
{
    // A mask says which bits a word may have, not which it must have. With mask 0x700000 the word
    // 0x300000 fits, 0x1300000 fails because 0x1000000 is left over, and 0 fails because an
    // untyped resource needs a mask of 0.
    auto fits = [](uint32_t word, uint32_t mask)
    { return mask == 0 ? word == 0 : word != 0 && (word & ~mask) == 0; };
    bool match = fits(statement.GetSubject().GetTypeFlags(), pattern.subjectMask) &&
                 fits(statement.GetPredicate().GetTypeFlags(), pattern.predicateMask) &&
                 fits(GetObjectWord(statement), pattern.objectMask);
    if (match)
    {
        // Collecting comes before counting, so a statement that exceeds the maximum is still
        // collected and its literal or list is examined later.
        if (pattern.collector)
            pattern.collector->push_back(statement);
        // The counter keeps rising past its maximum. With maximum 1 the first statement makes it 1
        // and matches; the second makes it 2 and is turned down, although all three words fit.
        if (pattern.counter && ++pattern.counter->count > pattern.counter->maximum)
            match = false;
    }
    // The mark is written on every attempt, also to clear it, so it shows the result of the last
    // pattern tried. Trying further patterns after a match could erase the mark.
    AbsSetMark(statement, match);
    return match;
}

void MapStatement(QoRDFTriplePatterns& patterns, QoRDFProblemReporter* reporter,
                  const QoRDFStatement& statement)
{
    for (QoRDFTriplePattern& pattern : patterns)
    {
        // Stopping at the first match keeps the mark set and makes the order of the table matter:
        // counters and collectors of later patterns do not see the statement.
        if (MatchTriplePattern(pattern, statement))
            return;
    }
    if (!reporter)
        return;
    const QoRDFResource subject = statement.GetSubject();
    QoRDFRepository* repository = subject.GetRepository();
    auto* hook = repository ? dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook()) : nullptr;
    // At level 4 the OWL Lite test goes first, as it can name a more exact problem than the
    // general one below.
    if (hook && hook->GetLanguageLevel() == 4)
    {
        const uint64_t before = reporter->count;
        CheckOWLLiteStatement(statement, reporter);
        // The reporter's count is compared instead of using the returned answer. The statement is
        // unmarked at this point, so the answer can be false without a report, and problem 2 would
        // then be lost.
        if (reporter->count != before)
            return;
    }
    reporter->Report(2, subject, QoRDFStatementPart::Create(statement, 1));
}

void MapStatements(QoRDFTriplePatterns& patterns, QoRDFProblemReporter* reporter,
                   const QoRDFResource& resource)
{
    if (resource.IsNull())
        return;
    // A report never changes the statement set; copies keep the walk safe all the same.
    const std::vector<QoRDFStatement> statements(resource.GetStatements().begin(),
                                                 resource.GetStatements().end());
    // The same table serves all statements of the resource, so its counters add up over the whole
    // resource.
    for (const QoRDFStatement& statement : statements)
        MapStatement(patterns, reporter, statement);
}

void AddAnnotationPatterns(QoRDFTriplePatterns& patterns, uint32_t subjectMask,
                           std::vector<QoRDFStatement>* collector)
{
    // The literal pattern must stay first. The next mask, 0xFFFFFFFF, accepts any word other than
    // 0, including TF_LITERAL, and has no collector, so literals would match there and escape the
    // value check.
    patterns.push_back({subjectMask, AbsAnnotationPredicates, TF_LITERAL, nullptr, collector});
    patterns.push_back({subjectMask, AbsAnnotationPredicates, 0xFFFFFFFF, nullptr, nullptr});
    patterns.push_back({subjectMask, AbsAnnotationPredicates, 0, nullptr, nullptr});
}

bool AreAllStatementsRecognized(const QoRDFResource& resource, QoRDFStatement* firstUnrecognized)
{
    // A null resource, like one without statements, has nothing unrecognised and answers true. The
    // output statement is written only when the answer is false.
    if (resource.IsNull())
        return true;
    for (const QoRDFStatement& statement : resource.GetStatements())
    {
        if (!statement.GetSyntaxMark())
        {
            if (firstUnrecognized)
                *firstUnrecognized = statement;
            return false;
        }
    }
    return true;
}

bool CheckLiteralValue(const QoRDFStatement& statement, const QoRDFResource& subject,
                       QoRDFProblemReporter* reporter)
{
    const QoRDFLiteral literal = QoRDFLiteral::Of(statement.GetObject());
    if (literal.IsNull())
        return true;
    // A literal without an XML Schema datatype has no value space to be tested against and counts
    // as valid, as does an object that is no literal.
    const QoXSDatatype* datatype = literal.GetXSDDatatype();
    if (!datatype || datatype->IsValidSymbolText(literal.GetText()))
        return true;
    AbsReport(reporter, 29, subject, QoRDFStatementPart::Create(statement, 2));
    return false;
}

void WalkListMembers(
    const QoRDFStatement& listStatement,
    const std::function<void(const QoRDFResource& node, const QoRDFStatement& member)>& visit)
{
    QoRDFResource node = listStatement.GetObjectIfResource();
    if (node.IsNull())
        return;
    // If a term is null, the lookups below return nothing: the start node is visited once with a
    // null member and the walk ends.
    const QoRDFResource first = AbsTerm(nullptr, node, TERM_RDF_FIRST);
    const QoRDFResource rest = AbsTerm(nullptr, node, TERM_RDF_REST);
    QoRDFListVisited seen;
    // An empty list ends here before any visit. In a cycle A, B, A both nodes are visited once,
    // then the insertion of A fails and stops the loop.
    while (!node.IsNull() && !AbsHasClassFlags(node, TF_RDF_NIL) && seen.insert(node.GetImpl()).second)
    {
        const std::vector<QoRDFStatement> firsts = GetStatementsWithPredicate(node, first);
        // When rdf:first is repeated, the last statement is passed on, whereas Map_SEQ takes the
        // first as its reference. The two differ only for lists whose repeats disagree, which
        // Map_SEQ reports as problem 18.
        visit(node, firsts.empty() ? QoRDFStatement() : firsts.back());
        const std::vector<QoRDFStatement> rests = GetStatementsWithPredicate(node, rest);
        node = rests.empty() ? QoRDFResource() : rests.back().GetObjectIfResource();
    }
}

void CheckAbstractSyntaxAll(QoRDFRepository* repository, QoRDFProblemReporter* reporter)
{
    if (!repository)
        return;
    // Map_Class may set a flag bit, never the registry; a copy of the handles keeps it simple.
    const std::vector<QoRDFResource> resources(repository->GetResources().begin(),
                                               repository->GetResources().end());
    for (const QoRDFResource& resource : resources)
        QoRDFTripleToAbstractSyntax::Transform(repository, resource, reporter);
}

void QoRDFTripleToAbstractSyntax::Transform(QoRDFRepository* repository, const QoRDFResource& resource,
                                            QoRDFProblemReporter* reporter)
{
    // Container membership properties are passed over without a report and without touching the
    // marks of their statements.
    if (resource.IsNull() || resource.IsContainerMembershipProperty())
        return;
    const uint32_t w = resource.GetTypeFlags();
    // A word can hold several flags and the first test that hits decides, so the order below is
    // part of the rules. A resource flagged both TF_OWL_RESTRICTION and TF_OWL_CLASS, for example,
    // is mapped as a restriction. Words with a property code skip the whole chain, since their
    // bits mean something else.
    if ((w & TF_PROPERTY_CODE) == 0)
    {
        if (w & TF_OWL_ONTOLOGY)
            return Map_Ontology(repository, resource, reporter);
        if (w & (TF_OWL_ONTOLOGY_PROPERTY | TF_OWL_ANNOTATION_PROPERTY))
            return Map_Annotation(repository, resource, reporter);
        if (w & TF_OWL_RESTRICTION)
            return Map_Restriction(repository, resource, reporter);
        if (w & TF_OWL_DATATYPE_PROPERTY)
            return Map_DatatypeProperty(repository, resource, reporter);
        if (w & TF_RDFS_DATATYPE)
            return Map_Datatype(repository, resource, reporter);
        if (w & TF_LITERAL)
            return;
        if (w & AbsIndividuals)
        {
            // The word must be exactly TF_INDIVIDUAL; with any further flag the missing type is
            // not reported here. The problem does not end the work, and the statements are still
            // mapped.
            if (w == TF_INDIVIDUAL && !resource.IsTypedIndividual())
                AbsReport(reporter, 2, resource);
            return Map_Individual(repository, resource, reporter);
        }
        if (w & (TF_OWL_TRANSITIVE | TF_OWL_SYMMETRIC | TF_OWL_OBJECT_PROPERTY | TF_OWL_INVERSE_FUNCTIONAL))
            return Map_ObjectProperty(repository, resource, reporter);
        if (w & TF_OWL_DATARANGE)
            return Map_DataRange(repository, resource, reporter);
        if (w & TF_OWL_CLASS)
            return Map_Class(repository, resource, reporter);
        // A resource that gets this far with TF_RDFS_CLASS lacks TF_OWL_CLASS. It is left alone:
        // no mapping, no marks and no report.
        if (w & TF_RDFS_CLASS)
            return;
        if (w & TF_OWL_ALLDIFFERENT)
            return Map_DifferentIndividuals(repository, resource, reporter);
    }
    if (!reporter)
        return;
    if (g_semanticTrace)
        std::printf("[QoRDFTripleToAbstractSyntax::Transform] IGNORED: %s\n",
                    TypeFlagsTraceText(w).ToUTF8String().c_str());
    // No routine took the resource. It is reported only when it has an rdf:type statement;
    // resources that are merely mentioned, such as those with the word 0 and no type, pass
    // silently.
    if (!GetStatementsWithPredicate(resource, AbsTerm(repository, resource, TERM_RDF_TYPE)).empty())
        reporter->Report(9, resource);
}

void QoRDFTripleToAbstractSyntax::Map_Ontology(QoRDFRepository*, const QoRDFResource& resource,
                                               QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_Ontology", resource);
    std::vector<QoRDFStatement> literals;
    AbsPatternTable table{TF_OWL_ONTOLOGY, {}};
    table.Add(AbsType, TF_OWL_ONTOLOGY);
    AddAnnotationPatterns(table.patterns, table.subjectMask, &literals);
    // Ontology properties must point to another resource whose word is TF_OWL_ONTOLOGY; an untyped
    // target has the word 0 and does not fit.
    table.Add(AbsOntologyProperties, TF_OWL_ONTOLOGY);
    MapStatements(table.patterns, reporter, resource);
    AbsCheckLiterals(literals, resource, reporter);
}

void QoRDFTripleToAbstractSyntax::Map_Annotation(QoRDFRepository*, const QoRDFResource& resource,
                                                 QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_Annotation", resource);
    std::vector<QoRDFStatement> literals;
    AbsPatternTable table{TF_OWL_ANNOTATION_PROPERTY, {}};
    table.Add(AbsType, TF_OWL_ANNOTATION_PROPERTY);
    AddAnnotationPatterns(table.patterns, table.subjectMask, &literals);
    MapStatements(table.patterns, reporter, resource);
    AbsCheckLiterals(literals, resource, reporter);
}

void QoRDFTripleToAbstractSyntax::Map_Restriction(QoRDFRepository*, const QoRDFResource& resource,
                                                  QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_Restriction", resource);
    const uint32_t code = GetBuiltInCode(resource);
    // A restriction has to be a blank node unless it is a vocabulary term. A named one gives
    // problem 30, and its marks are cleared so that none from an earlier pass survives the early
    // return.
    if (!AbsIsBlankNode(resource) && code == 0)
    {
        AbsReport(reporter, 30, resource);
        for (const QoRDFStatement& statement : resource.GetStatements())
            AbsSetMark(statement, false);
        return;
    }
    std::vector<QoRDFStatement> values;
    QoRDFPatternCounter onProperty{1, 0};
    // One counter is shared by all value patterns, so a restriction may have a single constraint
    // of whichever kind. An owl:allValuesFrom followed by an owl:hasValue brings it to 2, and the
    // second statement is reported as matching no pattern.
    QoRDFPatternCounter value{1, 0};
    AbsPatternTable table{AbsClassDescriptions, {}};
    table.Add(AbsType, TF_OWL_RESTRICTION);
    table.Add(AbsType, TF_OWL_CLASS);
    table.Add(AbsOnProperty, AbsRestrictedProperties, &onProperty);
    table.Add(AbsAllValuesFrom, AbsClassDescriptions, &value);
    table.Add(AbsSomeValuesFrom, AbsClassDescriptions, &value);
    table.Add(AbsHasValue, AbsIndividuals, &value);
    table.Add(AbsAllValuesFrom, AbsDataRanges, &value);
    table.Add(AbsSomeValuesFrom, AbsDataRanges, &value);
    table.Add(AbsHasValue, TF_LITERAL, &value, &values);
    table.Add(AbsCardinalities, TF_LITERAL, &value, &values);
    MapStatements(table.patterns, reporter, resource);
    // Too many parts are caught during matching, but missing ones show only afterwards as counts
    // of 0. Vocabulary terms are exempt, as they are from the blank node rule.
    if (reporter && code == 0)
    {
        if (onProperty.count == 0)
            reporter->Report(3, resource);
        if (value.count == 0)
            reporter->Report(4, resource);
    }
    AbsCheckLiterals(values, resource, reporter);
}

void QoRDFTripleToAbstractSyntax::Map_DatatypeProperty(QoRDFRepository*, const QoRDFResource& resource,
                                                       QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_DatatypeProperty", resource);
    std::vector<QoRDFStatement> literals;
    AbsPatternTable table{AbsDatatypeProperties, {}};
    table.Add(AbsType, TF_OWL_DATATYPE_PROPERTY);
    // Either flag or both together fit, since the object word needs to be just a subset of the
    // two.
    table.Add(AbsType, TF_OWL_DEPRECATED | TF_OWL_FUNCTIONAL);
    AddAnnotationPatterns(table.patterns, table.subjectMask, &literals);
    table.Add(AbsSubPropertyOf, AbsDatatypeProperties);
    table.Add(AbsDomain, AbsClassDescriptions);
    // The range must be a data range here, while Map_ObjectProperty asks for a class description.
    // The domain is a class description in both.
    table.Add(AbsRange, AbsDataRanges);
    table.Add(AbsEquivalentProperty, AbsDatatypeProperties);
    MapStatements(table.patterns, reporter, resource);
    AbsCheckLiterals(literals, resource, reporter);
}

void QoRDFTripleToAbstractSyntax::Map_Datatype(QoRDFRepository*, const QoRDFResource& resource,
                                               QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_Datatype", resource);
    std::vector<QoRDFStatement> literals;
    AbsPatternTable table{TF_RDFS_DATATYPE, {}};
    table.Add(AbsType, TF_RDFS_DATATYPE);
    table.Add(AbsType, TF_OWL_DEPRECATED);
    // Annotation values are accepted only as literals in this table; the patterns for resource
    // values that AddAnnotationPatterns would bring are absent.
    table.Add(TERM_ANNOTATION_PROPERTY, TF_LITERAL, nullptr, &literals);
    MapStatements(table.patterns, reporter, resource);
    AbsCheckLiterals(literals, resource, reporter);
}

void QoRDFTripleToAbstractSyntax::Map_Individual(QoRDFRepository*, const QoRDFResource& resource,
                                                 QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_Individual", resource);
    std::vector<QoRDFStatement> literals;
    AbsPatternTable table{AbsIndividuals, {}};
    table.Add(AbsType, TF_OWL_THING);
    table.Add(AbsType, AbsIndividualTypes);
    AddAnnotationPatterns(table.patterns, table.subjectMask, &literals);
    // The object and datatype property masks overlap in 0x600000, so a predicate with only those
    // bits fits both and the object decides: an individual matches here, a literal on the next
    // line. An undeclared property has the word 0 and fits neither.
    table.Add(AbsObjectProperties, AbsIndividuals);
    table.Add(AbsDatatypeProperties, TF_LITERAL, nullptr, &literals);
    table.Add(AbsSameOrDifferent, AbsIndividuals);
    MapStatements(table.patterns, reporter, resource);
    AbsCheckLiterals(literals, resource, reporter);
}

void QoRDFTripleToAbstractSyntax::Map_ObjectProperty(QoRDFRepository*, const QoRDFResource& resource,
                                                     QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_ObjectProperty", resource);
    std::vector<QoRDFStatement> literals;
    AbsPatternTable table{AbsObjectProperties, {}};
    table.Add(AbsType, TF_OWL_OBJECT_PROPERTY);
    // Equals AbsObjectProperties without the bit 0x1000000.
    table.Add(AbsType, 0x30e00000);
    AddAnnotationPatterns(table.patterns, table.subjectMask, &literals);
    table.Add(AbsSubPropertyOf, AbsObjectProperties);
    table.Add(AbsDomain, AbsClassDescriptions);
    table.Add(AbsRange, AbsClassDescriptions);
    table.Add(AbsInverseOf, AbsObjectProperties);
    table.Add(AbsEquivalentProperty, AbsObjectProperties);
    MapStatements(table.patterns, reporter, resource);
    AbsCheckLiterals(literals, resource, reporter);
}

void QoRDFTripleToAbstractSyntax::Map_DataRange(QoRDFRepository* repository, const QoRDFResource& resource,
                                                QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_DataRange", resource);
    std::vector<QoRDFStatement> oneOfs;
    QoRDFPatternCounter lists;
    AbsPatternTable table{TF_OWL_DATARANGE, {}};
    table.Add(AbsType, TF_OWL_DATARANGE);
    table.Add(AbsOneOf, AbsList, &lists, &oneOfs);
    MapStatements(table.patterns, reporter, resource);
    // Map_SEQ marks rdf:first statements as it goes, so it must run before the member walk. The
    // other way round it would restore the marks withdrawn below.
    AbsMapLists(repository, oneOfs, reporter);
    for (const QoRDFStatement& statement : oneOfs)
    {
        WalkListMembers(statement,
                        [&](const QoRDFResource&, const QoRDFStatement& member)
                        {
                            if (!member.IsNull() && member.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
                            {
                                // The data range, not the list node, is named as the subject of a
                                // bad literal, and the member loses the mark that Map_SEQ gave it.
                                if (!CheckLiteralValue(member, resource, reporter))
                                    AbsSetMark(member, false);
                                return;
                            }
                            if (!member.IsNull())
                                AbsSetMark(member, false);
                            // Also reached by a node without rdf:first. The member is null then,
                            // there is no mark to clear and the second part of the report is
                            // empty.
                            AbsReport(reporter, 28, AbsPart(statement, 1), AbsPart(member, 2));
                        });
    }
}

void QoRDFTripleToAbstractSyntax::Map_Class(QoRDFRepository* repository, const QoRDFResource& resource,
                                            QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_Class", resource);
    std::vector<QoRDFStatement> literals;
    std::vector<QoRDFStatement> classLists;
    std::vector<QoRDFStatement> individualLists;
    QoRDFPatternCounter sub;
    QoRDFPatternCounter complement;
    QoRDFPatternCounter lists;
    // This is AbsClassDescriptions without 0x8000000, so a subject word with that bit matches no
    // pattern of this table.
    AbsPatternTable table{0x24e000, {}};
    table.Add(AbsType, TF_OWL_CLASS);
    table.Add(AbsType, 0x20e000);
    AddAnnotationPatterns(table.patterns, table.subjectMask, &literals);
    table.Add(AbsSubClassOf, AbsClassDescriptions, &sub);
    table.Add(AbsEquivalentOrDisjointClass, AbsClassDescriptions);
    table.Add(AbsComplementOf, AbsClassDescriptions, &complement);
    // Both kinds of list share the counter with owl:oneOf below, but go to separate collectors
    // because their members are tested differently.
    table.Add(AbsUnionOrIntersectionOf, AbsList, &lists, &classLists);
    table.Add(AbsOneOf, AbsList, &lists, &individualLists);
    MapStatements(table.patterns, reporter, resource);

    AbsMapLists(repository, classLists, reporter);
    for (const QoRDFStatement& statement : classLists)
    {
        WalkListMembers(statement,
                        [&](const QoRDFResource&, const QoRDFStatement& member)
                        {
                            const QoRDFResource object =
                                member.IsNull() ? QoRDFResource() : member.GetObjectIfResource();
                            // Vocabulary classes are refused as list members even when their flags
                            // fit. A missing or literal member gives a null object, which fails
                            // the flag test and leads to the same problem 26.
                            if (AbsHasClassFlags(object, AbsClassDescriptions) && GetBuiltInCode(object) == 0)
                                return;
                            if (!member.IsNull())
                                AbsSetMark(member, false);
                            AbsReport(reporter, 26, AbsPart(statement, 1), AbsPart(member, 2));
                        });
    }
    AbsMapLists(repository, individualLists, reporter);
    for (const QoRDFStatement& statement : individualLists)
    {
        WalkListMembers(statement,
                        [&](const QoRDFResource&, const QoRDFStatement& member)
                        {
                            const QoRDFResource object =
                                member.IsNull() ? QoRDFResource() : member.GetObjectIfResource();
                            // The member may be any resource with an individual flag. One that
                            // fails is reported as problem 27, and its mark stays as Map_SEQ left
                            // it.
                            if (!AbsHasClassFlags(object, AbsIndividuals))
                                AbsReport(reporter, 27, AbsPart(statement, 1), AbsPart(member, 2));
                        });
    }
    // The flag marks a named class defined by a single construct and no superclass statement. With
    // one owl:unionOf list the sum is 1 and the flag is set; with an added owl:oneOf it is 2, and
    // with one rdfs:subClassOf sub.count is 1, so neither gets it.
    if (resource.GetKind() == QoRDFResource::KIND_URI && sub.count == 0 &&
        complement.count + lists.count == 1)
    {
        QoRDFResource named = resource;
        // The new bit is added to the existing word. This happens after the class's own statements
        // are matched, so the match above saw the word without the change.
        named.SetTypeFlags(resource.GetTypeFlags() | TF_COMPLETE);
    }
    AbsCheckLiterals(literals, resource, reporter);
}

void QoRDFTripleToAbstractSyntax::Map_DifferentIndividuals(QoRDFRepository* repository,
                                                           const QoRDFResource& resource,
                                                           QoRDFProblemReporter* reporter)
{
    AbsTrace("Map_DifferentIndividuals", resource);
    std::vector<QoRDFStatement> memberLists;
    AbsPatternTable table{TF_OWL_ALLDIFFERENT, {}};
    table.Add(AbsType, TF_OWL_ALLDIFFERENT);
    table.Add(AbsDistinctMembers, AbsList, nullptr, &memberLists);
    MapStatements(table.patterns, reporter, resource);
    // Map_SEQ tests the shape of the lists; no walk over the members follows here as it does in
    // Map_Class.
    AbsMapLists(repository, memberLists, reporter);
}

void QoRDFTripleToAbstractSyntax::Map_SEQ(QoRDFRepository* repository, const QoRDFResource& head,
                                          QoRDFListVisited& visited, QoRDFProblemReporter* reporter)
{
    if (head.IsNull())
        return;
    AbsTrace("Map_SEQ", head);
    auto trace = [&](const char* what, const QoRDFResource& node)
    {
        if (g_semanticTrace)
            std::printf("Map_SEQ: %s %s\n", what, QoString(node.GetURI().c_str()).ToUTF8String().c_str());
    };
    // A vocabulary term without statements of its own, such as rdf:nil used as an empty list, is
    // complete as it stands.
    if (!head.HasStatements() && GetBuiltInCode(head) != 0)
        return;
    // The head goes into the set before the loop so that a later rdf:rest pointing back to it is
    // noticed.
    if (!visited.insert(head.GetImpl()).second)
    {
        trace("recursion", head);
        AbsReport(reporter, 41, head);
        return;
    }
    const QoRDFResource first = AbsTerm(repository, head, TERM_RDF_FIRST);
    const QoRDFResource rest = AbsTerm(repository, head, TERM_RDF_REST);
    const QoRDFResource type = AbsTerm(repository, head, TERM_RDF_TYPE);
    const QoRDFResource listClass = AbsTerm(repository, head, AbsRdfList);
    QoRDFResource cur = head;
    // A head without TF_RDF_LIST skips the loop and gets no report here; callers have already
    // matched it against the list mask.
    while (AbsHasClassFlags(cur, TF_RDF_LIST))
    {
        const std::vector<QoRDFStatement> firsts = GetStatementsWithPredicate(cur, first);
        if (firsts.empty())
        {
            // An rdf:nil that also carries the list flag enters the loop and ends the list here in
            // the regular way. Any other node needs a member.
            if (AbsHasClassFlags(cur, TF_RDF_NIL))
                return;
            trace("missing rdf:first", cur);
            AbsReport(reporter, 43, head, {}, cur);
            return;
        }
        const QoRDFStatement& h = firsts.front();
        // The nested list test is skipped for a statement that is already marked, so a list
        // reached a second time is not judged again on this point.
        if (!h.GetSyntaxMark() && AbsHasClassFlags(h.GetObjectIfResource(), TF_RDF_LIST))
        {
            trace("list of lists", cur);
            AbsReport(reporter, 42, head, AbsPart(h, 2));
            return;
        }
        AbsSetMark(h, true);
        if (!AbsMarkRepeats(firsts, head, reporter))
            return;
        const std::vector<QoRDFStatement> rests = GetStatementsWithPredicate(cur, rest);
        if (rests.empty())
        {
            trace("missing rdf:rest", cur);
            AbsReport(reporter, 46, head, {}, cur);
            return;
        }
        const QoRDFStatement& u = rests.front();
        const QoRDFResource next = u.GetObjectIfResource();
        // A literal in place of the next node leaves no resource to follow, which is problem 45.
        if (next.IsNull())
        {
            trace("unknown object of rdf:rest", cur);
            AbsReport(reporter, 45, head, AbsPart(u, 2));
            return;
        }
        // The next node is entered before the walk moves to it. For A, B, A the set holds A and B
        // when A comes up again, so the insertion fails and the loop cannot run forever.
        if (!visited.insert(next.GetImpl()).second)
        {
            trace("recursion", next);
            AbsReport(reporter, 41, head, AbsPart(u, 2));
            return;
        }
        // An unmarked link has its target tested; a marked one is taken as accepted and the walk
        // goes on.
        if (!u.GetSyntaxMark())
        {
            if (!AbsHasClassFlags(next, TF_RDF_LIST))
            {
                // A target with the nil flag but not the list flag closes the list properly.
                // Anything else is problem 44, and both cases end the walk.
                if (AbsHasClassFlags(next, TF_RDF_NIL))
                    AbsSetMark(u, true);
                else
                {
                    trace("missing (rest) rdf:List/nil", next);
                    AbsReport(reporter, 44, head, AbsPart(u, 0));
                }
                return;
            }
            AbsSetMark(u, true);
        }
        if (!AbsMarkRepeats(rests, head, reporter))
            return;
        for (const QoRDFStatement& typing : GetStatementsWithPredicate(cur, type))
        {
            // Each type of a node must be the list class itself, by identity. A second type is
            // problem 47 even if the node has the right one too.
            if (!AbsSame(typing.GetObjectIfResource(), listClass))
            {
                AbsReport(reporter, 47, head, AbsPart(typing, 2));
                return;
            }
            AbsSetMark(typing, true);
        }
        // The node is already in the visited set, so the top of the loop does not insert it again.
        cur = next;
    }
}
