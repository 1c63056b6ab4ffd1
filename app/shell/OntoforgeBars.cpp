#include "app/shell/OntoforgeBars.h"

IMPLEMENT_DYNCREATE(OntoforgeOverviewBar, QoBCGPDockingControlBar)
IMPLEMENT_DYNCREATE(OntoforgeDetailsBar, QoBCGPDockingControlBar)
IMPLEMENT_DYNCREATE(OntoforgeToolbarRDFOWLLevelComboButton, CMFCToolBarComboBoxButton)

OntoforgeToolbarRDFOWLLevelComboButton::OntoforgeToolbarRDFOWLLevelComboButton()
    : CMFCToolBarComboBoxButton(kCommand, GetCmdMgr()->GetCmdImage(kCommand), 0x3 /* CBS_DROPDOWNLIST */, 100)
{
    // The levels in the order users meet them; the data is the level's number.
    static constexpr struct
    {
        const char16_t* name;
        DWORD_PTR level;
    } kLevels[] = {{u"RDF", 0}, {u"RDFS (Schema)", 1}, {u"OWL Lite", 4}, {u"OWL DL", 3}, {u"OWL Full", 2}};
    for (const auto& level : kLevels)
        AddItem(level.name, level.level);
}
