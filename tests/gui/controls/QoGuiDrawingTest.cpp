/*
 * Checks the drawing helpers against worked values: colour conversion and lightness changes,
 * rectangle overlap, default fonts and gradient fills. Hue, lightness and saturation run on a
 * scale of 240, and the lightness tests lean on the conversion that the first test pins down.
 * Gradients are painted onto a memory surface and read back as pixels from one image taken after
 * the fills.
 */
#include <gtest/gtest.h>

#include "gui/controls/QoGuiDrawing.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
TEST(QoGuiDrawing, RgbToHlsOfKnownColours)
{
    struct Case
    {
        COLORREF colour;
        short hue;
        short lightness;
        short saturation;
    };
    // Lightness is the mean of the largest and smallest channel, scaled from 255 to 240: for
    // RGB(0, 128, 128) that is 64 of 255, so 60. Greys have no hue of their own and report 160
    // with saturation 0; blue has 160 too, so only the saturation tells them apart.
    const Case cases[] = {
        {RGB(255, 0, 0), 0, 120, 240},    {RGB(255, 255, 255), 160, 240, 0},
        {RGB(0, 0, 0), 160, 0, 0},        {RGB(0, 255, 0), 80, 120, 240},
        {RGB(0, 0, 255), 160, 120, 240},  {RGB(128, 128, 128), 160, 120, 0},
        {RGB(255, 255, 0), 40, 120, 240}, {RGB(0, 128, 128), 120, 60, 240},
    };
    for (const Case& c : cases)
    {
        // In hex a COLORREF reads blue, green, red, so pure red is traced as ff and pure blue as
        // ff0000.
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        short h;
        short l;
        short s;
        ColorRGBToHLS(c.colour, h, l, s);
        EXPECT_EQ(h, c.hue);
        EXPECT_EQ(l, c.lightness);
        EXPECT_EQ(s, c.saturation);
        EXPECT_EQ(GetColorLightness(c.colour), c.lightness);
        // Greys come back without rounding: 128 becomes 127.
        COLORREF back = c.colour == RGB(128, 128, 128) ? RGB(127, 127, 127) : c.colour;
        // The argument order differs between the two directions: the first call fills hue,
        // lightness, saturation, this one takes hue, saturation, lightness. All are numbers, so a
        // swap would compile.
        EXPECT_EQ(ColorHLSToRGB(h, s, l), back);
    }
}

TEST(QoGuiDrawing, LightnessArithmetic)
{
    // The factor runs from black at -1 through unchanged at 0 to white at 1; -1.5 lies beyond the
    // end and still gives black.
    EXPECT_EQ(BlendColorLightness(RGB(10, 20, 30), 1.0f), RGB(255, 255, 255));
    EXPECT_EQ(BlendColorLightness(RGB(10, 20, 30), -1.5f), RGB(0, 0, 0));
    EXPECT_EQ(BlendColorLightness(RGB(10, 20, 30), 0.0f), RGB(10, 20, 30));
    EXPECT_GT(GetColorLightness(BlendColorLightness(RGB(200, 0, 0), 0.5f)),
              GetColorLightness(RGB(200, 0, 0)));
    EXPECT_LT(GetColorLightness(BlendColorLightness(RGB(200, 0, 0), -0.5f)),
              GetColorLightness(RGB(200, 0, 0)));
    // Setting a colour to the lightness it already has must give back the exact channels, with no
    // rounding loss.
    EXPECT_EQ(SetColorLightness(RGB(12, 34, 56), GetColorLightness(RGB(12, 34, 56))), RGB(12, 34, 56));
    EXPECT_EQ(GetColorLightness(SetColorLightness(RGB(255, 0, 0), 180)), 180);
    EXPECT_EQ(ColorHLSToRGB(0, 0, 300), RGB(255, 255, 255)) << "lightness above 240 counts as 240";
    // Black has no lightness to scale: factors above 1 make it grey.
    EXPECT_EQ(ScaleColorSatLight(RGB(0, 0, 0), 1.0f, 1.5f), ColorHLSToRGB(160, 0, 120));
    EXPECT_EQ(ScaleColorSatLight(RGB(0, 0, 0), 1.0f, 0.5f), RGB(0, 0, 0));
    EXPECT_EQ(ScaleColorSatLight(RGB(255, 0, 0), -1.0f, -1.0f), RGB(255, 0, 0)) << "negative factors by size";
    // With limits 0 and 240 the channel climbs over the first 40 hue units, so hue 20 gives 120.
    // It stays at 240 up to hue 120 and falls to 0 at 160, which is why the wrapped hue 140 gives
    // 120 again.
    EXPECT_EQ(HueToRGB(0, 240, 20), 120);
    EXPECT_EQ(HueToRGB(0, 240, 100), 240);
    EXPECT_EQ(HueToRGB(0, 240, -100), 120) << "hue wraps to 140";
}

TEST(QoGuiDrawing, IntersectRectsAxisByAxis)
{
    struct Case
    {
        RECT a;
        RECT b;
        bool result;
        RECT out;
    };
    // Rectangles that merely touch do not overlap, but an empty one at the other's top left corner
    // does, with an empty result. In the last case the x axis overlaps and is written as 2 to 4,
    // while the disjoint y axis keeps its old values.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
        {{5, 5, 20, 20}, {0, 0, 10, 10}, true, {5, 5, 10, 10}},
        {{0, 0, 3, 3}, {5, 5, 20, 20}, false, {-1, -1, -1, -1}},
        {{0, 0, 10, 10}, {0, 0, 0, 0}, true, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {-1, -1, -1, -1}},
        {{0, 0, 10, 10}, {2, 20, 4, 30}, false, {2, -1, 4, -1}},
    };
    for (const Case& c : cases)
    {
        // The -1 values mark coordinates that the call left unwritten.
        RECT out{-1, -1, -1, -1};
        EXPECT_EQ(IntersectRects(out, c.a, c.b), c.result);
        EXPECT_EQ(CRect(out), CRect(c.out));
    }
    POINT p{3, 4};
    // AxisCoord returns a reference, so the assignment changes the point itself; true picks y or
    // cy, false picks x or cx.
    AxisCoord(p, true) = 9;
    EXPECT_EQ(p.y, 9);
    EXPECT_EQ(AxisCoord(p, false), 3);
    SIZE s{5, 6};
    EXPECT_EQ(AxisCoord(s, true), 6);
}

TEST(QoGuiDrawing, DefaultFonts)
{
    LOGFONTW* gui = GetDefaultGuiLogFont();
    EXPECT_EQ(gui->lfHeight, -11);
    EXPECT_EQ(std::u16string(gui->lfFaceName), u"Arial")
        << "Arial is installed here (through its metric twin)";
    ASSERT_NE(GetDefaultGuiFont()->m_hObject, nullptr);
    LOGFONTW* dialog = GetDialogLogFont();
    EXPECT_EQ(dialog->lfHeight, -11);
    EXPECT_EQ(dialog->lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::u16string(dialog->lfFaceName), u"MS Shell Dlg");
    // Both calls return the same pointer, so callers share one font object.
    EXPECT_EQ(GetDefaultGuiFont(), GetDefaultGuiFont());
    EXPECT_TRUE(IsTrueTypeFaceAvailable(u"Arial", ANSI_CHARSET));
    EXPECT_FALSE(IsTrueTypeFaceAvailable(u"No Such Face At All", ANSI_CHARSET));
    CFont font;
    LOGFONTW fallback = CreateDefaultGuiFont(u"No Such Face At All", font);
    EXPECT_NE(std::u16string(fallback.lfFaceName), u"No Such Face At All")
        << "a missing face takes the system font";
}

TEST(QoGuiDrawing, GradientsRunBetweenTheColours)
{
    QoMemorySurface surface(40, 40);
    // Left and right, and top and bottom, are swapped on purpose to make the fill sort them.
    RECT rect{30, 20, 0, 0};
    FillGradient(&surface.dc, rect, RGB(0, 0, 0), RGB(200, 100, 0), 0);
    EXPECT_EQ(CRect(rect), CRect(0, 0, 30, 20)) << "normalised in place";
    RECT diagonal{0, 20, 40, 40};
    FillGradient(&surface.dc, diagonal, RGB(255, 0, 0), RGB(0, 0, 255), 2);
    // A null DC has to be accepted without a crash.
    FillGradient(nullptr, diagonal, 0, 0, 0);
    wxImage image = surface.Image();
    EXPECT_EQ(QoImagePixel(image, 0, 5), RGB(0, 0, 0));
    // Column 15 is halfway across the 30 pixel width, so each channel is at half its end value.
    EXPECT_EQ(QoImagePixel(image, 15, 5), RGB(100, 50, 0));
    EXPECT_EQ(QoImagePixel(image, 35, 5), RGB(255, 255, 255)) << "outside the rectangle";
    COLORREF topLeft = QoImagePixel(image, 0, 20);
    COLORREF bottomRight = QoImagePixel(image, 39, 39);
    // The corner pixels may lie slightly inside the diagonal's ends, so they are checked for being
    // nearly pure, not exact.
    EXPECT_GT(GetRValue(topLeft), 240);
    EXPECT_GT(GetBValue(bottomRight), 240);
    COLORREF middle = QoImagePixel(image, 20, 30);
    EXPECT_NEAR(GetRValue(middle), 127, 12);
    EXPECT_NEAR(GetBValue(middle), 127, 12);
}
} // namespace
