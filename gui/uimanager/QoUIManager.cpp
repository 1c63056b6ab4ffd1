#include "gui/uimanager/QoUIManager.h"

#include "platform/mfc/Frames.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Resources.h"

namespace
{
// Where the chosen command goes: the owner's frame, so that it runs through the frame's routing
// (active view, document, frame, application). A document's child frame of the plain platform class
// is its own target. An owner without a frame above it (a top-level frame) takes the command itself,
// and a missing owner is replaced by the main window: a popup needs a window to belong to.
CWnd* CommandTarget(CWnd* owner)
{
    if (owner == nullptr)
        return AfxGetMainWnd();
    if (owner->GetRuntimeClass() == RUNTIME_CLASS(CMDIChildWnd))
        return owner;
    for (CWnd* parent = owner->GetParent(); parent != nullptr; parent = parent->GetParent())
        if (parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return parent;
    return owner;
}
} // namespace

BOOL QoUIManager::ShowContextMenuAtCursor(HMENU menu, CWnd* owner, BOOL ownMessage)
{
    POINT point{};
    GetCursorPos(&point);
    return ShowContextMenu(menu, point.x, point.y, owner, ownMessage);
}

BOOL QoUIManager::ShowContextMenu(HMENU menu, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage)
{
    (void)ownMessage;
    // The caller hands the menu over: it goes when the popup has closed.
    CMenu holder;
    if (!holder.Attach(menu))
        return FALSE;
    HMENU popup = GetSubMenu(menu, 0);
    CWnd* target = CommandTarget(owner);
    if (popup == nullptr || target == nullptr)
        return FALSE;
    return TrackPopupMenu(popup, TPM_RIGHTBUTTON, x, y, 0, target->GetSafeHwnd(), nullptr);
}

BOOL QoUIManager::ShowContextMenuResourceAtCursor(UINT menuId, CWnd* owner, BOOL ownMessage)
{
    POINT point{};
    GetCursorPos(&point);
    return ShowContextMenuResource(menuId, point.x, point.y, owner, ownMessage);
}

BOOL QoUIManager::ShowContextMenuResource(UINT menuId, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage)
{
    const LPCWSTR name = reinterpret_cast<LPCWSTR>(ULONG_PTR(menuId));
    HMENU menu = LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
    if (menu == nullptr)
        return FALSE;
    return ShowContextMenu(menu, x, y, owner, ownMessage);
}

bool QoUIManager::GetCommandName(uint32_t id, QoString& text)
{
    (void)id, (void)text;
    return false;
}
