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
