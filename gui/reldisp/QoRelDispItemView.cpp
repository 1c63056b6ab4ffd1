/*
 * Gives item views their cell behaviour: lazy creation of one shared element per cell kind, mouse
 * and key routing, editing, frame animation, colours, zoom and text search. Input on an item is
 * resolved from point to cell, from cell to kind and from kind to element, and the element then
 * does the work. Because an element serves many cells, it must be attached to its cell before it
 * gets a message. A running edit is shared state between this view, its element and the data
 * source, and EndCurrentEdit clears the view's and the data source's part together. Without a data
 * source, most methods fall back to a neutral result.
 */
#include "gui/reldisp/QoRelDispItemView.h"

#include "gui/controls/QoGuiDrawing.h"
#include "gui/reldisp/QoRelDispFindData.h"
#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispElementComboBox.h"
#include "gui/reldisp/QoRelDispTextEditor.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>

int QoRelDispItemViewBase_NoCellId::GetDataTipMaxWidth()
{
    return dataSource != nullptr ? dataSource->GetDataTipMaxWidth() : 300;
}

// The leading :: is needed: without it the call would find this method again and recurse without
// end.
void QoRelDispItemViewBase_NoCellId::ResetDrawCache()
{
    ::ResetDrawCache();
}

void QoRelDispItemViewBase_NoCellId::SetEditing(bool on, QoRelDispItem item)
{
    // The item is stored for both on and off, so IsEditing decides whether GetEditingItem means
    // anything.
    editingFlag = on ? 1 : 0;
    editingItem = item;
    if (dataSource != nullptr)
        dataSource->SetEditing(on);
}

// --- item views with cells ---

namespace
{
// The cache slot of an element kind; -1 for kinds without one (9 is the owner's, others none).
int ElementSlot(int kind)
{
    // Kinds 1 to 8 take slots 0 to 7. Kind 9 has no slot, so 10 and 11 close the gap: kind 10
    // gives slot 8 and kind 11 gives slot 9.
    if (kind >= 1 && kind <= 8)
        return kind - 1;
    if (kind == 10 || kind == 11)
        return kind - 2;
    return -1;
}
} // namespace

QoRelDispItemViewBase::QoRelDispItemViewBase(QoRelDispItemDataSource* source)
    : QoRelDispItemViewBase_NoCellId(source)
{
    // A copy of the default font description, so the shared one stays unchanged. ApplyZoom later
    // replaces this unscaled font.
    LOGFONTW log = *GetDefaultGuiLogFont();
    font.CreateFontIndirect(&log);
}

QoRelDispItemViewBase::~QoRelDispItemViewBase() = default;

// Creates the element on the first request and returns the same one afterwards. The view owns it
// through the slot's unique_ptr, so callers must not delete it. Null means the kind has no slot or
// its factory made nothing.
QoRelDispBasisGuiElement* QoRelDispItemViewBase::GetCachedElement(int kind)
{
    const int slot = ElementSlot(kind);
    if (slot < 0)
        return nullptr;
    if (!elements[slot])
    {
        QoRelDispBasisGuiElement* made = nullptr;
        switch (kind)
        {
        case 1:
            made = CreateTextField();
            break;
        case 2:
            made = CreateScintillaTextField();
            break;
        case 3:
            made = CreateComboBox();
            break;
        case 4:
            made = CreateIcon();
            break;
        case 5:
            made = CreateExpandButton();
            break;
        case 6:
            made = CreateCWnd();
            break;
        case 7:
            made = CreateRelDisp();
            break;
        case 8:
            made = CreateBitmapButton();
            break;
        case 10:
            made = CreateCheckBox();
            break;
        // Only kind 11 can get here, as ElementSlot has already turned away kind 9 and everything
        // outside the cached range.
        default:
            made = CreateAnimate();
            break;
        }
        // A factory that returns null leaves the slot empty, so it is asked again on the next
        // request. A real element must know its view before anyone uses it.
        elements[slot].reset(made);
        if (made != nullptr)
            made->SetItemView(this);
    }
    return elements[slot].get();
}

QoRelDispBasisGuiElement* QoRelDispItemViewBase::GetElement(QoRelDispItem, const QoRelDispCell&, int kind)
{
    // The custom element is a plain pointer handed in through SetCustomElement. This view neither
    // deletes it nor calls SetItemView on it here, and the result is null until one is set.
    if (kind == 9)
        return customElement;
    return GetCachedElement(kind);
}

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateTextField()
{
    return new QoRelDispBasisGuiElement_TextField;
}

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateComboBox()
{
    return new QoRelDispBasisGuiElement_ComboBox;
}

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateExpandButton()
{
    return new QoRelDispBasisGuiElement_ExpandButton;
}

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateBitmapButton()
{
    return new QoRelDispBasisGuiElement_BitmapButton;
}

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateCheckBox()
{
    return new QoRelDispBasisGuiElement_CheckBox;
}

QoRelDispBasisGuiElement* QoRelDispItemViewBase::CreateAnimate()
{
    return new QoRelDispBasisGuiElement_Animate;
}

// --- frame animations ---

void QoRelDispItemViewBase::StartAnimation(QoRelDispItem item, const QoRelDispCell& cell, CImageList* list)
{
    // Starting a cell that is already listed changes nothing, so repeated calls do not throw a
    // running animation back to frame 0.
    std::vector<AnimationEntry>& entries = animations[item];
    if (std::any_of(entries.begin(), entries.end(), [&](const AnimationEntry& e) { return e.cell == cell; }))
        return;
    AnimationEntry entry;
    entry.cell = cell;
    // Counting from now gives frame 0 its full period before the first advance.
    entry.lastTick = GetTickCount();
    // A null list or one without a handle counts as having no frames, and such an entry stays on
    // frame 0.
    const int count = list != nullptr && list->GetSafeHandle() != nullptr ? list->GetImageCount() : 0;
    entry.frameCount = uint64_t(std::max(count, 0));
    // The period is read once, so a later change in GetAnimationPeriod has no effect until the
    // entry is dropped and started again.
    entry.period = GetAnimationPeriod(item, cell);
    entries.push_back(entry);
    if (dataSource != nullptr)
        dataSource->RegisterAnimatedItem(item, this);
}

// A cell without an entry reports frame 0, the same answer as for an animation that has just
// started.
uint64_t QoRelDispItemViewBase::GetAnimationFrame(QoRelDispItem item, const QoRelDispCell& cell) const
{
    const auto it = animations.find(item);
    if (it == animations.end())
        return 0;
    for (const AnimationEntry& entry : it->second)
        if (entry.cell == cell)
            return entry.frame;
    return 0;
}

// Moves each due entry on by one frame, asks for a repaint of its cell and returns the shortest
// wait wanted by the entries. Entries to keep are gathered in a new list, which replaces the old
// one at the end.
unsigned QoRelDispItemViewBase::AdvanceAnimations(QoRelDispItem item)
{
    const auto it = animations.find(item);
    if (it == animations.end())
        return 0;
    const DWORD now = GetTickCount();
    std::vector<AnimationEntry> kept;
    uint64_t next = 0;
    for (AnimationEntry entry : it->second)
    {
        // The rectangle stays empty unless the cell is still of kind 11. A cell that changed kind
        // or has no area thus loses its entry and needs StartAnimation to run again.
        RECT r{};
        if (GetCellKind(item, entry.cell) == 11)
            r = GetCellRect(item, entry.cell);
        if (r.right - r.left <= 0 || r.bottom - r.top <= 0)
            continue;
        // Elapsed time as a difference, so that the tick count wrapping round does not stall the frames.
        if (DWORD(now - entry.lastTick) > entry.period)
        {
            // A late call does not catch up: with a period of 200, a call after 650 ms still
            // advances one frame, and the next period counts from now.
            entry.lastTick = now;
            ++entry.frame;
            bool changed = true;
            // With 8 frames, frame 7 moves to 8 and ends the cycle. A repeating cell goes back to
            // 0, while the others stay on 7.
            if (entry.frame >= entry.frameCount)
            {
                OnAnimationCycleEnd(item, entry.cell);
                if (RepeatsAnimation(item, entry.cell))
                    entry.frame = 0;
                else
                {
                    // An empty list stays on frame 0 rather than on an index before it.
                    entry.frame = entry.frameCount == 0 ? 0 : entry.frameCount - 1;
                    // The picture is the same as before, so the cell is not repainted and asks for
                    // no further wake-up. The entry is still kept, so GetAnimationFrame goes on
                    // returning the last frame.
                    changed = false;
                }
            }
            if (changed)
            {
                if (dataSource != nullptr)
                    dataSource->InvalidateContentRect(r);
                if (entry.period != 0)
                    next = next == 0 ? entry.period : std::min(next, entry.period);
            }
        }
        else
            next = next == 0 ? entry.period : std::min(next, entry.period);
        kept.push_back(entry);
    }
    // Erasing the item's record makes IsAnimating false once no cell is left.
    if (kept.empty())
    {
        animations.erase(it);
        return 0;
    }
    it->second = std::move(kept);
    return unsigned(std::min<uint64_t>(next, 0xFFFFFFFFu));
}

void QoRelDispItemViewBase::ResetElements()
{
    // GetCachedElement also creates elements that were not there yet, so this can run the
    // factories. Kinds 9 and 11 are left out.
    for (int kind : {1, 2, 5, 3, 4, 6, 7, 8, 10})
        if (QoRelDispBasisGuiElement* element = GetCachedElement(kind))
            element->ResetEditCell();
    focusCell = GetNoCell();
}

// Shared path of the six mouse handlers. False means that there was no data source or element, or
// that the element did not take the message.
bool QoRelDispItemViewBase::DispatchMouse(QoRelDispItem item, UINT message, UINT flags, POINT point)
{
    if (dataSource == nullptr)
        return false;
    QoRelDispRenderItemDataBase* data = dataSource->FindRenderData(item, false, true, true);
    const QoRelDispCell cell = GetCellAt(item, data, point);
    QoRelDispBasisGuiElement* element = GetElement(item, cell, GetCellKind(item, cell));
    if (element == nullptr)
        return false;
    // One element serves all cells of its kind, so it has to be pointed at this cell before it
    // handles the message.
    element->Attach(item, cell);
    switch (message)
    {
    case WM_LBUTTONDOWN:
        return element->OnLButtonDown(flags, point);
    case WM_LBUTTONUP:
        return element->OnLButtonUp(flags, point);
    case WM_LBUTTONDBLCLK:
        return element->OnLButtonDblClk(flags, point);
    case WM_RBUTTONDOWN:
        return element->OnRButtonDown(flags, point);
    case WM_RBUTTONUP:
        return element->OnRButtonUp(flags, point);
    // Stands for WM_RBUTTONDBLCLK, the one remaining message the handlers pass in. A new message
    // needs its own case or it would be treated as that one.
    default:
        return element->OnRButtonDblClk(flags, point);
    }
}

bool QoRelDispItemViewBase::OnLButtonDown(QoRelDispItem item, UINT flags, POINT point)
{
    return DispatchMouse(item, WM_LBUTTONDOWN, flags, point);
}

bool QoRelDispItemViewBase::OnLButtonUp(QoRelDispItem item, UINT flags, POINT point)
{
    return DispatchMouse(item, WM_LBUTTONUP, flags, point);
}

bool QoRelDispItemViewBase::OnLButtonDblClk(QoRelDispItem item, UINT flags, POINT point)
{
    return DispatchMouse(item, WM_LBUTTONDBLCLK, flags, point);
}

bool QoRelDispItemViewBase::OnRButtonDown(QoRelDispItem item, UINT flags, POINT point)
{
    return DispatchMouse(item, WM_RBUTTONDOWN, flags, point);
}

bool QoRelDispItemViewBase::OnRButtonUp(QoRelDispItem item, UINT flags, POINT point)
{
    return DispatchMouse(item, WM_RBUTTONUP, flags, point);
}

bool QoRelDispItemViewBase::OnRButtonDblClk(QoRelDispItem item, UINT flags, POINT point)
{
    return DispatchMouse(item, WM_RBUTTONDBLCLK, flags, point);
}

bool QoRelDispItemViewBase::OnKeyDown(QoRelDispItem item, UINT key, UINT, UINT)
{
    // F2 starts an edit only while the data source reports none running, so it cannot open a
    // second editor.
    if (key != VK_F2 || (dataSource != nullptr && dataSource->IsEditing()))
        return false;
    return BeginEditFirstCell(item);
}

bool QoRelDispItemViewBase::OnChar(QoRelDispItem item, UINT ch, UINT, UINT)
{
    // Printable: neither a control character nor a lone surrogate half.
    const bool printable = ch >= 0x20 && ch != 0x7F && !(ch >= 0xD800 && ch <= 0xDFFF);
    // The order matters: BeginEditFirstCell opens an editor, so it comes last, after the character
    // and the view have both allowed it. CanTypeToEdit refuses by default, so subclasses must opt
    // in.
    if (!printable || !CanTypeToEdit(item, ch) || !BeginEditFirstCell(item))
        return false;
    // The character that opened the editor is passed on to it, or the first typed letter would be
    // lost.
    if (editingElement != nullptr)
        if (CWnd* editor = editingElement->GetEditWindow())
            editor->SendMessage(WM_CHAR, ch, 0);
    return true;
}

bool QoRelDispItemViewBase::BeginEditCell(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (cell == GetNoCell() || !IsCellEditable(item, cell))
        return false;
    QoRelDispBasisGuiElement* element = GetElement(item, cell, GetCellKind(item, cell));
    if (element == nullptr)
        return false;
    element->BeginEdit(item, cell, false);
    // BeginEdit reports nothing itself. The edit counts as started only if this element is now
    // registered as the editing one through SetEditingElement.
    return editingElement == element;
}

bool QoRelDispItemViewBase::BeginEditFirstCell(QoRelDispItem item)
{
    // Stepping on from "no cell" yields the first cell. The default NextCell returns no cell,
    // which BeginEditCell refuses.
    return BeginEditCell(item, NextCell(item, GetNoCell()));
}

// Unlike BeginEditCell, this asks neither IsCellEditable nor whether an editor really opened. True
// only means that the cell had an element to ask.
bool QoRelDispItemViewBase::BeginEditCellOfKind(QoRelDispItem item, const QoRelDispCell& cell, int kind)
{
    QoRelDispBasisGuiElement* element = GetElement(item, cell, kind);
    if (element == nullptr)
        return false;
    element->BeginEdit(item, cell, false);
    return true;
}

void QoRelDispItemViewBase::EndCurrentEdit(bool commit)
{
    if (editingElement == nullptr)
        return;
    // Kept in a local because editingElement is a member that code run by EndEdit can change
    // through SetEditingElement.
    QoRelDispBasisGuiElement* element = editingElement;
    element->EndEdit(element->GetEditItem(), element->GetEditCell(), commit);
    // The data source and the view are cleared together, so that neither still reports an edit
    // after the other has dropped it.
    if (dataSource != nullptr)
    {
        dataSource->SetEditing(false);
        dataSource->editingView = nullptr;
    }
    editingElement = nullptr;
    editingFlag = 0;
    editingItem = 0;
}

void QoRelDispItemViewBase::MoveEdit(QoRelDispItem item, const QoRelDispCell& cellArgument, bool forward)
{
    // A copy: the argument may belong to the editor that ending the edit deletes.
    const QoRelDispCell cell = cellArgument;
    // Skips cells whose kind cannot be edited, by default check boxes (kind 10). NextCell and
    // PreviousCell must at some point return an editable kind or no cell, or this loop does not
    // end.
    QoRelDispCell next = cell;
    do
        next = forward ? NextCell(item, next) : PreviousCell(item, next);
    while (next != GetNoCell() && !CanEditCellKind(item, next, GetCellKind(item, next)));
    // The target is looked up before the edit is ended, so moving past the last editable cell
    // leaves the current editor open.
    if (next == GetNoCell())
        return;
    if (QoRelDispBasisGuiElement* element = GetElement(item, cell, GetCellKind(item, cell)))
    {
        if (item == 0 || !CanEndEdit(true, false))
            return;
        // Set only around EndEdit, so that code called from it can tell through IsMovingEdit that
        // this is a move to another cell.
        movingEdit = true;
        element->EndEdit(item, cell, true);
        movingEdit = false;
        // The search can come round to the starting cell when it is the only editable one. Its
        // edit is then ended and not opened again.
        if (next == cell)
            return;
    }
    if (item != 0)
        BeginEditCellOfKind(item, next, GetCellKind(item, next));
}

QoString QoRelDispItemViewBase::GetCellText(QoRelDispItem item, const QoRelDispCell& cell)
{
    const char16_t* text = QoRelDispCellText(GetCellValue(item, cell));
    return text != nullptr ? QoString(text) : QoString();
}

CPen* QoRelDispItemViewBase::GetCellLinePen(QoRelDispItem, const QoRelDispCell&, bool)
{
    return &QoRelDispGdiObjects::Get().blackPen;
}

void QoRelDispItemViewBase::ScrollCellIntoView(QoRelDispItem item, const QoRelDispCell& cell)
{
    if (dataSource != nullptr)
        dataSource->ScrollRectIntoView(GetCellRect(item, cell));
}

COLORREF QoRelDispItemViewBase::GetCellBackColor(QoRelDispItem item, const QoRelDispCell& cell)
{
    bool active = false;
    bool selected = false;
    if (dataSource != nullptr)
    {
        // During an edit or in an embedded child the focus lies in another window, yet the view
        // should keep its active colours, so all three states count.
        active =
            dataSource->WindowHasFocus() || dataSource->IsEditing() || dataSource->IsEmbeddedChildFocused();
        selected = dataSource->IsItemSelected(item);
    }
    if (active)
        return selected ? GetSelectedBackColor(item, cell) : GetBackColor(item, cell);
    return selected ? GetInactiveSelectedBackColor(item, cell) : GetInactiveBackColor(item, cell);
}

void QoRelDispItemViewBase::FillCellBackground(CDC* dc, const COLORREF& color, QoRelDispItem,
                                               const QoRelDispCell&, const RECT& rect)
{
    dc->FillSolidRect(&rect, color);
}

bool QoRelDispItemViewBase::IsItemExpanded(QoRelDispItem item)
{
    return dataSource != nullptr && dataSource->IsItemExpanded(item);
}

void QoRelDispItemViewBase::SetItemExpanded(QoRelDispItem item, bool expanded)
{
    if (dataSource == nullptr)
        return;
    dataSource->SetItemExpanded(item, expanded);
    dataSource->RelayoutAll(nullptr);
}

void QoRelDispItemViewBase::OnExpandedChanged(QoRelDispItem item, bool expanded)
{
    if (dataSource != nullptr)
        dataSource->EnsureItemVisible(item, expanded);
}

// Margin and font are always computed from the unscaled defaults, so repeated zooming does not add
// up. At a factor of 1.5 the margin is int(7.5) = 7 and a font height of -12 becomes -18.
void QoRelDispItemViewBase::ApplyZoom()
{
    const float zoom = dataSource != nullptr ? dataSource->GetZoomFactor() : 1.0f;
    margin = int(zoom * 5.0f);
    LOGFONTW log = *GetDefaultGuiLogFont();
    log.lfHeight = LONG(float(log.lfHeight) * zoom);
    // The old font must be deleted first, as a CFont can hold only one handle. Reusing the same
    // object keeps pointers from GetViewFont valid.
    font.DeleteObject();
    font.CreateFontIndirect(&log);
}

void QoRelDispItemViewBase::GetItemText(QoRelDispItem, QoString& text,
                                        std::vector<std::pair<long long, QoRelDispCell>>& cellStarts)
{
    // Both outputs are emptied, so a view that does not override this has no text to match.
    text.Clear();
    cellStarts.clear();
}

long long QoRelDispItemViewBase::FindInText(const QoRelDispFindData& findData, QoString& text,
                                            long long start, bool backward)
{
    QoString pattern = findData.findText;
    // An empty search text matches nothing, rather than matching at every position.
    if (pattern.IsEmpty())
        return -1;
    if (!findData.matchCase)
    {
        // Both sides are upper-cased to ignore case. This changes the caller's text, and the
        // returned position refers to that changed text.
        text.MakeUpper(false);
        pattern.MakeUpper(false);
    }
    if (findData.wholeWord)
        return text.FindWord(pattern.c_str(), start, backward);
    const char16_t* found = nullptr;
    if (backward)
        found = text.ReverseFind(pattern.c_str(), pattern.GetLength(), start == 0 ? text.GetLength() : start);
    else
        found = text.Find(pattern.c_str(), start);
    // Turns the found pointer into an offset, which is valid only while the text's buffer stays as
    // it was during the search.
    return found != nullptr ? found - text.c_str() : -1;
}

// Searches the item's joined text and, if the item is searchable, moves the focus to the cell
// holding the match. In a selected item the search goes on from the focus cell; otherwise it takes
// in the whole text.
bool QoRelDispItemViewBase::FindInItem(const QoRelDispFindData& findData, QoRelDispItem item, bool restart)
{
    const bool searchable = IsItemSearchable(item);
    QoString text;
    std::vector<std::pair<long long, QoRelDispCell>> cellStarts;
    GetItemText(item, text, cellStarts);
    const bool selected = dataSource != nullptr && dataSource->IsItemSelected(item);
    long long position = -1;
    if (searchable && selected)
    {
        const QoRelDispCell focus = GetFocusCell();
        auto listed = std::find_if(cellStarts.begin(), cellStarts.end(),
                                   [&](const auto& entry) { return entry.second == focus; });
        long long start = 0;
        // Forward, the search starts at the cell after the focus. With cells starting at 0, 5 and
        // 12 and the focus on the second, it starts at 12. From the last cell, or from one not
        // listed, it starts at the text's end.
        if (findData.findForward)
            start = listed != cellStarts.end() && listed + 1 != cellStarts.end() ? (listed + 1)->first
                                                                                 : text.GetLength();
        else
            start = listed != cellStarts.end() ? listed->first : 0;
        // A restart ignores the focus cell. For a plain backward search FindInText reads this 0 as
        // the end of the text.
        if (restart)
            start = 0;
        position = FindInText(findData, text, start, !findData.findForward);
    }
    else
        position = FindInText(findData, text, 0, !findData.findForward && !findData.wholeWord);
    if (position < 0)
        return false;
    if (searchable)
    {
        QoRelDispCell cell = GetNoCell();
        // The last cell starting at or before the match wins, so cellStarts must be in ascending
        // order. With starts 0, 5 and 12, a match at 7 belongs to the cell starting at 5.
        for (const auto& [start, id] : cellStarts)
            if (start <= position)
                cell = id;
        if (cell != GetNoCell())
        {
            SetFocusCell(item, cell);
            ScrollCellIntoView(item, cell);
        }
    }
    return true;
}

CWnd* QoRelDispItemViewBase::GetTextEditWindow()
{
    // Slot 0 holds the text field of kind 1, so edits by other elements give null here.
    if (editingElement == nullptr || editingElement != elements[0].get())
        return nullptr;
    return editingElement->GetEditWindow();
}

void QoRelDispItemViewBase::SetEditBackgroundColor(COLORREF color)
{
    if (editingElement != nullptr && editingElement == elements[1].get())
    {
        SetScintillaEditBackgroundColor(color);
        return;
    }
    if (editingElement == nullptr || editingElement != elements[0].get())
        return;
    // The cast relies on slot 0 being filled by CreateTextField, so an override of that factory
    // must return a QoRelDispBasisGuiElement_TextField or a class derived from it.
    if (auto* editor = static_cast<QoRelDispBasisGuiElement_TextField*>(editingElement)->GetEditor())
        editor->SetFixedBackground(color);
}

// Takes the cell rectangle, moves it by -offset, takes off the margins and then allows for the
// border and insets. A cell from (100, 20) to (200, 50) with offset (0, 10), margins of 5 and a
// border gives (102, 12) to (199, 38) before insets.
RECT QoRelDispItemViewBase::GetEditRect(POINT offset)
{
    if (editingElement == nullptr)
        return RECT{};
    const QoRelDispItem item = editingElement->GetEditItem();
    const QoRelDispCell cell = editingElement->GetEditCell();
    RECT r = GetCellRect(item, cell);
    ::OffsetRect(&r, -offset.x, -offset.y);
    // An empty cell is returned as it is, since taking off margins would turn it inside out.
    if (r.right <= r.left || r.bottom <= r.top)
        return r;
    const RECT margins = GetCellMargins(item, cell);
    r.left += margins.left;
    r.top += margins.top;
    r.right -= margins.right;
    r.bottom -= margins.bottom;
    if ((GetCellEditStyle(item, cell) & WS_BORDER) != 0)
    {
        r.left -= 3;
        r.top -= 3;
        r.right += 4;
        r.bottom += 3;
    }
    // These insets push the edges outwards, so positive values make the editor larger.
    const RECT insets = GetEditInsets(item, cell);
    r.left -= insets.left;
    r.top -= insets.top;
    r.right += insets.right;
    r.bottom += insets.bottom;
    return r;
}
