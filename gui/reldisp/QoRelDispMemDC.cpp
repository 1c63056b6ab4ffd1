#include "gui/reldisp/QoRelDispMemDC.h"

QoRelDispMemDC::QoRelDispMemDC(CDC* reference, int width, int height)
{
    if (width <= 0 || height <= 0 || !bitmap.CreateCompatible(reference, width, height))
        return;
    if (!CreateCompatibleDC(reference))
        return;
    previous = SelectObject(&bitmap);
}

QoRelDispMemDC::~QoRelDispMemDC()
{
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
        const RECT rect{x, y, x + bitmap.m_width, y + bitmap.m_height};
        return DrawBitmapDIB(target, rect, &bitmap, SRCCOPY);
    }
    return target->BitBlt(x, y, bitmap.m_width, bitmap.m_height, this, 0, 0, rop);
}
