#pragma once

// Frame windows: the top-level frame with its menu bar and drops of files, the MDI frame whose
// client area is a notebook of document frames (one page a child frame, its tab text the frame's),
// and the child frames. Commands are routed from the frame to its active view, that view's document,
// the frame itself and the application.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/DocView.h"
#include "platform/mfc/WndMessages.h"

struct CPrintPreviewState;
class wxAuiNotebook;
class wxBitmap;
class wxMenuBar;
class wxFrame;

constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIREFRESHMENU = 0x0234;
constexpr UINT WM_QUIT = 0x0012;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

struct WINDOWPLACEMENT
{
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 1;
    POINT ptMinPosition{-1, -1};
    POINT ptMaxPosition{-1, -1};
    RECT rcNormalPosition{0, 0, 0, 0};
};

// One item of the frame's menu: a command (id, text with '&' before its key letter), a separator
// (id 0, no text) or a submenu (its items).
struct QoMenuItem
{
    UINT id = 0;
    std::u16string text;
    std::vector<QoMenuItem> items;
};

class CFrameWnd : public CWnd
{
    DECLARE_DYNAMIC(CFrameWnd)
public:
    ~CFrameWnd() override;

    // Creates the frame (parent: the MDI frame for a child frame); the context's view is made when
    // the frame's client is created.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT create, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id);

    CView* GetActiveView() const { return m_pViewActive; }
    virtual void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void ActivateFrame(int showCommand = -1);
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    virtual void GetMessageString(UINT id, std::u16string& text) const;
    void SetMessageText(LPCWSTR text);
    CFrameWnd* GetParentFrame() const;
    // Print preview (PrintPreview.h): on, the frame hides its other windows and lays out the
    // preview's bar and window over its client area; off, it shows them again.
    virtual void OnSetPreviewMode(BOOL preview, CPrintPreviewState* state);
    bool QoIsInPreview() const { return m_qoPreviewMode; }

    BOOL OnCmdMsg(UINT id, int code, void* extra) override;
    // A top-level frame turns the keys of its accelerator table into its commands before the focused
    // window of the frame sees them.
    BOOL PreTranslateMessage(MSG* message) override;

    // Top-level frames only.
    void DragAcceptFiles(BOOL accept = TRUE);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    BOOL IsZoomed() const;
    BOOL IsIconic() const;
    // The menu bar, made from items; commands reach OnCmdMsg, and each item's state is asked for
    // (CN_UPDATE_COMMAND_UI) when its menu opens.
    void QoSetMenu(const std::vector<QoMenuItem>& menus);
    wxFrame* QoGetTopFrame() const;

    BOOL m_bAutoMenuEnable = TRUE;
    // The resource the frame was loaded from: its menu and accelerator table.
    UINT m_nIDHelp = 0;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    // The files dropped on the frame: each opened by the application, in order.
    virtual void OnDropFiles(const std::vector<std::u16string>& paths);
    void PostNcDestroy() override { delete this; }

    CView* m_pViewActive = nullptr;
    CCreateContext* m_pCreateContext = nullptr;
    bool m_qoPreviewMode = false;
    // The preview's bar and window over the client area.
    void QoLayoutPreview();
    // False once the frame object is gone: the toolkit deletes its windows later and may still
    // deliver their events (sizes, pages, drops) to the handlers bound here.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

private:
    void TrackNormalRect();
    void UpdateMenuStates(wxMenu* menu);
    // Whether the menu is one of the menu bar's, or a submenu of one.
    bool IsMenuBarMenu(wxMenu* menu);

    RECT m_normal{0, 0, 0, 0};
    // The normal position last given by SetWindowPlacement: the window manager's own placement of
    // the new window arrives as a move before the window can be moved there.
    RECT m_placed{0, 0, 0, 0};
    bool m_trackingPlacement = false;
    // A maximised placement given and not yet reached; the window was maximised when last seen;
    // it was maximised before it first appeared, so that restoring it is ours to do.
    bool m_zoomPending = false;
    bool m_zoomed = false;
    bool m_restoreToNormal = false;
    bool m_restoring = false;
    void SettleRestoredWindow(wxFrame* top, const std::shared_ptr<bool>& alive);
    std::map<int, UINT> m_menuCommands; // the toolkit's item id to the command's
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd
{
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    // The active child frame (null when none); maximized tells whether it fills the client area,
    // which a notebook page always does.
    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    void MDIMaximize(CWnd* child) { MDIActivate(child); }
    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    void RecalcLayout(BOOL notify = TRUE) override;

    // The feature pack's tab options; the notebook shows its tabs at the bottom or the top.
    void EnableMDITabs(BOOL enable = TRUE, BOOL icons = TRUE, BOOL bottom = FALSE, BOOL closeButton = FALSE);
    // The child frame under a point of the tab strip (screen coordinates), or null.
    CMDIChildWnd* QoChildAtTab(POINT screenPoint) const;
    // Layer: the icon of a child's tab, shown when the tabs were enabled with icons.
    void QoSetTabIcon(CMDIChildWnd* child, const wxBitmap& icon);

    // Layer: the notebook and its pages.
    wxAuiNotebook* QoGetNotebook() const { return m_notebook; }
    void QoAddChild(CMDIChildWnd* child);
    void QoRemoveChild(CMDIChildWnd* child);
    void QoRefreshTab(CMDIChildWnd* child);
    std::vector<CMDIChildWnd*> QoGetChildren() const;
    // Layer: with QO_WINDOW_LOG naming a file, every change of the tabs appends a line
    // "<active tab>\t<tab>|<tab>|..." to it, so that a test driving the program can read them.
    void QoLogTabs() const;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    // Layer: the client area changed size; the notebook fills it unless docking lays it out.
    virtual void QoLayoutClient();
    // Layer: the notebook was made again (old is destroyed right after).
    virtual void QoNotebookReplaced(wxAuiNotebook* old) { (void)old; }

private:
    void MakeNotebook(long style);
    void OnPageChanged();

    wxAuiNotebook* m_notebook = nullptr;
    bool m_tabIcons = true;
    CMDIChildWnd* m_active = nullptr;
    std::vector<CMDIChildWnd*> m_children;
};

class CBasePane;
class CDockingManager;
class CMFCToolBar;

// The MDI frame of the feature pack: panes docked around the notebook of documents by a docking
// manager over wxAUI. Documents are notebook pages, always maximised: there is no MDI on GTK.
class CMDIFrameWndEx : public CMDIFrameWnd
{
    DECLARE_DYNAMIC(CMDIFrameWndEx)
public:
    CMDIFrameWndEx();
    ~CMDIFrameWndEx() override;

    BOOL EnableDocking(DWORD alignment);
    // AUI has no auto-hide: panes dock, float and close.
    BOOL EnableAutoHidePanes(DWORD alignment)
    {
        (void)alignment;
        return TRUE;
    }
    BOOL AddPane(CBasePane* pane, BOOL tail = TRUE);
    void DockPane(CBasePane* pane, UINT dockBarId = 0, LPCRECT rect = nullptr);
    BOOL DockPaneLeftOf(CBasePane* pane, CBasePane* neighbour);
    void ShowPane(CBasePane* pane, BOOL show, BOOL delay, BOOL activate);
    CBasePane* GetPane(UINT id) const;
    CDockingManager* GetDockingManager() const { return m_docking.get(); }
    void RecalcLayout(BOOL notify = TRUE) override;
    BOOL DestroyWindow() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra) override;

    // User toolbars: the ids first..last are free for toolbars the user makes in the customisation
    // dialog. Their names and ids are kept with the workspace state under the section's key
    // "UserToolBars" (regEntry, when given, names another key).
    BOOL InitUserToolbars(LPCWSTR regEntry, UINT firstId, UINT lastId);
    // The user toolbar of id first + index, or null.
    CMFCToolBar* GetUserToolBarByIndex(int index) const;
    BOOL IsUserDefinedToolbar(const CMFCToolBar* bar) const;
    // Layer: a new user toolbar of the first free id, named, docked in a row of its own at the top
    // and shown; null when user toolbars are not enabled or every id is taken.
    CMFCToolBar* QoCreateUserToolBar(LPCWSTR name, UINT id = 0);
    BOOL QoDeleteUserToolBar(CMFCToolBar* bar);
    // The customisation dialog of this frame closes, and the user toolbars go.
    void DestroyUserToolbars();
    bool QoUserToolbarsEnabled() const { return m_firstUserToolBar != 0; }
    int QoGetUserToolBarCapacity() const
    {
        return m_firstUserToolBar != 0 ? int(m_lastUserToolBar - m_firstUserToolBar + 1) : 0;
    }
    // Layer: the user toolbars' names under the section path (ending with a backslash), and back:
    // loading makes the toolbars the state names and deletes those it does not.
    BOOL QoSaveUserToolbars(const std::u16string& sectionPath);
    BOOL QoLoadUserToolbars(const std::u16string& sectionPath);

    // The windows dialog on the command: the open documents with Activate, Save and Close. The
    // command is enabled while documents are open, always with showAlways.
    void EnableWindowsDialog(UINT command, LPCWSTR menuText, BOOL showAlways = FALSE, BOOL showHelp = FALSE);
    void EnableWindowsDialog(UINT command, UINT menuTextId, BOOL showAlways = FALSE, BOOL showHelp = FALSE);
    UINT QoGetWindowsDialogCommand() const { return m_windowsCommand; }
    const std::u16string& QoGetWindowsDialogText() const { return m_windowsText; }
    // Layer: shows the windows dialog (modal).
    void QoShowWindowsDialog();

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void QoLayoutClient() override;
    void QoNotebookReplaced(wxAuiNotebook* old) override;

private:
    std::u16string UserToolBarsKey(const std::u16string& sectionPath) const;

    std::unique_ptr<CDockingManager> m_docking;
    UINT m_firstUserToolBar = 0;
    UINT m_lastUserToolBar = 0;
    std::u16string m_userToolBarsEntry;
    std::vector<CMFCToolBar*> m_userToolBars; // owned, in id order
    UINT m_windowsCommand = 0;
    std::u16string m_windowsText;
    BOOL m_windowsAlways = FALSE;
    BOOL m_windowsHelp = FALSE;
};

class CMDIChildWnd : public CFrameWnd
{
    DECLARE_DYNAMIC(CMDIChildWnd)
public:
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    BOOL DestroyWindow() override;
    void ActivateFrame(int showCommand = -1) override;
    void MDIActivate();
    CMDIFrameWnd* GetMDIFrame() const { return m_mdiFrame; }
    // The tab's text.
    virtual std::u16string GetFrameText() const;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // Called when the frame becomes (activate) or stops being the active child.
    virtual void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);

private:
    CMDIFrameWnd* m_mdiFrame = nullptr;
};

class CMDIChildWndEx : public CMDIChildWnd
{
    DECLARE_DYNAMIC(CMDIChildWndEx)
};
