#pragma once

// The dependency graph of open documents and stored files. "A depends on B" means that A is needed
// only while B is: marking B changed marks what depends on it (unless something unmarked still holds
// it), and the update pass takes the marked elements out and releases those that nothing keeps.
// A separate notification calls the listeners of listed elements and of everything they depend on.
// Only the GUI thread uses the graph; it takes no locks.

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "Libs/qocore/qocontainers.h"

class QoDependencies;
class QoDependenciesAction;
class QoDependenciesElement;
class QoString;
class QoXMLFileError;

struct QoDependenciesEdge;

// One registered element; created and freed by the graph.
struct QoDependenciesNode
{
    QoDependenciesElement* element = nullptr;
    // Edges in which this node is the dependent, in the order they were added.
    std::vector<QoDependenciesEdge*> dependencies;
    // Edges in which this node is the dependency, in the order they were added.
    std::vector<QoDependenciesEdge*> dependents;
};

// One "dependent depends on dependency"; created and freed by the graph.
struct QoDependenciesEdge
{
    QoDependenciesNode* dependent = nullptr;
    QoDependenciesNode* dependency = nullptr;
};

// The lists that the graph takes (the application passes its changed stored files).
using QoDependenciesElementList = qovector<QoDependenciesElement*>;

// The listener of an element. Both calls do nothing here.
class QoDependenciesAction
{
public:
    virtual ~QoDependenciesAction() = default;
    // Phase 1: the element or something it depends on has changed.
    virtual void OnDependenciesChanged(QoDependenciesElement* element, int code);
    // Phase 0: sent to every element of a notification before any phase-1 call.
    virtual void OnDependenciesChanging(QoDependenciesElement* element, int code);
};

// A member of the graph. The graph never owns its elements; the update pass hands the ones it takes
// out with the dependency-changed bit to Release.
class QoDependenciesElement
{
public:
    enum : uint32_t
    {
        FlagChanged = 1,
        FlagDependencyChanged = 2,
    };

    QoDependenciesElement() = default;
    QoDependenciesElement(const QoDependenciesElement&) = delete;
    QoDependenciesElement& operator=(const QoDependenciesElement&) = delete;
    // Leaves the graph when registered; its dependents just lose their edges, nothing is marked.
    virtual ~QoDependenciesElement();

    virtual bool AcceptsNotifications() const { return true; }
    // Called by the update pass for an element taken out with the dependency-changed bit.
    virtual void Release();
    virtual void SetEnabled(bool on);
    virtual bool QueryA() const { return false; }
    virtual bool QueryB() const { return true; }
    // A display text of the element, or null.
    virtual const char16_t* GetName() const { return nullptr; }
    // Phase 0 calls OnDependenciesChanging, phase 1 OnDependenciesChanged, other phases nothing.
    virtual void NotifyListeners(int code, int phase);
    virtual void NotifyListenersChanged(int code);

    void SetFlags(uint32_t mask, bool on);
    uint32_t GetFlags() const { return flags; }
    bool IsEnabled() const { return enabled; }
    bool IsNotifying() const { return notifying; }

    bool IsRegistered() const { return node != nullptr; }
    QoDependencies* GetGraph() const { return graph; }
    const QoDependenciesNode* GetNode() const { return node; }

    // Listeners are not owned; a listener is held once.
    void AddListener(QoDependenciesAction* listener);
    void RemoveListener(QoDependenciesAction* listener);
    const qovector<QoDependenciesAction*>& GetListeners() const { return listeners; }

private:
    friend class QoDependencies;

    QoDependenciesNode* node = nullptr;
    QoDependencies* graph = nullptr;
    qovector<QoDependenciesAction*> listeners;
    uint32_t flags = 0;
    bool notifying = false;
    bool enabled = true;
};

// The graph element of an open document; the document implements what the file store asks of it.
class QoDocumentDependenciesElement : public QoDependenciesElement
{
public:
    ~QoDocumentDependenciesElement() override = default;

    // Reads the document again from its stored file; false with error filled on failure.
    virtual bool Reload(QoXMLFileError& error) = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void ClearModified() = 0;
    virtual bool IsModified() const = 0;
    virtual void SetPathName(const QoString& path) = 0;
    // The stored file dropped its validator information; the document asks for its grammar again.
    virtual void OnValidatorInfoReset(bool reload) = 0;
    virtual void OnEncodingChanged(const QoString& name) = 0;
    // Whether the document takes notice of changes made to its file outside the program.
    virtual bool AcceptsOutsideChanges() const = 0;
    virtual void OnOutsideChange() = 0;
    // The store took the document's file out of its graph; an open document closes unless the
    // application keeps it.
    virtual void OnRecordRemoved() {}
};

class QoDependencies
{
public:
    QoDependencies() = default;
    QoDependencies(const QoDependencies&) = delete;
    QoDependencies& operator=(const QoDependencies&) = delete;
    // Every element leaves the graph and is released.
    virtual ~QoDependencies();

    // Registers element and clears its two bits; with dependsOn also records the dependency.
    virtual void Add(QoDependenciesElement* element, QoDependenciesElement* dependsOn);
    // Calls the listeners of every listed element and of everything it depends on: all with phase 0,
    // then all with phase 1. Null and unregistered entries are skipped.
    virtual void Notify(const QoDependenciesElementList& list, int code);
    // Marks element (bit 1 with dependencyChanged, else bit 0) and what depends on it with bit 1,
    // then unmarks whatever an unmarked element still reaches. Does not update.
    virtual void MarkChanged(QoDependenciesElement* element, bool dependencyChanged);
    virtual void MarkChangedEach(const QoDependenciesElementList& list, bool dependencyChanged);
    virtual void SetEnabledEach(const QoDependenciesElementList& list, bool enabled);
    // Called by the update pass for every element it takes out, before the release.
    virtual void OnElementRemoved(QoDependenciesElement* element);

    void AddElement(QoDependenciesElement* element);
    // Records that element depends on dependsOn; clears both bits of element and of everything that
    // depends on it. Nothing for an unregistered element or an edge already recorded.
    void AddDependency(QoDependenciesElement* element, QoDependenciesElement* dependsOn);
    // Takes every marked element out of the graph, dependencies before their dependents; releases the
    // ones with the dependency-changed bit.
    void Update();
    // MarkChanged then Update; answers how many elements the update took out (0 for null).
    int32_t MarkChangedAndNotify(QoDependenciesElement* element, bool dependencyChanged);
    // Afterwards nothing depends on element. Nothing is marked.
    void DetachDependents(QoDependenciesElement* element);
    void DetachDependentsOfEach(const QoDependenciesElementList& list);
    // Drops from list every entry that is not registered in this graph; keeps the order of the others.
    void RemoveUnregistered(QoDependenciesElementList& list) const;

    // One iteration at a time over the registered elements, in node order.
    QoDependenciesElement* First();
    QoDependenciesElement* Next();
    QoDependenciesElement* Current() const { return cursor; }

    size_t GetElementCount() const { return nodes.size(); }
    size_t GetEdgeCount() const { return edges.size(); }

    // While record tracking is on, the file store appends the records its look-ups find to the
    // touched list.
    void SetRecordTracking(bool on) { recordTracking = on; }
    bool IsRecordTracking() const { return recordTracking; }
    QoDependenciesElementList& GetTouchedElements() { return touched; }

protected:
    // Told of every element that joins the graph and of every one that leaves it, however it leaves
    // (the update pass, its own destructor). An element that leaves may be under destruction: only its
    // address may be used then. The graph's own destructor tells nobody.
    virtual void OnElementJoined(QoDependenciesElement* element);
    virtual void OnElementLeft(QoDependenciesElement* element);

private:
    friend class QoDependenciesElement;
    using NodeSet = std::set<QoDependenciesNode*>;

    // Unlinks and frees every edge of node and node itself; the element's links are left alone.
    void RemoveNode(QoDependenciesNode* node);
    void RemoveEdge(QoDependenciesEdge* edge);
    void ClearBitsFrom(const std::vector<QoDependenciesNode*>& roots);
    // Nodes by decreasing finishing number of a depth-first walk from roots; along dependents when
    // forward, else along dependencies.
    std::vector<QoDependenciesNode*> OrderFrom(const std::vector<QoDependenciesNode*>& roots,
                                               bool forward) const;

    NodeSet nodes;
    std::set<QoDependenciesEdge*> edges;
    QoDependenciesElement* cursor = nullptr;
    NodeSet::iterator cursorPosition; // the cursor's node while cursor is set
    bool recordTracking = false;
    QoDependenciesElementList touched;
    // The nodes still due in the update passes and notifications under way; a node that leaves the
    // graph meanwhile (a release may destroy other elements) is dropped from them.
    std::vector<NodeSet*> pendingPasses;
};
