#pragma once
// The off-screen surface an item window paints through: drawn into, then copied to the window (or
// the printer) in one transfer.

#include "gui/controls/QoMemDC.h"

class QoRelDispMemDC : public CDC
{
public:
    // Without a bitmap of that size the DC stays without a handle; drawing into it goes nowhere.
    QoRelDispMemDC(CDC* reference, int width, int height);
    // Draws into the kept bitmap, made again only when its size is not the one asked for; the
    // bitmap stays the caller's and keeps the last drawing.
    QoRelDispMemDC(CDC* reference, QoBitmap& kept, int width, int height);
    ~QoRelDispMemDC() override;
    QoRelDispMemDC(const QoRelDispMemDC&) = delete;
    QoRelDispMemDC& operator=(const QoRelDispMemDC&) = delete;

    // The whole bitmap to (x, y) of the target: to a printer through a device-independent copy
    // (always SRCCOPY), elsewhere with BitBlt and the raster operation given.
    BOOL Blit(CDC* target, int x, int y, DWORD rop);
    QoBitmap& GetBitmap() { return *surface; }

private:
    QoBitmap bitmap;
    QoBitmap* surface = &bitmap;
    CBitmap* previous = nullptr;
};
