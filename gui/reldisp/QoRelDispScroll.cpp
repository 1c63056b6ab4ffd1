// Scrolling, zoom and input dispatch of the item window.
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispDragOverDataTipWnd.h"

#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "gui/reldisp/QoRelDispScrollBar.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/WindowInvalidation.h"

#include <algorithm>
#include <cmath>

// Keeps an item window's visible part, zoom and input in step. The scroll position is held by the
// two scroll bar controls themselves and read back from them, so the bars are the one source for
// every conversion from client to content coordinates. A resize places the bars and then has
// UpdateScrollBars compare content with window, which decides which bars show, their ranges and
// their resting positions. Wheel, keys and clicks are offered to hooks and the rendering base, and
// end up in Scroll, the zoom code or the selection. Many steps rest on the shown flags, because
// SetScrollPos does nothing for a bar that does not count as shown.
int QoRelDisp::GetScrollPos(int axis) const
{
    CScrollBar* bar = GetScrollBar(axis);
    if (bar == nullptr || bar->GetSafeHwnd() == nullptr)
        return 0;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    bar->GetScrollInfo(&info, SIF_POS);
    return info.nPos;
}

void QoRelDisp::GetScrollPos(POINT& out) const
{
    out = POINT{GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)};
}

// Reads the position back after setting it, because the bar may settle on another value than the
// one asked for. The overview frame is updated when the position really changed. A bar that is not
// shown keeps its position, so callers that hide a bar must set its position first.
void QoRelDisp::SetScrollPos(int axis, int pos, bool redraw)
{
    if (!IsScrollBarShown(axis))
        return;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    const int before = GetScrollPos(axis);
    GetScrollBar(axis)->SetScrollInfo(&info, redraw);
    if (GetScrollPos(axis) != before)
        UpdateOverviewFrame();
}

// Fills info from zero before asking the bar. Without a bar window the caller gets zeros for
// range, page and position, not leftovers from its own variable.
void QoRelDisp::GetScrollInfo(int axis, SCROLLINFO& info, UINT mask) const
{
    info = SCROLLINFO{sizeof(SCROLLINFO), mask, 0, 0, 0, 0, 0};
    if (CScrollBar* bar = GetScrollBar(axis); bar != nullptr && bar->GetSafeHwnd() != nullptr)
        bar->GetScrollInfo(&info, mask);
}

// Unlike SetScrollPos this does not ask whether the bar is shown. UpdateScrollBars relies on that
// to give a hidden bar its range and resting position.
void QoRelDisp::SetScrollInfo(int axis, SCROLLINFO& info, bool redraw)
{
    if (CScrollBar* bar = GetScrollBar(axis); bar != nullptr && bar->GetSafeHwnd() != nullptr)
        bar->SetScrollInfo(&info, redraw);
}

// Records the wish alone; the bar itself changes at the next UpdateScrollBars.
void QoRelDisp::SetScrollBarWanted(int axis, bool wanted)
{
    (axis == SB_HORZ ? hScrollWanted : vScrollWanted) = wanted;
}

// Enables the bar whether it is being shown or hidden, so a caller that wants a visible but dead
// bar must disable it after this call. The shown flag is set even when the bar has no window yet.
void QoRelDisp::ShowScrollBar(int axis, bool show)
{
    if (CScrollBar* bar = GetScrollBar(axis); bar != nullptr && bar->GetSafeHwnd() != nullptr)
        bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
    EnableScrollBarArrows(axis, ESB_ENABLE_BOTH);
    (axis == SB_HORZ ? hScrollShown : vScrollShown) = show;
}

// Works on the whole control: any value other than ESB_DISABLE_BOTH enables it, so a single arrow
// cannot be switched off here.
void QoRelDisp::EnableScrollBarArrows(int axis, UINT arrows)
{
    if (CScrollBar* bar = GetScrollBar(axis); bar != nullptr && bar->GetSafeHwnd() != nullptr)
        bar->EnableWindow(arrows != ESB_DISABLE_BOTH);
}

// Each bar gives up the corner when the other is visible. In a client area of 400 x 300 with
// 17-pixel bars, both visible and the vertical one on the right, the horizontal bar gets x 0, y
// 283, width 383, and the vertical one x 383, y 0, height 283. A hidden bar is placed too, so it
// is ready when it appears.
void QoRelDisp::PlaceScrollBars()
{
    if (m_hWnd == nullptr || !hScrollBar || !vScrollBar)
        return;
    RECT client;
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const bool vVisible = IsScrollBarVisible(SB_VERT);
    const bool hVisible = IsScrollBarVisible(SB_HORZ);
    const int hLeft = vVisible && leftScrollBar ? scrollBarSize : 0;
    const int hWidth = width - (vVisible ? scrollBarSize : 0);
    // A window narrower than a bar would give a negative size, hence the lower limit of 0 here and
    // for the height below.
    hScrollBar->MoveWindow(hLeft, height - scrollBarSize, std::max(hWidth, 0), scrollBarSize, FALSE);
    const int vLeft = leftScrollBar ? 0 : width - scrollBarSize;
    const int vHeight = height - (hVisible ? scrollBarSize : 0);
    vScrollBar->MoveWindow(vLeft, 0, scrollBarSize, std::max(vHeight, 0), FALSE);
}

// With forward false this is a plain hit test: it tells whether the client point lies on a shown
// bar and sends nothing. With forward true the bar gets the message as well, in its own
// coordinates.
bool QoRelDisp::ForwardMouseToScrollBar(bool forward, UINT message, UINT flags, POINT point)
{
    for (int axis : {SB_VERT, SB_HORZ})
    {
        QoRelDispScrollBar* bar = axis == SB_VERT ? vScrollBar.get() : hScrollBar.get();
        if (!IsScrollBarShown(axis) || bar == nullptr || bar->GetSafeHwnd() == nullptr)
            continue;
        RECT barRect;
        bar->GetWindowRect(&barRect);
        ScreenToClient(&barRect);
        if (!QoRelDispPtInRect(barRect, point))
            continue;
        if (!forward)
            return true;
        POINT inBar{point.x - barRect.left, point.y - barRect.top};
        bar->SendMessage(message, flags, MAKELPARAM(inBar.x, inBar.y));
        return true;
    }
    return false;
}

void QoRelDisp::OnSize(UINT type, int cx, int cy)
{
    if (!printing)
        PlaceScrollBars();
    // The size hook is skipped while there is no render data, but the bars and the repaint below
    // are still brought up to date.
    if (renderingBase->GetRenderDataCount() > 0)
        OnSized(type, cx, cy);
    UpdateScrollBars();
    Invalidate(true);
}

// Brings both bars in line with the display extent. A bar ends up scrolling (shown and enabled),
// resting (visible but disabled, when wanted though the content fits) or hidden. It does nothing
// while printing or before the window and both bars exist.
void QoRelDisp::UpdateScrollBars()
{
    if (m_hWnd == nullptr || !hScrollBar || !vScrollBar || printing)
        return;
    const RECT extent = renderingBase->GetDisplayExtent();
    RECT client;
    GetClientRect(&client);
    // Compares with the whole client area, not the part the bars leave free. Otherwise two bars
    // could keep each other alive: content of 295 x 195 fits a client area of 300 x 200, but with
    // both 17-pixel bars shown just 283 x 183 is left and each axis would still seem to need its
    // bar.
    if (client.right - client.left >= extent.right - extent.left &&
        client.bottom - client.top >= extent.bottom - extent.top && hAutoScroll && vAutoScroll &&
        (hScrollShown || vScrollShown))
    {
        for (int axis : {SB_HORZ, SB_VERT})
        {
            const bool h = axis == SB_HORZ;
            const int start = h ? (axisDirection[0] == -1 ? extent.right : extent.left)
                                : (axisDirection[1] == -1 ? extent.bottom : extent.top);
            // The position goes back to the start, or to the far end for a reversed axis, while
            // the bar still counts as shown. After the flag is cleared below, SetScrollPos would
            // ignore it.
            SetScrollPos(axis, start, false);
            EnableScrollBarArrows(axis, ESB_DISABLE_BOTH);
            (h ? hScrollShown : vScrollShown) = false;
            if (!IsScrollBarWanted(axis))
            {
                if (GetScrollBar(axis)->GetSafeHwnd() != nullptr)
                    GetScrollBar(axis)->ShowWindow(SW_HIDE);
                Invalidate(true);
            }
        }
        PlaceScrollBars();
        return;
    }
    // Showing one bar shrinks the other axis's page; a few passes settle it.
    for (int pass = 0; pass < 4; ++pass)
    {
        bool changed = false;
        RECT area;
        // Measured anew in each pass, since the previous one may have moved the bars. With a
        // client area of 300 x 200 and content of 310 x 190, the first pass shows the horizontal
        // bar; that leaves a height of 183, so the second pass shows the vertical one, and the
        // third changes nothing and ends the loop.
        GetItemAreaRect(area);
        for (int axis : {SB_HORZ, SB_VERT})
        {
            const bool h = axis == SB_HORZ;
            // A reference to the member, so that SetScrollPos and the other helpers called below
            // see each change at once.
            bool& shown = h ? hScrollShown : vScrollShown;
            const bool wanted = h ? hScrollWanted : vScrollWanted;
            const bool autoScroll = h ? hAutoScroll : vAutoScroll;
            bool& repaint = h ? hScrollRepaint : vScrollRepaint;
            const int direction = axisDirection[h ? 0 : 1];
            const int page = h ? area.right - area.left : area.bottom - area.top;
            const int areaStart = h ? area.left : area.top;
            const int areaEnd = h ? area.right : area.bottom;
            const int start = h ? extent.left : extent.top;
            const int end = h ? extent.right : extent.bottom;
            const int range = end - start;
            // Content larger than the page. If the bar is neither wanted nor automatic, a shown
            // one is hidden, and one already hidden falls through to the resting position at the
            // end.
            if (range > page)
            {
                if (wanted || autoScroll)
                {
                    if (!shown)
                    {
                        ShowScrollBar(axis, true);
                        EnableScrollBarArrows(axis, ESB_ENABLE_BOTH);
                        shown = true;
                        Invalidate(true);
                        changed = true;
                    }
                    // The current position is passed along with the new range and page, so that a
                    // resize does not jump back to the start.
                    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, start, end, UINT(std::max(page, 0)),
                                    GetScrollPos(axis), 0};
                    SetScrollInfo(axis, info, false);
                    repaint = true;
                    continue;
                }
                if (shown)
                {
                    EnableScrollBarArrows(axis, ESB_DISABLE_BOTH);
                    // Reset before the flag is cleared, for the same reason as above.
                    SetScrollPos(axis, 0, true);
                    shown = false;
                    ShowScrollBar(axis, false);
                    Invalidate(true);
                    changed = true;
                    continue;
                }
            }
            else if (wanted || (autoScroll && shown))
            {
                SetScrollPos(axis, direction == -1 ? end : start, false);
                EnableScrollBarArrows(axis, ESB_DISABLE_BOTH);
                shown = false;
                if (!wanted)
                {
                    // ShowScrollBar enables the bar again. The block below is still entered,
                    // because shown is false, and disables it.
                    ShowScrollBar(axis, false);
                    shown = false;
                    Invalidate(true);
                    changed = true;
                }
            }
            // Resting position of a bar that does not scroll.
            const int p = direction == -1 ? areaEnd + start - end - areaStart : start;
            if (p != GetScrollPos(axis) || !shown)
            {
                SCROLLINFO info{sizeof(SCROLLINFO),
                                SIF_ALL,
                                direction == -1 ? end - areaEnd : start,
                                end,
                                UINT(std::max(page, 0)),
                                p,
                                0};
                // Redraws the bar if it was shown until now; the flag is cleared just after, so
                // this order matters.
                SetScrollInfo(axis, info, shown);
                EnableScrollBarArrows(axis, ESB_DISABLE_BOTH);
                shown = false;
                Invalidate(true);
            }
        }
        if (!changed)
            break;
        PlaceScrollBars();
    }
}

// Moves one axis by a scroll bar code; count multiplies the line step and matters for line codes
// alone. The codes are named for the vertical bar, but the horizontal ones have the same values,
// so both axes share the switch.
void QoRelDisp::Scroll(int axis, UINT code, int count)
{
    if (!IsScrollBarShown(axis))
        return;
    // A count of 0 means one line. Callers that may compute 0 lines, such as the wheel handlers,
    // must therefore not call at all in that case.
    if (count == 0)
        count = 1;
    SCROLLINFO info;
    GetScrollInfo(axis, info, SIF_ALL);
    // 64 bits: a huge count must not wrap the position.
    long long pos = info.nPos;
    const long long step = (long long)count * GetLineScrollStep();
    switch (code)
    {
    case SB_LINEUP:
        pos = std::max<long long>(pos - step, info.nMin);
        break;
    case SB_LINEDOWN:
        pos = std::min<long long>(pos + step, info.nMax);
        break;
    case SB_PAGEUP:
        pos = std::max<long long>(pos - info.nPage, info.nMin);
        break;
    case SB_PAGEDOWN:
        // The range includes nMax, so the last full page starts at nMax - nPage + 1. With nMax
        // 1000, nPage 200 and position 850, the sum 1050 is past the end and becomes 801.
        pos += info.nPage;
        if (pos >= info.nMax)
            pos = (long long)info.nMax - info.nPage + 1;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The track position comes from the bar's own info, since the call carries no position.
        pos = info.nTrackPos;
        break;
    case SB_TOP:
        pos = info.nMin;
        break;
    case SB_BOTTOM:
        pos = info.nMax;
        break;
    default:
        // Other codes, such as the end of a scroll, leave without a repaint or a call of
        // OnScrolled.
        return;
    }
    // Nothing but this window's scrolls asked for a paint since the kept picture was drawn: the next
    // paint may move its pixels.
    const bool onlyScrolled = kept.valid && QoWindowInvalidationStamp(this) == kept.stamp;
    SetScrollPos(axis, int(pos), true);
    Invalidate(true);
    if (onlyScrolled)
    {
        // The Invalidate above is this scroll's own request, so the stamp is taken again after it.
        // Otherwise the next scroll would take that request for a foreign one and drop the kept
        // picture.
        kept.stamp = QoWindowInvalidationStamp(this);
        kept.scrolled = true;
    }
    else
        kept.valid = false;
    OnScrolled();
}

// Scrolls as little as needed to show a rectangle in content coordinates, each axis on its own and
// just where its bar is visible and the axis allows it. False means that no position had to
// change, not that something failed.
bool QoRelDisp::ScrollRectIntoView(const RECT& rect)
{
    bool moved = false;
    for (int axis : {SB_HORZ, SB_VERT})
    {
        const bool h = axis == SB_HORZ;
        if (!IsScrollBarVisible(axis) || !(h ? scrollIntoViewX : scrollIntoViewY))
            continue;
        SCROLLINFO info;
        GetScrollInfo(axis, info, SIF_ALL);
        const long long v = info.nPos;
        const long long page = info.nPage;
        const long long s = h ? rect.left : rect.top;
        const long long e = h ? rect.right : rect.bottom;
        long long position = v;
        // A rectangle smaller than the page is shown whole. With position 100 and page 200, one
        // from 50 to 90 moves the view to 50, and one from 250 to 350 moves it to 350 - 200 = 150.
        // A larger one stays put when it covers the view or already shares an edge with it;
        // otherwise its nearer end is brought in: 200 to 500 gives 200, 0 to 250 gives 50.
        if (e - s < page)
        {
            if (s < v)
                position = s;
            else if (e > v + page)
                position = e - page;
        }
        else if (!((s < v && e > v + page) || s == v || e == v + page))
            position = s > v ? s : e - page;
        if (position != v)
        {
            SetScrollPos(axis, int(position), false);
            moved = true;
        }
    }
    if (!moved)
        return false;
    OnScrolled();
    if (embedded)
        OnEmbeddedScrolled();
    Invalidate(true);
    return true;
}

// Returns true when the item has a rectangle that can be shown, even if it was in view already and
// nothing scrolled. The margins widen that rectangle on each side.
bool QoRelDisp::BringItemIntoView(QoRelDispItem item, const RECT* margins)
{
    QoRelDispRenderItemDataBase* data = FindRenderData(item, false, true, false);
    if (data == nullptr || data->item == 0 || data->itemView == nullptr || data->itemView->GetKind() == 4)
        return false;
    RECT r = data->rect;
    if (margins != nullptr)
    {
        r.left -= margins->left;
        r.top -= margins->top;
        r.right += margins->right;
        r.bottom += margins->bottom;
    }
    ScrollRectIntoView(r);
    return true;
}

// Picks the largest zoom at which the rectangle fits in both directions, then scrolls to its top
// left. Returns false for an empty rectangle, and also when the zoom limits forced another zoom
// than the fitting one, although zoom and position have then changed.
bool QoRelDisp::ZoomToRect(const RECT& contentRect)
{
    RECT r = contentRect;
    // The rectangle arrives at the current zoom; with that taken out, it can be measured against
    // the area and multiplied by the new zoom below.
    UnzoomRect(r);
    RECT area;
    GetItemAreaRect(area);
    const double width = r.right - r.left;
    const double height = r.bottom - r.top;
    // An empty rectangle has no fitting zoom: nothing changes.
    if (width <= 0 || height <= 0)
        return false;
    // The tighter direction decides. An area of 800 x 600 and a rectangle of 1600 x 400 give 1.5
    // by height and 0.5 by width, so the zoom becomes 0.5.
    const double fit = std::min((area.bottom - area.top) / height, (area.right - area.left) / width);
    float newZoom = float(fit);
    newZoom = std::max(newZoom, minZoom);
    newZoom = std::min(newZoom, maxZoom);
    SetZoom(newZoom, false);
    SetScrollPos(SB_HORZ, int(r.left * newZoom), false);
    SetScrollPos(SB_VERT, int(r.top * newZoom), true);
    return newZoom == float(fit);
}

bool QoRelDisp::ZoomToFit()
{
    return ZoomToRect(renderingBase->GetDisplayExtent());
}

// Adds the scroll position and takes off the width of a bar on the left: client x 30 with position
// 200 and a 17-pixel left bar gives 213. The zoom is not divided out, so the result is in zoomed
// content coordinates.
POINT QoRelDisp::ToContent(POINT client) const
{
    return POINT{client.x + GetScrollPos(SB_HORZ) - GetLeftScrollBarWidth(),
                 client.y + GetScrollPos(SB_VERT)};
}

bool QoRelDisp::OnMouseWheelMessage(UINT flags, short delta, POINT screenPoint)
{
    if ((flags & MK_CONTROL) != 0)
    {
        // An embedded window passes the zoom on to its parent, so the outer diagram zooms as a
        // whole. The point is in screen coordinates and can be handed on unchanged.
        if (embedded && !forwarded)
            if (auto* parent = dynamic_cast<QoRelDisp*>(GetParent()))
                return parent->OnMouseWheelMessage(flags, delta, screenPoint);
        // One notch of 120 changes the zoom by 0.1, and the result is rounded to tenths. A delta
        // of 30 at zoom 1 gives 1.025, which rounds back to 1, so nothing happens.
        float newZoom = float(std::floor((zoom + delta * 0.1 / 120) * 10 + 0.5) / 10);
        newZoom = std::min(newZoom, maxZoom);
        newZoom = std::max(newZoom, minZoom);
        if (newZoom != zoom)
        {
            POINT c = screenPoint;
            ScreenToClient(&c);
            POINT o;
            // Read before SetZoom, because the point under the pointer must be worked out from the
            // old offset and the old zoom.
            GetScrollOffset(o, true);
            const float old = zoom;
            SetZoom(newZoom, false);
            OnZoomApplied(newZoom);
            // Keeps the content under the pointer in place. Going from zoom 1 to 1.5 with offset
            // 200 and the pointer at 100, content point 300 moves to 450, so the new position is
            // 450 - 100 = 350.
            SetScrollPos(SB_HORZ, int(int((o.x + c.x) / old) * newZoom - c.x), false);
            SetScrollPos(SB_VERT, int(int((o.y + c.y) / old) * newZoom - c.y), false);
            Invalidate(true);
        }
        return true;
    }
    if (vScrollShown)
    {
        UINT lines = 3;
        if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
            lines = 3;
        // A full notch of 120 with 3 lines gives 3; a delta of 30 gives 90 / 120 = 0 and is
        // ignored. A positive delta scrolls up.
        const int n = delta * int(lines) / 120;
        if (n != 0)
            Scroll(SB_VERT, n > 0 ? SB_LINEUP : SB_LINEDOWN, std::abs(n));
    }
    return true;
}

void QoRelDisp::OnMouseHWheelMessage(short delta)
{
    if (!hScrollShown)
        return;
    UINT lines = 3;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 3;
    const int n = delta * int(lines) / 120;
    // The sign is the reverse of the vertical wheel: a positive delta means right, which is the
    // direction of SB_LINEDOWN on this axis.
    if (n != 0)
        Scroll(SB_HORZ, n > 0 ? SB_LINEDOWN : SB_LINEUP, std::abs(n));
}

// The key is offered to the pre-hook, the rendering base and the post-hook in turn; the first to
// return true ends the chain, and the default handling runs if none does. MapArrowKey comes first,
// so all of them see the mapped key.
void QoRelDisp::OnKeyDownMessage(UINT key, UINT repeat, UINT flags)
{
    key = MapArrowKey(key);
    if (PreKeyDown(key, repeat, flags) || renderingBase->OnKeyDown(key, repeat, flags) ||
        PostKeyDown(key, repeat, flags))
        return;
    Default();
}

void QoRelDisp::OnKeyUpMessage(UINT key, UINT repeat, UINT flags)
{
    if (PreKeyUp(key, repeat, flags) || renderingBase->OnKeyUp(key, repeat, flags) ||
        PostKeyUp(key, repeat, flags))
        return;
    Default();
}

void QoRelDisp::OnCharMessage(UINT ch, UINT repeat, UINT flags)
{
    if (PreChar(ch, repeat, flags) || renderingBase->OnChar(ch, repeat, flags) || PostChar(ch, repeat, flags))
        return;
    Default();
}

void QoRelDisp::OnLButtonDownMessage(UINT flags, POINT point)
{
    HideTipsSoftly();
    hoverCandidate = 0;
    if (!hasFocus)
    {
        // While a text is edited the field keeps the keyboard, so that the edit ends by the click
        // below (committed), not by the focus leaving it.
        CWnd* field = editing && editingView != nullptr ? editingView->GetTextEditWindow() : nullptr;
        if (field != nullptr && field->GetSafeHwnd() != nullptr)
        {
            if (CWnd::GetFocus() != field)
                field->SetFocus();
        }
        else
            SetFocus();
    }
    if (editing && editingView != nullptr)
    {
        // The edit ends before the click is dispatched, so the click acts on the committed state.
        // An invalid text keeps it open if the view insists on valid input; the click is still
        // processed.
        const bool valid = editingView->ValidateEdit(true);
        if (!(editingView->RequiresValidInput() && !valid))
            editingView->EndCurrentEdit(true);
    }
    // The square where the two bars meet belongs to neither of them, so a press there must not
    // reach the items.
    if (IsScrollBarVisible(SB_HORZ) && IsScrollBarVisible(SB_VERT))
    {
        RECT client;
        GetClientRect(&client);
        const LONG cornerLeft = leftScrollBar ? 0 : client.right - scrollBarSize;
        const RECT corner{cornerLeft, client.bottom - scrollBarSize, cornerLeft + scrollBarSize,
                          client.bottom};
        if (QoRelDispPtInRect(corner, point))
            return;
    }
    const bool handled = renderingBase->OnLButtonDown(flags, ToContent(point));
    SetLastMouseButton(MK_LBUTTON);
    // A press that no drag followed resolves the pending click; after a drag it is forgotten.
    if (!handled && dragLeft && StartDragSelection(ToContent(point)))
        pendingSelect = pendingDeselect = 0;
    if (pendingSelect != 0)
    {
        const QoRelDispItem item = pendingSelect;
        // Cleared before the call, so that anything SelectItem sets off does not find the same
        // click still pending.
        pendingSelect = 0;
        SelectItem(item, true, true);
    }
    if (pendingDeselect != 0)
    {
        const QoRelDispItem item = pendingDeselect;
        pendingDeselect = 0;
        RemoveFromSelection(item);
    }
    Invalidate(true);
    // Paints at once, so that the new selection shows without waiting for the next paint message.
    RedrawWindow(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void QoRelDisp::OnLButtonUpMessage(UINT flags, POINT point)
{
    renderingBase->OnLButtonUp(flags, ToContent(point));
    Invalidate(true);
}

void QoRelDisp::OnLButtonDblClkMessage(UINT flags, POINT point)
{
    HideTipsSoftly();
    if (!hasFocus)
        SetFocus();
    renderingBase->OnLButtonDblClk(flags, ToContent(point));
}

// Runs the same course as the left button from dispatch to pending click, but does not end an
// edit, and leaves painting to the next paint message.
void QoRelDisp::OnRButtonDownMessage(UINT flags, POINT point)
{
    HideTipsSoftly();
    hoverCandidate = 0;
    if (!hasFocus)
        SetFocus();
    const bool handled = renderingBase->OnRButtonDown(flags, ToContent(point));
    SetLastMouseButton(MK_RBUTTON);
    if (!handled && dragRight && StartDragSelection(ToContent(point)))
        pendingSelect = pendingDeselect = 0;
    if (pendingSelect != 0)
    {
        const QoRelDispItem item = pendingSelect;
        pendingSelect = 0;
        SelectItem(item, true, true);
    }
    if (pendingDeselect != 0)
    {
        const QoRelDispItem item = pendingDeselect;
        pendingDeselect = 0;
        RemoveFromSelection(item);
    }
    Invalidate(true);
}

void QoRelDisp::OnMouseMoveMessage(UINT, POINT point)
{
    DWORD wanted = 0;
    if (hoverTracking)
        wanted |= TME_HOVER;
    if (leaveTracking || tipsEnabled)
        wanted |= TME_LEAVE;
    if (wanted != 0)
    {
        // A tracking request is used up once its message has been sent, so each move asks again.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), wanted, m_hWnd, hoverTime};
        TrackMouseEvent(&track);
    }
    UpdateDataTip(ToContent(point));
    OnContentMouseMove(ToContent(point));
}

// Ends the hover state, except when the pointer went onto the tip window itself. The real cursor
// position is asked for, since a leave message carries none.
void QoRelDisp::OnMouseLeaveMessage()
{
    // The tip keeps showing while the pointer moves onto it.
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    if (hoverTip != nullptr && hoverTip->IsShown() && hoverTip->GetSafeHwnd() != nullptr &&
        WindowFromPoint(cursor) == hoverTip->GetSafeHwnd())
        return;
    if (hoverTip != nullptr)
        hoverTip->HideTip(true);
    tipItem = 0;
    OnMouseLeft();
    // Leave tracking was requested for the tips alone here, so the request is withdrawn.
    if (!leaveTracking && tipsEnabled)
    {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT),
                              TME_CANCEL | TME_LEAVE | (hoverTracking ? TME_HOVER : 0), m_hWnd, hoverTime};
        TrackMouseEvent(&track);
    }
}

void QoRelDisp::OnSetFocusMessage()
{
    hasFocus = true;
    OnFocusGained();
    Invalidate(true);
}

void QoRelDisp::OnKillFocusMessage(HWND newWindow)
{
    // Focus that goes to this same window is no loss: the flag stays and OnFocusLost is not
    // called.
    if (newWindow != m_hWnd)
    {
        hasFocus = false;
        OnFocusLost();
    }
    Invalidate(true);
}

void QoRelDisp::OnTimerMessage(UINT_PTR id)
{
    // The timer is stopped on each tick, and RescheduleAnimation then decides about the next one.
    if (id == kAnimationTimer)
        KillTimer(kAnimationTimer);
    RescheduleAnimation();
}
