/*
 * Holds menus as trees of plain data and turns them into wxWidgets menus only when they are shown.
 * A menu owns the submenus in its items, and each submenu points back to its parent; a set of live
 * handles lets the functions refuse a menu that was destroyed. Items are reached through FindItem,
 * by position or by command, and the editing functions change the tree in place. Showing a pop-up
 * copies the tree into a wxMenu with ids of its own and maps the chosen id back to the command.
 * CMenu objects are found through two maps, one for attached objects and one for temporary ones,
 * and Free clears both.
 */
#include "platform/mfc/Menu.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include <wx/menu.h>

#include "platform/mfc/Frames.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Resources.h"

// One menu of a tree. An item with a non-null sub owns that submenu: freeing this menu frees it
// too.
struct HMENU__
{
    struct Item
    {
        UINT flags = 0; // MF_ state and kind bits, MF_POPUP for a submenu
        UINT id = 0;
        std::u16string text;
        HMENU sub = nullptr;
    };
    std::vector<Item> items;
    // The menu whose item holds this one, or null. It must match that item's sub, as DestroyMenu
    // and Holds follow it upwards.
    HMENU parent = nullptr;
    bool popup = false;
};

namespace
{
// The bits an item keeps from a caller's flags, besides its kind. Bits that only steer a call,
// such as MF_BYPOSITION, are dropped so that they are never stored.
constexpr UINT stateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP;

// The menus alive: a handle not in the set is refused, so that a destroyed menu is never touched.
std::set<HMENU>& LiveMenus()
{
    static std::set<HMENU> live;
    return live;
}

// CMenu objects made by FromHandle for menus nobody attached; freed with their menu.
std::map<HMENU, std::unique_ptr<CMenu>>& TemporaryMenus()
{
    static std::map<HMENU, std::unique_ptr<CMenu>> temporary;
    return temporary;
}

// The CMenu that owns each attached menu. FromHandle prefers it to a temporary object.
std::map<HMENU, CMenu*>& AttachedMenus()
{
    static std::map<HMENU, CMenu*> attached;
    return attached;
}

// Every menu must be made here: without its entry in the live set, the other functions would
// refuse the handle.
HMENU NewMenu(bool popup)
{
    auto* menu = new HMENU__;
    menu->popup = popup;
    LiveMenus().insert(menu);
    return menu;
}

// Sets the last error on refusal; IsMenu makes the same test silently.
bool Valid(HMENU menu)
{
    if (menu != nullptr && LiveMenus().count(menu) != 0)
        return true;
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
}

// Frees a menu with all its submenus, children first. It does not touch the parent, so the caller
// must already have taken the item out of it or be discarding the parent too.
void Free(HMENU menu)
{
    for (HMENU__::Item& item : menu->items)
        if (item.sub != nullptr)
            Free(item.sub);
    LiveMenus().erase(menu);
    if (auto found = AttachedMenus().find(menu); found != AttachedMenus().end())
    {
        // The CMenu object lives on but becomes empty, so its destructor will not try to destroy
        // the menu again.
        found->second->m_hMenu = nullptr;
        AttachedMenus().erase(found);
    }
    if (auto found = TemporaryMenus().find(menu); found != TemporaryMenus().end())
    {
        // Taken out of the map and emptied before it dies at the end of this block, so its
        // destructor finds no handle and does nothing.
        std::unique_ptr<CMenu> wrapper = std::move(found->second);
        TemporaryMenus().erase(found);
        wrapper->m_hMenu = nullptr;
    }
    delete menu;
}

// The item by position, or the first item with the command in the menu and its submenus, depth first.
struct Found
{
    // The menu that directly holds the item, which may be a submenu of the one searched.
    HMENU menu = nullptr;
    // Good only until items are added to or removed from that menu.
    size_t index = 0;
};

// A submenu item never matches by its own id, only through what it contains. With the items 5, a
// submenu (7, 9) and 9, a search for 9 finds the one in the submenu, because it is met first.
bool FindByCommand(HMENU menu, UINT id, Found& found)
{
    for (size_t i = 0; i < menu->items.size(); ++i)
    {
        const HMENU__::Item& item = menu->items[i];
        if (item.sub == nullptr && item.id == id && (item.flags & MF_SEPARATOR) == 0)
        {
            found = {menu, i};
            return true;
        }
        if (item.sub != nullptr && FindByCommand(item.sub, id, found))
            return true;
    }
    return false;
}

// A position counts in this menu alone, while a command is also sought in the submenus; so
// found.menu, and not menu, is the one to change. On failure the last error is set.
bool FindItem(HMENU menu, UINT item, UINT flags, Found& found)
{
    if (!Valid(menu))
        return false;
    if ((flags & MF_BYPOSITION) != 0)
    {
        if (item >= menu->items.size())
        {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return false;
        }
        found = {menu, item};
        return true;
    }
    if (FindByCommand(menu, item, found))
        return true;
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
}

bool Holds(HMENU menu, HMENU other)
{
    // Walks from menu up to the root, starting with menu itself. MakeItem uses this to refuse a
    // submenu that is the menu or one of its ancestors; such a ring would make Free and the other
    // recursive functions run without end.
    for (HMENU at = menu; at != nullptr; at = at->parent)
        if (at == other)
            return true;
    return false;
}

// The item that flags, idOrSubMenu and text describe; false (with the error set) when the submenu
// cannot go into the menu.
bool MakeItem(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text, HMENU keep, HMENU__::Item& item)
{
    item.flags = flags & (stateBits | MF_POPUP | MF_SEPARATOR);
    if ((flags & MF_POPUP) != 0)
    {
        HMENU sub = reinterpret_cast<HMENU>(idOrSubMenu);
        if (!Valid(sub))
            return false;
        // A submenu has one parent at most, since two owners would free it twice. The exception is
        // keep, the submenu already in the item being modified.
        if ((sub->parent != nullptr && sub != keep) || Holds(menu, sub))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        item.sub = sub;
    }
    else if ((flags & MF_SEPARATOR) == 0)
        item.id = UINT(idOrSubMenu & 0xFFFFFFFF);
    // Null text leaves the item's text empty, and a separator gets none.
    if ((flags & MF_SEPARATOR) == 0 && text != nullptr)
        item.text = text;
    return true;
}

// Completes the link from the submenu back to its parent. Call it once MakeItem has succeeded and
// the item is sure to be stored.
void Adopt(HMENU menu, HMENU__::Item& item)
{
    if (item.sub != nullptr)
    {
        item.sub->parent = menu;
        item.sub->popup = true;
    }
}

// Reads the items of one level of a menu template up to the item marked as the last.
bool ReadTemplateItems(const unsigned char*& at, const unsigned char* end, HMENU menu, int depth)
{
    // Bounds the recursion for malformed data. The top level is depth 0, so a level at depth 33
    // makes the whole template fail.
    if (depth > 32)
        return false;
    for (;;)
    {
        // Reads one 16-bit little-endian unit and moves on; the bytes 34 12 give 0x1234. It fails
        // when fewer than two bytes remain, so no read passes the end.
        auto word = [&](UINT& out)
        {
            if (end - at < 2)
                return false;
            out = UINT(at[0]) | (UINT(at[1]) << 8);
            at += 2;
            return true;
        };
        UINT flags = 0, id = 0;
        if (!word(flags))
            return false;
        const bool popup = (flags & MF_POPUP) != 0;
        // A popup item has no id in the template: its text follows the flags at once.
        if (!popup && !word(id))
            return false;
        HMENU__::Item item;
        // The text is a run of 16-bit units closed by a zero; an immediate zero means empty text.
        for (UINT unit = 0;;)
        {
            if (!word(unit))
                return false;
            if (unit == 0)
                break;
            item.text.push_back(char16_t(unit));
        }
        item.flags = flags & (stateBits | MF_POPUP);
        item.id = id;
        // A template marks a separator only by id 0 with empty text, so the bit is added for the
        // rest of the code to see.
        if (!popup && id == 0 && item.text.empty())
            item.flags |= MF_SEPARATOR;
        if (popup)
        {
            item.sub = NewMenu(true);
            item.sub->parent = menu;
            // Stored before its own items are read, so that a failure further down still leaves
            // the submenu reachable for the Free of the whole tree.
            menu->items.push_back(item);
            // The submenu's items directly follow in the data. As at is a reference, this level
            // then goes on behind them.
            if (!ReadTemplateItems(at, end, item.sub, depth + 1))
                return false;
        }
        else
            menu->items.push_back(item);
        // Tested on the raw flags, since item.flags has not kept this bit. It is looked at only
        // after a popup's items have been read.
        if ((flags & 0x80) != 0)
            return true;
    }
}

wxString ItemText(const HMENU__::Item& item)
{
    return QoWxString(item.text.c_str(), static_cast<long long>(item.text.size()));
}

// Each command item gets a fresh toolkit id, so two items with the same command stay distinct.
// nextId is shared by reference through all levels: from 100, the items 7, a submenu (8, 9) and 10
// get 100 to 103, and commands maps these back to 7, 8, 9 and 10.
void AppendWxItems(wxMenu* target, HMENU menu, std::map<int, UINT>& commands, int& nextId)
{
    for (const HMENU__::Item& item : menu->items)
    {
        if (item.sub != nullptr)
        {
            auto* sub = new wxMenu;
            AppendWxItems(sub, item.sub, commands, nextId);
            wxMenuItem* added = target->AppendSubMenu(sub, ItemText(item));
            added->Enable((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
            continue;
        }
        if ((item.flags & MF_SEPARATOR) != 0)
        {
            target->AppendSeparator();
            continue;
        }
        const int wxId = nextId++;
        commands[wxId] = item.id;
        const bool checked = (item.flags & MF_CHECKED) != 0;
        wxMenuItem* added =
            target->Append(wxId, ItemText(item), wxEmptyString, checked ? wxITEM_CHECK : wxITEM_NORMAL);
        if (checked)
            added->Check(true);
        added->Enable((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
    }
}

// Copies the tree into plain entries. Separators stay in as entries without text, so positions
// match those of the menu; submenus and separators leave id at its default.
void CollectItems(HMENU menu, std::vector<QoMenuItem>& out)
{
    for (const HMENU__::Item& item : menu->items)
    {
        QoMenuItem entry;
        if (item.sub != nullptr)
            CollectItems(item.sub, entry.items);
        else if ((item.flags & MF_SEPARATOR) == 0)
            entry.id = item.id;
        if ((item.flags & MF_SEPARATOR) == 0)
            entry.text = item.text;
        out.push_back(std::move(entry));
    }
}
} // namespace

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    if (!Valid(menu))
        return FALSE;
    if (menu->parent != nullptr)
    {
        // A submenu destroyed on its own leaves its parent without the item.
        auto& items = menu->parent->items;
        // Taken out before the menu is freed, or the parent would hold a dead pointer and free it
        // a second time.
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [menu](const HMENU__::Item& i) { return i.sub == menu; }),
                    items.end());
    }
    Free(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return menu != nullptr && LiveMenus().count(menu) != 0;
}

HMENU QoLoadMenuTemplate(const void* data, size_t size)
{
    // The whole template is read within [at, end).
    const auto* at = static_cast<const unsigned char*>(data);
    const unsigned char* end = at + size;
    // Version 0 and no extra header: the only form the resource compiler writes.
    if (data == nullptr || size < 4 || at[0] != 0 || at[1] != 0 || at[2] != 0 || at[3] != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Skips the four header bytes just tested.
    at += 4;
    HMENU menu = NewMenu(false);
    if (!ReadTemplateItems(at, end, menu, 0))
    {
        // Frees whatever was built up to the fault in the data, submenus included. The caller gets
        // a whole menu or none.
        Free(menu);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return menu;
}

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name)
{
    HRSRC found = FindResourceW(module, name, RT_MENU);
    if (found == nullptr)
        return nullptr;
    // The resource's size is passed on so that the reader can stop at its end.
    return QoLoadMenuTemplate(LockResource(LoadResource(module, found)), SizeofResource(module, found));
}

// Null for a bad handle or position, and also for an item that has no submenu.
HMENU GetSubMenu(HMENU menu, int position)
{
    if (!IsMenu(menu) || position < 0 || size_t(position) >= menu->items.size())
        return nullptr;
    return menu->items[size_t(position)].sub;
}

int GetMenuItemCount(HMENU menu)
{
    if (!Valid(menu))
        return -1;
    return int(menu->items.size());
}

UINT GetMenuItemID(HMENU menu, int position)
{
    if (!IsMenu(menu) || position < 0 || size_t(position) >= menu->items.size())
        return UINT(-1);
    const HMENU__::Item& item = menu->items[size_t(position)];
    // A submenu has no command, so it gets the same answer as a bad position.
    return item.sub != nullptr ? UINT(-1) : item.id;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags)
{
    Found found;
    // Emptied first, so that the buffer holds a valid string even when the item is not found.
    if (buffer != nullptr && size > 0)
        buffer[0] = 0;
    if (!FindItem(menu, item, flags, found))
        return 0;
    const std::u16string& text = found.menu->items[found.index].text;
    // Without a buffer the answer is the full length, not counting the closing zero.
    if (buffer == nullptr || size <= 0)
        return int(text.size());
    // One place is kept for the closing zero: a text of 10 units in a buffer of 5 is cut to 4, and
    // 4 is returned.
    const size_t count = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), count * sizeof(WCHAR));
    buffer[count] = 0;
    return int(count);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    Found found;
    if (!FindItem(menu, item, flags, found))
        return UINT(-1);
    const HMENU__::Item& entry = found.menu->items[found.index];
    // For a submenu the second byte carries its number of items, limited to 255: with 3 items,
    // 0x0300 is added to the flags.
    if (entry.sub != nullptr)
        return (entry.flags & (stateBits | MF_POPUP)) |
               (UINT(std::min<size_t>(entry.sub->items.size(), 0xFF)) << 8);
    return entry.flags & (stateBits | MF_SEPARATOR);
}

// On success the menu owns a submenu passed in; on failure the submenu stays with the caller.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text)
{
    HMENU__::Item item;
    if (!Valid(menu) || !MakeItem(menu, flags, idOrSubMenu, text, nullptr, item))
        return FALSE;
    Adopt(menu, item);
    menu->items.push_back(std::move(item));
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text)
{
    if (!Valid(menu))
        return FALSE;
    HMENU target = menu;
    size_t index = menu->items.size();
    if ((flags & MF_BYPOSITION) != 0)
    {
        // A position at or past the end, UINT(-1) included, is no error: the item is appended.
        if (position != UINT(-1) && position < menu->items.size())
            index = position;
    }
    else
    {
        Found found;
        if (!FindItem(menu, position, flags, found))
            return FALSE;
        // The item found by command may sit in a submenu; the new one then goes there, just before
        // it.
        target = found.menu;
        index = found.index;
    }
    HMENU__::Item item;
    // Tested against target and not menu, so that the ring check starts from the menu that will
    // really hold the item.
    if (!MakeItem(target, flags, idOrSubMenu, text, nullptr, item))
        return FALSE;
    Adopt(target, item);
    target->items.insert(target->items.begin() + std::ptrdiff_t(index), std::move(item));
    return TRUE;
}

// Replaces the whole item: state, id and text come from the arguments alone, and nothing of the
// old item is carried over.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text)
{
    Found found;
    if (!FindItem(menu, position, flags, found))
        return FALSE;
    HMENU__::Item& old = found.menu->items[found.index];
    HMENU__::Item item;
    // Naming the item's present submenu again is allowed, though it already has a parent.
    if (!MakeItem(found.menu, flags, idOrSubMenu, text, old.sub, item))
        return FALSE;
    // The old submenu is freed only if the new item does not keep it, and only after the item was
    // overwritten, so the tree never points to a freed menu.
    HMENU dropped = old.sub != item.sub ? old.sub : nullptr;
    Adopt(found.menu, item);
    old = std::move(item);
    if (dropped != nullptr)
        Free(dropped);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    Found found;
    if (!FindItem(menu, position, flags, found))
        return FALSE;
    auto& items = found.menu->items;
    // The submenu survives as a menu of its own. The caller now has to destroy it or put it into
    // another menu.
    if (HMENU sub = items[found.index].sub)
        sub->parent = nullptr;
    items.erase(items.begin() + std::ptrdiff_t(found.index));
    return TRUE;
}

// Unlike RemoveMenu, this also frees the item's submenu, after the item itself has gone from the
// list.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    Found found;
    if (!FindItem(menu, position, flags, found))
        return FALSE;
    auto& items = found.menu->items;
    HMENU sub = items[found.index].sub;
    items.erase(items.begin() + std::ptrdiff_t(found.index));
    if (sub != nullptr)
        Free(sub);
    return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    Found found;
    // check carries two things: how the item is looked up and the new check state.
    if (!FindItem(menu, item, check, found))
        return DWORD(-1);
    UINT& flags = found.menu->items[found.index].flags;
    // The state before the change is the answer; -1 is kept for an item that was not found.
    const DWORD before = flags & MF_CHECKED;
    flags = (flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return before;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    Found found;
    if (!FindItem(menu, item, enable, found))
        return -1;
    UINT& flags = found.menu->items[found.index].flags;
    const BOOL before = BOOL(flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so enable without either of them enables the item.
    flags = (flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return before;
}

// Asks target for the state of each command in the menu and its submenus, and writes the answers
// into the items. Separators and items with id 0 are passed over.
void QoUpdateMenuCommandUI(HMENU menu, CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!IsMenu(menu))
        return;
    for (size_t i = 0; i < menu->items.size(); ++i)
    {
        HMENU__::Item& item = menu->items[i];
        if (item.sub != nullptr)
        {
            QoUpdateMenuCommandUI(item.sub, target, disableIfNoHandler);
            continue;
        }
        if ((item.flags & MF_SEPARATOR) != 0 || item.id == 0)
            continue;
        // Filled with the item's present state, so what a handler does not set stays as it was.
        CCmdUI ui;
        ui.m_nID = item.id;
        ui.m_nIndex = UINT(i);
        ui.m_enabled = (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
        ui.m_check = (item.flags & MF_CHECKED) != 0 ? 1 : 0;
        ui.DoUpdate(target, disableIfNoHandler);
        // A handler may have changed the menu itself (a rebuilt submenu): the item is looked at again.
        if (!IsMenu(menu) || i >= menu->items.size() || menu->items[i].id != ui.m_nID)
            return;
        // Fetched again by index, because the handler may have moved the items in memory and left
        // the earlier reference dangling.
        HMENU__::Item& now = menu->items[i];
        // A disabled item is always stored as MF_GRAYED, and any check value other than 0 counts
        // as checked.
        now.flags = (now.flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (ui.m_enabled ? 0 : MF_GRAYED) |
                    (ui.m_check != 0 ? MF_CHECKED : 0);
        if (!ui.m_text.empty())
            now.text = ui.m_text;
    }
}

wxMenu* QoBuildWxMenu(HMENU popup, std::map<int, UINT>& commands, int firstId)
{
    auto* menu = new wxMenu;
    // Numbering goes on behind the entries already in commands, so several menus built with the
    // same firstId can share one map without a clash. An unknown handle gives an empty menu.
    int nextId = firstId + int(commands.size());
    if (IsMenu(popup))
        AppendWxItems(menu, popup, commands, nextId);
    return menu;
}

wxMenuBar* QoBuildWxMenuBar(HMENU menu, std::map<int, UINT>& commands, int firstId)
{
    auto* bar = new wxMenuBar;
    if (!IsMenu(menu))
        return bar;
    int nextId = firstId + int(commands.size());
    for (const HMENU__::Item& item : menu->items)
    {
        if (item.sub == nullptr)
            continue; // the toolkit's bar holds menus only
        auto* sub = new wxMenu;
        AppendWxItems(sub, item.sub, commands, nextId);
        bar->Append(sub, ItemText(item));
    }
    return bar;
}

std::vector<QoMenuItem> QoMenuItemsFromMenu(HMENU menu)
{
    std::vector<QoMenuItem> items;
    if (IsMenu(menu))
        CollectItems(menu, items);
    return items;
}

// Runs the menu to its end before it returns. With TPM_RETURNCMD the answer is the chosen command,
// or 0 for none; otherwise the command is posted to the owner and the answer is TRUE even if
// nothing was chosen.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, void*)
{
    if (!Valid(menu))
        return FALSE;
    CWnd* window = CWnd::FromHandle(owner);
    if (!IsWindow(owner) || window == nullptr || window->QoGetWxWindow() == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Lets the owner fill or change the menu before it is shown; that is why the test for an empty
    // menu comes later.
    window->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // The handler may have destroyed the menu or the window, so both are tested again.
    if (!IsMenu(menu) || !IsWindow(owner))
        return FALSE;
    if (auto* frame = dynamic_cast<CFrameWnd*>(window))
        QoUpdateMenuCommandUI(menu, frame, frame->m_bAutoMenuEnable);
    if (menu->items.empty())
        return FALSE;

    std::map<int, UINT> commands;
    // A copy made after the updates above; changes to the menu while it is open do not show.
    std::unique_ptr<wxMenu> shown(QoBuildWxMenu(menu, commands));
    wxWindow* host = window->QoGetWxWindow();
    // The toolkit wants a point in the host's client area, while x and y are screen coordinates.
    const int chosen = host->GetPopupMenuSelectionFromUser(*shown, host->ScreenToClient(wxPoint(x, y)));
    auto command = commands.find(chosen);
    // When the user closes the menu without a choice, the id returned is not in the map, and this
    // becomes 0.
    const UINT id = command != commands.end() ? command->second : 0;
    if ((flags & TPM_RETURNCMD) != 0)
        return BOOL(id);
    // The owner can go away while the menu is open. Posting defers the command until after this
    // function has returned.
    if (id != 0 && IsWindow(owner))
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}

// The reserved number and the rectangle are ignored.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const tagRECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// --- CMenu ---

CMenu::~CMenu()
{
    // Destroys the attached menu with its submenus; call Detach first to keep it.
    DestroyMenu();
}

// Makes this object the menu's owner. It refuses if it already holds a menu or the handle is not
// alive.
BOOL CMenu::Attach(HMENU menu)
{
    if (m_hMenu != nullptr || !IsMenu(menu))
        return FALSE;
    m_hMenu = menu;
    AttachedMenus()[menu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu != nullptr)
    {
        auto found = AttachedMenus().find(menu);
        // Only this object's own entry is removed; a temporary object has none and must not drop
        // that of the real owner.
        if (found != AttachedMenus().end() && found->second == this)
            AttachedMenus().erase(found);
    }
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(LPCWSTR name)
{
    HMENU menu = LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
    if (menu == nullptr)
        return FALSE;
    // An object that already holds a menu refuses the new one, which nobody would then own, so it
    // is destroyed here.
    if (!Attach(menu))
    {
        ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT resourceId)
{
    // Passes the number in the pointer itself, the usual form for a resource named by an integer.
    return LoadMenu(reinterpret_cast<LPCWSTR>(ULONG_PTR(resourceId)));
}

BOOL CMenu::DestroyMenu()
{
    // Detached first, so the object is already empty while the menu is being freed.
    HMENU menu = Detach();
    return menu != nullptr && ::DestroyMenu(menu);
}

// The attached object if there is one, else a temporary one that is made once and reused. A
// temporary object is deleted with its menu, so its pointer must not be kept beyond that.
CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!IsMenu(menu))
        return nullptr;
    if (auto found = AttachedMenus().find(menu); found != AttachedMenus().end())
        return found->second;
    auto& slot = TemporaryMenus()[menu];
    if (!slot)
    {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu; // not attached: the wrapper never destroys the menu
    }
    return slot.get();
}

CMenu* CMenu::GetSubMenu(int position) const
{
    // Null from the lookup carries through: an item without a submenu gives a null CMenu.
    return FromHandle(::GetSubMenu(m_hMenu, position));
}

UINT CMenu::GetMenuItemCount() const
{
    // The -1 of a bad handle comes out as the largest UINT.
    return UINT(::GetMenuItemCount(m_hMenu));
}

UINT CMenu::GetMenuItemID(int position) const
{
    return ::GetMenuItemID(m_hMenu, position);
}

int CMenu::GetMenuString(UINT item, LPWSTR buffer, int size, UINT flags) const
{
    return GetMenuStringW(m_hMenu, item, buffer, size, flags);
}

int CMenu::GetMenuString(UINT item, std::u16string& text, UINT flags) const
{
    // The first call only measures; the second copies. Passing length + 1 makes room for the
    // closing zero, which lands on the string's own terminator.
    const int length = GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
    text.assign(size_t(length), u'\0');
    if (length > 0)
        GetMenuStringW(m_hMenu, item, text.data(), length + 1, flags);
    return length;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    return ::GetMenuState(m_hMenu, item, flags);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text)
{
    return AppendMenuW(m_hMenu, flags, idOrSubMenu, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text)
{
    return InsertMenuW(m_hMenu, position, flags, idOrSubMenu, text);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text)
{
    return ModifyMenuW(m_hMenu, position, flags, idOrSubMenu, text);
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    return ::RemoveMenu(m_hMenu, position, flags);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    return ::DeleteMenu(m_hMenu, position, flags);
}

UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    // An item that was not found shows as the largest UINT, from the -1 of the global function.
    return UINT(::CheckMenuItem(m_hMenu, item, check));
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    return UINT(::EnableMenuItem(m_hMenu, item, enable));
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const tagRECT* rect)
{
    // A null owner is passed on as a null handle.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner != nullptr ? owner->GetSafeHwnd() : nullptr, rect);
}
