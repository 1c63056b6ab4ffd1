/*
 * Checks RDF resources as OWL abstract syntax and reports numbered problems. Each resource passes
 * a fixed chain: transformation of its triples, recognition of its statements, use of built-in
 * terms as subjects, cardinality values, transitive properties and, at level 4, the OWL Lite
 * statement rules. The chain ends at the first stage that fails, so later stages may rely on
 * earlier ones. A repository run takes lists after all other resources and shares one problem list
 * and one complex-property cache. Its verdict comes from the reporters' counts, not from the
 * results of the stages.
 */
#include "rdf/semantics/QoRDFSyntaxCheck.h"

#include <bit>
#include <vector>

#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/semantics/QoRDFComplexProperty.h"
#include "rdf/semantics/QoRDFTripleToAbstractSyntax.h"

namespace
{

// Property codes carry further bits besides their marker: 0x101 also has 0x100 set, so the mask
// alone could take a property for a class. Testing TF_PROPERTY_CODE first rules that out. A null
// resource has no flags, which lets callers pass an object that may be a literal.
bool SyntaxHasClassFlags(const QoRDFResource& resource, uint32_t mask)
{
    if (resource.IsNull())
        return false;
    const uint32_t word = resource.GetTypeFlags();
    return (word & TF_PROPERTY_CODE) == 0 && (word & mask) != 0;
}

// Sides are 0 for the subject, 1 for the predicate and 2 for the object. A null statement gives
// the null symbol, so a report about a broken list cell still goes out, just without a part.
QoSymbol SyntaxPart(const QoRDFStatement& statement, int32_t side)
{
    return statement.IsNull() ? QoSymbol() : QoRDFStatementPart::Create(statement, side);
}

// Whether a statement is rdf:type with a registered vocabulary object whose term code is one of
// the accepted ones.
bool SyntaxIsTypedAs(const QoRDFStatement& statement, QoRDFSemanticRepositoryHook* hook,
                     std::initializer_list<uint32_t> accepted)
{
    if (!hook || statement.GetObjectKind() != QoRDFStatement::OBJECT_RESOURCE)
        return false;
    const QoRDFResource type = hook->GetTermResource(TERM_RDF_TYPE);
    // Terms are compared by identity of their implementation object, not by URI text.
    if (type.IsNull() || statement.GetPredicate().GetImpl() != type.GetImpl())
        return false;
    const uint32_t code = hook->GetTermCode(statement.GetObjectResource());
    for (uint32_t t : accepted)
    {
        if (code == t)
            return true;
    }
    return false;
}

// Every statement of the resource types it as one of the accepted terms.
bool SyntaxAllTypedAs(const QoRDFResource& resource, QoRDFSemanticRepositoryHook* hook,
                      std::initializer_list<uint32_t> accepted)
{
    // A resource without statements passes, because nothing contradicts the accepted terms. With a
    // null hook the first statement already fails, as no term can be looked up.
    for (const QoRDFStatement& statement : resource.GetStatements())
    {
        if (!SyntaxIsTypedAs(statement, hook, accepted))
            return false;
    }
    return true;
}

// Without a reporter the checks still run and answer through their return values alone.
void SyntaxReport(QoRDFProblemReporter* reporter, int code, const QoSymbol& r, const QoSymbol& a1 = {})
{
    if (reporter)
        reporter->Report(code, r, a1);
}

} // namespace

bool CheckBuiltInSubjectUse(const QoRDFResource& resource, QoRDFProblemReporter* reporter)
{
    const uint32_t word = resource.IsNull() ? 0 : resource.GetTypeFlags();
    // A null resource and one without type flags both end here with false and no report, so the
    // caller must not take false as proof that a problem was recorded.
    if (word == 0)
        return false;
    // At most one of the masked bits may be set. A word of 0x60000 holds two of them, 0x20000 and
    // 0x40000, and yields problem 7; 0x20000 alone passes.
    if (std::popcount(word & 0x47160200u) > 1)
    {
        SyntaxReport(reporter, 7, resource);
        return false;
    }
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(resource);
    const uint32_t c = GetBuiltInCode(resource);
    // The first branch that matches decides, and its number is the problem to report. For
    // instance, an rdf:Bag term used as a subject may only be typed owl:Class; one other statement
    // about it gives problem 10. Zero means the term met its rule or has none here.
    int problem = 0;
    if ((c & TF_PROPERTY_CODE) == 0 && (c & (TF_RDF_STATEMENT | TF_RDF_SEQ | TF_RDF_BAG | TF_RDF_ALT)) != 0)
        problem = SyntaxAllTypedAs(resource, hook, {TF_OWL_CLASS}) ? 0 : 10;
    else if (c == TF_RDFS_DATATYPE)
        problem = SyntaxAllTypedAs(resource, hook, {TF_RDFS_DATATYPE}) ? 0 : 11;
    else if (resource.IsContainerMembershipProperty() || c == TERM_RDF_REIFICATION)
        problem =
            SyntaxAllTypedAs(resource, hook,
                             {TF_OWL_DATATYPE_PROPERTY, TF_OWL_OBJECT_PROPERTY, TF_OWL_ANNOTATION_PROPERTY})
                ? 0
                : 12;
    else if (c == TF_OWL_THING || c == TF_OWL_NOTHING)
        problem = SyntaxAllTypedAs(resource, hook, {TF_OWL_CLASS}) ? 0 : 13;
    else if (c == TERM_ANNOTATION_PROPERTY)
        problem = SyntaxAllTypedAs(resource, hook, {TF_OWL_ANNOTATION_PROPERTY}) ? 0 : 15;
    else if (c == TERM_ONTOLOGY_PROPERTY)
        problem = SyntaxAllTypedAs(resource, hook, {TF_OWL_ONTOLOGY_PROPERTY}) ? 0 : 16;
    if (problem != 0)
    {
        SyntaxReport(reporter, problem, resource);
        return false;
    }
    // An XML Schema datatype declared as rdfs:Datatype has met its requirement above: that
    // declaration is the one form in which it may be a subject.
    const bool declaredDatatype = c == TF_RDFS_DATATYPE && (!hook || hook->GetTermCode(resource) == 0);
    if (!declaredDatatype && IsStructuralVocabularyTerm(resource) && resource.HasStatements())
    {
        SyntaxReport(reporter, 19, resource);
        return false;
    }
    return true;
}

// Applies the rule of the statement's predicate and answers false at the first violation. The
// switch compares the whole flag word, so a predicate with any additional bit falls to the default
// and meets no rule.
bool CheckOWLLiteStatement(const QoRDFStatement& statement, QoRDFProblemReporter* reporter)
{
    const QoRDFResource subject = statement.GetSubject();
    const QoRDFResource predicate = statement.GetPredicate();
    const QoRDFResource object = statement.GetObjectIfResource();
    auto fail = [&](int code, const QoSymbol& r, const QoSymbol& a1)
    {
        SyntaxReport(reporter, code, r, a1);
        return false;
    };
    switch (predicate.IsNull() ? 0 : predicate.GetTypeFlags())
    {
    case 0x101: // rdfs:subClassOf
        if (!IsClassName(subject))
            return fail(20, subject, SyntaxPart(statement, 0));
        if (!object.IsClassDescription())
            return fail(21, subject, SyntaxPart(statement, 2));
        break;
    case TERM_RDF_TYPE:
        if (SyntaxHasClassFlags(object, TF_OWL_DATARANGE))
            return fail(24, predicate, SyntaxPart(statement, 2));
        // The flag test above is false for a null object, so a missing object resource arrives
        // here and gets its own problem, 25.
        if (object.IsNull())
            return fail(25, SyntaxPart(statement, 2), {});
        break;
    case 0x41: // rdfs:domain
        if (!IsClassName(object))
            return fail(20, subject, SyntaxPart(statement, 2));
        break;
    case 0x81: // rdfs:range
        // Only object properties are restricted: their range must be a URI resource with at least
        // one bit of 0x4e000, such as 0x8000. Other subjects pass whatever the range is.
        if (SyntaxHasClassFlags(subject, TF_OWL_OBJECT_PROPERTY) &&
            !(object.GetKind() == QoRDFResource::KIND_URI && SyntaxHasClassFlags(object, 0x4e000)))
            return fail(20, subject, SyntaxPart(statement, 2));
        break;
    case 0x801:  // owl:allValuesFrom
    case 0x1001: // owl:someValuesFrom
        if (!IsClassName(object))
            return fail(20, predicate, SyntaxPart(statement, 2));
        break;
    case 0x2001:     // owl:hasValue
    case 0x20001:    // owl:complementOf
    case 0x80001:    // owl:disjointWith
    case 0x2000001:  // owl:oneOf
    case 0x10000001: // owl:unionOf
        // These predicates are rejected outright at this level, whatever their subject and object,
        // so the report points at the predicate part.
        return fail(24, predicate, SyntaxPart(statement, 1));
    case 0x200001: // owl:equivalentClass
        if (!IsClassName(subject))
            return fail(20, subject, SyntaxPart(statement, 0));
        if (!IsClassName(object))
            return fail(20, subject, SyntaxPart(statement, 2));
        break;
    case 0x800001: // owl:intersectionOf
    {
        if (!SyntaxHasClassFlags(object, TF_RDF_LIST))
            return fail(22, subject, SyntaxPart(statement, 2));
        size_t nodes = 0;
        // A bad member is reported but does not end the walk, so one pass finds them all. It does
        // not turn the result false either; only the reporter learns of it. Null members count as
        // nodes too.
        WalkListMembers(statement,
                        [&](const QoRDFResource&, const QoRDFStatement& member)
                        {
                            ++nodes;
                            const QoRDFResource value =
                                member.IsNull() ? QoRDFResource() : member.GetObjectIfResource();
                            if (!value.IsClassDescription())
                                SyntaxReport(reporter, 21, subject, SyntaxPart(member, 2));
                        });
        // An intersection needs two members or more: a list with one node gives problem 23.
        if (nodes < 2)
            return fail(23, subject, SyntaxPart(statement, 2));
        break;
    }
    default:
        break;
    }
    // Passing the rules is not enough for true: a statement without its syntax mark answers false,
    // with no report from here.
    return statement.GetSyntaxMark();
}

// The sense is the reverse of the single-statement check: true means that a statement failed and
// ended the scan, false that all passed or the resource is null.
bool CheckOWLLiteStatements(const QoRDFResource& resource, QoRDFProblemReporter* reporter)
{
    if (resource.IsNull())
        return false;
    for (const QoRDFStatement& statement : resource.GetStatements())
    {
        if (!CheckOWLLiteStatement(statement, reporter))
            return true;
    }
    return false;
}

namespace
{

void SyntaxCheckResource(const QoRDFResource& resource, QoRDFLanguageLevel level,
                         QoRDFProblemReporter* reporter, QoRDFComplexPropertyCache* cache)
{
    if (resource.IsNull())
        return;
    QoRDFRepository* repository = resource.GetRepository();
    // The transformation runs before anything else, since the recognition test and the Lite rules
    // judge the statements afterwards.
    QoRDFTripleToAbstractSyntax::Transform(repository, resource, reporter);
    if (!AreAllStatementsRecognized(resource))
        return;
    if (!CheckBuiltInSubjectUse(resource, reporter))
        return;
    bool cardinalitiesChecked = false;
    QoRDFCardinalityValueTest record{level, level, true, reporter};
    if (SyntaxHasClassFlags(resource, TF_OWL_RESTRICTION) && resource.HasStatements())
    {
        QoRDFSemanticRepositoryHook* hook = GetSemanticHook(resource);
        const QoRDFResource cardinality =
            hook ? hook->GetTermResource(TERM_OWL_CARDINALITY) : QoRDFResource();
        const QoRDFResource minimum = hook ? hook->GetTermResource(TERM_OWL_MINCARDINALITY) : QoRDFResource();
        const QoRDFResource maximum = hook ? hook->GetTermResource(TERM_OWL_MAXCARDINALITY) : QoRDFResource();
        if (!cardinality.IsNull() || !minimum.IsNull() || !maximum.IsNull())
        {
            // Set once any of the three terms exists in the vocabulary, even if this restriction
            // has no cardinality statement.
            cardinalitiesChecked = true;
            CheckCardinalityValues(resource.GetStatements().begin(), resource.GetStatements().end(),
                                   cardinality, minimum, maximum, record);
            if (!record.valid)
                return;
        }
    }
    if (SyntaxHasClassFlags(resource, TF_OWL_TRANSITIVE))
    {
        QoRDFComplexPropertyVisited visited;
        // The repository run passes a cache so that properties sharing ancestors are not walked
        // anew each time; a single check uses a visited set of its own.
        if (cache ? IsComplexPropertyCached(resource, *cache) : IsComplexProperty(resource, visited))
        {
            SyntaxReport(reporter, 34, resource);
            return;
        }
    }
    // A restriction whose cardinality values moved record.species away from 4 skips the Lite
    // rules.
    if (level == 4 && (!cardinalitiesChecked || record.species == 4))
        CheckOWLLiteStatements(resource, reporter);
}

} // namespace

void CheckSyntaxOfResource(const QoRDFResource& resource, QoRDFLanguageLevel level,
                           QoRDFProblemReporter* reporter)
{
    SyntaxCheckResource(resource, level, reporter, nullptr);
}

bool CheckSyntaxOfRepository(QoRDFRepository* repository, QoRDFLanguageLevel level,
                             QoRDFProblemList* problems)
{
    // Other levels, like a null repository, count as well formed without any check.
    if (!repository || (level != 3 && level != 4))
        return true;
    QoRDFProblemList scratch;
    // The reporters need a list to write to even when the caller wants only the verdict.
    QoRDFProblemList& list = problems ? *problems : scratch;
    // The copy fixes which resources are checked and their order; ones added to the repository
    // during the run are not visited.
    const std::vector<QoRDFResource> resources(repository->GetResources().begin(),
                                               repository->GetResources().end());
    bool wellFormed = true;
    // The check changes no type flag a transitive-property test reads, so what one test found
    // holds for the rest of the run.
    QoRDFComplexPropertyCache cache;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const QoRDFResource& resource : resources)
        {
            // The flag is read anew in each pass, so a resource that becomes a list after its turn
            // in the first pass is checked again in the second.
            const bool isList = SyntaxHasClassFlags(resource, TF_RDF_LIST);
            if (isList != (pass == 1))
                continue;
            QoRDFProblemReporter reporter(list);
            SyntaxCheckResource(resource, level, &reporter, &cache);
            if (reporter.count != 0)
                wellFormed = false;
        }
    }
    return wellFormed;
}
