#pragma once

// Device-independent bitmaps: rows of 1, 4, 8, 16, 24 or 32 bits per pixel, bottom-up (positive
// height) or top-down (negative height), each row padded to 32 bits, with a colour table for 8 bits
// and fewer. Read from and written to the layer's bitmaps and DCs.

#include "platform/mfc/Dc.h"

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

// The bytes of one row of a DIB.
constexpr int QoDibStride(int width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

// With bits null, fills the header's size fields (and the colour table for 8 bits and fewer) for the
// bit count asked (0: the bitmap's own); otherwise copies rows start .. start + lines - 1 (counted
// from the bottom row, as GDI counts them) into bits in the header's format. The number of rows
// copied, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// A bitmap of the header's size; with CBM_INIT its pixels come from the bits.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Draws the source rectangle of the DIB (y counted from the bottom row for a bottom-up DIB) stretched
// into the destination rectangle with the raster operation; the number of rows drawn, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

// Layer: the DIB as an image (top row first); invalid for a format the layer does not read.
wxImage QoImageFromDib(const BITMAPINFO* info, const void* bits);
