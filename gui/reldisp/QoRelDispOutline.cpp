#include "gui/reldisp/QoRelDispOutline.h"

#include "gui/reldisp/QoRelDispGeometry.h"

#include <algorithm>

RECT QoRelDispOutlineArc::EllipseBox() const
{
    // Twice a 32-bit coordinate less another takes 34 bits: the box is clamped to the 32-bit range.
    auto extend = [](int32_t from, int32_t to) {
        const int64_t v = 2 * int64_t(to) - from;
        return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    RECT box{left, top, right, bottom};
    switch (quadrant)
    {
    case 0:
        box.right = extend(left, right);
        box.bottom = extend(top, bottom);
        break;
    case 1:
        box.left = extend(right, left);
        box.bottom = extend(top, bottom);
        break;
    case 2:
        box.right = extend(left, right);
        box.top = extend(bottom, top);
        break;
    case 3:
        box.left = extend(right, left);
        box.top = extend(bottom, top);
        break;
    default:
        break;
    }
    return box;
}

bool QoRelDispOutlineArc::InWidenedBox(POINT point) const
{
    return int64_t(left) - 1 <= point.x && point.x < int64_t(right) + 1 && int64_t(top) - 1 <= point.y &&
           point.y < int64_t(bottom) + 1;
}

void QoRelDispOutline::Clear()
{
    std::vector<POINT>().swap(points);
    std::vector<QoRelDispOutlineArc>().swap(arcs);
}

namespace
{
bool IsBetter(POINT candidate, POINT kept, int direction)
{
    switch (direction)
    {
    case kOutlineSmallestX:
        return candidate.x < kept.x;
    case kOutlineSmallestY:
        return candidate.y < kept.y;
    case kOutlineLargestY:
        return candidate.y > kept.y;
    case kOutlineLargestX:
        return candidate.x > kept.x;
    default:
        return false;
    }
}
} // namespace

bool IntersectOutline(const QoRelDispOutline& outline, POINT p, POINT q, int direction, bool segmentOnly,
                      POINT& out, int* count)
{
    out = p;
    int found = 0;
    auto take = [&](POINT point) {
        if (found == 0 || IsBetter(point, out, direction))
            out = point;
        ++found;
    };
    for (size_t i = 1; i < outline.points.size(); ++i)
    {
        POINT at{};
        if (IntersectSegments(outline.points[i - 1], outline.points[i], p, q, at, !segmentOnly))
            take(at);
    }
    for (const QoRelDispOutlineArc& arc : outline.arcs)
    {
        POINT first{};
        POINT second{};
        bool firstWithin = false;
        bool secondWithin = false;
        const int n = IntersectEllipseLine(arc.EllipseBox(), p, q, first, firstWithin, second, secondWithin);
        const bool whole = arc.quadrant == 4;
        if (n >= 1 && (whole || arc.InWidenedBox(first)) && (!segmentOnly || firstWithin))
            take(first);
        if (n == 2 && arc.InWidenedBox(second) && (!segmentOnly || secondWithin))
            take(second);
    }
    if (count != nullptr)
        *count = found;
    return found > 0;
}

bool ContainsPoint(const QoRelDispOutline& outline, POINT point)
{
    if (outline.points.empty() && outline.arcs.empty())
        return false;
    int crossings = 0;
    // Straight segments: a segment counts when its ends lie on either side of the probe's row, one end
    // taken as above. A probe through a vertex so meets the two segments there once in all, or not at
    // all where the outline only touches the row, and horizontal segments never count.
    for (size_t i = 1; i < outline.points.size(); ++i)
    {
        const POINT a = outline.points[i - 1];
        const POINT b = outline.points[i];
        if ((a.y <= point.y) == (b.y <= point.y))
            continue;
        const double t = (double(point.y) - a.y) / (double(b.y) - a.y);
        const double x = double(a.x) + t * (double(b.x) - a.x);
        if (x >= double(point.x))
            ++crossings;
    }
    // Arcs: where the probe's row crosses the ellipse, at or right of the point, within the arc's box
    // (widened by a pixel across, its rows taken half-open so that two arcs meeting on a row count the
    // crossing there once). A tangent touches the outline without crossing it.
    for (const QoRelDispOutlineArc& arc : outline.arcs)
    {
        const RECT box = arc.EllipseBox();
        const POINT far{box.right > point.x ? box.right : point.x + 1, point.y};
        POINT at[2]{};
        bool within[2]{};
        const int n = IntersectEllipseLine(box, point, far, at[0], within[0], at[1], within[1]);
        if (n != 2)
            continue;
        const bool whole = arc.quadrant == 4;
        const bool onRow = whole || (arc.top <= point.y && point.y < arc.bottom);
        for (const POINT& crossing : at)
            if (crossing.x >= point.x && onRow && (whole || arc.InWidenedBox(crossing)))
                ++crossings;
    }
    return (crossings & 1) != 0;
}
