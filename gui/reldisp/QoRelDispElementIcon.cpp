/*
 * Draws a cell's icon with its overlays and lets the user replace it through a list box laid over
 * the cell. A press on an editable cell runs BeginEdit, which creates a frame window on the root
 * item window with the list inside, fills the list and places both. The frame then checks on a
 * timer whether its cell has moved and follows it. Keys, clicks and focus loss arrive in the
 * list's window procedure, which consults the view and calls EndEdit on the element. EndEdit
 * detaches the editor, commits the chosen entry's name and deletes the windows, so the list's code
 * must not touch its own members afterwards.
 */
#include "gui/reldisp/QoRelDispElementIcon.h"

#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Icons.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>

namespace
{
constexpr DWORD kPickerListStyle = 0x50A00010; // WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED
} // namespace

// --- item-view hooks ---

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateIcon()
{
    return new QoRelDispBasisGuiElement_Icon();
}

// Answers for the element in slot 3 alone: while an element of another slot is being edited the
// result is null, so its edit window is never taken for the icon list.
CWnd* QoRelDispItemViewBase::GetIconEditWindow()
{
    if (editingElement == nullptr || editingElement != elements[3].get())
        return nullptr;
    return editingElement->GetEditWindow();
}

// --- the list ---

QoRelDispBasisGuiElement_Icon_Edit::QoRelDispBasisGuiElement_Icon_Edit(QoRelDispItem editedItem,
                                                                       const QoRelDispCell& editedCell,
                                                                       QoRelDispBasisGuiElement_Icon* owner)
    : item(editedItem), cell(editedCell), element(owner)
{
}

CFont* QoRelDispBasisGuiElement_Icon_Edit::GetListFont()
{
    QoRelDispItemViewBase* view = element != nullptr ? element->GetItemView() : nullptr;
    return view != nullptr ? view->GetCellFont(item, cell) : nullptr;
}

LRESULT QoRelDispBasisGuiElement_Icon_Edit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QoRelDispItemViewBase* view = element != nullptr ? element->GetItemView() : nullptr;
    if (view == nullptr)
        return QoRelDispIconListbox::WindowProc(message, wParam, lParam);
    // Copies: ending the edit deletes this list.
    const QoRelDispItem editedItem = item;
    const QoRelDispCell editedCell = cell;
    QoRelDispBasisGuiElement_Icon* owner = element;
    switch (message)
    {
    // Enter, Escape and Tab are consumed here whatever comes of them, so the list box never acts
    // on them itself.
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
        {
            // A refusal by the view leaves the list open with its selection, and the user can
            // choose again.
            if (view->CanEndEdit(true, false))
                owner->EndEdit(editedItem, editedCell, true);
            return 0;
        }
        if (wParam == VK_ESCAPE)
        {
            // The answer is not used: Escape ends the edit even if the view objects.
            view->CanEndEdit(false, true);
            owner->EndEdit(editedItem, editedCell, false);
            return 0;
        }
        if (wParam == VK_TAB)
        {
            // GetKeyState is negative while the key is down, so plain Tab passes true and
            // Shift+Tab passes false.
            view->MoveEdit(editedItem, editedCell, GetKeyState(VK_SHIFT) >= 0);
            return 0;
        }
        break;
    // The keys handled above also come as characters once the message is translated. They are
    // dropped here, as the list is still open after a refused Enter and would take them as input.
    case WM_CHAR:
        if (wParam == u'\r' || wParam == 0x1B || wParam == u'\t')
            return 0;
        break;
    case WM_LBUTTONDOWN:
    {
        // The entry under the mouse is chosen at once, whatever the view answers.
        const LRESULT result = QoRelDispIconListbox::WindowProc(message, wParam, lParam);
        // The base handling may already have ended the edit. The owner's current editor is
        // compared with this list before any member is used; owner itself is a local copy.
        if (owner->GetEditor() == nullptr || owner->GetEditor()->list.get() != this)
            return result;
        // RDW_UPDATENOW paints the new selection before the calls below close the list.
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        view->CanEndEdit(true, true);
        owner->EndEdit(editedItem, editedCell, true);
        return result;
    }
    case WM_KILLFOCUS:
    {
        const LRESULT result = QoRelDispIconListbox::WindowProc(message, wParam, lParam);
        // The list's own toolkit control takes the focus from the window that stands for it. The
        // toolkit hands the focus to a clicked window after its press was handled: the loss counts
        // when the focus has not come back once the press is over.
        if (reinterpret_cast<HWND>(wParam) != GetSafeHwnd())
            PostMessage(kFocusCheckMessage);
        return result;
    }
    // The check was posted, so things may have changed since the loss: the focus may be back, or
    // the edit may already be closing, in which case there is nothing left to judge.
    case kFocusCheckMessage:
        if (!closing && CWnd::GetFocus() != this)
            OnKillFocus();
        return 0;
    default:
        break;
    }
    return QoRelDispIconListbox::WindowProc(message, wParam, lParam);
}

// Settles the edit after a real loss of focus. The view first says whether the loss commits or
// cancels, then whether the edit may end. The list stays open when the view refuses and also asks
// to keep rejected edits; a refusal without that wish still ends the edit.
void QoRelDispBasisGuiElement_Icon_Edit::OnKillFocus()
{
    QoRelDispItemViewBase* view = element != nullptr ? element->GetItemView() : nullptr;
    if (view == nullptr)
        return;
    if (QoRelDispItemDataSource* source = view->GetDataSource())
        source->InvalidateAll();
    if (closing)
        return;
    const QoRelDispItem editedItem = item;
    const QoRelDispCell editedCell = cell;
    QoRelDispBasisGuiElement_Icon* owner = element;
    const bool commit = view->CommitOnFocusLoss(editedItem, editedCell);
    const bool accepted = view->CanEndEdit(commit, true);
    if (view->KeepEditOnRejectedFocusLoss(editedItem, editedCell) && !accepted)
        return;
    owner->EndEdit(editedItem, editedCell, commit);
}

// --- the picker ---

QoRelDispBasisGuiElement_Icon_EditParent::QoRelDispBasisGuiElement_Icon_EditParent(
    QoRelDispItemViewBase* itemView, QoRelDispBasisGuiElement_Icon* owner, QoRelDispItem editedItem,
    const QoRelDispCell& editedCell, POINT scrollOffset)
    : item(editedItem), cell(editedCell), view(itemView), element(owner)
{
    // The early returns in this constructor all leave list null, which is how BeginEdit learns
    // that there is no picker and deletes the object again. If the frame was already created by
    // then, the destructor destroys it.
    QoRelDispItemDataSource* source = view->GetDataSource();
    CWnd* window = source != nullptr ? source->GetWindow() : nullptr;
    CWnd* root = source != nullptr ? source->GetRootWindow() : nullptr;
    if (window == nullptr || window->GetSafeHwnd() == nullptr || root == nullptr || root->GetSafeHwnd() == nullptr)
        return;
    // cellRect stays without the scroll offset because ScrollRectIntoView gets it in that form
    // further down; r is the scrolled copy.
    const RECT cellRect = view->GetCellRect(item, cell);
    RECT r = cellRect;
    ::OffsetRect(&r, -scrollOffset.x, -scrollOffset.y);
    // Tested before the insets and the border are added, which would give an empty cell an area.
    if (r.right == r.left || r.bottom == r.top)
        return;
    r = QoRelDispEnlarged(QoRelDispNormalized(QoRelDispReduced(r, view->GetCellMargins(item, cell))),
                          view->GetEditInsets(item, cell));
    ::InflateRect(&r, 2, 2);
    // A nested item window's picker lies on the root window, so that it may reach beyond the nested one.
    window->ClientToScreen(&r);
    root->ScreenToClient(&r);
    // Scrolling here can make r out of date. The rectangle is provisional anyway: BeginEdit calls
    // Place with a fresh offset once the list is filled.
    source->ScrollRectIntoView(cellRect);
    if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, r, root, 0))
        return;
    auto made = std::make_unique<QoRelDispBasisGuiElement_Icon_Edit>(item, cell, element);
    made->SetZoom(source->GetZoomFactor());
    if (!made->Create(kPickerListStyle, RECT{0, 0, r.right - r.left, r.bottom - r.top}, this, kListId))
        return;
    // The list is stored after its window exists, so a non-null list means that creation
    // succeeded.
    list = std::move(made);
    CFont* font = view->GetCellFont(item, cell);
    list->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font->m_hObject : nullptr), TRUE);
    list->SetFocus();
    list->Invalidate();
    source->InvalidateAll();
    SetTimer(kFollowTimer, kFollowPeriod, nullptr);
}

// closing is raised before the list goes, so that the focus loss caused by its destruction is not
// judged as the user leaving, which would start another EndEdit. After EndEdit the frame's window
// is already destroyed and both handle tests fail.
QoRelDispBasisGuiElement_Icon_EditParent::~QoRelDispBasisGuiElement_Icon_EditParent()
{
    if (GetSafeHwnd() != nullptr)
        KillTimer(kFollowTimer);
    if (list)
        list->closing = true;
    list.reset();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

LRESULT QoRelDispBasisGuiElement_Icon_EditParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Posted by BeginEdit after a mouse press, so it is handled when that press is over.
    if (message == QoRelDispBasisGuiElement_Icon_Edit::kRefocusMessage)
    {
        if (list && list->GetSafeHwnd() != nullptr && CWnd::GetFocus() != list.get())
            list->SetFocus();
        return 0;
    }
    if (message == WM_TIMER && wParam == kFollowTimer)
    {
        // The picker follows its cell while the item window scrolls.
        KillTimer(kFollowTimer);
        QoRelDispItemDataSource* source = view->GetDataSource();
        // Without render data for the item the picker stays where it is and looks again at the
        // next tick.
        if (source != nullptr && source->FindRenderData(item, false, false, false) != nullptr)
        {
            POINT offset{};
            source->GetScrollOffset(offset, true);
            LONG clippedAway = 0;
            LONG width = 0;
            const RECT wanted = PickerRect(offset, clippedAway, width);
            RECT now{};
            GetWindowRect(&now);
            if (CWnd* root = source->GetRootWindow(); root != nullptr)
                root->ScreenToClient(&now);
            // Both corners are in the root window's client coordinates by now. Comparing them
            // spares a move and a repaint at every tick while the cell stands still.
            if (wanted.left != now.left || wanted.top != now.top)
                Place();
        }
        // Killed on entry and armed again here, the timer counts its 150 ms from the end of the
        // work, and no further tick comes in while the move is being carried out.
        SetTimer(kFollowTimer, kFollowPeriod, nullptr);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The position comes from the cell, the size from the list. Margins are added to the list's size
// because QoRelDispReduced takes them off again, and a border adds two pixels on each side: a 100
// x 80 rectangle becomes 104 x 84. Without a list or a live root window the result is an empty
// rectangle with both outputs zero.
RECT QoRelDispBasisGuiElement_Icon_EditParent::PickerRect(POINT offset, LONG& clippedAway, LONG& fullWidth)
{
    clippedAway = 0;
    fullWidth = 0;
    QoRelDispItemDataSource* source = view->GetDataSource();
    CWnd* window = source != nullptr ? source->GetWindow() : nullptr;
    CWnd* root = source != nullptr ? source->GetRootWindow() : nullptr;
    if (!list || window == nullptr || root == nullptr || root->GetSafeHwnd() == nullptr)
        return RECT{};
    const RECT margins = view->GetCellMargins(item, cell);
    SIZE size = list->ComputeSize(view->GetCellFont(item, cell));
    size.cx += margins.left + margins.right;
    size.cy += margins.top + margins.bottom;
    RECT r = view->GetCellRect(item, cell);
    ::OffsetRect(&r, -offset.x, -offset.y);
    r = RECT{r.left, r.top, r.left + size.cx, r.top + size.cy};
    r = QoRelDispEnlarged(QoRelDispReduced(QoRelDispNormalized(r), margins), view->GetEditInsets(item, cell));
    if ((view->GetCellEditStyle(item, cell) & WS_BORDER) != 0)
        ::InflateRect(&r, 2, 2);
    // In screen terms the root window cuts the picker at the left, right and bottom; its top stays.
    window->ClientToScreen(&r);
    RECT bounds{};
    root->GetWindowRect(&bounds);
    RECT clipped = QoRelDispClipEditFrame(r, bounds, clippedAway);
    fullWidth = r.right - r.left;
    root->ScreenToClient(&clipped);
    return clipped;
}

// Moves the frame to the clipped rectangle and the list within it. The list gets the unclipped
// width and the amount cut at the left, so that it can lie partly outside the frame instead of
// being squeezed into it.
void QoRelDispBasisGuiElement_Icon_EditParent::Place()
{
    if (GetSafeHwnd() == nullptr || !list)
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source == nullptr)
        return;
    POINT offset{};
    source->GetScrollOffset(offset, false);
    LONG clippedAway = 0;
    LONG width = 0;
    const RECT clipped = PickerRect(offset, clippedAway, width);
    const LONG height = clipped.bottom - clipped.top;
    const RECT inner =
        QoRelDispEditInFrame(view->ClipEditToVisibleWidth(item, cell), clipped, clippedAway, width, height);
    MoveWindow(&clipped, TRUE);
    list->MoveWindow(&inner, TRUE);
}

// --- the element ---

QoRelDispBasisGuiElement_Icon::~QoRelDispBasisGuiElement_Icon()
{
    // The member is null before the deletion starts, so a message handled during it finds no
    // editor through GetEditor().
    delete std::exchange(editor, nullptr);
}

// Replaces the earlier choices. BeginEdit reads them when it fills a list, so a picker that is
// already open keeps its entries.
void QoRelDispBasisGuiElement_Icon::SetIconChoices(const std::vector<QoRelDispIconEntry>& entries, SIZE size)
{
    choices = entries;
    iconSize = size;
}

void QoRelDispBasisGuiElement_Icon::SetIconChoices(const std::vector<QoRelDispIconEntry>& entries)
{
    SetIconChoices(entries, SIZE{16, 16});
}

void QoRelDispBasisGuiElement_Icon::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (!paint || view == nullptr || dc == nullptr)
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source != nullptr && source->IsPaintingOverview())
        return;
    const RECT r = ImageArea(rect);
    // The open picker stays above the item window's other children.
    if (IsEditing() && editor != nullptr && editor->GetSafeHwnd() != nullptr)
        editor->BringWindowToTop();
    const auto icon =
        reinterpret_cast<HICON>(hasValueOverride ? valueOverride : view->GetCellValue(item, cell));
    if (icon == nullptr)
        return;
    const SIZE size = Measure(dc);
    // The view gives the centre while DrawIconEx takes the top-left corner: a 16 x 16 icon centred
    // on (50, 20) is drawn from (42, 12).
    const POINT centre = view->GetImageCenter(item, cell, r, size);
    if (size.cx <= 0 || size.cy <= 0)
        return;
    ::DrawIconEx(dc->GetSafeHdc(), centre.x - size.cx / 2, centre.y - size.cy / 2, icon, size.cx, size.cy, 0,
                 nullptr, DI_NORMAL);
    // Drawn after the icon and in the view's order, so a later overlay covers an earlier one.
    std::vector<QoRelDispOverlayIcon> overlays;
    view->GetOverlayIcons(item, cell, r, centre, overlays);
    for (const QoRelDispOverlayIcon& overlay : overlays)
        if (overlay.icon != nullptr)
            ::DrawIconEx(dc->GetSafeHdc(), overlay.centre.x - overlay.size.cx / 2,
                         overlay.centre.y - overlay.size.cy / 2, overlay.icon, overlay.size.cx, overlay.size.cy, 0,
                         nullptr, DI_NORMAL);
}

// The cell gets the focus even when it is not editable; the press is then reported as not handled.
bool QoRelDispBasisGuiElement_Icon::OnLButtonDown(UINT, POINT)
{
    if (view == nullptr)
        return false;
    view->SetFocusCell(item, cell);
    if (!view->IsCellEditable(item, cell))
        return false;
    BeginEdit(item, cell, true);
    return true;
}

CWnd* QoRelDispBasisGuiElement_Icon::GetEditWindow()
{
    return editor != nullptr ? editor->list.get() : nullptr;
}

void QoRelDispBasisGuiElement_Icon::BeginEdit(QoRelDispItem editedItem, const QoRelDispCell& cellArgument,
                                              bool byMouse)
{
    // The argument may be this element's own cell member, as it is from OnLButtonDown, and that
    // can change during the calls below.
    const QoRelDispCell editedCell = cellArgument;
    if (view == nullptr)
        return;
    view->SetEditStartedByMouse(byMouse);
    // True from OnBeforeCellEdit means that no edit is to start here. With a picker already open
    // the hook is not asked at all.
    if (editor != nullptr || view->OnBeforeCellEdit(editedItem, editedCell, byMouse))
        return;
    QoRelDispItemDataSource* source = TakeEditCell(editedItem, editedCell);
    POINT scroll{};
    if (source != nullptr)
        source->GetScrollOffset(scroll, false);
    editor = new QoRelDispBasisGuiElement_Icon_EditParent(view, this, editedItem, editedCell, scroll);
    if (!editor->list)
    {
        // No room for a list: nothing is edited.
        delete std::exchange(editor, nullptr);
        return;
    }
    // The view is marked as editing after the list is known to exist, so the early return above
    // has neither of these calls to undo.
    view->SetEditing(true, editedItem);
    view->SetEditingElement(this);
    QoRelDispBasisGuiElement_Icon_Edit* list = editor->list.get();
    if (source != nullptr)
    {
        source->editingView = view;
        source->editWindow = list;
    }
    list->SetShowIcons(true);
    const auto current = reinterpret_cast<HICON>(view->GetCellValue(editedItem, editedCell));
    std::vector<QoRelDispIconEntry> offered;
    SIZE offeredSize{16, 16};
    // When the view offers no choices of its own, those from an earlier SetIconChoices stay in
    // use.
    if (view->GetIconChoices(editedItem, editedCell, offered, offeredSize))
        SetIconChoices(offered, offeredSize);
    // Icons are matched by handle, not by picture, and the last match wins. With no match -1
    // remains, and LB_SETCURSEL then leaves nothing selected.
    int selected = -1;
    for (const QoRelDispIconEntry& choice : choices)
    {
        const int index = list->AddEntry(choice.name, choice.icon);
        if (choice.icon == current)
            selected = index;
    }
    list->SetIconSize(iconSize.cx, iconSize.cy);
    // Place sizes the picker by its list, so the entries and the icon size have to be set before
    // it.
    editor->Place();
    list->SendMessage(LB_SETCURSEL, WPARAM(selected));
    list->Invalidate();
    // The hook may end the edit, hence the test of editor after it.
    view->OnEditStarted(editedItem, editedCell);
    // The window clicked takes the focus once the press is over: the list takes it back then.
    if (byMouse && editor != nullptr)
        editor->PostMessage(QoRelDispBasisGuiElement_Icon_Edit::kRefocusMessage);
}

void QoRelDispBasisGuiElement_Icon::EndEdit(QoRelDispItem editedItem, const QoRelDispCell& cellArgument,
                                            bool commit)
{
    const QoRelDispCell editedCell = cellArgument;
    if (view == nullptr)
        return;
    // Stopped first, so that no tick moves the picker while the edit is being closed.
    if (editor != nullptr && editor->GetSafeHwnd() != nullptr)
        editor->KillTimer(QoRelDispBasisGuiElement_Icon_EditParent::kFollowTimer);
    QoRelDispItemDataSource* source = BeginEndingEdit(editedItem, editedCell, commit);
    bool hadFocus = false;
    if (editor != nullptr)
    {
        // Detached before the commit: if SetCellValue leads back into EndEdit, the inner call
        // finds no editor and cannot delete it a second time.
        QoRelDispBasisGuiElement_Icon_EditParent* old = std::exchange(editor, nullptr);
        QoRelDispBasisGuiElement_Icon_Edit* list = old->list.get();
        if (list != nullptr)
        {
            list->closing = true;
            // Read while the list still exists, since a destroyed window no longer holds the
            // focus.
            hadFocus = CWnd::GetFocus() == list;
            if (source != nullptr && source->editWindow == list)
                source->editWindow = nullptr;
            if (commit && list->GetSafeHwnd() != nullptr)
            {
                // LB_GETCURSEL gives -1 without a selection. With five entries the indices 0 to 4
                // pass the test.
                const int selected = int(list->SendMessage(LB_GETCURSEL));
                const int count = int(list->SendMessage(LB_GETCOUNT));
                // An empty selection commits nothing.
                if (selected >= 0 && selected < count)
                    view->SetCellValue(editedItem, editedCell, list->GetEntries()[size_t(selected)].text);
            }
        }
        old->DestroyWindow();
        delete old;
    }
    // If a hook has opened a new editor in the meantime, the focus is not reported as given up,
    // and the new editor can keep it.
    FinishEndingEdit(source, editedItem, editedCell, commit, hadFocus && editor == nullptr);
}
