/*
 * Shows a grid of 6 columns and 60 rows, with a fixed row and column, in a real window and checks
 * its pixels. Screen lets pending painting happen and grabs the window, QoPrintClient gives the
 * picture of a full repaint, and Differences counts the pixels on which the two disagree, so zero
 * means that partial painting left nothing stale. Other checks read pixels at the rectangles the
 * grid reports for its cells. A change to the grid or its cells has to come before the grab, and
 * the saved pictures are not read back by the checks.
 */
#include <gtest/gtest.h>

#include "tests/gui/controls/GridTestSupport.h"

namespace
{
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// Members go in reverse order, cells before grid, so TearDown closes the windows while the cells
// still exist.
class GridPaintTest : public testing::Test
{
protected:
    GridPaintTest() : cells(6, 60, 1, 1) {}
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"grid", WS_POPUP | WS_VISIBLE, CRect(30, 30, 430, 330), nullptr, 0));
        // The indices start at -1 for the fixed column and row. Rows stay below 100, so column *
        // 100 + row gives each cell its own text, as x203 for column 2, row 3, and a picture
        // shifted by a cell does not match.
        for (int c = -1; c < 6; ++c)
            for (int r = -1; r < 60; ++r)
                cells.At(c, r) = c < 0   ? u"R" + Number(r)
                                 : r < 0 ? u"Col " + Number(c)
                                         : u"x" + Number(c * 100 + r);
        cells.Attach(&grid);
        ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 400, 300), true, true, 1, false));
        grid.SetFixedCount(CSize(1, 1));
        grid.SetSize(CSize(6, 60));
        QoPumpFor(80);
    }
    void TearDown() override
    {
        grid.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    static std::u16string Number(int n)
    {
        std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }
    // The screen once the window has painted what it was asked to.
    wxImage Screen()
    {
        QoPumpFor(60);
        return QoGrabClient(grid);
    }
    void Save(const wxImage& image, const std::string& name)
    {
        image.SaveFile(QoPictureFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }
    // Pixels that differ between two pictures of the same size.
    static int Differences(const wxImage& a, const wxImage& b)
    {
        // Pictures of unequal size give -1, which fails a comparison with 0 and cannot be taken
        // for a count.
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
            return -1;
        int count = 0;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (QoImagePixel(a, x, y) != QoImagePixel(b, x, y))
                    ++count;
        return count;
    }

    CWnd frame;
    QoGrid grid;
    QoTestTextCells cells;
};

TEST_F(GridPaintTest, ScreenShowsWhatAFullRepaintDraws)
{
    wxImage screen = Screen();
    wxImage full = QoPrintClient(grid);
    Save(screen, "grid-start-screen");
    Save(full, "grid-start-full");
    EXPECT_EQ(Differences(screen, full), 0);
}

TEST_F(GridPaintTest, GridLinesInTheirColoursOnTheCellRectangles)
{
    // The selection covers the whole of row 2; the cells sampled in the loop lie away from it and
    // from its frame.
    grid.SelectOnly(QoGridCellPos{0, 2}, false);
    wxImage unfocused = QoPrintClient(grid);
    Save(unfocused, "grid-selection-unfocused");
    for (QoGridCellPos cell :
         {QoGridCellPos{1, 5}, QoGridCellPos{-1, 4}, QoGridCellPos{2, -1}, QoGridCellPos{3, 7}})
    {
        SCOPED_TRACE(testing::Message() << cell.column << "," << cell.row);
        CRect rect = grid.GetCellRect(cell, false);
        // The cell rectangle leaves out its lines, so right and bottom are the first pixels past
        // it, on the line. The 2 pixel shift keeps clear of the corner where lines cross.
        EXPECT_EQ(QoImagePixel(unfocused, rect.right, rect.top + 2), kSilver) << "right line";
        EXPECT_EQ(QoImagePixel(unfocused, rect.left + 2, rect.bottom), kSilver) << "bottom line";
        EXPECT_EQ(QoImagePixel(unfocused, rect.left, rect.top), GetSysColor(COLOR_WINDOW)) << "inside";
    }
    // Without the focus the selected row is silver and framed in dark grey.
    CRect selected = grid.GetCellRect(QoGridCellPos{1, 2}, false);
    EXPECT_EQ(QoImagePixel(unfocused, selected.left, selected.top), kSilver);
    EXPECT_EQ(QoImagePixel(unfocused, selected.left + 2, selected.bottom), kGrey);
    CRect above = grid.GetCellRect(QoGridCellPos{1, 1}, false);
    EXPECT_EQ(QoImagePixel(unfocused, above.left + 2, above.bottom), kGrey) << "the line above the selection";

    grid.SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return grid.HasFocus(); }));
    wxImage focused = Screen();
    Save(focused, "grid-selection-focused");
    EXPECT_EQ(QoImagePixel(focused, selected.left, selected.top), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(QoImagePixel(focused, selected.left + 2, selected.bottom), kSilver);
    // Taking the focus must have repainted the row and the frame lines around it, or old grey
    // pixels would differ here.
    EXPECT_EQ(Differences(focused, QoPrintClient(grid)), 0);
}

TEST_F(GridPaintTest, TextInkStaysInsideTheContentRectangle)
{
    wxImage image = QoPrintClient(grid);
    for (QoGridCellPos cell :
         {QoGridCellPos{0, 0}, QoGridCellPos{2, 3}, QoGridCellPos{-1, 1}, QoGridCellPos{1, -1}})
    {
        SCOPED_TRACE(testing::Message() << cell.column << "," << cell.row);
        CRect rect = grid.GetCellRect(cell, false);
        CRect content = cells.m_view.GetContentRect(cell);
        // The top left pixel serves as the background, so it has to be free of text; each pixel of
        // another colour counts as ink.
        COLORREF back = QoImagePixel(image, rect.left, rect.top);
        int ink = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if (QoImagePixel(image, x, y) != back)
                {
                    ++ink;
                    EXPECT_TRUE(content.PtInRect(CPoint(x, y))) << x << "," << y;
                }
        // Without a lower limit a cell with no text drawn would pass.
        EXPECT_GT(ink, 5);
    }
}

TEST_F(GridPaintTest, FocusRectangleInCellNavigation)
{
    grid.SetSelectionStyle(4, true);
    grid.SelectOnly(QoGridCellPos{2, 3}, false);
    grid.SetFocus();
    ASSERT_TRUE(QoPumpUntil([&] { return grid.HasFocus(); }));
    wxImage image = Screen();
    Save(image, "grid-focus-rectangle");
    CRect rect = grid.GetVisibleCellRect(QoGridCellPos{2, 3}, false);
    std::string top = QoImageRow(image, rect.top, rect.left, rect.left + 8, RGB(0, 0, 0));
    EXPECT_EQ(top, "#.#.#.#.") << "an alternating dotted frame";
    EXPECT_EQ(QoImagePixel(image, rect.left + 3, rect.top + 3), GetSysColor(COLOR_WINDOW))
        << "the current cell is framed, not highlighted";
}

TEST_F(GridPaintTest, ScrollingShowsWhatAFullRepaintDraws)
{
    struct Step
    {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    // The horizontal steps use the vertical names, which have the same values as SB_LINERIGHT and
    // its kin. The wheel step has -120 in the high word, one notch towards the user. The line-up
    // step comes after two downward ones, so it has rows to scroll back.
    const Step steps[] = {
        {"line-down", WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0)},
        {"page-down", WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0)},
        {"line-up", WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0)},
        {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, unsigned(-120))},
        {"right", WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0)},
        {"page-right", WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0)},
        {"left", WM_HSCROLL, MAKEWPARAM(SB_LINEUP, 0)},
        {"bottom", WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0)},
        {"top", WM_VSCROLL, MAKEWPARAM(SB_TOP, 0)},
    };
    wxImage start = Screen();
    // The corner cell is compared with the picture taken before the first scroll; the ASSERT ends
    // the test at the first wrong pixel instead of reporting each.
    CRect header = grid.GetCellRect(QoGridCellPos{-1, -1}, true);
    for (bool blit : {true, false})
    {
        grid.SetBlitScroll(blit);
        for (const Step& s : steps)
        {
            SCOPED_TRACE(testing::Message() << s.name << (blit ? " blit" : " repaint"));
            grid.SendMessage(s.message, s.wParam, 0);
            wxImage screen = Screen();
            wxImage full = QoPrintClient(grid);
            EXPECT_EQ(Differences(screen, full), 0);
            if (blit)
                Save(screen, std::string("grid-scrolled-") + s.name);
            // The fixed corner never moves.
            for (int y = header.top; y < header.bottom; ++y)
                for (int x = header.left; x < header.right; ++x)
                    ASSERT_EQ(QoImagePixel(screen, x, y), QoImagePixel(start, x, y));
        }
    }
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    grid.GetScrollInfo(SB_VERT, &info);
    EXPECT_EQ(info.nPos, 0);
}
TEST_F(GridPaintTest, ThumbTrackAndBothAxesShowWhatAFullRepaintDraws)
{
    for (bool blit : {true, false})
    {
        SCOPED_TRACE(blit ? "blit" : "repaint");
        grid.SetBlitScroll(blit);
        // The second pass would otherwise begin at row 30, where the first one ended.
        grid.ScrollTo(QoGridCellPos{0, 0}, CPoint(0, 0), true);
        // The thumb dragged by the toolkit's scroll bar: its event arrives as SB_THUMBTRACK.
        wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 17, wxVERTICAL);
        track.SetEventObject(grid.QoGetWxWindow());
        grid.QoGetWxWindow()->GetEventHandler()->ProcessEvent(track);
        EXPECT_EQ(grid.GetFirstVisible().row, 17);
        wxImage screen = Screen();
        EXPECT_EQ(Differences(screen, QoPrintClient(grid)), 0);
        if (blit)
            Save(screen, "grid-scrolled-thumb");
        // Both axes at once repaint the whole window.
        grid.ScrollTo(QoGridCellPos{1, 30}, CPoint(0, 0), true);
        EXPECT_EQ(grid.GetFirstVisible(), (QoGridCellPos{1, 30}));
        screen = Screen();
        EXPECT_EQ(Differences(screen, QoPrintClient(grid)), 0);
        if (blit)
            Save(screen, "grid-scrolled-both");
    }
}

// Counts the cells it draws.
class CountingTextView : public QoGridTextView
{
public:
    void Draw(CDC* dc, QoGridCellPos cell, const CRect& rect) override
    {
        ++draws;
        QoGridTextView::Draw(dc, cell, rect);
    }
    int draws = 0;
};

TEST_F(GridPaintTest, PlacesFarApartWaitingAtOnceArePaintedAloneAndAsAFullRepaintDraws)
{
    CountingTextView counting;
    cells.m_custom = &counting;
    counting.Attach(&cells);
    // Paints everything with the new view first, so no earlier painting is left to be counted.
    grid.Invalidate();
    Screen();
    struct Case
    {
        const char* name;
        std::vector<QoGridCellPos> changed;
        // Upper limit on Draw calls. The box for "three apart" would hold 6 x 17 = 102 cells
        // against a limit of 6; the box for "many", 6 x 19 = 114, is within its 200.
        int mostDraws;
    };
    // The box around the cells of the first case holds 4 x 14 cells; the pieces of the last one are
    // too many to paint each alone, and the box is painted.
    const Case cases[] = {
        {"two apart", {{1, 2}, {4, 15}}, 4},
        {"three apart", {{0, 1}, {3, 9}, {5, 17}}, 6},
        {"one", {{2, 6}}, 1},
        {"many", {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}, {0, 12}, {1, 14}, {2, 16}, {3, 18}}, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (QoGridCellPos cell : c.changed)
        {
            // The text has to change, or a cell that was not painted would look right.
            cells.At(cell.column, cell.row) += u"!";
            CRect rect = grid.GetCellRect(cell, false);
            grid.InvalidateRect(&rect, FALSE);
        }
        counting.draws = 0;
        // Paints at once, so the count covers this one paint and not what Screen does later.
        grid.UpdateWindow();
        EXPECT_GE(counting.draws, int(c.changed.size()));
        EXPECT_LE(counting.draws, c.mostDraws);
        wxImage screen = Screen();
        EXPECT_EQ(Differences(screen, QoPrintClient(grid)), 0);
    }
    // The view is local to the test, while the cells last until after TearDown; the pointer must
    // not outlast it.
    cells.m_custom = nullptr;
}
} // namespace
