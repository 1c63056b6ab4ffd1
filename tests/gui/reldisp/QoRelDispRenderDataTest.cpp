/*
 * Exercises the render data of display items without a window: how the hit rectangle is chosen,
 * how an item and its cells move together, and how grid cells are stored and looked up. The grid
 * tests call InitGrid first, fill cells through SetCellRecord, then read them back by cell id, by
 * point or straight from the cell array. Rectangles are half-open, so a right edge no longer
 * belongs to its cell.
 */
#include "gui/reldisp/QoRelDispRenderData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct Plain : QoRelDispRenderItemDataBase
{
    void Draw(CDC*, POINT, const RECT*, bool) override {}
};

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(QoRelDispRenderData, HitRectFallsBackToTheItemRectOnlyWhenBothSidesAreEmpty)
{
    Plain d;
    d.rect = RECT{0, 0, 50, 20};
    d.hitRect = RECT{10, 0, 10, 20}; // zero width, positive height
    // The fallback needs both width and height to be zero; a test for either one would return the
    // item rectangle here.
    EXPECT_TRUE(Same(d.GetHitRect(), d.hitRect));
    d.hitRect = RECT{};
    EXPECT_TRUE(Same(d.GetHitRect(), d.rect));
}

TEST(QoRelDispRenderData, MoveToPutsTheChosenCornerOnThePosition)
{
    const struct
    {
        // Chosen per axis: 0 puts the left or top edge on the position, -1 the right or bottom
        // edge. For the 50 by 20 item, {-1, 0} at (100, 200) gives x 50 to 100 and y 200 to 220.
        POINT anchor;
        RECT expected;
    } cases[] = {
        {{0, 0}, {100, 200, 150, 220}}, {{-1, -1}, {50, 180, 100, 200}}, {{-1, 0}, {50, 200, 100, 220}}};
    for (const auto& c : cases)
    {
        QoRelDispRenderItemDataBase_GridItem d;
        d.InitGrid(1, nullptr, SIZE{1, 1}, 0, RECT{}, false, false);
        d.rect = RECT{10, 10, 60, 30};
        d.hitRect = RECT{10, 10, 20, 30};
        QoRelDispCellRecord cell;
        cell.id = {0, 0};
        cell.drawRect = cell.hitRect = RECT{11, 11, 59, 29};
        d.SetCellRecord(cell);
        // Left at the cell's 48 by 18, the item would miss the expected corners.
        d.rect = RECT{10, 10, 60, 30}; // cell (0, 0) also set the item rectangle
        d.MoveTo(POINT{100, 200}, c.anchor);
        EXPECT_TRUE(Same(d.rect, c.expected)) << c.anchor.x << "," << c.anchor.y;
        // The hit rectangle and the cells must shift by the same offset as the item: for {-1, -1}
        // that is 40 and 170, so the cell's left edge goes from 11 to 51.
        const LONG dx = c.expected.left - 10;
        const LONG dy = c.expected.top - 10;
        EXPECT_TRUE(Same(d.hitRect, RECT{10 + dx, 10 + dy, 20 + dx, 30 + dy}));
        EXPECT_TRUE(Same(d.GetCellRecord({0, 0})->drawRect, RECT{11 + dx, 11 + dy, 59 + dx, 29 + dy}));
    }
}

TEST(QoRelDispRenderData, CellLookupsOverlapsAndEmptyGrids)
{
    QoRelDispRenderItemDataBase_GridItem d;
    d.InitGrid(1, nullptr, SIZE{2, 2}, 0, RECT{1, 1, 1, 1}, true, false);
    for (LONG row = 0; row < 2; ++row)
        for (LONG col = 0; col < 2; ++col)
        {
            QoRelDispCellRecord cell;
            cell.id = {col, row};
            cell.spanOrigin = cell.id;
            // Cells are 15 wide but start 10 apart, so neighbours in a row share 5 pixels, while
            // rows only touch.
            cell.hitRect = cell.drawRect = RECT{col * 10, row * 10, col * 10 + 15, row * 10 + 10};
            cell.kind = col == 1 && row == 1 ? 6 : 1;
            d.SetCellRecord(cell);
        }
    EXPECT_EQ(d.hostsWindows, 1);
    EXPECT_TRUE(Same(d.rect, RECT{0, 0, 15, 10}));
    // (12, 5) lies in cells (0, 0) and (1, 0): the higher index wins.
    EXPECT_EQ(d.CellAtPoint(POINT{12, 5})->id, (QoRelDispCell{1, 0}));
    EXPECT_EQ(d.CellAtPoint(POINT{25, 5}), nullptr); // right edges are outside
    // Row-major index 2 is the valid slot of cell (0, 1), so the column must be checked by itself.
    EXPECT_EQ(d.GetCellRecord({2, 0}), nullptr);
    EXPECT_EQ(d.GetCellRecord({-1, 0}), nullptr);
    EXPECT_EQ(d.GetCellRecord({1, 1})->kind, 6);
    // Records outside the grid are ignored.
    QoRelDispCellRecord outside;
    outside.id = {5, 5};
    d.SetCellRecord(outside);
    d.Reset();
    EXPECT_EQ(d.hostsWindows, 0);
    // Reset keeps the grid's size: the record is still found, but cleared.
    EXPECT_EQ(d.GetCellRecord({0, 0})->id, kQoRelDispNoCell);

    for (SIZE size : {SIZE{0, 0}, SIZE{3, 0}, SIZE{-1, 4}})
    {
        QoRelDispRenderItemDataBase_GridItem empty;
        empty.InitGrid(2, nullptr, size, 0, RECT{}, false, false);
        EXPECT_EQ(empty.CellCount(), 0);
        EXPECT_EQ(empty.CellAtPoint(POINT{0, 0}), nullptr);
        EXPECT_EQ(empty.GetCellRecord({0, 0}), nullptr);
    }
}

// Small grids keep their cells in the item's own block; a grid that outgrows the block it was made
// with, or a large one, gets cells of its own. Either way records start cleared, Reset clears them,
// and the item is deleted through the base class (the sanitizers check the block and its size).
TEST(QoRelDispRenderData, CellsInTheItemsBlockOrApart)
{
    const struct
    {
        SIZE madeFor;
        // Room is counted in cells, not by shape: a block made for 2x2 also holds 1x3.
        SIZE grid;
        bool inBlock;
    } cases[] = {
        {{3, 1}, {3, 1}, true},   {{1, 1}, {1, 1}, true},  {{2, 2}, {1, 3}, true},
        {{3, 1}, {4, 1}, false},  {{0, 0}, {2, 1}, false}, {{100, 1}, {100, 1}, false},
        {{-2, 3}, {1, 1}, false}, {{3, 1}, {0, 0}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.madeFor.cx << "x" << c.madeFor.cy << " holding " << c.grid.cx << "x" << c.grid.cy);
        auto* d = QoRelDispRenderItemDataBase_GridItem::NewWithCells(c.madeFor);
        d->InitGrid(7, nullptr, c.grid, 0, RECT{}, false, false);
        // Each side is clamped before multiplying; a zero count also keeps the loops below from
        // dividing by a zero width.
        const int count = int(std::max<LONG>(c.grid.cx, 0) * std::max<LONG>(c.grid.cy, 0));
        ASSERT_EQ(d->CellCount(), count);
        const auto* block = reinterpret_cast<const char*>(d);
        const auto* first = reinterpret_cast<const char*>(d->Cells());
        EXPECT_EQ(first > block && first < block + sizeof(*d) + 64 * sizeof(QoRelDispCellRecord), c.inBlock);
        for (int i = 0; i < count; ++i)
        {
            const QoRelDispCell id{i % c.grid.cx, i / c.grid.cx};
            EXPECT_EQ(d->GetCellRecord(id)->id, kQoRelDispNoCell);
            QoRelDispCellRecord record;
            record.id = id;
            record.kind = 6;
            // The left edge carries the index, so the next loop can tell that each record reached
            // its own row-major slot.
            record.drawRect = RECT{i, 0, i + 1, 1};
            d->SetCellRecord(record);
        }
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(d->Cells()[i].drawRect.left, i);
        d->Reset();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(d->Cells()[i].kind, 0);
        QoRelDispRenderItemDataBase* base = d;
        delete base;
    }
}
} // namespace
