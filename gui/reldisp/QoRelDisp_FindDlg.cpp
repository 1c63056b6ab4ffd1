/*
 * Runs the search dialog of an item window on find data that the caller owns. DoDataExchange
 * copies between that data and the controls, and each search button pulls the controls in, sets
 * the direction and hands the data to the target window. The same data also carries the dialog's
 * position from one opening to the next.
 */
#include "gui/reldisp/QoRelDisp_FindDlg.h"

#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispFindData.h"
#include "platform/mfc/WindowText.h"

BEGIN_MESSAGE_MAP(QoRelDisp_FindDlg, CDialog)
ON_BN_CLICKED(QoRelDisp_FindDlg::kFindNextId, OnFindNext)
ON_BN_CLICKED(QoRelDisp_FindDlg::kFindPrevId, OnFindPrev)
ON_EN_CHANGE(QoRelDisp_FindDlg::kTextId, OnTextChanged)
END_MESSAGE_MAP()

QoRelDisp_FindDlg::QoRelDisp_FindDlg(QoRelDisp* targetWindow, QoRelDispFindData* findData, CFont* font)
    : CDialog(u"IDD_RELDISP_FINDDLG", targetWindow), targetWindow(targetWindow), findData(findData),
      font(font)
{
}

void QoRelDisp_FindDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kTextId, textEdit);
    DDX_TextQoString(dx, kTextId, findData->findText);
    // DDX_Check works on an int, so both flags go through a local in either direction.
    int matchCase = findData->matchCase;
    DDX_Check(dx, kMatchCaseId, matchCase);
    findData->matchCase = matchCase;
    int wholeWord = findData->wholeWord;
    DDX_Check(dx, kWholeWordId, wholeWord);
    findData->wholeWord = wholeWord;
}

void QoRelDisp_FindDlg::EnableSearchButtons(bool enable)
{
    for (int id : {kFindNextId, kFindPrevId})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(enable);
}

BOOL QoRelDisp_FindDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which fills textEdit; the font can be set only after it.
    const BOOL result = CDialog::OnInitDialog();
    if (font != nullptr && textEdit != nullptr)
        textEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
    // kNotPlaced means no position has been stored yet; OnCancel stores one at closing.
    if (findData->dialogLeft == QoRelDispFindData::kNotPlaced)
        CenterWindow();
    else
    {
        CRect rect;
        GetWindowRect(&rect);
        MoveWindow(findData->dialogLeft, findData->dialogTop, rect.Width(), rect.Height(), TRUE);
    }
    EnableSearchButtons(!findData->findText.IsEmpty());
    return result;
}

void QoRelDisp_FindDlg::OnTextChanged()
{
    CWnd* edit = GetDlgItem(kTextId);
    if (edit == nullptr)
        return;
    QoString text;
    GetWindowTextAsString(edit, text);
    // A pasted text with a line break disables both buttons, just as an empty one does.
    EnableSearchButtons(!text.IsEmpty() && text.Find(u"\r\n") == nullptr);
}

void QoRelDisp_FindDlg::OnFindNext()
{
    UpdateData(TRUE);
    findData->findForward = true;
    targetWindow->Find(*findData);
}

void QoRelDisp_FindDlg::OnFindPrev()
{
    UpdateData(TRUE);
    findData->findForward = false;
    targetWindow->Find(*findData);
}

// Enter counts only while the Find Next button is enabled. The search comes before OnCancel
// because it still reads the controls.
BOOL QoRelDisp_FindDlg::PreTranslateMessage(MSG* msg)
{
    CWnd* findNext = GetDlgItem(kFindNextId);
    if (findNext != nullptr && findNext->IsWindowEnabled() && msg->message == WM_KEYDOWN &&
        msg->wParam == VK_RETURN)
    {
        OnFindNext();
        OnCancel();
    }
    return CDialog::PreTranslateMessage(msg);
}

void QoRelDisp_FindDlg::OnCancel()
{
    CRect rect;
    GetWindowRect(&rect);
    findData->dialogLeft = rect.left;
    findData->dialogTop = rect.top;
    CDialog::OnCancel();
}
