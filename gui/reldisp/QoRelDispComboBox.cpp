/*
 * Runs an in-place combo box as a grid with a single cell. Gaining the focus starts the edit; the
 * text field then filters the characters, and Enter, Escape or loss of focus lead to the box's
 * EndEditHook, which derived boxes override to act on the result. The cell view keeps no settings
 * of its own but asks the box for texts, colours, margins and switches, while the cell object
 * reads and writes the window text. CreateInPlace has to succeed first, because it connects the
 * cell object and the view to the grid.
 */
#include "gui/reldisp/QoRelDispComboBox.h"

#include "platform/mfc/Dc.h"

#include <algorithm>

namespace
{
constexpr QoGridCellPos kOnlyCell{0, 0};
} // namespace

// --- list cells ---

void QoRelDispComboBoxComboViewListTextView::DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect,
                                                            bool lines)
{
    // Names QoGridCellView directly, so no override in a class between the two takes part.
    QoGridCellView::DrawBackground(dc, cell, rect, lines);
}

// --- text field ---

QoRelDispComboBoxEdit::QoRelDispComboBoxEdit(QoRelDispComboBox* owner, QoGridCellPos cell,
                                             QoGridComboView* view)
    : QoGridComboViewEdit(owner, cell, view), box(owner)
{
}

bool QoRelDispComboBoxEdit::OnComboKey(UINT ch)
{
    QoRelDispComboBox* owner = box;
    if (ch == 13 && !owner->enterCommitsText)
    {
        // With the list closed, Enter ends the edit and commits. With it open, Enter only takes
        // the row and closes the list, so a second Enter is needed to end the edit.
        if (!IsListVisible())
        {
            owner->EndEditHook(true);
            return true;
        }
        // The row stays -1 without a list grid, and the test for row >= 0 comes before the grid is
        // used again, so a null grid is not dereferenced there.
        const int row = GetListGrid() != nullptr ? GetListGrid()->GetCurrentCell().row : -1;
        if (!owner->RequiresSelectedItemOnEnter() ||
            (row >= 0 && row < GetItemCount() && GetListGrid()->IsCellSelected(QoGridCellPos{0, row})))
            TakeListItem();
        ShowList(false);
        // Passes the changed text on through the view, which ends in the box's OnTextChanged.
        owner->GetComboView().OnEditUpdate();
        return true;
    }
    const bool escape = ch == 27;
    // Escape always ends the edit; Enter only when the owner agrees.
    if (owner->CanEndEdit(!escape, escape) || escape)
    {
        ShowList(false);
        owner->EndEditHook(!escape);
    }
    return true;
}

LRESULT QoRelDispComboBoxEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR)
    {
        const UINT ch = UINT(wParam);
        // The answer of OnComboKey is dropped: as characters, Enter and Escape stop here and do
        // not reach the base field.
        if (ch == 13 || ch == 27)
            return OnComboKey(ch), 0;
        // For WM_CHAR the low word of lParam is the repeat count and the high word carries the
        // scan code and key flags. A refused character is swallowed.
        if (!box->AcceptsChar(ch, UINT(lParam & 0xFFFF), UINT(lParam >> 16)))
            return 0;
    }
    else if (message == WM_KILLFOCUS)
    {
        // Ending the edit moves the focus again: one loss is handled at a time.
        static bool handling = false;
        // Goes to CEdit directly, past the handling in QoGridComboViewEdit, because the box itself
        // decides below whether the loss of focus commits.
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // The flag is static and so shared by all combo fields: a loss of focus that arrives while
        // another is being handled gets the plain edit behaviour only.
        if (handling)
            return result;
        handling = true;
        QoRelDispComboBox* owner = box;
        ShowList(false);
        if (owner->IsEditing())
            owner->EndEditHook(owner->CommitsOnKillFocus());
        handling = false;
        return result;
    }
    return QoGridComboViewEdit::WindowProc(message, wParam, lParam);
}

// --- combo view ---

int QoRelDispComboBoxComboView::GetSize(int, bool vertical)
{
    // The single cell fills the whole scroll area, so row height and column width both come from
    // it and the index does not matter.
    const CRect area = box->GetScrollAreaRect(false, false);
    return vertical ? area.Height() : area.Width();
}

QoGridMargins QoRelDispComboBoxComboView::GetMargins(QoGridCellPos cell)
{
    QoGridMargins m = QoGridComboView::GetMargins(cell);
    m.left += box->extraMargins.left;
    m.top += box->extraMargins.top;
    m.right += box->extraMargins.right;
    m.bottom += box->extraMargins.bottom;
    return m;
}

COLORREF QoRelDispComboBoxComboView::GetBackColor(QoGridCellPos)
{
    return box->GetBackgroundColor();
}

int QoRelDispComboBoxComboView::GetBackgroundMode(QoGridCellPos cell)
{
    // The null call only asks; the drawing itself is done in the box's Paint, before the grid
    // paints its cell.
    return box->DrawBackground(nullptr, nullptr) ? 1 : QoGridComboView::GetBackgroundMode(cell);
}

bool QoRelDispComboBoxComboView::IsOwnWindow(QoGridCellPos, CWnd* window)
{
    QoGridComboViewEdit* editor = GetComboEditor();
    if (!box->IsEditing() || editor == nullptr)
        return false;
    // During an edit every window except the drop-down grid counts as the cell's own.
    return window != editor->GetListGrid();
}

CFont* QoRelDispComboBoxComboView::GetFont(QoGridCellPos cell)
{
    return box->font != nullptr ? box->font : QoGridComboView::GetFont(cell);
}

int QoRelDispComboBoxComboView::GetLineMode(QoGridCellPos)
{
    return box->textMode;
}

COLORREF QoRelDispComboBoxComboView::GetTextColor(QoGridCellPos)
{
    return box->GetTextColour();
}

HBRUSH QoRelDispComboBoxComboView::OnEditCtlColor(CDC* dc, CWnd* window, UINT type)
{
    return box->GetEditColours(dc, window, type);
}

QoGridTextViewEdit* QoRelDispComboBoxComboView::CreateEditWindow(QoGridCellPos cell)
{
    return new QoRelDispComboBoxEdit(box, cell, this);
}

void QoRelDispComboBoxComboView::OnEditUpdate()
{
    QoGridComboView::OnEditUpdate();
    box->OnTextChanged();
}

QoGridComboViewListTextView* QoRelDispComboBoxComboView::CreateListTextView(QoGridComboViewEdit* editor)
{
    return new QoRelDispComboBoxComboViewListTextView(editor, box);
}

bool QoRelDispComboBoxComboView::IsReadOnlyText(QoGridCellPos)
{
    return box->dropListOnly;
}

int QoRelDispComboBoxComboView::GetItemCount(QoGridCellPos)
{
    return box->GetItemCount();
}

const char16_t* QoRelDispComboBoxComboView::GetItemText(QoGridCellPos, int row)
{
    // The caller gets a bare pointer, so the string is kept in the box. GetItemCellText uses the
    // same member, and the next call of either one replaces the text.
    box->itemText = box->GetItemText(row);
    return box->itemText.c_str();
}

bool QoRelDispComboBoxComboView::SizesListToTexts(QoGridCellPos)
{
    return box->listWidthFromTexts;
}

bool QoRelDispComboBoxComboView::ListAtLeastCellWide(QoGridCellPos)
{
    return box->listAtLeastCellWidth;
}

CRect QoRelDispComboBoxComboView::GetDropDownRect(QoGridCellPos cell, const CRect& contentRect)
{
    // The base places the list within the box: its width and left edge stand, its rows do not.
    const CRect base = QoGridComboView::GetDropDownRect(cell, contentRect);
    // The fit is tested against the screen height, so the cell and the base rectangle are both
    // turned into screen coordinates first.
    CRect content = contentRect;
    box->ClientToScreen(&content);
    CRect screenBase = base;
    box->ClientToScreen(&screenBase);
    const int screenBottom = GetSystemMetrics(SM_CYSCREEN);
    const int rowHeight = GetTextHeight(cell, 0) + 2;
    int rows = std::min(GetItemCount(cell), GetMaxVisibleItems(cell));
    CRect r;
    // Tries below the cell, then above, then with one row less. On a screen 1080 high, with the
    // cell from 1000 to 1020 and 8 rows of 18, the list would end at 1167 below, so it goes above,
    // from 854 to 1000. Three rows or fewer are placed below even if they do not fit, which
    // guarantees that the loop ends.
    for (;;)
    {
        const int h = rows * rowHeight;
        const int belowTop = content.bottom + 1;
        const int aboveTop = content.top - h - 2;
        if (belowTop + h + 2 <= screenBottom || rows <= 3)
            r = CRect(screenBase.left, belowTop, screenBase.right, belowTop + h + 2);
        else if (aboveTop >= 0)
            r = CRect(screenBase.left, aboveTop, screenBase.right, content.top);
        else
        {
            --rows;
            continue;
        }
        break;
    }
    // Callers expect client coordinates; RepositionList converts the result to the screen again.
    box->ScreenToClient(&r);
    return r;
}

int QoRelDispComboBoxComboView::GetColumnCount(QoGridCellPos)
{
    return box->listColumns;
}

const char16_t* QoRelDispComboBoxComboView::GetItemCellText(QoGridCellPos, int row, int column)
{
    box->itemText = box->GetListCellText(row, column);
    return box->itemText.c_str();
}

COLORREF QoRelDispComboBoxComboView::GetItemCellTextColor(QoGridCellPos, int row, int)
{
    // A box without stored choices, such as one that overrides GetItemText, draws its rows in the
    // default colour. With choices, a row out of range gets colour 0.
    if (box->items == nullptr || box->items->empty())
        return box->defaultItemColor;
    return row >= 0 && size_t(row) < box->items->size() ? COLORREF((*box->items)[size_t(row)].value) : 0;
}

bool QoRelDispComboBoxComboView::ShowsButton(QoGridCellPos)
{
    return box->dropButton;
}

int QoRelDispComboBoxComboView::GetValidationMode(QoGridCellPos)
{
    return box->validationMode;
}

int QoRelDispComboBoxComboView::GetListSelectedIndex()
{
    QoGridComboViewEdit* editor = GetComboEditor();
    QoGrid* list = editor != nullptr ? editor->GetListGrid() : nullptr;
    if (list == nullptr || list->GetSafeHwnd() == nullptr || !list->HasSelection())
        return -1;
    return list->GetFirstSelected().row;
}

// --- cell ---

const void* QoRelDispComboBoxCell::GetData(QoGridCellPos, size_t& size)
{
    // The text is held in a member so that the returned pointer outlives this call. The size is in
    // bytes and includes the terminator: three characters give 3 * 2 + 2 = 8.
    buffer = QoString(box->QoGetWindowText().c_str());
    size = size_t(buffer.GetLength()) * 2 + 2;
    return buffer.c_str();
}

void QoRelDispComboBoxCell::SetData(QoGridCellPos, const void* data, size_t)
{
    box->SetWindowText(data != nullptr ? static_cast<const char16_t*>(data) : u"");
}

QoGridCellView* QoRelDispComboBoxCell::GetCellView(QoGridCellPos)
{
    return &box->GetComboView();
}

// --- box ---

QoRelDispComboBox::QoRelDispComboBox() : comboView(this), cellProvider(this) {}

QoRelDispComboBox::~QoRelDispComboBox()
{
    // The window has to go while the view and the cell object still exist; they are members and
    // are destroyed right after this body, before the base class destructor runs.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

bool QoRelDispComboBox::CreateInPlace(CWnd* parent, const RECT& rect, bool clientEdge, UINT id)
{
    if (!Create(parent, rect, false, false, id, clientEdge, 0))
        return false;
    // Cell object and view are connected only once the window exists; if Create fails, neither is
    // attached.
    SetCellProvider(&cellProvider);
    comboView.Attach(&cellProvider);
    SetSelectionStyle(6, true);
    SetShowFocusRect(false);
    SetSize(CSize(1, 1));
    return true;
}

QoRelDispComboBoxEdit* QoRelDispComboBox::GetEditField()
{
    // Null outside an edit, and also when the current editor is of another class, so callers must
    // test it.
    return IsEditing() ? dynamic_cast<QoRelDispComboBoxEdit*>(comboView.GetComboEditor()) : nullptr;
}

QoString QoRelDispComboBox::GetText()
{
    // During an edit this is the text as typed so far, which may not have reached the window text
    // yet.
    if (IsEditing() && comboView.GetComboEditor() != nullptr)
        return QoString(comboView.GetEditText().c_str());
    return QoString(QoGetWindowText().c_str());
}

void QoRelDispComboBox::ShowList(bool show)
{
    QoRelDispComboBoxEdit* field = GetEditField();
    if (field == nullptr || field->GetListGrid() == nullptr || field->GetListGrid()->GetSafeHwnd() == nullptr)
        return;
    field->ShowList(show);
}

int QoRelDispComboBox::GetItemCount()
{
    return items != nullptr ? int(items->size()) : 0;
}

QoString QoRelDispComboBox::GetItemText(int index)
{
    // Any index out of range, including the -1 of an absent selection, yields an empty text.
    if (items == nullptr || index < 0 || size_t(index) >= items->size())
        return QoString();
    return (*items)[size_t(index)].text;
}

QoGridMargins QoRelDispComboBox::GetCellMargins()
{
    return comboView.GetMargins(kOnlyCell);
}

bool QoRelDispComboBox::RepositionList()
{
    QoRelDispComboBoxEdit* field = GetEditField();
    if (field == nullptr || field->GetListGrid() == nullptr ||
        field->GetListGrid()->GetSafeHwnd() == nullptr || GetItemCount() <= 0)
        return true;
    // The editor info is relative to the editor rectangle. An editor at 10, 5 with info from 2, 1
    // to 82, 17 gives a content rectangle from 12, 6 to 92, 22.
    CRect content = GetEditorRect();
    const CRect info = GetEditorInfo();
    content.OffsetRect(info.left, info.top);
    content.right = content.left + info.Width();
    content.bottom = content.top + info.Height();
    CRect wanted = comboView.GetDropDownRect(kOnlyCell, content);
    ClientToScreen(&wanted);
    CRect now;
    field->GetListGrid()->GetWindowRect(&now);
    if (wanted == now)
        return true;
    const bool shown = field->IsListVisible();
    // Holds back the painting of the box while the list closes and reopens. Every path from here
    // must reach the matching call with TRUE, or the box stops repainting.
    SendMessage(WM_SETREDRAW, FALSE);
    // An open list is closed and shown again, while a closed one is just moved to the wanted
    // rectangle.
    field->ShowList(false);
    if (shown)
        field->ShowList(true);
    else
        field->GetListGrid()->MoveWindow(&wanted, FALSE);
    SendMessage(WM_SETREDRAW, TRUE);
    return false;
}

void QoRelDispComboBox::DrawCell(CDC* dc, QoGridCellPos cell, bool, bool focus)
{
    QoGrid::DrawCell(dc, cell, false, focus);
}

void QoRelDispComboBox::Paint(CDC* dc, CRect rect, bool)
{
    const CRect area = GetScrollAreaRect(false, false);
    // The box's own background goes first, over the whole area, so that the grid paints on top of
    // it.
    DrawBackground(dc, &area);
    QoGrid::Paint(dc, rect, false);
}

void QoRelDispComboBox::EndEditAndMove(bool)
{
    // The layer has no tab order of dialog items: the edit ends and the parent takes the keys.
    EndEdit(true, false);
    if (CWnd* parent = GetParent(); parent != nullptr && parent->GetSafeHwnd() != nullptr)
        parent->SetFocus();
}

LRESULT QoRelDispComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETTEXT:
    {
        const LRESULT result = QoGrid::WindowProc(message, wParam, lParam);
        // The cell shows the window text through GetData, so a new text needs a repaint, done
        // after the base has handled the message.
        Invalidate(TRUE);
        return result;
    }
    case WM_SETFOCUS:
    {
        const LRESULT result = QoGrid::WindowProc(message, wParam, lParam);
        // A focused box is meant to be in edit at once; the test keeps a running edit from being
        // started anew.
        if (!IsEditing())
            BeginEdit(kOnlyCell);
        return result;
    }
    case WM_ENABLE:
        // The view takes its background from this colour, so a disabled box turns to the button
        // face. The message then goes on to the base.
        SetBackgroundColor(GetSysColor(wParam != 0 ? COLOR_WINDOW : COLOR_BTNFACE));
        Invalidate(TRUE);
        break;
    default:
        break;
    }
    return QoGrid::WindowProc(message, wParam, lParam);
}
