#include "platform/mfc/Splitter.h"

#include <algorithm>

#include <wx/splitter.h>

// The toolkit's splitter keeps its two panes as plain pointers: a pane destroyed under it (a caller
// that makes a pane again) is dropped here, so that the next layout places the new one.
class QoSplitterPanes : public wxSplitterWindow
{
public:
    QoSplitterPanes(wxWindow* parent, CSplitterWnd* owner)
        : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(),
                           wxSP_LIVE_UPDATE | wxSP_3DSASH | wxSP_NO_XP_THEME),
          m_owner(owner)
    {
        SetSashGravity(0.0);
        // Only a drag of the bar is the user's: the toolkit reports its own moves the same way.
        Bind(wxEVT_LEFT_DOWN,
             [this](wxMouseEvent& event)
             {
                 m_dragging = SashHitTest(event.GetX(), event.GetY());
                 event.Skip();
             });
        Bind(wxEVT_MOUSE_CAPTURE_LOST,
             [this](wxMouseCaptureLostEvent& event)
             {
                 m_dragging = false;
                 event.Skip();
             });
        Bind(wxEVT_SPLITTER_SASH_POS_CHANGED,
             [this](wxSplitterEvent& event)
             {
                 if (m_owner != nullptr && std::exchange(m_dragging, false))
                     m_owner->QoEndRowDrag(event.GetSashPosition(), true);
             });
        // The rows follow the owner's layout, not the toolkit's own rule for a resize.
        Bind(wxEVT_SIZE, [this](wxSizeEvent&) { SizeWindows(); });
        // A double click would unsplit: a static splitter keeps its rows.
        Bind(wxEVT_SPLITTER_DOUBLECLICKED, [](wxSplitterEvent& event) { event.Veto(); });
        Bind(wxEVT_SPLITTER_UNSPLIT, [](wxSplitterEvent& event) { event.Veto(); });
    }

    void RemoveChild(wxWindowBase* child) override
    {
        std::erase_if(m_cwnds, [child](const Entry& entry) { return entry.window == child; });
        if (child == m_windowOne || child == m_windowTwo)
        {
            // Both go: the survivor is placed again with its new partner.
            m_windowOne = nullptr;
            m_windowTwo = nullptr;
        }
        wxSplitterWindow::RemoveChild(child);
    }

    // Puts the windows in place as the two rows (or one alone) with the upper row's height.
    void Place(wxWindow* upper, wxWindow* lower, int height)
    {
        if (m_windowOne != upper || m_windowTwo != lower)
        {
            m_windowOne = nullptr;
            m_windowTwo = nullptr;
            if (upper != nullptr && lower != nullptr)
                SplitHorizontally(upper, lower, height);
            else if (upper != nullptr)
                Initialize(upper);
        }
        if (lower != nullptr)
            SetSashPosition(height, true);
        else if (upper != nullptr)
            SizeWindows();
    }

    void Forget() { m_owner = nullptr; }
    // Layer for tests: a press on the bar starts a drag.
    void StartDrag() { m_dragging = true; }

    struct Entry
    {
        wxWindow* window;
        CWnd* cwnd;
    };
    // The panes moved here from the splitter's own window, with their window objects.
    std::vector<Entry> m_cwnds;

private:
    CSplitterWnd* m_owner;
    bool m_dragging = false;
};

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd()
{
    if (m_panes != nullptr)
        m_panes->Forget();
}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    if (parent == nullptr || rows < 1 || rows > 2 || cols != 1 || GetSafeHwnd() != nullptr)
        return FALSE;
    m_rows.assign(size_t(rows), RowInfo{});
    CRect client;
    parent->GetClientRect(&client);
    if (!CreateEx(0, nullptr, u"", style | WS_CHILD, client, parent, id))
    {
        m_rows.clear();
        return FALSE;
    }
    return TRUE;
}

int CSplitterWnd::OnCreate(LPCREATESTRUCT)
{
    m_panes = new QoSplitterPanes(QoGetWxWindow(), this);
    return 0;
}

void CSplitterWnd::OnDestroy()
{
    // Panes moved into the toolkit's splitter are not among this window's direct children: they are
    // destroyed here, so that their window objects learn of it.
    if (m_panes == nullptr)
        return;
    while (!m_panes->m_cwnds.empty())
    {
        CWnd* pane = m_panes->m_cwnds.back().cwnd;
        m_panes->m_cwnds.pop_back();
        pane->DestroyWindow();
    }
    m_panes->Forget();
    m_panes = nullptr;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initialSize,
                              CCreateContext* context)
{
    if (row < 0 || row >= GetRowCount() || col != 0 || viewClass == nullptr || GetPane(row, col) != nullptr)
        return FALSE;
    CCmdTarget* made = viewClass->CreateObject();
    auto* pane = dynamic_cast<CWnd*>(made);
    if (pane == nullptr)
    {
        delete made;
        return FALSE;
    }
    m_rows[size_t(row)].ideal = std::max(0, int(initialSize.cy));
    CRect rect(0, 0, initialSize.cx, initialSize.cy);
    // A view deletes itself with a window that could not be made.
    return pane->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, rect, this, UINT(IdFromRowCol(row, col)),
                          context);
}

int CSplitterWnd::IdFromRowCol(int row, int col) const
{
    return 0xE900 + row * 16 + col;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || row >= GetRowCount() || col != 0)
        return nullptr;
    const int id = IdFromRowCol(row, col);
    if (CWnd* pane = GetDlgItem(id))
        return pane;
    if (m_panes != nullptr)
        for (const QoSplitterPanes::Entry& entry : m_panes->m_cwnds)
            if (entry.cwnd->GetDlgCtrlID() == id)
                return entry.cwnd;
    return nullptr;
}

void CSplitterWnd::SetRowInfo(int row, int idealHeight, int minimumHeight)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_rows[size_t(row)].ideal = std::max(0, idealHeight);
    m_rows[size_t(row)].minimum = std::max(0, minimumHeight);
}

void CSplitterWnd::GetRowInfo(int row, int& currentHeight, int& minimumHeight) const
{
    currentHeight = 0;
    minimumHeight = 0;
    if (row < 0 || row >= GetRowCount())
        return;
    minimumHeight = m_rows[size_t(row)].minimum;
    if (CWnd* pane = GetPane(row, 0))
        currentHeight = pane->QoGetWxWindow()->GetSize().GetHeight();
}

void CSplitterWnd::RecalcLayout()
{
    if (m_panes == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    m_panes->SetSize(0, 0, client.Width(), client.Height());
    // Panes made with the splitter as their parent move into the toolkit's splitter.
    wxWindow* windows[2] = {nullptr, nullptr};
    for (int row = 0; row < GetRowCount(); ++row)
    {
        CWnd* pane = GetPane(row, 0);
        if (pane == nullptr)
            continue;
        wxWindow* window = pane->QoGetWxWindow();
        if (window->GetParent() != m_panes)
        {
            window->Reparent(m_panes);
            m_panes->m_cwnds.push_back({window, pane});
        }
        // The toolkit keeps a pane at least at its own least size, which is the size it was made
        // with: the rows' least heights are the only limits here.
        window->SetMinSize(wxSize(0, m_rows[size_t(row)].minimum));
        windows[row] = window;
    }
    const int minimum = GetRowCount() > 1 ? std::max(1, m_rows[0].minimum) : 0;
    m_panes->SetMinimumPaneSize(minimum);
    int height = m_rows.empty() ? 0 : m_rows[0].ideal;
    height = std::clamp(height, 0, std::max(0, client.Height() - m_panes->GetSashSize()));
    if (windows[0] != nullptr)
        m_panes->Place(windows[0], windows[1], height);
    else if (windows[1] != nullptr)
        m_panes->Place(windows[1], nullptr, height);
}

void CSplitterWnd::StopTracking(BOOL accept)
{
    const int position = std::exchange(m_trackedPosition, -1);
    if (!accept || position < 0 || m_rows.empty())
        return;
    m_rows[0].ideal = position;
    RecalcLayout();
}

void CSplitterWnd::QoEndRowDrag(int position, bool accept)
{
    m_trackedPosition = position;
    StopTracking(accept ? TRUE : FALSE);
}

wxWindow* CSplitterWnd::QoGetSplitterWindow() const
{
    return m_panes;
}

void CSplitterWnd::OnSize(UINT type, int, int)
{
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

// --- Tabbed view ---

IMPLEMENT_DYNAMIC(CTabView, CView)

BEGIN_MESSAGE_MAP(CTabView, CView)
ON_WM_SIZE()
END_MESSAGE_MAP()

int CTabView::AddView(const CRuntimeClass* viewClass, const std::u16string& label, int index,
                      CCreateContext* context)
{
    if (viewClass == nullptr || GetSafeHwnd() == nullptr)
        return -1;
    CCmdTarget* made = viewClass->CreateObject();
    auto* view = dynamic_cast<CView*>(made);
    if (view == nullptr)
    {
        delete made;
        return -1;
    }
    CCreateContext own;
    if (context == nullptr)
    {
        own.m_pCurrentDoc = GetDocument();
        own.m_pNewViewClass = viewClass;
        context = &own;
    }
    CRect client;
    GetClientRect(&client);
    const UINT id = UINT(0xE900 + 1 + m_views.size());
    if (!view->CreateEx(0, nullptr, u"", WS_CHILD, client, this, id, context))
        return -1;
    if (index < 0 || index > GetTabsNum())
        index = GetTabsNum();
    m_views.insert(m_views.begin() + index, Tab{view, label});
    if (m_active >= index)
        ++m_active;
    return index;
}

BOOL CTabView::SetActiveView(int index)
{
    if (index < 0 || index >= GetTabsNum())
        return FALSE;
    m_active = index;
    CRect client;
    GetClientRect(&client);
    for (int i = 0; i < GetTabsNum(); ++i)
    {
        CView* view = m_views[size_t(i)].view;
        if (i == index)
        {
            view->MoveWindow(&client, TRUE);
            view->ShowWindow(SW_SHOW);
        }
        else
            view->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

CView* CTabView::GetActiveView() const
{
    return GetView(m_active);
}

CView* CTabView::GetView(int index) const
{
    return index >= 0 && index < GetTabsNum() ? m_views[size_t(index)].view : nullptr;
}

const std::u16string& CTabView::GetTabLabel(int index) const
{
    static const std::u16string none;
    return index >= 0 && index < GetTabsNum() ? m_views[size_t(index)].label : none;
}

int CTabView::FindTab(const CView* view) const
{
    for (int i = 0; i < GetTabsNum(); ++i)
        if (m_views[size_t(i)].view == view)
            return i;
    return -1;
}

void CTabView::OnSize(UINT, int width, int height)
{
    if (CView* view = GetActiveView())
        view->MoveWindow(0, 0, width, height, TRUE);
}
