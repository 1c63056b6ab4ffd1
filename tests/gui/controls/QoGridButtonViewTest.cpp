// Button and tool-bar cells under real mouse input: a button sinks while held, rises when the
// pointer leaves it, and fires only when released over the button it went down on.

#include <gtest/gtest.h>

#include <vector>

#include "gui/controls/QoGridButtonView.h"
#include "tests/gui/controls/CellViewTestSupport.h"

namespace button_view_test
{
// Drives button cells in a live grid and judges them in two ways: by single pixels of a screen
// shot, and by what overridden callbacks record in vectors. In each fixture one view object serves
// all the cells, so the tests tell cells apart by the positions passed to that view. A cell class
// attaches the view to itself, the fixture builds the grid over it, and the tests move the
// pointer, press and release. Pixel checks follow a fresh shot, since the look changes with
// pointer moves as well as with presses.
constexpr COLORREF kGrey = RGB(127, 127, 127);
// White marks the top and left edges of a raised face and grey its right and bottom edges. A
// sunken face has grey at the top and left instead, which is what the pixel checks below rely on.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Column 0: 68 pixels, three 21-pixel buttons; column 1: 50 pixels, three 15-pixel buttons.
class TestToolBarView : public QoGridToolBarView
{
public:
    // With vertical set the index is a row, otherwise a column. The two widths are no multiples of
    // three, so the leftover pixels get tested too: 68 / 3 gives a step of 22 with 2 left, 50 / 3
    // a step of 16 with 2 left.
    int GetSize(int index, bool vertical) override { return vertical ? 22 : (index == 0 ? 68 : 50); }
    CSize GetButtonLayout(QoGridCellPos cell) override
    {
        (void)cell;
        // Three buttons side by side in one row, so button positions run from {0, 0} to {2, 0}.
        return CSize(3, 1);
    }
    HICON GetButtonIcon(QoGridCellPos cell, QoGridCellPos button) override
    {
        (void)cell;
        // The icon depends on the button's column alone. The same picture therefore appears
        // enabled in row 0 and disabled in row 1, which the greying test compares.
        return icons[size_t(button.column)];
    }
    bool IsButtonEnabled(QoGridCellPos cell, QoGridCellPos button) override
    {
        // The third button of row 1 is disabled in both grid columns; the other buttons stay
        // enabled.
        return !(cell.row == 1 && button.column == 2);
    }
    void OnButtonClicked(QoGridCellPos cell, QoGridCellPos button) override
    {
        // Keeps the clicks in order, so a test can check how many fired as well as which button
        // each one named.
        clicks.push_back(QoGridToolBarButton{cell, button});
    }
    HICON icons[3] = {nullptr, nullptr, nullptr};
    std::vector<QoGridToolBarButton> clicks;
};

// Hands out one view for all cells. The view is attached in the constructor, so it knows its cells
// before a grid asks for it.
class ToolBarCells : public QoGridCell
{
public:
    ToolBarCells() { view.Attach(this); }
    QoGridCellView* GetCellView(QoGridCellPos cell) override
    {
        (void)cell;
        return &view;
    }
    TestToolBarView view;
};

class ToolBarScreenTest : public QoCellViewScreenTest
{
protected:
    // Icons are loaded before the grid exists, so its first paint already has them. A failed load
    // ends the set-up and skips the test body, but googletest still calls TearDown.
    void SetUp() override
    {
        const char* names[3] = {"mimetypes/text-x-generic", "mimetypes/image-x-generic",
                                "mimetypes/audio-x-generic"};
        for (int i = 0; i < 3; ++i)
        {
            cells.view.icons[i] = QoTestIconFromPng(QoAdwaitaIcon(names[i]));
            ASSERT_NE(cells.view.icons[i], nullptr) << names[i];
        }
        CreateGrid(cells, grid, CSize(2, 3), 200, 100);
    }
    void TearDown() override
    {
        // The base's teardown comes first, so the icon handles stay valid while it runs. The null
        // check covers a set-up that stopped before all three icons were loaded.
        QoCellViewScreenTest::TearDown();
        for (HICON icon : cells.view.icons)
            if (icon != nullptr)
                DestroyIcon(icon);
    }
    // A button's rectangle in client coordinates.
    CRect Button(QoGridCellPos cell, int column)
    {
        // The view answers relative to the cell's top left corner, so the cell's place in the grid
        // is added to get a point the mouse helpers and the screen shot can use.
        CRect r = cells.view.GetButtonRect(cell, {column, 0});
        CRect cellRect = grid.GetCellRect(cell, false);
        r.OffsetRect(cellRect.left, cellRect.top);
        return r;
    }
    // Whether the button shows sunken: its top edge is grey rather than white.
    bool LooksSunken(const wxImage& screen, QoGridCellPos cell, int column)
    {
        // Five pixels in from the left lies on the top edge of both button widths, 21 and 15, and
        // clear of the corners.
        CRect r = Button(cell, column);
        return QoImagePixel(screen, r.left + 5, r.top) == kGrey;
    }
    // Stricter than the opposite of LooksSunken: the top edge must be white and the right edge
    // grey, so a button that was not painted at all fails both checks.
    bool LooksRaised(const wxImage& screen, QoGridCellPos cell, int column)
    {
        CRect r = Button(cell, column);
        return QoImagePixel(screen, r.left + 5, r.top) == kWhite &&
               QoImagePixel(screen, r.right - 1, r.top + 5) == kGrey;
    }

    // Declared before the grid, so it is destroyed after it: members go in reverse order, and the
    // grid never outlives the cells and view it draws from.
    ToolBarCells cells;
    QoGrid grid;
};

TEST_F(ToolBarScreenTest, ButtonsDivideTheCellLeavingTheRestBlank)
{
    // 50 pixels over three buttons with one-pixel lines: 16 each, drawn 15 wide, 2 pixels left.
    const CRect expected[3] = {CRect(0, 0, 15, 21), CRect(16, 0, 31, 21), CRect(32, 0, 47, 21)};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(cells.view.GetButtonRect({1, 0}, {k, 0}), expected[k]) << k;
    // In the 68-pixel column the step is 22, so the third button starts at 2 * 22 = 44 and is
    // drawn 21 wide, up to but not including 65.
    EXPECT_EQ(cells.view.GetButtonRect({0, 0}, {2, 0}), CRect(44, 0, 65, 21));
    // Hits: the line between two buttons belongs to neither.
    EXPECT_EQ(cells.view.HitButton({1, 0}, CPoint(14, 3)), (QoGridCellPos{0, 0}));
    // The first button covers x = 0 to 14, so 15 is the line after it.
    EXPECT_EQ(cells.view.HitButton({1, 0}, CPoint(15, 3)), QoGridNoCell);
    // The third button ends at 46 and its line is 47, so 48 is already in the blank rest of the
    // cell.
    EXPECT_EQ(cells.view.HitButton({1, 0}, CPoint(48, 3)), QoGridNoCell);
    // x = 40 lies in the third button (32 to 46), which is disabled in row 1. The plain hit test
    // still finds it, while the one for enabled buttons reports no cell.
    EXPECT_EQ(cells.view.HitEnabledButton({1, 1}, CPoint(40, 3)), QoGridNoCell);
    EXPECT_EQ(cells.view.HitButton({1, 1}, CPoint(40, 3)), (QoGridCellPos{2, 0}));

    wxImage screen = Screen();
    Save(screen, "toolbar-cells");
    CRect cell = grid.GetCellRect({1, 0}, false);
    // Below the icons: black lines at x = 15, 31 and 47 of the cell, the raised face's grey right
    // edge just left of each.
    int y = cell.top + 19;
    for (int x : {15, 31, 47})
    {
        EXPECT_EQ(QoImagePixel(screen, cell.left + x, y), RGB(0, 0, 0)) << x;
        EXPECT_EQ(QoImagePixel(screen, cell.left + x - 1, y), kGrey) << x;
    }
    // Row 20 is the last of the 21-pixel face, its grey bottom edge; the next check takes the
    // white left edge.
    EXPECT_EQ(QoImagePixel(screen, cell.left + 8, cell.top + 20), kGrey);
    EXPECT_EQ(QoImagePixel(screen, cell.left, cell.top + 8), kWhite);
    // The 2 pixels past the last button are no part of any button face.
    for (int x : {48, 49})
        EXPECT_NE(QoImagePixel(screen, cell.left + x, y), GetSysColor(COLOR_BTNFACE)) << x;
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(LooksRaised(screen, {0, row}, k)) << row << " " << k;
}

// Two presses that must not fire: one released outside the cells, one released over a neighbouring
// button.
TEST_F(ToolBarScreenTest, PressMoveOffAndReleaseFiresNothing)
{
    MoveTo(Button({0, 0}, 1).CenterPoint());
    Press();
    wxImage held = Screen();
    Save(held, "toolbar-pressed");
    EXPECT_TRUE(LooksSunken(held, {0, 0}, 1));
    EXPECT_TRUE(LooksRaised(held, {0, 0}, 0));
    // The sunken button is named by cell and button together, because the one view serves all
    // cells.
    EXPECT_EQ(cells.view.GetSunkenButton(), (QoGridToolBarButton{{0, 0}, {1, 0}}));

    // Off the button but still in the cell: it rises.
    MoveTo(Button({0, 0}, 2).CenterPoint());
    wxImage off = Screen();
    EXPECT_TRUE(LooksRaised(off, {0, 0}, 1));
    // Sunken follows the pointer, whereas the pressed button is remembered until the release. That
    // is why both are checked once the mouse is up.
    EXPECT_TRUE(cells.view.GetSunkenButton().IsNone());
    // Out of the cell altogether, then released.
    MoveTo(CPoint(190, 90));
    // The column widths add up to 118 and the row heights to 66, so (190, 90) is beyond the last
    // cell.
    Release();
    EXPECT_TRUE(cells.view.clicks.empty());
    EXPECT_TRUE(cells.view.GetSunkenButton().IsNone());
    EXPECT_TRUE(cells.view.GetPressedButton().IsNone());
    EXPECT_TRUE(LooksRaised(Screen(), {0, 0}, 1));

    // Released over another button of the same cell: still nothing.
    MoveTo(Button({0, 0}, 0).CenterPoint());
    Press();
    MoveTo(Button({0, 0}, 1).CenterPoint());
    Release();
    EXPECT_TRUE(cells.view.clicks.empty());
    EXPECT_TRUE(LooksRaised(Screen(), {0, 0}, 0));
}

TEST_F(ToolBarScreenTest, MovingBackBeforeReleasingSinksAgainAndFires)
{
    MoveTo(Button({0, 2}, 0).CenterPoint());
    Press();
    MoveTo(CPoint(190, 90));
    EXPECT_TRUE(LooksRaised(Screen(), {0, 2}, 0));
    // Comes back to a point 2 right and 1 down of where the press began: being over the same
    // button counts, not being on the same pixel.
    MoveTo(Button({0, 2}, 0).CenterPoint() + CPoint(2, 1));
    EXPECT_TRUE(LooksSunken(Screen(), {0, 2}, 0));
    Release();
    // An ASSERT, because the next line indexes the vector and would read past its end if nothing
    // had fired.
    ASSERT_EQ(cells.view.clicks.size(), 1u);
    EXPECT_EQ(cells.view.clicks[0], (QoGridToolBarButton{{0, 2}, {0, 0}}));
    EXPECT_TRUE(LooksRaised(Screen(), {0, 2}, 0));
    // A plain click fires once more.
    ClickAt(Button({1, 2}, 2).CenterPoint());
    ASSERT_EQ(cells.view.clicks.size(), 2u);
    EXPECT_EQ(cells.view.clicks[1], (QoGridToolBarButton{{1, 2}, {2, 0}}));
}

TEST_F(ToolBarScreenTest, ADisabledButtonIsGreyedAndNeitherSinksNorFires)
{
    wxImage before = Screen();
    // The enabled icons keep their colours; the disabled one has none.
    auto colourful = [](const wxImage& image, CRect r)
    {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
            {
                int red = image.GetRed(x, y);
                int green = image.GetGreen(x, y);
                int blue = image.GetBlue(x, y);
                // A pixel counts as coloured when its strongest and weakest channels differ by
                // more than 24. Pure greys differ by 0, and a faint tint such as (200, 190, 180)
                // with a spread of 20 is still taken as grey.
                if (std::max({red, green, blue}) - std::min({red, green, blue}) > 24)
                    ++count;
            }
        return count;
    };
    EXPECT_GT(colourful(before, Button({0, 0}, 2)), 10);
    EXPECT_EQ(colourful(before, Button({0, 1}, 2)), 0);
    // Having no colour would also be true of an icon that was never drawn, so pixels that differ
    // from the button face are counted as well. The 16 by 16 square starts 2 pixels in, which
    // keeps the face's white and grey edges out of the count.
    int ink = 0;
    CRect icon = Button({0, 1}, 2);
    for (int y = icon.top + 2; y < icon.top + 18; ++y)
        for (int x = icon.left + 2; x < icon.left + 18; ++x)
            ink += QoImagePixel(before, x, y) != GetSysColor(COLOR_BTNFACE) ? 1 : 0;
    EXPECT_GT(ink, 10);

    MoveTo(Button({0, 1}, 2).CenterPoint());
    Press();
    wxImage held = Screen();
    Save(held, "toolbar-disabled-pressed");
    // The pointer is still down here, so the raised look shows the press was refused rather than
    // already undone by a release.
    EXPECT_TRUE(LooksRaised(held, {0, 1}, 2));
    Release();
    EXPECT_TRUE(cells.view.clicks.empty());
}

// A grid that records where editing would start.
class EditRecordingGrid : public QoGrid
{
public:
    bool BeginEdit(QoGridCellPos cell) override
    {
        // Records the request and returns false without calling the base, so the test sees that
        // editing was asked for while no editor opens.
        edits.push_back(cell);
        return false;
    }
    std::vector<QoGridCellPos> edits;
};

// Column 0 read-only buttons, column 1 buttons on editable cells, column 2 cells whose button
// area misses every point.
class TestButtonView : public QoGridButtonView
{
public:
    int GetSize(int index, bool vertical) override
    {
        // The width is fixed at 80 but the height is left to the base, because the first test
        // compares that height with the text view's.
        return vertical ? QoGridButtonView::GetSize(index, vertical) : 80;
    }
    bool IsEditable(QoGridCellPos cell) override { return cell.column == 1; }
    bool HitsButton(QoGridCellPos cell, CPoint point) override
    {
        // Column 2 refuses any point; the other columns keep the base's own hit test.
        return cell.column != 2 && QoGridButtonView::HitsButton(cell, point);
    }
    void OnActivate(QoGridCellPos cell) override { activated.push_back(cell); }
    std::vector<QoGridCellPos> activated;
};

class ButtonCells : public QoGridCell
{
public:
    ButtonCells() { view.Attach(this); }
    const void* GetData(QoGridCellPos cell, size_t& size) override
    {
        (void)cell;
        // The size is in bytes and includes the closing null: three 2-byte characters, 6 bytes.
        // The literal has static storage, so the returned pointer stays valid after the call.
        size = sizeof(u"Go");
        return u"Go";
    }
    QoGridCellView* GetCellView(QoGridCellPos cell) override
    {
        (void)cell;
        return &view;
    }
    TestButtonView view;
};

class ButtonScreenTest : public QoCellViewScreenTest
{
protected:
    void SetUp() override { CreateGrid(cells, grid, CSize(3, 3), 260, 100); }
    CPoint Centre(QoGridCellPos cell) { return grid.GetCellRect(cell, false).CenterPoint(); }
    // The bounding box of the text's black ink inside the cell.
    CRect TextInk(const wxImage& screen, QoGridCellPos cell)
    {
        CRect r = grid.GetCellRect(cell, false);
        // The box starts inside out, so the first ink pixel sets all four sides: ink at (12, 7)
        // gives (12, 7, 13, 8), right and bottom being exclusive. Without any ink it stays inside
        // out. The loops leave out the cell's outermost pixels, where the button's edges are
        // drawn.
        CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 1; x < r.right - 1; ++x)
                if (QoIsTextInk(QoImagePixel(screen, x, y), RGB(0, 0, 0)))
                    box = CRect(std::min(int(box.left), x), std::min(int(box.top), y),
                                std::max(int(box.right), x + 1), std::max(int(box.bottom), y + 1));
        return box;
    }
    ButtonCells cells;
    EditRecordingGrid grid;
};

TEST_F(ButtonScreenTest, AHeldButtonSinksWithItsTextAndFiresOnRelease)
{
    // Rows are two pixels higher than the text view's.
    QoGridTextView text;
    // Attached to the same cells, so the two heights are compared over the same data.
    text.Attach(&cells);
    EXPECT_EQ(cells.view.GetSize(0, true), text.GetSize(0, true) + 2);

    wxImage up = Screen();
    CRect r = grid.GetCellRect({0, 1}, false);
    EXPECT_EQ(QoImagePixel(up, r.left, r.top + 5), kWhite);
    EXPECT_EQ(QoImagePixel(up, r.right - 1, r.top + 5), kGrey);
    CRect inkUp = TextInk(up, {0, 1});

    MoveTo(Centre({0, 1}));
    Press();
    wxImage down = Screen();
    Save(down, "button-pressed");
    EXPECT_EQ(QoImagePixel(down, r.left, r.top + 5), kGrey);
    // The right edge of a held button takes the face colour, not white, so sunken is not simply
    // raised with its colours swapped.
    EXPECT_EQ(QoImagePixel(down, r.right - 1, r.top + 5), GetSysColor(COLOR_BTNFACE));
    CRect inkDown = TextInk(down, {0, 1});
    // The whole ink box moves one pixel right and down with its size unchanged. The margins below
    // show where that comes from: 3 on the left for the held cell, 2 for one that is not held.
    EXPECT_EQ(inkDown, CRect(inkUp.left + 1, inkUp.top + 1, inkUp.right + 1, inkUp.bottom + 1));
    EXPECT_EQ(cells.view.GetMargins({0, 1}).left, 3);
    EXPECT_EQ(cells.view.GetMargins({0, 0}).left, 2);

    Release();
    ASSERT_EQ(cells.view.activated.size(), 1u);
    EXPECT_EQ(cells.view.activated[0], (QoGridCellPos{0, 1}));
    EXPECT_EQ(QoImagePixel(Screen(), r.left, r.top + 5), kWhite);
}

TEST_F(ButtonScreenTest, LeavingTheHeldButtonRaisesItAndReleasingOffFiresNothing)
{
    CRect r = grid.GetCellRect({0, 2}, false);
    MoveTo(Centre({0, 2}));
    Press();
    // Column 2 is another cell whose button area takes no point, so being over it cannot sink or
    // fire anything there.
    MoveTo(Centre({2, 0}));
    EXPECT_EQ(QoImagePixel(Screen(), r.left, r.top + 5), kWhite);
    MoveTo(Centre({0, 2}));
    EXPECT_EQ(QoImagePixel(Screen(), r.left, r.top + 5), kGrey);
    MoveTo(Centre({2, 0}));
    Release();
    EXPECT_TRUE(cells.view.activated.empty());
    // Releasing off the button must also clear the remembered press, or a later move over the cell
    // could sink it with no button held.
    EXPECT_EQ(cells.view.GetPressedCell(), QoGridNoCell);
    EXPECT_EQ(QoImagePixel(Screen(), r.left, r.top + 5), kWhite);
}

TEST_F(ButtonScreenTest, AnEditableCellNeitherSinksNorDropsItsClick)
{
    CRect r = grid.GetCellRect({1, 1}, false);
    MoveTo(Centre({1, 1}));
    Press();
    // Looked at while the mouse is still down, since after the release a button would be white
    // anyway.
    EXPECT_EQ(QoImagePixel(Screen(), r.left, r.top + 5), kWhite);
    Release();
    // The click went on to the text view's editing.
    ASSERT_EQ(grid.edits.size(), 1u);
    EXPECT_EQ(grid.edits[0], (QoGridCellPos{1, 1}));
    EXPECT_TRUE(cells.view.activated.empty());
}

TEST_F(ButtonScreenTest, AClickOffTheButtonIsDropped)
{
    ClickAt(Centre({2, 1}));
    EXPECT_TRUE(cells.view.activated.empty());
    // A click on an ordinary button afterwards does fire, so the silence before came from the
    // missed button area and the dropped click left nothing behind that blocks the next one.
    ClickAt(Centre({0, 0}));
    EXPECT_EQ(cells.view.activated.size(), 1u);
}
} // namespace button_view_test
