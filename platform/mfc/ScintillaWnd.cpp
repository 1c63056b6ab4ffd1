#include "platform/mfc/ScintillaWnd.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>

namespace
{
// Numbers that a changed component used for messages of its own; the stock component means other
// things by several of them, so none of them reaches it.
constexpr UINT refusedMessages[] = {2120, 2196, 2208, 2213, 2214, 2215, 2252, 2253, 2254, 2255, 2256,
                                    2258, 2259, 2292, 2293, 2294, 2446, 2449, 2459, 2460, 2462, 2463,
                                    2466, 2467, 2468, 2469, 2471, 2472, 2500, 2501, 2554, 2555, 2556,
                                    2557, 2558, 2800, 2801, 2802, 3003, 4008, 4009, 4010, 4011, 4012,
                                    4013, 4014, 4015, 4016, 4017, 4020, 4021, 4022, 4023};

std::u16string Utf8ToUtf16(const char* bytes, size_t length)
{
    std::u16string out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length)
    {
        unsigned c = p[i];
        if (c < 0x80)
        {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        unsigned cp = extra > 0 ? c & (0x3Fu >> extra) : 0;
        bool bad = extra < 0 || i + size_t(extra) >= length;
        for (int k = 1; !bad && k <= extra; ++k)
        {
            unsigned t = p[i + size_t(k)];
            bad = (t & 0xC0) != 0x80;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (bad)
        {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        }
        else
            out.push_back(char16_t(cp));
        i += size_t(extra) + 1;
    }
    return out;
}

struct NotificationCode
{
    wxEventTypeTag<wxStyledTextEvent> type;
    UINT code;
};

const std::vector<NotificationCode>& NotificationCodes()
{
    static const std::vector<NotificationCode> codes = {
        {wxEVT_STC_STYLENEEDED, SCN_STYLENEEDED},
        {wxEVT_STC_CHARADDED, SCN_CHARADDED},
        {wxEVT_STC_SAVEPOINTREACHED, SCN_SAVEPOINTREACHED},
        {wxEVT_STC_SAVEPOINTLEFT, SCN_SAVEPOINTLEFT},
        {wxEVT_STC_ROMODIFYATTEMPT, SCN_MODIFYATTEMPTRO},
        {wxEVT_STC_DOUBLECLICK, SCN_DOUBLECLICK},
        {wxEVT_STC_UPDATEUI, SCN_UPDATEUI},
        {wxEVT_STC_MODIFIED, SCN_MODIFIED},
        {wxEVT_STC_MACRORECORD, SCN_MACRORECORD},
        {wxEVT_STC_MARGINCLICK, SCN_MARGINCLICK},
        {wxEVT_STC_NEEDSHOWN, SCN_NEEDSHOWN},
        {wxEVT_STC_PAINTED, SCN_PAINTED},
        {wxEVT_STC_USERLISTSELECTION, SCN_USERLISTSELECTION},
        {wxEVT_STC_DWELLSTART, SCN_DWELLSTART},
        {wxEVT_STC_DWELLEND, SCN_DWELLEND},
        {wxEVT_STC_ZOOM, SCN_ZOOM},
        {wxEVT_STC_HOTSPOT_CLICK, SCN_HOTSPOTCLICK},
        {wxEVT_STC_HOTSPOT_DCLICK, SCN_HOTSPOTDOUBLECLICK},
        {wxEVT_STC_HOTSPOT_RELEASE_CLICK, SCN_HOTSPOTRELEASECLICK},
        {wxEVT_STC_CALLTIP_CLICK, SCN_CALLTIPCLICK},
        {wxEVT_STC_AUTOCOMP_SELECTION, SCN_AUTOCSELECTION},
        {wxEVT_STC_AUTOCOMP_CANCELLED, SCN_AUTOCCANCELLED},
        {wxEVT_STC_AUTOCOMP_CHAR_DELETED, SCN_AUTOCCHARDELETED},
    };
    return codes;
}

// While keys come in, the component's idle work waits until they pause. That work is mostly the
// wrapping of the lines outside the window (after a large text is loaded with word wrap on, a few
// screens of lines at each idle turn, for many seconds); every turn of it changes the scroll range,
// and the toolkit paints the whole window again for each change, so that every key waited for a
// whole paint. The lines the window shows are wrapped when they are painted, whatever waits.
class IdleAfterTyping
{
public:
    static constexpr std::chrono::milliseconds Pause{400};

    IdleAfterTyping()
    {
        wake.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Wake(); });
    }
    IdleAfterTyping(const IdleAfterTyping&) = delete;
    IdleAfterTyping& operator=(const IdleAfterTyping&) = delete;

    // The component; null once its window is gone.
    void SetControl(wxStyledTextCtrl* control)
    {
        this->control = control;
        held = false;
        wake.Stop();
    }

    // Whatever waits goes back to a component that lives on.
    void Release()
    {
        if (control != nullptr && held)
            control->Bind(wxEVT_IDLE, IdleHandler(), control);
        SetControl(nullptr);
    }

    void KeyTyped()
    {
        if (control == nullptr)
            return;
        lastKey = std::chrono::steady_clock::now();
        // The component takes its idle turns through a handler that it binds while it has work.
        if (!held && control->Unbind(wxEVT_IDLE, IdleHandler(), control))
            held = true;
        if (held && !wake.IsRunning())
            wake.StartOnce(int(Pause.count()));
    }

private:
    // The component's own idle handler (protected in its class).
    struct Access : wxStyledTextCtrl
    {
        static auto Handler() { return &Access::OnIdle; }
    };
    static void (wxStyledTextCtrl::*IdleHandler())(wxIdleEvent&) { return Access::Handler(); }

    void Wake()
    {
        if (control == nullptr || !held)
            return;
        const auto since = std::chrono::steady_clock::now() - lastKey;
        if (since < Pause)
        {
            wake.StartOnce(int(std::chrono::ceil<std::chrono::milliseconds>(Pause - since).count()) + 1);
            return;
        }
        held = false;
        control->Bind(wxEVT_IDLE, IdleHandler(), control);
        wxWakeUpIdle();
    }

    wxStyledTextCtrl* control = nullptr;
    std::chrono::steady_clock::time_point lastKey{};
    bool held = false;
    wxTimer wake;
};

// What the window's handlers share with the procedure; the handlers outlive the procedure when the
// toolkit destroys the control later, so they hold this and find the window gone.
struct ScintillaState
{
    CWnd* window = nullptr;
    wxStyledTextCtrl* control = nullptr;
    std::map<int, QoScintillaNotifyFilter> filters;
    bool defaultReached = false;
    bool settingFocus = false;
    // The toolkit's key event being routed to the window, and whether the component has seen it.
    wxKeyEvent* routing = nullptr;
    bool delivered = false;
    // A key event handed to the component itself: its own handler lets it through.
    bool passThrough = false;
    // The character message that follows a key the component took on its key-down.
    bool echoing = false;
    // The bytes of the last text about to be deleted, for the notification after the deletion.
    std::string removed;
    Sci_Position removedAt = -1;
    // The RTF that copy puts beside the text, when the window's owner gives one.
    QoScintillaRichTextSource richText;
    QoScintillaRichRectangleSource richRectangle;
    IdleAfterTyping idleAfterTyping;
};

std::map<const CWnd*, std::weak_ptr<ScintillaState>>& States()
{
    static std::map<const CWnd*, std::weak_ptr<ScintillaState>> states;
    return states;
}

std::shared_ptr<ScintillaState> StateOf(const CWnd* window)
{
    auto it = States().find(window);
    return it != States().end() ? it->second.lock() : nullptr;
}

intptr_t DirectCall(void* pointer, unsigned message, uintptr_t wParam, intptr_t lParam);

std::string ToLf(const char* bytes, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        if (bytes[i] == '\r')
        {
            out.push_back('\n');
            if (i + 1 < length && bytes[i + 1] == '\n')
                ++i;
        }
        else
            out.push_back(bytes[i]);
    }
    return out;
}

// The pieces of a rectangular selection, top to bottom.
std::vector<std::pair<Sci_Position, Sci_Position>> ScintillaRectanglePieces(wxStyledTextCtrl* control)
{
    std::vector<std::pair<Sci_Position, Sci_Position>> ranges;
    for (int n = 0; n < control->GetSelections(); ++n)
        ranges.emplace_back(control->GetSelectionNStart(n), control->GetSelectionNEnd(n));
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

// The RTF of a rectangular selection when the window's owner gives one.
std::string ScintillaRectangleRtf(wxStyledTextCtrl* control)
{
    for (const auto& [window, weak] : States())
        if (auto state = weak.lock(); state != nullptr && state->control == control && state->richRectangle)
            return state->richRectangle(ScintillaRectanglePieces(control));
    return std::string();
}

// The lines of a rectangular selection, top to bottom, each with a line end.
std::string ScintillaRectangleText(wxStyledTextCtrl* control)
{
    const std::vector<std::pair<Sci_Position, Sci_Position>> ranges = ScintillaRectanglePieces(control);
    std::string text;
    for (const auto& [start, end] : ranges)
    {
        if (end > start)
        {
            wxCharBuffer bytes = control->GetTextRangeRaw(int(start), int(end));
            text.append(bytes.data(), bytes.length());
        }
        text.push_back('\n');
    }
    return text;
}

void CopyRange(wxStyledTextCtrl* control, Sci_Position start, Sci_Position end)
{
    if (end <= start)
        return;
    wxCharBuffer bytes = control->GetTextRangeRaw(int(start), int(end));
    std::string rtf;
    for (const auto& [window, weak] : States())
        if (auto state = weak.lock(); state != nullptr && state->control == control && state->richText)
            rtf = state->richText(start, end);
    QoScintillaCopyToClipboard(bytes.data(), bytes.length(), rtf);
}

// A rectangle on the clipboard goes in as one at the caret, over the selection; false when the
// clipboard holds no rectangle.
bool ScintillaPasteRectangle(wxStyledTextCtrl* control)
{
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->Open())
        return false;
    std::string text;
    bool rectangular = wxTheClipboard->IsSupported(wxDataFormat(QoScintillaColumnFormat));
    if (rectangular)
    {
        wxTextDataObject data;
        rectangular = wxTheClipboard->GetData(data);
        if (rectangular)
        {
            const wxString got = data.GetText();
            const wxScopedCharBuffer bytes = got.utf8_str();
            text.assign(bytes.data(), bytes.length());
        }
    }
    wxTheClipboard->Close();
    if (!rectangular)
        return false;
    control->BeginUndoAction();
    if (!control->GetSelectionEmpty())
        control->Clear();
    QoScintillaInsertRectangle(control, control->GetCurrentPos(), text);
    control->EndUndoAction();
    return true;
}

bool IsScintillaPasteKey(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool ctrl = event.RawControlDown() || event.ControlDown();
    if (event.AltDown())
        return false;
    return (ctrl && !event.ShiftDown() && key == 'V') || (event.ShiftDown() && !ctrl && key == WXK_INSERT);
}

// The component's handling of a message, with the clipboard kept to LF line ends and the messages
// of a changed component refused.
intptr_t ComponentMessage(wxStyledTextCtrl* control, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (control == nullptr || QoScintillaIsRefusedMessage(message))
        return 0;
    switch (message)
    {
    case SCI_GETDIRECTFUNCTION:
        return reinterpret_cast<intptr_t>(&DirectCall);
    case SCI_GETDIRECTPOINTER:
        return reinterpret_cast<intptr_t>(control);
    case SCI_SETCODEPAGE:
        // The document stays UTF-8: other code pages would cut characters into bytes.
        return 0;
    case SCI_COPY:
    case SCI_CUT:
    {
        if (control->SelectionIsRectangle() && !control->GetSelectionEmpty())
        {
            const std::string text = ScintillaRectangleText(control);
            QoScintillaCopyToClipboard(text.data(), text.size(), ScintillaRectangleRtf(control), true);
            if (message == SCI_CUT && !control->GetReadOnly())
                control->Clear();
            return 0;
        }
        Sci_Position start = control->GetSelectionStart();
        Sci_Position end = control->GetSelectionEnd();
        if (end <= start)
            return 0;
        CopyRange(control, start, end);
        if (message == SCI_CUT && !control->GetReadOnly())
            control->ReplaceSelection(wxString());
        return 0;
    }
    case SCI_COPYRANGE:
        CopyRange(control, Sci_Position(wParam), Sci_Position(lParam));
        return 0;
    case SCI_PASTE:
        if (!control->GetReadOnly() && ScintillaPasteRectangle(control))
            return 0;
        return control->SendMsg(int(message), wxUIntPtr(wParam), wxIntPtr(lParam));
    case SCI_COPYTEXT:
        if (lParam != 0)
            QoScintillaCopyToClipboard(reinterpret_cast<const char*>(lParam), size_t(wParam));
        return 0;
    default:
        return control->SendMsg(int(message), wxUIntPtr(wParam), wxIntPtr(lParam));
    }
}

intptr_t DirectCall(void* pointer, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return ComponentMessage(static_cast<wxStyledTextCtrl*>(pointer), message, wParam, lParam);
}

bool IsCopyKey(const wxKeyEvent& event, bool& cut)
{
    const int key = event.GetKeyCode();
    const bool ctrl = event.RawControlDown() || event.ControlDown();
    const bool shift = event.ShiftDown();
    const bool alt = event.AltDown();
    if (alt)
        return false;
    if (ctrl && !shift && (key == 'C' || key == WXK_INSERT))
    {
        cut = false;
        return true;
    }
    if ((ctrl && !shift && key == 'X') || (shift && !ctrl && key == WXK_DELETE))
    {
        cut = true;
        return true;
    }
    return false;
}

std::vector<std::string> ScintillaSplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' || text[i] == '\n')
        {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        }
        else
            lines.back().push_back(text[i]);
    }
    // The line end after the last line opens no further line.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The drag under way in this process, with what it started from.
QoScintillaDrag::Source* activeScintillaDrag = nullptr;

} // namespace

struct QoScintillaDrag::Source
{
    wxStyledTextCtrl* control = nullptr;
    // The dragged ranges in the component's positions, in order: one, or a rectangle's lines.
    std::vector<std::pair<int, int>> ranges;
    bool rectangular = false;
    // A drop into the window it came from, or a rectangle dropped anywhere, was done by the windows.
    bool dropHandled = false;
    // A rectangle moved into another window: the drop reports no move to the toolkit.
    bool otherTook = false;
    bool moved = false;
};

namespace
{
// The drop of a drag of this process: true when it was handled here (the toolkit's insertion is
// then not wanted).
bool ScintillaDropOwnDrag(wxStyledTextCtrl* control, wxStyledTextEvent& event)
{
    QoScintillaDrag::Source* drag = activeScintillaDrag;
    if (drag == nullptr || (drag->control != control && !drag->rectangular))
        return false;
    const wxDragResult result = event.GetDragResult();
    if (result != wxDragMove && result != wxDragCopy)
        return false;
    if (control->GetReadOnly())
    {
        event.SetDragResult(wxDragNone);
        return true;
    }
    int pos = event.GetPosition();
    const bool moving = result == wxDragMove && drag->control == control;
    if (moving)
        for (const auto& [start, end] : drag->ranges)
            if (pos > start && pos < end)
            {
                // Onto itself: nothing moves.
                event.SetDragResult(wxDragNone);
                drag->dropHandled = true;
                return true;
            }
    const wxString dropped = event.GetString();
    const wxScopedCharBuffer bytes = dropped.utf8_str();
    const std::string text(bytes.data(), bytes.length());
    control->BeginUndoAction();
    if (moving)
    {
        for (auto it = drag->ranges.rbegin(); it != drag->ranges.rend(); ++it)
        {
            control->DeleteRange(it->first, it->second - it->first);
            if (pos >= it->second)
                pos -= it->second - it->first;
        }
        drag->moved = true;
    }
    if (drag->rectangular)
        QoScintillaInsertRectangle(control, pos, text);
    else
    {
        control->InsertText(pos, wxString::FromUTF8(text.data(), text.size()));
        control->SetSelection(pos, pos + static_cast<int>(text.size()));
    }
    control->EndUndoAction();
    if (drag->control == control)
        drag->dropHandled = true;
    else
        drag->otherTook = result == wxDragMove;
    event.SetDragResult(wxDragNone);
    return true;
}

class ScintillaProcedure : public QoClassProcedure
{
public:
    ScintillaProcedure() : m_state(std::make_shared<ScintillaState>()) {}

    ~ScintillaProcedure() override
    {
        States().erase(m_state->window);
        m_state->window = nullptr;
        m_state->idleAfterTyping.Release();
        m_state->filters.clear();
    }

    void Attach(CWnd* window) override
    {
        wxWindow* host = window->QoGetWxWindow();
        if (host == nullptr)
            return;
        m_state->window = window;
        auto* control = new wxStyledTextCtrl(host, wxID_ANY, wxPoint(0, 0), host->GetClientSize(),
                                             wxBORDER_NONE, wxS("QoScintillaControl"));
        m_state->control = control;
        m_state->idleAfterTyping.SetControl(control);
        control->Bind(wxEVT_DESTROY,
                      [weak = std::weak_ptr<ScintillaState>(m_state), control](wxWindowDestroyEvent& event)
                      {
                          event.Skip();
                          if (auto state = weak.lock(); state != nullptr && event.GetEventObject() == control)
                              state->idleAfterTyping.SetControl(nullptr);
                      });
        States()[window] = m_state;
        // Every modification, the before-events included: the position index of the accessor needs them.
        control->SetModEventMask(SC_MODEVENTMASKALL);
        control->SetEOLMode(wxSTC_EOL_LF);
        control->SetPasteConvertEndings(true);
        std::weak_ptr<ScintillaState> weak = m_state;
        host->Bind(wxEVT_SIZE,
                   [weak, host](wxSizeEvent& event)
                   {
                       if (auto state = weak.lock(); state != nullptr && state->control != nullptr)
                           state->control->SetSize(host->GetClientSize());
                       event.Skip();
                   });
        for (const NotificationCode& entry : NotificationCodes())
        {
            UINT code = entry.code;
            control->Bind(entry.type, [weak, code](wxStyledTextEvent& event) { Notify(weak, code, event); });
        }
        // Drags offer what Copy gives; a drop of this process's own drag is done here.
        control->Bind(wxEVT_STC_START_DRAG,
                      [weak](wxStyledTextEvent& event)
                      {
                          auto state = weak.lock();
                          if (state == nullptr || state->window == nullptr || activeScintillaDrag != nullptr)
                              return;
                          const int flags = event.GetDragFlags();
                          event.SetString(wxString());
                          QoScintillaDrag drag(state->window);
                          if (drag.Data() == nullptr)
                              return;
                          wxDropSource source(*drag.Data(), state->control);
                          drag.Finish(source.DoDragDrop(flags));
                      });
        control->Bind(wxEVT_STC_DO_DROP,
                      [control](wxStyledTextEvent& event)
                      {
                          if (!ScintillaDropOwnDrag(control, event))
                              event.Skip();
                      });
        control->Bind(wxEVT_KEY_DOWN, [weak, host](wxKeyEvent& event) { RouteKey(weak, host, event, true); });
        control->Bind(wxEVT_KEY_UP, [weak, host](wxKeyEvent& event) { RouteKey(weak, host, event, false); });
        control->Bind(wxEVT_CHAR, [weak, host](wxKeyEvent& event) { RouteKey(weak, host, event, false); });
        control->Bind(wxEVT_SET_FOCUS,
                      [weak](wxFocusEvent& event)
                      {
                          event.Skip();
                          auto state = weak.lock();
                          if (state == nullptr || state->window == nullptr || state->settingFocus)
                              return;
                          state->window->QoDispatch(WM_SETFOCUS, 0, 0);
                      });
        control->Bind(wxEVT_KILL_FOCUS,
                      [weak](wxFocusEvent& event)
                      {
                          event.Skip();
                          auto state = weak.lock();
                          if (state == nullptr || state->window == nullptr)
                              return;
                          state->window->QoDispatch(WM_KILLFOCUS, 0, 0);
                      });
    }

    bool Handle(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        (void)window;
        wxStyledTextCtrl* control = m_state->control;
        if (control == nullptr)
            return false;
        if (message >= 2000 && message < 5000)
        {
            result = LRESULT(ComponentMessage(control, message, wParam, lParam));
            return true;
        }
        switch (message)
        {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // The key reached the default handling: the component is to see it.
            m_state->defaultReached = true;
            result = 0;
            return true;
        case WM_SYSCHAR:
            // Menu keys go on to the toolkit.
            m_state->defaultReached = true;
            result = 0;
            return true;
        case WM_CHAR:
            // The component types the character at once, as its own typing does (selection,
            // overtype, undo grouping), so that the window's handler goes on after it.
            m_state->defaultReached = true;
            if (!m_state->echoing)
                TypeCharacter(*m_state, static_cast<wxChar>(wParam));
            result = 0;
            return true;
        case WM_SETFOCUS:
            if (!control->HasFocus())
            {
                m_state->settingFocus = true;
                QoSetFocusWhenMade(control);
                m_state->settingFocus = false;
            }
            result = 0;
            return true;
        case WM_REFLECT_BASE + WM_NOTIFY:
            // Nobody on the window took the notification: its parent hears it.
            if (CWnd* parent = window->GetParent(); parent != nullptr)
            {
                auto* header = reinterpret_cast<NMHDR*>(lParam);
                result = parent->SendMessage(WM_NOTIFY, WPARAM(header->idFrom), lParam);
            }
            return true;
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_PAINT:
            result = 0;
            return true;
        default:
            return false;
        }
    }

private:
    static void RouteKey(const std::weak_ptr<ScintillaState>& weak, wxWindow* host, wxKeyEvent& event,
                         bool down)
    {
        auto state = weak.lock();
        if (state == nullptr || state->window == nullptr)
        {
            event.Skip();
            return;
        }
        if (event.GetEventType() == wxEVT_CHAR && event.GetUnicodeKey() > 0xFFFF)
        {
            // A character outside the window messages' 16 bits goes to the component as it is.
            event.Skip();
            return;
        }
        if (state->passThrough)
        {
            event.Skip();
            return;
        }
        if (event.GetEventType() != wxEVT_KEY_UP)
            state->idleAfterTyping.KeyTyped();
        state->defaultReached = false;
        state->delivered = false;
        wxKeyEvent* outer = state->routing;
        state->routing = &event;
        wxKeyEvent copy(event);
        copy.SetEventObject(host);
        host->GetEventHandler()->ProcessEvent(copy);
        state->routing = outer;
        if (state->window == nullptr || !state->defaultReached || state->delivered)
            return;
        bool cut = false;
        if (down && IsCopyKey(event, cut))
        {
            ComponentMessage(state->control, cut ? SCI_CUT : SCI_COPY, 0, 0);
            return;
        }
        if (down && IsScintillaPasteKey(event))
        {
            ComponentMessage(state->control, SCI_PASTE, 0, 0);
            return;
        }
        wxChar echo = 0;
        if (down && event.GetEventType() == wxEVT_KEY_DOWN && !event.ControlDown() && !event.AltDown())
        {
            switch (event.GetKeyCode())
            {
            case WXK_RETURN:
            case WXK_NUMPAD_ENTER:
                echo = u'\r';
                break;
            case WXK_TAB:
                echo = u'\t';
                break;
            case WXK_BACK:
                echo = 8;
                break;
            case WXK_ESCAPE:
                echo = 27;
                break;
            default:
                break;
            }
        }
        if (echo == 0)
        {
            event.Skip();
            return;
        }
        // The component takes the key now; a key it consumes makes no character event of the
        // toolkit, so the window hears Enter, Tab, Backspace and Escape as characters after it.
        if (!Deliver(*state, event) || state->window == nullptr)
            return;
        wxKeyEvent character(wxEVT_CHAR, event);
        character.m_keyCode = echo;
        character.m_uniChar = echo;
        character.SetEventObject(host);
        state->echoing = true;
        host->GetEventHandler()->ProcessEvent(character);
        state->echoing = false;
    }

    // Hands a key event to the component's own handlers; true when it consumed the event.
    static bool Deliver(ScintillaState& state, const wxKeyEvent& event)
    {
        wxKeyEvent copy(event);
        copy.SetEventObject(state.control);
        state.passThrough = true;
        const bool consumed = state.control->ProcessWindowEvent(copy);
        state.passThrough = false;
        state.delivered = true;
        return consumed;
    }

    static void TypeCharacter(ScintillaState& state, wxChar ch)
    {
        if (state.routing != nullptr && state.routing->GetEventType() == wxEVT_CHAR)
        {
            // A combination with Ctrl or Alt (not both, which is AltGr) is the toolkit's after the
            // component: the toolkit's event goes on as before.
            const wxKeyEvent& routed = *state.routing;
            if (!state.delivered && routed.ControlDown() == routed.AltDown())
                Deliver(state, routed);
            return;
        }
        // A character sent as a message: control characters are the key-down's business.
        if (ch < 0x20 || ch == 0x7F)
            return;
        wxKeyEvent character(wxEVT_CHAR);
        character.m_keyCode = ch < 0x80 ? static_cast<int>(ch) : static_cast<int>(WXK_NONE);
        character.m_uniChar = ch;
        state.control->SetLastKeydownProcessed(false);
        const bool wasDelivered = state.delivered;
        Deliver(state, character);
        state.delivered = wasDelivered;
    }

    static void Notify(const std::weak_ptr<ScintillaState>& weak, UINT code, wxStyledTextEvent& event)
    {
        auto state = weak.lock();
        if (state == nullptr || state->window == nullptr)
            return;
        CWnd* window = state->window;
        wxStyledTextCtrl* control = state->control;
        SCNotification n{};
        n.nmhdr.hwndFrom = window->GetSafeHwnd();
        n.nmhdr.idFrom = UINT_PTR(window->GetDlgCtrlID());
        n.nmhdr.code = code;
        n.position = event.GetPosition();
        n.ch = event.GetKey();
        n.modifiers = event.GetModifiers();
        n.modificationType = event.GetModificationType();
        n.length = event.GetLength();
        n.linesAdded = event.GetLinesAdded();
        n.message = event.GetMessage();
        n.wParam = uintptr_t(event.GetWParam());
        n.lParam = intptr_t(event.GetLParam());
        n.line = event.GetLine();
        n.foldLevelNow = event.GetFoldLevelNow();
        n.foldLevelPrev = event.GetFoldLevelPrev();
        n.margin = event.GetMargin();
        n.listType = event.GetListType();
        n.x = event.GetX();
        n.y = event.GetY();
        n.token = event.GetToken();
        n.annotationLinesAdded = event.GetAnnotationsLinesAdded();
        n.updated = event.GetUpdated();
        std::string bytes;
        if (code == SCN_MODIFIED)
        {
            const int type = n.modificationType;
            if ((type & (SC_MOD_INSERTTEXT | SC_MOD_BEFOREDELETE)) != 0 && n.length > 0)
            {
                wxCharBuffer range = control->GetTextRangeRaw(int(n.position), int(n.position + n.length));
                bytes.assign(range.data(), range.length());
                if ((type & SC_MOD_BEFOREDELETE) != 0)
                {
                    state->removed = bytes;
                    state->removedAt = n.position;
                }
            }
            else if ((type & SC_MOD_DELETETEXT) != 0 && state->removedAt == n.position &&
                     Sci_Position(state->removed.size()) == n.length)
                bytes = state->removed;
            else if ((type & SC_MOD_BEFOREINSERT) != 0)
                bytes = event.GetString().ToStdString(wxConvUTF8);
        }
        else if (!event.GetString().empty())
            bytes = event.GetString().ToStdString(wxConvUTF8);
        std::u16string text = Utf8ToUtf16(bytes.data(), bytes.size());
        n.rawText = bytes.empty() ? nullptr : bytes.data();
        n.rawLength = Sci_Position(bytes.size());
        n.text = bytes.empty() ? nullptr : text.c_str();
        // The filters may remove themselves while they run.
        std::vector<QoScintillaNotifyFilter> filters;
        for (auto& [key, filter] : state->filters)
            filters.push_back(filter);
        for (auto& filter : filters)
            filter(n);
        if (state->window == nullptr)
            return;
        window->SendMessage(WM_REFLECT_BASE + WM_NOTIFY, WPARAM(n.nmhdr.idFrom),
                            reinterpret_cast<LPARAM>(&n));
    }

    std::shared_ptr<ScintillaState> m_state;
};
} // namespace

bool QoScintillaIsRefusedMessage(UINT message)
{
    return std::find(std::begin(refusedMessages), std::end(refusedMessages), message) !=
           std::end(refusedMessages);
}

wxStyledTextCtrl* QoScintillaControl(const CWnd* window)
{
    auto state = StateOf(window);
    return state != nullptr ? state->control : nullptr;
}

int QoScintillaAddNotifyFilter(const CWnd* window, QoScintillaNotifyFilter filter)
{
    auto state = StateOf(window);
    if (state == nullptr)
        return 0;
    // Keys are unique across windows: a stale key removes nothing of another window.
    static int nextKey = 0;
    int key = ++nextKey;
    state->filters.emplace(key, std::move(filter));
    return key;
}

void QoScintillaRemoveNotifyFilter(const CWnd* window, int key)
{
    if (auto state = StateOf(window); state != nullptr)
        state->filters.erase(key);
}

void QoScintillaCopyToClipboard(const char* bytes, size_t length, const std::string& rtf, bool rectangular)
{
    std::string text = ToLf(bytes, length);
    if (!wxTheClipboard->Open())
        return;
    auto* data = new wxDataObjectComposite();
    data->Add(new wxTextDataObject(wxString::FromUTF8(text.data(), text.size())), true);
    if (!rtf.empty())
    {
        auto* rich = new wxCustomDataObject(wxDataFormat(QoScintillaRtfFormat));
        rich->SetData(rtf.size(), rtf.data());
        data->Add(rich);
    }
    if (rectangular)
    {
        // The marker's content is never read: its presence is the mark.
        auto* marker = new wxCustomDataObject(wxDataFormat(QoScintillaColumnFormat));
        marker->SetData(1, "1");
        data->Add(marker);
    }
    wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
}

void QoScintillaSetRichTextSource(const CWnd* window, QoScintillaRichTextSource source)
{
    if (auto state = StateOf(window); state != nullptr)
        state->richText = std::move(source);
}

void QoScintillaSetRichRectangleSource(const CWnd* window, QoScintillaRichRectangleSource source)
{
    if (auto state = StateOf(window); state != nullptr)
        state->richRectangle = std::move(source);
}

std::unique_ptr<QoClassProcedure> QoMakeScintillaProcedure(const std::u16string& className)
{
    if (className.size() != 9)
        return nullptr;
    static constexpr char16_t lower[] = u"scintilla";
    for (size_t i = 0; i < className.size(); ++i)
    {
        char16_t c = className[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != lower[i])
            return nullptr;
    }
    return std::make_unique<ScintillaProcedure>();
}

void QoScintillaInsertRectangle(wxStyledTextCtrl* control, Sci_Position pos, const std::string& utf8)
{
    if (control == nullptr)
        return;
    const std::vector<std::string> lines = ScintillaSplitLines(utf8);
    const int first = control->LineFromPosition(int(pos));
    const int column = control->GetColumn(int(pos));
    const int mode = control->GetEOLMode();
    const wxString lineEnd = mode == wxSTC_EOL_CRLF ? wxString("\r\n")
                             : mode == wxSTC_EOL_CR ? wxString("\r")
                                                    : wxString("\n");
    control->BeginUndoAction();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int line = first + int(i);
        if (line >= control->GetLineCount())
            control->InsertText(control->GetLength(), lineEnd);
        const int lineEndPos = control->GetLineEndPosition(line);
        const int endColumn = control->GetColumn(lineEndPos);
        int at = 0;
        if (endColumn < column)
        {
            control->InsertText(lineEndPos, wxString(' ', size_t(column - endColumn)));
            at = control->GetLineEndPosition(line);
        }
        else
            at = control->FindColumn(line, column);
        control->InsertText(at, wxString::FromUTF8(lines[i].data(), lines[i].size()));
    }
    control->EndUndoAction();
    control->GotoPos(int(pos));
}

QoScintillaDrag::QoScintillaDrag(const CWnd* window)
{
    auto state = StateOf(window);
    if (state == nullptr || state->control == nullptr || state->control->GetSelectionEmpty())
        return;
    wxStyledTextCtrl* control = state->control;
    auto taken = std::make_unique<Source>();
    taken->control = control;
    taken->rectangular = control->SelectionIsRectangle();
    std::string text;
    std::string rtf;
    if (taken->rectangular)
    {
        for (int n = 0; n < control->GetSelections(); ++n)
            taken->ranges.emplace_back(control->GetSelectionNStart(n), control->GetSelectionNEnd(n));
        std::sort(taken->ranges.begin(), taken->ranges.end());
        text = ScintillaRectangleText(control);
        if (state->richRectangle)
            rtf = state->richRectangle(ScintillaRectanglePieces(control));
    }
    else
    {
        const int start = control->GetSelectionStart();
        const int end = control->GetSelectionEnd();
        taken->ranges.emplace_back(start, end);
        wxCharBuffer bytes = control->GetTextRangeRaw(start, end);
        text.assign(bytes.data(), bytes.length());
        if (state->richText)
            rtf = state->richText(start, end);
    }
    text = ToLf(text.data(), text.size());
    data = new wxDataObjectComposite();
    data->Add(new wxTextDataObject(wxString::FromUTF8(text.data(), text.size())), true);
    if (!rtf.empty())
    {
        auto* rich = new wxCustomDataObject(wxDataFormat(QoScintillaRtfFormat));
        rich->SetData(rtf.size(), rtf.data());
        data->Add(rich);
    }
    if (taken->rectangular)
    {
        auto* marker = new wxCustomDataObject(wxDataFormat(QoScintillaColumnFormat));
        marker->SetData(1, "1");
        data->Add(marker);
    }
    source = taken.release();
    activeScintillaDrag = source;
}

QoScintillaDrag::~QoScintillaDrag()
{
    if (activeScintillaDrag == source)
        activeScintillaDrag = nullptr;
    delete source;
    delete data;
}

void QoScintillaDrag::Finish(wxDragResult result)
{
    if (source == nullptr)
        return;
    if (activeScintillaDrag == source)
        activeScintillaDrag = nullptr;
    // Moved elsewhere: the text leaves its place, as one undo step.
    wxStyledTextCtrl* control = source->control;
    if ((result == wxDragMove || source->otherTook) && !source->dropHandled && !source->moved &&
        !control->GetReadOnly())
    {
        control->BeginUndoAction();
        for (auto it = source->ranges.rbegin(); it != source->ranges.rend(); ++it)
            control->DeleteRange(it->first, it->second - it->first);
        control->EndUndoAction();
        source->moved = true;
    }
}
