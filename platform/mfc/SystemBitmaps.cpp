/*
 * Draws the size grip into a new bitmap on request and answers null for other ids, for names and
 * for modules.
 */
#include "platform/mfc/SystemBitmaps.h"

#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndMessages.h"

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name)
{
    if (module != nullptr || !IS_INTRESOURCE(name))
        return nullptr;
    const auto id = UINT(reinterpret_cast<ULONG_PTR>(name));
    if (id != OBM_SIZE)
        return nullptr;
    // The size grip as a scroll bar's corner draws it, on the face colour.
    const int side = GetSystemMetrics(SM_CXVSCROLL);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(side, side, 1, 24, nullptr);
    if (bitmap == nullptr)
        return nullptr;
    // The old object is selected again before the DC goes, so the caller receives a bitmap that is
    // selected nowhere.
    HGDIOBJ old = dc.SelectObject(bitmap);
    dc.FillSolidRect(0, 0, side, side, GetSysColor(COLOR_BTNFACE));
    RECT rect{0, 0, side, side};
    DrawFrameControl(dc.GetSafeHdc(), &rect, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    dc.SelectObject(old);
    return bitmap;
}
