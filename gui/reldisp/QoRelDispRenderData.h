#pragma once
// Render data: the laid-out geometry of one item (and of the cells of a grid item).

#include "gui/reldisp/QoRelDispTypes.h"

#include <memory>
#include <new>

class CDC;
class CPen;
class QoRelDispItemViewBase_NoCellId;
class QoRelDispBasisGuiElement;
class QoRelDispLayer;
class QoRelDispRenderItemDataBase_GridItem;

class QoRelDispRenderItemDataBase
{
public:
    QoRelDispRenderItemDataBase() = default;
    QoRelDispRenderItemDataBase(const QoRelDispRenderItemDataBase&) = delete;
    QoRelDispRenderItemDataBase& operator=(const QoRelDispRenderItemDataBase&) = delete;
    virtual ~QoRelDispRenderItemDataBase() = default;

    virtual void Init(QoRelDispItem item, QoRelDispItemViewBase_NoCellId* view, QoRelDispItem parent,
                      bool secondary);
    virtual void Reset();
    // Moves the item so that one corner lands on the position: the right (bottom) edge when
    // anchor.x (anchor.y) is -1, else the left (top) edge.
    virtual void MoveTo(POINT position, POINT anchor);
    virtual void Draw(CDC* dc, POINT scrollOffset, const RECT* clip, bool visible) = 0;
    virtual RECT GetHitRect() const;
    virtual bool IsPlaceholder() const { return false; }
    // Cheaper than a dynamic_cast in walks over every render data.
    virtual QoRelDispRenderItemDataBase_GridItem* AsGridItem() { return nullptr; }

    bool IsOnVisibleLayer() const;
    bool HasWaypointParent() const;

    QoRelDispItem item = 0;
    QoRelDispItemViewBase_NoCellId* itemView = nullptr;
    QoRelDispItem parentItem = 0;
    QoRelDispRenderItemDataBase* linked = nullptr;
    int hostsWindows = 0;
    // Beside the other flag: one render data stands for every line of a large tree.
    bool secondary = false;
    RECT rect{};
    RECT hitRect{};
    QoRelDispLayer* layer = nullptr;

protected:
    // Moves both rectangles (and, in grid items, the cells) by the offset.
    virtual void MoveBy(LONG dx, LONG dy);
};

// One cell of a grid item's layout.
struct QoRelDispCellRecord
{
    QoRelDispCell id{};
    RECT drawRect{};
    RECT hitRect{};
    int kind = 0;
    QoRelDispBasisGuiElement* element = nullptr;
    QoRelDispCell spanOrigin{};
    CPen* bottomLinePen = nullptr;
    CPen* rightLinePen = nullptr;
};

class QoRelDispRenderItemDataBase_GridItem : public QoRelDispRenderItemDataBase
{
public:
    QoRelDispRenderItemDataBase_GridItem() = default;
    ~QoRelDispRenderItemDataBase_GridItem() override;
    // A grid item with room for the cells of a small grid of that size in its own block, taken
    // from a pool of blocks of that size: no heap allocation per item, and the cells next to the
    // record they belong to.
    static QoRelDispRenderItemDataBase_GridItem* NewWithCells(SIZE gridSize);
    // Gives a pooled item's block back to its pool, any other to the heap.
    static void operator delete(QoRelDispRenderItemDataBase_GridItem* data, std::destroying_delete_t);

    void InitGrid(QoRelDispItem item, QoRelDispItemViewBase_NoCellId* view, SIZE gridSize,
                  QoRelDispItem parent, const RECT& itemMargins, bool fillBackgrounds, bool secondary);
    void Reset() override;
    void Draw(CDC* dc, POINT scrollOffset, const RECT* clip, bool visible) override;
    QoRelDispRenderItemDataBase_GridItem* AsGridItem() override { return this; }
    // The record with the highest index whose hit rectangle holds the point; none without cells.
    virtual QoRelDispCellRecord* CellAtPoint(POINT point);

    QoRelDispCellRecord* GetCellRecord(QoRelDispCell cell);
    const QoRelDispCellRecord* GetCellRecord(QoRelDispCell cell) const;
    void SetCellRecord(const QoRelDispCellRecord& record);
    int CellCount() const { return cells ? columns * rows : 0; }
    QoRelDispCellRecord* Cells() { return cells; }

    RECT itemMargins{};
    int fillBackgrounds = 0;
    int columns = 0;
    int rows = 0;

protected:
    void MoveBy(LONG dx, LONG dy) override;

private:
    void AllocateCells();
    void FreeCells();
    QoRelDispCellRecord* Room();
    // How many cells fit in the room after the object; more go on the heap.
    int roomCells = 0;
    QoRelDispCellRecord* cells = nullptr;
};

// Stands for an item whose full layout is postponed; draws nothing.
class QoRelDispRenderItemDataBase_Placeholder : public QoRelDispRenderItemDataBase
{
public:
    void Draw(CDC*, POINT, const RECT*, bool) override {}
    bool IsPlaceholder() const override { return true; }
    // Placeholders stand for most lines of a large tree: they share the blocks of the tree grid's
    // lines, one after the other in layout order, without a heap header each.
    static void* operator new(size_t bytes);
    static void operator delete(void* block, size_t bytes);
};
