/*
 * Keeps the print options in one object shared by the whole program and runs the dialog that edits
 * them. OnInitDialog shows the stored options, and the click handlers enable the controls that
 * matter for the chosen zoom mode. OK and Preview both go through ReadOptions, which checks the
 * percent before it stores anything, and close the dialog with a command id that tells the caller
 * whether to print or preview. Cancelling leaves the options as they were.
 */
#include "gui/reldisp/QoRelDispViewPrintDlg.h"

#include <string>

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win32/Resources.h"
#include "resources/resource.h"

// Hands out the live object, so a change made through the reference is seen by the next print job
// and the next dialog.
QoRelDispPrintOptions& QoRelDispPrintOptions::Get()
{
    static QoRelDispPrintOptions options;
    return options;
}

BEGIN_MESSAGE_MAP(QoRelDispViewPrintDlg, CDialog)
ON_BN_CLICKED(QoRelDispViewPrintDlg::kCurrentId, OnUseCurrent)
ON_BN_CLICKED(QoRelDispViewPrintDlg::kOptimalId, OnUseOptimal)
ON_BN_CLICKED(QoRelDispViewPrintDlg::kPercentId, OnUsePercent)
ON_BN_CLICKED(QoRelDispViewPrintDlg::kPreviewId, OnPreview)
END_MESSAGE_MAP()

QoRelDispViewPrintDlg::QoRelDispViewPrintDlg(CWnd* parent) : CDialog(u"IDD_PRINT_OPTIONS", parent) {}

// Accepts digits with blanks or tabs around them, from 1 to kMaxZoomPercent: " 75 " gives 75,
// while "75%", "-5" and "7 5" are refused. On failure percent is left untouched, which ReadOptions
// relies on.
bool QoRelDispViewPrintDlg::ParseZoomPercent(const std::u16string& text, int& percent)
{
    size_t begin = text.find_first_not_of(u" \t");
    size_t end = text.find_last_not_of(u" \t");
    if (begin == std::u16string::npos)
        return false;
    long long value = 0;
    for (size_t i = begin; i <= end; ++i)
    {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // Tested after each digit, so that a long run of digits ends here before value can
        // overflow.
        if (value > kMaxZoomPercent)
            return false;
    }
    if (value < 1)
        return false;
    percent = int(value);
    return true;
}

void QoRelDispViewPrintDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kZoomEditId, zoomEdit);
    DDX_Radio(dx, kCurrentId, zoomGroup);
    DDX_Radio(dx, kPreventId, pageSplitGroup);
    DDX_Radio(dx, kWholeId, whatGroup);
}

void QoRelDispViewPrintDlg::EnableItem(int id, bool enable)
{
    // An id without a control in the dialog is skipped.
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(enable ? TRUE : FALSE);
}

BOOL QoRelDispViewPrintDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, so the stored choices are checked after it and not
    // overwritten by it.
    CDialog::OnInitDialog();
    const QoRelDispPrintOptions& options = QoRelDispPrintOptions::Get();
    if (!options.selectionOffered)
    {
        EnableItem(kSelectionId, false);
        EnableItem(kWholeId, false);
    }
    if (!options.pageSplitOffered)
    {
        EnableItem(kPreventId, false);
        EnableItem(kAllowId, false);
    }
    if (!options.previewOffered)
        EnableItem(kPreviewId, false);
    CheckDlgButton(options.what == 1 ? kSelectionId : kWholeId, BST_CHECKED);
    CheckDlgButton(options.pageSplit != 0 ? kAllowId : kPreventId, BST_CHECKED);
    // Checking a button from code sends no click, so the enabling that a click would bring is done
    // here as well.
    switch (options.zoomMode)
    {
    case 0:
        CheckDlgButton(kCurrentId, BST_CHECKED);
        OnUseCurrent();
        break;
    case 1:
        CheckDlgButton(kOptimalId, BST_CHECKED);
        EnableItem(kZoomEditId, false);
        EnableItem(kPreventId, false);
        EnableItem(kAllowId, false);
        break;
    case 2:
        CheckDlgButton(kPercentId, BST_CHECKED);
        OnUsePercent();
        break;
    default:
        break;
    }
    const std::string percent = std::to_string(options.zoomPercent);
    SetDlgItemText(kZoomEditId, std::u16string(percent.begin(), percent.end()).c_str());
    return TRUE;
}

void QoRelDispViewPrintDlg::OnUseCurrent()
{
    EnableItem(kZoomEditId, false);
    // Without this test a click would bring back the page split buttons that OnInitDialog
    // disabled.
    if (QoRelDispPrintOptions::Get().pageSplitOffered)
    {
        EnableItem(kPreventId, true);
        EnableItem(kAllowId, true);
    }
}

void QoRelDispViewPrintDlg::OnUseOptimal()
{
    // A diagram fitted to the page is not paginated, so the page split choice has no effect in
    // this mode.
    EnableItem(kZoomEditId, false);
    EnableItem(kPreventId, false);
    EnableItem(kAllowId, false);
}

void QoRelDispViewPrintDlg::OnUsePercent()
{
    EnableItem(kZoomEditId, true);
    if (CWnd* edit = GetDlgItem(kZoomEditId))
        edit->SetFocus();
    if (QoRelDispPrintOptions::Get().pageSplitOffered)
    {
        EnableItem(kPreventId, true);
        EnableItem(kAllowId, true);
    }
}

// Returns false with the options unchanged and the dialog still open when the percent is needed
// but invalid. The buttons are read directly, and a group with none checked keeps its stored
// value.
bool QoRelDispViewPrintDlg::ReadOptions()
{
    QoRelDispPrintOptions& options = QoRelDispPrintOptions::Get();
    int zoomMode = options.zoomMode;
    if (IsDlgButtonChecked(kCurrentId) == BST_CHECKED)
        zoomMode = 0;
    if (IsDlgButtonChecked(kPercentId) == BST_CHECKED)
        zoomMode = 2;
    if (IsDlgButtonChecked(kOptimalId) == BST_CHECKED)
        zoomMode = 1;
    // The percent scales the printed page in every mode but the current zoom: a text that is no
    // percent would print blank or mirrored pages, so the dialog stays open.
    std::u16string text;
    GetDlgItemText(kZoomEditId, text);
    int percent = options.zoomPercent;
    // The current zoom does not read the percent: a bad one is kept out of the options there.
    if (!ParseZoomPercent(text, percent) && zoomMode != 0)
    {
        char16_t message[256] = {};
        LoadStringW(nullptr, IDS_RELDISP_PRINT_BAD_ZOOM, message, 256);
        MessageBoxW(GetSafeHwnd(), message, QoGetWindowText().c_str(), MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* edit = GetDlgItem(kZoomEditId))
        {
            if (!edit->IsWindowEnabled())
            {
                // A bad percent while another mode is chosen: the percent is made the choice.
                CheckRadioButton(kCurrentId, kPercentId, kPercentId);
                // CheckRadioButton sends no click either; the handler is called to enable the
                // field, since a disabled one cannot take the focus.
                OnUsePercent();
            }
            GotoDlgCtrl(edit);
        }
        return false;
    }
    // Reached with a bad text only for the current zoom: "12x" with 80 stored keeps 80.
    if (!ParseZoomPercent(text, percent))
        percent = options.zoomPercent;
    options.zoomPercent = percent;
    options.zoomMode = zoomMode;
    if (IsDlgButtonChecked(kPreventId) == BST_CHECKED)
        options.pageSplit = 0;
    if (IsDlgButtonChecked(kAllowId) == BST_CHECKED)
        options.pageSplit = 1;
    if (IsDlgButtonChecked(kSelectionId) == BST_CHECKED)
        options.what = 1;
    if (IsDlgButtonChecked(kWholeId) == BST_CHECKED)
        options.what = 0;
    return true;
}

void QoRelDispViewPrintDlg::OnOK()
{
    // CDialog::OnOK is not called, as it would end the dialog with IDOK, which PrintWithOptions
    // does not act on.
    if (ReadOptions())
        EndDialog(ID_FILE_PRINT);
}

void QoRelDispViewPrintDlg::OnPreview()
{
    if (ReadOptions())
        EndDialog(ID_FILE_PRINT_PREVIEW);
}
