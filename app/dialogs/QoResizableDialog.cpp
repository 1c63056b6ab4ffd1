#include "app/dialogs/QoResizableDialog.h"

#include <algorithm>

SIZE QoGetSizeGripSize()
{
    // Overlay scroll bars can report a hair-thin bar; the grip stays large enough to hit.
    return SIZE{std::max(GetSystemMetrics(SM_CXVSCROLL), 12), std::max(GetSystemMetrics(SM_CYHSCROLL), 12)};
}

void MakeDialogResizable(CWnd* dialog)
{
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr)
        return;
    DWORD style = dialog->GetStyle();
    if ((style & WS_THICKFRAME) != 0 || (style & WS_CHILD) != 0 || (style & WS_CAPTION) != WS_CAPTION)
        return;
    // The window manager owns the system menu here, and offers sizing there once the frame may be
    // sized: there is no "&Size" entry of our own to add.
    dialog->ModifyStyle(0, WS_SYSMENU | WS_THICKFRAME,
                        SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
}
