#pragma once
// Tells whether a window was asked to paint again since a given moment.

#include <cstdint>

class CWnd;

// The number of the window's last request to paint again (InvalidateRect, RedrawWindow), counted over
// all windows so that no two requests share one; 0 before the first. A window that keeps its last
// picture compares it with the number it noted to tell whether anything but itself asked for a paint.
uint64_t QoWindowInvalidationStamp(const CWnd* window);
