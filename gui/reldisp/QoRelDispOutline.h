#pragma once
// Outline shapes: the border of an item that is not a plain rectangle, as straight segments and
// quarter-ellipse arcs. Connections use them to find where a line meets an item and whether a point
// lies inside it.

#include "platform/mfc/GdiTypes.h"

#include <cstdint>
#include <vector>

// One arc: the box holding a quarter of an ellipse, and which quarter (0 top-left, 1 top-right,
// 2 bottom-left, 3 bottom-right) or 4 for a whole ellipse whose box this is.
struct QoRelDispOutlineArc
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t quadrant = 0;

    // The box of the whole ellipse the arc belongs to.
    RECT EllipseBox() const;
    // Whether the point lies in the arc's box widened by one pixel on every side.
    bool InWidenedBox(POINT point) const;
};

struct QoRelDispOutline
{
    // Consecutive points form the segments; a closed outline repeats its first point at the end.
    std::vector<POINT> points;
    std::vector<QoRelDispOutlineArc> arcs;

    void Init() { Clear(); }
    void Clear();
    int32_t PointCount() const { return int32_t(points.size()); }
    int32_t ArcCount() const { return int32_t(arcs.size()); }
};

// Which intersection IntersectOutline keeps when the probe meets the outline more than once.
enum QoRelDispOutlineDirection : int
{
    kOutlineFirstFound = 0,
    kOutlineSmallestX = 1,
    kOutlineSmallestY = 2,
    kOutlineLargestY = 3,
    kOutlineLargestX = 4,
};

// Intersects the probe from p to q (the segment when segmentOnly, else the whole line through them)
// with the outline. out starts as p and receives the intersection kept by the direction code; count,
// when given, the number found. Whether there was one.
bool IntersectOutline(const QoRelDispOutline& outline, POINT p, POINT q, int direction, bool segmentOnly,
                      POINT& out, int* count);

// Whether the point lies inside the outline by the even-odd rule.
bool ContainsPoint(const QoRelDispOutline& outline, POINT point);
