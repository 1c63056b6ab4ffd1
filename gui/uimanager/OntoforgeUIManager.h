#pragma once

// The application's UI manager: its menus, command ranges, context menu, the two kinds of view
// ("Text" and "RDF/OWL") with their five toolbars, and the default arrangement of those toolbars.

#include "gui/uimanager/QoUIManagerBCG.h"

class OntoforgeUIManager : public QoUIManagerBCG
{
public:
    static constexpr UINT kMainMenu = 128;
    static constexpr UINT kDocumentMenu = 129;
    static constexpr UINT kFileContextMenu = 175;
    static constexpr uint32_t kFirstUserCommand = 23804;
    // Clear of the user range (23804 to 24103) and of 24104, so that the two counters never hand
    // out the same id.
    static constexpr uint32_t kFirstTemporaryCommand = 24200;
    static constexpr int32_t kTextView = 1;
    static constexpr int32_t kRDFView = 3;
    // "Main", "View options", "Classes", "Properties", "Misc".
    static constexpr UINT kToolBars[5] = {59392, 59402, 59403, 59404, 59405};

    void Initialize(QoUIWorkspace* workspace) override;
    void RegisterContextMenus() override;
    void CreateBars() override;
    UINT GetViewMenuResource(int32_t viewId) override { return viewId >= 0 ? kDocumentMenu : kMainMenu; }
    void BuildCommandNames() override;
    void ApplyDefaultDocking(int32_t viewId) override;
};
