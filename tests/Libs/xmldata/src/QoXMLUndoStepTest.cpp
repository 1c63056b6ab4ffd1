#include "Libs/xmldata/src/QoXMLUndoStep.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "settings/undo/QoUndoManager.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlundosteptest
{
namespace
{

// The view side of tree edits: it opens tree steps on its manager and takes them back, recording
// the reverse into a fresh step, so one mechanism serves undo and redo.
class TreeUndoProvider : public QoUndoProvider
{
public:
    QoUndoManager* GetUndoManager() override { return &manager; }
    morvane::utility::UndoStep* CreateUndoStep() override { return new QoXMLUndoStep; }

    // Runs the top step of one stack backwards and pushes its reverse onto the other.
    void Run(bool undo)
    {
        auto* step = static_cast<QoXMLUndoStep*>(undo ? manager.GetUndoTop() : manager.GetRedoTop());
        ASSERT_NE(step, nullptr);
        std::unique_ptr<QoXMLUndoStep> taken(step);
        undo ? manager.PopUndo() : manager.PopRedo();
        auto reverse = std::make_unique<QoXMLUndoStep>();
        for (size_t i = taken->GetPartCount(); i-- > 0;)
            TakeBackPart(*taken->GetPart(i), *reverse);
        undo ? manager.PushRedo(reverse.release()) : manager.PushUndo(reverse.release());
    }

    QoUndoManager manager;

private:
    static void TakeBackPart(QoXMLUndoPart& part, QoXMLUndoStep& reverse)
    {
        switch (part.changeKind)
        {
        case QoXMLUndoPart::ChangeText:
            part.position->node->SetTextUndoable(part.oldText, &reverse);
            break;
        case QoXMLUndoPart::ChangeInsert:
            part.parent->EraseChild(part.position, &reverse);
            break;
        case QoXMLUndoPart::ChangeErase:
        {
            // The kept entry goes back where it was; its reverse is the insertion of that entry.
            QoXMLDataChildPos entry = part.keptEntries.Begin();
            part.ReleaseEntry(entry);
            part.parent->GetChildList()->LinkBefore(part.nextPosition, entry);
            QoXMLUndoPart* inserted = reverse.AddPart();
            inserted->changeKind = QoXMLUndoPart::ChangeInsert;
            inserted->position = entry;
            inserted->parent = part.parent;
            break;
        }
        default:
            FAIL() << "no other change is made here";
        }
    }
};

TEST(QoXMLUndoStepTest, PartsAreTheFrameworksParts)
{
    QoXMLUndoStep step;
    QoXMLUndoPart* part = step.AddPart();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->changeKind, QoXMLUndoPart::ChangeNew);
    morvane::utility::UndoStep& base = step;
    EXPECT_EQ(base.GetPartCount(), 1);
    EXPECT_EQ(base.GetPart(0), part);
    EXPECT_EQ(step.GetPart(0), part);
    EXPECT_NE(dynamic_cast<QoXMLUndoPart*>(base.NewPart()), nullptr);
    EXPECT_EQ(step.GetPartCount(), 2u);
}

// One edit command (a text change, an insertion and an erasure) recorded through the manager,
// undone and redone twice; the erased subtree lives in whichever step holds it.
TEST(QoXMLUndoStepTest, ATreeEditUndoneAndRedoneThroughTheManager)
{
    using namespace xmldatatest;
    QoXMLDataXMLDocStruct doc;
    QoXMLData* root = Add(&doc, QoXMLDataKind::Element, u"root");
    Build(root, "a(\"one\"),b(x,y),c");
    const std::string before = DescribeChildren(root);
    TreeUndoProvider provider;
    {
        QoUndoStepBegin begin(&provider, 0);
        ASSERT_TRUE(begin.IsOpen());
        auto* step = static_cast<QoXMLUndoStep*>(begin.GetStep());
        Child(Child(root, 0), 0)->SetTextUndoable(u"two", step);
        root->AppendNewElement(u"d", nullptr, step);
        root->EraseChild(PosOf(root, 1), step);
        EXPECT_EQ(step->GetPartCount(), 3u);
    }
    const std::string after = DescribeChildren(root);
    EXPECT_EQ(after, "a(\"two\"),c,d");
    EXPECT_EQ(provider.manager.GetUndoDepth(), 1);
    for (int round = 0; round < 2; ++round)
    {
        provider.Run(true);
        EXPECT_EQ(DescribeChildren(root), before);
        EXPECT_FALSE(provider.manager.CanUndo());
        EXPECT_TRUE(provider.manager.CanRedo());
        provider.Run(false);
        EXPECT_EQ(DescribeChildren(root), after);
        EXPECT_EQ(provider.manager.GetUndoDepth(), 1);
        EXPECT_FALSE(provider.manager.CanRedo());
    }
    provider.Run(true);
    // The manager goes with b(x,y) relinked and d kept by the redo step: the sanitizers judge.
}

} // namespace

} // namespace qoxmlundosteptest
