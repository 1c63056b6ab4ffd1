/*
 * Copies the application's icons to a dialog and draws icons on display or printing DCs. On a
 * display one DrawIconEx call does the work. On a printing DC the icon is rendered into memory as
 * a mask and then as a picture: the mask's pixels yield a clip region, and both bitmaps are
 * blitted inside it, mask first. That region replaces the DC's clip for the blits, and the earlier
 * clip box is put back at the end.
 */
#include "gui/controls/QoGuiPrinting.h"

#include "gui/controls/QoGuiDrawing.h"
#include "gui/controls/QoMemDC.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Icons.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WndMessages.h"

void CopyMainWindowIcons(CDialog* dialog)
{
    if (dialog == nullptr)
        return;
    CWinApp* app = AfxGetApp();
    CWnd* main = app != nullptr ? app->m_pMainWnd : nullptr;
    if (main == nullptr)
        return;
    auto small = reinterpret_cast<HICON>(main->SendMessage(WM_GETICON, ICON_SMALL, 0));
    auto big = reinterpret_cast<HICON>(main->SendMessage(WM_GETICON, ICON_BIG, 0));
    dialog->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    dialog->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
}

BOOL BlitForPrinting(CDC* dc, RECT rect, CBitmap* bitmap, DWORD rop)
{
    return DrawBitmapForPrinting(dc, rect, bitmap, rop);
}

void DrawIconOnDC(CDC* dc, POINT position, SIZE size, HICON icon)
{
    if (dc == nullptr || icon == nullptr)
        return;
    if (!dc->IsPrinting())
    {
        DrawIconEx(dc->GetSafeHdc(), position.x, position.y, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    // The mask, black where the icon is opaque.
    QoMemDC mask(dc, size.cx, size.cy);
    if (mask.GetSafeHdc() == nullptr)
        return;
    mask.SetBkColor(RGB(255, 255, 255));
    mask.SetTextColor(RGB(0, 0, 0));
    mask.FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 255, 255));
    DrawIconEx(mask.GetSafeHdc(), 0, 0, icon, size.cx, size.cy, 0, nullptr, DI_MASK);
    CRect clipBox;
    dc->GetClipBox(&clipBox);
    // The clip box in force before is restored afterwards.
    CRect surface(CPoint(0, 0), dc->QoGetSurfaceSize());
    // The clip box is in logical units, so the surface is converted before the two are compared;
    // equal boxes mean there is no clip to put back.
    dc->DPtoLP(&surface);
    bool hadClip = clipBox != surface;
    wxImage pixels = mask.QoReadPixels(RECT{0, 0, size.cx, size.cy});
    // Starts empty so that runs can be ORed in; if the pixels cannot be read it stays empty and
    // the blits draw nothing.
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < size.cy && pixels.IsOk(); ++y)
    {
        int x = 0;
        while (x < size.cx)
        {
            if (pixels.GetRed(x, y) != 0)
            {
                ++x;
                continue;
            }
            // Black pixels 4 to 6 in row 3 give start 4 and x 7, a one-row rectangle with an
            // exclusive right side.
            int start = x;
            while (x < size.cx && pixels.GetRed(x, y) == 0)
                ++x;
            RECT run{position.x + start, position.y + y, position.x + x, position.y + y + 1};
            RECT piece;
            // Selecting the region replaces the caller's clip, so each run is first cut to the old
            // box.
            if (IntersectRects(piece, run, clipBox) && !::IsRectEmpty(&piece))
            {
                // Clip regions are in device units.
                dc->LPtoDP(&piece);
                CRgn part;
                part.CreateRectRgnIndirect(&piece);
                region.CombineRgn(&region, &part, RGN_OR);
            }
        }
    }
    dc->SelectClipRgn(&region);
    RECT target{position.x, position.y, position.x + size.cx, position.y + size.cy};
    // ANDing the black mask blackens the opaque pixels, so the OR below sets the picture's colours
    // unchanged; the order matters.
    BlitForPrinting(dc, target, &mask.GetBitmap(), SRCAND);
    QoMemDC picture(dc, size.cx, size.cy);
    if (picture.GetSafeHdc() != nullptr)
    {
        picture.FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 255, 255));
        DrawIconEx(picture.GetSafeHdc(), 0, 0, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
        BlitForPrinting(dc, target, &picture.GetBitmap(), SRCPAINT);
    }
    dc->SelectClipRgn(nullptr);
    if (hadClip)
        dc->IntersectClipRect(&clipBox);
}
