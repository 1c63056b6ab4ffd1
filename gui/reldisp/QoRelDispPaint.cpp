// Painting of the item window: one routine behind the screen, the printer and the overview, drawn
// through an off-screen buffer; the background, grid dots, grid snapping and the empty-text box.
#include "gui/reldisp/QoRelDisp.h"

#include "gui/controls/QoGuiDrawing.h"
#include "gui/reldisp/QoRelDispMemDC.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "gui/reldisp/QoRelDispScrollBar.h"
#include "platform/mfc/SurfaceScroll.h"
#include "platform/mfc/WindowInvalidation.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/window.h>

namespace
{
constexpr LPARAM kPrintWholeBar = 0x0002 | 0x0004 | 0x0008; // PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND

RECT MovedToOrigin(const RECT& r)
{
    return RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

// The menu colour as the program found it at start: the square between the two bars.
COLORREF CornerColor()
{
    static const COLORREF color = GetSysColor(COLOR_MENU);
    return color;
}

// A bar's rectangle in the window's client coordinates. A bar placed in the window is where the
// toolkit keeps it; its screen rectangle asks the display server, and the window's screen origin once
// more, each a round trip that waits for everything sent before it (the picture just drawn).
RECT BarRectInClient(const CWnd& window, const CWnd& bar)
{
    const wxWindow* host = bar.QoGetWxWindow();
    if ((bar.GetStyle() & WS_CHILD) != 0 && bar.GetParent() == &window && host != nullptr &&
        window.QoGetWxWindow() != nullptr && host->GetParent() == window.QoGetWxWindow())
    {
        const wxRect r = host->GetRect();
        return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    }
    RECT r;
    bar.GetWindowRect(&r);
    window.ScreenToClient(&r);
    return r;
}

// One coordinate onto the grid: integer division, a remainder above half goes up.
LONG SnapValue(LONG v, int spacing)
{
    const LONG remainder = v % spacing;
    return spacing * (v / spacing + (remainder > spacing / 2 ? 1 : 0));
}
} // namespace

void QoRelDisp::OnPaint()
{
    CPaintDC dc(this);
    RECT update{};
    bool haveUpdate = false;
    if (UsesUpdateRect())
        haveUpdate = GetUpdateRect(&update, FALSE) != FALSE;
    // A nested window is drawn by its parent's paint.
    if (embedded)
    {
        PaintEmbedded();
        return;
    }
    if (haveUpdate)
        DrawItems(&dc, &update, 0, 0);
    else
        DrawAll(&dc, 0, 0);
    if (contentChanged)
    {
        if (DefersOverviewRefresh() || paintWholeExtent)
            Invalidate(true);
        else
        {
            contentChanged = false;
            RefreshOverview();
        }
    }
}

LRESULT QoRelDisp::OnPrintClient(HDC hdc)
{
    CDC dc;
    if (!dc.Attach(hdc))
        return 0;
    DrawAll(&dc, 0, 0);
    dc.Detach();
    return 0;
}

void QoRelDisp::DrawItems(CDC* dc, const RECT* clip, int dx, int dy)
{
    if (dc == nullptr)
        return;
    partialPaint = false;
    partialOffset = POINT{};
    CFont* oldFont = dc->SelectObject(GetDefaultGuiFont());
    if (!EnsureLayout(dc))
    {
        dc->SelectObject(oldFont);
        return;
    }
    SetPainting(true);
    const bool overview = paintWholeExtent;
    const bool printerDC = dc->IsPrinting() != FALSE;
    RECT target{};
    if (overview)
        target = MovedToOrigin(renderingBase->GetDisplayExtent());
    else if (printerDC && !embedded)
        target = MovedToOrigin(printRect);
    else if (printerDC)
    {
        const bool saved = printing;
        printing = true;
        GetItemAreaRect(target);
        printing = saved;
        target = MovedToOrigin(target);
    }
    else
    {
        RECT area;
        GetItemAreaRect(area);
        target = area;
        if (clip != nullptr && !printing && !embedded)
        {
            RECT part{};
            if (!IntersectRects(part, *clip, area))
                part = RECT{area.left, area.top, area.left, area.top};
            target = part;
            if (part.right - part.left < area.right - area.left ||
                part.bottom - part.top < area.bottom - area.top)
            {
                // Offsets count from the item area, so that a bar on the left does not shift them.
                POINT scroll;
                GetScrollPos(scroll);
                partialPaint = true;
                partialOffset = POINT{scroll.x + part.left - area.left, scroll.y + part.top - area.top};
            }
        }
        visibleRect = area;
        if (m_hWnd != nullptr)
            ClientToScreen(&visibleRect);
    }
    if (embedded)
        ::OffsetRect(&target, dx, dy);
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;

    const bool buffered = doubleBuffer && !overview && !embedded && !printing;
    std::unique_ptr<QoRelDispMemDC> buffer;
    bool keptBitmap = false;
    bool keptSize = false;
    CDC* drawDC = dc;
    if (buffered)
    {
        // The buffer is drawn again below from the background up, or after a scroll its pixels move
        // and only the part they uncover is drawn (see MoveKeptPicture).
        // A paint started inside this one draws into a bitmap of its own.
        if (paintBitmap == nullptr)
            paintBitmap = std::make_unique<QoBitmap>();
        if (paintBitmapInUse)
            buffer = std::make_unique<QoRelDispMemDC>(dc, width, height);
        else
        {
            keptSize = paintBitmap->GetSafeHandle() != nullptr && paintBitmap->m_width == width &&
                       paintBitmap->m_height == height;
            buffer = std::make_unique<QoRelDispMemDC>(dc, *paintBitmap, width, height);
            paintBitmapInUse = keptBitmap = true;
        }
        buffer->m_bPrinting = dc->IsPrinting();
        drawDC = buffer.get();
    }
    if (dc->GetSafeHdc() != nullptr && drawDC->GetSafeHdc() != nullptr)
    {
        CPoint oldOrigin;
        if (!buffered)
        {
            POINT origin{target.left, target.top};
            if (!embedded)
                origin = POINT{origin.x + dx, origin.y + dy};
            dc->LPtoDP(&origin);
            oldOrigin = dc->SetViewportOrg(origin);
            if (!embedded && !overview)
                dc->IntersectClipRect(0, 0, width, height);
        }
        paintDC = dc;
        ResetItemViewCaches();
        if (!laidOutOnce || editing)
        {
            laidOutOnce = true;
            const bool saved = suppressInvalidate;
            suppressInvalidate = true;
            RelayoutAll(drawDC);
            suppressInvalidate = saved;
        }
        const bool moved = keptBitmap && keptSize && !partialPaint && MoveKeptPicture(drawDC, width, height);
        if (!moved)
        {
            DrawBackground(drawDC);
            DrawGrid(drawDC);
            DrawEmptyText(drawDC);
        }
        const RECT visible = GetVisibleContentRect();
        if (buffered)
        {
            if (!moved)
            {
                renderingBase->DrawItems(drawDC, visible);
                DrawOverlay(drawDC, visible);
            }
            // The fixed parts go over everything; the kept picture keeps what lies under them.
            const bool keptUnder = keptBitmap && !partialPaint && KeepUnderFixedPart(drawDC, width, height);
            renderingBase->DrawFixedParts(drawDC);
            if (keptBitmap)
                NoteKeptPicture(keptUnder);
            buffer->Blit(dc, target.left, target.top, SRCCOPY);
        }
        else
        {
            renderingBase->DrawItems(dc, visible);
            renderingBase->DrawFixedParts(dc);
            dc->SetViewportOrg(oldOrigin);
            dc->SelectClipRgn(nullptr);
            DrawOverlay(dc, visible);
        }
    }
    buffer.reset();
    if (keptBitmap)
        paintBitmapInUse = false;
    if (!printerDC && !overview)
        PaintScrollBars(dc, dx, dy);
    AfterPaint(dc);
    paintDC = nullptr;
    ResetItemViewCaches();
    if (overview)
        paintWholeExtent = false;
    SetPainting(false);
    for (QoRelDispScrollBar* bar : {hScrollBar.get(), vScrollBar.get()})
        if (bar != nullptr && bar->GetSafeHwnd() != nullptr)
            bar->BringWindowToTop();
    if (!overview)
    {
        SCROLLINFO info;
        if (hScrollRepaint)
            GetScrollInfo(SB_HORZ, info);
        if (vScrollRepaint)
            GetScrollInfo(SB_VERT, info);
        hScrollRepaint = vScrollRepaint = false;
    }
    dc->SelectObject(oldFont);
    // The partial offset holds for this paint only: later hit tests use the scroll position.
    partialPaint = false;
    partialOffset = POINT{};
}

bool QoRelDisp::MoveKeptPicture(CDC* dc, int width, int height)
{
    // Only scrolls came since the kept picture was drawn, and nothing it shows changed: no layout,
    // no change of the items, no edit, the same zoom, a background that moves with the content.
    RECT fixed{};
    if (!kept.valid || !kept.scrolled || QoWindowInvalidationStamp(this) != kept.stamp ||
        kept.layouts != layouts || kept.changes != renderingBase->GetRenderData().GetChanges() ||
        kept.zoom != zoom || kept.background != GetBackgroundColor() || editing || backgroundBitmap != nullptr ||
        renderingBase->GetRenderDataCount() == 0 || !GetFixedPaintPart(fixed))
        return false;
    POINT scroll;
    GetScrollOffsetNoPartial(scroll, false);
    const LONG dx = kept.scroll.x - scroll.x;
    const LONG dy = kept.scroll.y - scroll.y;
    if (std::abs(dx) >= width || std::abs(dy) >= height)
        return false;
    // The fixed parts come off first: the pixels kept from under them go back, then everything moves.
    RECT inside{};
    if (!IntersectRects(inside, fixed, RECT{0, 0, width, height}))
        inside = RECT{};
    if (!::EqualRect(&inside, &kept.fixed) ||
        (!::IsRectEmpty(&inside) && !QoWriteSurfacePixels(dc, inside, kept.under)) ||
        !QoMoveSurfacePixels(dc, int(dx), int(dy)))
        return false;
    // What the move uncovered: a strip along each axis that moved.
    std::vector<RECT> parts;
    if (dy != 0)
        parts.push_back(dy < 0 ? RECT{0, height + dy, width, height} : RECT{0, 0, width, dy});
    if (dx != 0)
        parts.push_back(dx < 0 ? RECT{width + dx, 0, width, height} : RECT{0, 0, dx, height});
    for (const RECT& part : parts)
    {
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&part);
        DrawBackground(dc);
        DrawGrid(dc);
        const RECT content{part.left + scroll.x, part.top + scroll.y, part.right + scroll.x,
                           part.bottom + scroll.y};
        renderingBase->DrawItems(dc, content);
        DrawOverlay(dc, content);
        dc->RestoreDC(saved);
    }
    return true;
}

bool QoRelDisp::KeepUnderFixedPart(CDC* dc, int width, int height)
{
    kept.fixed = RECT{};
    kept.under.clear();
    RECT fixed{};
    if (!GetFixedPaintPart(fixed))
        return false;
    RECT inside{};
    if (!IntersectRects(inside, fixed, RECT{0, 0, width, height}))
        return true;
    kept.fixed = inside;
    return QoReadSurfacePixels(dc, inside, kept.under);
}

void QoRelDisp::NoteKeptPicture(bool valid)
{
    kept.valid = valid;
    kept.scrolled = false;
    if (!valid)
        return;
    GetScrollOffsetNoPartial(kept.scroll, false);
    kept.zoom = zoom;
    kept.background = GetBackgroundColor();
    kept.stamp = QoWindowInvalidationStamp(this);
    kept.layouts = layouts;
    kept.changes = renderingBase->GetRenderData().GetChanges();
}

void QoRelDisp::PaintScrollBars(CDC* dc, int dx, int dy)
{
    const bool horizontal = IsScrollBarVisible(SB_HORZ);
    const bool vertical = IsScrollBarVisible(SB_VERT);
    if ((!horizontal && !vertical) || m_hWnd == nullptr)
        return;
    RECT client;
    GetClientRect(&client);
    if (horizontal && vertical)
    {
        const int x = leftScrollBar ? client.left : client.right - scrollBarSize;
        dc->FillSolidRect(x + dx, client.bottom - scrollBarSize + dy, scrollBarSize, scrollBarSize,
                          CornerColor());
    }
    for (int axis : {SB_HORZ, SB_VERT})
    {
        QoRelDispScrollBar* bar = axis == SB_HORZ ? hScrollBar.get() : vScrollBar.get();
        if (!IsScrollBarVisible(axis) || bar == nullptr || bar->GetSafeHwnd() == nullptr)
            continue;
        if (axis == SB_HORZ ? hScrollRepaint : vScrollRepaint)
        {
            SCROLLINFO info;
            GetScrollInfo(axis, info);
        }
        const RECT barRect = BarRectInClient(*this, *bar);
        if (embedded || printing)
        {
            if (embedded && IsActive())
            {
                bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
                continue;
            }
            QoRelDispMemDC picture(dc, barRect.right - barRect.left, barRect.bottom - barRect.top);
            if (picture.GetSafeHdc() == nullptr)
                continue;
            bar->SetPrintTarget(&picture);
            // An embedded bar prints from its paint handler; a bar of a window that prints for an
            // export is asked directly, as its paint handler would draw on the screen.
            if (embedded)
                bar->SendMessage(WM_PAINT, 0, 0);
            else
                bar->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(picture.GetSafeHdc()), kPrintWholeBar);
            bar->SetPrintTarget(nullptr);
            picture.Blit(dc, dx + barRect.left, dy + barRect.top, SRCCOPY);
            continue;
        }
        dc->ExcludeClipRect(&barRect);
        // The toolkit draws the bar with the part of this window being painted: a bar inside it
        // asked to draw again would start the next paint of this window, and that one the next.
        RECT update{};
        RECT common{};
        if (GetUpdateRect(&update, FALSE) != FALSE && IntersectRects(common, update, barRect) &&
            common.left == barRect.left && common.top == barRect.top && common.right == barRect.right &&
            common.bottom == barRect.bottom)
            continue;
        bar->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
}

void QoRelDisp::DrawEmptyText(CDC* dc)
{
    if (!emptyText.IsEmpty() && renderingBase->GetRenderDataCount() == 0)
        DrawTextBox(dc, emptyText);
}

void QoRelDisp::DrawTextBox(CDC* dc, const QoString& text)
{
    const RECT visible = GetVisibleContentRect();
    const LONG visibleWidth = visible.right - visible.left;
    const LONG visibleHeight = visible.bottom - visible.top;
    CFont* oldFont = dc->SelectObject(GetDefaultGuiFont());
    const int length = int(text.GetLength());
    RECT measured{0, 0, std::max<LONG>(visibleWidth - 30, 100), 0};
    dc->DrawText(text, length, &measured, DT_CALCRECT | DT_WORDBREAK);
    const LONG textWidth = measured.right - measured.left;
    const LONG textHeight = measured.bottom - measured.top;
    const LONG left = std::max<LONG>(5, (visibleWidth - textWidth) / 2);
    const LONG top = std::max<LONG>(5, (visibleHeight - textHeight) / 2);
    RECT textRect{left, top, left + textWidth, top + textHeight};
    RECT box = textRect;
    ::InflateRect(&box, 10, 10);
    const COLORREF back = GetSysColor(COLOR_INFOBK);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush brush(back);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->RoundRect(&box, POINT{10, 10});
    const COLORREF oldText = dc->SetTextColor(GetSysColor(COLOR_INFOTEXT));
    const COLORREF oldBack = dc->SetBkColor(back);
    dc->DrawText(text, length, &textRect, DT_WORDBREAK);
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
}

void QoRelDisp::DrawBackground(CDC* dc)
{
    RECT rect{};
    if (paintWholeExtent)
        rect = MovedToOrigin(renderingBase->GetDisplayExtent());
    else if (dc->IsPrinting())
    {
        if (embedded)
        {
            GetItemAreaRect(rect);
            rect = MovedToOrigin(rect);
        }
        else
            rect = printRect;
    }
    else
        GetItemAreaRect(rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The colour goes first also under a picture: a picture smaller than the area leaves no pixel
    // of the buffer undrawn.
    FillBackground(dc, 0, 0, width, height, GetBackgroundColor());
    if (backgroundBitmap == nullptr || backgroundBitmap->GetSafeHandle() == nullptr || dc->IsPrinting() ||
        paintWholeExtent)
        return;
    CDC pictureDC;
    if (!pictureDC.CreateCompatibleDC(dc))
        return;
    CBitmap* old = pictureDC.SelectObject(backgroundBitmap);
    if (backgroundStretch)
    {
        const int sourceWidth = backgroundSource.right - backgroundSource.left;
        const int sourceHeight = backgroundSource.bottom - backgroundSource.top;
        dc->StretchBlt(0, 0, width, std::max(height, sourceHeight), &pictureDC, backgroundSource.left,
                       backgroundSource.top, sourceWidth, sourceHeight, SRCCOPY);
    }
    else
    {
        // Repeated over the area with its own size as the tile: a small picture (a gradient) covers
        // a window of any size.
        BITMAP info{};
        backgroundBitmap->GetBitmap(&info);
        if (info.bmWidth > 0 && info.bmHeight > 0)
            for (int y = 0; y < height; y += info.bmHeight)
                for (int x = 0; x < width; x += info.bmWidth)
                    dc->BitBlt(x, y, info.bmWidth, info.bmHeight, &pictureDC, 0, 0, SRCCOPY);
    }
    pictureDC.SelectObject(old);
}

void QoRelDisp::FillBackground(CDC* dc, int x, int y, int width, int height, COLORREF color)
{
    dc->FillSolidRect(x, y, width, height, color);
}

void QoRelDisp::DrawGrid(CDC* dc)
{
    if (!gridVisible || dc->IsPrinting() || paintWholeExtent || gridSpacing <= 0 || zoom <= 0.0f)
        return;
    if (int(float(gridSpacing) * zoom) < gridMinPixels)
        return;
    RECT area;
    GetItemAreaRect(area);
    POINT scroll;
    GetScrollOffset(scroll, false);
    const LONG left = LONG(float(scroll.x) / zoom);
    const LONG top = LONG(float(scroll.y) / zoom);
    const LONG right = LONG(float(scroll.x + area.right - area.left) / zoom);
    const LONG bottom = LONG(float(scroll.y + area.bottom - area.top) / zoom);
    const COLORREF color = GetGridColor();
    for (LONG i = left / gridSpacing; i <= right / gridSpacing; ++i)
        for (LONG j = top / gridSpacing; j <= bottom / gridSpacing; ++j)
            dc->SetPixel(int(float(i * gridSpacing) * zoom) - scroll.x,
                         int(float(j * gridSpacing) * zoom) - scroll.y, color);
}

void QoRelDisp::SnapPoint(POINT& out, POINT point, bool zoomed) const
{
    out = point;
    if (!gridSnap || gridSpacing <= 0)
        return;
    if (zoomed && zoom > 0.0f)
    {
        out.x = LONG(float(SnapValue(LONG(float(point.x) / zoom), gridSpacing)) * zoom);
        out.y = LONG(float(SnapValue(LONG(float(point.y) / zoom), gridSpacing)) * zoom);
        return;
    }
    out.x = SnapValue(point.x, gridSpacing);
    out.y = SnapValue(point.y, gridSpacing);
}

void QoRelDisp::SnapRect(RECT& out, const RECT& rect, bool zoomed) const
{
    POINT corner;
    SnapPoint(corner, POINT{rect.left, rect.top}, zoomed);
    out = RECT{corner.x, corner.y, corner.x + (rect.right - rect.left), corner.y + (rect.bottom - rect.top)};
}
