/*
 * Sets up the bars, menus and first layout of a program with a "Text" and an "RDF/OWL" view, on
 * top of QoUIManagerBCG. Initialize sets the command ranges and the main menu, CreateBars gives
 * both views the same five toolbars, and ApplyDefaultDocking later places those bars by their ids.
 * The overrides that extend a base step call the base first and then add to its result.
 */
#include "gui/uimanager/OntoforgeUIManager.h"

#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/ContextMenus.h"

void OntoforgeUIManager::Initialize(QoUIWorkspace* workspace)
{
    QoUIManagerBCG::Initialize(workspace);
    // The counter read from "NextCommandID" does not carry over: every run starts the ranges anew.
    SetCommandRanges(kFirstUserCommand, kFirstTemporaryCommand);
    menuBarId = kMainMenu;
    // The ranges and the menu id are set even without a workspace; only the images are skipped.
    if (GetWorkspace() == nullptr)
        return;
    for (UINT resource : {128u, 156u, 166u, 168u, 170u, 172u, 512u})
        CMFCToolBar::AddToolBarForImageCollection(resource);
    LoadUserImages();
}

void OntoforgeUIManager::RegisterContextMenus()
{
    if (QoUIWorkspace* workspace = GetWorkspace())
        if (CContextMenuManager* menus = workspace->GetContextMenuManager())
            menus->AddMenu(u"File", kFileContextMenu);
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

// The layout is the same whichever view is passed, and without a main frame nothing happens.
void OntoforgeUIManager::ApplyDefaultDocking(int32_t viewId)
{
    (void)viewId;
    CFrameWnd* frame = GetMainFrame();
    if (frame == nullptr)
        return;
    // Bars that are missing or marked as hidden are left as they are.
    for (UINT id : {59402u, 59392u, 59403u, 59404u, 59405u})
        if (QoUIToolBar* bar = FindToolBar(id); bar != nullptr && !IsToolBarHiddenBySet(id))
            ShowToolBar(bar, true, false, true);
    // Two rows: "Main", "View options"; then "Classes", "Misc", "Properties".
    QoUIToolBar* main = FindToolBar(59392);
    QoUIToolBar* viewOptions = FindToolBar(59402);
    QoUIToolBar* classes = FindToolBar(59403);
    QoUIToolBar* misc = FindToolBar(59405);
    QoUIToolBar* properties = FindToolBar(59404);
    if (main != nullptr)
        DockBar(frame, main);
    DockBarNextTo(frame, viewOptions, main);
    if (classes != nullptr)
        DockBar(frame, classes);
    // Order matters: each bar is placed beside one that was docked before it, so "Misc" has to
    // come before "Properties".
    DockBarNextTo(frame, misc, classes);
    DockBarNextTo(frame, properties, misc);
}
