/*
 * Wraps a wxTreeCtrl so that it answers to the tree view interface of MFC. The toolkit's tree
 * holds the text, structure, selection and expansion, while m_items holds what the program
 * attaches to an item: data, image numbers and remaining state bits. A handle is the toolkit's own
 * item pointer, and a lookup in m_items decides whether it is accepted. Toolkit events come back
 * through handlers bound in MakeNative, which keep the records in step and send WM_NOTIFY to the
 * parent. Pictures are composed from the program's image list on demand and cached by image and
 * overlay.
 */
#include "platform/mfc/TreeCtrl.h"

#include <vector>

#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, QoNativeControl)

namespace
{
// The handle is the toolkit's item pointer under another type, so this and Handle are exact
// inverses and need no table. Neither checks that the item still exists; callers use Find for
// that.
wxTreeItemId Id(HTREEITEM item)
{
    return wxTreeItemId(static_cast<void*>(item));
}

HTREEITEM Handle(const wxTreeItemId& id)
{
    return id.IsOk() ? static_cast<HTREEITEM>(id.GetID()) : nullptr;
}

// Folds ASCII letters alone: u'b' (0x62) becomes u'B' (0x42), while an accented letter stays as it
// is and compares by its code unit.
char16_t Fold(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// A strict order, so texts that differ just in ASCII case are not less than one another either
// way. When one text is the beginning of the other, the shorter comes first: "Tool" before
// "toolbar".
bool LessNoCase(const std::u16string& a, const std::u16string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return Fold(a[i]) < Fold(b[i]);
    return a.size() < b.size();
}

std::u16string Text(const wxString& text)
{
    return QoFromWxString(text);
}
} // namespace

CTreeCtrl::CTreeCtrl() = default;

// The selection and expanding handlers test m_deleting before they notify, so once it is set here
// they no longer send messages to the parent.
CTreeCtrl::~CTreeCtrl()
{
    m_deleting = true;
}

// Null while there is no native tree, which is why the methods that use it test the result before
// touching the toolkit.
wxTreeCtrl* CTreeCtrl::Tree() const
{
    return dynamic_cast<wxTreeCtrl*>(m_native);
}

// Records are made in InsertItem alone, so TVI_ROOT, the other special handles and the hidden root
// are not found here. The pointer is into the map and dies with the item's record.
CTreeCtrl::Item* CTreeCtrl::Find(HTREEITEM item)
{
    auto found = m_items.find(item);
    return found == m_items.end() ? nullptr : &found->second;
}

const CTreeCtrl::Item* CTreeCtrl::Find(HTREEITEM item) const
{
    auto found = m_items.find(item);
    return found == m_items.end() ? nullptr : &found->second;
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, style, rect, parent, id);
}

BOOL CTreeCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return QoNativeControl::CreateEx(exStyle, u"SysTreeView32", u"", style, rect, parent, id);
}

// Translates the window styles into toolkit ones and binds the events. The hidden root is added at
// once because top-level items are inserted as its children.
wxWindow* CTreeCtrl::MakeNative(wxWindow* host)
{
    const DWORD style = GetStyle();
    // With the root hidden its children look like top-level items, so several of them can stand
    // side by side.
    long wxStyle = wxTR_HIDE_ROOT | wxTR_SINGLE;
    wxStyle |= (style & TVS_HASBUTTONS) != 0 ? wxTR_HAS_BUTTONS : wxTR_NO_BUTTONS;
    if ((style & TVS_HASLINES) == 0)
        wxStyle |= wxTR_NO_LINES;
    if ((style & TVS_LINESATROOT) != 0)
        wxStyle |= wxTR_LINES_AT_ROOT;
    if ((style & TVS_EDITLABELS) != 0)
        wxStyle |= wxTR_EDIT_LABELS;
    if ((style & TVS_FULLROWSELECT) != 0)
        wxStyle |= wxTR_FULL_ROW_HIGHLIGHT;
    if ((GetExStyle() & WS_EX_CLIENTEDGE) != 0)
        wxStyle |= wxBORDER_SUNKEN;
    auto* tree = new wxTreeCtrl(host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxStyle);
    tree->AddRoot(wxString());
    // The handlers hold a weak token rather than this: an event that arrives after the control is
    // gone finds the token expired or its pointer null, and does nothing to the control.
    std::weak_ptr<QoNativeControl*> token = Token();
    auto alive = [token]() -> CTreeCtrl*
    {
        auto self = token.lock();
        return self && *self ? static_cast<CTreeCtrl*>(*self) : nullptr;
    };
    // Keeps m_items in step with deletions in the toolkit's tree, including items that go because
    // their parent does. Without it Find would accept handles of dead items.
    tree->Bind(wxEVT_TREE_DELETE_ITEM,
               [alive](wxTreeEvent& event)
               {
                   if (CTreeCtrl* self = alive())
                       self->m_items.erase(Handle(event.GetItem()));
               });
    tree->Bind(wxEVT_TREE_SEL_CHANGED,
               [alive](wxTreeEvent& event)
               {
                   event.Skip();
                   if (CTreeCtrl* self = alive(); self != nullptr && !self->m_deleting)
                       self->NotifySelection(event);
               });
    tree->Bind(wxEVT_TREE_ITEM_EXPANDING,
               [alive](wxTreeEvent& event)
               {
                   if (CTreeCtrl* self = alive(); self != nullptr && !self->m_deleting)
                       self->NotifyExpanding(event);
               });
    for (const auto& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
        tree->Bind(type,
                   [alive](wxMouseEvent& event)
                   {
                       if (CTreeCtrl* self = alive())
                           self->ForwardMouse(event);
                       else
                           event.Skip();
                   });
    return tree;
}

// Gives the program the mouse message first and lets the toolkit act on the press just when the
// message was not known or came through to DefWindowProc. A program that handles a press without
// calling the default therefore stops the toolkit from selecting or expanding.
void CTreeCtrl::ForwardMouse(wxEvent& event)
{
    // The program's handler may destroy this control, so the token is locked before the dispatch
    // and no member is touched afterwards unless it still points to a control.
    std::shared_ptr<QoNativeControl*> alive = Token().lock();
    // Both flags are saved and put back because a handler can cause another mouse event to be
    // forwarded before this one returns; the inner call must not change the outer one's answer.
    const bool savedForwarding = m_forwarding;
    const bool savedDefault = m_defaultReached;
    m_forwarding = true;
    m_defaultReached = false;
    ++m_nativeBusy;
    const bool known = QoDispatchControlEvent(this, event);
    if (!alive || *alive == nullptr)
        return;
    --m_nativeBusy;
    // Read before the outer value is restored, since the restored flag says nothing about this
    // event.
    const bool defaultReached = m_defaultReached;
    m_forwarding = savedForwarding;
    m_defaultReached = savedDefault;
    if (!known || defaultReached)
    {
        // The toolkit handles the press right after this handler: what it selects then, the mouse
        // selected.
        event.Skip();
        // NotifySelection reads this flag to report TVC_BYMOUSE. The toolkit acts on the press
        // after this function has returned, so the flag is cleared by a deferred call and not
        // here.
        m_inMouseEvent = true;
        if (m_native != nullptr)
            m_native->CallAfter(
                [token = Token()]
                {
                    if (auto self = token.lock(); self && *self)
                        static_cast<CTreeCtrl*>(*self)->m_inMouseEvent = false;
                });
    }
}

// Tells ForwardMouse, through m_defaultReached, that the program let a button message pass. A
// button message that arrives outside forwarding leaves the flag alone, so it cannot make the
// toolkit act.
LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // Forwarded presses go on to the toolkit's own handling; sent ones do nothing here.
        if (m_forwarding)
            m_defaultReached = true;
        return 0;
    default:
        return QoNativeControl::DefWindowProc(message, wParam, lParam);
    }
}

// Clears the whole structure first, so a null item yields a zero mask and a null handle. Text and
// images are not filled in; a receiver that wants them has to ask for them by the handle.
void CTreeCtrl::FillNotifyItem(HTREEITEM item, TVITEMW& out) const
{
    out = TVITEMW{};
    if (item == nullptr)
        return;
    out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    out.hItem = item;
    out.stateMask = 0xFFFF;
    out.state = GetItemState(item, 0xFFFF);
    out.lParam = LPARAM(GetItemData(item));
}

// Builds TVN_SELCHANGED with the old and the new item. The program's choice outranks the mouse, so
// a SelectItem made while a press is being handled is reported as TVC_UNKNOWN.
void CTreeCtrl::NotifySelection(wxTreeEvent& event)
{
    NMTREEVIEWW info{};
    info.hdr = NMHDR{GetSafeHwnd(), UINT_PTR(GetDlgCtrlID()), TVN_SELCHANGED};
    // Selected by the program, else by a press the toolkit is handling, else by a key.
    info.action = m_selectingByCode ? TVC_UNKNOWN : m_inMouseEvent ? TVC_BYMOUSE : TVC_BYKEYBOARD;
    // The old item may have been deleted already, or be the hidden root; without a record it is
    // reported as an empty item instead of a handle the parent could not use.
    const HTREEITEM old = Handle(event.GetOldItem());
    FillNotifyItem(Find(old) != nullptr ? old : nullptr, info.itemOld);
    FillNotifyItem(Handle(event.GetItem()), info.itemNew);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
}

// Asks the parent before an item opens; a nonzero answer vetoes the event and the item stays
// closed. Since the question comes first, the parent can insert the children while answering.
void CTreeCtrl::NotifyExpanding(wxTreeEvent& event)
{
    NMTREEVIEWW info{};
    info.hdr = NMHDR{GetSafeHwnd(), UINT_PTR(GetDlgCtrlID()), TVN_ITEMEXPANDING};
    info.action = TVE_EXPAND;
    FillNotifyItem(Handle(event.GetItem()), info.itemNew);
    LRESULT refused = 0;
    ++m_nativeBusy;
    std::shared_ptr<QoNativeControl*> alive = Token().lock();
    if (CWnd* parent = GetParent())
        refused = parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
    // The parent may have destroyed the control while answering, and then neither the counter nor
    // the event is touched.
    if (!alive || *alive == nullptr)
        return;
    --m_nativeBusy;
    if (refused != 0)
        event.Veto();
}

// Creates the toolkit item with its text, adds its record, and leaves the remaining fields to
// SetItem. Returns null for an unknown parent, but an unusable insert-after handle merely puts the
// item last.
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCTW* insert)
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr || insert == nullptr)
        return nullptr;
    const TVITEMW& item = insert->item;
    // A null parent and TVI_ROOT both mean the top level, which is the toolkit's hidden root.
    HTREEITEM parentHandle = insert->hParent;
    wxTreeItemId parent;
    if (parentHandle == nullptr || parentHandle == TVI_ROOT)
        parent = tree->GetRootItem();
    else if (Find(parentHandle) != nullptr)
        parent = Id(parentHandle);
    else
        return nullptr;
    const wxString text =
        (item.mask & TVIF_TEXT) != 0 && item.pszText != nullptr ? QoWxString(item.pszText) : wxString();
    wxTreeItemId made;
    // The special values are tested before Find because they are not real items. A real handle
    // counts only when it is a child of the same parent; otherwise the item is appended.
    HTREEITEM after = insert->hInsertAfter;
    if (after == TVI_FIRST)
        made = tree->PrependItem(parent, text);
    else if (after == nullptr || after == TVI_LAST)
        made = tree->AppendItem(parent, text);
    else if (after == TVI_SORT)
    {
        const std::u16string own = item.pszText != nullptr ? item.pszText : u"";
        // Stops at the first child that sorts after the new text, so equal texts keep their order
        // of insertion. For "banana" among "Apple" and "Cherry", the first comparison fails, the
        // second succeeds, and position is 1. With no such child, position ends as the child
        // count.
        size_t position = 0;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
             child = tree->GetNextChild(parent, cookie), ++position)
            if (LessNoCase(own, Text(tree->GetItemText(child))))
                break;
        made = tree->InsertItem(parent, position, text);
    }
    else if (Find(after) != nullptr && tree->GetItemParent(Id(after)) == parent)
        made = tree->InsertItem(parent, Id(after), text);
    else
        made = tree->AppendItem(parent, text);
    if (!made.IsOk())
        return nullptr;
    const HTREEITEM handle = Handle(made);
    // The record has to exist before SetItem, which refuses handles without one. Its image numbers
    // start at 0, so an item inserted without an image still shows image 0 when there is an image
    // list.
    m_items[handle] = Item{};
    TVITEMW rest = item;
    rest.hItem = handle;
    // The text was given to the toolkit when the item was made, so it is masked out here and not
    // set twice.
    rest.mask &= ~TVIF_TEXT;
    SetItem(&rest);
    return handle;
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCWSTR text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after)
{
    // The values are positional and follow the member order of TVITEMW; the null is hItem, which
    // gets its value in the other overload once the item exists.
    TVINSERTSTRUCTW insert{
        parent, after,
        TVITEMW{mask, nullptr, state, stateMask, const_cast<LPWSTR>(text), 0, image, selectedImage, 0, data}};
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0,
                      parent, after);
}

// A null handle empties the tree just as TVI_ROOT does, so a caller must not pass on an unchecked
// null from a failed lookup. For a real item the record is erased by the delete event handler, not
// here.
BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr)
        return FALSE;
    if (item == TVI_ROOT || item == nullptr)
        return DeleteAllItems();
    if (Find(item) == nullptr)
        return FALSE;
    tree->Delete(Id(item));
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr)
        return FALSE;
    // Deletes the children of the hidden root but not the root itself, because later insertions
    // need it as a parent.
    tree->DeleteChildren(tree->GetRootItem());
    m_items.clear();
    return TRUE;
}

// The first switch takes the codes that work without an item, the second those that need a known
// one. The hidden root is kept out of the results: a top-level item has a null parent, and a
// selected root counts as no selection.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr)
        return nullptr;
    const wxTreeItemId root = tree->GetRootItem();
    wxTreeItemIdValue cookie;
    switch (code)
    {
    case TVGN_ROOT:
        return Handle(tree->GetFirstChild(root, cookie));
    case TVGN_CARET:
    {
        const wxTreeItemId selected = tree->GetSelection();
        return selected.IsOk() && selected != root ? Handle(selected) : nullptr;
    }
    case TVGN_CHILD:
        if (item == nullptr || item == TVI_ROOT)
            return Handle(tree->GetFirstChild(root, cookie));
        return Find(item) != nullptr ? Handle(tree->GetFirstChild(Id(item), cookie)) : nullptr;
    default:
        break;
    }
    if (Find(item) == nullptr)
        return nullptr;
    switch (code)
    {
    case TVGN_NEXT:
        return Handle(tree->GetNextSibling(Id(item)));
    case TVGN_PREVIOUS:
        return Handle(tree->GetPrevSibling(Id(item)));
    case TVGN_PARENT:
    {
        const wxTreeItemId parent = tree->GetItemParent(Id(item));
        return parent == root ? nullptr : Handle(parent);
    }
    default:
        return nullptr;
    }
}

// Counts the records, so the hidden root is not included and collapsed items are.
UINT CTreeCtrl::GetCount() const
{
    return UINT(m_items.size());
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr)
        return FALSE;
    if (item == nullptr)
    {
        // NotifySelection reads the flag while the toolkit changes the selection. The earlier
        // value is restored rather than false, because the parent may call SelectItem again from
        // within TVN_SELCHANGED.
        const bool byCode = m_selectingByCode;
        m_selectingByCode = true;
        tree->Unselect();
        m_selectingByCode = byCode;
        return TRUE;
    }
    if (Find(item) == nullptr)
        return FALSE;
    const bool byCode = m_selectingByCode;
    m_selectingByCode = true;
    tree->SelectItem(Id(item));
    m_selectingByCode = byCode;
    return TRUE;
}

// TVE_TOGGLE is resolved against the present state: an open item is collapsed, a closed one
// expanded. TRUE means the request went to the toolkit; the parent may still have refused the
// opening.
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr || Find(item) == nullptr)
        return FALSE;
    const wxTreeItemId id = Id(item);
    const bool expanded = tree->IsExpanded(id);
    if (code == TVE_EXPAND || (code == TVE_TOGGLE && !expanded))
        tree->Expand(id);
    else if (code == TVE_COLLAPSE || code == TVE_TOGGLE)
        tree->Collapse(id);
    else
        return FALSE;
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr || Find(item) == nullptr)
        return FALSE;
    tree->EnsureVisible(Id(item));
    return TRUE;
}

BOOL CTreeCtrl::GetItem(TVITEMW* item) const
{
    wxTreeCtrl* tree = Tree();
    const Item* record = item != nullptr ? Find(item->hItem) : nullptr;
    if (tree == nullptr || record == nullptr)
        return FALSE;
    if ((item->mask & TVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0)
    {
        const std::u16string text = GetItemText(item->hItem);
        // Leaves room for the terminator: with cchTextMax 4, "abcdef" gives n = 3, so "abc" is
        // copied and the zero goes to index 3.
        const size_t n = std::min(text.size(), size_t(item->cchTextMax - 1));
        std::copy_n(text.data(), n, item->pszText);
        item->pszText[n] = 0;
    }
    if ((item->mask & TVIF_IMAGE) != 0)
        item->iImage = record->image;
    if ((item->mask & TVIF_SELECTEDIMAGE) != 0)
        item->iSelectedImage = record->selectedImage;
    if ((item->mask & TVIF_PARAM) != 0)
        item->lParam = record->data;
    // Taken from the toolkit, so real children count as well as an indicator set through
    // TVIF_CHILDREN.
    if ((item->mask & TVIF_CHILDREN) != 0)
        item->cChildren = ItemHasChildren(item->hItem) ? 1 : 0;
    if ((item->mask & TVIF_STATE) != 0)
        item->state = GetItemState(item->hItem, item->stateMask);
    return TRUE;
}

// The common path for changes of text and images, and the last step of an insertion. Fields whose
// mask bit is clear keep their value.
BOOL CTreeCtrl::SetItem(TVITEMW* item)
{
    wxTreeCtrl* tree = Tree();
    Item* record = item != nullptr ? Find(item->hItem) : nullptr;
    if (tree == nullptr || record == nullptr)
        return FALSE;
    const wxTreeItemId id = Id(item->hItem);
    if ((item->mask & TVIF_TEXT) != 0)
        tree->SetItemText(id, item->pszText != nullptr ? QoWxString(item->pszText) : wxString());
    if ((item->mask & TVIF_PARAM) != 0)
        record->data = item->lParam;
    if ((item->mask & TVIF_IMAGE) != 0)
        record->image = item->iImage;
    if ((item->mask & TVIF_SELECTEDIMAGE) != 0)
        record->selectedImage = item->iSelectedImage;
    if ((item->mask & TVIF_CHILDREN) != 0)
    {
        record->children = item->cChildren;
        // Lets an item show an expand button before it has children, so that a parent can fill it
        // when TVN_ITEMEXPANDING arrives.
        tree->SetItemHasChildren(id, item->cChildren != 0);
    }
    if ((item->mask & TVIF_STATE) != 0)
        SetItemState(item->hItem, item->state, item->stateMask);
    // Runs after the image numbers and the state are stored, since the picture depends on both.
    ShowPictures(item->hItem);
    return TRUE;
}

std::u16string CTreeCtrl::GetItemText(HTREEITEM item) const
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr || Find(item) == nullptr)
        return std::u16string();
    return Text(tree->GetItemText(Id(item)));
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCWSTR text)
{
    TVITEMW change{TVIF_TEXT, item, 0, 0, const_cast<LPWSTR>(text), 0, 0, 0, 0, 0};
    return SetItem(&change);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    const Item* record = Find(item);
    return record != nullptr ? DWORD_PTR(record->data) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    Item* record = Find(item);
    if (record == nullptr)
        return FALSE;
    record->data = LPARAM(data);
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    const Item* record = Find(item);
    if (record == nullptr)
        return FALSE;
    image = record->image;
    selectedImage = record->selectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    TVITEMW change{TVIF_IMAGE | TVIF_SELECTEDIMAGE, item, 0, 0, nullptr, 0, image, selectedImage, 0, 0};
    return SetItem(&change);
}

// Selection and expansion are read from the toolkit, because the user can change them without the
// record being touched; the other bits come from the record.
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    wxTreeCtrl* tree = Tree();
    const Item* record = Find(item);
    if (tree == nullptr || record == nullptr)
        return 0;
    UINT state = record->state & ~(TVIS_SELECTED | TVIS_EXPANDED);
    if (tree->IsSelected(Id(item)))
        state |= TVIS_SELECTED;
    if (tree->IsExpanded(Id(item)))
        state |= TVIS_EXPANDED;
    return state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    wxTreeCtrl* tree = Tree();
    Item* record = Find(item);
    if (tree == nullptr || record == nullptr)
        return FALSE;
    // TVIS_SELECTED and TVIS_EXPANDED stay out of the record, as the toolkit owns them. For the
    // rest, a record of 0x0100 with state 0x0210 and mask 0x0F10 becomes 0x0210: the old overlay
    // is cleared before the new bits go in.
    const UINT kept = mask & ~(TVIS_SELECTED | TVIS_EXPANDED);
    record->state = (record->state & ~kept) | (state & kept);
    if ((mask & TVIS_BOLD) != 0)
        tree->SetItemBold(Id(item), (state & TVIS_BOLD) != 0);
    if ((mask & TVIS_SELECTED) != 0 && (state & TVIS_SELECTED) != 0)
        SelectItem(item);
    if ((mask & TVIS_EXPANDED) != 0)
        Expand(item, (state & TVIS_EXPANDED) != 0 ? TVE_EXPAND : TVE_COLLAPSE);
    if ((mask & TVIS_OVERLAYMASK) != 0)
        ShowPictures(item);
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr || Find(item) == nullptr)
        return FALSE;
    return tree->ItemHasChildren(Id(item)) ? TRUE : FALSE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr || rect == nullptr || Find(item) == nullptr)
        return FALSE;
    wxRect bounds;
    // The toolkit gives no rectangle for an item that is not visible, and rect is then left
    // unchanged. The size is turned into edges: x 10 with width 50 gives left 10 and right 60.
    if (!tree->GetBoundingRect(Id(item), bounds, textOnly != FALSE))
        return FALSE;
    *rect = RECT{bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height};
    return TRUE;
}

// Returns the previous list, which stays the caller's. The cached indices refer to the old toolkit
// list, so they are dropped before the items are given new pictures.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int which)
{
    if (which != TVSIL_NORMAL)
        return nullptr;
    CImageList* previous = m_imageList;
    m_imageList = list;
    m_pictureIndex.clear();
    m_pictures = nullptr;
    if (wxTreeCtrl* tree = Tree())
    {
        int cx = 0;
        int cy = 0;
        if (list != nullptr && ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy))
        {
            m_pictures = new wxImageList(cx, cy, false, 0);
            // The tree takes ownership of the toolkit list here; m_pictures is just a way to add
            // to it and must not be deleted.
            tree->AssignImageList(m_pictures);
        }
        else
            tree->SetImageList(nullptr);
        for (auto& entry : m_items)
            ShowPictures(entry.first);
    }
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int which) const
{
    return which == TVSIL_NORMAL ? m_imageList : nullptr;
}

bool CTreeCtrl::QoGetComposedImage(int image, int overlay, wxImage& out) const
{
    return m_imageList != nullptr && QoImageListCompose(m_imageList->GetSafeHandle(), image, overlay, out);
}

// Returns the index in the toolkit's list, composing and adding the picture on first use. A failed
// composition gives -1 and is not cached, so it is tried again the next time.
int CTreeCtrl::Picture(int image, int overlay) const
{
    if (m_pictures == nullptr)
        return -1;
    const auto key = std::make_pair(image, overlay);
    if (auto found = m_pictureIndex.find(key); found != m_pictureIndex.end())
        return found->second;
    wxImage composed;
    if (!QoGetComposedImage(image, overlay, composed))
        return -1;
    const int index = m_pictures->Add(wxBitmap(composed));
    m_pictureIndex[key] = index;
    return index;
}

void CTreeCtrl::ShowPictures(HTREEITEM item)
{
    wxTreeCtrl* tree = Tree();
    const Item* record = Find(item);
    if (tree == nullptr || record == nullptr)
        return;
    // The overlay number sits in bits 8 to 11 of the state, the reverse of INDEXTOOVERLAYMASK:
    // state 0x0200 gives overlay 2.
    const int overlay = int((record->state & TVIS_OVERLAYMASK) >> 8);
    const wxTreeItemId id = Id(item);
    tree->SetItemImage(id, Picture(record->image, overlay), wxTreeItemIcon_Normal);
    tree->SetItemImage(id, Picture(record->selectedImage, overlay), wxTreeItemIcon_Selected);
}

int CTreeCtrl::QoGetShownImage(HTREEITEM item) const
{
    wxTreeCtrl* tree = Tree();
    if (tree == nullptr || Find(item) == nullptr)
        return -1;
    return tree->GetItemImage(Id(item), wxTreeItemIcon_Normal);
}

// The flags get a value before the tree is tested, so a caller can read them even when null is
// returned.
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    wxTreeCtrl* tree = Tree();
    if (flags != nullptr)
        *flags = TVHT_NOWHERE;
    if (tree == nullptr)
        return nullptr;
    int where = 0;
    const wxTreeItemId id = tree->HitTest(wxPoint(point.x, point.y), where);
    if (flags != nullptr)
    {
        UINT result = 0;
        if ((where & wxTREE_HITTEST_ONITEMICON) != 0)
            result |= TVHT_ONITEMICON;
        if ((where & wxTREE_HITTEST_ONITEMLABEL) != 0)
            result |= TVHT_ONITEMLABEL;
        if ((where & wxTREE_HITTEST_ONITEMINDENT) != 0)
            result |= TVHT_ONITEMINDENT;
        if ((where & wxTREE_HITTEST_ONITEMBUTTON) != 0)
            result |= TVHT_ONITEMBUTTON;
        if ((where & wxTREE_HITTEST_ONITEMRIGHT) != 0)
            result |= TVHT_ONITEMRIGHT;
        *flags = result != 0 ? result : TVHT_NOWHERE;
    }
    const HTREEITEM handle = Handle(id);
    // A hit on something without a record, such as the hidden root, is returned as null.
    return Find(handle) != nullptr ? handle : nullptr;
}
