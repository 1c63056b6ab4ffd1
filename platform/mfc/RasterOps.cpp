// Raster operations, mix modes, pattern brushes, rounded shapes, frame controls, character widths,
// device capabilities and DC attachment. Memory surfaces are changed pixel by pixel, exactly as GDI
// does; a window's client DC keeps mixed figures in the window's overlay (GTK shows nothing drawn
// outside a paint); paint and print surfaces take the nearest blend mode of cairo.

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

#include "platform/mfc/Dc.h"
#include "platform/mfc/RasterOverlay.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndMessages.h"

namespace qo_raster_detail
{
COLORREF Pixel(const wxImage& image, int x, int y)
{
    return RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

void SetPixel(wxImage& image, int x, int y, COLORREF c)
{
    image.SetRGB(x, y, GetRValue(c), GetGValue(c), GetBValue(c));
}

// Callers must be ready for null: it comes back when there is no DC or the DC has no graphics
// context. The cairo_t stays owned by that context, so callers bracket their changes with
// cairo_save and cairo_restore and never destroy it.
cairo_t* CairoOf(wxDC* dc)
{
    wxGraphicsContext* context = dc != nullptr ? dc->GetGraphicsContext() : nullptr;
    return context != nullptr ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
}

void SetSource(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// An image as a cairo surface of its own (the caller destroys it).
cairo_surface_t* SurfaceOf(const wxImage& image)
{
    int w = image.GetWidth();
    int h = image.GetHeight();
    // RGB24 holds each pixel as a 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue
    // in 0 to 7. COLORREF has red lowest, so its value cannot be copied across; pure red becomes
    // 0x00FF0000 here but is 0x000000FF as a COLORREF.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are found by the stride, in bytes, since cairo may pad a row beyond its pixels.
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x)
            row[x] = (uint32_t(image.GetRed(x, y)) << 16) | (uint32_t(image.GetGreen(x, y)) << 8) |
                     image.GetBlue(x, y);
    }
    // Cairo has to be told about pixels written behind its back; without this it may go on using
    // what it had cached for the surface.
    cairo_surface_mark_dirty(surface);
    return surface;
}

void PaintImage(cairo_t* cr, const wxImage& image, int x, int y, cairo_operator_t op)
{
    cairo_surface_t* surface = SurfaceOf(image);
    // The save and restore pair keeps the operator and source from leaking into what the toolkit
    // draws next on the same context.
    cairo_save(cr);
    cairo_set_operator(cr, op);
    cairo_set_source_surface(cr, surface, x, y);
    // The filter belongs to the current source pattern, so it can be set only after the source.
    // Nearest keeps pixels hard-edged if the context is scaled; smoothing would blend neighbouring
    // colours.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, x, y, image.GetWidth(), image.GetHeight());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

// A run of a mixed figure on a surface that cannot be read back: exclusive-or with white or black is
// exact as a difference; the masks as multiply and lighten are exact for black and white.
void PaintRop2Run(cairo_t* cr, const wxRect& r, COLORREF pen, int mode)
{
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    // The starting colour is the mode's result over a black target (0). For modes that ignore the
    // target, such as R2_COPYPEN, that is the exact result; the modes in the switch replace it
    // with a colour suited to their blend operator.
    COLORREF colour = QoApplyRop2(mode, pen, 0);
    switch (mode)
    {
    case R2_NOP:
        return;
    case R2_NOT:
        // Difference gives |source - target| per channel, so a white source turns a channel of 200
        // into 55, which is the inversion wanted.
        op = CAIRO_OPERATOR_DIFFERENCE;
        colour = 0xFFFFFF;
        break;
    case R2_XORPEN:
        op = CAIRO_OPERATOR_DIFFERENCE;
        colour = pen;
        break;
    case R2_NOTXORPEN:
        op = CAIRO_OPERATOR_DIFFERENCE;
        // NOT (pen XOR target) equals (NOT pen) XOR target, so the inverted pen goes through the
        // same operator as R2_XORPEN. A black pen becomes white and inverts the target; a white
        // pen becomes black and leaves it alone. The mask clears the top byte that ~ sets, as a
        // COLORREF colour uses 24 bits.
        colour = ~pen & 0xFFFFFF;
        break;
    case R2_MASKPEN:
        op = CAIRO_OPERATOR_MULTIPLY;
        colour = pen;
        break;
    case R2_MERGEPEN:
        op = CAIRO_OPERATOR_LIGHTEN;
        colour = pen;
        break;
    default:
        break;
    }
    cairo_save(cr);
    cairo_set_operator(cr, op);
    SetSource(cr, colour);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Pixel-centre test of a rounded rectangle whose corners are quarter ellipses of the given size.
// The image surface a memory DC draws into, when its pixels can be changed in place: 24-bit, one
// pixel per unit and covering the rectangle. Null when the bitmap has to go through an image.
cairo_surface_t* PixelTarget(wxDC* dc, const wxRect& area)
{
    // Each test below rules out a surface whose memory does not match the DC's pixels one to one.
    // A null result is not an error: EditPixels then takes its slower way through a wxImage.
    cairo_t* cr = CairoOf(dc);
    if (cr == nullptr)
        return nullptr;
    cairo_surface_t* target = cairo_get_target(cr);
    if (target == nullptr || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_RGB24)
        return nullptr;
    double scaleX = 0;
    double scaleY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    // With a device scale of 2, one unit would cover two pixels each way, so x and y could not
    // index the memory directly.
    if (scaleX != 1.0 || scaleY != 1.0)
        return nullptr;
    const wxRect surface(0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
    if (area.x < 0 || area.y < 0 || !surface.Contains(area))
        return nullptr;
    // Pending drawing must reach the memory before it is read. The counterpart is the mark-dirty
    // call that EditPixels makes after writing.
    cairo_surface_flush(target);
    return cairo_image_surface_get_data(target) != nullptr ? target : nullptr;
}

// Tests the pixel's centre. It is pulled to the nearest point of the inner rectangle that holds
// the corner ellipses' centres, and the distance is measured in radii. In a 4 by 4 box with 4 by 4
// corners, pixel (0,0) has its centre at 0.5 and the ellipse centre at 2: (-0.75)² twice is 1.125,
// so it is outside. Pixel (1,0) gives 0.0625 + 0.5625 = 0.625 and is inside.
bool InsideRounded(int x, int y, int left, int top, int right, int bottom, int cw, int ch)
{
    double px = x + 0.5;
    double py = y + 0.5;
    // Corner sizes are full ellipse diameters, cut to the box so that opposite corners cannot
    // overlap. A size of zero either way means square corners, and the early return also avoids
    // dividing by zero.
    double rx = std::min(cw, right - left) / 2.0;
    double ry = std::min(ch, bottom - top) / 2.0;
    if (rx <= 0 || ry <= 0)
        return true;
    // Between the corner centres cx equals px, so dx is 0 and the straight parts of the sides pass
    // the test.
    double cx = px < left + rx ? left + rx : px > right - rx ? right - rx : px;
    double cy = py < top + ry ? top + ry : py > bottom - ry ? bottom - ry : py;
    double dx = (px - cx) / rx;
    double dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}
} // namespace qo_raster_detail

namespace
{
std::map<const CWnd*, std::vector<QoOverlayFigure>>& Overlays()
{
    // One table for the process, keyed by window address. QoToggleOverlayFigure keeps no entry
    // with an empty list, so a window found here has at least one figure.
    static std::map<const CWnd*, std::vector<QoOverlayFigure>> overlays;
    return overlays;
}
} // namespace

// Equality is what lets a second drawing remove the first in QoToggleOverlayFigure. The runs are
// compared in order, so the same area cut into other rectangles, or listed in another order,
// counts as a different figure.
bool QoOverlayFigure::operator==(const QoOverlayFigure& other) const
{
    if (mode != other.mode || runs.size() != other.runs.size())
        return false;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].rect != other.runs[i].rect || runs[i].color != other.runs[i].color)
            return false;
    return true;
}

// Imitates drawing twice with an inverting mode: the first call adds the figure, an equal second
// call takes it away. A tracking rectangle drawn at A, drawn at A again and then at B leaves only
// B in the list.
void QoToggleOverlayFigure(CWnd* window, QoOverlayFigure figure)
{
    if (window == nullptr || window->QoGetWxWindow() == nullptr || figure.runs.empty())
        return;
    std::vector<QoOverlayFigure>& figures = Overlays()[window];
    // The bounds are taken before the figure may be moved into the list, after which its runs are
    // gone.
    wxRect bounds = figure.runs.front().rect;
    for (const QoOverlayRun& run : figure.runs)
        bounds.Union(run.rect);
    auto found = std::find(figures.begin(), figures.end(), figure);
    if (found != figures.end())
        figures.erase(found);
    else
        figures.push_back(std::move(figure));
    // Erasing the map entry destroys the vector that figures refers to, so the reference must not
    // be used below this point.
    if (figures.empty())
        Overlays().erase(window);
    // The figure shows (or goes) at once: the window repaints its pixels below it now.
    window->QoGetWxWindow()->Refresh(false, &bounds);
    window->QoGetWxWindow()->Update();
}

// Replays the window's figures, oldest first, over what the host has already painted. The order
// counts because each blend works on the result of the one before. The wxPaintDC means this has to
// be called while the host handles its paint event.
void QoPaintWindowOverlay(const CWnd* window, wxWindow* host)
{
    auto found = Overlays().find(window);
    if (found == Overlays().end())
        return;
    wxPaintDC dc(host);
    cairo_t* cr = qo_raster_detail::CairoOf(&dc);
    if (cr == nullptr)
        return;
    for (const QoOverlayFigure& figure : found->second)
        for (const QoOverlayRun& run : figure.runs)
            qo_raster_detail::PaintRop2Run(cr, run.rect, run.color, figure.mode);
}

// Entries are keyed by address, so one left behind by a destroyed window would appear on a later
// window made at the same address. Nothing is repainted here, unlike in QoToggleOverlayFigure.
void QoDropWindowOverlay(const CWnd* window)
{
    Overlays().erase(window);
}

size_t QoWindowOverlayCount(const CWnd* window)
{
    // Looks up with find because operator[] would add an empty entry for a window that has none.
    auto found = Overlays().find(window);
    return found == Overlays().end() ? 0 : found->second.size();
}

// Runs fn(x, y, colour) on the pixels of the area that lie inside both the surface and the clip
// region. The coordinates are surface pixels, and fn changes the colour through its reference. It
// does nothing when the surface is not readable, so callers check Readable() first and otherwise
// choose another way to draw.
template <class F> void CDC::EditPixels(const wxRect& area, F fn)
{
    wxRect r = area.Intersect(SurfaceRect());
    if (!Readable() || r.IsEmpty() || ClipIsEmpty())
        return;
    std::vector<wxRect> parts;
    if (m_clip.has_value())
    {
        // A clip region can be several rectangles. Each is cut to the area, and if nothing remains
        // the bitmap is left untouched.
        for (wxRegionIterator it(*m_clip); it; ++it)
        {
            wxRect part = it.GetRect().Intersect(r);
            if (!part.IsEmpty())
                parts.push_back(part);
        }
        if (parts.empty())
            return;
    }
    else
        parts.push_back(r);
    // The pixels change where the DC draws them: only the rectangle is read and written, and the
    // toolkit's DC keeps its state.
    if (cairo_surface_t* target = qo_raster_detail::PixelTarget(m_dc, r))
    {
        unsigned char* data = cairo_image_surface_get_data(target);
        const size_t stride = size_t(cairo_image_surface_get_stride(target));
        for (const wxRect& part : parts)
        {
            for (int y = part.y; y < part.y + part.height; ++y)
            {
                auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
                for (int x = part.x; x < part.x + part.width; ++x)
                {
                    uint32_t pixel = row[x];
                    COLORREF c = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
                    fn(x, y, c);
                    // A monochrome bitmap is kept in 24-bit pixels, so its two colours are
                    // enforced here: exact white stays white and every other result, even
                    // 0xFEFEFE, becomes black.
                    if (m_bitmap->bitsPerPixel == 1)
                        c = c == 0xFFFFFF ? 0xFFFFFF : 0;
                    // The top byte is not part of the colour and is carried over unchanged.
                    row[x] = (pixel & 0xFF000000u) | (uint32_t(GetRValue(c)) << 16) |
                             (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
                }
            }
            cairo_surface_mark_dirty_rectangle(target, part.x, part.y, part.width, part.height);
        }
        return;
    }
    auto* memory = static_cast<wxMemoryDC*>(m_dc);
    // The slow way: the bitmap is taken out of the DC, converted, edited and replaced by a new
    // one. It has to be selected again before anything else draws on this DC.
    memory->SelectObject(wxNullBitmap);
    wxImage image = m_bitmap->bitmap.ConvertToImage();
    for (const wxRect& part : parts)
        for (int y = part.y; y < part.y + part.height; ++y)
            for (int x = part.x; x < part.x + part.width; ++x)
            {
                COLORREF c = qo_raster_detail::Pixel(image, x, y);
                fn(x, y, c);
                if (m_bitmap->bitsPerPixel == 1)
                    c = c == 0xFFFFFF ? 0xFFFFFF : 0;
                qo_raster_detail::SetPixel(image, x, y, c);
            }
    m_bitmap->bitmap = wxBitmap(image, 24);
    memory->SelectObject(m_bitmap->bitmap);
    // The surface is new to the toolkit's DC: font, clip and brushes are set again.
    m_appliedClipVersion = 0;
    m_toolkitClipNone = true;
    m_fillBrushes.clear();
    memory->SetFont(m_font->font);
    QoUseScreenFontOptions(*memory);
    ApplyClip();
}

// The rectangle is cut to the surface, so the image can be smaller than asked for and its pixel
// (0,0) is the corner of the cut rectangle. Asking for x from -5 to 15 gives 15 columns, the first
// being surface column 0. The clip region does not limit reading. An unreadable surface or an
// empty cut gives an invalid image, to be tested with IsOk.
wxImage CDC::QoReadPixels(const RECT& device) const
{
    wxRect r(device.left, device.top, device.right - device.left, device.bottom - device.top);
    r = r.Intersect(SurfaceRect());
    if (!Readable() || r.IsEmpty())
        return wxImage();
    auto* memory = static_cast<wxMemoryDC*>(m_dc);
    memory->SelectObject(wxNullBitmap);
    wxImage image = m_bitmap->bitmap.ConvertToImage().GetSubImage(r);
    memory->SelectObject(m_bitmap->bitmap);
    // Reading changes no pixels, hence the const method, but taking the bitmap out and back resets
    // the toolkit's DC. The cached state must therefore be dropped and applied again, just as
    // after the slow way in EditPixels.
    auto* self = const_cast<CDC*>(this);
    self->m_appliedClipVersion = 0;
    self->m_toolkitClipNone = true;
    self->m_fillBrushes.clear();
    memory->SetFont(m_font->font);
    QoUseScreenFontOptions(*memory);
    self->ApplyClip();
    return image;
}

// Puts the image's top left pixel at surface position (x, y), within the clip.
void CDC::QoWritePixels(const wxImage& image, int x, int y)
{
    if (m_dc == nullptr || !image.IsOk() || ClipIsEmpty())
        return;
    if (Readable())
    {
        // EditPixels has already cut the rectangle, so px - x stays inside the image even when it
        // hangs over the edge: with x = -3 the first pixel visited is px = 0, which takes image
        // column 3.
        EditPixels(wxRect(x, y, image.GetWidth(), image.GetHeight()),
                   [&](int px, int py, COLORREF& c) { c = qo_raster_detail::Pixel(image, px - x, py - y); });
        return;
    }
    EnsureClip();
    if (cairo_t* cr = qo_raster_detail::CairoOf(m_dc))
    {
        qo_raster_detail::PaintImage(cr, image, x, y, CAIRO_OPERATOR_OVER);
        return;
    }
    m_dc->DrawBitmap(wxBitmap(image, 24), x, y);
}

int CDC::SetROP2(int mode)
{
    // An unknown mode leaves the current one in place. The return value 0 cannot be mistaken for
    // an earlier mode, as a valid one is at least R2_BLACK.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(m_rop2, mode);
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    return CPoint(std::exchange(m_brushOrg, POINT{x, y}));
}

// Opens a figure whose runs are collected until the matching EndFigure. Calls nest, and only the
// outermost EndFigure draws, so a shape built from many spans is mixed and, in an overlay, toggled
// as one unit.
void CDC::BeginFigure()
{
    ++m_figureDepth;
}

// Takes surface coordinates with right and bottom exclusive. Plain copying needs no knowledge of
// the target and is drawn at once; other modes queue the run for EndFigure.
void CDC::FillFigure(int left, int top, int right, int bottom, COLORREF color)
{
    if (m_rop2 == R2_COPYPEN)
    {
        FillDevice(left, top, right, bottom, color);
        return;
    }
    if (right <= left || bottom <= top)
        return;
    m_figure.push_back(FigureRun{wxRect(left, top, right - left, bottom - top), color});
    // A run outside any figure becomes a figure of its own: the depth is raised to 1 so that
    // EndFigure brings it back to 0 and draws.
    if (m_figureDepth == 0)
    {
        ++m_figureDepth;
        EndFigure();
    }
}

// Mixes the collected runs into the surface by one of three ways: pixel by pixel when it can be
// read, through the window's overlay, or with cairo's blend modes. The mix mode is read here and
// not when a run was added, so it must stay the same until this call.
void CDC::EndFigure()
{
    if (m_figureDepth > 0 && --m_figureDepth > 0)
        return;
    // The list is taken over and emptied before the early returns, so runs that cannot be drawn do
    // not turn up in the next figure.
    std::vector<FigureRun> runs = std::move(m_figure);
    m_figure.clear();
    if (runs.empty() || m_dc == nullptr || ClipIsEmpty())
        return;
    int mode = m_rop2;
    if (Readable())
    {
        wxRect bounds = runs.front().rect;
        for (const FigureRun& run : runs)
            bounds.Union(run.rect);
        // One pass over the surface; each run mixes its own pixels.
        EditPixels(bounds,
                   [&](int x, int y, COLORREF& c)
                   {
                       // Runs apply in the order they were added, so a pixel covered by two runs
                       // is mixed twice; under R2_NOT it would end as it began.
                       for (const FigureRun& run : runs)
                           if (run.rect.Contains(x, y))
                               c = QoApplyRop2(mode, run.color, c);
                   });
        return;
    }
    if (m_qoOverlayWindow != nullptr)
    {
        QoOverlayFigure figure;
        figure.mode = mode;
        for (const FigureRun& run : runs)
        {
            // The overlay keeps window pixels: the runs are cut to the clip region now.
            wxRegion part(run.rect);
            // Later repaints replay the figure without this DC, so the DC's clip region has to be
            // worked into the stored rectangles.
            if (m_clip.has_value())
                part.Intersect(*m_clip);
            for (wxRegionIterator it(part); it; ++it)
                figure.runs.push_back(QoOverlayRun{it.GetRect(), run.color});
        }
        QoToggleOverlayFigure(m_qoOverlayWindow, std::move(figure));
        return;
    }
    EnsureClip();
    if (cairo_t* cr = qo_raster_detail::CairoOf(m_dc))
        for (const FigureRun& run : runs)
            qo_raster_detail::PaintRop2Run(cr, run.rect, run.color, mode);
}

// Fills with a plain colour or with the tiled pattern. A pattern is first laid out in an image of
// the full size and then written in one go, so clipping and the kind of surface are left to
// QoWritePixels. Pattern pixels replace the target whatever the mix mode.
void CDC::FillBrushDevice(int left, int top, int right, int bottom, HBRUSH brush)
{
    if (brush == nullptr || brush->hollow || right <= left || bottom <= top)
        return;
    if (!brush->pattern.IsOk())
    {
        FillDevice(left, top, right, bottom, brush->color);
        return;
    }
    const wxImage& pattern = brush->pattern;
    int pw = pattern.GetWidth();
    int ph = pattern.GetHeight();
    wxImage tile(right - left, bottom - top, false);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            // The remainder of a negative number is negative in C++, so the width is added and the
            // remainder taken again. With x = -3, origin 0 and a pattern 8 wide: -3, then 5, then
            // 5. This keeps the tiling unbroken on both sides of the brush origin.
            int px = ((x - m_brushOrg.x) % pw + pw) % pw;
            int py = ((y - m_brushOrg.y) % ph + ph) % ph;
            COLORREF c = qo_raster_detail::Pixel(pattern, px, py);
            if (brush->monoPattern)
                c = c == 0 ? m_textColor : m_bkColor;
            qo_raster_detail::SetPixel(tile, x - left, y - top, c);
        }
    QoWritePixels(tile, left, top);
}

// Combines target, source and brush colour by the raster operation. rop3 is the operation's byte
// alone, as PatBlt extracts it. A source image must cover the normalised area, as it is read from
// that area's top left corner. The brush counts as one colour here; PatBlt sends pattern fills
// elsewhere.
BOOL CDC::RasterDevice(const wxRect& target, const wxImage* source, bool sourceMono, COLORREF sourceBk,
                       DWORD rop3)
{
    wxRect area(target);
    if (area.width < 0)
    {
        // A negative size extends to the left and includes the starting pixel: x = 10 with width
        // -5 becomes x = 6 with width 5, covering 6 to 10. The height works alike.
        area.x += area.width + 1;
        area.width = -area.width;
    }
    if (area.height < 0)
    {
        area.y += area.height + 1;
        area.height = -area.height;
    }
    // An empty or fully clipped area is a success with nothing to draw; only a missing DC fails.
    if (m_dc == nullptr || area.IsEmpty() || ClipIsEmpty())
        return m_dc != nullptr;
    bool targetMono = Readable() && m_bitmap->bitsPerPixel == 1;
    COLORREF pattern = m_brush->hollow ? 0 : m_brush->color;
    auto sourceAt = [&](int x, int y) -> COLORREF
    {
        if (source == nullptr)
            return 0;
        COLORREF s = qo_raster_detail::Pixel(*source, x - area.x, y - area.y);
        // Monochrome to colour: black pixels take the text colour, white ones the background colour;
        // colour to monochrome: the source's background colour becomes white, all else black.
        if (sourceMono && !targetMono)
            return s == 0 ? m_textColor : m_bkColor;
        if (targetMono && !sourceMono)
            return s == sourceBk ? 0xFFFFFF : 0;
        return s;
    };
    // The byte is a truth table whose lowest index bit is the target, so neighbouring bits differ
    // only in the target. If each pair is equal, the target does not matter. 0xCC (SRCCOPY) gives
    // 0 here, while 0x5A (PATINVERT) gives 0x55 and needs the target.
    bool usesTarget = (((rop3 >> 1) ^ rop3) & 0x55) != 0;
    if (Readable())
    {
        EditPixels(area,
                   [&](int x, int y, COLORREF& d) { d = QoApplyRop3(rop3, pattern, sourceAt(x, y), d); });
        return TRUE;
    }
    if (!usesTarget)
    {
        // Since the target has no influence, 0 is passed for it and the finished pixels simply
        // replace what is there.
        wxImage out(area.width, area.height, false);
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                qo_raster_detail::SetPixel(out, x, y,
                                           QoApplyRop3(rop3, pattern, sourceAt(area.x + x, area.y + y), 0));
        QoWritePixels(out, area.x, area.y);
        return TRUE;
    }
    // Inverting a window without a source becomes a toggled overlay figure, so that the same call
    // made again removes it.
    if (m_qoOverlayWindow != nullptr && source == nullptr && (rop3 == 0x55 || rop3 == 0x5A))
    {
        BeginFigure();
        int saved = std::exchange(m_rop2, rop3 == 0x55 ? R2_NOT : R2_XORPEN);
        // wxRect::GetRight is the last column inside, while FillFigure wants the first one
        // outside: x = 10 with width 5 gives 14, so 15 is passed.
        FillFigure(area.x, area.y, area.GetRight() + 1, area.GetBottom() + 1, pattern);
        // The figure must end before the saved mode returns, because EndFigure reads m_rop2 when
        // it draws.
        EndFigure();
        m_rop2 = saved;
        return TRUE;
    }
    cairo_t* cr = qo_raster_detail::CairoOf(m_dc);
    if (cr == nullptr)
        return FALSE;
    EnsureClip();
    // The blend modes of the surface that give the operation exactly for black and white sources
    // (masks); other operations are drawn as over a white surface.
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    wxImage out(area.width, area.height, false);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
        {
            COLORREF s = sourceAt(area.x + x, area.y + y);
            // White stands in for the unreadable target. Where the blend operator chosen below
            // does the combining, the switch replaces this value by the operand alone, or the
            // operation would be applied twice.
            COLORREF v = QoApplyRop3(rop3, pattern, s, 0xFFFFFF);
            switch (rop3)
            {
            case 0x88: // SRCAND
            case 0xEE: // SRCPAINT
            case 0x66: // SRCINVERT
                v = s;
                break;
            case 0xBB: // MERGEPAINT
                // MERGEPAINT is (NOT source) OR target: the source is inverted here and the
                // lighten operator supplies the OR.
                v = ~s & 0xFFFFFF;
                break;
            case 0x55: // DSTINVERT
                v = 0xFFFFFF;
                break;
            case 0x5A: // PATINVERT
                v = pattern;
                break;
            default:
                break;
            }
            qo_raster_detail::SetPixel(out, x, y, v);
        }
    switch (rop3)
    {
    case 0x88:
        op = CAIRO_OPERATOR_MULTIPLY;
        break;
    case 0xEE:
    case 0xBB:
        op = CAIRO_OPERATOR_LIGHTEN;
        break;
    case 0x66:
    case 0x55:
    case 0x5A:
        op = CAIRO_OPERATOR_DIFFERENCE;
        break;
    default:
        break;
    }
    qo_raster_detail::PaintImage(cr, out, area.x, area.y, op);
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (m_dc == nullptr)
        return FALSE;
    POINT d{x, y};
    ToSurface(&d);
    // Bits 16 to 23 of the code carry the operation's truth table; PATCOPY, 0x00F00021, gives
    // 0xF0.
    unsigned rop3 = (rop >> 16) & 0xFF;
    // RasterDevice knows only the brush's single colour, so copying a pattern brush has to go
    // through the tiling fill.
    if (rop3 == 0xF0 && m_brush->pattern.IsOk())
    {
        CRect r(d.x, d.y, d.x + width, d.y + height);
        r.NormalizeRect();
        FillBrushDevice(r.left, r.top, r.right, r.bottom, m_brush);
        return TRUE;
    }
    return RasterDevice(wxRect(d.x, d.y, width, height), nullptr, false, 0, rop3);
}

// Outline pixels of the shape have a neighbour outside it; the rest is the interior.
BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    RECT r{left, top, right, bottom};
    ToSurface(&r);
    CRect n(r);
    n.NormalizeRect();
    if (n.Width() < 1 || n.Height() < 1)
        return TRUE;
    int w = n.Width();
    int h = n.Height();
    std::vector<char> inside(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            inside[size_t(y) * size_t(w) + size_t(x)] = qo_raster_detail::InsideRounded(
                n.left + x, n.top + y, n.left, n.top, n.right, n.bottom, std::abs(width), std::abs(height));
    // Positions beyond the box count as outside, so pixels on its border become edge pixels and
    // the neighbour tests need no range checks of their own.
    auto in = [&](int x, int y)
    { return x >= 0 && y >= 0 && x < w && y < h && inside[size_t(y) * size_t(w) + size_t(x)] != 0; };
    bool pen = m_pen->style != PS_NULL;
    BeginFigure();
    for (int y = 0; y < h; ++y)
    {
        int x = 0;
        while (x < w)
        {
            if (!in(x, y))
            {
                ++x;
                continue;
            }
            // With a null pen no pixel is an edge, and the brush fills the shape right up to its
            // border.
            bool edge = pen && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1));
            int start = x;
            // The run goes on while the pixel is inside and of the same kind. A middle row of a
            // square-cornered box 5 wide gives three runs: column 0, columns 1 to 3 and column 4.
            while (x < w && in(x, y) &&
                   (pen && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))) == edge)
                ++x;
            if (edge)
                FillFigure(n.left + start, n.top + y, n.left + x, n.top + y + 1, m_pen->color);
            else if (!m_brush->hollow)
            {
                if (m_brush->pattern.IsOk())
                    FillBrushDevice(n.left + start, n.top + y, n.left + x, n.top + y + 1, m_brush);
                else
                    FillFigure(n.left + start, n.top + y, n.left + x, n.top + y + 1, m_brush->color);
            }
        }
    }
    EndFigure();
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    // Corners as large as the whole box have radii of half its width and height, so the four
    // quarter ellipses meet and no straight side remains.
    return RoundRect(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top));
}

BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state)
{
    if (rect == nullptr || m_dc == nullptr)
        return FALSE;
    if (type == DFC_SCROLL && (state & DFCS_SCROLLSIZEGRIP) != 0)
        return ::DrawFrameControl(m_hDC, rect, type, state);
    CRect r(*rect);
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return TRUE;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    COLORREF dark = RGB(0x40, 0x40, 0x40);
    COLORREF light = RGB(255, 255, 255);
    bool inactive = (state & DFCS_INACTIVE) != 0;
    bool checked = (state & DFCS_CHECKED) != 0;
    bool pushed = (state & DFCS_PUSHED) != 0;
    // Controls are drawn opaque whatever mix mode the caller has set. The mode is put back at the
    // end, so a return added in between would have to restore it too.
    int savedRop = std::exchange(m_rop2, R2_COPYPEN);
    if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONRADIO)
    {
        // A sunken white disc with a dot when checked.
        int size = std::min(r.Width(), r.Height());
        // The square sits at the left and is centred vertically: in a rectangle 13 wide and 20
        // high the size is 13 and the top moves down by (20 - 13) / 2 = 3.
        CRect box(r.left, r.top + (r.Height() - size) / 2, r.left + size,
                  r.top + (r.Height() - size) / 2 + size);
        CPen outline(PS_SOLID, 1, shadow);
        CBrush fill(inactive || pushed ? face : light);
        CPen* oldPen = SelectObject(&outline);
        CBrush* oldBrush = SelectObject(&fill);
        Ellipse(box.left, box.top, box.right, box.bottom);
        if (checked)
        {
            CPen dotPen(PS_SOLID, 1, inactive ? shadow : RGB(0, 0, 0));
            CBrush dotBrush(inactive ? shadow : RGB(0, 0, 0));
            SelectObject(&dotPen);
            SelectObject(&dotBrush);
            // At size 13 the inset is 4 and leaves a dot 5 pixels across; the minimum of 2 keeps
            // the dot off the outline in small boxes.
            int inset = std::max(2, size * 4 / 13);
            Ellipse(box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
            // The dot's pen and brush go at the end of this block: they must not stay selected.
            SelectObject(&outline);
            SelectObject(&fill);
        }
        // The caller's pen and brush must be selected again before outline and fill go out of
        // scope.
        SelectObject(oldPen);
        SelectObject(oldBrush);
    }
    else if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONPUSH)
    {
        FillSolidRect(&r, face);
        if (pushed || checked)
            Draw3dRect(&r, shadow, light);
        else
        {
            Draw3dRect(&r, light, dark);
            CRect inner(r);
            inner.DeflateRect(1, 1);
            Draw3dRect(&inner, face, shadow);
        }
    }
    else if (type == DFC_BUTTON)
    {
        // A check box: a sunken square, white (face when inactive or pressed), with a tick.
        int size = std::min(r.Width(), r.Height());
        CRect box(r.left, r.top + (r.Height() - size) / 2, r.left + size,
                  r.top + (r.Height() - size) / 2 + size);
        FillSolidRect(&box, inactive || pushed ? face : light);
        Draw3dRect(&box, shadow, light);
        CRect inner(box);
        inner.DeflateRect(1, 1);
        Draw3dRect(&inner, dark, face);
        if (checked)
        {
            COLORREF tick = inactive ? shadow : RGB(0, 0, 0);
            CPen pen(PS_SOLID, 1, tick);
            CPen* old = SelectObject(&pen);
            // Three copies of the line, each one pixel lower, make the tick three pixels thick. At
            // size 13 the first runs through (3,6), (5,8) and (10,3) from the box's corner.
            for (int i = 0; i < 3; ++i)
            {
                POINT points[] = {{box.left + size * 3 / 13, box.top + size * 6 / 13 + i},
                                  {box.left + size * 5 / 13, box.top + size * 8 / 13 + i},
                                  {box.left + size * 10 / 13, box.top + size * 3 / 13 + i}};
                Polyline(points, 3);
            }
            SelectObject(old);
        }
    }
    else if (type == DFC_SCROLL)
    {
        FillSolidRect(&r, face);
        if (pushed)
            Draw3dRect(&r, shadow, shadow);
        else
            Draw3dRect(&r, light, dark);
        // A filled triangle pointing the way of the arrow.
        UINT direction = state & 0x3;
        int size = std::max(1, std::min(r.Width(), r.Height()) / 4);
        CPoint c = r.CenterPoint();
        COLORREF ink = inactive ? shadow : RGB(0, 0, 0);
        // One line of the triangle per step. In a 16 by 16 button the size is 4: the up arrow gets
        // rows 1, 3, 5 and 7 pixels wide from the top, and the down arrow, using half, gets 7, 5,
        // 3 and 1. Left and right do the same with columns.
        for (int i = 0; i < size; ++i)
        {
            int half = size - 1 - i;
            switch (direction)
            {
            case DFCS_SCROLLUP:
                FillSolidRect(c.x - i, c.y - size / 2 + i, 2 * i + 1, 1, ink);
                break;
            case DFCS_SCROLLDOWN:
                FillSolidRect(c.x - half, c.y - size / 2 + i, 2 * half + 1, 1, ink);
                break;
            case DFCS_SCROLLLEFT:
                FillSolidRect(c.x - size / 2 + i, c.y - i, 1, 2 * i + 1, ink);
                break;
            default:
                FillSolidRect(c.x - size / 2 + i, c.y - half, 1, 2 * half + 1, ink);
                break;
            }
        }
    }
    else
        FillSolidRect(&r, face);
    m_rop2 = savedRop;
    return TRUE;
}

// Measures each character alone with Pango, so kerning between characters plays no part. The
// caller supplies last - first + 1 entries. The sum A + B + C equals the rounded advance width,
// except where a blank character's negative advance is raised to 0.
BOOL CDC::GetCharABCWidths(UINT first, UINT last, LPABC widths) const
{
    if (widths == nullptr || last < first || m_font == nullptr)
        return FALSE;
    const wxNativeFontInfo* info = m_font->font.GetNativeFontInfo();
    if (info == nullptr || info->description == nullptr)
        return FALSE;
    // The layout needs a cairo context to measure with; nothing is drawn, so one pixel is enough.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, info->description);
    for (UINT c = first; c <= last; ++c)
    {
        std::u16string one(1, char16_t(c));
        wxString text = QoWxString(one.c_str(), 1);
        wxScopedCharBuffer utf8 = text.utf8_str();
        pango_layout_set_text(layout, utf8.data(), int(utf8.length()));
        PangoRectangle ink;
        PangoRectangle logical;
        pango_layout_get_extents(layout, &ink, &logical);
        int advance = PANGO_PIXELS(logical.width);
        ABC& abc = widths[c - first];
        // A character without ink, such as a space, has its whole advance in B.
        if (ink.width <= 0)
        {
            abc = ABC{0, UINT(std::max(advance, 0)), 0};
            continue;
        }
        // Pango units are rounded outwards so that the ink box holds the whole glyph. Ink from
        // -0.5 to 5.5 pixels gives left -1 and right 6, so A = -1 and B = 7; with an advance of 6,
        // C = 6 + 1 - 7 = 0.
        int inkLeft = int(std::floor(double(ink.x) / PANGO_SCALE));
        int inkRight = int(std::ceil(double(ink.x + ink.width) / PANGO_SCALE));
        abc.abcA = inkLeft;
        abc.abcB = UINT(std::max(1, inkRight - inkLeft));
        abc.abcC = advance - inkLeft - int(abc.abcB);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return TRUE;
}

int CDC::GetDeviceCaps(int index) const
{
    // A print surface reports the size given to QoSetPrintSurface; other DCs report their
    // surface's size.
    CSize size = m_printSurface ? CSize(m_printSize.x, m_printSize.y) : QoGetSurfaceSize();
    switch (index)
    {
    case TECHNOLOGY:
        return m_printSurface ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES:
    case PHYSICALWIDTH:
        return size.cx;
    case VERTRES:
    case PHYSICALHEIGHT:
        return size.cy;
    case HORZSIZE:
        // Millimetres at 96 pixels per inch, written as 25.4 / 96 scaled by ten to stay in
        // integers: 960 pixels give 254 mm. It must agree with the 96 reported for LOGPIXELSX.
        return int(size.cx * 254 / 960);
    case VERTSIZE:
        return int(size.cy * 254 / 960);
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // The Windows convention for devices with more than 8 bits per pixel.
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DI_BITMAP;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

// Makes this object a second view of the DC behind the handle: it shares the toolkit's DC and
// bitmap and copies the drawing state. State changed here reaches the source only through Detach,
// so the two should not be drawn with in turn. It fails on an unknown handle, on itself and on a
// source without a toolkit DC, and then leaves this object as it was.
BOOL CDC::Attach(HDC dc)
{
    CDC* source = CDC::FromHandle(dc);
    if (source == nullptr || source == this || source->m_dc == nullptr)
        return FALSE;
    // Whatever this object held is let go first, before its members are overwritten.
    DeleteDC();
    m_attachedTo = source;
    m_dc = source->m_dc;
    m_memory = source->m_memory;
    m_bitmap = source->m_bitmap;
    m_pen = source->m_pen;
    m_brush = source->m_brush;
    m_font = source->m_font;
    m_textColor = source->m_textColor;
    m_bkColor = source->m_bkColor;
    m_bkMode = source->m_bkMode;
    m_textAlign = source->m_textAlign;
    m_viewportOrg = source->m_viewportOrg;
    m_mapMode = source->m_mapMode;
    m_windowOrg = source->m_windowOrg;
    m_windowExt = source->m_windowExt;
    m_viewportExt = source->m_viewportExt;
    m_surfaceOrg = source->m_surfaceOrg;
    m_appliedScaleX = source->m_appliedScaleX;
    m_appliedScaleY = source->m_appliedScaleY;
    m_position = source->m_position;
    m_clip = source->m_clip;
    m_rop2 = source->m_rop2;
    m_brushOrg = source->m_brushOrg;
    m_bPrinting = source->m_bPrinting;
    m_printSurface = source->m_printSurface;
    m_printSize = source->m_printSize;
    m_qoOverlayWindow = source->m_qoOverlayWindow;
    // A handle is the address of its CDC object, as Detach's return value also shows, so this
    // object gets a handle different from the one passed in.
    m_hDC = reinterpret_cast<HDC>(this);
    m_hAttribDC = m_hDC;
    // This object has applied no clip yet and cannot assume the shared toolkit DC is free of one,
    // so both marks force a fresh start.
    m_appliedClipVersion = 0;
    m_toolkitClipNone = false;
    return TRUE;
}

// Ends what Attach began and returns the source's handle, or null when nothing was attached.
HDC CDC::Detach()
{
    CDC* source = std::exchange(m_attachedTo, nullptr);
    if (source == nullptr)
        return nullptr;
    // The state goes back to the DC the handle names, as both were one DC.
    source->m_pen = m_pen;
    source->m_brush = m_brush;
    source->m_font = m_font;
    source->m_textColor = m_textColor;
    source->m_bkColor = m_bkColor;
    source->m_bkMode = m_bkMode;
    source->m_textAlign = m_textAlign;
    source->m_viewportOrg = m_viewportOrg;
    source->m_mapMode = m_mapMode;
    source->m_windowOrg = m_windowOrg;
    source->m_windowExt = m_windowExt;
    source->m_viewportExt = m_viewportExt;
    source->m_surfaceOrg = m_surfaceOrg;
    source->m_appliedScaleX = m_appliedScaleX;
    source->m_appliedScaleY = m_appliedScaleY;
    source->m_position = m_position;
    source->m_clip = m_clip;
    source->m_rop2 = m_rop2;
    source->m_brushOrg = m_brushOrg;
    // The bitmap goes back too, since EditPixels or a selection may have changed which one is in
    // use.
    source->m_bitmap = m_bitmap;
    // The shared toolkit DC may carry a clip set through this object, so the source forgets what
    // it had applied, drops its cached brushes and applies its clip anew.
    source->m_appliedClipVersion = 0;
    source->m_toolkitClipNone = false;
    source->m_fillBrushes.clear();
    source->ApplyClip();
    // Letting go of the pointer leaves the toolkit's DC with the source; keeping it would leave
    // two objects acting on one DC.
    m_dc = nullptr;
    m_memory = false;
    m_bitmap = nullptr;
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    m_clip.reset();
    m_saved.clear();
    return reinterpret_cast<HDC>(source);
}

// Turns this DC into a printing one: from here on GetDeviceCaps reports a raster printer with the
// given size in pixels. The toolkit DC is attached first and the printing marks are set on top.
void CDC::QoSetPrintSurface(wxDC* dc, CSize size)
{
    QoAttach(dc, true);
    m_printSurface = true;
    m_printSize = wxSize(size.cx, size.cy);
    m_bPrinting = TRUE;
}

// The single point that StartDoc, StartPage, EndPage, EndDoc and AbortDoc go through, with the
// commands 0 to 4 in that order. This implementation has no document to act on and answers each
// with SP_ERROR.
int CDC::QoPageCommand(int command)
{
    (void)command;
    return SP_ERROR;
}

// The document information is not passed on; only the command number reaches QoPageCommand.
int CDC::StartDoc(const DOCINFOW* info)
{
    (void)info;
    return QoPageCommand(0);
}

int CDC::StartPage()
{
    return QoPageCommand(1);
}

int CDC::EndPage()
{
    return QoPageCommand(2);
}

int CDC::EndDoc()
{
    return QoPageCommand(3);
}

int CDC::AbortDoc()
{
    return QoPageCommand(4);
}
