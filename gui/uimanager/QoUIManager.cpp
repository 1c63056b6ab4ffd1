#include "gui/uimanager/QoUIManager.h"

#include "platform/mfc/Wnd.h"

BOOL QoUIManager::ShowContextMenuAtCursor(HMENU menu, CWnd* owner, BOOL ownMessage)
{
    POINT point{};
    GetCursorPos(&point);
    return ShowContextMenu(menu, point.x, point.y, owner, ownMessage);
}

// Tracking a popup needs the menu handles of the menu resources; until the platform has them no
// menu can be passed here, so nothing is shown.
BOOL QoUIManager::ShowContextMenu(HMENU menu, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage)
{
    (void)menu, (void)x, (void)y, (void)owner, (void)ownMessage;
    return FALSE;
}

BOOL QoUIManager::ShowContextMenuResourceAtCursor(UINT menuId, CWnd* owner, BOOL ownMessage)
{
    POINT point{};
    GetCursorPos(&point);
    return ShowContextMenuResource(menuId, point.x, point.y, owner, ownMessage);
}

BOOL QoUIManager::ShowContextMenuResource(UINT menuId, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage)
{
    (void)menuId, (void)x, (void)y, (void)owner, (void)ownMessage;
    return FALSE;
}

bool QoUIManager::GetCommandName(uint32_t id, QoString& text)
{
    (void)id, (void)text;
    return false;
}
