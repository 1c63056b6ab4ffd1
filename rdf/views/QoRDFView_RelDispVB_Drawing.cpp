/*
 * Draws the outlines, arrows, symbols and small icons of diagram items from plain lines,
 * rectangles and ellipses. The caller passes a device context with its pen and brush already
 * selected, and the functions work out positions from the item's rectangle, the paint origin and
 * the zoom, truncating lengths to whole pixels. Slanted filled shapes go through one polygon
 * routine that fills with the current brush and then strokes with the current pen. The exported
 * drawing functions return on a null context, and the local helpers rely on that. The only state
 * kept between calls is the cached icons.
 */
#include "rdf/views/QoRDFView_RelDispVB_Drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/mfc/GdiRaster.h"
#include "platform/mfc/Icons.h"
#include "rdf/views/QoRDFView_Icons.h"

namespace
{
// Truncation toward zero of a length scaled by the zoom factor.
long VbTrunc(double value)
{
    // Truncates and does not round, so 7.9 gives 7. The layouts below depend on it: a sum
    // truncated once can differ by a pixel from its parts truncated one by one.
    return static_cast<long>(value);
}

void VbLine(CDC* dc, long x0, long y0, long x1, long y1)
{
    // LineTo leaves out the end pixel. This is why callers add 1 to an end that must be painted,
    // or draw back over the last stroke.
    dc->MoveTo(static_cast<int>(x0), static_cast<int>(y0));
    dc->LineTo(static_cast<int>(x1), static_cast<int>(y1));
}

// One MoveTo and a LineTo to each further point.
void VbChain(CDC* dc, std::initializer_list<POINT> points)
{
    bool first = true;
    for (const POINT& p : points)
    {
        if (first)
            dc->MoveTo(p);
        else
            dc->LineTo(p);
        first = false;
    }
}

void VbTriangle(CDC* dc, POINT a, POINT b, POINT c)
{
    const POINT points[] = {a, b, c};
    QoRDFViewVB_Polygon(dc, points, 3);
}

// A black square 3·z wide at the point, one pixel higher when 3·z is even and the dot is tall.
void VbDot(CDC* dc, long x, long y, float z, bool tall)
{
    // At zoom 1 the side is 3 and half is 1, so the dot covers x - 1 to x + 1. At zoom 1.5 the
    // side is 4 and has no middle pixel: it covers x - 2 to x + 1, and a tall dot becomes 5 high.
    const long side = VbTrunc(3 * z);
    const long half = VbTrunc(3 * z / 2);
    const long height = side + ((tall && side % 2 == 0) ? 1 : 0);
    dc->FillSolidRect(static_cast<int>(x - half), static_cast<int>(y - half), static_cast<int>(side),
                      static_cast<int>(height), RGB(0, 0, 0));
}

// Two bars 9·z wide with their left-top at the point.
void VbEqualsMark(CDC* dc, long x, long y, float z)
{
    CGdiObject* old = dc->SelectStockObject(BLACK_BRUSH);
    // Bar, gap and bar take 2, 1 and 2 units. At zoom 1 the bars cover rows 0 to 1 and 3 to 4
    // below y, at zoom 2 rows 0 to 3 and 6 to 9, so the mark is about 5 * z high.
    const long unit = VbTrunc(5 * z / 5);
    const long width = VbTrunc(9 * z);
    dc->Rectangle(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + width),
                  static_cast<int>(y + 2 * unit));
    dc->Rectangle(static_cast<int>(x), static_cast<int>(y + 3 * unit), static_cast<int>(x + width),
                  static_cast<int>(y + 5 * unit));
    dc->SelectObject(static_cast<CBrush*>(old));
}

void VbCentredText(CDC* dc, const char16_t* text, long left, long top, long right, long bottom)
{
    RECT rect{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX keeps an ampersand from
    // turning into an underline.
    dc->DrawText(reinterpret_cast<const WCHAR*>(text), length, &rect,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// An icon drawn from a character map: '.' clear, any other character a colour of the palette.
template <size_t N>
HICON VbMakeIcon(const std::array<const char*, N>& rows, std::initializer_list<std::pair<char, COLORREF>> palette)
{
    const std::vector<std::pair<char, COLORREF>> inks(palette);
    // The map has to be square, because N serves as both width and height: N strings of N
    // characters each. A character that is not in the palette gives no colour, which is how '.'
    // stays clear.
    return QoRDFView_MakeMapIcon(rows.data(), static_cast<int>(N), static_cast<int>(N),
                                 [&inks](char c) -> std::optional<COLORREF>
                                 {
                                     std::optional<COLORREF> ink;
                                     for (const auto& [key, value] : inks)
                                         if (key == c)
                                             ink = value;
                                     return ink;
                                 });
}
} // namespace

void QoRDFViewVB_Polygon(CDC* dc, const POINT* points, int count)
{
    // Two points are accepted and give just a stroked line; the fill below needs three.
    if (dc == nullptr || points == nullptr || count < 2)
        return;
    CBrush* brush = dc->GetCurrentBrush();
    auto* handle = brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr;
    // A hollow brush leaves the inside as it is and only the outline is drawn.
    if (handle != nullptr && !handle->hollow && count >= 3)
    {
        long minY = points[0].y;
        long maxY = points[0].y;
        for (int i = 1; i < count; ++i)
        {
            minY = std::min<long>(minY, points[i].y);
            maxY = std::max<long>(maxY, points[i].y);
        }
        // Rows with the same spans are filled as one rectangle.
        std::vector<std::pair<long, long>> spans;
        std::vector<std::pair<long, long>> pending;
        long pendingTop = minY;
        auto flush = [&](long bottom)
        {
            for (const auto& [x0, x1] : pending)
            {
                RECT r{static_cast<LONG>(x0), static_cast<LONG>(pendingTop), static_cast<LONG>(x1),
                       static_cast<LONG>(bottom)};
                dc->FillRect(&r, brush);
            }
        };
        std::vector<double> crossings;
        for (long y = minY; y < maxY; ++y)
        {
            // Rows are sampled at their centre. The corners are whole numbers, so none lies on a
            // sample line: a crossing is never counted twice, and a horizontal edge never passes
            // the test below, which keeps the division away from zero.
            const double centre = y + 0.5;
            crossings.clear();
            for (int i = 0; i < count; ++i)
            {
                const POINT& a = points[i];
                const POINT& b = points[(i + 1) % count];
                if ((a.y <= centre) != (b.y <= centre))
                    crossings.push_back(a.x + (centre - a.y) * double(b.x - a.x) / double(b.y - a.y));
            }
            std::sort(crossings.begin(), crossings.end());
            spans.clear();
            // Sorted crossings are taken in pairs, the even-odd rule: inside between the first and
            // second, outside up to the third.
            for (size_t k = 0; k + 1 < crossings.size(); k += 2)
            {
                // A pixel belongs to the span when its centre does. Crossings at 2.5 and 6.0 give
                // x0 = 2 and x1 = 6, which fills pixels 2 to 5.
                const long x0 = static_cast<long>(std::ceil(crossings[k] - 0.5));
                const long x1 = static_cast<long>(std::ceil(crossings[k + 1] - 0.5));
                if (x1 > x0)
                    spans.emplace_back(x0, x1);
            }
            // An upright rectangle thus needs a single FillRect however tall it is, while a
            // slanted edge starts a new one at each row where its span moves.
            if (spans != pending)
            {
                flush(y);
                pending = spans;
                pendingTop = y;
            }
        }
        // The last group of rows is still waiting when the loop ends and would be missing without
        // this.
        flush(maxY);
    }
    // The outline comes after the fill so that it stays on top, and the first point is added again
    // to close it. It also covers the row at maxY, which the fill leaves out.
    std::vector<POINT> closed(points, points + count);
    closed.push_back(points[0]);
    dc->Polyline(closed.data(), static_cast<int>(closed.size()));
}

void QoRDFViewVB_FocusFrame(CDC* dc, const RECT& rect)
{
    // An empty or reversed rectangle draws nothing.
    if (dc == nullptr || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    CPen dots(PS_ALTERNATE, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&dots);
    // With no brush the inside stays untouched; only the frame's own pixels are inverted.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    // The gaps of the dotted pen stay as they are.
    const int oldBackground = dc->SetBkMode(TRANSPARENT);
    // Inverting keeps the dots visible on light and dark items alike, and drawing the same frame
    // twice restores the picture.
    const int oldMode = dc->SetROP2(R2_NOT);
    dc->Rectangle(&rect);
    dc->SetROP2(oldMode);
    dc->SetBkMode(oldBackground);
    dc->SelectObject(static_cast<CBrush*>(oldBrush));
    // The dotted pen is a local object, so it has to leave the context before it is destroyed at
    // the end of the function.
    dc->SelectObject(oldPen);
}

// Gives the corners in clockwise order without repeating the first; QoRDFViewVB_Polygon closes the
// figure. The length s is how far a corner is cut or a tip stands out. A shape without a case
// here, such as the rounded one, gets the plain rectangle.
std::vector<POINT> QoRDFViewVB_OutlinePoints(int shape, const RECT& rect, long s)
{
    const LONG l = rect.left;
    const LONG t = rect.top;
    const LONG r = rect.right;
    const LONG b = rect.bottom;
    const LONG S = static_cast<LONG>(s);
    switch (shape)
    {
    case QoRDFViewVBShapeClass:
        return {{l, t + S}, {l + S, t}, {r, t}, {r, b}, {l + S, b}, {l, b - S}};
    case QoRDFViewVBShapeOctagon:
        return {{l, t + S}, {l + S, t}, {r - S, t}, {r, t + S}, {r, b - S}, {r - S, b}, {l + S, b}, {l, b - S}};
    case QoRDFViewVBShapePentagon:
        // The tip is at the middle of the bottom edge, and the sides end s above it.
        return {{l, t}, {r, t}, {r, b - S}, {(l + r) / 2, b}, {l, b - S}};
    case QoRDFViewVBShapeHexagon:
    {
        // For a rectangle of 100 by 40 at the origin and s = 5, the side tips lie at y = 20 and
        // the upper edge runs from x = 5 to 95.
        const LONG m = t + (b - t) / 2;
        return {{l, m}, {l + S, t}, {r - S, t}, {r, m}, {r - S, b}, {l + S, b}};
    }
    case QoRDFViewVBShapeBox:
        return {{l, t}, {r + 1, t}, {r + 1, b + 1}, {l, b + 1}};
    default:
        return {{l, t}, {r, t}, {r, b}, {l, b}};
    }
}

void QoRDFViewVB_DrawOutline(CDC* dc, int shape, const RECT& rect, long shadow, long corner)
{
    if (dc == nullptr)
        return;
    if (shape == QoRDFViewVBShapeBox)
    {
        // Rectangle leaves out its right and bottom edge. The added 1 puts the border on
        // rect.right and rect.bottom, where the stroked polygons of the other shapes have theirs.
        dc->Rectangle(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
        return;
    }
    if (shape == QoRDFViewVBShapeRounded)
    {
        // Only this shape uses corner; the polygon shapes take shadow as the length of their cuts.
        dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, static_cast<int>(corner),
                      static_cast<int>(corner));
        return;
    }
    const std::vector<POINT> points = QoRDFViewVB_OutlinePoints(shape, rect, shadow);
    QoRDFViewVB_Polygon(dc, points.data(), static_cast<int>(points.size()));
}

void QoRDFViewVB_DrawReferenceArrow(CDC* dc, POINT point, long a, bool printing, COLORREF colour)
{
    if (dc == nullptr || a <= 0)
        return;
    // The given point is the lower left of the arrow's square and (X, Y) the tip at the upper
    // right: with point (10, 50) and a = 5 the tip is at (15, 45).
    const LONG X = point.x + static_cast<LONG>(a);
    const LONG Y = point.y - static_cast<LONG>(a);
    const LONG A = static_cast<LONG>(a);
    // Sizes below 5 are set out by hand, as the general head length a * 3 / 5 would shrink to
    // between 0 and 2 pixels. The colour argument serves only the single pixels; lines use the
    // selected pen, so the caller keeps the two in agreement.
    switch (a)
    {
    case 1:
        dc->SetPixel(X, Y, colour);
        return;
    case 2:
        dc->SetPixel(X - 1, Y + 1, colour);
        dc->SetPixel(X, Y, colour);
        return;
    case 3:
        VbChain(dc, {{X - 2, Y}, {X, Y}, {X, Y + 3}});
        dc->SetPixel(X - 2, Y + 2, colour);
        dc->SetPixel(X - 1, Y + 1, colour);
        return;
    case 4:
        VbChain(dc, {{X - 2, Y}, {X, Y}, {X, Y + 3}});
        VbLine(dc, X - 3, Y + 3, X, Y);
        return;
    default:
        break;
    }
    // The length of the two strokes of the head: 3 for a = 5 and 6 for a = 10.
    const LONG b = A * 3 / 5;
    // The printed arrow is a filled triangle on a filled band, so its shape does not hang on lines
    // one device pixel wide.
    if (printing)
    {
        VbTriangle(dc, {X - b, Y}, {X, Y}, {X, Y + b});
        const POINT shaft[] = {{X - A + 1, Y + A - 1}, {X - A + 1, Y + A - 2}, {X - 1, Y},
                               {X, Y},                 {X, Y + 1},             {X - A + 2, Y + A - 1}};
        QoRDFViewVB_Polygon(dc, shaft, 6);
        return;
    }
    // The extra 1 makes up for the missing end pixel, so both strokes of the head reach b pixels
    // from the tip.
    VbChain(dc, {{X - b, Y}, {X, Y}, {X, Y + b + 1}});
    // Three parallel diagonals, shifted by one pixel, make up the thick shaft.
    VbLine(dc, X - A + 1, Y + A - 1, X, Y);
    VbLine(dc, X - A + 1, Y + A - 2, X - 1, Y);
    VbLine(dc, X - A + 2, Y + A - 1, X, Y + 1);
}

void QoRDFViewVB_DrawPropertySymbol(CDC* dc, int kindCode, long boxLeft, long boxTop, float z)
{
    if (dc == nullptr)
        return;
    const double a = z;
    // The symbol stands 2 * z inside the box. X and Y turn grid units into pixels, truncating
    // after the multiplication: at zoom 1.5 the inset is 3 and unit 3 lies 4 pixels further.
    const long w = VbTrunc(2 * a);
    const long left = boxLeft + w;
    const long top = boxTop + w;
    const long bottom = top + VbTrunc(4 * a);
    auto X = [&](double n) { return static_cast<LONG>(left + VbTrunc(n * a)); };
    auto Y = [&](double n) { return static_cast<LONG>(top + VbTrunc(n * a)); };
    switch (kindCode)
    {
    case 9:
        dc->RoundRect(static_cast<int>(left), static_cast<int>(top), X(5), static_cast<int>(bottom),
                      static_cast<int>(w), static_cast<int>(w));
        break;
    case 10:
        // The strokes form the letters D, closed on itself, and T, whose stem is drawn upwards
        // from the bottom.
        VbChain(dc, {{X(0), Y(0)},
                   {X(1), Y(0)},
                   {X(2), Y(1)},
                   {X(2), Y(3)},
                   {X(1), static_cast<LONG>(bottom)},
                   {X(0), static_cast<LONG>(bottom)},
                   {X(0), Y(0)}});
        VbLine(dc, X(3), Y(0), X(5), Y(0));
        VbLine(dc, X(4), bottom, X(4), Y(0));
        break;
    case 15:
        // The dots stay single pixels at any zoom and only their spacing grows: 0, 2 and 4 at zoom
        // 1, and 0, 4 and 8 at zoom 2.
        for (double n : {0.0, 2.0, 4.0})
            dc->SetPixel(X(n), Y(2), RGB(0, 0, 0));
        break;
    case 16:
        // An open book: the middle of both edges lies two units lower than the sides, so the spine
        // ends at unit 6, below bottom, which is unit 4.
        VbChain(dc, {{X(0), Y(0)},
                   {X(2), Y(2)},
                   {X(4), Y(0)},
                   {X(4), static_cast<LONG>(bottom)},
                   {X(2), Y(6)},
                   {X(0), static_cast<LONG>(bottom)},
                   {X(0), Y(0)}});
        VbLine(dc, X(2), Y(2), X(2), Y(6));
        break;
    default:
        break;
    }
}

void QoRDFViewVB_DrawOntologyCube(CDC* dc, long e, long f, float z)
{
    if (dc == nullptr)
        return;
    // The faces are built from whole steps of g, so their edges meet at any zoom. At zoom 1 a is
    // 15 and g is 5, which makes the cube 10 wide and 15 high; the last line is its front edge.
    const LONG a = static_cast<LONG>(VbTrunc(15 * z));
    const LONG g = a / 3;
    const LONG E = static_cast<LONG>(e);
    const LONG F = static_cast<LONG>(f);
    VbChain(dc, {{E, F}, {E + g, F + g}, {E + 2 * g, F}, {E + 2 * g, F + 2 * g}, {E + g, F + 3 * g}, {E, F + 2 * g}, {E, F}});
    VbLine(dc, E + g, F + g, E + g, F + 3 * g);
}

void QoRDFViewVB_DrawContainerSymbol(CDC* dc, int kindCode, const RECT& item, POINT origin,
                                     const QoRDFViewVBLengths& m)
{
    if (dc == nullptr)
        return;
    const float z = m.z;
    const long S = m.shadow;
    const long Wc = m.connectiveWidth;
    const long h19 = VbTrunc(19 * z);
    // Centres the symbol in the item without its shadow. For an item from 100 to 203 with S = 3,
    // an origin of 50 and a width of 40, the centre is 100 and X0 is 80. The origin counts twice
    // because two edges are summed.
    const long X0 = (item.left + item.right - S - 2 * origin.x) / 2 - Wc / 2;
    const long Y0 = (item.top + item.bottom - S - 2 * origin.y) / 2 - VbTrunc(19 * z / 2);
    const long X1 = X0 + Wc;
    const long Y1 = Y0 + h19;
    const long cx = (X0 + X1) / 2;
    const long cy = (Y0 + Y1) / 2;
    auto P = [](long x, long y) { return POINT{static_cast<LONG>(x), static_cast<LONG>(y)}; };
    switch (kindCode)
    {
    case 23:
        VbLine(dc, X0, cy, X1, cy);
        for (long x : {cx - VbTrunc(5 * z), cx, cx + VbTrunc(5 * z)})
            VbDot(dc, x, cy, z, true);
        break;
    case 24:
    {
        const long a = VbTrunc(3 * z);
        const long g = VbTrunc(4 * z);
        // The left line turns up at 45 degrees to the row of the upper dot, since the chain moves
        // g + 1 both across and up. On the right a bracket joins the rows of all three dots; its
        // upright runs to cy + g + 1 to paint the last pixel.
        const long mm = X0 + Wc / 2 - 2 * (a / 2);
        const long p = X0 + Wc / 2 + a;
        const long q = p + g;
        VbChain(dc, {P(X0, cy), P(mm - g - 1, cy), P(mm, cy - g - 1)});
        VbLine(dc, p, cy, X1, cy);
        VbLine(dc, q, cy - g, q, cy + g + 1);
        VbLine(dc, p, cy - g, q, cy - g);
        VbLine(dc, p, cy + g, q, cy + g);
        for (long y : {cy - g, cy, cy + g})
            VbDot(dc, cx, y, z, false);
        break;
    }
    case 25:
    {
        // Four rows, each a dot with a line of half the width, shifted by 0, 3, 2 and 1 eighths,
        // so the furthest line ends at seven eighths. At zoom 1 s is 3 and the rows lie 2, 6, 10
        // and 14 below Y0.
        const long X0b = X0 + VbTrunc(3 * z);
        const long w = X1 - X0b;
        const long k = w / 8;
        const long s = VbTrunc((19 * z - 4 - 4 * z) / 3);
        const long y0 = VbTrunc(Y0 + z) + VbTrunc((19 * z - 4 * z - 4 - 3 * s) / 2);
        const long xs[] = {X0b + 1, X0b + 3 * k + 1, X0b + 2 * k + 1, X0b + k + 1};
        for (int i = 0; i < 4; ++i)
        {
            const long y = y0 + i * (s + 1);
            VbDot(dc, xs[i], y, z, false);
            VbLine(dc, xs[i], y, xs[i] + w / 2, y);
        }
        break;
    }
    case 26:
    {
        const long A = VbTrunc(3 * z);
        const long e = VbTrunc(z);
        const long f = VbTrunc(2 * z);
        const long X0c = X0 + Wc / 8 - 1;
        const long X1c = X1 - 1 - Wc / 8;
        const long yt = cy - f;
        const long yb = cy + f;
        // The middle line is drawn in four pieces that leave room for the digits 1, 2 and 3.
        VbLine(dc, X0, cy, X0c, cy);
        VbLine(dc, VbTrunc(X0c + A + 2 * z), cy, cx - e - 1, cy);
        VbLine(dc, cx + A + 1, cy, X1c - A, cy);
        VbLine(dc, X1, cy, X1c + 1, cy);
        // Each digit ends by going back over its last stroke. LineTo had left out that stroke's
        // end pixel, and starting the way back from there paints it.
        VbChain(dc, {P(VbTrunc(X0c + z), yt), P(X0c + A, yt), P(X0c + A, yb), P(X0c + A, yt)});
        VbChain(dc, {P(cx - e, yt), P(cx + e, yt), P(cx + e, cy), P(cx - e, cy), P(cx - e, yb), P(cx + e, yb),
                   P(cx - e, yb)});
        VbChain(dc, {P(X1c - A, yt), P(X1c, yt), P(X1c, yb), P(X1c - A, yb), P(X1c, yb)});
        VbLine(dc, X1c, cy, X1c - A, cy);
        break;
    }
    case 28:
    {
        const long a = VbTrunc(3 * z);
        const long e = VbTrunc(z);
        long o = VbTrunc((19 * z + 1 - 2 * e) / 3);
        // An odd height gives each box a middle row for its connecting line. At zoom 1 o goes from
        // 6 to 5, g is 1 and r is 2, so the boxes start 1, 7 and 13 below Y0 and the last one ends
        // at 18 of 19.
        if (o % 2 == 0)
            o -= 1;
        const long g = VbTrunc((19 * z + 1 - 2 * e - 3 * o) / 2);
        const long r = o / 2;
        const long n = X0 + Wc / 2 - 2 * (a / 2);
        const long v = X0 + Wc / 2 + a;
        const long x = v + Wc / 6;
        const long yFirst = Y0 + g;
        VbDot(dc, X0 + a / 2, cy, z, false);
        // The line rises at 45 degrees and its last painted pixel is in the middle row of the
        // first box.
        VbChain(dc, {P(X0, cy), P(n - (cy - yFirst - r) - 1, cy), P(n, yFirst + r - 1)});
        for (int k = 0; k < 3; ++k)
        {
            const long y = Y0 + g + k * (o + e);
            VbLine(dc, v, y + r, x, y + r);
            dc->RoundRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(X1), static_cast<int>(y + o), 2, 2);
        }
        break;
    }
    default:
        break;
    }
}

void QoRDFViewVB_DrawConnectiveSymbol(CDC* dc, int kindCode, const RECT& item, POINT origin,
                                      const QoRDFViewVBLengths& m, CBrush* shadowBrush)
{
    if (dc == nullptr)
        return;
    const float z = m.z;
    const long S = m.shadow;
    const long E = m.extra;
    const long left = item.left - origin.x + 2;
    const long right = item.right - origin.x - S - E - 2;
    // The vertical centre of the item without its shadow and stacked box. The heights below are
    // parts of h: at zoom 1 h is 15, q is 3 and top is 7 above the centre.
    const long my = (item.top + item.bottom - S - E - 2 * origin.y - 1) / 2;
    const long h = VbTrunc(15 * z);
    const long top = my - h / 2;
    const long bottom = top + h;
    const long q = h / 4;
    const long mx = (left + right) / 2;
    auto P = [](long x, long y) { return POINT{static_cast<LONG>(x), static_cast<LONG>(y)}; };
    auto ellipse = [dc](long l, long t, long r, long b)
    { dc->Ellipse(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)); };
    CBrush* oldBrush = dc->GetCurrentBrush();
    switch (kindCode)
    {
    case 38:
    case 39:
        dc->SelectStockObject(WHITE_BRUSH);
        // The triangle points up and its stem fills the last quarter of the height.
        VbTriangle(dc, P(mx - q, bottom - q), P(mx, top), P(mx + q, bottom - q));
        VbLine(dc, mx, bottom - q, mx, bottom);
        break;
    case 40:
    {
        // Without a shadow brush the fill is done with the brush the caller had selected.
        if (shadowBrush)
            dc->SelectObject(shadowBrush);
        // The large ellipse goes first because the two small ones lie inside it and would be
        // covered. At zoom 1 they span left + 4 to left + 12, slightly raised, and right - 12 to
        // right - 4, slightly lowered.
        ellipse(left, top, right, bottom);
        const long d = q + h / 3;
        const long k = VbTrunc(25 * z) / 2;
        ellipse(left + k - d, my - h / 3, left + k, my + q);
        ellipse(right - k, my - q, right - k + d, my + h / 3);
        break;
    }
    case 41:
    {
        // Hollow, so that the outline of the first ellipse still shows where the second overlaps
        // it.
        dc->SelectStockObject(HOLLOW_BRUSH);
        // Each ellipse reaches h / 6 past the middle. With left 10, right 90 and h = 15 the width
        // is 42, so they span 10 to 52 and 48 to 90. Even sizes keep the two alike.
        long w = mx + h / 6 - left;
        long hh = h;
        if (w % 2 != 0)
            ++w;
        if (hh % 2 != 0)
            ++hh;
        ellipse(left, top, left + w, top + hh);
        ellipse(right - w, top, right, top + hh);
        break;
    }
    case 42:
    {
        if (shadowBrush)
            dc->SelectObject(shadowBrush);
        ellipse(left, top, right, bottom);
        dc->SelectStockObject(WHITE_BRUSH);
        // At zoom 1 the white circle starts 3 pixels from the left and is 6 wide, so it lies at
        // the left end of the ellipse and not in its middle.
        const long x0 = left + (VbTrunc(25 * z) / 2) / 2 - q;
        ellipse(x0, my - q, x0 + 2 * q, my + q);
        break;
    }
    default:
        break;
    }
    // The stock or shadow brush chosen in a case must not stay in the caller's context.
    dc->SelectObject(oldBrush);
}

void QoRDFViewVB_DrawRestrictionSymbol(CDC* dc, int kindCode, const RECT& item, POINT origin,
                                       const QoRDFViewVBLengths& m, CFont* font, COLORREF textColour,
                                       CPen* widePen)
{
    if (dc == nullptr)
        return;
    const float z = m.z;
    const long S = m.shadow;
    const long E = m.extra;
    const long L = item.left - origin.x + VbTrunc(8 * z);
    const long R = item.right - origin.x - S - E - VbTrunc(8 * z);
    const long Tp = item.top - origin.y + 2;
    const long B = Tp + VbTrunc(15 * z);
    const long cx = (L + R) / 2;
    const long cy = (Tp + B) / 2;
    // The symbol area is treated as 25 by 15 units and split into sixths: u across and v down. At
    // zoom 1 these are 4 and 2, and the boxes below stand one or two of them in from the sides.
    const long u = VbTrunc(25 * z / 6);
    const long v = VbTrunc(15 * z / 6);
    const long L1 = L + u;
    const long R1 = R - u;
    const long L2 = L + 2 * u;
    const long R2 = R - 2 * u;
    const long H = m.labelTextHeight;
    // The label takes a band of height H at the bottom of the item, above the shadow and the
    // stacked box.
    const long y0 = item.bottom - origin.y - S - E - H;
    auto P = [](long x, long y) { return POINT{static_cast<LONG>(x), static_cast<LONG>(y)}; };
    auto I = [](long value) { return static_cast<int>(value); };

    CBrush* oldBrush = dc->GetCurrentBrush();
    // White is the fill for all cases except the black parts, and the transparent mode keeps text
    // from wiping out what is around it. These settings, the text colour and the font are put back
    // at the end.
    dc->SelectStockObject(WHITE_BRUSH);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(textColour);
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    const long equalsX = cx - VbTrunc(9 * z / 2);
    auto lowerEquals = [&]() { VbEqualsMark(dc, equalsX, VbTrunc(cy + 2 * z), z); };

    switch (kindCode)
    {
    case 34:
        VbEqualsMark(dc, equalsX, cy - VbTrunc(5 * z / 2), z);
        break;
    case 35:
    case 36:
        VbCentredText(dc, kindCode == 35 ? u"all" : u"some", L, y0, R, y0 + H);
        // The mark is about 5 * z high and reaches z into the band of the word: at zoom 1 with y0
        // = 40 it covers 36 to 40.
        VbEqualsMark(dc, equalsX, VbTrunc(y0 - 5 * z + z), z);
        break;
    case 48:
    {
        const long d = m.arrowDiagonal;
        const long ym = Tp + v + VbTrunc(5 * z) - VbTrunc(z);
        const long ys = VbTrunc(ym + d + z);
        // The wide pen is for the circle and its slanting stroke only. It is put back before the
        // wedges below, whose filled triangles would otherwise grow thick edges.
        CPen* oldPen = widePen ? dc->SelectObject(widePen) : nullptr;
        dc->Ellipse(I(cx - VbTrunc(5 * z)), I(Tp + v), I(cx + VbTrunc(5 * z)), I(Tp + v + VbTrunc(10 * z)));
        const POINT p1 = P(VbTrunc(cx - d - z), ys);
        // The stroke covers 2 * d + z both ways, so it lies at 45 degrees and leaves the circle at
        // the lower left.
        VbLine(dc, p1.x, p1.y, cx + d, ym - d);
        if (oldPen)
            dc->SelectObject(oldPen);
        const POINT p2 = P(VbTrunc(cx + d + z), ys);
        const long k = B - ys;
        const long hh = k / 2;
        // The two wedges mirror each other: each has its point at p1 or p2 and widens outwards to
        // the bottom line B.
        VbLine(dc, p1.x - k, B, p1.x, p1.y);
        VbTriangle(dc, P(p1.x - k, B - hh), p1, P(p1.x - k + hh, B));
        VbLine(dc, p2.x + k, B, p2.x, p2.y);
        VbTriangle(dc, P(p2.x + k, B - hh), p2, P(p2.x + k - hh, B));
        break;
    }
    case 49:
    {
        const long y1 = Tp + v - 1;
        const long y2 = VbTrunc(cy + z - 1);
        // The cut at the left corners is a third of the box's height: a box from 10 to 19 gets
        // cuts of 3.
        const long n = (y2 - y1) / 3;
        const POINT points[] = {P(L2, y1 + n), P(L2 + n, y1), P(R2, y1), P(R2, y2), P(L2 + n, y2), P(L2, y2 - n)};
        QoRDFViewVB_Polygon(dc, points, 6);
        lowerEquals();
        break;
    }
    case 50:
        dc->Rectangle(I(L2), I(Tp + v), I(R2), I(VbTrunc(cy + z)));
        lowerEquals();
        break;
    case 51:
    {
        const long yt = item.top - origin.y + VbTrunc(15 * z / 2);
        long Y = VbTrunc(yt + 3 * z);
        // An even height splits into two equal halves. At zoom 1.5 with the item's top at 0, Tp is
        // 2 and Y is 15, which becomes 16, so each box is 7 high.
        if ((Y - Tp) % 2 != 0)
            Y += 1;
        const long h = (Y - Tp) / 2;
        const long w = std::min(3 * h, (R2 - L2) / 2);
        const long mm = (L2 + R2) / 2;
        const long e = h / 2;
        // The text goes first because the white boxes reach 3 * z into its band and must lie on
        // top.
        VbCentredText(dc, u"<>", L, yt, R, yt + H);
        dc->RoundRect(I(mm - w), I(Tp), I(mm), I(Tp + h), I(e), I(e));
        dc->RoundRect(I(mm), I(Y - h), I(mm + w), I(Y), I(e), I(e));
        // Drawn last, so that it covers the inner corners of the other two. At zoom 1 with the
        // item's top at 0 the boxes span rows 2 to 6, 6 to 10 and, for this one, 4 to 8.
        dc->RoundRect(I(mm - w + w / 2), I(Tp + e), I(mm + w / 2), I(Tp + e + h), I(e), I(e));
        break;
    }
    case 53:
    {
        VbCentredText(dc, u"<>", L, y0, R, y0 + H);
        const long Yd = VbTrunc(y0 + 3 * z);
        const long c = (Yd - Tp) / 2;
        // The box overlaps the text band by 3 * z and so comes after the text. Its corner size is
        // half of its height.
        dc->RoundRect(I(L2), I(Tp), I(R2), I(Yd), I(c), I(c));
        break;
    }
    case 54:
    {
        const long y2 = VbTrunc(cy + z);
        const long c = (y2 - Tp - v) / 2;
        dc->RoundRect(I(L2), I(Tp + v), I(R2), I(y2), I(c), I(c));
        lowerEquals();
        break;
    }
    case 55:
        dc->Rectangle(I(L1), I(Tp + v), I(R1), I(B - v));
        dc->SelectStockObject(BLACK_BRUSH);
        // Fills the half below the diagonal in black over the white rectangle.
        VbTriangle(dc, P(L1, B - v), P(R1, Tp + v), P(R1, B - v));
        break;
    default:
        break;
    }
    // A null font was never selected, so there is nothing to put back.
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldBrush);
}

HICON QoRDFViewVB_CharacteristicIcon(int row, bool set)
{
    // A letter for each characteristic: F functional, I inverse functional, T transitive, S
    // symmetric. A characteristic the property has shows its letter white on a dark square; one it
    // lacks a grey letter in a grey frame.
    using Map = std::array<const char*, 8>;
    static const Map letters[4] = {
        Map{"########", "#......#", "#.###..#", "#.#....#", "#.##...#", "#.#....#", "#.#....#", "########"},
        Map{"########", "#......#", "#..#...#", "#..#...#", "#..#...#", "#..#...#", "#..#...#", "########"},
        Map{"########", "#......#", "#.###..#", "#..#...#", "#..#...#", "#..#...#", "#..#...#", "########"},
        Map{"########", "#......#", "#..##..#", "#.#....#", "#..#...#", "#...#..#", "#.##...#", "########"},
    };
    // Each icon is made on first use and kept. The callers share the handle and must not destroy
    // it.
    static HICON icons[4][2] = {};
    if (row < 11 || row > 14)
        return nullptr;
    const int index = row - 11;
    // A reference into the cache, so the assignment below stores the new icon. An entry that is
    // still null is tried again on the next call.
    HICON& icon = icons[index][set ? 1 : 0];
    if (icon == nullptr)
    {
        Map picture = letters[index];
        if (set)
        {
            // The frame's inside filled: '.' inside becomes the dark ground, the letter white.
            static std::array<std::string, 8> filled[4];
            for (size_t y = 0; y < 8; ++y)
            {
                std::string text(letters[index][y]);
                for (size_t x = 0; x < 8; ++x)
                {
                    // The frame takes the ground's colour and disappears into it: the row
                    // "#.###..#" becomes "ddwwwddd".
                    const bool frame = y == 0 || y == 7 || x == 0 || x == 7;
                    if (frame)
                        text[x] = 'd';
                    else
                        text[x] = text[x] == '#' ? 'w' : 'd';
                }
                filled[index][y] = text;
                picture[y] = filled[index][y].c_str();
            }
            icon = VbMakeIcon(picture, {{'d', RGB(0, 0, 128)}, {'w', RGB(255, 255, 255)}});
        }
        else
            icon = VbMakeIcon(picture, {{'#', RGB(128, 128, 128)}});
    }
    return icon;
}

HICON QoRDFViewVB_LiteralIcon(bool datatype)
{
    using Map = std::array<const char*, 16>;
    // A page with "DT" for a typed literal, a speech bubble with "A" for one with a language.
    static const Map typed{"................", "..###########...", "..#.........#...", "..#.##..###.#...",
                           "..#.#.#..#..#...", "..#.#.#..#..#...", "..#.#.#..#..#...", "..#.##...#..#...",
                           "..#.........#...", "..#..#####..#...", "..#.........#...", "..#..#####..#...",
                           "..#.........#...", "..###########...", "................", "................"};
    static const Map language{"................", "................", "..###########...", ".#...........#..",
                              ".#.....#.....#..", ".#....#.#....#..", ".#...#...#...#..", ".#...#####...#..",
                              ".#...#...#...#..", ".#...#...#...#..", ".#...........#..", "..####.######...",
                              ".....#.#........", ".....##.........", ".....#..........", "................"};
    // Kept like the characteristic icons: one handle for each kind, created when first asked for
    // and shared afterwards, so callers do not destroy it.
    static HICON icons[2] = {};
    HICON& icon = icons[datatype ? 1 : 0];
    if (icon == nullptr)
        icon = VbMakeIcon(datatype ? typed : language, {{'#', RGB(0, 0, 128)}});
    return icon;
}
