/*
 * Builds real windows and checks how CSplitterWnd shares its height between two rows and how
 * CTabView shows one of its views. The fixture makes a 400 by 300 splitter in a popup frame, and
 * the tests compare row heights and pane positions with the ideal heights they set, less the bar's
 * thickness. Drags are sent as mouse events to the toolkit's splitter, and SpSplitter notes how
 * they ended. SpPane counts its destructions, so a test can tell how many panes went away with
 * their windows.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/splitter.h>

#include "platform/mfc/Splitter.h"
#include "tests/support/GuiTestSupport.h"

namespace splitter_test
{
// Panes are made from the runtime class handed to CreateView, so the class needs a default
// constructor and DECLARE_DYNCREATE.
class SpPane : public CWnd
{
    DECLARE_DYNCREATE(SpPane)
public:
    // The count runs on over the whole process; a test compares it with the value it read at its
    // start, not with zero.
    ~SpPane() override { ++deleted; }
    static inline int deleted = 0;

protected:
    // The object goes with its window, so a pane must come from new and no pointer to it may be
    // used after DestroyWindow.
    void PostNcDestroy() override { delete this; }
};
IMPLEMENT_DYNCREATE(SpPane, CWnd)

class SpView : public CView
{
    DECLARE_DYNCREATE(SpView)
};
IMPLEMENT_DYNCREATE(SpView, CView)

// Records the drags that end, as a splitter that keeps a row share does.
class SpSplitter : public CSplitterWnd
{
public:
    void StopTracking(BOOL accept) override
    {
        stops.push_back(accept != FALSE);
        CSplitterWnd::StopTracking(accept);
    }
    std::vector<bool> stops;
};

// GetWindowRect answers in screen coordinates; turned into the splitter's own, the result does not
// depend on where the frame stands. The pane must exist, as its pointer is used unchecked.
int PaneTop(CSplitterWnd& splitter, int row)
{
    CRect rect;
    splitter.GetPane(row, 0)->GetWindowRect(&rect);
    splitter.ScreenToClient(&rect);
    return rect.top;
}

int RowHeight(CSplitterWnd& splitter, int row)
{
    // No row has the height -1, so a call that filled in nothing would fail the comparison.
    int current = -1;
    int minimum = -1;
    splitter.GetRowInfo(row, current, minimum);
    return current;
}

} // namespace splitter_test

using namespace splitter_test;

class SplitterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, CRect(20, 20, 420, 320), nullptr, 0));
        ASSERT_TRUE(splitter.CreateStatic(&frame, 2, 1));
        // The height given here, 120, becomes the upper row's ideal height. The lower row's 100
        // does not show: that row gets what is left of 300.
        ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(SpPane), SIZE{100, 120}, nullptr));
        ASSERT_TRUE(splitter.CreateView(1, 0, RUNTIME_CLASS(SpPane), SIZE{100, 100}, nullptr));
        splitter.MoveWindow(0, 0, 400, 300);
        splitter.RecalcLayout();
        // The bar's thickness is the toolkit's choice, so the expected heights are worked out from
        // it.
        sash = static_cast<wxSplitterWindow*>(splitter.QoGetSplitterWindow())->GetSashSize();
    }
    void TearDown() override
    {
        // A test may have destroyed the splitter already, and TearDown also runs after a SetUp
        // that failed half way.
        if (splitter.GetSafeHwnd() != nullptr)
            splitter.DestroyWindow();
        frame.DestroyWindow();
    }

    CWnd frame;
    SpSplitter splitter;
    int sash = 0;
};

TEST_F(SplitterTest, TheUpperRowTakesItsIdealHeightAndTheLowerRowTheRest)
{
    EXPECT_EQ(RowHeight(splitter, 0), 120);
    EXPECT_EQ(RowHeight(splitter, 1), 300 - 120 - sash);
    EXPECT_EQ(PaneTop(splitter, 0), 0);
    EXPECT_EQ(PaneTop(splitter, 1), 120 + sash);
    EXPECT_EQ(splitter.GetPane(0, 0)->GetParent(), &splitter);
    EXPECT_EQ(splitter.GetPane(1, 0)->GetDlgCtrlID(), splitter.IdFromRowCol(1, 0));

    // A new ideal height takes effect with the next layout; a resize keeps the upper row's height.
    splitter.SetRowInfo(0, 80, 10);
    EXPECT_EQ(RowHeight(splitter, 0), 120);
    splitter.RecalcLayout();
    EXPECT_EQ(RowHeight(splitter, 0), 80);
    // The lower row alone bears the change: it goes from 300 - 80 - sash to 200 - 80 - sash.
    splitter.MoveWindow(0, 0, 400, 200);
    EXPECT_EQ(RowHeight(splitter, 0), 80);
    EXPECT_EQ(RowHeight(splitter, 1), 200 - 80 - sash);
    int current = 0;
    int minimum = 0;
    splitter.GetRowInfo(0, current, minimum);
    EXPECT_EQ(minimum, 10);

    // An ideal height beyond the window is cut to it.
    splitter.SetRowInfo(0, 5000, 0);
    splitter.RecalcLayout();
    // Just an upper bound: the row and the bar must fit into 200, however much is left to the
    // lower row.
    EXPECT_LE(RowHeight(splitter, 0) + sash, 200);
}

// The mouse on the bar of the toolkit's splitter: pressed at the bar, moved by dy, released.
void DragBar(wxWindow* bar, int from, int dy)
{
    // The events go straight to the bar's handler, so no real pointer is needed and the drag is
    // over when DragBar returns.
    auto send = [bar](wxEventType type, int y, bool down)
    {
        wxMouseEvent event(type);
        event.SetEventObject(bar);
        event.m_x = 50;
        event.m_y = y;
        // A motion counts as dragging only while the left button is reported down.
        event.m_leftDown = down;
        bar->GetEventHandler()->ProcessEvent(event);
    };
    send(wxEVT_LEFT_DOWN, from, true);
    send(wxEVT_MOTION, from + dy / 2, true);
    send(wxEVT_MOTION, from + dy, true);
    send(wxEVT_LEFT_UP, from + dy, false);
}

TEST_F(SplitterTest, ADraggedBarEndsThroughStopTrackingAndBecomesTheIdealHeight)
{
    // Layouts and resizes are no drags.
    splitter.MoveWindow(0, 0, 400, 280);
    splitter.RecalcLayout();
    EXPECT_TRUE(splitter.stops.empty());

    // The bar starts at 120, below the upper row, so the press lands in its middle; 50 further
    // down makes the row 120 + 50 = 170.
    DragBar(splitter.QoGetSplitterWindow(), 120 + sash / 2, 50);
    ASSERT_EQ(splitter.stops, std::vector<bool>{true});
    EXPECT_EQ(RowHeight(splitter, 0), 170);
    splitter.MoveWindow(0, 0, 400, 260);
    EXPECT_EQ(RowHeight(splitter, 0), 170);
    EXPECT_EQ(RowHeight(splitter, 1), 260 - 170 - sash);

    // A refused drag changes nothing.
    splitter.QoEndRowDrag(40, false);
    // A refused drag passes through StopTracking too, with false. Had 40 been taken as the ideal
    // height, the next layout would show it.
    EXPECT_EQ(splitter.stops, (std::vector<bool>{true, false}));
    splitter.RecalcLayout();
    EXPECT_EQ(RowHeight(splitter, 0), 170);
}

TEST_F(SplitterTest, APaneMadeAgainWithItsIdTakesTheRowAndTheSplitterTakesItsPanesAlong)
{
    const int deleted = SpPane::deleted;
    CWnd* old = splitter.GetPane(0, 0);
    // This deletes the pane as well, so the count rises at once and old is left dangling.
    old->DestroyWindow();
    EXPECT_EQ(SpPane::deleted, deleted + 1);
    EXPECT_EQ(splitter.GetPane(0, 0), nullptr);

    auto* again = new SpPane;
    // The id of row 0 is what makes this child the row's pane. Its 10 by 10 rectangle is replaced
    // by the next layout.
    ASSERT_TRUE(again->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter,
                                UINT(splitter.IdFromRowCol(0, 0))));
    EXPECT_EQ(splitter.GetPane(0, 0), again);
    splitter.RecalcLayout();
    EXPECT_EQ(PaneTop(splitter, 0), 0);
    // The ideal height belongs to the row and outlives the pane that was destroyed.
    EXPECT_EQ(RowHeight(splitter, 0), 120);
    EXPECT_EQ(PaneTop(splitter, 1), 120 + sash);

    CWnd* lower = splitter.GetPane(1, 0);
    splitter.DestroyWindow();
    // Three in all: the first upper pane, its replacement and the lower pane.
    EXPECT_EQ(SpPane::deleted, deleted + 3);
    (void)lower;
}

TEST(SplitterShapes, OnlyOneColumnOfOneOrTwoRowsIsMade)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    struct Case
    {
        int rows;
        int cols;
        bool made;
    };
    for (const Case& c :
         {Case{1, 1, true}, Case{2, 1, true}, Case{3, 1, false}, Case{2, 2, false}, Case{0, 1, false}})
    {
        CSplitterWnd splitter;
        EXPECT_EQ(splitter.CreateStatic(&frame, c.rows, c.cols) != FALSE, c.made) << c.rows << "x" << c.cols;
        if (c.made)
        {
            // Rows count from 0, so c.rows is the first row that does not exist.
            EXPECT_FALSE(splitter.CreateView(c.rows, 0, RUNTIME_CLASS(SpPane), SIZE{10, 10}, nullptr));
            ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(SpPane), SIZE{10, 10}, nullptr));
            EXPECT_FALSE(splitter.CreateView(0, 0, RUNTIME_CLASS(SpPane), SIZE{10, 10}, nullptr));
            splitter.MoveWindow(0, 0, 200, 150);
            // A single row has no bar below it and takes the full 150.
            if (c.rows == 1)
            {
                EXPECT_EQ(RowHeight(splitter, 0), 150);
            }
            // The splitter object ends with this round, so its window has to go first.
            splitter.DestroyWindow();
        }
    }
    frame.DestroyWindow();
}

TEST(TabViewTest, OneViewShowsOverTheClientAreaAndTheOthersHide)
{
    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    auto* tabs = new CTabView;
    // A tab view is a view: it deletes itself with its window.
    ASSERT_TRUE(tabs->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 1));
    EXPECT_EQ(tabs->AddView(RUNTIME_CLASS(SpView), u"Text"), 0);
    EXPECT_EQ(tabs->AddView(RUNTIME_CLASS(SpView), u"RDF/OWL View", 1), 1);
    // Put in at 0, it moves the others up: First, Text, RDF/OWL View.
    EXPECT_EQ(tabs->AddView(RUNTIME_CLASS(SpView), u"First", 0), 0);
    EXPECT_EQ(tabs->AddView(nullptr, u"none"), -1);
    ASSERT_EQ(tabs->GetTabsNum(), 3);
    EXPECT_EQ(tabs->GetTabLabel(1), u"Text");
    EXPECT_EQ(tabs->GetActiveView(), nullptr);

    ASSERT_TRUE(tabs->SetActiveView(2));
    EXPECT_FALSE(tabs->SetActiveView(3));
    EXPECT_EQ(tabs->GetActiveViewIndex(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->GetView(i)->IsWindowVisible() != FALSE, i == 2) << i;
    tabs->MoveWindow(0, 0, 250, 150);
    CRect rect;
    tabs->GetActiveView()->GetClientRect(&rect);
    EXPECT_EQ(rect.Width(), 250);
    EXPECT_EQ(rect.Height(), 150);
    EXPECT_EQ(tabs->FindTab(tabs->GetView(1)), 1);

    // A view added before the shown one keeps the shown one shown.
    EXPECT_EQ(tabs->AddView(RUNTIME_CLASS(SpView), u"Zero", 0), 0);
    // The shown view moved from index 2 to 3, so it is recognised by its label.
    EXPECT_EQ(tabs->GetTabLabel(tabs->GetActiveViewIndex()), u"RDF/OWL View");
    // The tab view's window is a child of the frame and goes with it, taking the object along;
    // deleting tabs here would free it twice.
    frame.DestroyWindow();
}
