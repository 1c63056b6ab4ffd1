/*
 * Routes edit commands to the focused edit field by sending it the matching window message. The
 * focus is looked up anew on every call and no state is kept, so a command and its enabling may
 * meet different fields.
 */
#include "gui/controls/QoFocusedEdit.h"

#include "platform/mfc/DialogControls.h"
#include "platform/mfc/WindowFunctions.h"

namespace
{
CEdit* FocusedEdit()
{
    // The cast gives null both when nothing has the focus and when the focused window is of
    // another class.
    return dynamic_cast<CEdit*>(CWnd::GetFocus());
}

bool HasSelection(CEdit* edit)
{
    int start = 0;
    int end = 0;
    edit->GetSel(start, end);
    return start < end;
}

bool Send(UINT message)
{
    CEdit* edit = FocusedEdit();
    if (edit == nullptr)
        return false;
    edit->SendMessage(message);
    return true;
}
} // namespace

bool CopyInFocusedEdit()
{
    return Send(WM_COPY);
}

bool CutInFocusedEdit()
{
    return Send(WM_CUT);
}

bool PasteInFocusedEdit()
{
    return Send(WM_PASTE);
}

bool ClearInFocusedEdit(bool deleteAfterCaret)
{
    CEdit* edit = FocusedEdit();
    if (edit == nullptr)
        return false;
    // WM_CLEAR deletes nothing without a selection, so a Delete key press is sent instead.
    if (deleteAfterCaret && !HasSelection(edit))
        edit->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    else
        edit->SendMessage(WM_CLEAR);
    return true;
}

bool UpdateEditCommandForFocusedEdit(CCmdUI* ui)
{
    CEdit* edit = FocusedEdit();
    if (edit == nullptr)
        return false;
    ui->Enable(HasSelection(edit) ? TRUE : FALSE);
    return true;
}

bool UpdatePasteForFocusedEdit(CCmdUI* ui)
{
    if (FocusedEdit() == nullptr)
        return false;
    ui->Enable(IsClipboardFormatAvailable(CF_UNICODETEXT));
    return true;
}

bool UpdateClearForFocusedEdit(bool deleteAfterCaret, CCmdUI* ui)
{
    CEdit* edit = FocusedEdit();
    if (edit == nullptr)
        return false;
    if (!deleteAfterCaret)
        ui->Enable(HasSelection(edit) ? TRUE : FALSE);
    return true;
}
