// Mapping modes: logical to device conversion through origins and extents, and drawing that follows
// the scale on a printer's page.

#include <gtest/gtest.h>

#include <climits>

#include "platform/mfc/PrintDc.h"
#include "tests/support/GuiTestSupport.h"

namespace dc_mapping_test
{
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The product is worked out wider than an int and only the result has to fit: INT_MAX x 2 / 2 is
// fine, INT_MAX x 2 / 1 gives -1. A zero denominator gives -1 too. Halves go away from zero for
// either sign: 10 / 4 = 2.5 becomes 3, -2.5 becomes -3, and 794 x 75 / 100 = 595.5 becomes 596.
TEST(DcMapping, MulDivRoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit)
{
    struct Case
    {
        int number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {10, 1, 3, 3},        {10, 1, 4, 3},
        {-10, 1, 4, -3},      {10, -1, 4, -3},
        {-10, -1, 4, 3},      {7, 2, 2, 7},
        {794, 75, 100, 596},  {1, 1, 0, -1},
        {INT_MAX, 2, 1, -1},  {INT_MAX, 2, 2, INT_MAX},
        {96, 0, 100, 0},      {-7, 1, -2, 4},
        {INT_MIN, 1, -1, -1}, {100000, 100000, 4, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.number << " x " << c.numerator << " / " << c.denominator);
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected);
    }
}

// Device = (logical - window origin) x viewport extent / window extent + viewport origin. With
// origins 10 and 7 and a scale of 2, x = 15 gives (15 - 10) x 2 + 7 = 17. In text mode the scale
// stays 1 and only the origins count.
TEST(DcMapping, PointsGoThroughOriginsAndExtents)
{
    struct Case
    {
        const char* name;
        int mode;
        POINT windowOrg;
        SIZE windowExt;
        POINT viewportOrg;
        SIZE viewportExt;
        POINT logical;
        POINT device;
    };
    // In the rounded case 3 x 0.75 = 2.25 goes to 2 and 5 x 0.75 = 3.75 to 4. In the isotropic
    // case the axes would scale by 4 and 2, and both take 2.
    const Case cases[] = {
        {"text mode ignores extents", MM_TEXT, {0, 0}, {96, 96}, {0, 0}, {300, 300}, {10, 20}, {10, 20}},
        {"text mode with origins", MM_TEXT, {5, 6}, {1, 1}, {100, 200}, {1, 1}, {10, 20}, {105, 214}},
        {"screen to a 192 dpi printer",
         MM_ANISOTROPIC,
         {0, 0},
         {96, 96},
         {0, 0},
         {192, 192},
         {10, 20},
         {20, 40}},
        {"three quarters, rounded", MM_ANISOTROPIC, {0, 0}, {100, 100}, {0, 0}, {75, 75}, {3, 5}, {2, 4}},
        {"axes apart", MM_ANISOTROPIC, {0, 0}, {1, 2}, {0, 0}, {3, 1}, {10, 10}, {30, 5}},
        {"window origin then scale, then viewport origin",
         MM_ANISOTROPIC,
         {10, 10},
         {1, 1},
         {7, 9},
         {2, 2},
         {15, 20},
         {17, 29}},
        {"isotropic takes the smaller scale",
         MM_ISOTROPIC,
         {0, 0},
         {10, 10},
         {0, 0},
         {40, 20},
         {10, 10},
         {20, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoMemorySurface surface(8, 8);
        CDC& dc = surface.dc;
        // SetMapMode returns the mode before, which is text on a new surface. It comes before the
        // extents because text mode ignores them, and the window extent is set before the viewport
        // extent because isotropic mode fits the viewport to it.
        EXPECT_EQ(dc.SetMapMode(c.mode), MM_TEXT);
        dc.SetWindowOrg(c.windowOrg.x, c.windowOrg.y);
        dc.SetWindowExt(c.windowExt.cx, c.windowExt.cy);
        dc.SetViewportOrg(c.viewportOrg.x, c.viewportOrg.y);
        dc.SetViewportExt(c.viewportExt.cx, c.viewportExt.cy);
        POINT p = c.logical;
        dc.LPtoDP(&p);
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        // Back to logical: exact where the scale does not shrink.
        POINT back = c.device;
        dc.DPtoLP(&back);
        // A shrinking scale loses digits: 5 goes to device 4, which is 5.33 on the way back. Only
        // x is compared, since y may shrink alone, as in the case with the axes apart.
        if (c.viewportExt.cx >= c.windowExt.cx || c.mode == MM_TEXT)
        {
            EXPECT_EQ(back.x, c.logical.x);
        }
    }
}

TEST(DcMapping, TextModeResetsExtentsAndRestoreDCBringsTheMappingBack)
{
    QoMemorySurface surface(8, 8);
    CDC& dc = surface.dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(96, 96);
    dc.SetViewportExt(288, 144);
    // Saved with the scales 288 / 96 = 3 across and 144 / 96 = 1.5 down. Everything changed after
    // this has to be undone by RestoreDC.
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    EXPECT_EQ(dc.GetWindowExt(), CSize(1, 1));
    EXPECT_EQ(dc.GetViewportExt(), CSize(1, 1));
    // A zero extent is refused.
    dc.SetMapMode(MM_ANISOTROPIC);
    // The setter returns the extent it found. One zero is enough to refuse the pair, so the 5
    // isn't taken either.
    EXPECT_EQ(dc.SetWindowExt(0, 5), CSize(1, 1));
    EXPECT_EQ(dc.GetWindowExt(), CSize(1, 1));
    ASSERT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(dc.GetViewportExt(), CSize(288, 144));
    // A size is only scaled and not moved by the origins: 10 x 3 = 30 and 10 x 1.5 = 15.
    SIZE size{10, 10};
    dc.LPtoDP(&size);
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 15);
}

// The columns of a row of the page inked (not white).
std::string InkRow(const wxImage& image, int y, int from, int to)
{
    // One character for each column from the first up to, but not including, the last: a dot for
    // white and a hash for any other colour.
    std::string row;
    for (int x = from; x < to; ++x)
        row += QoImagePixel(image, x, y) == RGB(255, 255, 255) ? '.' : '#';
    return row;
}

// The horizontal extent of the ink in rows top..bottom: {first, last + 1}, {0, 0} when none.
std::pair<int, int> InkSpan(const wxImage& image, int top, int bottom)
{
    // The starting values lie outside any image, so the first inked pixel sets both; last is still
    // -1 when there was none.
    int first = INT_MAX;
    int last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (QoImagePixel(image, x, y) != RGB(255, 255, 255))
            {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last < 0 ? std::pair(0, 0) : std::pair(first, last + 1);
}

TEST(DcMapping, PrintedPageFollowsTheScaleInFillsClipsAndText)
{
    QoImagePrintDC page(CSize(40, 40));
    ASSERT_TRUE(page.IsOpen());
    EXPECT_EQ(page.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(page.GetDeviceCaps(HORZRES), 40);
    page.SetMapMode(MM_ANISOTROPIC);
    page.SetWindowExt(96, 96);
    page.SetViewportExt(192, 192);
    // At a scale of 2 this covers device columns 2 to 5 and rows 2 and 3, which is why row 4 is
    // checked to be empty.
    page.FillSolidRect(1, 1, 2, 1, kBlack);
    // A clip of device pixels keeps its device place under the scale: logical 5..10 is device 10..20,
    // cut to device 12..16.
    CRgn region;
    region.CreateRectRgn(12, 6, 16, 8);
    page.SelectClipRgn(&region);
    page.FillSolidRect(5, 0, 5, 10, kRed);
    // The clip is lifted before the box is read, so the box is the whole page in logical units: 40
    // / 2 = 20.
    page.SelectClipRgn(nullptr);
    CRect box;
    page.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 20, 20));
    wxImage image = page.GetImage();
    EXPECT_EQ(InkRow(image, 2, 0, 8), "..####..");
    EXPECT_EQ(InkRow(image, 3, 0, 8), "..####..");
    EXPECT_EQ(InkRow(image, 4, 0, 8), "........");
    // Clip columns 12 to 15 are characters 4 to 7 of a row read from 8. Row 8 stays empty because
    // the region's bottom edge is not part of it.
    EXPECT_EQ(QoImageRow(image, 6, 8, 20, kRed), "....####....");
    EXPECT_EQ(QoImageRow(image, 8, 8, 20, kRed), "............");
}

TEST(DcMapping, TextGrowsWithTheViewportExtent)
{
    auto inkWidth = [](int percent)
    {
        // Wide enough for the text at double size. Ink cut off at the right edge would make the
        // measured ratio too small.
        QoImagePrintDC page(CSize(600, 120));
        page.SetMapMode(MM_ANISOTROPIC);
        page.SetWindowExt(100, 100);
        page.SetViewportExt(percent, percent);
        page.SetBkMode(TRANSPARENT);
        page.TextOut(2, 2, u"Thing Person Organization", 25);
        auto [first, end] = InkSpan(page.GetImage(), 0, 120);
        // The start of the text scales as well, from 2 to 4 at 200 percent, so the width is taken
        // from ink to ink and not from the page's edge.
        return end - first;
    };
    const int single = inkWidth(100);
    const int twice = inkWidth(200);
    // Stops the test if little or nothing was drawn, which also keeps the divisions below away
    // from zero. The ratios have a tolerance because glyphs need not scale to the exact pixel.
    ASSERT_GT(single, 40);
    EXPECT_NEAR(double(twice) / single, 2.0, 0.15);
    EXPECT_NEAR(double(inkWidth(50)) / single, 0.5, 0.1);
}
} // namespace dc_mapping_test
