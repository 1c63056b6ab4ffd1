/*
 * Draws a scroll bar and turns mouse input on it into WM_HSCROLL or WM_VSCROLL messages for the
 * parent. Messages enter through WindowProc; the message map takes paint, left button and timer,
 * and what those handlers leave over goes to DefWindowProc, which draws and follows the thumb and
 * the page areas. The arrows keep their state in pressed and pressedPart, the rest of the bar in
 * track, each with its own timer. GetParts works out the layout afresh on every call, so drawing
 * and dragging agree. The bar never changes its own stored position: the parent has to set it
 * after a scroll message.
 */
#include "gui/reldisp/QoRelDispScrollBar.h"

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "platform/mfc/WndMessages.h"

#include <algorithm>

namespace
{
constexpr UINT kWmBarXButtonDblClk = 0x020D;
constexpr UINT kWmBarCaptureChanged = 0x0215;
constexpr UINT kWmBarMouseHover = 0x02A1;
constexpr UINT kWmBarMouseLeave = 0x02A3;
constexpr LPARAM kPrfEraseBackground = 0x0008;
constexpr int kMinimumThumb = 8;
// Milliseconds. A held arrow or page area scrolls at once, again after 300 and from then on about
// every 100, so a short click gives a single step.
constexpr UINT kFirstDelay = 300;
constexpr UINT kRepeatDelay = 100;

// The range runs from the plain move through the button and wheel messages to the X button's
// double click. Capture change, hover and leave lie outside it and are tested one by one.
bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEMOVE && message <= kWmBarXButtonDblClk) || message == kWmBarCaptureChanged ||
           message == kWmBarMouseHover || message == kWmBarMouseLeave;
}

// The arrow's triangle: part 0 left, 1 up, 2 right, 3 down, centred in the square.
void DrawArrowGlyph(CDC* dc, const RECT& box, int part, COLORREF ink)
{
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // The depth is the number of rows in the triangle. A 16 by 16 box gives (16 - 4) / 3 = 4 rows,
    // 1, 3, 5 and 7 pixels wide; a tiny box still gets one pixel.
    const int depth = std::max(1, (std::min(width, height) - 4) / 3);
    const int cx = box.left + width / 2;
    const int cy = box.top + height / 2;
    for (int i = 0; i < depth; ++i)
    {
        // Row i is 2i + 1 pixels wide, counted from the tip.
        switch (part)
        {
        case 1:
            dc->FillSolidRect(cx - i, cy - depth / 2 + i, 2 * i + 1, 1, ink);
            break;
        case 3:
            dc->FillSolidRect(cx - i, cy - depth / 2 + depth - 1 - i, 2 * i + 1, 1, ink);
            break;
        case 0:
            dc->FillSolidRect(cx - depth / 2 + i, cy - i, 1, 2 * i + 1, ink);
            break;
        default:
            dc->FillSolidRect(cx - depth / 2 + depth - 1 - i, cy - i, 1, 2 * i + 1, ink);
            break;
        }
    }
}

void DrawButtonFace(CDC* dc, RECT box, bool sunken)
{
    const QoRelDispGdiObjects& gdi = QoRelDispGdiObjects::Get();
    dc->FillSolidRect(&box, gdi.buttonFace);
    // Each edge frame needs at least two pixels in both directions. A smaller box stays a plain
    // fill, and the inner frame is tested again after the box has shrunk by one pixel on each
    // side.
    if (box.right - box.left < 2 || box.bottom - box.top < 2)
        return;
    if (sunken)
    {
        dc->Draw3dRect(&box, gdi.grey, gdi.grey);
        return;
    }
    dc->Draw3dRect(&box, gdi.buttonFace, RGB(0x40, 0x40, 0x40));
    ::InflateRect(&box, -1, -1);
    if (box.right - box.left >= 2 && box.bottom - box.top >= 2)
        dc->Draw3dRect(&box, RGB(0xFF, 0xFF, 0xFF), gdi.grey);
}
} // namespace

IMPLEMENT_DYNAMIC(QoRelDispScrollBar, CScrollBar)

BEGIN_MESSAGE_MAP(QoRelDispScrollBar, CScrollBar)
QO_MSG_ENTRY(WM_PAINT, self->OnPaint(); return 0;)
QO_MSG_ENTRY(WM_LBUTTONDOWN,
             self->OnLButtonDown(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_LBUTTONUP, self->OnLButtonUp(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_LBUTTONDBLCLK,
             self->OnLButtonDblClk(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_TIMER, self->OnTimer(UINT_PTR(wParam)); return 0;)
QO_MSG_ENTRY(WM_ERASEBKGND, return 1;)
END_MESSAGE_MAP()

QoRelDispScrollBar::QoRelDispScrollBar(QoRelDisp* owner) : window(owner) {}

QoRelDispScrollBar::~QoRelDispScrollBar()
{
    // The window goes while this object is still whole, so messages sent during its destruction
    // still find this class's handlers.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL QoRelDispScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The style has to carry SBS_VERT for an upright bar: IsVertical reads it from the window each
    // time, and the layout, the hit tests and the choice of scroll message depend on it.
    return CWnd::Create(u"SCROLLBAR", u"", style, rect, parent, id);
}

int QoRelDispScrollBar::HitTestArrow(POINT point) const
{
    RECT client;
    GetClientRect(&client);
    if (!QoRelDispPtInRect(client, point))
        return -1;
    // An arrow answers over 17 pixels at its end of the bar. When the bar is too short for two of
    // them, each takes half: with a length of 20, the positions 0 to 9 belong to the first arrow
    // and 10 to 19 to the second.
    int arrow = kThickness + 1;
    if (IsVertical())
    {
        if (client.bottom - client.top < 2 * arrow)
            arrow = (client.bottom - client.top) / 2;
        if (point.y < client.top + arrow)
            return 1;
        if (point.y >= client.bottom - arrow)
            return 3;
        return -1;
    }
    if (client.right - client.left < 2 * arrow)
        arrow = (client.right - client.left) / 2;
    if (point.x < client.left + arrow)
        return 0;
    if (point.x >= client.right - arrow)
        return 2;
    return -1;
}

LRESULT QoRelDispScrollBar::PressArrow(UINT flags, POINT point)
{
    const int part = HitTestArrow(point);
    if (window != nullptr && window->GetSafeHwnd() != nullptr && CWnd::GetFocus() != window)
        window->SetFocus();
    // Off the arrows the press goes to this class's DefWindowProc, which starts following the
    // thumb or a page area. So one press sets either pressed or track, not both.
    if (part == -1)
        return DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    SetCapture();
    SetTimer(kArrowTimer, kFirstDelay, nullptr);
    // The pressed state, the capture and the timer are in place before the first step is sent.
    // SendScroll returns only when the parent has handled the message, so a parent that asks
    // IsPressed or GetPressedPart meanwhile gets the current answer.
    pressed = 1;
    pressedPart = part;
    Invalidate(FALSE);
    SendScroll(part < 2 ? SB_LINEUP : SB_LINEDOWN, 0);
    return 0;
}

void QoRelDispScrollBar::SendScroll(UINT code, int position)
{
    CWnd* parent = GetParent();
    if (parent == nullptr)
        return;
    // The arrows send no handle; the thumb and the page areas name the bar, as a standard bar does.
    const bool arrow = code == SB_LINEUP || code == SB_LINEDOWN;
    // MAKEWPARAM keeps only the low 16 bits of the position: 70000 arrives as 4464. During a thumb
    // drag a parent with a longer range has to ask for SIF_TRACKPOS, which DefWindowProc answers
    // with the full trackPos.
    parent->SendMessage(IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, unsigned(position)),
                        arrow ? 0 : reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void QoRelDispScrollBar::OnTimer(UINT_PTR id)
{
    if (id == kArrowTimer)
    {
        KillTimer(kArrowTimer);
        // A tick already queued when the button went up must not start the timer again.
        if (pressed == 0)
            return;
        // The timer is armed again before the step is sent and also while the cursor is off the
        // arrow; otherwise the repetition could not resume when the mouse comes back.
        SetTimer(kArrowTimer, kRepeatDelay, nullptr);
        // Off the arrow the repetition pauses; it goes on when the mouse comes back.
        if (HitTestArrow(CursorInClient()) == pressedPart)
            SendScroll(pressedPart < 2 ? SB_LINEUP : SB_LINEDOWN, 0);
        return;
    }
    if (id == kPageTimer)
    {
        KillTimer(kPageTimer);
        // A tick that was queued before EndTracking finds track at None and ends here, without
        // arming the timer again.
        if (track != Track::PageUp && track != Track::PageDown)
            return;
        SetTimer(kPageTimer, kRepeatDelay, nullptr);
        if (PageStillUnderCursor())
            SendScroll(track == Track::PageUp ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return;
    }
    Default();
}

void QoRelDispScrollBar::OnLButtonUp(UINT flags, POINT point)
{
    if (pressed != 0)
    {
        // The state is cleared before the capture and the timer go, so whatever runs from here on
        // sees the arrow as released. pressedPart keeps its old value and means something only
        // while pressed is not 0.
        pressed = 0;
        ReleaseCapture();
        KillTimer(kArrowTimer);
        Invalidate(TRUE);
        return;
    }
    DefWindowProc(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
}

void QoRelDispScrollBar::OnLButtonDown(UINT flags, POINT point)
{
    if (window != nullptr && window->IsEmbedded())
    {
        // An embedded item window handles the press itself. The point is relative to the bar, so
        // it goes through screen coordinates into the item window's own; the bar neither takes the
        // focus nor starts a scroll.
        ClientToScreen(&point);
        window->ScreenToClient(&point);
        window->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
        return;
    }
    if (window != nullptr && window->GetSafeHwnd() != nullptr && CWnd::GetFocus() != window)
        window->SetFocus();
    if (IsWindowEnabled())
        PressArrow(flags, point);
}

void QoRelDispScrollBar::OnLButtonDblClk(UINT flags, POINT point)
{
    if (window != nullptr && window->IsEmbedded())
    {
        ClientToScreen(&point);
        window->ScreenToClient(&point);
        window->SendMessage(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
        return;
    }
    if (window != nullptr && window->GetSafeHwnd() != nullptr && CWnd::GetFocus() != window)
        window->SetFocus();
    PressArrow(flags, point);
}

void QoRelDispScrollBar::OnPaint()
{
    if (window == nullptr || (window->IsEmbedded() && !window->IsActive()))
    {
        // Nothing on the screen: the host paints the bar's picture. Validating is what opening a
        // paint DC would do; outside a paint there is no paint DC to open.
        ValidateRect(nullptr);
        // WM_PRINT with PRF_CLIENT makes the default handling send WM_PRINTCLIENT, which ends in
        // Draw on the target's device context. Without a print target nothing is drawn, yet the
        // area above still counts as painted.
        if (printTarget != nullptr)
            SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(printTarget->GetSafeHdc()),
                        PRF_NONCLIENT | PRF_CLIENT | kPrfEraseBackground);
        return;
    }
    // The ordinary case: the default handling reaches WM_PAINT in DefWindowProc, which opens the
    // paint DC and calls Draw.
    Default();
}

LRESULT QoRelDispScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    const bool embeddedInactive = window != nullptr && window->IsEmbedded() && !window->IsActive();
    if (message == WM_MOUSEMOVE && embeddedInactive)
    {
        // The host repaints the bar from its picture: the move must not draw on the screen.
        SendMessage(WM_SETREDRAW, FALSE, 0);
        result = CScrollBar::WindowProc(message, wParam, lParam);
        SendMessage(WM_SETREDRAW, TRUE, 0);
    }
    else if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP || message == WM_MBUTTONDBLCLK)
    {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The middle button belongs to the parent: the message is passed on in the parent's client
        // coordinates and does not reach the base class. Without a parent it is dropped.
        if (CWnd* parent = GetParent())
        {
            ClientToScreen(&point);
            parent->ScreenToClient(&point);
            parent->SendMessage(message, wParam, MAKELPARAM(point.x, point.y));
        }
        result = 0;
    }
    else
        result = CScrollBar::WindowProc(message, wParam, lParam);
    if (window != nullptr && window->GetSafeHwnd() != nullptr && !window->IsPainting() &&
        IsMouseMessage(message))
    {
        // Only a move leaves a position behind; every other mouse message, such as a click or the
        // mouse leaving, resets it to -1. While the item window paints, the value stays as it is.
        lastMousePosition = message == WM_MOUSEMOVE ? lParam : -1;
        if (window->IsEmbedded() && !window->IsActive())
            static_cast<QoRelDispItemDataSource*>(window)->RedrawWindow(RDW_INVALIDATE | RDW_ERASE);
    }
    return result;
}

QoRelDispScrollBar::Parts QoRelDispScrollBar::GetParts() const
{
    Parts parts;
    RECT client;
    GetClientRect(&client);
    const bool vertical = IsVertical();
    parts.length = vertical ? client.bottom - client.top : client.right - client.left;
    const int thickness = vertical ? client.right - client.left : client.bottom - client.top;
    parts.arrow = std::min(thickness, parts.length / 2);
    parts.trackStart = parts.arrow;
    parts.trackEnd = parts.length - parts.arrow;
    // A disabled bar has arrows and a track but no thumb. The same holds when the page covers the
    // whole range, since there is nothing to scroll; StartTracking then ignores a press on the
    // track.
    if (!IsWindowEnabled())
        return parts;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    const_cast<QoRelDispScrollBar*>(this)->GetScrollInfo(&info, info.fMask);
    // nMax is itself a valid position, hence the + 1: 0 to 99 is a range of 100. The 64-bit type
    // keeps this sum, and the products below, from overflowing with large limits.
    const long long range = (long long)info.nMax - info.nMin + 1;
    const long long page = info.nPage;
    if (range <= 0 || (page > 0 && page >= range))
        return parts;
    const long long trackLength = parts.trackEnd - parts.trackStart;
    // The thumb takes the page's share of the track. With a bar 200 long and 16 thick, the track
    // runs from 16 to 184, which is 168 pixels; a page of 25 in a range of 100 gives a thumb of
    // 42. Without a page size the thumb is square.
    const long long thumb =
        page > 0 ? std::max<long long>(trackLength * page / range, kMinimumThumb) : thickness;
    if (thumb > trackLength)
        return parts;
    const long long span = page > 0 ? range - page : range - 1;
    // During a drag the thumb stands at trackPos, so it follows the mouse even if the parent has
    // not stored the new position. In the example above, position 30 of a span of 75 gives 126 *
    // 30 / 75 = 50, so the thumb covers 66 to 107.
    const long long position = track == Track::Thumb ? trackPos : info.nPos;
    const long long offset =
        span > 0 ? (trackLength - thumb) * std::clamp<long long>(position - info.nMin, 0, span) / span : 0;
    parts.hasThumb = true;
    parts.thumbStart = parts.trackStart + int(offset);
    parts.thumbEnd = parts.thumbStart + int(thumb);
    return parts;
}

void QoRelDispScrollBar::Draw(CDC* dc)
{
    if (dc == nullptr || dc->GetSafeHdc() == nullptr)
        return;
    const QoRelDispGdiObjects& gdi = QoRelDispGdiObjects::Get();
    RECT client;
    GetClientRect(&client);
    const bool vertical = IsVertical();
    const Parts parts = GetParts();
    const bool enabled = IsWindowEnabled() != FALSE;
    // A span along the bar as a rectangle across its whole thickness.
    auto span = [&](int from, int to) {
        return vertical ? RECT{client.left, from, client.right, to}
                        : RECT{from, client.top, to, client.bottom};
    };
    const COLORREF face = gdi.buttonFace;
    // The track is halfway between the button face and white, channel by channel: a face value of
    // 240 gives 247.
    const COLORREF trackColor =
        RGB((GetRValue(face) + 0xFF) / 2, (GetGValue(face) + 0xFF) / 2, (GetBValue(face) + 0xFF) / 2);
    RECT trackRect = span(parts.trackStart, parts.trackEnd);
    dc->FillSolidRect(&trackRect, trackColor);
    if (parts.hasThumb)
    {
        if (track == Track::PageUp || track == Track::PageDown)
        {
            // The held page area darkens, as a pressed button does.
            const RECT held = track == Track::PageUp ? span(parts.trackStart, parts.thumbStart)
                                                     : span(parts.thumbEnd, parts.trackEnd);
            dc->FillSolidRect(&held, gdi.grey);
        }
        DrawButtonFace(dc, span(parts.thumbStart, parts.thumbEnd), false);
    }
    const int firstPart = vertical ? 1 : 0;
    const int secondPart = vertical ? 3 : 2;
    for (int part : {firstPart, secondPart})
    {
        const RECT box =
            part == firstPart ? span(0, parts.arrow) : span(parts.length - parts.arrow, parts.length);
        const bool down = pressed != 0 && pressedPart == part;
        DrawButtonFace(dc, box, down);
        RECT glyph = box;
        if (down)
            ::OffsetRect(&glyph, 1, 1);
        DrawArrowGlyph(dc, glyph, part, enabled ? RGB(0, 0, 0) : gdi.grey);
    }
}

POINT QoRelDispScrollBar::CursorInClient() const
{
    POINT cursor{};
    // A timer message carries no mouse point, so the cursor is asked for when the tick is handled.
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    return cursor;
}

bool QoRelDispScrollBar::PageStillUnderCursor() const
{
    const POINT cursor = CursorInClient();
    RECT client;
    GetClientRect(&client);
    if (!QoRelDispPtInRect(client, cursor))
        return false;
    // The layout is read again at each tick, so paging stops once the thumb reaches the cursor.
    // With the thumb at 66 to 107 and the cursor at 120, a page down from 30 to 55 moves the thumb
    // to 108 to 149, and the next tick sends nothing.
    const Parts parts = GetParts();
    if (!parts.hasThumb)
        return false;
    const int along = Along(cursor);
    return track == Track::PageUp ? along >= parts.trackStart && along < parts.thumbStart
                                  : along >= parts.thumbEnd && along < parts.trackEnd;
}

int QoRelDispScrollBar::ThumbPositionAt(int along) const
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    const_cast<QoRelDispScrollBar*>(this)->GetScrollInfo(&info, info.fMask);
    const Parts parts = GetParts();
    const long long range = (long long)info.nMax - info.nMin + 1;
    const long long page = info.nPage;
    const long long span = page > 0 ? range - page : range - 1;
    const long long room = (parts.trackEnd - parts.trackStart) - (parts.thumbEnd - parts.thumbStart);
    if (span <= 0 || room <= 0)
        return info.nMin;
    // The clamp keeps a drag beyond the track at the first or last position.
    const long long moved = std::clamp<long long>(along - grabOffset - parts.trackStart, 0, room);
    // This reverses the offset in GetParts, rounding to the nearest position. There position 30
    // was drawn 50 pixels into a room of 126; back again, (50 * 75 + 63) / 126 gives 30, where
    // plain division would give 29.
    return int(info.nMin + (moved * span + room / 2) / room);
}

void QoRelDispScrollBar::StartTracking(POINT point)
{
    const Parts parts = GetParts();
    if (!parts.hasThumb)
        return;
    const int along = Along(point);
    if (along < parts.trackStart || along >= parts.trackEnd)
        return;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(&info, SIF_POS);
    SetCapture();
    if (along >= parts.thumbStart && along < parts.thumbEnd)
    {
        track = Track::Thumb;
        // The distance from the thumb's start to the point of the press stays fixed for the whole
        // drag; without it the thumb would jump its start to the cursor at the first move.
        grabOffset = along - parts.thumbStart;
        trackPos = info.nPos;
        SendScroll(SB_THUMBTRACK, trackPos);
    }
    else
    {
        track = along < parts.thumbStart ? Track::PageUp : Track::PageDown;
        SendScroll(track == Track::PageUp ? SB_PAGEUP : SB_PAGEDOWN, 0);
        SetTimer(kPageTimer, kFirstDelay, nullptr);
    }
    Invalidate(FALSE);
}

void QoRelDispScrollBar::EndTracking()
{
    KillTimer(kPageTimer);
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    // The final position is read as the track position: tracking ends after it is sent.
    if (track == Track::Thumb)
        SendScroll(SB_THUMBPOSITION, trackPos);
    track = Track::None;
    // SB_ENDSCROLL closes thumb and page tracking alike, after track is back at None, so a parent
    // that reads the bar now no longer gets trackPos.
    SendScroll(SB_ENDSCROLL, 0);
    Invalidate(FALSE);
}

LRESULT QoRelDispScrollBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        CPaintDC dc(this);
        Draw(&dc);
        return 0;
    }
    case WM_PRINTCLIENT:
        Draw(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A second press during tracking is ignored. The base class does not see the press, so the
        // system bar's own tracking never starts beside this one.
        if (track == Track::None)
            StartTracking(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        if (track == Track::Thumb)
        {
            const int position = ThumbPositionAt(Along(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
            // Mouse moves that stay within one position send nothing, which spares the parent
            // needless scrolling.
            if (position != trackPos)
            {
                trackPos = position;
                SendScroll(SB_THUMBTRACK, trackPos);
                Invalidate(FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (track != Track::None)
            EndTracking();
        return 0;
    case SBM_SETSCROLLINFO:
    {
        const LRESULT result = CScrollBar::DefWindowProc(message, wParam, lParam);
        // The base class stores the values; wParam is the caller's redraw flag, and this class
        // does its own drawing, so it has to invalidate itself.
        if (wParam != 0)
            Invalidate(FALSE);
        return result;
    }
    case SBM_GETSCROLLINFO:
    {
        const LRESULT result = CScrollBar::DefWindowProc(message, wParam, lParam);
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (info != nullptr && (info->fMask & SIF_TRACKPOS) != 0 && track == Track::Thumb)
            info->nTrackPos = trackPos;
        return result;
    }
    default:
        return CScrollBar::DefWindowProc(message, wParam, lParam);
    }
}
