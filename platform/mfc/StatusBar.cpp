/*
 * Shows a row of text panes through a toolkit status bar that fills this window. m_panes holds
 * each pane's id, text, indicator, style and width; Apply pushes all of it to the toolkit bar,
 * while SetPaneText pushes a single text. An idle handler keeps the lock key panes current through
 * OnUpdateCmdUI. The toolkit bar exists only from OnCreate until DestroyWindow, so code that uses
 * m_bar elsewhere checks it for null first.
 */
#include "platform/mfc/StatusBar.h"

#include <algorithm>

#include <gdk/gdk.h>
#include <wx/aui/aui.h>
#include <wx/dcclient.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "platform/mfc/Frames.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/win32/Resources.h"

IMPLEMENT_DYNAMIC(CMFCStatusBar, CPane)

namespace
{
// A pane's room around its text.
const int textMargin = 12;
// The toolkit's generic bar draws a field's text this far inside the field's borders, on each side,
// and ellipsizes what does not fit between.
const int fieldTextMargin = 2;

// A string resource with the pane's id wins; the built-in names serve only the three lock panes
// when no resource text loads. Any other id without a resource gives an empty indicator.
std::u16string IndicatorText(UINT id)
{
    if (id == 0)
        return {};
    if (HINSTANCE module = AfxFindStringResourceHandle(id))
    {
        char16_t text[256];
        if (LoadStringW(module, id, text, 256) > 0)
            return text;
    }
    switch (id)
    {
    case ID_INDICATOR_CAPS:
        return u"CAP";
    case ID_INDICATOR_NUM:
        return u"NUM";
    case ID_INDICATOR_SCRL:
        return u"SCRL";
    default:
        return {};
    }
}

// Zero means that the id follows no lock key; SetIndicators and OnUpdateCmdUI use it to tell lock
// panes from the rest.
UINT LockKey(UINT id)
{
    switch (id)
    {
    case ID_INDICATOR_CAPS:
        return VK_CAPITAL;
    case ID_INDICATOR_NUM:
        return VK_NUMLOCK;
    case ID_INDICATOR_SCRL:
        return VK_SCROLL;
    default:
        return 0;
    }
}
} // namespace

BEGIN_MESSAGE_MAP(CMFCStatusBar, CPane)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CMFCStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, id);
}

// The extended style is ignored, and Create passes 0 for it.
BOOL CMFCStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id)
{
    return CPane::CreateEx(0, u"StatusBar", u"", style, CRect(0, 0, 200, 22), parent, id);
}

int CMFCStatusBar::OnCreate(LPCREATESTRUCT)
{
    // Nothing here deletes the bar, since wxWidgets destroys child windows with their parent.
    m_bar = new wxStatusBar(QoGetWxWindow(), wxID_ANY,
                            wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE);
    // TextWidth measures with the bar's font, so the font must be set before panes are sized.
    if (auto* font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)))
        m_bar->SetFont(font->font);
    m_bar->SetSize(QoGetWxWindow()->GetClientSize());
    // A pane's width is the room for its text; the toolkit takes a field's borders out of the
    // width it is given, so they are measured once on a field of a known width.
    const int probe = 100;
    m_bar->SetStatusWidths(1, &probe);
    wxRect field;
    // If the field of 100 reports a width of 96, the inset is 2 * 2 + 4 = 8, and a pane 40 wide is
    // later given a field of 48.
    m_fieldInset = 2 * fieldTextMargin;
    if (m_bar->GetFieldRect(0, field))
        m_fieldInset += std::max(0, probe - field.width);
    // Null widths drop the probe's fixed width and let the field stretch again.
    m_bar->SetStatusWidths(1, nullptr);
    // The handler carries its own copy of m_alive and checks it before touching this, because an
    // idle event may still come after DestroyWindow has cleared the flag.
    auto alive = m_alive;
    m_bar->Bind(wxEVT_IDLE,
                [this, alive](wxIdleEvent& event)
                {
                    // Skipped before the early return, so the toolkit's own idle handling runs in
                    // either case.
                    event.Skip();
                    if (!*alive)
                        return;
                    CFrameWnd* frame = GetDockSiteFrameWnd();
                    OnUpdateCmdUI(frame, FALSE);
                });
    return 0;
}

// The flag and m_bar are cleared before the base class tears the window down, so that idle and
// size events arriving meanwhile find nothing to work on.
BOOL CMFCStatusBar::DestroyWindow()
{
    *m_alive = false;
    m_bar = nullptr;
    return CPane::DestroyWindow();
}

void CMFCStatusBar::OnSize(UINT, int cx, int cy)
{
    if (m_bar != nullptr)
        m_bar->SetSize(0, 0, cx, cy);
}

LRESULT CMFCStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The bar's text is the message pane's.
    if (message == WM_SETTEXT)
    {
        // The base class stores the new text first, since QoGetWindowText is read just below. The
        // message pane is the first one with id 0; without such a pane only the window text
        // changes.
        const LRESULT result = CPane::WindowProc(message, wParam, lParam);
        const int index = CommandToIndex(0);
        if (index >= 0)
            SetPaneText(index, QoGetWindowText().c_str());
        return result;
    }
    return CPane::WindowProc(message, wParam, lParam);
}

int CMFCStatusBar::TextWidth(const std::u16string& text) const
{
    // With no bar there is no font to measure with, so 8 pixels per character are assumed: "CAP"
    // counts as 24.
    if (m_bar == nullptr)
        return int(text.size()) * 8;
    wxClientDC dc(m_bar);
    dc.SetFont(m_bar->GetFont());
    return dc.GetTextExtent(QoWxString(text.c_str())).x;
}

BOOL CMFCStatusBar::SetIndicators(const UINT* ids, int count)
{
    // A null array is accepted with count 0, which removes all panes.
    if (count < 0 || (ids == nullptr && count > 0))
        return FALSE;
    m_panes.clear();
    for (int i = 0; i < count; ++i)
    {
        Pane pane;
        pane.id = ids[i];
        pane.indicator = IndicatorText(pane.id);
        if (pane.id == 0)
            pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
        else
        {
            // A lock pane starts blank but its width is measured from the indicator, so the text
            // fits when the lock goes on. With the estimate above, "CAP" gets 24 + 12 = 36.
            pane.text = LockKey(pane.id) != 0 ? std::u16string() : pane.indicator;
            pane.width = TextWidth(pane.indicator) + textMargin;
        }
        m_panes.push_back(pane);
    }
    Apply();
    return TRUE;
}

// Must run after any change to the number, width or style of panes; without a bar it does nothing.
void CMFCStatusBar::Apply()
{
    if (m_bar == nullptr)
        return;
    // The toolkit bar needs at least one field, so an empty pane list still yields one stretching
    // field.
    const int count = std::max(1, int(m_panes.size()));
    std::vector<int> widths(size_t(count), -1);
    std::vector<int> styles(size_t(count), wxSB_NORMAL);
    for (size_t i = 0; i < m_panes.size(); ++i)
    {
        // A negative width makes a toolkit field share the remaining space; a fixed pane gets its
        // text width plus the measured inset. Where both border styles are set, SBPS_NOBORDERS
        // wins over SBPS_POPOUT.
        widths[i] = (m_panes[i].style & SBPS_STRETCH) != 0 ? -1 : m_panes[i].width + m_fieldInset;
        styles[i] = (m_panes[i].style & SBPS_NOBORDERS) != 0 ? wxSB_FLAT
                    : (m_panes[i].style & SBPS_POPOUT) != 0  ? wxSB_RAISED
                                                             : wxSB_SUNKEN;
    }
    // SetStatusWidths expects exactly as many widths as there are fields, so a changed count has
    // to go through SetFieldsCount.
    if (m_bar->GetFieldsCount() != count)
        m_bar->SetFieldsCount(count, widths.data());
    else
        m_bar->SetStatusWidths(count, widths.data());
    m_bar->SetStatusStyles(count, styles.data());
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_bar->GetStatusText(int(i)) != QoWxString(m_panes[i].text.c_str()))
            m_bar->SetStatusText(QoWxString(m_panes[i].text.c_str()), int(i));
}

// An index out of range gives 0, which is also the message pane's id, so the result alone does not
// prove that a pane exists.
UINT CMFCStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[size_t(index)].id : 0;
}

// With duplicate ids the first pane is found; -1 means none.
int CMFCStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return int(i);
    return -1;
}

// Changes the text only: the pane keeps its width, and text too long for it is ellipsized by the
// bar. With update set, the bar repaints at once instead of at the next paint event.
BOOL CMFCStatusBar::SetPaneText(int index, LPCWSTR text, BOOL update)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    m_panes[size_t(index)].text = text != nullptr ? text : u"";
    if (m_bar != nullptr)
    {
        m_bar->SetStatusText(QoWxString(m_panes[size_t(index)].text.c_str()), index);
        if (update)
            m_bar->Update();
    }
    return TRUE;
}

std::u16string CMFCStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[size_t(index)].text : std::u16string();
}

// A lock pane whose lock is off has empty text, so its indicator is returned instead: "CAP" where
// GetPaneText gives nothing.
std::u16string CMFCStatusBar::QoGetPaneFullText(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    const Pane& pane = m_panes[size_t(index)];
    return pane.text.empty() ? pane.indicator : pane.text;
}

// A negative width is ignored. For a stretching pane the width is stored but has no visible
// effect, as Apply looks at the style first.
void CMFCStatusBar::SetPaneWidth(int index, int width)
{
    if (index < 0 || index >= GetCount() || width < 0)
        return;
    m_panes[size_t(index)].width = width;
    Apply();
}

int CMFCStatusBar::GetPaneWidth(int index) const
{
    if (index < 0 || index >= GetCount())
        return 0;
    // A stretching pane's real width is known only to the toolkit. The field rectangle already
    // excludes the borders, so just the text margins come off: 304 gives 300. If no rectangle is
    // available, the stored width is returned.
    if ((m_panes[size_t(index)].style & SBPS_STRETCH) != 0 && m_bar != nullptr)
    {
        wxRect rect;
        if (m_bar->GetFieldRect(index, rect))
            return std::max(0, rect.width - 2 * fieldTextMargin);
    }
    return m_panes[size_t(index)].width;
}

void CMFCStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    id = GetItemID(index);
    style = GetPaneStyle(index);
    width = GetPaneWidth(index);
}

// The pane's text is kept even when the id changes, and the width is not measured anew from the
// new indicator. For a lock pane the next idle update corrects the text. A negative width becomes
// 0 here, whereas SetPaneWidth ignores it.
void CMFCStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane& pane = m_panes[size_t(index)];
    pane.id = id;
    pane.style = style;
    pane.width = std::max(0, width);
    pane.indicator = IndicatorText(id);
    Apply();
}

UINT CMFCStatusBar::GetPaneStyle(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[size_t(index)].style : 0;
}

void CMFCStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount())
        return;
    m_panes[size_t(index)].style = style;
    // SBPS_STRETCH decides how the width is read, so a new style needs the widths laid out again
    // too.
    Apply();
}

// Gives an empty rectangle when there is no bar or no such field. Right and bottom are exclusive:
// a field at x 10 with width 50 ends at 60.
void CMFCStatusBar::GetItemRect(int index, LPRECT rect) const
{
    wxRect field;
    if (rect == nullptr)
        return;
    if (m_bar == nullptr || index < 0 || index >= GetCount() || !m_bar->GetFieldRect(index, field))
    {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // The toolkit bar fills the window, so its coordinates are the window's.
    *rect = RECT{field.x, field.y, field.x + field.width, field.y + field.height};
}

// Returns the stock font that OnCreate also gives the bar.
CFont* CMFCStatusBar::GetFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

bool CMFCStatusBar::QoIsKeyToggled(UINT virtualKey) const
{
    // The toolkit's keymap keeps the locks as the display server last reported them, so an idle
    // update asks the server nothing (the key state queries cost five round trips each time).
    GdkDisplay* display = gdk_display_get_default();
    // Without a display or keymap every lock reads as off, which leaves the lock panes blank.
    GdkKeymap* keymap = display != nullptr ? gdk_keymap_get_for_display(display) : nullptr;
    if (keymap == nullptr)
        return false;
    switch (virtualKey)
    {
    case VK_CAPITAL:
        return gdk_keymap_get_caps_lock_state(keymap);
    case VK_NUMLOCK:
        return gdk_keymap_get_num_lock_state(keymap);
    case VK_SCROLL:
        return gdk_keymap_get_scroll_lock_state(keymap);
    default:
        return false;
    }
}

// Runs on every idle event, so a pane is set only when its text differs, and without forcing a
// repaint. Panes that follow no lock key are left alone, and both parameters are unused.
void CMFCStatusBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    for (size_t i = 0; i < m_panes.size(); ++i)
    {
        const UINT key = LockKey(m_panes[i].id);
        if (key == 0)
            continue;
        const std::u16string shown = QoIsKeyToggled(key) ? m_panes[i].indicator : std::u16string();
        if (shown != m_panes[i].text)
            SetPaneText(int(i), shown.c_str(), FALSE);
    }
}

CSize CMFCStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    // Before the bar exists 22 stands in for its height, and the result is never below 16.
    // QoDescribe takes only the height from here.
    const int height = m_bar != nullptr ? m_bar->GetBestSize().y : 22;
    return CSize(100, std::max(height, 16));
}

void CMFCStatusBar::QoDescribe(wxAuiPaneInfo& info) const
{
    // The base class fills the description first, so that the settings below override its own.
    CPane::QoDescribe(info);
    // Below every other pane, for the whole width; it does not move.
    const CSize size = const_cast<CMFCStatusBar*>(this)->CalcFixedLayout(FALSE, TRUE);
    // In wxAUI a higher layer lies farther from the centre, which keeps the bar outside panes on
    // lower layers. The -1 widths leave the width open, so only the height is fixed.
    info.Bottom()
        .Layer(20)
        .CaptionVisible(false)
        .PaneBorder(false)
        .Gripper(false)
        .Resizable(false)
        .Floatable(false)
        .Movable(false)
        .Dockable(false)
        .CloseButton(false)
        .MinSize(-1, size.cy)
        .BestSize(-1, size.cy);
}
