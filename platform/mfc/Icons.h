#pragma once

// Icons made of a colour bitmap and a mask: drawn by ANDing the mask into the surface and then
// XORing the colour bitmap into it, so that white mask pixels with black colour pixels leave the
// surface as it was.

#include "platform/mfc/Cursors.h"
#include "platform/mfc/Dc.h"

struct ICONINFO
{
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

// Copies the bitmaps; without a colour bitmap the mask holds the AND half above the XOR half.
HICON CreateIconIndirect(const ICONINFO* info);
// New bitmaps of the icon's mask and colour picture, owned by the caller.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
HICON CopyIcon(HICON icon);
// DI_MASK, DI_IMAGE or DI_NORMAL at (x, y), stretched to (width, height) when they are not 0; with a
// brush the icon is drawn over the brush's colour off screen first (flicker-free drawing).
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// Layer: the icon's size, (0, 0) for a cursor.
SIZE QoGetIconSize(HICON icon);

// Layer: a window's small and big icons (WM_SETICON keeps one and answers the one it replaces,
// WM_GETICON answers it; WM_DESTROY forgets both). A top-level window shows its icons in its frame.
LRESULT QoWindowIconMessage(CWnd* window, UINT message, WPARAM which, LPARAM icon);
