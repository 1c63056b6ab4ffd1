/*
 * Runs a drag as a polling loop inside the process and passes blocks of named formats to and from
 * the toolkit's clipboard. Each pass of the loop reads the mouse and keys, maps the window under
 * the pointer to a registered target, lets that target and the drop source answer, then gives
 * waiting events a short turn. Data moves on demand: a target asks the data object, which asks the
 * source, which renders a delayed block if needed. The drag state is shared by the process, so one
 * drag runs at a time. Clipboard calls share one session in the same way, and blocks read in it
 * live until its close.
 */
#include "platform/mfc/OleDragDrop.h"

#include "platform/mfc/WindowFunctions.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/cursor.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
// Keyed by the upper-cased name. Entries are only added, which RegisterClipboardFormatW relies on
// to derive a new id from the table's size.
std::map<std::u16string, UINT>& FormatIds()
{
    static std::map<std::u16string, UINT> ids;
    return ids;
}

// Holds the spelling of the first registration, which is also the name the toolkit's clipboard
// gets.
std::map<UINT, std::u16string>& FormatNames()
{
    static std::map<UINT, std::u16string> names;
    return names;
}

// The pointers are borrowed: a target takes itself out in Revoke, which its destructor calls, so
// the table does not keep a destroyed target.
std::map<CWnd*, COleDropTarget*>& Targets()
{
    static std::map<CWnd*, COleDropTarget*> targets;
    return targets;
}

bool sessionRunning = false;
// The window that holds the registration, which may be an ancestor of the one under the pointer;
// null between targets.
CWnd* sessionTarget = nullptr;

// Gives the caller a block of its own with the same size and bytes, so that freeing it leaves the
// source's block alone. Null comes back for a null block or when the allocation fails.
HGLOBAL CopyBlock(HGLOBAL block)
{
    if (block == nullptr)
        return nullptr;
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy == nullptr)
        return nullptr;
    if (size != 0)
        std::memcpy(GlobalLock(copy), GlobalLock(block), size);
    GlobalUnlock(copy);
    GlobalUnlock(block);
    return copy;
}

// The registered target of the window or of its nearest ancestor that has one.
COleDropTarget* TargetOf(CWnd*& window)
{
    auto& targets = Targets();
    for (CWnd* w = window; w != nullptr; w = w->GetParent())
        if (auto found = targets.find(w); found != targets.end())
        {
            // The caller's window is moved up to the registered one, so that coordinates and
            // callbacks refer to the window the target knows. Without any target it becomes null,
            // so in DoDragDrop a null window and a null target go together.
            window = w;
            return found->second;
        }
    window = nullptr;
    return nullptr;
}

// Holds back mouse and key input of the program's windows while a drag runs; sees Escape.
class DragInputFilter : public wxEventFilter
{
public:
    // The filter is active for exactly as long as the object lives; DoDragDrop keeps it as a local
    // so that every way out removes it.
    DragInputFilter() { wxEvtHandler::AddFilter(this); }
    ~DragInputFilter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventCategory() != wxEVT_CATEGORY_USER_INPUT)
            return Event_Skip;
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_KEY_DOWN && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
            escape = true;
        // Focus changes are no input to hold back.
        if (type == wxEVT_SET_FOCUS || type == wxEVT_KILL_FOCUS)
            return Event_Skip;
        // Processed ends the event's handling here, so no window of the program reacts to the
        // mouse or keys during the drag.
        return Event_Processed;
    }
    // Stays set once Escape was seen, so a key press shorter than one pass of the drag loop is not
    // lost.
    bool escape = false;
};

// Packs the toolkit's button and modifier state into MK_ bits. Left button with Ctrl, for example,
// gives MK_LBUTTON | MK_CONTROL.
DWORD CurrentKeyState(const wxMouseState& state)
{
    DWORD keys = 0;
    if (state.LeftIsDown())
        keys |= MK_LBUTTON;
    if (state.RightIsDown())
        keys |= MK_RBUTTON;
    if (state.MiddleIsDown())
        keys |= MK_MBUTTON;
    if (state.ShiftDown())
        keys |= MK_SHIFT;
    if (state.ControlDown())
        keys |= MK_CONTROL;
    if (state.AltDown())
        keys |= MK_ALT;
    return keys;
}

// The window of the layer under the screen point. The dragged picture is a pop-up that the look-up
// does not see, so it never hides the window below it.
CWnd* WindowUnder(POINT screen)
{
    HWND found = WindowFromPoint(screen);
    return found != nullptr ? CWnd::FromHandle(found) : nullptr;
}
} // namespace

// Finds or creates the id of a name. Two spellings such as "My Data" and "MY DATA" fold to the
// same key and share an id, while GetClipboardFormatNameW reports the one registered first. Only
// the letters a to z are folded; other characters must match exactly.
UINT RegisterClipboardFormatW(LPCWSTR name)
{
    if (name == nullptr || *name == 0)
        return 0;
    const std::u16string key(name);
    auto& ids = FormatIds();
    // Names compare without case, as the system's atoms do.
    std::u16string folded = key;
    for (char16_t& c : folded)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    if (auto found = ids.find(folded); found != ids.end())
        return found->second;
    // The id is taken before the entry is added: the first name gets 0xC000 and the third 0xC002.
    // Removing entries from the table would let an id be given out twice.
    const UINT id = 0xC000 + UINT(ids.size());
    ids[folded] = id;
    FormatNames()[id] = key;
    return id;
}

int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int size)
{
    auto found = FormatNames().find(format);
    if (found == FormatNames().end() || buffer == nullptr || size <= 0)
        return 0;
    // One place is kept for the terminator: a name of 8 characters with size 5 copies 4, ends the
    // buffer at index 4 and returns 4.
    const int n = std::min(int(found->second.size()), size - 1);
    std::memcpy(buffer, found->second.data(), size_t(n) * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}

// --- data object ---

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC) const
{
    // Asks only whether the format is listed. A delayed block is not rendered for this, so a later
    // GetGlobalData can still return null.
    return m_source != nullptr && m_source->QoOffers(format);
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC) const
{
    if (m_source == nullptr)
        return nullptr;
    return CopyBlock(m_source->QoGetBlock(format));
}

// Wraps the copied block in a medium. The medium is reset first, so after a failure it reads as
// TYMED_NULL and holds no stale handle. After success the block belongs to the caller.
BOOL COleDataObject::GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc) const
{
    if (medium == nullptr)
        return FALSE;
    *medium = STGMEDIUM{TYMED_NULL, nullptr, nullptr};
    // tymed is a set of bits: a request that lists global memory among other kinds is served, one
    // without it is refused.
    if (formatEtc != nullptr && (formatEtc->tymed & TYMED_HGLOBAL) == 0)
        return FALSE;
    HGLOBAL block = GetGlobalData(format, formatEtc);
    if (block == nullptr)
        return FALSE;
    *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
    return TRUE;
}

// --- drop source ---

SCODE COleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    // Escape is tested before the button, so it cancels even when the button is released in the
    // same pass.
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    if ((keyState & m_dwButtonDrop) == 0)
        return DRAGDROP_S_DROP;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// --- data source ---

COleDataSource::~COleDataSource()
{
    Empty();
}

// Frees every block the source holds and forgets its formats, delayed ones included. Handles got
// from QoGetBlock are invalid afterwards; copies from COleDataObject are not affected.
void COleDataSource::Empty()
{
    for (auto& [format, entry] : m_entries)
        if (entry.block != nullptr)
            GlobalFree(entry.block);
    m_entries.clear();
}

// Moves the block from the medium into the source. A medium of another kind is left untouched and
// stays the caller's.
void COleDataSource::CacheData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc)
{
    if (medium == nullptr || medium->tymed != TYMED_HGLOBAL)
        return;
    CacheGlobalData(format, medium->hGlobal, formatEtc);
    // The medium must let go of the handle, or a caller that releases the medium would free a
    // block the source still holds.
    medium->hGlobal = nullptr;
    medium->tymed = TYMED_NULL;
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block, LPFORMATETC formatEtc)
{
    Entry& entry = m_entries[format];
    // Caching the same handle again must not free it, as the entry goes on using it.
    if (entry.block != nullptr && entry.block != block)
        GlobalFree(entry.block);
    entry.block = block;
    entry.delayed = false;
    // Without a description the entry gets the usual one: the whole content (-1) as global memory.
    // A delayed entry passes its description to OnRenderGlobalData.
    entry.formatEtc =
        formatEtc != nullptr ? *formatEtc : FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Offers a format without data. A block already cached for it is freed, so the next QoGetBlock
// asks OnRenderGlobalData.
void COleDataSource::DelayRenderData(CLIPFORMAT format, LPFORMATETC formatEtc)
{
    Entry& entry = m_entries[format];
    if (entry.block != nullptr)
        GlobalFree(entry.block);
    entry.block = nullptr;
    entry.delayed = true;
    entry.formatEtc =
        formatEtc != nullptr ? *formatEtc : FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// The base renders nothing, so a delayed format yields data only when a derived class overrides
// this.
BOOL COleDataSource::OnRenderGlobalData(LPFORMATETC, HGLOBAL*)
{
    return FALSE;
}

bool COleDataSource::QoOffers(CLIPFORMAT format) const
{
    return m_entries.count(format) != 0;
}

// Returns the source's own block, rendering it on the first request. The caller must not free it.
// A failed rendering leaves the entry delayed, so the next request tries again and counts once
// more in m_renderCount.
HGLOBAL COleDataSource::QoGetBlock(CLIPFORMAT format)
{
    auto found = m_entries.find(format);
    if (found == m_entries.end())
        return nullptr;
    Entry& entry = found->second;
    if (entry.delayed && entry.block == nullptr)
    {
        ++m_renderCount;
        HGLOBAL block = nullptr;
        // The callback gets a copy of the description, because it may change or remove the entry
        // that holds the original.
        FORMATETC formatEtc = entry.formatEtc;
        if (OnRenderGlobalData(&formatEtc, &block) && block != nullptr)
        {
            // The entry may have been replaced while rendering.
            found = m_entries.find(format);
            if (found == m_entries.end())
            {
                // The format was withdrawn during rendering, so no entry can own the new block and
                // it is freed here.
                GlobalFree(block);
                return nullptr;
            }
            found->second.block = block;
            found->second.delayed = false;
            return block;
        }
        return nullptr;
    }
    return entry.block;
}

// Drives the whole session and returns when the drop source ends it. The order within a pass
// matters: leave and enter first, then OnDragOver, then the cursor, then the source's decision, so
// that a drop uses the target's answer for the pass's own pointer position.
DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT startRect, COleDropSource* dropSource)
{
    (void)startRect;
    if (sessionRunning || wxTheApp == nullptr)
        return DROPEFFECT_NONE;
    COleDropSource plainSource;
    COleDropSource* source = dropSource != nullptr ? dropSource : &plainSource;
    const wxMouseState start = wxGetMouseState();
    // A button preset by the caller is kept. Otherwise the one held now is stored in the source;
    // with none held the left one is assumed, and the plain source then reports a drop in the
    // first pass.
    if (source->m_dwButtonDrop == 0)
        source->m_dwButtonDrop = start.LeftIsDown()     ? MK_LBUTTON
                                 : start.RightIsDown()  ? MK_RBUTTON
                                 : start.MiddleIsDown() ? MK_MBUTTON
                                                        : MK_LBUTTON;
    sessionRunning = true;
    sessionTarget = nullptr;
    // The window that captured the pointer for the press gives it up: the session follows it.
    if (CWnd::GetCapture() != nullptr)
        ReleaseCapture();

    COleDataObject data(this);
    DragInputFilter filter;
    wxGUIEventLoop loop;
    // Makes the local loop the active one for the session. It is declared after the loop, so it is
    // destroyed first and the former loop is active again before this one goes.
    wxEventLoopActivator active(&loop);
    CWnd* over = nullptr;
    COleDropTarget* target = nullptr;
    DROPEFFECT effect = DROPEFFECT_NONE;
    DROPEFFECT result = DROPEFFECT_NONE;
    // 0: no default cursor set by the session, 1: no entry, 2: arrow.
    int shownCursor = 0;
    // The target and the window under the pointer may go while the session runs: their handles are
    // checked before each call.
    auto targetAlive = [&]
    { return over != nullptr && IsWindow(over->GetSafeHwnd()) && Targets().count(over) != 0; };
    for (;;)
    {
        const wxMouseState state = wxGetMouseState();
        const POINT screen{state.GetX(), state.GetY()};
        DWORD keys = CurrentKeyState(state);
        // The filter catches a short press between two passes; the key state catches an Escape
        // that is held without its event reaching the program's windows.
        const bool escape = filter.escape || wxGetKeyState(WXK_ESCAPE);

        CWnd* window = WindowUnder(screen);
        COleDropTarget* now = TargetOf(window);
        // A target whose window is gone or no longer registered is forgotten without OnDragLeave.
        if (over != nullptr && !targetAlive())
            over = nullptr, target = nullptr;
        POINT client = screen;
        if (window != nullptr)
            window->ScreenToClient(&client);
        // A change of the window or of its target ends one visit before the next begins:
        // OnDragLeave, then OnDragEnter.
        if (window != over || now != target)
        {
            if (target != nullptr && targetAlive())
                target->OnDragLeave(over);
            over = window;
            target = now;
            sessionTarget = over;
            effect = target != nullptr ? target->OnDragEnter(over, &data, keys, CPoint(client.x, client.y))
                                       : DROPEFFECT_NONE;
        }
        // The target answers for the point at once, also on entering: a release right after entering
        // drops with that answer, not with what entering offered.
        if (target != nullptr && targetAlive())
            effect = target->OnDragOver(over, &data, keys, CPoint(client.x, client.y));
        // Limits the target's answer to what the caller of DoDragDrop allows, keeping the scroll
        // bit. With copy and move allowed (1 | 2), an answer of link (4) becomes 0, which shows
        // the no-entry cursor and cannot drop.
        effect &= effects | DROPEFFECT_SCROLL;

        if (source->GiveFeedback(effect) == DRAGDROP_S_USEDEFAULTCURSORS)
        {
            // Set when it changes: the toolkit walks every window to set one.
            const int cursor = (effect & ~DROPEFFECT_SCROLL) == DROPEFFECT_NONE ? 1 : 2;
            if (cursor != shownCursor)
                wxSetCursor(wxCursor(cursor == 1 ? wxCURSOR_NO_ENTRY : wxCURSOR_ARROW));
            shownCursor = cursor;
        }
        else
            shownCursor = 0;

        const SCODE next = source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
        if (next == DRAGDROP_S_DROP || next == DRAGDROP_S_CANCEL)
        {
            // Scrolling is a hint for the time of the drag, not an operation, so a target that
            // answers only with it gets no drop.
            const DROPEFFECT dropped = effect & ~DROPEFFECT_SCROLL;
            if (next == DRAGDROP_S_DROP && target != nullptr && targetAlive() && dropped != DROPEFFECT_NONE)
            {
                const CPoint point(client.x, client.y);
                // OnDropEx is asked first; -1 passes the decision to OnDrop. With dropped = move
                // (2), OnDrop's TRUE makes the result 2 and its FALSE makes it 0.
                DROPEFFECT answer = target->OnDropEx(over, &data, dropped, effects, point);
                if (answer == DROPEFFECT(-1))
                    answer = target->OnDrop(over, &data, dropped, point) ? dropped : DROPEFFECT_NONE;
                result = answer;
            }
            else if (target != nullptr && targetAlive())
                target->OnDragLeave(over);
            break;
        }
        // Paints, timers and posted messages; input stays with the filter.
        loop.DispatchTimeout(10);
        wxTheApp->ProcessPendingEvents();
    }
    if (shownCursor != 0)
        wxSetCursor(wxNullCursor);
    sessionRunning = false;
    sessionTarget = nullptr;
    return result;
}

// --- drop target ---

COleDropTarget::~COleDropTarget()
{
    Revoke();
}

// Binds this target to one window, which must already have a handle. Revoke first gives up the
// window it had before.
BOOL COleDropTarget::Register(CWnd* window)
{
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return FALSE;
    Revoke();
    m_pWnd = window;
    Targets()[window] = this;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (m_pWnd == nullptr)
        return;
    auto found = Targets().find(m_pWnd);
    // Another target may have registered for the window since; its entry must stay, so only an
    // entry that points to this object is erased.
    if (found != Targets().end() && found->second == this)
        Targets().erase(found);
    m_pWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return DROPEFFECT(-1);
}

void COleDropTarget::OnDragLeave(CWnd*) {}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

bool QoIsDragSessionRunning()
{
    return sessionRunning;
}

CWnd* QoGetDragSessionTarget()
{
    return sessionTarget;
}

// --- clipboard ---

namespace
{
struct ClipboardSession
{
    bool open = false;
    // Blocks handed out by GetClipboardData, freed at the close.
    std::vector<HGLOBAL> handedOut;
};

ClipboardSession& Clipboard()
{
    static ClipboardSession session;
    return session;
}

// The toolkit's format for a registered one; false for formats that have no name.
bool ToolkitFormat(UINT format, wxDataFormat& out)
{
    auto found = FormatNames().find(format);
    if (found == FormatNames().end())
        return false;
    // Widens the name one UTF-16 unit at a time, as wchar_t and char16_t are different types.
    std::wstring wide(found->second.begin(), found->second.end());
    out.SetId(wxString(wide.c_str()));
    return true;
}
} // namespace

// Opens the one clipboard session of the process. A second open before the close fails, as does
// one the toolkit refuses.
BOOL OpenClipboard(HWND)
{
    ClipboardSession& session = Clipboard();
    if (session.open || wxTheClipboard == nullptr)
        return FALSE;
    // Chooses the clipboard proper, not the X primary selection that holds the last marked text.
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->Open())
        return FALSE;
    session.open = true;
    return TRUE;
}

// Frees the blocks GetClipboardData gave out, so a caller has to copy what it wants to keep before
// this call.
BOOL CloseClipboard()
{
    ClipboardSession& session = Clipboard();
    if (!session.open)
        return FALSE;
    for (HGLOBAL block : session.handedOut)
        GlobalFree(block);
    session.handedOut.clear();
    session.open = false;
    wxTheClipboard->Close();
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!Clipboard().open)
        return FALSE;
    wxTheClipboard->Clear();
    return TRUE;
}

// Copies the block's bytes into a toolkit data object and frees the block on every path, so the
// caller gives it up even when the call fails. The handle returned on success is a mark of success
// only; it must not be locked or freed.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block)
{
    wxDataFormat id;
    if (!Clipboard().open || block == nullptr || !ToolkitFormat(format, id))
    {
        GlobalFree(block);
        return nullptr;
    }
    auto* data = new wxCustomDataObject(id);
    const SIZE_T size = GlobalSize(block);
    data->SetData(size, GlobalLock(block));
    GlobalUnlock(block);
    GlobalFree(block);
    // The clipboard owns the data object whether or not it takes it.
    return wxTheClipboard->SetData(data) ? block : nullptr;
}

// Reads the bytes of a named format into a new block. The session records the block and frees it
// at the close, so the caller must not. A format that has no registered name gives null.
HGLOBAL GetClipboardData(UINT format)
{
    wxDataFormat id;
    if (!Clipboard().open || !ToolkitFormat(format, id) || !wxTheClipboard->IsSupported(id))
        return nullptr;
    wxCustomDataObject data(id);
    if (!wxTheClipboard->GetData(data))
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, data.GetSize());
    if (block == nullptr)
        return nullptr;
    if (data.GetSize() != 0)
        std::memcpy(GlobalLock(block), data.GetData(), data.GetSize());
    GlobalUnlock(block);
    Clipboard().handedOut.push_back(block);
    return block;
}

bool QoIsRegisteredFormatOnClipboard(UINT format)
{
    wxDataFormat id;
    if (wxTheClipboard == nullptr || !ToolkitFormat(format, id))
        return false;
    // Works inside and outside a session: with one open it uses that, otherwise it opens the
    // clipboard for the query and closes only what it opened.
    const bool opened = !Clipboard().open;
    if (opened && !wxTheClipboard->Open())
        return false;
    wxTheClipboard->UsePrimarySelection(false);
    const bool supported = wxTheClipboard->IsSupported(id);
    if (opened)
        wxTheClipboard->Close();
    return supported;
}
