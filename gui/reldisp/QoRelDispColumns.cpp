// Column widths: grid items follow the column edges of the header above the window.

#include "gui/controls/QoHeaderControl.h"
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"

#include <algorithm>
#include <vector>

namespace
{
// The header keeps no hidden flag: a column without width is one the user has closed.
bool IsHiddenColumn(const QoHeaderControl::Column& column)
{
    return column.right <= column.left;
}
} // namespace

void QoRelDisp::OnItemViewRecreated(QoRelDispItem item)
{
    // Null data makes UpdateColumnWidths look up the item's render data itself. An item of 0 would
    // not fail here but take the path that updates the whole list.
    UpdateColumnWidths(item, nullptr, true);
}

// Item 0 stands for the whole render list, any other value for one item. Both paths end in
// ApplyColumnWidths, and redraw decides whether the window, its extent and the scroll bars follow
// at once.
void QoRelDisp::UpdateColumnWidths(QoRelDispItem item, QoRelDispRenderItemDataBase* data, bool redraw)
{
    if (headerCtrl == nullptr)
        return;
    // While an item is edited and updateAllColumnsWhileEditing is off, the call is narrowed to the
    // edited item, even if it came in for item 0. Data belonging to another item is dropped, so
    // that the lookup further down fetches the matching one.
    if (editing && !updateAllColumnsWhileEditing && editingView != nullptr)
    {
        if (editingView->GetEditingItem() != item)
            data = nullptr;
        item = editingView->GetEditingItem();
    }
    const auto& columns = headerCtrl->GetColumns();
    std::vector<int> edges;
    GetColumnEdges(edges);
    // The first column with a width gives the rendering base its column width: with columns 0 to 0
    // and 0 to 120 it becomes 120. If all columns are hidden, the old width stays.
    for (const QoHeaderControl::Column& column : columns)
        if (!IsHiddenColumn(column))
        {
            renderingBase->SetColumnWidth(column.right);
            break;
        }
    // Whether the first column is hidden counts too: it decides which cell edges move.
    const bool firstHidden = !columns.empty() && IsHiddenColumn(columns.front());
    if (item != 0)
    {
        if (data == nullptr)
            data = FindRenderData(item, false, true, true);
        if (data != nullptr)
            ApplyColumnWidths(data, edges.data(), int(edges.size()));
    }
    else
    {
        // Every render data takes the edges; the extent is gathered on the way instead of in a
        // second walk. Edges given already to an unchanged list change nothing.
        auto& list = renderingBase->GetRenderData();
        const LONG left = renderingBase->GetDisplayExtent().left;
        // ApplyColumnWidths depends on the edges, the left side of the extent and the state of the
        // first column; the change count stands for the list itself. Any new input to that method
        // must be compared here too, or items would keep stale edges.
        if (edges == appliedEdges && left == appliedLeft && firstHidden == appliedFirstHidden &&
            list.GetChanges() == appliedChanges)
        {
            if (redraw)
            {
                Invalidate(true);
                UpdateScrollBars();
            }
            return;
        }
        RECT bounds{};
        bool any = false;
        for (QoRelDispRenderItemDataBase* each : list)
        {
            if (each == nullptr)
                continue;
            ApplyColumnWidths(each, edges.data(), int(edges.size()));
            // The rectangle is read after the widths are applied, so the gathered extent already
            // has the new right edges.
            const RECT r = QoRelDispNormalized(each->rect);
            QoRelDispTakeIn(bounds, r, any);
        }
        appliedEdges = edges;
        appliedLeft = left;
        appliedFirstHidden = firstHidden;
        appliedChanges = list.GetChanges();
        if (redraw)
        {
            Invalidate(true);
            renderingBase->SetExtent(bounds);
            UpdateScrollBars();
        }
        return;
    }
    if (redraw)
    {
        Invalidate(true);
        renderingBase->UpdateExtent();
        UpdateScrollBars();
    }
}

void QoRelDisp::GetColumnEdges(std::vector<int>& edges)
{
    edges.clear();
    if (headerCtrl == nullptr)
        return;
    const auto& columns = headerCtrl->GetColumns();
    edges.reserve(columns.size());
    // Hidden columns get an entry as well, which keeps the index in edges equal to the column
    // number.
    for (const QoHeaderControl::Column& column : columns)
        edges.push_back(column.right);
    // A filling last column ends at the width of the item area, whatever the header says: edges
    // 100 and 250 in an area 400 wide become 100 and 400.
    if (!edges.empty() && LastColumnFills())
    {
        RECT area;
        GetItemAreaRect(area);
        edges.back() = area.right - area.left;
    }
}

void QoRelDisp::ApplyHeaderColumnWidths(QoRelDispRenderItemDataBase* data)
{
    std::vector<int> edges;
    GetColumnEdges(edges);
    if (!edges.empty())
        ApplyColumnWidths(data, edges.data(), int(edges.size()));
}

void QoRelDisp::UpdateAllColumnWidths(int, bool, int)
{
    UpdateColumnWidths(0, nullptr, true);
}

void QoRelDisp::ApplyColumnWidths(QoRelDispRenderItemDataBase* data, const int* edges, int count)
{
    // The count must be positive, since edges[count - 1] is read below for grids and placeholders
    // alike.
    if (data == nullptr || data->secondary || count <= 0)
        return;
    QoRelDispRenderItemDataBase_GridItem* grid = data->AsGridItem();
    if (grid == nullptr)
    {
        // A grid item not laid out yet ends where its cells will end, as the grid item below.
        if (data->IsPlaceholder() && data->itemView != nullptr && data->itemView->GetKind() == 1)
            data->rect.right = data->hitRect.right =
                renderingBase->GetDisplayExtent().left + edges[count - 1] - 1;
        return;
    }
    const bool firstHidden = headerCtrl != nullptr && !headerCtrl->GetColumns().empty() &&
                             IsHiddenColumn(headerCtrl->GetColumns().front());
    const LONG left = renderingBase->GetDisplayExtent().left;
    QoRelDispCellRecord* cells = grid->Cells();
    const int cellCount = grid->CellCount();
    for (int index = 0; index < cellCount; ++index)
    {
        QoRelDispCellRecord& record = cells[index];
        // A record without a valid id gets one from its place in the row-by-row array: with 3
        // columns, index 7 becomes column 1, row 2. Without columns it becomes 0, 0.
        if (record.id.x < 0 || record.id.y < 0)
            record.id = QoRelDispCell{grid->columns > 0 ? index % grid->columns : 0,
                                      grid->columns > 0 ? index / grid->columns : 0};
        const int column = record.id.x;
        if (column < count && !(column == 0 && firstHidden))
        {
            // Edges are relative to the left side of the extent. With left 10 and edges 100 and
            // 250, column 0 ends at 110, and column 1 runs from 111 to 260.
            record.drawRect.right = record.hitRect.right = edges[column] + left;
            if (column == grid->columns - 1 && record.drawRect.right > grid->rect.right)
                grid->rect.right = grid->hitRect.right = record.drawRect.right;
        }
        // The left edge comes from the column before, so a column numbered exactly count can still
        // be placed. Column 1 keeps its left edge while the first column is hidden.
        if (column > 0 && column <= count && !(column == 1 && firstHidden))
            record.drawRect.left = record.hitRect.left = edges[column - 1] + left + 1;
    }
    grid->rect.right = grid->hitRect.right = left + edges[count - 1] - 1;
}
