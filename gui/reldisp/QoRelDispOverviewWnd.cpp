/*
 * Keeps a scaled picture of an item window's content in an off-screen cache and paints it with a
 * frame over the part in view. RebuildMiniature fills the cache and sets the sizes, origin and
 * offset that OnPaint turns into the frame's rectangle; the mouse handlers test against that
 * rectangle and convert points back into scroll positions. The frame is not part of the cache, so
 * a scrolled view needs a repaint but no rebuild. The two windows point at each other, and either
 * side may make or break the link.
 */
#include "gui/reldisp/QoRelDispOverviewWnd.h"

#include "gui/reldisp/QoRelDispMemDC.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "platform/mfc/Cursors.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(QoRelDisp_OverviewWnd, CWnd)

BEGIN_MESSAGE_MAP(QoRelDisp_OverviewWnd, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_CREATE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------------
// The item window's side.

void QoRelDisp::SetOverviewWindow(QoRelDisp_OverviewWnd* wnd)
{
    if (wnd == overviewWnd)
        return;
    // The new pointer is stored before the overviews are told, so that their SetRelDisp finds the
    // link already changed and does not call back here.
    QoRelDisp_OverviewWnd* previous = std::exchange(overviewWnd, wnd);
    if (previous != nullptr && previous->GetRelDisp() == this)
        previous->SetRelDisp(nullptr);
    if (wnd != nullptr && wnd->GetRelDisp() != this)
        wnd->SetRelDisp(this);
}

void QoRelDisp::RefreshOverview()
{
    // paintWholeExtent is set while RebuildMiniature has this window draw itself; a refresh asked
    // for during that drawing would start another rebuild inside the first.
    if (overviewWnd != nullptr && !paintWholeExtent && overviewWnd->GetSafeHwnd() != nullptr)
        overviewWnd->RebuildMiniature(0, 0);
}

void QoRelDisp::UpdateOverviewFrame()
{
    if (overviewWnd != nullptr && !paintWholeExtent && overviewWnd->GetSafeHwnd() != nullptr)
        overviewWnd->Invalidate(TRUE);
}

// ---------------------------------------------------------------------------------------------------
// The overview.

CBitmap* QoRelDisp_OverviewWnd::GetRaster()
{
    // Made on the first call and shared by the overviews from then on; it is not deleted.
    static CBitmap* raster = []
    {
        auto* bitmap = new CBitmap;
        // The bitmap resource the build makes; drawn here from its rule when a module lacks it.
        BITMAP info{};
        // The resource is taken only at exactly 100 x 100, the step in which DrawRaster lays its
        // tiles.
        QoBitmap loaded;
        if (loaded.LoadResourceBitmap(u"IDB_RASTER", nullptr) && loaded.GetBitmap(&info) != 0 &&
            info.bmWidth == 100 && info.bmHeight == 100)
        {
            // The handle moves over to the lasting bitmap; left in the local one, it would go with
            // it on return.
            bitmap->Attach(loaded.Detach());
            return bitmap;
        }
        // A row of 100 one-bit pixels needs 13 bytes, and CreateBitmap expects rows of whole
        // 16-bit words, hence 14.
        std::vector<BYTE> bits(size_t(14 * 100), 0);
        // The leftmost pixel is the highest bit of its byte. In row 0 the bits of x = 4, 9, 14
        // stay clear and make the dark lines; each row down shifts them one pixel to the left.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if ((x + y) % 5 != 4)
                    bits[size_t(y * 14 + x / 8)] |= BYTE(0x80 >> (x % 8));
        bitmap->CreateBitmap(100, 100, 1, 1, bits.data());
        return bitmap;
    }();
    return raster;
}

QoRelDisp_OverviewWnd::QoRelDisp_OverviewWnd() : moveCursor(LoadCursorW(nullptr, IDC_SIZEALL))
{
    GetRaster();
}

QoRelDisp_OverviewWnd::~QoRelDisp_OverviewWnd()
{
    if (window != nullptr)
    {
        // SetOverviewWindow(nullptr) calls back SetRelDisp(nullptr) on this object, which clears
        // the pointer here too.
        window->SetPaintWholeExtent(false);
        if (window->GetOverviewWindow() == this)
            window->SetOverviewWindow(nullptr);
    }
}

void QoRelDisp_OverviewWnd::SetRelDisp(QoRelDisp* newWindow)
{
    QoRelDisp* previous = window;
    if (previous != nullptr)
        previous->SetPaintWholeExtent(false);
    // Stored before the item windows are told, for the same reason as in SetOverviewWindow. The
    // new window drops its former overview in that call, and the old window is released below only
    // if it still points here.
    window = newWindow;
    if (newWindow != nullptr && newWindow->GetOverviewWindow() != this)
        newWindow->SetOverviewWindow(this);
    if (previous != nullptr && previous != newWindow && previous->GetOverviewWindow() == this)
        previous->SetOverviewWindow(nullptr);
    if (GetSafeHwnd() == nullptr)
        return;
    cache.reset();
    // With the link just cut, the rebuild leaves the plain hatch in the cache.
    if (newWindow != nullptr || previous != nullptr)
        RebuildMiniature(0, 0);
    Invalidate(TRUE);
}

void QoRelDisp_OverviewWnd::RebuildMiniature(int width, int height)
{
    if (GetSafeHwnd() == nullptr)
        return;
    // This branch is what refreshes clientSize, which the fill, the hatch and the centring below
    // use; width and height serve only to size a new cache.
    if (width < 1 || height < 1)
    {
        CRect client;
        GetClientRect(&client);
        width = client.Width();
        height = client.Height();
        clientSize = SIZE{width, height};
    }
    if (width < 1 || height < 1)
        return;
    CClientDC dc(this);
    // An existing cache is drawn over at the size it has, so a change of the window's size must
    // drop it first, as OnSize does.
    if (cache == nullptr)
    {
        cache = std::make_unique<QoRelDispMemDC>(&dc, width, height);
        if (cache->GetSafeHdc() == nullptr)
        {
            cache.reset();
            return;
        }
    }
    cache->FillSolidRect(0, 0, clientSize.cx, clientSize.cy, 0xFFFFFF);
    // The hatch goes over the whole area first and stays visible as the margin around the centred
    // miniature.
    DrawRaster(cache.get(), RECT{0, 0, clientSize.cx, clientSize.cy});
    if (window != nullptr && window->GetSafeHwnd() != nullptr && window->GetRenderingBase() != nullptr)
    {
        RECT content = window->GetRenderingBase()->GetDisplayExtent();
        // Under this flag DrawItems takes the whole display extent as its target instead of the
        // visible area.
        window->SetPaintWholeExtent(true);
        window->SetPrintRect(content);
        RECT area{};
        window->GetItemAreaRect(area);
        // Content smaller than the item area counts as being as large as that area, so that the
        // view frame fits the miniature: 300 wide in an area of 800 gives 800.
        content.right = std::max<LONG>(content.right, content.left + (area.right - area.left));
        content.bottom = std::max<LONG>(content.bottom, content.top + (area.bottom - area.top));
        contentSize = SIZE{content.right - content.left, content.bottom - content.top};
        contentOrigin = POINT{content.left, content.top};
        // Needs contentSize and clientSize from above. Content of 2000 x 1000 in a client of 200 x
        // 200 gives scale 10, a miniature of 200 x 100 and an offset of (0, 50).
        UpdateOverviewScale();
        const float scale = window->GetOverviewScale();
        miniatureSize = SIZE{LONG(float(contentSize.cx) / scale), LONG(float(contentSize.cy) / scale)};
        if (miniatureSize.cx > 0 && miniatureSize.cy > 0)
        {
            QoMemDC miniature(cache.get(), miniatureSize.cx, miniatureSize.cy);
            window->DrawAll(&miniature, 0, 0);
            miniatureOffset =
                POINT{(clientSize.cx - miniatureSize.cx) / 2, (clientSize.cy - miniatureSize.cy) / 2};
            cache->BitBlt(miniatureOffset.x, miniatureOffset.y, miniatureSize.cx, miniatureSize.cy,
                          &miniature, 0, 0, SRCCOPY);
        }
        // DrawItems clears the flag at its end, but not when it leaves early for want of a layout,
        // nor when an empty miniature skipped the drawing.
        window->SetPaintWholeExtent(false);
    }
    Invalidate(TRUE);
}

void QoRelDisp_OverviewWnd::UpdateOverviewScale()
{
    // A zero size would divide by zero or give a meaningless ratio; the scale set before stays.
    if (window == nullptr || clientSize.cx == 0 || clientSize.cy == 0 || contentSize.cx == 0 ||
        contentSize.cy == 0)
        return;
    // The larger ratio makes both directions fit, and the floor of 1 keeps small content from
    // being enlarged.
    const float scale = std::max(
        {float(contentSize.cx) / float(clientSize.cx), float(contentSize.cy) / float(clientSize.cy), 1.0f});
    window->SetOverviewScale(scale);
}

void QoRelDisp_OverviewWnd::DrawRaster(CDC* dc, const RECT& rect)
{
    CBitmap* raster = GetRaster();
    CDC source;
    source.CreateCompatibleDC(dc);
    CBitmap* previous = source.SelectObject(raster);
    // The last tile of a row or column is cut to the rectangle: a width of 250 takes 100, 100 and
    // 50.
    for (LONG y = rect.top; y < rect.bottom; y += 100)
        for (LONG x = rect.left; x < rect.right; x += 100)
            dc->BitBlt(x, y, std::min<LONG>(100, rect.right - x), std::min<LONG>(100, rect.bottom - y),
                       &source, 0, 0, SRCCOPY);
    // The raster is shared, and a bitmap can be selected into one DC at a time, so it must be
    // released here.
    source.SelectObject(previous);
}

void QoRelDisp_OverviewWnd::ScrollToMiniaturePoint(POINT p)
{
    if (window == nullptr || window->GetRenderingBase() == nullptr)
        return;
    UpdateOverviewScale();
    const float scale = window->GetOverviewScale();
    const RECT extent = window->GetRenderingBase()->GetDisplayExtent();
    // Kept inside the scroll range, so that a point past the miniature's end scrolls to that end.
    auto clamped = [&](int axis, int pos)
    {
        SCROLLINFO info;
        window->GetScrollInfo(axis, info);
        // The last position that still shows a full page: nMax 999 with a page of 200 gives 800. A
        // page larger than the range gives less than nMin, which the next line raises to nMin.
        const int last = info.nMax - std::max(int(info.nPage), 1) + 1;
        return std::max(info.nMin, std::min(pos, std::max(last, info.nMin)));
    };
    // The point less the grab offset is the frame's corner in the miniature. At scale 10, p.y = 60
    // with a grab offset of 10 scrolls to 500 below the extent's top.
    window->SetScrollPos(SB_VERT, clamped(SB_VERT, extent.top + int(float(p.y - grabOffset.y) * scale)),
                         false);
    window->SetScrollPos(SB_HORZ, clamped(SB_HORZ, extent.left + int(float(p.x - grabOffset.x) * scale)),
                         true);
    window->Invalidate(true);
    window->OnScrolled();
}

void QoRelDisp_OverviewWnd::DrawDragFrame(POINT p)
{
    lastFramePos = p;
    // R2_NOT inverts the pixels, so drawing twice at one place restores them and the flag flips
    // with each call. Between the two calls the grab offset, the frame's size and the miniature's
    // place must stay the same, or the second outline misses the first.
    frameDrawn = !frameDrawn;
    CClientDC dc(this);
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    const int oldRop = dc.SetROP2(R2_NOT);
    const LONG w = viewRect.right - viewRect.left;
    const LONG h = viewRect.bottom - viewRect.top;
    LONG left = p.x - grabOffset.x + miniatureOffset.x;
    LONG top = p.y - grabOffset.y + miniatureOffset.y;
    // Shifted, not shrunk, to stay inside the miniature.
    if (left + w > miniatureOffset.x + miniatureSize.cx)
        left = miniatureOffset.x + miniatureSize.cx - w;
    // The near edge is tested after the far one, so that a frame larger than the miniature starts
    // at the miniature's edge.
    if (left < miniatureOffset.x)
        left = miniatureOffset.x;
    if (top + h > miniatureOffset.y + miniatureSize.cy)
        top = miniatureOffset.y + miniatureSize.cy - h;
    if (top < miniatureOffset.y)
        top = miniatureOffset.y;
    // LineTo leaves out its end point, where the next line begins, so a corner is not inverted
    // twice.
    dc.MoveTo(left, top);
    dc.LineTo(left + w, top);
    dc.LineTo(left + w, top + h);
    dc.LineTo(left, top + h);
    dc.LineTo(left, top);
    dc.SetROP2(oldRop);
    dc.SelectObject(oldPen);
}

void QoRelDisp_OverviewWnd::EraseDragFrame()
{
    if (frameDrawn)
        DrawDragFrame(lastFramePos);
}

void QoRelDisp_OverviewWnd::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // At least 1 x 1, as the off-screen DC gets no handle for an empty size.
    QoRelDispMemDC dc(&paint, std::max(client.Width(), 1), std::max(client.Height(), 1));
    if (window == nullptr)
        DrawRaster(&dc, client);
    else if (!IsWindowEnabled())
        dc.FillSolidRect(&client, 0xC0C0C0);
    else
    {
        if (rebuildPending)
        {
            // Cleared before the rebuild, which invalidates the window: the paint that follows
            // finds the cache ready and does not rebuild again.
            rebuildPending = false;
            RebuildMiniature(0, 0);
        }
        UpdateOverviewScale();
        if (cache == nullptr)
            RebuildMiniature(0, 0);
        if (cache == nullptr)
            return;
        cache->Blit(&dc, 0, 0, SRCCOPY);
        const float scale = window->GetOverviewScale();
        POINT scroll{};
        window->GetScrollPos(scroll);
        const LONG vx = LONG(float(scroll.x - contentOrigin.x) / scale);
        const LONG vy = LONG(float(scroll.y - contentOrigin.y) / scale);
        RECT view{};
        // During a drag the frame is held at the miniature's edge, otherwise at the client's edge:
        // with vx = -5 and an offset of 20, left is 20 while dragging and 15 at rest.
        if (dragging)
        {
            view.left = std::max<LONG>(vx, 0) + miniatureOffset.x;
            view.top = std::max<LONG>(vy, 0) + miniatureOffset.y;
        }
        else
        {
            view.left = std::max<LONG>(vx + miniatureOffset.x, 0);
            view.top = std::max<LONG>(vy + miniatureOffset.y, 0);
        }
        RECT area{};
        window->GetItemAreaRect(area);
        LONG width = std::min<LONG>(LONG(float(area.right - area.left) / scale), miniatureSize.cx);
        LONG height = std::min<LONG>(LONG(float(area.bottom - area.top) / scale), miniatureSize.cy);
        // A view that scales down to nothing still gets a frame one pixel wide, as with an area of
        // 800 at scale 1000.
        if (width == 0 && client.Width() > 0)
            width = 1;
        if (height == 0 && client.Height() > 0)
            height = 1;
        view.right = std::min<LONG>(view.left + width, view.left + client.Width());
        view.bottom = std::min<LONG>(view.top + height, view.top + client.Height());
        // The mouse handlers hit-test and measure against the frame as last painted.
        viewRect = view;
        if (view.right > view.left || view.bottom > view.top)
        {
            CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
            CPen* oldPen = dc.SelectObject(&pen);
            CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
            dc.Rectangle(&view);
            dc.SelectObject(oldPen);
            dc.SelectObject(static_cast<CBrush*>(oldBrush));
        }
    }
    dc.Blit(&paint, 0, 0, SRCCOPY);
    // The copy has just covered any inverted drag frame; left set, the flag would make
    // EraseDragFrame draw one instead of removing it.
    frameDrawn = false;
}

void QoRelDisp_OverviewWnd::OnSize(UINT type, int cx, int cy)
{
    (void)type;
    (void)cx;
    (void)cy;
    // The new size is picked up at the next paint, so that several size changes before it cost one
    // rebuild.
    cache.reset();
    rebuildPending = true;
}

int QoRelDisp_OverviewWnd::OnCreate(LPCREATESTRUCT create)
{
    (void)create;
    // An item window linked before this window had a handle got no miniature then, as SetRelDisp
    // returns early in that case.
    if (window != nullptr)
    {
        cache.reset();
        RebuildMiniature(0, 0);
        Invalidate(TRUE);
    }
    return 0;
}

void QoRelDisp_OverviewWnd::OnLButtonDown(UINT, CPoint point)
{
    if (!IsWindowEnabled() || window == nullptr)
        return;
    if (!::PtInRect(&viewRect, point))
    {
        // A press beside the frame centres the view there first.
        SetCursor(moveCursor);
        // Half the frame's size as grab offset puts its middle under the pointer: a 40 x 20 frame
        // pressed at (100, 50) gets its corner at (80, 40).
        grabOffset = POINT{(viewRect.right - viewRect.left) / 2, (viewRect.bottom - viewRect.top) / 2};
        ScrollToMiniaturePoint(POINT{point.x - miniatureOffset.x, point.y - miniatureOffset.y});
        // Painted at once, because the grab offset below is taken from the viewRect that OnPaint
        // sets. Near an end of the scroll range the frame stops short of the pointer, and the real
        // distance is what counts.
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
    grabOffset = POINT{point.x - viewRect.left, point.y - viewRect.top};
    dragStart = POINT{point.x - miniatureOffset.x, point.y - miniatureOffset.y};
    pressed = true;
    // With the capture, moves and the release arrive even when the pointer has left the window.
    SetCapture();
}

void QoRelDisp_OverviewWnd::OnMouseMove(UINT, CPoint point)
{
    if (window == nullptr)
        return;
    if (pressed)
    {
        // The old frame goes first, while the state it was drawn with still holds.
        EraseDragFrame();
        dragging = true;
        SetCursor(moveCursor);
        const POINT p{point.x - miniatureOffset.x, point.y - miniatureOffset.y};
        DrawDragFrame(p);
        // The view follows the drag as it goes.
        ScrollToMiniaturePoint(p);
        return;
    }
    if (::PtInRect(&viewRect, point))
        SetCursor(moveCursor);
}

void QoRelDisp_OverviewWnd::OnLButtonUp(UINT, CPoint point)
{
    if (!pressed)
        return;
    // The view ends where the button was let go, whatever moves came before.
    if (dragging)
        ScrollToMiniaturePoint(POINT{point.x - miniatureOffset.x, point.y - miniatureOffset.y});
    EndDrag(dragging);
}

void QoRelDisp_OverviewWnd::EndDrag(bool moved)
{
    pressed = false;
    EraseDragFrame();
    if (GetCapture() == this)
        ReleaseCapture();
    // After a click without a move, dragStart less grabOffset is the frame's own corner, so the
    // view stays where the press put it, up to rounding.
    if (!moved && window != nullptr)
        ScrollToMiniaturePoint(dragStart);
    dragging = false;
    Invalidate(TRUE);
}

BOOL QoRelDisp_OverviewWnd::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return FALSE;
    // Wheel messages carry screen coordinates, so the point passes on unconverted.
    return window->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, WORD(delta)), MAKELPARAM(point.x, point.y)) !=
           0;
}
