#pragma once

// Menus: HMENU handles with the menu functions of the Windows API, menu resources (the menu
// template that cmake/QoResgen.py compiles), popup menus shown as toolkit popups, and MFC's CMenu
// over them. A menu owns its submenus: destroying it destroys them, and a submenu has one parent.

#include <map>
#include <string>
#include <vector>

#include "platform/win32/WindowMessages.h"

struct HMENU__;
using HMENU = HMENU__*;

class CCmdTarget;
class CWnd;
struct QoMenuItem;
class wxMenu;
class wxMenuBar;
struct tagRECT;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_HELP = 0x4000;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Sent to the owner of a popup before it is shown: wParam the menu, lParam its index (low word).
constexpr UINT WM_INITMENUPOPUP = 0x0117;

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its submenus; the handles are invalid afterwards.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// A new menu from a menu template of the module (null: the main module); null when there is none
// or the template is damaged.
HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);
// A new menu from a menu template of size bytes; null when it is damaged.
HMENU QoLoadMenuTemplate(const void* data, size_t size);

HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The command of the item; -1 (as UINT) for a submenu or a position out of range, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
// Copies at most size - 1 characters of the item's text and a terminator; the count copied. With a
// null buffer, the text's length. 0 when the item is not there.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags);
// The item's MF_ state bits; for a submenu MF_POPUP and its item count in the high byte; -1 (as UINT)
// when the item is not there.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

// With MF_POPUP, idOrSubMenu is the submenu's HMENU, which the menu owns from then on; a submenu that
// already has a parent, or that holds the menu, is refused.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text);
// Inserts before the item (by position: -1 appends); by command, before the item with that command.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text);
// Replaces the item; a submenu it held is destroyed unless it is the new item's submenu.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text);
// Takes the item out; a submenu it held is kept, without a parent.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Takes the item out and destroys a submenu it held.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// The item's former MF_CHECKED or MF_UNCHECKED; -1 (as DWORD) when it is not there.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// The item's former MF_ENABLED, MF_GRAYED or MF_DISABLED bits; -1 when it is not there.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);

// Shows the popup at the screen point as a toolkit popup menu and waits until it closes. The owner
// gets WM_INITMENUPOPUP first; when it is a frame, the items' states are then asked from it as its
// own menus do (CCmdUI). A chosen command is posted to the owner as WM_COMMAND, or, with
// TPM_RETURNCMD, returned (0 when none). The toolkit lets either button choose and places the menu
// on the screen itself, so TPM_RIGHTBUTTON and the alignment flags change nothing. FALSE for an
// empty or invalid menu or an owner that is no window.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const tagRECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, void* params);

// Layer: asks the target for the state of every command item, submenus included (CCmdUI), and
// writes its answers (enabled, check mark, text) into the menu.
void QoUpdateMenuCommandUI(HMENU menu, CCmdTarget* target, BOOL disableIfNoHandler);
// Layer: the toolkit's menu of a popup and the menu bar of a menu, their items' ids (from firstId
// on) mapped to the commands in commands. Checked items are check items; grayed ones disabled.
wxMenu* QoBuildWxMenu(HMENU popup, std::map<int, UINT>& commands, int firstId = 10000);
wxMenuBar* QoBuildWxMenuBar(HMENU menu, std::map<int, UINT>& commands, int firstId = 10000);
// Layer: the menu as the items CFrameWnd::QoSetMenu takes.
std::vector<QoMenuItem> QoMenuItemsFromMenu(HMENU menu);

class CMenu
{
public:
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    // Destroys an attached menu.
    virtual ~CMenu();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // From the module that holds the menu resource.
    BOOL LoadMenu(UINT resourceId);
    BOOL LoadMenu(LPCWSTR name);
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // The object attached to the menu, else one that lives as long as the menu.
    static CMenu* FromHandle(HMENU menu);

    CMenu* GetSubMenu(int position) const;
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT item, LPWSTR buffer, int size, UINT flags) const;
    int GetMenuString(UINT item, std::u16string& text, UINT flags) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    BOOL AppendMenu(UINT flags, UINT_PTR idOrSubMenu = 0, LPCWSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrSubMenu = 0, LPCWSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrSubMenu = 0, LPCWSTR text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT CheckMenuItem(UINT item, UINT check);
    UINT EnableMenuItem(UINT item, UINT enable);
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const tagRECT* rect = nullptr);
};
