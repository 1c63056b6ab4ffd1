// Mouse input of the grid: presses, releases, clicks, double clicks, moves and leaves become cell
// actions of the views; the base view's reaction selects, starts editing or activates the cell. A
// press while a cell is edited goes to the edited cell's view or ends the edit first. Presses on
// a border resize columns and rows, a double click there fits them; a held button drags the
// selection (and the marks of the mark column) along, scrolling while the pointer rests outside.

#include "gui/controls/QoGrid.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/WindowFunctions.h"

#include <wx/timer.h>

#include <algorithm>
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

int32_t& Component(QoGridCellPos& cell, bool vertical)
{
    return vertical ? cell.row : cell.column;
}

int Coordinate(CPoint point, bool vertical)
{
    return vertical ? point.y : point.x;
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
        // A press on a selected cell of a grid whose rows may be dragged waits for the click: the
        // press may start a drag of the whole selection.
        const bool deferred = grid->IsDragDropEnabled() &&
                              (outer->CanDrag(cell, false) || outer->CanDrag(cell, true)) &&
                              grid->IsCellSelected(cell);
        if (action == 0)
            m_clickCell = deferred ? outer->GetClickCell(cell, offset) : QoGridNoCell;
        QoGridCellPos target = outer->GetClickCell(cell, offset);
        if (!(target == QoGridNoCell))
        {
            QoGridCellPos current = grid->GetCurrentCell();
            bool select = (action == 0 && !deferred) || (action == 3 && (!grid->IsCurrentCell(target) || target == m_clickCell) &&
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
    using namespace qo_gridmouse_detail;
    HideTips();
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
    bool resizing = false;
    QoGridCellPos cell;
    CPoint cellOffset;
    QoGridCellPos border;
    if (button == 1 && m_provider != nullptr && HitTestCell(point, cell, cellOffset, true) &&
        HitTestBorder(border, cell, cellOffset, false))
    {
        const bool vertical = border.column == INT32_MIN;
        const int32_t index = vertical ? border.row : border.column;
        auto [start, end] = GetAxisExtent(index, vertical, false, true);
        const int endLine = GetAxisExtent(index, vertical, true, true).second;
        m_resizing[vertical] = true;
        m_resizeIndex = index;
        m_resizeSize = end - start;
        m_trackPoint = point;
        m_lineOffset = endLine - Coordinate(point, vertical) - 1;
        QoGridCellPos at = vertical ? QoGridCellPos{m_size[0] > 0 ? 0 : -1, index}
                                    : QoGridCellPos{index, m_size[1] > 0 ? 0 : -1};
        ViewOf(at)->OnBeginResize(index, vertical);
        DrawResizeTracking();
        resizing = true;
    }
    m_markDragStart = -1;
    if (!hit || resizing)
        return;
    m_pressCell = owner;
    m_pressOffset = offset;
    m_pressed = true;
    m_pressButton = button;
    m_pressFlags = flags;
    DispatchCellMouse(owner, offset, 0, button, flags);
    if (GetSafeHwnd() == nullptr || m_pressCell == QoGridNoCell || m_pressCell.column >= m_size[0] ||
        m_pressCell.row >= m_size[1])
        return;
    bool drag = false;
    if (button == 1 ? m_dragLeft : m_dragRight)
    {
        QoGridCellView* view = ViewOf(owner);
        if (view->CanDrag(owner, false))
            drag = true, m_dragAxis = false;
        else if (view->CanDrag(owner, true))
            drag = true, m_dragAxis = true;
    }
    if (m_markColumn != INT32_MIN && RecordIndex(m_pressCell) >= 0 &&
        (m_markOrientation ? m_pressCell.column : m_pressCell.row) == m_markColumn)
    {
        ToggleMark(m_pressCell);
        m_markDragState = IsMarked(m_pressCell);
        m_markDragStart = RecordIndex(m_pressCell);
        return;
    }
    if (!drag)
        return;
    DROPEFFECT effect = DROPEFFECT_NONE;
    if (DoDragDrop(effect))
    {
        // The drag took the button's release.
        m_pressCell = QoGridNoCell;
        m_buttonDown = false;
    }
    else if (GetSafeHwnd() != nullptr)
        OnButtonUp(button, 0, point);
}

void QoGrid::OnButtonUp(int button, UINT flags, CPoint point)
{
    (void)flags;
    m_buttonDown = false;
    if (m_repeatTimer != nullptr)
        m_repeatTimer->Stop();
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    HideTips();
    if (m_resizing[0] || m_resizing[1])
        FinishResize(point, true);
    CPoint pressPoint = m_pressPoint;
    QoGridCellPos pressCell = m_pressCell;
    m_pressPoint = CPoint(-1, -1);
    m_pressCell = QoGridNoCell;
    m_markDragStart = -1;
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
    HideTips();
    QoGridCellPos cell = QoGridNoCell;
    CPoint offset;
    if (m_provider == nullptr || !HitTestCell(point, cell, offset, true) || cell.column >= m_size[0] ||
        cell.row >= m_size[1])
        return;
    QoGridCellPos border;
    if (HitTestBorder(border, cell, offset, true))
    {
        const bool vertical = border.column == INT32_MIN;
        QoGridCellPos at = vertical ? QoGridCellPos{cell.column, border.row} : QoGridCellPos{border.column, cell.row};
        ViewOf(at)->AutoFit(vertical ? border.row : border.column, vertical);
        RecalcLayout(false);
        Invalidate();
        return;
    }
    QoGridCellPos owner;
    CPoint ownerOffset;
    if (HitOwnerCell(point, owner, ownerOffset) && ViewOf(owner)->AcceptsInput(owner) &&
        ViewOf(owner)->TakesDoubleClickAsPress(owner, ownerOffset, button))
    {
        OnButtonDown(button, flags, point);
        return;
    }
    DispatchCellMouse(cell, offset, 4, button, flags);
}

bool QoGrid::HitTestBorder(QoGridCellPos& out, QoGridCellPos cell, CPoint offset, bool autoFit)
{
    using namespace qo_gridmouse_detail;
    out = QoGridNoCell;
    for (bool vertical : {false, true})
    {
        int32_t j = Component(cell, vertical);
        const int at = Coordinate(offset, vertical);
        if (at > 0)
        {
            auto [start, end] = GetAxisExtent(j, vertical, false, true);
            // The last two pixels of the cell and its grid line.
            if (end - start - at > 2)
                continue;
        }
        else
        {
            --j;
            // The left (top) edge of the first visible column borders the last fixed one on the
            // screen, not the column scrolled out before it.
            if (j >= 0 && j < Component(m_firstVisible, vertical))
                j = m_fixed[vertical] > 0 ? -1 : INT32_MIN;
        }
        if (j < -m_fixed[vertical] || j > m_size[vertical] - 1)
            continue;
        QoGridCellPos position = cell;
        Component(position, vertical) = j;
        QoGridCellView* view = ViewOf(position);
        if (!(autoFit ? view->CanAutoFit(position, vertical) : view->CanResize(position, vertical)))
            continue;
        // Inside a merged span there is no border to drag.
        if (j + 1 <= m_size[vertical] - 1)
        {
            QoGridCellPos next = position;
            Component(next, vertical) = j + 1;
            if (ViewOf(next)->GetOwnerCell(next) == view->GetOwnerCell(position))
                return false;
        }
        Component(out, vertical) = j;
        return true;
    }
    return false;
}

bool QoGrid::IsTrackingResize()
{
    return m_resizing[0] || m_resizing[1] || (m_dropFeedback && m_insertLine[m_dropAxis] != -1);
}

void QoGrid::DrawResizeTracking()
{
    using namespace qo_gridmouse_detail;
    if (GetSafeHwnd() == nullptr)
        return;
    bool vertical;
    int at;
    if (m_resizing[0] || m_resizing[1])
    {
        vertical = m_resizing[1];
        at = m_lineOffset + Coordinate(m_trackPoint, vertical);
    }
    else if (m_dropFeedback && m_insertLine[m_dropAxis] != -1)
    {
        vertical = m_dropAxis;
        at = m_lineOffset + m_insertLine[vertical];
    }
    else
        return;
    CRect area = GetScrollAreaRect(false, false);
    CClientDC dc(this);
    // Inverting twice restores the pixels: drawing the line again erases it.
    if (vertical)
        dc.PatBlt(area.left, at, area.Width(), 1, DSTINVERT);
    else
        dc.PatBlt(at, area.top, 1, area.Height(), DSTINVERT);
}

void QoGrid::FinishResize(CPoint point, bool erase)
{
    using namespace qo_gridmouse_detail;
    if (!m_resizing[0] && !m_resizing[1])
        return;
    const bool vertical = m_resizing[1];
    if (erase)
    {
        DrawResizeTracking();
        m_resizing[0] = m_resizing[1] = false;
    }
    const int moved = Coordinate(point, vertical) - Coordinate(m_pressPoint, vertical);
    if (moved == 0 && !m_liveResize)
        return;
    QoGridCellPos at = vertical ? QoGridCellPos{m_size[0] > 0 ? 0 : -1, m_resizeIndex}
                                : QoGridCellPos{m_resizeIndex, m_size[1] > 0 ? 0 : -1};
    const QoGridCellPos firstVisible = m_firstVisible;
    const int from = GetAxisExtent(m_resizeIndex, vertical, false, true).first;
    ViewOf(at)->SetSize(m_resizeIndex, vertical, m_resizeSize + moved);
    RecalcLayout(false);
    // What lies before the resized column (row) stays where it was, unless the grid scrolled.
    CRect dirty;
    GetClientRect(&dirty);
    if (firstVisible == m_firstVisible && from > 0)
        (vertical ? dirty.top : dirty.left) = from;
    InvalidateRect(&dirty);
}

void QoGrid::CancelResize()
{
    if (m_resizing[0] || m_resizing[1])
    {
        DrawResizeTracking();
        if (m_liveResize)
            FinishResize(m_pressPoint, true);
        else
            m_resizing[0] = m_resizing[1] = false;
    }
    m_pressPoint = CPoint(-1, -1);
    m_pressCell = QoGridNoCell;
}

void QoGrid::UpdateCursor(UINT keyFlags)
{
    HCURSOR cursor = m_cursors[2];
    if (m_resizing[0])
        cursor = m_cursors[0];
    else if (m_resizing[1])
        cursor = m_cursors[1];
    else if (m_provider != nullptr && (keyFlags & MK_LBUTTON) == 0)
    {
        POINT screen{};
        GetCursorPos(&screen);
        CPoint point(screen);
        ScreenToClient(&point);
        QoGridCellPos cell;
        CPoint offset;
        QoGridCellPos border;
        if (HitTestCell(point, cell, offset, true) && cell.column < m_size[0] && cell.row < m_size[1])
        {
            if (HitTestBorder(border, cell, offset, false))
                cursor = m_cursors[border.column == INT32_MIN ? 1 : 0];
            else
            {
                QoGridCellPos owner;
                CPoint ownerOffset;
                if (HitOwnerCell(point, owner, ownerOffset))
                    if (HCURSOR own = ViewOf(owner)->GetCursor(owner, ownerOffset, keyFlags))
                        cursor = own;
            }
        }
    }
    // The cursor is the program's one current cursor: the arrow hands it back to the windows' own
    // cursors (an editor's text cursor) rather than fixing the arrow everywhere.
    if (cursor == m_cursors[2])
    {
        if (m_shownCursor != nullptr)
            SetCursor(nullptr);
        m_shownCursor = nullptr;
        return;
    }
    m_shownCursor = cursor;
    SetCursor(cursor);
}

void QoGrid::OnMouseMove(UINT flags, CPoint point)
{
    if (m_provider != nullptr && HandleMouseMove(flags, point))
    {
        // While the pointer rests outside the cells the selection goes on one step every 100 ms.
        m_repeatPoint = point;
        m_repeatFlags = flags;
        if (m_repeatTimer == nullptr)
        {
            m_repeatTimer = std::make_unique<wxTimer>();
            m_repeatTimer->Bind(wxEVT_TIMER,
                                [this](wxTimerEvent&)
                                {
                                    if (m_buttonDown && m_pressPoint != CPoint(-1, -1) &&
                                        HandleMouseMove(m_repeatFlags, m_repeatPoint))
                                        return;
                                    m_repeatTimer->Stop();
                                });
        }
        m_repeatTimer->Start(100);
    }
    else if (m_repeatTimer != nullptr)
        m_repeatTimer->Stop();
    Default();
}

bool QoGrid::HandleMouseMove(UINT flags, CPoint point)
{
    using namespace qo_gridmouse_detail;
    QoGridCellPos owner;
    CPoint offset;
    bool hit = HitOwnerCell(point, owner, offset);
    if (!(owner == m_hoverCell))
    {
        if (!(m_hoverCell == QoGridNoCell) && m_hoverCell.column < m_size[0] && m_hoverCell.row < m_size[1])
            DispatchCellMouse(m_hoverCell, CPoint(0, 0), 5, 0, flags);
        m_hoverCell = owner;
    }
    const bool resizing = m_resizing[0] || m_resizing[1];
    if (hit && !resizing)
        DispatchCellMouse(owner, offset, 2, 0, flags);
    if (GetSafeHwnd() == nullptr)
        return false;
    UpdateTips(owner, point, offset, hit && !resizing && !m_buttonDown && !(owner == m_editedCell));
    UpdateCursor(flags);
    if (resizing)
    {
        DrawResizeTracking();
        if (m_liveResize)
        {
            FinishResize(point, false);
            UpdateWindow();
        }
        m_trackPoint = point;
        DrawResizeTracking();
        return false;
    }
    bool changed = false;
    if ((flags & MK_LBUTTON) != 0 && m_pressPoint != CPoint(-1, -1) &&
        (m_pressCell == QoGridNoCell || (m_pressCell.column >= 0 && m_pressCell.row >= 0)))
    {
        const bool ordinary = m_size[0] > 0 && m_size[1] > 0;
        QoGridCellPos target = m_current;
        CRect area = GetScrollAreaRect(true, true);
        for (bool vertical : {m_orientation, !m_orientation})
        {
            const int at = Coordinate(point, vertical);
            int32_t& component = Component(target, vertical);
            const int32_t current = Component(m_current, vertical);
            if (at < (vertical ? area.top : area.left))
                component = std::max<int32_t>(0, current - 1);
            else if (at >= (vertical ? area.bottom : area.right))
            {
                // Past the cells the current cell's span covers.
                int32_t next = current + 1;
                while (next < m_size[vertical] - 1)
                {
                    QoGridCellPos probe = m_current;
                    Component(probe, vertical) = next;
                    if (!(ViewOf(probe)->GetOwnerCell(probe) == m_current))
                        break;
                    ++next;
                }
                component = std::min(next, m_size[vertical] - 1);
            }
            else
            {
                int32_t index;
                int within;
                if (HitTestAxis(vertical, at, index, within, true) && index < m_size[vertical])
                {
                    if (index >= 0)
                        component = index;
                    else
                        component = m_markDragStart >= 0 ? current : std::max<int32_t>(0, current - 1);
                }
            }
        }
        if (WantsBlockSelection(m_pressCell, target))
            changed = !(target == m_current);
        else
        {
            Across(target, m_orientation) = Across(m_current, m_orientation);
            changed = Record(target, m_orientation) != Record(m_current, m_orientation);
        }
        if (ordinary && m_dragSelect && !(target == m_current) && target.column >= 0 && target.row >= 0)
            SetCurrentCell(target, (flags & MK_SHIFT) != 0, (flags & MK_CONTROL) != 0, false, false, INT32_MIN,
                           false);
        if (GetSafeHwnd() == nullptr)
            return false;
        if (ordinary && m_current.column >= 0 && m_current.row >= 0 && m_current.column < m_size[0] &&
            m_current.row < m_size[1])
        {
            CRect bounds = GetCellBounds(m_current, false, true);
            DispatchCellMouse(m_current, CPoint(point.x - bounds.left, point.y - bounds.top), 2, 0, flags);
        }
        // The pressed cell rises when the pointer leaves it and sinks again when it comes back.
        if (!(m_pressCell == QoGridNoCell))
        {
            hit = HitOwnerCell(point, owner, offset);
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
        // Dragging down the mark column gives every record passed over the mark of the first press.
        if (m_markDragStart >= 0)
        {
            int32_t last = m_markOrientation == m_orientation ? Record(m_current, m_orientation) : -1;
            if (m_markOrientation != m_orientation)
            {
                int32_t index;
                int within;
                if (HitTestAxis(m_orientation, Coordinate(point, m_orientation), index, within, true) &&
                    index >= 0 && index < m_size[m_orientation])
                    last = index;
            }
            if (last >= 0)
                for (int32_t r = std::min(m_markDragStart, last); r <= std::max(m_markDragStart, last); ++r)
                {
                    QoGridCellPos record =
                        m_markOrientation ? QoGridCellPos{m_markColumn, r} : QoGridCellPos{r, m_markColumn};
                    if (IsMarked(record) != m_markDragState)
                        MarkCell(record, m_markDragState);
                }
        }
    }
    else if (!(m_pressCell == QoGridNoCell))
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
    return changed;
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
