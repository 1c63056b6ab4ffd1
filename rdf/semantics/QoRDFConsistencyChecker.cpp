/*
 * Keeps the working state of the consistency check: assumed memberships are pushed, expanded and
 * popped, and class marks are set on resources and cleared again. A membership test inserts into
 * one of two ordered sets, expands the class through CheckClass and takes the entry back by a
 * guard, moving to a new thread's stack when the present one runs low. Under an open scope,
 * SetMark lists what it marks, so that a later clear can undo the list instead of walking the
 * repository. The first clear of a mark under a scope still walks everything, because marks set
 * earlier are not listed.
 */
#include "rdf/semantics/QoRDFConsistencyChecker.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "Libs/qocore/QoString.h"

bool g_classExtensionTrace = false;

namespace QoRDFConsistencyDetail
{

// What one open scope knows about the marks of its repository. Index 0 is mark 1, index 1 mark 2.
struct ScopeState
{
    QoRDFRepository* repository = nullptr;
    // Every mark of the kind in the repository is listed in `marked` (true after a full clear).
    bool complete[2] = {false, false};
    std::vector<QoRDFResource> marked[2];
    // The marks hold nothing (after a clear), or exactly the type closure of `closureOf`.
    enum Content : uint8_t
    {
        // The marks may mix the closures of several individuals or predate the first clear, so
        // RemarkTypeClosure has to clear and rebuild them.
        UNKNOWN,
        NOTHING,
        CLOSURE,
    };
    Content content[2] = {UNKNOWN, UNKNOWN};
    // Compared by identity and read only while content is CLOSURE; a clear leaves the old pointer
    // in place.
    const QoSymbolImpl* closureOf[2] = {nullptr, nullptr};
};

// The GUI thread's open scope; stack segments run while their owner waits, so this is never shared
// by two running threads.
ScopeState* g_activeScope = nullptr;

// Null for a repository other than the scoped one, which sends callers back to full walks without
// bookkeeping.
ScopeState* ScopeOf(const QoRDFRepository* repository)
{
    return g_activeScope && repository && g_activeScope->repository == repository ? g_activeScope : nullptr;
}

bool IsNamedClass(const QoRDFResource& resource)
{
    // Bit 0 must be clear and at least one of bits 13, 14, 15 and 18 set: 0x2000 passes, 0x2001
    // and 0 do not.
    const uint32_t word = resource.GetTypeFlags();
    return (word & 1) == 0 && (word & 0x4e000) != 0;
}

void TraceLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
}

std::string URIText(const QoRDFResource& resource)
{
    const char16_t* text = resource.GetURI().c_str();
    return text ? QoString(text).ToUTF8String() : std::string();
}

void SetMark(const QoRDFResource& resource, uint32_t mode)
{
    // Leaving early on a mark already set keeps each resource from being listed twice between two
    // clears.
    if (resource.IsNull() || (mode != 1 && mode != 2) || HasClassMark(resource, mode))
        return;
    QoRDFResource writable(resource);
    if (mode == 1)
        writable.SetMarked(true);
    else
        writable.SetWorkBit(0, true);
    if (ScopeState* scope = ScopeOf(resource.GetRepository()))
        scope->marked[mode - 1].push_back(resource);
}

// Takes the 0-based index, not the mode, and leaves the scope's list alone, since ClearMarks calls
// it while iterating over that list.
void ClearMark(const QoRDFResource& resource, int index)
{
    QoRDFResource writable(resource);
    if (index == 0)
        writable.SetMarked(false);
    else
        writable.SetWorkBit(0, false);
}

// Stack segments: the lowest usable address of this thread's stack, and the room kept free below
// the last test for the frames between two tests.
thread_local uintptr_t t_stackLow = 0;
// 1 MiB; with segments of 32 MiB, a chain can use roughly 31 MiB of each before the next one is
// started.
constexpr uintptr_t StackReserve = 1u << 20;
// Small enough for the address sanitizer to take back a segment that an exception leaves.
constexpr size_t SegmentBytes = size_t{32} << 20;

uintptr_t StackLow()
{
    // The cache is per thread, so a new segment starts at 0 and finds its own limit instead of
    // inheriting its owner's.
    if (t_stackLow != 0)
        return t_stackLow;
    pthread_attr_t attributes;
    void* address = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0)
    {
        pthread_attr_getstack(&attributes, &address, &size);
        pthread_attr_destroy(&attributes);
    }
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Without an answer, count on the smallest stack a thread is commonly given.
    t_stackLow = address ? reinterpret_cast<uintptr_t>(address) : here - (uintptr_t{2} << 20);
    return t_stackLow;
}

// Carries the step into the new thread and its result or exception back. It lives in the frame of
// the waiting caller, so the pointers in it stay valid until the join.
struct SegmentCall
{
    const std::function<bool()>* step = nullptr;
    bool result = false;
    std::exception_ptr error;

    static void* Run(void* self)
    {
        auto* call = static_cast<SegmentCall*>(self);
        try
        {
            call->result = (*call->step)();
        }
        catch (...)
        {
            // An exception that left a thread's start function would end the program, so it is
            // stored here and rethrown by the owner after the join.
            call->error = std::current_exception();
        }
        return nullptr;
    }
};

} // namespace QoRDFConsistencyDetail

namespace qocd = QoRDFConsistencyDetail;

bool QoRDFMembershipLess::operator()(const QoRDFMembership& a, const QoRDFMembership& b) const
{
    const QoSymbolImpl* first = a.classResource.GetPointer();
    const QoSymbolImpl* second = b.classResource.GetPointer();
    // The same object is equal to itself whatever the complement marks are; this is what lets a
    // push find an earlier entry for the class with a different mark.
    if (first == second)
        return false;
    if (const int order = QoRDFCompareURIText(a.classResource.GetURI(), b.classResource.GetURI()))
        return order < 0;
    return first < second;
}

QoRDFMembershipGuard::~QoRDFMembershipGuard()
{
    QoRDFConsistencyChecker::PopMembership(*this);
}

QoRDFConsistencyChecker::Scope::Scope(QoRDFRepository* repository)
{
    // Only one scope is active at a time. An inner one, even over another repository, stays
    // without ownership and its destructor changes nothing.
    if (qocd::g_activeScope || !repository)
        return;
    qocd::g_activeScope = new qocd::ScopeState;
    qocd::g_activeScope->repository = repository;
    owner = true;
    partnerIndex = std::make_unique<QoRDFPartnerIndex>(*repository);
}

QoRDFConsistencyChecker::Scope::~Scope()
{
    if (!owner)
        return;
    partnerIndex.reset();
    delete qocd::g_activeScope;
    qocd::g_activeScope = nullptr;
}

void QoRDFConsistencyChecker::PushMembership(QoRDFMembershipGuard& guard, const QoRDFMembership& membership)
{
    QoRDFConsistencyState& state = guard.state;
    guard.set = qocd::IsNamedClass(membership.classResource) ? &state.namedClasses : &state.otherDescriptions;
    // When the class is already present, the set keeps the old entry and position points to it, so
    // the caller can compare the two marks.
    auto [position, inserted] = guard.set->insert(membership);
    guard.position = position;
    guard.inserted = inserted;
    // Set after the insertion, so that a guard whose insertion threw has nothing to pop.
    guard.pushed = true;
    if (g_semanticTrace)
        qocd::TraceLine("PUSH " + qocd::URIText(membership.classResource) +
                        (membership.complementMark.IsNull() ? "" : " complement"));
}

void QoRDFConsistencyChecker::PopMembership(QoRDFMembershipGuard& guard)
{
    if (!guard.pushed)
        return;
    // Cleared first, which makes the destructor's pop harmless after an explicit one.
    guard.pushed = false;
    // The entry belongs to an outer push that is still being expanded; erasing it here would leave
    // that guard with a dangling position.
    if (!guard.inserted)
        return;
    if (g_semanticTrace)
    {
        qocd::TraceLine("POP " + qocd::URIText(guard.position->classResource));
        qocd::TraceLine(guard.position->complementMark.IsNull() ? "" : " complement");
    }
    guard.set->erase(guard.position);
}

bool QoRDFConsistencyChecker::TestMembership(const QoRDFResource& individual,
                                             const QoRDFMembership& membership, QoRDFConsistencyState& state,
                                             const QoRDFSemanticRepositoryHook* hook,
                                             QoRDFProblemReporter* reporter)
{
    QoRDFMembershipGuard guard(state);
    PushMembership(guard, membership);
    // Declared after the membership guard and therefore destroyed before it: the depth drops
    // first, then the membership is popped, also when an exception passes through.
    struct DepthGuard
    {
        uint64_t& depth;
        explicit DepthGuard(uint64_t& depth_) : depth(depth_) { ++depth; }
        ~DepthGuard() { --depth; }
    } depth(state.depth);
    if (guard.inserted)
        return Nested([&]
                      { return CheckClass(individual, membership.classResource, state, hook, reporter); });
    // A class already assumed is not expanded again, which ends cycles of class descriptions. The
    // answer is whether both assumptions agree: a class assumed plain and met again under
    // owl:complementOf gives false, a conflict.
    return guard.position->complementMark.IsSame(membership.complementMark);
}

bool QoRDFConsistencyChecker::HasStackRoom()
{
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // The stack grows downwards, so the room left is the distance from this frame to the lowest
    // address, and it must exceed the reserve.
    return here > qocd::StackLow() + qocd::StackReserve;
}

// Runs the step on a thread with a larger stack while the caller blocks, so the two never work at
// once and the check state needs no lock. Thread-local variables seen by the step are those of the
// new thread.
bool QoRDFConsistencyChecker::RunOnNewStackSegment(const std::function<bool()>& step)
{
    qocd::SegmentCall call;
    call.step = &step;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, qocd::SegmentBytes);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, &qocd::SegmentCall::Run, &call);
    pthread_attr_destroy(&attributes);
    // The step has not run at this point, so no answer exists; running it here instead would risk
    // the overflow the segment is meant to prevent.
    if (started != 0)
        throw std::bad_alloc();
    pthread_join(thread, nullptr);
    if (call.error)
        std::rethrow_exception(call.error);
    return call.result;
}

bool HasClassMark(const QoRDFResource& resource, uint32_t mode)
{
    if (mode == 1)
        return resource.IsMarked();
    if (mode == 2)
        return resource.GetWorkBit(0);
    return false;
}

void ClearMarks(QoRDFRepository* repository, uint32_t mode)
{
    if (!repository)
        return;
    // Mode 1 gives {true, false}, mode 2 {false, true}, and another value such as 0 gives {true,
    // true}.
    const bool clear[2] = {mode != 2, mode != 1};
    qocd::ScopeState* scope = qocd::ScopeOf(repository);
    bool walk[2] = {clear[0], clear[1]};
    if (scope)
    {
        for (int index = 0; index < 2; ++index)
        {
            if (!clear[index])
                continue;
            if (scope->complete[index])
            {
                // Only the checker has marked since the last full clear: take back what it listed.
                for (const QoRDFResource& resource : scope->marked[index])
                    qocd::ClearMark(resource, index);
                walk[index] = false;
            }
            // Dropping the list is also right before the first full clear: the walk below then
            // takes back the listed marks along with the unlisted ones.
            scope->marked[index].clear();
            scope->complete[index] = true;
            scope->content[index] = qocd::ScopeState::NOTHING;
        }
    }
    if (!walk[0] && !walk[1])
        return;
    // One pass serves both marks, and it skips a mark that was already taken back from its list.
    for (const QoRDFResource& resource : repository->GetResources())
    {
        if (walk[0] && resource.IsMarked())
            qocd::ClearMark(resource, 0);
        if (walk[1] && resource.GetWorkBit(0))
            qocd::ClearMark(resource, 1);
    }
}

// Adds to the marks present without clearing them; callers that want this closure alone go through
// RemarkTypeClosure.
void MarkTypeClosure(const QoRDFResource& individual, uint32_t mode)
{
    const QoRDFSemanticRepositoryHook* hook = GetSemanticHook(individual);
    const QoRDFResource typeTerm = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfType);
    if (typeTerm.IsNull())
        return;
    qocd::ScopeState* scope = mode == 1 || mode == 2 ? qocd::ScopeOf(individual.GetRepository()) : nullptr;
    // Read before content is overwritten below. Marking individual A after a clear gives CLOSURE;
    // marking B on top gives UNKNOWN, because the marks then hold both closures.
    const bool fromNothing = scope && scope->content[mode - 1] == qocd::ScopeState::NOTHING;
    const QoRDFResource subClassOf = PartnerTerm(hook, QoRDFPartnerTermCodes::rdfsSubClassOf);
    const QoRDFResource equivalentClass = PartnerTerm(hook, QoRDFPartnerTermCodes::owlEquivalentClass);
    const QoRDFStatementSet& statements = individual.GetStatements();
    for (auto [at, end] = statements.equal_range(QoRDFStatement(typeTerm)); at != end; ++at)
    {
        const QoRDFResource type = at->GetObjectIfResource();
        if (type.IsNull() || !at->GetPredicate().IsSame(typeTerm))
            continue;
        qocd::SetMark(type, mode);
        QoRDFPartSet closure;
        if (!subClassOf.IsNull())
        {
            // Each of the two walks has its own visited set, so a class met along rdfs:subClassOf
            // is not taken as already walked for owl:equivalentClass. The results gather in one
            // closure.
            QoRDFVisitedSet visited;
            CollectPartners(type, subClassOf, closure, visited);
        }
        if (!equivalentClass.IsNull())
        {
            QoRDFVisitedSet visited;
            CollectPartners(type, equivalentClass, closure, visited);
        }
        for (const auto& entry : closure)
            qocd::SetMark(PartResource(entry.second), mode);
    }
    if (scope)
    {
        const int index = static_cast<int>(mode) - 1;
        scope->content[index] = fromNothing ? qocd::ScopeState::CLOSURE : qocd::ScopeState::UNKNOWN;
        scope->closureOf[index] = individual.GetPointer();
    }
}

namespace QoRDFConsistencyDetail
{

// ClearMarks and MarkTypeClosure in one: under a scope, marks that already hold the closure of the
// same individual stay as they are (the model does not change under a scope).
void RemarkTypeClosure(QoRDFRepository* repository, const QoRDFResource& individual, uint32_t mode)
{
    if (ScopeState* scope = mode == 1 || mode == 2 ? ScopeOf(repository) : nullptr)
    {
        const int index = static_cast<int>(mode) - 1;
        // All conditions are needed: without a full clear, unlisted marks could remain, and the
        // same individual from another repository says nothing about this one. Asking twice in a
        // row for one individual thus costs nothing the second time.
        if (scope->complete[index] && scope->content[index] == ScopeState::CLOSURE &&
            scope->closureOf[index] == individual.GetPointer() && individual.GetRepository() == repository)
            return;
    }
    ClearMarks(repository, mode);
    MarkTypeClosure(individual, mode);
}

// Prints a class and, indented by four spaces per level, its subclasses in braces. The path set
// holds ancestors only, so a class reached through two branches is printed under both.
void TraceSubclassTree(const QoRDFConsistencyState& state, const QoRDFResource& cls, size_t depth,
                       QoRDFVisitedSet& onPath)
{
    TraceLine(std::string(4 * depth, ' ') + URIText(cls));
    auto found = state.subclassMap.find(cls);
    if (found == state.subclassMap.end() || found->second.empty())
        return;
    // A cycle of subClassOf ends the branch where it comes back to a class on the path.
    if (!onPath.insert(cls.GetPointer()).second)
        return;
    TraceLine(std::string(4 * depth, ' ') + "{");
    for (const QoRDFResource& sub : found->second)
        TraceSubclassTree(state, sub, depth + 1, onPath);
    TraceLine(std::string(4 * depth, ' ') + "}");
    // Taken off again so that sibling branches can still expand this class.
    onPath.erase(cls.GetPointer());
}

void TraceClassExtension(const QoRDFResource& individual, const QoRDFConsistencyState& state)
{
    // Every class with subclasses starts a tree of its own, so a subtree also appears again
    // beneath its superclasses.
    for (const auto& [cls, subclasses] : state.subclassMap)
    {
        if (subclasses.empty())
            continue;
        QoRDFVisitedSet onPath;
        TraceSubclassTree(state, cls, 0, onPath);
    }
    TraceLine("CEXTI " + URIText(individual));
    // Unset iterators belong to no set and must not be compared or advanced.
    if (!state.markRange.isSet)
        return;
    for (auto at = state.markRange.first; at != state.markRange.end; ++at)
    {
        const QoRDFResource subject = at->GetSubject();
        // Reads mark 1 whatever markMode says. The range holds statements, so a marked subject
        // with two of them is printed twice.
        if (subject.IsMarked())
            TraceLine("\tMARK " + URIText(subject));
    }
}

} // namespace QoRDFConsistencyDetail
