/*
 * Edits the shared search settings in place. Opening the dialog loads the controls from them, and
 * every search first writes the controls back and then sends the view its command, so the settings
 * are current when the command arrives. The direction buttons write at once, without waiting for a
 * search. Enter and Cancel both close through OnCancel, which stores the window's place for
 * OnInitDialog to use.
 */
#include "rdf/views/QoRDFView_FindDlg.h"

#include "gui/textview/QoUtilSearchParams.h"
#include "platform/mfc/WindowText.h"

BEGIN_MESSAGE_MAP(QoRDFView_FindDlg, CDialog)
ON_BN_CLICKED(QoRDFView_FindDlg::kFindNextId, OnFindNext)
ON_BN_CLICKED(QoRDFView_FindDlg::kUpId, OnUp)
ON_BN_CLICKED(QoRDFView_FindDlg::kDownId, OnDown)
ON_EN_CHANGE(QoRDFView_FindDlg::kTextId, OnTextChanged)
END_MESSAGE_MAP()

QoRDFView_FindDlg::QoRDFView_FindDlg(CWnd* view, QoUtilSearchParams* params, CFont* font)
    : CDialog(UINT(kDialogId), view), view(view), params(params), font(font)
{
}

// The shared settings keep the direction as "search up" (1), as the other finds of the program do.
int QoRDFView_FindDlg::GetDirection(const QoUtilSearchParams& params)
{
    return params.searchUp != 0 ? 0 : 1;
}

void QoRDFView_FindDlg::SetDirection(QoUtilSearchParams& params, int direction)
{
    // Only 0 means up: 1, and any other value, is stored as down.
    params.searchUp = direction == 0 ? 1 : 0;
}

void QoRDFView_FindDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (params == nullptr)
        return;
    DDX_TextQoString(dx, kTextId, params->findText);
    DDX_Check(dx, kMatchCaseId, params->matchCase);
    DDX_Check(dx, kWholeWordId, params->wholeWord);
    // Loading checks one radio button from the stored direction, and saving reads it back. If
    // neither is checked, GetCheckedRadioButton returns 0, which is stored as down.
    if (!dx->m_bSaveAndValidate)
        CheckRadioButton(kUpId, kDownId, GetDirection(*params) == 1 ? kDownId : kUpId);
    else
        SetDirection(*params, GetCheckedRadioButton(kUpId, kDownId) == kUpId ? 0 : 1);
}

BOOL QoRDFView_FindDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    if (view == nullptr || params == nullptr)
        return result;
    // The left coordinate alone tells whether a place was stored; the top is not tested.
    if (params->dialogLeft == QoUtilSearchParams::NoPosition)
        CenterWindow();
    else
    {
        CRect rect;
        GetWindowRect(&rect);
        MoveWindow(params->dialogLeft, params->dialogTop, rect.Width(), rect.Height(), TRUE);
    }
    CWnd* edit = GetDlgItem(kTextId);
    if (font != nullptr && edit != nullptr)
        edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
    if (CWnd* findNext = GetDlgItem(kFindNextId))
        findNext->EnableWindow(!params->findText.IsEmpty());
    return result;
}

void QoRDFView_FindDlg::OnTextChanged()
{
    CWnd* edit = GetDlgItem(kTextId);
    CWnd* findNext = GetDlgItem(kFindNextId);
    if (edit == nullptr || findNext == nullptr)
        return;
    QoString text;
    GetWindowTextAsString(edit, text);
    // A pasted line break cannot be found in one text cell.
    findNext->EnableWindow(!text.IsEmpty() && text.Find(u"\r\n") == nullptr);
}

void QoRDFView_FindDlg::OnUp()
{
    if (params != nullptr)
        SetDirection(*params, 0);
}

void QoRDFView_FindDlg::OnDown()
{
    if (params != nullptr)
        SetDirection(*params, 1);
}

void QoRDFView_FindDlg::RunFindNext()
{
    // The controls must be saved before the command is sent. SendMessage returns only after the
    // view has handled it, so Enter can close the dialog straight afterwards.
    UpdateData(TRUE);
    if (view != nullptr && view->GetSafeHwnd() != nullptr)
        view->SendMessage(WM_COMMAND, kFindNextCommand, 0);
}

void QoRDFView_FindDlg::OnFindNext()
{
    RunFindNext();
}

BOOL QoRDFView_FindDlg::PreTranslateMessage(MSG* msg)
{
    // Enter searches once and closes: the key is taken here, so that the default button does not
    // search a second time.
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
    {
        // With the button disabled, Enter closes the dialog without a search.
        CWnd* findNext = GetDlgItem(kFindNextId);
        if (findNext != nullptr && findNext->IsWindowEnabled())
            RunFindNext();
        OnCancel();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void QoRDFView_FindDlg::OnCancel()
{
    if (params != nullptr)
    {
        // The place is stored in screen coordinates, before the base class ends the dialog.
        CRect rect;
        GetWindowRect(&rect);
        params->dialogLeft = rect.left;
        params->dialogTop = rect.top;
    }
    CDialog::OnCancel();
}
