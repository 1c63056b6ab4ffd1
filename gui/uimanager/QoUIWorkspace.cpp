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
    QoString clean = QoUIKeyPath(path);
    clean += u"\\";
    return clean;
}

BOOL QoUIWorkspace::LoadState(LPCWSTR section)
{
    if (!loaded)
        return FALSE;
    const BOOL result = BaseLoadState(section);
    if (QoUIManagerBCG* manager = GetUIManager())
    {
        if (manager->GetCategories().empty())
            manager->LoadCategories();
        // The menus are pruned with the current set's list by the menu bar, which comes with the
        // bar classes.
        manager->LoadCategoriesAndPrune();
    }
    return result;
}

BOOL QoUIWorkspace::SaveState(LPCWSTR section)
{
    if (!loaded || !IsSavingUIState())
        return FALSE;
    PreSaveState();
    return BaseSaveState(section);
}

BOOL QoUIWorkspace::BaseLoadState(LPCWSTR section)
{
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
    if (ending.GetLength() == 1 || path.GetLength() < ending.GetLength() ||
        !QoUIEqualNoCase(path.c_str() + (path.GetLength() - ending.GetLength()), ending.c_str()))
        return;
    QoUIRegistryKey key;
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
