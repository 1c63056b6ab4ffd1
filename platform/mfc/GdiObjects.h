#pragma once

// GDI objects. A handle points to the layer's object; DeleteObject frees it, stock objects live for
// the process. Fonts map Windows face names to installed faces through fontconfig.

#include <vector>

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
    // A pattern brush tiles its picture from the DC's brush origin; a monochrome one draws its black
    // pixels in the text colour and its white ones in the background colour.
    wxImage pattern;
    bool monoPattern = false;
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

class CDC;

struct HBITMAP__ : HGDIOBJ__
{
    wxBitmap bitmap;
    // 1 for a monochrome bitmap (its pixels are black or white), else the colour depth asked for.
    int bitsPerPixel = 24;
    // The memory DC that has it selected: its pixels are read through that DC.
    CDC* selectedIn = nullptr;
};
using HBITMAP = HBITMAP__*;

struct HRGN__ : HGDIOBJ__
{
    wxRegion region;
};
using HRGN = HRGN__*;

struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE
{
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// A palette keeps its entries; selecting and realising it change nothing, as every surface here has
// 24 or 32 bits.
struct HPALETTE__ : HGDIOBJ__
{
    std::vector<PALETTEENTRY> entries;
};
using HPALETTE = HPALETTE__*;

// Null for a null record or one without entries.
HPALETTE CreatePalette(const LOGPALETTE* log);
// Copies entries start .. start + count - 1 (those there are); with out null, the number of entries.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out);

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
// Layer: the pixels of a bitmap, also while it is selected into a memory DC.
wxImage QoBitmapPixels(HBITMAP bitmap);

struct LOGBRUSH
{
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_PATTERN = 3;
constexpr int PS_GEOMETRIC = 0x00010000;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_TYPE_MASK = 0x000F0000;
constexpr int PS_STYLE_MASK = 0x0000000F;
// Pens of the styles the layer draws (solid, dash, dot, alternate, null) in the brush's colour.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
// The brush keeps a copy of the bitmap's pixels.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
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

// The font of a face and style whose character height on the screen is at most a number of pixels:
// the largest point size that fits, the font the toolkit makes for wxFontInfo(wxSize(0, height)).
// Measured heights are kept for the process, so that a face asked for again, at another height too,
// loads few fonts.
struct QoFontStyle
{
    wxString face;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    bool strikethrough = false;
};
wxFont QoFontOfPixelHeight(const QoFontStyle& style, int pixelHeight);
// The font of the style at the size that info holds (points, or wxSize(0, height) for the toolkit's
// own pixel-size search).
wxFont QoFontOfStyle(const QoFontStyle& style, wxFontInfo info);

class CDC;
class CBitmap;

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
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0,
                   const DWORD* styles = nullptr)
    {
        return Attach(::ExtCreatePen(DWORD(style), DWORD(width), brush, DWORD(styleCount), styles));
    }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreatePatternBrush(CBitmap* bitmap);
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
    CPalette() = default;
    BOOL CreatePalette(const LOGPALETTE* log) { return Attach(::CreatePalette(log)); }
    int GetEntryCount() const
    {
        return int(::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), 0, 0, nullptr));
    }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
};
