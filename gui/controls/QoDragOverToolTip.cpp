/*
 * Shows a text tip at the mouse pointer, after a delay or at once, and takes it down when the text
 * or the pointer changes. ShowDelayed and ShowNow meet in Request, which keeps the target, the
 * text and the pointer's position and then arms the show timer or calls Show directly. Show makes
 * a new tooltip window each time and sends it the stored options, so these must be set before the
 * showing; Hide destroys the window and clears them. Hiding caused by the tip's own mouse messages
 * goes through Later, so that the window outlives the message being handled.
 */
#include "gui/controls/QoDragOverToolTip.h"

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "platform/mfc/ToolTip.h"
#include "platform/mfc/WindowFunctions.h"
#include "settings/QoEnvironment.h"

IMPLEMENT_DYNAMIC(QoDragOverToolTip, CWnd)

BEGIN_MESSAGE_MAP(QoDragOverToolTip, CWnd)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

namespace
{
bool TipSamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}
} // namespace

QoDragOverToolTip::QoDragOverToolTip()
    : m_showTimer(std::make_unique<wxTimer>()), m_hideTimer(std::make_unique<wxTimer>())
{
    // The timers belong to this object, not to the tip's window, which a showing replaces.
    m_showTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(kShowTimer); });
    m_hideTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(kHideTimer); });
}

QoDragOverToolTip::~QoDragOverToolTip()
{
    // Both timers call into this object, so they stop before the window goes. Calls still queued
    // by Later are dropped, because m_alive ends with the other members.
    m_showTimer->Stop();
    m_hideTimer->Stop();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// An elapse of 0 or less becomes 1 millisecond, so an autoHide of 0 hides the tip almost at once
// instead of handing the timer a zero. Starting a timer that is already running begins its wait
// anew.
void QoDragOverToolTip::StartTimer(UINT_PTR id, int elapse)
{
    (id == kShowTimer ? m_showTimer : m_hideTimer)->StartOnce(std::max(1, elapse));
}

void QoDragOverToolTip::StopTimer(UINT_PTR id)
{
    (id == kShowTimer ? m_showTimer : m_hideTimer)->Stop();
}

// Puts the call on the application's event queue, or drops it when there is no application object.
// The weak pointer expires together with this object, so a call that comes too late does nothing.
void QoDragOverToolTip::Later(void (QoDragOverToolTip::*call)())
{
    if (wxTheApp != nullptr)
        wxTheApp->CallAfter(
            [this, call, alive = std::weak_ptr<bool>(m_alive)]
            {
                if (!alive.expired())
                    (this->*call)();
            });
}

void QoDragOverToolTip::SetTitle(int titleIcon, const QoString& title)
{
    m_setTitle = true;
    m_titleIcon = titleIcon;
    m_title = title;
}

void QoDragOverToolTip::SetBackgroundColour(COLORREF colour)
{
    // The flag, not the value, tells Show to send the colour, since black or white is as valid a
    // choice as any other.
    m_setBackground = true;
    m_background = colour;
}

void QoDragOverToolTip::SetTextColour(COLORREF colour)
{
    m_setTextColour = true;
    m_textColour = colour;
}

void QoDragOverToolTip::ShowDelayed(CWnd* target, const QoString& text)
{
    Request(target, text, false);
}

void QoDragOverToolTip::ShowNow(CWnd* target, const QoString& text)
{
    Request(target, text, true);
}

void QoDragOverToolTip::Request(CWnd* target, const QoString& text, bool now)
{
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    m_target = target;
    // Repeated calls with the same text and an unmoved pointer end here, so calling on every mouse
    // event does not restart the delay. Hide empties m_text, which makes the same text count as
    // new afterwards.
    if (text == m_text && TipSamePoint(cursor, m_lastCursor))
        return;
    m_text = text;
    m_lastCursor = cursor;
    if (visible)
    {
        // A change while shown only hides the tip; the next call arms it again.
        Hide(true);
        return;
    }
    if (text.IsEmpty())
        return;
    if (GetSafeHwnd() == nullptr &&
        !CreateEx(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX | (balloon ? TTS_BALLOON : 0),
                  CRect(0, 0, 0, 0), nullptr, 0))
        return;
    if (now)
        Show();
    else
        StartTimer(kShowTimer, initialDelay);
}

void QoDragOverToolTip::OnTimer(UINT_PTR id)
{
    if (id == kShowTimer)
    {
        StopTimer(kShowTimer);
        RECT rect{0, 0, 0, 0};
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        // The pointer may have left the target during the delay, and then nothing is shown. A null
        // target passes this test, but Show turns it away.
        if (m_target == nullptr ||
            (m_target->GetSafeHwnd() != nullptr && (m_target->GetWindowRect(&rect), PtInRect(&rect, cursor))))
            Show();
    }
    else if (id == kHideTimer)
    {
        StopTimer(kHideTimer);
        Hide(true);
    }
}

void QoDragOverToolTip::Show()
{
    if (visible)
    {
        Hide(true);
        return;
    }
    if (m_target == nullptr || m_target->GetSafeHwnd() == nullptr)
        return;
    // Request may already have made a window; it gives way to one owned by the target.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    const DWORD style = WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | (balloon ? TTS_BALLOON : 0);
    if (!CreateEx(0, TOOLTIPS_CLASSW, nullptr, style, CRect(0, 0, 0, 0), m_target, 0))
        return;

    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    m_target->ScreenToClient(&cursor);
    // The tool structure takes a writable pointer, so the text is copied into a member, which also
    // keeps the buffer in place after this method returns.
    m_toolText = std::u16string(m_text.c_str());
    TOOLINFOW tool{sizeof(TOOLINFOW),
                   TTF_ABSOLUTE | TTF_TRANSPARENT | (linksEnabled ? TTF_PARSELINKS : 0u),
                   m_target->GetSafeHwnd(),
                   0,
                   RECT{cursor.x, cursor.y, cursor.x, cursor.y},
                   nullptr,
                   m_toolText.data(),
                   0,
                   nullptr};
    SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Lines break only where the text breaks them.
    SendMessage(TTM_SETMAXTIPWIDTH, 0, 0x7FFF);
    // A new window starts with the default look, so each option that was set has to be sent again
    // for every showing.
    if (m_font != nullptr)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font->GetSafeHandle()), 0);
    if (m_setBackground)
        SendMessage(TTM_SETTIPBKCOLOR, m_background, 0);
    if (m_setTextColour)
        SendMessage(TTM_SETTIPTEXTCOLOR, m_textColour, 0);
    if (m_setTitle)
        SendMessage(TTM_SETTITLEW, WPARAM(m_titleIcon), reinterpret_cast<LPARAM>(m_title.c_str()));
    SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    if (autoHide != -1)
        StartTimer(kHideTimer, autoHide);
    visible = true;
}

void QoDragOverToolTip::Hide(bool forced)
{
    if (!forced)
    {
        // The pointer's place asks the display server: only a hide that may stay asks for it.
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        if (TipSamePoint(cursor, m_lastCursor))
            return;
    }
    // From here on the text is gone, so a caller that still needs it, as OnLinkClick does, must
    // read it before hiding.
    m_text.Clear();
    StopTimer(kShowTimer);
    if (visible)
    {
        StopTimer(kHideTimer);
        if (GetSafeHwnd() != nullptr)
            DestroyWindow();
        visible = false;
        // The target paints again where the tip was.
        if (m_target != nullptr && m_target->GetSafeHwnd() != nullptr)
            m_target->Invalidate(TRUE);
    }
    m_font = nullptr;
    m_setBackground = false;
    m_setTextColour = false;
    m_setTitle = false;
    m_title.Clear();
    m_titleIcon = 0;
    // Cleared last, because the repaint above still needs the target.
    m_target = nullptr;
}

void QoDragOverToolTip::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    if (!linksEnabled)
        return;
    // Leave tracking ends after one WM_MOUSELEAVE, so each move asks for it again. A tip without
    // links asks for none and so does not hide when the pointer leaves it.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 500};
    TrackMouseEvent(&track);
}

LRESULT QoDragOverToolTip::OnMouseLeave(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_LEAVE, GetSafeHwnd(), 0};
    TrackMouseEvent(&track);
    // The tip's window goes with the hiding: not while its own message is handled.
    Later(&QoDragOverToolTip::HideForced);
    return 0;
}

void QoDragOverToolTip::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    // The toolkit's tip shows its links as plain text: a click on a tip with links follows the link.
    if (linksEnabled && visible)
        Later(&QoDragOverToolTip::OnLinkClick);
}

BOOL QoDragOverToolTip::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Link clicks are taken before the message map is searched; every other message goes on to the
    // base class.
    if (message == WM_NOTIFY)
        if (const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            header != nullptr && header->code == TTN_LINKCLICK)
        {
            Later(&QoDragOverToolTip::OnLinkClick);
            *result = 0;
            return TRUE;
        }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

QoString QoDragOverToolTip::LinkTarget(const QoString& text)
{
    const std::u16string all(text.c_str());
    const size_t start = all.find(u"href=\"");
    if (start == std::u16string::npos)
        return QoString();
    // Skips the six characters of href=" to reach the target. In <a href="help/x.html"> the match
    // is at 3, the target starts at 9 and the closing quote is at 20, which gives the 11
    // characters help/x.html.
    const size_t from = start + 6;
    const size_t end = all.find(u'"', from);
    if (end == std::u16string::npos)
        return QoString();
    return QoString(all.substr(from, end - from).c_str());
}

void QoDragOverToolTip::OnLinkClick()
{
    const QoString target = LinkTarget(m_text);
    if (!target.IsEmpty())
    {
        if (std::u16string(target.c_str()).find(u"http://") != std::u16string::npos)
            OpenURL(target);
        else
            OpenWebPage(target);
    }
    Hide(true);
}

bool QoDragOverToolTip::ContainsScreenPoint(POINT screen) const
{
    if (!visible || GetSafeHwnd() == nullptr)
        return false;
    RECT rect;
    GetWindowRect(&rect);
    // PtInRect leaves out the right and bottom edges: a tip from x 100 to 200 contains 199 but not
    // 200.
    return PtInRect(&rect, screen) != FALSE;
}

wxWindow* QoDragOverToolTip::QoGetTipWindow() const
{
    wxWindow* window = GetSafeHwnd() != nullptr ? QoGetWxWindow() : nullptr;
    // The tip's pop-up holds the window.
    return window != nullptr && window->GetParent() != nullptr ? window->GetParent() : window;
}
