/*
 * Checks one individual against everything declared about it and stops at the first failure. It
 * compares same-as with different-from, then tests the property values, then the membership in
 * each declared type. The marks and the disjoint classes are prepared before these tests, because
 * the class checks read them through the shared state. Problems are gathered in a local reporter
 * and reach the caller's list only when a test fails.
 */
#include "rdf/semantics/QoRDFConsistencyChecker.h"

#include <tuple>

#include "rdf/model/QoRDFProblem.h"

namespace QoRDFConsistencyDetail
{
void TraceClassExtension(const QoRDFResource& individual, const QoRDFConsistencyState& state);

// Hands the problems of a failed test on to the document's list, the most recent first, each
// counted there as one more problem.
void HandOnProblems(QoRDFProblemReporter& local, QoRDFProblemReporter* reporter)
{
    if (!reporter)
        return;
    for (auto entry = local.entries.rbegin(); entry != local.entries.rend(); ++entry)
        reporter->entries.push_back(*entry);
    reporter->count += local.entries.size();
}

} // namespace QoRDFConsistencyDetail

bool QoRDFConsistencyChecker::CheckIndividual(const QoRDFResource& individual, QoRDFLanguageLevel /*level*/,
                                              QoRDFProblemReporter* reporter)
{
    using namespace QoRDFConsistencyDetail;
    const uint32_t word = individual.GetTypeFlags();
    // A resource that is not an individual has nothing to check and passes.
    if ((word & 1) != 0 || (word & TF_INDIVIDUAL) == 0)
        return true;
    const QoRDFSemanticRepositoryHook* hook = GetSemanticHook(individual);
    // A vocabulary term without statements of its own passes as well.
    if (!individual.HasStatements() && hook && hook->GetTermCode(individual) != 0)
        return true;
    const QoRDFResource typeTerm = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfType);
    if (typeTerm.IsNull())
        return false;
    QoRDFRepository* repository = individual.GetRepository();
    Scope scope(repository);

    // Old marks must go first, or classes marked for an earlier individual would pass as types of
    // this one.
    ClearMarks(repository, 3);
    MarkTypeClosure(individual, 1);

    // Same-as against different-from.
    QoRDFPartSet different;
    CollectDeclaredDifferent(individual, different, hook);
    if (!different.IsEmpty())
    {
        QoRDFPartSet same;
        CollectSameAs(individual, same, hook);
        QoSymbol conflict;
        if (!same.IsEmpty() && !PartnerSetsOverlap(different, same, conflict))
        {
            if (reporter)
                reporter->Report(35, individual, QoSymbol(), conflict, individual);
            return false;
        }
    }

    QoRDFConsistencyState state;
    // Without a repository the individual's own statements serve as the index.
    const QoRDFStatementSet& index =
        repository ? repository->GetPredicateIndex() : individual.GetStatements();
    std::tie(state.markRange.first, state.markRange.end) = index.equal_range(QoRDFStatement(typeTerm));
    state.markRange.isSet = true;
    // The same mode as in MarkTypeClosure above; CheckClass looks for marks in the mode given
    // here.
    state.markMode = 1;
    CollectDisjointClassesOfTypes(individual, state.disjointClasses, hook);

    QoRDFProblemList problems;
    QoRDFProblemReporter local(problems);
    if (!CheckPropertyValues(individual, state, hook, &local))
    {
        HandOnProblems(local, reporter);
        return false;
    }

    // The subclass tree is only ever shown by the trace.
    const QoRDFResource subClassOf = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsSubClassOf);
    if (g_classExtensionTrace && !subClassOf.IsNull())
    {
        for (auto [at, end] = index.equal_range(QoRDFStatement(subClassOf)); at != end; ++at)
        {
            const QoRDFResource super = at->GetObjectIfResource();
            if (!super.IsNull() && at->GetPredicate().IsSame(subClassOf))
                state.subclassMap[super].push_back(at->GetSubject());
        }
    }

    const QoRDFStatementSet& statements = individual.GetStatements();
    for (auto [at, end] = statements.equal_range(QoRDFStatement(typeTerm)); at != end; ++at)
    {
        if (!at->GetPredicate().IsSame(typeTerm))
            continue;
        // Entries of a test that did not matter go; the count keeps them.
        problems.clear();
        const QoRDFResource type = at->GetObjectIfResource();
        if (g_classExtensionTrace)
            TraceClassExtension(individual, state);
        // The answer is dropped on purpose, as the count decides. A refusal without a counted
        // problem lets the individual pass, while a counted problem fails it even if the test
        // answered true.
        TestMembership(individual, QoRDFMembership{type, QoSymbol()}, state, hook, &local);
        if (local.count != 0)
        {
            if (reporter)
            {
                // The general problem, naming the type, comes before the details that led to it.
                reporter->Report(50, individual, QoRDFStatementPart::Create(*at, 2));
                HandOnProblems(local, reporter);
            }
            return false;
        }
    }
    return true;
}
