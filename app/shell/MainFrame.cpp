#include "app/shell/MainFrame.h"

#include <cstdio>
#include <cstdlib>

#include <wx/frame.h>
#include <wx/statusbr.h>

#include "app/shell/OntoforgeApp.h"
#include "gui/uimanager/QoUIManagerBCG.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/WinApp.h"

IMPLEMENT_DYNCREATE(QoBCGPMDIFrameWnd, CMDIFrameWndEx)
IMPLEMENT_DYNCREATE(CMainFrame, QoBCGPMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, QoBCGPMDIFrameWnd)
ON_WM_CREATE()
QO_MSG_ENTRY(WM_CLOSE, self->OnClose(); return 0;)
ON_COMMAND(ID_FILE_CHANGE_NOTIFICATION, OnFileChangeNotification)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_pApp(static_cast<OntoforgeApp*>(AfxGetApp()))
{
    m_nAppLook = m_pApp != nullptr ? m_pApp->GetProfileInt(u"", u"ApplicationLook", 32834) : 32834;
}

int CMainFrame::OnCreate(LPCREATESTRUCT create)
{
    if (QoBCGPMDIFrameWnd::OnCreate(create) == -1)
        return -1;
    if (m_pApp != nullptr)
        if (QoUIManagerBCG* manager = m_pApp->GetUIManager())
            manager->SetMainFrame(this);
    // Tabs with icons at the bottom, no close button on them.
    EnableMDITabs(TRUE, TRUE, TRUE, FALSE);
    // Until the menu manager builds the menus from their descriptions, the frame's own menu holds
    // the application's commands.
    QoSetMenu({
        {0,
         u"&File",
         {{ID_FILE_NEW, u"&New\tCtrl+N", {}},
          {ID_FILE_OPEN, u"&Open...\tCtrl+O", {}},
          {ID_FILE_CLOSE_ALL, u"Close A&ll", {}},
          {0, u"", {}},
          {ID_FILE_RELOAD, u"&Reload", {}},
          {0, u"", {}},
          {ID_APP_EXIT, u"E&xit", {}}}},
        {0,
         u"&Help",
         {{ID_HELP_FINDER, u"&Table of Contents", {}},
          {ID_HELP_INDEX, u"&Index...", {}},
          {ID_HELP_SEARCH, u"&Search...", {}},
          {0, u"", {}},
          {ID_APP_ABOUT, u"&About Ontoforge...", {}}}},
    });
    return 0;
}

void CMainFrame::OnClose()
{
    if (m_pApp != nullptr)
    {
        m_pApp->closeAfterSave = false;
        QoAppLastStates& states = m_pApp->GetLastStates();
        BOOL childMaximized = FALSE;
        MDIGetActive(&childMaximized);
        states.childFrameMax = childMaximized != FALSE;
        WINDOWPLACEMENT placement;
        if (GetWindowPlacement(&placement))
        {
            states.mainFrameMax = placement.showCmd == SW_SHOWMAXIMIZED;
            states.mainFrameLeft = placement.rcNormalPosition.left;
            states.mainFrameTop = placement.rcNormalPosition.top;
            states.mainFrameRight = placement.rcNormalPosition.right;
            states.mainFrameBottom = placement.rcNormalPosition.bottom;
        }
        m_pApp->closing = true;
        m_pApp->OnClosingMainFrame();
    }
    QoBCGPMDIFrameWnd::OnClose();
}

void CMainFrame::OnFileChangeNotification()
{
    if (m_pApp != nullptr)
        m_pApp->fileChangePending = true;
}

void CMainFrame::SetStatusText(int pane, const QoString& text)
{
    auto* frame = QoGetTopFrame();
    if (frame == nullptr || pane < 0 || pane > 1)
        return;
    // The status line comes with the first text to show: made with the frame, it would change the
    // frame's size before its placement from the last run is applied.
    wxStatusBar* bar = frame->GetStatusBar();
    if (bar == nullptr)
    {
        const int widths[] = {-1, 140};
        bar = frame->CreateStatusBar(2);
        bar->SetStatusWidths(2, widths);
    }
    const wxString shown = QoWxString(text.c_str(), text.GetLength());
    if (bar->GetStatusText(pane) == shown)
        return;
    bar->SetStatusText(shown, pane);
    // Layer: with QO_STATUS_LOG naming a file, every change of a pane appends "<pane>\t<text>".
    if (const char* path = getenv("QO_STATUS_LOG"))
        if (FILE* log = fopen(path, "a"))
        {
            fprintf(log, "%d\t%s\n", pane, text.ToUTF8String().c_str());
            fclose(log);
        }
}

QoString CMainFrame::GetStatusText(int pane)
{
    auto* frame = QoGetTopFrame();
    wxStatusBar* bar = frame != nullptr ? frame->GetStatusBar() : nullptr;
    if (bar == nullptr || pane < 0 || pane >= bar->GetFieldsCount())
        return QoString();
    const std::u16string text = QoFromWxString(bar->GetStatusText(pane));
    return QoString(text.c_str(), static_cast<long long>(text.size()));
}

void CMainFrame::GetMessageString(UINT id, std::u16string& text) const
{
    if (id == AFX_IDS_IDLEMESSAGE && m_pApp != nullptr)
    {
        text = m_pApp->GetIdleStatusText().c_str();
        return;
    }
    QoBCGPMDIFrameWnd::GetMessageString(id, text);
}
