/*
 * Reads, writes and shifts pixels straight in the memory of the cairo image surface behind a DC,
 * without drawing calls. Each entry point gets the surface through one helper, which refuses
 * anything but a 32-bit image without a device offset; a refusal comes back as false. Reading and
 * writing share a row walker that also checks the rectangle against the surface, while the move
 * works on the whole surface. After a change the touched area is marked dirty, because cairo does
 * not notice writes to its memory.
 */
#include "platform/mfc/SurfaceScroll.h"

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <wx/dc.h>
#include <wx/graphics.h>

#include "platform/mfc/Dc.h"

namespace
{
// The 32-bit image surface a memory DC draws into, without a device offset; null for any other.
cairo_surface_t* PixelSurface(CDC* dc)
{
    // Each link from DC to surface may be missing; a null at one step carries through to the test
    // of the surface below.
    wxDC* wx = dc != nullptr ? dc->QoGetWxDC() : nullptr;
    wxGraphicsContext* context = wx != nullptr ? wx->GetGraphicsContext() : nullptr;
    auto* cr = context != nullptr ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    cairo_surface_t* surface = cr != nullptr ? cairo_get_target(cr) : nullptr;
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return nullptr;
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    if (offsetX != 0 || offsetY != 0)
        return nullptr;
    // Drawing that cairo still holds back must reach the memory before the data pointer is used.
    cairo_surface_flush(surface);
    return cairo_image_surface_get_data(surface) != nullptr ? surface : nullptr;
}

// The rows of a rectangle inside the surface: fn(row pointer, pixels per row).
template <class Fn> bool ForRows(CDC* dc, const RECT& rect, Fn fn)
{
    cairo_surface_t* surface = PixelSurface(dc);
    if (surface == nullptr || rect.left < 0 || rect.top < 0 || rect.right > cairo_image_surface_get_width(surface) ||
        rect.bottom > cairo_image_surface_get_height(surface) || rect.right < rect.left || rect.bottom < rect.top)
        return false;
    unsigned char* data = cairo_image_surface_get_data(surface);
    const size_t stride = size_t(cairo_image_surface_get_stride(surface));
    const size_t width = size_t(rect.right - rect.left);
    // Rows are found by the stride in bytes, which may exceed width * 4; after the cast rect.left
    // counts whole pixels.
    for (LONG y = rect.top; y < rect.bottom; ++y)
        fn(reinterpret_cast<uint32_t*>(data + size_t(y) * stride) + rect.left, width, size_t(y - rect.top));
    return true;
}
} // namespace

bool QoReadSurfacePixels(CDC* dc, const RECT& rect, std::vector<uint32_t>& out)
{
    out.resize(size_t(std::max<LONG>(0, rect.right - rect.left)) * size_t(std::max<LONG>(0, rect.bottom - rect.top)));
    return ForRows(dc, rect, [&](const uint32_t* row, size_t width, size_t index)
                   { std::memcpy(out.data() + index * width, row, width * 4); });
}

bool QoWriteSurfacePixels(CDC* dc, const RECT& rect, const std::vector<uint32_t>& pixels)
{
    const size_t count = size_t(std::max<LONG>(0, rect.right - rect.left)) * size_t(std::max<LONG>(0, rect.bottom - rect.top));
    // The vector must hold exactly the rectangle's pixels, as the copy below does not check its
    // range.
    if (pixels.size() != count)
        return false;
    cairo_surface_t* surface = PixelSurface(dc);
    const bool done = ForRows(dc, rect, [&](uint32_t* row, size_t width, size_t index)
                              { std::memcpy(row, pixels.data() + index * width, width * 4); });
    if (done && count > 0)
        cairo_surface_mark_dirty_rectangle(surface, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return done;
}

bool QoMoveSurfacePixels(CDC* dc, int dx, int dy)
{
    cairo_surface_t* surface = PixelSurface(dc);
    if (surface == nullptr)
        return false;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (dx == 0 && dy == 0)
        return true;
    // A shift by the full width or height or more leaves no pixel in view, so there is nothing to
    // copy.
    if (std::abs(dx) >= width || std::abs(dy) >= height)
        return true;
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Each row that stays goes to its new row; rows are taken in the order that reads a row before
    // it is written over.
    const int rows = height - std::abs(dy);
    const size_t bytes = size_t(width - std::abs(dx)) * 4;
    // With width 100 and dx -3, 97 pixels of each row are read from x 3 and written at x 0.
    const int fromX = dx < 0 ? -dx : 0;
    const int toX = dx > 0 ? dx : 0;
    for (int i = 0; i < rows; ++i)
    {
        // Moving down starts at the bottom: with height 10 and dy 2, row 7 goes to 9 first, then 6
        // to 8.
        const int row = dy > 0 ? rows - 1 - i : i;
        const int from = dy > 0 ? row : row - dy;
        const int to = dy > 0 ? row + dy : row;
        std::memmove(data + size_t(to) * size_t(stride) + size_t(toX) * 4,
                     data + size_t(from) * size_t(stride) + size_t(fromX) * 4, bytes);
    }
    cairo_surface_mark_dirty(surface);
    return true;
}
