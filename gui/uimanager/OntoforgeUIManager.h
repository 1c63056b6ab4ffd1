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
    static constexpr uint32_t kFirstTemporaryCommand = 23805;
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
