// Typing latency for qo_textview_bench and its yardstick qo_textview_peer: the same 1,000 key presses
// (letters, Enter, Backspace, "<" and ">" that close start tags) go through the X server (XTest), one
// at a time, to the focused wxStyledTextCtrl of either program; a key is timed from its press until the
// window has painted what it changed. Both programs include this file, so both are driven and timed
// alike; the yardstick links wx alone.

#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

// After wx and the program's headers: Xlib's macros (None, Status, True, ...) would clash with them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace textview_typing
{
using Clock = std::chrono::steady_clock;

// The keys typed at each place: a new line, a start tag closed with ">" (the typing help adds its end
// tag), words with corrections, over and over up to the count.
inline std::vector<KeySym> KeySequence(int count)
{
    static const char cycle[] = "\r<item>abcde\b\bxy\rwords\bz>";
    std::vector<KeySym> keys;
    for (int i = 0; int(keys.size()) < count; ++i)
    {
        const char c = cycle[size_t(i) % (sizeof cycle - 1)];
        keys.push_back(c == '\r' ? XK_Return : c == '\b' ? XK_BackSpace : c == '<' ? XK_less : c == '>' ? XK_greater
                                                                                              : KeySym(c));
    }
    return keys;
}

// The start of the line of the last "</rdf:RDF>": the end of the document's content.
inline long EndPlace(wxStyledTextCtrl* control)
{
    for (int line = control->GetLineCount() - 1; line >= 0; --line)
        if (control->GetLine(line).Contains("</rdf:RDF>"))
            return long(control->PositionFromLine(line));
    return long(control->GetLength());
}

// The start of the first line after the middle of the text that follows a top element's end tag.
inline long MiddlePlace(wxStyledTextCtrl* control)
{
    const int count = control->GetLineCount();
    for (int line = control->LineFromPosition(control->GetLength() / 2); line + 1 < count; ++line)
        if (control->GetLine(line).StartsWith("  </"))
            return long(control->PositionFromLine(line + 1));
    return long(control->GetLength() / 2);
}

// Sees the release of each key: by then the press and its character have been handled.
class ReleaseFilter : public wxEventFilter
{
public:
    ReleaseFilter() { wxEvtHandler::AddFilter(this); }
    ~ReleaseFilter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_KEY_UP)
            released = true;
        return Event_Skip;
    }
    bool released = false;
};

class Typist
{
public:
    explicit Typist(wxStyledTextCtrl* control) : m_control(control), m_display(XOpenDisplay(nullptr))
    {
        m_control->Bind(wxEVT_PAINT, &Typist::OnPaint, this);
    }
    ~Typist()
    {
        m_control->Unbind(wxEVT_PAINT, &Typist::OnPaint, this);
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    // Gives the control the keyboard focus; false when it does not get it within five seconds.
    bool Focus()
    {
        if (m_display == nullptr)
            return false;
        wxWindow* top = wxGetTopLevelParent(m_control);
        top->Raise();
        const Clock::time_point start = Clock::now();
        while (wxWindow::FindFocus() != m_control)
        {
            if (Clock::now() - start > std::chrono::seconds(5))
                return false;
            m_control->SetFocus();
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
        return true;
    }

    // Types the keys at place, each painted; the microseconds of each key.
    std::vector<double> TypeAt(long place, const std::vector<KeySym>& keys)
    {
        m_control->GotoPos(place);
        m_control->EnsureCaretVisible();
        PaintAll();
        std::vector<double> times;
        times.reserve(keys.size());
        ReleaseFilter filter;
        for (KeySym key : keys)
        {
            filter.released = false;
            if (m_trace)
                std::fprintf(stderr, "press %lu\n", key);
            const int before = m_paints;
            const Clock::time_point start = Clock::now();
            Press(key);
            while (!filter.released)
            {
                if (Clock::now() - start > std::chrono::seconds(10))
                {
                    std::fprintf(stderr, "a key was not heard within ten seconds\n");
                    return {};
                }
                wxTheApp->Yield(true);
            }
            // Until the window has painted the change, and once more whatever that paint left.
            const Clock::time_point handled = Clock::now();
            while (m_paints == before && Clock::now() - handled < std::chrono::milliseconds(500))
            {
                m_control->Update();
                if (m_paints == before)
                    wxTheApp->Yield(true);
            }
            m_control->Update();
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        return times;
    }

private:
    void OnPaint(wxPaintEvent& event)
    {
        ++m_paints;
        if (m_trace)
        {
            // QO_TYPING_TRACE: each paint's area on the error stream, to see what a key redraws.
            const wxRect box = m_control->GetUpdateRegion().GetBox();
            std::fprintf(stderr, "paint %d,%d %dx%d\n", box.x, box.y, box.width, box.height);
        }
        event.Skip();
    }

    void Press(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(m_display, key);
        const bool shift = XkbKeycodeToKeysym(m_display, code, 0, 0) != key;
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, False, CurrentTime);
        XFlush(m_display);
    }

    void PaintAll()
    {
        const int before = m_paints;
        m_control->Refresh(false);
        m_control->Update();
        while (m_paints == before)
        {
            wxTheApp->Yield(true);
            m_control->Update();
        }
    }

    wxStyledTextCtrl* m_control;
    Display* m_display;
    int m_paints = 0;
    bool m_trace = std::getenv("QO_TYPING_TRACE") != nullptr;
};

// The median and the 99th percentile (nearest rank) of the times.
inline void Percentiles(std::vector<double> times, double& median, double& p99)
{
    std::sort(times.begin(), times.end());
    median = p99 = 0;
    if (times.empty())
        return;
    median = times.size() % 2 ? times[times.size() / 2]
                              : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    p99 = times[std::min(times.size() - 1, size_t(std::ceil(0.99 * double(times.size()))) - 1)];
}

// Types at the end, then in the middle, and prints per place "place median p99" in microseconds and
// each key's time on the error stream ("key place index microseconds"). False when typing failed.
inline bool RunTyping(wxStyledTextCtrl* control, int count)
{
    Typist typist(control);
    if (!typist.Focus())
    {
        std::fprintf(stderr, "the text window did not get the keyboard focus\n");
        return false;
    }
    const std::vector<KeySym> keys = KeySequence(count);
    const char* names[] = {"end", "middle"};
    for (int i = 0; i < 2; ++i)
    {
        const long place = i == 0 ? EndPlace(control) : MiddlePlace(control);
        const std::vector<double> times = typist.TypeAt(place, keys);
        if (times.size() != keys.size())
            return false;
        for (size_t k = 0; k < times.size(); ++k)
            std::fprintf(stderr, "key %s %zu %.1f\n", names[i], k, times[k]);
        double median = 0, p99 = 0;
        Percentiles(times, median, p99);
        std::printf("%s %.1f %.1f\n", names[i], median, p99);
    }
    std::fflush(stdout);
    return true;
}
} // namespace textview_typing
