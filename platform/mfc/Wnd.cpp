#include "platform/mfc/Wnd.h"
#include "platform/mfc/PopupFrames.h"

#include "platform/mfc/WndMessages.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/Icons.h"
#include "platform/mfc/RasterOverlay.h"
#include "platform/mfc/ToolkitLayout.h"
#include "platform/mfc/WindowFunctions.h"
#include "platform/mfc/WindowInvalidation.h"
#include "platform/mfc/WinApp.h"

#include <wx/toplevel.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_set>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/popupwin.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

namespace qo_wnd_detail
{
// Windows that can still take messages; a message posted to one that is gone is dropped.
std::mutex liveLock;
std::set<const CWnd*>& LiveWindows()
{
    static std::set<const CWnd*> windows;
    return windows;
}

bool IsLive(const CWnd* window)
{
    std::lock_guard<std::mutex> lock(liveLock);
    return LiveWindows().count(window) != 0;
}

// The class styles of the classes AfxRegisterWndClass named, by name.
std::mutex classLock;
std::map<std::u16string, UINT>& ClassStyles()
{
    static std::map<std::u16string, UINT> styles;
    return styles;
}

// The message a button's double click on a window of the class comes as: a window whose class does
// not ask for double clicks (CS_DBLCLKS) takes a second press instead. The default class (no name)
// and the controls' classes ask for them.
UINT DoubleClickMessage(const std::u16string& className, UINT message)
{
    if (message != WM_LBUTTONDBLCLK && message != WM_RBUTTONDBLCLK && message != WM_MBUTTONDBLCLK)
        return message;
    std::lock_guard<std::mutex> lock(classLock);
    auto found = ClassStyles().find(className);
    if (found == ClassStyles().end() || (found->second & CS_DBLCLKS) != 0)
        return message;
    return message == WM_LBUTTONDBLCLK   ? WM_LBUTTONDOWN
           : message == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN
                                         : WM_MBUTTONDOWN;
}

std::map<int, int>& KeyOverrides()
{
    static std::map<int, int> overrides;
    return overrides;
}

// Keys held down, from the key events: the toolkit's own repeat flag is not set on this platform.
std::set<UINT>& KeysDown()
{
    static std::set<UINT> keys;
    return keys;
}

// Shift, Ctrl and Alt as they were when the key being handled was pressed: by the time its
// messages run, the keys may be released already.
struct KeyEventModifiers
{
    bool shift, control, alt;
};

const KeyEventModifiers*& CurrentKeyModifiers()
{
    static const KeyEventModifiers* current = nullptr;
    return current;
}

class KeyEventScope
{
public:
    KeyEventScope(const wxKeyEvent& event, UINT key, bool down)
        : m_saved(CurrentKeyModifiers()), m_modifiers{key == VK_SHIFT ? down : event.ShiftDown(),
                                                      key == VK_CONTROL ? down : event.ControlDown(),
                                                      key == VK_MENU ? down : event.AltDown()}
    {
        CurrentKeyModifiers() = &m_modifiers;
    }
    ~KeyEventScope() { CurrentKeyModifiers() = m_saved; }

private:
    const KeyEventModifiers* m_saved;
    KeyEventModifiers m_modifiers;
};

CWnd*& CaptureWindow()
{
    static CWnd* capture = nullptr;
    return capture;
}

UINT VirtualKey(const wxKeyEvent& event)
{
    int code = event.GetKeyCode();
    switch (code)
    {
    case WXK_BACK:
        return VK_BACK;
    case WXK_TAB:
        return VK_TAB;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return VK_RETURN;
    case WXK_ESCAPE:
        return VK_ESCAPE;
    case WXK_SPACE:
        return VK_SPACE;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        return VK_PRIOR;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        return VK_NEXT;
    case WXK_END:
    case WXK_NUMPAD_END:
        return VK_END;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        return VK_HOME;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        return VK_LEFT;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return VK_UP;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        return VK_RIGHT;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return VK_DOWN;
    case WXK_INSERT:
        return VK_INSERT;
    case WXK_DELETE:
        return VK_DELETE;
    case WXK_SHIFT:
        return VK_SHIFT;
    case WXK_CONTROL:
        return VK_CONTROL;
    case WXK_ALT:
        return VK_MENU;
    default:
        break;
    }
    if (code >= WXK_F1 && code <= WXK_F24)
        return VK_F1 + UINT(code - WXK_F1);
    if (code >= 'a' && code <= 'z')
        return UINT(code - 'a' + 'A');
    // Punctuation has key codes of its own: its characters' codes are those of other keys ("'" is
    // the right arrow's, "." Delete's, "&" the up arrow's).
    switch (code)
    {
    case ';':
    case ':':
        return 0xBA;
    case '=':
    case '+':
        return 0xBB;
    case ',':
    case '<':
        return 0xBC;
    case '-':
    case '_':
        return 0xBD;
    case '.':
    case '>':
        return 0xBE;
    case '/':
    case '?':
        return 0xBF;
    case '`':
    case '~':
        return 0xC0;
    case '[':
    case '{':
        return 0xDB;
    case '\\':
    case '|':
        return 0xDC;
    case ']':
    case '}':
        return 0xDD;
    case '\'':
    case '"':
        return 0xDE;
    default:
        break;
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return UINT(code);
    // Other characters of shifted keys.
    if (code > 0x20 && code < 0x80)
        return 0xDF;
    return 0;
}

UINT MouseFlags(const wxMouseState& state)
{
    UINT flags = 0;
    if (state.LeftIsDown())
        flags |= MK_LBUTTON;
    if (state.RightIsDown())
        flags |= MK_RBUTTON;
    if (state.MiddleIsDown())
        flags |= MK_MBUTTON;
    if (state.ShiftDown())
        flags |= MK_SHIFT;
    if (state.ControlDown())
        flags |= MK_CONTROL;
    return flags;
}

// Walks from the message's window up through its parents; TRUE when one of them handled it.
bool PreTranslate(CWnd* window, MSG& msg)
{
    for (CWnd* w = window; w != nullptr; w = w->GetParent())
        if (w->PreTranslateMessage(&msg))
            return true;
    return false;
}

// The windows that asked for their pop-up frame's, or as child windows their own toolkit window's,
// reuse.
std::unordered_set<const CWnd*>& ReusingWindows()
{
    static std::unordered_set<const CWnd*> windows;
    return windows;
}

std::map<std::string, const CRuntimeClass*>& RuntimeClasses()
{
    static std::map<std::string, const CRuntimeClass*> classes;
    return classes;
}

// Numbers the requests to paint again of all windows in turn.
uint64_t& InvalidationCounter()
{
    static uint64_t counter = 0;
    return counter;
}

// What waits to be painted in the toolkit's windows, taken out of them while the toolkit queues a
// paint of whole windows for a change that needs less, and put back afterwards with what is really
// needed. Nothing is dropped when the program itself asked for a paint in between.
class KeptUpdateAreas
{
public:
    explicit KeptUpdateAreas(std::initializer_list<GdkWindow*> windows) : m_stamp(InvalidationCounter())
    {
        for (GdkWindow* window : windows)
            if (window != nullptr && std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
            {
                m_windows.push_back(window);
                m_areas.push_back(gdk_window_get_update_area(window));
            }
    }
    KeptUpdateAreas(const KeptUpdateAreas&) = delete;
    KeptUpdateAreas& operator=(const KeptUpdateAreas&) = delete;
    // Puts back what waited before and, in the first window, the rectangle (none: nothing more);
    // drops what the toolkit queued meanwhile.
    void Restore(const GdkRectangle* also)
    {
        const bool asked = InvalidationCounter() != m_stamp;
        for (size_t i = 0; i < m_windows.size(); ++i)
        {
            if (!asked)
                if (cairo_region_t* queued = gdk_window_get_update_area(m_windows[i]))
                    cairo_region_destroy(queued);
            cairo_region_t* area = m_areas[i] != nullptr ? m_areas[i] : cairo_region_create();
            if (i == 0 && also != nullptr)
                cairo_region_union_rectangle(area, also);
            if (!cairo_region_is_empty(area))
                gdk_window_invalidate_region(m_windows[i], area, FALSE);
            cairo_region_destroy(area);
        }
        m_windows.clear();
        m_areas.clear();
    }
    ~KeptUpdateAreas() { Restore(nullptr); }

private:
    uint64_t m_stamp;
    std::vector<GdkWindow*> m_windows;
    std::vector<cairo_region_t*> m_areas;
};

// The toolkit window a widget's own paints are queued in (its parent's for a widget without one).
GdkWindow* QueuedIn(GtkWidget* widget)
{
    return widget != nullptr && gtk_widget_get_realized(widget) ? gtk_widget_get_window(widget) : nullptr;
}

// Shows or hides a child window as the system does: its parent paints again where the child was or
// now is, not in full as the toolkit has it for any child that comes or goes.
void ShowChildHost(wxWindow* host, bool show)
{
    GtkWidget* widget = host->GetHandle();
    GtkWidget* parent = widget != nullptr ? gtk_widget_get_parent(widget) : nullptr;
    if (parent == nullptr || !gtk_widget_get_has_window(parent) || !gtk_widget_get_mapped(parent) ||
        host->IsShown() == show)
    {
        host->Show(show);
        return;
    }
    const wxRect before = host->GetRect();
    KeptUpdateAreas kept{QueuedIn(parent)};
    host->Show(show);
    const wxRect covered = before.Union(host->GetRect());
    const GdkRectangle rect{covered.x, covered.y, covered.width, covered.height};
    kept.Restore(&rect);
}

// Windows whose redrawing is off (their toolkit widgets held), each with whether the toolkit asked
// it, or a window inside it, to draw meanwhile: such a draw is swallowed, and only a paint in full
// puts its pixels back.
struct FrozenWidget
{
    const CWnd* window;
    GtkWidget* widget;
    bool swallowed;
};

std::vector<FrozenWidget>& FrozenWidgets()
{
    static std::vector<FrozenWidget> frozen;
    return frozen;
}

// Ends the watch over the window's draws; whether one was swallowed (true when none was watched).
bool EndFrozenWatch(const CWnd* window)
{
    auto& frozen = FrozenWidgets();
    bool swallowed = true;
    for (auto at = frozen.begin(); at != frozen.end();)
        if (at->window == window)
        {
            swallowed = at->swallowed;
            g_object_unref(at->widget);
            at = frozen.erase(at);
        }
        else
            ++at;
    return swallowed;
}

gboolean NoteFrozenDraw(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    auto& frozen = FrozenWidgets();
    if (frozen.empty() || count == 0)
        return TRUE;
    auto* drawn = GTK_WIDGET(g_value_get_object(&values[0]));
    for (FrozenWidget& entry : frozen)
        if (drawn == entry.widget || gtk_widget_is_ancestor(drawn, entry.widget))
            entry.swallowed = true;
    return TRUE;
}

void WatchFrozenDraws()
{
    static const bool watching = []
    {
        g_signal_add_emission_hook(g_signal_lookup("draw", GTK_TYPE_WIDGET), 0, NoteFrozenDraw, nullptr,
                                   nullptr);
        return true;
    }();
    (void)watching;
}
} // namespace qo_wnd_detail

namespace
{
// The client area of a child in the ancestor from the places the toolkit keeps; false where it keeps
// none that can be trusted (see QoChildClientRectInAncestor).
bool ToolkitClientRectInAncestor(const wxWindow* ancestor, const wxWindow* child, wxRect& rect)
{
    // A window's client area is its drawing window, and the toolkit keeps each window's place in
    // its parent: their sum up to the ancestor's drawing window is the client area's place in it.
    // The screen places ask the display server, a round trip each that waits for everything sent
    // before it (the picture just drawn).
    // A window not yet laid out by the toolkit and those in it take the screen's places instead.
    GdkWindow* target = ancestor->GTKGetDrawingWindow();
    GdkWindow* window = child->GTKGetDrawingWindow();
    if (target != nullptr && window != nullptr && QoToolkitLaidOut(child, ancestor))
    {
        int x = 0;
        int y = 0;
        while (window != nullptr && window != target &&
               gdk_window_get_window_type(window) == GDK_WINDOW_CHILD)
        {
            int dx = 0;
            int dy = 0;
            gdk_window_get_position(window, &dx, &dy);
            x += dx;
            y += dy;
            window = gdk_window_get_parent(window);
        }
        if (window == target)
        {
            rect = wxRect(wxPoint(x, y), child->GetClientSize());
            return true;
        }
    }
    return false;
}
} // namespace

bool QoToolkitLaidOut(const wxWindow* window, const wxWindow* ancestor)
{
    for (const wxWindow* w = window; w != ancestor; w = w->GetParent())
    {
        if (w == nullptr || w->IsTopLevel() || w->GetLayoutDirection() == wxLayout_RightToLeft)
            return false;
        GtkAllocation at;
        gtk_widget_get_allocation(w->GetHandle(), &at);
        if (wxRect(at.x, at.y, at.width, at.height) != w->GetRect())
            return false;
    }
    return ancestor == nullptr || ancestor->GetLayoutDirection() != wxLayout_RightToLeft;
}

wxRect QoChildClientRectInAncestor(const wxWindow* ancestor, const wxWindow* child)
{
    wxRect rect;
    if (ToolkitClientRectInAncestor(ancestor, child, rect))
        return rect;
    return wxRect(ancestor->ScreenToClient(child->ClientToScreen(wxPoint(0, 0))), child->GetClientSize());
}

// A child hides its parent only where its own window is: the toolkit's windows paint their client
// area, while their borders and scroll bars are drawn in the parent's window, and a native control
// (a button, a label) draws over what its parent painted there.
bool QoUpdateCoveredByChildren(const wxWindow* window, const wxRegion& update, bool askScreen)
{
    if (window == nullptr || update.IsEmpty())
        return false;
    // Children smaller all together than the update cannot cover it; a child's place on the
    // screen asks the display server, a round trip each, and the paint of a window with a bar
    // beside it would ask twice each time.
    long long updateArea = 0;
    for (wxRegionIterator it(update); it; ++it)
        updateArea += (long long)it.GetW() * it.GetH();
    long long childArea = 0;
    for (const wxWindow* child : window->GetChildren())
        if (child != nullptr && !child->IsTopLevel() && child->IsShown() &&
            child->GTKGetDrawingWindow() != nullptr)
        {
            const wxSize size = child->GetClientSize();
            childArea += (long long)std::max(size.x, 0) * std::max(size.y, 0);
        }
    if (childArea < updateArea)
        return false;
    wxRegion rest = update;
    for (const wxWindow* child : window->GetChildren())
        if (child != nullptr && !child->IsTopLevel() && child->IsShown() &&
            child->GTKGetDrawingWindow() != nullptr)
        {
            wxRect place;
            if (ToolkitClientRectInAncestor(window, child, place))
                rest.Subtract(place);
            else if (askScreen)
                rest.Subtract(QoChildClientRectInAncestor(window, child));
            else
                return false;
        }
    return rest.IsEmpty();
}

// The wx window behind a CWnd: turns its events into the window's messages.
class QoWxWindowHost : public wxWindow
{
public:
    QoWxWindowHost(CWnd* owner, wxWindow* parent, const wxRect& rect, long style)
        : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), style), m_owner(owner),
          m_madeStyle(style)
    {
        // The window's own scroll bars lie beside its client area, as the system's do, not over its
        // right and bottom edges, where they would take the clicks meant for what is drawn there.
        if ((style & (wxHSCROLL | wxVSCROLL)) != 0 && GTK_IS_SCROLLED_WINDOW(GetHandle()))
        {
            GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(GetHandle());
            gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
            for (GtkWidget* bar :
                 {gtk_scrolled_window_get_hscrollbar(scrolled), gtk_scrolled_window_get_vscrollbar(scrolled)})
                if (bar != nullptr)
                    g_signal_connect(bar, "change-value", G_CALLBACK(&QoWxWindowHost::OnBarStep), this);
            gtk_scrolled_window_get_policy(scrolled, &m_madePolicy[0], &m_madePolicy[1]);
            FitBarsTo(rect.GetWidth(), rect.GetHeight());
        }
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &QoWxWindowHost::OnPaint, this);
        Bind(wxEVT_SIZE, &QoWxWindowHost::OnSize, this);
        Bind(wxEVT_SET_FOCUS, &QoWxWindowHost::OnFocus, this);
        Bind(wxEVT_KILL_FOCUS, &QoWxWindowHost::OnFocus, this);
        Bind(wxEVT_KEY_DOWN, &QoWxWindowHost::OnKey, this);
        Bind(wxEVT_KEY_UP, &QoWxWindowHost::OnKey, this);
        Bind(wxEVT_CHAR, &QoWxWindowHost::OnChar, this);
        for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK,
                                 wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN,
                                 wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK, wxEVT_MOUSEWHEEL})
            Bind(type, &QoWxWindowHost::OnMouse, this);
        Bind(wxEVT_LEAVE_WINDOW,
             [this](wxMouseEvent& event)
             {
                 event.Skip();
                 if (m_owner != nullptr)
                     QoMouseTrackingEvent(m_owner, WM_MOUSELEAVE, POINT{0, 0});
             });
        Bind(wxEVT_MOUSE_CAPTURE_LOST,
             [](wxMouseCaptureLostEvent&) { qo_wnd_detail::CaptureWindow() = nullptr; });
        for (const auto& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                                 wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                                 wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
            Bind(type, &QoWxWindowHost::OnScroll, this);
    }

    // A frozen window paints nothing until its thaw, which paints what waits: an update now would
    // only wait on the display server (the toolkit's update syncs with it first). A layout of the
    // frozen frame updates every pane it moves.
    void Update() override
    {
        if (!IsFrozen())
            wxWindow::Update();
    }

    CWnd* m_owner;
    // The toolkit style the window was made with.
    const long m_madeStyle;
    // The toolkit lays a bar out at no less than its own least length (some 46 pixels with the usual
    // theme, most of it the thumb's) and complains when given less: where the window leaves a bar
    // less room than that, as in a pane pulled small or a window made small and laid out later, the
    // bar goes until the window grows again. Bars of a window with room are as they were. Here the
    // scrolled window's policies as made (horizontal, vertical) and which bar is hidden for want of
    // room.
    GtkPolicyType m_madePolicy[2] = {GTK_POLICY_NEVER, GTK_POLICY_NEVER};
    bool m_barHidden[2] = {false, false};
    // Hidden in its parent, serving no window, for the next child window of its style that asks.
    bool m_kept = false;
    bool m_paintDcMade = false;
    // The number of the last request to paint the window again (0: none since it was made).
    uint64_t m_invalidated = 0;
    static uint64_t InvalidationStamp(const CWnd* window)
    {
        return window != nullptr && window->m_host != nullptr ? window->m_host->m_invalidated : 0;
    }

protected:
    void DoMoveWindow(int x, int y, int width, int height) override
    {
        FitBarsTo(width, height);
        wxWindow::DoMoveWindow(x, y, width, height);
    }

private:
    // The bar's least length and thickness as the toolkit measures it.
    static void MeasureBar(GtkWidget* bar, bool vertical, int& length, int& thickness)
    {
        int natural = 0;
        if (vertical)
        {
            gtk_widget_get_preferred_height(bar, &length, &natural);
            gtk_widget_get_preferred_width(bar, &thickness, &natural);
        }
        else
        {
            gtk_widget_get_preferred_width(bar, &length, &natural);
            gtk_widget_get_preferred_height(bar, &thickness, &natural);
        }
    }

    // Hides each bar that a window of the size leaves too little room and shows again each that has
    // room, before the toolkit lays the window out at that size.
    void FitBarsTo(int width, int height)
    {
        if (!GTK_IS_SCROLLED_WINDOW(GetHandle()))
            return;
        GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(GetHandle());
        GtkWidget* const bars[2] = {gtk_scrolled_window_get_hscrollbar(scrolled),
                                    gtk_scrolled_window_get_vscrollbar(scrolled)};
        auto made = [&](int i) { return bars[i] != nullptr && m_madePolicy[i] != GTK_POLICY_NEVER; };
        if (!made(0) && !made(1))
            return;
        // The frame, where the window has one, takes its room from the bars too.
        int frameWidth = 0;
        int frameHeight = 0;
        if (gtk_scrolled_window_get_shadow_type(scrolled) != GTK_SHADOW_NONE)
        {
            GtkStyleContext* style = gtk_widget_get_style_context(GetHandle());
            GtkBorder border{};
            GtkBorder padding{};
            gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
            gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
            frameWidth = border.left + border.right + padding.left + padding.right;
            frameHeight = border.top + border.bottom + padding.top + padding.bottom;
        }
        int length[2] = {0, 0};
        int thickness[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
            if (made(i))
                MeasureBar(bars[i], i == 1, length[i], thickness[i]);
        bool hidden[2] = {false, false};
        for (int i = 0; i < 2; ++i)
            if (made(i))
            {
                // The room along the bar: the window's, less the frame and the other bar.
                const int room =
                    (i == 0 ? width - frameWidth : height - frameHeight) - (made(1 - i) ? thickness[1 - i] : 0);
                hidden[i] = room < length[i];
            }
        if (hidden[0] == m_barHidden[0] && hidden[1] == m_barHidden[1])
            return;
        // A hidden bar keeps its range, page and position for when it shows again.
        gtk_scrolled_window_set_policy(scrolled, hidden[0] ? GTK_POLICY_EXTERNAL : m_madePolicy[0],
                                       hidden[1] ? GTK_POLICY_EXTERNAL : m_madePolicy[1]);
        m_useCachedClientSize = false;
        m_barHidden[0] = hidden[0];
        m_barHidden[1] = hidden[1];
    }

    void OnPaint(wxPaintEvent&)
    {
        if (m_owner == nullptr)
        {
            wxPaintDC dc(this);
            return;
        }
        // The toolkit draws a parent again wherever one of its children is drawn (a caret blinks, a
        // bar is raised). A window is asked to paint only where it shows itself: a paint of its
        // children alone would otherwise start its own, and a paint that moves or raises a child
        // would start the next one, without end.
        if (CoveredByChildren(GetUpdateRegion()))
        {
            wxPaintDC dc(this);
            return;
        }
        m_paintDcMade = false;
        m_owner->m_updateRegion = PiecesToPaint();
        m_owner->QoDispatch(WM_PAINT, 0, 0);
        if (!m_paintDcMade)
            wxPaintDC dc(this);
        if (m_owner != nullptr)
        {
            QoPaintWindowOverlay(m_owner, this);
            m_owner->m_updateRegion.Clear();
        }
    }

    // The toolkit tells a paint by its box, while its drawing context is clipped to the pieces really
    // waiting: the window's update region is made of those pieces, its box the toolkit's.
    wxRegion PiecesToPaint()
    {
        const wxRegion box = GetUpdateRegion();
        cairo_t* cr = GTKPaintContext();
        cairo_rectangle_list_t* list = cr != nullptr ? cairo_copy_clip_rectangle_list(cr) : nullptr;
        if (list == nullptr)
            return box;
        wxRegion pieces;
        bool whole = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles > 0;
        for (int i = 0; whole && i < list->num_rectangles; ++i)
        {
            const cairo_rectangle_t& r = list->rectangles[i];
            const int x = int(r.x);
            const int y = int(r.y);
            const int width = int(r.width);
            const int height = int(r.height);
            whole = x == r.x && y == r.y && width == r.width && height == r.height;
            if (whole)
                pieces.Union(x, y, width, height);
        }
        cairo_rectangle_list_destroy(list);
        if (!whole)
            return box;
        pieces.Intersect(box);
        return pieces.IsEmpty() ? box : pieces;
    }

    bool CoveredByChildren(const wxRegion& update) const
    {
        return QoUpdateCoveredByChildren(this, update, true);
    }

    void OnSize(wxSizeEvent& event)
    {
        if (m_owner == nullptr)
        {
            event.Skip();
            return;
        }
        wxSize size = GetClientSize();
        m_owner->QoDispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.x, size.y));
    }

    void OnFocus(wxFocusEvent& event)
    {
        if (m_owner == nullptr)
        {
            event.Skip();
            return;
        }
        // An edit field hears of the focus of the toolkit control inside it, not of its own.
        if (m_owner->IsKindOf(RUNTIME_CLASS(CEdit)))
        {
            event.Skip();
            return;
        }
        auto* other = dynamic_cast<QoWxWindowHost*>(event.GetWindow());
        // A toolkit control inside a window stands for that window.
        if (other == nullptr && event.GetWindow() != nullptr)
            other = dynamic_cast<QoWxWindowHost*>(event.GetWindow()->GetParent());
        // The other window may be one whose object is already gone.
        WPARAM otherHandle = other != nullptr && other->m_owner != nullptr
                                 ? reinterpret_cast<WPARAM>(other->m_owner->m_hWnd)
                                 : 0;
        m_owner->QoDispatch(event.GetEventType() == wxEVT_SET_FOCUS ? WM_SETFOCUS : WM_KILLFOCUS, otherHandle,
                            0);
        event.Skip();
    }

    void OnKey(wxKeyEvent& event)
    {
        if (m_owner == nullptr)
        {
            event.Skip();
            return;
        }
        bool down = event.GetEventType() == wxEVT_KEY_DOWN;
        UINT key = qo_wnd_detail::VirtualKey(event);
        if (key == 0)
        {
            event.Skip();
            return;
        }
        bool alt = event.AltDown();
        bool repeat = down && !qo_wnd_detail::KeysDown().insert(key).second;
        if (!down)
            qo_wnd_detail::KeysDown().erase(key);
        LPARAM flags = 1;
        if (alt)
            flags |= LPARAM(1) << 29;
        if (!down || repeat)
            flags |= LPARAM(1) << 30;
        if (!down)
            flags |= LPARAM(1) << 31;
        UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        qo_wnd_detail::KeyEventScope modifiers(event, key, down);
        MSG msg{m_owner->m_hWnd, message, key, flags, 0, {0, 0}};
        if (qo_wnd_detail::PreTranslate(m_owner, msg))
            return;
        m_owner->QoDispatch(message, key, flags);
        event.Skip();
    }

    void OnChar(wxKeyEvent& event)
    {
        if (m_owner == nullptr)
        {
            event.Skip();
            return;
        }
        wxChar ch = event.GetUnicodeKey();
        if (ch == WXK_NONE || ch > 0xFFFF)
            return;
        bool alt = event.AltDown();
        UINT message = alt ? WM_SYSCHAR : WM_CHAR;
        LPARAM flags = 1 | (alt ? LPARAM(1) << 29 : 0);
        qo_wnd_detail::KeyEventScope modifiers(event, 0, false);
        MSG msg{m_owner->m_hWnd, message, WPARAM(ch), flags, 0, {0, 0}};
        if (qo_wnd_detail::PreTranslate(m_owner, msg))
            return;
        // A combination with Alt or Ctrl that the window has no handler for goes on to the
        // toolkit: the menus' keys and accelerators are the frame's.
        const bool unhandled = m_owner->FindMessageEntry(message, 0, 0) == nullptr;
        CWnd* owner = m_owner;
        owner->QoDispatch(message, WPARAM(ch), flags);
        if (unhandled && (alt || event.ControlDown()))
            event.Skip();
    }

    void OnMouse(wxMouseEvent& event)
    {
        if (m_owner == nullptr)
        {
            event.Skip();
            return;
        }
        wxEventType type = event.GetEventType();
        UINT flags = qo_wnd_detail::MouseFlags(event);
        if (type == wxEVT_MOUSEWHEEL)
        {
            wxPoint screen = ClientToScreen(event.GetPosition());
            int delta = event.GetWheelRotation() * WHEEL_DELTA / std::max(1, event.GetWheelDelta());
            bool horizontal = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL;
            m_owner->QoDispatch(horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                                MAKEWPARAM(flags, unsigned(delta)), MAKELPARAM(screen.x, screen.y));
            return;
        }
        UINT message = WM_MOUSEMOVE;
        if (type == wxEVT_LEFT_DOWN)
            message = WM_LBUTTONDOWN;
        else if (type == wxEVT_LEFT_UP)
            message = WM_LBUTTONUP;
        else if (type == wxEVT_LEFT_DCLICK)
            message = WM_LBUTTONDBLCLK;
        else if (type == wxEVT_RIGHT_DOWN)
            message = WM_RBUTTONDOWN;
        else if (type == wxEVT_RIGHT_UP)
            message = WM_RBUTTONUP;
        else if (type == wxEVT_RIGHT_DCLICK)
            message = WM_RBUTTONDBLCLK;
        else if (type == wxEVT_MIDDLE_DOWN)
            message = WM_MBUTTONDOWN;
        else if (type == wxEVT_MIDDLE_UP)
            message = WM_MBUTTONUP;
        else if (type == wxEVT_MIDDLE_DCLICK)
            message = WM_MBUTTONDBLCLK;
        message = qo_wnd_detail::DoubleClickMessage(m_owner->m_className, message);
        wxPoint p = event.GetPosition();
        if (message == WM_MOUSEMOVE)
            QoMouseTrackingEvent(m_owner, message, POINT{p.x, p.y});
        m_owner->QoDispatch(message, flags, MAKELPARAM(p.x, p.y));
        event.Skip();
    }

    // A press on a bar's trough or arrow, or a key on the bar, asks the window to move a line or a
    // page, as the system's bars ask: the window sets the new position itself. Left to the toolkit,
    // the bar would slide to a new place over several frames, and the window, putting its bar back
    // where it stands after the first of them, would move a row or two.
    static gboolean OnBarStep(GtkRange* range, GtkScrollType scroll, gdouble value, QoWxWindowHost* host)
    {
        UINT code = SB_ENDSCROLL;
        switch (scroll)
        {
        case GTK_SCROLL_STEP_BACKWARD:
        case GTK_SCROLL_STEP_UP:
        case GTK_SCROLL_STEP_LEFT:
            code = SB_LINEUP;
            break;
        case GTK_SCROLL_STEP_FORWARD:
        case GTK_SCROLL_STEP_DOWN:
        case GTK_SCROLL_STEP_RIGHT:
            code = SB_LINEDOWN;
            break;
        case GTK_SCROLL_PAGE_BACKWARD:
        case GTK_SCROLL_PAGE_UP:
        case GTK_SCROLL_PAGE_LEFT:
            code = SB_PAGEUP;
            break;
        case GTK_SCROLL_PAGE_FORWARD:
        case GTK_SCROLL_PAGE_DOWN:
        case GTK_SCROLL_PAGE_RIGHT:
            code = SB_PAGEDOWN;
            break;
        case GTK_SCROLL_START:
            code = SB_TOP;
            break;
        case GTK_SCROLL_END:
            code = SB_BOTTOM;
            break;
        default:
        {
            // A drag of the thumb, the thumb sent to the pointer, the wheel: the bar goes there at
            // once, and the toolkit's scroll events tell the window.
            GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
            const double last =
                gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
            gtk_adjustment_set_value(adjustment,
                                     std::clamp(value, gtk_adjustment_get_lower(adjustment),
                                                std::max(last, gtk_adjustment_get_lower(adjustment))));
            return TRUE;
        }
        }
        CWnd* owner = host->m_owner;
        if (owner == nullptr)
            return FALSE;
        const int bar = gtk_orientable_get_orientation(GTK_ORIENTABLE(range)) == GTK_ORIENTATION_HORIZONTAL
                            ? SB_HORZ
                            : SB_VERT;
        owner->QoDispatch(bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL,
                          MAKEWPARAM(code, unsigned(owner->m_scroll[bar].info.nPos)), 0);
        owner->ApplyScrollBar(bar);
        return TRUE;
    }

    void OnScroll(wxScrollWinEvent& event)
    {
        if (m_owner == nullptr)
        {
            event.Skip();
            return;
        }
        wxEventType type = event.GetEventType();
        int bar = event.GetOrientation() == wxHORIZONTAL ? SB_HORZ : SB_VERT;
        UINT code = SB_ENDSCROLL;
        if (type == wxEVT_SCROLLWIN_TOP)
            code = SB_TOP;
        else if (type == wxEVT_SCROLLWIN_BOTTOM)
            code = SB_BOTTOM;
        else if (type == wxEVT_SCROLLWIN_LINEUP)
            code = SB_LINEUP;
        else if (type == wxEVT_SCROLLWIN_LINEDOWN)
            code = SB_LINEDOWN;
        else if (type == wxEVT_SCROLLWIN_PAGEUP)
            code = SB_PAGEUP;
        else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
            code = SB_PAGEDOWN;
        else if (type == wxEVT_SCROLLWIN_THUMBTRACK)
            code = SB_THUMBTRACK;
        else if (type == wxEVT_SCROLLWIN_THUMBRELEASE)
            code = SB_THUMBPOSITION;
        SCROLLINFO& info = m_owner->m_scroll[bar].info;
        int pos = info.nMin + event.GetPosition();
        // The toolkit reports a release where the window last put its bar; the thumb was let go
        // where the drag left it (every release follows a drag's move).
        if (code == SB_THUMBPOSITION)
            pos = info.nTrackPos;
        else if (code == SB_THUMBTRACK)
            info.nTrackPos = pos;
        UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
        m_owner->QoDispatch(message, MAKEWPARAM(code, unsigned(pos)), 0);
        if (code == SB_THUMBPOSITION)
            m_owner->QoDispatch(message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        // The toolkit moves its bar by itself; the window's own position decides what it shows.
        m_owner->ApplyScrollBar(bar);
    }
};

class QoTimerSet
{
public:
    class Timer : public wxTimer
    {
    public:
        Timer(CWnd* window, UINT_PTR id) : m_window(window), m_id(id) {}
        void Notify() override { m_window->QoDispatch(WM_TIMER, m_id, 0); }

    private:
        CWnd* m_window;
        UINT_PTR m_id;
    };
    std::map<UINT_PTR, std::unique_ptr<Timer>> timers;
    // Timers killed from their own WM_TIMER handler are freed later, not while they run.
    std::vector<std::unique_ptr<Timer>> stopped;
};

const CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", nullptr, nullptr};
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name)
{
    auto& classes = qo_wnd_detail::RuntimeClasses();
    auto found = classes.find(name);
    return found == classes.end() ? nullptr : found->second;
}

QoRuntimeClassRegistration::QoRuntimeClassRegistration(const CRuntimeClass* runtimeClass)
{
    qo_wnd_detail::RuntimeClasses()[runtimeClass->m_lpszClassName] = runtimeClass;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr)
    {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->handler != nullptr; ++entry)
        {
            if (entry->nMessage != message)
                continue;
            if (message != WM_COMMAND && message != QO_WM_NOTIFY_ENTRY)
                return entry;
            if (entry->nCode == code && id >= entry->nID && id <= entry->nLastID)
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra)
{
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, UINT(code), id);
    if (entry == nullptr)
        return FALSE;
    // A command with handler information only asks who would handle it.
    if (code == int(CN_COMMAND) && extra != nullptr)
    {
        static_cast<AFX_CMDHANDLERINFO*>(extra)->pTarget = this;
        return TRUE;
    }
    entry->handler(this, id, reinterpret_cast<LPARAM>(extra));
    return TRUE;
}

void CCmdUI::Enable(BOOL on)
{
    m_enabled = on;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    m_check = check;
}

void CCmdUI::SetText(LPCWSTR text)
{
    m_text = text != nullptr ? text : u"";
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    m_bEnableChanged = FALSE;
    BOOL handled = target != nullptr && target->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this);
    if (!handled && disableIfNoHandler && !m_bEnableChanged)
    {
        AFX_CMDHANDLERINFO info;
        Enable(target != nullptr && target->OnCmdMsg(m_nID, CN_COMMAND, &info) ? TRUE : FALSE);
    }
    return handled;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_host != nullptr)
        DestroyWindow();
    qo_wnd_detail::ReusingWindows().erase(this);
    ForgetWindow();
}

void CWnd::ForgetWindow()
{
    m_redrawOff = false;
    qo_wnd_detail::EndFrozenWatch(this);
    QoDropWindowOverlay(this);
    QoWindowIconMessage(this, WM_DESTROY, 0, 0);
    std::lock_guard<std::mutex> lock(qo_wnd_detail::liveLock);
    qo_wnd_detail::LiveWindows().erase(this);
}

BOOL IsWindow(HWND window)
{
    if (window == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> lock(qo_wnd_detail::liveLock);
    for (const CWnd* live : qo_wnd_detail::LiveWindows())
        if (live->m_hWnd == window)
            return TRUE;
    return FALSE;
}

CWnd* CWnd::FromHandle(HWND window)
{
    return static_cast<CWnd*>(QoWindowFromHandle(window));
}

wxWindow* CWnd::QoGetWxWindow() const
{
    return m_host;
}

LPCWSTR AfxRegisterWndClass(UINT classStyle, void* cursor, HBRUSH background, void* icon)
{
    (void)cursor;
    (void)background;
    (void)icon;
    static std::map<UINT, std::u16string> names;
    std::lock_guard<std::mutex> guard(qo_wnd_detail::classLock);
    std::u16string& name = names[classStyle];
    if (name.empty())
    {
        std::string narrow = "Afx:" + std::to_string(classStyle);
        name.assign(narrow.begin(), narrow.end());
        qo_wnd_detail::ClassStyles()[name] = classStyle;
    }
    return name.c_str();
}

namespace qo_wnd_detail
{
// A pop-up frame whose toolkit window takes the size it is given. The toolkit holds a window it may
// not resize at its natural size, which it works out again at every layout of the window (a child
// shown, a scroll bar changed) by asking the display server for the monitor under the window and its
// work area; a window outside the window manager's care loses nothing by being resizable, and is
// given the size asked for each time instead of only its size request, so that it still shrinks.
class QoPopupFrame : public wxPopupWindow
{
public:
    QoPopupFrame(wxWindow* owner, int style) : wxPopupWindow(owner, style)
    {
        gtk_window_set_resizable(GTK_WINDOW(m_widget), TRUE);
        gtk_window_resize(GTK_WINDOW(m_widget), std::max(m_width, 1), std::max(m_height, 1));
    }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override
    {
        const wxSize before(m_width, m_height);
        wxPopupWindow::DoSetSize(x, y, width, height, sizeFlags);
        if (wxSize(m_width, m_height) != before)
            gtk_window_resize(GTK_WINDOW(m_widget), std::max(m_width, 1), std::max(m_height, 1));
    }
};

// Pop-up frames left by windows that asked for reuse, hidden, each with the client window its last
// window had, which serves no window any more.
constexpr size_t kKeptPopupFrames = 2;

std::vector<wxWeakRef<wxPopupWindow>>& KeptPopupFrames()
{
    static std::vector<wxWeakRef<wxPopupWindow>> kept;
    return kept;
}

wxPopupWindow* TakePopupFrame(wxWindow* owner)
{
    auto& kept = KeptPopupFrames();
    std::erase_if(kept, [](const wxWeakRef<wxPopupWindow>& frame) { return !frame || frame->IsBeingDeleted(); });
    for (auto at = kept.rbegin(); at != kept.rend(); ++at)
        if ((*at)->GetParent() == owner)
        {
            wxPopupWindow* frame = at->get();
            kept.erase(std::next(at).base());
            return frame;
        }
    return nullptr;
}

// The client window a taken frame kept, when it was made with the toolkit style asked for; otherwise
// whatever the frame held goes, and the frame is empty.
QoWxWindowHost* TakeKeptClient(wxPopupWindow* frame, long wxStyle)
{
    const wxWindowList& children = frame->GetChildren();
    auto* client = children.size() == 1 ? dynamic_cast<QoWxWindowHost*>(children.front()) : nullptr;
    if (client != nullptr && client->m_owner == nullptr && client->m_madeStyle == wxStyle &&
        !client->IsBeingDeleted() && client->GetChildren().empty() && client->GetDropTarget() == nullptr)
        return client;
    frame->SetSizer(nullptr);
    for (wxWindow* child : wxWindowList(children))
        child->Destroy();
    return nullptr;
}

// The frame as a new one, unshaped and hidden, with its client window that the next pop-up of the
// same style takes on: making the client window again would build and realize its toolkit parts
// anew. (Pop-up frames take no transparency here.)
void KeepPopupFrame(wxPopupWindow* frame, wxWindow* client)
{
    frame->Hide();
    if (client->HasCapture())
        client->ReleaseMouse();
    client->UnsetToolTip();
    // A shape given on the screen is held by the frame's window and its client area's, which the
    // toolkit's own clearing does not reach.
    frame->SetShape(wxRegion());
    for (GdkWindow* window : {frame->GetHandle() != nullptr ? gtk_widget_get_window(frame->GetHandle()) : nullptr,
                              frame->GTKGetDrawingWindow()})
        if (window != nullptr)
            gdk_window_shape_combine_region(window, nullptr, 0, 0);
    auto& kept = KeptPopupFrames();
    std::erase_if(kept, [](const wxWeakRef<wxPopupWindow>& frame) { return !frame || frame->IsBeingDeleted(); });
    while (kept.size() >= kKeptPopupFrames)
    {
        kept.front()->Destroy();
        kept.erase(kept.begin());
    }
    kept.emplace_back(frame);
}
// A child window's toolkit window kept in its parent: hidden, serving no window, with the kept windows
// and controls inside it.
void KeepChildHost(QoWxWindowHost* host)
{
    if (host->HasCapture())
        host->ReleaseMouse();
    host->UnsetToolTip();
    ShowChildHost(host, false);
    // One kept window of a style in a parent is enough.
    if (wxWindow* parent = host->GetParent())
        for (wxWindow* sibling : wxWindowList(parent->GetChildren()))
            if (auto* other = dynamic_cast<QoWxWindowHost*>(sibling);
                other != nullptr && other != host && other->m_kept && other->m_madeStyle == host->m_madeStyle)
                other->Destroy();
    host->m_kept = true;
}

QoWxWindowHost* TakeKeptChildHost(wxWindow* parent, long wxStyle)
{
    for (wxWindow* child : parent->GetChildren())
        if (auto* host = dynamic_cast<QoWxWindowHost*>(child); host != nullptr && host->m_kept &&
                                                                host->m_owner == nullptr &&
                                                                host->m_madeStyle == wxStyle &&
                                                                !host->IsBeingDeleted())
        {
            host->m_kept = false;
            return host;
        }
    return nullptr;
}
} // namespace qo_wnd_detail

void QoReusePopupFrame(CWnd& window)
{
    qo_wnd_detail::ReusingWindows().insert(&window);
}

void QoReuseChildWindow(CWnd& window)
{
    qo_wnd_detail::ReusingWindows().insert(&window);
}

bool QoKeepsWindowOnDestroy(const CWnd& window)
{
    return (window.GetStyle() & WS_CHILD) != 0 && qo_wnd_detail::ReusingWindows().count(&window) != 0;
}

namespace
{
// A pop-up's text is the title of its X window, as a frame's is: without one the toolkit names it
// after the program, as if it were the program's main window.
void SetPopupTitle(wxWindow* top, const std::u16string& text)
{
    if (dynamic_cast<wxPopupWindow*>(top) != nullptr && GTK_IS_WINDOW(top->GetHandle()))
        gtk_window_set_title(GTK_WINDOW(top->GetHandle()), QoWxString(text.c_str()).utf8_str());
}
} // namespace

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param)
{
    if (m_host != nullptr)
        return FALSE;
    bool child = (style & WS_CHILD) != 0;
    if (child && (parent == nullptr || parent->m_host == nullptr))
        return FALSE;
    long wxStyle = wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE * 0;
    if ((style & WS_HSCROLL) != 0)
        wxStyle |= wxHSCROLL | wxALWAYS_SHOW_SB;
    if ((style & WS_VSCROLL) != 0)
        wxStyle |= wxVSCROLL | wxALWAYS_SHOW_SB;
    // A caption's frame is the frame's own (WS_CAPTION holds WS_BORDER): the client window has none.
    bool framed = !child && (style & WS_CAPTION) == WS_CAPTION;
    wxStyle |= (exStyle & WS_EX_CLIENTEDGE) != 0     ? wxBORDER_SUNKEN
               : (style & WS_BORDER) != 0 && !framed ? wxBORDER_SIMPLE
                                                     : wxBORDER_NONE;
    if ((style & WS_CLIPCHILDREN) != 0)
        wxStyle |= wxCLIP_CHILDREN;
    m_style = style;
    m_exStyle = exStyle;
    m_id = id;
    m_parent = child ? parent : nullptr;
    m_owner = child ? nullptr : parent;
    m_className = className != nullptr ? className : u"";
    m_text = windowName != nullptr ? windowName : u"";
    m_hWnd = QoWindowHandle(this);
    m_classProcedure = QoMakeClassProcedure(m_className);
    {
        std::lock_guard<std::mutex> lock(qo_wnd_detail::liveLock);
        qo_wnd_detail::LiveWindows().insert(this);
    }
    wxRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QoWxWindowHost* keptChild = child && qo_wnd_detail::ReusingWindows().count(this) != 0
                                    ? qo_wnd_detail::TakeKeptChildHost(parent->m_host, wxStyle)
                                    : nullptr;
    if (keptChild != nullptr)
    {
        // A kept window of the style serves this one, as made new, with what was kept inside it.
        m_host = keptChild;
        m_host->m_owner = this;
        m_host->Enable(true);
        m_host->SetSize(r);
        qo_wnd_detail::ShowChildHost(m_host, true);
    }
    else if (child)
        m_host = new QoWxWindowHost(this, parent->m_host, r, wxStyle);
    else
    {
        // A top-level or pop-up window: a frame whose client area is the window.
        long frameStyle =
            (style & WS_CAPTION) == WS_CAPTION ? wxDEFAULT_FRAME_STYLE : wxBORDER_NONE | wxFRAME_NO_TASKBAR;
        wxWindow* ownerWindow = parent != nullptr ? wxGetTopLevelParent(parent->m_host) : nullptr;
        if (ownerWindow != nullptr)
            frameStyle |= wxFRAME_FLOAT_ON_PARENT;
        wxNonOwnedWindow* frame = nullptr;
        if ((m_classProcedure != nullptr && m_classProcedure->IsPopup()) ||
            ((style & WS_POPUP) != 0 && (exStyle & WS_EX_TOPMOST) != 0))
        {
            // Outside the window manager's care: never focused, never decorated.
            frame = qo_wnd_detail::ReusingWindows().count(this) != 0 ? qo_wnd_detail::TakePopupFrame(ownerWindow)
                                                                     : nullptr;
            if (frame == nullptr)
                frame = new qo_wnd_detail::QoPopupFrame(ownerWindow, wxBORDER_NONE | wxFRAME_SHAPED);
            frame->Move(r.GetPosition());
            SetPopupTitle(frame, m_text);
        }
        else
            frame = new wxFrame(ownerWindow, wxID_ANY, QoWxString(m_text.c_str()), r.GetPosition(),
                                wxDefaultSize, frameStyle);
        // The frame's background is the toolkit's (no erase handler of its own): without a device
        // context made for an erase event at each paint, which reads the frame's font and colours
        // from the theme anew each time.
        frame->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
        frame->SetClientSize(r.GetSize());
        auto* popup = dynamic_cast<wxPopupWindow*>(frame);
        QoWxWindowHost* kept = popup != nullptr && qo_wnd_detail::ReusingWindows().count(this) != 0 &&
                                       popup->GetSizer() != nullptr
                                   ? qo_wnd_detail::TakeKeptClient(popup, wxStyle)
                                   : nullptr;
        if (kept != nullptr)
        {
            // The client window the frame kept serves this window, as made new.
            m_host = kept;
            m_host->m_owner = this;
            m_host->Enable(true);
            m_host->SetSize(wxRect(wxPoint(0, 0), r.GetSize()));
            frame->Layout();
        }
        else
        {
            m_host = new QoWxWindowHost(this, frame, wxRect(wxPoint(0, 0), r.GetSize()), wxStyle);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(m_host, 1, wxEXPAND);
            frame->SetSizer(sizer);
        }
    }
    if (m_classProcedure != nullptr)
        m_classProcedure->Attach(this);
    ApplyScrollBar(SB_HORZ);
    ApplyScrollBar(SB_VERT);
    CREATESTRUCTW create{param,       nullptr,    nullptr,   parent != nullptr ? parent->m_hWnd : nullptr,
                         r.height,    r.width,    r.y,       r.x,
                         LONG(style), windowName, className, exStyle};
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
    {
        DestroyWindow();
        return FALSE;
    }
    if ((style & WS_DISABLED) != 0)
        m_host->Enable(false);
    if ((style & WS_VISIBLE) != 0)
    {
        if (!child)
            m_host->GetParent()->Show();
    }
    else
        ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context)
{
    (void)context;
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    if (m_host == nullptr)
        return FALSE;
    SendMessage(WM_DESTROY);
    // Child windows die with this one: their window objects are told first, or they would keep
    // pointing at toolkit windows that are gone.
    std::vector<CWnd*> children;
    for (wxWindow* child : m_host->GetChildren())
        if (auto* childHost = dynamic_cast<QoWxWindowHost*>(child);
            childHost != nullptr && childHost->m_owner != nullptr)
            children.push_back(childHost->m_owner);
    for (CWnd* child : children)
        child->DestroyWindow();
    if (qo_wnd_detail::CaptureWindow() == this)
        qo_wnd_detail::CaptureWindow() = nullptr;
    m_timers.reset();
    m_classProcedure.reset();
    QoMouseTrackingEvent(this, WM_DESTROY, POINT{0, 0});
    QoWxWindowHost* host = std::exchange(m_host, nullptr);
    // The toolkit may still deliver events to a window it destroys later: they no longer reach us.
    host->m_owner = nullptr;
    wxWindow* top = (m_style & WS_CHILD) != 0 ? static_cast<wxWindow*>(host) : host->GetParent();
    auto* popup = dynamic_cast<wxPopupWindow*>(top);
    const bool reuse = qo_wnd_detail::ReusingWindows().erase(this) != 0;
    if (reuse && popup != nullptr && wxTheApp != nullptr && !popup->IsBeingDeleted())
    {
        // The frame stays for the next pop-up, and its client window with it once the event that may
        // be running in it is over.
        popup->Hide();
        wxWeakRef<wxPopupWindow> frame(popup);
        wxWeakRef<wxWindow> client(host);
        wxTheApp->CallAfter(
            [frame, client]
            {
                if (frame && client && !frame->IsBeingDeleted())
                    qo_wnd_detail::KeepPopupFrame(frame.get(), client.get());
                else if (client)
                    client->Destroy();
            });
    }
    else if (reuse && popup == nullptr && (m_style & WS_CHILD) != 0 && !host->IsBeingDeleted())
        // A child window's toolkit window stays, hidden, for the next one of its style in the parent.
        qo_wnd_detail::KeepChildHost(host);
    else if (popup != nullptr && wxTheApp != nullptr && !popup->IsBeingDeleted())
    {
        // The toolkit deletes a pop-up at once, where a frame waits for the event that destroys it
        // to end: one closed by a click in it would be deleted inside that click. It goes from the
        // screen now and is deleted afterwards, as a frame is.
        popup->Hide();
        wxTheApp->ScheduleForDestruction(popup);
    }
    else
    {
        // Hidden first, so that the parent paints only where the child stood.
        if ((m_style & WS_CHILD) != 0 && !host->IsBeingDeleted())
            qo_wnd_detail::ShowChildHost(host, false);
        // Children go first, as their windows die with this one.
        top->Destroy();
    }
    ForgetWindow();
    m_hWnd = nullptr;
    // The main window's end is the program's: the main loop ends even while other top-level windows
    // (the start's splash, a modeless dialog) are still up; they go with the application.
    if (AfxGetMainWnd() == this && wxTheApp != nullptr)
        wxTheApp->ExitMainLoop();
    PostNcDestroy();
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return QoDispatch(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostWindowMessage(message, wParam, lParam) ? TRUE : FALSE;
}

bool CWnd::PostWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!qo_wnd_detail::IsLive(this) || wxTheApp == nullptr)
        return false;
    CWnd* window = this;
    wxTheApp->CallAfter(
        [window, message, wParam, lParam]
        {
            if (!qo_wnd_detail::IsLive(window))
                return;
            MSG msg{window->m_hWnd, message, wParam, lParam, 0, {0, 0}};
            if (qo_wnd_detail::PreTranslate(window, msg))
                return;
            window->QoDispatch(message, wParam, lParam);
        });
    return true;
}

LRESULT CWnd::QoDispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG saved = m_current;
    m_current = MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = WindowProc(message, wParam, lParam);
    // A window may delete itself while handling the message (frames and views do when destroyed).
    if (qo_wnd_detail::IsLive(this))
        m_current = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND)
    {
        if (OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr))
        {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY && lParam != 0)
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (const AFX_MSGMAP_ENTRY* entry =
                FindMessageEntry(QO_WM_NOTIFY_ENTRY, header->code, UINT(header->idFrom)))
        {
            *result = entry->handler(this, wParam, lParam);
            return TRUE;
        }
    }
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
    if (entry == nullptr)
        return FALSE;
    *result = entry->handler(this, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT result = 0;
        m_classProcedure != nullptr && m_classProcedure->Handle(this, message, wParam, lParam, result))
        return result;
    switch (message)
    {
    case WM_ERASEBKGND:
    {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (dc == nullptr)
            return 0;
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
        return 1;
    }
    case WM_PRINT:
        if ((lParam & PRF_CLIENT) != 0)
            SendMessage(WM_PRINTCLIENT, wParam, lParam);
        return 0;
    case WM_NCHITTEST:
    {
        // The client area, the window's own scroll bars beside it, the rest of its rectangle border.
        const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        CRect window;
        GetWindowRect(&window);
        if (!window.PtInRect(screen))
            return HTNOWHERE;
        POINT local = screen;
        ScreenToClient(&local);
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(local))
            return HTCLIENT;
        if ((m_style & WS_VSCROLL) != 0 && local.x >= client.right && local.y < client.bottom)
            return HTVSCROLL;
        if ((m_style & WS_HSCROLL) != 0 && local.y >= client.bottom && local.x < client.right)
            return HTHSCROLL;
        return HTBORDER;
    }
    case WM_COMMAND:
        // Commands nobody here handles go on to the parent, as child controls notify it.
        if (m_parent != nullptr)
            return m_parent->SendMessage(message, wParam, lParam);
        return 0;
    case WM_SETICON:
    case WM_GETICON:
        return QoWindowIconMessage(this, message, wParam, lParam);
    case WM_SETREDRAW:
        // Off: the window's pixels stay as they are until it is on again, which repaints it. Only
        // the window's own switch is undone: a parent's freeze is the parent's to end.
        QoSetRedraw(m_host, wParam != FALSE);
        return 0;
    default:
        return 0;
    }
}

void CWnd::QoSetRedraw(wxWindow* host, bool on)
{
    if (host == nullptr || on != m_redrawOff)
        return;
    m_redrawOff = !on;
    // The window draws again in full: a picture it kept from before may be out of date.
    if (on && m_host != nullptr)
        m_host->m_invalidated = ++qo_wnd_detail::InvalidationCounter();
    GtkWidget* widget = host->GetHandle();
    if (!on)
    {
        qo_wnd_detail::EndFrozenWatch(this);
        if (widget != nullptr)
        {
            qo_wnd_detail::WatchFrozenDraws();
            qo_wnd_detail::FrozenWidgets().push_back({this, GTK_WIDGET(g_object_ref(widget)), false});
        }
        host->Freeze();
        return;
    }
    if (qo_wnd_detail::EndFrozenWatch(this) || widget == nullptr)
    {
        host->Thaw();
        return;
    }
    // The toolkit paints a window in full once it is on again; a window it never asked to draw
    // meanwhile lost nothing, and paints what waited before, as the system does.
    qo_wnd_detail::KeptUpdateAreas kept{qo_wnd_detail::QueuedIn(widget),
                                        qo_wnd_detail::QueuedIn(host->m_wxwindow)};
    host->Thaw();
}

LRESULT CWnd::Default()
{
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG* message)
{
    (void)message;
    return FALSE;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    wxSize size = m_host != nullptr ? m_host->GetClientSize() : wxSize();
    *rect = RECT{0, 0, size.x, size.y};
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (m_host == nullptr)
    {
        SetRectEmpty(rect);
        return;
    }
    if ((m_style & WS_CHILD) != 0 && m_parent != nullptr && m_parent->m_host == m_host->GetParent())
    {
        // From the parent's client origin: the toolkit's screen position of a window with a
        // border is that of its client area, and it is not known at all while the frame is hidden.
        POINT origin{0, 0};
        m_parent->ClientToScreen(&origin);
        wxRect r = m_host->GetRect();
        *rect = RECT{origin.x + r.x, origin.y + r.y, origin.x + r.x + r.width, origin.y + r.y + r.height};
        return;
    }
    wxWindow* outer = (m_style & WS_CHILD) != 0 ? static_cast<wxWindow*>(m_host) : m_host->GetParent();
    wxRect screen = outer->GetScreenRect();
    *rect = RECT{screen.x, screen.y, screen.x + screen.width, screen.y + screen.height};
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    if (m_host == nullptr)
        return;
    wxPoint p = m_host->ClientToScreen(wxPoint(point->x, point->y));
    *point = POINT{p.x, p.y};
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    POINT origin{0, 0};
    ClientToScreen(&origin);
    ::OffsetRect(rect, origin.x, origin.y);
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    if (m_host == nullptr)
        return;
    wxPoint p = m_host->ScreenToClient(wxPoint(point->x, point->y));
    *point = POINT{p.x, p.y};
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    POINT origin{0, 0};
    ClientToScreen(&origin);
    ::OffsetRect(rect, -origin.x, -origin.y);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (m_host == nullptr)
        return;
    if ((m_style & WS_CHILD) != 0)
        m_host->SetSize(x, y, width, height);
    else
    {
        wxWindow* frame = m_host->GetParent();
        frame->Move(x, y);
        frame->SetClientSize(width, height);
        frame->Layout();
    }
    if (repaint)
        m_host->Refresh();
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::ShowWindow(int command)
{
    if (m_host == nullptr)
        return FALSE;
    BOOL was = IsWindowVisible();
    bool show = command != SW_HIDE;
    if ((m_style & WS_CHILD) != 0)
        qo_wnd_detail::ShowChildHost(m_host, show);
    else if (auto* top = dynamic_cast<wxTopLevelWindow*>(m_host->GetParent()))
    {
        // Maximised (3), minimised (2, 6, 7) or restored (1, 9) as the command says.
        if (command == 3)
            top->Maximize(true);
        else if (command == 2 || command == 6 || command == 7)
            top->Iconize(true);
        else if (command == 1 || command == 9)
        {
            if (top->IsIconized())
                top->Iconize(false);
            if (top->IsMaximized())
                top->Maximize(false);
        }
        top->Show(show);
    }
    else
        m_host->GetParent()->Show(show);
    m_style = show ? (m_style | WS_VISIBLE) : (m_style & ~WS_VISIBLE);
    return was;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_host != nullptr && m_host->IsShownOnScreen();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (m_host == nullptr)
        return FALSE;
    BOOL wasDisabled = !m_host->IsThisEnabled();
    if (bool(enable) == m_host->IsThisEnabled())
        return wasDisabled;
    m_host->Enable(enable != FALSE);
    SendMessage(WM_ENABLE, WPARAM(enable != FALSE));
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_host != nullptr && m_host->IsEnabled();
}

BOOL CWnd::IsChild(const CWnd* window) const
{
    for (const CWnd* w = window != nullptr ? window->m_parent : nullptr; w != nullptr; w = w->m_parent)
        if (w == this)
            return TRUE;
    return FALSE;
}

void CWnd::SetWindowText(LPCWSTR text)
{
    m_text = text != nullptr ? text : u"";
    if (m_host != nullptr && (m_style & WS_CHILD) == 0)
    {
        m_host->GetParent()->SetLabel(QoWxString(m_text.c_str()));
        SetPopupTitle(m_host->GetParent(), m_text);
    }
    if (m_host != nullptr)
        SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.c_str()));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return ChangeStyle(m_style, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return ChangeStyle(m_exStyle, GWL_EXSTYLE, remove, add, flags);
}

BOOL CWnd::ChangeStyle(DWORD& style, int which, DWORD remove, DWORD add, UINT flags)
{
    const DWORD old = style;
    const DWORD changed = (style & ~remove) | add;
    if (changed == old)
        return FALSE;
    style = changed;
    // A top-level window kept above the others is the window manager's "keep above".
    if (which == GWL_EXSTYLE && ((old ^ changed) & WS_EX_TOPMOST) != 0 && (m_style & WS_CHILD) == 0 &&
        m_host != nullptr)
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(m_host->GetParent()))
        {
            const long flag = top->GetWindowStyleFlag();
            top->SetWindowStyleFlag((changed & WS_EX_TOPMOST) != 0 ? flag | wxSTAY_ON_TOP
                                                                   : flag & ~wxSTAY_ON_TOP);
        }
    STYLESTRUCT styles{old, changed};
    SendMessage(WM_STYLECHANGED, WPARAM(which), reinterpret_cast<LPARAM>(&styles));
    if (flags != 0)
        SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    if (m_host == nullptr)
        return nullptr;
    for (wxWindow* child : m_host->GetChildren())
    {
        auto* host = dynamic_cast<QoWxWindowHost*>(child);
        if (host != nullptr && host->m_owner != nullptr && host->m_owner->m_parent == this &&
            int(host->m_owner->m_id) == id)
            return host->m_owner;
    }
    return nullptr;
}

CWnd* CWnd::SetParent(CWnd* newParent)
{
    CWnd* old = m_parent;
    // Only child windows change parents here; a top-level window keeps its frame.
    if (m_host == nullptr || (m_style & WS_CHILD) == 0 || newParent == nullptr ||
        newParent->m_host == nullptr || newParent == this || IsChild(newParent))
        return nullptr;
    if (!m_host->Reparent(newParent->m_host))
        return nullptr;
    m_parent = newParent;
    return old;
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags)
{
    (void)insertAfter;
    if (m_host == nullptr)
        return FALSE;
    if ((m_style & WS_CHILD) == 0 && (flags & (SWP_NOMOVE | SWP_NOSIZE)) == SWP_NOSIZE)
    {
        // A top-level window only moves: its size counts its frame, which the toolkit's client size
        // does not.
        m_host->GetParent()->Move(x, y);
    }
    else if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
    {
        CRect now;
        if ((m_style & WS_CHILD) != 0)
        {
            // Where the toolkit has the child, in the terms MoveWindow places it in: a round trip
            // through the screen is wrong while the frame is not yet on it, and for a child whose
            // toolkit parent is not its parent's window.
            const wxRect r = m_host->GetRect();
            now = CRect(r.x, r.y, r.x + r.width, r.y + r.height);
        }
        else
        {
            GetWindowRect(&now);
            if (m_parent != nullptr)
                m_parent->ScreenToClient(&now);
        }
        if ((flags & SWP_NOMOVE) != 0)
        {
            x = now.left;
            y = now.top;
        }
        if ((flags & SWP_NOSIZE) != 0)
        {
            width = now.Width();
            height = now.Height();
        }
        MoveWindow(x, y, width, height, (flags & SWP_NOREDRAW) == 0);
    }
    if ((flags & SWP_SHOWWINDOW) != 0)
        ShowWindow(SW_SHOW);
    else if ((flags & SWP_HIDEWINDOW) != 0)
        ShowWindow(SW_HIDE);
    return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (m_host == nullptr)
        return;
    // A pop-up is centred over its owner, as the system's parent of a pop-up is its owner.
    CWnd* owner = alternateOwner != nullptr   ? alternateOwner
                  : (m_style & WS_CHILD) != 0 ? GetParent()
                                              : GetOwner();
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if ((m_style & WS_CHILD) != 0)
    {
        if (owner == nullptr)
            return;
        if (owner == GetParent())
            owner->GetClientRect(&over);
        else
        {
            owner->GetWindowRect(&over);
            if (GetParent() != nullptr)
                GetParent()->ScreenToClient(&over);
        }
    }
    else if (owner != nullptr)
        owner->GetWindowRect(&over);
    CRect self;
    GetWindowRect(&self);
    const int x = over.left + (over.right - over.left - self.Width()) / 2;
    const int y = over.top + (over.bottom - over.top - self.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace
{
// True when a visible sibling stacked above the child overlaps it, so that raising it would show more.
bool IsOverlappedFromAbove(wxWindow* child)
{
    GdkWindow* window = child->GetHandle() != nullptr ? gtk_widget_get_window(child->GetHandle()) : nullptr;
    GdkWindow* parent = window != nullptr ? gdk_window_get_parent(window) : nullptr;
    if (parent == nullptr)
        return true;
    auto bounds = [](GdkWindow* w)
    {
        GdkRectangle r{};
        gdk_window_get_position(w, &r.x, &r.y);
        r.width = gdk_window_get_width(w);
        r.height = gdk_window_get_height(w);
        return r;
    };
    const GdkRectangle own = bounds(window);
    // The parent keeps its children topmost first.
    for (GList* node = gdk_window_peek_children(parent); node != nullptr; node = node->next)
    {
        auto* sibling = static_cast<GdkWindow*>(node->data);
        if (sibling == window)
            return false;
        const GdkRectangle other = bounds(sibling);
        if (gdk_window_is_visible(sibling) && gdk_rectangle_intersect(&own, &other, nullptr))
            return true;
    }
    return true;
}
} // namespace

void CWnd::BringWindowToTop()
{
    if (m_host == nullptr)
        return;
    if ((m_style & WS_CHILD) == 0)
    {
        m_host->GetParent()->Raise();
        return;
    }
    // The toolkit repaints a raised window even when nothing covered it; a paint handler that keeps
    // its bars on top would then start its next paint without end.
    if (IsOverlappedFromAbove(m_host))
        m_host->Raise();
}

void CWnd::Invalidate(BOOL erase)
{
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    (void)erase;
    if (m_host == nullptr)
        return;
    m_host->m_invalidated = ++qo_wnd_detail::InvalidationCounter();
    if (rect == nullptr)
        m_host->Refresh(false);
    else if (!::IsRectEmpty(rect))
        m_host->RefreshRect(wxRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                            false);
}

void CWnd::ValidateRect(LPCRECT rect)
{
    (void)rect;
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags)
{
    if (m_host == nullptr)
        return FALSE;
    if ((flags & RDW_INVALIDATE) != 0)
    {
        if (region != nullptr && region->m_hObject != nullptr)
        {
            const wxRegion& r = static_cast<HRGN>(region->m_hObject)->region;
            m_host->m_invalidated = ++qo_wnd_detail::InvalidationCounter();
            if (!r.IsEmpty())
                for (wxRegionIterator it(r); it; ++it)
                    m_host->RefreshRect(it.GetRect(), false);
        }
        else
            InvalidateRect(rect, (flags & RDW_ERASE) != 0);
    }
    if ((flags & RDW_UPDATENOW) != 0)
        UpdateWindow();
    return TRUE;
}

int CWnd::GetWindowText(LPWSTR buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    int count = std::min(size - 1, int(m_text.size()));
    std::copy_n(m_text.data(), count, buffer);
    buffer[count] = 0;
    return count;
}

void CWnd::UpdateWindow()
{
    if (m_host == nullptr)
        return;
    // The toolkit's own update first waits until the display server has handled everything sent
    // before, a round trip that paints nothing: the window's waiting paints are drawn here and sent
    // out in order all the same.
    GtkWidget* widget = m_host->GetHandle();
    if (widget == nullptr || !gtk_widget_get_mapped(widget))
        return;
    const wxSize size = m_host->GetSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    GdkWindow* window = m_host->GTKGetDrawingWindow();
    if (window == nullptr)
        window = gtk_widget_get_window(widget);
    if (window == nullptr)
        return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(gtk_widget_get_display(widget));
}

BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL erase)
{
    (void)erase;
    if (m_updateRegion.IsEmpty())
    {
        if (rect != nullptr)
            SetRectEmpty(rect);
        return FALSE;
    }
    wxRect box = m_updateRegion.GetBox();
    if (rect != nullptr)
        *rect = RECT{box.x, box.y, box.x + box.width, box.y + box.height};
    return TRUE;
}

uint64_t QoWindowInvalidationStamp(const CWnd* window)
{
    return QoWxWindowHost::InvalidationStamp(window);
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT scroll, LPCRECT clip, CRgn* update, LPRECT updateRect,
                         UINT flags)
{
    (void)clip;
    (void)flags;
    if (m_host == nullptr)
        return ERROR;
    CRect area;
    if (scroll != nullptr)
        area = *scroll;
    else
        GetClientRect(&area);
    wxRect r(area.left, area.top, area.Width(), area.Height());
    // The toolkit moves the pixels and invalidates what is uncovered.
    m_host->ScrollWindow(dx, dy, &r);
    CRect uncovered = area;
    if (dx > 0)
        uncovered.right = std::min(area.right, area.left + dx);
    else if (dx < 0)
        uncovered.left = std::max(area.left, area.right + dx);
    if (dy > 0)
        uncovered.bottom = std::min(area.bottom, area.top + dy);
    else if (dy < 0)
        uncovered.top = std::max(area.top, area.bottom + dy);
    if (updateRect != nullptr)
        *updateRect = uncovered;
    if (update != nullptr)
        update->Attach(::CreateRectRgnIndirect(&uncovered));
    return SIMPLEREGION;
}

namespace
{
wxWeakRef<wxWindow>& PendingFocus()
{
    static wxWeakRef<wxWindow> pending;
    return pending;
}

bool Made(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    return widget != nullptr && gtk_widget_get_realized(widget);
}

// A window in a part hidden since it asked, as a notebook page no longer selected: taking the focus
// there would bring that part back over the one shown now.
bool HiddenBelowItsTop(wxWindow* window)
{
    for (wxWindow* part = window; part != nullptr && !part->IsTopLevel(); part = part->GetParent())
        if (!part->IsShown())
            return true;
    return false;
}

// The notice of a made window rises through its parents: it may be a child's.
void FocusWhenMade(wxWindowCreateEvent& event)
{
    event.Skip();
    wxWindow* pending = PendingFocus();
    if (pending == nullptr || !Made(pending))
        return;
    pending->Unbind(wxEVT_CREATE, &FocusWhenMade);
    PendingFocus() = nullptr;
    // After this notice: taking the focus may ask for it again on the window whose handlers are
    // being run now.
    wxWeakRef<wxWindow> target(pending);
    pending->CallAfter(
        [target]
        {
            if (target && !HiddenBelowItsTop(target))
                target->SetFocus();
        });
}
} // namespace

void QoSetFocusWhenMade(wxWindow* window)
{
    if (window == nullptr)
        return;
    if (wxWindow* pending = PendingFocus(); pending != nullptr && pending != window)
        pending->Unbind(wxEVT_CREATE, &FocusWhenMade);
    if (Made(window))
    {
        PendingFocus() = nullptr;
        window->SetFocus();
        return;
    }
    // Meanwhile the keys go where the focus is.
    if (PendingFocus() != window)
    {
        PendingFocus() = window;
        window->Bind(wxEVT_CREATE, &FocusWhenMade);
    }
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (m_host != nullptr)
        QoSetFocusWhenMade(m_host);
    return old;
}

CWnd* CWnd::GetFocus()
{
    wxWindow* focus = wxWindow::FindFocus();
    // The editing component inside a window of its class stands for its window.
    if (focus != nullptr && focus->GetName() == wxS("QoScintillaControl"))
        focus = focus->GetParent();
    auto* host = dynamic_cast<QoWxWindowHost*>(focus);
    // A toolkit control that fills a control window stands for that window.
    if (host == nullptr && focus != nullptr)
        if (auto* parent = dynamic_cast<QoWxWindowHost*>(focus->GetParent());
            parent != nullptr && parent->m_owner != nullptr &&
            parent->m_owner->IsKindOf(RUNTIME_CLASS(QoNativeControl)))
            host = parent;
    return host != nullptr ? host->m_owner : nullptr;
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = qo_wnd_detail::CaptureWindow();
    if (old == this)
        return old;
    if (old != nullptr && old->m_host != nullptr && old->m_host->HasCapture())
        old->m_host->ReleaseMouse();
    if (m_host != nullptr)
        m_host->CaptureMouse();
    qo_wnd_detail::CaptureWindow() = this;
    return old;
}

CWnd* CWnd::GetCapture()
{
    return qo_wnd_detail::CaptureWindow();
}

BOOL ReleaseCapture()
{
    CWnd* capture = qo_wnd_detail::CaptureWindow();
    qo_wnd_detail::CaptureWindow() = nullptr;
    if (capture != nullptr && capture->QoGetWxWindow() != nullptr && capture->QoGetWxWindow()->HasCapture())
        capture->QoGetWxWindow()->ReleaseMouse();
    return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void* callback)
{
    (void)callback;
    if (m_host == nullptr)
        return 0;
    if (!m_timers)
        m_timers = std::make_unique<QoTimerSet>();
    auto& slot = m_timers->timers[id];
    if (slot)
        m_timers->stopped.push_back(std::move(slot));
    if (m_timers->stopped.size() > 16)
        m_timers->stopped.erase(m_timers->stopped.begin());
    for (auto& old : m_timers->stopped)
        old->Stop();
    slot = std::make_unique<QoTimerSet::Timer>(this, id);
    slot->Start(int(std::max<UINT>(elapse, 1)));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    if (!m_timers)
        return FALSE;
    auto found = m_timers->timers.find(id);
    if (found == m_timers->timers.end())
        return FALSE;
    found->second->Stop();
    m_timers->stopped.push_back(std::move(found->second));
    m_timers->timers.erase(found);
    return TRUE;
}

void CWnd::ApplyScrollBar(int bar)
{
    if (m_host == nullptr || (bar != SB_HORZ && bar != SB_VERT))
        return;
    int orient = bar == SB_HORZ ? wxHORIZONTAL : wxVERTICAL;
    // Whether the window was made with the bar: the toolkit's HasScrollbar answers whether its own
    // virtual size needs one, never true for these windows, which scroll what they draw themselves.
    if (!m_host->CanScroll(orient))
        return;
    const ScrollState& state = m_scroll[bar];
    int range = state.info.nMax - state.info.nMin + 1;
    if (!state.enabled || !state.visible || range <= 0)
        m_host->SetScrollbar(orient, 0, 0, 0);
    else
        m_host->SetScrollbar(orient, state.info.nPos - state.info.nMin, int(state.info.nPage), range);
}

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    (void)redraw;
    if (bar == SB_CTL)
        return SendMessage(SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)) != 0;
    if (info == nullptr || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    SCROLLINFO& mine = m_scroll[bar].info;
    if ((info->fMask & SIF_RANGE) != 0)
    {
        mine.nMin = info->nMin;
        mine.nMax = info->nMax;
    }
    if ((info->fMask & SIF_PAGE) != 0)
        mine.nPage = info->nPage;
    if ((info->fMask & SIF_POS) != 0)
        mine.nPos = info->nPos;
    // As the system does: the page lies within the range, the position within what the page leaves.
    int span = mine.nMax - mine.nMin + 1;
    if (int(mine.nPage) > span)
        mine.nPage = UINT(std::max(span, 0));
    int last = mine.nMax - std::max(int(mine.nPage) - 1, 0);
    mine.nPos = std::clamp(mine.nPos, mine.nMin, std::max(mine.nMin, last));
    ApplyScrollBar(bar);
    return mine.nPos;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask)
{
    if (info == nullptr)
        return FALSE;
    if (bar == SB_CTL)
        return SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
    if (bar != SB_HORZ && bar != SB_VERT)
        return FALSE;
    const SCROLLINFO& mine = m_scroll[bar].info;
    UINT asked = info->fMask != 0 ? info->fMask : mask;
    if ((asked & SIF_RANGE) != 0)
    {
        info->nMin = mine.nMin;
        info->nMax = mine.nMax;
    }
    if ((asked & SIF_PAGE) != 0)
        info->nPage = mine.nPage;
    if ((asked & SIF_POS) != 0)
        info->nPos = mine.nPos;
    if ((asked & SIF_TRACKPOS) != 0)
        info->nTrackPos = mine.nTrackPos;
    return TRUE;
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    int old = GetScrollPos(bar);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(bar, &info, redraw);
    return old;
}

int CWnd::GetScrollPos(int bar) const
{
    return bar == SB_HORZ || bar == SB_VERT ? m_scroll[bar].info.nPos : 0;
}

void CWnd::SetScrollRange(int bar, int minimum, int maximum, BOOL redraw)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
    SetScrollInfo(bar, &info, redraw);
}

void CWnd::GetScrollRange(int bar, LPINT minimum, LPINT maximum) const
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return;
    *minimum = m_scroll[bar].info.nMin;
    *maximum = m_scroll[bar].info.nMax;
}

BOOL CWnd::EnableScrollBar(int bar, UINT arrows)
{
    bool enable = arrows == ESB_ENABLE_BOTH;
    for (int b : {SB_HORZ, SB_VERT})
        if (bar == b || bar == SB_BOTH)
        {
            m_scroll[b].enabled = enable;
            ApplyScrollBar(b);
        }
    return TRUE;
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    for (int b : {SB_HORZ, SB_VERT})
        if (int(bar) == b || int(bar) == SB_BOTH)
        {
            m_scroll[b].visible = show != FALSE;
            ApplyScrollBar(b);
        }
}

CScrollBar* CWnd::GetScrollBarCtrl(int bar) const
{
    (void)bar;
    return nullptr;
}

bool CWnd::QoIsScrollBarVisible(int bar) const
{
    return (bar == SB_HORZ && (m_style & WS_HSCROLL) != 0 && m_scroll[SB_HORZ].visible) ||
           (bar == SB_VERT && (m_style & WS_VSCROLL) != 0 && m_scroll[SB_VERT].visible);
}

bool CWnd::QoIsScrollBarEnabled(int bar) const
{
    return (bar == SB_HORZ || bar == SB_VERT) && m_scroll[bar].enabled;
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(u"SCROLLBAR", u"", style, rect, parent, id))
        return FALSE;
    m_vertical = (style & SBS_VERT) != 0;
    wxWindow* host = QoGetWxWindow();
    auto* bar = new wxScrollBar(host, wxID_ANY, wxPoint(0, 0), host->GetClientSize(),
                                m_vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL);
    m_bar = bar;
    QoBindScrollCodes(bar, [this](UINT code, int position) { OnBarScroll(code, position); });
    ShowInfo();
    return TRUE;
}

void CScrollBar::ShowInfo()
{
    auto* bar = static_cast<wxScrollBar*>(m_bar);
    if (bar == nullptr)
        return;
    int range = m_info.nMax - m_info.nMin + 1;
    int page = int(m_info.nPage);
    bar->SetScrollbar(m_info.nPos - m_info.nMin, std::max(page, 1), std::max(range, 0), std::max(page, 1));
}

void CScrollBar::OnBarScroll(UINT code, int position)
{
    int pos = m_info.nMin + position;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        m_info.nTrackPos = pos;
    CWnd* parent = GetParent();
    if (parent == nullptr)
        return;
    parent->SendMessage(m_vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, unsigned(pos)),
                        reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw)
{
    return SendMessage(SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)) != 0;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask)
{
    if (info != nullptr && info->fMask == 0)
        info->fMask = mask;
    return SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
}

LRESULT CScrollBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
    if (message == SBM_SETSCROLLINFO && info != nullptr)
    {
        if ((info->fMask & SIF_RANGE) != 0)
        {
            m_info.nMin = info->nMin;
            m_info.nMax = info->nMax;
        }
        if ((info->fMask & SIF_PAGE) != 0)
            m_info.nPage = info->nPage;
        if ((info->fMask & SIF_POS) != 0)
            m_info.nPos = info->nPos;
        int span = m_info.nMax - m_info.nMin + 1;
        if (int(m_info.nPage) > span)
            m_info.nPage = UINT(std::max(span, 0));
        int last = m_info.nMax - std::max(int(m_info.nPage) - 1, 0);
        m_info.nPos = std::clamp(m_info.nPos, m_info.nMin, std::max(m_info.nMin, last));
        ShowInfo();
        return m_info.nPos;
    }
    if (message == SBM_GETSCROLLINFO && info != nullptr)
    {
        UINT asked = info->fMask;
        if ((asked & SIF_RANGE) != 0)
        {
            info->nMin = m_info.nMin;
            info->nMax = m_info.nMax;
        }
        if ((asked & SIF_PAGE) != 0)
            info->nPage = m_info.nPage;
        if ((asked & SIF_POS) != 0)
            info->nPos = m_info.nPos;
        if ((asked & SIF_TRACKPOS) != 0)
            info->nTrackPos = m_info.nTrackPos;
        return TRUE;
    }
    if (message == WM_SIZE && m_bar != nullptr)
        m_bar->SetSize(0, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return CWnd::DefWindowProc(message, wParam, lParam);
}

CPaintDC::CPaintDC(CWnd* window) : m_pWnd(window), m_ps{}
{
    auto* host = static_cast<QoWxWindowHost*>(window->QoGetWxWindow());
    host->m_paintDcMade = true;
    QoAttach(new wxPaintDC(host), true);
    m_ps.hdc = GetSafeHdc();
    window->GetUpdateRect(&m_ps.rcPaint);
    m_ps.fErase = TRUE;
    window->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetSafeHdc()), 0);
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* window)
{
    QoAttach(new wxClientDC(window->QoGetWxWindow()), true);
    m_qoOverlayWindow = window;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* target = CWnd::FromHandle(window);
    return target != nullptr ? target->SendMessage(message, wParam, lParam) : 0;
}

COLORREF GetSysColor(int index)
{
    wxSystemColour colour = wxSYS_COLOUR_WINDOW;
    switch (index)
    {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        colour = wxSYS_COLOUR_HIGHLIGHT;
        break;
    case COLOR_HIGHLIGHTTEXT:
        colour = wxSYS_COLOUR_HIGHLIGHTTEXT;
        break;
    case COLOR_BTNFACE:
        colour = wxSYS_COLOUR_BTNFACE;
        break;
    case COLOR_BTNSHADOW:
        colour = wxSYS_COLOUR_BTNSHADOW;
        break;
    case COLOR_BTNHIGHLIGHT:
        colour = wxSYS_COLOUR_BTNHIGHLIGHT;
        break;
    case COLOR_BTNTEXT:
        colour = wxSYS_COLOUR_BTNTEXT;
        break;
    case COLOR_GRAYTEXT:
        colour = wxSYS_COLOUR_GRAYTEXT;
        break;
    case COLOR_3DDKSHADOW:
        colour = wxSYS_COLOUR_3DDKSHADOW;
        break;
    case COLOR_3DLIGHT:
        colour = wxSYS_COLOUR_3DLIGHT;
        break;
    case COLOR_INFOTEXT:
        colour = wxSYS_COLOUR_INFOTEXT;
        break;
    case COLOR_INFOBK:
        colour = wxSYS_COLOUR_INFOBK;
        break;
    case COLOR_SCROLLBAR:
        colour = wxSYS_COLOUR_SCROLLBAR;
        break;
    case COLOR_MENU:
        colour = wxSYS_COLOUR_MENU;
        break;
    default:
        break;
    }
    return QoColorRef(wxSystemSettings::GetColour(colour));
}

int GetSystemMetrics(int index)
{
    switch (index)
    {
    case SM_CXSCREEN:
        return wxGetDisplaySize().x;
    case SM_CYSCREEN:
        return wxGetDisplaySize().y;
    case SM_CXVSCROLL:
        return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    case SM_CYHSCROLL:
        return wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y);
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT param, void* out, UINT winIni)
{
    (void)param;
    (void)winIni;
    if (action == SPI_GETWHEELSCROLLLINES && out != nullptr)
    {
        *static_cast<UINT*>(out) = 3;
        return TRUE;
    }
    return FALSE;
}

void QoOverrideKeyState(int virtualKey, int down)
{
    if (down < 0)
        qo_wnd_detail::KeyOverrides().erase(virtualKey);
    else
        qo_wnd_detail::KeyOverrides()[virtualKey] = down;
}

short GetKeyState(int virtualKey)
{
    auto& overrides = qo_wnd_detail::KeyOverrides();
    auto found = overrides.find(virtualKey);
    if (found != overrides.end())
        return found->second != 0 ? short(0x8000) : 0;
    if (const qo_wnd_detail::KeyEventModifiers* modifiers = qo_wnd_detail::CurrentKeyModifiers())
        switch (virtualKey)
        {
        case VK_SHIFT:
            return modifiers->shift ? short(0x8000) : 0;
        case VK_CONTROL:
            return modifiers->control ? short(0x8000) : 0;
        case VK_MENU:
            return modifiers->alt ? short(0x8000) : 0;
        default:
            break;
        }
    bool down = false;
    wxMouseState mouse = wxGetMouseState();
    switch (virtualKey)
    {
    case VK_SHIFT:
        down = mouse.ShiftDown();
        break;
    case VK_CONTROL:
        down = mouse.ControlDown();
        break;
    case VK_MENU:
        down = mouse.AltDown();
        break;
    case VK_LBUTTON:
        down = mouse.LeftIsDown();
        break;
    case VK_RBUTTON:
        down = mouse.RightIsDown();
        break;
    case VK_MBUTTON:
        down = mouse.MiddleIsDown();
        break;
    default:
        down = qo_wnd_detail::KeysDown().count(UINT(virtualKey)) != 0;
        break;
    }
    return down ? short(0x8000) : 0;
}

BOOL GetCursorPos(POINT* out)
{
    if (out == nullptr)
        return FALSE;
    wxPoint p = wxGetMousePosition();
    *out = POINT{p.x, p.y};
    return TRUE;
}

namespace qo_wnd_detail
{
int beepCount = 0;
UINT lastBeepType = 0;
} // namespace qo_wnd_detail

BOOL MessageBeep(UINT type)
{
    ++qo_wnd_detail::beepCount;
    qo_wnd_detail::lastBeepType = type;
    wxBell();
    return TRUE;
}

int QoMessageBeepCount()
{
    return qo_wnd_detail::beepCount;
}

UINT QoLastMessageBeepType()
{
    return qo_wnd_detail::lastBeepType;
}

RECT QoGetMonitorWorkArea(POINT near)
{
    int index = wxDisplay::GetFromPoint(wxPoint(near.x, near.y));
    wxDisplay display(index == wxNOT_FOUND ? 0u : unsigned(index));
    wxRect area = display.GetClientArea();
    return RECT{area.x, area.y, area.x + area.width, area.y + area.height};
}

HWND WindowFromPoint(POINT screen)
{
    for (wxWindow* w = wxFindWindowAtPoint(wxPoint(screen.x, screen.y)); w != nullptr; w = w->GetParent())
        if (auto* host = dynamic_cast<QoWxWindowHost*>(w); host != nullptr && host->m_owner != nullptr)
            return host->m_owner->m_hWnd;
    return nullptr;
}

bool CWnd::QoDispatchControlEvent(CWnd* window, wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP)
    {
        auto& key = static_cast<wxKeyEvent&>(event);
        const bool down = type == wxEVT_KEY_DOWN;
        const UINT vk = qo_wnd_detail::VirtualKey(key);
        if (vk == 0)
            return false;
        const bool alt = key.AltDown();
        const bool repeat = down && !qo_wnd_detail::KeysDown().insert(vk).second;
        if (!down)
            qo_wnd_detail::KeysDown().erase(vk);
        LPARAM flags = 1;
        if (alt)
            flags |= LPARAM(1) << 29;
        if (!down || repeat)
            flags |= LPARAM(1) << 30;
        if (!down)
            flags |= LPARAM(1) << 31;
        const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        qo_wnd_detail::KeyEventScope modifiers(key, vk, down);
        MSG msg{window->m_hWnd, message, vk, flags, 0, {0, 0}};
        if (!qo_wnd_detail::PreTranslate(window, msg))
            window->QoDispatch(message, vk, flags);
        return true;
    }
    if (type == wxEVT_CHAR)
    {
        auto& key = static_cast<wxKeyEvent&>(event);
        const wxChar ch = key.GetUnicodeKey();
        if (ch == WXK_NONE || ch > 0xFFFF)
            return false;
        const bool alt = key.AltDown();
        const UINT message = alt ? WM_SYSCHAR : WM_CHAR;
        const LPARAM flags = 1 | (alt ? LPARAM(1) << 29 : 0);
        qo_wnd_detail::KeyEventScope modifiers(key, 0, false);
        MSG msg{window->m_hWnd, message, WPARAM(ch), flags, 0, {0, 0}};
        if (!qo_wnd_detail::PreTranslate(window, msg))
            window->QoDispatch(message, WPARAM(ch), flags);
        return true;
    }
    if (type == wxEVT_SET_FOCUS || type == wxEVT_KILL_FOCUS)
    {
        wxWindow* other = static_cast<wxFocusEvent&>(event).GetWindow();
        auto* host = dynamic_cast<QoWxWindowHost*>(other);
        if (host == nullptr && other != nullptr)
            host = dynamic_cast<QoWxWindowHost*>(other->GetParent());
        const WPARAM otherHandle =
            host != nullptr && host->m_owner != nullptr ? reinterpret_cast<WPARAM>(host->m_owner->m_hWnd) : 0;
        window->QoDispatch(type == wxEVT_SET_FOCUS ? WM_SETFOCUS : WM_KILLFOCUS, otherHandle, 0);
        return true;
    }
    UINT message = 0;
    if (type == wxEVT_LEFT_DOWN)
        message = WM_LBUTTONDOWN;
    else if (type == wxEVT_LEFT_UP)
        message = WM_LBUTTONUP;
    else if (type == wxEVT_LEFT_DCLICK)
        message = WM_LBUTTONDBLCLK;
    else if (type == wxEVT_RIGHT_DOWN)
        message = WM_RBUTTONDOWN;
    else if (type == wxEVT_RIGHT_UP)
        message = WM_RBUTTONUP;
    else
        return false;
    message = qo_wnd_detail::DoubleClickMessage(window->m_className, message);
    auto& mouse = static_cast<wxMouseEvent&>(event);
    wxPoint p = mouse.GetPosition();
    // The control's own origin may lie inside the window.
    if (auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
        control != nullptr && window->m_host != nullptr)
        p = window->m_host->ScreenToClient(control->ClientToScreen(p));
    window->QoDispatch(message, qo_wnd_detail::MouseFlags(mouse), MAKELPARAM(p.x, p.y));
    return true;
}

void QoBindScrollCodes(wxEvtHandler* control, const std::function<void(UINT code, int position)>& handler)
{
    struct Mapping
    {
        wxEventTypeTag<wxScrollEvent> type;
        UINT code;
    };
    const Mapping mappings[] = {{wxEVT_SCROLL_TOP, SB_TOP},
                                {wxEVT_SCROLL_BOTTOM, SB_BOTTOM},
                                {wxEVT_SCROLL_LINEUP, SB_LINEUP},
                                {wxEVT_SCROLL_LINEDOWN, SB_LINEDOWN},
                                {wxEVT_SCROLL_PAGEUP, SB_PAGEUP},
                                {wxEVT_SCROLL_PAGEDOWN, SB_PAGEDOWN},
                                {wxEVT_SCROLL_THUMBTRACK, SB_THUMBTRACK},
                                {wxEVT_SCROLL_THUMBRELEASE, SB_THUMBPOSITION},
                                {wxEVT_SCROLL_CHANGED, SB_ENDSCROLL}};
    for (const Mapping& m : mappings)
    {
        UINT code = m.code;
        control->Bind(m.type, [handler, code](wxScrollEvent& event) { handler(code, event.GetPosition()); });
    }
}

void QoRestoreFocusLater(wxWindow* focus)
{
    if (focus == nullptr || wxTheApp == nullptr)
        return;
    wxTheApp->CallAfter(
        [window = wxWeakRef<wxWindow>(focus)]
        {
            if (window != nullptr && window->IsEnabled() && window->IsShownOnScreen() &&
                wxWindow::FindFocus() == nullptr)
                window->SetFocus();
        });
}
