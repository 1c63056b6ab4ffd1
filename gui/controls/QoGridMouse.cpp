// Mouse input of the grid: presses, releases, clicks, double clicks, moves and leaves become cell
// actions of the views; the base view's reaction selects, starts editing or activates the cell.

#include "gui/controls/QoGrid.h"
#include "platform/mfc/WindowFunctions.h"

#include <cstdlib>

namespace qo_gridmouse_detail
{
// The component of a position across the grid's orientation (the column in a list of rows).
int32_t& Across(QoGridCellPos& cell, bool orientation)
{
    return orientation ? cell.column : cell.row;
}

int32_t Record(QoGridCellPos cell, bool orientation)
{
    return orientation ? cell.row : cell.column;
}
} // namespace qo_gridmouse_detail

void QoGridCellView::OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags)
{
    if (QoGridCellView* next = Forward())
        return next->OnMouse(cell, offset, action, button, keyFlags);
    using namespace qo_gridmouse_detail;
    QoGrid* grid = GetGrid();
    if (grid == nullptr)
        return;
    const bool orientation = grid->GetOrientation();
    const bool pressOrClick = action == 0 || action == 3;
    if (button == 2)
    {
        // A right press selects the record under it, unless it is selected already: the context
        // menu then works on what the user sees selected.
        if (pressOrClick && Record(cell, orientation) >= 0 && (keyFlags & (MK_SHIFT | MK_CONTROL)) == 0)
        {
            QoGridCellPos target = Outer()->GetClickCell(cell, offset);
            if (!(target == QoGridNoCell) && !grid->IsCurrentCell(target) && !grid->IsCellSelected(target))
                grid->SetCurrentCell(target, false, false, true, false, INT32_MIN, false);
        }
        return;
    }
    if (button != 1)
        return;
    if (pressOrClick && Record(cell, orientation) >= 0)
    {
        // Rows and columns are not dragged by this grid, so a press never waits for its click.
        if (action == 0)
            m_clickCell = QoGridNoCell;
        QoGridCellPos target = Outer()->GetClickCell(cell, offset);
        if (!(target == QoGridNoCell))
        {
            QoGridCellPos current = grid->GetCurrentCell();
            bool select = action == 0 || ((!grid->IsCurrentCell(target) || target == m_clickCell) &&
                                          (Across(target, orientation) >= 0 ||
                                           Record(target, orientation) != Record(current, orientation)));
            if (select)
            {
                if (Across(target, orientation) < 0)
                    Across(target, orientation) = Across(current, orientation);
                grid->SetCurrentCell(target, (keyFlags & MK_SHIFT) != 0, (keyFlags & MK_CONTROL) != 0, true,
                                     false, INT32_MIN, false);
            }
        }
    }
    if (action == Outer()->GetEditAction(cell) && keyFlags == MK_LBUTTON && Outer()->IsEditable(cell) &&
        Outer()->IsInContent(cell, offset) && !grid->IsEditing())
    {
        grid->BeginEdit(cell);
        return;
    }
    if (action == GetActivateAction(cell))
        Outer()->OnActivate(cell);
}

int QoGridCellView::GetActivateAction(QoGridCellPos cell)
{
    if (QoGridCellView* next = Forward())
        return next->GetActivateAction(cell);
    return 3;
}

void QoGridCellView::OnActivate(QoGridCellPos cell)
{
    if (QoGridCellView* next = Forward())
        return next->OnActivate(cell);
}

void QoGrid::DispatchCellMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT flags)
{
    QoGridCellView* view = ViewOf(cell);
    QoGridCellPos owner = view->GetOwnerCell(cell);
    if (!(owner == cell))
    {
        CRect at = GetCellBounds(cell, false, false);
        CRect from = GetCellBounds(owner, false, false);
        offset.Offset(at.left - from.left, at.top - from.top);
        view = ViewOf(owner);
    }
    if (view->AcceptsInput(owner))
        view->OnMouse(owner, offset, action, button, flags);
}

void QoGrid::OnButtonDown(int button, UINT flags, CPoint point)
{
    if (m_provider == nullptr)
        return;
    QoGridCellPos cell;
    CPoint offset;
    bool hit = HitTestCell(point, cell, offset, true);
    // A cell being edited keeps the press; elsewhere the press is the grid's. Ending the edit is
    // the editing protocol's part and not done here.
    if (IsEditing())
        return;
    SetFocus();
    SetCapture();
    // The focus may have laid the grid out again.
    hit = HitTestCell(point, cell, offset, true);
    m_pressPoint = point;
    m_pressCell = QoGridNoCell;
    if (!hit || cell.column >= m_size[0] || cell.row >= m_size[1])
        return;
    QoGridCellPos owner = ViewOf(cell)->GetOwnerCell(cell);
    if (!(owner == cell))
    {
        CRect at = GetCellBounds(cell, false, false);
        CRect from = GetCellBounds(owner, false, false);
        offset.Offset(at.left - from.left, at.top - from.top);
    }
    m_pressCell = owner;
    m_pressOffset = offset;
    m_pressed = true;
    m_pressButton = button;
    m_pressFlags = flags;
    DispatchCellMouse(owner, offset, 0, button, flags);
    if (m_markColumn != INT32_MIN && RecordIndex(owner) >= 0 &&
        (m_markOrientation ? owner.column : owner.row) == m_markColumn)
        ToggleMark(owner);
}

void QoGrid::OnButtonUp(int button, UINT flags, CPoint point)
{
    (void)flags;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    CPoint pressPoint = m_pressPoint;
    QoGridCellPos pressCell = m_pressCell;
    m_pressPoint = CPoint(-1, -1);
    m_pressCell = QoGridNoCell;
    if (pressCell == QoGridNoCell || !m_pressed || pressCell.column >= m_size[0] ||
        pressCell.row >= m_size[1])
        return;
    DispatchCellMouse(pressCell, m_pressOffset, 1, button, m_pressFlags);
    // A press that became a drag on an editable cell is no click: it would start editing.
    if (ViewOf(pressCell)->IsEditable(pressCell) &&
        (std::abs(point.x - pressPoint.x) > 3 || std::abs(point.y - pressPoint.y) > 3))
        return;
    DispatchCellMouse(pressCell, m_pressOffset, 3, button, m_pressFlags);
}

void QoGrid::OnButtonDblClk(int button, UINT flags, CPoint point)
{
    QoGridCellPos cell;
    CPoint offset;
    if (m_provider != nullptr && HitTestCell(point, cell, offset, true) && cell.column < m_size[0] &&
        cell.row < m_size[1])
        DispatchCellMouse(cell, offset, 4, button, flags);
}

void QoGrid::OnMouseMove(UINT flags, CPoint point)
{
    if (m_provider == nullptr)
    {
        Default();
        return;
    }
    QoGridCellPos cell;
    CPoint offset;
    bool hit = HitTestCell(point, cell, offset, true) && cell.column < m_size[0] && cell.row < m_size[1];
    QoGridCellPos owner = hit ? ViewOf(cell)->GetOwnerCell(cell) : QoGridNoCell;
    if (hit && !(owner == cell))
    {
        CRect at = GetCellBounds(cell, false, false);
        CRect from = GetCellBounds(owner, false, false);
        offset.Offset(at.left - from.left, at.top - from.top);
    }
    if (!(owner == m_hoverCell))
    {
        if (!(m_hoverCell == QoGridNoCell) && m_hoverCell.column < m_size[0] && m_hoverCell.row < m_size[1])
            DispatchCellMouse(m_hoverCell, CPoint(0, 0), 5, 0, flags);
        m_hoverCell = owner;
    }
    if (hit)
        DispatchCellMouse(owner, offset, 2, 0, flags);
    // The pressed cell rises when the pointer leaves it and sinks again when it comes back.
    if (!(m_pressCell == QoGridNoCell))
    {
        bool over = hit && owner == m_pressCell;
        if (over && !m_pressed)
        {
            m_pressed = true;
            DispatchCellMouse(m_pressCell, m_pressOffset, 0, m_pressButton, flags);
        }
        else if (!over && m_pressed)
        {
            m_pressed = false;
            DispatchCellMouse(m_pressCell, m_pressOffset, 1, m_pressButton, flags);
        }
    }
    Default();
}

void QoGrid::OnLButtonDown(UINT flags, CPoint point)
{
    OnButtonDown(1, flags, point);
    Default();
}

void QoGrid::OnLButtonUp(UINT flags, CPoint point)
{
    OnButtonUp(1, flags, point);
    Default();
}

void QoGrid::OnLButtonDblClk(UINT flags, CPoint point)
{
    OnButtonDblClk(1, flags, point);
    Default();
}

void QoGrid::OnRButtonDown(UINT flags, CPoint point)
{
    OnButtonDown(2, flags, point);
    Default();
}

void QoGrid::OnRButtonUp(UINT flags, CPoint point)
{
    OnButtonUp(2, flags, point);
    Default();
}

void QoGrid::OnRButtonDblClk(UINT flags, CPoint point)
{
    OnButtonDblClk(2, flags, point);
    Default();
}
