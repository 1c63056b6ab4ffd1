#pragma once

// The main window's docking panes "Overview" and "Details", empty until their contents exist, and
// the language-level chooser of the "View options" toolbar. The "Errors" pane is OntoforgeErrorBar.h.

#include <memory>

#include "gui/controls/QoControlBars.h"

class QoRDFView_Details_Graph;
class QoRDFView_Details_RenderingBase;

// The "Overview" pane: one child window that fills it, the overview of the active diagram once one is
// handed to it.
class OntoforgeOverviewBar : public QoBCGPDockingControlBar
{
    DECLARE_DYNCREATE(OntoforgeOverviewBar)
public:
    // The window must be a child of the bar; the bar gives it its whole client area from then on.
    void SetOverviewWindow(CWnd* window);
    CWnd* GetOverviewWindow() const { return overview; }

protected:
    DECLARE_MESSAGE_MAP()
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);

private:
    CWnd* overview = nullptr;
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
