/*
 * Exercises the links between a subject and its observers: the order of calls, observers leaving
 * in the middle of a round, and either side being destroyed first. There are two separate links.
 * An entry in the subject's list decides who is told, while the observer's own pointer decides
 * whether a dying subject clears it. SetSubject with a subject makes both, AddObserver only the
 * first. Watchers write their calls to a log owned by the test, which is compared as one string.
 */
#include "Libs/qocore/QoUtilObserverSubject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "Libs/qocore/QoUtilObserver.h"

namespace
{
// Shows the subject's state.
struct ProbeSubject : QoUtilObserverSubject
{
    bool Notifying() const { return notifying; }
    size_t Entries() const { return observers.size(); }
};

// The log is borrowed and must outlive the watcher. The optional hook runs inside Update, which
// lets a test change the list while the subject is walking it.
struct Watcher : QoUtilObserver
{
    Watcher(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    void PrepareUpdate() override { log->push_back(name + ".prepare"); }
    void Update(QoUtilObserverSubject* changed) override
    {
        // The log entry and the pointer are written before the hook runs, since this object may be
        // gone afterwards.
        log->push_back(name + ".update");
        lastChanged = changed;
        if (onUpdate)
        {
            // The hook may destroy this observer.
            std::function<void()> hook = onUpdate;
            // The local copy is called because deleting the watcher also destroys its onUpdate,
            // and with it the closure that would still be running. No member may be touched after
            // this call.
            hook();
        }
    }
    QoUtilObserverSubject* Subject() const { return subject; }

    std::string name;
    std::vector<std::string>* log;
    QoUtilObserverSubject* lastChanged = nullptr;
    std::function<void()> onUpdate;
};

std::string JoinedLog(const std::vector<std::string>& log)
{
    std::string text;
    for (const std::string& entry : log)
        text += (text.empty() ? "" : " ") + entry;
    return text;
}
} // namespace

TEST(QoUtilObserverSubject, NotifiesInOrderOfAdding)
{
    // The expected strings fix that each observer gets its prepare and its update together, before
    // the next observer is told anything. The last row shows that a second SetSubject adds a
    // second entry, which is told again.
    const struct
    {
        const char* name;
        std::vector<int> adds; // indexes into the watchers, in the order they are added
        std::string expected;
    } rows[] = {
        {"empty", {}, ""},
        {"one", {0}, "a.prepare a.update"},
        {"order", {2, 0, 1}, "c.prepare c.update a.prepare a.update b.prepare b.update"},
        {"added twice", {0, 0}, "a.prepare a.update a.prepare a.update"},
    };
    for (const auto& row : rows)
    {
        std::vector<std::string> log;
        Watcher watchers[] = {{"a", &log}, {"b", &log}, {"c", &log}};
        ProbeSubject subject;
        for (int i : row.adds)
            watchers[i].SetSubject(&subject);
        subject.NotifyObservers();
        EXPECT_EQ(JoinedLog(log), row.expected) << row.name;
        EXPECT_FALSE(subject.Notifying()) << row.name;
        for (int i : row.adds)
            EXPECT_EQ(watchers[i].lastChanged, &subject) << row.name;
    }
}

TEST(QoUtilObserverSubject, NotifyingWhileObserversAreTold)
{
    std::vector<std::string> log;
    ProbeSubject subject;
    Watcher a("a", &log);
    bool seen = false;
    a.onUpdate = [&] { seen = subject.Notifying(); };
    subject.AddObserver(&a);
    subject.AddObserver(nullptr); // ignored
    EXPECT_EQ(subject.Entries(), 1u);
    subject.NotifyObservers();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(subject.Notifying());
    EXPECT_EQ(a.Subject(), nullptr); // AddObserver alone does not set the pointer
}

// An observer may leave during its own notification, and may destroy others; the rest are told.
TEST(QoUtilObserverSubject, ObserversLeavingDuringNotification)
{
    std::vector<std::string> log;
    ProbeSubject subject;
    // These two live on the heap because hooks delete them during the round; c and d outlast it on
    // the stack.
    auto* a = new Watcher("a", &log);
    auto* b = new Watcher("b", &log);
    Watcher c("c", &log);
    Watcher d("d", &log);
    a->SetSubject(&subject);
    c.SetSubject(&subject);
    // The list is a, c, b, d, so b stands right behind c. When c's hook deletes b, the entry
    // removed is the very next one to be told, and the round must go on with d.
    b->SetSubject(&subject);
    d.SetSubject(&subject);
    a->onUpdate = [&] { delete a; };
    c.onUpdate = [&] { delete b; };
    subject.NotifyObservers();
    EXPECT_EQ(JoinedLog(log), "a.prepare a.update c.prepare c.update d.prepare d.update");
    EXPECT_EQ(subject.Entries(), 2u);
    log.clear();
    // The hook has to go before the second round: b is already deleted, and running it again would
    // delete b twice.
    c.onUpdate = nullptr;
    subject.NotifyObservers();
    EXPECT_EQ(JoinedLog(log), "c.prepare c.update d.prepare d.update");
}

TEST(QoUtilObserverSubject, DestroyedSubjectDetachesItsObservers)
{
    std::vector<std::string> log;
    Watcher a("a", &log), b("b", &log);
    {
        ProbeSubject subject;
        a.SetSubject(&subject);
        b.SetSubject(&subject);
        // This gives b two entries, so the subject's destructor meets the same observer twice.
        b.SetSubject(&subject);
        EXPECT_EQ(a.Subject(), &subject);
    }
    EXPECT_EQ(a.Subject(), nullptr);
    EXPECT_EQ(b.Subject(), nullptr);
}

// An observer destroyed first leaves the subject's list: the subject never calls it again.
TEST(QoUtilObserverSubject, DestroyedObserverLeavesTheList)
{
    std::vector<std::string> log;
    ProbeSubject subject;
    {
        Watcher a("a", &log);
        a.SetSubject(&subject);
        subject.AddObserver(&a);
        EXPECT_EQ(subject.Entries(), 2u);
    }
    // Both entries of the watcher must go, the one from SetSubject and the one from AddObserver; a
    // single one left behind would dangle.
    EXPECT_EQ(subject.Entries(), 0u);
    subject.NotifyObservers();
    EXPECT_TRUE(log.empty());

    // Also when it had cleared its subject pointer or sits in other subjects' lists.
    ProbeSubject other;
    {
        Watcher b("b", &log);
        b.SetSubject(&subject);
        b.SetSubject(nullptr); // only clears the pointer: b is still told
        // Now b is in two lists and points to neither subject, so its destructor cannot rely on
        // the pointer to find the lists it must leave.
        other.AddObserver(&b);
        subject.NotifyObservers();
        EXPECT_EQ(JoinedLog(log), "b.prepare b.update");
        EXPECT_EQ(b.Subject(), nullptr);
    }
    EXPECT_EQ(subject.Entries(), 0u);
    EXPECT_EQ(other.Entries(), 0u);
}

// A subject detaches only the observers that point to it.
TEST(QoUtilObserverSubject, ObserverOfTwoSubjects)
{
    std::vector<std::string> log;
    Watcher a("a", &log);
    ProbeSubject kept;
    {
        ProbeSubject passing;
        passing.AddObserver(&a);
        // The watcher is listed by one subject and points to the other, so the end of the first
        // must leave the pointer alone.
        a.SetSubject(&kept);
    }
    EXPECT_EQ(a.Subject(), &kept);
    kept.NotifyObservers();
    EXPECT_EQ(JoinedLog(log), "a.prepare a.update");
}
