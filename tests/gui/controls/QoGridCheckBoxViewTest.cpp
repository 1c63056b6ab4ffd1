// The image and check-box cell views: the box's pixels in each state, its place in the cell,
// toggling by real clicks and the space bar; bitmaps and icons placed by alignment.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "gui/controls/QoGridImageView.h"
#include "tests/gui/controls/CellViewTestSupport.h"

namespace checkbox_view_test
{
// Checks drawing by comparing pixels with expected pictures, and behaviour by reading the cell
// bytes after clicks and keys. The check-box tests run a grid over one byte per cell, with a view
// whose answers are plain fields that a test sets before it repaints or clicks. Placement is
// tested without a window, by calling the view with a rectangle. The image view draws straight
// onto a memory surface, which is then searched for the picture's colours.
constexpr COLORREF kFrame = RGB(127, 127, 127);
// The light grey of the dots that fill a box in the third state.
constexpr COLORREF kLight = RGB(192, 192, 192);

// A check-box view whose overrides read public fields, so a test can change one behaviour at a
// time and leave the rest to the base.
class TestCheckView : public QoGridCheckBoxView
{
public:
    int GetSize(int index, bool vertical) override
    {
        (void)index;
        // Cells of 40 by 24 leave room around the 11-pixel box, so clicks beside the box but
        // inside the cell are possible.
        return vertical ? 24 : 40;
    }
    bool IsEditable(QoGridCellPos cell) override
    {
        (void)cell;
        return editable;
    }
    bool HitBoxOnly(QoGridCellPos cell) override
    {
        (void)cell;
        return boxOnly;
    }
    bool UsesRadioLook(QoGridCellPos cell) override { return cell.row == radioRow; }
    COLORREF GetCheckColor(QoGridCellPos cell) override
    {
        return cell.row == colourRow ? RGB(200, 0, 0) : QoGridCheckBoxView::GetCheckColor(cell);
    }
    std::pair<bool, bool> GetFeatureSwitch(int code) override
    {
        // Answers {true, true} for the one chosen code and passes the others to the base, so a
        // test switches a single feature.
        return code == switched ? std::pair<bool, bool>{true, true}
                                : QoGridCheckBoxView::GetFeatureSwitch(code);
    }
    bool editable = true;
    bool boxOnly = false;
    // With -1 no feature is switched on by the test view and the built-in behaviour stays.
    int switched = -1;
    // Both row fields start at -100, which matches no row, so the special look and colour are off
    // until a test names a row.
    int radioRow = -100;
    int colourRow = -100;
};

// A byte per cell; the check-box view's data.
class CheckCells : public QoGridCell
{
public:
    // The vector is sized once for the whole grid and never grows, so the pointers GetData gives
    // out into it stay valid.
    CheckCells(int columns, int rows) : m_columns(columns), values(size_t(columns * rows), 0)
    {
        view.Attach(this);
    }
    // Row by row: with 4 columns, cell {1, 3} is at 3 * 4 + 1 = 13. The index is not checked, so
    // the position must lie inside the grid.
    BYTE& At(QoGridCellPos cell) { return values[size_t(cell.row * m_columns + cell.column)]; }
    const void* GetData(QoGridCellPos cell, size_t& size) override
    {
        size = 1;
        return &At(cell);
    }
    void SetData(QoGridCellPos cell, const void* data, size_t size) override
    {
        // Empty data leaves the byte alone, but the call is still counted, so a zero count means
        // nobody tried to store anything.
        if (size >= 1)
            At(cell) = *static_cast<const BYTE*>(data);
        ++sets;
    }
    QoGridCellView* GetCellView(QoGridCellPos cell) override
    {
        (void)cell;
        return &view;
    }

    int m_columns;
    std::vector<BYTE> values;
    int sets = 0;
    TestCheckView view;
};

// The box's pixels as characters, row by row, by the legend (first match wins; '?' for others).
std::vector<std::string> BoxPicture(const wxImage& image, CRect box,
                                    const std::vector<std::pair<COLORREF, char>>& legend)
{
    std::vector<std::string> rows;
    for (int y = box.top; y < box.bottom; ++y)
    {
        std::string row;
        for (int x = box.left; x < box.right; ++x)
        {
            // Stays '?' when no colour of the legend matches, so an unexpected colour shows up in
            // the compared text instead of passing for background.
            char c = '?';
            // The search stops at the first match, so if two entries have the same colour, the
            // earlier one decides the character.
            for (auto [colour, mark] : legend)
                if (QoImagePixel(image, x, y) == colour)
                {
                    c = mark;
                    break;
                }
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

class CheckBoxScreenTest : public QoCellViewScreenTest
{
protected:
    CheckBoxScreenTest() : cells(4, 4) {}
    void SetUp() override { CreateGrid(cells, grid, CSize(4, 4), 200, 120); }
    // The box of a cell in client coordinates, as the view draws it.
    CRect Box(QoGridCellPos cell) { return cells.view.GetBoxRect(cell, cells.view.GetContentRect(cell)); }
    CPoint Centre(QoGridCellPos cell) { return Box(cell).CenterPoint(); }

    // Declared before the grid so that it is destroyed after it; the grid reads its data and view
    // from here.
    CheckCells cells;
    QoGrid grid;
};

// The check mark: three strokes down-right then up-right, framed in grey.
const std::vector<std::string> kChecked = {
    "FFFFFFFFFFF", //
    "F.........F", //
    "F.......M.F", //
    "F......MM.F", //
    "F.M...MMM.F", //
    "F.MM.MMM..F", //
    "F.MMMMM...F", //
    "F..MMM....F", //
    "F...M.....F", //
    "F.........F", //
    "FFFFFFFFFFF",
};

TEST_F(CheckBoxScreenTest, MarksFramesAndTheGreyStateAtTheirPixels)
{
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    cells.At({0, 0}) = 0;
    cells.At({1, 0}) = 1;
    cells.At({2, 0}) = 2;
    // Neither 0, 1 nor 2: the byte 7 must look just like 2, so values above 1 share the third
    // state's look.
    cells.At({3, 0}) = 7;
    cells.At({0, 2}) = 1;
    cells.view.colourRow = 2;
    // Row 3 is selected (the focus is in the grid): the mark turns white on the highlight.
    cells.At({1, 3}) = 1;
    cells.At({2, 3}) = 2;
    grid.SelectRow(3, false);
    // The bytes were written through At, which tells the grid nothing, so it has to be asked for a
    // repaint before the shot.
    grid.Invalidate();
    wxImage screen = Screen();
    Save(screen, "checkbox-states");

    std::vector<std::pair<COLORREF, char>> legend = {
        {kFrame, 'F'}, {RGB(0, 0, 0), 'M'}, {kLight, 'g'}, {window, '.'}};
    EXPECT_EQ(BoxPicture(screen, Box({1, 0}), legend), kChecked);

    // The unchecked picture is the checked one with the mark wiped to background, so frame and
    // size are compared as well.
    std::vector<std::string> empty = kChecked;
    for (auto& row : empty)
        for (char& c : row)
            if (c == 'M')
                c = '.';
    EXPECT_EQ(BoxPicture(screen, Box({0, 0}), legend), empty);

    // The third state: light grey dots on the background between the grey strokes, the same dots
    // in every box whatever its position.
    for (QoGridCellPos cell : {QoGridCellPos{2, 0}, QoGridCellPos{3, 0}})
    {
        std::vector<std::string> grey = BoxPicture(screen, Box(cell), legend);
        for (int y = 1; y < 10; ++y)
            for (int x = 1; x < 10; ++x)
            {
                // Under the mark the third state has the frame's grey. Elsewhere the dots
                // alternate by x + y: (1, 1) sums to 2 and is background, (2, 1) sums to 3 and is
                // a dot. Counting from the box's corner makes the same pattern expected in both
                // cells.
                char expected = kChecked[size_t(y)][size_t(x)] == 'M' ? 'F' : ((x + y) % 2 != 0 ? 'g' : '.');
                EXPECT_EQ(grey[size_t(y)][size_t(x)], expected)
                    << "cell " << cell.column << " at " << x << "," << y;
            }
        // The first and last rows are frame alone; the loops above cover just the inner 9 by 9
        // pixels.
        EXPECT_EQ(grey[0], kChecked[0]);
        EXPECT_EQ(grey[10], kChecked[10]);
    }

    // A check colour of the view's own replaces the black pen.
    std::vector<std::pair<COLORREF, char>> red = {{kFrame, 'F'}, {RGB(200, 0, 0), 'M'}, {window, '.'}};
    EXPECT_EQ(BoxPicture(screen, Box({0, 2}), red), kChecked);

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // The background entry is now the highlight colour, as the row is drawn selected.
    std::vector<std::pair<COLORREF, char>> selected = {
        {kFrame, 'F'}, {RGB(255, 255, 255), 'M'}, {highlight, '.'}};
    EXPECT_EQ(BoxPicture(screen, Box({1, 3}), selected), kChecked);
    // A selected third state shows the white mark without the dots.
    EXPECT_EQ(BoxPicture(screen, Box({2, 3}), selected), kChecked);
}

TEST_F(CheckBoxScreenTest, RadioLookDrawsADiscWithADotWhenChecked)
{
    // Only row 1 gets the radio look; its first three cells hold unchecked, checked and the third
    // state.
    cells.view.radioRow = 1;
    cells.At({0, 1}) = 0;
    cells.At({1, 1}) = 1;
    cells.At({2, 1}) = 2;
    grid.Invalidate();
    wxImage screen = Screen();
    Save(screen, "checkbox-radio");
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    for (int column = 0; column < 3; ++column)
    {
        CRect box = Box({column, 1});
        CPoint centre = box.CenterPoint();
        // No square frame: the corners stay the cell's background.
        EXPECT_EQ(QoImagePixel(screen, box.left, box.top), window);
        EXPECT_EQ(QoImagePixel(screen, box.right - 1, box.bottom - 1), window);
        // A round outline crosses the middle of each side.
        EXPECT_NE(QoImagePixel(screen, box.left, centre.y), window);
        EXPECT_NE(QoImagePixel(screen, centre.x, box.top), window);
        // Compares two truth values: the centre is black exactly when the column is not 0. So the
        // third state in column 2 shows the dot as well.
        EXPECT_EQ(QoImagePixel(screen, centre.x, centre.y) == RGB(0, 0, 0), column != 0) << column;
    }
}

TEST_F(CheckBoxScreenTest, ClicksToggleTheBoxAndTheThirdStateGoesToUnchecked)
{
    cells.At({1, 1}) = 1;
    cells.At({2, 1}) = 2;
    ClickAt(Centre({0, 1}));
    EXPECT_EQ(cells.At({0, 1}), 1);
    ClickAt(Centre({1, 1}));
    EXPECT_EQ(cells.At({1, 1}), 0);
    // From 2 the click goes to 0, not to 3 or 1: a click can leave the third state but does not
    // bring it back.
    ClickAt(Centre({2, 1}));
    EXPECT_EQ(cells.At({2, 1}), 0);
    // Anywhere in the cell will do unless the view asks for the box.
    CRect cellRect = grid.GetCellRect({3, 1}, false);
    // Two pixels in from the cell's corner is well outside the centred box, so this click counts
    // through the cell and not the box.
    ClickAt(CPoint(cellRect.left + 2, cellRect.top + 2));
    EXPECT_EQ(cells.At({3, 1}), 1);
    // The repaint shows the new state; the click selected the row, so the mark is white.
    wxImage screen = Screen();
    Save(screen, "checkbox-clicked");
    std::vector<std::pair<COLORREF, char>> legend = {{kFrame, 'F'}, {RGB(255, 255, 255), 'M'}};
    std::vector<std::string> picture = BoxPicture(screen, Box({0, 1}), legend);
    // Row 6 of the checked picture, \"F.MMMMM...F\", with '?' for the background because this
    // legend leaves the highlight out.
    EXPECT_EQ(picture[6], "F?MMMMM???F");
}

// With the box alone counting, clicks 3 pixels left and 2 pixels right of it must be ignored,
// while its corner pixels still work.
TEST_F(CheckBoxScreenTest, AClickBesideTheBoxDoesNothingWhenOnlyTheBoxCounts)
{
    cells.view.boxOnly = true;
    CRect box = Box({1, 2});
    ClickAt(CPoint(box.left - 3, box.top + 5));
    ClickAt(CPoint(box.right + 2, box.top + 5));
    EXPECT_EQ(cells.At({1, 2}), 0);
    // Stronger than the value check before it: no store was attempted, not even one that wrote the
    // same 0 again.
    EXPECT_EQ(cells.sets, 0);
    // The box's own edges count.
    ClickAt(CPoint(box.left, box.top));
    EXPECT_EQ(cells.At({1, 2}), 1);
    // The right and bottom of a rectangle are exclusive, so one less is the last pixel of the box.
    // This second hit turns the 1 back to 0.
    ClickAt(CPoint(box.right - 1, box.bottom - 1));
    EXPECT_EQ(cells.At({1, 2}), 0);
}

TEST_F(CheckBoxScreenTest, AReadOnlyCellIgnoresClicksButNotTheSpaceBar)
{
    // Being read-only is asked for by the click but not by the key, so the space bar below still
    // toggles the cell both ways.
    cells.view.editable = false;
    ClickAt(Centre({2, 2}));
    EXPECT_EQ(cells.At({2, 2}), 0);
    // The click made the row current; the key goes to the current cell.
    QoGridCellPos current = grid.GetCurrentCell();
    EXPECT_EQ(current.row, 2);
    Key(WXK_SPACE);
    EXPECT_EQ(cells.At(current), 1);
    Key(WXK_SPACE);
    EXPECT_EQ(cells.At(current), 0);
}

TEST_F(CheckBoxScreenTest, OnlyAFreshSpaceKeyDownToggles)
{
    // Selecting a row gives the grid a current cell, which is where the key messages go.
    grid.SelectRow(1, false);
    QoGridCellPos current = grid.GetCurrentCell();
    struct Case
    {
        UINT message;
        WPARAM key;
        LPARAM flags;
        BYTE expected;
    };
    // The rows run in order on one cell, so each expected value is the state left behind: the
    // first press sets 1, the next three messages must keep it, and the last press returns it to
    // 0. Bit 30 of the flags says the key was already down, and bits 30 and 31 together mark a
    // release.
    const Case cases[] = {
        {WM_KEYDOWN, VK_SPACE, 1, 1},
        {WM_KEYDOWN, VK_SPACE, 1 | (LPARAM(1) << 30), 1}, // auto-repeat
        {WM_KEYUP, VK_SPACE, 1 | (LPARAM(3) << 30), 1},
        {WM_KEYDOWN, VK_RETURN, 1, 1},
        {WM_KEYDOWN, VK_SPACE, 1, 0},
    };
    for (const Case& c : cases)
    {
        // SendMessage returns after the message was handled, so the byte can be read at once
        // without waiting for events.
        grid.SendMessage(c.message, c.key, c.flags);
        EXPECT_EQ(cells.At(current), c.expected) << c.message << " " << c.key << " " << c.flags;
    }
}

// Each built-in behaviour gives way to the base's when a derived view switches its feature on.
TEST_F(CheckBoxScreenTest, FeatureSwitchesTurnTheBoxBehavioursOff)
{
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    cells.At({1, 1}) = 1;
    // With this code switched, drawing is left to the base: all 11 pixels of each box row are
    // plain window colour even though the cell is checked.
    cells.view.switched = 3;
    grid.Invalidate();
    wxImage screen = Screen();
    CRect box = Box({1, 1});
    for (int y = box.top; y < box.bottom; ++y)
        EXPECT_EQ(QoImageRow(screen, y, box.left, box.right, window), std::string(11, '#')) << y;

    // With this code switched the click no longer toggles, yet it still makes row 2 current, which
    // shows that it did reach the grid.
    cells.view.switched = 26;
    ClickAt(Centre({2, 2}));
    EXPECT_EQ(cells.At({2, 2}), 0);
    EXPECT_EQ(grid.GetCurrentCell().row, 2);
    // Here the space bar is what stops toggling. Going back to -1 afterwards makes the same key
    // work on the same cell, so the switch was the cause.
    cells.view.switched = 25;
    Key(WXK_SPACE);
    EXPECT_EQ(cells.At(grid.GetCurrentCell()), 0);
    cells.view.switched = -1;
    Key(WXK_SPACE);
    EXPECT_EQ(cells.At(grid.GetCurrentCell()), 1);
}

// A view chained to a next check-box view: the next one answers, asking back through the outer.
class BigBoxView : public QoGridCheckBoxView
{
public:
    // Differs from the usual 11, so the results below show whose size was used.
    int GetBoxSize() override { return 15; }
};

TEST(CheckBoxPlacement, AChainedViewAnswersThroughItsNextView)
{
    // Declared before the outer view, which is given its address, so it is destroyed after it.
    BigBoxView next;
    QoGridCheckBoxView outer;
    outer.SetNextCheckBoxView(&next);
    // With the next view's size of 15 the left is (41 - 15) / 2 = 13 and the top (21 - 15) / 2 =
    // 3. The outer view's own 11 would have given 15 and 5.
    EXPECT_EQ(outer.GetBoxRect({0, 0}, CRect(0, 0, 41, 21)), CRect(13, 3, 28, 18));
    EXPECT_EQ(outer.GetBoxSize(), 15);
}

// Placement of the box in a rectangle by alignment.
class AlignedCheckView : public QoGridCheckBoxView
{
public:
    std::pair<int, int> GetAlignment(QoGridCellPos cell) override
    {
        (void)cell;
        return alignment;
    }
    // Horizontal first, then vertical: -1 is left or top, 0 the middle, 1 right or bottom.
    std::pair<int, int> alignment{0, 0};
};

TEST(CheckBoxPlacement, BoxPositionFollowsTheAlignment)
{
    struct Case
    {
        std::pair<int, int> alignment;
        CRect rect;
        CPoint expected;
    };
    // In the 40 by 24 rectangle the middle is 10 + (40 - 11) / 2 = 24 and 20 + (24 - 11) / 2 = 26,
    // and the far corner 50 - 11 = 39 and 44 - 11 = 33. Alignments outside -1 to 1 give a plain 0,
    // not an offset from the rectangle. In the 7-pixel one (7 - 11) / 2 = -2, so the box starts at
    // 8 and 18.
    const Case cases[] = {
        {{-1, -1}, CRect(10, 20, 50, 44), CPoint(10, 20)},
        {{0, 0}, CRect(10, 20, 50, 44), CPoint(24, 26)},
        {{1, 1}, CRect(10, 20, 50, 44), CPoint(39, 33)},
        {{-1, 1}, CRect(10, 20, 50, 44), CPoint(10, 33)},
        {{5, -7}, CRect(10, 20, 50, 44), CPoint(0, 0)},
        // Narrower than the box: it overhangs both sides by the same two pixels.
        {{0, 0}, CRect(10, 20, 17, 27), CPoint(8, 18)},
    };
    AlignedCheckView view;
    for (const Case& c : cases)
    {
        view.alignment = c.alignment;
        EXPECT_EQ(view.GetBoxPos({0, 0}, c.rect), c.expected)
            << c.alignment.first << "," << c.alignment.second;
        EXPECT_EQ(view.GetBoxRect({0, 0}, c.rect), CRect(c.expected, CSize(11, 11)));
    }
    // A view without overrides centres its box and refuses to start an edit: the cell changes by
    // toggling, not through an editor.
    QoGridCheckBoxView plain;
    EXPECT_EQ(plain.GetAlignment({0, 0}), (std::pair<int, int>{0, 0}));
    EXPECT_FALSE(plain.CanBeginEdit({0, 0}));
}

// The image view over a memory surface.
class TestImageView : public QoGridImageView
{
public:
    HBITMAP GetBitmap(QoGridCellPos cell) override
    {
        (void)cell;
        return bitmap;
    }
    HICON GetIcon(QoGridCellPos cell) override
    {
        (void)cell;
        return icon;
    }
    COLORREF GetTransparentColor(QoGridCellPos cell) override
    {
        (void)cell;
        return transparent;
    }
    std::pair<int, int> GetAlignment(QoGridCellPos cell) override
    {
        (void)cell;
        return alignment;
    }
    // Bare handles the view does not free: the bitmap belongs to the fixture and the icon to the
    // test that loads it.
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    // CLR_INVALID means that no colour is transparent, so the magenta column is drawn like the
    // rest.
    COLORREF transparent = CLR_INVALID;
    std::pair<int, int> alignment{0, 0};
};

// A 6 x 4 picture: red with a magenta column at x = 2.
class ImageViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        picture.CreateCompatibleBitmap(&memory, 6, 4);
        CBitmap* old = memory.SelectObject(&picture);
        memory.FillSolidRect(0, 0, 6, 4, RGB(255, 0, 0));
        memory.FillSolidRect(2, 0, 1, 4, RGB(255, 0, 255));
        // The old bitmap goes back in before the memory context is destroyed. A bitmap can be
        // selected into one context at a time, so the picture must be free before the view draws
        // it.
        memory.SelectObject(old);
        view.bitmap = static_cast<HBITMAP>(picture.m_hObject);
    }
    // Where red pixels are on the surface: their bounding box.
    static CRect Ink(const wxImage& image, COLORREF colour)
    {
        // Starts inside out so that the first match sets all sides; if the colour is not found the
        // box stays that way and equals no real rectangle.
        CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (QoImagePixel(image, x, y) == colour)
                    box = CRect(std::min(int(box.left), x), std::min(int(box.top), y),
                                std::max(int(box.right), x + 1), std::max(int(box.bottom), y + 1));
        return box;
    }
    CBitmap picture;
    TestImageView view;
};

TEST_F(ImageViewTest, BitmapGoesWhereTheAlignmentPutsIt)
{
    struct Case
    {
        std::pair<int, int> alignment;
        CPoint at;
    };
    const CRect rect(10, 10, 31, 30);
    // The rectangle is 21 by 20 and the picture 6 by 4, so the middle is 10 + 15 / 2 = 17 (rounded
    // down) and 10 + 16 / 2 = 18, and the far corner 31 - 6 = 25 and 30 - 4 = 26.
    const Case cases[] = {{{-1, -1}, CPoint(10, 10)},
                          {{0, 0}, CPoint(17, 18)},
                          {{1, 1}, CPoint(25, 26)},
                          {{1, -1}, CPoint(25, 10)}};
    for (const Case& c : cases)
    {
        view.alignment = c.alignment;
        // A new surface for each case, or the red left from the case before would widen the box
        // that is measured.
        QoMemorySurface surface(40, 40);
        view.DrawContent(&surface.dc, {0, 0}, rect);
        wxImage image = surface.Image();
        // The magenta column is inside the picture with red on both sides, so the red box still
        // spans the full 6 by 4.
        EXPECT_EQ(Ink(image, RGB(255, 0, 0)), CRect(c.at, CSize(6, 4)));
        EXPECT_EQ(QoImagePixel(image, c.at.x + 2, c.at.y + 1), RGB(255, 0, 255));
    }
    EXPECT_EQ(view.GetImageSize({0, 0}), CSize(6, 4));
}

TEST_F(ImageViewTest, TransparentColourLeavesTheBackgroundAndTheSource)
{
    view.transparent = RGB(255, 0, 255);
    view.alignment = {-1, -1};
    QoMemorySurface surface(20, 20);
    // Blue is in neither part of the picture, so any blue within it must be background showing
    // through.
    surface.dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 255));
    view.DrawContent(&surface.dc, {0, 0}, CRect(3, 5, 19, 19));
    wxImage image = surface.Image();
    image.SaveFile(QoPictureFolder() + "/image-transparent.png", wxBITMAP_TYPE_PNG);
    // The picture starts at x = 3: red at 3 and 4, the gap from its magenta column at 5, red again
    // from 6 to 8. Row 6 is the picture's second row, as it was placed at y = 5.
    EXPECT_EQ(QoImageRow(image, 6, 0, 12, RGB(255, 0, 0)), "...##.###...");
    EXPECT_EQ(QoImagePixel(image, 5, 6), RGB(0, 0, 255));
    // The bitmap itself keeps its magenta column.
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&picture);
    // Read after the drawing, since masking out a colour must not be done by changing the caller's
    // bitmap.
    EXPECT_EQ(memory.GetPixel(2, 1), RGB(255, 0, 255));
    memory.SelectObject(old);
}

TEST_F(ImageViewTest, AnIconWithoutBitmapIsDrawnThirtyTwoPixelsSquare)
{
    HICON icon = QoTestIconFromPng(QoAdwaitaIcon("mimetypes/text-x-generic"));
    ASSERT_NE(icon, nullptr);
    // The fixture set a bitmap, so it is taken away to let the icon be used.
    view.bitmap = nullptr;
    view.icon = icon;
    view.alignment = {-1, -1};
    EXPECT_EQ(view.GetImageSize({0, 0}), CSize(32, 32));
    QoMemorySurface surface(50, 50);
    view.DrawContent(&surface.dc, {0, 0}, CRect(4, 4, 50, 50));
    wxImage image = surface.Image();
    image.SaveFile(QoPictureFolder() + "/image-icon.png", wxBITMAP_TYPE_PNG);
    CRect ink(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            if (QoImagePixel(image, x, y) != RGB(255, 255, 255))
                ink = CRect(std::min(int(ink.left), x), std::min(int(ink.top), y),
                            std::max(int(ink.right), x + 1), std::max(int(ink.bottom), y + 1));
    // The 16-pixel picture is stretched over the 32-pixel square at (4, 4).
    EXPECT_GE(ink.left, 4);
    EXPECT_GE(ink.top, 4);
    EXPECT_LE(ink.right, 36);
    EXPECT_LE(ink.bottom, 36);
    // More than 20 pixels each way cannot come from a 16-pixel picture drawn at its own size, so
    // the stretching is proven too.
    EXPECT_GT(ink.Width(), 20);
    EXPECT_GT(ink.Height(), 20);
    DestroyIcon(icon);
}

TEST_F(ImageViewTest, NeitherBitmapNorIconDrawsNothing)
{
    // The icon is null by default, so clearing the bitmap leaves the view with nothing to draw.
    // The size is then 0 by 0 and the surface must stay white in all 20 rows.
    view.bitmap = nullptr;
    EXPECT_EQ(view.GetImageSize({0, 0}), CSize(0, 0));
    QoMemorySurface surface(20, 20);
    view.DrawContent(&surface.dc, {0, 0}, CRect(0, 0, 20, 20));
    wxImage image = surface.Image();
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(QoImageRow(image, y, 0, 20, RGB(255, 255, 255)), std::string(20, '#'));
}
} // namespace checkbox_view_test
