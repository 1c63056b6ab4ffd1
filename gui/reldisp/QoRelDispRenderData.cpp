/*
 * Holds the laid-out geometry of items as plain rectangles, to which a grid item adds an array of
 * cell records. Init or InitGrid sets identity and layer, SetCellRecord then stores laid-out
 * cells, and hit tests and Draw read the result. MoveTo turns a target position into an offset for
 * the virtual MoveBy, so a grid item carries its cells along. Small grids made by NewWithCells
 * keep their records in the object's own pool block and larger ones in a separate array, so
 * allocation, FreeCells and operator delete must agree on roomCells.
 */
#include "gui/reldisp/QoRelDispRenderData.h"

#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispLayer.h"
#include "Libs/qocore/QoFixedBlockPool.h"
#include "gui/reldisp/QoRelDispLineBlocks.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

void QoRelDispRenderItemDataBase::Init(QoRelDispItem newItem, QoRelDispItemViewBase_NoCellId* view,
                                       QoRelDispItem parent, bool isSecondary)
{
    item = newItem;
    itemView = view;
    parentItem = parent;
    secondary = isSecondary;
    rect = RECT{};
    hitRect = RECT{};
    linked = nullptr;
    hostsWindows = 0;
    // Taken once here, so IsOnVisibleLayer needs no lookup later. Without a view the layer stays
    // null, which counts as visible.
    layer = view != nullptr ? view->GetItemLayer(newItem, view, parent) : nullptr;
}

void QoRelDispRenderItemDataBase::Reset()
{
    hostsWindows = 0;
}

void QoRelDispRenderItemDataBase::MoveTo(POINT position, POINT anchor)
{
    // The offset is measured from the chosen corner. With rect 10..30 across, position.x 50 and
    // anchor.x -1, dx is 50 - 30 = 20 and the item ends at 30..50; any other anchor.x gives dx 40
    // and 50..70.
    const LONG fromX = anchor.x == -1 ? rect.right : rect.left;
    const LONG fromY = anchor.y == -1 ? rect.bottom : rect.top;
    const LONG dx = position.x - fromX;
    const LONG dy = position.y - fromY;
    if (dx != 0 || dy != 0)
        MoveBy(dx, dy);
}

void QoRelDispRenderItemDataBase::MoveBy(LONG dx, LONG dy)
{
    // hitRect moves even when it is unset: it keeps its zero size, so GetHitRect still falls back
    // to rect.
    for (RECT* r : {&rect, &hitRect})
    {
        r->left += dx;
        r->right += dx;
        r->top += dy;
        r->bottom += dy;
    }
}

RECT QoRelDispRenderItemDataBase::GetHitRect() const
{
    const bool hasHitRect = hitRect.right - hitRect.left > 0 || hitRect.bottom - hitRect.top > 0;
    return hasHitRect ? hitRect : rect;
}

bool QoRelDispRenderItemDataBase::IsOnVisibleLayer() const
{
    return layer == nullptr || layer->visible;
}

bool QoRelDispRenderItemDataBase::HasWaypointParent() const
{
    // Item 0 counts as no parent, and the parent's view is reached through the data source, so a
    // missing view or source also gives false.
    if (parentItem == 0 || itemView == nullptr || itemView->GetDataSource() == nullptr)
        return false;
    QoRelDispItemViewBase_NoCellId* parentView = itemView->GetDataSource()->GetItemView(parentItem);
    return parentView != nullptr && parentView->GetKind() == 3;
}

void QoRelDispRenderItemDataBase_GridItem::InitGrid(QoRelDispItem newItem,
                                                    QoRelDispItemViewBase_NoCellId* view, SIZE gridSize,
                                                    QoRelDispItem parent, const RECT& margins, bool fill,
                                                    bool isSecondary)
{
    Init(newItem, view, parent, isSecondary);
    // A model that reports a negative size gets an empty grid, not a huge allocation.
    columns = gridSize.cx > 0 ? gridSize.cx : 0;
    rows = gridSize.cy > 0 ? gridSize.cy : 0;
    itemMargins = margins;
    fillBackgrounds = fill ? 1 : 0;
    AllocateCells();
}

namespace
{
constexpr long long kMaxCells = 1LL << 28;
// Grids of up to this many cells share their item's block.
constexpr int kPooledCells = 8;
// Where the cells start after the object.
constexpr size_t kRoomOffset =
    (sizeof(QoRelDispRenderItemDataBase_GridItem) + alignof(QoRelDispCellRecord) - 1) /
    alignof(QoRelDispCellRecord) * alignof(QoRelDispCellRecord);

// The pool of blocks of an item with room for that many cells. The pools are never freed: render
// data may still go after static destruction. Render data live on the window's thread only.
QoFixedBlockPool& CellPool(int cells)
{
    static QoFixedBlockPool* pools[kPooledCells + 1] = {};
    QoFixedBlockPool*& pool = pools[cells];
    if (pool == nullptr)
    {
        const size_t bytes = kRoomOffset + size_t(cells) * sizeof(QoRelDispCellRecord);
        pool = new QoFixedBlockPool(bytes, (size_t{64} << 10) / bytes);
    }
    return *pool;
}
} // namespace

// Placeholders stand for most lines of a large tree: blocks without a heap header each, as the lines.
void* QoRelDispRenderItemDataBase_Placeholder::operator new(size_t bytes)
{
    return QoRelDispLineBlocks::Allocate(bytes);
}

void QoRelDispRenderItemDataBase_Placeholder::operator delete(void* block, size_t bytes)
{
    QoRelDispLineBlocks::Free(block, bytes);
}

QoRelDispRenderItemDataBase_GridItem* QoRelDispRenderItemDataBase_GridItem::NewWithCells(SIZE gridSize)
{
    // Negative sides count as 0, as in InitGrid, and the product is taken in 64 bits so that it
    // cannot overflow. A 2 by 3 grid gives 6 and takes its block from the pool for 6 cells.
    const long long count = (long long)std::max<LONG>(gridSize.cx, 0) * std::max<LONG>(gridSize.cy, 0);
    // Larger grids keep their cells apart, allocated without throwing.
    if (count <= 0 || count > kPooledCells)
        return new QoRelDispRenderItemDataBase_GridItem;
    void* block = CellPool(int(count)).Allocate();
    if (block == nullptr)
        throw std::bad_alloc();
    auto* data = new (block) QoRelDispRenderItemDataBase_GridItem;
    // Tells operator delete which pool the block came from, so it must not change while the object
    // lives.
    data->roomCells = int(count);
    return data;
}

void QoRelDispRenderItemDataBase_GridItem::operator delete(QoRelDispRenderItemDataBase_GridItem* data,
                                                           std::destroying_delete_t)
{
    // Read before the destructor runs, since the member may not be read once the object's life has
    // ended.
    const int room = data->roomCells;
    data->~QoRelDispRenderItemDataBase_GridItem();
    if (room > 0)
        CellPool(room).Free(data);
    else
        ::operator delete(data);
}

QoRelDispCellRecord* QoRelDispRenderItemDataBase_GridItem::Room()
{
    return reinterpret_cast<QoRelDispCellRecord*>(reinterpret_cast<char*>(this) + kRoomOffset);
}

QoRelDispRenderItemDataBase_GridItem::~QoRelDispRenderItemDataBase_GridItem()
{
    FreeCells();
}

void QoRelDispRenderItemDataBase_GridItem::FreeCells()
{
    // Cells in the room are part of the object's own block and must not go to delete[]; otherwise
    // the pointer is null or a separate array.
    if (roomCells == 0 || cells != Room())
        delete[] cells;
    cells = nullptr;
}

void QoRelDispRenderItemDataBase_GridItem::AllocateCells()
{
    FreeCells();
    const long long count = (long long)columns * rows;
    if (count <= 0 || count > kMaxCells)
        return;
    if (count <= roomCells)
    {
        // The records hold nothing to destroy: constructing over old ones clears them.
        static_assert(std::is_trivially_destructible_v<QoRelDispCellRecord>);
        cells = Room();
        std::uninitialized_value_construct_n(cells, size_t(count));
        return;
    }
    // A failed allocation leaves cells null: CellCount then gives 0 and GetCellRecord null,
    // although columns and rows keep their values.
    cells = new (std::nothrow) QoRelDispCellRecord[size_t(count)];
}

void QoRelDispRenderItemDataBase_GridItem::Reset()
{
    QoRelDispRenderItemDataBase::Reset();
    AllocateCells();
}

void QoRelDispRenderItemDataBase_GridItem::Draw(CDC* dc, POINT scrollOffset, const RECT* clip, bool visible)
{
    if (itemView != nullptr)
        itemView->DrawItem(dc, this, scrollOffset, clip, visible);
}

QoRelDispCellRecord* QoRelDispRenderItemDataBase_GridItem::CellAtPoint(POINT point)
{
    for (int i = CellCount() - 1; i >= 0; --i)
        if (QoRelDispPtInRect(cells[size_t(i)].hitRect, point))
            return &cells[size_t(i)];
    return nullptr;
}

QoRelDispCellRecord* QoRelDispRenderItemDataBase_GridItem::GetCellRecord(QoRelDispCell cell)
{
    if (!cells || cell.x < 0 || cell.y < 0 || cell.x >= columns || cell.y >= rows)
        return nullptr;
    // Row by row: in a grid of 4 columns, the cell at x 1, y 2 is record 1 + 4 * 2 = 9.
    return &cells[size_t(cell.x) + size_t(columns) * size_t(cell.y)];
}

const QoRelDispCellRecord* QoRelDispRenderItemDataBase_GridItem::GetCellRecord(QoRelDispCell cell) const
{
    return const_cast<QoRelDispRenderItemDataBase_GridItem*>(this)->GetCellRecord(cell);
}

void QoRelDispRenderItemDataBase_GridItem::SetCellRecord(const QoRelDispCellRecord& record)
{
    QoRelDispCellRecord* slot = GetCellRecord(record.id);
    if (slot == nullptr)
        return;
    *slot = record;
    // Only raised here, so overwriting such a cell does not lower it; Init and Reset put it back
    // to 0.
    if (record.kind == 6 || record.kind == 7)
        hostsWindows = 1;
    if (record.id.x == 0 && record.id.y == 0)
        rect = QoRelDispNormalized(record.drawRect);
}

void QoRelDispRenderItemDataBase_GridItem::MoveBy(LONG dx, LONG dy)
{
    // The base moves the item's two rectangles; the cell rectangles are kept in the same
    // coordinates and need the same offset.
    QoRelDispRenderItemDataBase::MoveBy(dx, dy);
    for (int i = 0; i < CellCount(); ++i)
        for (RECT* r : {&cells[size_t(i)].drawRect, &cells[size_t(i)].hitRect})
        {
            r->left += dx;
            r->right += dx;
            r->top += dy;
            r->bottom += dy;
        }
}
