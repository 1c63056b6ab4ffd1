/*
 * Shows a grid cell as text with a drop button and edits it in place through a child window that
 * holds the drop-down. BeginEditEx builds the parent window, whose constructor creates and fills
 * the drop-down, and only then tells the view and the data source that an edit is running. While
 * it runs, Draw paints no text but keeps the editor over its cell, and a timer makes the open list
 * follow. The drop-down passes its colours, background, text changes and endings back through the
 * element to the item view. The element's comboEditor pointer is the shared sign of an open edit:
 * it is set after construction and cleared before destruction, so endings raised in between are
 * ignored.
 */
#include "gui/reldisp/QoRelDispElementComboBox.h"

#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WindowFunctions.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr UINT kDropDownId = 128;
// Milliseconds between two checks of the list's position.
constexpr UINT kFollowPeriod = 150;
} // namespace

// --- the drop-down ---

QoRelDispBasisGuiElement_ComboBox_Edit::QoRelDispBasisGuiElement_ComboBox_Edit(
    QoRelDispItem editedItem, const QoRelDispCell& editedCell, QoRelDispBasisGuiElement_ComboBox* owner)
    : item(editedItem), cell(editedCell), element(owner)
{
    // These answers are read once and hold for the whole edit. The brush is a member because
    // GetEditColours hands out its bare handle, which has to stay valid as long as the drop-down's
    // window does.
    QoRelDispItemViewBase* view = element->GetItemView();
    dropButton = view->EditorHasDropButton(item, cell);
    listWidthFromTexts = view->IsComboListWidthFromTexts(item, cell);
    listAtLeastCellWidth = view->IsComboListAtLeastCellWidth(item, cell);
    backgroundBrush.CreateSolidBrush(view->GetSelectedBackColor(item, cell));
}

QoRelDispBasisGuiElement_ComboBox_Edit::~QoRelDispBasisGuiElement_ComboBox_Edit()
{
    // The window goes while the object is still of this class, so messages sent during destruction
    // still reach the overrides here; in a base destructor they no longer would.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

bool QoRelDispBasisGuiElement_ComboBox_Edit::IsTransparent()
{
    // The first call asks the view and later calls repeat that answer. BeginEditEx fills both
    // fields itself, so after it the view is not asked from here again.
    if (!transparencyDecided)
    {
        transparencyDecided = true;
        transparent = !element->GetItemView()->IsCellOpaque(item, cell);
    }
    return transparent;
}

void QoRelDispBasisGuiElement_ComboBox_Edit::EndEditAndMove(bool forward)
{
    // Copies: moving the edit deletes this drop-down.
    QoRelDispItemViewBase* view = element->GetItemView();
    const QoRelDispItem movedItem = item;
    const QoRelDispCell movedCell = cell;
    view->MoveEdit(movedItem, movedCell, forward);
}

bool QoRelDispBasisGuiElement_ComboBox_Edit::CommitsOnKillFocus()
{
    return element->GetItemView()->CommitOnFocusLoss(item, cell);
}

bool QoRelDispBasisGuiElement_ComboBox_Edit::RequiresSelectedItemOnEnter()
{
    return element->GetItemView()->RequiresSelectedItemOnEnter(item, cell);
}

void QoRelDispBasisGuiElement_ComboBox_Edit::OnTextChanged()
{
    QoRelDispItemViewBase* view = element->GetItemView();
    // The element gets the new text before the repaint and the notification, so code run by either
    // already reads it from GetEditText.
    element->SetEditText(GetText());
    if (QoRelDispItemDataSource* source = view->GetDataSource())
    {
        source->InvalidateAll();
        source->RedrawWindow(RDW_UPDATENOW);
    }
    view->OnComboSelection(item, cell);
}

void QoRelDispBasisGuiElement_ComboBox_Edit::EndEditHook(bool commit)
{
    // While the element closes this drop-down, the drop-down's own endings end nothing again.
    if (element->GetComboEditor() == nullptr || element->GetComboEditor()->dropDown.get() != this)
        return;
    // Ending the edit deletes the editor's parent and with it this drop-down, so item and cell are
    // copied out and no member may be used after the call.
    const QoRelDispItem endedItem = item;
    const QoRelDispCell endedCell = cell;
    element->EndEdit(endedItem, endedCell, commit);
}

bool QoRelDispBasisGuiElement_ComboBox_Edit::CanEndEdit(bool commit, bool cancel)
{
    return element->GetItemView()->CanEndEdit(commit, cancel);
}

COLORREF QoRelDispBasisGuiElement_ComboBox_Edit::GetTextColour()
{
    return element->GetItemView()->GetCellTextColor(item, cell);
}

HBRUSH QoRelDispBasisGuiElement_ComboBox_Edit::GetEditColours(CDC* dc, CWnd*, UINT)
{
    QoRelDispItemViewBase* view = element->GetItemView();
    // Without a device context there are no colours to set, but the caller still gets the brush.
    // The drop-down keeps ownership of it in both cases.
    if (dc == nullptr)
        return static_cast<HBRUSH>(backgroundBrush.m_hObject);
    dc->SetTextColor(view->GetCellTextColor(item, cell));
    dc->SetBkColor(view->GetSelectedBackColor(item, cell));
    return static_cast<HBRUSH>(backgroundBrush.m_hObject);
}

bool QoRelDispBasisGuiElement_ComboBox_Edit::DrawBackground(CDC* dc, const RECT* rect)
{
    // False leaves the background to the caller, as for an opaque cell. A transparent cell answers
    // true even when dc or rect is null and nothing was drawn.
    if (GetSafeHwnd() == nullptr || !IsTransparent())
        return false;
    if (dc != nullptr && rect != nullptr)
        element->GetItemView()->DrawCellBackground(item, cell, dc,
                                                   SIZE{rect->right - rect->left, rect->bottom - rect->top});
    return true;
}

// --- the editor's parent ---

QoRelDispBasisGuiElement_ComboBox_EditParent::QoRelDispBasisGuiElement_ComboBox_EditParent(
    QoRelDispItemViewBase* itemView, QoRelDispBasisGuiElement_ComboBox* owner, bool textMode,
    QoRelDispItem editedItem, const QoRelDispCell& editedCell, POINT offset)
    : item(editedItem), cell(editedCell), view(itemView), element(owner)
{
    // Each early return from here on leaves dropDown null, which is how BeginEditEx learns that no
    // editor could be made.
    QoRelDispItemDataSource* source = view->GetDataSource();
    CWnd* window = source != nullptr ? source->GetWindow() : nullptr;
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    RECT r = QoRelDispNormalized(view->GetCellRect(item, cell));
    if (r.right == r.left || r.bottom == r.top)
        return;
    source->ScrollRectIntoView(r);
    ::OffsetRect(&r, -offset.x, -offset.y);
    // Place shapes its rectangle by the same steps; keep the two alike, or the editor would jump
    // from where it was created at the next draw.
    r = QoRelDispEnlarged(QoRelDispReduced(r, view->GetCellMargins(item, cell)),
                          view->GetEditInsets(item, cell));
    if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, window, 0))
        return;
    placed = r;
    // The box fills its parent in client coordinates: a parent at {40, 100, 140, 120} gives {0, 0,
    // 100, 20}. It becomes dropDown only once its window exists, so a non-null dropDown has been
    // created successfully.
    auto box = std::make_unique<QoRelDispBasisGuiElement_ComboBox_Edit>(item, cell, element);
    if (!box->CreateInPlace(this, RECT{0, 0, r.right - r.left, r.bottom - r.top}, false, kDropDownId))
        return;
    dropDown = std::move(box);
    dropDown->dropListOnly = view->IsComboDropListOnly(item, cell);
    // Drawing stays off while text, font and entries are set, so the half-filled control does not
    // flicker; it is switched on again before the focus is set.
    dropDown->SendMessage(WM_SETREDRAW, FALSE);
    // A cell without a value is edited as empty text.
    const char16_t* value = QoRelDispCellText(view->GetCellValue(item, cell));
    const QoString text = value != nullptr ? QoString(value) : QoString();
    dropDown->SetWindowText(text.c_str());
    dropDown->SetFont(view->GetCellDrawFont(item, cell));
    dropDown->textColor = view->GetCellTextColor(item, cell);
    element->SetEditText(text);
    const int count = view->GetComboEntryCount(item, cell.x);
    for (int i = 0; i < count; ++i)
    {
        QoRelDispComboItem entry;
        view->GetComboEntryText(entry.text, item, cell.x, i);
        entry.value = view->GetComboEntryData(item, cell.x, i);
        entries.push_back(std::move(entry));
    }
    // The drop-down receives the address of the member, so entries is filled completely beforehand
    // and has to outlive the drop-down.
    dropDown->SetItems(&entries);
    dropDown->SetBackgroundColor(view->GetSelectedBackColor(item, cell));
    // Set again after the entries are loaded, so that the element starts the edit with the cell's
    // own text even if OnTextChanged stored something else meanwhile.
    element->SetEditText(text);
    dropDown->SendMessage(WM_SETREDRAW, TRUE);
    dropDown->SetFocus();
    // The toolkit may deliver the focus later: the cell edit that the focus begins starts now.
    if (!dropDown->IsEditing())
        dropDown->BeginEdit(QoGridCellPos{0, 0});
    // Switching redrawing back on does not repaint what was suppressed, hence the explicit
    // invalidation. The source cannot be null here, since without its window the constructor has
    // already returned.
    dropDown->Invalidate(TRUE);
    source->InvalidateAll();
    // Outside text mode the user asked for the list, so it opens at once.
    if (!textMode)
        dropDown->ShowList(true);
    SetTimer(kFollowTimer, kFollowPeriod, nullptr);
}

QoRelDispBasisGuiElement_ComboBox_EditParent::~QoRelDispBasisGuiElement_ComboBox_EditParent()
{
    if (GetSafeHwnd() != nullptr)
        KillTimer(kFollowTimer);
    // The drop-down goes first: it holds the address of entries, and destroying the parent window
    // would take the child window with it while its object still lived.
    dropDown.reset();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

LRESULT QoRelDispBasisGuiElement_ComboBox_EditParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kFollowTimer)
    {
        // The list follows its cell while the item window scrolls or moves.
        KillTimer(kFollowTimer);
        if (dropDown)
            dropDown->RepositionList();
        SetTimer(kFollowTimer, kFollowPeriod, nullptr);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool QoRelDispBasisGuiElement_ComboBox_EditParent::Place(RECT r)
{
    // Returns true only if the editor really moved or changed size, which lets Draw skip the
    // forced repaint when the cell stands where it did.
    if (GetSafeHwnd() == nullptr || !dropDown)
        return false;
    r = QoRelDispEnlarged(QoRelDispReduced(QoRelDispNormalized(r), view->GetCellMargins(item, cell)),
                          view->GetEditInsets(item, cell));
    if (::EqualRect(&r, &placed))
        return false;
    placed = r;
    MoveWindow(&r, TRUE);
    const RECT inner{0, 0, r.right - r.left, r.bottom - r.top};
    dropDown->MoveWindow(&inner, TRUE);
    return true;
}

// --- the element ---

QoRelDispBasisGuiElement_ComboBox::QoRelDispBasisGuiElement_ComboBox()
    : dropButtonWidth(GetSystemMetrics(SM_CXVSCROLL))
{
}

QoRelDispBasisGuiElement_ComboBox::~QoRelDispBasisGuiElement_ComboBox()
{
    // The pointer is cleared before the delete, so an ending raised while the windows close finds
    // no editor in EndEditHook and stops there.
    delete std::exchange(comboEditor, nullptr);
}

SIZE QoRelDispBasisGuiElement_ComboBox::GetDropButtonSize()
{
    // Only the height follows the zoom: with a width of 17 and a zoom of 1.5 the result is 17 by
    // 25, the fraction being cut off.
    return SIZE{dropButtonWidth, LONG(Zoom() * float(dropButtonWidth))};
}

SIZE QoRelDispBasisGuiElement_ComboBox::Measure(CDC* dc)
{
    if (view == nullptr)
        return SIZE{};
    const SIZE button = GetDropButtonSize();
    SIZE size = QoRelDispBasisGuiElement_TextField::Measure(dc);
    // An open editor can have a button where the resting cell shows none, and the other way round,
    // so the state decides which question the view is asked.
    const bool shown =
        IsEditing() ? view->EditorHasDropButton(item, cell) : view->ShowsDropButton(item, cell);
    if (shown && view->ReservesDropButtonSpace(item, cell))
        size.cx += button.cx;
    // Room for the one pixel that Draw leaves free on either side of the text. A text of 60 by 14
    // with a reserved button 17 wide measures 79 by 17 at zoom 1, or 79 by 14 if the view keeps
    // the text height.
    size.cx += 2;
    if (!view->KeepTextHeight(item, cell))
        size.cy = std::max(size.cy, button.cy);
    return size;
}

void QoRelDispBasisGuiElement_ComboBox::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (!paint || view == nullptr || dc == nullptr)
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source != nullptr && source->IsPaintingOverview())
        return;
    const bool transparent = !view->IsCellOpaque(item, cell);
    const int oldMode = transparent ? dc->SetBkMode(TRANSPARENT) : 0;
    if (IsEditing() && comboEditor != nullptr)
    {
        // During an edit the cell's text is left to the editor window; drawing only moves that
        // window to the cell and repaints it at once if it moved.
        const RECT r = EditorRect(rect);
        if (comboEditor->Place(r))
            comboEditor->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        if (transparent)
            dc->SetBkMode(oldMode);
        return;
    }
    const RECT margins = view->GetCellMargins(item, cell);
    RECT r{rect.left + margins.left + 1, rect.top + margins.top, rect.right - margins.right - 1,
           rect.bottom - margins.bottom};
    const LONG h = MeasureText(dc).cy;
    // Centres one text height in the cell: between 10 and 40 a height of 14 gives 18 to 32. The
    // drop button is drawn in this same band, so it is as tall as the text and not as the cell.
    r.top = (r.top + r.bottom) / 2 - h / 2;
    r.bottom = r.top + h;
    const COLORREF savedBack = dc->GetBkColor();
    COLORREF back = 0;
    COLORREF ink = 0;
    GetTextColors(back, ink);
    dc->SetBkColor(back);
    dc->SetTextColor(ink);
    SelectCachedFont(dc, GetFont());
    // A copy is narrowed for the text, because DrawDropButton still needs the full width in r.
    RECT textRect = r;
    if (view->ShowsDropButton(item, cell))
        textRect.right -= dropButtonWidth;
    // DT_NOPREFIX makes an ampersand in the text appear as itself instead of underlining the next
    // character.
    const UINT format = view->GetCellTextFormat(item, cell) | DT_NOPREFIX;
    const QoString text = CellText();
    if (view->HasTextShadow(item, cell))
    {
        // The shadow lies one pixel right and down and is drawn first, so the text covers it where
        // they overlap.
        RECT shadow{textRect.left + 1, textRect.top + 1, textRect.right + 1, textRect.bottom + 1};
        const COLORREF saved = dc->SetTextColor(view->GetTextShadowColor(item, cell));
        dc->DrawText(text.c_str(), int(text.GetLength()), &shadow, format);
        dc->SetTextColor(saved);
    }
    dc->DrawText(text.c_str(), int(text.GetLength()), &textRect, format);
    view->AfterDrawComboText(dc, text, textRect, format, item, cell);
    if (transparent)
        dc->SetBkMode(oldMode);
    DrawDropButton(dc, r);
    dc->SetBkColor(savedBack);
}

void QoRelDispBasisGuiElement_ComboBox::DrawDropButton(CDC* dc, const RECT& r)
{
    if (view == nullptr || !view->ShowsDropButton(item, cell))
        return;
    const int d = dropButtonWidth;
    const LONG x0 = r.right - d;
    CBrush face;
    face.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    const RECT faceRect{x0, r.top + 1, r.right, r.bottom - 1};
    dc->FillRect(&faceRect, &face);
    const bool pressed = IsPressedItem(item);
    CPen grey, white, black;
    grey.CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    white.CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
    black.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    // The pen found here is kept until the end: it has to be selected again before the local pens
    // are destroyed, since a pen still selected in a device context cannot be deleted.
    CPen* old = dc->SelectObject(pressed ? &grey : &white);
    dc->MoveTo(x0 + 1, r.bottom - 3);
    dc->LineTo(x0 + 1, r.top + 2);
    dc->LineTo(r.right - 1, r.top + 2);
    // The grey lower and right edges make the button look raised; a pressed one goes without them
    // and has its upper and left edges grey instead of white.
    if (!pressed)
    {
        dc->SelectObject(&grey);
        dc->MoveTo(x0 + 1, r.bottom - 3);
        dc->LineTo(r.right - 2, r.bottom - 3);
        dc->LineTo(r.right - 2, r.top + 2);
    }
    dc->SelectObject(&black);
    // Start of the arrow's top row. With r.right 100 and a width of 17 it is 91 - 4 = 87, or 88
    // when pressed; y moves down by one as well, so the arrow seems to sink with the button.
    LONG x = (2 * r.right - d) / 2 - (pressed ? 3 : 4);
    LONG y = ((r.bottom - 3) + (r.top + 2)) / 2 - (pressed ? 0 : 1);
    // Four rows, 7, 5, 3 and 1 pixels long, each starting one pixel further right, form the
    // downward arrow. LineTo leaves out its end point, hence the + 1.
    for (int n = 6; n >= 0; n -= 2)
    {
        dc->MoveTo(x, y);
        dc->LineTo(x + n + 1, y);
        ++x;
        ++y;
    }
    dc->SelectObject(old);
    // The pens and the brush go with this call: the cache must not name them afterwards.
    ResetDrawCache();
}

bool QoRelDispBasisGuiElement_ComboBox::IsInDropButton(POINT point)
{
    if (view == nullptr)
        return false;
    const RECT r = QoRelDispReduced(view->GetCellRect(item, cell), view->GetCellMargins(item, cell));
    if (r.right == r.left || r.bottom == r.top)
        return false;
    // Only x is compared: with a reduced right edge of 200 and a width of 17, 183 and beyond count
    // as the button.
    return point.x >= r.right - dropButtonWidth;
}

bool QoRelDispBasisGuiElement_ComboBox::OnLButtonDown(UINT, POINT point)
{
    if (view == nullptr)
        return false;
    // The focus moves to the cell on any click; only one on the button of an editable cell also
    // opens the list.
    view->SetFocusCell(item, cell);
    if (view->IsCellEditable(item, cell) && view->ShowsDropButton(item, cell) && IsInDropButton(point))
    {
        BeginEditEx(item, cell, true, false);
        return true;
    }
    return false;
}

bool QoRelDispBasisGuiElement_ComboBox::OnLButtonDblClk(UINT, POINT point)
{
    if (view == nullptr || !view->IsCellEditable(item, cell))
        return false;
    if (IsInDropButton(point))
    {
        BeginEditEx(item, cell, true, false);
        return true;
    }
    // Copies, because the element may be attached to another cell by drawing while the edit
    // begins, and the view is asked about the clicked cell afterwards.
    const QoRelDispItem clickedItem = item;
    const QoRelDispCell clickedCell = cell;
    BeginEditEx(clickedItem, clickedCell, true, true);
    // The edit may have been refused or its editor not created, so the editor is checked before
    // use. When all text is to be selected, a simulated click would undo the selection.
    if (view->SelectsAllOnEdit(clickedItem, clickedCell) || comboEditor == nullptr || !comboEditor->dropDown)
        return true;
    // The click lands in the text field, so that the caret stands where the user clicked.
    if (CWnd* field = comboEditor->dropDown->GetEditField())
    {
        POINT at{};
        // The point argument is in content coordinates, so the cursor's screen position is read
        // and converted for the field instead.
        GetCursorPos(&at);
        field->ScreenToClient(&at);
        field->SendMessage(WM_SETREDRAW, FALSE);
        field->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        field->SendMessage(WM_SETREDRAW, TRUE);
        // The matching release ends the simulated press; without it the field would go on
        // selecting text as the mouse moves.
        field->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    return true;
}

void QoRelDispBasisGuiElement_ComboBox::BeginEdit(QoRelDispItem editedItem, const QoRelDispCell& editedCell,
                                                  bool byMouse)
{
    if (view == nullptr)
        return;
    // An editable cell opens in text mode with the list closed; for any other cell text mode is
    // off and the list drops down immediately.
    BeginEditEx(editedItem, editedCell, byMouse, view->IsCellEditable(editedItem, editedCell));
}

void QoRelDispBasisGuiElement_ComboBox::BeginEditEx(QoRelDispItem editedItem,
                                                    const QoRelDispCell& cellArgument, bool byMouse,
                                                    bool textMode)
{
    // A copy: the argument may be this element's own cell, which drawing re-attaches meanwhile.
    const QoRelDispCell editedCell = cellArgument;
    // A true answer from OnBeforeCellEdit refuses the edit. An open editor blocks a second one
    // before the view is even asked.
    if (view == nullptr || comboEditor != nullptr || view->OnBeforeCellEdit(editedItem, editedCell, byMouse))
        return;
    QoRelDispItemDataSource* source = TakeEditCell(editedItem, editedCell);
    POINT scroll{};
    // The offset turns the cell's content coordinates into window coordinates; without a source it
    // stays zero.
    if (source != nullptr)
        source->GetScrollOffset(scroll, false);
    comboEditor = new QoRelDispBasisGuiElement_ComboBox_EditParent(view, this, textMode, editedItem,
                                                                   editedCell, scroll);
    if (!comboEditor->dropDown)
    {
        // No room for a drop-down: the half-made editor goes and nothing is edited.
        delete std::exchange(comboEditor, nullptr);
        return;
    }
    // The view and source are told only now that the editor is complete, so a failed creation
    // leaves no editing state of theirs to undo here.
    view->SetEditing(true, editedItem);
    view->SetEditingElement(this);
    if (source != nullptr)
        source->editingView = view;
    comboEditor->dropDown->transparencyDecided = true;
    comboEditor->dropDown->transparent = !view->IsCellOpaque(editedItem, editedCell);
    if (source != nullptr)
        source->editWindow = comboEditor->dropDown.get();
    view->OnEditStarted(editedItem, editedCell);
}

CWnd* QoRelDispBasisGuiElement_ComboBox::GetEditWindow()
{
    if (comboEditor == nullptr || !comboEditor->dropDown)
        return nullptr;
    return comboEditor->dropDown->GetEditField();
}

void QoRelDispBasisGuiElement_ComboBox::EndEdit(QoRelDispItem editedItem, const QoRelDispCell& cellArgument,
                                                bool commit)
{
    // A copy: the argument may belong to the editor that is deleted here.
    const QoRelDispCell editedCell = cellArgument;
    if (view == nullptr)
        return;
    // The timer stops before anything is told of the ending, so no tick repositions a list that is
    // about to close.
    if (comboEditor != nullptr && comboEditor->GetSafeHwnd() != nullptr)
        comboEditor->KillTimer(QoRelDispBasisGuiElement_ComboBox_EditParent::kFollowTimer);
    QoRelDispItemDataSource* source = BeginEndingEdit(editedItem, editedCell, commit);
    bool hadFocus = false;
    if (comboEditor != nullptr)
    {
        // Forgotten first: the drop-down's own endings while it closes reach no editor.
        QoRelDispBasisGuiElement_ComboBox_EditParent* old = std::exchange(comboEditor, nullptr);
        QoRelDispBasisGuiElement_ComboBox_Edit* dropDown = old->dropDown.get();
        if (dropDown != nullptr)
        {
            CWnd* focus = CWnd::GetFocus();
            // Noted before the windows are destroyed, as that takes the focus from them. The item
            // window gets the keyboard back only if the editor had it, so focus the user has moved
            // elsewhere stays there.
            hadFocus = focus != nullptr && (focus == dropDown || focus == dropDown->GetEditField());
            if (source != nullptr && source->editWindow == dropDown)
                source->editWindow = nullptr;
            if (commit && dropDown->GetSafeHwnd() != nullptr)
            {
                // An edit still open inside the drop-down is ended first where the view wants
                // that, so that GetText is read after it.
                if (view->CommitsComboOnClose(editedItem, editedCell) && dropDown->IsEditing())
                    dropDown->EndEdit(true, false);
                view->SetCellValue(editedItem, editedCell, dropDown->GetText());
            }
            // Whatever inner edit is still open ends here, after the value has been stored; on a
            // cancelled edit this is the only step and the cell keeps its value.
            if (dropDown->GetSafeHwnd() != nullptr && dropDown->IsEditing())
                dropDown->EndEdit(false, true);
        }
        delete old;
    }
    // Runs with or without an editor, so each BeginEndingEdit above is matched and the source's
    // mark is cleared.
    FinishEndingEdit(source, editedItem, editedCell, commit, hadFocus);
}
