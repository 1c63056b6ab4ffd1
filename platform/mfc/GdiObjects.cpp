/*
 * Implements GDI's object and rectangle calls on wxWidgets: pens, brushes, fonts, bitmaps, regions
 * and palettes are heap objects that a create function returns and DeleteObject frees, unless they
 * are marked as stock. CreateFontIndirectW maps the face name, has QoFontOfPixelHeight turn the
 * height into a point size and then has MeasureFont fill in the metrics. Both steps use
 * process-wide tables behind one lock, which each of them takes for itself. CGdiObject holds a
 * handle and deletes it when another is attached, while the FromHandle wrappers are shared per
 * handle and detach before they are destroyed.
 */
#include "platform/mfc/GdiObjects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>

#include <cairo.h>
#include <gdk/gdk.h>

#include "platform/win32/PathText.h"

// Text drawn off screen gets the screen's font options (hinting, anti-aliasing), so that it is
// measured and drawn as in a window.
void QoUseScreenFontOptions(wxDC& dc)
{
    // Without a graphics context or a default screen there is nothing to copy, and the DC keeps
    // the options it has.
    wxGraphicsContext* context = dc.GetGraphicsContext();
    GdkScreen* screen = gdk_screen_get_default();
    if (context == nullptr || screen == nullptr)
        return;
    const cairo_font_options_t* options = gdk_screen_get_font_options(screen);
    auto* cairo = static_cast<cairo_t*>(context->GetNativeContext());
    // GDK returns null when no font options were set for the screen; cairo's own defaults then
    // stay.
    if (options != nullptr && cairo != nullptr)
        cairo_set_font_options(cairo, options);
}

namespace qo_gdi_detail
{
// Compares two nul-terminated names, ignoring case for the letters A to Z alone; accented letters
// must match exactly.
bool SameFace(const WCHAR* face, const char16_t* name)
{
    for (; *face != 0 && *name != 0; ++face, ++name)
    {
        // Adding 32 lowers an ASCII capital: 'T' (84) becomes 't' (116).
        char16_t a = *face >= u'A' && *face <= u'Z' ? char16_t(*face + 32) : *face;
        char16_t b = *name >= u'A' && *name <= u'Z' ? char16_t(*name + 32) : *name;
        if (a != b)
            return false;
    }
    // The loop also stops where the shorter name ends, so both must end here: "Arial" is not
    // "Arial Black".
    return *face == 0 && *name == 0;
}

// What a font measures on the screen's font options: it depends on the font alone.
struct FontMetrics
{
    int ascent = 0;
    int descent = 0;
    // The part of ascent plus descent that exceeds the em height, never below zero.
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
};

// A face and style as a key of the process's size tables. Lines drawn under or through the text
// change no height, so the underlined and struck-through fonts share the plain font's sizes.
using StyleKey = std::tuple<std::string, bool, bool>;

StyleKey KeyOf(const QoFontStyle& style)
{
    return {std::string(style.face.utf8_str()), style.bold, style.italic};
}

// The fonts' measurements kept for the process: each toolkit font load costs a font match and a
// file read, and the same faces and sizes come back again and again.
struct FontTables
{
    // Guards all three maps. It is not recursive, so code that runs with it held must not call a
    // function that takes it.
    std::mutex lock;
    std::map<StyleKey, std::map<int, int>> charHeights; // point size -> character height
    // A value of -1 records that the search failed, so that it is not repeated for that height.
    std::map<std::pair<StyleKey, int>, int> pointSizes; // pixel height -> point size
    // Keyed by the native font description plus the underlined and struck-through flags, not by
    // StyleKey.
    std::map<std::tuple<std::string, bool, bool>, FontMetrics> metrics;
};

FontTables& Tables()
{
    static FontTables* tables = new FontTables; // kept until exit: fonts are made until the end
    return *tables;
}

// A wxFontInfo built from a number takes it as a point size; one built from a wxSize takes it as
// pixels.
wxFont FontOfPointSize(const QoFontStyle& style, int points)
{
    return QoFontOfStyle(style, wxFontInfo(points));
}

// The character height of a point size as the toolkit's own pixel-size search measures it: the
// screen's character height.
int CharHeight(const QoFontStyle& style, std::map<int, int>& known, int points)
{
    // The map belongs to this very style, and the caller holds the tables' lock while it is read
    // and filled.
    auto found = known.find(points);
    if (found != known.end())
        return found->second;
    wxScreenDC dc;
    dc.SetFont(FontOfPointSize(style, points));
    const int height = dc.GetCharHeight();
    known.emplace(points, height);
    return height;
}

// The largest point size whose character height is at most the pixel height, as the toolkit's
// bisection finds it, but begun where the face's proportions put it: from a height measured before,
// else from a first guess, then one point size at a time to the boundary. Heights grow with point
// sizes. -1 where none fits (or the walk goes on too long): the toolkit's own search decides.
int PointSizeOf(const QoFontStyle& style, int pixelHeight)
{
    // The caller must already hold the tables' lock; taking it here would deadlock.
    FontTables& tables = Tables();
    const StyleKey key = KeyOf(style);
    auto done = tables.pointSizes.find({key, pixelHeight});
    if (done != tables.pointSizes.end())
        return done->second;
    std::map<int, int>& known = tables.charHeights[key];
    // A face's character height is about one and a half times its point size at 96 pixels an inch.
    int points = std::max(1, pixelHeight * 2 / 3);
    if (!known.empty())
    {
        // The measured size whose height is nearest predicts best.
        auto nearest =
            std::min_element(known.begin(), known.end(),
                             [pixelHeight](const auto& a, const auto& b)
                             { return std::abs(a.second - pixelHeight) < std::abs(b.second - pixelHeight); });
        // Scales in proportion: if 10 points measured 16 pixels and 24 are wanted, the walk starts
        // at 10 * 24 / 16 = 15 points. The wide type keeps the product from overflowing, and the
        // check above prevents a division by zero.
        if (nearest->second > 0)
            points = std::max(1, int((long long)nearest->first * pixelHeight / nearest->second));
    }
    else
    {
        // With nothing measured yet, the guess itself is measured and then corrected. For 24
        // pixels the guess is 16 points; if that measures 26, the walk starts at 16 * 24 / 26 =
        // 14.
        const int height = CharHeight(style, known, points);
        if (height > 0)
            points = std::max(1, int((long long)points * pixelHeight / height));
    }
    int result = -1;
    // The bound also ends a walk that would swing back and forth if a face's heights did not grow
    // steadily.
    for (int steps = 0; steps < 16; ++steps)
    {
        if (CharHeight(style, known, points) > pixelHeight)
        {
            // Even one point is too tall, so no size fits and the result stays -1.
            if (points == 1)
                break;
            // After this step the size just rejected is already in the map, so the test of points
            // + 1 below needs no further font load.
            --points;
            continue;
        }
        if (CharHeight(style, known, points + 1) > pixelHeight)
        {
            // This size fits and the next one does not: the boundary is found.
            result = points;
            break;
        }
        ++points;
    }
    tables.pointSizes.emplace(std::make_pair(key, pixelHeight), result);
    return result;
}

// Measures a font once on a scratch memory surface (once a process for each font).
void MeasureFont(HFONT__& font)
{
    // The lock is held through the measuring too, so two threads never measure the same font
    // twice. Callers must not hold it already.
    FontTables& tables = Tables();
    std::lock_guard guard(tables.lock);
    const auto key = std::make_tuple(std::string(font.font.GetNativeFontInfoDesc().utf8_str()),
                                     font.font.GetUnderlined(), font.font.GetStrikethrough());
    auto found = tables.metrics.find(key);
    if (found == tables.metrics.end())
    {
        FontMetrics measured;
        // A memory DC needs a bitmap selected before it can measure; the size of the bitmap does
        // not affect the result.
        wxBitmap scratch(8, 8, 24);
        wxMemoryDC dc(scratch);
        // Comes before the measuring, because hinting can change the widths and heights that cairo
        // reports.
        QoUseScreenFontOptions(dc);
        dc.SetFont(font.font);
        wxFontMetrics metrics = dc.GetFontMetrics();
        measured.ascent = metrics.ascent;
        measured.descent = metrics.descent;
        measured.externalLeading = metrics.externalLeading;
        int em = font.font.GetPixelSize().GetHeight();
        // With an ascent of 15, a descent of 4 and an em of 16 pixels, the internal leading is 3.
        measured.internalLeading = std::max(0, metrics.ascent + metrics.descent - em);
        wxCoord w = 0;
        wxCoord h = 0;
        // The width of "x" stands in where the toolkit reports no average width.
        dc.GetTextExtent("x", &w, &h);
        measured.averageWidth = metrics.averageWidth > 0 ? metrics.averageWidth : w;
        dc.GetTextExtent("W", &w, &h);
        // The width of "W" serves as the maximum, raised to the average so that the two never
        // contradict each other.
        measured.maxWidth = std::max<int>(w, measured.averageWidth);
        found = tables.metrics.emplace(key, measured).first;
    }
    // A font found in the table and one just measured are filled in the same way from here on.
    font.ascent = found->second.ascent;
    font.descent = found->second.descent;
    font.externalLeading = found->second.externalLeading;
    font.internalLeading = found->second.internalLeading;
    font.averageWidth = found->second.averageWidth;
    font.maxWidth = found->second.maxWidth;
}
} // namespace qo_gdi_detail

wxFont QoFontOfPixelHeight(const QoFontStyle& style, int pixelHeight)
{
    if (pixelHeight < 1)
        pixelHeight = 1;
    // Set inside the block below, which limits how long the lock is held: the font itself is made
    // after its release.
    int points;
    {
        std::lock_guard guard(qo_gdi_detail::Tables().lock);
        points = qo_gdi_detail::PointSizeOf(style, pixelHeight);
    }
    if (points > 0)
        return qo_gdi_detail::FontOfPointSize(style, points);
    // The search gave no usable point size, so the toolkit matches the pixel height itself. The
    // zero width leaves the face's natural proportions.
    return QoFontOfStyle(style, wxFontInfo(wxSize(0, pixelHeight)));
}

// The info arrives with the size already chosen, in points or pixels; this adds the face and the
// style flags.
wxFont QoFontOfStyle(const QoFontStyle& style, wxFontInfo info)
{
    info.FaceName(style.face)
        .Bold(style.bold)
        .Italic(style.italic)
        .Underlined(style.underlined)
        .Strikethrough(style.strikethrough);
    return wxFont(info);
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect)
{
    *rect = RECT{0, 0, 0, 0};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    // A rectangle whose edges are in the wrong order counts as empty too, not just one of zero
    // width or height.
    return rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    // The right and bottom edges lie outside: {0, 0, 10, 10} contains (9, 9) but not (10, 10).
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy)
{
    // Both sides move, so a width of 10 with dx = 2 becomes 14. Negative values shrink the
    // rectangle and can leave it empty.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    // Built in a local, so out may be the same rectangle as a or b. Rectangles that merely touch,
    // one ending at 10 where the other begins, give an empty result.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r))
    {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b)
{
    // An empty rectangle adds nothing, whatever its coordinates. Without this test, one at {0, 0,
    // 0, 0} would stretch the union to the origin.
    if (IsRectEmpty(a))
    {
        *out = *b;
        // FALSE here means that both inputs were empty.
        return !IsRectEmpty(b);
    }
    if (IsRectEmpty(b))
    {
        *out = *a;
        return TRUE;
    }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    // Compares the edges themselves, so two empty rectangles at different places are not equal.
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

wxString QoWxString(const WCHAR* text, long long length)
{
    if (text == nullptr)
        return wxString();
    // A negative length means that the text ends at its nul; otherwise exactly that many UTF-16
    // units are taken, including any nuls among them.
    std::u16string_view view =
        length < 0 ? std::u16string_view(text) : std::u16string_view(text, size_t(length));
    std::string utf8 = QoUTF16ToUTF8(view);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::u16string QoFromWxString(const wxString& text)
{
    wxScopedCharBuffer utf8 = text.utf8_str();
    // Passing the length keeps text after an embedded nul, which a plain C string would cut off.
    return QoUTF8ToUTF16(std::string_view(utf8.data(), utf8.length()));
}

wxColour QoWxColour(COLORREF color)
{
    // A COLORREF holds red in its lowest byte, then green, then blue: 0x000000FF is pure red.
    return wxColour(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF QoColorRef(const wxColour& colour)
{
    // The colour's alpha has no place in a COLORREF and is dropped.
    return RGB(colour.Red(), colour.Green(), colour.Blue());
}

wxString QoMapFaceName(const WCHAR* face)
{
    // The dialog and UI faces of Windows have no twin here; Liberation Sans, the metric twin of
    // Arial, stands in for all of them.
    static const char16_t* const uiFaces[] = {
        u"MS Shell Dlg", u"MS Shell Dlg 2",       u"Tahoma", u"Segoe UI", u"MS Sans Serif",
        u"System",       u"Microsoft Sans Serif", u"Arial",  u"Helvetica"};
    if (face == nullptr || face[0] == 0)
        return "Liberation Sans";
    for (const char16_t* name : uiFaces)
        if (qo_gdi_detail::SameFace(face, name))
            return "Liberation Sans";
    if (qo_gdi_detail::SameFace(face, u"Courier New") || qo_gdi_detail::SameFace(face, u"Consolas"))
        return "Liberation Mono";
    if (qo_gdi_detail::SameFace(face, u"Times New Roman"))
        return "Liberation Serif";
    // Any other name goes through unchanged, and font matching picks the closest installed face.
    return QoWxString(face);
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto* pen = new HPEN__;
    // The low four bits hold the line style; end cap, join and pen type bits are dropped.
    pen->style = style & 0x0F;
    pen->width = width < 0 ? 0 : width;
    // The top byte of a COLORREF is not part of the colour, so it is cleared before storing.
    pen->color = color & 0x00FFFFFF;
    return pen;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* brush = new HBRUSH__;
    brush->color = color & 0x00FFFFFF;
    return brush;
}

HFONT CreateFontIndirectW(const LOGFONTW* log)
{
    if (log == nullptr)
        return nullptr;
    auto* font = new HFONT__;
    font->log = *log;
    // The caller's name may fill the whole array. Both QoMapFaceName and the stored copy rely on a
    // terminating nul.
    font->log.lfFaceName[LF_FACESIZE - 1] = 0;
    // Zero asks for the default height, here an em of 12 pixels. A negative height is the em
    // height, a positive one the cell height including internal leading.
    int height = log->lfHeight == 0 ? -12 : log->lfHeight;
    int em = height < 0 ? -height : height;
    QoFontStyle style;
    style.face = QoMapFaceName(font->log.lfFaceName);
    // Weights reduce to two: 600 and above is bold, while 500 is drawn as normal.
    style.bold = log->lfWeight >= 600;
    style.italic = log->lfItalic != 0;
    style.underlined = log->lfUnderline != 0;
    style.strikethrough = log->lfStrikeOut != 0;
    font->font = QoFontOfPixelHeight(style, em);
    qo_gdi_detail::MeasureFont(*font);
    if (height > 0)
    {
        // A positive height is the cell height: scale the character height until the cell fits.
        int cell = font->ascent + font->descent;
        // Scaling needs a measured cell to divide by, and a cell that already matches needs no
        // second font.
        if (cell > 0 && cell != height)
        {
            // For a height of 20 whose first font has a cell of 23, the new em is 20 * 20 / 23 =
            // 17.
            int scaled = std::max(1, int((long long)em * height / cell));
            font->font = QoFontOfPixelHeight(style, scaled);
            qo_gdi_detail::MeasureFont(*font);
            // Hinting and whole point sizes can still leave the cell too tall, so the em shrinks a
            // pixel at a time. It stops at 1, even if that cell does not fit.
            while (scaled > 1 && font->ascent + font->descent > height)
            {
                font->font = QoFontOfPixelHeight(style, --scaled);
                qo_gdi_detail::MeasureFont(*font);
            }
        }
    }
    return font;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto* region = new HRGN__;
    // Corners may come in either order; swapping gives wxRegion a positive width and height.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // A zero width or height leaves the default region, which is empty. The caller still gets a
    // valid handle, for instance as the target of CombineRgn.
    if (right > left && bottom > top)
        region->region = wxRegion(left, top, right - left, bottom - top);
    return region;
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    (void)planes;
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* bitmap = new HBITMAP__;
    // Storage is 24 bits deep even for a monochrome bitmap, whose depth is recorded separately
    // below.
    bitmap->bitmap = wxBitmap(width, height, 24);
    if (!bitmap->bitmap.IsOk())
    {
        delete bitmap;
        return nullptr;
    }
    // Monochrome bits: rows padded to 16 bits, set bits white.
    if (bits != nullptr && bitsPerPixel == 1)
    {
        wxImage image(width, height);
        const auto* bytes = static_cast<const BYTE*>(bits);
        // A width of 17 takes two 16-bit words, so each row is 4 bytes long.
        int stride = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The highest bit is the leftmost pixel: x = 10 reads byte 1 of the row with mask
                // 0x80 >> 2 = 0x20.
                bool set = (bytes[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
                BYTE v = set ? 255 : 0;
                image.SetRGB(x, y, v, v, v);
            }
        bitmap->bitmap = wxBitmap(image, 24);
    }
    // GetObjectW reports this depth, and CreatePatternBrush takes it as the mark of a monochrome
    // pattern.
    if (bitsPerPixel == 1)
        bitmap->bitsPerPixel = 1;
    return bitmap;
}

HPALETTE CreatePalette(const LOGPALETTE* log)
{
    if (log == nullptr || log->palNumEntries == 0)
        return nullptr;
    auto* palette = new HPALETTE__;
    // The entries are copied, so the caller may free its LOGPALETTE. Its array must really hold
    // palNumEntries entries.
    palette->entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
    return palette;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out)
{
    if (palette == nullptr)
        return 0;
    const auto size = UINT(palette->entries.size());
    // Without a buffer the call just answers how many entries there are.
    if (out == nullptr)
        return size;
    if (start >= size)
        return 0;
    // Start is below size here, so the subtraction cannot wrap. With 16 entries, a start of 10 and
    // a count of 20, 6 are copied.
    const UINT copied = std::min(count, size - start);
    std::copy_n(palette->entries.begin() + start, copied, out);
    return copied;
}

HGDIOBJ GetStockObject(int index)
{
    // Makes the first call fill the table exactly once, even when threads race. The table is not
    // changed afterwards, so later lookups need no lock.
    static std::once_flag made;
    // Kept until exit; the map's own destruction frees them.
    struct StockTable : std::map<int, HGDIOBJ>
    {
        ~StockTable()
        {
            for (auto& entry : *this)
                delete entry.second;
        }
    };
    static StockTable objects;
    std::call_once(made,
                   []
                   {
                       auto brush = [](COLORREF c, bool hollow)
                       {
                           HBRUSH b = CreateSolidBrush(c);
                           b->hollow = hollow;
                           return b;
                       };
                       objects[WHITE_BRUSH] = brush(RGB(255, 255, 255), false);
                       objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), false);
                       objects[GRAY_BRUSH] = brush(RGB(128, 128, 128), false);
                       objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), false);
                       objects[BLACK_BRUSH] = brush(RGB(0, 0, 0), false);
                       objects[NULL_BRUSH] = brush(0, true);
                       objects[WHITE_PEN] = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
                       objects[BLACK_PEN] = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
                       objects[NULL_PEN] = CreatePen(PS_NULL, 0, 0);
                       // The mark makes DeleteObject leave these shared objects alone.
                       for (auto& entry : objects)
                           entry.second->stock = true;
                   });
    // A font is made when it is first asked for: finding a font's pixel size takes the toolkit
    // several font loads, and most programs ask for one stock font only.
    struct StockFont
    {
        int index;
        const char16_t* face;
        LONG height, weight;
        // Each font has its own flag, so asking for one does not load the other.
        std::once_flag made;
        HFONT font = nullptr;
        ~StockFont() { delete font; }
    };
    static StockFont fonts[] = {{SYSTEM_FONT, u"System", -13, FW_BOLD, {}, nullptr},
                                {DEFAULT_GUI_FONT, u"MS Shell Dlg", -11, FW_NORMAL, {}, nullptr}};
    for (StockFont& stock : fonts)
        if (stock.index == index)
        {
            std::call_once(stock.made,
                           [&stock]
                           {
                               LOGFONTW log{};
                               log.lfHeight = stock.height;
                               log.lfWeight = stock.weight;
                               // The extra unit copies the terminating nul along with the name.
                               std::char_traits<char16_t>::copy(
                                   log.lfFaceName, stock.face,
                                   std::char_traits<char16_t>::length(stock.face) + 1);
                               stock.font = CreateFontIndirectW(&log);
                               stock.font->stock = true;
                           });
            return stock.font;
        }
    auto found = objects.find(index);
    // An index with no entry gives null rather than a substitute object.
    return found == objects.end() ? nullptr : found->second;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (object == nullptr)
        return FALSE;
    // A bitmap selected into a DC stays, as with GDI: the DC still draws on it.
    if (auto* bitmap = dynamic_cast<HBITMAP__*>(object); bitmap != nullptr && bitmap->selectedIn != nullptr)
        return FALSE;
    // Deleting a stock object reports success but leaves it in place, so callers need not tell
    // stock handles from their own.
    if (!object->stock)
        delete object;
    return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, void* out)
{
    if (auto* font = dynamic_cast<HFONT__*>(object))
    {
        // A null buffer asks for the size that is needed; a buffer that is too small gets nothing
        // and the answer 0.
        if (out == nullptr)
            return sizeof(LOGFONTW);
        if (size < int(sizeof(LOGFONTW)))
            return 0;
        // Gives back the request as it was made, with the original height and face name, not those
        // of the substitute font.
        std::memcpy(out, &font->log, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    if (auto* bitmap = dynamic_cast<HBITMAP__*>(object))
    {
        if (out == nullptr)
            return sizeof(BITMAP);
        if (size < int(sizeof(BITMAP)))
            return 0;
        BITMAP info{};
        info.bmWidth = bitmap->bitmap.GetWidth();
        info.bmHeight = bitmap->bitmap.GetHeight();
        info.bmPlanes = 1;
        info.bmBitsPixel = WORD(bitmap->bitsPerPixel == 1 ? 1 : bitmap->bitmap.GetDepth());
        // Rows are rounded up to 16 bits: 10 pixels at 24 bits are 240 bits, which gives 30 bytes.
        info.bmWidthBytes = ((info.bmWidth * info.bmBitsPixel + 15) / 16) * 2;
        std::memcpy(out, &info, sizeof(BITMAP));
        return sizeof(BITMAP);
    }
    return 0;
}

namespace qo_gdi_detail
{
// Tells the kinds apart by counting rectangles: if the iterator still has one after a single step,
// the region is complex.
int RegionKind(const wxRegion& region)
{
    if (region.IsEmpty())
        return NULLREGION;
    wxRegionIterator it(region);
    ++it;
    return it ? COMPLEXREGION : SIMPLEREGION;
}
} // namespace qo_gdi_detail

int CombineRgn(HRGN out, HRGN a, HRGN b, int mode)
{
    // RGN_COPY reads a alone, so b may be null in that mode.
    if (out == nullptr || a == nullptr || (mode != RGN_COPY && b == nullptr))
        return ERROR;
    // wxRegion shares its data: build a private copy so that a, b and out may be one region.
    wxRegion r;
    if (!a->region.IsEmpty())
    {
        for (wxRegionIterator it(a->region); it; ++it)
            r.Union(it.GetRect());
    }
    switch (mode)
    {
    case RGN_AND:
        r.Intersect(b->region);
        break;
    case RGN_OR:
        r.Union(b->region);
        break;
    case RGN_XOR:
        r.Xor(b->region);
        break;
    case RGN_DIFF:
        r.Subtract(b->region);
        break;
    case RGN_COPY:
        break;
    default:
        // An unknown mode returns before out is written, so its old region survives.
        return ERROR;
    }
    // Written last, after both sources have been read, in case out is one of them.
    out->region = r;
    return qo_gdi_detail::RegionKind(out->region);
}

int GetRgnBox(HRGN region, RECT* out)
{
    if (region == nullptr)
        return ERROR;
    if (region->region.IsEmpty())
    {
        SetRectEmpty(out);
        return NULLREGION;
    }
    wxRect box = region->region.GetBox();
    *out = RECT{box.x, box.y, box.x + box.width, box.y + box.height};
    return qo_gdi_detail::RegionKind(region->region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    return region != nullptr && region->region.Contains(x, y) == wxInRegion;
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    if (region == nullptr || IsRectEmpty(rect))
        return FALSE;
    // Partial overlap counts as well as full containment, so the test is for anything but wholly
    // outside.
    return region->region.Contains(wxRect(rect->left, rect->top, rect->right - rect->left,
                                          rect->bottom - rect->top)) != wxOutRegion;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    if (region == nullptr)
        return ERROR;
    region->region.Offset(dx, dy);
    return qo_gdi_detail::RegionKind(region->region);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    (void)styleCount;
    (void)styles;
    if (brush == nullptr)
        return nullptr;
    // A cosmetic pen is one pixel wide whatever width is asked.
    bool geometric = (style & PS_TYPE_MASK) == DWORD(PS_GEOMETRIC);
    HPEN pen = CreatePen(int(style & PS_STYLE_MASK), geometric ? int(width) : 1, brush->lbColor);
    // An empty brush gives a pen that draws nothing, whatever its line style.
    if (brush->lbStyle == BS_NULL)
        pen->style = PS_NULL;
    return pen;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    if (bitmap == nullptr || !bitmap->bitmap.IsOk())
        return nullptr;
    auto* brush = new HBRUSH__;
    // The brush keeps its own image of the pattern, so it does not hold on to the bitmap's handle.
    brush->pattern = bitmap->bitmap.ConvertToImage();
    brush->monoPattern = bitmap->bitsPerPixel == 1;
    return brush;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (brush == nullptr)
        return nullptr;
    // For a pattern brush, lbHatch carries a bitmap handle instead of a hatch style.
    if (brush->lbStyle == BS_PATTERN)
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    HBRUSH made = CreateSolidBrush(brush->lbColor);
    made->hollow = brush->lbStyle == BS_NULL;
    return made;
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    // If no brush can be made, Attach gets null and returns FALSE, and the brush held before
    // stays.
    return bitmap != nullptr && Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (object == nullptr)
        return FALSE;
    // The object held until now is deleted before the new one takes its place; null was turned
    // away above, so a failed creation never costs the old object.
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    // Ownership passes to the caller, and this wrapper no longer deletes the object.
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    ::DeleteObject(m_hObject);
    // Cleared so that a second call returns FALSE instead of deleting the same object again.
    m_hObject = nullptr;
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int index)
{
    // The stock object can be attached like an owned one, because DeleteObject does not free an
    // object marked as stock.
    return Attach(::GetStockObject(index));
}

namespace qo_gdi_detail
{
// Wrappers handed out by FromHandle: they never own their handle and live until exit.
template <class Wrapper, class Handle> Wrapper* TemporaryWrapper(Handle handle)
{
    struct Detaching
    {
        void operator()(Wrapper* w) const
        {
            // Detaching first leaves the wrapper with no handle, so deleting it cannot free an
            // object that belongs to someone else.
            w->Detach();
            delete w;
        }
    };
    // Each pair of wrapper and handle types has its own map. The same handle value gives the same
    // wrapper pointer on each call.
    static std::map<Handle, std::unique_ptr<Wrapper, Detaching>> wrappers;
    if (handle == nullptr)
        return nullptr;
    // Inserts an empty slot for a handle not seen before, which is filled just below.
    auto& slot = wrappers[handle];
    if (!slot)
    {
        slot.reset(new Wrapper);
        slot->m_hObject = handle;
    }
    return slot.get();
}
} // namespace qo_gdi_detail

// As in the other FromHandle functions, a null handle gives null, and the caller must not delete
// the wrapper it gets, since the map owns it.
CPen* CPen::FromHandle(HPEN pen)
{
    return qo_gdi_detail::TemporaryWrapper<CPen>(pen);
}

CBrush* CBrush::FromHandle(HBRUSH brush)
{
    return qo_gdi_detail::TemporaryWrapper<CBrush>(brush);
}

CFont* CFont::FromHandle(HFONT font)
{
    return qo_gdi_detail::TemporaryWrapper<CFont>(font);
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return qo_gdi_detail::TemporaryWrapper<CBitmap>(bitmap);
}

CRgn* CRgn::FromHandle(HRGN region)
{
    return qo_gdi_detail::TemporaryWrapper<CRgn>(region);
}
