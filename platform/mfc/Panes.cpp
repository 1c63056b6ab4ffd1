/*
 * Places the frame's panes through wxWidgets' wxAuiManager. Creating a pane under a CMDIFrameWndEx
 * registers it with the frame's docking manager, which asks the pane to describe itself and keeps
 * that as a wxAuiPaneInfo; later calls on the pane edit this info, and a layout brings it to the
 * screen. Layout requests pass through one gate that either runs them or marks them pending, while
 * a deferral scope is open or the first paint is awaited. Panes and manager point at each other,
 * so both ends are cleared whenever either goes. Saved layouts are the toolkit's perspective
 * texts, checked completely before they are applied.
 */
#include "platform/mfc/Panes.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include <gtk/gtk.h>
#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>

#include "platform/mfc/Frames.h"

IMPLEMENT_DYNAMIC(CBasePane, CWnd)
IMPLEMENT_DYNAMIC(CPane, CBasePane)
IMPLEMENT_DYNAMIC(CDockablePane, CPane)
IMPLEMENT_DYNAMIC(CTabbedPane, CDockablePane)

namespace
{
// The name QoSetCentre registers the centre window under. Pane names are decimal numbers, so the
// two cannot collide.
const char* const centreName = "MDIClient";

// The control id in decimal is the pane's name in a saved layout, so ids must be distinct and stay
// the same between runs for QoLoadLayout to match them.
wxString PaneName(const CBasePane* pane)
{
    return wxString::Format("%u", unsigned(pane->GetDlgCtrlID()));
}

// The side of an alignment: the style's own side first, else the first side docking allows.
int Direction(DWORD alignment)
{
    // The sides are tested in a fixed order, so a mask with several bits gives the first match:
    // bottom and left together give wxAUI_DOCK_BOTTOM.
    if ((alignment & CBRS_ALIGN_TOP) != 0)
        return wxAUI_DOCK_TOP;
    if ((alignment & CBRS_ALIGN_BOTTOM) != 0)
        return wxAUI_DOCK_BOTTOM;
    if ((alignment & CBRS_ALIGN_LEFT) != 0)
        return wxAUI_DOCK_LEFT;
    if ((alignment & CBRS_ALIGN_RIGHT) != 0)
        return wxAUI_DOCK_RIGHT;
    // A mask without a side bit still gives a usable side, the top.
    return wxAUI_DOCK_TOP;
}

// The reverse of Direction for a single side. The centre or no direction gives 0, which
// GetCurrentAlignment takes as "ask the pane's style instead".
DWORD Alignment(int direction)
{
    switch (direction)
    {
    case wxAUI_DOCK_TOP:
        return CBRS_ALIGN_TOP;
    case wxAUI_DOCK_BOTTOM:
        return CBRS_ALIGN_BOTTOM;
    case wxAUI_DOCK_LEFT:
        return CBRS_ALIGN_LEFT;
    case wxAUI_DOCK_RIGHT:
        return CBRS_ALIGN_RIGHT;
    default:
        return 0;
    }
}

// Rows at the top and bottom run along x and stack along y; at the left and right it is the other
// way round. DockPane picks its axes by this.
bool Horizontal(int direction)
{
    return direction == wxAUI_DOCK_TOP || direction == wxAUI_DOCK_BOTTOM;
}

// Splits a perspective at its unescaped delimiters; escapes stay in the pieces.
std::vector<wxString> SplitEscaped(const wxString& text, wxUniChar delimiter)
{
    std::vector<wxString> parts;
    wxString part;
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        // The backslash and the character after it are copied together, so an escaped delimiter
        // does not split: a\|b|c gives a\|b and c. A backslash at the very end counts as an
        // ordinary character.
        if (c == '\\' && i + 1 < text.length())
        {
            part += c;
            part += text[++i];
        }
        else if (c == delimiter)
        {
            parts.push_back(part);
            part.clear();
        }
        else
            part += c;
    }
    // The last piece is added even when empty, so the result has at least one element, and a text
    // that ends with its delimiter gives an empty last piece. Callers skip empty pieces.
    parts.push_back(part);
    return parts;
}

// ToLong succeeds only when the whole text is a number, so "12x" fails. Both bounds are included.
bool IsNumber(const wxString& text, long low, long high)
{
    long value = 0;
    return !text.empty() && text.ToLong(&value) && value >= low && value <= high;
}

// Whether one pane's part of a perspective is complete: every field the toolkit writes, with
// numbers where it writes numbers. The name, or an empty text when the part is not complete.
wxString CheckedPaneName(const wxString& part)
{
    static const char* const numbers[] = {"dir",   "layer",  "row",    "pos",    "prop",
                                          "bestw", "besth",  "minw",   "minh",   "maxw",
                                          "maxh",  "floatx", "floaty", "floatw", "floath"};
    std::map<wxString, wxString> fields;
    for (const wxString& field : SplitEscaped(part, ';'))
    {
        if (field.empty())
            continue;
        // Split at the first equals sign, so a value may contain more of them: caption=a=b stores
        // "a=b". If a key is repeated, the last value counts.
        const int equals = field.Find('=');
        if (equals == wxNOT_FOUND)
            return {};
        fields[field.Left(size_t(equals))] = field.Mid(size_t(equals) + 1);
    }
    if (fields.count("name") == 0 || fields["name"].empty() || fields.count("caption") == 0)
        return {};
    // The state is a set of option bits, so it is read as unsigned and gets no range check here.
    unsigned long state = 0;
    if (fields.count("state") == 0 || !fields["state"].ToULong(&state))
        return {};
    for (const char* key : numbers)
        if (fields.count(key) == 0 || !IsNumber(fields[key], -100000, 100000))
            return {};
    // These three pass the wide range above but need a narrower one: the direction must be one of
    // the toolkit's dock values, 0 (none) to 5 (centre), and layer and row must not be negative.
    if (!IsNumber(fields["dir"], 0, 5) || !IsNumber(fields["layer"], 0, 1000) ||
        !IsNumber(fields["row"], 0, 1000))
        return {};
    return fields["name"];
}
} // namespace

// --- Panes ---

CBasePane::~CBasePane()
{
    // Virtual calls no longer reach derived classes here, so the class is named. This takes the
    // pane out of the manager's lists while the object still exists; after an explicit
    // DestroyWindow both manager pointers are already null.
    CBasePane::DestroyWindow();
}

BOOL CBasePane::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id, LPVOID param)
{
    // The pane bits are kept here and masked out of the window style. They must be stored before
    // the pane is registered below, because QoDescribe reads side and gripper from them.
    m_paneStyle = style & QO_CBRS_PANE_BITS;
    if (!CWnd::CreateEx(exStyle, className, windowName, (style & ~QO_CBRS_PANE_BITS) | WS_CHILD, rect, parent,
                        id, param))
        return FALSE;
    // Registration comes after the window exists, since AddPane refuses a pane without one. Under
    // any other parent the pane has no manager and acts as a plain child window.
    if (auto* frame = dynamic_cast<CMDIFrameWndEx*>(parent); frame != nullptr && frame->GetDockingManager())
        frame->GetDockingManager()->AddPane(this);
    return TRUE;
}

BOOL CBasePane::DestroyWindow()
{
    // Each pointer is cleared before the manager is called, so a second DestroyWindow finds null
    // and does nothing twice. Both calls precede the base class's, because RemovePane needs the
    // toolkit window to detach it.
    if (CDockingManager* waiting = std::exchange(m_rebuildIn, nullptr))
        waiting->QoForgetRebuild(this);
    if (CDockingManager* manager = std::exchange(m_manager, nullptr))
        manager->RemovePane(this);
    return CWnd::DestroyWindow();
}

void CBasePane::SetPaneStyle(DWORD style)
{
    // The style is kept even without a manager, for QoDescribe to use later. With one, the pane
    // info changes at once but the screen only at the next layout, which is not requested here.
    m_paneStyle = style;
    if (wxAuiPaneInfo* info = m_manager != nullptr ? m_manager->QoGetInfo(this) : nullptr)
        info->Gripper((style & CBRS_GRIPPER) != 0);
}

void CBasePane::SetControlBarStyle(DWORD style)
{
    m_controlBarStyle = style;
    if (wxAuiPaneInfo* info = m_manager != nullptr ? m_manager->QoGetInfo(this) : nullptr)
    {
        // A toolbar pane can float whatever the style says, and its close button is left alone;
        // for other panes both follow the style bits.
        info->Floatable(QoIsToolBarPane() || (style & AFX_CBRS_FLOAT) != 0);
        if (!QoIsToolBarPane())
            info->CloseButton((style & AFX_CBRS_CLOSE) != 0);
    }
}

void CBasePane::EnableDocking(DWORD alignment)
{
    // Only the side bits are kept. A pane that is not registered yet gets them through QoDescribe
    // when it is added.
    m_enabledAlignment = alignment & CBRS_ALIGN_ANY;
    if (wxAuiPaneInfo* info = m_manager != nullptr ? m_manager->QoGetInfo(this) : nullptr)
        info->TopDockable((alignment & CBRS_ALIGN_TOP) != 0)
            .BottomDockable((alignment & CBRS_ALIGN_BOTTOM) != 0)
            .LeftDockable((alignment & CBRS_ALIGN_LEFT) != 0)
            .RightDockable((alignment & CBRS_ALIGN_RIGHT) != 0);
}

DWORD CBasePane::GetCurrentAlignment() const
{
    // The manager knows the side only while the pane is docked. Floating or unregistered panes
    // fall back to the side in their style, or the top if it names none.
    const DWORD side = m_manager != nullptr ? m_manager->QoGetDockSide(this) : 0;
    return side != 0 ? side : Alignment(Direction(m_paneStyle & CBRS_ALIGN_ANY));
}

BOOL CBasePane::IsHorizontal() const
{
    return (GetCurrentAlignment() & CBRS_ORIENT_HORZ) != 0;
}

BOOL CBasePane::IsVisible() const
{
    // With a manager the answer comes from the pane info, so after a delayed ShowPane it can
    // differ from the window's own state until the layout runs.
    if (m_manager != nullptr)
        return m_manager->IsPaneVisible(this);
    return IsWindowVisible();
}

BOOL CBasePane::IsFloating() const
{
    return m_manager != nullptr && m_manager->IsPaneFloating(this);
}

BOOL CBasePane::IsDocked() const
{
    return m_manager != nullptr && m_manager->IsPaneDocked(this);
}

void CBasePane::ShowPane(BOOL show, BOOL delay, BOOL)
{
    // With delay the manager only sets the flag and the window follows at the next layout. Without
    // a manager the window is shown or hidden at once and delay has no effect.
    if (m_manager != nullptr)
        m_manager->ShowPane(this, show, delay);
    else
        ShowWindow(show ? SW_SHOW : SW_HIDE);
}

CSize CBasePane::CalcFixedLayout(BOOL, BOOL)
{
    CRect rect;
    GetWindowRect(&rect);
    return CSize(rect.Width(), rect.Height());
}

LRESULT CBasePane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message first, so that the caption below is read after the new
    // text has been taken in.
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_SETTEXT && m_manager != nullptr)
        if (wxAuiPaneInfo* info = m_manager->QoGetInfo(this))
            info->caption = QoWxString(QoPaneCaption().c_str());
    return result;
}

void CBasePane::RecalcLayout()
{
    if (m_manager == nullptr)
        return;
    if (wxAuiPaneInfo* info = m_manager->QoGetInfo(this))
    {
        // The size is worked out for the pane's present orientation, so a toolbar that moved from
        // the top to a side gets a new best size before the layout. Other panes keep the size the
        // toolkit holds.
        const CSize size = CalcFixedLayout(FALSE, IsHorizontal());
        // A fixed pane with a minimum size of its own would stretch with its row.
        if (QoIsToolBarPane())
            info->BestSize(size.cx, size.cy).MinSize(wxDefaultSize);
    }
    m_manager->RecalcLayout();
}

CFrameWnd* CBasePane::GetDockSiteFrameWnd() const
{
    return m_manager != nullptr ? m_manager->QoGetFrame() : nullptr;
}

// Used twice: AddPane takes the whole description for a new pane, and QoLoadLayout takes the
// pane's own properties back from it after loading. It must therefore depend on the pane's
// settings, not on where the pane happens to be.
void CBasePane::QoDescribe(wxAuiPaneInfo& info) const
{
    const CSize size = const_cast<CBasePane*>(this)->CalcFixedLayout(FALSE, TRUE);
    info.Name(PaneName(this))
        .Caption(QoWxString(QoPaneCaption().c_str()))
        .Direction(Direction(m_paneStyle & CBRS_ALIGN_ANY))
        .CaptionVisible(false)
        .Gripper((m_paneStyle & CBRS_GRIPPER) != 0)
        .BestSize(size.cx, size.cy)
        .TopDockable((m_enabledAlignment & CBRS_ALIGN_TOP) != 0)
        .BottomDockable((m_enabledAlignment & CBRS_ALIGN_BOTTOM) != 0)
        .LeftDockable((m_enabledAlignment & CBRS_ALIGN_LEFT) != 0)
        .RightDockable((m_enabledAlignment & CBRS_ALIGN_RIGHT) != 0);
}

// --- Docking panes ---

BOOL CDockablePane::Create(LPCWSTR caption, CWnd* parent, const RECT& rect, BOOL hasGripper, UINT id,
                           DWORD style, DWORD, DWORD controlBarStyle)
{
    // Size and control bar style must be set before CreateEx, which registers the pane and thereby
    // calls QoDescribe, where both are read. A rectangle from (10, 20) to (210, 120) gives 200 by
    // 100.
    m_initialSize = CSize(rect.right - rect.left, rect.bottom - rect.top);
    m_controlBarStyle = controlBarStyle;
    if (hasGripper)
        style |= CBRS_GRIPPER;
    return CreateEx(0, u"DockablePane", caption, style, rect, parent, id);
}

CSize CDockablePane::CalcFixedLayout(BOOL, BOOL)
{
    // The size given at creation, not the current one as in the base class, so the best size does
    // not drift as the pane is resized.
    return m_initialSize;
}

// The base description comes first and the setters here override it, so the gripper stays off even
// when Create added CBRS_GRIPPER to the style.
void CDockablePane::QoDescribe(wxAuiPaneInfo& info) const
{
    CBasePane::QoDescribe(info);
    // The caption carries the pane's name and buttons; the toolkit's gripper is for toolbars.
    info.CaptionVisible(true)
        .Gripper(false)
        .Resizable(true)
        .Floatable((m_controlBarStyle & AFX_CBRS_FLOAT) != 0)
        .CloseButton((m_controlBarStyle & AFX_CBRS_CLOSE) != 0)
        .MinSize(40, 40)
        .Layer(0);
}

// --- Tabbed panes ---

BEGIN_MESSAGE_MAP(CTabbedPane, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

int CTabbedPane::OnCreate(LPCREATESTRUCT)
{
    // The notebook is a child of the pane's window, which destroys it. Until this runs m_tabs is
    // null, which the other methods check for.
    m_tabs = new wxAuiNotebook(QoGetWxWindow(), wxID_ANY, wxPoint(0, 0), QoGetWxWindow()->GetClientSize(),
                               wxAUI_NB_BOTTOM | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    return 0;
}

void CTabbedPane::OnSize(UINT, int cx, int cy)
{
    if (m_tabs != nullptr)
        m_tabs->SetSize(0, 0, cx, cy);
}

BOOL CTabbedPane::AddTab(CWnd* window, BOOL, BOOL activate, BOOL)
{
    auto* tabs = static_cast<wxAuiNotebook*>(m_tabs);
    if (tabs == nullptr || window == nullptr || window->QoGetWxWindow() == nullptr)
        return FALSE;
    // A notebook page must be a child of the notebook, so the window moves there first. Its text
    // at this moment becomes the tab's label; nothing here updates the label later.
    window->QoGetWxWindow()->Reparent(tabs);
    m_windows.push_back(window);
    return tabs->AddPage(window->QoGetWxWindow(), QoWxString(window->QoGetWindowText().c_str()),
                         activate != FALSE);
}

int CTabbedPane::GetTabsNum() const
{
    return int(m_windows.size());
}

CWnd* CTabbedPane::GetTab(int index) const
{
    auto* tabs = static_cast<wxAuiNotebook*>(m_tabs);
    if (tabs == nullptr || index < 0 || size_t(index) >= tabs->GetPageCount())
        return nullptr;
    // The index counts the notebook's pages, not the entries of m_windows, so the page's window is
    // matched back to its CWnd instead of indexing m_windows directly.
    for (CWnd* window : m_windows)
        if (window->QoGetWxWindow() == tabs->GetPage(size_t(index)))
            return window;
    return nullptr;
}

int CTabbedPane::GetActiveTab() const
{
    auto* tabs = static_cast<wxAuiNotebook*>(m_tabs);
    // The toolkit also gives -1 when no page is selected, so callers need only one test.
    return tabs != nullptr ? tabs->GetSelection() : -1;
}

BOOL CTabbedPane::SetActiveTab(int index)
{
    auto* tabs = static_cast<wxAuiNotebook*>(m_tabs);
    if (tabs == nullptr || index < 0 || size_t(index) >= tabs->GetPageCount())
        return FALSE;
    tabs->SetSelection(size_t(index));
    return TRUE;
}

void QoLeaveCoveredPaintsToChildren(wxAuiManager& manager)
{
    // Bound to the manager, this comes before the manager's own paint handler.
    manager.Bind(wxEVT_PAINT,
                 [&manager](wxPaintEvent& event)
                 {
                     // Returning without Skip ends the event here, and the manager's own handler
                     // does not paint. Every other case, a missing managed window included, skips
                     // so that the manager paints as usual.
                     if (const wxWindow* managed = manager.GetManagedWindow();
                         managed != nullptr &&
                         QoUpdateCoveredByChildren(managed, managed->GetUpdateRegion(), false))
                         return;
                     event.Skip();
                 });
}

// --- Docking manager ---

// The managed window's size events reach this first. The frame lays its panes out on its own WM_SIZE
// (RecalcLayout), which the window's own handler sends: the toolkit's manager, whose handler would lay
// them out and draw them once more at once (and its notebooks' with them), does not see them. Nor does
// the frame see an event that repeats the size of the last one: the frame's sizer sends one whenever
// the frame is shown, sized or moved by the window manager, changed or not, and each would lay out
// and paint the whole window again.
namespace
{
class SizeFilter : public wxEvtHandler
{
public:
    explicit SizeFilter(wxWindow* window) : m_window(window) { Bind(wxEVT_SIZE, &SizeFilter::OnSize, this); }

private:
    void OnSize(wxSizeEvent& event)
    {
        // m_sized lets the first event through whatever its size. For 800x600, 800x600, 800x601
        // the first and third are handled; the second ends here, as it is not skipped.
        if (m_sized && event.GetSize() == m_size)
            return;
        // Recorded before the handlers run, so an event of the same size sent from within them is
        // dropped too.
        m_sized = true;
        m_size = event.GetSize();
        // The window's own handlers, past the manager's (the window hides the call: it would start at
        // the top of the pushed handlers, here).
        static_cast<wxEvtHandler*>(m_window)->ProcessEventLocally(event);
    }

    wxWindow* m_window;
    bool m_sized = false;
    wxSize m_size;
};
} // namespace

CDockingManager::CDockingManager(CFrameWnd* frame) : m_frame(frame), m_aui(std::make_unique<wxAuiManager>())
{
    wxWindow* window = frame->QoGetWxWindow();
    // SetManagedWindow pushes the manager onto the window's handlers, and the handler pushed last
    // sees events first. The filter must therefore be pushed after it.
    m_aui->SetManagedWindow(window);
    if (window != nullptr)
    {
        QoLeaveCoveredPaintsToChildren(*m_aui);
        window->PushEventHandler(new SizeFilter(window));
    }
}

CDockingManager::~CDockingManager()
{
    // A waiting pane need not be in m_panes, so QoRelease would not reach it. Without this its
    // later DestroyWindow would call a manager that is gone.
    for (CBasePane* pane : m_rebuilds)
        pane->QoSetRebuildManager(nullptr);
    QoRelease();
}

void CDockingManager::QoRelease()
{
    // The frame goes before its first paint: nothing is laid out any more.
    DropPaintDeferral();
    if (m_aui->GetManagedWindow() == nullptr)
        return;
    // Floating panes' windows come back into the frame, so that they die with it.
    for (CBasePane* pane : m_panes)
    {
        // Cleared so that the pane's own DestroyWindow does not call back into RemovePane.
        pane->QoSetDockingManager(nullptr);
        if (pane->QoGetWxWindow() != nullptr)
            m_aui->DetachPane(pane->QoGetWxWindow());
    }
    m_panes.clear();
    if (m_centre != nullptr)
        m_aui->DetachPane(m_centre);
    m_centre = nullptr;
    wxWindow* window = m_aui->GetManagedWindow();
    // The filter is found by type, since other handlers may have been pushed above it. It must be
    // out of the chain before it is deleted, and the loop must stop then, because the next step
    // would read the deleted handler.
    for (wxEvtHandler* handler = window->GetEventHandler(); handler != nullptr && handler != window;
         handler = handler->GetNextHandler())
        if (auto* filter = dynamic_cast<SizeFilter*>(handler))
        {
            window->RemoveEventHandler(filter);
            delete filter;
            break;
        }
    m_aui->UnInit();
}

void CDockingManager::QoSetCentre(wxWindow* centre)
{
    if (m_centre != nullptr)
        m_aui->DetachPane(m_centre);
    // A null centre just leaves the place empty. Detaching the old centre does not destroy its
    // window.
    m_centre = centre;
    if (centre != nullptr)
        m_aui->AddPane(centre, wxAuiPaneInfo().Name(centreName).CenterPane().PaneBorder(false));
    Layout();
}

// Gives null for a pane that is not registered here, which is how the callers notice it. The
// pointer leads into the toolkit's own list: fetch it anew after panes were added or detached
// instead of keeping it.
wxAuiPaneInfo* CDockingManager::QoGetInfo(const CBasePane* pane) const
{
    if (pane == nullptr || pane->QoGetWxWindow() == nullptr ||
        std::find(m_panes.begin(), m_panes.end(), pane) == m_panes.end())
        return nullptr;
    wxAuiPaneInfo& info = m_aui->GetPane(pane->QoGetWxWindow());
    return info.IsOk() ? &info : nullptr;
}

BOOL CDockingManager::AddPane(CBasePane* pane, BOOL)
{
    if (pane == nullptr || pane->QoGetWxWindow() == nullptr)
        return FALSE;
    // Both cases count as success: a pane that takes no place in the layout is left without a
    // manager, and one already registered is not added twice.
    if (!pane->QoTakesPlaceInLayout() || std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end())
        return TRUE;
    wxAuiPaneInfo info;
    pane->QoDescribe(info);
    info.Show(pane->QoGetWxWindow()->IsShown());
    // Every new pane starts a row of its own behind the shown ones. It is not in m_panes yet, so
    // it does not count itself. No layout is requested; the pane appears with the next one.
    info.Row(NextRow(info.dock_direction, info.dock_layer));
    if (!m_aui->AddPane(pane->QoGetWxWindow(), info))
        return FALSE;
    m_panes.push_back(pane);
    pane->QoSetDockingManager(this);
    return TRUE;
}

void CDockingManager::RemovePane(CBasePane* pane)
{
    auto found = std::find(m_panes.begin(), m_panes.end(), pane);
    if (found == m_panes.end())
        return;
    m_panes.erase(found);
    pane->QoSetDockingManager(nullptr);
    if (pane->QoGetWxWindow() != nullptr)
        m_aui->DetachPane(pane->QoGetWxWindow());
    Layout();
}

// One past the highest row in use: shown panes in rows 0 and 2 give 3, and none gives 0. Hidden
// and floating panes do not count, so a new row may share its number with a hidden pane's.
int CDockingManager::NextRow(int direction, int layer) const
{
    int row = 0;
    for (const CBasePane* pane : m_panes)
        if (wxAuiPaneInfo* info = QoGetInfo(pane); info != nullptr && info->IsDocked() && info->IsShown() &&
                                                   info->dock_direction == direction &&
                                                   info->dock_layer == layer)
            row = std::max(row, info->dock_row + 1);
    return row;
}

void CDockingManager::DockPane(CBasePane* pane, UINT, LPCRECT rect)
{
    wxAuiPaneInfo* info = QoGetInfo(pane);
    if (info == nullptr)
        return;
    // A rectangle means the panes where they are shown.
    if (rect != nullptr)
        QoFlushLayout();
    // The side of the pane's style where that is allowed, else the first allowed side.
    DWORD allowed = pane->GetEnabledAlignment() & (m_alignment != 0 ? m_alignment : CBRS_ALIGN_ANY);
    // With left and right allowed and a style that says top, preferred is 0 and the first allowed
    // side, left, is taken. When nothing is allowed the style's side stands.
    DWORD preferred = pane->GetPaneStyle() & CBRS_ALIGN_ANY & (allowed != 0 ? allowed : CBRS_ALIGN_ANY);
    int direction = Direction(preferred != 0 ? preferred : allowed);
    const int layer = info->dock_layer;
    // Out of its row while its new place is found.
    info->Dock().Direction(direction).Row(-1);
    if (rect != nullptr)
    {
        // The row whose panes the rectangle's middle lies across, on any side.
        const wxPoint middle((rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2);
        for (CBasePane* other : m_panes)
        {
            wxAuiPaneInfo* at = QoGetInfo(other);
            if (other == pane || at == nullptr || !at->IsDocked() || !at->IsShown() ||
                at->dock_layer != layer)
                continue;
            const wxRect r = other->QoGetWxWindow()->GetRect();
            // Only the axis across the row counts: for a top row the middle's y must lie within
            // the pane's height, whatever its x. GetBottom is the last pixel inside, so a pane at
            // y 0 with height 26 covers 0 to 25.
            const bool across = Horizontal(at->dock_direction)
                                    ? middle.y >= r.y && middle.y < r.GetBottom() + 1
                                    : middle.x >= r.x && middle.x < r.GetRight() + 1;
            if (!across)
                continue;
            // After every pane of the row that starts before the rectangle.
            std::vector<std::pair<int, wxAuiPaneInfo*>> row;
            // Hidden members of the row are collected as well, unlike in the search above, so that
            // they are renumbered with the rest and no two share a position.
            for (CBasePane* member : m_panes)
                if (wxAuiPaneInfo* m = QoGetInfo(member); member != pane && m != nullptr && m->IsDocked() &&
                                                          m->dock_direction == at->dock_direction &&
                                                          m->dock_layer == layer &&
                                                          m->dock_row == at->dock_row)
                {
                    const wxRect mr = member->QoGetWxWindow()->GetRect();
                    row.push_back({Horizontal(at->dock_direction) ? mr.x : mr.y, m});
                }
            std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // Positions are dealt out afresh from 0. With members starting at 0, 120 and 300 and a
            // rectangle starting at 150, the first two get 0 and 1, the docked pane 2 and the last
            // 3. A member starting exactly at the rectangle's edge goes after the pane.
            const int start = Horizontal(at->dock_direction) ? rect->left : rect->top;
            int position = 0;
            for (auto& [edge, member] : row)
                if (edge < start)
                    member->Position(position++);
            info->Direction(at->dock_direction).Row(at->dock_row).Position(position++);
            for (auto& [edge, member] : row)
                if (edge >= start)
                    member->Position(position++);
            Layout();
            return;
        }
    }
    // No row was hit, so the pane gets a new one. It is already docked on this side with row -1,
    // which adds only -1 + 1 = 0 in NextRow and so does not raise its own number.
    info->Row(NextRow(direction, layer)).Position(0);
    Layout();
}

// In a dock at the left or right the pane goes before the neighbour in the row's order, that is
// above it. The pane may be floating, but the neighbour must be docked; the sides the pane allows
// are not consulted.
BOOL CDockingManager::DockPaneLeftOf(CBasePane* pane, CBasePane* neighbour)
{
    wxAuiPaneInfo* info = QoGetInfo(pane);
    wxAuiPaneInfo* next = QoGetInfo(neighbour);
    if (info == nullptr || next == nullptr || pane == neighbour || !next->IsDocked())
        return FALSE;
    std::vector<wxAuiPaneInfo*> row;
    for (CBasePane* member : m_panes)
        if (wxAuiPaneInfo* m = QoGetInfo(member);
            member != pane && m != nullptr && m->IsDocked() && m->dock_direction == next->dock_direction &&
            m->dock_layer == next->dock_layer && m->dock_row == next->dock_row)
            row.push_back(m);
    // Stable, so members with equal positions keep their order in m_panes.
    std::stable_sort(row.begin(), row.end(),
                     [](const wxAuiPaneInfo* a, const wxAuiPaneInfo* b)
                     { return a->dock_pos < b->dock_pos; });
    info->Dock().Direction(next->dock_direction).Layer(next->dock_layer).Row(next->dock_row);
    int position = 0;
    // The pane takes the neighbour's number and everything from there moves up one: members A,
    // neighbour, B become A 0, pane 1, neighbour 2, B 3.
    for (wxAuiPaneInfo* member : row)
    {
        if (member == next)
            info->Position(position++);
        member->Position(position++);
    }
    Layout();
    return TRUE;
}

void CDockingManager::FloatPane(CBasePane* pane, const RECT& rect)
{
    wxAuiPaneInfo* info = QoGetInfo(pane);
    if (info == nullptr)
        return;
    info->Float()
        .FloatingPosition(rect.left, rect.top)
        .FloatingSize(rect.right - rect.left, rect.bottom - rect.top);
    Layout();
}

void CDockingManager::ShowPane(CBasePane* pane, BOOL show, BOOL delay)
{
    wxAuiPaneInfo* info = QoGetInfo(pane);
    if (info == nullptr)
        return;
    info->Show(show != FALSE);
    if (!delay)
        Layout();
}

void CDockingManager::RecalcLayout()
{
    if (m_aui->GetManagedWindow() != nullptr)
        Layout();
}

void CDockingManager::Layout()
{
    // While either hold is on, requests are only remembered, so many changes cost one layout when
    // it ends. This does not check for a managed window; callers that may run after QoRelease
    // must.
    if (m_deferred > 0 || m_paintWidget != nullptr)
    {
        m_layoutPending = true;
        return;
    }
    m_layoutPending = false;
    ++m_layouts;
    m_aui->Update();
}

// Runs a waiting layout at once, even under a hold, for callers that read real window places or
// dock sizes. The holds stay on for later requests. Rebuilds go first because they may change what
// is to be laid out.
void CDockingManager::QoFlushLayout()
{
    RunRebuilds();
    if (!m_layoutPending || m_aui->GetManagedWindow() == nullptr)
        return;
    m_layoutPending = false;
    ++m_layouts;
    m_aui->Update();
}

void CDockingManager::QoResumeLayout()
{
    if (m_deferred == 0)
        return;
    // The rebuilds run while the count is still 1, so layouts they ask for are only marked and
    // join the single one below. With two nested scopes the inner end takes 2 to 1 and runs
    // nothing.
    if (m_deferred == 1)
        RunRebuilds();
    if (--m_deferred == 0 && m_layoutPending && m_aui->GetManagedWindow() != nullptr)
        Layout();
}

// FALSE means that nothing was queued. Only a deferral scope counts here, not the wait for the
// first paint. A pane is queued once however often it asks, and its back pointer lets
// DestroyWindow withdraw it.
BOOL CDockingManager::QoRebuildLater(CBasePane* pane)
{
    if (m_deferred == 0 || pane == nullptr)
        return FALSE;
    if (std::find(m_rebuilds.begin(), m_rebuilds.end(), pane) == m_rebuilds.end())
    {
        m_rebuilds.push_back(pane);
        pane->QoSetRebuildManager(this);
    }
    return TRUE;
}

void CDockingManager::QoForgetRebuild(CBasePane* pane)
{
    std::erase(m_rebuilds, pane);
}

void CDockingManager::RunRebuilds()
{
    // In the order asked; a rebuild that asks for another joins the end.
    while (!m_rebuilds.empty())
    {
        // The pane leaves the queue and loses its back pointer before it rebuilds, so it may ask
        // again or be destroyed meanwhile without leaving a stale entry.
        CBasePane* pane = m_rebuilds.front();
        m_rebuilds.erase(m_rebuilds.begin());
        pane->QoSetRebuildManager(nullptr);
        pane->QoRebuildNow();
    }
}

QoDeferredLayout::QoDeferredLayout(CFrameWnd* frame)
{
    // For a frame of another kind, or one without a docking manager, m_docking stays null and the
    // whole scope does nothing, in the destructor too.
    auto* mdi = dynamic_cast<CMDIFrameWndEx*>(frame);
    m_docking = mdi != nullptr ? mdi->GetDockingManager() : nullptr;
    if (m_docking == nullptr)
        return;
    m_docking->QoDeferLayout();
    // Frozen, the toolkit's layout only invalidates: the paint comes once, after the thaw.
    m_frozen = frame->QoGetWxWindow();
    if (m_frozen != nullptr)
        m_frozen->Freeze();
}

QoDeferredLayout::~QoDeferredLayout()
{
    if (m_docking == nullptr)
        return;
    // The layout must run before the thaw, while the window is still frozen.
    m_docking->QoResumeLayout();
    if (m_frozen != nullptr)
        m_frozen->Thaw();
}

void CDockingManager::QoDeferLayoutUntilPainted()
{
    wxFrame* top = m_frame != nullptr ? m_frame->QoGetTopFrame() : nullptr;
    if (m_paintWidget != nullptr || top == nullptr || top->GetHandle() == nullptr)
        return;
    GtkWidget* widget = top->GetHandle();
    // From here on Layout only marks requests as pending. The signal handlers below hold a plain
    // pointer to this manager, so DropPaintDeferral must disconnect them before it goes; QoRelease
    // sees to that.
    m_paintWidget = widget;
    // The frame clock belongs to the realised window; the frames before the map paint nothing.
    m_realizeHandler = g_signal_connect_after(widget, "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                                                  static_cast<CDockingManager*>(self)->WatchFrameClock();
                                              }),
                                              this);
    m_mapHandler = g_signal_connect_after(widget, "map", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                                              static_cast<CDockingManager*>(self)->WatchFrameClock();
                                          }),
                                          this);
    // A window that is already realised will not send "realize" for it again, so the clock is
    // looked up at once.
    if (gtk_widget_get_realized(widget))
        WatchFrameClock();
}

void CDockingManager::WatchFrameClock()
{
    auto* widget = static_cast<GtkWidget*>(m_paintWidget);
    if (widget == nullptr)
        return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (clock == nullptr)
        return;
    // Called from several signals, so the clock may be known already. If the window got a new one,
    // the old handler goes first and only one is ever connected.
    if (m_paintClock != clock)
    {
        if (m_paintClock != nullptr)
            g_signal_handler_disconnect(m_paintClock, m_layoutHandler);
        m_paintClock = clock;
        // After the toolkit's own allocations of the frame, before its paint.
        m_layoutHandler = g_signal_connect_after(
            clock, "layout",
            G_CALLBACK(+[](GdkFrameClock*, gpointer self)
                       {
                           // Layout phases before the window is mapped pass by and the wait goes
                           // on.
                           auto* manager = static_cast<CDockingManager*>(self);
                           if (gtk_widget_get_mapped(static_cast<GtkWidget*>(manager->m_paintWidget)))
                               manager->EndPaintDeferral();
                       }),
            this);
    }
    // Asks for a frame, since the "layout" signal might otherwise not come when nothing else needs
    // one.
    if (gtk_widget_get_mapped(widget))
        gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
}

// Ends the wait without laying out. m_layoutPending stays as it was, so the caller decides what
// becomes of a waiting layout.
void CDockingManager::DropPaintDeferral()
{
    if (m_paintWidget == nullptr)
        return;
    if (m_paintClock != nullptr)
        g_signal_handler_disconnect(m_paintClock, m_layoutHandler);
    g_signal_handler_disconnect(m_paintWidget, m_realizeHandler);
    g_signal_handler_disconnect(m_paintWidget, m_mapHandler);
    m_paintWidget = nullptr;
    m_paintClock = nullptr;
}

void CDockingManager::EndPaintDeferral()
{
    if (m_paintWidget == nullptr)
        return;
    // The wait must end first: with m_paintWidget still set, Layout would only mark itself pending
    // again. If a deferral scope is open, the layout is left to QoResumeLayout.
    DropPaintDeferral();
    if (m_deferred == 0 && m_layoutPending && m_aui->GetManagedWindow() != nullptr)
    {
        // Frozen, the toolkit's layout only invalidates (it would paint each pane at once): the
        // paint that follows draws them all.
        wxWindow* window = m_aui->GetManagedWindow();
        window->Freeze();
        Layout();
        window->Thaw();
    }
}

CBasePane* CDockingManager::FindPaneByID(UINT id) const
{
    for (CBasePane* pane : m_panes)
        if (UINT(pane->GetDlgCtrlID()) == id)
            return pane;
    return nullptr;
}

BOOL CDockingManager::IsPaneVisible(const CBasePane* pane) const
{
    const wxAuiPaneInfo* info = QoGetInfo(pane);
    return info != nullptr && info->IsShown();
}

BOOL CDockingManager::IsPaneFloating(const CBasePane* pane) const
{
    const wxAuiPaneInfo* info = QoGetInfo(pane);
    return info != nullptr && info->IsFloating();
}

// The toolkit counts every pane that does not float as docked, so a hidden pane gives TRUE too.
BOOL CDockingManager::IsPaneDocked(const CBasePane* pane) const
{
    const wxAuiPaneInfo* info = QoGetInfo(pane);
    return info != nullptr && info->IsDocked();
}

DWORD CDockingManager::QoGetDockSide(const CBasePane* pane) const
{
    const wxAuiPaneInfo* info = QoGetInfo(pane);
    // A floating pane's info can still hold its last dock direction, hence the test for docked.
    // Unknown panes give 0 as well.
    return info != nullptr && info->IsDocked() ? Alignment(info->dock_direction) : 0;
}

std::u16string CDockingManager::QoSaveLayout() const
{
    // The sizes of the docks are the last layout's: one that waits for the first paint comes first.
    if (m_paintWidget != nullptr && m_layoutPending)
        const_cast<CDockingManager*>(this)->QoFlushLayout();
    return QoFromWxString(m_aui->SavePerspective());
}

// The whole text is checked before the toolkit gets it, so a text refused by these checks leaves
// the panes as they were.
BOOL CDockingManager::QoLoadLayout(const std::u16string& layout)
{
    const wxString text = QoWxString(layout.c_str(), (long long)layout.size());
    // A text cut short ends inside its last part: the toolkit ends every part with a delimiter.
    if (!text.EndsWith("|") || text.EndsWith("\\|"))
        return FALSE;
    std::vector<wxString> parts = SplitEscaped(text, '|');
    if (parts.empty() || parts.front() != "layout2")
        return FALSE;
    std::set<wxString> described;
    for (size_t i = 1; i < parts.size(); ++i)
    {
        const wxString& part = parts[i];
        if (part.empty())
            continue;
        if (part.StartsWith("dock_size("))
        {
            // In dock_size(1,0,0)=120 the three numbers are direction, layer and row, each 0 to
            // 1000, and the size follows the equals sign.
            const wxString inner = part.AfterFirst('(').BeforeFirst(')');
            const std::vector<wxString> numbers = SplitEscaped(inner, ',');
            if (numbers.size() != 3 || !IsNumber(part.AfterFirst('='), -100000, 100000) ||
                !std::all_of(numbers.begin(), numbers.end(),
                             [](const wxString& n) { return IsNumber(n, 0, 1000); }))
                return FALSE;
            continue;
        }
        const wxString name = CheckedPaneName(part);
        if (name.empty())
            return FALSE;
        // Names without a pane here are let through; the centre's is one of them.
        described.insert(name);
    }
    // The toolkit hides every pane the text does not name.
    for (const CBasePane* pane : m_panes)
        if (described.count(PaneName(pane)) == 0)
            return FALSE;
    // With false the toolkit does not lay out yet: the panes' own properties are put back first,
    // and Layout below respects a hold that is on.
    if (!m_aui->LoadPerspective(text, false))
        return FALSE;
    // The layout says where panes are and whether they show; what kind of pane each is (toolbar or
    // docking pane, its caption, buttons and sizes) stays the pane's own.
    const unsigned placeBits = wxAuiPaneInfo::optionHidden | wxAuiPaneInfo::optionFloating;
    for (const CBasePane* pane : m_panes)
        if (wxAuiPaneInfo* info = QoGetInfo(pane))
        {
            // Only the hidden and floating bits come from the text, all others from the fresh
            // description. A pane saved as floating with a close button it no longer offers comes
            // back floating, but without the button.
            wxAuiPaneInfo own;
            pane->QoDescribe(own);
            info->state = (own.state & ~placeBits) | (info->state & placeBits);
            info->caption = own.caption;
            info->min_size = own.min_size;
            info->max_size = own.max_size;
            // A fixed pane takes its own best size; a resizable one keeps the loaded size.
            if (own.IsFixed())
                info->best_size = own.best_size;
        }
    Layout();
    return TRUE;
}
