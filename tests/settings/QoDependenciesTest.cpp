/*
 * Drives a dependency graph with small elements that write their release and destruction into a
 * log shared with the graph and the listeners, so one list of strings shows the order across all
 * of them. A test builds its graph from short strings, marks elements, runs the update pass or a
 * notification, and compares flags, registered names, counts and the log. Env must outlive
 * everything else, since elements, graph and listeners hold references into it.
 */
#include "settings/QoDependencies.h"

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace
{
using Log = std::vector<std::string>;

struct Env
{
    Log log;
    // Filled by the constructor of TestElement and emptied by its destructor. Look a pointer up
    // here before following it, because the fixture's names keep pointing at elements that are
    // gone.
    std::set<QoDependenciesElement*> alive;
};

// An element that logs its release and its destruction.
class TestElement : public QoDependenciesElement
{
public:
    TestElement(Env& env, std::string name) : env(env), name(std::move(name)) { env.alive.insert(this); }
    ~TestElement() override
    {
        env.alive.erase(this);
        env.log.push_back("deleted " + name);
    }
    void Release() override
    {
        env.log.push_back("release " + name);
        if (onRelease)
            onRelease();
        // Stays last: the expected logs have the element deleted by the end of its release, so no
        // member may be touched after this call.
        QoDependenciesElement::Release();
    }

    Env& env;
    std::string name;
    std::function<void()> onRelease;
};

std::string NameOf(QoDependenciesElement* element)
{
    return static_cast<TestElement*>(element)->name;
}

class LoggingGraph : public QoDependencies
{
public:
    explicit LoggingGraph(Log& log) : log(log) {}
    void OnElementRemoved(QoDependenciesElement* element) override
    {
        log.push_back("removed " + NameOf(element));
        EXPECT_FALSE(element->IsRegistered());
    }
    Log& log;
};

// A listener that logs its calls, and whether the element was flagged as notifying then.
class LoggingAction : public QoDependenciesAction
{
public:
    LoggingAction(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void OnDependenciesChanged(QoDependenciesElement* element, int code) override
    {
        Record("changed", element, code);
    }
    void OnDependenciesChanging(QoDependenciesElement* element, int code) override
    {
        Record("changing", element, code);
    }
    std::function<void(QoDependenciesElement*)> during;

private:
    // Builds lines such as "changing C by c1 code 7". A zero code is left out and a missing
    // notifying flag is spelled out, so an expected line without the suffix also proves that the
    // flag was set.
    void Record(const char* what, QoDependenciesElement* element, int code)
    {
        std::string line = std::string(what) + " " + NameOf(element) + " by " + name;
        if (code != 0)
            line += " code " + std::to_string(code);
        if (!element->IsNotifying())
            line += " (not notifying)";
        log.push_back(line);
        if (during)
            during(element);
    }
    Log& log;
    std::string name;
};

class DependenciesTest : public ::testing::Test
{
protected:
    DependenciesTest() : graph(std::make_unique<LoggingGraph>(env.log)) {}
    ~DependenciesTest() override
    {
        // The graph goes first and releases what is still registered; those elements take
        // themselves out of env.alive. What remains was not registered or was taken out without
        // release, and is deleted here.
        graph.reset();
        // A copy, because each destructor erases its own entry from env.alive and would invalidate
        // the iterator of a loop over the set itself.
        const std::set<QoDependenciesElement*> left = env.alive;
        for (QoDependenciesElement* element : left)
            delete element;
    }

    TestElement* Make(const std::string& name)
    {
        auto* element = new TestElement(env, name);
        named[name] = element;
        return element;
    }
    TestElement* Registered(const std::string& name)
    {
        TestElement* element = Make(name);
        graph->AddElement(element);
        return element;
    }
    TestElement* operator[](const std::string& name) { return named.at(name); }

    // "A>B C>A" registers A, B and C and records that A depends on B and C on A, in that order.
    void Build(const std::string& elements, const std::string& edges)
    {
        for (char name : elements)
            Registered(std::string(1, name));
        // An edge and its separator take four characters: for "A>B C>A" the loop reads A and B at
        // 0 and 2, then C and A at 4 and 6, and stops at 8. This relies on names of one character.
        for (size_t i = 0; i + 2 < edges.size(); i += 4)
            graph->AddDependency(named.at(edges.substr(i, 1)), named.at(edges.substr(i + 2, 1)));
    }

    // "A1 B0 ..." for every named element that is still alive.
    std::string Flags()
    {
        std::string text;
        for (auto& [name, element] : named)
        {
            if (env.alive.count(element) == 0)
                continue;
            if (!text.empty())
                text += ' ';
            text += name + std::to_string(element->GetFlags());
        }
        return text;
    }

    std::string RegisteredNames()
    {
        std::string text;
        for (auto& [name, element] : named)
        {
            // The comparison with this graph leaves out elements registered in a second one. The
            // lookup in alive must come first, since the pointer may dangle.
            if (env.alive.count(element) != 0 && element->GetGraph() == graph.get())
                text += name;
        }
        return text;
    }

    Env env;
    std::map<std::string, TestElement*> named;
    std::unique_ptr<LoggingGraph> graph;
};

// One row of the marking tests: a graph, one mark, the flags it leads to and what the next update
// pass does with them. In these rows flag 0 means that the element stays, 1 that it is taken out
// without release, and 2 that it is taken out and released.
struct MarkCase
{
    const char* title;
    const char* elements;
    const char* edges; // "A>B": A depends on B
    const char* marked;
    // Decides the flag of the marked element itself when the mark holds: false gives 1, true gives
    // 2. Dependents carried along get 2 either way.
    bool dependencyChanged;
    const char* flagsAfterMarking;
    int taken;            // elements the update pass takes out
    const char* left;     // still registered afterwards
    const char* released; // released, in order
};

// A dependent follows a mark if no other dependency of it stays unmarked; a self edge holds
// nothing. In the document row D gets 2, F depends on D alone and gets 2, G follows through F, but
// H also depends on the unmarked E and stays 0, so three go. The rule reaches back to the marked
// element: in the longer cycle U holds B, so A, which depends on B, loses its mark and C loses it
// with A.
const MarkCase kMarkCases[] = {
    {"dependent held by another dependency stays", "ABC", "A>B A>C", "B", false, "A0 B1 C0", 1, "AC", ""},
    {"element held by an unmarked dependency keeps nothing marked", "XY", "X>Y", "X", true, "X0 Y0", 0, "XY",
     ""},
    {"two-element cycle: only the dependent is released", "AB", "A>B B>A", "A", false, "A1 B2", 2, "", "B"},
    {"chain marked with dependency changed releases everything", "ABC", "B>A C>B", "A", true, "A2 B2 C2", 3,
     "", "ABC"},
    {"changed bit alone takes out without release", "A", "", "A", false, "A1", 1, "", ""},
    {"self edge alone keeps nothing", "A", "A>A", "A", true, "A2", 1, "", "A"},
    {"self edge with an unmarked dependency", "AB", "A>A A>B", "A", true, "A0 B0", 0, "AB", ""},
    {"closing a document takes the files only it used", "DEFGH", "F>D G>F H>D H>E", "D", true,
     "D2 E0 F2 G2 H0", 3, "EH", "DFG"},
    {"longer cycle reached from an unmarked element", "ABCU", "A>B B>C C>A B>U", "A", true, "A0 B0 C0 U0", 0,
     "ABCU", ""},
};

class MarkTest : public DependenciesTest, public ::testing::WithParamInterface<MarkCase>
{
};

TEST_P(MarkTest, MarksAndUpdates)
{
    const MarkCase& c = GetParam();
    Build(c.elements, c.edges);
    TestElement* marked = (*this)[c.marked];

    graph->MarkChanged(marked, c.dependencyChanged);
    EXPECT_EQ(Flags(), c.flagsAfterMarking);

    const size_t before = graph->GetElementCount();
    graph->Update();
    EXPECT_EQ(static_cast<int>(before - graph->GetElementCount()), c.taken);
    EXPECT_EQ(RegisteredNames(), c.left);

    std::string released;
    for (const std::string& line : env.log)
    {
        // rfind with position 0 tests for a prefix; substr(8) then cuts the eight characters of
        // "release " and leaves the name.
        if (line.rfind("release ", 0) == 0)
            released += line.substr(8);
    }
    EXPECT_EQ(released, c.released);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkTest, ::testing::ValuesIn(kMarkCases),
                         [](const ::testing::TestParamInfo<MarkCase>& info)
                         {
                             // Test names take letters, digits and underscores, so "cycle: only"
                             // becomes "cycle__only". Two titles must still differ after this
                             // replacement.
                             std::string name;
                             for (const char* p = info.param.title; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(DependenciesTest, UpdateTakesDependenciesBeforeDependentsHookBeforeRelease)
{
    // C depends on B, B on A; all go.
    Build("ABC", "C>B B>A");
    // Marking A carries B along and B carries C, as neither has another dependency. The result is
    // the drop in the element count. The log shows one element removed, released and deleted
    // before the next one's turn.
    EXPECT_EQ(graph->MarkChangedAndNotify((*this)["A"], true), 3);
    EXPECT_EQ(env.log, (Log{"removed A", "release A", "deleted A", "removed B", "release B", "deleted B",
                            "removed C", "release C", "deleted C"}));
    EXPECT_EQ(graph->GetEdgeCount(), 0u);
}

TEST_F(DependenciesTest, RemovedElementsKeepTheirFlagsAndCanBeRegisteredAgain)
{
    Build("AB", "");
    graph->MarkChanged((*this)["B"], false);
    // B already carries a mark, so a pass started by this call would take it out and the names
    // below would show it.
    EXPECT_EQ(graph->MarkChangedAndNotify(nullptr, true), 0) << "null runs no update pass";
    EXPECT_EQ(RegisteredNames(), "AB");

    TestElement* outside = Make("X");
    // X is not registered and gets no mark, yet the pass still runs and takes out B, which
    // MarkChanged marked above.
    EXPECT_EQ(graph->MarkChangedAndNotify(outside, true), 1) << "the earlier mark is updated and counted";
    EXPECT_EQ(outside->GetFlags(), 0u);
    EXPECT_EQ(RegisteredNames(), "A");
    TestElement* b = (*this)["B"];
    EXPECT_EQ(b->GetFlags(), 1u);
    EXPECT_FALSE(b->IsRegistered());

    graph->AddElement(b);
    EXPECT_EQ(b->GetFlags(), 1u) << "AddElement leaves the flags";
    graph->Add(b, (*this)["A"]);
    EXPECT_EQ(b->GetFlags(), 0u) << "Add clears them";
    EXPECT_EQ(graph->GetEdgeCount(), 1u);
}

TEST_F(DependenciesTest, AddDependencyClearsTheElementAndItsDependentsOnlyOnce)
{
    Build("ABCD", "A>B C>A");
    for (const char* name : {"A", "B", "C", "D"})
        (*this)[name]->SetFlags(3, true);

    graph->AddDependency((*this)["A"], (*this)["B"]);
    EXPECT_EQ(Flags(), "A3 B3 C3 D3") << "an edge already recorded changes nothing";
    EXPECT_EQ(graph->GetEdgeCount(), 2u);

    // A new edge clears A and also C, which depends on A. B and D are dependencies of A, not
    // dependents, and keep 3.
    graph->AddDependency((*this)["A"], (*this)["D"]);
    EXPECT_EQ(Flags(), "A0 B3 C0 D3");
    EXPECT_EQ(graph->GetEdgeCount(), 3u);

    TestElement* outside = Make("X");
    graph->AddDependency(outside, (*this)["A"]);
    graph->AddDependency((*this)["A"], outside);
    graph->AddDependency((*this)["A"], nullptr);
    EXPECT_EQ(graph->GetEdgeCount(), 3u);

    LoggingGraph other(env.log);
    TestElement* foreign = Make("F");
    other.AddElement(foreign);
    graph->AddDependency((*this)["A"], foreign);
    EXPECT_EQ(graph->GetEdgeCount(), 3u) << "no edge between two graphs";
    EXPECT_EQ(other.GetEdgeCount(), 0u);
    graph->AddElement(foreign);
    EXPECT_EQ(foreign->GetGraph(), &other) << "an element belongs to one graph";
}

TEST_F(DependenciesTest, EdgeRecordsStayConsistentWithSelfEdges)
{
    // The self edge is recorded first, so it takes index 0 in both vectors of A. It counts once
    // among the three edges.
    Build("AB", "A>A A>B B>A");
    const QoDependenciesNode* a = (*this)["A"]->GetNode();
    ASSERT_EQ(a->dependencies.size(), 2u);
    ASSERT_EQ(a->dependents.size(), 2u);
    EXPECT_EQ(a->dependencies[0], a->dependents[0]) << "a self edge is in both vectors";
    EXPECT_EQ(graph->GetEdgeCount(), 3u);

    delete (*this)["A"];
    EXPECT_EQ(graph->GetEdgeCount(), 0u);
    const QoDependenciesNode* b = (*this)["B"]->GetNode();
    EXPECT_TRUE(b->dependencies.empty());
    EXPECT_TRUE(b->dependents.empty());
}

TEST_F(DependenciesTest, DestroyingAnElementDropsItsEdgesAndMarksNothing)
{
    Build("ABCD", "A>B C>B B>D");
    delete (*this)["B"];
    EXPECT_EQ(RegisteredNames(), "ACD");
    EXPECT_EQ(Flags(), "A0 C0 D0");
    EXPECT_EQ(graph->GetEdgeCount(), 0u);

    // D no longer reaches A or C.
    EXPECT_EQ(graph->MarkChangedAndNotify((*this)["D"], true), 1);
    EXPECT_EQ(RegisteredNames(), "AC");
}

TEST_F(DependenciesTest, DetachDependentsLeavesTheElementsOwnDependencies)
{
    Build("ABCD", "A>B C>B B>D");
    // Drops A>B and C>B but keeps B>D, so one edge is left. The null entry and the unregistered X
    // are passed over.
    graph->DetachDependentsOfEach({(*this)["B"], nullptr, Make("X")});
    EXPECT_EQ(graph->GetEdgeCount(), 1u);
    EXPECT_EQ(Flags(), "A0 B0 C0 D0 X0");

    // D still takes B along, but no longer A or C.
    EXPECT_EQ(graph->MarkChangedAndNotify((*this)["D"], true), 2);
    EXPECT_EQ(RegisteredNames(), "AC");
}

TEST_F(DependenciesTest, EachOperationsSkipNullEntries)
{
    Build("AB", "");
    QoDependenciesElementList list{(*this)["A"], nullptr, (*this)["B"]};
    graph->SetEnabledEach(list, false);
    EXPECT_FALSE((*this)["A"]->IsEnabled());
    EXPECT_FALSE((*this)["B"]->IsEnabled());
    graph->MarkChangedEach(list, false);
    EXPECT_EQ(Flags(), "A1 B1");
}

TEST_F(DependenciesTest, RemoveUnregisteredKeepsOrder)
{
    Build("ABC", "");
    LoggingGraph other(env.log);
    TestElement* foreign = Make("F");
    other.AddElement(foreign);
    // X, null and F, which belongs to the other graph, are dropped. The second C stays, since
    // duplicates are not merged.
    QoDependenciesElementList list{(*this)["C"], Make("X"), nullptr, foreign, (*this)["A"], (*this)["C"]};
    graph->RemoveUnregistered(list);
    EXPECT_EQ(list, (QoDependenciesElementList{(*this)["C"], (*this)["A"], (*this)["C"]}));
}

// --- Releases that change the graph while the update pass runs ---------------------------------------

TEST_F(DependenciesTest, UpdateSkipsElementsThatAReleaseDestroyed)
{
    // B depends on A, so the pass reaches A first; A's release destroys B, which is still registered.
    Build("ABC", "B>A C>B");
    (*this)["A"]->onRelease = [this] { delete (*this)["B"]; };
    EXPECT_EQ(graph->MarkChangedAndNotify((*this)["A"], true), 3);
    // B has neither a "removed" nor a "release" entry, because deleting an element directly goes
    // past both, but it counts in the result of 3. C was marked before the releases began, so it
    // still goes although B is gone.
    EXPECT_EQ(env.log, (Log{"removed A", "release A", "deleted B", "deleted A", "removed C", "release C",
                            "deleted C"}));
    EXPECT_EQ(graph->GetElementCount(), 0u);
}

TEST_F(DependenciesTest, UpdateLeavesElementsThatAReleaseRegistered)
{
    Build("A", "");
    (*this)["A"]->onRelease = [this]
    {
        TestElement* fresh = Make("N");
        graph->AddElement(fresh);
        // Both bits are set while the pass is running, yet that pass must not pick N up; N goes
        // with the next one.
        fresh->SetFlags(3, true);
    };
    EXPECT_EQ(graph->MarkChangedAndNotify((*this)["A"], true), 0) << "one out, one in";
    EXPECT_EQ(RegisteredNames(), "N");
    EXPECT_EQ(graph->MarkChangedAndNotify((*this)["N"], true), 1);
}

TEST_F(DependenciesTest, NestedUpdateFromARelease)
{
    Build("ABCD", "B>A");
    (*this)["A"]->onRelease = [this] { graph->MarkChangedAndNotify((*this)["C"], true); };
    graph->MarkChanged((*this)["D"], true);
    EXPECT_EQ(graph->MarkChangedAndNotify((*this)["A"], true), 4);
    EXPECT_EQ(graph->GetElementCount(), 0u);
    // The order is left unchecked, because the nested pass may take elements that were marked for
    // the outer one. What counts is that four elements get four releases, so none is released
    // twice.
    int releases = 0;
    for (const std::string& line : env.log)
        releases += line.rfind("release ", 0) == 0;
    EXPECT_EQ(releases, 4);
}

TEST_F(DependenciesTest, DestroyingTheGraphReleasesEveryElement)
{
    Build("ABC", "A>B B>C C>A");
    TestElement* outside = Make("X");
    graph.reset();
    EXPECT_EQ(env.alive, (std::set<QoDependenciesElement*>{outside}));
    // While the base destructor runs, the override in LoggingGraph is no longer in effect, so no
    // "removed" entry can be written.
    for (const std::string& line : env.log)
        EXPECT_NE(line.rfind("removed ", 0), 0u) << "the graph's own hook runs while it is destroyed";
}

// --- Iteration --------------------------------------------------------------------------------------

TEST_F(DependenciesTest, IterationVisitsEveryElementOnce)
{
    EXPECT_EQ(graph->Next(), nullptr) << "before any First";
    EXPECT_EQ(graph->First(), nullptr);
    Build("ABCD", "A>B");
    std::multiset<QoDependenciesElement*> seen;
    for (QoDependenciesElement* e = graph->First(); e != nullptr; e = graph->Next())
    {
        EXPECT_EQ(graph->Current(), e);
        seen.insert(e);
    }
    EXPECT_EQ(seen, (std::multiset<QoDependenciesElement*>{(*this)["A"], (*this)["B"], (*this)["C"],
                                                           (*this)["D"]}));
    EXPECT_EQ(graph->Current(), nullptr);
    EXPECT_EQ(graph->Next(), nullptr);
}

TEST_F(DependenciesTest, NextAfterTheCursorElementLeftReturnsNull)
{
    Build("ABC", "");
    QoDependenciesElement* first = graph->First();
    ASSERT_NE(first, nullptr);
    // Released and deleted: the cursor must not be read any more.
    EXPECT_EQ(graph->MarkChangedAndNotify(first, true), 1);
    // The cursor is dropped when its element leaves, so the walk ends here although two elements
    // are still registered. First is needed to start again.
    EXPECT_EQ(graph->Current(), nullptr);
    EXPECT_EQ(graph->Next(), nullptr);

    QoDependenciesElement* second = graph->First();
    graph->MarkChanged(second, false);
    graph->Update();
    EXPECT_EQ(graph->Next(), nullptr) << "taken out without release";
    delete second;
}

// Elements other than the cursor's may leave or join during a walk: the walk goes on from where it
// stands, never visits a removed element and visits every element that stayed exactly once.
TEST_F(DependenciesTest, IterationGoesOnWhileOtherElementsLeaveAndJoin)
{
    Build("ABCDEF", "");
    std::vector<QoDependenciesElement*> order;
    for (QoDependenciesElement* e = graph->First(); e != nullptr; e = graph->Next())
        order.push_back(e);
    ASSERT_EQ(order.size(), 6u);

    std::vector<QoDependenciesElement*> seen;
    QoDependenciesElement* e = graph->First();
    seen.push_back(e);
    e = graph->Next();
    seen.push_back(e);
    // The element after the cursor and one already visited leave without being released.
    graph->MarkChanged(order[2], false);
    graph->MarkChanged(order[0], false);
    // The cursor stands on order[1]. With order[2], the next in line, and order[0], already
    // visited, both leaving here, the walk must go straight on to order[3].
    graph->Update();
    for (e = graph->Next(); e != nullptr; e = graph->Next())
        seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<QoDependenciesElement*>{order[0], order[1], order[3], order[4], order[5]}));
    delete order[0];
    delete order[2];
}

// --- Notification -----------------------------------------------------------------------------------

class NotifyTest : public DependenciesTest
{
protected:
    LoggingAction* Listen(const std::string& element, const std::string& name)
    {
        actions.push_back(std::make_unique<LoggingAction>(env.log, name));
        (*this)[element]->AddListener(actions.back().get());
        return actions.back().get();
    }
    // Owns the listeners, as AddListener gets a raw pointer. They are destroyed before the base
    // fixture resets the graph, so releasing elements there must not call listeners.
    std::vector<std::unique_ptr<LoggingAction>> actions;
};

TEST_F(NotifyTest, PhaseZeroForAllThenPhaseOneInDependencyOrder)
{
    // C depends on B, B on A: the order is C, B, A; D and E are not reached.
    Build("ABCDE", "C>B B>A D>C E>A");
    Listen("A", "a");
    Listen("B", "b");
    Listen("C", "c1");
    Listen("C", "c2");
    Listen("D", "d");
    // C is listed twice but told once per phase, and A is reached through B. The walk follows
    // dependencies, so D, which depends on C, hears nothing although it has a listener. Dependents
    // come before their dependencies here, the reverse of the update pass.
    graph->Notify({(*this)["C"], (*this)["B"], (*this)["C"]}, 7);
    const Log expected{"changing C by c1 code 7", "changing C by c2 code 7", "changing B by b code 7",
                       "changing A by a code 7",  "changed C by c1 code 7",  "changed C by c2 code 7",
                       "changed B by b code 7",   "changed A by a code 7"};
    EXPECT_EQ(env.log, expected);
    for (const char* name : {"A", "B", "C", "D", "E"})
        EXPECT_FALSE((*this)[name]->IsNotifying()) << name;
}

TEST_F(NotifyTest, LoneElementAndCycleAndUnregisteredEntries)
{
    Build("ABL", "A>B B>A");
    Listen("L", "l");
    Listen("A", "a");
    Listen("B", "b");
    TestElement* outside = Make("X");
    graph->Notify({nullptr, outside, (*this)["L"]}, 0);
    EXPECT_EQ(env.log, (Log{"changing L by l", "changed L by l"}));

    env.log.clear();
    graph->Notify({(*this)["A"]}, 0);
    EXPECT_EQ(env.log, (Log{"changing A by a", "changing B by b", "changed A by a", "changed B by b"}));
}

TEST_F(NotifyTest, ElementNotifyingFlagSpansTheWholeNotification)
{
    Build("AB", "A>B");
    LoggingAction* a = Listen("A", "a");
    std::vector<bool> seen;
    a->during = [&](QoDependenciesElement*) { seen.push_back((*this)["B"]->IsNotifying()); };
    graph->Notify({(*this)["A"]}, 0);
    // B is flagged during both of A's calls, also the phase-1 call made before B's own.
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE((*this)["B"]->IsNotifying());
}

TEST_F(NotifyTest, ListenerRemovingItselfDoesNotStopTheOthers)
{
    Build("A", "");
    LoggingAction* first = Listen("A", "1");
    LoggingAction* second = Listen("A", "2");
    LoggingAction* third = Listen("A", "3");
    second->during = [&](QoDependenciesElement* element)
    {
        // Changes the listener list while it is being walked: "3" must still get its call, and "1"
        // must not get a second one.
        element->RemoveListener(second);
        element->AddListener(first); // already there: ignored
    };
    (*this)["A"]->NotifyListeners(0, 0);
    // The call goes to the element itself, past the graph, so the notifying flag is not set and
    // the lines carry the suffix.
    EXPECT_EQ(env.log, (Log{"changing A by 1 (not notifying)", "changing A by 2 (not notifying)",
                            "changing A by 3 (not notifying)"}));
    EXPECT_EQ((*this)["A"]->GetListeners(), (qovector<QoDependenciesAction*>{first, third}));

    env.log.clear();
    (*this)["A"]->NotifyListeners(0, 2);
    EXPECT_TRUE(env.log.empty()) << "other phases call nothing";
    (*this)["A"]->AddListener(nullptr);
    EXPECT_EQ((*this)["A"]->GetListeners().size(), 2u);
}

TEST_F(NotifyTest, ListenerDestroyingALaterElementIsSafe)
{
    Build("ABC", "A>B B>C");
    LoggingAction* a = Listen("A", "a");
    Listen("B", "b");
    Listen("C", "c");
    a->during = [&](QoDependenciesElement*)
    {
        // The callback runs again in the second phase, when B is already gone but named still
        // holds its old pointer. Without the check B would be deleted twice.
        if (env.alive.count((*this)["B"]) != 0)
            delete (*this)["B"];
    };
    graph->Notify({(*this)["A"]}, 0);
    // C is reached through B, yet it gets both calls after B is destroyed, so the loss of B must
    // not cut the walk short. B itself is not told.
    EXPECT_EQ(env.log,
              (Log{"changing A by a", "deleted B", "changing C by c", "changed A by a", "changed C by c"}));
    EXPECT_FALSE((*this)["C"]->IsNotifying());
}

// The application's handling of a stored file changed on disk, reload variant.
TEST_F(NotifyTest, ReloadSequenceKeepsTheDocumentAndTellsIt)
{
    // F is a stored file shown by document D; G is a file that F includes and that depends on F.
    Build("DFG", "F>D G>F");
    Listen("D", "doc");
    QoDependenciesElementList changed{(*this)["F"]};
    graph->Update();
    graph->MarkChangedEach(changed, false);
    // Drops G>F, so G no longer hangs on the changed F. F>D stays, and the notification needs it
    // to get from F to D.
    graph->DetachDependentsOfEach(changed);
    graph->SetEnabledEach(changed, false);
    graph->Notify(changed, 0);
    // Takes nothing out: F still depends on D, which was not marked, and G is no longer tied to F.
    graph->Update();
    EXPECT_EQ(RegisteredNames(), "DFG");
    EXPECT_FALSE((*this)["F"]->IsEnabled());
    EXPECT_EQ(env.log, (Log{"changing D by doc", "changed D by doc"}));
    EXPECT_EQ(graph->GetEdgeCount(), 1u);
}

} // namespace
