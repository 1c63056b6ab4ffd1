#pragma once

// The program's application object for the shell tests.

#include "app/shell/OntoforgeApp.h"
#include "gui/uimanager/QoUIManagerBCG.h"

// The program's application object as its start makes it before the main window: the registry key
// and UI section, the context menus and keyboard, the UI manager, the document template.
class EditorApp : public OntoforgeApp
{
public:
    EditorApp()
    {
        SetRegistryKey(u"Morvane");
        SetRegistryBase(GetUIStateSectionName().c_str());
        InitContextMenuManager();
        InitKeyboardManager();
        if (QoUIManagerBCG* manager = CreateUIManager())
            manager->Initialize(this);
        AddDocTemplate(new OntoforgeDocTemplate);
    }
};
