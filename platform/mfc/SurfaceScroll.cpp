#include "platform/mfc/SurfaceScroll.h"

#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <wx/dc.h>
#include <wx/graphics.h>

#include "platform/mfc/Dc.h"

bool QoMoveSurfacePixels(CDC* dc, int dx, int dy)
{
    wxDC* wx = dc != nullptr ? dc->QoGetWxDC() : nullptr;
    wxGraphicsContext* context = wx != nullptr ? wx->GetGraphicsContext() : nullptr;
    auto* cr = context != nullptr ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    cairo_surface_t* surface = cr != nullptr ? cairo_get_target(cr) : nullptr;
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
    if (offsetX != 0 || offsetY != 0)
        return false;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (dx == 0 && dy == 0)
        return true;
    if (std::abs(dx) >= width || std::abs(dy) >= height)
        return true;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (data == nullptr)
        return false;
    // Each row that stays goes to its new row; rows are taken in the order that reads a row before
    // it is written over.
    const int rows = height - std::abs(dy);
    const size_t bytes = size_t(width - std::abs(dx)) * 4;
    const int fromX = dx < 0 ? -dx : 0;
    const int toX = dx > 0 ? dx : 0;
    for (int i = 0; i < rows; ++i)
    {
        const int row = dy > 0 ? rows - 1 - i : i;
        const int from = dy > 0 ? row : row - dy;
        const int to = dy > 0 ? row + dy : row;
        std::memmove(data + size_t(to) * size_t(stride) + size_t(toX) * 4,
                     data + size_t(from) * size_t(stride) + size_t(fromX) * 4, bytes);
    }
    cairo_surface_mark_dirty(surface);
    return true;
}
