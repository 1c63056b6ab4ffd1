#pragma once
// Integer geometry shared by item outlines, line items and the graph canvas.

#include "platform/mfc/GdiTypes.h"

// Intersection of segment p1-p2 with segment q1-q2 (or with the whole line through q1 and q2 when
// secondIsLine). False for parallel, collinear or degenerate segments and when they do not meet.
// Products are taken in 64 bits, so coordinates anywhere in the 32-bit range give exact answers.
bool IntersectSegments(POINT p1, POINT p2, POINT q1, POINT q2, POINT& out, bool secondIsLine);

// Truncated distance from the point to the segment a-b; nearest receives the foot point on the line,
// within whether that foot lies on the segment. Segments of squared length up to 2 count as their
// first end.
int DistanceToSegment(POINT point, POINT a, POINT b, POINT* nearest, bool* within);

// The first edge of the rectangle that the segment p-q crosses: 1 left, 2 top, 3 right, 4 bottom, 0
// none. A crossing equal to p (excludeP) or q (excludeQ) does not count. out holds the last
// intersection found.
int IntersectRectEdges(const RECT& rect, POINT p, POINT q, POINT& out, bool excludeP, bool excludeQ);

// Where the line through p and q meets the ellipse inscribed in the box: the count (0, 1 or 2), the
// points and whether each lies on the segment p-q. With two points on the segment the first is the one
// nearer p.
int IntersectEllipseLine(const RECT& box, POINT p, POINT q, POINT& first, bool& firstWithin, POINT& second,
                         bool& secondWithin);
