#pragma once

// The data that drag and drop and the clipboard carry: global memory blocks (heap blocks behind a
// handle), the description of a format and the medium that holds its data, and the drop effects.
// Shared by the GUI layer's drag sessions and the shell stand-in's dropped-file lists.

#include "platform/win32/WinTypes.h"

// Global memory.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// A new block of the size (0 bytes gives a block of none); null when the memory is not there.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's bytes; null for a null or freed handle.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Null when freed, else the handle.
HGLOBAL GlobalFree(HGLOBAL block);

using CLIPFORMAT = WORD;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD DVASPECT_CONTENT = 1;

struct DVTARGETDEVICE;
struct FORMATETC
{
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
using LPFORMATETC = FORMATETC*;

struct STGMEDIUM
{
    DWORD tymed;
    HGLOBAL hGlobal;
    void* pUnkForRelease;
};
using LPSTGMEDIUM = STGMEDIUM*;
// Frees the medium's block and clears it.
void ReleaseStgMedium(LPSTGMEDIUM medium);

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000;
