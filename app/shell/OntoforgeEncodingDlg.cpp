/*
 * Lets the user pick an encoding and byte order, and replays an encoding change for undo and redo.
 * The dialog fills its list and buttons from the values given to it and stores the choice back
 * only on OK, for the caller to read.
 */
#include "app/shell/OntoforgeEncodingDlg.h"

#include "Libs/qocore/QoEncodingNames.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoRDFView.h"
#include "app/shell/QoRDFView_SettingsDlg.h"

BEGIN_MESSAGE_MAP(OntoforgeEncodingDlg, CDialog)
ON_CBN_SELCHANGE(286, OnSelChange)
END_MESSAGE_MAP()

OntoforgeEncodingDlg::OntoforgeEncodingDlg(const QoString& name, int byteOrder, int listMode, CWnd* parent)
    : CDialog(291, parent), encodingName(name), byteOrder(byteOrder), listMode(listMode)
{
}

BOOL OntoforgeEncodingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillEncodingList(Combo(), names, encodingName, true, listMode);
    SetByteOrderButtons(this, byteOrder, 289, 290);
    UpdateByteOrderButtons(this, Combo(), names, 289, 290);
    return TRUE;
}

void OntoforgeEncodingDlg::OnSelChange()
{
    UpdateByteOrderButtons(this, Combo(), names, 289, 290);
}

void OntoforgeEncodingDlg::OnOK()
{
    QoString chosen = SelectedEncodingName(Combo(), names);
    if (chosen.IsEmpty())
    {
        // Without a usable selection OK acts as Cancel, so the caller changes nothing.
        EndDialog(IDCANCEL);
        return;
    }
    encodingName = chosen;
    byteOrder = GetByteOrderFromButtons(this, 289);
    EndDialog(IDOK);
}

void QoRDFRepositoryChangeEncoding::Perform(QoRDFUndoStep* step)
{
    if (view == nullptr)
        return;
    auto* doc = dynamic_cast<OntoforgeDoc*>(view->GetDocument());
    if (doc == nullptr)
        return;
    // Passing step makes ApplyEncoding record the opposite change, while syncMark restores the
    // file record's earlier mark.
    doc->ApplyEncoding(name, step, view, &syncMark);
}
