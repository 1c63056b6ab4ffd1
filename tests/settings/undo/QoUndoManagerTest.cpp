/*
 * Drives the undo manager with steps and parts that log their own deletion. QoUndoStepBegin gets a
 * step from the provider and pushes it, which empties the redo stack; when the opener goes out of
 * scope the provider's EndUndoStep is called and here drops a step without parts. Undo and redo
 * only move a step between the stacks. The manager deletes the steps it holds, so the provider,
 * which owns the log, must outlive it.
 */
#include "settings/undo/QoUndoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using morvane::utility::UndoPart;
using morvane::utility::UndoStep;

// Parts and steps that log their deletion, so that ownership faults show as a wrong log.
struct UndoLog
{
    std::vector<std::string> deleted;
};

class LoggedPart : public UndoPart
{
public:
    LoggedPart(UndoLog& log_, std::string name_) : log(log_), name(std::move(name_)) {}
    // Writes through a reference, so the log must still exist whenever a part or step is deleted.
    ~LoggedPart() override { log.deleted.push_back(name); }

private:
    UndoLog& log;
    std::string name;
};

class LoggedStep : public UndoStep
{
public:
    LoggedStep(UndoLog& log_, std::string name_, bool refuseParts_ = false)
        : log(log_), name(std::move(name_)), refuseParts(refuseParts_)
    {
    }
    ~LoggedStep() override { log.deleted.push_back(name); }
    UndoPart* CreatePart() override
    {
        if (refuseParts)
            return nullptr;
        // The count is taken before the part is added: the first part of step s0 is s0.0, the next
        // s0.1. After DeleteParts the numbering starts at 0 again.
        return new LoggedPart(log, name + "." + std::to_string(GetPartCount()));
    }

private:
    UndoLog& log;
    std::string name;
    bool refuseParts;
};

class TestProvider : public QoUndoProvider
{
public:
    QoUndoManager* GetUndoManager() override { return manager; }
    UndoStep* CreateUndoStep() override
    {
        if (refuseSteps)
            return nullptr;
        // Steps are named s0, s1 and so on in the order of creation; a refused step uses up no
        // number.
        return new LoggedStep(log, "s" + std::to_string(made++));
    }
    // Like the RDF view: a step that recorded nothing leaves the history.
    void EndUndoStep(UndoStep* step) override
    {
        // The pointer may be dead after the next lines, so tests use this list only for counting
        // and for comparing with steps that still live.
        ended.push_back(step);
        // DeleteUndoTop takes whatever is on top, so this is right only while the ending step is
        // the top one. Tests that nest openers therefore record a part in the outer step.
        if (step->GetPartCount() == 0 && manager)
            manager->DeleteUndoTop();
    }

    QoUndoManager* manager = nullptr;
    UndoLog log;
    int made = 0;
    bool refuseSteps = false;
    std::vector<UndoStep*> ended;
};

class CountingListener : public QoUndoListener
{
public:
    void OnUndoChanged(QoUndoManager*) override { ++calls; }
    int calls = 0;
};

struct UndoManagerFixture : ::testing::Test
{
    UndoManagerFixture()
    {
        provider.manager = &manager;
        manager.AddListener(&listener);
    }
    // One edit that records a part, through the opener, as a command does.
    void Edit()
    {
        // The opener closes at the end of Edit. With one part recorded, EndUndoStep leaves the
        // step on the stack.
        QoUndoStepBegin begin(&provider, 0);
        ASSERT_TRUE(begin.IsOpen());
        begin.GetStep()->NewPart();
    }
    // Undo and redo move the step across; the parts themselves are not run here.
    void Undo()
    {
        // Fetched before the pop, which takes the step off the stack without deleting it. Until
        // PushRedo this pointer is the only hold on it.
        UndoStep* top = manager.GetUndoTop();
        manager.PopUndo();
        manager.PushRedo(top);
    }
    void Redo()
    {
        UndoStep* top = manager.GetRedoTop();
        manager.PopRedo();
        manager.PushUndo(top);
    }

    // The provider holds the log that the steps write into when the manager deletes them.
    // Both outlive the manager, whose destruction deletes steps and tells the listeners.
    TestProvider provider;
    CountingListener listener;
    QoUndoManager manager;
};

TEST(UndoStepTest, PartsAreKeptInOrderAndDeletedOnceFirstToLast)
{
    UndoLog log;
    {
        LoggedStep step(log, "a");
        UndoPart* first = step.NewPart();
        EXPECT_EQ(first, step.GetPart(0));
        step.NewPart();
        step.NewPart();
        EXPECT_EQ(step.GetPartCount(), 3);
        // Indexes outside 0 to 2 give null instead of reading past the parts.
        EXPECT_EQ(step.GetPart(-1), nullptr);
        EXPECT_EQ(step.GetPart(3), nullptr);
        step.DeleteParts();
        EXPECT_EQ(step.GetPartCount(), 0);
        EXPECT_EQ(log.deleted, (std::vector<std::string>{"a.0", "a.1", "a.2"}));
        // One part is left for the destructor to delete. It is called a.0 again because the count
        // went back to 0.
        step.NewPart();
    }
    // The subclass's destructor runs before the base deletes the parts.
    EXPECT_EQ(log.deleted, (std::vector<std::string>{"a.0", "a.1", "a.2", "a", "a.0"}));
}

TEST(UndoStepTest, RefusedPartIsNotRecorded)
{
    UndoLog log;
    LoggedStep step(log, "a", true);
    // The null from CreatePart is passed on to the caller and no empty entry is stored.
    EXPECT_EQ(step.NewPart(), nullptr);
    EXPECT_EQ(step.GetPartCount(), 0);
}

// The modified state through saves, undos, redos and new steps.
TEST_F(UndoManagerFixture, ModifiedStateTable)
{
    // One row is a script: edits, a save, undos, edits, undos, redos, and then the expected
    // answers.
    struct Case
    {
        const char* name;
        int editsBeforeSave;
        int undosBeforeEdit;
        int editsAfter;
        int undosAfter;
        int redosAfter;
        bool modified;
        bool savePointLost;
    };
    // Depth decides most rows: saved at 3, one more edit gives 4 and is modified, and undoing it
    // gives 3 again. Two undos and a new step go 3, 1, 2 and delete the steps that led to the
    // saved state. The loss must be remembered apart from the depth, since one more step would
    // reach 3 again with different content.
    const Case cases[] = {
        {"fresh", 0, 0, 0, 0, 0, false, false},
        {"saved at 3, one more", 3, 0, 1, 0, 0, true, false},
        {"saved at 3, one more undone", 3, 0, 1, 1, 0, false, false},
        {"saved at 3, undone twice, then redone", 3, 2, 0, 0, 2, false, false},
        {"saved at 3, undone twice", 3, 2, 0, 0, 0, true, false},
        // The new step empties the redo stack that held the saved state.
        {"saved at 3, undone twice, new step", 3, 2, 1, 0, 0, true, true},
        {"saved at 3, undone twice, new step, undone", 3, 2, 1, 1, 0, true, true},
        {"saved at 0, undo nothing, new step undone", 0, 0, 1, 1, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // p comes before m, so the log is still there when m is destroyed and deletes its steps.
        TestProvider p;
        QoUndoManager m;
        p.manager = &m;
        auto edit = [&]
        {
            QoUndoStepBegin begin(&p, 0);
            begin.GetStep()->NewPart();
        };
        auto undo = [&]
        {
            UndoStep* top = m.GetUndoTop();
            m.PopUndo();
            m.PushRedo(top);
        };
        auto redo = [&]
        {
            UndoStep* top = m.GetRedoTop();
            m.PopRedo();
            m.PushUndo(top);
        };
        for (int i = 0; i < c.editsBeforeSave; ++i)
            edit();
        // MarkSaved returns the undo depth it recorded, 3 after three edits.
        EXPECT_EQ(m.MarkSaved(), c.editsBeforeSave);
        EXPECT_FALSE(m.IsModified());
        for (int i = 0; i < c.undosBeforeEdit; ++i)
            undo();
        for (int i = 0; i < c.editsAfter; ++i)
            edit();
        for (int i = 0; i < c.undosAfter; ++i)
            undo();
        for (int i = 0; i < c.redosAfter; ++i)
            redo();
        EXPECT_EQ(m.IsModified(), c.modified);
        EXPECT_EQ(m.IsSavePointLost(), c.savePointLost);
        // Only steps undone after the last edit may be left for redo: two undos, an edit and one
        // undo leave 1, not 3. This holds because no row combines later edits with redos.
        if (c.editsAfter > 0)
        {
            EXPECT_EQ(m.GetRedoDepth(), c.undosAfter) << "a new step empties the redo stack";
        }
        // Saving again makes the document unmodified whatever came before.
        m.MarkSaved();
        EXPECT_FALSE(m.IsModified());
    }
}

TEST_F(UndoManagerFixture, QueriesOfAFreshManager)
{
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_FALSE(manager.CanRedo());
    EXPECT_FALSE(manager.IsModified());
    // Without any save the saved depth is 0, which is why an empty history counts as unmodified.
    EXPECT_EQ(manager.GetSavedDepth(), 0);
    Edit();
    EXPECT_TRUE(manager.CanUndo());
    Undo();
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_TRUE(manager.CanRedo());
}

TEST_F(UndoManagerFixture, CountersAndListenersFollowEveryStackChange)
{
    manager.ClearUndo();
    manager.ClearRedo();
    EXPECT_EQ(listener.calls, 0) << "clearing an empty stack tells nobody";
    EXPECT_EQ(manager.GetUndoCounter(), 0);

    Edit(); // push
    // Opening a step counts as one change; closing it adds none.
    EXPECT_EQ(manager.GetUndoCounter(), 1);
    EXPECT_EQ(listener.calls, 1);
    Undo(); // pop undo, push redo
    // The pop raises the undo counter from 1 to 2, the push raises the redo counter from 0 to 1,
    // and each tells the listener once.
    EXPECT_EQ(manager.GetUndoCounter(), 2);
    EXPECT_EQ(manager.GetRedoCounter(), 1);
    EXPECT_EQ(listener.calls, 3);
    Edit(); // clear redo, push undo
    // Opening the step clears the filled redo stack (1 to 2) and then pushes (undo 2 to 3), which
    // makes two more calls.
    EXPECT_EQ(manager.GetRedoCounter(), 2);
    EXPECT_EQ(manager.GetUndoCounter(), 3);
    EXPECT_EQ(listener.calls, 5);
    manager.NotifyUndoChanged();
    // A bare notification also raises the undo counter, although no stack has changed.
    EXPECT_EQ(manager.GetUndoCounter(), 4);
    EXPECT_EQ(listener.calls, 6);
    // The counter still goes from 4 to 5 when the one remaining step is cleared, but the removed
    // listener hears nothing.
    manager.RemoveListener(&listener);
    manager.ClearAll();
    EXPECT_EQ(listener.calls, 6);
    EXPECT_EQ(manager.GetUndoCounter(), 5);
}

TEST_F(UndoManagerFixture, PushAndPopEdges)
{
    // Null steps are refused, and popping or deleting on an empty stack does nothing. None of it
    // reaches the listener.
    EXPECT_FALSE(manager.PushUndo(nullptr));
    EXPECT_FALSE(manager.PushRedo(nullptr));
    manager.PopUndo();
    manager.PopRedo();
    manager.DeleteUndoTop();
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(manager.GetUndoTop(), nullptr);
    EXPECT_EQ(manager.GetRedoTop(), nullptr);

    // A popped step belongs to the caller: the manager never deletes it.
    Edit();
    UndoStep* top = manager.GetUndoTop();
    manager.PopUndo();
    EXPECT_TRUE(provider.log.deleted.empty());
    // The test owns the step after the pop and has to delete it. The step logs itself first and
    // then its part.
    delete top;
    EXPECT_EQ(provider.log.deleted, (std::vector<std::string>{"s0", "s0.0"}));
}

TEST_F(UndoManagerFixture, RefusedOrEmptyStepsLeaveTheHistory)
{
    provider.refuseSteps = true;
    {
        QoUndoStepBegin begin(&provider, 0);
        EXPECT_FALSE(begin.IsOpen());
    }
    // Without a step there is nothing to end, so a refused opener must not call EndUndoStep.
    EXPECT_TRUE(provider.ended.empty());
    provider.refuseSteps = false;
    {
        QoUndoStepBegin noProvider(nullptr, 0);
        EXPECT_FALSE(noProvider.IsOpen());
        TestProvider orphan; // no manager
        QoUndoStepBegin noManager(&orphan, 0);
        EXPECT_FALSE(noManager.IsOpen());
    }
    // Leaves one step on the redo stack, so that the opener below has something to clear.
    Edit();
    Undo();
    {
        // A command that records nothing: the step goes, the redo stack went with its opening.
        QoUndoStepBegin begin(&provider, 0);
        EXPECT_TRUE(begin.IsOpen());
    }
    EXPECT_EQ(manager.GetUndoDepth(), 0);
    EXPECT_EQ(manager.GetRedoDepth(), 0);
    // The step of Edit and the empty one. The refused step and the openers without a provider or
    // manager do not count.
    EXPECT_EQ(provider.ended.size(), 2u);
}

TEST_F(UndoManagerFixture, NestedOpenersPushSeparateSteps)
{
    {
        QoUndoStepBegin outer(&provider, 0);
        outer.GetStep()->NewPart();
        {
            QoUndoStepBegin inner(&provider, 0);
            inner.GetStep()->NewPart();
            EXPECT_NE(inner.GetStep(), outer.GetStep());
        }
        // The inner opener has closed and its step is on top; the outer one is still open beneath
        // it.
        ASSERT_EQ(provider.ended.size(), 1u);
        EXPECT_EQ(manager.GetUndoTop(), provider.ended[0]);
    }
    EXPECT_EQ(manager.GetUndoDepth(), 2);
}

TEST_F(UndoManagerFixture, DiscardDeletesOnlyItsOwnTopStep)
{
    {
        QoUndoStepBegin begin(&provider, 0);
        begin.GetStep()->NewPart();
        // Deletes the step and its part at once and closes the opener, so leaving the scope does
        // not end the step again.
        begin.Discard();
        EXPECT_FALSE(begin.IsOpen());
    }
    EXPECT_TRUE(provider.ended.empty()) << "a discarded step is not ended";
    EXPECT_EQ(manager.GetUndoDepth(), 0);
    EXPECT_EQ(provider.log.deleted, (std::vector<std::string>{"s0", "s0.0"}));

    QoUndoStepBegin outer(&provider, 0);
    outer.GetStep()->NewPart();
    {
        QoUndoStepBegin inner(&provider, 0);
        inner.GetStep()->NewPart();
        // The inner step lies on top, so a discard from the outer opener removes nothing and
        // leaves it open.
        outer.Discard(); // not the top: kept
        EXPECT_TRUE(outer.IsOpen());
    }
    EXPECT_EQ(manager.GetUndoDepth(), 2);
}

TEST(UndoManagerLifetimeTest, DestructionDeletesEveryStepOfBothStacks)
{
    TestProvider provider;
    {
        QoUndoManager manager;
        provider.manager = &manager;
        for (int i = 0; i < 3; ++i)
        {
            QoUndoStepBegin begin(&provider, 0);
            begin.GetStep()->NewPart();
        }
        // Moves s2 to the redo stack, so that both stacks hold steps when the manager is
        // destroyed.
        UndoStep* top = manager.GetUndoTop();
        manager.PopUndo();
        manager.PushRedo(top);
        // The provider outlives the manager here and must not keep a pointer to it.
        provider.manager = nullptr;
    }
    // Undo stack bottom to top, then the redo stack.
    EXPECT_EQ(provider.log.deleted, (std::vector<std::string>{"s0", "s0.0", "s1", "s1.0", "s2", "s2.0"}));
}

} // namespace
