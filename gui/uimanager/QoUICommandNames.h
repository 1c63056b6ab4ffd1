#pragma once

// The process-wide table of command names: the text of each command of the main menu, without its
// "&" marks and its shortcut text.

#include <cstdint>
#include <map>

#include "Libs/qocore/QoString.h"
#include "platform/win32/WinTypes.h"

using QoUICommandNameTable = std::map<uint32_t, QoString>;
QoUICommandNameTable& QoUICommandNames();

// "&Open...\tCtrl+O" as "Open...".
QoString QoUICommandNameOfItem(const char16_t* itemText);

// Adds the commands of a menu and its submenus to the table; the first name met for an id stays.
// Written over the menu functions (GetMenuItemCount, GetMenuItemID, GetMenuStringW, GetSubMenu),
// found for the menu's type.
template <class Menu> void QoUIAddMenuCommandNames(Menu menu, QoUICommandNameTable& table)
{
    constexpr UINT byPosition = 0x0400;
    constexpr UINT submenu = 0xFFFFFFFF;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        const UINT id = GetMenuItemID(menu, i);
        if (id == 0)
            continue;
        if (id == submenu)
        {
            if (Menu sub = GetSubMenu(menu, i))
                QoUIAddMenuCommandNames(sub, table);
            continue;
        }
        if (table.count(id) != 0)
            continue;
        char16_t text[512] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 512, byPosition);
        table.emplace(id, QoUICommandNameOfItem(text));
    }
}
