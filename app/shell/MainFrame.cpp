/*
 * Runs the main window: builds its menu bar, status bar, toolbars and docked panes, and answers
 * the commands that show, restyle or customise them. OnCreate sets all this up under one deferred
 * layout, which EndStartLayout releases. RefreshMenus rebuilds the menu bar when the first
 * document opens, the last one closes or the user toolbars change; title updates and idle events
 * call it. Commands are offered to the application's UI manager before the frame's own routing.
 * Handlers bound to toolkit windows test the shared m_alive flag before they touch the frame.
 */
#include "app/shell/MainFrame.h"
#include "app/shell/QoRDFView_NamespaceDlgs.h"
#include "app/shell/QoRDFView_SettingsDlg.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/statusbr.h>

#include "app/shell/OntoforgeApp.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIVisualManager.h"
#include "platform/mfc/ContextMenus.h"
#include "platform/mfc/Customize.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Panes.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Resources.h"

IMPLEMENT_DYNCREATE(QoBCGPMDIFrameWnd, CMDIFrameWndEx)
IMPLEMENT_DYNCREATE(CMainFrame, QoBCGPMDIFrameWnd)

BEGIN_MESSAGE_MAP(QoBCGPMDIFrameWnd, CMDIFrameWndEx)
ON_COMMAND(QoBCGPMDIFrameWnd::kRestoreCommand, OnRestoreToolbarsAndWindows)
END_MESSAGE_MAP()

void QoBCGPMDIFrameWnd::OnRestoreToolbarsAndWindows()
{
    if (QoApplication* application = QoApplication::Instance())
        application->RestoreToolbarsAndWindows();
}

namespace
{
constexpr UINT WM_CONTEXTMENU_ = 0x007B;
constexpr UINT kToolBarsItem = 32771;
constexpr UINT kToolBarListMenu = 131;
constexpr UINT kFileContextMenu = 175;
constexpr DWORD kToolBarStyle =
    WS_CHILD | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | CBRS_FLOAT_MULTI;

std::u16string LoadText(UINT id)
{
    // The buffer starts zeroed, so an id without a text gives an empty string. LoadStringW cuts a
    // text that is longer than 511 characters.
    char16_t text[512] = {};
    if (HINSTANCE module = AfxFindStringResourceHandle(id))
        LoadStringW(module, id, text, 512);
    return text;
}

HMENU LoadMenuResource(UINT id)
{
    // The number stands in the place of a name pointer, as Win32 expects for numbered resources.
    // The caller owns the menu that comes back and has to destroy it.
    const LPCWSTR name = reinterpret_cast<LPCWSTR>(ULONG_PTR(id));
    return LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
}

std::string Utf8(const std::u16string& text)
{
    // The converted buffer lives only within this expression, so its bytes are copied into the
    // returned string.
    return wxString(QoWxString(text.c_str())).utf8_str().data();
}

void DescribeItems(std::ostringstream& out, const std::vector<QoMenuItem>& items)
{
    bool first = true;
    for (const QoMenuItem& item : items)
    {
        out << (first ? "" : ",");
        first = false;
        // A popup is written as its items in brackets, without an id of its own: command 5
        // followed by a popup of 6 and 7 gives "5,[6,7]".
        if (item.items.empty())
            out << item.id;
        else
        {
            out << "[";
            DescribeItems(out, item.items);
            out << "]";
        }
    }
}

// The items of the "&Toolbars" popup become the toolbar list.
bool ReplaceToolBarsPopup(std::vector<QoMenuItem>& items, const std::vector<QoMenuItem>& list)
{
    for (QoMenuItem& item : items)
    {
        if (item.items.empty())
            continue;
        // The popup is recognised by its content, not by its caption, which may be translated or
        // edited: it is the one that directly holds the command 32771.
        const bool holds = std::any_of(item.items.begin(), item.items.end(),
                                       [](const QoMenuItem& sub) { return sub.id == kToolBarsItem; });
        if (holds)
        {
            // The old items are dropped, not merged. The popup can be found a second time only if
            // the new list holds 32771 too, which is why RefreshMenus loads the menu afresh before
            // it comes here.
            item.items = list;
            return true;
        }
        if (ReplaceToolBarsPopup(item.items, list))
            return true;
    }
    return false;
}

std::vector<QoMenuItem> ToolBarList()
{
    std::vector<QoMenuItem> list;
    if (HMENU menu = LoadMenuResource(kToolBarListMenu))
    {
        const std::vector<QoMenuItem> items = QoMenuItemsFromMenu(menu);
        // The resource wraps the list in one outer popup, and only that popup's items are wanted.
        // They are copied before the menu is destroyed.
        if (!items.empty())
            list = items.front().items;
        DestroyMenu(menu);
    }
    return list;
}
} // namespace

// One flag for the whole process. The reference that is returned lets the command handler flip it
// in place.
bool& QoShowInconsistencies()
{
    static bool show = false;
    return show;
}

// Most view commands come as a pair: the first entry carries the command out, the update entry
// sets its check mark. The range entries pass the id on, so that one method serves the five looks
// and another all user toolbars.
BEGIN_MESSAGE_MAP(CMainFrame, QoBCGPMDIFrameWnd)
ON_WM_CREATE()
QO_MSG_ENTRY(WM_CLOSE, self->OnClose(); return 0;)
ON_COMMAND(ID_FILE_CHANGE_NOTIFICATION, OnFileChangeNotification)
ON_COMMAND(32804, OnViewErrors)
ON_UPDATE_COMMAND_UI(32804, OnUpdateViewErrors)
ON_COMMAND(32894, OnViewOverview)
ON_UPDATE_COMMAND_UI(32894, OnUpdateViewOverview)
ON_COMMAND(59411, OnViewDetails)
ON_UPDATE_COMMAND_UI(59411, OnUpdateViewDetails)
ON_COMMAND(ID_VIEW_TOOLBAR, OnViewMainToolBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateViewMainToolBar)
ON_COMMAND(23800, OnShowInconsistencies)
ON_UPDATE_COMMAND_UI(23800, OnUpdateShowInconsistencies)
ON_COMMAND_RANGE(32833, 32837, OnApplicationLook)
ON_UPDATE_COMMAND_UI_RANGE(32833, 32837, OnUpdateApplicationLook)
// Options and the namespace dialogs come with their own windows.
ON_COMMAND(32860, OnOptions)
ON_COMMAND(32897, OnNamespaceImports)
ON_COMMAND(23801, OnNamespaceColors)
ON_COMMAND(32959, OnCustomize)
ON_COMMAND_RANGE(CMainFrame::kFirstUserToolBarCommand, CMainFrame::kLastUserToolBarCommand,
                 OnToggleUserToolbar)
ON_UPDATE_COMMAND_UI_RANGE(CMainFrame::kFirstUserToolBarCommand, CMainFrame::kLastUserToolBarCommand,
                           OnUpdateToggleUserToolbar)
ON_REGISTERED_MESSAGE(AFX_WM_RESETTOOLBAR, OnToolbarReset)
ON_REGISTERED_MESSAGE(AFX_WM_TOOLBARMENU, OnToolbarContextMenu)
QO_MSG_ENTRY(WM_CONTEXTMENU_, self->OnContextMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
             return 0;)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_pApp(static_cast<OntoforgeApp*>(AfxGetApp()))
{
    // Without an application or a stored choice the look is 32834, which OnApplicationLook draws
    // with plain captions.
    m_nAppLook = m_pApp != nullptr ? m_pApp->GetProfileInt(u"", u"ApplicationLook", 32834) : 32834;
}

CMainFrame::~CMainFrame()
{
    // The hook is static and holds the manager's pointer that OnCreate gave it; left in place, it
    // would outlive this frame.
    OntoforgeChildFrame::SetViewKindHook(nullptr);
}

int CMainFrame::OnCreate(LPCREATESTRUCT create)
{
    if (QoBCGPMDIFrameWnd::OnCreate(create) == -1)
        return -1;
    // The bars and panes made and docked below take one layout at the end, not one each; in the
    // program that end comes once the stored layout is applied (EndStartLayout).
    auto oneLayout = std::make_unique<QoDeferredLayout>(this);
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    // An answer of -1 makes the creation of the window fail. The deferred layout is then released
    // by its unique_ptr.
    if (!m_wndStatusBar.Create(this, WS_CHILD | CBRS_BOTTOM, kStatusBarId) ||
        !m_wndStatusBar.SetIndicators(indicators, 4))
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    EnableAutoHidePanes(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    // Tabs with icons at the bottom, no close button on them.
    EnableMDITabs(TRUE, TRUE, TRUE, FALSE);
    BindTabEvents();
    EnableWindowsDialog(32823, 23830u, TRUE, FALSE);
    QoUIVisualManager::Apply(this);

    // Without an application there is no manager: the frame still gets its menu bar, status bar
    // and panes, but neither the toolbars nor the view hook.
    QoUIManagerBCG* manager = m_pApp != nullptr ? m_pApp->GetUIManager() : nullptr;
    if (manager != nullptr)
        manager->SetMainFrame(this);
    m_wndMenuBar.CreateEx(this, TBSTYLE_FLAT,
                          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_HIDE_INPLACE,
                          CRect(1, 1, 1, 1), kMenuBarId);
    m_wndMenuBar.SetDefaultMenuResId(128);
    // The forced refresh fills the bar before its buttons are saved as the defaults; in the other
    // order the defaults would be taken from a bar without its menu.
    RefreshMenus(true);
    m_wndMenuBar.SaveDefaultButtons();
    if (manager != nullptr)
    {
        manager->AddBar(new QoUIElementMenuBar(128, &m_wndMenuBar));
        // Each row holds the caption's string id, the id of the bar and its toolbar resource.
        // 0xE800 is the standard ID_VIEW_TOOLBAR, by which OnViewMainToolBar finds its bar again.
        static constexpr struct
        {
            UINT title, id, resource;
        } kToolBars[] = {{23823, 59402, 156},
                         {23824, 0xE800, 128},
                         {23825, 59403, 168},
                         {23827, 59404, 170},
                         {23826, 59405, 172}};
        for (const auto& bar : kToolBars)
            manager->CreateToolBar(this, nullptr, QoString(LoadText(bar.title).c_str()), bar.id, bar.resource,
                                   nullptr, 0, kToolBarStyle, nullptr, true, nullptr);
        // Child frames report the kind of view through this hook, so that the manager can follow
        // without the child frames knowing it.
        OntoforgeChildFrame::SetViewKindHook([manager](OntoforgeChildFrame*, int kind)
                                             { manager->ActivateView(kind); });
    }

    struct PaneRow
    {
        CDockablePane* pane;
        UINT title, id;
        DWORD side;
        int width;
    } const panes[] = {{&m_wndErrorBar, 23828, kErrorBarId, CBRS_BOTTOM, 150},
                       {&m_wndOverviewBar, 23829, kOverviewBarId, CBRS_BOTTOM, 150},
                       {&m_wndDetailsBar, 23838, kDetailsBarId, CBRS_RIGHT, 300}};
    // A pane that cannot be created makes the whole window fail, as with the status bar.
    for (const PaneRow& row : panes)
        if (!row.pane->Create(LoadText(row.title).c_str(), this, CRect(0, 0, row.width, 150), TRUE, row.id,
                              kPaneStyle | row.side, AFX_CBRS_REGULAR_TABS, AFX_DEFAULT_DOCKING_PANE_STYLE))
            return -1;
    for (const PaneRow& row : panes)
        row.pane->EnableDocking(CBRS_ALIGN_ANY);
    // The error pane is docked first because the overview pane is placed relative to it, on its
    // left. The details pane has the right-hand side in its style.
    DockPane(&m_wndErrorBar);
    DockPaneLeftOf(&m_wndOverviewBar, &m_wndErrorBar);
    DockPane(&m_wndDetailsBar);
    ShowPane(&m_wndStatusBar, TRUE, FALSE, TRUE);
    InitUserToolbars(nullptr, kFirstUserToolBar, kLastUserToolBar);
    // The message pane shows the idle text until a command's prompt takes its place.
    std::u16string idle;
    GetMessageString(AFX_IDS_IDLEMESSAGE, idle);
    SetMessageText(idle.c_str());

    if (wxWindow* top = QoGetTopFrame())
    {
        // The menu bar's toolbar list follows the user toolbars made, renamed and deleted.
        auto alive = m_alive;
        // The handler belongs to the top window and may be called after this frame is gone. It
        // therefore holds its own copy of the shared flag and tests it before using the frame.
        top->Bind(wxEVT_IDLE,
                  [this, alive](wxIdleEvent& event)
                  {
                      event.Skip();
                      // Ids and names are compared on idle, so a renamed toolbar is noticed as
                      // well as a new or deleted one. The menus are rebuilt only when there is a
                      // difference.
                      if (*alive && ListedUserToolBars(UserToolBarItems()) != m_listedUserToolBars)
                          RefreshMenus(true);
                  });
    }

    // The variable is looked up once here: without it no handler is bound and idle time costs
    // nothing.
    if (std::getenv("QO_BARS_LOG") != nullptr)
        if (wxWindow* top = QoGetTopFrame())
        {
            auto alive = m_alive;
            top->Bind(wxEVT_IDLE,
                      [this, alive](wxIdleEvent& event)
                      {
                          event.Skip();
                          if (*alive)
                              WriteBarsLog();
                      });
        }
    // With an application the deferred layout outlives this method and waits in m_startLayout.
    // Without one it ends on return, since nobody would call EndStartLayout.
    if (m_pApp != nullptr)
        m_startLayout = std::move(oneLayout);
    return 0;
}

void CMainFrame::EndStartLayout()
{
    // Dropping the object lets the one postponed layout take place. A second call finds the
    // pointer empty and does nothing.
    m_startLayout.reset();
}

BOOL CMainFrame::DestroyWindow()
{
    // If the window goes before start-up has ended, the deferred layout is still held. It was made
    // for this frame, so it has to be released while the window exists.
    EndStartLayout();
    return QoBCGPMDIFrameWnd::DestroyWindow();
}

void CMainFrame::BindTabEvents()
{
    wxAuiNotebook* notebook = QoGetNotebook();
    if (notebook == nullptr)
        return;
    auto alive = m_alive;
    // A release over a tab reaches both handlers, the second once the first's menu has closed: one
    // menu a click.
    auto handling = std::make_shared<bool>(false);
    auto rightClick = [this, alive, handling](wxEvent& event)
    {
        // The event is passed on in every case, so that the notebook's own handling of the click
        // still runs.
        event.Skip();
        if (!*alive || *handling)
            return;
        *handling = true;
        const wxPoint at = wxGetMousePosition();
        // The mouse position is in screen coordinates and is packed into lParam the way the
        // message map unpacks it for OnContextMenu.
        SendMessage(WM_CONTEXTMENU_, reinterpret_cast<WPARAM>(GetSafeHwnd()), MAKELPARAM(at.x, at.y));
        // The flag is cleared from the application's event queue, not at once, so the second
        // handler of the same click still finds it set. Without an application object there is no
        // queue to wait for.
        if (wxTheApp != nullptr)
            wxTheApp->CallAfter([handling] { *handling = false; });
        else
            *handling = false;
    };
    notebook->Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, rightClick);
    notebook->Bind(wxEVT_RIGHT_UP, rightClick);
}

void CMainFrame::OnContextMenu(CPoint point)
{
    // A point that lies over no document tab opens no menu.
    CMDIChildWnd* child = QoChildAtTab(point);
    if (child == nullptr)
        return;
    // The clicked tab's document is made active first, as the menu's file commands go to the
    // active document and would otherwise act on the one shown before.
    if (MDIGetActive() != child)
        MDIActivate(child);
    QoUIManagerBCG* manager = m_pApp != nullptr ? m_pApp->GetUIManager() : nullptr;
    if (manager == nullptr || m_pApp->GetContextMenuManager() == nullptr)
        return;
    SetFocus();
    LogFrameEvent("contextmenu\t" + std::to_string(kFileContextMenu) + "\t" + Utf8(child->GetFrameText()));
    manager->ShowContextMenuResourceAtCursor(kFileContextMenu, this, FALSE);
}

void CMainFrame::OnClose()
{
    if (m_pApp != nullptr)
    {
        m_pApp->closeAfterSave = false;
        // The window states are collected before the application's closing steps and the base's
        // close, while the child windows and this window still exist to be asked.
        QoAppLastStates& states = m_pApp->GetLastStates();
        BOOL childMaximized = FALSE;
        MDIGetActive(&childMaximized);
        states.childFrameMax = childMaximized != FALSE;
        WINDOWPLACEMENT placement;
        if (GetWindowPlacement(&placement))
        {
            // rcNormalPosition is the rectangle of the window when not maximised. A maximised
            // window thus stores its flag together with the size it returns to.
            states.mainFrameMax = placement.showCmd == SW_SHOWMAXIMIZED;
            states.mainFrameLeft = placement.rcNormalPosition.left;
            states.mainFrameTop = placement.rcNormalPosition.top;
            states.mainFrameRight = placement.rcNormalPosition.right;
            states.mainFrameBottom = placement.rcNormalPosition.bottom;
        }
        m_pApp->closing = true;
        m_pApp->OnClosingMainFrame();
        // This flag covers just the base's close below. It is cleared afterwards, so a close that
        // the user cancels does not leave it set.
        m_pApp->closingMainFrame = true;
    }
    // A close that goes through deletes this window: the application is kept aside.
    auto* const app = m_pApp;
    // After this call the frame's members may be gone, so only the local pointer is used from here
    // on.
    QoBCGPMDIFrameWnd::OnClose();
    if (app != nullptr)
        app->closingMainFrame = false;
}

void CMainFrame::OnFileChangeNotification()
{
    // The message is only noted here; nothing is reloaded while it is being handled.
    if (m_pApp != nullptr)
        m_pApp->fileChangePending = true;
}

void CMainFrame::SetStatusText(int pane, const QoString& text)
{
    // Pane 0 is the message pane. Pane 1, the caret's line and column, has no pane among the four of
    // the status bar: it is only recorded below.
    if (pane < 0 || pane > 1 || m_wndStatusBar.GetSafeHwnd() == nullptr)
        return;
    const std::u16string shown(text.c_str(), static_cast<size_t>(text.GetLength()));
    if (pane == 0)
    {
        // An unchanged text returns early, which saves a redraw and keeps repeats out of the log
        // below.
        if (m_wndStatusBar.GetPaneText(0) == shown)
            return;
        m_wndStatusBar.SetPaneText(0, shown.c_str());
    }
    else if (m_caretText == shown)
        return;
    else
        m_caretText = shown;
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
    if (pane < 0 || pane > 1 || m_wndStatusBar.GetSafeHwnd() == nullptr)
        return QoString();
    // The caret text comes from the member that SetStatusText filled, since the status bar has no
    // pane to read it from.
    const std::u16string text = pane == 0 ? m_wndStatusBar.GetPaneText(0) : m_caretText;
    return QoString(text.c_str(), static_cast<long long>(text.size()));
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra)
{
    // The manager is asked first, and a TRUE from it ends the routing. A command it does not take
    // goes the usual way of a frame window.
    if (QoUIManagerBCG* manager = m_pApp != nullptr ? m_pApp->GetUIManager() : nullptr;
        manager != nullptr && manager->RouteCommand(id, code, extra))
        return TRUE;
    return QoBCGPMDIFrameWnd::OnCmdMsg(id, code, extra);
}

void CMainFrame::GetMessageString(UINT id, std::u16string& text) const
{
    // The idle text comes from the application instead of the string resources. It is used at
    // start-up and whenever a command's prompt is taken away.
    if (id == AFX_IDS_IDLEMESSAGE && m_pApp != nullptr)
    {
        text = m_pApp->GetIdleStatusText().c_str();
        return;
    }
    // Commands made by the user show the name that the manager keeps for them as their prompt;
    // other ids are left to the base.
    if (QoUIManagerBCG* manager = m_pApp != nullptr ? m_pApp->GetUIManager() : nullptr;
        manager != nullptr && manager->IsUserCommandId(id))
    {
        QoString name;
        manager->GetCommandName(id, name);
        text = name.c_str();
        return;
    }
    QoBCGPMDIFrameWnd::GetMessageString(id, text);
}

void CMainFrame::OnUpdateFrameTitle(BOOL addToTitle)
{
    QoBCGPMDIFrameWnd::OnUpdateFrameTitle(addToTitle);
    // The title is updated as documents come and go, which makes this a fitting place for the menu
    // to follow. The call is not forced, so it mostly ends at the comparison in RefreshMenus.
    RefreshMenus(false);
    // Each document tab carries the icon of a file.
    const wxBitmap icon = wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_MENU, wxSize(16, 16));
    for (CMDIChildWnd* child : QoGetChildren())
        QoSetTabIcon(child, icon);
}

void CMainFrame::RefreshMenus(bool force)
{
    if (m_wndMenuBar.GetSafeHwnd() == nullptr)
        return;
    // Resource 128 is the menu without documents, 129 the one with at least one open. Opening a
    // second document therefore changes nothing.
    const UINT wanted = QoGetChildren().empty() ? 128 : 129;
    const std::vector<QoMenuItem> users = UserToolBarItems();
    // The comparison covers both things the bar depends on. A forced call skips it, for the first
    // filling and for a change already detected.
    if (!force && wanted == m_menuResource && ListedUserToolBars(users) == m_listedUserToolBars)
        return;
    HMENU menu = LoadMenuResource(wanted);
    if (menu == nullptr)
        return;
    // The bar's buttons change twice below (the menu, then its toolbar list): the frame's menu is
    // made once, at the end.
    const QoDeferredLayout once(this);
    m_menuResource = wanted;
    m_wndMenuBar.CreateFromMenu(menu, wanted == 128);
    DestroyMenu(menu);
    // The menu as the modification sets in force left it.
    m_wndMenuBar.LoadStoredMenu(wanted);
    // The list goes in after the stored menu has been loaded, which would otherwise replace it
    // again. The user toolbars follow the fixed entries.
    std::vector<QoMenuItem> list = ToolBarList();
    list.insert(list.end(), users.begin(), users.end());
    // This remembers what the menu now shows; the idle handler compares against it, and without it
    // would rebuild the menus on every idle event.
    m_listedUserToolBars = ListedUserToolBars(users);
    // Buttons without a popup fail the cast and are passed over.
    for (int index = 0; index < m_wndMenuBar.GetCount(); ++index)
        if (auto* popup = dynamic_cast<CMFCToolBarMenuButton*>(m_wndMenuBar.GetButton(index)))
            ReplaceToolBarsPopup(popup->m_items, list);
    m_wndMenuBar.AdjustLayout();
}

void CMainFrame::TogglePane(CBasePane* pane)
{
    // The pane gets the opposite of its present state, at once and with activation. The layout is
    // then redone so that its neighbours take up or give back the space.
    ShowPane(pane, !pane->IsVisible(), FALSE, TRUE);
    RecalcLayout();
}

void CMainFrame::OnViewErrors()
{
    TogglePane(&m_wndErrorBar);
}

void CMainFrame::OnViewOverview()
{
    TogglePane(&m_wndOverviewBar);
}

void CMainFrame::OnViewDetails()
{
    TogglePane(&m_wndDetailsBar);
}

void CMainFrame::OnViewMainToolBar()
{
    // The UI manager made this toolbar, so it is looked up by id and is not a member. Without it
    // the command does nothing, and the update handler greys the item.
    if (CBasePane* bar = GetPane(ID_VIEW_TOOLBAR))
        TogglePane(bar);
}

void CMainFrame::OnUpdateViewErrors(CCmdUI* update)
{
    update->SetCheck(m_wndErrorBar.IsVisible() ? 1 : 0);
}

void CMainFrame::OnUpdateViewOverview(CCmdUI* update)
{
    update->SetCheck(m_wndOverviewBar.IsVisible() ? 1 : 0);
}

void CMainFrame::OnUpdateViewDetails(CCmdUI* update)
{
    update->SetCheck(m_wndDetailsBar.IsVisible() ? 1 : 0);
}

void CMainFrame::OnUpdateViewMainToolBar(CCmdUI* update)
{
    CBasePane* bar = GetPane(ID_VIEW_TOOLBAR);
    update->Enable(bar != nullptr);
    update->SetCheck(bar != nullptr && bar->IsVisible() ? 1 : 0);
}

void CMainFrame::OnShowInconsistencies()
{
    QoShowInconsistencies() = !QoShowInconsistencies();
    // The pane lists its document's problems again, with or without the inconsistency warnings.
    QoDocument* document = m_wndErrorBar.GetDocument();
    // With no document, or one that is not XML, the cast gives null and the pane receives a null
    // list.
    auto* xmlDocument = dynamic_cast<QoXMLDocument*>(document);
    m_wndErrorBar.SetMessages(document, xmlDocument != nullptr ? xmlDocument->GetProblemList() : nullptr);
}

void CMainFrame::OnUpdateShowInconsistencies(CCmdUI* update)
{
    update->SetCheck(QoShowInconsistencies() ? 1 : 0);
}

void CMainFrame::OnOptions()
{
    QoRunRDFViewOptions();
}

void CMainFrame::OnNamespaceColors()
{
    QoRunNamespaceColors();
}

void CMainFrame::OnNamespaceImports()
{
    QoRunNamespaceImports();
}

void CMainFrame::OnUpdateDisabled(CCmdUI* update)
{
    update->Enable(FALSE);
}

std::vector<std::pair<UINT, std::u16string>>
CMainFrame::ListedUserToolBars(const std::vector<QoMenuItem>& items)
{
    // Only id and name are kept, as these are what the menu shows of a user toolbar. Two lists are
    // equal when the menu would look the same.
    std::vector<std::pair<UINT, std::u16string>> listed;
    for (const QoMenuItem& item : items)
        listed.emplace_back(item.id, item.text);
    return listed;
}

std::vector<QoMenuItem> CMainFrame::UserToolBarItems() const
{
    std::vector<QoMenuItem> items;
    // A toolbar's index is its command less the first command of the range, and
    // OnToggleUserToolbar counts back the same way. An index without a toolbar adds no entry.
    for (UINT command = kFirstUserToolBarCommand; command <= kLastUserToolBarCommand; ++command)
        if (CMFCToolBar* bar = GetUserToolBarByIndex(int(command - kFirstUserToolBarCommand)))
            items.push_back(QoMenuItem{command, bar->QoGetWindowText(), {}});
    return items;
}

void CMainFrame::OnCustomize()
{
    // Only one customise dialog is open at a time; the command does nothing while there is one.
    if (CMFCToolBarsCustomizeDialog::QoGetOpen() != nullptr)
        return;
    // The command lists are filled from the menu bar here rather than by the dialog, so that the
    // level combo can take its place in them before the dialog shows them.
    auto* dialog = new CMFCToolBarsCustomizeDialog(
        this, FALSE, AFX_CUSTOMIZE_MENU_SHADOWS | AFX_CUSTOMIZE_TEXT_LABELS | AFX_CUSTOMIZE_NOHELP);
    // The menu is built for this purpose alone and belongs to this method, which destroys it once
    // the dialog has taken its commands.
    if (HMENU menu = m_wndMenuBar.QoBuildMenu())
    {
        dialog->AddMenu(menu);
        DestroyMenu(menu);
    }
    dialog->EnableUserDefinedToolbars();
    // A level combo taken from the lists offers the levels like the one on the toolbar. The combo
    // is in no menu: it joins the level commands' category.
    const OntoforgeToolbarRDFOWLLevelComboButton combo;
    // Zero means that no button in the lists carries the combo's command. Only then is it added,
    // as it would otherwise be listed twice.
    if (dialog->ReplaceButton(combo.m_nID, combo) == 0)
        dialog->AddButton(u"RDF/OWL", combo);
    // Deletes itself when it closes; not shown while another one is open.
    if (!dialog->Create())
        delete dialog;
}

void CMainFrame::OnToggleUserToolbar(UINT id)
{
    // The id may come from a menu built before the toolbar was deleted; the lookup then finds
    // nothing and the command has no effect.
    if (CMFCToolBar* bar = GetUserToolBarByIndex(int(id - kFirstUserToolBarCommand)))
        TogglePane(bar);
}

void CMainFrame::OnUpdateToggleUserToolbar(CCmdUI* update)
{
    CMFCToolBar* bar = GetUserToolBarByIndex(int(update->m_nID - kFirstUserToolBarCommand));
    update->Enable(bar != nullptr);
    update->SetCheck(bar != nullptr && bar->IsVisible() ? 1 : 0);
}

void CMainFrame::OnApplicationLook(UINT id)
{
    m_nAppLook = id;
    CDockingManager* docking = GetDockingManager();
    if (docking == nullptr)
        return;
    // The looks as the toolkit's docking art: captions plain, flat, in vertical or horizontal
    // gradients, or the program's own.
    wxAuiDockArt* art = nullptr;
    // 32835 gets vertical and 32836 horizontal gradients, 32837 the program's own art. The default
    // branch takes 32833, 32834 and any other number, and draws plain captions.
    switch (id)
    {
    case 32837:
        art = new QoUIVisualManager;
        break;
    default:
        art = new wxAuiDefaultDockArt;
        art->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, id == 32835   ? wxAUI_GRADIENT_VERTICAL
                                                    : id == 32836 ? wxAUI_GRADIENT_HORIZONTAL
                                                                  : wxAUI_GRADIENT_NONE);
        break;
    }
    // The manager takes ownership of the art object and deletes the one it had, so each change
    // needs a new object.
    docking->QoGetManager().SetArtProvider(art);
    // Every look puts the tabs on top with a close button, in the look's tab style.
    EnableMDITabs(TRUE, TRUE, FALSE, TRUE);
    BindTabEvents();
    if (wxAuiNotebook* notebook = QoGetNotebook())
    {
        wxAuiTabArt* tabs = nullptr;
        // 32835 alone uses the simple tab style. The others share the generic one, in which 32837
        // also paints the active tab in the system's highlight colour.
        if (id == 32835)
            tabs = new wxAuiSimpleTabArt;
        else
        {
            auto* generic = new wxAuiGenericTabArt;
            if (id == 32837)
                generic->SetActiveColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
            tabs = generic;
        }
        // The notebook owns its tab art just as the docking manager owns its own.
        notebook->SetArtProvider(tabs);
    }
    // Besides the title this sets the file icons on the tabs again, now that the tab style has
    // changed.
    OnUpdateFrameTitle(TRUE);
    docking->RecalcLayout();
    RecalcLayout();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    // The constructor reads the same key, so the next start begins with this choice.
    if (m_pApp != nullptr)
        m_pApp->WriteProfileInt(u"", u"ApplicationLook", int(m_nAppLook));
}

void CMainFrame::OnUpdateApplicationLook(CCmdUI* update)
{
    // The five looks share this handler, and the id of the current one is the only one to match,
    // so a single item is checked.
    update->SetCheck(update->m_nID == m_nAppLook ? 1 : 0);
}

LRESULT CMainFrame::OnToolbarReset(WPARAM toolbarId, LPARAM)
{
    // The message names the toolbar's resource, while the bar itself is found by its own id
    // further down. Other toolbars need nothing after a reset.
    if (UINT(toolbarId) != kLevelToolBarResource)
        return 0;
    // A reset brings back the plain buttons of the resource, so the level combo has to be put in
    // the place of its command's button again.
    if (auto* bar = dynamic_cast<CMFCToolBar*>(GetPane(kLevelToolBar)))
        bar->ReplaceButton(OntoforgeToolbarRDFOWLLevelComboButton::kCommand,
                           OntoforgeToolbarRDFOWLLevelComboButton());
    return 0;
}

LRESULT CMainFrame::OnToolbarContextMenu(WPARAM, LPARAM point)
{
    HMENU menu = LoadMenuResource(kToolBarListMenu);
    if (menu == nullptr)
        return 0;
    // The popup belongs to the loaded menu and is destroyed with it at the end.
    HMENU popup = GetSubMenu(menu, 0);
    // The user toolbars are added to this loaded copy alone, so the next call starts from the
    // plain resource and no entry appears twice.
    for (const QoMenuItem& item : UserToolBarItems())
        AppendMenuW(popup, MF_STRING, item.id, item.text.c_str());
    std::ostringstream ids;
    DescribeItems(ids, QoMenuItemsFromMenu(popup));
    LogFrameEvent("toolbarmenu\t" + ids.str());
    QoUIManagerBCG* manager = m_pApp != nullptr ? m_pApp->GetUIManager() : nullptr;
    if (manager != nullptr)
        manager->ShowPopupMenu(popup, GET_X_LPARAM(point), GET_Y_LPARAM(point), this, FALSE, FALSE);
    DestroyMenu(menu);
    return 0;
}

void CMainFrame::LogFrameEvent(const std::string& line)
{
    const char* path = std::getenv("QO_FRAME_LOG");
    // A variable that is set but empty counts as not set.
    if (path == nullptr || *path == 0)
        return;
    // The file is opened and closed for each line, so a line can be read by others as soon as it
    // has been logged.
    if (FILE* log = std::fopen(path, "a"))
    {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

std::string CMainFrame::DescribeBars()
{
    // Writes the state of the bars as lines of fields separated by tabs, each starting with a word
    // for its kind. The order is fixed, so two texts are equal when nothing has changed, which
    // WriteBarsLog relies on.
    std::ostringstream out;
    out << "menu\t" << m_menuResource;
    for (int index = 0; index < m_wndMenuBar.GetCount(); ++index)
        if (auto* popup = dynamic_cast<CMFCToolBarMenuButton*>(m_wndMenuBar.GetButton(index)))
            out << "\t" << Utf8(popup->m_strText);
    out << "\n";
    // The first pass put the captions on one line; this one gives each popup a line with its
    // items.
    for (int index = 0; index < m_wndMenuBar.GetCount(); ++index)
        if (auto* popup = dynamic_cast<CMFCToolBarMenuButton*>(m_wndMenuBar.GetButton(index)))
        {
            out << "popup\t" << Utf8(popup->m_strText) << "\t";
            DescribeItems(out, popup->m_items);
            out << "\n";
        }
    CDockingManager* docking = GetDockingManager();
    // Without a docking manager the loop runs over an empty list.
    for (CBasePane* pane : docking != nullptr ? docking->QoGetPanes() : std::vector<CBasePane*>{})
    {
        wxAuiPaneInfo* info = docking->QoGetInfo(pane);
        // The menu bar and the status bar are left out because they have lines of their own.
        if (info == nullptr || pane == &m_wndStatusBar || pane == &m_wndMenuBar)
            continue;
        const wxRect rect = pane->QoGetWxWindow()->GetScreenRect();
        // The fields are the id, visible, floating, the dock's direction, row and position, and
        // the rectangle on the screen.
        out << (pane->QoIsToolBarPane() ? "toolbar\t" : "pane\t") << pane->GetDlgCtrlID() << "\t"
            << (pane->IsVisible() ? 1 : 0) << "\t" << (info->IsFloating() ? 1 : 0) << "\t"
            << info->dock_direction << "\t" << info->dock_row << "\t" << info->dock_pos << "\t" << rect.x
            << "," << rect.y << "," << rect.width << "," << rect.height;
        if (auto* bar = dynamic_cast<CMFCToolBar*>(pane))
        {
            out << "\t";
            for (int index = 0; index < bar->GetCount(); ++index)
                out << (index > 0 ? "," : "") << bar->GetItemID(index);
            // Combo boxes follow the list of button ids, each with its entries written as
            // text=data.
            for (int index = 0; index < bar->GetCount(); ++index)
                if (auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(bar->GetButton(index)))
                {
                    out << "\tcombo";
                    for (int item = 0; item < combo->GetCount(); ++item)
                        out << "\t" << Utf8(combo->GetItem(item)) << "=" << combo->GetItemData(item);
                }
        }
        out << "\n";
    }
    out << "status";
    for (int index = 0; index < m_wndStatusBar.GetCount(); ++index)
        out << "\t" << m_wndStatusBar.GetItemID(index);
    out << "\n";
    out << "message\t" << Utf8(m_wndStatusBar.GetPaneText(0)) << "\n";
    if (wxAuiNotebook* notebook = QoGetNotebook())
    {
        out << "tabs\t" << ((notebook->GetWindowStyleFlag() & wxAUI_NB_BOTTOM) != 0 ? "bottom" : "top")
            << "\n";
        for (CMDIChildWnd* child : QoGetChildren())
        {
            wxAuiTabCtrl* tabs = nullptr;
            int index = -1;
            // A notebook that has been split has several tab controls, so both the control and the
            // index within it are needed. A child without a tab is left out.
            if (!notebook->FindTab(child->QoGetWxWindow(), &tabs, &index) || tabs == nullptr)
                continue;
            const wxAuiNotebookPage& page = tabs->GetPage(size_t(index));
            const wxPoint at = tabs->ClientToScreen(page.rect.GetPosition());
            out << "tab\t" << Utf8(child->GetFrameText()) << "\t" << (page.bitmap.IsOk() ? 1 : 0) << "\t"
                << at.x << "," << at.y << "," << page.rect.width << "," << page.rect.height << "\n";
        }
    }
    for (UINT id : {32804u, 32894u, 59411u, UINT(ID_VIEW_TOOLBAR), 23800u, 32833u, 32834u, 32835u, 32836u,
                    32837u, 32793u, 32959u, 32823u, 32956u})
    {
        CCmdUI ui;
        ui.m_nID = id;
        // The state is asked for along the same route a menu uses. TRUE disables a command that
        // has no handler, so a missing handler shows up as 0 in the last field.
        ui.DoUpdate(this, TRUE);
        out << "check\t" << id << "\t" << ui.m_check << "\t" << (ui.m_enabled ? 1 : 0) << "\n";
    }
    return out.str();
}

void CMainFrame::WriteBarsLog()
{
    const char* path = std::getenv("QO_BARS_LOG");
    if (path == nullptr || *path == 0)
        return;
    const std::string bars = DescribeBars();
    // This runs on every idle event, so an unchanged text must end here before any file is
    // touched.
    if (bars == m_lastBars)
        return;
    // The text is remembered before it is written: if the file cannot be opened, the next attempt
    // comes with the next change and not with each idle event.
    m_lastBars = bars;
    // The text goes to a second file that is then renamed to the wanted name, so a reader never
    // meets a half-written one.
    const std::string temporary = std::string(path) + ".new";
    if (FILE* log = std::fopen(temporary.c_str(), "w"))
    {
        std::fwrite(bars.data(), 1, bars.size(), log);
        std::fclose(log);
        std::rename(temporary.c_str(), path);
    }
}
