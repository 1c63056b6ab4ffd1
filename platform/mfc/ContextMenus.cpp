/*
 * Shows popup menus and passes on the chosen command. The manager loads menu resources and keeps
 * them by id and name; to show one, it copies the first popup and hands the copy to a popup
 * object. That object makes a copy of its own, lets the target window set the item states, builds
 * the toolkit menu, waits for the choice and posts it as WM_COMMAND. TrackPopupMenu takes a
 * shorter way and returns the choice to its caller.
 */
#include "platform/mfc/ContextMenus.h"

#include <wx/menu.h>
#include <wx/window.h>

#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Resources.h"

namespace
{
// A deep copy, so that what the popup shows and changes is its own.
HMENU CopyMenu(HMENU menu)
{
    HMENU copy = CreatePopupMenu();
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        // The first call only asks for the length; the second gets one more for the terminator,
        // which the string's buffer has room for.
        std::u16string text(size_t(GetMenuStringW(menu, UINT(i), nullptr, 0, MF_BYPOSITION)), u'\0');
        if (!text.empty())
            GetMenuStringW(menu, UINT(i), text.data(), int(text.size()) + 1, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        // For a submenu the Win32 state carries the item count in the high byte, so only the low
        // flags are kept: 0x0311 (three items, grayed) gives 0x01 before MF_POPUP is added.
        if (HMENU sub = GetSubMenu(menu, i))
            AppendMenuW(copy, MF_POPUP | (state & 0xFF & ~MF_POPUP),
                        reinterpret_cast<UINT_PTR>(CopyMenu(sub)), text.c_str());
        else if ((state & MF_SEPARATOR) != 0)
            AppendMenuW(copy, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(copy, state, GetMenuItemID(menu, i), text.c_str());
    }
    return copy;
}

// The window that gets the commands: the owner with its own messages, else its top-level frame,
// else the main window.
CWnd* CommandWindow(CWnd* owner, BOOL ownMessage)
{
    if (owner != nullptr && ownMessage)
        return owner;
    for (CWnd* at = owner; at != nullptr; at = at->GetParent())
        if (dynamic_cast<CFrameWnd*>(at) != nullptr && (at->GetStyle() & WS_CHILD) == 0)
            return at;
    return owner != nullptr ? owner : AfxGetMainWnd();
}
} // namespace

CMFCPopupMenu::~CMFCPopupMenu()
{
    if (m_menu != nullptr)
        DestroyMenu(m_menu);
}

BOOL CMFCPopupMenu::Create(CWnd* owner, int x, int y, HMENU menu, BOOL, BOOL ownMessage)
{
    CWnd* target = CommandWindow(owner, ownMessage);
    // These checks come before the old copy is destroyed, so a call refused here leaves GetHMenu
    // and the last choice as they were.
    if (!IsMenu(menu) || GetMenuItemCount(menu) == 0 || target == nullptr || !IsWindow(target->GetSafeHwnd()))
        return FALSE;
    if (m_menu != nullptr)
        DestroyMenu(m_menu);
    m_menu = CopyMenu(menu);
    m_chosen = 0;
    if (auto* frame = dynamic_cast<CFrameWnd*>(target))
        QoUpdateMenuCommandUI(m_menu, frame, frame->m_bAutoMenuEnable);
    else
        QoUpdateMenuCommandUI(m_menu, target, FALSE);
    CWnd* host = owner != nullptr && owner->QoGetWxWindow() != nullptr ? owner : target;
    std::map<int, UINT> commands;
    std::unique_ptr<wxMenu> shown(QoBuildWxMenu(m_menu, commands));
    wxWindow* window = host->QoGetWxWindow();
    if (window == nullptr)
        return FALSE;
    // The window may be destroyed while the popup is open, so afterwards only this handle is
    // tested and target is not touched.
    const HWND targetHandle = target->GetSafeHwnd();
    const int chosen = window->GetPopupMenuSelectionFromUser(*shown, window->ScreenToClient(wxPoint(x, y)));
    // An id the map lacks, as for a popup closed without a choice, leaves m_chosen at 0.
    if (auto found = commands.find(chosen); found != commands.end())
        m_chosen = found->second;
    // Posting lets Create return before the command runs.
    if (m_chosen != 0 && IsWindow(targetHandle))
        PostMessageW(targetHandle, WM_COMMAND, MAKEWPARAM(m_chosen, 0), 0);
    return TRUE;
}

CContextMenuManager::~CContextMenuManager()
{
    for (auto& [id, entry] : m_menus)
        DestroyMenu(entry.menu);
}

BOOL CContextMenuManager::AddMenu(LPCWSTR name, UINT resourceId)
{
    if (name == nullptr || m_menus.count(resourceId) != 0 || GetMenuByName(name) != nullptr)
        return FALSE;
    LPCWSTR resource = reinterpret_cast<LPCWSTR>(ULONG_PTR(resourceId));
    HMENU menu = LoadMenuW(AfxFindResourceHandle(resource, RT_MENU), resource);
    if (menu == nullptr)
        return FALSE;
    m_menus[resourceId] = {name, menu};
    return TRUE;
}

HMENU CContextMenuManager::GetMenuById(UINT resourceId) const
{
    auto found = m_menus.find(resourceId);
    return found != m_menus.end() ? found->second.menu : nullptr;
}

HMENU CContextMenuManager::GetMenuByName(LPCWSTR name, UINT* resourceId) const
{
    if (name == nullptr)
        return nullptr;
    for (const auto& [id, entry] : m_menus)
        if (entry.name == name)
        {
            if (resourceId != nullptr)
                *resourceId = id;
            return entry.menu;
        }
    return nullptr;
}

BOOL CContextMenuManager::ShowPopupMenu(UINT resourceId, int x, int y, CWnd* owner, BOOL ownMessage, BOOL)
{
    HMENU menu = GetMenuById(resourceId);
    // A menu resource's top level is a bar, so what is shown is the submenu at its first position.
    HMENU popup = menu != nullptr ? GetSubMenu(menu, 0) : nullptr;
    if (popup == nullptr)
        return FALSE;
    // The registered menu stays: a copy is shown and destroyed.
    return ShowPopupMenu(CopyMenu(popup), x, y, owner, ownMessage, TRUE) != nullptr;
}

CMFCPopupMenu* CContextMenuManager::ShowPopupMenu(HMENU popup, int x, int y, CWnd* owner, BOOL ownMessage,
                                                  BOOL autoDestroy, BOOL)
{
    if (!IsMenu(popup))
        return nullptr;
    auto shown = std::make_unique<CMFCPopupMenu>();
    const BOOL made = shown->Create(owner, x, y, popup, FALSE, ownMessage);
    // Create works on its own copy, so the menu passed in can go now, also when showing failed.
    if (autoDestroy)
        DestroyMenu(popup);
    if (!made)
        return nullptr;
    // Only a popup that was shown replaces the last one, which is freed here.
    m_last = std::move(shown);
    return m_last.get();
}

UINT CContextMenuManager::TrackPopupMenu(HMENU popup, int x, int y, CWnd* owner, BOOL)
{
    if (!IsMenu(popup) || owner == nullptr)
        return 0;
    HMENU copy = CopyMenu(popup);
    const BOOL chosen =
        ::TrackPopupMenu(copy, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, owner->GetSafeHwnd(), nullptr);
    DestroyMenu(copy);
    return UINT(chosen);
}
