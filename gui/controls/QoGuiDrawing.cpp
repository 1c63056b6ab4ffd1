/*
 * Supplies the default GUI fonts and the colour and rectangle arithmetic for drawing. The fonts
 * live in one static state that the first getter call fills, and the getters return pointers into
 * it, so a change made through them is seen by later callers. The colour helpers convert RGB to
 * hue, lightness and saturation in integers from 0 to 240, change one or two of these and convert
 * back. That round trip loses precision, which is why some helpers return early when nothing
 * changes.
 */
#include "gui/controls/QoGuiDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/fontenum.h>

namespace qo_guidrawing_detail
{
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// Stands in for the hue of greys, which have none; ColorHLSToRGB ignores it when the saturation is
// 0.
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

struct FontState
{
    CFont defaultFont;
    LOGFONTW defaultLog{};
    CFont dialogFont;
    LOGFONTW dialogLog{};
    bool done = false;
};

FontState& Fonts()
{
    static FontState state;
    return state;
}

// Cuts the name to LF_FACESIZE - 1 characters so that the terminator fits; a null face gives an
// empty name.
void CopyFace(LOGFONTW& log, const WCHAR* face)
{
    size_t i = 0;
    for (; face != nullptr && face[i] != 0 && i < LF_FACESIZE - 1; ++i)
        log.lfFaceName[i] = face[i];
    log.lfFaceName[i] = 0;
}
} // namespace qo_guidrawing_detail

bool IsTrueTypeFaceAvailable(const WCHAR* face, BYTE charSet)
{
    (void)charSet;
    // Every face that fontconfig offers here is a scalable outline face.
    return face != nullptr && face[0] != 0 && wxFontEnumerator::IsValidFacename(QoMapFaceName(face));
}

LOGFONTW CreateDefaultGuiFont(const WCHAR* face, CFont& font)
{
    LOGFONTW log{};
    qo_guidrawing_detail::CopyFace(log, face);
    log.lfHeight = -11;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HFONT reference = nullptr;
    for (int stock : {SYSTEM_FONT, DEFAULT_GUI_FONT})
    {
        auto* candidate = static_cast<HFONT>(GetStockObject(stock));
        HGDIOBJ old = dc.SelectObject(candidate);
        TEXTMETRICW metrics{};
        dc.GetTextMetrics(&metrics);
        dc.SelectObject(old);
        // The first stock font that is TrueType serves as reference. If neither is, the requested
        // face is used with its character set left at 0.
        if ((metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0)
        {
            reference = candidate;
            break;
        }
    }
    if (reference != nullptr)
    {
        LOGFONTW referenceLog{};
        GetObjectW(reference, sizeof(referenceLog), &referenceLog);
        // An available face takes just the character set from the reference; otherwise the whole
        // reference description replaces it, including the height set above.
        if (IsTrueTypeFaceAvailable(log.lfFaceName, referenceLog.lfCharSet))
            log.lfCharSet = referenceLog.lfCharSet;
        else
            log = referenceLog;
    }
    // The caller's CFont may already hold a font, which has to go before a new one can be
    // attached.
    font.DeleteObject();
    font.CreateFontIndirect(&log);
    return log;
}

void InitDefaultGuiFonts()
{
    auto& state = qo_guidrawing_detail::Fonts();
    if (state.done)
        return;
    state.defaultLog = CreateDefaultGuiFont(u"Arial", state.defaultFont);
    state.dialogLog = LOGFONTW{};
    state.dialogLog.lfHeight = -11;
    state.dialogLog.lfCharSet = DEFAULT_CHARSET;
    qo_guidrawing_detail::CopyFace(state.dialogLog, u"MS Shell Dlg");
    state.dialogFont.CreateFontIndirect(&state.dialogLog);
    state.done = true;
}

CFont* GetDefaultGuiFont()
{
    InitDefaultGuiFonts();
    return &qo_guidrawing_detail::Fonts().defaultFont;
}

LOGFONTW* GetDefaultGuiLogFont()
{
    InitDefaultGuiFonts();
    return &qo_guidrawing_detail::Fonts().defaultLog;
}

LOGFONTW* GetDialogLogFont()
{
    InitDefaultGuiFonts();
    return &qo_guidrawing_detail::Fonts().dialogLog;
}

// Gives lightness before saturation, while ColorHLSToRGB takes saturation first. Pure red has max
// 255 and min 0, so lightness is 61455 / 510 = 120, saturation 240 and hue 0.
void ColorRGBToHLS(COLORREF colour, short& hue, short& lightness, short& saturation)
{
    using namespace qo_guidrawing_detail;
    int r = GetRValue(colour);
    int g = GetGValue(colour);
    int b = GetBValue(colour);
    int max = std::max({r, g, b});
    int min = std::min({r, g, b});
    int l = ((max + min) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    int h;
    int s;
    if (max == min)
    {
        s = 0;
        h = kUndefinedHue;
    }
    else
    {
        // Greys were handled above, so neither d nor sum can be 0 in the divisions below.
        int d = max - min;
        int sum = l <= kHlsMax / 2 ? max + min : 2 * kRgbMax - max - min;
        s = (d * kHlsMax + sum / 2) / sum;
        int rDelta = ((max - r) * (kHlsMax / 6) + d / 2) / d;
        int gDelta = ((max - g) * (kHlsMax / 6) + d / 2) / d;
        int bDelta = ((max - b) * (kHlsMax / 6) + d / 2) / d;
        if (r == max)
            h = bDelta - gDelta;
        else if (g == max)
            h = kHlsMax / 3 + rDelta - bDelta;
        else
            h = 2 * kHlsMax / 3 + gDelta - rDelta;
        // Reds that lean to blue come out negative: RGB(255, 0, 128) has deltas of 40 for green
        // and 20 for blue, so h is -20 and wraps to 220.
        if (h < 0)
            h += kHlsMax;
        if (h > kHlsMax)
            h -= kHlsMax;
    }
    hue = short(h);
    lightness = short(l);
    saturation = short(s);
}

// Ramps from m1 up to m2 over hues 0 to 40, holds m2 up to 120, falls back to m1 by 160 and stays
// there. One wrap each way is enough, because the caller shifts a hue of 0 to 240 by at most 80.
int HueToRGB(int m1, int m2, int hue)
{
    using namespace qo_guidrawing_detail;
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return m1 + ((m2 - m1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return m2;
    if (hue < kHlsMax * 2 / 3)
        return m1 + ((m2 - m1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return m1;
}

COLORREF ColorHLSToRGB(short hue, short saturation, short lightness)
{
    using namespace qo_guidrawing_detail;
    int l = std::min<int>(lightness, kHlsMax);
    int s = saturation;
    if (s == 0)
    {
        BYTE grey = BYTE(l * kRgbMax / kHlsMax);
        return RGB(grey, grey, grey);
    }
    // For red, with lightness 120 and saturation 240, m2 is 240 and m1 is 0. The channels read
    // hues 80, 0 and -80 (wrapped to 160), which gives 255, 0 and 0.
    int m2 = l > kHlsMax / 2 ? l + s - (l * s + kHlsMax / 2) / kHlsMax
                             : (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax;
    int m1 = 2 * l - m2;
    auto channel = [&](int h)
    { return BYTE(std::clamp((HueToRGB(m1, m2, h) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, 255)); };
    return RGB(channel(hue + kHlsMax / 3), channel(hue), channel(hue - kHlsMax / 3));
}

// Uses the same formula as ColorRGBToHLS with its constants written out, so the two must be
// changed together.
short GetColorLightness(COLORREF colour)
{
    int max = std::max({GetRValue(colour), GetGValue(colour), GetBValue(colour)});
    int min = std::min({GetRValue(colour), GetGValue(colour), GetBValue(colour)});
    return short(((max + min) * 240 + 255) / 510);
}

COLORREF ScaleColorSatLight(COLORREF colour, float saturationFactor, float lightnessFactor)
{
    float fs = std::fabs(saturationFactor);
    float fl = std::fabs(lightnessFactor);
    short h;
    short l;
    short s;
    ColorRGBToHLS(colour, h, l, s);
    // A lightness of 0 cannot grow by multiplying, so the factor's excess over 1 is used instead:
    // black scaled by 1.5 gets lightness 120, a mid grey.
    int lightness = l != 0 ? std::min(int(l * fl), 240) : std::clamp(int((fl - 1.0f) * 240), 0, 240);
    int saturation = std::min(int(s * fs), 240);
    return ColorHLSToRGB(h, short(saturation), short(lightness));
}

COLORREF BlendColorLightness(COLORREF colour, float fraction)
{
    if (fraction >= 1.0f)
        return RGB(255, 255, 255);
    if (fraction <= -1.0f)
        return RGB(0, 0, 0);
    if (fraction == 0.0f)
        return colour;
    short h;
    short l;
    short s;
    ColorRGBToHLS(colour, h, l, s);
    // Moves the lightness by a fraction of the way to white or black: from 120, a fraction of 0.5
    // gives 180 and -0.5 gives 60.
    float lightness = fraction > 0 ? l + (240 - l) * fraction : l + l * fraction;
    return ColorHLSToRGB(h, s, short(lightness));
}

COLORREF SetColorLightness(COLORREF colour, short lightness)
{
    short h;
    short l;
    short s;
    ColorRGBToHLS(colour, h, l, s);
    // Converting back could alter the colour: RGB(128, 128, 128) has lightness 120, which turns
    // into 127.
    if (lightness == l)
        return colour;
    return ColorHLSToRGB(h, s, lightness);
}

// Directions 0 and 1 run left to right and top to bottom; 2 runs from the top left corner to the
// bottom right, and 3 from the top right to the bottom left. Other values draw nothing, but the
// caller's rectangle is still normalized.
void FillGradient(CDC* dc, RECT& rect, COLORREF first, COLORREF second, int direction)
{
    if (dc == nullptr)
        return;
    CRect normal(rect);
    normal.NormalizeRect();
    rect = normal;
    COLORREF average =
        RGB((GetRValue(first) + GetRValue(second)) / 2, (GetGValue(first) + GetGValue(second)) / 2,
            (GetBValue(first) + GetBValue(second)) / 2);
    auto vertex = [](LONG x, LONG y, COLORREF c)
    {
        // Vertex colours are 16 bits wide, so each 8-bit channel goes into the high byte.
        return TRIVERTEX{
            x, y, COLOR16(GetRValue(c) << 8), COLOR16(GetGValue(c) << 8), COLOR16(GetBValue(c) << 8), 0};
    };
    if (direction == 0 || direction == 1)
    {
        TRIVERTEX vertices[2] = {vertex(rect.left, rect.top, first), vertex(rect.right, rect.bottom, second)};
        GRADIENT_RECT mesh{0, 1};
        dc->GradientFill(vertices, 2, &mesh, 1, direction == 0 ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
        return;
    }
    if (direction == 2 || direction == 3)
    {
        bool down = direction == 2;
        TRIVERTEX vertices[4] = {vertex(rect.left, rect.top, down ? first : average),
                                 vertex(rect.right, rect.top, down ? average : first),
                                 vertex(rect.right, rect.bottom, down ? second : average),
                                 vertex(rect.left, rect.bottom, down ? average : second)};
        // The triangles share the edge from top right to bottom left. With the average at the two
        // corners off the gradient's direction, both belong to one even ramp and no seam shows.
        GRADIENT_TRIANGLE mesh[2] = {{0, 1, 3}, {1, 2, 3}};
        dc->GradientFill(vertices, 4, mesh, 2, GRADIENT_FILL_TRIANGLE);
    }
}

// Rectangles that merely touch do not intersect: 0 to 10 and 10 to 20 give false, 0 to 10 and 5 to
// 20 give 5 to 10. On false, out may already hold the horizontal overlap, so its contents count
// only when the result is true.
bool IntersectRects(RECT& out, const RECT& a, const RECT& b)
{
    auto axis = [](LONG aLow, LONG aHigh, LONG bLow, LONG bHigh, LONG& low, LONG& high)
    {
        if (aLow <= bLow)
        {
            if (bLow >= aHigh)
                return false;
        }
        else if (aLow >= bHigh)
            return false;
        low = std::max(aLow, bLow);
        high = std::min(aHigh, bHigh);
        return true;
    };
    if (!axis(a.left, a.right, b.left, b.right, out.left, out.right))
        return false;
    return axis(a.top, a.bottom, b.top, b.bottom, out.top, out.bottom);
}
