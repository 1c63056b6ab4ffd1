/*
 * Lays out display items as grids of cells, paints them, and answers which cell is at a point,
 * which editable cell comes next and what text an item holds. BuildRenderData measures the cells
 * and stores a rectangle, kind, element and line pens in one record per cell, row after row.
 * Painting, hit tests and cell lookups then work from those records and do not measure again.
 * Stored rectangles are in layout coordinates, and the drawing code turns them into screen or
 * overview coordinates. A cell that spans others owns the whole block, and the records under it
 * only point back to it. The expand button reuses all this as a grid of one cell.
 */
#include "gui/reldisp/QoRelDispGridItemView.h"

#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A shown cell names itself as spanOrigin, and a record with the no-cell value there has no block
// over it. If (0, 0) spans two columns, the record of (1, 0) holds spanOrigin (0, 0) and counts as
// covered.
bool IsCovered(const QoRelDispCellRecord& record)
{
    return record.spanOrigin != kQoRelDispNoCell && record.spanOrigin != record.id;
}

// The offset is subtracted: a left edge of 120 with an offset of 100 lands at 20.
RECT Shifted(const RECT& r, POINT offset)
{
    return RECT{r.left - offset.x, r.top - offset.y, r.right - offset.x, r.bottom - offset.y};
}
} // namespace

QoRelDispRenderItemDataBase_GridItem* QoRelDispItemViewBase_GridItem::CreateRenderData(QoRelDispItem item,
                                                                                       QoRelDispItem parent)
{
    const SIZE gridSize = GetGridSize(item);
    // The same gridSize goes to the allocation and to InitGrid, so the number of records and the
    // column and row counts used to index them agree.
    auto* data = QoRelDispRenderItemDataBase_GridItem::NewWithCells(gridSize);
    data->InitGrid(item, this, gridSize, parent, GetItemMargins(item), FillsCellBackgrounds(item), false);
    return data;
}

// Works in two passes. The first goes column by column and fixes left and right edges; the second
// goes row by row and fixes tops and bottoms, because a row's height is known only when all its
// cells are measured. The caller receives the new object even when the grid is empty.
QoRelDispRenderItemDataBase* QoRelDispItemViewBase_GridItem::BuildRenderData(QoRelDispItem item,
                                                                             QoRelDispItem parent,
                                                                             POINT origin, POINT, CDC* dc)
{
    QoRelDispRenderItemDataBase_GridItem* data = CreateRenderData(item, parent);
    const int columns = data->columns;
    const int rows = data->rows;
    // Without cells there is no record (0, 0) for the end of the method to read, so an empty grid
    // leaves here.
    if (rows <= 0 || data->CellCount() == 0)
        return data;
    const RECT margins = data->itemMargins;
    const LONG x0 = origin.x + margins.left;
    const LONG y0 = origin.y + margins.top;
    // Each row keeps its own next left edge, so cells that are not aligned may start at different
    // places in the same column.
    std::vector<LONG> nextX(size_t(rows), x0);
    std::vector<LONG> rowHeight(size_t(rows), 0);
    // The cell's own height is kept beside the row's height because a centred cell needs both in
    // the second pass.
    std::vector<LONG> ownHeight(size_t(columns) * size_t(rows), 0);
    auto record = [&](int c, int r) -> QoRelDispCellRecord&
    { return data->Cells()[size_t(c) + size_t(columns) * size_t(r)]; };
    // Column-aligned cells waiting for their last column's right edge.
    struct Aligned
    {
        QoRelDispCell cell;
        int lastColumn;
    };
    std::vector<Aligned> aligned;
    LONG columnRight = x0;
    // Columns form the outer loop because the right edge of an aligned cell depends on every row
    // of its column, and the next column starts from that edge.
    for (int c = 0; c < columns; ++c)
    {
        if (c > 0)
        {
            // The right edge under the bottom cell of the previous column is the starting value,
            // so an aligned cell here cannot end to the left of it. If that cell is covered, the
            // block's origin holds the real edge.
            const QoRelDispCellRecord& previous = record(c - 1, rows - 1);
            const QoRelDispCellRecord* shown =
                IsCovered(previous) ? data->GetCellRecord(previous.spanOrigin) : &previous;
            columnRight = shown != nullptr ? shown->drawRect.right : columnRight;
        }
        for (int r = 0; r < rows; ++r)
        {
            const QoRelDispCell cell{c, r};
            QoRelDispCellRecord& rec = record(c, r);
            if (IsCovered(rec))
            {
                const QoRelDispCellRecord* spanOrigin = data->GetCellRecord(rec.spanOrigin);
                if (spanOrigin == nullptr)
                    continue;
                // A covered cell is not measured. It only moves its row's next left edge past the
                // block, plus one pixel if it has a right line. The origin already has its edges,
                // since placing it is what marked this cell as covered.
                nextX[size_t(r)] =
                    spanOrigin->drawRect.right + (GetCellLinePen(item, cell, true) != nullptr ? 1 : 0);
                const SIZE span = GetCellSpan(item, rec.spanOrigin);
                // In the block's last column its right edge also counts for the column. The span
                // is cut at the grid: an origin in column 2 with a span of 5 in a four-column grid
                // ends at min(6, 3) = 3.
                if (std::min<LONG>(rec.spanOrigin.x + std::max<LONG>(span.cx, 1) - 1, columns - 1) == c)
                    columnRight = std::max(columnRight, spanOrigin->drawRect.right);
                continue;
            }
            const int kind = GetCellKind(item, cell);
            QoRelDispBasisGuiElement* element = GetElement(item, cell, kind);
            SIZE size{0, 0};
            // A fixed size skips the element entirely. Otherwise the element has to be attached to
            // this cell and prepared before Measure, or it would measure without this cell's
            // content.
            if (!GetFixedCellSize(item, cell, size) && element != nullptr)
            {
                element->Attach(item, cell);
                PrepareCellElement(item, cell, element);
                size = element->Measure(dc);
            }
            const RECT cellMargins = GetCellMargins(item, cell);
            LONG width = size.cx + cellMargins.left + cellMargins.right;
            // The limits apply to the width with margins included. The maximum is applied last and
            // wins a conflict: a minimum of 50 and a maximum of 40 give 40.
            width = std::max<LONG>(width, GetCellMinWidth(item, cell));
            width = std::min<LONG>(width, GetCellMaxWidth(item, cell));
            const LONG height = size.cy + cellMargins.top + cellMargins.bottom;
            const LONG left = nextX[size_t(r)];
            LONG right = left + width;
            rowHeight[size_t(r)] = std::max(rowHeight[size_t(r)], height);
            ownHeight[size_t(c) + size_t(columns) * size_t(r)] = height;
            const SIZE span = GetCellSpan(item, cell);
            const LONG spanColumns = std::max<LONG>(span.cx, 1);
            const LONG spanRows = std::max<LONG>(span.cy, 1);
            // A cell that reaches the last column is aligned whatever AlignsColumn says, so that
            // the rows end flush on the right. With three columns, a cell in column 1 spanning two
            // gives 1 + 2 - 1 = 2 and qualifies.
            const bool isAligned =
                (AlignsColumn(item, cell) && spanColumns == 1) || c + spanColumns - 1 >= columns - 1;
            if (isAligned)
            {
                // The edge can still grow in later rows. If row 0 ends at 80 and row 1 at 100, row
                // 0 keeps 80 for now and is widened to 100 by the loop after the rows, which is
                // why the cell goes on the list.
                right = std::max(right, columnRight);
                columnRight = right;
                aligned.push_back({cell, int(std::min<LONG>(c + spanColumns - 1, columns - 1))});
            }
            // Marks the rest of the block as covered. Those cells lie below in this column or in
            // later columns, so the loop has not reached them yet. The bounds checks cut off a
            // span that runs over the grid's edge.
            for (LONG dc2 = 0; dc2 < spanColumns && c + dc2 < columns; ++dc2)
                for (LONG dr = 0; dr < spanRows && r + dr < rows; ++dr)
                    if (dc2 != 0 || dr != 0)
                        record(int(c + dc2), int(r + dr)).spanOrigin = cell;
            rec.id = cell;
            // Top and bottom stay 0 until the second pass knows the row heights.
            rec.drawRect = RECT{left, 0, right, 0};
            rec.hitRect = rec.drawRect;
            rec.kind = kind;
            rec.element = element;
            rec.spanOrigin = cell;
            rec.bottomLinePen = GetCellLinePen(item, cell, false);
            rec.rightLinePen = GetCellLinePen(item, cell, true);
            // GetHostedWindow reads the values of these two kinds as windows. The flag makes
            // DrawItem go through the cells even when the item is not visible.
            if (kind == 6 || kind == 7)
                data->hostsWindows = 1;
            // A right line takes one pixel of its own, so the next cell in the row starts after
            // it.
            nextX[size_t(r)] = right + (rec.rightLinePen != nullptr ? 1 : 0);
        }
        // Aligned cells that end in this column share its right edge.
        for (const Aligned& a : aligned)
        {
            // A spanning cell waits on the list until its last column is done, because columnRight
            // belongs to the current column only.
            if (a.lastColumn != c)
                continue;
            QoRelDispCellRecord& rec = record(a.cell.x, a.cell.y);
            rec.drawRect.right = rec.hitRect.right = columnRight;
            // The row's next left edge was computed from the old right edge, so it has to move
            // along with it.
            nextX[size_t(a.cell.y)] = columnRight + (rec.rightLinePen != nullptr ? 1 : 0);
        }
    }

    LONG y = y0;
    bool anyCentred = false;
    bool lastRowLine = false;
    for (int r = 0; r < rows; ++r)
    {
        bool rowLine = false;
        for (int c = 0; c < columns; ++c)
        {
            const QoRelDispCell cell{c, r};
            QoRelDispCellRecord& rec = record(c, r);
            if (IsCovered(rec))
            {
                QoRelDispCellRecord* spanOrigin = data->GetCellRecord(rec.spanOrigin);
                if (spanOrigin == nullptr)
                    continue;
                // The bottom-right cell of the block (within the grid) fixes the origin's bottom.
                const SIZE span = GetCellSpan(item, rec.spanOrigin);
                const LONG lastColumn =
                    std::min<LONG>(rec.spanOrigin.x + std::max<LONG>(span.cx, 1) - 1, columns - 1);
                const LONG lastRow =
                    std::min<LONG>(rec.spanOrigin.y + std::max<LONG>(span.cy, 1) - 1, rows - 1);
                // Only here are the top and height of the block's last row known. For rows of 20
                // and 24 starting at 0, the origin first gets bottom 20 from its own row, and this
                // corner cell moves it to 44.
                if (c == lastColumn && r == lastRow)
                {
                    spanOrigin->drawRect.bottom =
                        std::max(spanOrigin->drawRect.bottom, y + rowHeight[size_t(r)]);
                    spanOrigin->hitRect = spanOrigin->drawRect;
                }
                continue;
            }
            if (rec.id == kQoRelDispNoCell)
                continue;
            const LONG own = ownHeight[size_t(c) + size_t(columns) * size_t(r)];
            if (CentresCellVertically(item, cell))
            {
                anyCentred = true;
                // Half of the spare height goes above the cell: in a row of 30, a cell of 20
                // starts 5 below the row's top and keeps its own height.
                rec.drawRect.top = y + std::max<LONG>(0, (rowHeight[size_t(r)] - own) / 2);
                rec.drawRect.bottom = rec.drawRect.top + own;
            }
            else
            {
                rec.drawRect.top = y;
                rec.drawRect.bottom = y + rowHeight[size_t(r)];
            }
            rec.hitRect = rec.drawRect;
            if (rec.bottomLinePen != nullptr)
                rowLine = true;
        }
        // The extra pixel is added after the row's rectangles are set, so it lies below them. A
        // row of 20 starting at 0 has cells ending at 20, its line on pixel 20, and the next row
        // at 21.
        if (rowLine)
            ++rowHeight[size_t(r)];
        lastRowLine = rowLine;
        y += rowHeight[size_t(r)];
    }

    const QoRelDispCellRecord& first = record(0, 0);
    const QoRelDispCellRecord& lastCell = record(columns - 1, rows - 1);
    // If a span covers the bottom-right cell, the item's right and bottom edges come from the
    // block's origin, as the covered record has no rectangle from the layout.
    const QoRelDispCellRecord* last =
        IsCovered(lastCell) ? data->GetCellRecord(lastCell.spanOrigin) : &lastCell;
    RECT rect{first.drawRect.left, first.drawRect.top,
              last != nullptr ? last->drawRect.right : first.drawRect.right,
              last != nullptr ? last->drawRect.bottom : first.drawRect.bottom};
    // A centred cell can be shorter than its row, so the corner cells no longer show where the
    // item starts and ends. The row positions are used instead, without the pixel of the last
    // row's line.
    if (anyCentred)
    {
        rect.top = y0;
        rect.bottom = std::max(rect.bottom, y - (lastRowLine ? 1 : 0));
    }
    // The cells were placed inside the margins from x0 and y0, so the margins are added back to
    // get the outer rectangle.
    rect.left -= margins.left;
    rect.top -= margins.top;
    rect.right += margins.right;
    rect.bottom += margins.bottom;
    data->rect = rect;
    data->hitRect = rect;
    return data;
}

// In the overview the position counts from the print rectangle and is divided by the scale, and
// offset is not used: a left edge of 500 with print.left 100 and scale 4 gives 100. A scale of
// zero or less counts as 1, which avoids dividing by zero.
RECT QoRelDispItemViewBase_GridItem::ScreenRect(const RECT& r, POINT offset) const
{
    if (dataSource != nullptr && dataSource->IsPaintingOverview())
    {
        RECT print;
        dataSource->GetPrintRect(print);
        const float scale = dataSource->GetOverviewScale() > 0.0f ? dataSource->GetOverviewScale() : 1.0f;
        return RECT{LONG(std::lround(float(r.left - print.left) / scale)),
                    LONG(std::lround(float(r.top - print.top) / scale)),
                    LONG(std::lround(float(r.right - print.left) / scale)),
                    LONG(std::lround(float(r.bottom - print.top) / scale))};
    }
    return Shifted(r, offset);
}

COLORREF QoRelDispItemViewBase_GridItem::GetItemBackColor(QoRelDispItem item)
{
    // Editing or focus in an embedded child counts as active too, so the item keeps its active
    // colours when the focus moves from the display into one of its own controls.
    bool active = editingFlag != 0;
    bool selected = false;
    if (dataSource != nullptr)
    {
        active = active || dataSource->WindowHasFocus() || dataSource->IsEmbeddedChildFocused();
        selected = dataSource->IsItemSelected(item);
    }
    const QoRelDispCell none = GetNoCell();
    if (active)
        return selected ? GetSelectedBackColor(item, none) : GetBackColor(item, none);
    return selected ? GetInactiveSelectedBackColor(item, none) : GetInactiveBackColor(item, none);
}

// Paints from back to front: shadow, background, cells and frame, with the frame before the cells
// if frameUnderCells is set. Data of another type, or a null dc, draws nothing.
void QoRelDispItemViewBase_GridItem::DrawItem(CDC* dc, QoRelDispRenderItemDataBase* base, POINT offset,
                                              const RECT* clip, bool visible)
{
    auto* data = dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(base);
    if (data == nullptr || dc == nullptr)
        return;
    const QoRelDispItem item = data->item;
    const RECT rect = ScreenRect(data->rect, offset);
    if (!visible)
    {
        // Hosted windows and an open editor follow their cells even when the item is not drawn.
        if (data->hostsWindows != 0 || (IsEditing() && GetEditingItem() == item))
            DrawCells(dc, data, offset, clip, false);
        return;
    }
    const COLORREF back = GetItemBackColor(item);
    if (GetShadowOffset(item) > 0)
        DrawShadow(dc, item, rect);
    FillItemBackground(dc, item, rect, back);
    const bool overview = dataSource != nullptr && dataSource->IsPaintingOverview();
    bool frameDrawn = false;
    // In the overview the frame waits until after the cells whatever frameUnderCells says.
    // frameDrawn makes sure it is painted once.
    if (frameUnderCells && !overview)
    {
        DrawItemFrame(dc, item, rect, data->itemMargins);
        frameDrawn = true;
    }
    DrawCells(dc, data, offset, clip, visible);
    if (!frameDrawn)
        DrawItemFrame(dc, item, rect, data->itemMargins);
}

// The shadow is the item's rectangle moved right and down. The background painted after it covers
// the overlap, so an offset of 3 leaves a strip 3 wide along the right and bottom sides.
void QoRelDispItemViewBase_GridItem::DrawShadow(CDC* dc, QoRelDispItem item, const RECT& rect)
{
    RECT shadow = rect;
    const int offset = GetShadowOffset(item);
    ::OffsetRect(&shadow, offset, offset);
    dc->FillSolidRect(&shadow, GetShadowColor(item));
}

void QoRelDispItemViewBase_GridItem::FillItemBackground(CDC* dc, QoRelDispItem, const RECT& rect,
                                                        COLORREF color)
{
    dc->FillSolidRect(&rect, color);
}

void QoRelDispItemViewBase_GridItem::DrawItemFrame(CDC* dc, QoRelDispItem item, const RECT& rect,
                                                   const RECT& margins)
{
    // An item with no margin on any side gets no frame, since its cells reach right to its edges.
    if (margins.left == 0 && margins.top == 0 && margins.right == 0 && margins.bottom == 0)
        return;
    const COLORREF color = GetFrameColor(item);
    const COLORREF oldBack = dc->GetBkColor();
    if (dc->IsPrinting())
    {
        CPen pen(PS_SOLID, 1, color);
        CPen* old = dc->SelectObject(&pen);
        // The fifth point closes the rectangle and the sixth runs along the top edge again, so the
        // line does not end at the top-left corner.
        const POINT outline[6] = {{rect.left, rect.top},    {rect.right, rect.top}, {rect.right, rect.bottom},
                                  {rect.left, rect.bottom}, {rect.left, rect.top},  {rect.right, rect.top}};
        dc->Polyline(outline, 6);
        // The old pen has to be back in the dc before the local pen is destroyed at the end of
        // this block.
        dc->SelectObject(old);
    }
    else
        dc->Draw3dRect(&rect, color, color);
    // Drawing may change the dc's background colour, so the earlier one is put back for whatever
    // is painted next.
    dc->SetBkColor(oldBack);
}

// The overview draws flat blocks and never calls the elements. Otherwise the full range of records
// is drawn.
void QoRelDispItemViewBase_GridItem::DrawCells(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data,
                                               POINT offset, const RECT* clip, bool visible)
{
    if (dataSource != nullptr && dataSource->IsPaintingOverview())
        DrawCellsScaled(dc, data, offset);
    else
        DrawCellRange(dc, data, offset, clip, visible, 0, data->CellCount());
}

void QoRelDispItemViewBase_GridItem::DrawCellRange(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data,
                                                   POINT offset, const RECT* clip, bool visible, int first,
                                                   int count)
{
    // The range is cut to the existing records, so a first or count outside them is harmless.
    const int end = std::min(data->CellCount(), first + count);
    for (int i = std::max(first, 0); i < end; ++i)
    {
        const QoRelDispCellRecord& rec = data->Cells()[size_t(i)];
        // Covered records are skipped because their block is drawn once, from its origin.
        if (rec.element == nullptr || rec.spanOrigin != rec.id)
            continue;
        RECT r = Shifted(rec.drawRect, offset);
        if (clip != nullptr && ClipsCellsToPaintRect(data->item, rec.id, offset))
        {
            RECT common;
            // The test uses the stored hitRect, not the shifted r, so clip is expected in layout
            // coordinates.
            if (!::IntersectRect(&common, &rec.hitRect, clip))
                continue;
        }
        if (data->fillBackgrounds != 0 && FillsCellBackground(data->item, rec.kind, rec.id))
            FillCellBackground(dc, GetCellBackColor(data->item, rec.id), data->item, rec.id, r);
        rec.element->Attach(data->item, rec.id);
        // Draw is called even with visible false, which lets elements with hosted windows follow
        // their cell. Backgrounds are filled before this, so they lie under the element.
        rec.element->Draw(r, dc, visible);
        // The lines use the stored rectangle again instead of r, so nothing the calls above do to
        // r can move them.
        if (visible && (rec.rightLinePen != nullptr || rec.bottomLinePen != nullptr))
            DrawCellLines(dc, rec, Shifted(rec.drawRect, offset));
    }
}

void QoRelDispItemViewBase_GridItem::DrawCellLines(CDC* dc, const QoRelDispCellRecord& record, RECT rect)
{
    // The lines take the pixel the layout kept right of and below the cell; the right line reaches
    // up to the cell's first row.
    rect.top -= 1;
    if (record.rightLinePen != nullptr)
    {
        CPen* old = dc->SelectObject(record.rightLinePen);
        dc->MoveTo(rect.right, rect.bottom);
        // LineTo leaves out its end point, which is why top was moved up by one. For a cell from
        // 10 to 30 the line runs from 30 towards 9 and paints pixels 30 to 10.
        dc->LineTo(rect.right, rect.top);
        dc->SelectObject(old);
    }
    if (record.bottomLinePen != nullptr)
    {
        CPen* old = dc->SelectObject(record.bottomLinePen);
        dc->MoveTo(rect.left, rect.bottom);
        dc->LineTo(rect.right, rect.bottom);
        dc->SelectObject(old);
    }
}

void QoRelDispItemViewBase_GridItem::DrawCell(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data,
                                              POINT offset, const QoRelDispCell& cell, const RECT* clip,
                                              bool visible)
{
    // The position in the record array is searched by id, and a cell that has no matching record
    // draws nothing.
    for (int i = 0; i < data->CellCount(); ++i)
        if (data->Cells()[size_t(i)].id == cell)
        {
            DrawCellRange(dc, data, offset, clip, visible, i, 1);
            return;
        }
}

// Paints each shown cell as a plain block in its background colour. The offset is subtracted
// before the division: a left edge of 220 with offset 20 and scale 4 gives 50. Nothing is painted
// if the item does not fill cell backgrounds.
void QoRelDispItemViewBase_GridItem::DrawCellsScaled(CDC* dc, QoRelDispRenderItemDataBase_GridItem* data,
                                                     POINT offset)
{
    const float scale = dataSource != nullptr && dataSource->GetOverviewScale() > 0.0f
                            ? dataSource->GetOverviewScale()
                            : 1.0f;
    for (int i = 0; i < data->CellCount(); ++i)
    {
        const QoRelDispCellRecord& rec = data->Cells()[size_t(i)];
        if (rec.spanOrigin != rec.id || rec.id == kQoRelDispNoCell || rec.kind == 4 ||
            data->fillBackgrounds == 0)
            continue;
        const RECT r = Shifted(rec.drawRect, offset);
        const RECT scaled{LONG(float(r.left) / scale), LONG(float(r.top) / scale),
                          LONG(float(r.right) / scale), LONG(float(r.bottom) / scale)};
        dc->FillSolidRect(&scaled, GetBackColor(data->item, rec.id));
    }
}

QoRelDispCell QoRelDispItemViewBase_GridItem::GetCellAt(QoRelDispItem, QoRelDispRenderItemDataBase* data,
                                                        POINT point)
{
    auto* grid = dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(data);
    if (grid == nullptr || grid->IsPlaceholder())
        return GetNoCell();
    QoRelDispCellRecord* rec = grid->CellAtPoint(point);
    if (rec == nullptr)
        return GetNoCell();
    // A point on a covered cell answers with the block's origin, so callers deal with one cell for
    // the whole block.
    return IsCovered(*rec) ? rec->spanOrigin : rec->id;
}

// The pointer leads into the item's render data, so it must not be kept after that data is
// replaced. It is null without a data source or grid data for the item.
QoRelDispCellRecord* QoRelDispItemViewBase_GridItem::GetCell(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (dataSource == nullptr)
        return nullptr;
    auto* grid = dynamic_cast<QoRelDispRenderItemDataBase_GridItem*>(
        dataSource->FindRenderData(item, false, true, true));
    // Each coordinate within its own range: (5, 0) of a two-column grid is no cell, not (1, 2).
    return grid != nullptr ? grid->GetCellRecord(cell) : nullptr;
}

RECT QoRelDispItemViewBase_GridItem::GetCellRect(QoRelDispItem item, const QoRelDispCell& cell)
{
    const QoRelDispCellRecord* rec = GetCell(item, cell);
    // The rectangle is in layout coordinates with no scroll offset taken off, and is empty when
    // the cell has no record.
    return rec != nullptr ? rec->drawRect : RECT{};
}

// Cells are numbered row by row as y * columns + x. In a three-column grid the cell after (2, 0)
// is number 3, which is (0, 1). The no-cell value starts the search at the first cell.
QoRelDispCell QoRelDispItemViewBase_GridItem::NextCell(QoRelDispItem item, const QoRelDispCell& cell)
{
    const SIZE grid = GetGridSize(item);
    // Negative sizes count as zero, and the product is formed in 64 bits so large grids cannot
    // overflow it. Returning on zero also protects the division by grid.cx further down.
    const long long count = (long long)std::max<LONG>(grid.cx, 0) * std::max<LONG>(grid.cy, 0);
    if (count == 0)
        return GetNoCell();
    const long long start = cell == GetNoCell() ? 0 : (long long)cell.y * grid.cx + cell.x + 1;
    auto accepts = [&](long long index)
    {
        const QoRelDispCell candidate{LONG(index % grid.cx), LONG(index / grid.cx)};
        const QoRelDispCellRecord* rec = GetCell(item, candidate);
        // A cell is accepted only if it is editable, has a record and is not covered. An item with
        // no render data therefore yields no cell.
        return IsCellEditable(item, candidate) && rec != nullptr && rec->spanOrigin == rec->id;
    };
    for (long long i = std::max(start, 0LL); i < count; ++i)
        if (accepts(i))
            return QoRelDispCell{LONG(i % grid.cx), LONG(i / grid.cx)};
    // The second round goes over the whole grid, including the starting cell, so a lone editable
    // cell is found again.
    if (WrapsCellNavigation(item))
        for (long long i = 0; i < count; ++i)
            if (accepts(i))
                return QoRelDispCell{LONG(i % grid.cx), LONG(i / grid.cx)};
    return GetNoCell();
}

// Mirrors NextCell: in a three-column grid the cell before (0, 1) is number 3 - 1 = 2, which is
// (2, 0). From (0, 0) the start is -1, so only wrapping can find a cell.
QoRelDispCell QoRelDispItemViewBase_GridItem::PreviousCell(QoRelDispItem item, const QoRelDispCell& cell)
{
    const SIZE grid = GetGridSize(item);
    const long long count = (long long)std::max<LONG>(grid.cx, 0) * std::max<LONG>(grid.cy, 0);
    if (count == 0)
        return GetNoCell();
    const long long start = cell == GetNoCell() ? count - 1 : (long long)cell.y * grid.cx + cell.x - 1;
    auto accepts = [&](long long index)
    {
        const QoRelDispCell candidate{LONG(index % grid.cx), LONG(index / grid.cx)};
        const QoRelDispCellRecord* rec = GetCell(item, candidate);
        return IsCellEditable(item, candidate) && rec != nullptr && rec->spanOrigin == rec->id;
    };
    // The start is capped at the last cell in case the given cell lies beyond the grid.
    for (long long i = std::min(start, count - 1); i >= 0; --i)
        if (accepts(i))
            return QoRelDispCell{LONG(i % grid.cx), LONG(i / grid.cx)};
    if (WrapsCellNavigation(item))
        for (long long i = count - 1; i >= 0; --i)
            if (accepts(i))
                return QoRelDispCell{LONG(i % grid.cx), LONG(i / grid.cx)};
    return GetNoCell();
}

// Replaces the text, despite the name. A negative coordinate stands for the whole range: (-1, 2)
// takes all of row 2 and (-1, -1) the whole grid. A coordinate past the grid leaves the text
// empty.
void QoRelDispItemViewBase_GridItem::AppendCellText(QoRelDispItem item, QoString& text, QoRelDispCell cell)
{
    text.Clear();
    const SIZE grid = GetGridSize(item);
    if (cell.y >= grid.cy || cell.x >= grid.cx)
        return;
    const LONG firstRow = cell.y >= 0 ? cell.y : 0;
    const LONG lastRow = cell.y >= 0 ? cell.y : grid.cy - 1;
    const LONG firstColumn = cell.x >= 0 ? cell.x : 0;
    const LONG lastColumn = cell.x >= 0 ? cell.x : grid.cx - 1;
    for (LONG r = firstRow; r <= lastRow; ++r)
    {
        if (r > firstRow)
            text += u"\r\n";
        for (LONG c = firstColumn; c <= lastColumn; ++c)
        {
            const QoRelDispCell here{c, r};
            const int kind = GetCellKind(item, here);
            // Only these two kinds have their value read as text. Columns are joined with nothing
            // between them, and a row without text still gets its line break.
            if (kind != 1 && kind != 3)
                continue;
            if (const char16_t* value = QoRelDispCellText(GetCellValue(item, here)))
                text += value;
        }
    }
}

void QoRelDispItemViewBase_GridItem::GetItemText(QoRelDispItem item, QoString& text,
                                                 std::vector<std::pair<long long, QoRelDispCell>>& cellStarts)
{
    text.Clear();
    cellStarts.clear();
    const SIZE grid = GetGridSize(item);
    for (LONG r = 0; r < grid.cy; ++r)
    {
        if (r > 0)
            text += u"\r\n";
        for (LONG c = 0; c < grid.cx; ++c)
        {
            const QoRelDispCell here{c, r};
            const int kind = GetCellKind(item, here);
            if (kind != 1 && kind != 3)
                continue;
            // The start is noted before the text is added, so a cell without text still gets an
            // entry. With "ab" and "c" in row 0 and "d" in row 1 the starts are 0, 2 and 5, as the
            // line break takes two characters.
            cellStarts.emplace_back(text.GetLength(), here);
            if (const char16_t* value = QoRelDispCellText(GetCellValue(item, here)))
                text += value;
        }
    }
}

void QoRelDispItemViewBase_GridItem::OnEndEdit(QoRelDispItem item, const QoRelDispCell&, bool committed)
{
    // A committed edit with movingEdit set skips the refresh. A cancelled edit refreshes the item
    // even then.
    if (committed && movingEdit)
        return;
    if (dataSource == nullptr)
        return;
    dataSource->RefreshItem(item, nullptr, true);
    dataSource->InvalidateAll();
}

CWnd* QoRelDispItemViewBase_GridItem::GetHostedWindow(QoRelDispItem item, QoRelDispRenderItemDataBase* data,
                                                      POINT point, bool& nested)
{
    nested = false;
    const QoRelDispCell cell = GetCellAt(item, data, point);
    if (cell == GetNoCell())
        return nullptr;
    const int kind = GetCellKind(item, cell);
    // The kind has to be checked before the cast below, because the values of other kinds are not
    // windows; kinds 1 and 3, for instance, hold text.
    if (kind != 6 && kind != 7)
        return nullptr;
    nested = kind == 7;
    return reinterpret_cast<CWnd*>(GetCellValue(item, cell));
}

// --- expander ---

SIZE QoRelDispItemViewBase_ExpandButtonGrid::MeasureExpander(CDC* dc)
{
    QoRelDispBasisGuiElement* element = GetCachedElement(5);
    // Without a cached element the button measures 0 by 0, as it does in BuildRenderData.
    return element != nullptr ? element->Measure(dc) : SIZE{};
}

// Fills the single record directly instead of running the grid layout. Unlike the grid version it
// uses direction, which says on which side of the origin the button lies.
QoRelDispRenderItemDataBase* QoRelDispItemViewBase_ExpandButtonGrid::BuildRenderData(QoRelDispItem item,
                                                                                     QoRelDispItem parent,
                                                                                     POINT origin,
                                                                                     POINT direction, CDC* dc)
{
    auto* data = QoRelDispRenderItemDataBase_GridItem::NewWithCells(SIZE{1, 1});
    data->InitGrid(item, this, SIZE{1, 1}, parent, RECT{}, FillsCellBackgrounds(item), true);
    QoRelDispBasisGuiElement* element = GetCachedElement(5);
    SIZE size{};
    if (element != nullptr)
    {
        element->Attach(item, QoRelDispCell{0, 0});
        size = element->Measure(dc);
    }
    // With the origin at x 100, a width of 9 and a negative direction.x, the edges come out as 100
    // and 91, and normalizing orders them to 91 and 100.
    const RECT r =
        QoRelDispNormalized(RECT{origin.x, origin.y, origin.x + (direction.x < 0 ? -1 : 1) * size.cx,
                                 origin.y + (direction.y < 0 ? -1 : 1) * size.cy});
    if (QoRelDispCellRecord* rec = data->GetCellRecord(QoRelDispCell{0, 0}))
    {
        rec->id = QoRelDispCell{0, 0};
        rec->drawRect = rec->hitRect = r;
        rec->kind = 5;
        rec->element = element;
        // Naming itself as origin marks the cell as shown; DrawCellRange would skip it otherwise.
        rec->spanOrigin = QoRelDispCell{0, 0};
    }
    data->rect = data->hitRect = r;
    return data;
}

void QoRelDispItemViewBase_ExpandButtonGrid::DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data,
                                                      POINT offset, const RECT* clip, bool visible)
{
    // A button of no width or height is left out altogether, so no shadow, background or frame
    // appears for it either.
    if (data == nullptr || data->rect.right == data->rect.left || data->rect.bottom == data->rect.top)
        return;
    QoRelDispItemViewBase_GridItem::DrawItem(dc, data, offset, clip, visible);
}

bool QoRelDispItemViewBase_ExpandButtonGrid::OnLButtonDown(QoRelDispItem item, UINT, POINT)
{
    if (dataSource == nullptr)
        return false;
    // Holds the state after the click, not the one before. It is set on the data source before
    // OnItemExpansionChanged is called, and the repaint comes last so that it covers the scrolling
    // as well.
    const bool expanded = !dataSource->IsItemExpanded(item);
    dataSource->SetItemExpanded(item, expanded);
    dataSource->OnItemExpansionChanged(item, expanded);
    dataSource->EnsureItemVisible(item, expanded);
    dataSource->InvalidateAll();
    return true;
}
