#pragma once
// Moving the pixels of a memory DC's surface in place, as a window scroll moves those of the screen.

#include <cstdint>
#include <vector>

#include "platform/mfc/GdiTypes.h"

class CDC;

// Moves every pixel of the DC's surface by (dx, dy); the pixels the move uncovers keep what they
// showed, for the caller to draw again. Works on a memory surface of 32-bit pixels and ignores the
// DC's clip and origin; false (nothing moved) for any other DC.
bool QoMoveSurfacePixels(CDC* dc, int dx, int dy);

// Copies the pixels of a rectangle of such a surface out (row by row) and back in; false where the DC
// is not one, or the rectangle leaves the surface.
bool QoReadSurfacePixels(CDC* dc, const RECT& rect, std::vector<uint32_t>& out);
bool QoWriteSurfacePixels(CDC* dc, const RECT& rect, const std::vector<uint32_t>& pixels);
