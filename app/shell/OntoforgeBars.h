#pragma once

// The main window's docking panes "Overview" and "Details", empty until their contents exist, and
// the language-level chooser of the "View options" toolbar. The "Errors" pane is OntoforgeErrorBar.h.

#include <memory>

#include "gui/controls/QoControlBars.h"

class QoRDFView_Details_Graph;
class QoRelDisp;
class QoRelDisp_OverviewWnd;
class QoRDFView_Details_RenderingBase;

// The "Overview" pane: the miniature of the active document's diagram, over the whole pane. It
// follows the active view: the diagram of a document that shows its model, none otherwise.
class OntoforgeOverviewBar : public QoBCGPDockingControlBar
{
    DECLARE_DYNCREATE(OntoforgeOverviewBar)
public:
    OntoforgeOverviewBar();
    ~OntoforgeOverviewBar() override;
    // The window must be a child of the bar; the bar gives it its whole client area from then on.
    void SetOverviewWindow(CWnd* window);
    CWnd* GetOverviewWindow() const { return overview; }
    QoRelDisp_OverviewWnd* GetOverview() const { return ownOverview.get(); }

    // The pane of the running main window, if it has been created.
    static OntoforgeOverviewBar* GetActivePane() { return activePane; }
    // Shows the miniature of the diagram (one with a window), or none.
    void ShowDiagram(QoRelDisp* diagram);
    static void ShowDiagramOfActiveView(QoRelDisp* diagram);

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);

private:
    CWnd* overview = nullptr;
    std::unique_ptr<QoRelDisp_OverviewWnd> ownOverview;
    static OntoforgeOverviewBar* activePane;
};

// The "Details" pane: the details graph of the focus item of the active RDF/OWL view, over the whole
// pane. The bar owns the graph and its rendering base; the graph exists before the bar's window.
class OntoforgeDetailsBar : public QoBCGPDockingControlBar
{
    DECLARE_DYNCREATE(OntoforgeDetailsBar)
public:
    OntoforgeDetailsBar();
    ~OntoforgeDetailsBar() override;
    QoRDFView_Details_Graph* GetGraph() const { return graph.get(); }

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);

private:
    std::unique_ptr<QoRDFView_Details_RenderingBase> rendering;
    std::unique_ptr<QoRDFView_Details_Graph> graph;
};

// The combo box of command 32841: the five language levels with their numbers as item data. It is
// made by class name when a toolbar's buttons are read back.
class OntoforgeToolbarRDFOWLLevelComboButton : public CMFCToolBarComboBoxButton
{
    DECLARE_DYNCREATE(OntoforgeToolbarRDFOWLLevelComboButton)
public:
    static constexpr UINT kCommand = 32841;
    OntoforgeToolbarRDFOWLLevelComboButton();
    // The text of a level (0 "RDF" to 4 "OWL Lite"), null for another number.
    static const char16_t* LevelText(int level);
};
