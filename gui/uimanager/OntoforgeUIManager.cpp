#include "gui/uimanager/OntoforgeUIManager.h"

#include "gui/uimanager/QoUIWorkspace.h"

void OntoforgeUIManager::Initialize(QoUIWorkspace* workspace)
{
    QoUIManagerBCG::Initialize(workspace);
    // The counter read from "NextCommandID" does not carry over: every run starts the ranges anew.
    SetCommandRanges(kFirstUserCommand, kFirstTemporaryCommand);
    menuBarId = kMainMenu;
    // The toolbar image collection and the user images belong to the bar classes.
}

void OntoforgeUIManager::RegisterContextMenus()
{
    // The "File" context menu (resource 175) goes to the workspace's context-menu manager, which
    // the menu classes bring.
}

void OntoforgeUIManager::CreateBars()
{
    QoUIManagerBCG::CreateBars();
    QoUIMenuBar* menuBar = FindMenuBar(GetViewMenuResource(0));
    static constexpr QoUIToolBarDefault kDefaults[5] = {{59392, true, false},
                                                        {59402, true, false},
                                                        {59403, true, false},
                                                        {59404, true, false},
                                                        {59405, true, false}};
    for (const auto& [viewId, name] :
         {std::pair<int32_t, const char16_t*>{kTextView, u"Text"}, {kRDFView, u"RDF/OWL"}})
    {
        QoUIViewEntry* entry = AddViewEntry(viewId, QoString(name), menuBar);
        LoadViewEntry(*entry);
        SetViewToolBarDefaults(*entry, kDefaults, 5);
    }
}

void OntoforgeUIManager::BuildCommandNames()
{
    QoUIManagerBCG::BuildCommandNames();
    LoadMenuCommandNames(kMainMenu);
}

void OntoforgeUIManager::ApplyDefaultDocking(int32_t viewId)
{
    (void)viewId;
    if (GetMainFrame() == nullptr)
        return;
    for (UINT id : {59402u, 59392u, 59403u, 59404u, 59405u})
        if (QoUIToolBar* bar = FindToolBar(id))
            ShowToolBar(bar, true, false, true);
    // Docking: "Main" and "View options" in one row, "Classes", "Misc" and "Properties" in the
    // next; the docking itself is the frame's, which comes with the bar classes.
}
