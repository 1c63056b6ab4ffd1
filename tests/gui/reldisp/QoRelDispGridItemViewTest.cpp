/*
 * Checks how grid items are laid out, navigated, edited, clicked, drawn and animated, using a grid
 * view that answers from tables filled by each test. Placing an item has the view build its render
 * data and keeps them in the window, where later calls find them by item number. Layout tables
 * must therefore be filled before the item is placed, and a changed layout needs the old data
 * cleared and built again. States such as checked or clickable are read at each drawing or click.
 * Pictures go into a memory surface and animation time is moved by hand; only one test creates a
 * real window and lets its timer run.
 */
#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "gui/reldisp/QoRelDispGridItemView.h"
#include "platform/mfc/ImageList.h"
#include "tests/gui/reldisp/RelDispTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using CellKey = std::pair<LONG, LONG>;

// Gives the containers a key with an order: column first, then row. All tables below are written
// in this order.
CellKey Key(const QoRelDispCell& cell)
{
    return {cell.x, cell.y};
}

// A grid view described by tables: sizes, spans, lines, kinds and texts per cell.
class GridView : public QoRelDispItemViewBase_GridItem
{
public:
    using QoRelDispItemViewBase_GridItem::QoRelDispItemViewBase_GridItem;

    SIZE GetGridSize(QoRelDispItem) override { return grid; }
    bool GetFixedCellSize(QoRelDispItem, const QoRelDispCell& cell, SIZE& size) override
    {
        // Refusing a fixed size makes the layout ask the cell's element for its measure. The tests
        // of texts and pictures need that; the others use sizes that do not depend on a font.
        if (measure)
            return false;
        auto it = sizes.find(Key(cell));
        size = it != sizes.end() ? it->second : cellSize;
        return true;
    }
    SIZE GetCellSpan(QoRelDispItem, const QoRelDispCell& cell) override
    {
        auto it = spans.find(Key(cell));
        // A cell without an entry covers only itself. The span is stored at its top left cell, and
        // the cells it covers need no entry.
        return it != spans.end() ? it->second : SIZE{1, 1};
    }
    CPen* GetCellLinePen(QoRelDispItem, const QoRelDispCell& cell, bool vertical) override
    {
        // A vertical line lies at the right of its cell and a horizontal one below it. A null pen
        // means no line, and then the line takes no pixel in the layout either.
        const std::set<CellKey>& lines = vertical ? rightLines : bottomLines;
        return allLines || lines.count(Key(cell)) != 0 ? &QoRelDispGdiObjects::Get().blackPen : nullptr;
    }
    RECT GetCellMargins(QoRelDispItem, const QoRelDispCell&) override { return cellMargins; }
    int GetCellMinWidth(QoRelDispItem, const QoRelDispCell&) override { return minWidth; }
    int GetCellMaxWidth(QoRelDispItem, const QoRelDispCell&) override { return maxWidth; }
    bool CentresCellVertically(QoRelDispItem, const QoRelDispCell& cell) override
    {
        return centred.count(Key(cell)) != 0;
    }
    int GetCellKind(QoRelDispItem, const QoRelDispCell& cell) override
    {
        // Kind 1 is a text cell, the default. The tests use 5 for the expand button, 8 for a
        // picture button, 9 for the custom element, 10 for the check box and 11 for an animation.
        auto it = kinds.find(Key(cell));
        return it != kinds.end() ? it->second : 1;
    }
    QoRelDispCellValue GetCellValue(QoRelDispItem, const QoRelDispCell& cell) override
    {
        // Raw values come first: they carry the address of a bitmap or an image list. A cell found
        // in neither table has the value 0, which means no content.
        if (auto value = values.find(Key(cell)); value != values.end())
            return value->second;
        auto it = texts.find(Key(cell));
        return it != texts.end() ? QoRelDispTextValue(it->second.c_str()) : 0;
    }
    void SetCellValue(QoRelDispItem, const QoRelDispCell& cell, const QoString& text) override
    {
        // Goes into the text table, so an entry for the same cell in the value table would still
        // win when it is read back.
        texts[Key(cell)] = std::u16string(static_cast<const char16_t*>(text));
    }
    bool IsCellEditable(QoRelDispItem, const QoRelDispCell& cell) override
    {
        return editable.count(Key(cell)) != 0;
    }
    bool WrapsCellNavigation(QoRelDispItem) override { return wraps; }
    void OnCellClicked(QoRelDispItem, const QoRelDispCell& cell) override { clicked.push_back(Key(cell)); }
    bool IsCellClickable(QoRelDispItem, const QoRelDispCell&) override { return clickable; }
    bool GetCellCheckState(QoRelDispItem, const QoRelDispCell&, bool& indeterminateOut) override
    {
        indeterminateOut = indeterminate;
        return checked;
    }
    int GetCellVisibleLength(QoRelDispItem, const QoRelDispCell&) override { return visibleLength; }
    bool IsCellChecked(QoRelDispItem, const QoRelDispCell&) override { return checked; }
    unsigned GetAnimationPeriod(QoRelDispItem item, const QoRelDispCell&) override
    {
        // Looked up by item and not by cell, so two items that share all other tables can run at
        // different speeds.
        auto it = periods.find(item);
        return it != periods.end() ? it->second : 200;
    }
    bool RepeatsAnimation(QoRelDispItem, const QoRelDispCell&) override { return repeats; }
    int GetImageExtent(QoRelDispItem, const QoRelDispCell&) override { return imageExtent; }
    void OnAnimationCycleEnd(QoRelDispItem item, const QoRelDispCell&) override { cycleEnds.push_back(item); }
    // Makes the item's frames due now, as if their period had passed.
    void MakeDue(QoRelDispItem item)
    {
        // Moves the last change back by one tick more than the period: with 100000 the entry looks
        // 100001 ticks old and is due at once, without waiting. Tick counts are unsigned and may
        // wrap, and the subtraction wraps with them.
        for (AnimationEntry& entry : animations[item])
            entry.lastTick -= DWORD(entry.period + 1);
    }

    SIZE grid{3, 1};
    SIZE cellSize{20, 10};
    bool measure = false;
    std::map<CellKey, SIZE> sizes;
    std::map<CellKey, SIZE> spans;
    std::set<CellKey> rightLines;
    std::set<CellKey> bottomLines;
    bool allLines = false;
    RECT cellMargins{};
    int minWidth = 0;
    // Large enough to leave every width in these tests alone until a case sets a limit.
    int maxWidth = 0xFFFF;
    std::set<CellKey> centred;
    std::map<CellKey, int> kinds;
    std::map<CellKey, std::u16string> texts;
    std::map<CellKey, QoRelDispCellValue> values;
    std::set<CellKey> editable;
    bool wraps = false;
    std::vector<CellKey> clicked;
    bool clickable = true;
    bool checked = false;
    bool indeterminate = false;
    int visibleLength = -1;
    std::map<QoRelDispItem, unsigned> periods;
    bool repeats = true;
    // The side of an animated picture as the view reports it. It is not taken from the image list,
    // so a test has to set it to match its list.
    int imageExtent = 16;
    std::vector<QoRelDispItem> cycleEnds;
};

// A window whose items are all drawn by one grid view, laid out one under the other.
class GridWindow : public TableWindow
{
public:
    GridWindow() : grid(this) {}
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &grid; }
    void ResetItemViewCaches() override { grid.ResetDrawCache(); }
    // Builds the item's render data at the origin through the grid view and adds it to the rendering.
    QoRelDispRenderItemDataBase_GridItem* Place(QoRelDispItem item, POINT origin, CDC* dc = nullptr)
    {
        // Direction (1, 1) builds to the right and down from the origin. The tables are read
        // during this call; a later change of sizes, spans or lines does not reach data that are
        // already built.
        auto* data = static_cast<QoRelDispRenderItemDataBase_GridItem*>(
            grid.BuildRenderData(item, 0, origin, POINT{1, 1}, dc));
        rendering.GetRenderData().Add(data);
        return data;
    }
    // Records the rectangle and repaints nothing, so a test can count how often a change asked for
    // a repaint.
    void InvalidateContentRect(const RECT& rect) override { invalidated.push_back(rect); }
    GridView grid;
    std::vector<RECT> invalidated;
};

// A vector can be compared and printed by the test macros, so a failure shows all four numbers.
std::vector<LONG> Edges(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

class GridItemTest : public testing::Test
{
protected:
    GridWindow w;
    GridView& view = w.grid;
    // Always item 1 at the origin. CellRect looks the same item up, so a test that builds twice
    // clears the render data in between.
    QoRelDispRenderItemDataBase_GridItem* Build() { return w.Place(1, POINT{0, 0}); }
    RECT CellRect(LONG c, LONG r) { return view.GetCellRect(1, QoRelDispCell{c, r}); }
};

TEST_F(GridItemTest, ThreeColumnsInOneRowWithMarginsAndALine)
{
    auto* data = Build();
    // The item margins of one pixel surround the cells.
    EXPECT_EQ(Edges(data->rect), (std::vector<LONG>{0, 0, 62, 12}));
    EXPECT_EQ(Edges(data->hitRect), Edges(data->rect));
    EXPECT_EQ(Edges(CellRect(0, 0)), (std::vector<LONG>{1, 1, 21, 11}));
    EXPECT_EQ(Edges(CellRect(2, 0)), (std::vector<LONG>{41, 1, 61, 11}));
    // Two sets of data for item 1 would leave it open which one CellRect finds.
    w.rendering.GetRenderData().Clear();

    // A right line takes one pixel between the first two cells.
    view.rightLines = {{0, 0}};
    Build();
    EXPECT_EQ(CellRect(0, 0).right, 21);
    EXPECT_EQ(CellRect(1, 0).left, 22);
    // The line widens the item as well: 60 for the cells, 2 for the margins and 1 for the line
    // make 63.
    EXPECT_EQ(w.rendering.GetRenderData()[0]->rect.right, 63);
}

TEST_F(GridItemTest, WidthsHeightsLinesAndCentring)
{
    const struct
    {
        const char* name;
        std::function<void(GridView&)> setup;
        LONG c, r;
        std::vector<LONG> edges;
    } cases[] = {
        {"minimum above maximum: the maximum wins",
         [](GridView& v) { v.minWidth = 100, v.maxWidth = 30; },
         0,
         0,
         {1, 1, 31, 11}},
        {"minimum", [](GridView& v) { v.minWidth = 25; }, 1, 0, {26, 1, 51, 11}},
        {"cell margins add to the size",
         [](GridView& v) {
             // The margins add 2 + 4 = 6 to the width and 3 + 5 = 8 to the height, so the first
             // cell ends at 27 and the second covers 26 x 18 pixels.
             v.cellMargins = RECT{2, 3, 4, 5};
         },
         1,
         0,
         {27, 1, 53, 19}},
        {"a bottom line lowers the next row by a pixel",
         [](GridView& v)
         {
             // The first row ends at 11 and the line takes that pixel, so the second row runs from
             // 12 to 22.
             v.grid = SIZE{1, 2};
             v.bottomLines = {{0, 0}};
         },
         0,
         1,
         {1, 12, 21, 22}},
        {"a short cell centred in a tall row: the odd pixel below",
         [](GridView& v)
         {
             // The row is 15 high and the cell 10, which leaves 5: two pixels go above and three
             // below, so the cell runs from 3 to 13.
             v.grid = SIZE{2, 1};
             v.sizes = {{{1, 0}, SIZE{20, 15}}};
             v.centred = {{0, 0}};
         },
         0,
         0,
         {1, 3, 21, 13}},
        {"an uncentred cell fills its row",
         [](GridView& v) {
             v.sizes = {{{1, 0}, SIZE{20, 15}}};
         },
         0,
         0,
         {1, 1, 21, 16}},
    };
    for (const auto& c : cases)
    {
        // A fresh window for each case, since the setups change only what they need and would
        // otherwise add up.
        GridWindow fresh;
        c.setup(fresh.grid);
        fresh.Place(1, POINT{0, 0});
        EXPECT_EQ(Edges(fresh.grid.GetCellRect(1, QoRelDispCell{c.c, c.r})), c.edges) << c.name;
    }
}

TEST_F(GridItemTest, ASpanCoversItsNeighbourAndAlignsAtTheLastColumn)
{
    view.grid = SIZE{3, 2};
    view.spans = {{{0, 0}, SIZE{2, 1}}};
    view.sizes = {{{0, 0}, SIZE{50, 10}}};
    // The span keeps its own width of 50 and does not widen the columns below it. In row 0 the
    // last column runs from 51 to 71; in row 1 it begins at 41 and is stretched to 71 as well.
    auto* data = Build();
    EXPECT_EQ(Edges(CellRect(0, 0)), (std::vector<LONG>{1, 1, 51, 11}));
    EXPECT_EQ(Edges(CellRect(1, 1)), (std::vector<LONG>{21, 11, 41, 21}));
    // The cells of the last column end on one edge: the straight right border.
    EXPECT_EQ(CellRect(2, 0).right, 71);
    EXPECT_EQ(Edges(CellRect(2, 1)), (std::vector<LONG>{41, 11, 71, 21}));
    EXPECT_EQ(data->rect.right, 72);
    // The covered cell keeps no content of its own; a click on its place goes to the span's origin.
    const QoRelDispCellRecord* covered = data->GetCellRecord(QoRelDispCell{1, 0});
    ASSERT_NE(covered, nullptr);
    EXPECT_EQ(covered->element, nullptr);
    EXPECT_EQ(Key(view.GetCellAt(1, data, POINT{45, 5})), (CellKey{0, 0}));
    EXPECT_EQ(Key(view.GetCellAt(1, data, POINT{30, 15})), (CellKey{1, 1}));
    // The point lies in the one-pixel margin of the item, which belongs to no cell.
    EXPECT_EQ(view.GetCellAt(1, data, POINT{0, 0}), kQoRelDispNoCell);
    EXPECT_EQ(view.GetCellAt(1, nullptr, POINT{5, 5}), kQoRelDispNoCell);

    // A span that reaches the last column takes the column's edge.
    GridWindow other;
    other.grid.grid = SIZE{3, 2};
    other.grid.spans = {{{1, 0}, SIZE{2, 1}}};
    // The wide cell in row 1 ends at 41 + 60 = 101. The span in row 0 would end at 41 by its own
    // width and is stretched to the same edge.
    other.grid.sizes = {{{2, 1}, SIZE{60, 10}}};
    other.Place(1, POINT{0, 0});
    EXPECT_EQ(other.grid.GetCellRect(1, QoRelDispCell{1, 0}).right, 101);
    EXPECT_EQ(other.grid.GetCellRect(1, QoRelDispCell{2, 1}).right, 101);
}

TEST_F(GridItemTest, RowSpansAndOutOfRangeCells)
{
    view.grid = SIZE{2, 2};
    view.spans = {{{0, 0}, SIZE{1, 2}}};
    Build();
    EXPECT_EQ(Edges(CellRect(0, 0)), (std::vector<LONG>{1, 1, 21, 21}));
    EXPECT_EQ(Edges(CellRect(1, 1)), (std::vector<LONG>{21, 11, 41, 21}));
    // A cell outside the grid gives an empty rectangle, and an index of -1 gives no record, so
    // callers may ask without checking the range first.
    EXPECT_EQ(Edges(CellRect(5, 0)), (std::vector<LONG>{0, 0, 0, 0}));
    EXPECT_EQ(view.GetCell(1, QoRelDispCell{-1, 0}), nullptr);
    // A grid without rows lays out nothing and draws nothing.
    GridWindow empty;
    empty.grid.grid = SIZE{0, 0};
    auto* data = empty.Place(1, POINT{5, 5});
    EXPECT_EQ(data->CellCount(), 0);
    QoMemorySurface surface(10, 10);
    // Passes when the call returns: with no cells there is no first or last cell to take a frame
    // or lines from.
    empty.grid.DrawItem(&surface.dc, data, POINT{}, nullptr, true);
}

TEST_F(GridItemTest, TabOrderSkipsCoveredAndReadOnlyCellsAndWrapsOnlyWhenAsked)
{
    view.grid = SIZE{3, 2};
    view.spans = {{{1, 0}, SIZE{2, 1}}};
    // The covered cell (2, 0) is editable on purpose, so that only the span can be the reason for
    // skipping it. The span's own cell (1, 0) is left read-only.
    view.editable = {{0, 0}, {2, 0}, {1, 1}, {2, 1}};
    Build();
    const QoRelDispCell none = kQoRelDispNoCell;
    // Starting from no cell means from outside the grid: forward finds the first editable cell,
    // and backward the last.
    EXPECT_EQ(Key(view.NextCell(1, none)), (CellKey{0, 0}));
    // (2, 0) is covered by the span: it is skipped.
    EXPECT_EQ(Key(view.NextCell(1, QoRelDispCell{0, 0})), (CellKey{1, 1}));
    EXPECT_EQ(Key(view.NextCell(1, QoRelDispCell{1, 1})), (CellKey{2, 1}));
    // Without wrapping the end is reported as no cell. MoveEdit relies on this to keep the editor
    // open on the last stop.
    EXPECT_EQ(view.NextCell(1, QoRelDispCell{2, 1}), none);
    EXPECT_EQ(Key(view.PreviousCell(1, QoRelDispCell{1, 1})), (CellKey{0, 0}));
    EXPECT_EQ(Key(view.PreviousCell(1, none)), (CellKey{2, 1}));
    EXPECT_EQ(view.PreviousCell(1, QoRelDispCell{0, 0}), none);
    // With wrapping the same two calls go round to the other end, where they gave no cell before.
    view.wraps = true;
    EXPECT_EQ(Key(view.NextCell(1, QoRelDispCell{2, 1})), (CellKey{0, 0}));
    EXPECT_EQ(Key(view.PreviousCell(1, QoRelDispCell{0, 0})), (CellKey{2, 1}));
}

TEST_F(GridItemTest, TextsOfRowsColumnsAndTheWholeItem)
{
    view.grid = SIZE{2, 2};
    view.texts = {{{0, 0}, u"a"}, {{1, 0}, u"b"}, {{0, 1}, u"c"}, {{1, 1}, u"d"}};
    // The cell with "b" becomes a check box. Its text is then left out of every result, also where
    // its row or column is asked for.
    view.kinds = {{{1, 0}, 10}};
    QoString text;
    const struct
    {
        LONG c, r;
        // An index of -1 stands for all columns or all rows. Rows are joined with a line break and
        // cells of a row without a separator, so column 1 gives nothing for the check box, then
        // the break and "d".
        const char16_t* expected;
    } cases[] = {{-1, -1, u"a\r\ncd"}, {-1, 1, u"cd"}, {5, -1, u""},
                 {1, -1, u"\r\nd"},    {0, 0, u"a"},   {0, 7, u""}};
    for (const auto& c : cases)
    {
        // The old content must be gone even when the cell does not exist: the function replaces
        // the text, although its name speaks of appending.
        text = u"stale";
        view.AppendCellText(1, text, QoRelDispCell{c.c, c.r});
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(text)), c.expected) << c.c << "," << c.r;
    }
    // The entry of 99 must be gone afterwards: the list is built anew, with one entry for each of
    // the three text cells.
    std::vector<std::pair<long long, QoRelDispCell>> starts{{99, {}}};
    view.GetItemText(1, text, starts);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(text)), u"a\r\ncd");
    ASSERT_EQ(starts.size(), 3u);
    // The letter a and the two characters of the line break come before "c", which therefore
    // starts at 3.
    EXPECT_EQ(starts[1].first, 3);
    EXPECT_EQ(Key(starts[1].second), (CellKey{0, 1}));
}

// Records the edits it is asked to begin; it edits at once.
class RecordingElement : public QoRelDispBasisGuiElement
{
public:
    SIZE Measure(CDC*) override { return SIZE{10, 10}; }
    void Draw(RECT&, CDC*, bool) override {}
    void BeginEdit(QoRelDispItem item, const QoRelDispCell& cell, bool) override
    {
        // Registering with the view is part of beginning an edit: from these calls the view knows
        // which element to end later, and the window that an edit is running.
        begun.push_back(Key(cell));
        editItem = item;
        editCell = cell;
        GetItemView()->SetEditingElement(this);
        GetItemView()->SetEditing(true, item);
    }
    void EndEdit(QoRelDispItem, const QoRelDispCell& cell, bool commit) override
    {
        // Takes the registration back in the same order. The commit flag is kept, so a test can
        // tell an accepted edit from a dropped one.
        ended.push_back({Key(cell), commit});
        GetItemView()->SetEditingElement(nullptr);
        GetItemView()->SetEditing(false, 0);
    }
    std::vector<CellKey> begun;
    std::vector<std::pair<CellKey, bool>> ended;
};

TEST_F(GridItemTest, F2StartsTheFirstEditableCellUnlessAnEditRuns)
{
    RecordingElement element;
    element.SetItemView(&view);
    view.SetCustomElement(&element);
    // Cells of kind 9 use the element given to SetCustomElement. The check box between them is
    // editable too, which shows that the kind alone takes it out of the tab order.
    view.kinds = {{{0, 0}, 9}, {{1, 0}, 10}, {{2, 0}, 9}};
    view.editable = {{0, 0}, {1, 0}, {2, 0}};
    Build();
    // F2 looks for the first editable cell itself; no cell had the focus before.
    EXPECT_TRUE(view.OnKeyDown(1, VK_F2, 1, 0));
    EXPECT_EQ(element.begun, (std::vector<CellKey>{{0, 0}}));
    EXPECT_TRUE(w.IsEditing());
    // A second F2 while editing does nothing.
    EXPECT_FALSE(view.OnKeyDown(1, VK_F2, 1, 0));
    EXPECT_EQ(element.begun.size(), 1u);
    // Tab passes over the check box, committing the cell it leaves.
    view.MoveEdit(1, QoRelDispCell{0, 0}, true);
    EXPECT_EQ(element.begun, (std::vector<CellKey>{{0, 0}, {2, 0}}));
    EXPECT_EQ(element.ended, (std::vector<std::pair<CellKey, bool>>{{{0, 0}, true}}));
    // On the last tab stop Tab keeps the editor open.
    view.MoveEdit(1, QoRelDispCell{2, 0}, true);
    EXPECT_EQ(element.ended.size(), 1u);
    view.EndCurrentEdit(false);
    EXPECT_EQ(element.ended, (std::vector<std::pair<CellKey, bool>>{{{0, 0}, true}, {{2, 0}, false}}));
    EXPECT_FALSE(w.IsEditing());
    EXPECT_FALSE(view.OnKeyDown(1, VK_F1, 1, 0));
}

TEST_F(GridItemTest, ClicksReachTheElementUnderThePoint)
{
    view.grid = SIZE{2, 1};
    view.cellSize = SIZE{30, 20};
    view.kinds = {{{0, 0}, 10}, {{1, 0}, 5}};
    // The expand button asks the window whether item 1 is expanded, so the item has to stand in
    // the window's own table and not only in the grid's.
    w.items = {{1, 0, RECT{}}};
    Build();
    // A check box without caption is centred: the box is (10..21, 5..16) inside the cell (1..31, 1..21).
    EXPECT_TRUE(view.OnLButtonDown(1, MK_LBUTTON, POINT{15, 10}));
    EXPECT_EQ(view.clicked, (std::vector<CellKey>{{0, 0}}));
    // Beside the box the press is still handled and the cell takes the focus, but it does not
    // count as a click on the box.
    EXPECT_TRUE(view.OnLButtonDown(1, MK_LBUTTON, POINT{3, 10}));
    EXPECT_EQ(view.clicked.size(), 1u);
    EXPECT_EQ(Key(view.GetFocusCell()), (CellKey{0, 0}));
    view.clickable = false;
    view.OnLButtonDown(1, MK_LBUTTON, POINT{15, 10});
    EXPECT_EQ(view.clicked.size(), 1u);
    // The expand button toggles the item.
    ASSERT_TRUE(w.IsItemExpanded(1));
    EXPECT_TRUE(view.OnLButtonDown(1, MK_LBUTTON, POINT{40, 10}));
    EXPECT_FALSE(w.IsItemExpanded(1));
    // Pressing the expand button takes the focus away from the check box and puts it on no cell.
    EXPECT_EQ(view.GetFocusCell(), kQoRelDispNoCell);
    // The toggle relaid the window out with the table's own render data: the grid comes back.
    w.rendering.GetRenderData().Clear();
    Build();
    // The second press of a double click toggles as well, so two quick clicks lead back to the
    // expanded state.
    EXPECT_TRUE(view.OnLButtonDblClk(1, MK_LBUTTON, POINT{40, 10}));
    EXPECT_TRUE(w.IsItemExpanded(1));
    // Outside every cell nothing handles the press.
    EXPECT_FALSE(view.OnLButtonDown(1, MK_LBUTTON, POINT{200, 10}));
}

TEST_F(GridItemTest, TextCellsMeasureTheirVisibleCharactersAndEmptyCellsOneLine)
{
    view.measure = true;
    view.texts = {{{0, 0}, u"abcdefghij"}, {{1, 0}, u"abc"}, {{2, 0}, u""}};
    QoMemorySurface surface(10, 10);
    auto measure = [&](LONG c)
    {
        // Each measuring starts from an empty draw cache, so no result of the cell measured before
        // can be reused.
        ResetDrawCache();
        QoRelDispBasisGuiElement* element = view.GetElement(1, QoRelDispCell{c, 0}, 1);
        // Attach ties the element to the cell whose text it measures. The same call is needed
        // before each use for another cell.
        element->Attach(1, QoRelDispCell{c, 0});
        return element->Measure(&surface.dc);
    };
    const SIZE full = measure(0);
    const SIZE three = measure(1);
    const SIZE empty = measure(2);
    EXPECT_GT(full.cx, three.cx);
    EXPECT_EQ(empty.cx, 0);
    // An empty text has no width but the height of one line, so a row of empty cells does not
    // collapse.
    EXPECT_EQ(empty.cy, three.cy);
    EXPECT_GT(empty.cy, 0);
    // With a limit of 3 the ten letters measure like the text "abc", their own first three.
    view.visibleLength = 3;
    EXPECT_EQ(measure(0).cx, three.cx);
    // A value override replaces the cell's text until the next attach.
    QoRelDispBasisGuiElement* element = view.GetElement(1, QoRelDispCell{2, 0}, 1);
    element->Attach(1, QoRelDispCell{2, 0});
    // The cell's own text is empty, so a width of three letters can come only from the override.
    // The second Attach drops it, which keeps it from showing in another cell.
    element->SetValueOverride(QoRelDispTextValue(u"abc"));
    ResetDrawCache();
    EXPECT_EQ(element->Measure(&surface.dc).cx, three.cx);
    element->Attach(1, QoRelDispCell{2, 0});
    EXPECT_FALSE(element->HasValueOverride());
}

// --- pictures of grid items and their elements ---

class GridPictureTest : public GridItemTest
{
protected:
    wxImage Draw(int width, int height)
    {
        // Items are drawn without an offset, so content coordinates are also the pixels of the
        // picture. The surface only has to be large enough for the item.
        QoMemorySurface surface(width, height);
        ResetDrawCache();
        for (QoRelDispRenderItemDataBase* data : w.rendering.GetRenderData())
            data->itemView->DrawItem(&surface.dc, data, POINT{}, nullptr, true);
        return surface.Image();
    }
};

TEST_F(GridPictureTest, FrameCellLinesAndSelectionColours)
{
    const COLORREF black = RGB(0, 0, 0);
    view.grid = SIZE{2, 1};
    view.allLines = true;
    Build();
    // Item (0, 0, 43, 12): cells 1..21 and 22..42 with their lines at x 21 and 42 and y 11; the last
    // cell's lines fall on the frame.
    wxImage image = Draw(50, 20);
    // The marks stand at 0, 21 and 42: the left frame, the line of the first cell, and the line of
    // the second on the right frame. Margins, cells and lines add up to 1 + 20 + 1 + 20 + 1 = 43.
    EXPECT_EQ(QoImageRow(image, 5, 0, 45, black), "#....................#....................#..");
    EXPECT_EQ(QoImageColumn(image, 10, 0, 14, black), "#..........#..");
    EXPECT_EQ(QoImagePixel(image, 10, 5), RGB(255, 255, 255));
    // Selected in an inactive window: light grey; the colours are COLORREF values.
    w.SelectionVector() = {1};
    image = Draw(50, 20);
    EXPECT_EQ(QoImagePixel(image, 10, 5), RGB(0xDC, 0xDC, 0xDC));
}

TEST_F(GridPictureTest, ExpandersShowPlusWhenCollapsedAndOnlyAnOutlineWhenNarrow)
{
    const COLORREF black = RGB(0, 0, 0);
    QoRelDispItemViewBase_ExpandButtonGrid expander(&w);
    w.items = {{1, 0, RECT{}, false}};
    QoMemorySurface surface(20, 20);
    // The render data live only for this call, since the pointer frees them at its end; the edges
    // are returned as a copy. The surface is shared, so each drawing covers the one before.
    auto draw = [&](POINT origin, POINT direction)
    {
        std::unique_ptr<QoRelDispRenderItemDataBase> data(
            expander.BuildRenderData(1, 0, origin, direction, &surface.dc));
        EXPECT_TRUE(data->secondary);
        expander.DrawItem(&surface.dc, data.get(), POINT{}, nullptr, true);
        return Edges(data->rect);
    };
    // Drawn to the left and up from (11, 11): the box (2..11, 2..11).
    EXPECT_EQ(draw(POINT{11, 11}, POINT{-1, -1}), (std::vector<LONG>{2, 2, 11, 11}));
    wxImage image = surface.Image();
    // Outline at 2 and 10; the bars of the plus from 4 to 8 through the middle (6).
    EXPECT_EQ(QoImageRow(image, 6, 0, 12, black), "..#.#####.#.");
    EXPECT_EQ(QoImageColumn(image, 6, 0, 12, black), "..#.#####.#.");
    // Two pixels above the middle only the upright bar is met, at 6. This tells the plus from a
    // minus.
    EXPECT_EQ(QoImageRow(image, 4, 0, 12, black), "..#...#...#.");
    // Expanded: the minus only.
    w.items[0].expanded = true;
    // Drawn over the plus at the same place. Row 4 must now be free at 6, so the button also has
    // to repaint its inside.
    draw(POINT{2, 2}, POINT{1, 1});
    image = surface.Image();
    EXPECT_EQ(QoImageRow(image, 4, 0, 12, black), "..#.......#.");
    // Four pixels wide: the outline only.
    static_cast<QoRelDispBasisGuiElement_ExpandButton*>(expander.GetCachedElement(5))->boxSize = 4;
    w.items[0].expanded = false;
    QoMemorySurface small(10, 10);
    std::unique_ptr<QoRelDispRenderItemDataBase> narrow(
        expander.BuildRenderData(1, 0, POINT{2, 2}, POINT{1, 1}, &small.dc));
    expander.DrawItem(&small.dc, narrow.get(), POINT{}, nullptr, true);
    image = small.Image();
    // The box now runs from 2 to 6 with its outline at 2 and 5. Both inner rows are free of marks,
    // so no bar was drawn.
    EXPECT_EQ(QoImageRow(image, 3, 0, 8, black), "..#..#..");
    EXPECT_EQ(QoImageRow(image, 4, 0, 8, black), "..#..#..");
    // A zero-size button draws nothing.
    w.SetZoom(0.0f, false);
    QoMemorySurface blank(20, 20);
    std::unique_ptr<QoRelDispRenderItemDataBase> none(
        expander.BuildRenderData(1, 0, POINT{5, 5}, POINT{1, 1}, &blank.dc));
    expander.DrawItem(&blank.dc, none.get(), POINT{}, nullptr, true);
    EXPECT_EQ(QoImageRow(blank.Image(), 5, 0, 20, black), std::string(20, '.'));
}

TEST_F(GridPictureTest, CheckBoxesCheckedGreyAndIndeterminate)
{
    view.grid = SIZE{1, 1};
    view.cellSize = SIZE{30, 20};
    view.kinds = {{{0, 0}, 10}};
    view.allLines = false;
    Build();
    // The box is (10..21, 6..17) when drawn: one pixel lower than its hit box for the odd difference.
    const struct
    {
        bool checked, indeterminate, clickable;
        COLORREF fill, check;
    } cases[] = {
        {true, false, true, RGB(255, 255, 255), RGB(0, 0, 0)},
        {true, true, true, RGB(255, 255, 255), RGB(0x80, 0x80, 0x80)},
        {true, false, false, RGB(0xE0, 0xE0, 0xE0), RGB(0x80, 0x80, 0x80)},
        {false, false, true, RGB(255, 255, 255), RGB(255, 255, 255)},
    };
    for (const auto& c : cases)
    {
        // The item is not built again between the cases: the check box reads all three states when
        // it is drawn.
        view.checked = c.checked;
        view.indeterminate = c.indeterminate;
        view.clickable = c.clickable;
        const wxImage image = Draw(40, 30);
        // The frame is the same grey in every case, so a disabled box is told by its fill and its
        // mark only.
        EXPECT_EQ(QoImagePixel(image, 10, 6), RGB(0x80, 0x80, 0x80)) << "frame";
        EXPECT_EQ(QoImagePixel(image, 11, 7), c.fill);
        // The mark's lowest point: (left + 4, top + 6 .. 8).
        EXPECT_EQ(QoImagePixel(image, 14, 13), c.check) << c.checked << c.indeterminate << c.clickable;
    }
}

TEST_F(GridPictureTest, BitmapButtonsCentreTheirPictureInARaisedOrPressedFrame)
{
    // An 8 x 6 red picture.
    QoMemorySurface source(8, 6);
    // The picture is red, a colour that neither the frame nor the background has, so counting red
    // pixels finds just the picture.
    source.dc.FillSolidRect(0, 0, 8, 6, RGB(255, 0, 0));
    source.Image();
    // A bitmap can be selected into only one device context at a time, so it leaves the one it was
    // drawn in before the button draws from it.
    source.dc.SelectObject(source.old);
    view.grid = SIZE{1, 1};
    view.cellSize = SIZE{30, 20};
    view.kinds = {{{0, 0}, 8}};
    // The value is the address of the bitmap. The surface that holds it has to live until the last
    // drawing in this test.
    view.values = {{{0, 0}, reinterpret_cast<QoRelDispCellValue>(&source.bitmap)}};
    view.measure = true;
    view.cellMargins = RECT{5, 5, 5, 5};
    w.items = {{1, 0, RECT{}}};
    auto* data = Build();
    // The cell measures the picture and its frame: 10 x 8 plus the margins.
    EXPECT_EQ(Edges(data->rect), (std::vector<LONG>{0, 0, 22, 20}));
    // The measured layout is thrown away and built again with a fixed size, which leaves room
    // around the picture so that the centring can be seen.
    w.rendering.GetRenderData().Clear();
    view.measure = false;
    Build();
    // A content of 30 x 20: the cell (1, 1, 41, 31); inside the margins (6, 6, 36, 26); the frame
    // (16, 12, 26, 20) around the picture (17, 13, 25, 19).
    const COLORREF red = RGB(255, 0, 0);
    for (bool pressed : {false, true})
    {
        // A button is pressed when its cell is checked. This changes only the colours of the
        // frame: the picture must stay at the same pixels.
        view.checked = pressed;
        const wxImage image = Draw(50, 40);
        EXPECT_EQ(QoImageRow(image, 15, 14, 28, red), "...########...");
        EXPECT_EQ(QoImageColumn(image, 20, 11, 22, red), "..######...");
        // A raised frame is light at the top left and dark at the bottom right; a pressed one is
        // the other way round.
        EXPECT_EQ(QoImagePixel(image, 16, 12), pressed ? RGB(0, 0, 0) : RGB(255, 255, 255));
        EXPECT_EQ(QoImagePixel(image, 25, 19), pressed ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    // Clicks count on the picture only, and only while the cell is clickable.
    EXPECT_TRUE(view.OnLButtonDown(1, MK_LBUTTON, POINT{20, 15}));
    // The point (16, 15) is on the frame, one pixel left of the picture, and is not taken.
    EXPECT_FALSE(view.OnLButtonDown(1, MK_LBUTTON, POINT{16, 15}));
    EXPECT_TRUE(view.OnLButtonDblClk(1, MK_LBUTTON, POINT{24, 18}));
    view.clickable = false;
    EXPECT_FALSE(view.OnLButtonDown(1, MK_LBUTTON, POINT{20, 15}));
    // One press and one double click on the picture make two entries. The presses on the frame and
    // on the disabled button added none.
    EXPECT_EQ(view.clicked, (std::vector<CellKey>{{0, 0}, {0, 0}}));
    // A cell without a picture measures nothing and draws nothing.
    view.values.clear();
    const wxImage empty = Draw(50, 40);
    EXPECT_EQ(QoImageRow(empty, 15, 0, 50, red), std::string(50, '.'));
}
} // namespace

namespace
{
// --- frame animations ---

// An image list of 4 x 4 pictures in solid colours, one per colour given.
void FillImageList(CImageList& list, const std::vector<COLORREF>& colours)
{
    // An assertion in a helper leaves only the helper, so a test goes on with an unfinished list
    // after a failure here.
    ASSERT_TRUE(list.Create(4, 4, ILC_COLOR24, 4, 1));
    if (colours.empty())
        return;
    // The pictures stand side by side in one strip, which Add cuts into pieces as wide as the
    // list's pictures: three colours give a strip of 12 and three frames.
    QoMemorySurface strip(int(colours.size()) * 4, 4);
    for (size_t i = 0; i < colours.size(); ++i)
        strip.dc.FillSolidRect(int(i) * 4, 0, 4, 4, colours[i]);
    // The strip must be out of its device context while Add reads it, and is selected again
    // afterwards so that the surface ends as it began.
    strip.dc.SelectObject(strip.old);
    // The cast picks the overload with a mask bitmap, here none, and not the one with a mask
    // colour. Add returns the index of the first new picture, which is 0 in an empty list.
    ASSERT_EQ(list.Add(&strip.bitmap, static_cast<CBitmap*>(nullptr)), 0);
    strip.dc.SelectObject(&strip.bitmap);
}

class AnimationTest : public GridItemTest
{
protected:
    void SetUp() override
    {
        view.grid = SIZE{1, 1};
        view.cellSize = SIZE{20, 20};
        view.kinds = {{{0, 0}, 11}};
        // Far longer than a test takes, so no frame falls due by itself and MakeDue alone decides
        // when one moves.
        view.periods = {{1, 100000}, {2, 100000}};
    }
    // Items 1 and 2, each one animated cell showing the list.
    void PlaceAnimated(CImageList& list, std::initializer_list<QoRelDispItem> items)
    {
        // The table is keyed by cell, so every item placed shows the same list. The list has to
        // outlive the render data that point to it.
        view.values = {{{0, 0}, reinterpret_cast<QoRelDispCellValue>(&list)}};
        LONG y = 0;
        for (QoRelDispItem item : items)
        {
            w.Place(item, POINT{0, y});
            // Each item is 22 high with its margins, so a step of 30 keeps them apart.
            y += 30;
        }
    }
    uint64_t Frame(QoRelDispItem item) { return view.GetAnimationFrame(item, QoRelDispCell{0, 0}); }
    const QoRelDispCell cell{0, 0};
};

TEST_F(AnimationTest, TheTimerWaitsForTheNearestFrameAndAtMost40Milliseconds)
{
    CImageList list;
    FillImageList(list, {RGB(255, 0, 0), RGB(0, 255, 0)});
    PlaceAnimated(list, {1, 2});
    const struct
    {
        const char* name;
        unsigned period1, period2;
        bool second;
        unsigned interval;
    } cases[] = {
        {"one animation of 100 ms", 100, 0, false, 40},
        {"100 ms and 30 ms", 100, 30, true, 30},
        {"30 ms and 100 ms", 30, 100, true, 30},
        {"one of 10 ms", 10, 0, false, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An entry that exists is kept when the animation is started again, with its old period.
        // Stopping both first makes each case begin with its own.
        view.StopAnimations(1);
        view.StopAnimations(2);
        view.periods = {{1, c.period1}, {2, c.period2}};
        view.StartAnimation(1, cell, &list);
        if (c.second)
            view.StartAnimation(2, cell, &list);
        // The result is the shortest wait among the animations, but never more than 40: periods of
        // 100 and 30 give 30, in either order, and 100 alone gives 40.
        EXPECT_EQ(w.RescheduleAnimation(), c.interval);
        EXPECT_EQ(w.GetAnimatedItems().size(), c.second ? 2u : 1u);
    }
}

TEST_F(AnimationTest, AFinishedAnimationNeitherStopsNorHastensTheOthers)
{
    CImageList list;
    FillImageList(list, {RGB(255, 0, 0), RGB(0, 255, 0)});
    PlaceAnimated(list, {1, 2});
    view.repeats = false;
    view.periods = {{1, 100}, {2, 100}};
    view.StartAnimation(1, cell, &list);
    view.StartAnimation(2, cell, &list);
    // Item 1 passes its last frame and stops there; item 2 is not due yet.
    view.MakeDue(1);
    EXPECT_EQ(w.RescheduleAnimation(), 40u);
    EXPECT_EQ(Frame(1), 1u);
    // The second due tick finds no further frame: the frame stays at 1, the end of the cycle is
    // reported once, and the item leaves the window's set.
    view.MakeDue(1);
    EXPECT_EQ(w.RescheduleAnimation(), 40u);
    EXPECT_EQ(Frame(1), 1u);
    EXPECT_EQ(view.cycleEnds, std::vector<QoRelDispItem>{1});
    EXPECT_EQ(w.GetAnimatedItems().count(1), 0u);
    // Its entry stays, so drawing it again does not start it over.
    EXPECT_TRUE(view.IsAnimating(1));
    view.StartAnimation(1, cell, &list);
    EXPECT_EQ(Frame(1), 1u);
    EXPECT_EQ(w.GetAnimatedItems().count(2), 1u);
}

TEST_F(AnimationTest, FramesAdvanceOncePerDueTickAndWrapRound)
{
    CImageList list;
    FillImageList(list, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    PlaceAnimated(list, {1});
    view.StartAnimation(1, cell, &list);
    // Placing and starting may have asked for repaints; only those of the frames are to be counted
    // below.
    w.invalidated.clear();
    // Not due: nothing moves, the period is the wait.
    EXPECT_EQ(view.AdvanceAnimations(1), 100000u);
    EXPECT_EQ(Frame(1), 0u);
    EXPECT_TRUE(w.invalidated.empty());
    std::vector<uint64_t> frames;
    for (int i = 0; i < 4; ++i)
    {
        view.MakeDue(1);
        EXPECT_EQ(view.AdvanceAnimations(1), 100000u);
        frames.push_back(Frame(1));
    }
    // Three pictures: after 2 the count goes back to 0, one step for each due tick. The cycle end
    // is reported once, at that change, also for an animation that repeats.
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 0, 1}));
    EXPECT_EQ(view.cycleEnds, std::vector<QoRelDispItem>{1});
    // Each change repaints the cell.
    ASSERT_EQ(w.invalidated.size(), 4u);
    EXPECT_EQ(Edges(w.invalidated[0]), Edges(CellRect(0, 0)));
}

TEST_F(AnimationTest, EmptyImageListsStayOnTheFirstFrame)
{
    CImageList list;
    FillImageList(list, {});
    PlaceAnimated(list, {1});
    // Both ways of ending a cycle are tried, because each depends on the number of pictures:
    // wrapping goes round by it, and playing once stops at the last. With no pictures the frame
    // has to stay 0 in both.
    for (const bool repeats : {true, false})
    {
        SCOPED_TRACE(repeats ? "repeating" : "once");
        // Drops the entry of the round before; otherwise starting again would keep it.
        view.StopAnimations(1);
        view.repeats = repeats;
        view.StartAnimation(1, cell, &list);
        view.MakeDue(1);
        view.AdvanceAnimations(1);
        EXPECT_EQ(Frame(1), 0u);
        view.MakeDue(1);
        view.AdvanceAnimations(1);
        EXPECT_EQ(Frame(1), 0u);
    }
}

TEST_F(AnimationTest, AnimationsEndWhenTheirCellOrItemIsGone)
{
    CImageList list;
    FillImageList(list, {RGB(255, 0, 0), RGB(0, 255, 0)});
    PlaceAnimated(list, {1, 2});
    view.StartAnimation(1, cell, &list);
    view.StartAnimation(2, cell, &list);
    ASSERT_EQ(w.GetAnimatedItems().size(), 2u);
    // Item 1's cell is no longer an animation; item 2 loses its render data (collapsed away).
    view.kinds = {{{0, 0}, 1}};
    // A wait of 0 means that nothing is left to advance for this item.
    EXPECT_EQ(view.AdvanceAnimations(1), 0u);
    EXPECT_FALSE(view.IsAnimating(1));
    view.kinds = {{{0, 0}, 11}};
    w.rendering.GetRenderData().Clear();
    // The render data are gone while the kind is an animation again, so it is the lost item and
    // not the kind that ends the second one. The result 0 means that no timer is needed.
    EXPECT_EQ(w.RescheduleAnimation(), 0u);
    EXPECT_TRUE(w.GetAnimatedItems().empty());
    EXPECT_FALSE(view.IsAnimating(2));
}

TEST_F(AnimationTest, TheWindowsTimerMovesTheFramesOnUntilTheCellGoes)
{
    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"animation", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(w.Create(&frame, 0, 0, 80, 80, false, false, 1, false));
    // The window's own first layout comes before the item is placed by hand.
    w.UpdateWindow();
    QoPumpFor(20);
    ASSERT_FALSE(w.IsLayoutPending());
    CImageList list;
    FillImageList(list, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    PlaceAnimated(list, {1});
    // Set before the start and short enough for the waits below: a whole round of three frames
    // takes about 60 milliseconds.
    view.periods = {{1, 20}};
    view.StartAnimation(1, cell, &list);
    // The timer runs by itself: the frames go round.
    EXPECT_TRUE(QoPumpUntil([&] { return Frame(1) == 2; }));
    EXPECT_TRUE(QoPumpUntil([&] { return Frame(1) == 0; }));
    EXPECT_FALSE(w.invalidated.empty());
    // Once the cell stops being an animation, the next tick ends it and the timer stops.
    view.kinds = {{{0, 0}, 1}};
    EXPECT_TRUE(QoPumpUntil([&] { return w.GetAnimatedItems().empty(); }));
    EXPECT_FALSE(view.IsAnimating(1));
    // The items placed by hand go before the window is destroyed, and the window before its frame.
    w.rendering.GetRenderData().Clear();
    w.DestroyWindow();
    frame.DestroyWindow();
    QoPumpFor(5);
}

TEST_F(AnimationTest, TheElementDrawsTheCurrentFrameCentred)
{
    CImageList list;
    FillImageList(list, {RGB(255, 0, 0), RGB(0, 255, 0)});
    // Equal to the side of the pictures in the list, so at normal size the measured box and the
    // picture coincide.
    view.imageExtent = 4;
    PlaceAnimated(list, {1});
    QoRelDispBasisGuiElement* element = view.GetElement(1, cell, 11);
    ASSERT_NE(element, nullptr);
    element->Attach(1, cell);
    // Works without a device context, because the size comes from the view's image extent and the
    // zoom.
    EXPECT_EQ(element->Measure(nullptr).cx, 4);
    auto draw = [&]
    {
        QoMemorySurface surface(30, 30);
        RECT r = CellRect(0, 0);
        // Attached anew for each picture, so a changed zoom is taken over before drawing.
        element->Attach(1, cell);
        element->Draw(r, &surface.dc, true);
        return surface.Image();
    };
    // The cell (1, 1, 21, 21) centres the picture at (11, 11): pixels 9..12.
    wxImage image = draw();
    // The test never starts the animation itself: the first drawing did.
    EXPECT_TRUE(view.IsAnimating(1));
    EXPECT_EQ(QoImageRow(image, 10, 7, 15, RGB(255, 0, 0)), "..####..");
    view.MakeDue(1);
    view.AdvanceAnimations(1);
    image = draw();
    EXPECT_EQ(QoImageRow(image, 10, 7, 15, RGB(0, 255, 0)), "..####..");
    // With zoom 2 the measured box doubles; an image list draws its pictures unscaled, from the
    // box's top left corner.
    w.zoom = 2.0f;
    element->Attach(1, cell);
    EXPECT_EQ(element->Measure(nullptr).cx, 8);
    image = draw();
    EXPECT_EQ(QoImageRow(image, 10, 5, 17, RGB(0, 255, 0)), "..####......");
}
} // namespace
