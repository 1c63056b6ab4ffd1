#pragma once

// The tree view control over the toolkit's tree (its root hidden, so that a tree may have several
// top-level items). An item is an HTREEITEM with its text, data, normal and selected image, state
// and child indicator. Pictures come from an image list; an item's overlay (TVIS_OVERLAYMASK) is
// drawn over its picture as the list's registered overlay image. The parent hears TVN_ITEMEXPANDING
// (a nonzero answer keeps the item closed) and TVN_SELCHANGED as WM_NOTIFY; presses and double
// clicks reach the window as its mouse messages first, and go on to the toolkit only when they reach
// the default handling.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/mfc/DialogControls.h"
#include "platform/mfc/ImageList.h"

using DWORD_PTR = uintptr_t;

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(-0x10000);
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(-0x0FFFF);
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(-0x0FFFE);
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(-0x0FFFD);

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
constexpr UINT INDEXTOOVERLAYMASK(int i)
{
    return UINT(i) << 8;
}

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_CARET = 0x0009;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | 0x0040;

constexpr int TVSIL_NORMAL = 0;

constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

constexpr UINT TVN_SELCHANGEDW = UINT(-451);
constexpr UINT TVN_ITEMEXPANDINGW = UINT(-454);
constexpr UINT TVN_SELCHANGED = TVN_SELCHANGEDW;
constexpr UINT TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGW;

struct TVITEMW
{
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};

struct TVINSERTSTRUCTW
{
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMW item;
};

struct NMTREEVIEWW
{
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};

// A notification of a child control with the code and id: fn(NMHDR*, LRESULT*), the result set by
// the handler is the answer of WM_NOTIFY.
#define ON_NOTIFY(code, id, fn)                                                                              \
    {QO_WM_NOTIFY_ENTRY, UINT(code), UINT(id), UINT(id),                                                     \
     [](CCmdTarget* t, WPARAM, LPARAM lParam) -> LRESULT                                                     \
     {                                                                                                       \
         LRESULT result = 0;                                                                                 \
         static_cast<ThisClass*>(t)->fn(reinterpret_cast<NMHDR*>(lParam), &result);                          \
         return result;                                                                                      \
     }},

class wxTreeCtrl;
class wxTreeEvent;
class wxImageList;
class wxImage;

class CTreeCtrl : public QoNativeControl
{
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using QoNativeControl::CreateEx;

    HTREEITEM InsertItem(const TVINSERTSTRUCTW* insert);
    HTREEITEM InsertItem(UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                         LPARAM data, HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    // Deletes the item with everything under it.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();

    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    UINT GetCount() const;

    // Selects the item (null: none); TVN_SELCHANGED follows when the selection changes.
    BOOL SelectItem(HTREEITEM item);
    // Opens, closes or toggles the item; opening asks the parent first (TVN_ITEMEXPANDING).
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL EnsureVisible(HTREEITEM item);

    BOOL GetItem(TVITEMW* item) const;
    BOOL SetItem(TVITEMW* item);
    std::u16string GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCWSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    // The child indicator (TVIF_CHILDREN): whether the item shows an expand button.
    BOOL ItemHasChildren(HTREEITEM item) const;
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;

    // The list is not owned; its overlay images are those INDEXTOOVERLAYMASK refers to.
    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(int which) const;

    // The item at the point (client coordinates) and where on it the point lies (TVHT_).
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Layer: the index of the toolkit picture an item shows (normal image with its overlay), -1
    // without one; for tests of what is drawn.
    int QoGetShownImage(HTREEITEM item) const;
    // Layer: the composed picture of the image with the overlay, as the tree draws it.
    bool QoGetComposedImage(int image, int overlay, wxImage& out) const;

protected:
    wxWindow* MakeNative(wxWindow* host) override;

private:
    struct Item
    {
        LPARAM data = 0;
        int image = 0;
        int selectedImage = 0;
        UINT state = 0;
        int children = 0;
    };
    wxTreeCtrl* Tree() const;
    Item* Find(HTREEITEM item);
    const Item* Find(HTREEITEM item) const;
    // The toolkit picture of an image list entry with an overlay, made on first use.
    int Picture(int image, int overlay) const;
    void ShowPictures(HTREEITEM item);
    void ForwardMouse(wxEvent& event);
    void NotifySelection(wxTreeEvent& event);
    void NotifyExpanding(wxTreeEvent& event);
    void FillNotifyItem(HTREEITEM item, TVITEMW& out) const;

    std::map<HTREEITEM, Item> m_items;
    CImageList* m_imageList = nullptr;
    wxImageList* m_pictures = nullptr;
    mutable std::map<std::pair<int, int>, int> m_pictureIndex;
    bool m_forwarding = false;
    bool m_defaultReached = false;
    bool m_deleting = false;
    bool m_selectingByCode = false;
    bool m_inMouseEvent = false;
};
