#pragma once

// The feature pack's popup menus and context-menu manager. A popup here is the toolkit's popup
// menu, shown until it closes: the chosen command then reaches the owner (own message) or the
// owner's top-level frame as WM_COMMAND, and the items' states are asked from that window first.

#include <map>
#include <memory>
#include <string>

#include "platform/mfc/Menu.h"

class CMFCPopupMenu
{
public:
    CMFCPopupMenu() = default;
    CMFCPopupMenu(const CMFCPopupMenu&) = delete;
    CMFCPopupMenu& operator=(const CMFCPopupMenu&) = delete;
    virtual ~CMFCPopupMenu();

    // Shows a copy of the popup menu at the screen point; the menu stays the caller's. FALSE for an
    // empty or invalid menu or no window to send the command to.
    virtual BOOL Create(CWnd* owner, int x, int y, HMENU menu, BOOL locked = FALSE, BOOL ownMessage = FALSE);
    // The copy that was shown, kept until the object goes.
    HMENU GetHMenu() const { return m_menu; }
    // The command chosen from it, 0 when none.
    UINT QoGetChosenCommand() const { return m_chosen; }

private:
    HMENU m_menu = nullptr;
    UINT m_chosen = 0;
};

class CContextMenuManager
{
public:
    CContextMenuManager() = default;
    CContextMenuManager(const CContextMenuManager&) = delete;
    CContextMenuManager& operator=(const CContextMenuManager&) = delete;
    ~CContextMenuManager();

    // Loads the menu resource and keeps it under its name and id; FALSE when it is not there or the
    // name or id is taken.
    BOOL AddMenu(LPCWSTR name, UINT resourceId);
    HMENU GetMenuById(UINT resourceId) const;
    HMENU GetMenuByName(LPCWSTR name, UINT* resourceId = nullptr) const;

    // The first popup of a menu added with that id, as a popup menu; FALSE when no menu has the id.
    BOOL ShowPopupMenu(UINT resourceId, int x, int y, CWnd* owner, BOOL ownMessage = FALSE,
                       BOOL rightAlign = FALSE);
    // The popup itself; with autoDestroy the menu is destroyed after it was shown. The popup shown, or
    // null (it lives until the next popup of the manager).
    CMFCPopupMenu* ShowPopupMenu(HMENU popup, int x, int y, CWnd* owner, BOOL ownMessage = FALSE,
                                 BOOL autoDestroy = TRUE, BOOL rightAlign = FALSE);
    // Shows the popup and answers the chosen command (0 when none) instead of sending it.
    UINT TrackPopupMenu(HMENU popup, int x, int y, CWnd* owner, BOOL rightAlign = FALSE);

private:
    struct Entry
    {
        std::u16string name;
        HMENU menu;
    };
    std::map<UINT, Entry> m_menus;
    std::unique_ptr<CMFCPopupMenu> m_last;
};
