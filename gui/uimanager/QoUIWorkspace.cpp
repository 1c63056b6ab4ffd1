/*
 * Builds the registry path of the application's settings and wraps the platform's load and save of
 * the interface state. Neither does anything before the interface is marked as loaded. A load is
 * followed by the manager's work on menus and categories, and a save is preceded by the manager's
 * numbers.
 */
#include "gui/uimanager/QoUIWorkspace.h"

#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIRegistry.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/MessageBox.h"

QoString QoUIWorkspace::GetRegSectionPath(const char16_t* add) const
{
    QoString path(u"Software\\");
    path += m_pszRegistryKey.c_str();
    path += u"\\";
    path += m_pszAppName.c_str();
    path += u"\\";
    path += GetRegistryBase().c_str();
    path += u"\\";
    path += add != nullptr ? add : u"";
    // An empty registry base or add leaves doubled backslashes, which the cleaning removes along
    // with the final one; exactly one is then put back.
    QoString clean = QoUIKeyPath(path);
    clean += u"\\";
    return clean;
}

BOOL QoUIWorkspace::LoadState(LPCWSTR section)
{
    if (!loaded)
        return FALSE;
    const BOOL result = BaseLoadState(section);
    // A failed load skips only the stored menus; the categories are still loaded and pruned.
    if (QoUIManagerBCG* manager = GetUIManager())
    {
        QoUIMenuBar* menuBar = manager->FindMenuBar(manager->GetMenuBarId());
        // The menus of the stored layout, each under its own menu.
        if (result && menuBar != nullptr)
            menuBar->LoadState(GetRegSectionPath(u"").c_str(), -1, UINT(-1));
        if (manager->GetCategories().empty())
            manager->LoadCategories();
        // Commands that are gone since the state was saved leave the menus.
        if (menuBar != nullptr && manager->GetCurrentSet() != nullptr)
            menuBar->UpdateAllMenus(manager->GetCurrentSet()->modifications, false);
        manager->LoadCategoriesAndPrune();
    }
    return result;
}

BOOL QoUIWorkspace::SaveState(LPCWSTR section)
{
    if (!loaded || !IsSavingUIState())
        return FALSE;
    PreSaveState();
    const BOOL result = BaseSaveState(section);
    // The menus go with the layout, into the section it was saved in.
    if (QoUIManagerBCG* manager = GetUIManager(); result && manager != nullptr)
        if (QoUIMenuBar* menuBar = manager->FindMenuBar(manager->GetMenuBarId()))
            menuBar->SaveState(GetRegSectionPath(u"").c_str(), -1, UINT(-1));
    return result;
}

BOOL QoUIWorkspace::BaseLoadState(LPCWSTR section)
{
    // The call names the base class because the two-argument LoadState is overridden to end up
    // here again; a virtual call would recurse without end. The frame is null when the main window
    // is of another type.
    return CWinAppEx::LoadState(section, dynamic_cast<CMDIFrameWndEx*>(m_pMainWnd));
}

BOOL QoUIWorkspace::BaseSaveState(LPCWSTR section)
{
    return CWinAppEx::SaveState(section, dynamic_cast<CMDIFrameWndEx*>(m_pMainWnd));
}

void QoUIWorkspace::PreSaveState()
{
    QoUIManagerBCG* manager = GetUIManager();
    if (manager == nullptr)
        return;
    const QoString path = GetRegSectionPath(u"");
    const QoString ending = GetUISectionName() + u"\\";
    // A length of 1 is the bare backslash of an empty section name. The length comparison keeps
    // the pointer from starting before the path.
    if (ending.GetLength() == 1 || path.GetLength() < ending.GetLength() ||
        !QoUIEqualNoCase(path.c_str() + (path.GetLength() - ending.GetLength()), ending.c_str()))
        return;
    QoUIRegistryKey key;
    // Opened, not created: while the section's key does not exist, nothing is written.
    if (!key.Open(path, true))
        return;
    key.WriteNumber(u"ModificationSetsVersion", 1);
    key.WriteNumber(u"NextCommandID", manager->GetNextCommandId());
}

int QoUIWorkspace::ShowMessage(const QoString& text, UINT style)
{
    CWnd* main = AfxGetMainWnd();
    return MessageBoxW(main != nullptr ? main->GetSafeHwnd() : nullptr, text.c_str(), m_pszAppName.c_str(),
                       style);
}
