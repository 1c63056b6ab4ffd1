// The figures of the detail diagram's boxes on an off-screen surface: the outlines of the kinds,
// filled polygons, the reference arrow on screen and in print, focus frames, kind symbols and the
// characteristic icons.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/mfc/Icons.h"
#include "rdf/views/QoRDFView_RelDispVB_Drawing.h"
#include "tests/gui/controls/GridTestSupport.h"
#include "tests/support/GuiTestSupport.h"

namespace
{

constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kFill = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class VBDrawingTest : public testing::Test
{
protected:
    VBDrawingTest() : surface(80, 60), pen(PS_SOLID, 0, kInk), brush(kFill)
    {
        oldPen = surface.dc.SelectObject(&pen);
        oldBrush = surface.dc.SelectObject(&brush);
    }
    ~VBDrawingTest() override
    {
        surface.dc.SelectObject(oldPen);
        surface.dc.SelectObject(oldBrush);
    }
    wxImage Picture(const char* name)
    {
        wxImage image = surface.Image();
        image.SaveFile(QoPictureFolder() + "/vb-" + name + ".png", wxBITMAP_TYPE_PNG);
        return image;
    }

    QoMemorySurface surface;
    CPen pen;
    CBrush brush;
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
};

TEST_F(VBDrawingTest, OutlinesCutTheirCornersAndFillTheirInside)
{
    struct Case
    {
        int shape;
        // Probes: a point outside the cut corner (white), one on the outline (ink), one inside (fill).
        POINT outside;
        POINT edge;
        POINT inside;
    };
    const RECT box{10, 10, 60, 40};
    const Case cases[] = {
        {QoRDFViewVBShapeClass, {11, 11}, {10, 20}, {30, 25}},
        {QoRDFViewVBShapeOctagon, {59, 11}, {60, 20}, {30, 25}},
        {QoRDFViewVBShapePentagon, {12, 39}, {35, 10}, {35, 36}},
        {QoRDFViewVBShapeHexagon, {11, 12}, {10, 25}, {20, 20}},
        {QoRDFViewVBShapeRounded, {10, 10}, {30, 10}, {30, 25}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shape);
        surface.dc.FillSolidRect(0, 0, 80, 60, kWhite);
        QoRDFViewVB_DrawOutline(&surface.dc, c.shape, box, 5, 10);
        const wxImage image = Picture(("outline-" + std::to_string(c.shape)).c_str());
        EXPECT_EQ(QoImagePixel(image, c.outside.x, c.outside.y), kWhite);
        EXPECT_EQ(QoImagePixel(image, c.edge.x, c.edge.y), kInk);
        EXPECT_EQ(QoImagePixel(image, c.inside.x, c.inside.y), kFill);
    }
    // The property and literal box takes its right and bottom edges in.
    surface.dc.FillSolidRect(0, 0, 80, 60, kWhite);
    QoRDFViewVB_DrawOutline(&surface.dc, QoRDFViewVBShapeBox, box, 5, 10);
    const wxImage image = Picture("outline-box");
    EXPECT_EQ(QoImageRow(image, 40, 8, 63, kInk), "..###################################################..");
    EXPECT_EQ(QoImagePixel(image, 10, 10), kInk);
}

TEST_F(VBDrawingTest, TheClassOutlineCutsBothLeftCornersAtTheShadowWidth)
{
    QoRDFViewVB_DrawOutline(&surface.dc, QoRDFViewVBShapeClass, RECT{10, 10, 30, 30}, 5, 10);
    const wxImage image = Picture("class-corner");
    // Top edge from l + S; left edge from t + S down to b − S.
    EXPECT_EQ(QoImageRow(image, 10, 8, 32, kInk), ".......################.");
    EXPECT_EQ(QoImageColumn(image, 10, 8, 32, kInk), ".......###########......");
    EXPECT_EQ(QoImagePixel(image, 20, 20), kFill);
}

TEST_F(VBDrawingTest, AHollowBrushDrawsOnlyTheOutline)
{
    CGdiObject* old = surface.dc.SelectStockObject(HOLLOW_BRUSH);
    const POINT triangle[] = {{10, 40}, {30, 10}, {50, 40}};
    QoRDFViewVB_Polygon(&surface.dc, triangle, 3);
    surface.dc.SelectObject(static_cast<CBrush*>(old));
    const wxImage image = Picture("hollow");
    EXPECT_EQ(QoImagePixel(image, 30, 30), kWhite);
    EXPECT_EQ(QoImagePixel(image, 30, 40), kInk);
}

TEST_F(VBDrawingTest, TheReferenceArrowIsLinesOnScreenAndFilledInPrint)
{
    CPen reference(PS_SOLID, 1, RGB(204, 208, 128));
    CBrush referenceBrush(RGB(204, 208, 128));
    surface.dc.SelectObject(&reference);
    // A = 5 at (10, 30): X = 15, Y = 25, head b = 3.
    QoRDFViewVB_DrawReferenceArrow(&surface.dc, POINT{10, 30}, 5, false, RGB(204, 208, 128));
    surface.dc.SelectObject(&referenceBrush);
    QoRDFViewVB_DrawReferenceArrow(&surface.dc, POINT{40, 30}, 5, true, RGB(204, 208, 128));
    surface.dc.SelectObject(&pen);
    surface.dc.SelectObject(&brush);
    const wxImage image = Picture("reference-arrow");
    const COLORREF arrow = RGB(204, 208, 128);
    // On screen: the head's top line from X − b to X, its right line down to Y + b; the shaft's three
    // diagonals leave the inside of the head open.
    EXPECT_EQ(QoImageRow(image, 25, 10, 17, arrow), "..####.");
    EXPECT_EQ(QoImageColumn(image, 15, 24, 31, arrow), ".####..");
    EXPECT_EQ(QoImagePixel(image, 11, 29), arrow);
    EXPECT_EQ(QoImagePixel(image, 13, 26), arrow);
    EXPECT_EQ(QoImagePixel(image, 12, 26), kWhite);
    // In print the head is a filled triangle: (X − 1, Y + 1) is inside it.
    EXPECT_EQ(QoImagePixel(image, 44, 26), arrow);
    EXPECT_EQ(QoImageRow(image, 25, 40, 47, arrow), "..####.");
    // Nothing below size 1; a single pixel at size 1.
    surface.dc.FillSolidRect(0, 0, 80, 60, kWhite);
    QoRDFViewVB_DrawReferenceArrow(&surface.dc, POINT{10, 30}, 0, false, arrow);
    QoRDFViewVB_DrawReferenceArrow(&surface.dc, POINT{40, 30}, 1, false, arrow);
    const wxImage small = Picture("reference-arrow-small");
    EXPECT_EQ(QoImagePixel(small, 41, 29), arrow);
    EXPECT_EQ(QoImagePixel(small, 10, 30), kWhite);
    EXPECT_EQ(QoImagePixel(small, 10, 29), kWhite);
}

TEST_F(VBDrawingTest, AFocusFrameInvertsEveryOtherPixelOfItsBorder)
{
    surface.dc.FillSolidRect(20, 10, 30, 20, RGB(0, 0, 0));
    QoRDFViewVB_FocusFrame(&surface.dc, RECT{10, 10, 30, 20});
    const wxImage image = Picture("focus-frame");
    // Left part over white turns black on every other pixel, right part over black turns white.
    EXPECT_EQ(QoImageRow(image, 10, 10, 20, kInk), "#.#.#.#.#.");
    EXPECT_EQ(QoImageRow(image, 10, 20, 30, kWhite), "#.#.#.#.#.");
    EXPECT_EQ(QoImagePixel(image, 15, 15), kWhite);
    // Drawn twice it leaves the surface as it was.
    QoRDFViewVB_FocusFrame(&surface.dc, RECT{10, 10, 30, 20});
    const wxImage twice = Picture("focus-frame-twice");
    EXPECT_EQ(QoImageRow(twice, 10, 10, 30, kInk), "..........##########");
}

TEST_F(VBDrawingTest, KindSymbolsAppearWhereTheirBoxesPutThem)
{
    const QoRDFViewVBLengths lengths;
    CBrush silver(RGB(192, 192, 192));
    // owl:inverseOf: the lower right half of the rectangle is black.
    QoRDFViewVB_DrawRestrictionSymbol(&surface.dc, 55, RECT{0, 0, 70, 40}, POINT{0, 0}, lengths, nullptr, kInk,
                                      nullptr);
    wxImage image = Picture("symbol-inverse");
    // L = 8, R = 57, T = 2, B = 17, u = 4, v = 2: the rectangle (12, 4) to (53, 15).
    EXPECT_EQ(QoImagePixel(image, 50, 13), kInk);
    EXPECT_EQ(QoImagePixel(image, 15, 6), kWhite);
    // The union's silver ellipse.
    surface.dc.FillSolidRect(0, 0, 80, 60, kWhite);
    QoRDFViewVB_DrawConnectiveSymbol(&surface.dc, 40, RECT{0, 0, 40, 40}, POINT{0, 0}, lengths, &silver);
    image = Picture("symbol-union");
    EXPECT_EQ(QoImagePixel(image, 17, 12), RGB(192, 192, 192));
    // subClassOf: the stem below the white arrow head.
    surface.dc.FillSolidRect(0, 0, 80, 60, kWhite);
    QoRDFViewVB_DrawConnectiveSymbol(&surface.dc, 38, RECT{0, 0, 40, 40}, POINT{0, 0}, lengths, &silver);
    image = Picture("symbol-subclass");
    // left 2, right 33, my 17, h 15, top 10, bottom 25, q 3, mx 17: the stem from 22 to 25.
    EXPECT_EQ(QoImageColumn(image, 17, 19, 26, kInk), "...###.");
    EXPECT_EQ(QoImagePixel(image, 17, 10), kInk);
    EXPECT_EQ(QoImagePixel(image, 17, 16), kWhite);
    // rdf:Seq: three tall dots on a line.
    surface.dc.FillSolidRect(0, 0, 80, 60, kWhite);
    QoRDFViewVB_DrawContainerSymbol(&surface.dc, 23, RECT{0, 0, 45, 35}, POINT{0, 0}, lengths);
    image = Picture("symbol-seq");
    // X0 = 20 − 12 = 8, X1 = 33, Y0 = 15 − 9 = 6, cy = 15, cx = 20; dots 3 wide, 3 high.
    EXPECT_EQ(QoImageRow(image, 15, 7, 35, kInk), ".#########################..");
    EXPECT_EQ(QoImageRow(image, 14, 13, 28, kInk), ".###..###..###.");
    EXPECT_EQ(QoImageRow(image, 17, 13, 28, kInk), "...............");
    // The object property's rounded mark at the box's left-top.
    surface.dc.FillSolidRect(0, 0, 80, 60, kWhite);
    QoRDFViewVB_DrawPropertySymbol(&surface.dc, 9, 10, 10, 1.0f);
    image = Picture("symbol-object-property");
    EXPECT_EQ(QoImagePixel(image, 14, 12), kInk);
    EXPECT_EQ(QoImagePixel(image, 10, 10), kWhite);
}

TEST_F(VBDrawingTest, CharacteristicIconsHaveADistinctFormForASetCharacteristic)
{
    for (int row = 11; row <= 14; ++row)
    {
        SCOPED_TRACE(row);
        HICON set = QoRDFViewVB_CharacteristicIcon(row, true);
        HICON unset = QoRDFViewVB_CharacteristicIcon(row, false);
        ASSERT_NE(set, nullptr);
        ASSERT_NE(unset, nullptr);
        EXPECT_EQ(QoGetIconSize(set).cx, 8);
        EXPECT_EQ(QoGetIconSize(unset).cy, 8);
        EXPECT_EQ(QoRDFViewVB_CharacteristicIcon(row, true), set) << "made once";
        surface.dc.FillSolidRect(0, 0, 80, 60, RGB(0, 255, 0));
        DrawIcon(surface.dc.GetSafeHdc(), 0, 0, set);
        DrawIcon(surface.dc.GetSafeHdc(), 10, 0, unset);
        const wxImage image = Picture(("characteristic-" + std::to_string(row)).c_str());
        EXPECT_EQ(QoImagePixel(image, 1, 1), RGB(0, 0, 128));
        EXPECT_EQ(QoImagePixel(image, 10, 0), RGB(128, 128, 128));
        // The clear inside of the unset form shows the surface.
        EXPECT_EQ(QoImagePixel(image, 11, 1), RGB(0, 255, 0));
    }
    EXPECT_EQ(QoRDFViewVB_CharacteristicIcon(10, true), nullptr);
    EXPECT_NE(QoRDFViewVB_LiteralIcon(true), QoRDFViewVB_LiteralIcon(false));
    EXPECT_EQ(QoGetIconSize(QoRDFViewVB_LiteralIcon(true)).cx, 16);
}

TEST_F(VBDrawingTest, EverySymbolOfTheKindsDrawsItsOwnPictureInsideItsBox)
{
    CBrush silver(RGB(192, 192, 192));
    CPen wide(PS_SOLID, 2, kInk);
    CFont font;
    LOGFONTW log{};
    log.lfHeight = -11;
    font.CreateFontIndirect(&log);
    struct Case
    {
        const char* family;
        int kind;
    };
    const Case cases[] = {
        {"property", 9},     {"property", 10},    {"property", 15},    {"property", 16},    {"container", 23},
        {"container", 24},   {"container", 25},   {"container", 26},   {"container", 28},   {"connective", 38},
        {"connective", 40},  {"connective", 41},  {"connective", 42},  {"restriction", 34}, {"restriction", 35},
        {"restriction", 36}, {"restriction", 48}, {"restriction", 49}, {"restriction", 50}, {"restriction", 51},
        {"restriction", 53}, {"restriction", 54}, {"restriction", 55},
    };
    for (float z : {1.0f, 2.0f})
    {
        QoRDFViewVBLengths lengths;
        lengths.z = z;
        lengths.shadow = static_cast<long>(5 * z);
        lengths.connectiveWidth = static_cast<long>(25 * z);
        lengths.labelTextHeight = static_cast<long>(13 * z);
        lengths.arrowDiagonal = static_cast<long>(std::sqrt((5 * z) * (5 * z) / 2)) - 1;
        const RECT box{0, 0, static_cast<LONG>(70 * z), static_cast<LONG>(40 * z)};
        std::map<std::string, std::string> pictures;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.kind) + " z " + std::to_string(z));
            QoMemorySurface picture(160, 90);
            picture.dc.SelectObject(&pen);
            picture.dc.SelectStockObject(WHITE_BRUSH);
            const std::string family = c.family;
            if (family == "property")
                QoRDFViewVB_DrawPropertySymbol(&picture.dc, c.kind, 0, 0, z);
            else if (family == "container")
                QoRDFViewVB_DrawContainerSymbol(&picture.dc, c.kind, box, POINT{0, 0}, lengths);
            else if (family == "connective")
                QoRDFViewVB_DrawConnectiveSymbol(&picture.dc, c.kind, box, POINT{0, 0}, lengths, &silver);
            else
                QoRDFViewVB_DrawRestrictionSymbol(&picture.dc, c.kind, box, POINT{0, 0}, lengths, &font, kInk, &wide);
            const wxImage image = picture.Image();
            std::string rows;
            int ink = 0;
            int outside = 0;
            for (int y = 0; y < 90; ++y)
            {
                rows += QoImageRow(image, y, 0, 160, kWhite);
                for (int x = 0; x < 160; ++x)
                {
                    const bool drawn = QoImagePixel(image, x, y) != kWhite;
                    ink += drawn ? 1 : 0;
                    outside += drawn && (x >= box.right || y >= box.bottom) ? 1 : 0;
                }
            }
            EXPECT_GT(ink, 2);
            EXPECT_EQ(outside, 0) << "pixels outside the box";
            std::string same;
            for (const auto& [name, other] : pictures)
                if (other == rows)
                    same += name + " ";
            // At zoom 1 the sameAs box's corners are too small to tell it from the equivalent property's.
            if (z > 1.0f)
            {
                EXPECT_EQ(same, "") << "the same picture";
            }
            pictures[std::string(c.family) + std::to_string(c.kind)] = rows;
        }
    }
}

TEST_F(VBDrawingTest, TheReferenceArrowGrowsWithTheZoom)
{
    const COLORREF arrow = RGB(204, 208, 128);
    CPen reference(PS_SOLID, 1, arrow);
    CBrush fill(arrow);
    surface.dc.SelectObject(&reference);
    surface.dc.SelectObject(&fill);
    QoRDFViewVB_DrawReferenceArrow(&surface.dc, POINT{5, 40}, 10, false, arrow);
    QoRDFViewVB_DrawReferenceArrow(&surface.dc, POINT{40, 40}, 10, true, arrow);
    surface.dc.SelectObject(&pen);
    surface.dc.SelectObject(&brush);
    const wxImage image = Picture("reference-arrow-zoom2");
    // A = 10: X = x + 10, Y = y − 10, head b = 6.
    EXPECT_EQ(QoImageRow(image, 30, 5, 17, arrow), "....#######.");
    EXPECT_EQ(QoImagePixel(image, 6, 39), arrow) << "the shaft reaches the lower left";
    EXPECT_EQ(QoImagePixel(image, 12, 31), kWhite) << "on screen the head is open";
    EXPECT_EQ(QoImagePixel(image, 47, 31), arrow) << "in print the head is filled";
}

} // namespace
