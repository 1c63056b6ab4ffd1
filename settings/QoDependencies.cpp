/*
 * Keeps a directed graph of elements that need one another, marks what a change makes superfluous,
 * and takes the marked part out. MarkChanged only sets bits and Update acts on them, so several
 * marks can be gathered before one pass. Update and an element's own destructor both go through
 * RemoveNode, which keeps edges, cursor and running passes in step. Releases and listeners can
 * change the graph while a pass runs, so a pass works from a fixed order plus a set of the nodes
 * still due.
 */
#include "settings/QoDependencies.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace
{
constexpr uint32_t kBothBits =
    QoDependenciesElement::FlagChanged | QoDependenciesElement::FlagDependencyChanged;

// Removes the first match and keeps the order of the rest; an edge that is not in the vector is no
// error.
void EraseEdge(std::vector<QoDependenciesEdge*>& from, QoDependenciesEdge* edge)
{
    auto found = std::find(from.begin(), from.end(), edge);
    if (found != from.end())
        from.erase(found);
}

// Breadth-first from roots along the dependents; every node is handed to visit once.
template <class Visit> void WalkDependents(const std::vector<QoDependenciesNode*>& roots, Visit visit)
{
    std::deque<QoDependenciesNode*> queue(roots.begin(), roots.end());
    std::set<QoDependenciesNode*> visited;
    while (!queue.empty())
    {
        QoDependenciesNode* node = queue.front();
        queue.pop_front();
        // A node is queued once for every edge that leads to it, so the test comes when it is
        // taken out; it also ends the walk on a cycle.
        if (!visited.insert(node).second)
            continue;
        visit(node);
        for (QoDependenciesEdge* edge : node->dependents)
            queue.push_back(edge->dependent);
    }
}
} // namespace

// --- Listener -------------------------------------------------------------------------------------

void QoDependenciesAction::OnDependenciesChanged(QoDependenciesElement*, int) {}

void QoDependenciesAction::OnDependenciesChanging(QoDependenciesElement*, int) {}

// --- Element --------------------------------------------------------------------------------------

QoDependenciesElement::~QoDependenciesElement()
{
    // Update clears both links before it releases an element, so the destructor then finds null
    // here and does not remove the node a second time.
    if (node != nullptr && graph != nullptr)
    {
        QoDependencies* owner = graph;
        QoDependenciesNode* own = node;
        node = nullptr;
        graph = nullptr;
        owner->RemoveNode(own);
    }
}

void QoDependenciesElement::Release()
{
    delete this;
}

void QoDependenciesElement::SetEnabled(bool on)
{
    enabled = on;
}

void QoDependenciesElement::NotifyListeners(int code, int phase)
{
    // A listener may add or remove listeners while it is called.
    const qovector<QoDependenciesAction*> copy = listeners;
    // The copy still holds a listener that is removed during this round. It may be called once
    // more, so it must stay alive until the loop ends.
    for (QoDependenciesAction* listener : copy)
    {
        if (phase == 0)
            listener->OnDependenciesChanging(this, code);
        else if (phase == 1)
            listener->OnDependenciesChanged(this, code);
    }
}

// Notify sends phase 1 through this virtual method but phase 0 straight through NotifyListeners,
// so an override here sees the second phase alone.
void QoDependenciesElement::NotifyListenersChanged(int code)
{
    NotifyListeners(code, 1);
}

void QoDependenciesElement::SetFlags(uint32_t mask, bool on)
{
    if (on)
        flags |= mask;
    else
        flags &= ~mask;
}

void QoDependenciesElement::AddListener(QoDependenciesAction* listener)
{
    if (listener == nullptr || std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
        return;
    listeners.push_back(listener);
}

void QoDependenciesElement::RemoveListener(QoDependenciesAction* listener)
{
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

// --- Graph ----------------------------------------------------------------------------------------

namespace
{
// Registers a pass's due nodes with the graph for as long as the pass runs, exceptions included.
class PendingPass
{
public:
    PendingPass(std::vector<std::set<QoDependenciesNode*>*>& passes, std::set<QoDependenciesNode*>& due)
        : passes(passes)
    {
        // Only the address of due is stored, so the set must outlive this object; both users
        // declare it just before the pass.
        passes.push_back(&due);
    }
    // Passes nest: one started from a release or a listener ends before the outer one goes on, so
    // the last entry is this object's own.
    ~PendingPass() { passes.pop_back(); }
    PendingPass(const PendingPass&) = delete;
    PendingPass& operator=(const PendingPass&) = delete;

private:
    std::vector<std::set<QoDependenciesNode*>*>& passes;
};
} // namespace

QoDependencies::~QoDependencies()
{
    // Bit 1 is what makes Update call Release, so setting both bits everywhere releases every
    // element. The hooks called from here are this class's empty ones, because a derived part is
    // already destroyed.
    for (QoDependenciesNode* node : nodes)
        node->element->SetFlags(kBothBits, true);
    Update();

    // A release may have registered something again; it leaves unreleased.
    while (!nodes.empty())
    {
        QoDependenciesNode* node = *nodes.begin();
        // RemoveNode leaves the element's links alone. Without these two lines the surviving
        // element would call into a destroyed graph from its own destructor.
        node->element->node = nullptr;
        node->element->graph = nullptr;
        RemoveNode(node);
    }
}

void QoDependencies::AddElement(QoDependenciesElement* element)
{
    // An element belongs to one graph at a time; one that is already registered, here or in
    // another graph, is left as it is.
    if (element == nullptr || element->node != nullptr)
        return;
    auto* node = new QoDependenciesNode;
    node->element = element;
    nodes.insert(node);
    element->node = node;
    element->graph = this;
    OnElementJoined(element);
}

void QoDependencies::AddDependency(QoDependenciesElement* element, QoDependenciesElement* dependsOn)
{
    if (element == nullptr || dependsOn == nullptr || element->graph != this || dependsOn->graph != this)
        return;
    QoDependenciesNode* from = element->node;
    QoDependenciesNode* to = dependsOn->node;
    for (QoDependenciesEdge* edge : from->dependencies)
    {
        if (edge->dependency == to)
            return;
    }

    auto* edge = new QoDependenciesEdge;
    edge->dependent = from;
    edge->dependency = to;
    from->dependencies.push_back(edge);
    to->dependents.push_back(edge);
    edges.insert(edge);

    // A new dependency is a reason to stay, so earlier marks on the element and on its dependents
    // are withdrawn; otherwise the next Update would take them out.
    element->SetFlags(kBothBits, false);
    ClearBitsFrom({from});
}

void QoDependencies::Add(QoDependenciesElement* element, QoDependenciesElement* dependsOn)
{
    if (element == nullptr)
        return;
    AddElement(element);
    // This also runs for an element registered long ago, so adding it again without a dependency
    // withdraws its own mark, though not the marks of its dependents.
    element->SetFlags(kBothBits, false);
    if (dependsOn != nullptr)
        AddDependency(element, dependsOn);
}

void QoDependencies::MarkChanged(QoDependenciesElement* element, bool dependencyChanged)
{
    if (element == nullptr || element->graph != this)
        return;
    QoDependenciesNode* own = element->node;
    element->SetFlags(dependencyChanged ? QoDependenciesElement::FlagDependencyChanged
                                        : QoDependenciesElement::FlagChanged,
                      true);
    // The walk visits own as its root; skipping it keeps the bit chosen above as the only one set
    // here, even if a cycle leads back to it.
    WalkDependents({own},
                   [own](QoDependenciesNode* node)
                   {
                       if (node != own)
                           node->element->SetFlags(QoDependenciesElement::FlagDependencyChanged, true);
                   });

    // What an unmarked element still reaches stays.
    std::vector<QoDependenciesNode*> unmarked;
    for (QoDependenciesNode* node : nodes)
    {
        if ((node->element->GetFlags() & kBothBits) == 0)
            unmarked.push_back(node);
    }
    // If C depends on A and B, marking A with bit 0 gives C bit 1. B is unmarked and reaches C, so
    // C is cleared again and the next Update takes out A alone. The marked element loses its own
    // mark in the same way when something it depends on is unmarked.
    ClearBitsFrom(unmarked);
}

void QoDependencies::MarkChangedEach(const QoDependenciesElementList& list, bool dependencyChanged)
{
    // Marks build up over the list: if C depends on A and B, C is cleared after A is marked, but
    // keeps its bit once B is marked too.
    for (QoDependenciesElement* element : list)
        MarkChanged(element, dependencyChanged);
}

void QoDependencies::SetEnabledEach(const QoDependenciesElementList& list, bool enabled)
{
    for (QoDependenciesElement* element : list)
    {
        if (element != nullptr)
            element->SetEnabled(enabled);
    }
}

void QoDependencies::OnElementRemoved(QoDependenciesElement*) {}

void QoDependencies::OnElementJoined(QoDependenciesElement*) {}

void QoDependencies::OnElementLeft(QoDependenciesElement*) {}

void QoDependencies::Update()
{
    // The order is a snapshot, so an element registered while the pass runs is not visited and
    // waits for the next Update.
    const std::vector<QoDependenciesNode*> order =
        OrderFrom(std::vector<QoDependenciesNode*>(nodes.begin(), nodes.end()), true);
    // A pointer in order may already be freed when its turn comes. It is therefore looked up here
    // by address first and followed only if it was still due.
    std::set<QoDependenciesNode*> due(order.begin(), order.end());
    PendingPass pass(pendingPasses, due);

    for (QoDependenciesNode* node : order)
    {
        // A release earlier in this pass may have destroyed the element of a later node.
        if (due.erase(node) == 0)
            continue;
        QoDependenciesElement* element = node->element;
        // Read before the hooks run, so the decision to release follows the flags as they stood
        // here.
        const uint32_t flags = element->GetFlags();
        if ((flags & kBothBits) == 0)
            continue;
        // Unlinked before Release, whose delete would otherwise remove the node again. An element
        // with bit 0 alone is not released: it stays alive, unregistered, and can be added again.
        element->node = nullptr;
        element->graph = nullptr;
        RemoveNode(node);
        OnElementRemoved(element);
        if ((flags & QoDependenciesElement::FlagDependencyChanged) != 0)
            element->Release();
    }
}

int32_t QoDependencies::MarkChangedAndNotify(QoDependenciesElement* element, bool dependencyChanged)
{
    if (element == nullptr)
        return 0;
    MarkChanged(element, dependencyChanged);
    // The answer is the difference in size, so elements destroyed by a release count as well and
    // ones registered meanwhile count against it. An unregistered element marks nothing, yet
    // Update still takes out what was marked earlier. Converting before subtracting lets the
    // result go below zero.
    const size_t before = nodes.size();
    Update();
    return static_cast<int32_t>(before) - static_cast<int32_t>(nodes.size());
}

void QoDependencies::Notify(const QoDependenciesElementList& list, int code)
{
    std::set<QoDependenciesNode*> listed;
    for (QoDependenciesElement* element : list)
    {
        if (element != nullptr && element->graph == this)
            listed.insert(element->node);
    }
    // If D depends on F and only D is listed, the walk along dependencies yields D, then F, and
    // both are notified. The set above has already dropped duplicate entries.
    const std::vector<QoDependenciesNode*> order =
        OrderFrom(std::vector<QoDependenciesNode*>(listed.begin(), listed.end()), false);
    std::set<QoDependenciesNode*> due(order.begin(), order.end());
    PendingPass pass(pendingPasses, due);

    // Set for the whole round before the first call, so a listener can ask IsNotifying of any
    // element that takes part.
    for (QoDependenciesNode* node : order)
        node->element->notifying = true;
    for (QoDependenciesNode* node : order)
    {
        if (due.count(node) != 0)
            node->element->NotifyListeners(code, 0);
    }
    for (QoDependenciesNode* node : order)
    {
        if (due.count(node) == 0)
            continue;
        QoDependenciesElement* element = node->element;
        element->NotifyListenersChanged(code);
        // A listener may have destroyed the element. Its node is then no longer due, so the
        // element is touched only when the erase succeeds.
        if (due.erase(node) != 0)
            element->notifying = false;
    }
}

void QoDependencies::DetachDependents(QoDependenciesElement* element)
{
    if (element == nullptr || element->graph != this)
        return;
    // RemoveEdge erases from this very vector, so the loop needs a copy of it.
    const std::vector<QoDependenciesEdge*> copy = element->node->dependents;
    for (QoDependenciesEdge* edge : copy)
        RemoveEdge(edge);
}

void QoDependencies::DetachDependentsOfEach(const QoDependenciesElementList& list)
{
    for (QoDependenciesElement* element : list)
        DetachDependents(element);
}

void QoDependencies::RemoveUnregistered(QoDependenciesElementList& list) const
{
    // Each entry that is not null is read to compare its graph, so the list must not hold elements
    // already destroyed.
    std::erase_if(list, [this](QoDependenciesElement* element)
                  { return element == nullptr || element->graph != this; });
}

QoDependenciesElement* QoDependencies::First()
{
    cursorPosition = nodes.begin();
    cursor = nodes.empty() ? nullptr : (*cursorPosition)->element;
    return cursor;
}

// The cursor's place in the set stays valid: other nodes may come and go (a set keeps its other
// places), and removing the cursor's own node ends the walk (RemoveNode).
QoDependenciesElement* QoDependencies::Next()
{
    if (cursor == nullptr)
        return nullptr;
    ++cursorPosition;
    cursor = cursorPosition == nodes.end() ? nullptr : (*cursorPosition)->element;
    return cursor;
}

void QoDependencies::RemoveEdge(QoDependenciesEdge* edge)
{
    EraseEdge(edge->dependent->dependencies, edge);
    EraseEdge(edge->dependency->dependents, edge);
    edges.erase(edge);
    delete edge;
}

void QoDependencies::RemoveNode(QoDependenciesNode* node)
{
    // Self edges sit in both vectors; taking the dependencies first removes them from the dependents.
    const std::vector<QoDependenciesEdge*> dependencies = std::move(node->dependencies);
    node->dependencies.clear();
    for (QoDependenciesEdge* edge : dependencies)
    {
        EraseEdge(edge->dependency->dependents, edge);
        edges.erase(edge);
        delete edge;
    }
    const std::vector<QoDependenciesEdge*> dependents = std::move(node->dependents);
    node->dependents.clear();
    for (QoDependenciesEdge* edge : dependents)
    {
        EraseEdge(edge->dependent->dependencies, edge);
        edges.erase(edge);
        delete edge;
    }
    nodes.erase(node);
    OnElementLeft(node->element);

    bool wasDue = false;
    // The erase stands before the "or" so that it runs for every pass, also after an earlier one
    // has held the node.
    for (std::set<QoDependenciesNode*>* due : pendingPasses)
        wasDue = due->erase(node) != 0 || wasDue;
    // Notify skips nodes that are no longer due and would never reset the flag of this one.
    if (wasDue)
        node->element->notifying = false;
    // The element may be about to be destroyed; the cursor must not keep it.
    if (cursor == node->element)
        cursor = nullptr;
    delete node;
}

void QoDependencies::ClearBitsFrom(const std::vector<QoDependenciesNode*>& roots)
{
    WalkDependents(roots, [](QoDependenciesNode* node) { node->element->SetFlags(kBothBits, false); });
}

std::vector<QoDependenciesNode*> QoDependencies::OrderFrom(const std::vector<QoDependenciesNode*>& roots,
                                                           bool forward) const
{
    // Iterative, so that a long chain of files cannot exhaust the stack.
    std::vector<QoDependenciesNode*> finished;
    std::set<QoDependenciesNode*> seen;
    std::vector<std::pair<QoDependenciesNode*, size_t>> path;
    for (QoDependenciesNode* root : roots)
    {
        if (!seen.insert(root).second)
            continue;
        path.emplace_back(root, 0);
        while (!path.empty())
        {
            auto& [node, next] = path.back();
            const std::vector<QoDependenciesEdge*>& out = forward ? node->dependents : node->dependencies;
            if (next < out.size())
            {
                QoDependenciesEdge* edge = out[next++];
                QoDependenciesNode* neighbour = forward ? edge->dependent : edge->dependency;
                if (seen.insert(neighbour).second)
                    path.emplace_back(neighbour, 0);
                // The emplace_back may have moved the storage that node and next refer to, so
                // neither may be used after it in this round.
                continue;
            }
            finished.push_back(node);
            path.pop_back();
        }
    }
    // Nodes finish after everything reached from them. For a chain where B depends on A and C on
    // B, the forward walk finishes C, B, A, and reversing gives A, B, C.
    std::reverse(finished.begin(), finished.end());
    return finished;
}
