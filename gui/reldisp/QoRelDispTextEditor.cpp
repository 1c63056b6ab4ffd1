/*
 * Lets the user edit a cell's text in place, with an edit control inside a small parent window
 * laid over the cell. The parent creates the field, passes its text changes to the element and the
 * view, supplies its colours and moves it with the cell. The field decides which keys and which
 * loss of focus end the edit, asks the view and then calls EndEdit on the element. EndEdit deletes
 * the field, so its handlers copy what they need first and touch no member afterwards.
 */
#include "gui/reldisp/QoRelDispTextEditor.h"

#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>

namespace
{
bool KeyHeld(int key)
{
    return GetKeyState(key) < 0;
}
} // namespace

// --- the edit field ---

BEGIN_MESSAGE_MAP(QoRelDispBasisGuiElement_TextField_Edit, CEdit)
ON_WM_CHAR()
ON_WM_KILLFOCUS()
QO_MSG_ENTRY(WM_LBUTTONDOWN, self->OnButtonDown(); return 0;)
QO_MSG_ENTRY(WM_RBUTTONDOWN, self->OnButtonDown(); return 0;)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL QoRelDispBasisGuiElement_TextField_Edit::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && element != nullptr && view != nullptr)
    {
        const QoRelDispItem item = this->item;
        const QoRelDispCell cell = this->cell;
        const UINT key = UINT(msg->wParam);
        // Delete, Ctrl+Tab and Enter go to the field before any accelerator or dialog takes them.
        if (key == VK_DELETE || (key == VK_TAB && KeyHeld(VK_CONTROL)) || key == VK_RETURN)
        {
            ::TranslateMessage(msg);
            ::DispatchMessage(msg);
            // The message has already been dispatched here; TRUE keeps the message loop from
            // dispatching it a second time. An Enter then comes back as a character and is decided
            // in OnChar.
            return TRUE;
        }
        if (key == VK_ESCAPE)
        {
            // Escape cancels whatever the view says.
            view->CanEndEdit(false, true);
            element->EndEdit(item, cell, false);
            return TRUE;
        }
    }
    return CEdit::PreTranslateMessage(msg);
}

void QoRelDispBasisGuiElement_TextField_Edit::OnChar(UINT ch, UINT, UINT)
{
    // Copies: ending the edit deletes this field and its members.
    const QoRelDispItem item = this->item;
    const QoRelDispCell cell = this->cell;
    if (element == nullptr || view == nullptr)
    {
        Default();
        return;
    }
    // Tab moves the edit forward and Shift+Tab back, while Ctrl hands Tab or Enter to the control
    // as text. Enter commits only if the view agrees; after a refusal the field stays open.
    switch (ch)
    {
    case u'\t':
        if (KeyHeld(VK_CONTROL))
            Default();
        else
            view->MoveEdit(item, cell, !KeyHeld(VK_SHIFT));
        return;
    case u'\r':
    case u'\n':
        if (KeyHeld(VK_CONTROL))
            Default();
        else if (view->CanEndEdit(true, false))
            element->EndEdit(item, cell, true);
        return;
    case 0x1B:
        view->CanEndEdit(false, true);
        element->EndEdit(item, cell, false);
        return;
    default:
        break;
    }
    // The view's filter or the default handling may end the edit. The weak token tells whether the
    // field still exists before a member is read.
    std::weak_ptr<QoNativeControl*> alive = Token();
    if (!view->FilterEditChar(item, cell, ch))
        Default();
    if (auto self = alive.lock(); self && *self && transparent)
        Invalidate(TRUE);
}

void QoRelDispBasisGuiElement_TextField_Edit::OnKillFocus(CWnd*)
{
    Default();
    if (view == nullptr || element == nullptr)
        return;
    if (QoRelDispItemDataSource* source = view->GetDataSource())
        source->InvalidateAll();
    // Set when the editor is being destroyed: the focus lost through that must not end the edit a
    // second time.
    if (closing)
        return;
    const QoRelDispItem item = this->item;
    const QoRelDispCell cell = this->cell;
    const bool commit = view->CommitOnFocusLoss(item, cell);
    const bool accepted = view->CanEndEdit(commit, true);
    // The field stays open only if the view both refuses and wants it kept. Otherwise the edit
    // ends with the commit choice made above, whatever CanEndEdit answered.
    if (view->KeepEditOnRejectedFocusLoss(item, cell) && !accepted)
        return;
    element->EndEdit(item, cell, commit);
}

void QoRelDispBasisGuiElement_TextField_Edit::OnButtonDown()
{
    if (CWnd::GetFocus() != this)
        SetFocus();
    Default();
}

void QoRelDispBasisGuiElement_TextField_Edit::OnPaint()
{
    Default();
    // The field hands its device context over in wParam once it has drawn itself.
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(GetCurrentMessage()->wParam));
    if (dc == nullptr || view == nullptr || GetWindowTextLength() != 0 || !view->HasPlaceholder(item, cell))
        return;
    const QoString text = view->GetPlaceholderText(item, cell);
    RECT client;
    GetClientRect(&client);
    CFont* oldFont = dc->SelectObject(view->GetPlaceholderFont(item, cell));
    const COLORREF oldColor = dc->SetTextColor(view->GetPlaceholderColor(item, cell));
    dc->DrawText(text, int(text.GetLength()), &client, DT_SINGLELINE | DT_EDITCONTROL);
    dc->SetTextColor(oldColor);
    dc->SelectObject(oldFont);
}

// --- the editor ---

QoRelDispBasisGuiElement_TextField_EditParent::QoRelDispBasisGuiElement_TextField_EditParent(
    QoRelDispItemViewBase* itemView, QoRelDispBasisGuiElement_TextField* textField, QoRelDispItem editedItem,
    const QoRelDispCell& editedCell, POINT scrollOffset)
    : item(editedItem), cell(editedCell), view(itemView), element(textField)
{
    // The view must not be null and has to outlive the editor, which keeps the plain pointer. Each
    // early return below leaves the window or the field missing, which is why Place tests both.
    QoRelDispItemDataSource* source = view->GetDataSource();
    CWnd* window = source != nullptr ? source->GetWindow() : nullptr;
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    const RECT cellRect = view->GetCellRect(item, cell);
    RECT r = cellRect;
    ::OffsetRect(&r, -scrollOffset.x, -scrollOffset.y);
    if (r.bottom == r.top)
        return;
    r = QoRelDispNormalized(QoRelDispReduced(r, view->GetCellMargins(item, cell)));
    // The field is at least 7 pixels wide at zoom 1, so that a very narrow cell can still be
    // edited; a zoom of 1.5 gives 10, as the fraction is cut off.
    const LONG minWidth = LONG(source->GetZoomFactor() * 7.0f);
    r.right = std::max(r.right, r.left + minWidth);
    const DWORD style = view->GetCellEditStyle(item, cell);
    r = QoRelDispEnlarged(r, view->GetEditInsets(item, cell));
    if ((style & WS_BORDER) != 0)
        ::InflateRect(&r, 2, 2);
    source->ScrollRectIntoView(cellRect);
    if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, r, window, 0))
        return;
    auto field = std::make_unique<QoRelDispBasisGuiElement_TextField_Edit>();
    // The links are filled in before Create, so handlers that run during creation already find
    // them.
    field->item = item;
    field->cell = cell;
    field->element = element;
    field->view = view;
    if (!field->Create(style, RECT{0, 0, r.right - r.left, r.bottom - r.top}, this, kEditId))
        return;
    edit = std::move(field);
    const char16_t* value = QoRelDispCellText(view->GetCellValue(item, cell));
    const QoString text = value != nullptr ? QoString(value) : QoString();
    // The element gets the text before the control does: OnEditChange reads it from the element,
    // and setting the window text can raise that notice.
    element->SetEditText(text);
    edit->SetWindowText(text.c_str());
    CFont* font = view->GetCellFont(item, cell);
    edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font->m_hObject : nullptr),
                      TRUE);
    if (view->SelectsAllOnEdit(item, cell))
    {
        edit->SendMessage(EM_SETSEL, 0, LPARAM(-1));
        edit->SendMessage(EM_SCROLLCARET);
    }
    edit->SetFocus();
    edit->Invalidate();
    source->InvalidateAll();
    backgroundBrush.CreateSolidBrush(view->GetSelectedBackColor(item, cell));
}

QoRelDispBasisGuiElement_TextField_EditParent::~QoRelDispBasisGuiElement_TextField_EditParent()
{
    // The flag comes first, because removing the field can take the focus from it. The field then
    // goes before this window, whose destruction would take the child window with it.
    if (edit)
        edit->closing = true;
    edit.reset();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

LRESULT QoRelDispBasisGuiElement_TextField_EditParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam marks a notice from a control. Those of the field end here, whether or not
    // they are used.
    if (message == WM_COMMAND && lParam != 0 && LOWORD(wParam) == kEditId)
    {
        if (HIWORD(wParam) == EN_UPDATE)
            OnEditUpdate();
        else if (HIWORD(wParam) == EN_CHANGE)
            OnEditChange();
        return 0;
    }
    if (message == WM_CTLCOLOREDIT)
        return reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                    CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                                                    CTLCOLOR_EDIT));
    return CWnd::WindowProc(message, wParam, lParam);
}

void QoRelDispBasisGuiElement_TextField_EditParent::OnEditUpdate()
{
    if (!edit)
        return;
    element->SetEditText(QoString(edit->QoGetWindowText().c_str()));
    // The item is measured again with the new text and drawn at once.
    if (QoRelDispItemDataSource* source = view->GetDataSource())
        source->RedrawWindow(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    view->OnEditTextChanging(item, cell);
}

void QoRelDispBasisGuiElement_TextField_EditParent::OnEditChange()
{
    view->OnEditTextChanged(item, cell, element->GetEditText());
}

HBRUSH QoRelDispBasisGuiElement_TextField_EditParent::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    dc->SetTextColor(view->GetCellTextColor(item, cell));
    // The pattern brush carries a picture of the cell's background. Its origin is the field's own
    // corner, so the picture lines up with it, and the text is drawn without a background of its
    // own. Without a brush the plain colour below is used.
    if (m_hWnd != nullptr && edit && edit->transparent && edit->patternBrush.GetSafeHandle() != nullptr)
    {
        dc->SelectObject(&edit->patternBrush);
        dc->SetBrushOrg(0, 0);
        dc->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(edit->patternBrush);
    }
    dc->SetBkColor(useFixedBackground ? fixedBackground : view->GetSelectedBackColor(item, cell));
    return static_cast<HBRUSH>(backgroundBrush);
}

void QoRelDispBasisGuiElement_TextField_EditParent::SetFixedBackground(COLORREF color)
{
    useFixedBackground = true;
    fixedBackground = color;
    // The brush shows where no text is: it takes the same colour.
    backgroundBrush.DeleteObject();
    backgroundBrush.CreateSolidBrush(color);
    if (edit)
        edit->Invalidate();
}

void QoRelDispBasisGuiElement_TextField_EditParent::RebuildBackground(CDC* reference, SIZE size)
{
    if (!edit || size.cx <= 0 || size.cy <= 0)
        return;
    edit->patternBrush.DeleteObject();
    edit->backgroundBitmap.DeleteObject();
    // If the bitmap cannot be made, the old brush is already gone and OnCtlColor falls back to the
    // plain colour.
    if (!edit->backgroundBitmap.CreateCompatibleBitmap(reference, size.cx, size.cy))
        return;
    CDC memory;
    memory.CreateCompatibleDC(reference);
    CBitmap* old = memory.SelectObject(&edit->backgroundBitmap);
    // The cell's own background first, so that a view that paints nothing still gives its colour.
    memory.FillSolidRect(0, 0, size.cx, size.cy, view->GetCellBackColor(item, cell));
    view->DrawCellBackground(item, cell, &memory, size);
    // The bitmap has to leave the device context: GDI does not delete one that is still selected,
    // and the next rebuild deletes this one.
    memory.SelectObject(old);
    edit->patternBrush.CreatePatternBrush(&edit->backgroundBitmap);
}

// Moves the editor to the cell rectangle r, given in the item window's client coordinates, and
// returns true only if something was moved.
bool QoRelDispBasisGuiElement_TextField_EditParent::Place(RECT r)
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
        r = QoRelDispEnlarged(r, RECT{3, 2, 4, 2});
    // The visible area cuts the editor at the left, right and bottom; its top stays.
    RECT screen = r;
    window->ClientToScreen(&screen);
    LONG clippedAway = 0;
    RECT clipped = QoRelDispClipEditFrame(screen, source->visibleRect, clippedAway);
    window->ScreenToClient(&clipped);
    const LONG minWidth = LONG(source->GetZoomFactor() * 7.0f);
    r.right = std::max(r.right, r.left + minWidth);
    const LONG width = r.right - r.left;
    const LONG height = r.bottom - r.top;
    const bool clipWidth = view->ClipEditToVisibleWidth(item, cell);
    const RECT field = QoRelDispEditInFrame(clipWidth, clipped, clippedAway, width, height);
    if (clipWidth)
        r.right = r.left + field.right;
    const LONG w = field.right - field.left;
    // The area for the text within the field. With a border, a field 100 wide and 20 high gets 1,
    // 0, 98, 20.
    const RECT format = (style & WS_BORDER) != 0 ? RECT{1, 0, w - 2, height} : RECT{0, 0, w, height};
    // Moving a child window here draws the item window beneath it again, which places the editor
    // again: only a change moves it.
    if (isPlaced && QoRelDispSameRect(clipped, placed) && QoRelDispSameRect(field, placedField) &&
        QoRelDispSameRect(format, placedFormat))
        return false;
    // The new places are stored before the windows move. MoveWindow can lead back into this
    // method, and that inner call must find equal rectangles and return, or the two would go on
    // calling each other.
    isPlaced = true;
    placed = clipped;
    placedField = field;
    placedFormat = format;
    MoveWindow(&clipped, TRUE);
    edit->MoveWindow(&field, TRUE);
    if ((style & ES_MULTILINE) != 0)
        edit->SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    return true;
}
