/*
 * Provides a set of Win32 window functions on wxWidgets and GTK, the largest part being mouse
 * tracking. TrackMouseEvent records a window's hover and leave requests in the shared Tracked()
 * map, and QoMouseTrackingEvent has to be fed that window's move, leave and destroy messages to
 * keep them current. A hover timer, or a leave, delivers the message and clears the request;
 * Forget drops the entry once neither request is left. Timers without a window live in a second
 * map under the id that SetTimer returned. KillTimer and Erase put off freeing a timer whose
 * procedure may be running.
 */
#include "platform/mfc/WindowFunctions.h"

#include "platform/mfc/OleDragDrop.h"

#include <chrono>
#include <map>
#include <memory>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/toplevel.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace qo_window_functions_detail
{
// Both requests are one-shot: each is cleared before its message goes out, so the window has to
// ask again. restAt is in screen coordinates.
struct Tracking
{
    bool leave = false;
    bool hover = false;
    UINT hoverTime = QO_DEFAULT_HOVER_TIME;
    POINT restAt{0, 0};
    std::unique_ptr<wxTimer> hoverTimer;
};

std::map<CWnd*, Tracking>& Tracked()
{
    static std::map<CWnd*, Tracking> tracked;
    return tracked;
}

bool PointerInside(CWnd* window, POINT* client)
{
    POINT p{0, 0};
    GetCursorPos(&p);
    CRect area;
    window->GetWindowRect(&area);
    if (client != nullptr)
    {
        *client = p;
        window->ScreenToClient(client);
    }
    return area.PtInRect(p) != FALSE;
}

// The hover timer whose handler runs now, if any.
wxTimer* g_firingHoverTimer = nullptr;

// A hover timer is freed at once, except the one whose handler runs now: that one is freed after
// its handler has returned.
void Erase(std::map<CWnd*, Tracking>::iterator found)
{
    if (wxTimer* timer = found->second.hoverTimer.release())
    {
        timer->Stop();
        if (timer == g_firingHoverTimer && wxTheApp != nullptr)
            wxTheApp->CallAfter([timer] { delete timer; });
        else
            delete timer;
    }
    // This ends the life of the Tracking, so a reference to it must not be used afterwards.
    Tracked().erase(found);
}

void Forget(CWnd* window)
{
    auto found = Tracked().find(window);
    if (found != Tracked().end() && !found->second.leave && !found->second.hover)
        Erase(found);
}

// The hover timer: the pointer rested where it was when the timer was started.
void StartHover(CWnd* window, Tracking& t)
{
    if (!t.hoverTimer)
    {
        t.hoverTimer = std::make_unique<wxTimer>();
        t.hoverTimer->Bind(wxEVT_TIMER,
                           [window](wxTimerEvent& event)
                           {
                               // SendMessage below may run a nested event loop in which another
                               // hover timer fires, so the outer timer is put back when the inner
                               // handler ends.
                               struct Firing
                               {
                                   wxTimer* previous = g_firingHoverTimer;
                                   explicit Firing(wxTimer* timer) { g_firingHoverTimer = timer; }
                                   ~Firing() { g_firingHoverTimer = previous; }
                               } firing(&event.GetTimer());
                               // The entry is looked up afresh, since it may be gone by now;
                               // window is touched only if it is still tracked.
                               auto found = Tracked().find(window);
                               if (found == Tracked().end() || !found->second.hover ||
                                   !IsWindow(window->m_hWnd))
                                   return;
                               POINT client{0, 0};
                               // Outside the window nothing is sent and the request stays set, so
                               // a later move can start the wait again.
                               if (!PointerInside(window, &client))
                                   return;
                               // Cleared before the message is sent: a handler that calls
                               // TrackMouseEvent again sets it anew, and that request must survive
                               // the Forget below. The handler may also erase the entry, so found
                               // is not used after SendMessage.
                               found->second.hover = false;
                               UINT keys = 0;
                               if (GetKeyState(VK_LBUTTON) < 0)
                                   keys |= MK_LBUTTON;
                               if (GetKeyState(VK_SHIFT) < 0)
                                   keys |= MK_SHIFT;
                               if (GetKeyState(VK_CONTROL) < 0)
                                   keys |= MK_CONTROL;
                               window->SendMessage(WM_MOUSEHOVER, keys, MAKELPARAM(client.x, client.y));
                               Forget(window);
                           });
    }
    t.hoverTimer->StartOnce(int(std::max<UINT>(t.hoverTime, 1)));
}

struct ThreadTimer : wxTimer
{
    ThreadTimer(UINT_PTR id, TIMERPROC procedure) : id(id), procedure(procedure) {}
    void Notify() override { procedure(nullptr, WM_TIMER, id, GetTickCount()); }
    UINT_PTR id;
    TIMERPROC procedure;
};

std::map<UINT_PTR, std::unique_ptr<ThreadTimer>>& ThreadTimers()
{
    static std::map<UINT_PTR, std::unique_ptr<ThreadTimer>> timers;
    return timers;
}
} // namespace qo_window_functions_detail

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    using namespace qo_window_functions_detail;
    if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT))
        return FALSE;
    if ((track->dwFlags & TME_QUERY) != 0)
    {
        // The query names no window: the first entry with an open request answers, and with none
        // the flags come back as 0. Both cases return TRUE.
        for (auto& [window, t] : Tracked())
            if (window->m_hWnd != nullptr && (t.leave || t.hover))
            {
                track->hwndTrack = window->m_hWnd;
                track->dwFlags = (t.leave ? TME_LEAVE : 0) | (t.hover ? TME_HOVER : 0);
                track->dwHoverTime = t.hoverTime;
                return TRUE;
            }
        track->dwFlags = 0;
        track->hwndTrack = nullptr;
        return TRUE;
    }
    CWnd* window = CWnd::FromHandle(track->hwndTrack);
    if (window == nullptr || !IsWindow(track->hwndTrack))
        return FALSE;
    if ((track->dwFlags & TME_CANCEL) != 0)
    {
        auto found = Tracked().find(window);
        if (found != Tracked().end())
        {
            if ((track->dwFlags & TME_LEAVE) != 0)
                found->second.leave = false;
            if ((track->dwFlags & TME_HOVER) != 0)
            {
                found->second.hover = false;
                if (found->second.hoverTimer)
                    found->second.hoverTimer->Stop();
            }
            Forget(window);
        }
        return TRUE;
    }
    // The entry is made here if there is none; the Forget at the end removes it again when no
    // request is left, as when only a leave was asked for and the pointer was already outside.
    Tracking& t = Tracked()[window];
    if ((track->dwFlags & TME_HOVER) != 0)
    {
        t.hover = true;
        t.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? QO_DEFAULT_HOVER_TIME : track->dwHoverTime;
        GetCursorPos(&t.restAt);
        StartHover(window, t);
    }
    if ((track->dwFlags & TME_LEAVE) != 0)
    {
        t.leave = true;
        // A pointer already outside leaves at once (posted, as the system does).
        if (!PointerInside(window, nullptr))
        {
            t.leave = false;
            window->PostMessage(WM_MOUSELEAVE, 0, 0);
        }
    }
    Forget(window);
    return TRUE;
}

void QoMouseTrackingEvent(CWnd* window, UINT message, POINT client)
{
    using namespace qo_window_functions_detail;
    auto found = Tracked().find(window);
    if (found == Tracked().end())
        return;
    Tracking& t = found->second;
    if (message == WM_DESTROY)
    {
        // Both requests are dropped at once, because the map is keyed by the CWnd pointer and an
        // entry must not outlive its window.
        Erase(found);
        return;
    }
    if (message == WM_MOUSELEAVE)
    {
        // A pointer that has left can't hover, so the hover request goes too, while WM_MOUSELEAVE
        // is posted only if it was asked for.
        if (t.hoverTimer)
            t.hoverTimer->Stop();
        t.hover = false;
        if (t.leave)
        {
            t.leave = false;
            window->PostMessage(WM_MOUSELEAVE, 0, 0);
        }
        Forget(window);
        return;
    }
    if (message == WM_MOUSEMOVE && t.hover)
    {
        // restAt changes only when the wait restarts, so a slow drift adds up until it leaves the
        // rectangle. The comparison is in screen coordinates, as restAt is.
        POINT screen = client;
        window->ClientToScreen(&screen);
        // Moving beyond the hover rectangle starts the rest again.
        if (std::abs(screen.x - t.restAt.x) > SM_CXMOUSEHOVER / 2 ||
            std::abs(screen.y - t.restAt.y) > SM_CXMOUSEHOVER / 2)
        {
            t.restAt = screen;
            StartHover(window, t);
        }
    }
}

BOOL SetCursorPos(int x, int y)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr)
        return FALSE;
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), x, y);
    gdk_display_flush(display);
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    // A null handle stands for the screen, whose origin is 0, 0. With the source at 100, 50 and
    // the target at 30, 20 the offset is 70, 30, and the point 5, 5 becomes 75, 35.
    POINT origin{0, 0};
    if (CWnd* source = CWnd::FromHandle(from))
        source->ClientToScreen(&origin);
    POINT target{0, 0};
    if (CWnd* destination = CWnd::FromHandle(to))
        destination->ClientToScreen(&target);
    int dx = origin.x - target.x;
    int dy = origin.y - target.y;
    for (UINT i = 0; points != nullptr && i < count; ++i)
    {
        points[i].x += dx;
        points[i].y += dy;
    }
    return int(MAKELPARAM(dx, dy));
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase)
{
    CWnd* w = CWnd::FromHandle(window);
    if (w == nullptr)
        return FALSE;
    RECT ignored;
    return w->GetUpdateRect(rect != nullptr ? rect : &ignored, erase);
}

namespace
{
// Opacity belongs to a top-level window, so a layered child stands for the frame around it. A
// window without WS_EX_LAYERED gives null, which makes both functions below return FALSE.
wxTopLevelWindow* LayeredFrame(HWND window)
{
    CWnd* w = CWnd::FromHandle(window);
    if (w == nullptr || (w->GetExStyle() & WS_EX_LAYERED) == 0 || w->QoGetWxWindow() == nullptr)
        return nullptr;
    return dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(w->QoGetWxWindow()));
}
} // namespace

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags)
{
    (void)key;
    wxTopLevelWindow* frame = LayeredFrame(window);
    if (frame == nullptr || (flags & LWA_ALPHA) == 0)
        return FALSE;
    return frame->SetTransparent(alpha) ? TRUE : FALSE;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    wxTopLevelWindow* frame = LayeredFrame(window);
    if (frame == nullptr || frame->GetHandle() == nullptr)
        return FALSE;
    // The toolkit keeps the opacity in 1/255 steps, as the alpha was given.
    const double opacity = gtk_widget_get_opacity(frame->GetHandle());
    if (key != nullptr)
        *key = 0;
    // Adding 0.5 rounds to the nearest step, so 128, kept as about 0.502, comes back as 128 even
    // if the product falls just short.
    if (alpha != nullptr)
        *alpha = BYTE(opacity * 255.0 + 0.5);
    if (flags != nullptr)
        *flags = LWA_ALPHA;
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    // Ids from 0xC000 up are those of registered formats; of the standard formats only text is
    // answered for here.
    if (format >= 0xC000)
        return QoIsRegisteredFormatOnClipboard(format) ? TRUE : FALSE;
    if ((format != CF_TEXT && format != CF_UNICODETEXT) || wxTheClipboard == nullptr)
        return FALSE;
    wxClipboardLocker lock(wxTheClipboard);
    if (!lock)
        return FALSE;
    return wxTheClipboard->IsSupported(wxDataFormat(wxDF_UNICODETEXT)) ||
                   wxTheClipboard->IsSupported(wxDF_TEXT)
               ? TRUE
               : FALSE;
}

DWORD GetTickCount()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The count wraps at 32 bits, after about 49.7 days. Unsigned subtraction still gives the
    // elapsed time: from 4294967291 to 5 is 10.
    return DWORD(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()));
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    using namespace qo_window_functions_detail;
    if (window != nullptr)
    {
        CWnd* w = CWnd::FromHandle(window);
        return w != nullptr ? w->SetTimer(id, elapse, nullptr) : 0;
    }
    if (procedure == nullptr)
        return 0;
    auto& timers = ThreadTimers();
    auto running = timers.find(id);
    // A given id is honoured only if it names an existing thread timer, which is then replaced.
    // Otherwise a new one is chosen, the first being 0x7F01, so the caller has to keep the
    // returned id for KillTimer.
    if (id == 0 || running == timers.end())
    {
        static UINT_PTR next = 0x7F00;
        do
            ++next;
        while (next == 0 || timers.count(next) != 0);
        id = next;
    }
    else
        running->second->Stop();
    auto& slot = timers[id];
    slot = std::make_unique<ThreadTimer>(id, procedure);
    slot->Start(int(std::max<UINT>(elapse, 1)));
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    using namespace qo_window_functions_detail;
    if (window != nullptr)
    {
        CWnd* w = CWnd::FromHandle(window);
        return w != nullptr && w->KillTimer(id);
    }
    auto found = ThreadTimers().find(id);
    if (found == ThreadTimers().end())
        return FALSE;
    found->second->Stop();
    // A timer killed from its own procedure is still running: it is freed once that returns.
    wxTimer* stopped = found->second.release();
    // The pointer was released first, so erasing frees just the slot and the id can be used again
    // at once.
    ThreadTimers().erase(found);
    if (wxTheApp != nullptr)
        wxTheApp->CallAfter([stopped] { delete stopped; });
    else
        delete stopped;
    return TRUE;
}

bool QoSetInputTransparent(CWnd* window)
{
    wxWindow* own = window != nullptr && window->GetSafeHwnd() != nullptr ? window->QoGetWxWindow() : nullptr;
    wxWindow* top = own != nullptr ? wxGetTopLevelParent(own) : nullptr;
    GtkWidget* widget = top != nullptr ? top->GetHandle() : nullptr;
    if (widget == nullptr)
        return false;
    gtk_widget_realize(widget);
    // An empty region leaves no spot that takes the mouse, so clicks pass to what lies beneath; a
    // null region would remove the shape instead. GTK keeps its own copy, so this one is freed.
    cairo_region_t* none = cairo_region_create();
    gtk_widget_input_shape_combine_region(widget, none);
    cairo_region_destroy(none);
    return true;
}
