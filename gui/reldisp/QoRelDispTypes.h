#pragma once

// Small types shared by the item window, its renderings, render data and item views.

#include "platform/mfc/GdiTypes.h"

#include <algorithm>
#include <cstdint>

// An item of the window's model: an opaque handle owned by the subclass; 0 is no item.
using QoRelDispItem = uint64_t;

namespace morvane::gui
{
// A cell of an item: (column-like x, row-like y), compared memberwise; (-1, -1) is no cell.
template <class T> struct PointTemplate
{
    T x = -1;
    T y = -1;
    friend bool operator==(const PointTemplate&, const PointTemplate&) = default;
};
} // namespace morvane::gui

// Cells stay two 32-bit integers on Linux, where long is 64 bits wide.
using QoRelDispCell = morvane::gui::PointTemplate<LONG>;
inline constexpr QoRelDispCell kQoRelDispNoCell{-1, -1};

// Rectangles are half-open: left <= x < right, top <= y < bottom.
inline bool QoRelDispPtInRect(const RECT& r, POINT p)
{
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

inline RECT QoRelDispNormalized(RECT r)
{
    if (r.left > r.right)
    {
        const LONG t = r.left;
        r.left = r.right;
        r.right = t;
    }
    if (r.top > r.bottom)
    {
        const LONG t = r.top;
        r.top = r.bottom;
        r.bottom = t;
    }
    return r;
}

// Widens bounds to take in every corner of r (UnionRect would skip an empty r); the first
// rectangle, any false, becomes the bounds.
inline void QoRelDispTakeIn(RECT& bounds, const RECT& r, bool& any)
{
    if (!any)
        bounds = r;
    else
    {
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    any = true;
}

// A cell rectangle less its margins, and a rectangle widened by an editor's insets.
inline RECT QoRelDispReduced(RECT r, const RECT& margins)
{
    return RECT{r.left + margins.left, r.top + margins.top, r.right - margins.right,
                r.bottom - margins.bottom};
}

inline RECT QoRelDispEnlarged(RECT r, const RECT& insets)
{
    return RECT{r.left - insets.left, r.top - insets.top, r.right + insets.right, r.bottom + insets.bottom};
}

inline bool QoRelDispSameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An in-place editor's frame cut by the bounds at the left, right and bottom (never below an empty
// rectangle); its top stays. clippedAway is what the left edge lost.
inline RECT QoRelDispClipEditFrame(const RECT& r, const RECT& bounds, LONG& clippedAway)
{
    RECT clipped = r;
    clipped.left = std::max(clipped.left, bounds.left);
    clipped.right = std::min(clipped.right, bounds.right);
    clipped.bottom = std::min(clipped.bottom, bounds.bottom);
    clipped.right = std::max(clipped.right, clipped.left);
    clipped.bottom = std::max(clipped.bottom, clipped.top);
    clippedAway = clipped.left - r.left;
    return clipped;
}

// Where the editor lies inside its clipped frame: cut to the frame's width, or at its full width and
// moved left by what the frame lost, so that its text stays where the cell shows it.
inline RECT QoRelDispEditInFrame(bool clipToVisibleWidth, const RECT& clipped, LONG clippedAway, LONG width,
                                 LONG height)
{
    if (clipToVisibleWidth)
        return RECT{0, 0, std::min(width, clipped.right - clipped.left), height};
    return RECT{-clippedAway, 0, -clippedAway + width, height};
}
