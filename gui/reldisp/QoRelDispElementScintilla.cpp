/*
 * Measures, paints and edits cells of styled text. Measuring loads the text into a Scintilla
 * control supplied by the view, has it styled and reads back runs of one style each; painting
 * draws the view's stored runs side by side. An edit lays a frame window with a live control over
 * the cell. The control's notifications go up to the frame, which copies the text into the element
 * and redraws the item window, and in that redraw Draw moves the editor to its new place. Enter,
 * Tab, Escape and focus loss go through the view's hooks. A hook may end the edit and delete the
 * editor, so handlers copy what they need first and compare GetEditor() afterwards.
 */
#include "gui/reldisp/QoRelDispElementScintilla.h"

#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>

#include <wx/stc/stc.h>

namespace
{
// Styles 0 to 39 take in the lexer styles below 32 and Scintilla's predefined ones from 32 to 39.
constexpr int kStyledStyleCount = 40;

bool StyledKeyHeld(int key)
{
    // The sign bit tells that the key is down. The state belongs to the message being handled, not
    // to the moment of the call.
    return GetKeyState(key) < 0;
}

// The character at the start (or end) of a text, a surrogate pair taken whole.
UINT StyledFirstCharacter(const QoString& text)
{
    const char16_t* s = text.c_str();
    const long long n = text.GetLength();
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
    // partner is returned as it is, and an empty text gives 0, which StyledCharWidths refuses.
    if (n >= 2 && s[0] >= 0xD800 && s[0] < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000)
        return 0x10000 + ((UINT(s[0]) - 0xD800) << 10) + (UINT(s[1]) - 0xDC00);
    return n > 0 ? UINT(s[0]) : 0;
}

UINT StyledLastCharacter(const QoString& text)
{
    const char16_t* s = text.c_str();
    const long long n = text.GetLength();
    // The same sum read from the end: the last unit must be the low surrogate and the one before
    // it the high one.
    if (n >= 2 && s[n - 1] >= 0xDC00 && s[n - 1] < 0xE000 && s[n - 2] >= 0xD800 && s[n - 2] < 0xDC00)
        return 0x10000 + ((UINT(s[n - 2]) - 0xD800) << 10) + (UINT(s[n - 1]) - 0xDC00);
    return n > 0 ? UINT(s[n - 1]) : 0;
}

// Fails for the 0 of an empty text and for fonts without ABC widths, which GDI gives for TrueType
// fonts. Callers then make no allowance for overhang.
bool StyledCharWidths(CDC* dc, UINT ch, ABC& out)
{
    return ch != 0 && dc->GetCharABCWidths(ch, ch, &out) != FALSE;
}

// Set while the edit text is being taken over, so that the redraw it causes takes over nothing.
bool updatingStyledEditText = false;
} // namespace


// --- item-view hooks ---

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateScintillaTextField()
{
    return new QoRelDispBasisGuiElement_ScintillaTextField();
}

// The default takes the colour set in the measuring control, and black without one. Draw asks once
// for each run it paints.
COLORREF QoRelDispItemViewBase::GetStyleColor(QoRelDispItem, const QoRelDispCell&, QoTextCtrl* styler, int style)
{
    return styler != nullptr ? styler->GetStyleForeColor(style) : 0;
}

// The caller owns the result: the editor's constructor puts it into its unique_ptr. Null is
// allowed and leaves an editor without a control.
QoRelDispBasisGuiElement_ScintillaTextField_Edit*
QoRelDispItemViewBase::CreateScintillaEdit(QoRelDispItem item, const QoRelDispCell& cell,
                                           QoRelDispBasisGuiElement_ScintillaTextField* element)
{
    return new QoRelDispBasisGuiElement_ScintillaTextField_Edit(item, cell, element);
}

CWnd* QoRelDispItemViewBase::GetScintillaEditWindow()
{
    if (editingElement == nullptr || editingElement != elements[1].get())
        return nullptr;
    return editingElement->GetEditWindow();
}

// The slot test comes first because the static_cast below relies on it. Without an open editor the
// colour is dropped, not kept for the next edit.
void QoRelDispItemViewBase::SetScintillaEditBackgroundColor(COLORREF color)
{
    if (editingElement == nullptr || editingElement != elements[1].get())
        return;
    if (auto* editor = static_cast<QoRelDispBasisGuiElement_ScintillaTextField*>(editingElement)->GetEditor())
        editor->SetFixedBackground(color);
}

// --- the editor control ---

BEGIN_MESSAGE_MAP(QoRelDispBasisGuiElement_ScintillaTextField_Edit, QoTextCtrl)
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_SCINTILLA_NOTIFY_REFLECT(OnReflectedNotify)
END_MESSAGE_MAP()

QoRelDispBasisGuiElement_ScintillaTextField_Edit::QoRelDispBasisGuiElement_ScintillaTextField_Edit(
    QoRelDispItem editedItem, const QoRelDispCell& editedCell, QoRelDispBasisGuiElement_ScintillaTextField* owner)
    : item(editedItem), cell(editedCell), element(owner)
{
}

QoRelDispItemViewBase* QoRelDispBasisGuiElement_ScintillaTextField_Edit::View() const
{
    return element != nullptr ? element->GetItemView() : nullptr;
}

void QoRelDispBasisGuiElement_ScintillaTextField_Edit::OnReflectedNotify(SCNotification* notification,
                                                                          LRESULT* result)
{
    // The base class sees the notification before the parent does. A hook run by the parent may
    // delete this control, so nothing of it is used after SendMessage; result belongs to the
    // caller.
    QoTextCtrl::OnNotify(notification, result);
    // The editor parent follows the control's changes.
    if (CWnd* parent = GetParent(); parent != nullptr && notification != nullptr)
        *result = parent->SendMessage(WM_NOTIFY, WPARAM(notification->nmhdr.idFrom),
                                      reinterpret_cast<LPARAM>(notification));
}

// Works in two steps: with the completion list open, Escape closes just that list, and the next
// Escape cancels the edit. The view is told of the cancel but cannot prevent it, as its answer is
// not used.
void QoRelDispBasisGuiElement_ScintillaTextField_Edit::Escape()
{
    if (AutoCActive())
    {
        AutoCCancel();
        return;
    }
    QoRelDispItemViewBase* view = View();
    if (element == nullptr || view == nullptr)
        return;
    // Copies: ending the edit deletes this control.
    const QoRelDispItem editedItem = item;
    const QoRelDispCell editedCell = cell;
    QoRelDispBasisGuiElement_ScintillaTextField* owner = element;
    view->CanEndEdit(false, true);
    owner->EndEdit(editedItem, editedCell, false);
}

BOOL QoRelDispBasisGuiElement_ScintillaTextField_Edit::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN)
    {
        const UINT key = UINT(msg->wParam);
        if (key == VK_DELETE || (key == VK_TAB && StyledKeyHeld(VK_CONTROL)))
        {
            // Straight to the control, before any accelerator takes them.
            ::TranslateMessage(msg);
            ::DispatchMessage(msg);
            return TRUE;
        }
        if (key == VK_SPACE && StyledKeyHeld(VK_CONTROL))
        {
            OnCompletionKey();
            return TRUE;
        }
        if (key == VK_BACK)
        {
            // Runs before the character is removed, so GetTextLength still counts it: a length of
            // 0 or 1 means that the text will be empty and the completion list has nothing to
            // match. A longer text sets typed, which asks for a completion check at the next
            // update. The key then goes on to the base class, which does the deleting.
            Colourise(0, -1);
            if (GetTextLength() < 2)
                AutoCCancel();
            else
                typed = true;
        }
        else if (key == VK_ESCAPE)
        {
            // The control may be gone after this call, so the method returns without using a
            // member.
            Escape();
            return TRUE;
        }
        else if (key == VK_RETURN && AutoCActive())
        {
            // While the completion list is open, Enter takes the chosen entry instead of ending
            // the edit.
            AutoCComplete();
            return TRUE;
        }
    }
    return QoTextCtrl::PreTranslateMessage(msg);
}

void QoRelDispBasisGuiElement_ScintillaTextField_Edit::OnChar(UINT ch, UINT, UINT)
{
    QoRelDispItemViewBase* view = View();
    // Backspace (8) is dealt with in PreTranslateMessage, and a full stop does not ask for a
    // completion check.
    if (ch != 8 && ch != u'.')
        typed = true;
    if (element == nullptr || view == nullptr)
    {
        Default();
        return;
    }
    const QoRelDispItem editedItem = item;
    const QoRelDispCell editedCell = cell;
    QoRelDispBasisGuiElement_ScintillaTextField* owner = element;
    const bool control = StyledKeyHeld(VK_CONTROL);
    // Ctrl+Tab is not a move between cells; it goes on to the control, as does Enter with Ctrl
    // held.
    if (ch == u'\t' && !control)
    {
        view->MoveEdit(editedItem, editedCell, !StyledKeyHeld(VK_SHIFT));
        return;
    }
    if ((ch == u'\r' || ch == u'\n') && !control)
    {
        // A refusal leaves the editor open with its text, and the character is dropped rather than
        // inserted as a line break.
        if (view->CanEndEdit(true, false))
            owner->EndEdit(editedItem, editedCell, true);
        return;
    }
    if (ch == 0x1B)
    {
        Escape();
        return;
    }
    // Lets the control handle the current message itself, which inserts the character and sends
    // the change notifications before this returns.
    Default();
    // The character may have ended the edit (a view's change hook): only a live control repaints.
    if (owner->GetEditor() != nullptr && owner->GetEditor()->edit.get() == this && transparent)
        Invalidate(TRUE);
}

void QoRelDispBasisGuiElement_ScintillaTextField_Edit::OnKillFocus(CWnd* newWindow)
{
    Default();
    // The window hands the focus on to the component inside it: the control keeps it.
    if (newWindow == this)
        return;
    // The completion list keeps the edit open while it has the focus.
    if (HWND list = GetAutoCListWindow(); list != nullptr && newWindow != nullptr)
        if (!AutoCActive() || newWindow->GetSafeHwnd() == list)
            return;
    QoRelDispItemViewBase* view = View();
    if (element == nullptr || view == nullptr)
        return;
    // Repainted even when the edit is already closing, as the cell looks different without the
    // focus.
    if (QoRelDispItemDataSource* source = view->GetDataSource())
        source->InvalidateAll();
    // EndEdit and the editor's destructor raise this flag before they destroy the control, so the
    // focus loss that follows does not end the edit twice.
    if (closing)
        return;
    const QoRelDispItem editedItem = item;
    const QoRelDispCell editedCell = cell;
    QoRelDispBasisGuiElement_ScintillaTextField* owner = element;
    const bool commit = view->CommitOnFocusLoss(editedItem, editedCell);
    const bool accepted = view->CanEndEdit(commit, true);
    // The editor stays when the view both refuses and asks to keep rejected edits. A refusal alone
    // does not hold it: the edit still ends, committing or not as CommitOnFocusLoss decided.
    if (view->KeepEditOnRejectedFocusLoss(editedItem, editedCell) && !accepted)
        return;
    owner->EndEdit(editedItem, editedCell, commit);
}

void QoRelDispBasisGuiElement_ScintillaTextField_Edit::DrawBackground(CDC* dc, SIZE size)
{
    QoRelDispItemViewBase* view = View();
    if (element == nullptr || view == nullptr || item == 0 || dc == nullptr)
        return;
    if (transparent)
    {
        view->DrawCellBackground(item, cell, dc, size);
        return;
    }
    // The cast relies on the control being a direct child of the editor window, which creates it
    // with itself as parent.
    auto* parent = static_cast<QoRelDispBasisGuiElement_ScintillaTextField_EditParent*>(GetParent());
    const COLORREF colour = parent != nullptr && parent->useFixedBackground
                                ? parent->fixedBackground
                                : view->GetSelectedBackColor(item, cell);
    dc->FillSolidRect(0, 0, size.cx, size.cy, colour);
}

// Scintilla fills the background behind text from its styles, one colour for each. The cell's
// background is therefore painted into a bitmap, and the colour of its top-left pixel is given to
// the styles; a gradient ends up as one flat colour.
void QoRelDispBasisGuiElement_ScintillaTextField_Edit::ApplyOwnerDrawnBackground()
{
    if (ownerDraw == nullptr || GetSafeHwnd() == nullptr)
        return;
    QoRelDispItemViewBase* view = View();
    if (view == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // At least 1 x 1, because GDI answers a zero size with a monochrome bitmap, and the colour
    // read from it would be wrong.
    const SIZE size{std::max<LONG>(client.Width(), 1), std::max<LONG>(client.Height(), 1)};
    CClientDC screen(this);
    CBitmap picture;
    if (!picture.CreateCompatibleBitmap(&screen, size.cx, size.cy))
        return;
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap* old = memory.SelectObject(&picture);
    // A transparent control over a view that paints nothing shows the cell's own colour.
    memory.FillSolidRect(0, 0, size.cx, size.cy, view->GetCellBackColor(item, cell));
    ownerDraw->DrawBackground(&memory, size);
    const COLORREF colour = memory.GetPixel(0, 0);
    memory.SelectObject(old);
    for (int style = 0; style < kStyledStyleCount; ++style)
        StyleSetBack(style, colour);
}

// --- the editor ---

QoRelDispBasisGuiElement_ScintillaTextField_EditParent::QoRelDispBasisGuiElement_ScintillaTextField_EditParent(
    QoRelDispItemViewBase* itemView, QoRelDispBasisGuiElement_ScintillaTextField* textField,
    QoRelDispItem editedItem, const QoRelDispCell& editedCell, POINT scrollOffset)
    : item(editedItem), cell(editedCell), view(itemView), element(textField)
{
    QoRelDispItemDataSource* source = view->GetDataSource();
    CWnd* window = source != nullptr ? source->GetWindow() : nullptr;
    // Leaves the object without a window or a control. Control() is then null, which BeginEdit
    // allows for.
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    const RECT cellRect = view->GetCellRect(item, cell);
    const char16_t* value = QoRelDispCellText(view->GetCellValue(item, cell));
    // Has to come before Measure, which reads the edit text and not the cell's value while the
    // view is editing.
    element->SetEditText(value != nullptr ? QoString(value) : QoString());
    const RECT margins = view->GetCellMargins(item, cell);
    SIZE size{};
    {
        // The editor is as large as the measured text, not as the cell.
        CClientDC dc(window);
        view->ResetDrawCache();
        // Measure works on the element's own item and cell, so the element is pointed at the
        // edited cell first.
        element->Attach(item, cell);
        size = element->Measure(&dc);
        view->ResetDrawCache();
    }
    // The margins are added because QoRelDispReduced takes them off again below.
    size.cx += margins.left + margins.right;
    size.cy += margins.top + margins.bottom;
    RECT r{cellRect.left, cellRect.top, cellRect.left + size.cx, cellRect.top + size.cy};
    ::OffsetRect(&r, -scrollOffset.x, -scrollOffset.y);
    const DWORD style = view->GetCellEditStyle(item, cell);
    if (size.cx != 0 && size.cy != 0)
    {
        r = QoRelDispEnlarged(QoRelDispNormalized(QoRelDispReduced(r, margins)),
                              view->GetEditInsets(item, cell));
        if ((style & WS_BORDER) != 0)
            ::InflateRect(&r, 2, 2);
        // One pixel more at the left and two at the right: 10 to 110 becomes 9 to 112. Place does
        // the same, and the two must stay alike or the editor jumps at its first redraw.
        r.left -= 1;
        r.right += 2;
        source->ScrollRectIntoView(cellRect);
    }
    if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, r, window, 0))
        return;
    edit.reset(view->CreateScintillaEdit(item, cell, element));
    if (!edit)
        return;
    // If this fails, edit stays set without a window, which is why Control() tests the handle as
    // well as the pointer.
    if (!edit->Create(0, u"", style, RECT{0, 0, r.right - r.left, r.bottom - r.top}, this, kEditId))
        return;
    // Enter and Tab reach the element's handlers instead of the control's own commands.
    edit->ClearCmdKey(13);
    edit->ClearCmdKey(9);
    // The control draws its own background. ApplyOwnerDrawnBackground does nothing until this is
    // set.
    edit->ownerDraw = edit.get();
    LOGFONTW font{};
    if (CFont* cellFont = view->GetCellFont(item, cell);
        cellFont != nullptr && cellFont->GetSafeHandle() != nullptr && cellFont->GetLogFont(&font) != 0)
        edit->SetFontForAllStyles(font);
    // Comes after the font, which would otherwise overwrite the view's own style settings, and
    // before the text.
    view->InitScintillaEdit(item, cell, edit.get());
    edit->SetText(element->GetEditText());
    // The initial text is no change of the user's. An empty one makes no change at all, so the skip
    // ends here rather than at the next change, which would be the user's first keystroke.
    skipNextChange = false;
    if (view->SelectsAllOnEdit(item, cell))
        edit->SelectAll();
    edit->ApplyOwnerDrawnBackground();
    edit->SetFocus();
    edit->Invalidate();
    source->InvalidateAll();
    backgroundBrush.CreateSolidBrush(view->GetSelectedBackColor(item, cell));
}

// closing is raised first so that the focus loss during destruction is not taken for the user's.
// The control goes before its parent window, which would otherwise destroy the control's window
// along with its own.
QoRelDispBasisGuiElement_ScintillaTextField_EditParent::~QoRelDispBasisGuiElement_ScintillaTextField_EditParent()
{
    if (edit)
        edit->closing = true;
    edit.reset();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

QoRelDispBasisGuiElement_ScintillaTextField_Edit*
QoRelDispBasisGuiElement_ScintillaTextField_EditParent::Control() const
{
    return edit && edit->GetSafeHwnd() != nullptr ? edit.get() : nullptr;
}

// Handles the notifications that the control's OnReflectedNotify sends up; those from other
// windows go to the base class alone.
LRESULT QoRelDispBasisGuiElement_ScintillaTextField_EditParent::WindowProc(UINT message, WPARAM wParam,
                                                                           LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam != 0 && Control() != nullptr)
    {
        auto* notification = reinterpret_cast<SCNotification*>(lParam);
        if (notification->nmhdr.hwndFrom == edit->GetSafeHwnd())
        {
            // Copies: a hook may end the edit and delete this editor.
            QoRelDispItemViewBase* itemView = view;
            const QoRelDispItem editedItem = item;
            const QoRelDispCell editedCell = cell;
            QoRelDispBasisGuiElement_ScintillaTextField* owner = element;
            const UINT code = notification->nmhdr.code;
            if (code == SCN_MODIFIED &&
                (notification->modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) != 0)
            {
                const bool insertion = (notification->modificationType & SC_MOD_INSERTTEXT) != 0;
                OnEditModified();
                // OnEditModified calls a view hook. The owner is asked through a local copy first,
                // and the members are read if this is still its editor.
                if (owner->GetEditor() == this && Control() != nullptr)
                {
                    if (CWnd::GetFocus() != edit.get())
                        edit->SetFocus();
                    // Kept for the completion check, which runs at a later SCN_UPDATEUI that no
                    // longer tells insertion from deletion.
                    edit->inserted = insertion;
                }
            }
            else if (code == SCN_UPDATEUI)
            {
                // SCN_UPDATEUI also comes when just the caret or the selection has moved, so the
                // hook can get a text that has not changed. The typed flag limits the completion
                // check below to real typing.
                itemView->OnEditTextChanged(editedItem, editedCell, owner->GetEditText());
                // The completion check after typing: the stock component tells of a finished change
                // by this update.
                if (owner->GetEditor() == this && Control() != nullptr && edit->item != 0 && edit->typed)
                {
                    // Cleared before the call, so that an update raised by the completion check
                    // does not start another one.
                    edit->typed = false;
                    edit->OnCharTyped(edit->inserted);
                }
            }
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void QoRelDispBasisGuiElement_ScintillaTextField_EditParent::OnEditModified()
{
    if (skipNextChange)
    {
        skipNextChange = false;
        return;
    }
    if (updatingStyledEditText || Control() == nullptr)
        return;
    updatingStyledEditText = true;
    // Stored before the redraw below, which measures the cell from this text.
    element->SetEditText(edit->GetText());
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source != nullptr)
    {
        source->InvalidateAll();
        // The item is measured again with the new text and drawn at once.
        const bool typed = edit->typed;
        // The redraw runs at once and can raise an update notification of its own, which would use
        // up the flag before the change is complete. It is put aside here and restored if the
        // editor is still open.
        edit->typed = false;
        source->RedrawWindow(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        if (element->GetEditor() == this && Control() != nullptr)
            edit->typed = typed;
    }
    // The flag is shared by all editors, so it has to be cleared on every way out once it is set;
    // left on, it would stop edit texts from being taken over.
    updatingStyledEditText = false;
    view->OnEditTextChanging(item, cell);
}

// Applies to an opaque editor. A transparent one shows the cell's background, as DrawBackground
// looks at transparent first. The colour is kept even if there is no live control to repaint.
void QoRelDispBasisGuiElement_ScintillaTextField_EditParent::SetFixedBackground(COLORREF color)
{
    useFixedBackground = true;
    fixedBackground = color;
    // The old brush has to be released before the object can take a new one.
    backgroundBrush.DeleteObject();
    backgroundBrush.CreateSolidBrush(color);
    if (Control() != nullptr)
    {
        edit->ApplyOwnerDrawnBackground();
        edit->Invalidate();
    }
}

// Paints the cell's background at the editor's size into a bitmap and makes a pattern brush of it.
// The colour fill comes first so that a view which paints nothing still leaves a defined picture.
void QoRelDispBasisGuiElement_ScintillaTextField_EditParent::RebuildBackground(CDC* reference, SIZE size)
{
    if (Control() == nullptr || size.cx <= 0 || size.cy <= 0)
        return;
    edit->patternBrush.DeleteObject();
    edit->backgroundBitmap.DeleteObject();
    if (!edit->backgroundBitmap.CreateCompatibleBitmap(reference, size.cx, size.cy))
        return;
    CDC memory;
    memory.CreateCompatibleDC(reference);
    CBitmap* old = memory.SelectObject(&edit->backgroundBitmap);
    memory.FillSolidRect(0, 0, size.cx, size.cy, view->GetCellBackColor(item, cell));
    view->DrawCellBackground(item, cell, &memory, size);
    // The bitmap is taken out of the memory DC before the brush is made from it.
    memory.SelectObject(old);
    edit->patternBrush.CreatePatternBrush(&edit->backgroundBitmap);
}

// Moves the editor to the cell rectangle r and tells whether anything changed, so that Draw
// repaints the editor only then.
bool QoRelDispBasisGuiElement_ScintillaTextField_EditParent::Place(RECT r)
{
    if (m_hWnd == nullptr || !edit)
        return false;
    QoRelDispItemDataSource* source = view->GetDataSource();
    CWnd* window = source != nullptr ? source->GetWindow() : nullptr;
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return false;
    const DWORD style = view->GetCellEditStyle(item, cell);
    r = QoRelDispNormalized(r);
    r = QoRelDispEnlarged(QoRelDispReduced(r, view->GetCellMargins(item, cell)),
                          view->GetEditInsets(item, cell));
    if ((style & WS_BORDER) != 0)
        ::InflateRect(&r, 2, 2);
    r.left -= 1;
    r.right += 2;
    // The visible area cuts the editor at the left, right and bottom; its top stays.
    RECT screen = r;
    window->ClientToScreen(&screen);
    LONG clippedAway = 0;
    // visibleRect is compared in screen coordinates, hence the way there and back.
    RECT clipped = QoRelDispClipEditFrame(screen, source->visibleRect, clippedAway);
    window->ScreenToClient(&clipped);
    const LONG width = r.right - r.left;
    const LONG height = r.bottom - r.top;
    const RECT field =
        QoRelDispEditInFrame(view->ClipEditToVisibleWidth(item, cell), clipped, clippedAway, width, height);
    // Both rectangles count: while the cell scrolls under the edge the frame can stay the same and
    // the field inside still shifts. Without this test each paint would move the windows and cause
    // more painting.
    if (isPlaced && QoRelDispSameRect(clipped, placed) && QoRelDispSameRect(field, placedField))
        return false;
    isPlaced = true;
    placed = clipped;
    placedField = field;
    MoveWindow(&clipped, TRUE);
    if (Control() != nullptr)
        edit->MoveWindow(&field, TRUE);
    return true;
}

// --- the element ---

QoRelDispBasisGuiElement_ScintillaTextField::~QoRelDispBasisGuiElement_ScintillaTextField()
{
    if (editor != nullptr)
    {
        QoRelDispBasisGuiElement_ScintillaTextField_EditParent* old = std::exchange(editor, nullptr);
        delete old;
    }
}

SIZE QoRelDispBasisGuiElement_ScintillaTextField::Measure(CDC* dc)
{
    // Emptied before the early returns, so that a failed measurement leaves no runs of an earlier
    // cell.
    runs.clear();
    if (view == nullptr || dc == nullptr)
        return SIZE{};
    CFont* font = GetFont();
    SelectCachedFont(dc, font);
    QoString text;
    // The edit text has precedence, then an override, then the view's value. That is how the cell
    // grows while the user types.
    if (IsEditing())
        text = editText;
    else if (hasValueOverride)
    {
        const char16_t* value = QoRelDispCellText(valueOverride);
        text = value != nullptr ? QoString(value) : QoString();
    }
    else
    {
        const char16_t* value = QoRelDispCellText(view->GetCellValue(item, cell));
        text = value != nullptr ? QoString(value) : QoString();
    }
    const bool substitute = text.GetLength() == 0;
    if (substitute)
        text = u"!";
    QoTextCtrl* measure = view->GetMeasureControl(item, cell);
    // Without the view's measuring control a styled cell has no size.
    if (measure == nullptr || measure->GetSafeHwnd() == nullptr)
        return SIZE{};
    int maxWidth = view->GetCellMaxWidth(item, cell);
    // Limits above 32766 all become 32767: 40000 gives 32767, while 500 stays as it is.
    if (maxWidth > 32766)
        maxWidth = 0x7FFF;
    RECT placedRect{};
    measure->GetWindowRect(&placedRect);
    if (CWnd* parent = measure->GetParent(); parent != nullptr)
        parent->ScreenToClient(&placedRect);
    if (maxWidth >= 1 && placedRect.right - placedRect.left != maxWidth)
        measure->SetWindowPos(nullptr, placedRect.left, placedRect.top, maxWidth,
                              placedRect.bottom - placedRect.top,
                              SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    // Setting the font for all styles is repeated only when the font or the control differs from
    // the last measurement; otherwise the control still has it.
    if (font != nullptr && (GetCachedMeasureFont() != font || GetCachedMeasureControl() != measure))
    {
        LOGFONTW record{};
        if (font->GetSafeHandle() != nullptr && font->GetLogFont(&record) != 0)
            measure->SetFontForAllStyles(record);
        SetCachedMeasureState(measure, font);
    }
    measure->SetText(text);
    // Scintilla styles text when it needs to show it. This call has it done now, since the runs
    // read next would otherwise lack their styles.
    measure->Colourise(0, text.GetLength());
    measure->GetStyledRuns(runs);
    // With a limit of 200, a text of 260 x 15 and a line height of 17 the size is 200 x 17.
    SIZE size{std::min(maxWidth, measure->GetTextWidth()),
              std::max(measure->GetTextHeight(), measure->GetLineHeight())};
    if (substitute)
    {
        size.cx = 0;
        runs.clear();
    }
    else
    {
        ABC first{};
        ABC last{};
        // Overhanging first and last characters get their room.
        if (StyledCharWidths(dc, StyledFirstCharacter(text), first) && StyledCharWidths(dc, StyledLastCharacter(text), last))
        {
            // A first character with abcA = -2 and a last one with abcC = -1 widen a text of 100
            // to 103. This is added after the limit, so the result can exceed the cell's maximum
            // width.
            if (first.abcA < 0)
                size.cx += -first.abcA;
            if (last.abcC < 0)
                size.cx += -last.abcC;
        }
    }
    // The view gets the runs here, an empty list for an empty text, before the control is cleared
    // for the next cell.
    view->OnRunsMeasured(item, cell, runs);
    measure->SetText(u"");
    return size;
}

void QoRelDispBasisGuiElement_ScintillaTextField::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (view == nullptr || dc == nullptr)
        return;
    // An item out of sight is not painted, but its open editor still follows the cell, as the
    // plain text field's does.
    if (!paint && !(IsEditing() && editor != nullptr))
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source != nullptr && source->IsPaintingOverview())
        return;
    // The DC is shared with other drawing, so both ways out from here on set the mode back to
    // OPAQUE.
    const bool transparent = !view->IsCellOpaque(item, cell);
    if (transparent)
        dc->SetBkMode(TRANSPARENT);
    if (IsEditing() && editor != nullptr)
    {
        const RECT r = EditorRect(rect);
        // Renewed before Place, so that the redraw after a move already uses the new picture.
        if (editor->Control() != nullptr && editor->edit->transparent)
            editor->RebuildBackground(dc, SIZE{r.right - r.left, r.bottom - r.top});
        if (editor->Place(r))
            editor->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        if (transparent)
            dc->SetBkMode(OPAQUE);
        // The runs are not painted under an open editor, which shows the text itself.
        return;
    }
    if (!transparent)
    {
        COLORREF back = 0;
        COLORREF ink = 0;
        GetTextColors(back, ink);
        dc->SetBkColor(back);
    }
    RECT r = QoRelDispReduced(rect, view->GetCellMargins(item, cell));
    SelectCachedFont(dc, GetFont());
    QoTextCtrl* styler = view->GetMeasureControl(item, cell);
    const std::vector<ScintillaStyledRun>* shown =
        hasValueOverride ? reinterpret_cast<const std::vector<ScintillaStyledRun>*>(valueOverride)
                         : view->GetRunBuffer(item, cell);
    r.left -= 1;
    r.right -= 1;
    if (shown != nullptr && !shown->empty())
    {
        // Room for overhang at both ends: abcA = -2 moves the left edge 2 pixels in, and abcC = -1
        // moves the right edge 1 pixel in.
        ABC widths{};
        const ScintillaStyledRun& firstRun = shown->front();
        if (firstRun.text.GetLength() > 0 && StyledCharWidths(dc, StyledFirstCharacter(firstRun.text), widths) &&
            widths.abcA < 0)
            r.left += -widths.abcA;
        const ScintillaStyledRun& lastRun = shown->back();
        if (lastRun.text.GetLength() > 0 && StyledCharWidths(dc, StyledLastCharacter(lastRun.text), widths) &&
            widths.abcC < 0)
            r.right -= -widths.abcC;
        // Each run is placed at its own x, so centring or right alignment would push it away from
        // the run before it. DT_NOPREFIX shows an ampersand as it is and matches the measuring
        // call below.
        const UINT format = (view->GetCellTextFormat(item, cell) & ~UINT(DT_CENTER | DT_RIGHT)) | DT_NOPREFIX;
        LONG x = r.left;
        for (const ScintillaStyledRun& run : *shown)
        {
            // Runs that would begin beyond the right edge are not drawn.
            if (x >= r.right)
                break;
            const int n = int(run.text.GetLength());
            RECT measured{0, 0, 0, 0};
            dc->DrawText(run.text.c_str(), n, &measured, DT_CALCRECT | DT_NOPREFIX);
            LONG start = x;
            bool shifted = false;
            ABC first{};
            if (n > 0 && StyledCharWidths(dc, StyledFirstCharacter(run.text), first) && first.abcA < 0)
            {
                // With x = 50 and abcA = -2 the run starts at 48, while x itself stays, so the
                // next run is not affected. For the first run this takes back the room added at
                // the left above.
                start -= -first.abcA;
                shifted = true;
            }
            dc->SetTextColor(styler != nullptr ? view->GetStyleColor(item, cell, styler, run.style) : 0);
            RECT target{start, r.top, r.right, r.bottom};
            dc->DrawText(run.text.c_str(), n, &target, format);
            LONG advance = measured.right - measured.left;
            ABC last{};
            // A trailing overhang lets the next run begin earlier: a measured width of 30 with
            // abcC = -2 advances x by 28. A run already shifted to the left keeps its full width.
            if (n > 0 && !shifted && StyledCharWidths(dc, StyledLastCharacter(run.text), last) && last.abcC < 0)
                advance -= -last.abcC;
            x += advance;
        }
    }
    if (transparent)
        dc->SetBkMode(OPAQUE);
}

bool QoRelDispBasisGuiElement_ScintillaTextField::OnLButtonDblClk(UINT, POINT)
{
    if (view == nullptr || !view->IsCellEditable(item, cell))
        return false;
    BeginEdit(item, cell, true);
    return true;
}

CWnd* QoRelDispBasisGuiElement_ScintillaTextField::GetEditWindow()
{
    return editor != nullptr ? editor->Control() : nullptr;
}

void QoRelDispBasisGuiElement_ScintillaTextField::BeginEdit(QoRelDispItem editedItem,
                                                            const QoRelDispCell& cellArgument, bool byMouse)
{
    // The double-click handler passes this element's own cell by reference, and the calls below
    // may change it.
    const QoRelDispCell editedCell = cellArgument;
    if (view == nullptr)
        return;
    view->SetEditStartedByMouse(byMouse);
    // An open editor is left alone without asking the view. Otherwise true from the hook means
    // that no edit is to start.
    if (editor != nullptr || view->OnBeforeCellEdit(editedItem, editedCell, byMouse))
        return;
    QoRelDispItemDataSource* source = TakeEditCell(editedItem, editedCell);
    // The editor measures the edit text: the view is marked editing first.
    view->SetEditing(true, editedItem);
    view->SetEditingElement(this);
    POINT scroll{};
    if (source != nullptr)
        source->GetScrollOffset(scroll, false);
    editor = new QoRelDispBasisGuiElement_ScintillaTextField_EditParent(view, this, editedItem, editedCell,
                                                                        scroll);
    QoRelDispBasisGuiElement_ScintillaTextField_Edit* control = editor->Control();
    if (source != nullptr)
    {
        source->editingView = view;
        source->editWindow = control;
    }
    // Without its control the editor stays open, committing nothing, until the edit ends.
    if (control == nullptr)
    {
        view->OnEditStarted(editedItem, editedCell);
        return;
    }
    control->transparent = !view->IsCellOpaque(editedItem, editedCell);
    // The constructor did this before transparent was known, so the colour is worked out again for
    // a cell that is not opaque.
    control->ApplyOwnerDrawnBackground();
    const bool selectsAll = view->SelectsAllOnEdit(editedItem, editedCell);
    // An edit started from the keyboard selects the whole text even if the view does not ask for
    // it; one started by mouse puts the caret at the click instead.
    if (!byMouse && !selectsAll)
        control->SelectAll();
    if (!selectsAll)
    {
        POINT point{};
        GetCursorPos(&point);
        control->ScreenToClient(&point);
        // Saved before OnEditStarted, because the pointer may have moved by the time the hook
        // returns.
        view->SetSavedEditPoint(point);
    }
    view->OnEditStarted(editedItem, editedCell);
    // The press that opened the editor lands in it, so that the caret stands where the user clicked.
    if (byMouse && !selectsAll && editor != nullptr && editor->Control() != nullptr)
    {
        const POINT point = view->GetSavedEditPoint();
        wxStyledTextCtrl* component = QoScintillaControl(editor->Control());
        if (component != nullptr)
        {
            // The saved point is in the control's client coordinates, as PositionFromPoint
            // expects. GotoPos also drops a selection.
            const int pos = component->PositionFromPoint(wxPoint(point.x, point.y));
            component->GotoPos(pos);
        }
    }
}

void QoRelDispBasisGuiElement_ScintillaTextField::EndEdit(QoRelDispItem editedItem,
                                                          const QoRelDispCell& cellArgument, bool commit)
{
    const QoRelDispCell editedCell = cellArgument;
    if (view == nullptr)
        return;
    QoRelDispItemDataSource* source = BeginEndingEdit(editedItem, editedCell, commit);
    bool hadFocus = false;
    if (editor != nullptr)
    {
        // Detached before the commit, so that an EndEdit started from within SetCellValue finds no
        // editor and deletes nothing twice.
        QoRelDispBasisGuiElement_ScintillaTextField_EditParent* old = std::exchange(editor, nullptr);
        QoRelDispBasisGuiElement_ScintillaTextField_Edit* control = old->edit.get();
        if (control != nullptr)
        {
            control->closing = true;
            // Has to be read before the window is destroyed, which takes the focus away.
            hadFocus = CWnd::GetFocus() == control;
            if (source != nullptr && source->editWindow == control)
                source->editWindow = nullptr;
            if (commit && control->GetSafeHwnd() != nullptr)
            {
                const QoString value = control->GetText();
                // Styles the whole text, including parts that were never shown, so that the runs
                // kept in the element match the committed value.
                control->Colourise(0, -1);
                control->GetStyledRuns(runs);
                view->SetCellValue(editedItem, editedCell, value);
            }
        }
        old->DestroyWindow();
        delete old;
    }
    // A hook may have begun another edit by now; its editor then keeps the focus, as the last
    // argument is false.
    FinishEndingEdit(source, editedItem, editedCell, commit, hadFocus && editor == nullptr);
}
