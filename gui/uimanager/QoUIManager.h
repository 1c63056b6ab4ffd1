#pragma once

// The program's face of its menu and toolbar manager: windows, views and dialogs pop up context
// menus and ask for command names through it, never through the menu machinery itself.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "platform/win32/WinTypes.h"

struct HMENU__;
using HMENU = HMENU__*;
class CWnd;

class QoUIManager
{
public:
    virtual ~QoUIManager() = default;

    // The cursor position at the moment of the call, then ShowContextMenu.
    virtual BOOL ShowContextMenuAtCursor(HMENU menu, CWnd* owner, BOOL ownMessage);
    // The menu's first submenu as a popup at the screen position; the menu is the operation's
    // and is destroyed when it ends. Nonzero when the menu was shown.
    virtual BOOL ShowContextMenu(HMENU menu, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage);
    virtual BOOL ShowContextMenuResourceAtCursor(UINT menuId, CWnd* owner, BOOL ownMessage);
    virtual BOOL ShowContextMenuResource(UINT menuId, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage);
    // False, leaving the text, for every id.
    virtual bool GetCommandName(uint32_t id, QoString& text);
};
