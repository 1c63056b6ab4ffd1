#pragma once

// The main window's docking panes ("Errors", "Overview", "Details"), empty until their contents
// exist, and the language-level chooser of the "View options" toolbar.

#include "gui/controls/QoControlBars.h"

class OntoforgeErrorBar : public QoBCGPDockingControlBar
{
    DECLARE_DYNCREATE(OntoforgeErrorBar)
};

class OntoforgeOverviewBar : public QoBCGPDockingControlBar
{
    DECLARE_DYNCREATE(OntoforgeOverviewBar)
};

class OntoforgeDetailsBar : public QoBCGPDockingControlBar
{
    DECLARE_DYNCREATE(OntoforgeDetailsBar)
};

// The combo box of command 32841: the five language levels with their numbers as item data. It is
// made by class name when a toolbar's buttons are read back.
class OntoforgeToolbarRDFOWLLevelComboButton : public CMFCToolBarComboBoxButton
{
    DECLARE_DYNCREATE(OntoforgeToolbarRDFOWLLevelComboButton)
public:
    static constexpr UINT kCommand = 32841;
    OntoforgeToolbarRDFOWLLevelComboButton();
};
