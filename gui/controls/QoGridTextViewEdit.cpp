/*
 * Edits a cell's text in place with an edit field inside a host window that the grid positions.
 * CreateEditor makes the host, and InitEditor then makes the field, fills it and sets its
 * selection, focus and formatting rectangle. Keys and focus changes in the field end the edit
 * through the grid, while the host passes the field's notifications and colour requests to the
 * view. The end runs through BeforeEndEdit, ValidateEdit, which stores the text, and CommitEdit,
 * which deletes the field, or RevertEdit, which lets editing go on. The view owns the field, so
 * code that can end an edit must not use the field afterwards without a check.
 */
#include "gui/controls/QoGridTextViewEdit.h"

#include <memory>

#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/PopupFrames.h"
#include "platform/mfc/WindowFunctions.h"

namespace qo_gridtextedit_detail
{
// Codes of the feature switches around editing.
constexpr int kEndingFlag = 0;
// Only the first half of a switch's answer is read in the editing code. True leaves out this
// view's own step or gives the call to the base.
constexpr int kEditParent = 1;
constexpr int kRepaintOnStart = 4;
constexpr int kWriteBack = 5;
constexpr int kEditValue = 11;
constexpr int kClear = 18;
constexpr int kCopy = 19;
constexpr int kCut = 20;
constexpr int kPaste = 21;
constexpr int kMoveEditor = 22;
constexpr int kSelectAll = 23;
constexpr int kUndo = 24;
constexpr int kTypingStarts = 25;
constexpr int kCaretAtClick = 26;
constexpr int kUpdateClear = 27;
constexpr int kUpdateCopy = 28;
constexpr int kUpdateCut = 29;
constexpr int kUpdatePaste = 30;
constexpr int kUpdateSelectAll = 31;
constexpr int kUpdateUndo = 32;
constexpr int kDeleteEditor = 33;
constexpr int kRefocus = 34;
constexpr int kCreateEditor = 35;

// The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find its
// own line feed again and never finish: in "a\nb" the hit is at 1 and the next search starts at 3.
// An empty search text is refused for the same reason.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A negative value means the key is down. The state belongs to the message being handled, not to
// the keyboard at this instant.
bool KeyHeld(int key)
{
    return GetKeyState(key) < 0;
}

// The content rectangle moved so that its top-left corner is at (0, 0).
CRect AtOrigin(CRect rect)
{
    rect.OffsetRect(-rect.left, -rect.top);
    return rect;
}
} // namespace qo_gridtextedit_detail

#define QO_FORWARD_TEXT(call)                                                                                \
    if (QoGridTextView* next = ForwardText())                                                                \
    return next->call

// --- the edit field ---

BEGIN_MESSAGE_MAP(QoGridTextViewEdit, CEdit)
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_WM_RBUTTONUP()
ON_MESSAGE(QoGridTextViewEdit::kDecideFocusLoss, OnDecideFocusLoss)
ON_MESSAGE(QoGridTextViewEdit::kPlaceCaret, OnPlaceCaret)
END_MESSAGE_MAP()

void QoGridTextViewEdit::SetSelAndScroll(int start, int end)
{
    // A range from 0 to -1 selects everything. Setting the selection does not scroll by itself, so
    // the second message brings the caret into view.
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
    SendMessage(EM_SCROLLCARET);
}

// Asks the grid anew at each call instead of keeping a pointer to the view. The answer is null
// without a grid or provider, or when the cell's view is not a text view, so callers must test it.
QoGridTextView* QoGridTextViewEdit::CellView() const
{
    if (m_grid == nullptr || m_grid->GetCellProvider() == nullptr)
        return nullptr;
    return dynamic_cast<QoGridTextView*>(m_grid->ViewOf(m_cell));
}

// TRUE means the key is used up and the message loop does nothing more with it; other keys take
// the normal way through CEdit.
BOOL QoGridTextViewEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN)
    {
        const UINT key = UINT(msg->wParam);
        QoGridTextView* view = CellView();
        // Delete and an accepted Ctrl+Tab reach the field before any accelerator.
        if (key == VK_DELETE || (key == VK_TAB && qo_gridtextedit_detail::KeyHeld(VK_CONTROL) &&
                                 view != nullptr && view->AcceptsTab(m_cell)))
        {
            ::TranslateMessage(msg);
            ::DispatchMessage(msg);
            return TRUE;
        }
        // Enter and Escape are the field's characters at once, while the key state still holds the
        // modifiers that came with them.
        if (key == VK_RETURN || key == VK_ESCAPE)
        {
            // The character is sent directly and the key is never translated, so no second WM_CHAR
            // follows. Handling it can end the edit and delete this field, which is why only a
            // plain return comes after it.
            SendMessage(WM_CHAR, key == VK_RETURN ? 13 : 27, msg->lParam);
            return TRUE;
        }
    }
    return CEdit::PreTranslateMessage(msg);
}

// Tab ends the edit and moves on, with Shift in the other direction; Enter ends it and keeps the
// text; Escape ends it without keeping it. With Ctrl, Tab and Enter go into the text where the
// view accepts them and are swallowed elsewhere. Other characters go to the field.
void QoGridTextViewEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    (void)repeat;
    (void)flags;
    // Copies: ending the edit deletes this field.
    QoGrid* grid = m_grid;
    const QoGridCellPos cell = m_cell;
    QoGridTextView* view = CellView();
    if (grid == nullptr || view == nullptr)
    {
        Default();
        return;
    }
    const bool ctrl = qo_gridtextedit_detail::KeyHeld(VK_CONTROL);
    switch (ch)
    {
    case u'\t':
        if (!ctrl)
            grid->EndEditAndMove(!qo_gridtextedit_detail::KeyHeld(VK_SHIFT));
        else if (view->AcceptsTab(cell))
            Default();
        return;
    case u'\r':
    case u'\n':
        // Ctrl+Enter is 13 when it comes from PreTranslateMessage and a line feed when Windows
        // translates the key, so both characters share this branch. A line break also needs a line
        // mode other than 0.
        if (!ctrl)
            grid->EndEdit(true, false);
        else if (view->GetLineMode(cell) != 0 && view->AcceptsReturn(cell))
            Default();
        return;
    case 27:
        grid->EndEdit(false, false);
        return;
    default:
        Default();
        return;
    }
}

// The field handles the loss first. The grid is repainted because the text colour of selected
// cells depends on where the focus is.
void QoGridTextViewEdit::OnKillFocus(CWnd* newWindow)
{
    Default();
    if (m_grid == nullptr)
        return;
    m_grid->Invalidate(TRUE);
    if (newWindow == nullptr)
    {
        // The toolkit often does not say where the focus goes: the window that has it afterwards
        // decides.
        PostMessage(kDecideFocusLoss);
        return;
    }
    FocusLostTo(newWindow);
}

// Replays a click at the packed client point. The button-up must follow, or the field would stay
// in a drag selection. Handling the button-down can delete the field, so the token is checked
// before the field is used again.
LRESULT QoGridTextViewEdit::OnPlaceCaret(WPARAM, LPARAM lParam)
{
    std::weak_ptr<QoNativeControl*> alive = Token();
    SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    if (auto self = alive.lock(); self && *self)
        SendMessage(WM_LBUTTONUP, MK_LBUTTON, lParam);
    return 0;
}

// The edit stays open when no window of this thread has the focus, or when it is with the field or
// a child of it.
LRESULT QoGridTextViewEdit::OnDecideFocusLoss(WPARAM, LPARAM)
{
    CWnd* focus = CWnd::GetFocus();
    if (focus != nullptr && focus != this && !IsChild(focus))
        FocusLostTo(focus);
    return 0;
}

// Ends the edit because the focus went to another window. The message can come late, so the grid
// must still be editing this very cell. A window for which the view answers no to IsOwnWindow
// leaves the edit open.
void QoGridTextViewEdit::FocusLostTo(CWnd* window)
{
    QoGrid* grid = m_grid;
    QoGridTextView* view = CellView();
    if (grid == nullptr || view == nullptr || !grid->IsEditing() || !(grid->GetEditedCell() == m_cell))
        return;
    if (!view->IsOwnWindow(m_cell, window))
        return;
    if (window == grid && grid->IsPressing())
    {
        // The toolkit focuses a pressed window after the press was handled: the grid's press ends
        // an edit by itself when it should, so a press that began this edit keeps it.
        SetFocus();
        return;
    }
    // Read before the edit ends, as the message at the end needs only the handle and EndEdit may
    // delete this field.
    HWND handle = window->GetSafeHwnd();
    // m_ending is set by BeforeEndEdit. Hiding or deleting the field during an end moves the focus
    // too, and without this test that would start a second end inside the first.
    if (!m_ending)
        grid->EndEdit(true, true);
    // This field may be gone now.
    if (window != grid && IsWindow(grid->GetSafeHwnd()))
        grid->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle));
}

// A menu id of 0, or no text view, leaves the click to the edit control and its own menu.
void QoGridTextViewEdit::OnRButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    QoGridTextView* view = CellView();
    const UINT menu = view != nullptr ? view->GetContextMenuId(m_cell) : 0;
    if (menu == 0)
    {
        Default();
        return;
    }
    view->ShowContextMenu(m_cell, menu, 0);
}

// --- the field's window ---

LRESULT QoGridTextViewEditParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A notification has the control's id in the low word, its code in the high word and the
    // control's window in lParam. Codes other than EN_UPDATE and EN_CHANGE are used up here
    // without effect.
    if (message == WM_COMMAND && lParam != 0 && LOWORD(wParam) == kEditId && m_view != nullptr)
    {
        if (HIWORD(wParam) == EN_UPDATE)
            m_view->OnEditUpdate();
        else if (HIWORD(wParam) == EN_CHANGE)
            m_view->OnEditChange();
        return 0;
    }
    if (message == WM_SETFONT)
    {
        // A control made inside takes this window's font: the field, given the font here first, is
        // made with it, and a field kept from the last edit that has it already is not restyled.
        if (const auto* font = reinterpret_cast<const HFONT__*>(wParam);
            font != nullptr && QoGetWxWindow() != nullptr)
            QoGetWxWindow()->SetFont(font->font);
        return 0;
    }
    // Colours are asked of the view only while the host is visible; before that the default
    // handling answers.
    if (message == WM_CTLCOLOREDIT && m_view != nullptr && IsWindowVisible())
        return reinterpret_cast<LRESULT>(
            m_view->OnEditCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                   CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), CTLCOLOR_EDIT));
    return CWnd::WindowProc(message, wParam, lParam);
}

// --- the text view's editing ---

QoGridTextView::~QoGridTextView()
{
    // The view owns the field. Besides here it is deleted in CommitEdit and, if one is left over,
    // in InitEditor.
    delete m_editor;
}

// The base may start an edit from the press, and InitEditor then reads m_selectAllOnStart. It is
// false only during that call, so a click does not select all but a start by key does.
void QoGridTextView::OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags)
{
    QO_FORWARD_TEXT(OnMouse(cell, offset, action, button, keyFlags));
    QoGridTextViewEdit* before = m_editor;
    m_selectAllOnStart = false;
    QoGridCellView::OnMouse(cell, offset, action, button, keyFlags);
    m_selectAllOnStart = true;
    if (OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kCaretAtClick).first)
        return;
    if (m_editor != nullptr && m_editor != before && m_editor->GetSafeHwnd() != nullptr)
    {
        // The press that started the edit goes on to the field, so that the caret lands where it fell.
        // The field fills the editor's window, which the grid has just placed (the toolkit may not
        // have moved it on the screen yet).
        POINT at{};
        // From the screen to the grid's client area and then to the editor's corner. A pointer at
        // (130, 45) in the grid with the editor at (100, 40) gives (30, 5) in the field.
        GetCursorPos(&at);
        QoGrid* grid = GetGrid();
        grid->ScreenToClient(&at);
        at.x -= grid->GetEditorRect().left;
        at.y -= grid->GetEditorRect().top;
        // Posted rather than sent, so the field gets its click only after the current press has
        // been handled.
        m_editor->PostMessage(QoGridTextViewEdit::kPlaceCaret, 0, MAKELPARAM(at.x, at.y));
    }
}

// The base has the key first. Typing then starts an edit only in an editable cell, with the grid
// style bit set, without Ctrl and when no edit is running; Escape never starts one.
bool QoGridTextView::OnKey(QoGridCellPos cell, int kind, UINT key, UINT repeat, UINT flags)
{
    QO_FORWARD_TEXT(OnKey(cell, kind, key, repeat, flags));
    bool handled = QoGridCellView::OnKey(cell, kind, key, repeat, flags);
    QoGrid* grid = GetGrid();
    if (grid == nullptr || OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kTypingStarts).first)
        return handled;
    if (kind != 0 || key == 27 || !OuterText()->IsEditable(cell) || (grid->GetStyleFlags() & 4) == 0 ||
        qo_gridtextedit_detail::KeyHeld(VK_CONTROL) || grid->IsEditing())
        return handled;
    // A successful start leaves the new field in m_editor. Enter (13) opens the edit but is not
    // passed on, because OnChar would take it as the order to end the edit at once.
    if (!grid->BeginEdit(cell))
        return handled;
    // The first character replaces the text the start selected.
    if (key != 13 && m_editor != nullptr && m_editor->GetSafeHwnd() != nullptr)
        m_editor->SendMessage(WM_CHAR, key, LPARAM(repeat) | (LPARAM(flags) << 16));
    return true;
}

// Makes only the host window; InitEditor puts the field into it later. The host is given the outer
// view, so notifications enter the chain at that view.
CWnd* QoGridTextView::CreateEditor(QoGridCellPos cell, const CRect& rect)
{
    QO_FORWARD_TEXT(CreateEditor(cell, rect));
    QoGrid* grid = GetGrid();
    if (grid == nullptr || OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kEditParent).first)
        return QoGridCellView::CreateEditor(cell, rect);
    auto parent = std::make_unique<QoGridTextViewEditParent>(OuterText());
    // The field's window and the field inside it are hidden for the next edit when this one ends,
    // rather than destroyed and made again.
    QoReuseChildWindow(*parent);
    // When the window cannot be made, the unique_ptr deletes the host object and the caller gets
    // null.
    if (!parent->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, rect, grid,
                          QoGridTextViewEditParent::kEditId))
        return nullptr;
    // From here on the host belongs to the caller.
    return parent.release();
}

// Returns an object without a window, which InitEditor creates and this view then owns. An
// override can return its own kind of field, or null to have none.
QoGridTextViewEdit* QoGridTextView::CreateEditWindow(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(CreateEditWindow(cell));
    return new QoGridTextViewEdit(GetGrid(), cell);
}

// The order matters: font before creation, text before selection, and the line count last, when
// text and font are in place. OnEditUpdate later compares against the values stored at the end.
void QoGridTextView::InitEditor(QoGridCellPos cell, CWnd* editor, const CRect& editorInfo)
{
    QO_FORWARD_TEXT(InitEditor(cell, editor, editorInfo));
    QoGridCellView::InitEditor(cell, editor, editorInfo);
    QoGrid* grid = GetGrid();
    QoGridTextView* outer = OuterText();
    if (grid == nullptr || editor == nullptr ||
        outer->GetFeatureSwitch(qo_gridtextedit_detail::kCreateEditor).first)
        return;
    delete m_editor;
    m_editor = outer->CreateEditWindow(cell);
    if (m_editor == nullptr)
        return;
    // The field is multiline even for a single line, because EM_SETRECT works only on multiline
    // fields. Mode 0 scrolls sideways instead of wrapping; mode 2 may scroll down, so that typing
    // is not stopped at the bottom before the row has grown. ES_NOHIDESEL keeps the selection
    // visible without the focus.
    DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_NOHIDESEL;
    const int horizontal = outer->GetAlignment(cell).first;
    style |= horizontal == 0 ? ES_CENTER : horizontal == 1 ? ES_RIGHT : 0;
    const int mode = outer->GetLineMode(cell);
    if (mode == 0)
        style |= ES_AUTOHSCROLL;
    else if (mode == 2)
        style |= ES_AUTOVSCROLL;
    // No WM_SETREDRAW around the field's making: a frozen grid keeps the toolkit from laying the
    // new field out, and the press that started the edit could not find its character.
    grid->UpdateWindow();
    CRect client;
    editor->GetClientRect(&client);
    CFont* font = outer->GetFont(cell);
    const WPARAM fontHandle = reinterpret_cast<WPARAM>(font != nullptr ? font->m_hObject : nullptr);
    // The field's window first: the field takes its font as it is made (the parent's font, then the
    // cell's, restyled a kept field twice).
    editor->SendMessage(WM_SETFONT, fontHandle);
    QoReuseChildWindow(*m_editor);
    // On failure the pointer is cleared as well, since the other methods take a null m_editor to
    // mean that there is no field.
    if (!m_editor->Create(style, client, editor, QoGridTextViewEditParent::kEditId))
    {
        delete m_editor;
        m_editor = nullptr;
        return;
    }
    outer->SetEditText(outer->GetText(cell));
    m_editor->SendMessage(WM_SETFONT, fontHandle);
    // The unit is a quarter of the average character width, so 16 sets a tab stop every 4
    // characters.
    int tabStop = 16;
    m_editor->SendMessage(EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
    // False while OnMouse is starting the edit; the caret is then placed by the posted click.
    if (m_selectAllOnStart)
        m_editor->SetSelAndScroll(0, -1);
    if (FocusEditorOnStart(cell))
        m_editor->SetFocus();
    m_editor->m_lineCount = int(m_editor->SendMessage(EM_GETLINECOUNT));
    m_editor->m_formatRect = outer->GetContentRect(cell);
    // The field fills the host, so its formatting rectangle counts from its own corner, while
    // m_formatRect keeps the grid's coordinates for later comparison.
    CRect format = qo_gridtextedit_detail::AtOrigin(m_editor->m_formatRect);
    m_editor->SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
}

// Brings the field into line after the grid has placed the host: size, content rectangle and line
// count are taken again, so the next OnEditUpdate compares with the new place and not the old one.
void QoGridTextView::OnEditorMoved(QoGridCellPos cell, const CRect& editorInfo)
{
    QO_FORWARD_TEXT(OnEditorMoved(cell, editorInfo));
    QoGridCellView::OnEditorMoved(cell, editorInfo);
    QoGrid* grid = GetGrid();
    if (m_editor == nullptr || m_editor->GetSafeHwnd() == nullptr || grid == nullptr ||
        OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kMoveEditor).first)
        return;
    m_editor->m_formatRect = OuterText()->GetContentRect(cell);
    // The grid has moved the field's window; the field fills it.
    CRect client;
    if (CWnd* parent = m_editor->GetParent())
        parent->GetClientRect(&client);
    m_editor->MoveWindow(&client, TRUE);
    // A new width can wrap the text differently, so the count is read after the move.
    m_editor->m_lineCount = int(m_editor->SendMessage(EM_GETLINECOUNT));
    CRect format = qo_gridtextedit_detail::AtOrigin(m_editor->m_formatRect);
    m_editor->SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
}

// Marks the end as under way before the focus moves, so that FocusLostTo does not end the edit
// again. RevertEdit takes the mark away.
void QoGridTextView::BeforeEndEdit(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(BeforeEndEdit(cell));
    QoGridCellView::BeforeEndEdit(cell);
    if (m_editor != nullptr && !OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kEndingFlag).first)
        m_editor->m_ending = true;
}

// The base decides first. The text is written only when it agrees and the end commits, so a
// refused or cancelled edit leaves the cell's data as it was.
bool QoGridTextView::ValidateEdit(QoGridCellPos cell, bool commit, bool force)
{
    QO_FORWARD_TEXT(ValidateEdit(cell, commit, force));
    bool answer = QoGridCellView::ValidateEdit(cell, commit, force);
    if (answer && commit && m_editor != nullptr &&
        !OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kWriteBack).first)
        SetText(cell, GetEditText().c_str());
    return answer;
}

void QoGridTextView::CommitEdit(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(CommitEdit(cell));
    QoGridCellView::CommitEdit(cell);
    if (OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kDeleteEditor).first)
        return;
    // The member is cleared before the field is deleted, because destroying the window can send
    // messages that come back to this view and must not find a half-destroyed field.
    QoGridTextViewEdit* editor = std::exchange(m_editor, nullptr);
    delete editor;
}

// The edit goes on: the mark from BeforeEndEdit is removed, so a later loss of focus can end the
// edit again, and the field gets the focus back.
void QoGridTextView::RevertEdit(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(RevertEdit(cell));
    QoGridCellView::RevertEdit(cell);
    if (m_editor == nullptr || OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kRefocus).first)
        return;
    m_editor->m_ending = false;
    m_editor->SetFocus();
}

void QoGridTextView::OnEditBegun(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(OnEditBegun(cell));
    QoGridCellView::OnEditBegun(cell);
    if (m_editor != nullptr && m_editor->GetSafeHwnd() != nullptr &&
        !OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kRepaintOnStart).first)
        m_editor->Invalidate(FALSE);
}

// The text lives in the field's own buffer, so the pointer holds only until the next call or until
// the field is deleted. The size is in bytes with the closing zero: "ab" gives 2 * 2 + 2 = 6.
const void* QoGridTextView::GetEditValue(QoGridCellPos cell, size_t& size)
{
    QO_FORWARD_TEXT(GetEditValue(cell, size));
    if (m_editor == nullptr || OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kEditValue).first)
        return QoGridCellView::GetEditValue(cell, size);
    m_editor->m_textBuffer = GetEditText();
    size = 2 * m_editor->m_textBuffer.size() + 2;
    return m_editor->m_textBuffer.c_str();
}

// Runs while typing, before the changed text is shown. In line mode 2 the row grows or shrinks
// when the number of lines changes; in all modes the grid is scrolled if the edited cell would not
// be in view.
void QoGridTextView::OnEditUpdate()
{
    QO_FORWARD_TEXT(OnEditUpdate());
    QoGrid* grid = GetGrid();
    if (grid == nullptr || !grid->IsEditing() || m_editor == nullptr || m_editor->GetSafeHwnd() == nullptr)
        return;
    QoGridCellPos cell = grid->GetEditedCell();
    QoGridTextView* outer = OuterText();
    if (outer->GetLineMode(cell) == 2 && int(m_editor->SendMessage(EM_GETLINECOUNT)) != m_editor->m_lineCount)
    {
        CRect content;
        // A new formatting rectangle can wrap the text anew and change the count again, so this
        // repeats until the count stays the same. Only the last rectangle counts for the layout
        // below.
        for (int lines = int(m_editor->SendMessage(EM_GETLINECOUNT)); lines != m_editor->m_lineCount;
             lines = int(m_editor->SendMessage(EM_GETLINECOUNT)))
        {
            m_editor->m_lineCount = lines;
            content = outer->GetContentRect(cell);
            CRect format = qo_gridtextedit_detail::AtOrigin(content);
            m_editor->SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
        }
        // More lines need not change the content rectangle; the costly layout and immediate redraw
        // run only when it did change.
        if (content != m_editor->m_formatRect)
        {
            // The row follows the text at once; laying out moves the editor with it.
            grid->RecalcLayout(false);
            grid->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        }
    }
    // Layout and redraw run other code, so the field and the edit are checked again before they
    // are used.
    if (m_editor == nullptr || !grid->IsEditing())
        return;
    // Scrolls only when the first visible cell would change, which spares a scroll at each
    // keystroke.
    QoGridCellPos show = grid->ComputeScrollToShow(cell, false, false);
    if (!(show == grid->GetFirstVisible()))
        grid->ScrollTo(show, CPoint(0, 0), true);
}

// Does nothing at the end of the chain; a derived view can react here to the finished change.
void QoGridTextView::OnEditChange()
{
    QO_FORWARD_TEXT(OnEditChange());
}

// The background colour is painted behind the letters and the brush fills the rest, so both come
// from the same cell. Without a running edit there is no cell to ask, and the answer is null.
HBRUSH QoGridTextView::OnEditCtlColor(CDC* dc, CWnd* window, UINT type)
{
    QO_FORWARD_TEXT(OnEditCtlColor(dc, window, type));
    QoGrid* grid = GetGrid();
    if (grid == nullptr || !grid->IsEditing())
        return nullptr;
    QoGridCellPos cell = grid->GetEditedCell();
    dc->SetTextColor(OuterText()->GetTextColor(cell));
    dc->SetBkColor(OuterText()->GetTextBackColor(cell));
    CBrush* brush = GetBackBrush(cell);
    return brush != nullptr ? static_cast<HBRUSH>(brush->m_hObject) : nullptr;
}

std::u16string QoGridTextView::GetEditText()
{
    QO_FORWARD_TEXT(GetEditText());
    if (m_editor == nullptr)
        return std::u16string();
    // The field keeps its lines apart with line feeds; the cell stores its own line breaks.
    std::u16string text = m_editor->QoGetWindowText();
    // Pairs become single line feeds first. If one were left, the step below would turn its line
    // feed into a pair again and give "\r\r\n".
    qo_gridtextedit_detail::ReplaceAll(text, u"\r\n", u"\n");
    QoGrid* grid = GetGrid();
    // The edited cell is asked for its line break while an edit runs; otherwise it is the cell the
    // field was made for.
    QoGridCellPos cell = grid != nullptr && grid->IsEditing() ? grid->GetEditedCell() : m_editor->m_cell;
    const char16_t* lineBreak = OuterText()->GetLineBreak(cell);
    std::u16string_view wanted = lineBreak != nullptr ? lineBreak : u"\r\n";
    // With the default break, "a\nb" from the field is stored as "a\r\nb". A null break counts as
    // "\r\n", and a plain line feed needs no change.
    if (wanted != u"\n")
        qo_gridtextedit_detail::ReplaceAll(text, u"\n", wanted);
    return text;
}

// The reverse of GetEditText. The cell's own break is replaced first and any remaining "\r\n"
// after it: with a break of "|", the text "a|b\r\nc" is shown as "a\nb\nc".
void QoGridTextView::SetEditText(const std::u16string& text)
{
    QO_FORWARD_TEXT(SetEditText(text));
    if (m_editor == nullptr)
        return;
    std::u16string shown = text;
    const char16_t* lineBreak = OuterText()->GetLineBreak(m_editor->m_cell);
    std::u16string_view cellBreak = lineBreak != nullptr ? lineBreak : u"\r\n";
    if (cellBreak != u"\n")
        qo_gridtextedit_detail::ReplaceAll(shown, cellBreak, u"\n");
    qo_gridtextedit_detail::ReplaceAll(shown, u"\r\n", u"\n");
    m_editor->SetWindowText(shown.c_str());
}

namespace qo_gridtextedit_detail
{
// Equal ends mean a caret without selected text. A field whose window is not made yet counts as
// having no selection, as GetSel needs a window.
bool HasSelection(QoGridTextViewEdit* editor)
{
    if (editor == nullptr || editor->GetSafeHwnd() == nullptr)
        return false;
    int start = 0;
    int end = 0;
    editor->GetSel(start, end);
    return start != end;
}
} // namespace qo_gridtextedit_detail

// The command handlers from here on do not forward to the next view; they work with this view's
// own field. Copy, cut and clear are enabled only while text is selected in it.
void QoGridTextView::OnUpdateCopy(CCmdUI* ui)
{
    if (OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kUpdateCopy).first)
        return QoGridCellView::OnUpdateCopy(ui);
    ui->Enable(qo_gridtextedit_detail::HasSelection(m_editor));
}

void QoGridTextView::OnUpdateCut(CCmdUI* ui)
{
    if (OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kUpdateCut).first)
        return QoGridCellView::OnUpdateCut(ui);
    ui->Enable(qo_gridtextedit_detail::HasSelection(m_editor));
}

void QoGridTextView::OnUpdateClear(CCmdUI* ui)
{
    if (OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kUpdateClear).first)
        return QoGridCellView::OnUpdateClear(ui);
    ui->Enable(qo_gridtextedit_detail::HasSelection(m_editor));
}

void QoGridTextView::OnUpdatePaste(CCmdUI* ui)
{
    if (OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kUpdatePaste).first)
        return QoGridCellView::OnUpdatePaste(ui);
    // Needs a running field and Unicode text on the clipboard; other formats leave the command
    // disabled.
    ui->Enable(m_editor != nullptr && IsClipboardFormatAvailable(CF_UNICODETEXT));
}

void QoGridTextView::OnUpdateUndo(CCmdUI* ui)
{
    if (OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kUpdateUndo).first)
        return QoGridCellView::OnUpdateUndo(ui);
    // The field keeps its own undo record, so the answer covers changes made in this edit, not
    // those already stored in the cell.
    ui->Enable(m_editor != nullptr && m_editor->SendMessage(EM_CANUNDO) != 0);
}

// Disabled for an empty field, where there is nothing to select.
void QoGridTextView::OnUpdateSelectAll(CCmdUI* ui)
{
    if (OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kUpdateSelectAll).first)
        return QoGridCellView::OnUpdateSelectAll(ui);
    ui->Enable(m_editor != nullptr && m_editor->GetWindowTextLength() > 0);
}

// The field does the work on its own selection. Without a field the command does nothing, and
// unlike the update handlers it does not turn to the base.
void QoGridTextView::OnCopy()
{
    if (m_editor != nullptr && !OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kCopy).first)
        m_editor->SendMessage(WM_COPY);
}

void QoGridTextView::OnCut()
{
    if (m_editor != nullptr && !OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kCut).first)
        m_editor->SendMessage(WM_CUT);
}

// Pasted lines are reported like typed ones, so OnEditUpdate can grow the row in line mode 2.
void QoGridTextView::OnPaste()
{
    if (m_editor != nullptr && !OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kPaste).first)
        m_editor->SendMessage(WM_PASTE);
}

// Removes the selected text without putting it on the clipboard, which is the difference from
// OnCut.
void QoGridTextView::OnClear()
{
    if (m_editor != nullptr && !OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kClear).first)
        m_editor->SendMessage(WM_CLEAR);
}

void QoGridTextView::OnUndo()
{
    if (m_editor != nullptr && !OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kUndo).first)
        m_editor->SendMessage(EM_UNDO);
}

// Selects the same range as a start by key does in InitEditor, and scrolls to the caret.
void QoGridTextView::OnSelectAll()
{
    if (m_editor != nullptr && !OuterText()->GetFeatureSwitch(qo_gridtextedit_detail::kSelectAll).first)
        m_editor->SetSelAndScroll(0, -1);
}

#undef QO_FORWARD_TEXT
