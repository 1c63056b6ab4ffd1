#include "gui/reldisp/QoRelDispOutline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
QoRelDispOutline Polygon(std::initializer_list<POINT> points)
{
    QoRelDispOutline outline;
    outline.Init();
    outline.points.assign(points);
    return outline;
}

// A 100 x 60 box at (10, 10), closed by repeating its first corner.
QoRelDispOutline Box()
{
    return Polygon({{10, 10}, {110, 10}, {110, 70}, {10, 70}, {10, 10}});
}

struct ProbeCase
{
    const char* what;
    POINT p, q;
    int direction;
    bool segmentOnly;
    int count;
    POINT kept;
};

TEST(QoRelDispOutline, IntersectOutlineKeepsThePointTheDirectionAsksFor)
{
    const QoRelDispOutline box = Box();
    const ProbeCase cases[] = {
        {"left one", {0, 40}, {200, 40}, kOutlineSmallestX, true, 2, {10, 40}},
        {"right one", {0, 40}, {200, 40}, kOutlineLargestX, true, 2, {110, 40}},
        // The segments are tried in order: the right edge comes before the left one.
        {"first found", {0, 40}, {200, 40}, kOutlineFirstFound, true, 2, {110, 40}},
        {"unknown code", {0, 40}, {200, 40}, 9, true, 2, {110, 40}},
        {"top one", {60, 0}, {60, 100}, kOutlineSmallestY, true, 2, {60, 10}},
        {"bottom one", {60, 0}, {60, 100}, kOutlineLargestY, true, 2, {60, 70}},
        // A short probe inside the box meets the outline only as a line.
        {"line", {50, 40}, {60, 40}, kOutlineLargestX, false, 2, {110, 40}},
        {"segment inside", {50, 40}, {60, 40}, kOutlineLargestX, true, 0, {50, 40}},
        {"from the centre", {60, 40}, {300, 40}, kOutlineSmallestX, true, 1, {110, 40}},
        {"miss", {0, 100}, {200, 100}, kOutlineSmallestX, false, 0, {0, 100}},
    };
    for (const ProbeCase& c : cases)
    {
        POINT out{-7, -7};
        int count = -1;
        EXPECT_EQ(IntersectOutline(box, c.p, c.q, c.direction, c.segmentOnly, out, &count), c.count > 0)
            << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(out.x, c.kept.x) << c.what;
        EXPECT_EQ(out.y, c.kept.y) << c.what;
    }
    POINT out{};
    EXPECT_TRUE(IntersectOutline(box, {0, 40}, {200, 40}, kOutlineSmallestX, true, out, nullptr));
}

// A 100 x 60 box at the origin with corners rounded by 20: the straight edges joined by chords across
// the corners, and one quarter arc in every corner.
QoRelDispOutline RoundedBox()
{
    QoRelDispOutline outline = Polygon({{20, 0}, {80, 0}, {100, 20}, {100, 40}, {80, 60}, {20, 60}, {0, 40},
                                        {0, 20}, {20, 0}});
    outline.arcs = {{0, 0, 20, 20, 0}, {80, 0, 100, 20, 1}, {0, 40, 20, 60, 2}, {80, 40, 100, 60, 3}};
    return outline;
}

TEST(QoRelDispOutline, AProbeThroughARoundedCornerMeetsTheArc)
{
    const QoRelDispOutline box = RoundedBox();
    // From the centre towards the top-right corner: the straight edges would meet the probe at the
    // corner (100, 0); the arc meets it inside, on the circle round (80, 20).
    for (int direction : {kOutlineLargestX, kOutlineSmallestY})
    {
        POINT out{};
        int count = 0;
        ASSERT_TRUE(IntersectOutline(box, {50, 30}, {110, -6}, direction, true, out, &count));
        EXPECT_EQ(count, 2); // the chord and the arc
        EXPECT_LT(out.x, 100);
        EXPECT_GT(out.y, 0);
        EXPECT_NEAR(std::hypot(out.x - 80.0, out.y - 20.0), 20.0, 1.5) << out.x << "," << out.y;
    }
    // Every corner's arc is rebuilt into the right ellipse: a diagonal probe out of each corner meets
    // its arc about 20 / sqrt(2) from the arc's centre.
    const struct
    {
        POINT centre, towards;
    } corners[] = {{{20, 20}, {-10, -10}}, {{80, 20}, {110, -10}}, {{20, 40}, {-10, 70}}, {{80, 40}, {110, 70}}};
    for (const auto& corner : corners)
    {
        POINT out{};
        int count = 0;
        QoRelDispOutline arcsOnly;
        arcsOnly.arcs = box.arcs;
        ASSERT_TRUE(IntersectOutline(arcsOnly, corner.centre, corner.towards, 0, true, out, &count));
        EXPECT_EQ(count, 1);
        EXPECT_NEAR(std::abs(out.x - corner.centre.x), 14, 1);
        EXPECT_NEAR(std::abs(out.y - corner.centre.y), 14, 1);
    }
}

TEST(QoRelDispOutline, AWholeEllipseCountsBothPoints)
{
    QoRelDispOutline ellipse;
    ellipse.arcs = {{0, 0, 100, 50, 4}};
    POINT out{};
    int count = 0;
    ASSERT_TRUE(IntersectOutline(ellipse, {-20, 25}, {120, 25}, kOutlineLargestX, true, out, &count));
    EXPECT_EQ(count, 2);
    EXPECT_NEAR(out.x, 100, 1);
    ASSERT_TRUE(IntersectOutline(ellipse, {-20, 25}, {120, 25}, kOutlineSmallestX, true, out, &count));
    EXPECT_NEAR(out.x, 0, 1);
    EXPECT_TRUE(ContainsPoint(ellipse, {50, 25}));
    EXPECT_TRUE(ContainsPoint(ellipse, {3, 25}));
    EXPECT_FALSE(ContainsPoint(ellipse, {5, 3})); // the box's corner, outside the ellipse
    EXPECT_FALSE(ContainsPoint(ellipse, {150, 25}));
}

TEST(QoRelDispOutline, ContainsPoint)
{
    const QoRelDispOutline wide = Polygon({{0, 0}, {1000, 0}, {1000, 20}, {0, 20}, {0, 0}});
    // The diamond's probes from its middle row run through its right corner.
    const QoRelDispOutline diamond = Polygon({{50, 0}, {100, 50}, {50, 100}, {0, 50}, {50, 0}});
    const QoRelDispOutline rounded = RoundedBox();
    // A "D": three straight sides on the left, closed on the right by two quarters of the circle round
    // (50, 50) with radius 50.
    QoRelDispOutline dee = Polygon({{50, 0}, {0, 0}, {0, 100}, {50, 100}});
    dee.arcs = {{50, 0, 100, 50, 1}, {50, 50, 100, 100, 3}};
    const struct
    {
        const char* what;
        const QoRelDispOutline& outline;
        POINT point;
        bool inside;
    } cases[] = {
        {"just inside the left edge", wide, {1, 10}, true},
        {"middle", wide, {500, 10}, true},
        {"right of the outline", wide, {1001, 10}, false},
        {"left of the outline", wide, {-5, 10}, false},
        {"below", wide, {500, 30}, false},
        {"through a corner, inside", diamond, {20, 50}, true},
        {"through a corner, outside", diamond, {-20, 50}, false},
        {"diamond centre", diamond, {50, 50}, true},
        {"diamond's box corner", diamond, {10, 10}, false},
        {"rounded, middle", rounded, {50, 30}, true},
        {"rounded, below a corner", rounded, {90, 30}, true},
        {"inside the arc", dee, {85, 20}, true},
        {"outside the arc", dee, {95, 20}, false},
        {"inside the lower arc", dee, {85, 80}, true},
        {"outside the lower arc", dee, {95, 85}, false},
        {"dee's middle, where the arcs meet", dee, {50, 50}, true},
        {"left of the dee, by its top row", dee, {-5, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsPoint(c.outline, c.point), c.inside) << c.what;
    QoRelDispOutline empty;
    empty.Init();
    EXPECT_FALSE(ContainsPoint(empty, {0, 0}));
}

TEST(QoRelDispOutline, ClearEmptiesTheRecordForRefilling)
{
    QoRelDispOutline outline = RoundedBox();
    outline.Clear();
    EXPECT_EQ(outline.PointCount(), 0);
    EXPECT_EQ(outline.ArcCount(), 0);
    POINT out{};
    EXPECT_FALSE(IntersectOutline(outline, {0, 0}, {10, 10}, 0, false, out, nullptr));
    outline.points = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    EXPECT_EQ(outline.PointCount(), 4);
    EXPECT_TRUE(ContainsPoint(outline, {8, 3}));
}
} // namespace
