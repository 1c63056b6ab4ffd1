#pragma once

// CDC over a wxDC. The layer keeps the GDI state itself (selected objects, colours, modes, viewport
// origin, clip region in device pixels) and draws lines and rectangles pixel by pixel as GDI does:
// line end points excluded, right and bottom edges exclusive, nothing anti-aliased.

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <wx/dc.h>
#include <wx/graphics.h>

#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/GdiRaster.h"

struct HDC__;
using HDC = HDC__*;

class CWnd;

class CDC
{
public:
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    static CDC* FromHandle(HDC dc) { return reinterpret_cast<CDC*>(dc); }
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // A memory surface with GDI's initial 1 x 1 bitmap; select a bitmap into it to draw.
    BOOL CreateCompatibleDC(CDC* reference);
    BOOL DeleteDC();
    BOOL m_bPrinting = FALSE;
    BOOL IsPrinting() const { return m_bPrinting; }

    // Shares the drawing surface and state of another DC until Detach, which hands the state back.
    BOOL Attach(HDC dc);
    HDC Detach();

    // Layer: draws through the given wx device context (owned when asked) of the given size.
    void QoAttach(wxDC* dc, bool owned);
    wxDC* QoGetWxDC() const { return m_dc; }

    // Selection.
    HGDIOBJ SelectObject(HGDIOBJ object);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* region) { return SelectClipRgn(region); }
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const { return CPen::FromHandle(m_pen); }
    CBrush* GetCurrentBrush() const { return CBrush::FromHandle(m_brush); }
    CFont* GetCurrentFont() const { return CFont::FromHandle(m_font); }
    CBitmap* GetCurrentBitmap() const { return CBitmap::FromHandle(m_bitmap); }
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    UINT RealizePalette() { return 0; }

    int SaveDC();
    BOOL RestoreDC(int saved);

    // Attributes.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const { return m_textAlign; }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return CPoint(m_viewportOrg); }
    // Mapping modes: MM_TEXT (one logical unit a device pixel), MM_ANISOTROPIC and MM_ISOTROPIC, where
    // device = (logical - window origin) x viewport extent / window extent + viewport origin. Drawing
    // follows the scale: on cairo surfaces (print, paint) fonts and pens grow with it.
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return CPoint(m_windowOrg); }
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    CSize GetWindowExt() const { return CSize(m_windowExt); }
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    CSize GetViewportExt() const { return CSize(m_viewportExt); }
    // The viewport extent times xNum / xDenom and yNum / yDenom (integer division, as SetViewportExt
    // takes it); the old extent. Nothing changes in MM_TEXT or for a zero denominator.
    CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void LPtoDP(SIZE* size) const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;
    void DPtoLP(SIZE* size) const;

    // Clipping (the region is kept in device pixels, the rectangles given are logical).
    int SelectClipRgn(CRgn* region);
    int SelectClipRgn(CRgn* region, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect)
    {
        return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rect)
    {
        return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    int GetClipBox(LPRECT rect) const;
    BOOL RectVisible(LPCRECT rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }

    // Shapes.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return CPoint(m_position); }
    BOOL Polyline(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    void FillRect(LPCRECT rect, CBrush* brush);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    BOOL GradientFill(TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode);

    // Text.
    BOOL TextOut(int x, int y, const WCHAR* text, int count);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const WCHAR* text, UINT count, const int* dx);
    CSize GetTextExtent(const WCHAR* text, int count) const;
    BOOL GetTextMetrics(TEXTMETRICW* out) const;
    // DrawText with the DT_ flags; the height of the text, or the offset from the rectangle's top to
    // the bottom of the text with DT_VCENTER and DT_BOTTOM.
    int DrawText(const WCHAR* text, int count, LPRECT rect, UINT format);

    // Raster operations: on memory surfaces pixel by pixel; on a window's client DC figures drawn with
    // a mix mode other than R2_COPYPEN go to the window's overlay (drawn again, a figure goes); on
    // surfaces that cannot be read back (paint, print) through the nearest blend mode of the surface.
    int SetROP2(int mode);
    int GetROP2() const { return m_rop2; }
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    CPoint GetBrushOrg() const { return CPoint(m_brushOrg); }
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL RoundRect(LPCRECT rect, POINT corner)
    {
        return RoundRect(rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y);
    }
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state);
    BOOL GetCharABCWidths(UINT first, UINT last, LPABC widths) const;
    int GetDeviceCaps(int index) const;
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawState(CPoint position, CSize size, HICON icon, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint position, CSize size, CBitmap* bitmap, UINT flags, HBRUSH brush = nullptr);

    // Printing: the document and its pages (a DC of the layer's print surface answers them).
    int StartDoc(const DOCINFOW* info);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                    int widthSource, int heightSource, DWORD rop);

    // Layer: the pixels StretchBlt reads from this DC as a source for the part (logical units; a
    // negative extent counts back from the point), at the part's size.
    wxImage QoReadSourcePart(int xSource, int ySource, int widthSource, int heightSource);
    // Layer: StretchBlt's raster operation from source pixels already read (QoReadSourcePart), for a
    // caller that keeps them while its source stays the same.
    BOOL QoStretchPixels(int x, int y, int width, int height, const wxImage& read, int widthSource,
                         int heightSource, bool sourceMono, COLORREF sourceBk, DWORD rop);
    // Layer: the size of the drawing surface in device pixels.
    CSize QoGetSurfaceSize() const;
    // Layer: the pixels of the drawing surface inside the rectangle (device pixels), for surfaces that
    // can be read (memory DCs); an invalid image otherwise.
    wxImage QoReadPixels(const RECT& device) const;
    // Layer: writes the image's pixels at (x, y) (device pixels) inside the clip region.
    void QoWritePixels(const wxImage& image, int x, int y);
    // Layer: figures with a mix mode go into this window's overlay (set by CClientDC).
    CWnd* m_qoOverlayWindow = nullptr;

protected:
    // Layer: the surface is a print surface of the given size in device pixels.
    void QoSetPrintSurface(wxDC* dc, CSize size);
    // Layer: page handling of a print surface; the base has none.
    virtual int QoPageCommand(int command);

private:
    struct State
    {
        HPEN pen;
        HBRUSH brush;
        HFONT font;
        COLORREF textColor;
        COLORREF bkColor;
        int bkMode;
        UINT textAlign;
        POINT viewportOrg;
        int mapMode;
        POINT windowOrg;
        SIZE windowExt;
        SIZE viewportExt;
        POINT position;
        std::optional<wxRegion> clip;
        // The toolkit's scale the clip was kept in.
        double scaleX;
        double scaleY;
    };

    // Device-pixel work, all inside the clip region.
    void FillDevice(int left, int top, int right, int bottom, COLORREF color);
    // Rectangles of one colour filled together (on a graphics context as one path).
    void FillDeviceRects(const wxRect* rects, size_t count, COLORREF color);
    // Readies the clip for fills; a rectangle to cut them to when the toolkit's DC is left unclipped.
    std::optional<wxRect> PrepareFillClip();
    // A styled line along an axis filled as one rectangle with its dash pattern repeating; false
    // where that cannot be done (no cairo context, a mix mode, a print surface).
    bool StippleLineDevice(POINT from, int steps, bool xMajor, int direction, int phase);
    void PlotLineDevice(POINT from, POINT to, int& phase);
    void DrawTextLine(const std::u16string& text, int x, int y, int prefixAt);
    // Figures drawn with a mix mode: their pixel runs are gathered while a figure is drawn and
    // applied together when it is done.
    void FillFigure(int left, int top, int right, int bottom, COLORREF color);
    void BeginFigure();
    void EndFigure();
    void FillBrushDevice(int left, int top, int right, int bottom, HBRUSH brush);
    // Raster operation (the ternary code, 0..255) over a rectangle of device pixels.
    BOOL RasterDevice(const wxRect& target, const wxImage* source, bool sourceMono, COLORREF sourceBk,
                      DWORD rop3);
    bool Readable() const { return m_memory && m_bitmap != nullptr; }
    // Edits the pixels of a memory surface inside the rectangle and the clip: fn(x, y, rgb&).
    template <class F> void EditPixels(const wxRect& area, F fn);
    // The clip region changed: the toolkit's DC takes it before the next drawing (EnsureClip), as
    // replacing a DC's clip costs more than most drawing does.
    void ApplyClip();
    void EnsureClip();
    // Takes the graphics context's clip away, down to the clip the toolkit gave it.
    void ResetToolkitClip(wxGraphicsContext* context);
    // Logical units to the units the toolkit's DC is drawn in (and back): the logical point moved by
    // the window and viewport origins; the toolkit's own user scale does the extents.
    void ToSurface(LPPOINT points, int count = 1) const;
    void ToSurface(LPRECT rect) const;
    void FromSurface(LPPOINT points, int count = 1) const;
    void FromSurface(LPRECT rect) const;
    // The mapping changed: the surface offset, the toolkit's scale and the clip follow.
    void UpdateMapping();
    // A region of device pixels in the toolkit's units.
    wxRegion DeviceRegion(const wxRegion& region) const;
    double ScaleX() const { return double(m_viewportExt.cx) / m_windowExt.cx; }
    double ScaleY() const { return double(m_viewportExt.cy) / m_windowExt.cy; }
    bool ClipIsEmpty() const { return m_clip.has_value() && m_clip->IsEmpty(); }
    wxRect SurfaceRect() const;

    wxDC* m_dc = nullptr;
    std::unique_ptr<wxDC> m_ownedDc;
    bool m_memory = false;
    HPEN m_pen;
    HBRUSH m_brush;
    HFONT m_font;
    HBITMAP m_bitmap = nullptr;
    HBITMAP m_initialBitmap = nullptr;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    UINT m_textAlign = 0;
    POINT m_viewportOrg{0, 0};
    int m_mapMode = 1;
    POINT m_windowOrg{0, 0};
    SIZE m_windowExt{1, 1};
    SIZE m_viewportExt{1, 1};
    // What ToSurface adds to a logical point.
    POINT m_surfaceOrg{0, 0};
    // The user scale the toolkit's DC has now (the clip region is kept in its units).
    double m_appliedScaleX = 1.0;
    double m_appliedScaleY = 1.0;
    POINT m_position{0, 0};
    std::optional<wxRegion> m_clip;
    // Fill brushes of the graphics context by colour; a new context (QoAttach) starts without.
    std::map<COLORREF, wxGraphicsBrush> m_fillBrushes;
    unsigned m_clipVersion = 1;
    unsigned m_appliedClipVersion = 0;
    // The toolkit's DC has no clip of its own now.
    bool m_toolkitClipNone = true;
    // The clip the toolkit gave the graphics context (a paint's: the window's update region), in
    // device pixels, taken before the first reset of the context's clip; unbounded when it had none.
    const void* m_toolkitClipOf = nullptr;
    bool m_toolkitClipBounded = false;
    std::vector<wxRect2DDouble> m_toolkitClip;
    std::vector<State> m_saved;
    int m_rop2 = R2_COPYPEN;
    POINT m_brushOrg{0, 0};
    int m_figureDepth = 0;
    struct FigureRun
    {
        wxRect rect;
        COLORREF color;
    };
    std::vector<FigureRun> m_figure;
    CDC* m_attachedTo = nullptr;
    bool m_printSurface = false;
    wxSize m_printSize;
    friend struct QoDcAccess;
};

constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// number x numerator / denominator in 64 bits, rounded half away from zero; -1 when the denominator
// is 0 or the result does not fit 32 bits.
int MulDiv(int number, int numerator, int denominator);

int DrawTextW(HDC dc, const WCHAR* text, int count, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* out);
BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Layout of DrawText, apart from any surface so that it can be checked alone: the lines to draw, each
// with its text (prefix characters removed), its width and the position of the underlined character.
struct QoDrawTextLine
{
    std::u16string text;
    int width = 0;
    int underline = -1;
};
struct QoDrawTextMeasure
{
    virtual ~QoDrawTextMeasure() = default;
    virtual int Width(std::u16string_view text) const = 0;
    virtual int LineHeight() const = 0;
    virtual int AverageCharWidth() const = 0;
};
std::vector<QoDrawTextLine> QoLayoutDrawText(std::u16string_view text, int width, UINT format,
                                             const QoDrawTextMeasure& measure);
