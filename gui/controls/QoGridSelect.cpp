/*
 * Moves the current cell of a grid, maintains its selection and its marks, and handles keyboard
 * and focus messages. A pressed key goes first to OnNavigationKey, which turns it into a new
 * position for SetCurrentCell or into a scroll message, and then through DispatchKey to the view
 * of the current cell. SetCurrentCell updates m_current, m_reference, m_anchor and m_selection
 * together and repaints the difference. Selection and marks are separate QoGridSelection sets with
 * parallel methods, repainted by OnSelectionChanged and OnMarksChanged. In m_size and
 * m_visibleCount index 0 means columns and 1 rows, so boolean axis flags serve as subscripts.
 */
#include "gui/controls/QoGrid.h"

#include <algorithm>
#include <map>

namespace qo_gridselect_detail
{
bool KeyDown(int key)
{
    // The high bit of the state marks a key that is down and makes the value negative; the toggle
    // bit alone leaves it positive.
    return GetKeyState(key) < 0;
}

// Works on each component separately. Together with Upper it turns two opposite corners, in either
// order, into top left and bottom right: (5,2) and (3,7) give (3,2) and (5,7).
QoGridCellPos Lower(QoGridCellPos a, QoGridCellPos b)
{
    return QoGridCellPos{std::min(a.column, b.column), std::min(a.row, b.row)};
}

QoGridCellPos Upper(QoGridCellPos a, QoGridCellPos b)
{
    return QoGridCellPos{std::max(a.column, b.column), std::max(a.row, b.row)};
}
} // namespace qo_gridselect_detail

// With bit 1 clear, rows are the records and m_orientation is true. Bit 4 lets the current cell
// move on both axes, and bit 8 allows several selected cells. SetMode empties the set only when
// the mode really changes, so an older selection can survive next to the first cell added here.
void QoGrid::SetSelectionStyle(unsigned style, bool apply)
{
    m_selectionStyle = style;
    m_orientation = (style & 1) == 0;
    m_selection.SetMode(style);
    if (m_size[m_orientation] > 0)
        SelectCell(QoGridCellPos{0, 0}, true);
    OnSelectionChanged(QoGridNoCell, QoGridNoCell);
    if (apply)
    {
        // Bit 8 plays no part in the mode SetMode picks, so the marks get the same kind of set as
        // the selection.
        SetMarkStyle(style | 8);
        SetPageAxis(m_orientation);
        SetPaintOrder(m_orientation);
    }
}

// The clear comes first because SetCurrentCell returns early on an empty grid and leaves the
// selection alone while m_selectionEnabled is false.
void QoGrid::SelectOnly(QoGridCellPos cell, bool align)
{
    ClearSelection();
    SetCurrentCell(cell, false, false, true, align, INT32_MIN, false);
}

// Does no clamping, owner lookup, selection change, scrolling, repaint or notification; the caller
// answers for a position inside the grid.
void QoGrid::SetCurrentCellRaw(QoGridCellPos cell)
{
    m_current = cell;
    m_reference = cell;
}

// Walks from m_reference, not m_current, so the row or column held across merged cells is the one
// followed. Returns false at the edge of the grid with position still at m_reference; with a delta
// of 0 it returns true and leaves both outputs untouched.
bool QoGrid::StepCurrentCell(bool vertical, int delta, QoGridCellPos& position, QoGridCellPos& reference)
{
    if (delta == 0)
        return true;
    position = m_reference;
    reference = m_reference;
    QoGridCellPos stepped = m_reference;
    QoGridCellPos step = QoGridNoCell;
    QoGridCellPos owner = QoGridNoCell;
    for (;;)
    {
        int32_t& index = vertical ? stepped.row : stepped.column;
        index += delta;
        if (index < 0 || index >= m_size[vertical])
            return false;
        owner = ViewOf(stepped)->GetOwnerCell(stepped);
        // Cells that belong to the current merged cell are passed over. If the current cell (2,3)
        // owns rows 3 to 5, a step down from row 3 skips rows 4 and 5 and examines row 6.
        if (owner == m_current)
            continue;
        step = ViewOf(owner)->GetStepCell(owner);
        if (!(step == m_current))
            break;
    }
    // When the view does not redirect the step, the raw cell is returned instead of its owner,
    // which preserves the index on the other axis.
    position = step == owner ? stepped : step;
    return true;
}

bool QoGrid::IsCurrentCell(QoGridCellPos cell)
{
    // The view maps the cell to its focus cell first, so several positions can count as current at
    // once.
    return ViewOf(cell)->GetFocusCell(cell) == m_current;
}

void QoGrid::SetCurrentCell(QoGridCellPos cell, bool shift, bool ctrl, bool toggle, bool align,
                            int32_t keepIndex, bool keepVertical)
{
    // Besides having nothing to select, an empty axis would give std::clamp an upper bound of -1
    // below its lower bound of 0, which is undefined.
    if (m_provider == nullptr || m_size[0] <= 0 || m_size[1] <= 0)
        return;
    bool navigation = (m_selectionStyle & 4) != 0;
    bool multiple = (m_selectionStyle & 8) != 0;
    // 1. What is drawn selected (1) or current (2) now, for repainting only what changes.
    std::map<std::pair<int32_t, int32_t>, int> before;
    auto snapshot = [&](std::map<std::pair<int32_t, int32_t>, int>& out)
    {
        if (navigation)
        {
            // With free movement any visible cell can change state, so each one is recorded.
            for (int32_t r = 0; r < m_visibleCount[1]; ++r)
                for (int32_t c = 0; c < m_visibleCount[0]; ++c)
                {
                    QoGridCellPos p{m_firstVisible.column + c, m_firstVisible.row + r};
                    out[{p.column, p.row}] = (IsCellSelected(p) ? 1 : 0) | (IsCurrentCell(p) ? 2 : 0);
                }
            return;
        }
        // In a list one entry per visible record is enough. The other component comes from
        // m_current and does not change during the move, so the keys of both snapshots match.
        for (int32_t k = 0; k < m_visibleCount[m_orientation]; ++k)
        {
            int32_t record = (m_orientation ? m_firstVisible.row : m_firstVisible.column) + k;
            QoGridCellPos p = m_orientation ? QoGridCellPos{m_current.column, record}
                                            : QoGridCellPos{record, m_current.row};
            out[{p.column, p.row}] = (IsCellSelected(p) ? 1 : 0) | (RecordIndex(m_current) == record ? 2 : 0);
        }
    };
    snapshot(before);
    // 2. The anchor of Shift blocks.
    if (!shift)
        m_anchor = QoGridCellPos{-1, -1};
    else if (m_anchor == QoGridCellPos{-1, -1})
        m_anchor = m_current;
    // 3-6. The new current and reference cells.
    QoGridCellPos clamped{std::clamp(cell.column, 0, m_size[0] - 1), std::clamp(cell.row, 0, m_size[1] - 1)};
    QoGridCellPos target = ViewOf(clamped)->GetOwnerCell(clamped);
    // Worked out before the current cell changes, but applied only after the repaint.
    QoGridCellPos show = ComputeScrollToShow(target, true, align);
    QoGridCellPos old = m_current;
    if (navigation)
        m_current = target;
    else if (m_orientation)
        m_current.row = target.row;
    else
        m_current.column = target.column;
    // For a vertical arrow keepIndex restores the column: coming down column 5 into a merged cell
    // owned by column 3, m_current.column becomes 3 while m_reference.column stays 5, and the next
    // step continues in column 5.
    m_reference = m_current;
    if (keepIndex != INT32_MIN)
        (keepVertical ? m_reference.row : m_reference.column) = keepIndex;
    // 7. The selection, repainted quietly.
    m_selectionPainting = false;
    // While m_selectionPainting is false, OnSelectionChanged returns without invalidating, so the
    // clear and reselect below cause no repaint of their own; the snapshot comparison takes care
    // of it.
    if (m_selectionEnabled)
    {
        if (!(multiple && ctrl))
            ClearSelection();
        // The anchor is fixed at the first Shift move and lasts until a move without Shift.
        // Starting at row 4, Shift+Down twice selects 4 to 5, then 4 to 6. Without Shift the cell
        // is toggled, which selects it if the set was just cleared. Ctrl without toggle moves the
        // current cell and leaves the selection as it is.
        if (multiple && shift && !(m_anchor == QoGridCellPos{-1, -1}))
            SelectRange(qo_gridselect_detail::Lower(m_anchor, m_reference),
                        qo_gridselect_detail::Upper(m_anchor, m_reference), true);
        else if (!(multiple && ctrl && !toggle))
            ToggleCellSelection(m_reference);
        if (navigation && !(m_pressCell == QoGridNoCell) && WantsBlockSelection(m_pressCell, cell))
            SelectRange(qo_gridselect_detail::Lower(m_pressCell, cell),
                        qo_gridselect_detail::Upper(m_pressCell, cell), true);
    }
    // 8.
    ViewOf(old)->OnCurrentChanging(old, false);
    ViewOf(m_current)->OnCurrentChanging(m_current, true);
    // 9. Repaint what changed.
    std::map<std::pair<int32_t, int32_t>, int> after;
    snapshot(after);
    if (GetSafeHwnd() != nullptr)
    {
        if (navigation)
        {
            bool any = false;
            // Inverted extremes, so the first changed cell replaces both corners.
            QoGridCellPos low{INT32_MAX, INT32_MAX};
            QoGridCellPos high{INT32_MIN, INT32_MIN};
            for (auto& [key, state] : after)
            {
                auto found = before.find(key);
                if (found != before.end() && found->second == state)
                    continue;
                any = true;
                low = qo_gridselect_detail::Lower(low, QoGridCellPos{key.first, key.second});
                high = qo_gridselect_detail::Upper(high, QoGridCellPos{key.first, key.second});
            }
            // A cell outside the visible range appears in no snapshot, so the old and new current
            // cells are added to the rectangle by hand.
            for (QoGridCellPos p : {old, m_current})
                if (before.count({p.column, p.row}) == 0 || after.count({p.column, p.row}) == 0)
                {
                    any = true;
                    low = qo_gridselect_detail::Lower(low, p);
                    high = qo_gridselect_detail::Upper(high, p);
                }
            if (any)
            {
                CRect from = GetCellBounds(low, true, true);
                CRect to = GetCellBounds(high, true, true);
                CRect rect(from.left, from.top, to.right, to.bottom);
                InvalidateRect(&rect, FALSE);
            }
        }
        else
        {
            for (auto& [key, state] : after)
            {
                auto found = before.find(key);
                if (found == before.end() || found->second != state)
                {
                    CRect rect = GetCellInvalidateRect(QoGridCellPos{key.first, key.second});
                    InvalidateRect(&rect, FALSE);
                }
            }
            // Covers records that were visible in the first snapshot but not in the second; those
            // that were neither selected nor current need no repaint.
            for (auto& [key, state] : before)
                if (after.count(key) == 0 && state != 0)
                {
                    CRect rect = GetCellInvalidateRect(QoGridCellPos{key.first, key.second});
                    InvalidateRect(&rect, FALSE);
                }
        }
    }
    // 10.
    m_selectionPainting = true;
    // With redraw off the update would paint nothing and still wait for the display server.
    if (GetSafeHwnd() != nullptr && m_redraw)
        UpdateWindow();
    // Follows UpdateWindow, so the invalidated areas are painted before the content moves.
    ScrollTo(show, CPoint(0, 0), true);
    // 11.
    ViewOf(old)->OnCurrentChanged(old, false);
    ViewOf(m_current)->OnCurrentChanged(m_current, true);
}

// Changes a copy of m_current or picks a scroll code, then decides at the end which of the two
// applies. Positions may leave the grid here, since SetCurrentCell clamps them.
void QoGrid::OnNavigationKey(UINT key)
{
    if (m_size[0] <= 0 || m_size[1] <= 0)
        return;
    bool shift = qo_gridselect_detail::KeyDown(VK_SHIFT);
    bool ctrl = qo_gridselect_detail::KeyDown(VK_CONTROL);
    QoGridCellPos p = m_current;
    bool axis = m_pageAxis;
    UINT code = SB_ENDSCROLL;
    int32_t keepIndex = INT32_MIN;
    bool keepVertical = false;
    bool arrow = false;
    // Bound to the page axis as it is now. The arrow keys change axis later but write p through
    // StepCurrentCell instead.
    int32_t& pageComponent = axis ? p.row : p.column;
    switch (key)
    {
    case VK_PRIOR:
        // One record less than a full page, so a record stays in view: with 10 visible rows, Page
        // Down from row 20 goes to row 29.
        pageComponent -= m_visibleCount[axis] - 1;
        code = SB_PAGEUP;
        break;
    case VK_NEXT:
        pageComponent += m_visibleCount[axis] - 1;
        code = SB_PAGEDOWN;
        break;
    case VK_END:
        pageComponent = m_size[axis] - 1;
        code = SB_BOTTOM;
        break;
    case VK_HOME:
        pageComponent = 0;
        code = SB_TOP;
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    {
        axis = key == VK_UP || key == VK_DOWN;
        int delta = key == VK_LEFT || key == VK_UP ? -1 : 1;
        code = delta < 0 ? SB_LINEUP : SB_LINEDOWN;
        // Across a list the arrows only scroll: the current cell does not move on that axis, so
        // stepping from it would always fail at the first index and Left could never scroll back.
        if (axis != m_orientation && (m_selectionStyle & 4) == 0)
        {
            // The vertical SB_ codes have the same values as their horizontal counterparts, so one
            // code serves both messages.
            SendMessage(axis ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), 0);
            return;
        }
        QoGridCellPos reference;
        if (!StepCurrentCell(axis, delta, p, reference))
            return;
        if (!axis && qo_gridselect_detail::KeyDown(VK_MENU))
            p.column = delta < 0 ? 0 : m_size[0] - 1;
        arrow = true;
        // Vertical moves keep the reference column through merged cells, and the other way round.
        keepVertical = !axis;
        keepIndex = keepVertical ? m_reference.row : m_reference.column;
        break;
    }
    case VK_ESCAPE:
        CancelResize();
        return;
    case VK_SPACE:
        // Stays on the same cell but passes toggle, so Ctrl+Space in a multiple selection flips
        // that cell and keeps the others.
        SetCurrentCell(m_current, shift, ctrl, true, false, INT32_MIN, false);
        return;
    default:
        return;
    }
    // The current cell of a list moves only along the records; keys for the other axis scroll the
    // view.
    if (axis == m_orientation || (m_selectionStyle & 4) != 0)
        SetCurrentCell(p, shift, ctrl, false, false, arrow ? keepIndex : INT32_MIN, keepVertical);
    else
        SendMessage(axis ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), 0);
}

void QoGrid::ChangeRange(QoGridSelection& set, QoGridCellPos from, QoGridCellPos to, bool add)
{
    if (add)
        set.AddRange(from, to);
    else
        set.RemoveRange(from, to);
}

// Reports whether the set really changed, which lets SelectCell and MarkCell skip the repaint when
// it did not.
bool QoGrid::ChangeCell(QoGridSelection& set, QoGridCellPos cell, bool on)
{
    if (set.Contains(cell) == on)
        return false;
    if (on)
        set.AddCell(cell);
    else
        set.RemoveCell(cell);
    return true;
}

void QoGrid::SelectAll()
{
    m_selection.SelectAll();
    OnSelectionChanged(QoGridNoCell, QoGridNoCell);
}

// An empty set causes no repaint and a single entry only that of its own area; larger sets repaint
// the whole window.
void QoGrid::ClearSelection()
{
    int64_t count = m_selection.Count();
    if (count == 0)
        return;
    if (count == 1)
    {
        // Replacing the component affects only the rectangle to repaint, because the set looks at
        // just one component in these modes. Row 7 is enumerated as (7,7) and becomes row 7 in the
        // current column.
        QoGridCellPos only = GetFirstSelected();
        // In the range modes the enumeration gives the index in both components.
        if (m_selection.GetMode() == 1)
            only.column = m_current.column;
        else if (m_selection.GetMode() == 0)
            only.row = m_current.row;
        SelectCell(only, false);
        return;
    }
    m_selection.Clear();
    OnSelectionChanged(QoGridNoCell, QoGridNoCell);
}

void QoGrid::InvertSelection()
{
    m_selection.Invert();
    OnSelectionChanged(QoGridNoCell, QoGridNoCell);
}

// The repaint takes from as top left and to as bottom right, so order the corners with Lower and
// Upper first.
void QoGrid::SelectRange(QoGridCellPos from, QoGridCellPos to, bool add)
{
    ChangeRange(m_selection, from, to, add);
    OnSelectionChanged(from, to);
}

void QoGrid::SelectCell(QoGridCellPos cell, bool on)
{
    if (ChangeCell(m_selection, cell, on))
        OnSelectionChanged(cell, QoGridNoCell);
}

void QoGrid::ToggleCellSelection(QoGridCellPos cell)
{
    m_selection.Toggle(cell);
    OnSelectionChanged(cell, QoGridNoCell);
}

int64_t QoGrid::GetSelectedCount()
{
    return m_selection.Count();
}

QoGridCellPos QoGrid::GetFirstSelected()
{
    return m_selection.First();
}

// Continues the one enumeration m_selection holds. HasSelection, GetFirstSelected and
// ClearSelection with one entry restart it, so do not call them inside such a loop.
QoGridCellPos QoGrid::GetNextSelected()
{
    return m_selection.Next();
}

bool QoGrid::IsCellSelected(QoGridCellPos cell)
{
    return m_selection.Contains(cell);
}

bool QoGrid::HasSelection()
{
    return !(GetFirstSelected() == QoGridNoCell);
}

// A from of QoGridNoCell means the extent is unknown and repaints everything; a to of QoGridNoCell
// limits the repaint to one cell.
void QoGrid::OnSelectionChanged(QoGridCellPos from, QoGridCellPos to)
{
    if (GetSafeHwnd() == nullptr || !m_selectionPainting)
        return;
    if (from == QoGridNoCell)
    {
        Invalidate(FALSE);
        return;
    }
    CRect rect = GetCellInvalidateRect(from);
    if (!(to == QoGridNoCell))
    {
        CRect end = GetCellInvalidateRect(to);
        rect.right = std::max(rect.right, end.right);
        rect.bottom = std::max(rect.bottom, end.bottom);
    }
    InvalidateRect(&rect, FALSE);
}

unsigned QoGrid::GetSelectionEdges(QoGridCellPos cell)
{
    return m_selection.GetEdges(cell);
}

// With this answer SetCurrentCell does not add the range between the pressed cell and the new one.
bool QoGrid::WantsBlockSelection(QoGridCellPos pressCell, QoGridCellPos cell)
{
    (void)pressCell;
    (void)cell;
    return false;
}

void QoGrid::SetMarkStyle(unsigned style)
{
    m_markStyle = style;
    m_markOrientation = (style & 1) == 0;
    m_marks.SetMode(style);
    OnMarksChanged(QoGridNoCell, QoGridNoCell);
}

// INT32_MIN means no mark column: OnMarksChanged then repaints nothing and Space sets no mark.
// Storing the index does not repaint by itself.
void QoGrid::SetMarkColumn(int32_t index)
{
    m_markColumn = index;
}

void QoGrid::MarkAll()
{
    m_marks.SelectAll();
    OnMarksChanged(QoGridNoCell, QoGridNoCell);
}

void QoGrid::ClearMarks()
{
    m_marks.Clear();
    OnMarksChanged(QoGridNoCell, QoGridNoCell);
}

void QoGrid::InvertMarks()
{
    m_marks.Invert();
    OnMarksChanged(QoGridNoCell, QoGridNoCell);
}

void QoGrid::MarkRange(QoGridCellPos from, QoGridCellPos to, bool add)
{
    ChangeRange(m_marks, from, to, add);
    OnMarksChanged(from, to);
}

void QoGrid::MarkCell(QoGridCellPos cell, bool on)
{
    if (ChangeCell(m_marks, cell, on))
        OnMarksChanged(cell, QoGridNoCell);
}

void QoGrid::ToggleMark(QoGridCellPos cell)
{
    m_marks.Toggle(cell);
    OnMarksChanged(cell, QoGridNoCell);
}

int64_t QoGrid::GetMarkedCount()
{
    return m_marks.Count();
}

QoGridCellPos QoGrid::GetFirstMarked()
{
    return m_marks.First();
}

QoGridCellPos QoGrid::GetNextMarked()
{
    return m_marks.Next();
}

bool QoGrid::IsMarked(QoGridCellPos cell)
{
    return m_marks.Contains(cell);
}

// Restarts the enumeration of m_marks, so it must not be called between GetFirstMarked and
// GetNextMarked.
bool QoGrid::HasMarks()
{
    return !(GetFirstMarked() == QoGridNoCell);
}

// Marks show only in the strip at m_markColumn, a column when rows are marked and a row when
// columns are, so only that strip is invalidated.
void QoGrid::OnMarksChanged(QoGridCellPos from, QoGridCellPos to)
{
    if (GetSafeHwnd() == nullptr || m_markColumn == INT32_MIN)
        return;
    auto markCell = [&](QoGridCellPos cell)
    {
        return m_markOrientation ? QoGridCellPos{m_markColumn, cell.row}
                                 : QoGridCellPos{cell.column, m_markColumn};
    };
    if (!(from == QoGridNoCell))
    {
        CRect rect = GetCellRect(markCell(from), false);
        if (!(to == QoGridNoCell))
        {
            CRect end = GetCellRect(markCell(to), false);
            rect.right = std::max(rect.right, end.right);
            rect.bottom = std::max(rect.bottom, end.bottom);
        }
        InvalidateRect(&rect, FALSE);
        return;
    }
    if (!HasCells())
        return;
    CRect area = GetScrollAreaRect(false, false);
    // Without a given cell the strip is repainted over the full length of the scroll area.
    auto extent = GetAxisExtent(m_markColumn, !m_markOrientation, true, true);
    CRect rect = m_markOrientation ? CRect(extent.first, area.top, extent.second, area.bottom)
                                   : CRect(area.left, extent.first, area.right, extent.second);
    InvalidateRect(&rect, FALSE);
}

// The kinds are 0 character, 1 key down, 2 key up, 3 system character, 4 system key down and 5
// system key up. The owner of a merged cell receives the key, provided its view accepts input.
void QoGrid::DispatchKey(int kind, UINT key, UINT repeat, UINT flags)
{
    if (m_current.column >= m_size[0] || m_current.row >= m_size[1])
        return;
    QoGridCellPos owner = ViewOf(m_current)->GetOwnerCell(m_current);
    QoGridCellView* view = ViewOf(owner);
    if (view->AcceptsInput(owner))
        view->OnKey(owner, kind, key, repeat, flags);
}

void QoGrid::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (HasCells())
    {
        // Navigation runs first, so the key is dispatched to the cell that has just become
        // current.
        OnNavigationKey(key);
        DispatchKey(1, key, repeat, flags);
        // IsEditing is asked after the dispatch, so a view that starts editing on Space prevents
        // the mark from changing.
        if (key == VK_SPACE && !qo_gridselect_detail::KeyDown(VK_CONTROL) && !IsEditing() &&
            m_markColumn != INT32_MIN)
            ToggleMark(m_current);
    }
    Default();
}

void QoGrid::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (HasCells())
        DispatchKey(2, key, repeat, flags);
    Default();
}

void QoGrid::OnChar(UINT key, UINT repeat, UINT flags)
{
    if (HasCells())
        DispatchKey(0, key, repeat, flags);
    Default();
}

void QoGrid::OnSysChar(UINT key, UINT repeat, UINT flags)
{
    if (HasCells())
        DispatchKey(3, key, repeat, flags);
    Default();
}

void QoGrid::OnSysKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (HasCells())
        DispatchKey(4, key, repeat, flags);
    Default();
}

void QoGrid::OnSysKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (HasCells())
        DispatchKey(5, key, repeat, flags);
    Default();
}

UINT QoGrid::OnGetDlgCode()
{
    // Asks a dialog to leave arrow keys and characters to the grid instead of using them to move
    // between controls.
    return UINT(Default()) | DLGC_WANTARROWS | DLGC_WANTCHARS;
}

BOOL QoGrid::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN)
    {
        if (msg->wParam == VK_RETURN)
        {
            // Enter is passed on as a posted character, and TRUE ends the handling of the original
            // message, so a parent dialog does not get to treat it as its default button.
            PostMessageW(msg->hwnd, WM_CHAR, 13, 1);
            return TRUE;
        }
        // Applies to child windows such as the editor; Escape pressed in the grid itself takes the
        // normal path to OnKeyDown and cancels a resize.
        if (msg->wParam == VK_ESCAPE && msg->hwnd != GetSafeHwnd())
        {
            PostMessageW(msg->hwnd, WM_CHAR, 27, 1);
            return TRUE;
        }
        if (msg->wParam == VK_F2 && HasCells())
        {
            OnNavigationKey(VK_F2);
            DispatchKey(1, VK_F2, LOWORD(uintptr_t(msg->lParam)), HIWORD(uintptr_t(msg->lParam)));
            Default();
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

bool QoGrid::HasFocus(CWnd* window)
{
    CWnd* focus = window != nullptr ? window : CWnd::GetFocus();
    if (focus == nullptr)
        return false;
    if (focus == this)
        return true;
    // The editor of an edited cell counts as the grid.
    return m_editor != nullptr && (focus == m_editor.get() || m_editor->IsChild(focus));
}

void QoGrid::OnFocusChanged()
{
    Invalidate(FALSE);
}

void QoGrid::OnSetFocus(CWnd* old)
{
    Default();
    // Focus coming back from a child window, or while m_focusFromEditor is set, never left the
    // grid as far as painting is concerned.
    if (!m_focusFromEditor && (old == nullptr || !(old == this || IsChild(old))))
        OnFocusChanged();
}

void QoGrid::OnKillFocus(CWnd* next)
{
    (void)next;
    Default();
    // HasFocus also accepts the editor, so no repaint follows while the focus is there.
    if (!HasFocus())
        OnFocusChanged();
}
