// Mouse input of the grid: presses, releases, clicks, double clicks, moves and leaves become cell
// actions of the views; the base view's reaction selects, starts editing or activates the cell. A
// press while a cell is edited goes to the edited cell's view or ends the edit first.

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
    // Taken once: a view shared as the next view of several views has its outer view replaced by
    // whichever of them forwards to it next, which selecting the cell below may well do.
    QoGridCellView* outer = Outer();
    const bool orientation = grid->GetOrientation();
    const bool pressOrClick = action == 0 || action == 3;
    if (button == 2)
    {
        // A right press selects the record under it, unless it is selected already: the context
        // menu then works on what the user sees selected.
        if (pressOrClick && Record(cell, orientation) >= 0 && (keyFlags & (MK_SHIFT | MK_CONTROL)) == 0)
        {
            QoGridCellPos target = outer->GetClickCell(cell, offset);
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
        QoGridCellPos target = outer->GetClickCell(cell, offset);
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
    if (action == outer->GetEditAction(cell) && keyFlags == MK_LBUTTON && outer->IsEditable(cell) &&
        outer->IsInContent(cell, offset) && !grid->IsEditing())
    {
        grid->BeginEdit(cell);
        return;
    }
    if (action == GetActivateAction(cell))
        outer->OnActivate(cell);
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
    QoGridCellPos owner = ViewOf(cell)->GetOwnerCell(cell);
    if (!(owner == cell))
    {
        CRect at = GetCellBounds(cell, false, true);
        CRect from = GetCellBounds(owner, false, true);
        offset.Offset(at.left - from.left, at.top - from.top);
    }
    QoGridCellView* view = ViewOf(owner);
    if (view->AcceptsInput(owner))
        view->OnMouse(owner, offset, action, button, flags);
}

bool QoGrid::HitOwnerCell(CPoint point, QoGridCellPos& owner, CPoint& offset)
{
    QoGridCellPos cell = QoGridNoCell;
    owner = QoGridNoCell;
    if (m_provider == nullptr || !HitTestCell(point, cell, offset, true) || cell.column >= m_size[0] ||
        cell.row >= m_size[1])
        return false;
    owner = ViewOf(cell)->GetOwnerCell(cell);
    if (!(owner == cell))
    {
        CRect at = GetCellBounds(cell, false, true);
        CRect from = GetCellBounds(owner, false, true);
        offset.Offset(at.left - from.left, at.top - from.top);
    }
    return true;
}

void QoGrid::OnButtonDown(int button, UINT flags, CPoint point)
{
    m_buttonDown = true;
    QoGridCellPos owner;
    CPoint offset;
    bool hit = HitOwnerCell(point, owner, offset);
    if (IsEditing())
    {
        // A press on the edited cell belongs to its view; elsewhere it ends the edit, storing it.
        if (hit && ViewOf(owner)->GetClickCell(owner, offset) == m_editedCell)
        {
            if (ViewOf(owner)->IsInEditArea(owner, offset))
                DispatchCellMouse(owner, offset, 0, button, flags);
            return;
        }
        if (!EndEdit(true, false))
            return;
    }
    // Asked only when needed: the toolkit reports a focus change later, and one that arrived after
    // a press had started an edit would take the focus from the new editor.
    if (CWnd::GetFocus() != this)
        SetFocus();
    SetCapture();
    // The focus may have laid the grid out again.
    hit = HitOwnerCell(point, owner, offset);
    m_pressPoint = point;
    m_pressCell = QoGridNoCell;
    if (!hit)
        return;
    m_pressCell = owner;
    m_pressOffset = offset;
    m_pressed = true;
    m_pressButton = button;
    m_pressFlags = flags;
    DispatchCellMouse(owner, offset, 0, button, flags);
    if (m_markColumn != INT32_MIN && !(m_pressCell == QoGridNoCell) && RecordIndex(m_pressCell) >= 0 &&
        (m_markOrientation ? m_pressCell.column : m_pressCell.row) == m_markColumn)
        ToggleMark(m_pressCell);
}

void QoGrid::OnButtonUp(int button, UINT flags, CPoint point)
{
    (void)flags;
    m_buttonDown = false;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    CPoint pressPoint = m_pressPoint;
    QoGridCellPos pressCell = m_pressCell;
    m_pressPoint = CPoint(-1, -1);
    m_pressCell = QoGridNoCell;
    if (pressCell == QoGridNoCell || !m_pressed || pressCell.column >= m_size[0] ||
        pressCell.row >= m_size[1] || m_provider == nullptr)
        return;
    // A release off the press cell whose move the grid never saw still raises the cell, but clicks
    // nothing.
    QoGridCellPos under;
    CPoint offset;
    if (!HitOwnerCell(point, under, offset) || !(under == pressCell))
    {
        m_pressed = false;
        DispatchCellMouse(pressCell, m_pressOffset, 1, button, m_pressFlags);
        return;
    }
    DispatchCellMouse(pressCell, m_pressOffset, 1, button, m_pressFlags);
    // The view may have changed the grid under the pointer.
    if (GetSafeHwnd() == nullptr || pressCell.column >= m_size[0] || pressCell.row >= m_size[1])
        return;
    // A press that became a drag on an editable cell is no click: it would start editing.
    if (ViewOf(pressCell)->IsEditable(pressCell) &&
        (std::abs(point.x - pressPoint.x) > 3 || std::abs(point.y - pressPoint.y) > 3))
        return;
    DispatchCellMouse(pressCell, m_pressOffset, 3, button, m_pressFlags);
}

void QoGrid::OnButtonDblClk(int button, UINT flags, CPoint point)
{
    QoGridCellPos cell = QoGridNoCell;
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
    QoGridCellPos owner;
    CPoint offset;
    bool hit = HitOwnerCell(point, owner, offset);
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
