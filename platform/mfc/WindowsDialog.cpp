/*
 * Runs the modal list of an MDI frame's open child windows and the frame command that opens it.
 * The frame stores its settings through EnableWindowsDialog, and its OnCmdMsg answers the stored
 * command by showing the dialog. Inside, Fill copies the frame's children into m_listed and the
 * list box together, so a row number is also an index into m_listed. Button handlers resolve the
 * chosen row through Selected, act on that child, and then either end the dialog or call Fill
 * again.
 */
#include "platform/mfc/WindowsDialog.h"

#include <algorithm>

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Frames.h"
#include "platform/win32/Resources.h"

IMPLEMENT_DYNAMIC(CMFCWindowsManagerDialog, CDialog)

namespace
{
CMFCWindowsManagerDialog* shown = nullptr;
} // namespace

CMFCWindowsManagerDialog::~CMFCWindowsManagerDialog()
{
    // Clears the pointer only if it is still this dialog's, so a later dialog that took it over
    // stays registered.
    if (shown == this)
        shown = nullptr;
}

CMFCWindowsManagerDialog* CMFCWindowsManagerDialog::QoGetOpen()
{
    // The object outlives its window between the end of DoModal and the destructor, so the handle
    // is checked too.
    return shown != nullptr && shown->GetSafeHwnd() != nullptr ? shown : nullptr;
}

CMFCWindowsManagerDialog::CMFCWindowsManagerDialog(CMDIFrameWnd* frame, BOOL showHelp)
    : CDialog(QO_IDD_WINDOWS, frame), m_frame(frame), m_showHelp(showHelp)
{
}

BOOL CMFCWindowsManagerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    shown = this;
    if (CWnd* help = GetDlgItem(IDHELP))
        help->ShowWindow(m_showHelp ? SW_SHOW : SW_HIDE);
    // Must precede the search below, which looks in the m_listed that this fills.
    Fill();
    // The active document is chosen first.
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_WINDOWS_LIST));
        list != nullptr && m_frame != nullptr)
    {
        const auto active = std::find(m_listed.begin(), m_listed.end(), m_frame->MDIGetActive());
        if (active != m_listed.end())
            list->SetCurSel(int(active - m_listed.begin()));
    }
    // Needed again after Fill: SetCurSel sends no LBN_SELCHANGE, so WindowProc would not refresh
    // the buttons.
    UpdateButtons();
    return TRUE;
}

void CMFCWindowsManagerDialog::Fill()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_WINDOWS_LIST));
    if (list == nullptr)
        return;
    // Read before m_listed is replaced, while the row still matches the old order. The child may
    // have been closed since, so the pointer is only compared below, never dereferenced.
    CMDIChildWnd* selected = Selected();
    m_listed = m_frame != nullptr ? m_frame->QoGetChildren() : std::vector<CMDIChildWnd*>{};
    list->ResetContent();
    for (CMDIChildWnd* child : m_listed)
    {
        const int index = list->AddString(child->GetFrameText().c_str());
        if (child == selected)
            list->SetCurSel(index);
    }
    // Reached when the earlier choice is gone: after closing the second of three windows, row 0 is
    // chosen. An empty list keeps no choice, and the buttons go grey.
    if (list->GetCurSel() == LB_ERR && !m_listed.empty())
        list->SetCurSel(0);
    UpdateButtons();
}

CMDIChildWnd* CMFCWindowsManagerDialog::Selected() const
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_WINDOWS_LIST));
    const int index = list != nullptr ? list->GetCurSel() : LB_ERR;
    // With no choice the index is LB_ERR, which is negative, and the result is null.
    return index >= 0 && index < int(m_listed.size()) ? m_listed[size_t(index)] : nullptr;
}

void CMFCWindowsManagerDialog::UpdateButtons()
{
    const bool chosen = Selected() != nullptr;
    for (int id : {QO_IDC_WINDOWS_ACTIVATE, QO_IDC_WINDOWS_SAVE, QO_IDC_WINDOWS_CLOSE})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(chosen);
}

LRESULT CMFCWindowsManagerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam marks a control's notification; other commands, and controls not named
    // here, go to the base class.
    if (message == WM_COMMAND && lParam != 0)
        switch (LOWORD(wParam))
        {
        case QO_IDC_WINDOWS_LIST:
            if (HIWORD(wParam) == LBN_SELCHANGE)
                UpdateButtons();
            else if (HIWORD(wParam) == LBN_DBLCLK)
                OnActivate();
            return 0;
        case QO_IDC_WINDOWS_ACTIVATE:
            OnActivate();
            return 0;
        case QO_IDC_WINDOWS_SAVE:
            OnSave();
            return 0;
        case QO_IDC_WINDOWS_CLOSE:
            OnCloseWindow();
            return 0;
        case IDHELP:
            if (m_frame != nullptr)
                m_frame->SendMessage(WM_COMMAND, ID_HELP);
            return 0;
        default:
            break;
        }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CMFCWindowsManagerDialog::OnActivate()
{
    CMDIChildWnd* child = Selected();
    // OnOK comes here too, so without a chosen window the dialog stays open.
    if (child == nullptr || m_frame == nullptr)
        return;
    m_frame->MDIActivate(child);
    EndDialog(IDOK);
}

void CMFCWindowsManagerDialog::OnSave()
{
    // Routed through the window, its view and document, as the command from its menu would be.
    if (CMDIChildWnd* child = Selected())
        child->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr);
    // Reads the frame texts again, as saving may change them, and keeps the same child chosen.
    Fill();
}

void CMFCWindowsManagerDialog::OnCloseWindow()
{
    // The document may refuse (its changes kept): the list shows what is still open.
    if (CMDIChildWnd* child = Selected())
        child->SendMessage(WM_CLOSE);
    Fill();
}

// --- The frame's part ---

void CMDIFrameWndEx::EnableWindowsDialog(UINT command, LPCWSTR menuText, BOOL showAlways, BOOL showHelp)
{
    m_windowsCommand = command;
    m_windowsText = menuText != nullptr ? menuText : u"";
    m_windowsAlways = showAlways;
    m_windowsHelp = showHelp;
}

void CMDIFrameWndEx::EnableWindowsDialog(UINT command, UINT menuTextId, BOOL showAlways, BOOL showHelp)
{
    std::u16string text(256, u'\0');
    HINSTANCE module = AfxFindStringResourceHandle(menuTextId);
    // The buffer's 256 units include the terminator, so at most 255 characters are loaded; the
    // string is then cut to the loaded length, or to nothing when no module has the text.
    text.resize(module != nullptr ? size_t(LoadStringW(module, menuTextId, text.data(), int(text.size())))
                                  : 0);
    EnableWindowsDialog(command, text.c_str(), showAlways, showHelp);
}

void CMDIFrameWndEx::QoShowWindowsDialog()
{
    CMFCWindowsManagerDialog dialog(this, m_windowsHelp);
    dialog.DoModal();
}

BOOL CMDIFrameWndEx::OnCmdMsg(UINT id, int code, void* extra)
{
    // The frame's own handlers (and those of the active document) come first.
    if (CMDIFrameWnd::OnCmdMsg(id, code, extra))
        return TRUE;
    // Zero means the dialog was never enabled, so a command with id 0 cannot open it.
    if (m_windowsCommand == 0 || id != m_windowsCommand)
        return FALSE;
    if (code == int(CN_UPDATE_COMMAND_UI))
    {
        if (auto* ui = static_cast<CCmdUI*>(extra))
            ui->Enable(m_windowsAlways || !QoGetChildren().empty());
        return TRUE;
    }
    if (code == int(CN_COMMAND))
    {
        // With handler information the caller only asks who would handle the command: the frame
        // names itself and opens nothing.
        if (extra == nullptr)
            QoShowWindowsDialog();
        else
            static_cast<AFX_CMDHANDLERINFO*>(extra)->pTarget = this;
        return TRUE;
    }
    return FALSE;
}
