#pragma once

// The windows dialog of the feature pack's MDI frame: the open documents (the frame's child
// windows by their tab texts), one of them activated, saved (its ID_FILE_SAVE command) or closed.

#include <vector>

#include "platform/mfc/Dialog.h"

constexpr UINT QO_IDD_WINDOWS = 61402;
constexpr int QO_IDC_WINDOWS_LIST = 1040;
constexpr int QO_IDC_WINDOWS_ACTIVATE = 1041;
constexpr int QO_IDC_WINDOWS_SAVE = 1042;
constexpr int QO_IDC_WINDOWS_CLOSE = 1043;
constexpr UINT ID_HELP = 0xE146;

class CMDIChildWnd;
class CMDIFrameWnd;

class CMFCWindowsManagerDialog : public CDialog
{
    DECLARE_DYNAMIC(CMFCWindowsManagerDialog)
public:
    CMFCWindowsManagerDialog(CMDIFrameWnd* frame, BOOL showHelp = FALSE);
    ~CMFCWindowsManagerDialog() override;

    // Layer: the dialog shown now, or null.
    static CMFCWindowsManagerDialog* QoGetOpen();

    // Layer: the child windows the list shows, in its order.
    const std::vector<CMDIChildWnd*>& QoGetListed() const { return m_listed; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override { OnActivate(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Fill();
    void UpdateButtons();
    CMDIChildWnd* Selected() const;
    void OnActivate();
    void OnSave();
    void OnCloseWindow();

    CMDIFrameWnd* m_frame;
    BOOL m_showHelp;
    std::vector<CMDIChildWnd*> m_listed;
};
