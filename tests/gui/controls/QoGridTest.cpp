/*
 * Drives a real grid window inside a popup frame and checks layout, scrolling, keyboard handling,
 * selection, the position cache, separator lines and cursors. A test picks a cell provider whose
 * view reports known sizes, Make attaches it and creates the grid, and messages or direct calls
 * then change the grid's state. Results are read back through span tables, extents, the first
 * visible cell, the enumerated selection or a printed image. Each cell takes one extra pixel for
 * its grid line, so a row of 20 pixels advances by 21. Fixed columns and rows have negative
 * indexes, ending at -1 next to the scrolling cells.
 */
#include <gtest/gtest.h>

#include "tests/gui/controls/GridTestSupport.h"

namespace
{
// Cells of the base view: sizes divide the area evenly.
class PlainCells : public QoGridCell
{
public:
    // The view is a member shared by all cells of the provider, and it has to know its provider
    // before the grid asks for it.
    PlainCells() { m_view.Attach(this); }
    QoGridCellView* GetCellView(QoGridCellPos) override { return &m_view; }
    QoGridCellView m_view;
};

// Fixed sizes per column and row.
class SizedView : public QoGridCellView
{
public:
    // Called for both axes: with vertical set, index is a row and the result a height, otherwise a
    // column and its width.
    int GetSize(int index, bool vertical) override
    {
        if (vertical)
            return index == tallRow ? tallHeight : rowHeight;
        return columnWidth;
    }
    int columnWidth = 60;
    int rowHeight = 20;
    // No row used in these tests has index -100, so all rows keep rowHeight until a test sets
    // tallRow.
    int tallRow = -100;
    int tallHeight = 0;
};

class SizedCells : public QoGridCell
{
public:
    SizedCells() { m_view.Attach(this); }
    QoGridCellView* GetCellView(QoGridCellPos) override { return &m_view; }
    SizedView m_view;
};

class GridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"grid", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 320), nullptr, 0));
    }
    // The child grid goes before its frame. Key overrides set by Key would outlast the test, so
    // they are set back to -1, and the short pump lets messages left over from the destroyed
    // windows run out.
    void TearDown() override
    {
        grid.DestroyWindow();
        frame.DestroyWindow();
        QoOverrideKeyState(VK_SHIFT, -1);
        QoOverrideKeyState(VK_CONTROL, -1);
        QoOverrideKeyState(VK_MENU, -1);
        QoPumpFor(5);
    }
    // Attaches the provider before the window exists and sets the fixed count before the size, so
    // the layout made by SetSize already has both. The one bars flag switches both scroll bars. A
    // failed ASSERT_TRUE leaves only this helper, not the calling test.
    void Make(QoGridCell& cells, CSize size, CSize fixed, bool bars, int width = 400, int height = 300)
    {
        cells.Attach(&grid);
        ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, width, height), bars, bars, 1, false));
        grid.SetFixedCount(fixed);
        grid.SetSize(size);
    }
    // Sends the press and release directly, so the grid has handled both when this returns. Shift
    // and Ctrl are forced to up or down each time, and the override stays after the call. Alt is
    // left alone, so a test that needs it sets it around this call.
    void Key(UINT key, bool shift = false, bool ctrl = false)
    {
        QoOverrideKeyState(VK_SHIFT, shift ? 1 : 0);
        QoOverrideKeyState(VK_CONTROL, ctrl ? 1 : 0);
        grid.SendMessage(WM_KEYDOWN, key, 1);
        // The two top bits mark a release of a key that was down before; the low part is a repeat
        // count of 1.
        grid.SendMessage(WM_KEYUP, key, 0xC0000001);
    }
    // Walks the grid's own selection enumeration, so it restarts any walk in progress.
    std::vector<int32_t> SelectedRows()
    {
        std::vector<int32_t> rows;
        for (QoGridCellPos c = grid.GetFirstSelected(); !(c == QoGridNoCell); c = grid.GetNextSelected())
            rows.push_back(c.row);
        return rows;
    }

    CWnd frame;
    QoGrid grid;
};

TEST_F(GridTest, DefaultSizesFillTheWindow)
{
    PlainCells cells;
    // One fixed and three normal columns share 400 pixels, 100 each; one fixed and four normal
    // rows share 300 pixels, 60 each. The grid lines come on top, giving steps of 101 and 61.
    Make(cells, CSize(3, 4), CSize(1, 1), false);
    const auto& columns = grid.GetSpanTable(false);
    ASSERT_EQ(columns.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        // The table lists the fixed column first. end is one past the cell's content and endLine
        // one past its grid line, so column entry 1 has 101, 201 and 202.
        EXPECT_EQ(columns[size_t(i)].start, i * 101);
        EXPECT_EQ(columns[size_t(i)].end, i * 101 + 100);
        EXPECT_EQ(columns[size_t(i)].endLine, i * 101 + 101);
    }
    EXPECT_EQ(grid.GetVisibleCount(false), 3);
    EXPECT_EQ(grid.GetCellRect(QoGridCellPos{-1, -1}, false), CRect(0, 0, 100, 60));
    // Cell (1, 2) is the third column and fourth row counting the fixed ones: 2 * 101 = 202 and 3
    // * 61 = 183. The true argument adds the grid line to the right and bottom.
    EXPECT_EQ(grid.GetCellRect(QoGridCellPos{1, 2}, true), CRect(202, 183, 303, 244));
    EXPECT_EQ(grid.GetScrollAreaRect(true, true), CRect(101, 61, 400, 300));
    QoGridCellPos hit;
    CPoint offset;
    EXPECT_TRUE(grid.HitTestCell(CPoint(205, 190), hit, offset, false));
    EXPECT_EQ(hit, (QoGridCellPos{1, 2}));
    // The offset is relative to the cell's top left corner: 205 - 202 = 3 and 190 - 183 = 7.
    EXPECT_EQ(offset, CPoint(3, 7));
    EXPECT_FALSE(grid.HitTestCell(CPoint(100, 190), hit, offset, false))
        << "the grid line belongs to no cell";
    // With the last argument true the line at x = 100 counts as part of the cell before it.
    EXPECT_TRUE(grid.HitTestCell(CPoint(100, 190), hit, offset, true));
}

TEST_F(GridTest, FixedColumnsOnlyAndEmptyGrids)
{
    PlainCells cells;
    Make(cells, CSize(0, 5), CSize(2, 0), false);
    const auto& columns = grid.GetSpanTable(false);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(grid.GetVisibleCount(false), 0);
    QoGridCellPos hit;
    CPoint offset;
    EXPECT_TRUE(grid.HitTestCell(CPoint(10, 10), hit, offset, false));
    // Two fixed columns are numbered -2 and -1 from the left, so the leftmost one is -2.
    EXPECT_EQ(hit.column, -2);

    QoGrid empty;
    PlainCells none;
    none.Attach(&empty);
    ASSERT_TRUE(empty.Create(&frame, CRect(0, 0, 100, 100), false, false, 2, false));
    empty.SetSize(CSize(0, 4));
    EXPECT_TRUE(empty.GetSpanTable(true).empty()) << "rows without any column are not laid out";
    // A key press with rows but no columns has no cell to move to, so the current cell has to stay
    // where it was.
    empty.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(empty.GetCurrentCell(), (QoGridCellPos{0, 0}));
    wxImage image = QoPrintClient(empty);
    EXPECT_EQ(QoImagePixel(image, 50, 50), GetSysColor(COLOR_WINDOW)) << "only background";
    empty.DestroyWindow();
}

TEST_F(GridTest, AxisExtentBeyondTheVisibleRows)
{
    SizedCells cells;
    Make(cells, CSize(3, 1000), CSize(0, 1), true);
    auto visible = grid.GetAxisExtent(5, true, false, true);
    // The fixed row takes the first 21 pixels, then five rows of 21 come before row 5, so it
    // starts at 126.
    EXPECT_EQ(visible.first, 21 + 5 * 21);
    // Row 500 is far below the window, and the walk still adds up to its real place, 21 + 500 * 21
    // = 10521. The third argument includes the grid line, so the extent is 21 long and not 20.
    auto far = grid.GetAxisExtent(500, true, true, true);
    EXPECT_EQ(far.first, 21 + 500 * 21);
    EXPECT_EQ(far.second, far.first + 21);
    CRect client;
    grid.GetClientRect(&client);
    EXPECT_GT(far.first, client.bottom);
    auto stopped = grid.GetAxisExtent(500, true, true, false);
    EXPECT_LT(stopped.first, far.first) << "without clamping the walk stops after the visible capacity";
}

TEST_F(GridTest, NoGapAfterTheLastColumn)
{
    SizedCells cells;
    Make(cells, CSize(10, 5), CSize(0, 0), true);
    CRect client;
    grid.GetClientRect(&client);
    // SB_BOTTOM has the same value as SB_RIGHT, so this scrolls to the last column.
    grid.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    const auto& columns = grid.GetSpanTable(false);
    EXPECT_EQ(grid.GetFirstVisible().column + grid.GetVisibleCount(false), 10);
    EXPECT_LE(columns.back().endLine, client.right);
    // A column takes 61 pixels with its line. If another one still fitted, the grid would have
    // scrolled further than needed.
    EXPECT_GT(columns.back().endLine + 61, client.right) << "one more column would not fit";
    grid.MoveWindow(0, 0, 200, 300);
    // Lets the resize be processed before the client area is measured and the grid is scrolled to
    // the end again.
    QoPumpFor(20);
    grid.GetClientRect(&client);
    grid.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_LE(grid.GetSpanTable(false).back().endLine, client.right);
    EXPECT_EQ(grid.GetFirstVisible().column + grid.GetVisibleCount(false), 10);
}

TEST_F(GridTest, ScrollBarRangePageAndPosition)
{
    SizedCells cells;
    Make(cells, CSize(3, 100), CSize(0, 0), true);
    CRect client;
    grid.GetClientRect(&client);
    // Only rows that fit completely count for the page, so the integer division drops a row that
    // is cut off.
    int fully = client.Height() / 21;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    grid.GetScrollInfo(SB_VERT, &info);
    EXPECT_EQ(info.nMin, 0);
    // The range runs over row indexes, so 100 rows end at 99.
    EXPECT_EQ(info.nMax, 99);
    EXPECT_EQ(int(info.nPage), fully);
    EXPECT_EQ(info.nPos, 0);
    EXPECT_TRUE(grid.QoIsScrollBarEnabled(SB_VERT));
    EXPECT_FALSE(grid.QoIsScrollBarEnabled(SB_HORZ)) << "three columns of 60 fit: nothing to scroll";

    // Three rows take 63 pixels and fit, so the range shrinks to 0 and the bar is disabled, not
    // just left at its old range.
    grid.SetSize(CSize(3, 3));
    EXPECT_EQ(grid.GetScrollRange(true), 0);
    EXPECT_FALSE(grid.QoIsScrollBarEnabled(SB_VERT));
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(grid.GetFirstVisible().row, 0) << "SB_BOTTOM when all rows fit";
}

TEST_F(GridTest, ScrollCodesMoveTheFirstVisibleRow)
{
    SizedCells cells;
    Make(cells, CSize(3, 100), CSize(0, 1), true);
    // This count includes a last row that is cut off, so a page moves by one less and that row
    // comes up in full. With 13 visible, page down from 10 gives 22, page up from 30 gives 18, and
    // the bottom is 100 - 12 = 88.
    int visible = grid.GetVisibleCount(true);
    struct Case
    {
        UINT code;
        int32_t from;
        int32_t to;
    };
    const Case cases[] = {
        {SB_LINEDOWN, 0, 1},
        {SB_LINEUP, 5, 4},
        {SB_LINEUP, 0, 0},
        {SB_PAGEDOWN, 10, 10 + visible - 1},
        {SB_PAGEUP, 30, 30 - visible + 1},
        {SB_TOP, 40, 0},
        {SB_BOTTOM, 0, 100 - (visible - 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.from);
        grid.ScrollTo(QoGridCellPos{0, c.from}, CPoint(0, 0), false);
        // Checks that the case really begins at its start row, since each one follows the scroll
        // position left by the previous one.
        ASSERT_EQ(grid.GetFirstVisible().row, c.from);
        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, 0), 0);
        EXPECT_EQ(grid.GetFirstVisible().row, c.to);
        EXPECT_EQ(grid.GetScrollPos(SB_VERT), grid.GetFirstVisible().row);
    }
}

TEST_F(GridTest, ThumbTrackingFollowsTheTrackPosition)
{
    SizedCells cells;
    Make(cells, CSize(3, 100), CSize(0, 0), true);
    // The event carries the thumb position itself and goes straight to the window's event handler,
    // so no real scroll bar has to be dragged.
    wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 42, wxVERTICAL);
    grid.QoGetWxWindow()->GetEventHandler()->ProcessEvent(track);
    EXPECT_EQ(grid.GetFirstVisible().row, 42);
    grid.SetThumbTracking(false);
    wxScrollWinEvent again(wxEVT_SCROLLWIN_THUMBTRACK, 10, wxVERTICAL);
    grid.QoGetWxWindow()->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(grid.GetFirstVisible().row, 42) << "without thumb tracking only the release moves";
    wxScrollWinEvent release(wxEVT_SCROLLWIN_THUMBRELEASE, 10, wxVERTICAL);
    grid.QoGetWxWindow()->GetEventHandler()->ProcessEvent(release);
    EXPECT_EQ(grid.GetFirstVisible().row, 10);
}

TEST_F(GridTest, TallCellsScrollInThirds)
{
    SizedCells cells;
    // Row 1 is taller than the window, so line scrolling has to move inside the row or its lower
    // part could not be reached.
    cells.m_view.tallRow = 1;
    cells.m_view.tallHeight = 900;
    Make(cells, CSize(3, 10), CSize(0, 0), true);
    CRect area = grid.GetScrollAreaRect(false, false);
    grid.ScrollTo(QoGridCellPos{0, 1}, CPoint(0, 0), false);
    std::vector<int> offsets;
    for (int i = 0; i < 8; ++i)
    {
        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        // One number records both kinds of step: the pixel offset while row 1 is first, or the
        // negated row number once another row is. The two cannot be confused, because the offsets
        // inside row 1 are positive here.
        offsets.push_back(grid.GetFirstVisible().row == 1 ? grid.GetScrollOffset().y
                                                          : -grid.GetFirstVisible().row);
    }
    int third = area.Height() / 3;
    int most = 900 - area.bottom;
    std::vector<int> expected;
    // Steps of a third until the row's end is reached, with the last step cut short. For an area
    // 285 high, third is 95 and most is 615, so the offsets are 95, 190, 285, 380, 475, 570, 615,
    // and then row 2 follows as -2.
    for (int o = third; o < most; o += third)
        expected.push_back(o);
    if (expected.back() != most)
        expected.push_back(most);
    expected.push_back(-2);
    // Has to hold before the resize below, which would otherwise pad the recorded offsets with
    // zeros and hide that too few steps were taken.
    ASSERT_LE(expected.size(), offsets.size());
    offsets.resize(expected.size());
    EXPECT_EQ(offsets, expected);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_EQ(grid.GetFirstVisible().row, 1);
}

TEST_F(GridTest, WheelScrollsThreeLinesANotch)
{
    SizedCells cells;
    Make(cells, CSize(3, 100), CSize(0, 0), true);
    // The high word holds the signed wheel distance, 120 for a notch, and negative values scroll
    // down. Two notches in one message count as six rows.
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, unsigned(-120)), 0);
    EXPECT_EQ(grid.GetFirstVisible().row, 3);
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, unsigned(-240)), 0);
    EXPECT_EQ(grid.GetFirstVisible().row, 9);
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(grid.GetFirstVisible().row, 6);
    // 30 is a quarter of a notch, or 0.75 of a row, which gives no whole row to scroll.
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 30), 0);
    EXPECT_EQ(grid.GetFirstVisible().row, 6) << "less than a third of a notch does nothing";
}

TEST_F(GridTest, KeysInAListOfRows)
{
    SizedCells cells;
    // Five columns of 151 pixels need 755, more than the window's 400, so Left and Right have
    // something to scroll.
    cells.m_view.columnWidth = 150;
    Make(cells, CSize(5, 100), CSize(0, 0), true);
    int visible = grid.GetVisibleCount(true);
    grid.SelectOnly(QoGridCellPos{0, 0}, false);
    struct Step
    {
        UINT key;
        bool shift;
        bool ctrl;
        int32_t row;
        int32_t firstColumn;
    };
    // Each step starts from the state the one before it left. Left and Right change the first
    // column and keep the row, since whole rows are selected. Up on row 0 and Down on row 99 stay
    // put, and a page moves by one less than the visible count.
    const Step steps[] = {
        {VK_DOWN, false, false, 1, 0},
        {VK_UP, false, false, 0, 0},
        {VK_UP, false, false, 0, 0},
        {VK_RIGHT, false, false, 0, 1},
        {VK_LEFT, false, false, 0, 0},
        {VK_NEXT, false, false, visible - 1, 0},
        {VK_NEXT, false, false, 2 * (visible - 1), 0},
        {VK_PRIOR, false, false, visible - 1, 0},
        {VK_END, false, false, 99, 0},
        {VK_DOWN, false, false, 99, 0},
        {VK_HOME, false, false, 0, 0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "key " << s.key);
        Key(s.key, s.shift, s.ctrl);
        EXPECT_EQ(grid.GetCurrentCell().row, s.row);
        EXPECT_EQ(grid.GetFirstVisible().column, s.firstColumn);
        EXPECT_EQ(SelectedRows(), std::vector<int32_t>{s.row});
        EXPECT_TRUE(grid.IsIndexFullyVisible(s.row, true, false));
    }
}

TEST_F(GridTest, ShiftAndCtrlInAMultipleSelectionList)
{
    SizedCells cells;
    Make(cells, CSize(3, 50), CSize(0, 0), true);
    // Style 2 selects whole rows and 8 allows several of them. The next test leaves the style
    // alone, and there Shift selects a single row.
    grid.SetSelectionStyle(2 | 8, true);
    grid.SelectOnly(QoGridCellPos{0, 3}, false);
    Key(VK_DOWN, true);
    Key(VK_DOWN, true);
    EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{3, 4, 5}));
    // The anchor stays on the row where Shift was first used, so the range always spans from 3 to
    // the current row.
    EXPECT_EQ(grid.GetAnchor().row, 3);
    Key(VK_DOWN, false, true);
    EXPECT_EQ(grid.GetCurrentCell().row, 6);
    EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{3, 4, 5})) << "Ctrl moves without selecting";
    // The earlier Ctrl+Down left row 6 current but unselected; Ctrl+Space toggles just that row
    // and keeps the others.
    Key(VK_SPACE, false, true);
    EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{3, 4, 5, 6}));
    Key(VK_SPACE, false, true);
    EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{3, 4, 5}));
    // A plain arrow moves on from the current row 6, not from the selected rows, replaces the
    // selection with row 7 and drops the anchor.
    Key(VK_DOWN);
    EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{7}));
    EXPECT_EQ(grid.GetAnchor(), (QoGridCellPos{-1, -1}));
}

TEST_F(GridTest, ShiftWithoutMultipleSelectionSelectsOnlyTheNewRow)
{
    SizedCells cells;
    Make(cells, CSize(3, 50), CSize(0, 0), true);
    grid.SelectOnly(QoGridCellPos{0, 3}, false);
    Key(VK_DOWN, true);
    Key(VK_DOWN, true);
    EXPECT_EQ(SelectedRows(), (std::vector<int32_t>{5}));
}

TEST_F(GridTest, SpaceTogglesTheMarkUnlessCtrlIsDown)
{
    QoTestTextCells cells(3, 20);
    Make(cells, CSize(3, 20), CSize(0, 0), true);
    grid.SetMarkColumn(0);
    grid.SelectOnly(QoGridCellPos{0, 4}, false);
    Key(VK_SPACE);
    EXPECT_TRUE(grid.IsMarked(QoGridCellPos{0, 4}));
    size_t size = 0;
    // The mark lives in the provider's data as a single byte, so it is checked there as well as
    // through the grid.
    const void* data = cells.GetData(QoGridCellPos{0, 4}, size);
    ASSERT_EQ(size, 1u);
    EXPECT_EQ(*static_cast<const BYTE*>(data), 1);
    Key(VK_SPACE, false, true);
    EXPECT_TRUE(grid.IsMarked(QoGridCellPos{0, 4})) << "Ctrl+Space leaves the mark";
    Key(VK_SPACE);
    EXPECT_FALSE(grid.IsMarked(QoGridCellPos{0, 4}));
}

TEST_F(GridTest, CellNavigationAndBlocks)
{
    SizedCells cells;
    Make(cells, CSize(8, 8), CSize(0, 0), true);
    // Without flags 1 and 2 the selection consists of cells, and 8 again allows more than one.
    grid.SetSelectionStyle(4 | 8, true);
    grid.SelectOnly(QoGridCellPos{1, 1}, false);
    Key(VK_RIGHT, true);
    Key(VK_RIGHT, true);
    Key(VK_DOWN, true);
    EXPECT_EQ(grid.GetCurrentCell(), (QoGridCellPos{3, 2}));
    // Shift stretches the block from (1, 1) to (3, 2): columns 1 to 3 and rows 1 to 2.
    EXPECT_EQ(grid.GetSelectedCount(), 6) << "a block of 3 by 2 cells";
    EXPECT_EQ(grid.GetSelectionEdges(QoGridCellPos{1, 1}), 1u | 4u);
    Key(VK_RIGHT, false, false);
    // Plain Right has moved to column 4. Alt is not covered by Key, so it is held down around the
    // next call and handed back at once, before later keys see it.
    QoOverrideKeyState(VK_MENU, 1);
    Key(VK_RIGHT);
    QoOverrideKeyState(VK_MENU, -1);
    EXPECT_EQ(grid.GetCurrentCell().column, 7) << "Alt goes on to the last column";
}

TEST_F(GridTest, KeysFromTheKeyboardAndFromSendMessageAgree)
{
    SizedCells cells;
    Make(cells, CSize(3, 100), CSize(0, 0), true);
    grid.SelectOnly(QoGridCellPos{0, 0}, false);
    grid.SetFocus();
    // Simulated input goes to the window with the focus, so typing must wait until the grid has
    // it.
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &grid; }));
    wxUIActionSimulator input;
    const int keys[] = {WXK_DOWN, WXK_DOWN, WXK_PAGEDOWN, WXK_UP, WXK_END, WXK_HOME, WXK_DOWN};
    for (int key : keys)
        input.Char(key);
    ASSERT_TRUE(QoPumpUntil([&] { return grid.GetCurrentCell().row == 1; }));
    int32_t typed = grid.GetCurrentCell().row;
    grid.SelectOnly(QoGridCellPos{0, 0}, false);
    // The same keys as above in the same order; both lists end with Home and Down, which leads to
    // row 1 whatever the page size is.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_NEXT, VK_UP, VK_END, VK_HOME, VK_DOWN})
        Key(key);
    EXPECT_EQ(grid.GetCurrentCell().row, typed);

    input.Char(WXK_PAGEDOWN);
    // From row 1 a page adds the visible count less one, which lands exactly on the visible count.
    ASSERT_TRUE(QoPumpUntil([&] { return grid.GetCurrentCell().row == grid.GetVisibleCount(true); }));
}

TEST_F(GridTest, ClearingASingleSelectedCellAndBlockCounts)
{
    SizedCells cells;
    Make(cells, CSize(6, 6), CSize(0, 0), true);
    grid.SetSelectionStyle(0, true);
    // The last argument keeps what is already selected: 3 by 2 cells plus the cell (0, 0) make 7.
    grid.SelectRange(QoGridCellPos{1, 1}, QoGridCellPos{3, 2}, true);
    EXPECT_EQ(grid.GetSelectedCount(), 7) << "the block and the cell (0, 0) that the style selected";
    grid.ClearSelection();
    EXPECT_FALSE(grid.HasSelection());
    grid.SelectCell(QoGridCellPos{2, 2}, true);
    grid.ClearSelection();
    EXPECT_FALSE(grid.HasSelection());
}
// Row heights that differ: every fifth row is taller.
class VaryingView : public QoGridCellView
{
public:
    int GetSize(int index, bool vertical) override
    {
        // Counts each question about a size, which lets a test tell whether positions were looked
        // up or added up again.
        ++sizeCalls;
        if (!vertical)
            return 60;
        // Index 0, 5, 10 and so on give 30, others 18. A fixed row at -1 gives 18 too, as -1 % 5
        // is -1 in C++.
        return index % 5 == 0 ? 30 : 18;
    }
    bool IsEditable(QoGridCellPos) override { return editable; }
    int sizeCalls = 0;
    bool editable = false;
};

class VaryingCells : public QoGridCell
{
public:
    VaryingCells() { m_view.Attach(this); }
    QoGridCellView* GetCellView(QoGridCellPos) override { return &m_view; }
    VaryingView m_view;
};

TEST_F(GridTest, PositionCacheAnswersAsTheWalkDoes)
{
    VaryingCells cells;
    Make(cells, CSize(3, 2000), CSize(0, 1), true);
    struct Probe
    {
        int32_t first;
        int32_t index;
    };
    // Pairs of first visible row and row to measure: inside the window, far below it, just above
    // it and far above it, so the walk is tried in both directions.
    const Probe probes[] = {{0, 4}, {0, 1500}, {700, 650}, {700, 1999}, {1200, 3}, {1200, 1210}};
    // Run once without the cache and again with it, so the plain walk supplies the expected
    // values. It scrolls on its own before each probe and does not depend on the position left
    // behind.
    auto measure = [&]
    {
        std::vector<std::pair<int, int>> extents;
        std::vector<QoGridCellPos> shown;
        for (const Probe& p : probes)
        {
            grid.ScrollTo(QoGridCellPos{0, p.first}, CPoint(0, 0), false);
            extents.push_back(grid.GetAxisExtent(p.index, true, true, true));
            extents.push_back(grid.GetAxisExtent(p.index, true, false, true));
            shown.push_back(grid.ComputeScrollToShow(QoGridCellPos{0, p.index}, true, false));
        }
        return std::make_pair(extents, shown);
    };
    auto walked = measure();
    // The second argument fills the caches at once instead of waiting for the next layout.
    grid.EnablePositionCache(true, true);
    ASSERT_TRUE(grid.IsPositionCacheOn());
    const auto& cache = grid.GetPositionCache(true);
    ASSERT_EQ(cache.size(), 2000u);
    // Cached positions count from the first scrolling row, so row 0 starts at 0 although the grid
    // has a fixed row.
    EXPECT_EQ(cache[0].start, 0);
    EXPECT_EQ(cache[0].end, 30);
    EXPECT_EQ(cache[0].endLine, 31);
    EXPECT_EQ(cache[1].start, 31);
    // Of 2000 rows, 400 have an index divisible by 5 and take 31 pixels with the line, and 1600
    // take 19: 12400 + 30400 = 42800.
    EXPECT_EQ(cache[1999].endLine, 400 * 31 + 1600 * 19);
    EXPECT_EQ(grid.GetPositionCache(false).size(), 3u);
    // Filling the cache asked for the sizes as well, so the count restarts here and covers only
    // the measuring.
    cells.m_view.sizeCalls = 0;
    auto cached = measure();
    EXPECT_EQ(cached.first, walked.first);
    EXPECT_EQ(cached.second, walked.second);
    EXPECT_LT(cells.m_view.sizeCalls, 200) << "far rows come from the cache, not from the views";

    // Without clamping the walk stops early; the cache knows the exact place.
    grid.ScrollTo(QoGridCellPos{0, 0}, CPoint(0, 0), false);
    auto exact = grid.GetAxisExtent(1500, true, false, false);
    EXPECT_EQ(exact, grid.GetAxisExtent(1500, true, false, true));

    grid.EnablePositionCache(false, false);
    EXPECT_TRUE(grid.GetPositionCache(true).empty());
    // empty() would also hold for a cleared vector that keeps its memory; a capacity of 0 shows
    // that the memory was given up.
    EXPECT_EQ(grid.GetPositionCache(true).capacity(), 0u) << "switching off frees the caches";
    EXPECT_EQ(measure(), walked);
}

TEST_F(GridTest, PositionCacheFollowsTheSizeAtRelayout)
{
    VaryingCells cells;
    Make(cells, CSize(2, 50), CSize(0, 0), true);
    grid.EnablePositionCache(true, false);
    EXPECT_TRUE(grid.GetPositionCache(true).empty()) << "filled at the next layout";
    // SetSize makes the new layout, which builds the cache for 80 rows and not for the 50 there
    // were when it was switched on.
    grid.SetSize(CSize(2, 80));
    ASSERT_EQ(grid.GetPositionCache(true).size(), 80u);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    CRect client;
    grid.GetClientRect(&client);
    EXPECT_LE(grid.GetSpanTable(true).back().endLine, client.bottom) << "no gap after the last row";
    EXPECT_EQ(grid.GetFirstVisible().row + grid.GetVisibleCount(true), 80);
}

// A grid that records where F2 would begin an edit.
class EditHookGrid : public QoGrid
{
public:
    // Notes the cell and returns false, so no editor is opened and the same cell can be asked
    // again.
    bool BeginEdit(QoGridCellPos cell) override
    {
        edits.push_back(cell);
        return false;
    }
    std::vector<QoGridCellPos> edits;
};

TEST_F(GridTest, F2AsksAnEditableCellToBeginEditing)
{
    VaryingCells cells;
    EditHookGrid editGrid;
    cells.Attach(&editGrid);
    ASSERT_TRUE(editGrid.Create(&frame, CRect(0, 0, 300, 200), true, true, 3, false));
    editGrid.SetSize(CSize(3, 20));
    editGrid.SelectOnly(QoGridCellPos{0, 4}, false);

    editGrid.SendMessage(WM_KEYDOWN, VK_F2, 1);
    // The key reaches BeginEdit only after the view's IsEditable agrees, and the view starts with
    // editable false.
    EXPECT_TRUE(editGrid.edits.empty()) << "not editable";
    cells.m_view.editable = true;
    editGrid.SendMessage(WM_KEYDOWN, VK_F2, 1);
    ASSERT_EQ(editGrid.edits.size(), 1u);
    EXPECT_EQ(editGrid.edits[0], (QoGridCellPos{0, 4}));
    editGrid.SendMessage(WM_KEYDOWN, VK_F1, 1);
    EXPECT_EQ(editGrid.edits.size(), 1u);

    // A real key press goes through the grid's message filter once, not once more as WM_KEYDOWN.
    editGrid.SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() == &editGrid; }));
    wxUIActionSimulator input;
    input.Char(WXK_F2);
    ASSERT_TRUE(QoPumpUntil([&] { return editGrid.edits.size() == 2; }));
    // The wait above ends as soon as the second edit arrives, so a repeated delivery would come
    // later. The extra pumping gives it time to show up as a third entry.
    QoPumpFor(50);
    EXPECT_EQ(editGrid.edits.size(), 2u);
    editGrid.DestroyWindow();
}
// A grid with separator lines, as derived grids fill them.
class SeparatorGrid : public QoGrid
{
public:
    // Writes the base class's tables directly. vertical names the axis of the index: true means a
    // row, whose line runs across the window at the row's top, and false a column. The separate
    // switch lets a line stay stored but undrawn.
    void AddSeparator(bool vertical, int32_t index)
    {
        m_separators[vertical][index].push_back(Separator{});
        m_separatorsOn[vertical] = true;
    }
    void SwitchSeparators(bool vertical, bool on) { m_separatorsOn[vertical] = on; }
};

TEST_F(GridTest, SeparatorsAreDottedLinesAlongTheirColumnsAndRows)
{
    SizedCells cells;
    SeparatorGrid lined;
    cells.Attach(&lined);
    ASSERT_TRUE(lined.Create(&frame, CRect(0, 0, 400, 300), true, true, 4, false));
    lined.SetFixedCount(CSize(1, 1));
    lined.SetSize(CSize(10, 40));
    lined.AddSeparator(true, 3);
    // Row 12 is here for the scrolled image further down, where it is in view and row 3 is not.
    lined.AddSeparator(true, 12);
    lined.AddSeparator(false, 2);
    const COLORREF black = RGB(0, 0, 0);
    // Reads the pixels at the row's top edge as text, '#' for black and '.' for other colours. It
    // asks the grid for the row's place, so it still works after scrolling.
    auto rowLine = [&](const wxImage& image, int32_t row)
    {
        int y = lined.GetAxisExtent(row, true, false, true).first;
        return QoImageRow(image, y, 0, 300, black);
    };
    wxImage image = QoPrintClient(lined);
    std::string line = rowLine(image, 3);
    EXPECT_EQ(line.substr(0, 12), "###...###...") << "dots of three pixels from the left edge";
    EXPECT_EQ(line.find_first_not_of("#."), std::string::npos);
    int x = lined.GetAxisExtent(2, false, false, true).first;
    std::string column = QoImageColumn(image, x, 0, 200, black);
    EXPECT_EQ(column.substr(0, 6), "###...") << "across the fixed row as well";
    // Column 2's line crosses this row at x = 61 + 2 * 61 = 183, but row 4 starts at y = 21 + 4 *
    // 21 = 105. Dots repeat every 6 pixels and 105 % 6 is 3, which falls into a gap, so the
    // crossing leaves no black pixel. Other sizes or another separator could change that.
    EXPECT_EQ(rowLine(image, 4).find('#'), std::string::npos) << "no line where no separator is";

    // Scrolled: the row's line moves with it; rows before the first visible one draw none.
    lined.ScrollTo(QoGridCellPos{0, 8}, CPoint(0, 0), false);
    image = QoPrintClient(lined);
    EXPECT_NE(rowLine(image, 12).find("###"), std::string::npos);
    // The end of the fixed row is where the scrolling rows begin, so a line wrongly held at that
    // edge for a hidden row would appear here.
    int fixedEnd = lined.GetAxisExtent(-1, true, true, true).second;
    EXPECT_EQ(QoImageRow(image, fixedEnd, 60, 300, black).find('#'), std::string::npos)
        << "row 3 is scrolled out";

    // Only the row separators go off. Column 2's line is still drawn, and again has a gap at this
    // height.
    lined.SwitchSeparators(true, false);
    image = QoPrintClient(lined);
    EXPECT_EQ(rowLine(image, 12).find('#'), std::string::npos) << "switched off";
    lined.DestroyWindow();
}
// Cells whose view reads the display data while it draws, noting the cursor then.
class SlowDataCells : public QoGridCell
{
public:
    class View : public QoGridCellView
    {
    public:
        void DrawContent(CDC*, QoGridCellPos cell, const CRect&) override
        {
            size_t size = 0;
            GetProvider()->GetDisplayData(cell, size);
            // Read after the data request, so a cursor set during that call is the one noted.
            cursors.push_back(::GetCursor());
        }
        std::vector<HCURSOR> cursors;
    };
    SlowDataCells() { m_view.Attach(this); }
    QoGridCellView* GetCellView(QoGridCellPos) override { return &m_view; }
    View m_view;
};

TEST_F(GridTest, WaitCursorWhilePaintingSlowData)
{
    SlowDataCells cells;
    Make(cells, CSize(2, 3), CSize(0, 0), false);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // The cursor is shared beyond this grid, so the one in use is kept here and put back at the
    // end.
    HCURSOR before = SetCursor(arrow);
    QoPrintClient(grid);
    ASSERT_FALSE(cells.m_view.cursors.empty());
    EXPECT_EQ(cells.m_view.cursors.front(), arrow) << "the option is off";
    // Drops the entries of the first painting, so that the count below covers the second one
    // alone.
    cells.m_view.cursors.clear();
    grid.SetWaitCursor(true);
    QoPrintClient(grid);
    // Two columns by three rows with no fixed cells: each cell is drawn once and asks for its data
    // once.
    ASSERT_EQ(cells.m_view.cursors.size(), 6u);
    for (HCURSOR shown : cells.m_view.cursors)
        EXPECT_EQ(shown, LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(GetCursor(), arrow) << "painting restores the cursor it replaced";
    size_t size = 0;
    // The same data request made directly, with the option still on, shows that the cursor changes
    // only while the grid paints.
    cells.GetDisplayData(QoGridCellPos{0, 0}, size);
    EXPECT_EQ(GetCursor(), arrow) << "no wait cursor outside painting";
    EXPECT_EQ(grid.GetGridCursor(0),
              LoadCursorW(reinterpret_cast<HINSTANCE>(uintptr_t(1)), MAKEINTRESOURCEW(QO_IDC_RESIZE_COLUMN)));
    EXPECT_NE(grid.GetGridCursor(1), nullptr);
    EXPECT_EQ(grid.GetGridCursor(2), arrow);
    SetCursor(before);
}
} // namespace
