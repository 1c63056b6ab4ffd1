/*
 * Answers where lines, segments, rectangles and ellipses meet and how far a point lies from a
 * segment. Each calculation finds a parameter along a segment, 0 at its first end and 1 at its
 * second, and turns it back into integer coordinates. IntersectRectEdges runs IntersectSegments on
 * the four edges in turn; the others stand alone.
 */
#include "gui/reldisp/QoRelDispGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool IntersectSegments(POINT p1, POINT p2, POINT q1, POINT q2, POINT& out, bool secondIsLine)
{
    const int64_t dx = int64_t(p2.x) - p1.x;
    const int64_t dy = int64_t(p2.y) - p1.y;
    const int64_t ex = int64_t(q2.x) - q1.x;
    const int64_t ey = int64_t(q2.y) - q1.y;
    // Differences of 32-bit coordinates take 33 bits, so their products are taken in 128 bits.
    using Wide = __int128;
    const Wide den = Wide(ey) * dx - Wide(ex) * dy;
    if (den == 0)
        return false;
    const int64_t ox = int64_t(p1.x) - q1.x;
    const int64_t oy = int64_t(p1.y) - q1.y;
    // r is the parameter along p1-p2 and s the one along q1-q2. For (0,0)-(10,0) and (4,-5)-(4,5),
    // den is 100, r is 0.4 and s is 0.5, so they meet at (4,0).
    const double r = double(Wide(oy) * ex - Wide(ox) * ey) / double(den);
    const double s = double(Wide(oy) * dx - Wide(ox) * dy) / double(den);
    if (r < 0.0 || r > 1.0)
        return false;
    if (!secondIsLine && (s < 0.0 || s > 1.0))
        return false;
    // A vertical or level segment gives its own coordinate unrounded, so a hit on a rectangle's
    // edge lies exactly on that edge.
    if (dx == 0)
        out.x = p1.x;
    else if (ex == 0)
        out.x = q1.x;
    else
        out.x = LONG(p1.x + int64_t(double(dx) * r + 0.5));
    if (dy == 0)
        out.y = p1.y;
    else if (ey == 0)
        out.y = q1.y;
    else
        out.y = LONG(p1.y + int64_t(double(dy) * r + 0.5));
    return true;
}

int DistanceToSegment(POINT point, POINT a, POINT b, POINT* nearest, bool* within)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double length = dx * dx + dy * dy;
    double t = 0.0;
    if (length > 2.0)
        t = ((double(point.x) - a.x) * dx + (double(point.y) - a.y) * dy) / length;
    // nearest and within are filled before t is clamped, the distance after it. For (13,4) and the
    // segment (0,0)-(10,0), t is 1.3: nearest is (13,0), within is false, and the distance is 5,
    // measured from the end (10,0).
    if (nearest != nullptr)
    {
        nearest->x = LONG(int64_t(float(a.x + t * dx)));
        nearest->y = LONG(int64_t(float(a.y + t * dy)));
    }
    if (within != nullptr)
        *within = t >= 0.0 && t <= 1.0;
    t = std::clamp(t, 0.0, 1.0);
    const double fx = a.x + t * dx - point.x;
    const double fy = a.y + t * dy - point.y;
    return int(std::sqrt(fx * fx + fy * fy));
}

int IntersectRectEdges(const RECT& rect, POINT p, POINT q, POINT& out, bool excludeP, bool excludeQ)
{
    const POINT edges[4][2] = {{{rect.left, rect.top}, {rect.left, rect.bottom}},
                               {{rect.left, rect.top}, {rect.right, rect.top}},
                               {{rect.right, rect.top}, {rect.right, rect.bottom}},
                               {{rect.left, rect.bottom}, {rect.right, rect.bottom}}};
    // The order decides a corner hit: the top left corner counts as left, not top. An edge
    // parallel to p-q never matches.
    for (int edge = 0; edge < 4; ++edge)
    {
        POINT hit{};
        if (!IntersectSegments(edges[edge][0], edges[edge][1], p, q, hit, false))
            continue;
        out = hit;
        const bool isP = hit.x == p.x && hit.y == p.y;
        const bool isQ = hit.x == q.x && hit.y == q.y;
        if ((isP && excludeP) || (isQ && excludeQ))
            continue;
        return edge + 1;
    }
    return 0;
}

int IntersectEllipseLine(const RECT& box, POINT p, POINT q, POINT& first, bool& firstWithin, POINT& second,
                         bool& secondWithin)
{
    firstWithin = secondWithin = false;
    const int64_t cx = (int64_t(box.left) + box.right) / 2;
    const int64_t cy = (int64_t(box.top) + box.bottom) / 2;
    const double a = double((int64_t(box.right) - box.left) / 2);
    const double b = double((int64_t(box.bottom) - box.top) / 2);
    const double dx = double(q.x) - p.x;
    const double dy = double(q.y) - p.y;
    int count = 0;
    if (a != 0.0 && b != 0.0)
    {
        // With p taken relative to the centre, the line meets the ellipse where u*s*s + w*s + c =
        // 0. For the box (0,0,20,10) and the line from (-10,5) to (30,5), s1 is 0.75 and s2 is
        // 0.25; the swap then puts (0,5) first and (20,5) second.
        const double px = double(p.x - cx);
        const double py = double(p.y - cy);
        const double u = dx * dx / (a * a) + dy * dy / (b * b);
        const double w = 2.0 * dx * px / (a * a) + 2.0 * dy * py / (b * b);
        const double c = px * px / (a * a) + py * py / (b * b) - 1.0;
        const double disc = w * w - 4.0 * u * c;
        if (u != 0.0 && disc >= 0.0)
        {
            count = disc == 0.0 ? 1 : 2;
            const double root = std::sqrt(disc);
            double s1 = (root - w) / (2.0 * u);
            double s2 = (-w - root) / (2.0 * u);
            auto at = [&](double s) {
                return POINT{LONG(p.x + int64_t(s * dx)), LONG(p.y + int64_t(s * dy))};
            };
            first = at(s1);
            firstWithin = s1 >= 0.0 && s1 <= 1.0;
            if (count == 2)
            {
                second = at(s2);
                secondWithin = s2 >= 0.0 && s2 <= 1.0;
                if (s1 > s2 && firstWithin)
                {
                    std::swap(first, second);
                    std::swap(firstWithin, secondWithin);
                }
            }
            return count;
        }
    }
    // Reached when the box is too thin for an ellipse or the quadratic gave no answer. The point
    // lies on the box's centre line, and both flags stay false.
    if (p.y == q.y && box.top <= p.y && p.y <= box.bottom)
    {
        first = POINT{LONG(cx), p.y};
        return 1;
    }
    if (p.x == q.x && box.left <= p.x && p.x <= box.right)
    {
        first = POINT{p.x, LONG(cy)};
        return 1;
    }
    return 0;
}
