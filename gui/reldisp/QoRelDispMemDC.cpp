/*
 * Pairs a memory DC with a selected bitmap, its own or the caller's, and copies that bitmap out; a
 * constructor step that fails returns early with nothing selected, and Blit returns FALSE when the
 * DC has no handle.
 */
#include "gui/reldisp/QoRelDispMemDC.h"

QoRelDispMemDC::QoRelDispMemDC(CDC* reference, int width, int height)
{
    if (width <= 0 || height <= 0 || !bitmap.CreateCompatible(reference, width, height))
        return;
    if (!CreateCompatibleDC(reference))
        return;
    previous = SelectObject(&bitmap);
}

QoRelDispMemDC::QoRelDispMemDC(CDC* reference, QoBitmap& kept, int width, int height) : surface(&kept)
{
    if (width <= 0 || height <= 0)
        return;
    if ((kept.GetSafeHandle() == nullptr || kept.m_width != width || kept.m_height != height) &&
        !kept.CreateCompatible(reference, width, height))
        return;
    if (!CreateCompatibleDC(reference))
        return;
    previous = SelectObject(&kept);
}

QoRelDispMemDC::~QoRelDispMemDC()
{
    // The bitmap leaves the DC before either goes: GDI does not delete a bitmap that is still
    // selected, and a kept one must be free for the next DC.
    if (GetSafeHdc() != nullptr && previous != nullptr)
        SelectObject(previous);
    bitmap.DeleteObjects();
    DeleteDC();
}

BOOL QoRelDispMemDC::Blit(CDC* target, int x, int y, DWORD rop)
{
    if (target == nullptr || GetSafeHdc() == nullptr)
        return FALSE;
    if (target->IsPrinting())
    {
        const RECT rect{x, y, x + surface->m_width, y + surface->m_height};
        return DrawBitmapDIB(target, rect, surface, SRCCOPY);
    }
    return target->BitBlt(x, y, surface->m_width, surface->m_height, this, 0, 0, rop);
}
