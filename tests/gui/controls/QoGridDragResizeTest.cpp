// The grid under the real mouse: column borders dragged and fitted, the mark column dragged
// down, rows dragged and dropped (Ctrl copying, a block over itself doing nothing), expansion tips
// and the grid's data on the clipboard.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/OleDragDrop.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include "tests/gui/controls/CellViewTestSupport.h"

namespace grid_drag_resize_test
{
struct SizeCall
{
    int32_t index;
    bool vertical;
    int size;
    bool operator==(const SizeCall&) const = default;
};

// Columns 60 pixels wide (the fixed one 30) that the user may resize and fit; rows 24 high.
class SizingView : public QoGridTextView
{
public:
    int GetSize(int index, bool vertical) override
    {
        if (vertical)
            return 24;
        auto found = widths.find(index);
        return found != widths.end() ? found->second : (index < 0 ? 30 : 60);
    }
    bool CanResize(QoGridCellPos cell, bool vertical) override { return !vertical && cell.column >= 0; }
    bool CanAutoFit(QoGridCellPos cell, bool vertical) override { return !vertical && cell.column >= 0; }
    void SetSize(int32_t index, bool vertical, int size) override
    {
        sizes.push_back(SizeCall{index, vertical, size});
        widths[index] = size;
    }
    void AutoFit(int32_t index, bool vertical) override
    {
        fitted.push_back(index);
        (void)vertical;
        widths[index] = 100;
    }
    bool CanDrag(QoGridCellPos cell, bool vertical) override { return draggable && vertical && cell.row >= 0; }
    // The mark column's cells hold the mark byte, no text to draw or measure.
    void DrawContent(CDC* dc, QoGridCellPos cell, const CRect& content) override
    {
        if (!(GetGrid()->GetMarkColumn() == cell.column))
            QoGridTextView::DrawContent(dc, cell, content);
    }
    bool IsClipped(QoGridCellPos cell) override
    {
        return !(GetGrid()->GetMarkColumn() == cell.column) && QoGridTextView::IsClipped(cell);
    }
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override
    {
        if (action != 2 && action != 5)
            actions.push_back({cell, action});
        QoGridTextView::OnMouse(cell, offset, action, button, keyFlags);
    }
    std::map<int32_t, int> widths;
    std::vector<SizeCall> sizes;
    std::vector<int32_t> fitted;
    std::vector<std::pair<QoGridCellPos, int>> actions;
    bool draggable = false;
};

// A grid that records what it was asked to insert, move and delete.
class DataGrid : public QoGrid
{
public:
    bool InsertData(HGLOBAL data, QoGridCellPos position) override
    {
        inserts.push_back(position);
        windows.push_back(DataWindow(data));
        return true;
    }
    bool MoveData(HGLOBAL data, QoGridCellPos position) override
    {
        moves.push_back(position);
        windows.push_back(DataWindow(data));
        return true;
    }
    bool DeleteData() override
    {
        ++deletes;
        return true;
    }
    std::vector<QoGridCellPos> inserts;
    std::vector<QoGridCellPos> moves;
    std::vector<HWND> windows;
    int deletes = 0;
};

class DragResizeTest : public QoCellViewScreenTest
{
protected:
    DragResizeTest() : cells(3, 8, 1, 0) {}
    void SetUp() override
    {
        cells.m_custom = &view;
        view.Attach(&cells);
        for (int r = 0; r < 8; ++r)
            for (int c = -1; c < 3; ++c)
                cells.At(c, r) = u"r" + std::u16string(1, char16_t(u'0' + r));
        CreateGrid(cells, grid, CSize(3, 8), 300, 200);
        grid.SetFixedCount(CSize(1, 0));
        QoPumpFor(40);
    }
    // The client x of the grid line right of a column.
    int LineAfter(int32_t column) { return grid.GetAxisExtent(column, false, true, true).second - 1; }
    CPoint Centre(QoGridCellPos cell) { return grid.GetCellRect(cell, false).CenterPoint(); }
    POINT Screen(CPoint client)
    {
        grid.ClientToScreen(&client);
        return POINT{client.x, client.y};
    }
    static std::string Move(POINT p) { return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " "; }
    // Runs an xdotool script beside the event loop (a drag session holds the loop until the release).
    bool Run(const std::string& script, int milliseconds = 10000)
    {
        const std::string marker = ::testing::TempDir() + "grid_drag_script_done";
        std::remove(marker.c_str());
        const std::string command = "(xdotool " + script + " >/dev/null 2>&1; touch '" + marker + "') &";
        if (std::system(command.c_str()) != 0)
            return false;
        return QoPumpUntil(
            [&]
            {
                FILE* f = std::fopen(marker.c_str(), "r");
                if (f != nullptr)
                    std::fclose(f);
                return f != nullptr && !QoIsDragSessionRunning();
            },
            milliseconds);
    }

    QoTestTextCells cells;
    SizingView view;
    DataGrid grid;
};

TEST_F(DragResizeTest, TheBorderZoneIsFourPixelsWide)
{
    const int line = LineAfter(0);
    const int y = Centre({0, 2}).y;
    // The last two pixels of column 0, its line and the first pixel of column 1 grab column 0.
    struct Case
    {
        int dx;
        bool border;
    };
    for (Case c : {Case{-3, false}, Case{-2, true}, Case{-1, true}, Case{0, true}, Case{1, true}, Case{2, false}})
    {
        QoGridCellPos cell;
        CPoint offset;
        ASSERT_TRUE(grid.HitTestCell(CPoint(line + c.dx, y), cell, offset, true));
        QoGridCellPos border;
        EXPECT_EQ(grid.HitTestBorder(border, cell, offset, false), c.border) << c.dx;
        if (c.border)
        {
            EXPECT_EQ(border.column, 0) << c.dx;
        }
    }
    // The fixed column's view refuses: no border to its right.
    QoGridCellPos cell;
    CPoint offset;
    QoGridCellPos border;
    ASSERT_TRUE(grid.HitTestCell(CPoint(LineAfter(-1), y), cell, offset, true));
    EXPECT_FALSE(grid.HitTestBorder(border, cell, offset, false));
}

TEST(GridBorderTest, ScrolledTheFirstVisibleColumnsLeftEdgeBordersTheFixedColumn)
{
    QoTestTextCells cells(4, 3, 1, 0);
    SizingView view;
    cells.m_custom = &view;
    view.Attach(&cells);
    view.widths = {{0, 200}, {1, 200}, {2, 200}, {3, 200}};
    DataGrid grid;
    cells.Attach(&grid);
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"cells", WS_POPUP, CRect(0, 0, 300, 120), nullptr, 0));
    ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 300, 120), true, false, 1, false));
    grid.SetSize(CSize(4, 3));
    grid.SetFixedCount(CSize(1, 0));
    grid.ScrollTo({2, 0}, CPoint(0, 0), false);
    ASSERT_EQ(grid.GetFirstVisible().column, 2);
    // The first pixel of column 2 is no border of column 1, which is out of sight; the fixed
    // column's view does not resize.
    const int x = grid.GetAxisExtent(-1, false, true, true).second;
    QoGridCellPos cell;
    CPoint offset;
    ASSERT_TRUE(grid.HitTestCell(CPoint(x, 10), cell, offset, true));
    ASSERT_EQ(cell.column, 2);
    ASSERT_EQ(offset.x, 0);
    QoGridCellPos border;
    EXPECT_FALSE(grid.HitTestBorder(border, cell, offset, false));
    // The right edge of column 2 still grabs it.
    ASSERT_TRUE(grid.HitTestCell(CPoint(x + 199, 10), cell, offset, true));
    EXPECT_TRUE(grid.HitTestBorder(border, cell, offset, false));
    EXPECT_EQ(border.column, 2);
    grid.DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(DragResizeTest, DraggingABorderResizesTheColumnAndEscapeCancels)
{
    const int line = LineAfter(0);
    const int y = Centre({0, 2}).y;
    const QoGridCellPos current = grid.GetCurrentCell();
    MoveTo(CPoint(line + 1, y));
    EXPECT_EQ(GetCursor(), grid.GetGridCursor(0));
    Press();
    EXPECT_TRUE(grid.IsResizing(false));
    MoveTo(CPoint(line + 11, y));
    MoveTo(CPoint(line + 21, y));
    Release();
    EXPECT_FALSE(grid.IsResizing(false));
    ASSERT_EQ(view.sizes, (std::vector<SizeCall>{{0, false, 80}}));
    EXPECT_EQ(grid.GetAxisExtent(0, false, false, true).second - grid.GetAxisExtent(0, false, false, true).first,
              80);
    // A border press clicks no cell and leaves the selection.
    EXPECT_TRUE(view.actions.empty());
    EXPECT_TRUE(grid.GetCurrentCell() == current);

    // Live: every move resizes at once; Escape returns to the size at the press.
    grid.SetLiveResize(true);
    const int line1 = LineAfter(1);
    MoveTo(CPoint(line1, y));
    Press();
    MoveTo(CPoint(line1 - 15, y));
    EXPECT_EQ(view.widths[1], 45);
    input.Char(WXK_ESCAPE);
    QoPumpFor(40);
    EXPECT_EQ(view.widths[1], 60);
    EXPECT_FALSE(grid.IsResizing(false));
    Release();
    EXPECT_EQ(view.widths[1], 60);
}

TEST_F(DragResizeTest, DoubleClickOnABorderFitsTheColumnElsewhereItReachesTheCell)
{
    MoveTo(CPoint(LineAfter(1), Centre({1, 1}).y));
    input.MouseDblClick();
    QoPumpFor(80);
    EXPECT_EQ(view.fitted, (std::vector<int32_t>{1}));
    EXPECT_EQ(grid.GetAxisExtent(1, false, false, true).second - grid.GetAxisExtent(1, false, false, true).first,
              100);
    MoveTo(Centre({2, 3}));
    input.MouseDblClick();
    QoPumpFor(80);
    EXPECT_EQ(view.fitted.size(), 1u);
    bool doubled = false;
    for (auto& [cell, action] : view.actions)
        doubled = doubled || (cell == QoGridCellPos{2, 3} && action == 4);
    EXPECT_TRUE(doubled);
}

TEST_F(DragResizeTest, DraggingDownTheMarkColumnGivesEveryRowTheFirstMark)
{
    grid.SetMarkColumn(0);
    grid.MarkCell({0, 3}, true);
    MoveTo(Centre({0, 1}));
    Press();
    for (int r = 2; r <= 4; ++r)
        MoveTo(Centre({0, r}));
    Release();
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(grid.IsMarked({0, r}), r >= 1 && r <= 4) << r;
    // Starting on a marked row clears the rows passed over.
    MoveTo(Centre({0, 4}));
    Press();
    MoveTo(Centre({0, 3}));
    MoveTo(Centre({0, 2}));
    Release();
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(grid.IsMarked({0, r}), r == 1) << r;
}

TEST_F(DragResizeTest, RowsDragWithinTheGridCtrlCopiesAndABlockOverItselfDoesNothing)
{
    view.draggable = true;
    grid.EnableDragDrop(true, false);
    grid.ClearSelection();
    grid.SelectRange({0, 1}, {0, 2}, true);
    grid.SetCurrentCellRaw({0, 1});
    ASSERT_EQ(grid.GetSelectedCount(), 2);
    const POINT from = Screen(Centre({1, 1}));
    // Onto the upper half of row 5: the rows go before it.
    CPoint onto = Centre({1, 5});
    const POINT to = Screen(CPoint(onto.x, onto.y - 5));
    ASSERT_TRUE(Run(Move(from) + "mousedown 1 sleep 0.2 " + Move(POINT{from.x, from.y + 8}) + "sleep 0.2 " +
                    Move(to) + "sleep 0.3 mouseup 1"));
    EXPECT_EQ(grid.moves, (std::vector<QoGridCellPos>{{1, 5}}));
    EXPECT_TRUE(grid.inserts.empty());
    EXPECT_EQ(grid.deletes, 0);
    ASSERT_EQ(grid.windows.size(), 1u);
    EXPECT_EQ(grid.windows[0], grid.GetSafeHwnd());
    EXPECT_FALSE(grid.IsDropFeedbackOn());

    // With Ctrl held the rows are copied.
    input.KeyDown(WXK_CONTROL);
    QoPumpFor(30);
    const bool ran = Run(Move(from) + "mousedown 1 sleep 0.2 " + Move(POINT{from.x, from.y + 8}) + "sleep 0.2 " +
                         Move(to) + "sleep 0.3 mouseup 1");
    input.KeyUp(WXK_CONTROL);
    QoPumpFor(30);
    ASSERT_TRUE(ran);
    EXPECT_EQ(grid.inserts, (std::vector<QoGridCellPos>{{1, 5}}));
    EXPECT_EQ(grid.moves.size(), 1u);
    EXPECT_EQ(grid.deletes, 0);

    // Over the block itself (onto row 2) there is no insertion line and no drop.
    const POINT self = Screen(Centre({1, 2}));
    ASSERT_TRUE(Run(Move(from) + "mousedown 1 sleep 0.2 " + Move(POINT{from.x, from.y + 8}) + "sleep 0.2 " +
                    Move(self) + "sleep 0.3 mouseup 1"));
    EXPECT_EQ(grid.moves.size(), 1u);
    EXPECT_EQ(grid.inserts.size(), 1u);
    EXPECT_EQ(grid.deletes, 0);
}

TEST_F(DragResizeTest, APressOnASelectedRowWithoutMovingIsAClick)
{
    view.draggable = true;
    grid.EnableDragDrop(true, false);
    grid.ClearSelection();
    grid.SelectRange({0, 1}, {0, 3}, true);
    grid.SetCurrentCellRaw({0, 1});
    ASSERT_TRUE(Run(Move(Screen(Centre({1, 3}))) + "sleep 0.1 click 1"));
    ASSERT_TRUE(QoPumpUntil([&] { return grid.GetSelectedCount() == 1; }, 2000));
    // The click selected the row it pressed; nothing was dropped.
    EXPECT_EQ(grid.GetCurrentCell().row, 3);
    EXPECT_TRUE(grid.moves.empty());
    EXPECT_TRUE(grid.inserts.empty());
    std::vector<int> seen;
    for (auto& [cell, action] : view.actions)
        if (cell == QoGridCellPos{1, 3})
            seen.push_back(action);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 3}));
}

TEST_F(DragResizeTest, CopyAndPasteCarryTheGridsDataWithinTheProcessOnly)
{
    grid.SelectRow(2, false);
    EXPECT_TRUE(grid.CanCopy());
    grid.EnableEditCommands(true);
    grid.OnCmdMsg(ID_EDIT_COPY, int(CN_COMMAND), nullptr);
    QoPumpFor(40);
    EXPECT_TRUE(grid.CanPaste());
    MoveTo(Centre({1, 4}));
    Press();
    Release();
    grid.OnCmdMsg(ID_EDIT_PASTE, int(CN_COMMAND), nullptr);
    // At the current cell, on the row clicked.
    ASSERT_EQ(grid.inserts.size(), 1u);
    EXPECT_TRUE(grid.inserts[0] == grid.GetCurrentCell());
    EXPECT_EQ(grid.inserts[0].row, 4);
    ASSERT_EQ(grid.windows.size(), 1u);
    EXPECT_EQ(grid.windows[0], grid.GetSafeHwnd());

    // Grid data of another process (its window means nothing here) is no grid data.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    const uint64_t foreign[2] = {0x1234, uint64_t(::getpid()) + 1};
    std::memcpy(GlobalLock(block), foreign, sizeof foreign);
    GlobalUnlock(block);
    ASSERT_NE(SetClipboardData(grid.GetClipboardFormat(), block), nullptr);
    CloseClipboard();
    QoPumpFor(20);
    EXPECT_FALSE(grid.CanPaste());
    EXPECT_FALSE(grid.Paste());
    EXPECT_EQ(grid.inserts.size(), 1u);

    // Text on the clipboard is no grid data either.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("plain"));
    wxTheClipboard->Close();
    QoPumpFor(20);
    EXPECT_FALSE(grid.CanPaste());
    EXPECT_FALSE(grid.Paste());
    EXPECT_EQ(grid.inserts.size(), 1u);
}

TEST(GridEditCommandsTest, DeleteUndoAndRedoNeedTheOwnersConsentSelectAllDoesNot)
{
    QoTestTextCells cells(2, 3);
    DataGrid grid;
    cells.Attach(&grid);
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"cells", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 200, 100), false, false, 1, false));
    grid.SetSize(CSize(2, 3));
    grid.SelectRow(1, false);
    struct Case
    {
        UINT id;
        bool withoutConsent;
        bool withConsent;
    };
    for (bool consent : {false, true})
    {
        grid.EnableEditCommands(consent);
        for (Case c : {Case{ID_EDIT_CLEAR, false, true}, Case{ID_EDIT_UNDO, false, false},
                       Case{ID_EDIT_REDO, false, false}, Case{ID_EDIT_SELECT_ALL, true, true},
                       Case{ID_EDIT_COPY, false, true}, Case{ID_EDIT_CUT, false, true}})
        {
            CCmdUI ui;
            ui.m_nID = c.id;
            grid.OnCmdMsg(c.id, int(CN_UPDATE_COMMAND_UI), &ui);
            EXPECT_EQ(ui.m_enabled != FALSE, consent ? c.withConsent : c.withoutConsent) << c.id << " " << consent;
        }
    }
    // Delete clears through DeleteData.
    grid.OnCmdMsg(ID_EDIT_CLEAR, int(CN_COMMAND), nullptr);
    EXPECT_EQ(grid.deletes, 1);
    grid.DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(DragResizeTest, ACutCellShowsItsTipAfterHalfASecondForThreeSeconds)
{
    cells.At(1, 2) = u"a text far too long to fit in a sixty pixel column";
    grid.RedrawCell({1, 2}, false);
    MoveTo(Centre({1, 4}));
    MoveTo(Centre({1, 2}));
    QoGridToolTipWnd* tip = grid.GetToolTipWnd();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetState(), 1);
    QoPumpFor(250);
    EXPECT_EQ(tip->GetState(), 1);
    ASSERT_TRUE(QoPumpUntil([&] { return tip->GetState() == 2; }, 1000));
    EXPECT_TRUE(tip->IsWindowVisible());
    // Wider than the cell, starting at its left edge.
    CRect cellOnScreen = grid.GetCellRect({1, 2}, false);
    grid.ClientToScreen(&cellOnScreen);
    EXPECT_GT(tip->GetTipRect().Width(), cellOnScreen.Width());
    EXPECT_EQ(tip->GetTipRect().left, cellOnScreen.left);
    QoPumpFor(1500);
    EXPECT_EQ(tip->GetState(), 2);
    ASSERT_TRUE(QoPumpUntil([&] { return tip->GetState() == 0; }, 2500));
    EXPECT_FALSE(tip->IsWindowVisible());
    // Resting on the same cell brings no second tip; a short cell shows none.
    MoveTo(Centre({1, 2}) + CPoint(2, 0));
    EXPECT_EQ(tip->GetState(), 0);
    MoveTo(Centre({1, 3}));
    EXPECT_EQ(tip->GetState(), 0);
    // Back on the long cell after another one, it comes again; a press hides it.
    MoveTo(Centre({1, 2}));
    ASSERT_TRUE(QoPumpUntil([&] { return tip->GetState() == 2; }, 1500));
    Press();
    Release();
    EXPECT_EQ(tip->GetState(), 0);
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_EQ(grid.GetCurrentCell().row, 2);
}
} // namespace grid_drag_resize_test

namespace grid_drag_resize_test
{
// A view whose cells give a text tip in place of the expansion tip.
class TextTipView : public QoGridTextView
{
public:
    int GetSize(int index, bool vertical) override { return vertical ? 20 : (index < 0 ? 30 : 80); }
    bool WantsExpansionTip(QoGridCellPos cell, CPoint, CPoint) override { return cell.column != 1; }
    bool GetToolTipText(QoDragOverToolTip*, QoString& text, QoGridCellPos cell, CPoint, CPoint) override
    {
        text = QoString(u"row tip");
        return cell.row >= 0;
    }
    bool CanDrag(QoGridCellPos cell, bool vertical) override { return draggable && vertical && cell.row >= 0; }
    bool draggable = false;
};

// A grid of 40 rows with a vertical scroll bar, 9 rows in sight.
class ScrollingScreenTest : public QoCellViewScreenTest
{
protected:
    ScrollingScreenTest() : cells(2, 40, 1, 0) {}
    void SetUp() override
    {
        cells.m_custom = &view;
        view.Attach(&cells);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"cells", WS_POPUP | WS_VISIBLE, CRect(40, 40, 300, 300), nullptr, 0));
        cells.Attach(&grid);
        ASSERT_TRUE(grid.Create(&frame, CRect(10, 10, 250, 200), false, true, 1, false));
        grid.SetSize(CSize(2, 40));
        grid.SetFixedCount(CSize(1, 0));
        m_grid = &grid;
        grid.SetFocus();
        QoPumpUntil([&] { return CWnd::GetFocus() == &grid; });
        QoPumpFor(60);
    }
    CPoint Centre(QoGridCellPos cell) { return grid.GetCellRect(cell, false).CenterPoint(); }
    POINT Screen(CPoint client)
    {
        grid.ClientToScreen(&client);
        return POINT{client.x, client.y};
    }
    QoTestTextCells cells;
    TextTipView view;
    QoGrid grid;
};

TEST_F(ScrollingScreenTest, ADragNearTheTopOfTheRowsScrollsThemBack)
{
    view.draggable = true;
    grid.EnableDragDrop(true, false);
    grid.ScrollTo({0, 20}, CPoint(0, 0), true);
    ASSERT_EQ(grid.GetFirstVisible().row, 20);
    grid.SelectRow(22, false);
    QoPumpFor(40);
    const POINT from = Screen(Centre({0, 22}));
    const POINT top = Screen(CPoint(Centre({0, 22}).x, 5));
    const std::string marker = ::testing::TempDir() + "grid_scroll_drag_done";
    std::remove(marker.c_str());
    const std::string command = "(xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) +
                                " mousedown 1 sleep 0.2 mousemove " + std::to_string(from.x) + " " +
                                std::to_string(from.y - 8) + " sleep 0.2 mousemove " + std::to_string(top.x) +
                                " " + std::to_string(top.y) + " sleep 0.15 key Escape mouseup 1 >/dev/null 2>&1; touch '" +
                                marker + "') &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(QoPumpUntil(
        [&]
        {
            FILE* f = std::fopen(marker.c_str(), "r");
            if (f != nullptr)
                std::fclose(f);
            return f != nullptr && !QoIsDragSessionRunning();
        },
        10000));
    // Scrolled back by a row for each report of the drag near the top; the line went with the drag.
    EXPECT_LT(grid.GetFirstVisible().row, 20);
    EXPECT_FALSE(grid.IsDropFeedbackOn());
    EXPECT_EQ(grid.GetInsertionLine(true), -1);
}

TEST_F(ScrollingScreenTest, HeldBelowTheRowsTheSelectionScrollsOnARowAtATime)
{
    MoveTo(Centre({0, 6}));
    Press();
    CRect client;
    grid.GetClientRect(&client);
    // Below the grid, on the frame: the grid holds the pointer and keeps seeing it.
    MoveTo(CPoint(client.CenterPoint().x, client.bottom + 20));
    QoPumpFor(550);
    Release();
    // A row for the move and one for each 100 ms the pointer rested, each brought into sight.
    const int32_t stepped = grid.GetCurrentCell().row - 6;
    EXPECT_GE(stepped, 4);
    EXPECT_LE(stepped, 8);
    EXPECT_GT(grid.GetFirstVisible().row, 0);
    EXPECT_TRUE(grid.IsIndexFullyVisible(grid.GetCurrentCell().row, true, false));
    // Released, it stops.
    const int32_t stopped = grid.GetCurrentCell().row;
    QoPumpFor(300);
    EXPECT_EQ(grid.GetCurrentCell().row, stopped);
}

TEST_F(ScrollingScreenTest, ACellWithoutAnExpansionTipShowsItsViewsTextTip)
{
    MoveTo(Centre({1, 1}));
    MoveTo(Centre({1, 2}));
    QoDragOverToolTip& tip = grid.GetTextTip();
    EXPECT_EQ(tip.GetText(), QoString(u"row tip"));
    ASSERT_TRUE(QoPumpUntil([&] { return tip.visible; }, 1500));
    // A cell that wants the expansion tip (its text fits) hides it.
    MoveTo(Centre({0, 2}));
    EXPECT_FALSE(tip.visible);
    EXPECT_TRUE(tip.GetText().IsEmpty());
}
} // namespace grid_drag_resize_test

namespace grid_drag_resize_test
{
TEST(GridDropPositionTest, TheDropGoesBeforeTheRowUnderThePointerOrAfterItsLowerHalf)
{
    QoTestTextCells cells(2, 30, 1, 1);
    SizingView view;
    cells.m_custom = &view;
    view.Attach(&cells);
    DataGrid grid;
    cells.Attach(&grid);
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"cells", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 200, 200), false, true, 1, false));
    grid.SetSize(CSize(2, 30));
    grid.SetFixedCount(CSize(1, 1));
    grid.ScrollTo({0, 5}, CPoint(0, 0), false);
    ASSERT_EQ(grid.GetFirstVisible().row, 5);
    auto [top, end] = grid.GetAxisExtent(7, true, false, true);
    const int x = grid.GetCellRect({0, 7}, false).CenterPoint().x;
    struct Case
    {
        int y;
        int32_t row;
    };
    // Rows are 24 high with a 1-pixel line: the upper 12 pixels (line included, 25 / 2) go before,
    // the rest after; the fixed header row stands for the first visible row; right of the columns, the end.
    for (Case c : {Case{top, 7}, Case{top + 12, 7}, Case{top + 13, 8}, Case{end, 8}, Case{5, 5}})
    {
        EXPECT_EQ(grid.GetDropPosition(CPoint(x, c.y)).row, c.row) << c.y;
    }
    EXPECT_EQ(grid.GetDropPosition(CPoint(199, top)).column, 2);
    grid.DestroyWindow();
    frame.DestroyWindow();
}
} // namespace grid_drag_resize_test
