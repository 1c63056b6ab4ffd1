#include "gui/reldisp/QoRelDispGeometry.h"

#include <gtest/gtest.h>

namespace
{
struct SegmentCase
{
    POINT p1, p2, q1, q2;
    bool secondIsLine;
    bool hits;
    POINT at;
};

TEST(QoRelDispGeometry, IntersectSegments)
{
    const SegmentCase cases[] = {
        // Crossing horizontal and vertical: the vertical's x, the horizontal's y.
        {{0, 5}, {10, 5}, {3, 0}, {3, 10}, false, true, {3, 5}},
        {{3, 0}, {3, 10}, {0, 5}, {10, 5}, false, true, {3, 5}},
        // End to end (r = 1, s = 0) counts.
        {{0, 0}, {10, 10}, {10, 10}, {20, 0}, false, true, {10, 10}},
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false, false, {}},       // parallel
        {{0, 0}, {10, 0}, {5, 0}, {20, 0}, false, false, {}},       // collinear
        {{0, 0}, {0, 0}, {5, 0}, {20, 0}, false, false, {}},        // degenerate
        {{0, 0}, {10, 10}, {20, 0}, {15, 5}, false, false, {}},     // misses the segment
        {{0, 0}, {10, 10}, {20, 0}, {15, 5}, true, true, {10, 10}}, // meets the line
        // Beyond 46,000 px the 32-bit products overflowed; the crossing is still exact.
        {{0, 0}, {200000, 200000}, {0, 200000}, {200000, 0}, false, true, {100000, 100000}},
        {{-2000000000, 7}, {2000000000, 7}, {5, -2000000000}, {5, 2000000000}, false, true, {5, 7}},
        {{0, 0}, {1000000, 3}, {0, 3}, {1000000, 0}, false, true, {500000, 2}},
    };
    for (const SegmentCase& c : cases)
    {
        POINT out{-1, -1};
        const bool hit = IntersectSegments(c.p1, c.p2, c.q1, c.q2, out, c.secondIsLine);
        EXPECT_EQ(hit, c.hits) << c.p1.x << "," << c.p1.y << " " << c.q1.x << "," << c.q1.y;
        if (hit && c.hits)
        {
            EXPECT_EQ(out.x, c.at.x);
            EXPECT_EQ(out.y, c.at.y);
        }
    }
}

TEST(QoRelDispGeometry, DistanceToSegment)
{
    POINT nearest{};
    bool within = false;
    EXPECT_EQ(DistanceToSegment({5, 4}, {0, 0}, {10, 0}, &nearest, &within), 4);
    EXPECT_EQ(nearest.x, 5);
    EXPECT_EQ(nearest.y, 0);
    EXPECT_TRUE(within);
    EXPECT_EQ(DistanceToSegment({13, 4}, {0, 0}, {10, 0}, &nearest, &within), 5);
    EXPECT_FALSE(within);
    // A segment of length 1 is measured from its first end.
    EXPECT_EQ(DistanceToSegment({3, 4}, {0, 0}, {1, 0}, nullptr, &within), 5);
    EXPECT_TRUE(within);
    EXPECT_EQ(DistanceToSegment({0, 0}, {0, 0}, {0, 0}, nullptr, nullptr), 0);
}

TEST(QoRelDispGeometry, IntersectRectEdges)
{
    const RECT r{10, 10, 20, 20};
    POINT out{};
    // Crossing both left and top edges reports the left one.
    EXPECT_EQ(IntersectRectEdges(r, {5, 18}, {18, 5}, out, false, false), 1);
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.y, 13);
    EXPECT_EQ(IntersectRectEdges(r, {15, 0}, {15, 15}, out, false, false), 2);
    EXPECT_EQ(out.x, 15);
    EXPECT_EQ(out.y, 10);
    EXPECT_EQ(IntersectRectEdges(r, {15, 15}, {30, 15}, out, false, false), 3);
    EXPECT_EQ(IntersectRectEdges(r, {15, 15}, {15, 30}, out, false, false), 4);
    EXPECT_EQ(IntersectRectEdges(r, {12, 12}, {18, 18}, out, false, false), 0);
    // A crossing at an excluded end does not count.
    EXPECT_EQ(IntersectRectEdges(r, {10, 15}, {0, 15}, out, true, false), 0);
    EXPECT_EQ(IntersectRectEdges(r, {10, 15}, {0, 15}, out, false, false), 1);
}

TEST(QoRelDispGeometry, IntersectEllipseLine)
{
    const RECT circle{0, 0, 100, 100};
    POINT first{}, second{};
    bool firstWithin = false, secondWithin = false;
    // Through the centre: two points, the first nearer p.
    EXPECT_EQ(IntersectEllipseLine(circle, {-10, 50}, {110, 50}, first, firstWithin, second, secondWithin),
              2);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 50);
    EXPECT_EQ(second.x, 100);
    EXPECT_TRUE(firstWithin);
    EXPECT_TRUE(secondWithin);
    EXPECT_EQ(IntersectEllipseLine(circle, {110, 50}, {-10, 50}, first, firstWithin, second, secondWithin),
              2);
    EXPECT_EQ(first.x, 100);
    EXPECT_EQ(second.x, 0);
    // A line missing the circle.
    EXPECT_EQ(IntersectEllipseLine(circle, {-10, 200}, {110, 210}, first, firstWithin, second, secondWithin),
              0);
    // A flat box: the horizontal line through it gives the box's centre.
    const RECT flat{0, 10, 100, 10};
    EXPECT_EQ(IntersectEllipseLine(flat, {-10, 10}, {110, 10}, first, firstWithin, second, secondWithin), 1);
    EXPECT_EQ(first.x, 50);
    EXPECT_FALSE(firstWithin);
}
} // namespace
