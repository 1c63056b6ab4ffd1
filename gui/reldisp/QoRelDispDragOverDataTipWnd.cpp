/*
 * Shows a tip near the pointer, either as a tooltip control with text or as a bare pop-up that
 * paints a stored picture. A request records text, owner and pointer position, then shows at once
 * or starts the show timer, whose event leads to the same showing step. Each showing creates a new
 * window; hiding destroys it and puts colours, font, title, picture and tracking position back to
 * their defaults. Those settings therefore have to be made while no tip is up, before the request
 * that is to use them.
 */
#include "gui/reldisp/QoRelDispDragOverDataTipWnd.h"

#include "gui/controls/QoMemDC.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/WindowFunctions.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(QoRelDispDragOverDataTipWnd, CWnd)

namespace
{
bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}
} // namespace

// The handlers capture this; the timers are members, so they go when the object goes.
QoRelDispDragOverDataTipWnd::QoRelDispDragOverDataTipWnd()
    : showTimer(std::make_unique<wxTimer>()), hideTimer(std::make_unique<wxTimer>())
{
    // The timers belong to this object: the tip's window is made anew for every showing.
    showTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(kShowTimer); });
    hideTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(kHideTimer); });
}

QoRelDispDragOverDataTipWnd::~QoRelDispDragOverDataTipWnd()
{
    HideTip(true);
    // HideTip stops the hide timer only when a tip was up, so both timers are stopped here
    // regardless.
    showTimer->Stop();
    hideTimer->Stop();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

bool QoRelDispDragOverDataTipWnd::IsShowPending() const
{
    return showTimer->IsRunning();
}

void QoRelDispDragOverDataTipWnd::StopTimer(UINT_PTR id)
{
    (id == kShowTimer ? showTimer : hideTimer)->Stop();
}

void QoRelDispDragOverDataTipWnd::SetTitle(int icon, const QoString* newTitle)
{
    title = true;
    titleIcon = icon;
    titleText = newTitle != nullptr ? *newTitle : QoString();
}

void QoRelDispDragOverDataTipWnd::SetImage(QoMemDC* source, int width, int height)
{
    image.reset();
    if (source == nullptr || width <= 0 || height <= 0)
        return;
    image = std::make_unique<QoMemDC>(source, width, height);
    image->BitBlt(0, 0, width, height, source, 0, 0, SRCCOPY);
    // Picture mode lasts until the next HideTip, which drops the copy and returns to text.
    imageMode = true;
    imageSize = SIZE{width, height};
}

void QoRelDispDragOverDataTipWnd::ShowTip(CWnd* newOwner, const QoString& newText)
{
    Request(newOwner, newText, false);
}

void QoRelDispDragOverDataTipWnd::ShowTipNow(CWnd* newOwner, const QoString& newText)
{
    Request(newOwner, newText, true);
}

void QoRelDispDragOverDataTipWnd::Request(CWnd* newOwner, const QoString& newText, bool now)
{
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    // The same text at a tracked position only moves the window, which spares destroying and
    // creating it on every pointer move.
    if (now && shown && newText == text && trackPosition.x != -1 && owner != nullptr &&
        owner->GetSafeHwnd() != nullptr)
    {
        POINT at = trackPosition;
        owner->ClientToScreen(&at);
        MoveTip(at);
        return;
    }
    // Same text, same pointer place: a pending or visible tip is left alone, so repeated calls do
    // not restart the delay.
    if (newText == text && SamePoint(cursor, cursorPosition))
        return;
    // Hiding comes before the fields are stored, because HideTip clears text and owner.
    if (shown)
        HideTip(true);
    text = newText;
    cursorPosition = cursor;
    // Only the pointer is kept, and Show and HideTip call through it before testing its handle, so
    // the owner object must outlive a pending or visible tip.
    owner = newOwner;
    if (text.IsEmpty() && (now || !imageMode))
        return;
    // An empty text brings up nothing, even with a picture set.
    if (text.IsEmpty())
        return;
    // Starting a running timer begins its delay anew. The lower bound of 1 matters because wxTimer
    // takes -1 as "use the previous interval".
    if (now)
        Show();
    else
        showTimer->StartOnce(std::max(1, showDelay));
}

void QoRelDispDragOverDataTipWnd::OnTimer(UINT_PTR id)
{
    StopTimer(id);
    if (id == kShowTimer)
        Show();
    else if (id == kHideTimer)
        HideTip(true);
}

// Called while a tip is up, this hides it and shows nothing new. A failed window creation leaves
// shown false and starts no hide timer.
void QoRelDispDragOverDataTipWnd::Show()
{
    if (shown)
    {
        HideTip(true);
        return;
    }
    if (owner == nullptr || !IsWindow(owner->GetSafeHwnd()))
        return;
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    if (imageMode)
    {
        // A pop-up of the desktop: above everything, never activated.
        if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, u"ImageTip", WS_POPUP, CRect(0, 0, 10, 10),
                      nullptr, 0))
            return;
        // The tracking position is in the owner's client coordinates, and a pair of -1 means none,
        // so the pointer's place is used. With the client area at screen (100, 200), a position of
        // (5, 20) becomes (105, 220).
        POINT at = cursor;
        if (trackPosition.x != -1 || trackPosition.y != -1)
        {
            at = trackPosition;
            owner->ClientToScreen(&at);
        }
        MoveTip(at);
        ShowWindow(SW_SHOW);
    }
    else
    {
        const DWORD style = TTS_ALWAYSTIP | TTS_NOPREFIX | (balloon ? TTS_BALLOON : 0) |
                            (noAnimation ? TTS_NOANIMATE | TTS_NOFADE : 0) | WS_POPUP;
        if (!CreateEx(WS_EX_TRANSPARENT, TOOLTIPS_CLASSW, nullptr, style, CRect(0, 0, 0, 0), owner, 0))
            return;
        POINT client = cursor;
        owner->ScreenToClient(&client);
        const bool tracked = forceTracking || trackPosition.x != -1 || trackPosition.y != -1;
        // The tool structure wants a pointer to writable text, so the text is copied into a member
        // buffer first.
        toolText = std::u16string(text.c_str());
        TOOLINFOW tool{72,
                       TTF_ABSOLUTE | TTF_TRANSPARENT | (tracked ? TTF_TRACK : 0u),
                       GetSafeHwnd(),
                       0,
                       RECT{client.x, client.y, client.x, client.y},
                       nullptr,
                       toolText.data(),
                       0,
                       nullptr};
        SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // Setting a maximum width also lets the control break the text into several lines.
        SendMessage(TTM_SETMAXTIPWIDTH, 0, LPARAM(maxTipWidth));
        if (font != nullptr)
            SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), 0);
        if (customBackground)
            SendMessage(TTM_SETTIPBKCOLOR, backgroundColor, 0);
        if (customTextColor)
            SendMessage(TTM_SETTIPTEXTCOLOR, textColor, 0);
        if (title)
            SendMessage(TTM_SETTITLEW, WPARAM(titleIcon), reinterpret_cast<LPARAM>(titleText.c_str()));
        // The position is sent before the tip is activated, so that it does not appear elsewhere
        // first.
        if (trackPosition.x != -1 || trackPosition.y != -1)
        {
            POINT at = trackPosition;
            owner->ClientToScreen(&at);
            MoveTip(at);
        }
        SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    }
    // An autoHideDelay of -1 keeps the tip up until something else hides it.
    if (autoHideDelay != -1)
        hideTimer->StartOnce(std::max(1, autoHideDelay));
    shown = true;
}

void QoRelDispDragOverDataTipWnd::HideTip(bool always)
{
    // The pointer's place is a question to the display server: only a conditional hide needs it.
    if (!always)
    {
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        if (SamePoint(cursor, cursorPosition))
            return;
    }
    text.Clear();
    StopTimer(kShowTimer);
    if (shown)
    {
        StopTimer(kHideTimer);
        if (GetSafeHwnd() != nullptr)
        {
            if (!imageMode)
            {
                // The control finds the tool by window and id, so both must match what Show
                // registered: the tip's own window and 0.
                TOOLINFOW tool{72, 0, GetSafeHwnd(), 0, RECT{}, nullptr, nullptr, 0, nullptr};
                SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            }
            DestroyWindow();
        }
        shown = false;
        // The whole owner is redrawn, including what the tip covered. This needs owner, which is
        // cleared only at the end.
        if (owner != nullptr && IsWindow(owner->GetSafeHwnd()))
            owner->Invalidate(TRUE);
    }
    // These settings hold for one tip only. Delays, balloon style, maximum width, forceTracking
    // and adjustPosition are not reset and carry over to the next.
    trackPosition = POINT{-1, -1};
    font = nullptr;
    customBackground = customTextColor = false;
    backgroundColor = 0xFFFFFF;
    textColor = 0;
    title = false;
    titleIcon = 0;
    titleText.Clear();
    imageMode = false;
    image.reset();
    imageSize = SIZE{0, 0};
    owner = nullptr;
}

void QoRelDispDragOverDataTipWnd::MoveTip(POINT screen)
{
    if (GetSafeHwnd() == nullptr)
        return;
    if (imageMode)
    {
        MoveWindow(screen.x, screen.y, imageSize.cx, imageSize.cy, TRUE);
        return;
    }
    if (adjustPosition)
    {
        // The control enlarges a text rectangle to the window around it, so left and top turn
        // negative. If they come back as -3, a target of (100, 50) moves to (97, 47) and the text,
        // not the border, stands at the requested point.
        RECT r{0, 0, 20, 20};
        SendMessage(TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        screen.x += r.left;
        screen.y += r.top;
    }
    // x goes into the low 16 bits and y into the high ones. The cast to WORD keeps a negative x,
    // as on a monitor left of the main one, from overwriting y: -5 becomes 0xFFFB.
    SendMessage(TTM_TRACKPOSITION, 0, LPARAM(uint32_t(WORD(screen.x)) | (uint32_t(WORD(screen.y)) << 16)));
}

void QoRelDispDragOverDataTipWnd::Paint()
{
    // The paint DC is made even when there is no picture, since it validates the window; without
    // it WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (imageMode && image != nullptr)
        image->BlitTo(&dc, 0, 0, SRCCOPY);
}

void QoRelDispDragOverDataTipWnd::OnMouseMoveOverTip(POINT client)
{
    if (owner == nullptr || !IsWindow(owner->GetSafeHwnd()) || !shown)
        return;
    POINT at = client;
    ClientToScreen(&at);
    owner->ScreenToClient(&at);
    RECT area;
    owner->GetClientRect(&area);
    if (!PtInRect(&area, at) && wxTheApp != nullptr)
    {
        // The tip's window goes with the hiding: not while its own message is handled.
        auto alive = std::weak_ptr<int>(aliveToken);
        // The token expires with this object, so a call still queued after its destruction does
        // nothing.
        wxTheApp->CallAfter(
            [this, alive]
            {
                if (!alive.expired())
                    HideTip(true);
            });
    }
}

BOOL QoRelDispDragOverDataTipWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message)
    {
    case WM_PAINT:
        // Only the picture is painted here; in text mode the message goes on to the tooltip
        // control, which paints itself.
        if (imageMode)
        {
            Paint();
            *result = 0;
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        OnMouseMoveOverTip(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
