#pragma once

// Drawing services shared by the custom-drawn controls: the default GUI fonts, colour arithmetic in
// the hue-lightness-saturation model on a 0..240 scale, gradient fills, and two geometry helpers
// that let row and column code be written once.

#include "platform/mfc/Dc.h"

CFont* GetDefaultGuiFont();
LOGFONTW* GetDefaultGuiLogFont();
LOGFONTW* GetDialogLogFont();
void InitDefaultGuiFonts();
LOGFONTW CreateDefaultGuiFont(const WCHAR* face, CFont& font);
bool IsTrueTypeFaceAvailable(const WCHAR* face, BYTE charSet);

void ColorRGBToHLS(COLORREF colour, short& hue, short& lightness, short& saturation);
COLORREF ColorHLSToRGB(short hue, short saturation, short lightness);
int HueToRGB(int m1, int m2, int hue);
short GetColorLightness(COLORREF colour);
COLORREF ScaleColorSatLight(COLORREF colour, float saturationFactor, float lightnessFactor);
COLORREF BlendColorLightness(COLORREF colour, float fraction);
COLORREF SetColorLightness(COLORREF colour, short lightness);
// Direction 0 left to right, 1 top to bottom, 2 top-left to bottom-right, 3 top-right to
// bottom-left; the rectangle is normalised in place.
void FillGradient(CDC* dc, RECT& rect, COLORREF first, COLORREF second, int direction);

// The first coordinate of the pair for the horizontal axis, the second for the vertical one.
inline LONG& AxisCoord(POINT& point, bool vertical)
{
    return vertical ? point.y : point.x;
}
inline LONG& AxisCoord(SIZE& size, bool vertical)
{
    return vertical ? size.cy : size.cx;
}
inline const LONG& AxisCoord(const POINT& point, bool vertical)
{
    return vertical ? point.y : point.x;
}
inline const LONG& AxisCoord(const SIZE& size, bool vertical)
{
    return vertical ? size.cy : size.cx;
}

// Intersects axis by axis; false as soon as one axis has no overlap (an axis already done stays
// written into out).
bool IntersectRects(RECT& out, const RECT& a, const RECT& b);
