/*
 * Asks one question and ends with IDYES or IDNO, while a static answer carries "yes to all" from
 * one dialog to the next. Cancel has no handler here, so it leaves that answer as it was.
 */
#include "app/shell/QoSaveChangesDlg.h"

#include "platform/mfc/DialogControls.h"

namespace
{
constexpr UINT kSaveChangesDialog = 8663;
constexpr int kYesToAll = 8664;
constexpr int kNo = 8665;
constexpr int kText = 8666;
} // namespace

BEGIN_MESSAGE_MAP(QoSaveChangesDlg, CDialog)
ON_BN_CLICKED(kYesToAll, OnYesToAll)
ON_BN_CLICKED(kNo, OnNo)
END_MESSAGE_MAP()

QoSaveChangesDlg::QoSaveChangesDlg(const std::u16string& text, bool several, CWnd* parent)
    : CDialog(kSaveChangesDialog, parent), m_strText(text), m_bSeveral(several)
{
}

BOOL QoSaveChangesDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    if (CWnd* yesToAll = GetDlgItem(kYesToAll))
        yesToAll->EnableWindow(m_bSeveral ? TRUE : FALSE);
    return result;
}

void QoSaveChangesDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kText, m_strText);
}

// Ends with IDYES where the base class would give IDOK, so callers must test for IDYES.
void QoSaveChangesDlg::OnOK()
{
    yesToAllAnswer = m_bYesToAll;
    EndDialog(IDYES);
}

void QoSaveChangesDlg::OnYesToAll()
{
    m_bYesToAll = true;
    yesToAllAnswer = true;
    EndDialog(IDYES);
}

void QoSaveChangesDlg::OnNo()
{
    yesToAllAnswer = m_bYesToAll;
    EndDialog(IDNO);
}
