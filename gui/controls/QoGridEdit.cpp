// The grid's side of in-place editing and the edit commands, with the cell-view base's defaults
// for both.

#include <algorithm>
#include <cstring>
#include <memory>

#include "gui/controls/QoGrid.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WindowFunctions.h"

#include <unistd.h>

// Expands to an if whose body is the return, so the semicolon comes from the line that uses it.
// When Forward() gives a next view, that view's answer is final and the rest of the method is
// skipped; the code after the macro is the default for the end of the chain.
#define QO_FORWARD(call)                                                                                     \
    if (QoGridCellView* next = Forward())                                                                    \
    return next->call

namespace qo_gridedit_detail
{
// Returns a reference so that NextCellPosition can step either coordinate in place. False picks
// the column and true the row, matching the index order of m_size and m_fixed.
int32_t& Component(QoGridCellPos& cell, bool vertical)
{
    return vertical ? cell.row : cell.column;
}

bool IsNoCell(QoGridCellPos cell)
{
    return cell == QoGridNoCell;
}
} // namespace qo_gridedit_detail

// --- the cell-view base ---

bool QoGridCellView::IsInEditArea(QoGridCellPos cell, CPoint offset)
{
    QO_FORWARD(IsInEditArea(cell, offset));
    return false;
}

// The default editor is a plain child window of the grid with control id 128. The unique_ptr
// deletes the object when CreateEx fails; on success ownership passes to the caller, and BeginEdit
// keeps it in m_editor.
CWnd* QoGridCellView::CreateEditor(QoGridCellPos cell, const CRect& rect)
{
    QO_FORWARD(CreateEditor(cell, rect));
    QoGrid* grid = GetGrid();
    if (grid == nullptr)
        return nullptr;
    auto editor = std::make_unique<CWnd>();
    if (!editor->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, rect, grid, 128))
        return nullptr;
    return editor.release();
}

bool QoGridCellView::IsEditorKey(const MSG* message)
{
    (void)message;
    return false;
}

// BeginEdit passes on whatever CreateEditor returned, so an override must expect a null editor.
void QoGridCellView::InitEditor(QoGridCellPos cell, CWnd* editor, const CRect& editorInfo)
{
    QO_FORWARD(InitEditor(cell, editor, editorInfo));
}

void QoGridCellView::BeforeEndEdit(QoGridCellPos cell)
{
    QO_FORWARD(BeforeEndEdit(cell));
}

// A false answer makes EndEdit revert and keep the edit open, unless the end is forced.
bool QoGridCellView::ValidateEdit(QoGridCellPos cell, bool commit, bool force)
{
    QO_FORWARD(ValidateEdit(cell, commit, force));
    return true;
}

void QoGridCellView::CommitEdit(QoGridCellPos cell)
{
    QO_FORWARD(CommitEdit(cell));
}

void QoGridCellView::RevertEdit(QoGridCellPos cell)
{
    QO_FORWARD(RevertEdit(cell));
}

void QoGridCellView::OnEditBegun(QoGridCellPos cell)
{
    QO_FORWARD(OnEditBegun(cell));
}

void QoGridCellView::OnEditEnded(QoGridCellPos cell)
{
    QO_FORWARD(OnEditEnded(cell));
}

// True makes EndEdit repaint the cell, or lay out the whole grid again when the commit changed the
// cell's column width or row height.
bool QoGridCellView::NeedsRepaintAfterEdit(QoGridCellPos cell)
{
    QO_FORWARD(NeedsRepaintAfterEdit(cell));
    return true;
}

const void* QoGridCellView::GetEditValue(QoGridCellPos cell, size_t& size)
{
    QO_FORWARD(GetEditValue(cell, size));
    size = 0;
    return nullptr;
}

bool QoGridCellView::IsOwnWindow(QoGridCellPos cell, CWnd* window)
{
    QO_FORWARD(IsOwnWindow(cell, window));
    QoGrid* grid = GetGrid();
    return grid != nullptr && window == grid;
}

bool QoGridCellView::FocusEditorOnStart(QoGridCellPos cell)
{
    QO_FORWARD(FocusEditorOnStart(cell));
    return true;
}

// Zero means no menu, and ShowContextMenu returns at once for it.
UINT QoGridCellView::GetContextMenuId(QoGridCellPos cell)
{
    QO_FORWARD(GetContextMenuId(cell));
    return 0;
}

void QoGridCellView::ShowContextMenu(QoGridCellPos cell, UINT menuId, UINT flags)
{
    QO_FORWARD(ShowContextMenu(cell, menuId, flags));
    QoGrid* grid = GetGrid();
    if (menuId == 0 || grid == nullptr)
        return;
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(menuId));
    if (menu == nullptr)
        return;
    POINT at{};
    GetCursorPos(&at);
    // The commands go to the grid's top-level window, which routes them on.
    CWnd* owner = grid;
    while (owner->GetParent() != nullptr)
        owner = owner->GetParent();
    // The loaded resource is a menu bar, while TrackPopupMenu needs a popup, hence its first
    // submenu. Destroying the bar afterwards destroys the popup with it.
    if (HMENU popup = GetSubMenu(menu, 0))
        TrackPopupMenu(popup, flags | TPM_RIGHTBUTTON, at.x, at.y, 0, owner->GetSafeHwnd(), nullptr);
    DestroyMenu(menu);
}

// While a cell is edited, the grid hands command updates to these seven methods and the commands
// themselves to the empty handlers below. Unlike the queries above they don't pass the call on
// along the chain, so a view that supports a command overrides both its update method and its
// handler.
void QoGridCellView::OnUpdateCopy(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void QoGridCellView::OnUpdateCut(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void QoGridCellView::OnUpdatePaste(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void QoGridCellView::OnUpdateUndo(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void QoGridCellView::OnUpdateRedo(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void QoGridCellView::OnUpdateClear(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void QoGridCellView::OnUpdateSelectAll(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void QoGridCellView::OnCopy() {}
void QoGridCellView::OnCut() {}
void QoGridCellView::OnPaste() {}
void QoGridCellView::OnUndo() {}
void QoGridCellView::OnRedo() {}
void QoGridCellView::OnClear() {}
void QoGridCellView::OnSelectAll() {}

// --- the grid ---

bool QoGrid::BeginEdit(QoGridCellPos cell)
{
    // Only the upper bounds are tested: fixed cells have negative indexes and may be edited too.
    if (IsEditing() || m_provider == nullptr || GetSafeHwnd() == nullptr || cell.column >= m_size[0] ||
        cell.row >= m_size[1])
        return false;
    // A cell can be covered by another one that owns it. The editor, its rectangle and the later
    // calls use the owner, while CanBeginEdit is asked about the cell that was requested.
    QoGridCellPos owner = ViewOf(cell)->GetOwnerCell(cell);
    QoGridCellView* view = ViewOf(owner);
    if (!view->CanBeginEdit(cell))
        return false;
    HideTips();
    // Scrolling comes before ComputeEditorRect, which subtracts the scroll offset; in the other
    // order the editor would be placed for the old scroll position.
    QoGridCellPos show = ComputeScrollToShow(owner, false, false);
    if (!(show == m_firstVisible))
        ScrollTo(show, CPoint(0, 0), true);
    // A press that starts the edit gives up the grid's hold on the mouse: the toolkit would give
    // the focus back to the holder and end the edit it just began.
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    ComputeEditorRect(owner);
    // m_editor owns the window from here on. It may stay null when the view created none, which is
    // why PositionEditor and EndEdit test it.
    m_editor.reset(view->CreateEditor(owner, m_editorRect));
    view->InitEditor(owner, m_editor.get(), m_editorInfo);
    // Set after the editor is created and initialised; from here on PositionEditor, EndEdit and
    // the edit commands address this cell.
    m_editedCell = owner;
    view->OnEditBegun(owner);
    return true;
}

// Fills two rectangles: m_editorRect is the editor window in grid coordinates, and m_editorInfo is
// the cell's full content area in the editor's own coordinates. They differ in origin only until
// the left or top side is trimmed; then m_editorInfo starts at a negative position, so the content
// can stay in place under the cut.
void QoGrid::ComputeEditorRect(QoGridCellPos cell)
{
    QoGridCellView* view = ViewOf(cell);
    CRect content = view->GetContentRect(cell);
    // Fixed cells don't scroll, so the offset applies on an axis only when the index there is not
    // negative.
    content.OffsetRect(cell.column >= 0 ? -m_scrollOffset[0] : 0, cell.row >= 0 ? -m_scrollOffset[1] : 0);
    CRect visible = GetScrollAreaRect(cell.column >= 0, cell.row >= 0);
    m_editorRect = content;
    m_editorInfo = CRect(0, 0, content.Width(), content.Height());
    bool reaches = content.right > visible.left && content.left < visible.right &&
                   content.bottom > visible.top && content.top < visible.bottom;
    if (!reaches)
    {
        // Out of sight behind the fixed cells: the editor goes outside the window and keeps the focus.
        CRect area = GetScrollAreaRect(false, false);
        CRect common;
        // Moving by the content's own right and bottom puts its lower right corner at 0,0. Content
        // from 10,20 to 60,40 goes to -50,-20 and ends at 0,0. Content that already lies outside
        // the whole area stays where it is.
        if (common.IntersectRect(&content, &area))
            m_editorRect.OffsetRect(-content.right, -content.bottom);
        return;
    }
    // Only the left and top sides are trimmed, where fixed cells would be covered. With content
    // from 40 to 140 and the visible area starting at 60, dx is 20: the window spans 60 to 140 and
    // m_editorInfo runs from -20 to 80.
    int dx = visible.left - content.left;
    if (dx > 0)
    {
        m_editorRect.left += dx;
        m_editorInfo.OffsetRect(-dx, 0);
    }
    int dy = visible.top - content.top;
    if (dy > 0)
    {
        m_editorRect.top += dy;
        m_editorInfo.OffsetRect(0, -dy);
    }
}

void QoGrid::PositionEditor()
{
    if (!IsEditing() || m_provider == nullptr)
        return;
    ComputeEditorRect(m_editedCell);
    if (m_editor != nullptr && m_editor->GetSafeHwnd() != nullptr)
        m_editor->MoveWindow(&m_editorRect, TRUE);
    // The view is told even when there is no editor window to move, so one that draws its own
    // editing can follow.
    ViewOf(m_editedCell)->OnEditorMoved(m_editedCell, m_editorInfo);
}

// Returns false in one case only: validation refused and the end was not forced. The edit then
// goes on, because m_editedCell and m_editor are untouched. Without a running edit it returns
// true, so callers can use it as a check that nothing is being edited any more.
bool QoGrid::EndEdit(bool commit, bool force)
{
    if (!IsEditing())
        return true;
    // Copied because m_editedCell is reset halfway through while the cell is still needed after
    // that.
    QoGridCellPos cell = m_editedCell;
    QoGridCellView* view = ViewOf(cell);
    // The table may have shrunk during the edit. A cell beyond the sizes is neither measured nor
    // repainted, but its editor is still taken down.
    const bool inside = cell.column < m_size[0] && cell.row < m_size[1];
    auto sizes = [&] {
        return std::pair<int, int>{IndexSize(false, cell.column).first, IndexSize(true, cell.row).first};
    };
    // Measured before the commit, since the new value can change the column width or row height;
    // the comparison at the end decides how much to repaint.
    const std::pair<int, int> before = inside ? sizes() : std::pair<int, int>{0, 0};
    view->BeforeEndEdit(cell);
    // Validation runs for a forced end as well, but its refusal is then ignored and the commit
    // goes ahead.
    if (!view->ValidateEdit(cell, commit, force) && !force)
    {
        view->RevertEdit(cell);
        return false;
    }
    // Asked before the editor is destroyed, because destruction takes the focus away. A focused
    // child of the editor counts as well.
    CWnd* focus = CWnd::GetFocus();
    const bool focusInEditor =
        m_editor != nullptr && focus != nullptr && (focus == m_editor.get() || m_editor->IsChild(focus));
    view->CommitEdit(cell);
    const bool visible = GetSafeHwnd() != nullptr && IsWindowVisible();
    // Done only for a visible grid: turning redraw on again gives a window the visible style,
    // which would show a hidden one.
    if (visible)
        SendMessage(WM_SETREDRAW, FALSE);
    // No edited cell any more while the editor goes: the focus it loses ends nothing again.
    std::unique_ptr<CWnd> editor = std::move(m_editor);
    m_editedCell = QoGridNoCell;
    if (editor != nullptr && editor->GetSafeHwnd() != nullptr)
        editor->DestroyWindow();
    editor.reset();
    if (visible)
        SendMessage(WM_SETREDRAW, TRUE);
    // The keys come back to the grid rather than to no window at all. The grid looked focused all
    // along (its editor's focus counts as its own): only the cell is painted again, below.
    if (focusInEditor && GetSafeHwnd() != nullptr)
    {
        m_focusFromEditor = true;
        SetFocus();
        m_focusFromEditor = false;
    }
    // Tested again because the commit itself can shrink the table.
    if (!inside || cell.column >= m_size[0] || cell.row >= m_size[1])
        return true;
    view->OnEditEnded(cell);
    if (!view->NeedsRepaintAfterEdit(cell) || GetSafeHwnd() == nullptr)
        return true;
    // With unchanged sizes only the cell itself is stale. Otherwise every cell after it may have
    // moved, so the layout is computed anew and the whole window painted at once.
    if (sizes() == before)
        RedrawCell(cell, false);
    else
    {
        RecalcLayout(false);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return true;
}

// Commits, then opens the next editable cell. A refused commit leaves the edit where it is; when
// no other cell is editable, the edit has ended and only a beep follows.
void QoGrid::EndEditAndMove(bool forward)
{
    QoGridCellPos cell = m_editedCell;
    if (qo_gridedit_detail::IsNoCell(cell) || !EndEdit(true, false))
        return;
    QoGridCellPos next = NextCellPosition(cell, forward);
    if (next == cell)
    {
        MessageBeep(MB_OK);
        return;
    }
    SetCurrentCell(next, false, false, true, false, INT32_MIN, false);
    BeginEdit(next);
}

QoGridCellPos QoGrid::NextCellPosition(QoGridCellPos cell, bool forward)
{
    // Reading order: along the axis across the orientation first (columns in a list of rows).
    const bool inner = !m_orientation;
    // The two flags serve as indexes, 0 for columns and 1 for rows, so one walk covers both
    // orientations.
    const bool outer = m_orientation;
    // An axis without cells leaves nowhere to go.
    if (m_size[inner] + m_fixed[inner] <= 0 || m_size[outer] + m_fixed[outer] <= 0)
        return cell;
    QoGridCellPos p = cell;
    const int step = forward ? 1 : -1;
    // Steps one axis through -m_fixed to m_size - 1 and returns true when it ran over an end,
    // which makes the other axis step as well. With one fixed and three normal columns, going
    // forward from 2 gives 3, which wraps to -1 and moves on to the next row.
    auto wrap = [&](bool vertical)
    {
        int32_t& index = qo_gridedit_detail::Component(p, vertical);
        index += step;
        if (index > m_size[vertical] - 1)
        {
            index = -m_fixed[vertical];
            return true;
        }
        if (index < -m_fixed[vertical])
        {
            index = m_size[vertical] - 1;
            return true;
        }
        return false;
    };
    // The walk goes round the whole table and stops when it is back at the start. The given cell
    // must therefore lie within the ranges, or a table without an editable cell would never end
    // the loop.
    for (;;)
    {
        if (wrap(inner))
            wrap(outer);
        if (p == cell)
            return p;
        QoGridCellView* view = ViewOf(p);
        // Covered cells are passed over, so a merged block is visited once, at its owner.
        if (view->GetOwnerCell(p) == p && view->IsEditable(p))
            return p;
    }
}

// During an edit the command belongs to the edited cell's view and the grid's own data is left
// alone. Otherwise the grid asks the matching Can method and acts. OnDataChanged follows only an
// operation that reports success; copying changes nothing and so never calls it.
void QoGrid::OnEditCommand(UINT id)
{
    if (IsEditing())
    {
        QoGridCellView* view = ViewOf(m_editedCell);
        switch (id)
        {
        case ID_EDIT_COPY:
            view->OnCopy();
            break;
        case ID_EDIT_CUT:
            view->OnCut();
            break;
        case ID_EDIT_PASTE:
            view->OnPaste();
            break;
        case ID_EDIT_CLEAR:
            view->OnClear();
            break;
        case ID_EDIT_UNDO:
            view->OnUndo();
            break;
        case ID_EDIT_REDO:
            view->OnRedo();
            break;
        case ID_EDIT_SELECT_ALL:
            view->OnSelectAll();
            break;
        default:
            break;
        }
        return;
    }
    switch (id)
    {
    case ID_EDIT_COPY:
        if (m_editCommands && CanCopy())
            Copy();
        break;
    case ID_EDIT_CUT:
        if (m_editCommands && CanCut() && Cut())
            OnDataChanged();
        break;
    case ID_EDIT_PASTE:
        if (m_editCommands && CanPaste() && Paste())
            OnDataChanged();
        break;
    case ID_EDIT_CLEAR:
        if (m_editCommands && CanClear() && Clear())
            OnDataChanged();
        break;
    case ID_EDIT_UNDO:
        if (m_editCommands && CanUndo() && Undo())
            OnDataChanged();
        break;
    case ID_EDIT_REDO:
        if (m_editCommands && CanRedo() && Redo())
            OnDataChanged();
        break;
    case ID_EDIT_SELECT_ALL:
        // Selecting all doesn't depend on m_editCommands, and cells on one axis are enough.
        if (m_size[0] > 0 || m_size[1] > 0)
            SelectAll();
        break;
    default:
        break;
    }
}

// Repeats the conditions of OnEditCommand without acting, so the two must be changed together. An
// unknown id is left as it is during an edit, but disabled otherwise.
void QoGrid::OnUpdateEditCommand(CCmdUI* ui)
{
    if (IsEditing())
    {
        QoGridCellView* view = ViewOf(m_editedCell);
        switch (ui->m_nID)
        {
        case ID_EDIT_COPY:
            view->OnUpdateCopy(ui);
            break;
        case ID_EDIT_CUT:
            view->OnUpdateCut(ui);
            break;
        case ID_EDIT_PASTE:
            view->OnUpdatePaste(ui);
            break;
        case ID_EDIT_CLEAR:
            view->OnUpdateClear(ui);
            break;
        case ID_EDIT_UNDO:
            view->OnUpdateUndo(ui);
            break;
        case ID_EDIT_REDO:
            view->OnUpdateRedo(ui);
            break;
        case ID_EDIT_SELECT_ALL:
            view->OnUpdateSelectAll(ui);
            break;
        default:
            break;
        }
        return;
    }
    bool enable = false;
    switch (ui->m_nID)
    {
    case ID_EDIT_COPY:
        enable = m_editCommands && CanCopy();
        break;
    case ID_EDIT_CUT:
        enable = m_editCommands && CanCut();
        break;
    case ID_EDIT_PASTE:
        enable = m_editCommands && CanPaste();
        break;
    case ID_EDIT_CLEAR:
        enable = m_editCommands && CanClear();
        break;
    case ID_EDIT_UNDO:
        enable = m_editCommands && CanUndo();
        break;
    case ID_EDIT_REDO:
        enable = m_editCommands && CanRedo();
        break;
    case ID_EDIT_SELECT_ALL:
        enable = m_size[0] > 0 || m_size[1] > 0;
        break;
    default:
        break;
    }
    ui->Enable(enable);
}

// --- the grid's data on the clipboard ---

namespace qo_gridedit_detail
{
// What the base grid transports: its window, and the process it lives in.
struct GridData
{
    // Stored as 64 bits whatever the pointer size, so the block has the same layout in each build.
    uint64_t window;
    uint64_t process;
};

uint64_t ThisProcess()
{
    return uint64_t(::getpid());
}
} // namespace qo_gridedit_detail

// The static registers the name once. Windows gives every process the same id for the same name,
// so a block found under this format may come from elsewhere; the process id inside it tells.
UINT QoGridClipboardFormat()
{
    static const UINT format = RegisterClipboardFormatW(u"Ontoforge Grid Data UNICODE");
    return format;
}

HWND QoGrid::DataWindow(HGLOBAL data)
{
    using qo_gridedit_detail::GridData;
    // GlobalSize may report more than was asked for, so only a shorter block is rejected.
    if (data == nullptr || GlobalSize(data) < sizeof(GridData))
        return nullptr;
    GridData read{};
    std::memcpy(&read, GlobalLock(data), sizeof read);
    GlobalUnlock(data);
    if (read.process != qo_gridedit_detail::ThisProcess())
        return nullptr;
    return reinterpret_cast<HWND>(uintptr_t(read.window));
}

// Cutting, clearing and dragging ask this too, so an override changes the answer for all of them.
bool QoGrid::CanCopy()
{
    return HasSelection();
}

bool QoGrid::CanCut()
{
    return CanCopy();
}

bool QoGrid::CanClear()
{
    return CanCopy();
}

bool QoGrid::CanDrag()
{
    return CanCopy();
}

bool QoGrid::CanPaste()
{
    if (IsClipboardFormatAvailable(m_clipboardFormat) == FALSE || !OpenClipboard(nullptr))
        return false;
    // The handle belongs to the clipboard and is good only while that is open, so it is read
    // before closing.
    const bool ours = DataWindow(GetClipboardData(m_clipboardFormat)) != nullptr;
    CloseClipboard();
    return ours;
}

bool QoGrid::CanUndo()
{
    return false;
}

bool QoGrid::CanRedo()
{
    return false;
}

// The block must be movable for the clipboard to accept it. The caller owns it until it is handed
// over.
HGLOBAL QoGrid::RenderData()
{
    using qo_gridedit_detail::GridData;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(GridData));
    if (block == nullptr)
        return nullptr;
    GridData data{uint64_t(reinterpret_cast<uintptr_t>(GetSafeHwnd())), qo_gridedit_detail::ThisProcess()};
    std::memcpy(GlobalLock(block), &data, sizeof data);
    GlobalUnlock(block);
    return block;
}

// The base grid doesn't know how to change its data. While this returns false, Cut still fills the
// clipboard but reports failure, and OnEditCommand skips OnDataChanged.
bool QoGrid::DeleteData()
{
    return false;
}

bool QoGrid::InsertData(HGLOBAL data, QoGridCellPos position)
{
    (void)data;
    (void)position;
    return false;
}

// Nothing is inserted unless the deletion succeeded.
bool QoGrid::MoveData(HGLOBAL data, QoGridCellPos position)
{
    return DeleteData() && InsertData(data, position);
}

void QoGrid::OnDataChanged()
{
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

bool QoGrid::Copy()
{
    // Rendered before the clipboard is opened, so a failure here leaves its old content in place.
    HGLOBAL block = RenderData();
    if (block == nullptr)
        return false;
    if (!OpenClipboard(nullptr))
    {
        // Still ours at this point, as the clipboard has not taken it.
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    // The clipboard takes the block, and frees it when it could not keep it.
    const bool handed = SetClipboardData(m_clipboardFormat, block) != nullptr;
    CloseClipboard();
    return handed;
}

bool QoGrid::Cut()
{
    return Copy() && Clear();
}

bool QoGrid::Clear()
{
    return DeleteData();
}

bool QoGrid::Paste()
{
    if (!OpenClipboard(nullptr))
        return false;
    bool result = false;
    // Another process's grid data is none here: its window means nothing in this one.
    HGLOBAL data = GetClipboardData(m_clipboardFormat);
    if (data != nullptr && DataWindow(data) != nullptr)
    {
        // The position may be one past the last cell but no further: with 5 rows and a current row
        // of 7 it becomes 5. A negative index is kept.
        QoGridCellPos at{std::min(m_current.column, m_size[0]), std::min(m_current.row, m_size[1])};
        // Runs with the clipboard still open, since the block belongs to it; InsertData must
        // neither free nor keep the handle.
        result = InsertData(data, at);
    }
    CloseClipboard();
    return result;
}

bool QoGrid::Undo()
{
    return false;
}

bool QoGrid::Redo()
{
    return false;
}

#undef QO_FORWARD
