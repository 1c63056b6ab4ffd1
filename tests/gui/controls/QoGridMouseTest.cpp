// The grid's mouse input as the cell views receive it: presses, releases, clicks, double clicks
// and the press cell's rising and sinking as the pointer leaves it and comes back.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/gui/controls/CellViewTestSupport.h"

namespace grid_mouse_test
{
// The codes as the tests read them: 0 press, 1 release, 3 click, 4 double click; button 1 is the
// left one, 2 the right. Equality over all three fields lets a test compare an entry in one go.
struct Action
{
    QoGridCellPos cell;
    int action;
    int button;
    bool operator==(const Action&) const = default;
};

// Only column 2 is editable, so a click there shows up in the grid's edits and a click in another
// column in activated.
class RecordingView : public QoGridTextView
{
public:
    int GetSize(int index, bool vertical) override { return vertical ? 24 : (index < 0 ? 30 : 60); }
    bool IsEditable(QoGridCellPos cell) override { return cell.column == 2; }
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override
    {
        // Actions 2 and 5 stay out of the record, which keeps the expected sequences short, but
        // they still go to the base class below.
        if (action != 2 && action != 5)
            actions.push_back(Action{cell, action, button});
        if (action == 0)
            offsets.push_back(offset);
        QoGridTextView::OnMouse(cell, offset, action, button, keyFlags);
    }
    void OnActivate(QoGridCellPos cell) override { activated.push_back(cell); }
    std::vector<Action> actions;
    std::vector<CPoint> offsets;
    std::vector<QoGridCellPos> activated;
};

class EditRecordingGrid : public QoGrid
{
public:
    // The base class is not called, so a request for editing leaves only its cell in the list.
    bool BeginEdit(QoGridCellPos cell) override
    {
        edits.push_back(cell);
        return false;
    }
    std::vector<QoGridCellPos> edits;
};

class MouseScreenTest : public QoCellViewScreenTest
{
protected:
    MouseScreenTest() : cells(3, 5, 1, 0) {}
    void SetUp() override
    {
        cells.m_custom = &view;
        view.Attach(&cells);
        CreateGrid(cells, grid, CSize(3, 5), 240, 140);
        grid.SetFixedCount(CSize(1, 0));
        QoPumpFor(40);
    }
    CPoint Centre(QoGridCellPos cell) { return grid.GetCellRect(cell, false).CenterPoint(); }
    std::vector<Action> ActionsOf(QoGridCellPos cell)
    {
        std::vector<Action> out;
        for (const Action& a : view.actions)
            if (a.cell == cell)
                out.push_back(a);
        return out;
    }

    QoTestTextCells cells;
    RecordingView view;
    EditRecordingGrid grid;
};

// The press gives 0, each of the two trips away gives 1 on leaving and 0 on returning, and letting
// go gives 1 and the click 3: seven entries in all.
TEST_F(MouseScreenTest, LeavingAndReturningToThePressedCellGivesPressReleasePairsThenTheClick)
{
    QoGridCellPos a{1, 1};
    CRect r = grid.GetCellRect(a, false);
    // The press is off centre while each return goes to the centre, near (30, 12) in a cell of 60
    // by 24, so an offset taken afresh on the return would fail the check against (7, 5).
    MoveTo(CPoint(r.left + 7, r.top + 5));
    Press();
    MoveTo(Centre({1, 3}));
    MoveTo(Centre(a));
    MoveTo(Centre({0, 3}));
    MoveTo(Centre(a));
    Release();
    std::vector<int> seen;
    for (const Action& x : ActionsOf(a))
        seen.push_back(x.action);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 1, 0, 1, 3}));
    // The offsets stay those of the press, from the cell's top-left corner.
    for (CPoint offset : view.offsets)
        EXPECT_EQ(offset, CPoint(7, 5));
    // No other cell saw a press.
    for (const Action& x : view.actions)
        EXPECT_TRUE(x.cell == a);
    // Three presses were recorded but only the final click activates the cell.
    EXPECT_EQ(view.activated, (std::vector<QoGridCellPos>{a}));
    EXPECT_EQ(grid.GetCurrentCell().row, 1);
}

TEST_F(MouseScreenTest, ThePressedCellsActionsFollowThePointerOffAndBack)
{
    struct Case
    {
        std::vector<QoGridCellPos> path;
        std::vector<int> actions;
    };
    const QoGridCellPos a{1, 2};
    // The presses land 15 and 6 pixels left of the centre, then 3 and 12 right of it, all inside a
    // cell 60 pixels wide.
    int press = -24;
    // Off and back once: 0, 1, 0, 1, 3; off and released there: no click; never off: 0, 1, 3.
    for (const Case& c : {Case{{{1, 4}, a}, {0, 1, 0, 1, 3}}, Case{{{1, 4}}, {0, 1}}, Case{{}, {0, 1, 3}},
                          Case{{{0, 0}, {1, 3}, a}, {0, 1, 0, 1, 3}}})
    {
        view.actions.clear();
        // Each press some pixels from the last, so that no two make a double click.
        press += 9;
        MoveTo(Centre(a) + CPoint(press, 0));
        Press();
        for (QoGridCellPos to : c.path)
            MoveTo(Centre(to));
        Release();
        std::vector<int> seen;
        for (const Action& x : ActionsOf(a))
            seen.push_back(x.action);
        EXPECT_EQ(seen, c.actions) << c.path.size();
    }
}

TEST_F(MouseScreenTest, ReleasedOffThePressedCellThereIsNoClick)
{
    MoveTo(Centre({0, 2}));
    Press();
    MoveTo(Centre({0, 4}));
    Release();
    std::vector<int> seen;
    for (const Action& x : ActionsOf({0, 2}))
        seen.push_back(x.action);
    // The 1 comes from leaving the cell; letting the button go over {0, 4} adds nothing for either
    // cell.
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    EXPECT_TRUE(ActionsOf({0, 4}).empty());
    EXPECT_TRUE(view.activated.empty());
}

TEST_F(MouseScreenTest, AClickOnAnEditableCellStartsEditingUnlessThePointerMovedFourPixels)
{
    CPoint centre = Centre({2, 3});
    ClickAt(centre);
    EXPECT_EQ(grid.edits, (std::vector<QoGridCellPos>{{2, 3}}));
    EXPECT_TRUE(view.activated.empty());

    MoveTo(centre);
    Press();
    // The centre is about 30 pixels from the sides, so the pointer is still in the cell: the
    // distance alone stops the edit.
    MoveTo(centre + CPoint(4, 0));
    Release();
    EXPECT_EQ(grid.edits.size(), 1u);
    // Three pixels still make a click.
    MoveTo(centre);
    Press();
    // Along the diagonal this is about 4.2 pixels and still a click, so the limit holds for each
    // axis alone.
    MoveTo(centre + CPoint(3, -3));
    Release();
    EXPECT_EQ(grid.edits.size(), 2u);
    // A read-only cell clicks whatever the movement.
    MoveTo(Centre({1, 3}));
    Press();
    MoveTo(Centre({1, 3}) + CPoint(8, 0));
    Release();
    EXPECT_EQ(view.activated, (std::vector<QoGridCellPos>{{1, 3}}));
}

TEST_F(MouseScreenTest, RightClickSelectsTheRowButNeverEdits)
{
    grid.SelectRow(0, false);
    MoveTo(Centre({2, 3}));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    QoPumpFor(60);
    EXPECT_EQ(grid.GetCurrentCell().row, 3);
    EXPECT_TRUE(grid.edits.empty());
    std::vector<Action> seen = ActionsOf({2, 3});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Action{{2, 3}, 0, 2}));
    EXPECT_EQ(seen[2], (Action{{2, 3}, 3, 2}));
    // With Ctrl held the right click leaves the selection alone.
    MoveTo(Centre({1, 4}));
    input.KeyDown(WXK_CONTROL);
    QoPumpFor(30);
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    QoPumpFor(60);
    input.KeyUp(WXK_CONTROL);
    QoPumpFor(30);
    // Row 3 stays current although the cell in row 4 received its three actions.
    EXPECT_EQ(grid.GetCurrentCell().row, 3);
    EXPECT_EQ(ActionsOf({1, 4}).size(), 3u);
    // The fixed column of a row still stands for its row.
    MoveTo(Centre({-1, 1}));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    QoPumpFor(60);
    EXPECT_EQ(grid.GetCurrentCell().row, 1);
}

TEST_F(MouseScreenTest, DoubleClickReachesTheCell)
{
    MoveTo(Centre({0, 1}));
    input.MouseDblClick();
    QoPumpFor(80);
    std::vector<Action> seen = ActionsOf({0, 1});
    // Looks for the double click anywhere in the record, so the presses and releases around it do
    // not matter.
    bool doubled = false;
    for (const Action& x : seen)
        doubled = doubled || (x.action == 4 && x.button == 1);
    EXPECT_TRUE(doubled);
}
} // namespace grid_mouse_test
