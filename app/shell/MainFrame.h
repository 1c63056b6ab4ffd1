#pragma once

// The program's main window: the tabs of the open documents, its placement kept between runs, and
// the files dropped on it opened.

#include "platform/mfc/Frames.h"
#include "Libs/qocore/QoString.h"

class OntoforgeApp;

class QoBCGPMDIFrameWnd : public CMDIFrameWndEx
{
    DECLARE_DYNCREATE(QoBCGPMDIFrameWnd)
};

class CMainFrame : public QoBCGPMDIFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    void GetMessageString(UINT id, std::u16string& text) const override;
    // The status line: pane 0 the message, pane 1 the caret's line and column.
    void SetStatusText(int pane, const QoString& text);
    QoString GetStatusText(int pane);

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnClose();
    void OnFileChangeNotification();

    OntoforgeApp* m_pApp;
    UINT m_nAppLook;
};
