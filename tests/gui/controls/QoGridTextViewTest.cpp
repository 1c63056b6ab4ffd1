/*
 * Checks what a text view answers about its cells: the cursor, the tip for cut-off text,
 * alignment, content area, row height and drawing. A small view subclass exposes its answers as
 * plain fields, and the fixture puts it on a grid of 3 columns and 10 rows without fixed cells.
 * Tests change a field or a feature switch and ask the view again, so settings build up within one
 * test. Most expected rectangles are worked out from the grid's own geometry instead of fixed
 * pixel numbers.
 */
#include <map>

#include <gtest/gtest.h>

#include "tests/gui/controls/GridTestSupport.h"

namespace
{
// A text view whose editability, edit action and feature switches a test sets.
class SwitchedTextView : public QoGridTextView
{
public:
    bool IsEditable(QoGridCellPos) override { return editable; }
    int GetEditAction(QoGridCellPos) override { return editAction; }
    int GetLineMode(QoGridCellPos cell) override
    {
        // A negative lineMode leaves the answer to the base view.
        return lineMode >= 0 ? lineMode : QoGridTextView::GetLineMode(cell);
    }
    std::pair<bool, bool> GetFeatureSwitch(int code) override
    {
        // Codes that a test has not set count as off in both flags. The two flags act separately:
        // for code 6 the first one changes the horizontal alignment and the second leaves it
        // alone.
        auto found = switches.find(code);
        return found != switches.end() ? found->second : std::pair<bool, bool>{false, false};
    }
    bool editable = true;
    int editAction = 3;
    int lineMode = -1;
    std::map<int, std::pair<bool, bool>> switches;
};

class TextViewTest : public testing::Test
{
protected:
    TextViewTest() : cells(3, 10) {}
    void SetUp() override
    {
        // The frame stands at (20, 20), away from the screen's corner, so mixing up screen and
        // client coordinates shows in the results.
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"grid", WS_POPUP | WS_VISIBLE, CRect(20, 20, 420, 320), nullptr, 0));
        view.Attach(&cells);
        cells.m_custom = &view;
        cells.Attach(&grid);
        ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 300, 200), false, false, 1, false));
        grid.SetSize(CSize(3, 10));
        cells.At(0, 0) = u"short";
        cells.At(1, 0) = u"a text that is much wider than its narrow cell of one hundred pixels";
        cells.At(2, 0) = u"x";
    }
    void TearDown() override
    {
        grid.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    // GetTipRect takes and returns screen coordinates, while the grid gives cell rectangles in its
    // client area.
    CRect ScreenCell(QoGridCellPos cell)
    {
        CRect rect = grid.GetCellRect(cell, false);
        grid.ClientToScreen(&rect);
        return rect;
    }

    CWnd frame;
    QoGrid grid;
    QoTestTextCells cells;
    SwitchedTextView view;
};

TEST_F(TextViewTest, BeamCursorOverTheContentOfAnEditableCell)
{
    QoGridCellPos cell{0, 0};
    CRect content = view.GetContentRect(cell);
    CRect rect = grid.GetCellRect(cell, false);
    // GetCursor expects a point relative to the cell's own corner, so the cell's position is
    // subtracted; 2 right and 1 down is just inside the content.
    CPoint inside(content.left - rect.left + 2, content.top - rect.top + 1);
    HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    EXPECT_EQ(view.GetCursor(cell, inside, 0), beam);
    struct Case
    {
        const char* what;
        UINT flags;
    };
    // The beam promises that a plain click starts an edit, so any of these buttons or keys being
    // held takes it away.
    for (const Case& c :
         {Case{"left button", MK_LBUTTON}, Case{"right button", MK_RBUTTON},
          Case{"middle button", MK_MBUTTON}, Case{"shift", MK_SHIFT}, Case{"ctrl", MK_CONTROL}})
        EXPECT_EQ(view.GetCursor(cell, inside, c.flags), nullptr) << c.what;
    EXPECT_EQ(view.GetCursor(cell, CPoint(0, 0), 0), nullptr) << "on the margin, outside the content";
    view.editAction = 4;
    EXPECT_EQ(view.GetCursor(cell, inside, 0), nullptr) << "editing begins with a double click";
    view.editAction = 3;
    view.editable = false;
    EXPECT_EQ(view.GetCursor(cell, inside, 0), nullptr);
    view.editable = true;
    view.switches[9] = {true, false};
    EXPECT_EQ(view.GetCursor(cell, inside, 0), nullptr) << "switched off";
}

TEST_F(TextViewTest, TipRectangleOfASingleLineCell)
{
    QoGridCellPos fits{0, 0};
    EXPECT_TRUE(view.GetTipRect(fits, ScreenCell(fits)).IsRectEmpty()) << "a text that fits has no tip";
    // True although the text fits, so this answer is not a measure of overflow; at the end of the
    // test switch 10 turns it off for a cell whose text is cut.
    EXPECT_TRUE(view.IsClipped(fits));

    QoGridCellPos cut{1, 0};
    CRect cell = ScreenCell(cut);
    CRect tip = view.GetTipRect(cut, cell);
    ASSERT_FALSE(tip.IsRectEmpty());
    // Measures the text independently of the view, in the cell's font. The old font is selected
    // back before the context goes away.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(view.GetFont(cut));
    const std::u16string& text = cells.At(1, 0);
    CSize extent = dc.GetTextExtent(text.c_str(), int(text.size()));
    dc.SelectObject(old);
    EXPECT_EQ(tip.left, cell.left);
    EXPECT_EQ(tip.Width(), extent.cx + 2) << "the text and the left and right margins";
    CRect content = view.GetContentRect(cut);
    CRect inGrid = grid.GetCellRect(cut, false);
    // The content's offset within its cell, taken in client coordinates, is carried over to the
    // screen cell, less a margin of one pixel. Content 3 pixels below the cell's top gives a tip 2
    // pixels below it.
    EXPECT_EQ(tip.top, cell.top + content.top - inGrid.top - 1);
    EXPECT_EQ(tip.bottom, cell.top + content.bottom - inGrid.top + 1);

    // Near the right edge of the work area the tip moves left to stay on it.
    CRect area = QoGetMonitorWorkArea(cell.CenterPoint());
    // The cell is just 40 pixels wide and ends at the work area's edge, so a tip as wide as the
    // text would run past it. It is shifted left with its width unchanged.
    CRect atEdge(area.right - 40, cell.top, area.right, cell.bottom);
    CRect moved = view.GetTipRect(cut, atEdge);
    EXPECT_EQ(moved.right, area.right);
    EXPECT_EQ(moved.Width(), tip.Width());
    // A cell lower than the work area's bottom edge gets a tip moved up onto it.
    CRect low(cell.left, area.bottom - 5, cell.right, area.bottom + cell.Height() - 5);
    EXPECT_EQ(view.GetTipRect(cut, low).bottom, area.bottom);

    view.switches[17] = {true, false};
    EXPECT_TRUE(view.GetTipRect(cut, cell).IsRectEmpty()) << "switched off";
    view.switches[10] = {true, false};
    EXPECT_FALSE(view.IsClipped(cut));
}

TEST_F(TextViewTest, TipRectangleOfAWrappedCell)
{
    view.lineMode = 1;
    // Row heights follow the text in the first column, so the long text has to stand there for row
    // 1 to grow.
    cells.At(0, 1) = cells.At(1, 0);
    grid.RecalcLayout(false);
    QoGridCellPos grown{0, 1};
    EXPECT_TRUE(view.GetTipRect(grown, ScreenCell(grown)).IsRectEmpty())
        << "the row grew to the wrapped text of its first cell";
    // The same text in a row that follows a shorter first cell is cut.
    QoGridCellPos cut{1, 0};
    CRect cell = ScreenCell(cut);
    EXPECT_FALSE(view.GetTipRect(cut, cell).IsRectEmpty());
    // Only 10 pixels high, which is too low for the wrapped text; the tip starts at the cell's
    // corner and extends beyond it.
    CRect flat(cell.left, cell.top, cell.right, cell.top + 10);
    CRect tip = view.GetTipRect(cut, flat);
    ASSERT_FALSE(tip.IsRectEmpty());
    EXPECT_EQ(tip.left, flat.left);
    EXPECT_EQ(tip.top, flat.top);
    // One pixel of margin on each side: the text is wrapped at the tip's width less 2, and 2 is
    // added to the height that gives.
    EXPECT_EQ(tip.bottom - tip.top, 2 + view.GetTextHeight(cut, tip.Width() - 2));
}

TEST_F(TextViewTest, FeatureSwitchesGiveTheBaseBehaviour)
{
    QoGridCellPos cell{0, 0};
    EXPECT_EQ(view.GetAlignment(cell), (std::pair<int, int>{-1, 0}));
    view.switches[6] = {true, false};
    EXPECT_EQ(view.GetAlignment(cell), (std::pair<int, int>{0, 0})) << "horizontal from the base: centred";
    view.switches[6] = {false, true};
    EXPECT_EQ(view.GetAlignment(cell), (std::pair<int, int>{-1, 0}));

    CRect shrunk = view.GetContentRect(cell);
    view.switches[12] = {true, false};
    CRect whole = view.GetContentRect(cell);
    // The qualified call skips the override, giving the base class's own rectangle to compare
    // with.
    EXPECT_EQ(whole, view.QoGridCellView::GetContentRect(cell));
    EXPECT_GE(whole.Height(), shrunk.Height());

    view.lineMode = 1;
    int textHeight = view.GetSize(1, true);
    // Here the second flag is the one that counts, and the row height falls back to the base's
    // instead of following the text.
    view.switches[16] = {false, true};
    EXPECT_EQ(view.GetSize(1, true), view.QoGridCellView::GetSize(1, true));
    EXPECT_NE(view.GetSize(1, true), textHeight);

    // Drawing switched off leaves only the background.
    view.switches[3] = {true, false};
    wxImage image = QoPrintClient(grid);
    CRect rect = grid.GetCellRect(cell, false);
    // Compares each pixel of the cell with its top left one, so a single leftover pixel of text
    // fails the test.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            ASSERT_EQ(QoImagePixel(image, x, y), QoImagePixel(image, rect.left, rect.top)) << x << "," << y;
}
} // namespace
