#pragma once

// The item view from which every item view of the RDF/OWL views derives. When an item is laid out,
// the subclass records every visible part of it (a name field, an icon, a check box, an expand
// button, a combo box, a nested window or diagram) as a cell of the item's render data, with its
// rectangles, its measured size, its content and the in-item element that draws and edits it.
// Drawing, hit testing and the queries for a part's text, font, colour and rectangle then answer
// from the cells without measuring again.

#include <cstdint>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispRenderData.h"

class QoRelDispItemViewBase_Buffered;

// One run of a rich text cell: its text and the three numbers the rich text element reads.
struct QoRelDispTextRun
{
    QoString text;
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
};
using QoRelDispTextRuns = std::vector<QoRelDispTextRun>;

// The kinds of cell content.
enum : int32_t
{
    QO_CELL_EMPTY = 0,
    QO_CELL_TEXT = 1,
    QO_CELL_RICHTEXT = 2,
    QO_CELL_COMBO = 3,
    QO_CELL_ICON = 4,
    QO_CELL_EXPANDBUTTON = 5,
    QO_CELL_WINDOW = 6,
    QO_CELL_DIAGRAM = 7,
    QO_CELL_CHECKBOX = 10,
    QO_CELL_ANIMATION = 11,
};

class QoRelDispItemViewBase_Buffered_RenderData_Cell
{
public:
    QoRelDispItemViewBase_Buffered_RenderData_Cell() = default;
    virtual ~QoRelDispItemViewBase_Buffered_RenderData_Cell() = default;

    // Drops the content the cell owns and makes it hold nothing.
    void Clear();
    // The text of a text-like cell (types 1, 3, 10), the runs joined for type 2; else empty.
    QoString GetText() const;
    bool HasTextContent() const
    {
        return type == QO_CELL_TEXT || type == QO_CELL_COMBO || type == QO_CELL_CHECKBOX;
    }

    QoRelDispCell id{-1, -1};
    RECT elementRect{};
    RECT hitRect{};
    SIZE size{};
    int32_t type = -1;
    // Owned texts of types 1, 3 and 10, runs of type 2.
    QoString text;
    QoRelDispTextRuns runs;
    // Not owned: the icon (4), the expanded state (5), the window (6), the diagram (7), the animation (11).
    uintptr_t handle = 0;
    CFont* font = nullptr;
    COLORREF textColor = 0;
    QoRelDispBasisGuiElement* element = nullptr;
};

class QoRelDispItemViewBase_Buffered_RenderData : public QoRelDispRenderItemDataBase
{
public:
    using Cell = QoRelDispItemViewBase_Buffered_RenderData_Cell;

    QoRelDispItemViewBase_Buffered_RenderData(QoRelDispItem key, QoRelDispItemViewBase_Buffered* view,
                                              QoRelDispItem parent, int32_t cellCount);
    ~QoRelDispItemViewBase_Buffered_RenderData() override = default;

    void Draw(CDC* dc, POINT scrollOffset, const RECT* clip, bool visible) override;
    // Moves the item, its two points and every cell so that its left (right with anchor.x -1) and
    // top (bottom with anchor.y -1) edges land on the position.
    void MoveTo(POINT position, POINT anchor) override;

    int32_t GetCellCount() const { return static_cast<int32_t>(cells.size()); }
    Cell* GetCell(int32_t index)
    {
        return index >= 0 && index < GetCellCount() ? &cells[size_t(index)] : nullptr;
    }
    // The cell with the id; null when none holds it.
    Cell* FindCell(const QoRelDispCell& id);
    const Cell* FindCell(const QoRelDispCell& id) const;
    // Makes room for at least the count of cells (the new ones empty).
    void EnsureCells(int32_t count);

    QoRelDispItemViewBase_Buffered* GetBufferedView() const { return bufferedView; }

    // Two further points of the item (the subclasses' connector anchors).
    POINT point1{};
    POINT point2{};
    std::vector<Cell> cells;
    // Bit 0: the cells carry their own text colour.
    uint32_t flags = 1;

protected:
    void MoveBy(LONG dx, LONG dy) override;

private:
    QoRelDispItemViewBase_Buffered* bufferedView;
};

class QoRelDispItemViewBase_Buffered : public QoRelDispItemViewBase
{
public:
    using RenderData = QoRelDispItemViewBase_Buffered_RenderData;
    using Cell = QoRelDispItemViewBase_Buffered_RenderData_Cell;

    explicit QoRelDispItemViewBase_Buffered(QoRelDispItemDataSource* source);
    ~QoRelDispItemViewBase_Buffered() override;

    // --- framework operations answered from the cells ---
    void DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT scrollOffset, const RECT* clip,
                  bool visible) override;
    // The id of the last cell whose hit rectangle holds the point (content coordinates).
    QoRelDispCell GetCellAt(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point) override;
    int GetCellKind(QoRelDispItem item, const QoRelDispCell& cell) override;
    QoRelDispCellValue GetCellValue(QoRelDispItem item, const QoRelDispCell& cell) override;
    QoString GetCellText(QoRelDispItem item, const QoRelDispCell& cell) override;
    void SetCellValue(QoRelDispItem, const QoRelDispCell&, const QoString&) override {}
    RECT GetCellRect(QoRelDispItem item, const QoRelDispCell& cell) override;
    CFont* GetCellFont(QoRelDispItem item, const QoRelDispCell& cell) override;
    COLORREF GetCellTextColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    // A change inside the item: unless quiet, the item is laid out again.
    virtual void OnItemContentChanged(QoRelDispItem item, bool quiet);

    // --- added ---
    void SetTextRuns(const QoRelDispTextRuns& runs) { pendingRuns = runs; }
    const QoRelDispTextRuns& GetTextRuns() const { return pendingRuns; }
    virtual RenderData* CreateRenderData(QoRelDispItem key, QoRelDispItem parent, int32_t cellCount);
    virtual void DrawCell(CDC* dc, RenderData* data, Cell& cell, POINT origin, const RECT* clip,
                          uint32_t flags);
    // The background of a part of the item: white unselected; selected, light blue in a focused
    // window (also while active or drawing for output) and light grey otherwise.
    virtual COLORREF GetCellBackColor(QoRelDispItem item, bool selected);
    COLORREF GetCellBackColor(QoRelDispItem item, const QoRelDispCell& cell) override;
    // The item's render data in the window, as this view built it; null when none.
    RenderData* FindRenderDataOf(QoRelDispItem item) const;

    // --- cell adders: fill the cell, measure it, place it at the position and widen the extent ---
    void AddTextCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell, const QoString& text,
                     POINT position, POINT spacing, POINT& extent, CFont* font, COLORREF colour, CDC* dc,
                     bool reuseSize, bool collapseEmpty, bool rich = false);
    void AddComboCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell, const QoString& text,
                      POINT position, POINT spacing, POINT& extent, CFont* font, COLORREF colour, CDC* dc,
                      bool reuseSize, bool collapseEmpty);
    void AddCheckBoxCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell, const QoString& caption,
                         POINT position, POINT spacing, POINT& extent, CFont* font, COLORREF colour, CDC* dc,
                         bool reuseSize);
    void AddIconCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell, HICON icon, POINT position,
                     POINT spacing, POINT& extent, CDC* dc, bool reuseSize);
    void AddExpandButtonCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell, bool expanded,
                             POINT position, POINT spacing, POINT& extent, CDC* dc, bool reuseSize);
    void AddWindowCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell, CWnd* window, POINT position,
                       POINT spacing, POINT& extent, CDC* dc, bool reuseSize);
    void AddDiagramCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell, void* diagram, SIZE size,
                        POINT position, POINT spacing, POINT& extent);

    // Whether the last adder measured (false when it kept the stored size); for tests.
    bool LastAddMeasured() const { return lastMeasured; }

protected:
    // The shared procedure of the adders.
    void AddCell(QoRelDispItem key, const QoRelDispCell& id, Cell& cell, int32_t type, int elementKind,
                 const QoString* text, uintptr_t handle, POINT position, POINT spacing, POINT& extent,
                 CFont* font, COLORREF colour, bool withText, CDC* dc, bool reuseSize, bool collapseEmpty,
                 const SIZE* givenSize);

    QoRelDispTextRuns pendingRuns;
    QoString scratchText;
    bool lastMeasured = false;
};
