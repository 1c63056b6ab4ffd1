#pragma once

// Image lists: pictures of one size, each with a mask when the list has ILC_MASK (white where the
// surface shows through), drawn as icons are. A dragged picture follows the pointer in a pop-up of
// its own (ImageList_BeginDrag ... ImageList_EndDrag), shaped by its mask.

#include "platform/mfc/Icons.h"

struct _IMAGELIST;
using HIMAGELIST = _IMAGELIST*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_IMAGE = 0x0020;
constexpr UINT ILD_ROP = 0x0040;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr DWORD ILS_NORMAL = 0x0000;

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

struct IMAGELISTDRAWPARAMS
{
    DWORD cbSize;
    HIMAGELIST himl;
    int i;
    HDC hdcDst;
    int x;
    int y;
    int cx;
    int cy;
    int xBitmap;
    int yBitmap;
    COLORREF rgbBk;
    COLORREF rgbFg;
    UINT fStyle;
    DWORD dwRop;
    DWORD fState;
    DWORD Frame;
    COLORREF crEffect;
};

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// The bitmap is cut into pictures of the list's width, left to right; the index of the first, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The pixels of the mask colour become transparent (and black in the picture).
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// Replaces picture i, or adds one for i = -1; the index, or -1.
int ImageList_ReplaceIcon(HIMAGELIST list, int i, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon)
{
    return ImageList_ReplaceIcon(list, -1, icon);
}
BOOL ImageList_Remove(HIMAGELIST list, int i);
// Registers picture i as overlay image 1 to 15 (INDEXTOOVERLAYMASK of the item states).
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int i, int overlay);
class wxImage;
// Layer: picture i with the overlay's picture drawn over it (overlay 0: none) as an image with an
// alpha channel, transparent where both masks are; false for an index the list does not have.
bool QoImageListCompose(HIMAGELIST list, int i, int overlay, wxImage& out);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// A new icon of picture i (DestroyIcon frees it).
HICON ImageList_GetIcon(HIMAGELIST list, int i, UINT flags);
BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int i, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);
BOOL ImageList_DrawIndirect(IMAGELISTDRAWPARAMS* params);

// The dragged picture: positions are on the screen when no window is given, else in the window's
// client area (as the window's own coordinates include its frame on Windows, the layer has none).
BOOL ImageList_BeginDrag(HIMAGELIST list, int track, int dxHotspot, int dyHotspot);
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragShowNolock(BOOL show);
BOOL ImageList_DragLeave(HWND lock);
void ImageList_EndDrag();
// Layer: the dragged picture's window while a drag shows it, else null.
wxWindow* QoGetDragImageWindow();

class CImageList
{
public:
    HIMAGELIST m_hImageList = nullptr;

    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList() { DeleteImageList(); }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }

    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF mask);
    int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
    int Replace(int i, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, i, icon); }
    BOOL Remove(int i) { return ImageList_Remove(m_hImageList, i); }
    BOOL SetOverlayImage(int i, int overlay) { return ImageList_SetOverlayImage(m_hImageList, i, overlay); }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    HICON ExtractIcon(int i) { return ImageList_GetIcon(m_hImageList, i, ILD_NORMAL); }
    COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    BOOL Draw(CDC* dc, int i, POINT at, UINT style);
    BOOL DrawIndirect(IMAGELISTDRAWPARAMS* params) { return ImageList_DrawIndirect(params); }
    BOOL DrawIndirect(CDC* dc, int i, POINT at, SIZE size, POINT origin, UINT style = ILD_NORMAL,
                      DWORD rop = SRCCOPY, COLORREF bk = CLR_DEFAULT, COLORREF fg = CLR_DEFAULT,
                      DWORD state = ILS_NORMAL, DWORD frame = 0, COLORREF effect = CLR_DEFAULT);
    BOOL BeginDrag(int i, CPoint hotSpot)
    {
        return ImageList_BeginDrag(m_hImageList, i, hotSpot.x, hotSpot.y);
    }
    static BOOL DragEnter(CWnd* lock, CPoint at);
    static BOOL DragMove(CPoint at) { return ImageList_DragMove(at.x, at.y); }
    static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
    static BOOL DragLeave(CWnd* lock);
    static void EndDrag() { ImageList_EndDrag(); }
};
