/*
 * Checks a CDC-style device context and its GDI objects by drawing a little and comparing the
 * resulting pixels with expected pictures. Most tests draw through the dc of a small
 * QoMemorySurface, take its picture as a wxImage and turn one row or column into a string, where
 * '#' marks pixels of the colour asked about and '.' the others. Objects that a test creates are
 * taken out of the dc before they are destroyed. Text tests compare measured sizes with the ink or
 * opaque background drawn, and the line layout is tested apart from real fonts with a fixed-width
 * measure. The last test shows two real windows and reads their pixels back from the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <gdk/gdk.h>

#include "platform/mfc/Wnd.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
constexpr COLORREF kBlack = RGB(0, 0, 0);
// White is also what the tests expect of a pixel on a fresh surface that nothing was drawn to.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// One horizontal line on a fresh 12 by 12 surface. The rows above and below from.y are read as
// well, so from.y has to lie in 1..10.
struct LineCase
{
    const char* name;
    int style;
    int width;
    int bkMode;
    POINT from;
    POINT to;
    std::string row; // pixels of row y = from.y, x 0..11, '#' black
};

TEST(DcLines, PenStylesAndEndPoints)
{
    // The start pixel is drawn and the end pixel is not, so direction matters: 2 to 8 inks x =
    // 2..7, while 8 to 2 inks x = 3..8. The dot pen runs three pixels on and three off, giving
    // 0..2 and 6..8. The patterned cases are transparent, so their gaps stay white.
    const LineCase cases[] = {
        {"solid end point excluded", PS_SOLID, 1, OPAQUE, {2, 5}, {8, 5}, "..######...."},
        {"cosmetic width 0", PS_SOLID, 0, OPAQUE, {2, 5}, {8, 5}, "..######...."},
        {"right to left", PS_SOLID, 1, OPAQUE, {8, 5}, {2, 5}, "...######..."},
        {"dot pattern", PS_DOT, 1, TRANSPARENT, {0, 5}, {12, 5}, "###...###..."},
        {"alternate pattern", PS_ALTERNATE, 1, TRANSPARENT, {0, 5}, {12, 5}, "#.#.#.#.#.#."},
        {"zero length draws nothing", PS_SOLID, 1, OPAQUE, {4, 5}, {4, 5}, "............"},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoMemorySurface surface(12, 12);
        CPen pen(c.style, c.width, kBlack);
        surface.dc.SelectObject(&pen);
        surface.dc.SetBkMode(c.bkMode);
        surface.dc.MoveTo(c.from);
        surface.dc.LineTo(c.to);
        // The pen is declared after the surface and so is destroyed before it. Selecting a stock
        // pen first keeps the dc from holding a pen that no longer exists.
        surface.dc.SelectStockObject(BLACK_PEN);
        wxImage image = surface.Image();
        EXPECT_EQ(QoImageRow(image, c.from.y, 0, 12, kBlack), c.row);
        // The neighbouring rows must stay empty, which catches a line that is too thick or one row
        // off.
        EXPECT_EQ(QoImageRow(image, c.from.y - 1, 0, 12, kBlack), "............");
        EXPECT_EQ(QoImageRow(image, c.from.y + 1, 0, 12, kBlack), "............");
    }
}

TEST(DcLines, GapsOfStyledPenTakeBackgroundColourWhenOpaque)
{
    // No background mode is set here, so the test also relies on a new dc starting out OPAQUE. Gap
    // pixels 3..5 and 9..11 must then be red instead of staying white.
    QoMemorySurface surface(12, 3);
    CPen pen(PS_DOT, 1, kBlack);
    surface.dc.SelectObject(&pen);
    surface.dc.SetBkColor(kRed);
    surface.dc.MoveTo(0, 1);
    surface.dc.LineTo(12, 1);
    surface.dc.SelectStockObject(BLACK_PEN);
    wxImage image = surface.Image();
    EXPECT_EQ(QoImageRow(image, 1, 0, 12, kBlack), "###...###...");
    EXPECT_EQ(QoImageRow(image, 1, 0, 12, kRed), "...###...###");
}

// The dots of a styled line are filled together; each stays inside the clip, and the gaps of an
// opaque line take the background colour there too.
TEST(DcLines, DotsStayInsideTheClip)
{
    // A pixel that is '.' in both black and red was left alone. The clip is a plain function
    // pointer, which works because the lambdas capture nothing.
    struct Case
    {
        const char* name;
        void (*clip)(CDC&);
        int bkMode;
        std::string black;
        std::string red;
    };
    // The pattern keeps its phase at a clip edge. Dots fall on even x, so a clip of 3..8 leaves
    // dots at 4, 6 and 8 rather than restarting at 3, and in the opaque case the gaps 3, 5 and 7
    // turn red. Excluding 3..6 removes the dots at 4 and 6 only.
    const Case cases[] = {
        {"no clip", [](CDC&) {}, TRANSPARENT, "#.#.#.#.#.#.", "............"},
        {"one rectangle", [](CDC& dc) { dc.IntersectClipRect(3, 0, 9, 5); }, TRANSPARENT, "....#.#.#...",
         "............"},
        {"two rectangles", [](CDC& dc) { dc.ExcludeClipRect(3, 0, 7, 5); }, TRANSPARENT, "#.#.....#.#.",
         "............"},
        {"opaque in one rectangle", [](CDC& dc) { dc.IntersectClipRect(3, 0, 9, 5); }, OPAQUE, "....#.#.#...",
         "...#.#.#...."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoMemorySurface surface(12, 5);
        c.clip(surface.dc);
        CPen pen(PS_ALTERNATE, 1, kBlack);
        surface.dc.SelectObject(&pen);
        surface.dc.SetBkMode(c.bkMode);
        surface.dc.SetBkColor(kRed);
        surface.dc.MoveTo(0, 2);
        surface.dc.LineTo(12, 2);
        surface.dc.SelectStockObject(BLACK_PEN);
        wxImage image = surface.Image();
        EXPECT_EQ(QoImageRow(image, 2, 0, 12, kBlack), c.black);
        EXPECT_EQ(QoImageRow(image, 2, 0, 12, kRed), c.red);
    }
}

// The dashes count from the line's first pixel whichever way it runs, across and down the surface.
TEST(DcLines, StyledLinesCountTheirDashesFromTheFirstPixel)
{
    // Lines run along row 2 or column 2, so the check can read index 2 for either direction.
    struct Case
    {
        const char* name;
        int style;
        int bkMode;
        POINT from;
        POINT to;
        std::string black; // row 2, or column 2 for a vertical line
        std::string red;
    };
    // Going left from 12, the first dot is 12, 11, 10, and x = 12 is off the surface, so only two
    // of its pixels show. The gap is 9..7 and the next dot 6..4. The dashed line starts at -20, so
    // x = 4 is 24 pixels along, where a new dash begins; the part outside the surface still counts
    // towards the pattern.
    const Case cases[] = {
        {"dots right to left", PS_DOT, TRANSPARENT, {12, 2}, {0, 2}, "....###...##", "............"},
        {"dots bottom to top", PS_DOT, TRANSPARENT, {2, 11}, {2, -1}, "...###...###", "............"},
        {"dots top to bottom", PS_DOT, TRANSPARENT, {2, 0}, {2, 12}, "###...###...", "............"},
        {"alternate, opaque, downwards",
         PS_ALTERNATE,
         OPAQUE,
         {2, 1},
         {2, 11},
         ".#.#.#.#.#..",
         "..#.#.#.#.#."},
        {"dashes starting outside", PS_DASH, TRANSPARENT, {-20, 2}, {12, 2}, "....########", "............"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoMemorySurface surface(12, 12);
        CPen pen(c.style, 1, kBlack);
        surface.dc.SelectObject(&pen);
        surface.dc.SetBkMode(c.bkMode);
        surface.dc.SetBkColor(kRed);
        surface.dc.MoveTo(c.from);
        surface.dc.LineTo(c.to);
        surface.dc.SelectStockObject(BLACK_PEN);
        wxImage image = surface.Image();
        // Equal x means a vertical line, which is read down column 2; the others are read across
        // row 2.
        const bool vertical = c.from.x == c.to.x;
        const auto pixels = [&](COLORREF colour)
        { return vertical ? QoImageColumn(image, 2, 0, 12, colour) : QoImageRow(image, 2, 0, 12, colour); };
        EXPECT_EQ(pixels(kBlack), c.black);
        EXPECT_EQ(pixels(kRed), c.red);
    }
}

TEST(DcLines, VerticalAndDiagonalExcludeTheEndPoint)
{
    // No pen is selected, so this also shows that a new dc draws with a black pen one pixel wide.
    QoMemorySurface surface(8, 8);
    surface.dc.MoveTo(1, 1);
    surface.dc.LineTo(1, 6);
    surface.dc.MoveTo(3, 0);
    surface.dc.LineTo(7, 4);
    wxImage image = surface.Image();
    EXPECT_EQ(QoImageColumn(image, 1, 0, 8, kBlack), ".#####..");
    // The diagonal covers (3, 0), (4, 1), (5, 2) and (6, 3); the fifth step, (7, 4), is the end
    // point and must still be white.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QoImagePixel(image, 3 + i, i), i < 4 ? kBlack : kWhite) << i;
}

TEST(DcLines, WidePenIsCentredOnTheLine)
{
    QoMemorySurface surface(10, 10);
    CPen pen(PS_SOLID, 3, kBlue);
    surface.dc.SelectObject(&pen);
    surface.dc.MoveTo(2, 5);
    surface.dc.LineTo(8, 5);
    surface.dc.SelectStockObject(BLACK_PEN);
    wxImage image = surface.Image();
    // Width 3 around y = 5 covers rows 4..6. Column 4 lies well inside the line, so the shape of
    // its ends has no effect on the result.
    EXPECT_EQ(QoImageColumn(image, 4, 0, 10, kBlue), "....###...");
}

// A solid line along an axis covers the pixels from its start up to, not including, its end in
// either direction; a wide pen lays its width across the line, one pixel more after it than before
// when the width is even; under a mix mode the line's pixels mix with what is there, each once.
TEST(DcLines, SolidLinesAlongTheAxes)
{
    // The two strings cross at the line: along shows its length and direction, across its width
    // and the side on which an even width puts the extra pixel.
    struct Case
    {
        const char* name;
        int width;
        int rop2;
        POINT from;
        POINT to;
        std::string along;  // the row (or column) of the line's first pixel, 0..11
        std::string across; // column x = 5 (or row y = 5), 0..11
    };
    // Width 2 around 5 covers 5 and 6, and width 3 covers 4..6. R2_NOT inverts what is there, so
    // white turns black once; a pixel touched twice would be white again and leave a hole in the
    // expected string.
    const Case cases[] = {
        {"rightwards", 1, R2_COPYPEN, {2, 5}, {9, 5}, "..#######...", ".....#......"},
        {"leftwards", 1, R2_COPYPEN, {9, 5}, {2, 5}, "...#######..", ".....#......"},
        {"downwards", 1, R2_COPYPEN, {5, 2}, {5, 9}, "..#######...", ".....#......"},
        {"upwards", 1, R2_COPYPEN, {5, 9}, {5, 2}, "...#######..", ".....#......"},
        {"two wide, rightwards", 2, R2_COPYPEN, {2, 5}, {9, 5}, "..#######...", ".....##....."},
        {"two wide, upwards", 2, R2_COPYPEN, {5, 9}, {5, 2}, "...#######..", ".....##....."},
        {"three wide, leftwards", 3, R2_COPYPEN, {9, 5}, {2, 5}, "...#######..", "....###....."},
        {"three wide, downwards", 3, R2_COPYPEN, {5, 2}, {5, 9}, "..#######...", "....###....."},
        {"one pixel", 1, R2_COPYPEN, {5, 5}, {6, 5}, ".....#......", ".....#......"},
        {"mixed, rightwards", 1, R2_NOT, {2, 5}, {9, 5}, "..#######...", ".....#......"},
        {"mixed, three wide, upwards", 3, R2_NOT, {5, 9}, {5, 2}, "...#######..", "....###....."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoMemorySurface surface(12, 12);
        CPen pen(PS_SOLID, c.width, kBlack);
        surface.dc.SelectObject(&pen);
        surface.dc.SetROP2(c.rop2);
        surface.dc.MoveTo(c.from);
        surface.dc.LineTo(c.to);
        surface.dc.SetROP2(R2_COPYPEN);
        surface.dc.SelectStockObject(BLACK_PEN);
        const wxImage image = surface.Image();
        const bool horizontal = c.from.y == c.to.y;
        const std::string along = horizontal ? QoImageRow(image, c.from.y, 0, 12, kBlack)
                                             : QoImageColumn(image, c.from.x, 0, 12, kBlack);
        const std::string across =
            horizontal ? QoImageColumn(image, 5, 0, 12, kBlack) : QoImageRow(image, 5, 0, 12, kBlack);
        EXPECT_EQ(along, c.along);
        EXPECT_EQ(across, c.across);
        // The two strings see only one row and one column, so the ink of the whole surface is
        // counted too. This finds pixels beyond them, such as ends that stick out on the outer
        // rows of a wide line.
        int inked = 0;
        for (int y = 0; y < 12; ++y)
        {
            const std::string row = QoImageRow(image, y, 0, 12, kBlack);
            inked += int(std::count(row.begin(), row.end(), '#'));
        }
        // The ink must be a full rectangle of width times length: three wide and seven long makes
        // 21 pixels.
        EXPECT_EQ(inked, c.width * int(std::count(c.along.begin(), c.along.end(), '#')));
    }
}

TEST(DcShapes, EdgesOfFilledAndFramedRectangles)
{
    struct Case
    {
        const char* name;
        void (*draw)(CDC&);
        std::string row3;    // row y = 3, x 0..11
        std::string column3; // column x = 3, y 0..11
    };
    // For 3..9 the outline covers 3..8. Without a pen the fill stops one pixel earlier, at 7.
    // Draw3dRect also gives black only 3..7 on the top and left edges, because the corner pixels
    // at 8 belong to the second colour.
    const Case cases[] = {
        {"FillSolidRect is right and bottom exclusive",
         [](CDC& dc) { dc.FillSolidRect(CRect(2, 2, 9, 9), kBlack); }, "..#######...", "..#######..."},
        {"FrameRect draws inside the rectangle",
         [](CDC& dc)
         {
             CBrush brush(kBlack);
             dc.FrameRect(CRect(3, 3, 9, 9), &brush);
         },
         "...######...", "...######..."},
        {"Rectangle with pen and hollow brush",
         [](CDC& dc)
         {
             dc.SelectStockObject(NULL_BRUSH);
             dc.Rectangle(3, 3, 9, 9);
         },
         "...######...", "...######..."},
        {"Rectangle without pen fills one pixel less",
         [](CDC& dc)
         {
             dc.SelectStockObject(NULL_PEN);
             dc.SelectStockObject(BLACK_BRUSH);
             dc.Rectangle(3, 3, 9, 9);
         },
         "...#####....", "...#####...."},
        {"Draw3dRect top-left colour", [](CDC& dc) { dc.Draw3dRect(CRect(3, 3, 9, 9), kBlack, kRed); },
         "...#####....", "...#####...."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoMemorySurface surface(12, 12);
        c.draw(surface.dc);
        surface.dc.SelectStockObject(BLACK_PEN);
        surface.dc.SelectStockObject(WHITE_BRUSH);
        wxImage image = surface.Image();
        EXPECT_EQ(QoImageRow(image, 3, 0, 12, kBlack), c.row3);
        EXPECT_EQ(QoImageColumn(image, 3, 0, 12, kBlack), c.column3);
    }
}

TEST(DcShapes, Draw3dRectBottomRightEdgesTakeTheSecondColour)
{
    QoMemorySurface surface(12, 12);
    surface.dc.Draw3dRect(CRect(3, 3, 9, 9), kBlack, kRed);
    wxImage image = surface.Image();
    // Row 8 and column 8 are red over their full length, so the second colour owns the bottom-left
    // corner (3, 8) and the top-right corner (8, 3) as well as the shared one.
    EXPECT_EQ(QoImageRow(image, 8, 0, 12, kRed), "...######...");
    EXPECT_EQ(QoImageColumn(image, 8, 0, 12, kRed), "...######...");
    // Draw3dRect draws edges only and leaves the inside as it was.
    EXPECT_EQ(QoImagePixel(image, 5, 5), kWhite);
}

TEST(DcShapes, RectangleInteriorTakesTheBrush)
{
    QoMemorySurface surface(12, 12);
    CBrush brush(kRed);
    surface.dc.SelectObject(&brush);
    surface.dc.Rectangle(2, 2, 8, 8);
    surface.dc.SelectStockObject(WHITE_BRUSH);
    wxImage image = surface.Image();
    // The outline of 2..8 takes columns 2 and 7, which leaves 3..6 for the brush.
    EXPECT_EQ(QoImageRow(image, 4, 0, 12, kRed), "...####.....");
    EXPECT_EQ(QoImageRow(image, 4, 0, 12, kBlack), "..#....#....");
}

TEST(DcColours, ColorRefKeepsRedInTheLowByte)
{
    QoMemorySurface surface(4, 4);
    COLORREF colour = RGB(10, 20, 30);
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E, so red is the lowest byte and blue the highest used
    // one. Three different values make a swap of channels show up in this test.
    EXPECT_EQ(colour, 0x001E140Au);
    EXPECT_EQ(GetRValue(colour), 10);
    EXPECT_EQ(GetBValue(colour), 30);
    surface.dc.FillSolidRect(0, 0, 2, 2, colour);
    // The colour is read back both through the dc and from the image, so a conversion that is
    // wrong on just one of the two ways is noticed.
    EXPECT_EQ(surface.dc.GetPixel(1, 1), colour);
    wxImage image = surface.Image();
    EXPECT_EQ(image.GetRed(0, 0), 10);
    EXPECT_EQ(image.GetGreen(0, 0), 20);
    EXPECT_EQ(image.GetBlue(0, 0), 30);
}

TEST(DcClipping, NothingIsDrawnOutsideTheClipRegion)
{
    // Besides the pixels, each case states the kind of region GetClipBox reports: one rectangle,
    // several, or none at all.
    struct Case
    {
        const char* name;
        void (*clip)(CDC&);
        std::string row5;
        int kind;
    };
    // Intersecting 2..8 with 5..10 leaves 5..8, so x = 5..7 is drawn. Excluding the middle leaves
    // two rectangles, hence COMPLEXREGION. Rectangles that don't meet leave an empty clip, which
    // blocks all drawing rather than counting as no clip.
    const Case cases[] = {
        {"intersect", [](CDC& dc) { dc.IntersectClipRect(3, 0, 7, 30); }, "...####.....", SIMPLEREGION},
        {"exclude", [](CDC& dc) { dc.ExcludeClipRect(3, 0, 7, 30); }, "###....#####", COMPLEXREGION},
        {"region",
         [](CDC& dc)
         {
             // The region object is destroyed when the lambda returns, so the dc's clip has to
             // hold without it.
             CRgn region;
             region.CreateRectRgn(5, 0, 8, 30);
             dc.SelectClipRgn(&region);
         },
         ".....###....", SIMPLEREGION},
        {"intersect twice narrows",
         [](CDC& dc)
         {
             dc.IntersectClipRect(2, 0, 8, 30);
             dc.IntersectClipRect(5, 0, 10, 30);
         },
         ".....###....", SIMPLEREGION},
        {"disjoint intersect clips everything",
         [](CDC& dc)
         {
             dc.IntersectClipRect(0, 0, 2, 2);
             dc.IntersectClipRect(5, 5, 8, 8);
         },
         "............", NULLREGION},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoMemorySurface surface(12, 30);
        c.clip(surface.dc);
        RECT box;
        EXPECT_EQ(surface.dc.GetClipBox(&box), c.kind);
        // The fill already blackens row 6 inside the clip, so the line drawn there next can change
        // the picture only where it leaks out of the clip.
        surface.dc.FillSolidRect(0, 0, 12, 12, kBlack);
        surface.dc.MoveTo(0, 6);
        surface.dc.LineTo(12, 6);
        surface.dc.SetBkMode(TRANSPARENT);
        // The text starts below the filled rows, so the fill can't hide or imitate its ink.
        surface.dc.TextOut(0, 14, u"WWWWWWWW", 8);
        wxImage image = surface.Image();
        EXPECT_EQ(QoImageRow(image, 5, 0, 12, kBlack), c.row5);
        EXPECT_EQ(QoImageRow(image, 6, 0, 12, kBlack), c.row5);
        for (int x = 0; x < 12; ++x)
        {
            // A column outside the clip must be white over all 30 rows, which tests the fill, the
            // line and the text together. Comparing with exact white also catches faint, smoothed
            // glyph edges.
            if (c.row5[size_t(x)] == '.')
            {
                EXPECT_EQ(QoImageColumn(image, x, 0, 30, kWhite), std::string(30, '#')) << "column " << x;
            }
        }
    }
}

TEST(DcClipping, ClipBoxAndVisibilityFollowTheRegion)
{
    QoMemorySurface surface(20, 20);
    RECT box;
    // Without a clip of its own the dc reports the whole surface as one rectangle.
    EXPECT_EQ(surface.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(CRect(box), CRect(0, 0, 20, 20));
    surface.dc.IntersectClipRect(5, 5, 10, 10);
    surface.dc.GetClipBox(&box);
    EXPECT_EQ(CRect(box), CRect(5, 5, 10, 10));
    CRect inside(6, 6, 7, 7);
    // This rectangle begins at the clip's exclusive corner (10, 10), so the two touch but share no
    // pixel, and it counts as not visible.
    CRect outside(10, 10, 12, 12);
    EXPECT_TRUE(surface.dc.RectVisible(&inside));
    EXPECT_FALSE(surface.dc.RectVisible(&outside));
    EXPECT_TRUE(surface.dc.PtVisible(9, 9));
    EXPECT_FALSE(surface.dc.PtVisible(10, 9));
    // A null region removes the clip, so the rectangle that was hidden just before becomes visible
    // again.
    surface.dc.SelectClipRgn(nullptr);
    EXPECT_TRUE(surface.dc.RectVisible(&outside));
}

TEST(DcOrigin, ViewportOriginMovesDrawingAndClipping)
{
    QoMemorySurface surface(20, 20);
    // From here logical (0, 0) is device pixel (10, 5), and every coordinate passed to the dc
    // moves with it, including those of the clip.
    surface.dc.SetViewportOrg(10, 5);
    surface.dc.FillSolidRect(0, 0, 2, 2, kBlack);
    surface.dc.IntersectClipRect(0, 0, 4, 4); // device (10, 5) .. (14, 9)
    // The clip box comes back in logical coordinates, as the clip was given, and not as device
    // (10, 5)..(14, 9).
    RECT box;
    surface.dc.GetClipBox(&box);
    EXPECT_EQ(CRect(box), CRect(0, 0, 4, 4));
    // In device terms this covers the surface from (0, 0) on, so only the clip limits it. It
    // paints over the black square, which is why row 5 has no black left, and row 6 is red at x =
    // 10..13 only.
    surface.dc.FillSolidRect(-10, -5, 30, 30, kRed);
    wxImage image = surface.Image();
    EXPECT_EQ(QoImageRow(image, 5, 8, 16, kBlack), "........");
    EXPECT_EQ(QoImageRow(image, 6, 8, 16, kRed), "..####..");
    EXPECT_EQ(QoImagePixel(image, 0, 0), kWhite);
}

TEST(DcState, RestoreDCBringsBackObjectsColoursOriginAndClip)
{
    QoMemorySurface surface(20, 20);
    CPen red(PS_SOLID, 1, kRed);
    int level = surface.dc.SaveDC();
    EXPECT_EQ(level, 1);
    surface.dc.SelectObject(&red);
    surface.dc.SetTextColor(kRed);
    surface.dc.SetViewportOrg(3, 3);
    surface.dc.IntersectClipRect(0, 0, 1, 1);
    // The second level is saved with the red pen, red text, moved origin and clip already in
    // place. Only the background mode changes after it.
    surface.dc.SaveDC();
    surface.dc.SetBkMode(TRANSPARENT);
    // -1 undoes the latest save alone: the background mode is OPAQUE again, while the red text
    // colour, set before that save, stays.
    EXPECT_TRUE(surface.dc.RestoreDC(-1));
    EXPECT_EQ(surface.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(surface.dc.GetTextColor(), kRed);
    EXPECT_TRUE(surface.dc.RestoreDC(level));
    // Restoring the first level used up the last saved state, so another restore has to fail.
    EXPECT_FALSE(surface.dc.RestoreDC(-1));
    EXPECT_EQ(surface.dc.GetTextColor(), kBlack);
    EXPECT_EQ(surface.dc.GetViewportOrg(), CPoint(0, 0));
    // This line can appear as expected only if pen, origin and clip are all back: the red pen
    // would give no black, and the clip of one pixel at (3, 3) would hide it. Restoring also takes
    // the local pen out of the dc before it is destroyed.
    surface.dc.MoveTo(0, 10);
    surface.dc.LineTo(5, 10);
    wxImage image = surface.Image();
    EXPECT_EQ(QoImageRow(image, 10, 0, 6, kBlack), "#####.");
}

TEST(DcBlit, BitBltCopiesBetweenSurfaces)
{
    QoMemorySurface source(10, 10);
    source.dc.FillSolidRect(2, 2, 3, 3, kRed);
    QoMemorySurface target(10, 10);
    // The 4 by 4 block starts at the red 3 by 3 square, so its last row and column are white. Red
    // therefore lands on 5..7, and target row 8 has none.
    target.dc.BitBlt(5, 5, 4, 4, &source.dc, 2, 2, SRCCOPY);
    wxImage image = target.Image();
    EXPECT_EQ(QoImageRow(image, 5, 0, 10, kRed), ".....###..");
    EXPECT_EQ(QoImageRow(image, 8, 0, 10, kRed), "..........");
}

TEST(DcGradient, HorizontalGradientRunsFromFirstToSecondColour)
{
    QoMemorySurface surface(11, 2);
    // Colour channels are 16 bits wide. The second vertex, at (10, 2), is an exclusive corner, so
    // on this surface of 11 columns the last one must stay white.
    TRIVERTEX vertices[2] = {{0, 0, 0, 0, 0, 0}, {10, 2, 0xFF00, 0, 0xFF00, 0}};
    GRADIENT_RECT mesh{0, 1};
    surface.dc.GradientFill(vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
    wxImage image = surface.Image();
    EXPECT_EQ(QoImagePixel(image, 0, 0), RGB(0, 0, 0));
    // Halfway, 0xFF00 / 2 is 0x7F80, whose high byte is 127.
    EXPECT_EQ(QoImagePixel(image, 5, 1), RGB(127, 0, 127));
    EXPECT_EQ(QoImagePixel(image, 10, 0), kWhite);
}

// Text.

LOGFONTW MakeLogFont(const char16_t* face, int height, int weight = FW_NORMAL)
{
    LOGFONTW log{};
    log.lfHeight = height;
    log.lfWeight = weight;
    std::char_traits<char16_t>::copy(log.lfFaceName, face, std::char_traits<char16_t>::length(face) + 1);
    return log;
}

// Half-open bounds of the pixels found so far: a single pixel at (3, 4) gives left 3, top 4, right
// 4, bottom 5. The start values lose every min and max against a real pixel, and right stays -1
// until there is one, which is what Empty tests.
struct InkBox
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

// Finds the smallest box around all pixels that differ from the background at all, so the pale
// edges of smoothed glyphs count as ink. The background must match exactly.
InkBox FindInk(const wxImage& image, COLORREF background)
{
    InkBox box;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (QoImagePixel(image, x, y) != background)
            {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// Gives each text test a 240 by 120 surface with an 11 pixel font selected. The destructor body
// runs before the members are destroyed, so the font leaves the dc while both still exist; tests
// that use the font on a surface of their own share this one object.
class DcText : public testing::Test
{
protected:
    DcText() : surface(240, 120)
    {
        LOGFONTW log = MakeLogFont(u"MS Shell Dlg", -11);
        font.CreateFontIndirect(&log);
        surface.dc.SelectObject(&font);
    }
    ~DcText() override { surface.dc.SelectStockObject(SYSTEM_FONT); }

    CFont font;
    QoMemorySurface surface;
};

TEST(DcFonts, StockFontsAreMadeOnceAndOutliveDeleteObject)
{
    struct Case
    {
        int index;
        const char16_t* face;
        LONG height, weight;
    };
    for (const Case& c : {Case{DEFAULT_GUI_FONT, u"MS Shell Dlg", -11, FW_NORMAL},
                          Case{SYSTEM_FONT, u"System", -13, FW_BOLD}})
    {
        SCOPED_TRACE(testing::Message() << "stock object " << c.index);
        // Threads asking for the font at once all get the one font.
        HGDIOBJ seen[4] = {};
        std::vector<std::thread> threads;
        // Each thread writes only its own slot, so the array needs no lock. The references to the
        // slot and the case stay valid because the threads are joined within the same pass of the
        // loop.
        for (HGDIOBJ& slot : seen)
            threads.emplace_back([&slot, &c] { slot = GetStockObject(c.index); });
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_NE(nullptr, seen[0]);
        for (HGDIOBJ object : seen)
            EXPECT_EQ(seen[0], object);
        EXPECT_TRUE(seen[0]->stock);
        // Deleting a stock object must have no effect: the query below still has to find the font
        // and return the full size of its LOGFONT.
        DeleteObject(seen[0]);
        LOGFONTW log{};
        ASSERT_EQ(int(sizeof log), GetObjectW(GetStockObject(c.index), sizeof log, &log));
        EXPECT_EQ(c.height, log.lfHeight);
        EXPECT_EQ(c.weight, log.lfWeight);
        EXPECT_EQ(std::u16string(c.face), std::u16string(log.lfFaceName));
    }
    // Two different indexes must not end up sharing one cached font.
    EXPECT_NE(GetStockObject(SYSTEM_FONT), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_NE(nullptr, GetStockObject(WHITE_BRUSH));
}

TEST(DcFonts, LogFontHeights)
{
    struct Case
    {
        const char16_t* face;
        int height;
    };
    // A negative height asks for the height of the characters, a positive one for the height of
    // the whole cell, internal leading included.
    const Case cases[] = {{u"Arial", -11}, {u"Arial", -20}, {u"MS Shell Dlg", -13},
                          {u"Tahoma", -8}, {u"Arial", 16},  {u"Courier New", 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        QoMemorySurface surface(10, 10);
        LOGFONTW log = MakeLogFont(c.face, c.height);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&log));
        surface.dc.SelectObject(&font);
        TEXTMETRICW metrics;
        ASSERT_TRUE(surface.dc.GetTextMetrics(&metrics));
        surface.dc.SelectStockObject(SYSTEM_FONT);
        EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
        // For -11, tmHeight less the internal leading may be 10 to 12, which leaves a pixel for
        // rounding. For 16, the cell may be at most 16 high.
        if (c.height < 0)
            EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, -c.height, 1);
        else
            EXPECT_LE(metrics.tmHeight, c.height);
        // The lower limit stops a font that is much too small from passing: a request for 16 must
        // give at least 13.
        EXPECT_GE(metrics.tmHeight, (c.height < 0 ? -c.height : c.height) - 3);
        // The description read back must hold the face name and signed height that were asked for,
        // not values measured from the font.
        LOGFONTW back{};
        EXPECT_EQ(font.GetLogFont(&back), int(sizeof(LOGFONTW)));
        EXPECT_EQ(back.lfHeight, c.height);
        EXPECT_EQ(std::u16string(back.lfFaceName), std::u16string(c.face));
    }
}

TEST_F(DcText, CalcRectMeasuresWhatGetTextExtentMeasures)
{
    const char16_t* texts[] = {u"Grid", u"A longer line of text", u"\u00c4rger \u00fcber \u00df", u"W"};
    for (const char16_t* text : texts)
    {
        int length = int(std::char_traits<char16_t>::length(text));
        CSize extent = surface.dc.GetTextExtent(text, length);
        SIZE viaHandle;
        ASSERT_TRUE(GetTextExtentPoint32W(surface.dc.GetSafeHdc(), text, length, &viaHandle));
        EXPECT_EQ(CSize(viaHandle), extent);
        // The rectangle starts one pixel wide and high, so it matches the extent only if
        // DT_CALCRECT really moves its right and bottom edges. DrawText also returns the height.
        CRect rect(10, 10, 11, 11);
        int height = surface.dc.DrawText(text, -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(rect.Width(), extent.cx);
        EXPECT_EQ(rect.Height(), extent.cy);
        EXPECT_EQ(height, extent.cy);
    }
}

// A line of a million characters is millions of pixels wide: measured whole, not wrapped round
// by the toolkit's fixed-point widths.
TEST_F(DcText, AMillionCharacterLineMeasuresItsFullWidth)
{
    for (char16_t c : {u'W', u'\u00e4'})
    {
        SCOPED_TRACE(int(c));
        // The average over 1000 characters gives the expected width for the long line, so no font
        // width has to be written into the test.
        const std::u16string sample(1000, c);
        const double perCharacter = surface.dc.GetTextExtent(sample.c_str(), int(sample.size())).cx / 1000.0;
        // Above 2 pixels per character, the 2^20 characters below are wider than 2^21 pixels,
        // which is where a signed 32-bit width with 10 fraction bits overflows. A narrower font
        // would let the test pass without reaching that point.
        ASSERT_GT(perCharacter, 2.0);
        const std::u16string line(1 << 20, c);
        const double expected = perCharacter * double(line.size());
        // Half a percent is allowed for rounding: at 7 pixels per character, that is about 36,700
        // pixels out of 7.3 million.
        EXPECT_NEAR(surface.dc.GetTextExtent(line.c_str(), int(line.size())).cx, expected, expected / 200);
        CRect rect(0, 0, 1, 1);
        surface.dc.DrawText(line.c_str(), int(line.size()), &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_NEAR(rect.Width(), expected, expected / 200);
    }
}

TEST_F(DcText, InkLiesInsideTheMeasuredRectangle)
{
    CRect rect(20, 30, 20, 30);
    surface.dc.DrawText(u"Ink inside (jgpq\u00c5)", -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The first call sized the rectangle without drawing, and this one draws into it. DT_NOCLIP
    // matters: with clipping, ink beyond the measured size would be cut off and the checks below
    // could not see it.
    surface.dc.DrawText(u"Ink inside (jgpq\u00c5)", -1, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    InkBox ink = FindInk(surface.Image(), kWhite);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, rect.left);
    // The ring of a capital A may stand a pixel above the face's ascent in some faces (Liberation Sans
    // 2 does), as it would in their own cell anywhere else.
    EXPECT_GE(ink.top, rect.top - 1);
    EXPECT_LE(ink.right, rect.right);
    EXPECT_LE(ink.bottom, rect.bottom);
    // Guards against the opposite error, a measured rectangle far wider than its text.
    EXPECT_GT(ink.right - ink.left, rect.Width() * 3 / 4);
}

TEST_F(DcText, AlignmentFlagsPlaceTheText)
{
    CRect box(10, 10, 230, 110);
    CRect measured(0, 0, 0, 0);
    surface.dc.DrawText(u"Mid", -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    struct Case
    {
        UINT format;
        CPoint topLeft;
    };
    // Each expected corner is worked out from the measured size. If the text were 20 wide, right
    // alignment would start at 230 - 20 = 210 and centring at 10 + (220 - 20) / 2 = 110.
    const Case cases[] = {
        {DT_SINGLELINE | DT_LEFT | DT_TOP, CPoint(box.left, box.top)},
        {DT_SINGLELINE | DT_RIGHT | DT_TOP, CPoint(box.right - measured.Width(), box.top)},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, CPoint(box.left + (box.Width() - measured.Width()) / 2,
                                                        box.top + (box.Height() - measured.Height()) / 2)},
        {DT_SINGLELINE | DT_LEFT | DT_BOTTOM, CPoint(box.left, box.bottom - measured.Height())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // Each case gets its own surface, or the red cell of the case before could satisfy or
        // spoil these checks.
        QoMemorySurface fresh(240, 120);
        fresh.dc.SelectObject(&font);
        fresh.dc.SetBkColor(kRed); // the opaque background shows exactly where the text cell lies
        CRect rect = box;
        fresh.dc.DrawText(u"Mid", -1, &rect, c.format);
        fresh.dc.SelectStockObject(SYSTEM_FONT);
        wxImage image = fresh.Image();
        // The cell's first pixel is red while the ones to its left and above are not, which fixes
        // the corner exactly. The last pixel inside and the one right of it then confirm the
        // width.
        EXPECT_EQ(QoImagePixel(image, c.topLeft.x, c.topLeft.y), kRed);
        EXPECT_NE(QoImagePixel(image, c.topLeft.x - 1, c.topLeft.y), kRed);
        EXPECT_NE(QoImagePixel(image, c.topLeft.x, c.topLeft.y - 1), kRed);
        EXPECT_EQ(
            QoImagePixel(image, c.topLeft.x + measured.Width() - 1, c.topLeft.y + measured.Height() - 1),
            kRed);
        EXPECT_NE(QoImagePixel(image, c.topLeft.x + measured.Width(), c.topLeft.y + measured.Height() - 1),
                  kRed);
    }
}

// A measure of fixed-width characters makes the layout rules visible without fonts.
class FixedMeasure : public QoDrawTextMeasure
{
public:
    // Ten pixels for each UTF-16 unit, so a width of 90 holds nine characters and the expected
    // lines can be counted by hand.
    int Width(std::u16string_view text) const override { return int(text.size()) * 10; }
    int LineHeight() const override { return 12; }
    int AverageCharWidth() const override { return 10; }
};

// Runs the layout with the fixed measure and keeps just the text of each line, so cases compare as
// lists of strings. The width and underline of the lines are checked separately.
std::vector<std::u16string> LayoutTexts(std::u16string_view text, int width, UINT format)
{
    std::vector<std::u16string> out;
    for (const QoDrawTextLine& line : QoLayoutDrawText(text, width, format, FixedMeasure()))
        out.push_back(line.text);
    return out;
}

TEST(DrawTextLayout, LinesBreaksEllipsesTabsAndPrefixes)
{
    struct Case
    {
        const char* name;
        std::u16string_view text;
        int width;
        UINT format;
        std::vector<std::u16string> lines;
    };
    // At width 90 "one two" takes 70, but adding " three" would need 130, and "three four" needs
    // 100, so both break and lose the blank. The path gets 18 characters: 6 from its start, 3 dots
    // and the 9 of "/file.txt". The tab after "a" fills up to column 8 with seven blanks. A
    // carriage return with a line feed makes one break, as either does alone.
    const Case cases[] = {
        {"word break at blanks", u"one two three four", 90, DT_WORDBREAK, {u"one two", u"three", u"four"}},
        {"line breaks kept", u"a\r\nb\nc\rd", 100, DT_WORDBREAK, {u"a", u"b", u"c", u"d"}},
        {"line breaks without word break", u"left\nright", 10, 0, {u"left", u"right"}},
        {"single line joins", u"a\nb", 100, DT_SINGLELINE, {u"a b"}},
        {"long word stays whole", u"abcdefghij x", 50, DT_WORDBREAK, {u"abcdefghij", u"x"}},
        {"edit control breaks long words",
         u"abcdefghij",
         40,
         DT_WORDBREAK | DT_EDITCONTROL,
         {u"abcd", u"efgh", u"ij"}},
        {"end ellipsis fits", u"abcdefghij", 60, DT_SINGLELINE | DT_END_ELLIPSIS, {u"abc..."}},
        {"short text keeps its end", u"abc", 60, DT_SINGLELINE | DT_END_ELLIPSIS, {u"abc"}},
        {"path ellipsis keeps the file name",
         u"/usr/share/doc/file.txt",
         180,
         DT_SINGLELINE | DT_PATH_ELLIPSIS,
         {u"/usr/s.../file.txt"}},
        {"tabs to stops of 8 characters", u"a\tb", 200, DT_SINGLELINE | DT_EXPANDTABS, {u"a       b"}},
        {"prefix removed", u"&File", 200, DT_SINGLELINE, {u"File"}},
        {"double prefix is one ampersand", u"Save && Exit", 200, DT_SINGLELINE, {u"Save & Exit"}},
        {"no prefix keeps ampersands",
         u"&File && Exit",
         200,
         DT_SINGLELINE | DT_NOPREFIX,
         {u"&File && Exit"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayoutTexts(c.text, c.width, c.format), c.lines);
    }
    // The underline is an index into the text after the ampersand is removed: in "Exit" the x is
    // character 1. With DT_NOPREFIX nothing is underlined, shown by -1.
    auto lines = QoLayoutDrawText(u"E&xit", 100, DT_SINGLELINE, FixedMeasure());
    EXPECT_EQ(lines[0].underline, 1);
    EXPECT_EQ(QoLayoutDrawText(u"E&xit", 100, DT_SINGLELINE | DT_NOPREFIX, FixedMeasure())[0].underline, -1);
    // "another" is 70 wide and would stay whole under word breaking alone; the end ellipsis has to
    // shorten such a line to the 60 allowed.
    for (const QoDrawTextLine& line :
         QoLayoutDrawText(u"word another longer", 60, DT_WORDBREAK | DT_END_ELLIPSIS, FixedMeasure()))
        EXPECT_LE(line.width, 60) << std::string(line.text.begin(), line.text.end());
}

TEST_F(DcText, WordBreakCalcRectGrowsDownwards)
{
    TEXTMETRICW metrics;
    surface.dc.GetTextMetrics(&metrics);
    // Only the width of 60 is an input here. The height starts at 0 and has to grow to hold the
    // wrapped lines.
    CRect rect(0, 0, 60, 0);
    int height = surface.dc.DrawText(u"several short words wrap here", -1, &rect, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(height, metrics.tmHeight);
    // Wrapped lines follow each other at exactly tmHeight, with no extra space between them.
    EXPECT_EQ(height % metrics.tmHeight, 0);
    EXPECT_EQ(rect.Height(), height);
    // This holds as long as no single word is wider than 60 pixels in this font, since a long word
    // is not broken.
    EXPECT_LE(rect.Width(), 60);
}

TEST_F(DcText, PrefixUnderlinesOneCharacter)
{
    CRect rect(10, 10, 200, 40);
    surface.dc.SetBkMode(TRANSPARENT);
    surface.dc.DrawText(u"&Open", -1, &rect, DT_SINGLELINE);
    wxImage withPrefix = surface.Image();
    QoMemorySurface plain(240, 120);
    plain.dc.SelectObject(&font);
    plain.dc.SetBkMode(TRANSPARENT);
    CRect rect2(10, 10, 200, 40);
    plain.dc.DrawText(u"Open", -1, &rect2, DT_SINGLELINE);
    plain.dc.SelectStockObject(SYSTEM_FONT);
    wxImage without = plain.Image();
    TEXTMETRICW metrics;
    surface.dc.GetTextMetrics(&metrics);
    // The text cell starts at y = 10, its baseline is tmAscent below that, and the underline is
    // expected one row further down.
    int underline = 10 + metrics.tmAscent + 1;
    CSize o = surface.dc.GetTextExtent(u"O", 1);
    // The row must be solid black across the whole "O". The same row without the prefix must not
    // be, which shows that the glyph itself isn't taken for the underline.
    EXPECT_EQ(QoImageRow(withPrefix, underline, 10, 10 + o.cx, kBlack), std::string(size_t(o.cx), '#'));
    EXPECT_NE(QoImageRow(without, underline, 10, 10 + o.cx, kBlack), std::string(size_t(o.cx), '#'));
}

// Widths of opaque texts are remembered per font: the same text in another font, or in a font made
// after the first one was deleted, gets a background as wide as that font makes it.
TEST(DcTextWidths, OpaqueBackgroundFollowsEachFont)
{
    // The first height comes round again after another one, so a width remembered from the wrong
    // font shows up as a background too wide or too narrow.
    for (int height : {-11, -24, -11, -16})
    {
        SCOPED_TRACE(height);
        QoMemorySurface surface(400, 60);
        // The font is made on the heap and deleted in each pass, so the next one may get the same
        // address. A width remembered by that alone would then be out of date.
        auto* font = new CFont;
        LOGFONTW log = MakeLogFont(u"MS Shell Dlg", height);
        ASSERT_TRUE(font->CreateFontIndirect(&log));
        surface.dc.SelectObject(font);
        surface.dc.SetBkColor(kBlue);
        surface.dc.SetBkMode(OPAQUE);
        const CSize extent = surface.dc.GetTextExtent(u"Opaque width", 12);
        surface.dc.TextOut(10, 10, u"Opaque width", 12);
        surface.dc.SelectStockObject(SYSTEM_FONT);
        delete font;
        wxImage image = surface.Image();
        // The background covers x from 10 up to 10 + cx - 1. The pixel after it has to be white,
        // so a cell one pixel too wide fails as well.
        EXPECT_EQ(QoImagePixel(image, 10 + extent.cx - 1, 10), kBlue);
        EXPECT_EQ(QoImagePixel(image, 10 + extent.cx, 10), kWhite);
        EXPECT_EQ(QoImagePixel(image, 10, 10 + extent.cy - 1), kBlue);
    }
}

TEST_F(DcText, TextOutAlignmentAndOpaqueBackground)
{
    CSize extent = surface.dc.GetTextExtent(u"Right", 5);
    surface.dc.SetBkColor(kBlue);
    surface.dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    // With right and bottom alignment (200, 100) is the exclusive corner of the cell, so the last
    // background pixel is (199, 99).
    surface.dc.TextOut(200, 100, u"Right", 5);
    wxImage image = surface.Image();
    EXPECT_EQ(QoImagePixel(image, 200 - extent.cx, 100 - extent.cy), kBlue);
    EXPECT_EQ(QoImagePixel(image, 199, 99), kBlue);
    EXPECT_EQ(QoImagePixel(image, 200, 99), kWhite);
    EXPECT_EQ(QoImagePixel(image, 199, 100), kWhite);
}

// A window's paint keeps to what the toolkit asked it to paint, whatever clips it sets and takes away
// on its DC: a paint that draws under a clip of its own, takes it away and fills past its edges (as a
// grid draws its cells and their lines) leaves its parent's picture as it was.
class PlainWnd : public CWnd
{
    DECLARE_DYNCREATE(PlainWnd)
public:
    COLORREF fill = kWhite;
    // Takes its clip away before it draws past its edges (a rectangle, a line below it).
    bool spill = false;
    // Lets the test wait until the window has really painted.
    int paints = 0;

protected:
    // Reports the background as erased without drawing, so the window's pixels come from OnPaint
    // alone.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        CRect client;
        GetClientRect(&client);
        // The plain way fills just the client area; the parent window in the test paints like
        // this.
        if (!spill)
        {
            dc.FillSolidRect(&client, fill);
            return;
        }
        // Something drawn under a clip of its own first, as a grid draws a cell.
        dc.IntersectClipRect(0, 0, 4, 4);
        dc.TextOut(0, 0, u"W", 1);
        dc.SelectClipRgn(nullptr);
        // With its own clip gone, the paint reaches 40 pixels past each edge. For the child of 60
        // by 40 at (50, 50), that would cover (10, 10) to (150, 130) of the parent if nothing held
        // it back.
        dc.FillSolidRect(-40, -40, client.Width() + 80, client.Height() + 80, fill);
        // A second round of setting and removing a clip comes before the line, so the line too is
        // drawn just after a clip was taken away.
        dc.IntersectClipRect(0, 0, 4, 4);
        dc.TextOut(0, 0, u"W", 1);
        dc.SelectClipRgn(nullptr);
        CPen pen(PS_SOLID, 1, fill);
        // The pen is destroyed before the dc, as it is declared later, so the old pen has to be
        // put back first.
        CPen* old = dc.SelectObject(&pen);
        // One row below the client's exclusive bottom edge: for a child 40 high at y = 50, this is
        // row 91 of the parent.
        dc.MoveTo(-40, client.Height() + 1);
        dc.LineTo(client.Width() + 40, client.Height() + 1);
        dc.SelectObject(old);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PlainWnd, CWnd)
BEGIN_MESSAGE_MAP(PlainWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

// What the X server shows of the window now (read from the screen, where the parent's pixels are).
wxImage ScreenPicture(CWnd& window)
{
    const wxRect rect = window.QoGetWxWindow()->GetScreenRect();
    // A new wxImage is black. If the screen can't be read, the caller gets this black picture,
    // which matches neither the red nor the white it looks for.
    wxImage image(rect.width, rect.height);
    GdkPixbuf* pixels =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width, rect.height);
    if (pixels == nullptr)
        return image;
    const int channels = gdk_pixbuf_get_n_channels(pixels);
    // Rows may be padded, so the step from one to the next must come from the stride and not from
    // width times channels. A fourth channel, if there is one, is skipped.
    const int stride = gdk_pixbuf_get_rowstride(pixels);
    const guchar* data = gdk_pixbuf_get_pixels(pixels);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
        {
            const guchar* p = data + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    // The call that read the screen handed over a reference, which has to be released here.
    g_object_unref(pixels);
    return image;
}

TEST(DcPaint, APaintWithoutItsClipStaysInsideWhatItWasAskedToPaint)
{
    PlainWnd parent;
    PlainWnd child;
    child.spill = true;
    child.fill = kRed;
    // The picture is read from the screen itself, so the screen has to reach at least (1240, 990)
    // for the whole parent to be seen.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, CRect(1040, 840, 1240, 990),
                                nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(50, 50, 110, 90), &parent, 5));
    // The X server shows the pictures on its own time.
    wxImage picture;
    // Waits for both paints and for red at (80, 70), the middle of the child. Without this, a
    // parent that stays white could just mean that the child had not been drawn yet.
    ASSERT_TRUE(QoPumpUntil(
        [&]
        {
            picture = ScreenPicture(parent);
            return parent.paints > 0 && child.paints > 0 && QoImagePixel(picture, 80, 70) == kRed;
        },
        3000))
        << "the child itself";
    // Gives a stray fill or a late repaint time to reach the screen, then takes a new picture,
    // since the one from the wait may be too early to show it.
    QoPumpFor(100);
    picture = ScreenPicture(parent);
    // Four points lie just outside the child's edges, with (80, 91) on the row of the extra line.
    // The fifth, (10, 10), is the far corner that the oversized fill would reach.
    for (const wxPoint& p :
         {wxPoint(45, 70), wxPoint(115, 70), wxPoint(80, 45), wxPoint(80, 91), wxPoint(10, 10)})
        EXPECT_EQ(QoImagePixel(picture, p.x, p.y), kWhite) << "the parent at " << p.x << "," << p.y;

    // The child goes before its parent, and the last pump handles what is still pending while both
    // window objects exist.
    child.DestroyWindow();
    parent.DestroyWindow();
    QoPumpFor(10);
}

} // namespace
