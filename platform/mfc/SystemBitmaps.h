#pragma once

// The system's predefined bitmaps by id (module null); the layer draws the size grip.

#include "platform/mfc/Dc.h"

constexpr UINT OBM_SIZE = 32766;

// Null for a module's own bitmaps and for the predefined ones the layer does not draw.
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
