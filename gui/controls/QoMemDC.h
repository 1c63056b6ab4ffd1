#pragma once

// Off-screen drawing: a bitmap that knows its size and carries its palette, a memory DC that owns
// such a bitmap and copies it in one blit, and the bitmap transfers to screens and printers.

#include "platform/mfc/Dc.h"

class QoBitmap : public CBitmap
{
public:
    QoBitmap() = default;
    ~QoBitmap() override;

    // Deletes the palette and the bitmap; whether a bitmap was deleted.
    BOOL DeleteObjects();
    BOOL AttachHandles(HBITMAP bitmap, HPALETTE palette);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatible(CDC* dc, int width, int height);
    // A bitmap of the screen's depth filled with FillGradient's gradient (direction as there).
    BOOL CreateGradient(int width, int height, COLORREF first, COLORREF second, int direction);
    // A bitmap resource of the program's modules with its palette.
    BOOL LoadResourceBitmap(LPCWSTR name, CDC* dc);
    // A predefined system bitmap (OBM_SIZE ...); 1 when it was loaded, else 0.
    int LoadSystemBitmap(UINT id);

    CPalette m_palette;
    int m_width = 0;
    int m_height = 0;
};

class QoMemDC : public CDC
{
public:
    // Without a bitmap of that size the DC stays without a handle; drawing into it goes nowhere.
    QoMemDC(CDC* reference, int width, int height);
    ~QoMemDC() override;

    // The whole bitmap to (x, y) of the destination.
    BOOL BlitTo(CDC* destination, int x, int y, DWORD rop);
    QoBitmap& GetBitmap() { return m_bitmap; }

private:
    QoBitmap m_bitmap;
    CBitmap* m_previous = nullptr;
};

// A part of the bitmap copied through a temporary DC compatible with the destination.
BOOL DrawBitmap(CBitmap* bitmap, CDC* destination, int x, int y, int xSource, int ySource, int width,
                int height, DWORD rop);
// The whole bitmap stretched into the rectangle (x, y, width, height).
BOOL StretchDrawBitmap(CBitmap* bitmap, CDC* destination, int x, int y, int width, int height, DWORD rop);
BOOL DrawBitmapStretched(CBitmap* bitmap, CDC* dc, int x, int y, int width, int height, DWORD rop);
// Through a device-independent copy of the bitmap's own depth, stretched into the rectangle.
BOOL DrawBitmapDIB(CDC* target, RECT rect, CBitmap* bitmap, DWORD rop);
// Through a device-independent copy, so that printers receive the bitmap.
BOOL DrawBitmapForPrinting(CDC* dc, RECT rect, CBitmap* bitmap, DWORD rop);
// The bitmap's depth rounded up to 1, 4, 8, 16, 24 or 32 bits, read with GetDIBits and drawn with
// StretchDIBits; whether that succeeded.
BOOL PrintBitmapStretched(CDC* destination, RECT rect, CBitmap* bitmap, DWORD rop);
