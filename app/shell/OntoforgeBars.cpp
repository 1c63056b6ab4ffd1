/*
 * Fills two docking panes with one child window apiece and offers the language levels in a combo
 * box. Both bars make their content object in the constructor but give it a window in OnCreate, so
 * callers can hold a pointer to it before the window exists; a later resize stretches it over the
 * client area. The overview bar also enters itself in a static pointer, through which the
 * documents pass in their diagram without going through the main window.
 */
#include "app/shell/OntoforgeBars.h"

#include "gui/reldisp/QoRelDispOverviewWnd.h"
#include "rdf/views/QoRDFView_Details_Graph.h"

IMPLEMENT_DYNCREATE(OntoforgeOverviewBar, QoBCGPDockingControlBar)
IMPLEMENT_DYNCREATE(OntoforgeDetailsBar, QoBCGPDockingControlBar)
IMPLEMENT_DYNCREATE(OntoforgeToolbarRDFOWLLevelComboButton, CMFCToolBarComboBoxButton)

BEGIN_MESSAGE_MAP(OntoforgeOverviewBar, QoBCGPDockingControlBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

OntoforgeOverviewBar* OntoforgeOverviewBar::activePane = nullptr;

OntoforgeOverviewBar::OntoforgeOverviewBar() : ownOverview(std::make_unique<QoRelDisp_OverviewWnd>()) {}

OntoforgeOverviewBar::~OntoforgeOverviewBar()
{
    // Another bar may have registered since, so a bar removes just its own entry.
    if (activePane == this)
        activePane = nullptr;
    // The diagram forgets the miniature before it goes.
    ownOverview->SetRelDisp(nullptr);
}

int OntoforgeOverviewBar::OnCreate(LPCREATESTRUCT create)
{
    // A null create structure or a zero extent still gives a window of 1 by 1 pixel, which OnSize
    // stretches later.
    const int width = create != nullptr ? std::max(1, create->cx) : 1;
    const int height = create != nullptr ? std::max(1, create->cy) : 1;
    if (!ownOverview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, width, height),
                             this, 0xFFFF))
        return -1;
    SetOverviewWindow(ownOverview.get());
    // Registered after the miniature has its window, so a failed creation leaves the static
    // pointer as it was.
    activePane = this;
    return 0;
}

void OntoforgeOverviewBar::OnDestroy()
{
    if (activePane == this)
        activePane = nullptr;
    // Cut here while the windows still exist; the destructor repeats it for a bar that never had
    // one.
    ownOverview->SetRelDisp(nullptr);
    Default();
}

void OntoforgeOverviewBar::ShowDiagram(QoRelDisp* diagram)
{
    // A diagram without a window counts as none, so the miniature is emptied.
    if (diagram != nullptr && diagram->GetSafeHwnd() == nullptr)
        diagram = nullptr;
    if (ownOverview->GetRelDisp() != diagram)
        ownOverview->SetRelDisp(diagram);
}

void OntoforgeOverviewBar::ShowDiagramOfActiveView(QoRelDisp* diagram)
{
    if (activePane != nullptr)
        activePane->ShowDiagram(diagram);
}

void OntoforgeOverviewBar::SetOverviewWindow(CWnd* window)
{
    // The pointer is kept even while a window is missing; OnSize then places the window once it
    // exists.
    overview = window;
    if (overview == nullptr || overview->GetSafeHwnd() == nullptr || GetSafeHwnd() == nullptr)
        return;
    RECT client{};
    GetClientRect(&client);
    overview->SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void OntoforgeOverviewBar::OnSize(UINT, int cx, int cy)
{
    if (overview != nullptr && overview->GetSafeHwnd() != nullptr)
        overview->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL OntoforgeOverviewBar::OnEraseBkgnd(CDC* dc)
{
    RECT client{};
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    return TRUE;
}

BEGIN_MESSAGE_MAP(OntoforgeDetailsBar, QoBCGPDockingControlBar)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

OntoforgeDetailsBar::OntoforgeDetailsBar()
    : rendering(std::make_unique<QoRDFView_Details_RenderingBase>()),
      graph(std::make_unique<QoRDFView_Details_Graph>(rendering.get()))
{
}

OntoforgeDetailsBar::~OntoforgeDetailsBar()
{
    // The window goes first, then the graph, then the rendering base, because the graph was built
    // with a pointer to that base.
    if (graph && graph->GetSafeHwnd() != nullptr)
        graph->DestroyWindow();
    graph.reset();
    rendering.reset();
}

int OntoforgeDetailsBar::OnCreate(LPCREATESTRUCT)
{
    RECT client{};
    GetClientRect(&client);
    // Returning -1 from the handling of WM_CREATE makes the creation of the bar itself fail.
    return graph->Create(this, 0, 0, std::max<int>(1, client.right), std::max<int>(1, client.bottom), true,
                         true, 1, false)
               ? 0
               : -1;
}

void OntoforgeDetailsBar::OnSize(UINT, int cx, int cy)
{
    if (graph && graph->GetSafeHwnd() != nullptr)
        graph->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Position and level differ from the third item on: position 2 shows "OWL Lite" with data 4, so
// the level must be read from the item data.
OntoforgeToolbarRDFOWLLevelComboButton::OntoforgeToolbarRDFOWLLevelComboButton()
    : CMFCToolBarComboBoxButton(kCommand, GetCmdMgr()->GetCmdImage(kCommand), 0x3 /* CBS_DROPDOWNLIST */, 100)
{
    // The levels in the order users meet them; the data is the level's number.
    for (const int level : {0, 1, 4, 3, 2})
        AddItem(LevelText(level), DWORD_PTR(level));
}

const char16_t* OntoforgeToolbarRDFOWLLevelComboButton::LevelText(int level)
{
    static constexpr const char16_t* kTexts[] = {u"RDF", u"RDFS (Schema)", u"OWL Full", u"OWL DL",
                                                 u"OWL Lite"};
    return level >= 0 && level < 5 ? kTexts[level] : nullptr;
}
