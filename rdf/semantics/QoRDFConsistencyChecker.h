#pragma once

// The consistency check of individuals: one individual at a time is assumed to be a member of each
// class it is typed with, and every membership is expanded into what it implies (class statements,
// restrictions, enumerations, set operations, disjointness) and into the tests of its property
// values. Assumed memberships sit in a stack-like state and are taken back when their expansion
// ends, so alternatives are tried and undone without copying the state. The check proves nothing
// completely; it finds the conflicts these rules can see.
//
// The working state lives in the resources' two traversal marks, so two checks never run over one
// repository at a time. Everything here runs on the GUI thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/semantics/QoRDFPartnerSets.h"

// One assumed membership: the class description (or, for a property use, the property) and the
// mark (null plain, the term owl:complementOf for the complement, the subject for a property use).
// Two memberships are one entry when their class is the same resource object; the mark is no key.
struct QoRDFMembership
{
    QoRDFResource classResource;
    QoSymbol complementMark;
};

// Orders memberships by the URI of their class, then by object for the rare objects that share one
// URI: the order is the same in every run, whatever the allocator does.
struct QoRDFMembershipLess
{
    bool operator()(const QoRDFMembership& a, const QoRDFMembership& b) const;
};
using QoRDFMembershipSet = std::set<QoRDFMembership, QoRDFMembershipLess>;

// First and end position of a run of the predicate index; empty in trial states.
struct QoRDFStatementRange
{
    QoRDFStatementSet::const_iterator first{};
    QoRDFStatementSet::const_iterator end{};
    bool isSet = false;
};

// The check state of one individual, or of one trial.
struct QoRDFConsistencyState
{
    // Memberships whose expansion is under way; 1 while the first one pushed is being expanded.
    uint64_t depth = 0;
    QoRDFMembershipSet namedClasses;
    QoRDFMembershipSet otherDescriptions;
    // The classes declared disjoint with the classes the individual is typed with.
    QoRDFPartSet disjointClasses;
    // Class to its direct subclasses; filled only for the class-extension trace.
    std::map<QoRDFResource, std::vector<QoRDFResource>, QoRDFRepository::URILess> subclassMap;
    // The run of rdf:type, for the class-extension trace.
    QoRDFStatementRange markRange;
    // Which mark (1 or 2) holds the class closure that the final test of a named class reads.
    uint32_t markMode = 1;
};

// One push of a membership; popping is its destructor's job when nobody popped it before, so an
// exception on the way out still takes the membership back.
class QoRDFMembershipGuard
{
public:
    explicit QoRDFMembershipGuard(QoRDFConsistencyState& state_) : state(state_) {}
    QoRDFMembershipGuard(const QoRDFMembershipGuard&) = delete;
    QoRDFMembershipGuard& operator=(const QoRDFMembershipGuard&) = delete;
    ~QoRDFMembershipGuard();

    QoRDFConsistencyState& state;
    QoRDFMembershipSet* set = nullptr;
    QoRDFMembershipSet::iterator position{};
    bool inserted = false;
    bool pushed = false;
};

class QoRDFConsistencyChecker
{
public:
    // While a scope is open over a repository, the checker takes the model as fixed: the indexes it
    // builds at the first use serve every individual checked under it, and clearing the marks takes
    // back only what the checker marked since its first full clear. Opening a scope around a loop
    // over the individuals keeps the check linear in their number; every check of an individual
    // opens one of its own when none is open. The scope holds the partner index of the repository.
    // The model must not change while a scope is open.
    class Scope
    {
    public:
        explicit Scope(QoRDFRepository* repository);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        bool owner = false;
        std::unique_ptr<QoRDFPartnerIndex> partnerIndex;
    };

    // The check of one individual; false when it reported a problem for the resource or could not
    // start. The level is not used.
    static bool CheckIndividual(const QoRDFResource& individual, QoRDFLanguageLevel level,
                                QoRDFProblemReporter* reporter);

    // Pushes the membership, expands it, pops it.
    static bool TestMembership(const QoRDFResource& individual, const QoRDFMembership& membership,
                               QoRDFConsistencyState& state, const QoRDFSemanticRepositoryHook* hook,
                               QoRDFProblemReporter* reporter);
    // Into the named-class set when the class is a named class, else into the other set.
    static void PushMembership(QoRDFMembershipGuard& guard, const QoRDFMembership& membership);
    static void PopMembership(QoRDFMembershipGuard& guard);

    // Class-membership rules.
    static bool CheckClass(const QoRDFResource& individual, const QoRDFResource& cls,
                           QoRDFConsistencyState& state, const QoRDFSemanticRepositoryHook* hook,
                           QoRDFProblemReporter* reporter);
    static bool CheckRestriction(const QoRDFResource& individual, const QoRDFResource& restriction,
                                 QoRDFConsistencyState& state, const QoRDFSemanticRepositoryHook* hook,
                                 QoRDFProblemReporter* reporter);
    static bool CheckOneOf(const QoRDFResource& individual, const QoRDFResource& listHead,
                           QoRDFConsistencyState& state, const QoRDFSemanticRepositoryHook* hook,
                           QoRDFProblemReporter* reporter);
    static bool CheckIntersectionOf(const QoRDFResource& individual, const QoRDFResource& listHead,
                                    QoRDFConsistencyState& state, const QoRDFSemanticRepositoryHook* hook,
                                    QoRDFProblemReporter* reporter);
    static bool CheckUnionOf(const QoRDFResource& individual, const QoRDFResource& listHead,
                             QoRDFConsistencyState& state, const QoRDFSemanticRepositoryHook* hook,
                             QoRDFProblemReporter* reporter);
    static bool CheckComplementOf(const QoRDFResource& individual, const QoRDFResource& complemented,
                                  QoRDFConsistencyState& state, const QoRDFSemanticRepositoryHook* hook,
                                  QoRDFProblemReporter* reporter);
    // Restriction forms: the onProperty statement and the constraint statement.
    static bool CheckAllValuesFrom(const QoRDFResource& individual, const QoRDFStatement& onProperty,
                                   const QoRDFStatement& constraint, QoRDFConsistencyState& state,
                                   const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter);
    static bool CheckSomeValuesFrom(const QoRDFResource& individual, const QoRDFStatement& onProperty,
                                    const QoRDFStatement& constraint, QoRDFConsistencyState& state,
                                    const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter);
    static bool CheckHasValue(const QoRDFResource& individual, const QoRDFStatement& onProperty,
                              const QoRDFStatement& constraint, QoRDFConsistencyState& state,
                              const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter);
    static bool CheckMinCardinality(const QoRDFResource& individual, const QoRDFStatement& onProperty,
                                    const QoRDFStatement& constraint, QoRDFConsistencyState& state,
                                    const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter);
    static bool CheckMaxCardinality(const QoRDFResource& individual, const QoRDFStatement& onProperty,
                                    const QoRDFStatement& constraint, QoRDFConsistencyState& state,
                                    const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter);
    static bool CheckCardinality(const QoRDFResource& individual, const QoRDFStatement& onProperty,
                                 const QoRDFStatement& constraint, QoRDFConsistencyState& state,
                                 const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter);

    // Property-value rules. The property part is a statement part that points at the property.
    static bool CheckPropertyValues(const QoRDFResource& individual, QoRDFConsistencyState& state,
                                    const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter);
    static bool CheckPropertyValue(const QoRDFResource& subject, const QoSymbol& propertyPart,
                                   const QoSymbol& value, QoRDFConsistencyState& subjectState,
                                   QoRDFConsistencyState& valueState, const QoRDFSemanticRepositoryHook* hook,
                                   QoRDFProblemReporter* reporter);
    static bool CheckFunctional(const QoRDFResource& individual, const QoSymbol& propertyPart,
                                const QoRDFSemanticRepositoryHook* hook, QoRDFProblemReporter* reporter);
    static bool CheckInverseFunctional(const QoRDFResource& individual, const QoSymbol& propertyPart,
                                       const QoRDFSemanticRepositoryHook* hook,
                                       QoRDFProblemReporter* reporter);

    // Runs a step of an expansion that may nest deeply: on a fresh stack segment when the present
    // one is nearly used up, so that long chains of classes or properties cannot overflow the
    // stack. Exceptions reach the caller as thrown.
    template <class Step> static bool Nested(Step&& step)
    {
        if (HasStackRoom())
            return step();
        return RunOnNewStackSegment(std::function<bool()>(std::ref(step)));
    }
    static bool HasStackRoom();
    static bool RunOnNewStackSegment(const std::function<bool()>& step);
};

// The class marks: mode 1 is mark 1 (status A bit 7), mode 2 mark 2 (status B bit 0); any other
// mode clears both and marks nothing.
void ClearMarks(QoRDFRepository* repository, uint32_t mode);
// Marks the types of the individual with their superclasses, the direct subclasses of every class
// walked, and the classes equivalent to any of them.
void MarkTypeClosure(const QoRDFResource& individual, uint32_t mode);
// The membership stored at a position of a membership set; {null, null} at its end.
QoRDFMembership MembershipAt(const QoRDFMembershipSet& set, QoRDFMembershipSet::const_iterator position);
// Whether the resource carries the mark of the mode.
bool HasClassMark(const QoRDFResource& resource, uint32_t mode);

// Whether the literal (possibly null) lies in the data range, datatype or literal value.
bool LiteralMatchesDataRange(const QoSymbol& literal, const QoSymbol& description,
                             const QoRDFSemanticRepositoryHook* hook);

bool IsFunctionalProperty(const QoRDFResource& property, const QoRDFSemanticRepositoryHook* hook);
bool IsInverseFunctionalProperty(const QoRDFResource& property, const QoRDFSemanticRepositoryHook* hook);

// Off; no setting turns it on. Before each type test of an individual the checker writes the
// subclass tree and the marked classes to the standard output with it.
extern bool g_classExtensionTrace;
