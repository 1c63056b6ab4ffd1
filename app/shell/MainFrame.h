#pragma once

// The program's main window: the menu bar (the main menu without documents, the document menu with
// them), the five toolbars made and arranged by the UI manager, the status bar, the "Errors",
// "Overview" and "Details" panes, the tabs of the open documents, the looks, the context menus of
// the tabs and of the toolbars; its placement and layout kept between runs.

#include <memory>

#include "app/shell/OntoforgeBars.h"
#include "app/shell/OntoforgeErrorBar.h"
#include "app/shell/QoRDFView_RDFMessageReceiver.h"
#include "gui/uimanager/QoUIBars.h"
#include "platform/mfc/Frames.h"
#include "Libs/qocore/QoString.h"

class OntoforgeApp;

class QoBCGPMDIFrameWnd : public CMDIFrameWndEx
{
    DECLARE_DYNCREATE(QoBCGPMDIFrameWnd)
public:
    static constexpr UINT kRestoreCommand = 32956;

protected:
    DECLARE_MESSAGE_MAP()
    void OnRestoreToolbarsAndWindows();
};

class CMainFrame : public QoBCGPMDIFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    static constexpr UINT kMenuBarId = 0xE806;
    static constexpr UINT kStatusBarId = 0xE801;
    static constexpr UINT kErrorBarId = 32804;
    static constexpr UINT kOverviewBarId = 32894;
    static constexpr UINT kDetailsBarId = 59411;
    static constexpr UINT kLevelToolBar = 59402;
    static constexpr UINT kLevelToolBarResource = 156;
    static constexpr UINT kFirstUserToolBar = 59432;
    static constexpr UINT kLastUserToolBar = 59441;
    static constexpr UINT kFirstUserToolBarCommand = 32793;
    static constexpr UINT kLastUserToolBarCommand = 32802;

    CMainFrame();
    ~CMainFrame() override;
    void GetMessageString(UINT id, std::u16string& text) const override;
    // The UI manager first: commands its sets disable, and the commands of plug-ins.
    BOOL OnCmdMsg(UINT id, int code, void* extra) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // The menu bar shows the main menu without documents and the document menu with them, its
    // toolbar list the user toolbars; force builds it again also when neither has changed.
    void RefreshMenus(bool force);
    // The bars made when the window was created wait for the stored layout and buttons that the
    // application applies next, and are laid out and built once, here: the application calls this
    // once it has applied them (closing the window calls it too).
    void EndStartLayout();
    BOOL DestroyWindow() override;
    UINT GetAppLook() const { return m_nAppLook; }
    CMFCStatusBar& GetStatusBar() { return m_wndStatusBar; }
    // The "Errors" pane as the documents and views hand it their problems.
    QoRDFView_RDFMessageReceiver* GetErrorBarReceiver() { return &m_wndErrorBar; }
    // The "Details" pane, which holds the details graph.
    OntoforgeDetailsBar& GetDetailsPane() { return m_wndDetailsBar; }

    // With QO_BARS_LOG naming a file, the frame writes what its bars show into it whenever that
    // changes (one line a bar, menu, pane and status pane), and with QO_FRAME_LOG naming a file it
    // appends a line for every context menu it opens, so that a test driving the program can read them.
    std::string DescribeBars();
    // The status line: pane 0 the message, pane 1 the caret's line and column.
    void SetStatusText(int pane, const QoString& text);
    QoString GetStatusText(int pane);

private:
    std::u16string m_caretText; // the last caret position told (pane 1)
    std::unique_ptr<QoDeferredLayout> m_startLayout;

public:
protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnClose();
    void OnFileChangeNotification();
    void OnViewErrors();
    void OnViewOverview();
    void OnViewDetails();
    void OnViewMainToolBar();
    void OnUpdateViewErrors(CCmdUI* update);
    void OnUpdateViewOverview(CCmdUI* update);
    void OnUpdateViewDetails(CCmdUI* update);
    void OnUpdateViewMainToolBar(CCmdUI* update);
    void OnShowInconsistencies();
    void OnUpdateShowInconsistencies(CCmdUI* update);
    void OnApplicationLook(UINT id);
    void OnUpdateApplicationLook(CCmdUI* update);
    void OnUpdateDisabled(CCmdUI* update);
    void OnCustomize();
    // Tools > Options: the sheet of the RDF/OWL views' settings.
    void OnOptions();
    // Tools > the namespace colour assignments and the namespace imports.
    void OnNamespaceColors();
    void OnNamespaceImports();
    void OnToggleUserToolbar(UINT id);
    void OnUpdateToggleUserToolbar(CCmdUI* update);
    LRESULT OnToolbarReset(WPARAM toolbarId, LPARAM);
    LRESULT OnToolbarContextMenu(WPARAM, LPARAM point);
    // A point on a document tab (screen coordinates): that document becomes active and the File
    // menu opens; elsewhere nothing happens.
    void OnContextMenu(CPoint point);

    OntoforgeApp* m_pApp;
    UINT m_nAppLook;

private:
    void TogglePane(CBasePane* pane);
    void BindTabEvents();
    void LogFrameEvent(const std::string& line);
    void WriteBarsLog();
    // The user toolbars as the toolbar lists show them: command and name.
    std::vector<QoMenuItem> UserToolBarItems() const;
    static std::vector<std::pair<UINT, std::u16string>>
    ListedUserToolBars(const std::vector<QoMenuItem>& items);

    QoGUIBCGPStatusBar m_wndStatusBar;
    OntoforgeErrorBar m_wndErrorBar;
    OntoforgeOverviewBar m_wndOverviewBar;
    OntoforgeDetailsBar m_wndDetailsBar;
    QoUIMenuBar m_wndMenuBar;
    UINT m_menuResource = 0;
    // The user toolbars the menu bar's toolbar list was made with.
    std::vector<std::pair<UINT, std::u16string>> m_listedUserToolBars;
    std::string m_lastBars;
};

// Whether possible inconsistencies are listed in the error pane; off at start, not stored.
bool& QoShowInconsistencies();
