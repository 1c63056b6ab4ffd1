#pragma once

// GDI objects. A handle points to the layer's object; DeleteObject frees it, stock objects live for
// the process. Fonts map Windows face names to installed faces through fontconfig.

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/region.h>

#include "platform/mfc/GdiTypes.h"

struct HGDIOBJ__
{
    virtual ~HGDIOBJ__() = default;
    bool stock = false;
};
using HGDIOBJ = HGDIOBJ__*;

struct HPEN__ : HGDIOBJ__
{
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};
using HPEN = HPEN__*;

struct HBRUSH__ : HGDIOBJ__
{
    COLORREF color = 0;
    bool hollow = false;
};
using HBRUSH = HBRUSH__*;

struct HFONT__ : HGDIOBJ__
{
    LOGFONTW log{};
    wxFont font;
    // Metrics measured once: what GetTextMetrics reports for this font.
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
};
using HFONT = HFONT__*;

struct HBITMAP__ : HGDIOBJ__
{
    wxBitmap bitmap;
};
using HBITMAP = HBITMAP__*;

struct HRGN__ : HGDIOBJ__
{
    wxRegion region;
};
using HRGN = HRGN__*;

// Palettes are accepted and ignored: every surface here has 24 or 32 bits.
struct HPALETTE__ : HGDIOBJ__
{
};
using HPALETTE = HPALETTE__*;

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW* log);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
// LOGFONTW of a font, BITMAP of a bitmap; the size written, 0 for other objects or a short buffer.
int GetObjectW(HGDIOBJ object, int size, void* out);
int CombineRgn(HRGN out, HRGN a, HRGN b, int mode);
int GetRgnBox(HRGN region, RECT* out);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
int OffsetRgn(HRGN region, int dx, int dy);

// The installed face that draws a Windows face name ("MS Shell Dlg", "Arial", "Tahoma" ...).
wxString QoMapFaceName(const WCHAR* face);
wxString QoWxString(const WCHAR* text, long long length = -1);
std::u16string QoFromWxString(const wxString& text);
wxColour QoWxColour(COLORREF color);
// Off-screen text takes the screen's font options (hinting, anti-aliasing), so that it measures
// and looks as in a window.
void QoUseScreenFontOptions(wxDC& dc);
COLORREF QoColorRef(const wxColour& colour);

class CDC;

class CGdiObject
{
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject() { DeleteObject(); }

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, void* out) const { return ::GetObjectW(m_hObject, size, out); }
    BOOL CreateStockObject(int index);
};

class CPen : public CGdiObject
{
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject
{
public:
    BOOL CreateFontIndirect(const LOGFONTW* log) { return Attach(::CreateFontIndirectW(log)); }
    int GetLogFont(LOGFONTW* out) const { return GetObject(sizeof(LOGFONTW), out); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject
{
public:
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};

class CRgn : public CGdiObject
{
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom)
    {
        return Attach(::CreateRectRgn(left, top, right, bottom));
    }
    BOOL CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
    int CombineRgn(const CRgn* a, const CRgn* b, int mode)
    {
        return ::CombineRgn(*this, *a, b != nullptr ? static_cast<HRGN>(*b) : nullptr, mode);
    }
    int GetRgnBox(RECT* out) const { return ::GetRgnBox(*this, out); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region);
};

class CPalette : public CGdiObject
{
public:
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
};
