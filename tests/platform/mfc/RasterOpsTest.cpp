// Mix modes and raster operations pixel by pixel, the window overlay, device-independent bitmaps
// and icon masks.

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "platform/mfc/Dib.h"
#include "platform/mfc/Icons.h"
#include "platform/mfc/RasterOverlay.h"
#include "platform/mfc/Wnd.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WindowGrab.h"

namespace qo_raster_ops_test
{
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Four coloured stripes, so that a mix shows on more than one colour.
void PaintStripes(CDC& dc, int width, int height)
{
    const COLORREF colours[] = {kRed, RGB(12, 200, 99), kBlue, RGB(250, 128, 7)};
    // The stripes fill the surface only when the width divides by 4, as 16, 40 and 900 do. At 40
    // each stripe is 10 pixels wide.
    for (int i = 0; i < 4; ++i)
        dc.FillSolidRect(i * width / 4, 0, width / 4, height, colours[i]);
}

TEST(RasterOpsTest, TruthTablesGiveTheNamedOperations)
{
    struct Case
    {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, 0x00F0F0},    {SRCAND, 0x00C0C0},    {SRCPAINT, 0x00FCFC}, {SRCINVERT, 0x003C3C},
        {NOTSRCCOPY, 0xFF0F0F}, {DSTINVERT, 0xFF3333}, {PATCOPY, 0x5555AA},  {PATINVERT, 0x559966},
        {BLACKNESS, 0},         {WHITENESS, 0xFFFFFF},
    };
    // In the low byte the pattern is 10101010, the source 11110000 and the destination 11001100.
    // Its eight bits therefore hold all eight combinations of the three inputs, and a wrong entry
    // in the truth table shows as a wrong bit. For SRCAND, F0 and CC give C0.
    const COLORREF p = 0x5555AA;
    const COLORREF s = 0x00F0F0;
    const COLORREF d = 0x00CCCC;
    // Bits 16 to 23 of a raster operation code are its truth table; the shift and mask cut them
    // out.
    for (const Case& c : cases)
        EXPECT_EQ(QoApplyRop3((c.rop >> 16) & 0xFF, p, s, d), c.expected) << std::hex << c.rop;
    // R2_NOT ignores the pen: 0x00FF0F inverted is 0xFF00F0. R2_NOTXORPEN with a black pen comes
    // to the same, since a xor with 0 changes nothing before the inversion.
    EXPECT_EQ(QoApplyRop2(R2_NOT, 0x123456, 0x00FF0F), 0xFF00F0u);
    EXPECT_EQ(QoApplyRop2(R2_XORPEN, 0x0000FF, 0x00FF0F), 0x00FFF0u);
    EXPECT_EQ(QoApplyRop2(R2_NOTXORPEN, 0, 0x00FF0F), 0xFF00F0u);
    EXPECT_EQ(QoApplyRop2(R2_COPYPEN, 0x123456, 0xABCDEF), 0x123456u);
}

// A figure mixed in once changes exactly its pixels; mixed in again it leaves the picture as it was.
TEST(RasterOpsTest, MixedFiguresDrawnTwiceRestoreThePicture)
{
    struct Case
    {
        int mode;
        COLORREF pen;
    } cases[] = {{R2_NOT, kBlack}, {R2_XORPEN, RGB(0x0F, 0xF0, 0x33)}, {R2_NOTXORPEN, kBlack}};
    // Each of these modes undoes itself, because inverting twice, or mixing in the same pen twice
    // by xor, gives the first value back. A mode such as R2_COPYPEN could not pass here.
    for (const Case& c : cases)
    {
        QoMemorySurface surface(40, 20);
        PaintStripes(surface.dc, 40, 20);
        wxImage before = surface.Image();
        CPen pen(PS_SOLID, 1, c.pen);
        CPen* oldPen = surface.dc.SelectObject(&pen);
        // With a filled interior the pixels inside the rectangle would be mixed as well, and the
        // outline test below would not hold.
        surface.dc.SelectStockObject(NULL_BRUSH);
        surface.dc.SetROP2(c.mode);
        surface.dc.Rectangle(2, 3, 38, 17);
        wxImage once = surface.Image();
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 20; ++y)
            {
                // The right and bottom edges given to Rectangle are exclusive, so the outline runs
                // through columns 2 and 37 and rows 3 and 16. A corner lies on two sides but may
                // be mixed only once; mixed twice it would look untouched.
                bool onOutline =
                    (x >= 2 && x < 38 && (y == 3 || y == 16)) || (y >= 3 && y < 17 && (x == 2 || x == 37));
                COLORREF was = QoImagePixel(before, x, y);
                COLORREF expected = onOutline ? QoApplyRop2(c.mode, c.pen, was) : was;
                ASSERT_EQ(QoImagePixel(once, x, y), expected) << "mode " << c.mode << " at " << x << "," << y;
            }
        surface.dc.Rectangle(2, 3, 38, 17);
        // The line is drawn there and back to nothing in the same way. LineTo leaves out its end
        // point, so a line to 40 covers columns 0 to 39.
        surface.dc.MoveTo(0, 10);
        surface.dc.LineTo(40, 10);
        surface.dc.MoveTo(0, 10);
        surface.dc.LineTo(40, 10);
        wxImage twice = surface.Image();
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 20; ++y)
                ASSERT_EQ(QoImagePixel(twice, x, y), QoImagePixel(before, x, y)) << "mode " << c.mode;
        // The pen is declared after the surface and so is destroyed before it; it must not still
        // be selected then.
        surface.dc.SelectObject(oldPen);
    }
}

TEST(RasterOpsTest, BlitsCombineSourceDestinationAndBrushPerPixel)
{
    // The set mixes operations that read the source, the destination or the brush, so each input
    // of the truth table is put to use.
    const DWORD rops[] = {SRCAND,    SRCPAINT,  SRCINVERT,  NOTSRCCOPY,
                          DSTINVERT, PATINVERT, MERGEPAINT, SRCERASE};
    for (DWORD rop : rops)
    {
        QoMemorySurface source(16, 8);
        PaintStripes(source.dc, 16, 8);
        QoMemorySurface target(16, 8);
        target.dc.FillSolidRect(0, 0, 8, 8, RGB(0x33, 0xCC, 0x0F));
        target.dc.FillSolidRect(8, 0, 8, 8, RGB(0xF0, 0x11, 0x80));
        CBrush brush(RGB(0x5A, 0xA5, 0x3C));
        target.dc.SelectObject(&brush);
        // Both pictures are taken before the blit, since the expected colours need the destination
        // as it was.
        wxImage s = source.Image();
        wxImage d = target.Image();
        // Target column 2, row 1 takes source column 1, row 0, so both coordinates differ by one.
        // The last pixel, at 13,6, reads 12,5, which still lies in the source.
        ASSERT_TRUE(target.dc.BitBlt(2, 1, 12, 6, &source.dc, 1, 0, rop));
        wxImage out = target.Image();
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 8; ++y)
            {
                // Pixels outside the 12 by 6 block must keep their colour, which catches a blit
                // that spills over its edges.
                bool inside = x >= 2 && x < 14 && y >= 1 && y < 7;
                COLORREF expected = inside ? QoApplyRop3((rop >> 16) & 0xFF, RGB(0x5A, 0xA5, 0x3C),
                                                         QoImagePixel(s, x - 1, y - 1), QoImagePixel(d, x, y))
                                           : QoImagePixel(d, x, y);
                ASSERT_EQ(QoImagePixel(out, x, y), expected)
                    << std::hex << rop << " at " << std::dec << x << "," << y;
            }
        // Selects a stock brush before the local brush is destroyed at the end of the loop body.
        target.dc.SelectStockObject(WHITE_BRUSH);
    }
}

// A monochrome source gives its black pixels the target's text colour and its white ones the
// background colour; a colour source into a monochrome target gives white where it has the source's
// background colour.
TEST(RasterOpsTest, MonochromeBlitsUseTheTextAndBackgroundColours)
{
    // Each row of a bitmap made by CreateBitmap is padded to a whole 16-bit word, so every second
    // byte is filler. Row 0 is 11110000 and row 1 is 00001111, where a set bit is white.
    const BYTE bits[] = {0xF0, 0x00, 0x0F, 0x00};
    CDC mono;
    mono.CreateCompatibleDC(nullptr);
    CBitmap monoBitmap;
    monoBitmap.CreateBitmap(8, 2, 1, 1, bits);
    CBitmap* old = mono.SelectObject(&monoBitmap);
    QoMemorySurface target(8, 2);
    target.dc.SetTextColor(kRed);
    target.dc.SetBkColor(kBlue);
    target.dc.BitBlt(0, 0, 8, 2, &mono, 0, 0, SRCCOPY);
    wxImage out = target.Image();
    // The left half of row 0 is white in the source and so turns into the background colour, blue;
    // the right half becomes the text colour, red.
    EXPECT_EQ(QoImageRow(out, 0, 0, 8, kBlue), "####....");
    EXPECT_EQ(QoImageRow(out, 0, 0, 8, kRed), "....####");
    EXPECT_EQ(QoImageRow(out, 1, 0, 8, kBlue), "....####");

    QoMemorySurface colour(8, 1);
    colour.dc.FillSolidRect(0, 0, 3, 1, kGreen);
    // Here the background colour of the source DC decides, not that of the target. The first three
    // pixels are green like it and become white; the other five become black.
    colour.dc.SetBkColor(kGreen);
    mono.BitBlt(0, 0, 8, 1, &colour.dc, 0, 0, SRCCOPY);
    // The bitmap leaves the DC before its pixels are read.
    mono.SelectObject(old);
    wxImage back = QoBitmapPixels(static_cast<HBITMAP>(monoBitmap.m_hObject));
    EXPECT_EQ(QoImageRow(back, 0, 0, 8, kWhite), "###.....");
}

TEST(RasterOpsTest, PatternBrushesTileFromTheBrushOrigin)
{
    // Only the top left pixel of the 2 by 2 pattern is white. It takes the background colour,
    // yellow, and the three others the text colour, black.
    const BYTE bits[] = {0x80, 0x00, 0x00, 0x00};
    CBitmap pattern;
    pattern.CreateBitmap(2, 2, 1, 1, bits);
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(&pattern));
    QoMemorySurface surface(6, 2);
    surface.dc.SetTextColor(kBlack);
    surface.dc.SetBkColor(kYellow);
    CRect all(0, 0, 6, 2);
    surface.dc.FillRect(&all, &brush);
    wxImage image = surface.Image();
    EXPECT_EQ(QoImageRow(image, 0, 0, 6, kYellow), "#.#.#.");
    EXPECT_EQ(QoImageRow(image, 1, 0, 6, kYellow), "......");
    // With the origin at 1,1 a pixel x,y takes pattern pixel (x - 1) mod 2, (y - 1) mod 2. The
    // yellow one therefore moves from even columns of row 0 to odd columns of row 1.
    surface.dc.SetBrushOrg(1, 1);
    surface.dc.FillRect(&all, &brush);
    image = surface.Image();
    EXPECT_EQ(QoImageRow(image, 0, 0, 6, kYellow), "......");
    EXPECT_EQ(QoImageRow(image, 1, 0, 6, kYellow), ".#.#.#");
}

TEST(RasterOpsTest, RoundRectKeepsItsCornersAndOutline)
{
    QoMemorySurface surface(20, 12);
    CPen pen(PS_SOLID, 1, kBlack);
    CBrush brush(kYellow);
    surface.dc.SelectObject(&pen);
    surface.dc.SelectObject(&brush);
    // The last two numbers are the width and height of the corner ellipse, so each corner curves
    // over 5 pixels. The far edges are exclusive, which makes 19,11 the last pixel of the bounding
    // box; it lies outside the curve and keeps the white a new surface starts with.
    surface.dc.RoundRect(0, 0, 20, 12, 10, 10);
    wxImage image = surface.Image();
    EXPECT_EQ(QoImagePixel(image, 0, 0), kWhite);
    EXPECT_EQ(QoImagePixel(image, 19, 11), kWhite);
    EXPECT_EQ(QoImagePixel(image, 10, 0), kBlack);
    EXPECT_EQ(QoImagePixel(image, 0, 6), kBlack);
    EXPECT_EQ(QoImagePixel(image, 10, 6), kYellow);
    // The stock objects take the place of the local pen and brush, which are destroyed before the
    // surface.
    surface.dc.SelectStockObject(BLACK_PEN);
    surface.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(RasterOpsTest, CharacterWidthsShowAnItalicOverhang)
{
    QoMemorySurface surface(10, 10);
    LOGFONTW log{};
    // A negative height asks for the height of the characters themselves rather than of the whole
    // cell.
    log.lfHeight = -40;
    log.lfItalic = 1;
    // The name has 15 characters, so 16 copies its terminating zero too.
    std::char_traits<char16_t>::copy(log.lfFaceName, u"Times New Roman", 16);
    CFont font;
    font.CreateFontIndirect(&log);
    surface.dc.SelectObject(&font);
    ABC widths[2];
    ASSERT_TRUE(surface.dc.GetCharABCWidths(u'f', u'g', widths));
    // An italic f reaches past its advance on the right (and below its origin on the left).
    EXPECT_LT(widths[0].abcC, 0);
    EXPECT_GT(widths[0].abcB, 0u);
    SIZE extent = surface.dc.GetTextExtent(u"f", 1);
    // The three widths add up to the advance, with the overhang counted as negative. abcB is
    // unsigned, and without the cast the negative parts would be turned into large unsigned
    // numbers in the sum.
    EXPECT_EQ(widths[0].abcA + int(widths[0].abcB) + widths[0].abcC, extent.cx);
    surface.dc.SelectStockObject(SYSTEM_FONT);
}

// Every depth and both row orders: GetDIBits then CreateDIBitmap gives the picture back.
TEST(RasterOpsTest, DeviceIndependentBitmapsRoundTrip)
{
    const COLORREF colours[] = {kBlack, kWhite, kRed, kGreen, kBlue, kYellow};
    for (int bits : {1, 4, 8, 16, 24, 32})
        for (bool topDown : {false, true})
        {
            // One bit per pixel has room for two colours, so only black and white are used there;
            // the other depths get all six.
            int count = bits == 1 ? 2 : 6;
            QoMemorySurface surface(7, 5);
            // With six colours, the left column starts with black at the top and has red, number 8
            // mod 6 = 2, at the bottom, so rows stored in the wrong order show up.
            for (int x = 0; x < 7; ++x)
                for (int y = 0; y < 5; ++y)
                    surface.dc.SetPixel(x, y, colours[(x + 2 * y) % count]);
            wxImage picture = surface.Image();
            // GetDIBits requires that the bitmap is not selected into a DC, so the surface's
            // former bitmap goes back in for the time being.
            surface.dc.SelectObject(surface.old);
            // Room for the header and the largest colour table, 256 entries, so one buffer layout
            // serves every depth. GetDIBits writes the table into it.
            std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
            auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
            // A negative height marks a top-down bitmap.
            info->bmiHeader = BITMAPINFOHEADER{
                sizeof(BITMAPINFOHEADER), 7, topDown ? -5 : 5, 1, WORD(bits), BI_RGB, 0, 0, 0, 0, 0};
            // Rows of a DIB are padded to a multiple of four bytes. Seven pixels of 24 bits take
            // 21 bytes and are stored in 24, which makes 120 bytes for five rows.
            std::vector<BYTE> pixels(size_t(QoDibStride(7, bits)) * 5);
            ASSERT_EQ(GetDIBits(nullptr, static_cast<HBITMAP>(surface.bitmap.m_hObject), 0, 5, pixels.data(),
                                info, DIB_RGB_COLORS),
                      5)
                << bits;
            // The first stored row is the bottom one of a bottom-up DIB, the top one of a top-down DIB.
            wxImage direct = QoImageFromDib(info, pixels.data());
            ASSERT_TRUE(direct.IsOk());
            // The image has its top row first whichever way the DIB stores its rows, so the same
            // corner is compared in both cases.
            EXPECT_EQ(QoImagePixel(direct, 0, 0), QoImagePixel(picture, 0, 0));
            HBITMAP back =
                CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, pixels.data(), info, DIB_RGB_COLORS);
            ASSERT_NE(back, nullptr);
            wxImage result = QoBitmapPixels(back);
            for (int x = 0; x < 7; ++x)
                for (int y = 0; y < 5; ++y)
                    ASSERT_EQ(QoImagePixel(result, x, y), QoImagePixel(picture, x, y))
                        << bits << " bits, top-down " << topDown << " at " << x << "," << y;
            // The bitmap came from CreateDIBitmap as a bare handle, which no object here deletes.
            DeleteObject(back);

            // Two pixels larger each way than the picture, which is drawn at 1,1, so a white
            // border remains around it. The result of StretchDIBits is the number of rows copied.
            QoMemorySurface drawn(9, 7);
            ASSERT_EQ(StretchDIBits(drawn.dc.GetSafeHdc(), 1, 1, 7, 5, 0, 0, 7, 5, pixels.data(), info,
                                    DIB_RGB_COLORS, SRCCOPY),
                      5);
            wxImage shown = drawn.Image();
            EXPECT_EQ(QoImagePixel(shown, 0, 0), kWhite);
            for (int x = 0; x < 7; ++x)
                for (int y = 0; y < 5; ++y)
                    ASSERT_EQ(QoImagePixel(shown, x + 1, y + 1), QoImagePixel(picture, x, y));
            // Puts the surface back as it was built before its destructor runs.
            surface.dc.SelectObject(&surface.bitmap);
        }
}

TEST(RasterOpsTest, DibsOfUnknownFormatsAreRefused)
{
    BITMAPINFO info{};
    BYTE bits[16] = {};
    // Seven bits per pixel is no depth a DIB can have. The rest of the header is valid, so the
    // refusal comes from the depth alone.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 7, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(CreateDIBitmap(nullptr, &info.bmiHeader, CBM_INIT, bits, &info, DIB_RGB_COLORS), nullptr);
    // The depth is made valid first, which leaves the compression as the only reason to refuse.
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = 1; // run-length encoded
    EXPECT_EQ(CreateDIBitmap(nullptr, &info.bmiHeader, CBM_INIT, bits, &info, DIB_RGB_COLORS), nullptr);
}

namespace
{
// A 4 x 4 icon: a red square of 2 x 2 inside, the rest transparent (its picture there is the given
// colour, mixed into the surface).
HICON MakeIcon(COLORREF outside = kBlack)
{
    // Again one word for each row, with only the upper four bits in use: 0xF0 is 1111 and 0x90 is
    // 1001. The clear bits form the opaque square in columns and rows 1 and 2.
    const BYTE maskBits[] = {0xF0, 0x00, 0x90, 0x00, 0x90, 0x00, 0xF0, 0x00};
    CBitmap mask;
    mask.CreateBitmap(4, 4, 1, 1, maskBits);
    QoMemorySurface colour(4, 4);
    // Where the mask is white the colour picture is mixed in by xor. Black there leaves the
    // surface as it is, while any other colour changes it.
    colour.dc.FillSolidRect(0, 0, 4, 4, outside);
    colour.dc.FillSolidRect(1, 1, 2, 2, kRed);
    // The bitmap must be out of its DC while the icon is made from it, and goes back in afterwards
    // for the surface's destructor.
    colour.dc.SelectObject(colour.old);
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.m_hObject),
                  static_cast<HBITMAP>(colour.bitmap.m_hObject)};
    // The icon gets copies of both bitmaps, so the local ones may be destroyed on return. The
    // caller owns the icon and has to destroy it.
    HICON icon = CreateIconIndirect(&info);
    colour.dc.SelectObject(&colour.bitmap);
    return icon;
}
} // namespace

TEST(RasterOpsTest, IconsKeepTheSurfaceWhereTheirMaskIsWhite)
{
    HICON icon = MakeIcon();
    ASSERT_NE(icon, nullptr);
    QoMemorySurface surface(6, 6);
    surface.dc.FillSolidRect(0, 0, 6, 6, kGreen);
    // Zero for width and height without DI_DEFAULTSIZE means the icon's own size. Drawn at 1,1,
    // its red square lands in columns and rows 2 and 3.
    ASSERT_TRUE(DrawIconEx(surface.dc.GetSafeHdc(), 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    wxImage image = surface.Image();
    EXPECT_EQ(QoImageRow(image, 1, 0, 6, kGreen), "######");
    EXPECT_EQ(QoImageRow(image, 2, 0, 6, kRed), "..##..");
    EXPECT_EQ(QoImageRow(image, 2, 0, 6, kGreen), "##..##");

    // The mask alone clears the opaque part.
    surface.dc.FillSolidRect(0, 0, 6, 6, kGreen);
    DrawIconEx(surface.dc.GetSafeHdc(), 1, 1, icon, 0, 0, 0, nullptr, DI_MASK);
    EXPECT_EQ(QoImageRow(surface.Image(), 3, 0, 6, kBlack), "..##..");

    // Stretched to twice its size.
    QoMemorySurface large(8, 8);
    // Each icon pixel becomes a block of 2 by 2, so the square that filled 1 and 2 now fills 2 to
    // 5.
    DrawIconEx(large.dc.GetSafeHdc(), 0, 0, icon, 8, 8, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(QoImageRow(large.Image(), 3, 0, 8, kRed), "..####..");

    ICONINFO info{};
    // GetIconInfo makes new bitmaps for the caller, so both are deleted below, apart from the icon
    // itself.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_EQ(QoImageRow(QoBitmapPixels(info.hbmMask), 1, 0, 4, kWhite), "#..#");
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    EXPECT_TRUE(DestroyIcon(icon));
}

// Over a brush an icon leaves what it leaves on a surface filled with the brush's colour, for each
// part of it drawn; again over a colour it was drawn over before, and over another one.
TEST(RasterOpsTest, IconsOverABrushLeaveWhatTheyLeaveOverItsColour)
{
    // The picture is not black outside the square, so the colour underneath shows in the result
    // there too. Over green, 0x00FF00, a transparent pixel becomes 0x30, 0x9F, 0x90 in red, green
    // and blue.
    HICON icon = MakeIcon(RGB(0x30, 0x60, 0x90));
    ASSERT_NE(icon, nullptr);
    for (COLORREF colour : {kGreen, RGB(220, 220, 255), kGreen, kYellow})
        for (UINT flags : {DI_NORMAL, DI_MASK, DI_IMAGE})
        {
            QoMemorySurface expected(6, 6);
            expected.dc.FillSolidRect(0, 0, 6, 6, kWhite);
            // Does by hand what the brush should do: it fills just the 4 by 4 area of the icon and
            // leaves the white border alone.
            expected.dc.FillSolidRect(1, 1, 4, 4, colour);
            ASSERT_TRUE(DrawIconEx(expected.dc.GetSafeHdc(), 1, 1, icon, 0, 0, 0, nullptr, flags));
            QoMemorySurface drawn(6, 6);
            drawn.dc.FillSolidRect(0, 0, 6, 6, kWhite);
            CBrush brush(colour);
            // With a brush the icon is first put together over the brush's colour and then copied,
            // so the white under it must not shine through.
            ASSERT_TRUE(DrawIconEx(drawn.dc.GetSafeHdc(), 1, 1, icon, 0, 0, 0,
                                   static_cast<HBRUSH>(brush.GetSafeHandle()), flags));
            const wxImage want = expected.Image();
            const wxImage got = drawn.Image();
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x)
                    ASSERT_EQ(QoImagePixel(got, x, y), QoImagePixel(want, x, y))
                        << "colour " << std::hex << colour << " flags " << flags << " at " << std::dec << x
                        << "," << y;
        }
    EXPECT_TRUE(DestroyIcon(icon));
}

// A raster operation takes the source pixel nearest each target pixel, mirrored where the target's
// and the source's extents differ in sign; at the source's size and unmirrored it takes each pixel as
// it is.
TEST(RasterOpsTest, RasterOperationsStretchAndMirrorTheSource)
{
    constexpr int kSourceWidth = 3;
    constexpr int kSourceHeight = 2;
    QoMemorySurface source(kSourceWidth, kSourceHeight);
    // Gives each of the six source pixels a colour of its own, so a pixel taken from the wrong
    // column or row cannot pass unnoticed.
    auto colourAt = [](int x, int y) { return RGB(40 * x + 10, 90 * y + 20, 7 * (x + y) + 1); };
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x)
            source.dc.SetPixel(x, y, colourAt(x, y));
    // The cases cover equal size, enlarging and shrinking, each combined with mirroring through a
    // negative extent of the target or of the source, except that shrinking is tried unmirrored.
    struct Case
    {
        int width;
        int height;
        int widthSource;
        int heightSource;
        DWORD rop;
    } cases[] = {
        {3, 2, 3, 2, SRCINVERT}, {-3, 2, 3, 2, SRCINVERT}, {3, -2, 3, 2, SRCINVERT}, {3, 2, -3, -2, SRCINVERT},
        {7, 5, 3, 2, SRCINVERT}, {-7, 5, 3, 2, SRCAND},    {2, 1, 3, 2, SRCAND},     {6, 4, -3, 2, SRCPAINT},
    };
    for (const Case& c : cases)
    {
        const int tw = std::abs(c.width);
        const int th = std::abs(c.height);
        const int sw = std::abs(c.widthSource);
        const int sh = std::abs(c.heightSource);
        // Over white for an and, over black otherwise, the operation leaves the source's pixel.
        const COLORREF under = c.rop == SRCAND ? kWhite : kBlack;
        QoMemorySurface target(tw + 2, th + 2);
        target.dc.FillSolidRect(0, 0, tw + 2, th + 2, under);
        // A negative extent runs backwards from its starting point, so it starts at the far end: a
        // target width of -3 begins in column 3 and goes down to 1, a source width of -3 begins in
        // column 2 and goes down to 0. The target always covers columns 1 to tw.
        ASSERT_TRUE(target.dc.StretchBlt(c.width < 0 ? tw : 1, c.height < 0 ? th : 1, c.width, c.height,
                                         &source.dc, c.widthSource < 0 ? sw - 1 : 0,
                                         c.heightSource < 0 ? sh - 1 : 0, c.widthSource, c.heightSource, c.rop));
        const wxImage got = target.Image();
        // Only a difference in sign mirrors; two negative extents would cancel out.
        const bool mirrorX = (c.width < 0) != (c.widthSource < 0);
        const bool mirrorY = (c.height < 0) != (c.heightSource < 0);
        for (int y = 0; y < th + 2; ++y)
            for (int x = 0; x < tw + 2; ++x)
            {
                COLORREF want = under;
                if (x >= 1 && y >= 1 && x <= tw && y <= th)
                {
                    // Integer division picks the source column. For 7 columns from 3, the target
                    // columns take 0, 0, 0, 1, 1, 2, 2; for 2 from 3 they take 0 and 1, and column
                    // 2 is left out.
                    int fx = (x - 1) * sw / tw;
                    int fy = (y - 1) * sh / th;
                    want = colourAt(mirrorX ? sw - 1 - fx : fx, mirrorY ? sh - 1 - fy : fy);
                }
                ASSERT_EQ(QoImagePixel(got, x, y), want)
                    << c.width << "x" << c.height << " from " << c.widthSource << "x" << c.heightSource << " at "
                    << x << "," << y;
            }
    }
}

// Icons and masks cut by the edges, the corners and the clip of a large surface change exactly the
// pixels they cover; the surface is drawn on as before afterwards.
TEST(RasterOpsTest, IconsAtTheEdgesOfALargeSurfaceChangeOnlyTheirPixels)
{
    constexpr int kWidth = 900;
    constexpr int kHeight = 500;
    HICON icon = MakeIcon();
    ASSERT_NE(icon, nullptr);
    QoMemorySurface surface(kWidth, kHeight);
    PaintStripes(surface.dc, kWidth, kHeight);
    // A yellow band across rows 250 to 252 gives the icons drawn at mid-height a background that
    // changes from row to row.
    surface.dc.FillSolidRect(0, kHeight / 2, kWidth, 3, kYellow);
    wxImage expected = surface.Image();

    // The icon keeps a one-pixel border of the surface (its mask is white there) and puts red (or,
    // as a mask, black) inside; stretched to 8, the border is two pixels wide.
    auto model = [&](int left, int top, int size, COLORREF inside, const wxRect& clip)
    {
        // A size of 4 gives a border of 1 and a size of 8 a border of 2. The icon at -2,-2 has its
        // square in columns and rows -1 and 0, so only pixel 0,0 of the surface changes.
        int border = size / 4;
        for (int y = top + border; y < top + size - border; ++y)
            for (int x = left + border; x < left + size - border; ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && clip.Contains(x, y))
                    expected.SetRGB(x, y, GetRValue(inside), GetGValue(inside), GetBValue(inside));
    };
    struct Case
    {
        int x;
        int y;
        int size;
        // The third case starts in the last row with a border of two rows, so its square lies
        // wholly below the surface and nothing may change.
        UINT flags;
    } cases[] = {
        {-2, -2, 4, DI_NORMAL},
        {kWidth - 2, -1, 4, DI_NORMAL},
        {-3, kHeight - 1, 8, DI_NORMAL},
        {kWidth - 3, kHeight - 3, 4, DI_MASK},
        {kWidth / 2, -3, 8, DI_MASK},
        {-1, kHeight / 2 - 1, 4, DI_NORMAL},
        {kWidth - 5, kHeight / 2, 8, DI_NORMAL},
        {kWidth / 2 + 7, kHeight - 2, 4, DI_NORMAL},
        {300, 200, 4, DI_NORMAL},
    };
    const wxRect whole(0, 0, kWidth, kHeight);
    for (const Case& c : cases)
    {
        // Surface and model are changed in step and compared once at the end, so a drawing that
        // disturbs the result of an earlier one is found as well.
        ASSERT_TRUE(DrawIconEx(surface.dc.GetSafeHdc(), c.x, c.y, icon, c.size, c.size, 0, nullptr, c.flags));
        model(c.x, c.y, c.size, c.flags == DI_MASK ? kBlack : kRed, whole);
    }

    // Under a clip that cuts an icon in two, only the part inside changes.
    surface.dc.IntersectClipRect(0, 0, 103, kHeight);
    DrawIconEx(surface.dc.GetSafeHdc(), 100, kHeight - 6, icon, 8, 8, 0, nullptr, DI_NORMAL);
    model(100, kHeight - 6, 8, kRed, wxRect(0, 0, 103, kHeight));
    // Without this the clip would also cut off the fill at the right edge that follows.
    surface.dc.SelectClipRgn(nullptr);

    // Plain drawing goes on over the changed pixels.
    surface.dc.FillSolidRect(kWidth - 4, kHeight / 2 + 3, 4, 2, kBlue);
    for (int y = kHeight / 2 + 3; y < kHeight / 2 + 5; ++y)
        for (int x = kWidth - 4; x < kWidth; ++x)
            expected.SetRGB(x, y, 0, 0, 255);

    wxImage image = surface.Image();
    // Counts every wrong pixel but reports the first five only, as a general failure could
    // otherwise print hundreds of thousands of lines.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (QoImagePixel(image, x, y) != QoImagePixel(expected, x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << QoImagePixel(image, x, y)
                              << " instead of " << QoImagePixel(expected, x, y);
    EXPECT_EQ(wrong, 0);
    DestroyIcon(icon);
}

TEST(RasterOpsTest, DisabledIconsAreEmbossed)
{
    HICON icon = MakeIcon();
    QoMemorySurface surface(6, 6);
    surface.dc.FillSolidRect(0, 0, 6, 6, GetSysColor(COLOR_BTNFACE));
    // The opaque square appears in the shadow colour where it is, with a highlight copy one pixel
    // to the right and down. Pixel 3,3 belongs to the copy alone and is therefore light, while the
    // transparent 0,0 keeps the face colour.
    surface.dc.DrawState(CPoint(0, 0), CSize(4, 4), icon, DSS_DISABLED);
    wxImage image = surface.Image();
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(QoImageRow(image, 1, 0, 6, shadow), ".##...");
    EXPECT_EQ(QoImagePixel(image, 3, 3), light);
    EXPECT_NE(QoImagePixel(image, 0, 0), shadow);
    DestroyIcon(icon);
}

namespace
{
// Paints two known colours, a blue stripe in columns 0 to 9 and white for the rest, so that an
// inverted figure can be checked over both.
class WhiteWindow : public CWnd
{
public:
    void OnPaint()
    {
        // Its construction begins the paint and validates the update region; otherwise WM_PAINT
        // would keep coming.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, kWhite);
        dc.FillSolidRect(0, 0, 10, client.Height(), kBlue);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WhiteWindow, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

} // namespace

// A rubber band drawn on a window's client DC shows at once over what the window painted, stays
// through a repaint, and goes when it is drawn again.
TEST(RasterOpsTest, OverlayFiguresShowAndGoWhenDrawnAgain)
{
    WhiteWindow window;
    ASSERT_TRUE(
        window.CreateEx(0, nullptr, u"overlay", WS_POPUP | WS_VISIBLE, CRect(40, 40, 100, 80), nullptr, 0));
    QoPumpFor(200);
    // The paint reaches the screen some time after the window is created, so the test waits for a
    // white pixel before it draws on top.
    ASSERT_TRUE(QoPumpUntil([&] { return QoImagePixel(QoGrabClient(window), 30, 20) == kWhite; }));
    {
        // The inner scope releases the DC before the overlay is looked at. The black default pen
        // with R2_NOTXORPEN inverts what lies beneath: white turns black.
        CClientDC dc(&window);
        dc.SetROP2(R2_NOTXORPEN);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(5, 5, 50, 30);
    }
    EXPECT_EQ(QoWindowOverlayCount(&window), 1u);
    ASSERT_TRUE(QoPumpUntil([&] { return QoImagePixel(QoGrabClient(window), 30, 5) == kBlack; }));
    wxImage shown = QoGrabClient(window);
    // The figure covers columns 5 to 49. The first ten columns are cut off since the inverse of
    // the blue stripe is not black, which leaves 40 black pixels in columns 10 to 49 and five
    // others.
    EXPECT_EQ(QoImageRow(shown, 5, 0, 55, kBlack).substr(10), std::string(40, '#') + ".....");
    // Over the blue stripe the inverse of blue.
    EXPECT_EQ(QoImagePixel(shown, 7, 5), RGB(255, 255, 0));
    EXPECT_EQ(QoImagePixel(shown, 30, 15), kWhite);
    // Forces the window to paint its white again; the line can only still be black if the figure
    // is put on top once more.
    window.Invalidate();
    window.UpdateWindow();
    QoPumpFor(100);
    EXPECT_EQ(QoImagePixel(QoGrabClient(window), 30, 5), kBlack);
    {
        CClientDC dc(&window);
        dc.SetROP2(R2_NOTXORPEN);
        dc.SelectStockObject(NULL_BRUSH);
        // The same figure in the same mode cancels the stored one, so the count falls to 0 rather
        // than rising to 2.
        dc.Rectangle(5, 5, 50, 30);
    }
    EXPECT_EQ(QoWindowOverlayCount(&window), 0u);
    // Waits again, as the screen may follow the changed count with a delay.
    ASSERT_TRUE(QoPumpUntil([&] { return QoImagePixel(QoGrabClient(window), 30, 5) == kWhite; }));
    EXPECT_EQ(QoImagePixel(QoGrabClient(window), 7, 5), kBlue);
    window.DestroyWindow();
}
} // namespace qo_raster_ops_test
