/*
 * Keeps lists of equal-sized pictures as wxImage pairs, a picture and its mask, and draws them
 * through the icon code. What comes in, whether a bitmap strip or an icon, is cut or scaled to the
 * list's size and stored at the same index in both vectors. Drawing goes through
 * ImageList_DrawIndirect, which builds a short-lived icon from one pair and hands it to
 * DrawIconEx. Dragging has one state for the whole program: ImageList_BeginDrag copies a picture
 * into a pop-up window, the enter, move, show and leave calls place or hide it, and
 * ImageList_EndDrag destroys it. CImageList wraps a handle and destroys the list it holds.
 */
#include "platform/mfc/ImageList.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/dcclient.h>
#include <wx/popupwin.h>
#include <wx/region.h>

#include "platform/mfc/IconHandle.h"
#include "platform/mfc/Wnd.h"

// What an HIMAGELIST points to. The two vectors run in parallel, so whatever adds, replaces or
// removes a picture must do the same to its mask.
struct _IMAGELIST
{
    // Size of each picture in pixels; ImageList_Create admits only positive values, and the pixel
    // loops rely on every stored image having this size.
    int cx = 0;
    int cy = 0;
    // ILC_ bits as given at creation. Only ILC_MASK is looked at here: without it the stored masks
    // stay all black, that is opaque.
    UINT flags = 0;
    // Fills the transparent parts when a drawing asks for CLR_DEFAULT; CLR_NONE means that nothing
    // is filled.
    COLORREF bk = CLR_NONE;
    // The pictures, transparent pixels black, and their masks (white where transparent).
    std::vector<wxImage> images;
    std::vector<wxImage> masks;
    // The pictures registered as overlays 1 to 15; -1 where none is.
    int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

namespace qo_imagelist_detail
{
// Refuses a null list too, so callers can test the handle and the index in one call. The -1 of an
// unregistered overlay also fails here.
bool Valid(HIMAGELIST list, int i)
{
    return list != nullptr && i >= 0 && i < int(list->images.size());
}

// The pictures cut from a strip with their masks; an all-opaque mask when none is given.
int AddStrip(HIMAGELIST list, const wxImage& strip, const wxImage* mask)
{
    // A strip narrower than one picture adds nothing. The width test also keeps the division below
    // away from zero.
    if (list == nullptr || !strip.IsOk() || list->cx <= 0 || strip.GetWidth() < list->cx)
        return -1;
    int first = int(list->images.size());
    // Whole pictures only: a strip 50 pixels wide in a list of width 16 gives 3 pictures, and the
    // last 2 columns are dropped.
    int count = strip.GetWidth() / list->cx;
    // A strip taller than the list is cut off at the bottom; a shorter one leaves the lower rows
    // of each picture black and opaque.
    int height = std::min(list->cy, strip.GetHeight());
    for (int n = 0; n < count; ++n)
    {
        wxImage picture(list->cx, list->cy);
        wxImage holes(list->cx, list->cy);
        // Start fully opaque; only white mask pixels punch holes below.
        holes.SetRGB(wxRect(0, 0, list->cx, list->cy), 0, 0, 0);
        picture.Paste(strip.GetSubImage(wxRect(n * list->cx, 0, list->cx, height)), 0, 0);
        // A mask smaller than the strip is allowed: pixels beyond its edge stay opaque. Picture n
        // reads the mask from column n * cx on, the same offset as in the strip.
        if ((list->flags & ILC_MASK) != 0 && mask != nullptr && mask->IsOk())
            for (int y = 0; y < height && y < mask->GetHeight(); ++y)
                for (int x = 0; x < list->cx && n * list->cx + x < mask->GetWidth(); ++x)
                    if (mask->GetRed(n * list->cx + x, y) >= 128)
                    {
                        holes.SetRGB(x, y, 255, 255, 255);
                        // Transparent pixels must be black in the picture, because the icon
                        // drawing XORs the colours in after the mask; any other colour would alter
                        // the surface there.
                        picture.SetRGB(x, y, 0, 0, 0);
                    }
        list->images.push_back(picture);
        list->masks.push_back(holes);
    }
    return first;
}

// Picture i as a transient icon for the icon drawing.
HICON__ IconOf(HIMAGELIST list, int i, const wxRect& part)
{
    // The sub-images are copies, so the icon does not depend on the list afterwards. The caller
    // must have checked i, and part must lie inside the picture.
    HICON__ icon;
    icon.made = true;
    icon.color = list->images[size_t(i)].GetSubImage(part);
    icon.mask = list->masks[size_t(i)].GetSubImage(part);
    return icon;
}

// The running drag, if there is one. A null window means that no drag is running, and the drag
// functions test for just that.
struct DragState
{
    // A one-picture copy, so the source list may change or be destroyed during the drag.
    std::unique_ptr<_IMAGELIST> list;
    // The point of the picture that sits under the pointer, counted from its top left corner.
    wxPoint hotSpot;
    wxPopupWindow* window = nullptr;
    // Pointer position on the screen.
    wxPoint at;
    // Set between DragEnter and DragLeave. The window is visible only while this and shown are
    // both true.
    bool entered = false;
    // The switch of ImageList_DragShowNolock, kept apart from entered so that hiding the picture
    // for a moment does not end the stay in a window.
    bool shown = false;
};

// One state shared by all lists, made on first use; hence only one drag can run at a time.
DragState& Drag()
{
    static DragState state;
    return state;
}

// Brings the window in line with the state; call it after changing at, entered or shown. With the
// pointer at (100, 80) and a hot spot of (8, 8) the window's corner goes to (92, 72).
void PlaceDragWindow()
{
    DragState& drag = Drag();
    if (drag.window == nullptr)
        return;
    drag.window->Move(drag.at - drag.hotSpot);
    drag.window->Show(drag.entered && drag.shown);
}
} // namespace qo_imagelist_detail

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
    (void)grow;
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* list = new _IMAGELIST;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // Only room is reserved; the new list has no pictures yet. A negative count is taken as 0.
    list->images.reserve(size_t(std::max(0, initial)));
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    if (list == nullptr)
        return FALSE;
    delete list;
    return TRUE;
}

// Adds every whole picture of the strip and returns the first new index. Without a mask bitmap the
// pictures are opaque.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    if (image == nullptr)
        return -1;
    wxImage holes = mask != nullptr ? QoBitmapPixels(mask) : wxImage();
    return qo_imagelist_detail::AddStrip(list, QoBitmapPixels(image), mask != nullptr ? &holes : nullptr);
}

// Builds a mask strip from the colour key and then goes the way of ImageList_Add. In a list
// without ILC_MASK the holes are ignored by AddStrip, and the key colour stays visible.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask)
{
    if (image == nullptr)
        return -1;
    wxImage strip = QoBitmapPixels(image);
    if (!strip.IsOk())
        return -1;
    wxImage holes(strip.GetWidth(), strip.GetHeight());
    for (int y = 0; y < strip.GetHeight(); ++y)
        for (int x = 0; x < strip.GetWidth(); ++x)
        {
            // Exact match of all three channels; a pixel one step off the key colour stays opaque.
            bool clear = RGB(strip.GetRed(x, y), strip.GetGreen(x, y), strip.GetBlue(x, y)) == mask;
            BYTE v = clear ? 255 : 0;
            holes.SetRGB(x, y, v, v, v);
        }
    return qo_imagelist_detail::AddStrip(list, strip, &holes);
}

int ImageList_ReplaceIcon(HIMAGELIST list, int i, HICON icon)
{
    // Only -1 means append; any other index must exist already.
    if (list == nullptr || icon == nullptr || !icon->color.IsOk() ||
        (i != -1 && !qo_imagelist_detail::Valid(list, i)))
        return -1;
    // Nearest-neighbour scaling takes over existing pixels unchanged, so no key or edge colours
    // get mixed and a black and white mask stays black and white.
    wxImage picture = icon->color.Scale(list->cx, list->cy, wxIMAGE_QUALITY_NEAREST);
    wxImage holes = icon->mask.Scale(list->cx, list->cy, wxIMAGE_QUALITY_NEAREST);
    // Must come before the blackening below: with an all-black mask that loop leaves the picture
    // untouched.
    if ((list->flags & ILC_MASK) == 0)
        holes.SetRGB(wxRect(0, 0, list->cx, list->cy), 0, 0, 0);
    for (int y = 0; y < list->cy; ++y)
        for (int x = 0; x < list->cx; ++x)
            if (holes.GetRed(x, y) >= 128)
                picture.SetRGB(x, y, 0, 0, 0);
    if (i == -1)
    {
        list->images.push_back(picture);
        list->masks.push_back(holes);
        return int(list->images.size()) - 1;
    }
    list->images[size_t(i)] = picture;
    list->masks[size_t(i)] = holes;
    return i;
}

// Removes one picture, or all of them for i = -1. The pictures behind i move down by one, so an
// index of 5 becomes 4 when picture 2 goes.
BOOL ImageList_Remove(HIMAGELIST list, int i)
{
    if (list == nullptr)
        return FALSE;
    if (i == -1)
    {
        list->images.clear();
        list->masks.clear();
        return TRUE;
    }
    if (!qo_imagelist_detail::Valid(list, i))
        return FALSE;
    list->images.erase(list->images.begin() + i);
    list->masks.erase(list->masks.begin() + i);
    return TRUE;
}

// Stores the index, not a copy: a later ImageList_ReplaceIcon on picture i changes the overlay as
// well. Slot 0 is refused because overlay 0 means none.
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int i, int overlay)
{
    if (!qo_imagelist_detail::Valid(list, i) || overlay < 1 || overlay > 15)
        return FALSE;
    list->overlays[overlay] = i;
    return TRUE;
}

bool QoImageListCompose(HIMAGELIST list, int i, int overlay, wxImage& out)
{
    using qo_imagelist_detail::Valid;
    if (!Valid(list, i))
        return false;
    // An overlay number outside 1 to 15 is no error; it just yields the picture alone.
    const int over = overlay >= 1 && overlay <= 15 ? list->overlays[overlay] : -1;
    out = wxImage(list->cx, list->cy);
    // InitAlpha makes a plain image opaque, so the alpha has to be cleared by hand before
    // painting.
    out.InitAlpha();
    for (int y = 0; y < list->cy; ++y)
        for (int x = 0; x < list->cx; ++x)
            out.SetAlpha(x, y, 0);
    // Copies only opaque pixels and makes them opaque in the result; where the mask is white, what
    // was painted before stays.
    auto paint = [&](int picture)
    {
        const wxImage& image = list->images[size_t(picture)];
        const wxImage& mask = list->masks[size_t(picture)];
        for (int y = 0; y < list->cy; ++y)
            for (int x = 0; x < list->cx; ++x)
                if (mask.GetRed(x, y) < 128)
                {
                    out.SetRGB(x, y, image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
                    out.SetAlpha(x, y, 255);
                }
    };
    // The order matters: the overlay is painted second and wins where both are opaque.
    paint(i);
    if (Valid(list, over))
        paint(over);
    return true;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    return list != nullptr ? int(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    if (list == nullptr || cx == nullptr || cy == nullptr)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

// Returns the colour it replaces, or CLR_NONE for a null list.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    return list != nullptr ? std::exchange(list->bk, color) : CLR_NONE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    return list != nullptr ? list->bk : CLR_NONE;
}

HICON ImageList_GetIcon(HIMAGELIST list, int i, UINT flags)
{
    (void)flags;
    if (!qo_imagelist_detail::Valid(list, i))
        return nullptr;
    // The whole picture, moved to the heap because the icon must outlive this call.
    auto* icon = new HICON__(qo_imagelist_detail::IconOf(list, i, wxRect(0, 0, list->cx, list->cy)));
    return icon;
}

// The common end of all drawing calls. It uses the position, size, origin, style and rgbBk of the
// parameters; rgbFg, dwRop, fState, Frame and crEffect are not read.
BOOL ImageList_DrawIndirect(IMAGELISTDRAWPARAMS* p)
{
    if (p == nullptr || !qo_imagelist_detail::Valid(p->himl, p->i) || p->hdcDst == nullptr)
        return FALSE;
    HIMAGELIST list = p->himl;
    // A size of 0 means the list's own size.
    int cx = p->cx != 0 ? p->cx : list->cx;
    int cy = p->cy != 0 ? p->cy : list->cy;
    // Cuts the request to the picture: in a 16 x 16 list, an xBitmap of 4 with sizes of 0 asks for
    // columns 4 to 19 and gets 4 to 15, a part 12 wide. The size selects a part and never
    // stretches.
    wxRect part = wxRect(p->xBitmap, p->yBitmap, cx, cy).Intersect(wxRect(0, 0, list->cx, list->cy));
    // Nothing of the picture is asked for, which counts as drawn.
    if (part.IsEmpty())
        return TRUE;
    HICON__ icon = qo_imagelist_detail::IconOf(list, p->i, part);
    CDC* dc = CDC::FromHandle(p->hdcDst);
    bool masked = (list->flags & ILC_MASK) != 0;
    UINT how = DI_NORMAL;
    // ILD_MASK goes before ILD_IMAGE when both are set. A list without masks is drawn as a plain
    // image, since it has nothing transparent.
    if ((p->fStyle & ILD_MASK) != 0)
        how = DI_MASK;
    else if ((p->fStyle & ILD_IMAGE) != 0 || !masked)
        how = DI_IMAGE;
    // CLR_DEFAULT defers to the list's colour, which may itself be CLR_NONE; an explicit CLR_NONE
    // turns the filling off for this drawing.
    COLORREF bk = p->rgbBk == CLR_DEFAULT ? list->bk : p->rgbBk;
    // A list's background colour fills the transparent parts unless the drawing is transparent.
    if (how == DI_NORMAL && bk != CLR_NONE && (p->fStyle & ILD_TRANSPARENT) == 0)
        dc->FillSolidRect(p->x, p->y, part.width, part.height, bk);
    // The background has to be filled by now, because the transparent pixels leave the surface as
    // it is. Sizes of 0 keep the part unstretched.
    return DrawIconEx(p->hdcDst, p->x, p->y, &icon, 0, 0, 0, nullptr, how);
}

BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style)
{
    // Size and origin of 0 draw the whole picture, and CLR_DEFAULT takes the list's background
    // colour.
    IMAGELISTDRAWPARAMS p{sizeof(IMAGELISTDRAWPARAMS),
                          list,
                          i,
                          dc,
                          x,
                          y,
                          0,
                          0,
                          0,
                          0,
                          CLR_DEFAULT,
                          CLR_DEFAULT,
                          style,
                          SRCCOPY,
                          ILS_NORMAL,
                          0,
                          CLR_DEFAULT};
    return ImageList_DrawIndirect(&p);
}

BOOL ImageList_DrawEx(HIMAGELIST list, int i, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style)
{
    // Here the caller chooses size and background; the origin stays at the picture's top left
    // corner.
    IMAGELISTDRAWPARAMS p{sizeof(IMAGELISTDRAWPARAMS),
                          list,
                          i,
                          dc,
                          x,
                          y,
                          dx,
                          dy,
                          0,
                          0,
                          bk,
                          fg,
                          style,
                          SRCCOPY,
                          ILS_NORMAL,
                          0,
                          CLR_DEFAULT};
    return ImageList_DrawIndirect(&p);
}

// Prepares the pop-up but leaves it hidden, since entered is still false; ImageList_DragEnter
// makes it appear.
BOOL ImageList_BeginDrag(HIMAGELIST list, int track, int dxHotspot, int dyHotspot)
{
    using namespace qo_imagelist_detail;
    if (!Valid(list, track))
        return FALSE;
    // Ends an earlier drag, whose window would otherwise be lost when the state is overwritten.
    // The index was tested first, so a bad one leaves the running drag alone.
    ImageList_EndDrag();
    DragState& drag = Drag();
    // Copies size and flags with the list, then cuts the vectors down to the one dragged picture.
    // Copy() gives it pixels of its own.
    drag.list = std::make_unique<_IMAGELIST>(*list);
    drag.list->images = {list->images[size_t(track)].Copy()};
    drag.list->masks = {list->masks[size_t(track)].Copy()};
    drag.hotSpot = wxPoint(dxHotspot, dyHotspot);
    drag.shown = true;
    // A pop-up outside the window manager's care, shaped by the mask.
    drag.window = new wxPopupWindow(nullptr, wxBORDER_NONE | wxFRAME_SHAPED);
    drag.window->SetClientSize(list->cx, list->cy);
    wxImage picture = drag.list->images[0];
    const wxImage& holes = drag.list->masks[0];
    // The handler holds the picture by value, so painting does not depend on the drag state.
    drag.window->Bind(wxEVT_PAINT,
                      [window = drag.window, picture](wxPaintEvent&)
                      {
                          wxPaintDC dc(window);
                          dc.DrawBitmap(wxBitmap(picture, 24), 0, 0);
                      });
    // The window's shape is the union of all opaque pixels, one by one; this is done once per
    // drag. Without an opaque pixel no shape is set.
    wxRegion shape;
    for (int y = 0; y < list->cy; ++y)
        for (int x = 0; x < list->cx; ++x)
            if (holes.GetRed(x, y) < 128)
                shape.Union(x, y, 1, 1);
    if (!shape.IsEmpty())
        drag.window->SetShape(shape);
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y)
{
    using namespace qo_imagelist_detail;
    DragState& drag = Drag();
    if (drag.window == nullptr)
        return FALSE;
    // A point in the window's client area is turned into a screen point: (10, 20) becomes (310,
    // 220) when the client area starts at (300, 200). Without a window it is taken as a screen
    // point already.
    POINT at{x, y};
    if (CWnd* window = CWnd::FromHandle(lock))
        window->ClientToScreen(&at);
    drag.at = wxPoint(at.x, at.y);
    drag.entered = true;
    PlaceDragWindow();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    using namespace qo_imagelist_detail;
    DragState& drag = Drag();
    if (drag.window == nullptr)
        return FALSE;
    // Stored without conversion, as a screen position. Before ImageList_DragEnter this moves the
    // window but does not show it.
    drag.at = wxPoint(x, y);
    PlaceDragWindow();
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show)
{
    using namespace qo_imagelist_detail;
    DragState& drag = Drag();
    if (drag.window == nullptr)
        return FALSE;
    drag.shown = show != FALSE;
    PlaceDragWindow();
    return TRUE;
}

// Hides the picture but keeps the drag alive, so another ImageList_DragEnter can bring it back.
// Answers TRUE even when no drag is running.
BOOL ImageList_DragLeave(HWND lock)
{
    (void)lock;
    using namespace qo_imagelist_detail;
    DragState& drag = Drag();
    drag.entered = false;
    PlaceDragWindow();
    return TRUE;
}

// Harmless without a drag. The window must be destroyed before the state is reset, as the reset
// drops the only pointer to it and frees the copied list.
void ImageList_EndDrag()
{
    qo_imagelist_detail::DragState& drag = qo_imagelist_detail::Drag();
    if (drag.window != nullptr)
        drag.window->Destroy();
    drag = qo_imagelist_detail::DragState{};
}

// Also answers the window while it is hidden, from ImageList_BeginDrag until ImageList_EndDrag.
wxWindow* QoGetDragImageWindow()
{
    return qo_imagelist_detail::Drag().window;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // The old list goes first, so a failed creation leaves the object empty and not with its
    // former list.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList()
{
    // The member is cleared before the list is freed, so a second call finds null and answers
    // FALSE.
    return ImageList_Destroy(std::exchange(m_hImageList, nullptr));
}

// Takes over ownership: the destructor will destroy the list. An object that already holds one
// refuses.
BOOL CImageList::Attach(HIMAGELIST list)
{
    if (list == nullptr || m_hImageList != nullptr)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

// Gives ownership back to the caller, who must destroy the list.
HIMAGELIST CImageList::Detach()
{
    return std::exchange(m_hImageList, nullptr);
}

int CImageList::Add(CBitmap* image, CBitmap* mask)
{
    // A null image is passed on as a null handle, which ImageList_Add answers with -1.
    return ImageList_Add(m_hImageList, image != nullptr ? static_cast<HBITMAP>(image->m_hObject) : nullptr,
                         mask != nullptr ? static_cast<HBITMAP>(mask->m_hObject) : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF mask)
{
    return ImageList_AddMasked(m_hImageList,
                               image != nullptr ? static_cast<HBITMAP>(image->m_hObject) : nullptr, mask);
}

BOOL CImageList::Draw(CDC* dc, int i, POINT at, UINT style)
{
    return dc != nullptr && ImageList_Draw(m_hImageList, i, dc->GetSafeHdc(), at.x, at.y, style);
}

BOOL CImageList::DrawIndirect(CDC* dc, int i, POINT at, SIZE size, POINT origin, UINT style, DWORD rop,
                              COLORREF bk, COLORREF fg, DWORD state, DWORD frame, COLORREF effect)
{
    if (dc == nullptr)
        return FALSE;
    IMAGELISTDRAWPARAMS p{sizeof(IMAGELISTDRAWPARAMS),
                          m_hImageList,
                          i,
                          dc->GetSafeHdc(),
                          at.x,
                          at.y,
                          size.cx,
                          size.cy,
                          origin.x,
                          origin.y,
                          bk,
                          fg,
                          style,
                          rop,
                          state,
                          frame,
                          effect};
    return ImageList_DrawIndirect(&p);
}

BOOL CImageList::DragEnter(CWnd* lock, CPoint at)
{
    // Without a window, at is a screen position.
    return ImageList_DragEnter(lock != nullptr ? lock->GetSafeHwnd() : nullptr, at.x, at.y);
}

BOOL CImageList::DragLeave(CWnd* lock)
{
    return ImageList_DragLeave(lock != nullptr ? lock->GetSafeHwnd() : nullptr);
}
