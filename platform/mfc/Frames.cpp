#include "platform/mfc/Frames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <gtk/gtk.h>
#include <wx/aui/auibook.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "platform/mfc/Accelerators.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/Panes.h"
#include "platform/mfc/WinApp.h"

namespace
{
constexpr UINT firstPaneId = 0xE900;

class QoFileDropTarget : public wxFileDropTarget
{
public:
    explicit QoFileDropTarget(std::function<void(const std::vector<std::u16string>&)> receiver)
        : m_receiver(std::move(receiver))
    {
    }
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
    {
        std::vector<std::u16string> paths;
        for (const wxString& name : names)
            paths.push_back(QoFromWxString(name));
        // Opening may show message boxes: not inside the drop's own event.
        wxTheApp->CallAfter([receiver = m_receiver, paths] { receiver(paths); });
        return true;
    }

private:
    std::function<void(const std::vector<std::u16string>&)> m_receiver;
};

wxString MenuText(const std::u16string& text)
{
    return QoWxString(text.c_str());
}

// The access key of a menu item's label, in lower case; GDK_KEY_VoidSymbol for none.
guint AccessKeyOf(GtkWidget* item)
{
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
    if (child != nullptr && GTK_IS_CONTAINER(child) && !GTK_IS_LABEL(child))
    {
        // A label beside an image lies in a box of its own.
        GList* parts = gtk_container_get_children(GTK_CONTAINER(child));
        child = nullptr;
        for (GList* part = parts; part != nullptr && child == nullptr; part = part->next)
            if (GTK_IS_LABEL(part->data))
                child = GTK_WIDGET(part->data);
        g_list_free(parts);
    }
    if (child == nullptr || !GTK_IS_LABEL(child))
        return GDK_KEY_VoidSymbol;
    return gdk_keyval_to_lower(gtk_label_get_mnemonic_keyval(GTK_LABEL(child)));
}

// Items of one menu may share an access key ("&Reload" and "P&rint Setup..." in File). The toolkit
// takes them in turns that outlast the menu (the item chosen last goes to the back), so the same
// keys select another item from one opening to the next. Here a key that enabled items share
// selects the next of them below the highlighted item, from the top again after the last one: each
// press moves on, Return runs the selected item. A key that one item alone has runs it at once.
gboolean SelectItemOfSharedKey(GtkWidget* menu, GdkEventKey* event, gpointer)
{
    if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0)
        return FALSE;
    const guint key = gdk_keyval_to_lower(event->keyval);
    if (gdk_keyval_to_unicode(key) == 0)
        return FALSE;
    GtkMenuShell* shell = GTK_MENU_SHELL(menu);
    GtkWidget* selected = gtk_menu_shell_get_selected_item(shell);
    std::vector<GtkWidget*> sharing;
    // The first of them below the highlighted item.
    size_t next = 0;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* node = items; node != nullptr; node = node->next)
    {
        GtkWidget* item = GTK_WIDGET(node->data);
        if (GTK_IS_MENU_ITEM(item) && gtk_widget_get_visible(item) && gtk_widget_is_sensitive(item) &&
            AccessKeyOf(item) == key)
            sharing.push_back(item);
        if (item == selected)
            next = sharing.size();
    }
    g_list_free(items);
    if (sharing.size() < 2)
        return FALSE;
    gtk_menu_shell_select_item(shell, sharing[next % sharing.size()]);
    return TRUE;
}

// The toolkit's item ids stay below 0x7FFF; the commands' ids are mapped onto ids from 10000.
void AppendItems(wxMenu* menu, const std::vector<QoMenuItem>& items, std::map<int, UINT>& commands)
{
    if (menu->m_menu != nullptr)
        g_signal_connect(menu->m_menu, "key-press-event", G_CALLBACK(SelectItemOfSharedKey), nullptr);
    for (const QoMenuItem& item : items)
    {
        if (!item.items.empty())
        {
            auto* sub = new wxMenu;
            AppendItems(sub, item.items, commands);
            menu->AppendSubMenu(sub, MenuText(item.text));
        }
        else if (item.id == 0)
            menu->AppendSeparator();
        else
        {
            const int wxId = 10000 + int(commands.size());
            commands[wxId] = item.id;
            menu->Append(wxId, MenuText(item.text));
        }
    }
}
} // namespace

// --- Frame ---

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
QO_MSG_ENTRY(WM_CLOSE, self->OnClose(); return 0;)
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
    *m_alive = false;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_pCreateContext = context;
    m_nIDHelp = resourceId;
    const DWORD windowStyle = style & ~FWS_ADDTOTITLE;
    const RECT rect{80, 60, 80 + 960, 60 + 680};
    std::u16string title = AfxGetApp() != nullptr ? AfxGetApp()->m_pszAppName : u"";
    const BOOL made = CreateEx(0, u"Frame", title.c_str(), windowStyle, rect, parent, resourceId, context);
    m_pCreateContext = nullptr;
    return made;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT create)
{
    auto* context = static_cast<CCreateContext*>(create->lpCreateParams);
    if ((GetStyle() & WS_CHILD) == 0)
    {
        wxFrame* top = QoGetTopFrame();
        // The toolkit's close request becomes WM_CLOSE; the frame decides whether and how to close.
        top->Bind(wxEVT_CLOSE_WINDOW,
                  [this, alive = m_alive](wxCloseEvent& event)
                  {
                      if (!*alive)
                          return event.Skip();
                      if (event.CanVeto())
                          event.Veto();
                      SendMessage(WM_CLOSE);
                  });
        m_trackingPlacement = true;
        top->Bind(wxEVT_SIZE,
                  [this, alive = m_alive](wxSizeEvent& event)
                  {
                      if (*alive)
                          TrackNormalRect();
                      event.Skip();
                  });
        top->Bind(wxEVT_MOVE,
                  [this, alive = m_alive](wxMoveEvent& event)
                  {
                      if (*alive)
                          TrackNormalRect();
                      event.Skip();
                  });
        top->Bind(wxEVT_MENU,
                  [this, alive = m_alive](wxCommandEvent& event)
                  {
                      if (!*alive)
                          return event.Skip();
                      auto found = m_menuCommands.find(event.GetId());
                      if (found == m_menuCommands.end() || !OnCmdMsg(found->second, CN_COMMAND, nullptr))
                          event.Skip();
                  });
        top->Bind(wxEVT_MENU_OPEN,
                  [this, alive = m_alive](wxMenuEvent& event)
                  {
                      // A popup menu opened by a window of the frame reaches it too; its items
                      // are no items of the menu bar, whose ids they may share.
                      if (*alive)
                          if (wxMenu* menu = event.GetMenu(); menu != nullptr && IsMenuBarMenu(menu))
                              UpdateMenuStates(menu);
                      event.Skip();
                  });
        TrackNormalRect();
    }
    if (context != nullptr && !OnCreateClient(create, context))
        return -1;
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (context == nullptr || context->m_pNewViewClass == nullptr)
        return TRUE;
    return CreateView(context, firstPaneId) != nullptr;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CCmdTarget* made = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(made);
    if (view == nullptr)
    {
        delete made;
        return nullptr;
    }
    CRect client;
    GetClientRect(&client);
    if (!view->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, client, this, id, context))
        return nullptr; // the view deleted itself with its window
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (view == old)
        return;
    m_pViewActive = view;
    if (notify)
    {
        if (old != nullptr && old->GetSafeHwnd() != nullptr)
            old->OnActivateView(FALSE, view, old);
        if (view != nullptr && view->GetSafeHwnd() != nullptr)
            view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (m_qoPreviewMode)
        return QoLayoutPreview();
    // The view fills the client area; before one is active, the first pane does.
    CWnd* pane = m_pViewActive != nullptr ? static_cast<CWnd*>(m_pViewActive) : GetDlgItem(int(firstPaneId));
    if (pane == nullptr || pane->GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    pane->MoveWindow(&client);
}

void CFrameWnd::OnSize(UINT, int, int)
{
    RecalcLayout();
}

void CFrameWnd::ActivateFrame(int showCommand)
{
    ShowWindow(showCommand == -1 ? SW_SHOW : showCommand);
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    // The first view of the frame becomes its active view; every view gets its first update.
    CView* first = nullptr;
    if (doc != nullptr)
        for (CView* view : doc->QoGetViews())
            if (view->GetParentFrame() == this)
            {
                if (first == nullptr)
                    first = view;
                view->OnInitialUpdate();
            }
    if (m_pViewActive == nullptr && first != nullptr)
        SetActiveView(first, FALSE);
    if (makeVisible)
    {
        ActivateFrame();
        if (m_pViewActive != nullptr)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (!addToTitle)
        return;
    std::u16string title = AfxGetApp() != nullptr ? AfxGetApp()->m_pszAppName : u"";
    if (CDocument* doc = GetActiveDocument())
        title = doc->GetTitle() + u" - " + title;
    SetWindowText(title.c_str());
}

void CFrameWnd::GetMessageString(UINT, std::u16string& text) const
{
    text.clear();
}

void CFrameWnd::SetMessageText(LPCWSTR text)
{
    // A status bar of the frame shows the text in its message pane.
    if (CWnd* bar = GetDlgItem(int(AFX_IDW_STATUS_BAR)))
    {
        bar->SetWindowText(text != nullptr ? text : u"");
        return;
    }
    if (wxFrame* top = QoGetTopFrame(); top != nullptr && top->GetStatusBar() != nullptr)
        top->SetStatusText(QoWxString(text != nullptr ? text : u""));
}

CFrameWnd* CFrameWnd::GetParentFrame() const
{
    for (CWnd* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        if (parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(parent);
    return nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* message)
{
    // Keys of the frame's own windows only: another top-level window (a dialog) keeps its keys.
    CWnd* top = CWnd::FromHandle(message->hwnd);
    while (top != nullptr && (top->GetStyle() & WS_CHILD) != 0)
        top = top->GetParent();
    HACCEL table = top == this ? QoFrameAccelerators(m_nIDHelp) : nullptr;
    return table != nullptr && TranslateAcceleratorW(m_hWnd, table, message) != 0;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra)
{
    // The active view (and through it its document) first, then the frame, then the application.
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(id, code, extra))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra))
        return TRUE;
    if ((GetStyle() & WS_CHILD) == 0 && AfxGetApp() != nullptr && AfxGetApp()->OnCmdMsg(id, code, extra))
        return TRUE;
    return FALSE;
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this)
    {
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
        DestroyWindow();
        app->m_pMainWnd = nullptr;
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc != nullptr && !doc->CanCloseFrame(this))
        return;
    if (doc != nullptr)
    {
        bool other = false;
        for (CView* view : doc->QoGetViews())
            other = other || view->GetParentFrame() != this;
        if (!other)
        {
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDropFiles(const std::vector<std::u16string>& paths)
{
    if (CWinApp* app = AfxGetApp())
        for (const std::u16string& path : paths)
            app->OpenDocumentFile(path.c_str());
}

wxFrame* CFrameWnd::QoGetTopFrame() const
{
    wxWindow* inner = QoGetWxWindow();
    if (inner == nullptr || (GetStyle() & WS_CHILD) != 0)
        return nullptr;
    return dynamic_cast<wxFrame*>(inner->GetParent());
}

void CFrameWnd::DragAcceptFiles(BOOL accept)
{
    wxFrame* top = QoGetTopFrame();
    if (top == nullptr)
        return;
    if (!accept)
    {
        top->SetDropTarget(nullptr);
        return;
    }
    top->SetDropTarget(new QoFileDropTarget(
        [this, alive = m_alive](const std::vector<std::u16string>& paths)
        {
            if (*alive && GetSafeHwnd() != nullptr)
                OnDropFiles(paths);
        }));
}

namespace
{
// The window manager's frame around a top-level window (left, right, top, bottom) as it stands on
// the server now; zeros without one.
std::array<long, 4> FrameExtents(GtkWidget* window)
{
    std::array<long, 4> extents{};
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    if (gdkWindow == nullptr)
        return extents;
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    if (gdk_property_get(gdkWindow, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                         gdk_atom_intern_static_string("CARDINAL"), 0, 4 * 4, FALSE, &type, &format, &length,
                         &data) &&
        data != nullptr)
    {
        // 32-bit items come as longs.
        if (format == 32 && length >= int(4 * sizeof(long)))
            std::copy_n(reinterpret_cast<const long*>(data), 4, extents.begin());
        g_free(data);
    }
    return extents;
}
} // namespace

namespace
{
struct RestoreSettling
{
    CFrameWnd* frame;
    wxFrame* top;
    std::shared_ptr<bool> alive;
    int ticks;
    int steady;
};
} // namespace

// The frame the window manager draws around the restored window may still be the maximised
// one's when the window is first sized (none at the sides or the bottom): for a while after,
// the window is sized again until it stands at its normal rectangle and stays there. Sizes
// seen meanwhile are not taken for the normal rectangle.
void CFrameWnd::SettleRestoredWindow(wxFrame* top, const std::shared_ptr<bool>& alive)
{
    auto* settling = new RestoreSettling{this, top, alive, 40, 0};
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 50,
        [](gpointer data) -> gboolean
        {
            auto* settling = static_cast<RestoreSettling*>(data);
            if (!*settling->alive)
                return G_SOURCE_REMOVE;
            CFrameWnd* self = settling->frame;
            wxFrame* top = settling->top;
            const RECT normal = self->m_normal;
            const wxRect want(int(normal.left), int(normal.top), int(normal.right - normal.left),
                              int(normal.bottom - normal.top));
            const bool done = --settling->ticks <= 0 || top->IsMaximized() || top->IsIconized();
            const wxRect rect = top->GetRect();
            if (!done && rect != want)
            {
                settling->steady = 0;
                GtkWindow* window = GTK_WINDOW(top->GetHandle());
                gint width = 0;
                gint height = 0;
                gtk_window_get_size(window, &width, &height);
                if (rect.GetPosition() != want.GetPosition())
                    gtk_window_move(window, want.x, want.y);
                if (rect.GetSize() != want.GetSize())
                    gtk_window_resize(window, std::max(1, width + want.width - rect.width),
                                      std::max(1, height + want.height - rect.height));
                return G_SOURCE_CONTINUE;
            }
            if (!done && ++settling->steady < 3)
                return G_SOURCE_CONTINUE;
            self->m_restoring = false;
            return G_SOURCE_REMOVE;
        },
        settling, [](gpointer data) { delete static_cast<RestoreSettling*>(data); });
}

void CFrameWnd::TrackNormalRect()
{
    wxFrame* top = QoGetTopFrame();
    if (top == nullptr || !m_trackingPlacement)
        return;
    if (top->IsMaximized())
    {
        m_zoomPending = false;
        m_zoomed = true;
        return;
    }
    // While the window manager maximises a window it reports passing sizes (the decorations
    // around an empty client) before the window's state says maximised; a window being restored
    // to its normal rectangle passes through the window manager's idea of it.
    if (m_zoomPending || m_restoring || top->IsIconized() || top->IsFullScreen())
        return;
    if (m_zoomed)
    {
        m_zoomed = false;
        if (m_restoreToNormal)
        {
            // A window maximised as it first appeared has no normal size the window manager
            // knows of: restored, it would shrink to its decorations. It goes to its normal
            // rectangle instead. The toolkit's own sizing would count the decorations of the
            // maximised window until the news of the restored one reach it: the window is sized
            // by the frame the window manager has drawn by now.
            m_restoreToNormal = false;
            m_restoring = true;
            top->CallAfter(
                [this, top, alive = m_alive]
                {
                    if (!*alive)
                        return;
                    if (top->IsMaximized() || top->IsIconized())
                    {
                        m_restoring = false;
                        return;
                    }
                    const RECT normal = m_normal;
                    const std::array<long, 4> frame = FrameExtents(top->GetHandle());
                    const int width = std::max(1, int(normal.right - normal.left - frame[0] - frame[1]));
                    const int height = std::max(1, int(normal.bottom - normal.top - frame[2] - frame[3]));
                    gtk_window_move(GTK_WINDOW(top->GetHandle()), normal.left, normal.top);
                    gtk_window_resize(GTK_WINDOW(top->GetHandle()), width, height);
                    SettleRestoredWindow(top, alive);
                });
            return;
        }
    }
    const wxRect rect = top->GetRect();
    m_normal = RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

BOOL CFrameWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    wxFrame* top = QoGetTopFrame();
    if (placement == nullptr || top == nullptr)
        return FALSE;
    *placement = WINDOWPLACEMENT{};
    placement->showCmd = top->IsIconized()    ? SW_SHOWMINIMIZED
                         : top->IsMaximized() ? SW_SHOWMAXIMIZED
                         : top->IsShown()     ? SW_SHOWNORMAL
                                              : SW_HIDE;
    placement->rcNormalPosition = m_normal;
    return TRUE;
}

BOOL CFrameWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    wxFrame* top = QoGetTopFrame();
    if (placement == nullptr || top == nullptr)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    const bool valid = r.right > r.left && r.bottom > r.top;
    if (valid)
    {
        if (top->IsMaximized())
            top->Maximize(false);
        top->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
        m_normal = r;
        m_placed = r;
    }
    // The window takes the show command, as the placement's owner asked. A window manager may
    // place a window that appears where it likes: the normal position is given again once shown.
    const int show = int(placement->showCmd);
    const bool normal = show != SW_SHOWMAXIMIZED && show != SW_SHOWMINIMIZED && show != SW_HIDE;
    m_zoomPending = show == SW_SHOWMAXIMIZED && !top->IsMaximized();
    if (m_zoomPending && !top->IsShown() && valid)
        m_restoreToNormal = true;
    if (valid && normal && !top->IsShown())
    {
        // The position is the user's: a window manager that places new windows itself keeps one
        // whose position the user gave.
        GdkGeometry geometry{};
        gtk_window_set_geometry_hints(GTK_WINDOW(top->GetHandle()), nullptr, &geometry, GDK_HINT_USER_POS);
        auto once = std::make_shared<bool>(false);
        top->Bind(wxEVT_SHOW,
                  [this, top, once, alive = m_alive](wxShowEvent& event)
                  {
                      event.Skip();
                      if (*once || !event.IsShown())
                          return;
                      *once = true;
                      top->CallAfter(
                          [this, top, alive]
                          {
                              // The toolkit believes the window is where it was asked to be: the move goes to
                              // the window itself, to the latest placement given (a later one may have come
                              // before this; the window manager's own placement may have been tracked).
                              if (!*alive || top->IsMaximized())
                                  return;
                              m_normal = m_placed;
                              gtk_window_move(GTK_WINDOW(top->GetHandle()), m_placed.left, m_placed.top);
                          });
                  });
    }
    GtkWidget* widget = top->GetHandle();
    if (valid && show != SW_HIDE && !gtk_widget_get_realized(widget))
    {
        // Showing realises the window at the size its allocation has. Never allocated, it would be
        // the natural size of its contents, a pixel or two: the window would be mapped that small,
        // laid out so, and sized again by the window manager's answer. Allocated now, it is made
        // at the size asked for.
        gint width = 0;
        gint height = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
        GtkRequisition minimum;
        gtk_widget_get_preferred_size(widget, &minimum, nullptr);
        GtkAllocation allocation{0, 0, std::max(width, minimum.width), std::max(height, minimum.height)};
        gtk_widget_size_allocate(widget, &allocation);
    }
    ShowWindow(show);
    return TRUE;
}

BOOL CFrameWnd::IsZoomed() const
{
    wxFrame* top = QoGetTopFrame();
    return top != nullptr && top->IsMaximized();
}

BOOL CFrameWnd::IsIconic() const
{
    wxFrame* top = QoGetTopFrame();
    return top != nullptr && top->IsIconized();
}

void CFrameWnd::QoSetMenu(const std::vector<QoMenuItem>& menus)
{
    wxFrame* top = QoGetTopFrame();
    if (top == nullptr)
        return;
    auto* bar = new wxMenuBar;
    m_menuCommands.clear();
    for (const QoMenuItem& menu : menus)
    {
        auto* sub = new wxMenu;
        AppendItems(sub, menu.items, m_menuCommands);
        bar->Append(sub, MenuText(menu.text));
    }
    // The frame lets go of its old menu bar before that is deleted.
    wxMenuBar* old = top->GetMenuBar();
    top->SetMenuBar(bar);
    delete old;
}

bool CFrameWnd::IsMenuBarMenu(wxMenu* menu)
{
    wxFrame* top = QoGetTopFrame();
    wxMenu* root = menu;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    return top != nullptr && top->GetMenuBar() != nullptr && root->GetMenuBar() == top->GetMenuBar();
}

void CFrameWnd::UpdateMenuStates(wxMenu* menu)
{
    // A copy of the list: an item may be replaced on the way.
    const std::vector<wxMenuItem*> items(menu->GetMenuItems().begin(), menu->GetMenuItems().end());
    for (wxMenuItem* item : items)
    {
        if (item->IsSubMenu())
        {
            UpdateMenuStates(item->GetSubMenu());
            continue;
        }
        if (item->IsSeparator())
            continue;
        auto found = m_menuCommands.find(item->GetId());
        if (found == m_menuCommands.end())
            continue;
        CCmdUI ui;
        ui.m_nID = found->second;
        // Commands without a handler are disabled.
        ui.DoUpdate(this, m_bAutoMenuEnable);
        if (!item->IsCheckable() && ui.m_check != 0)
        {
            // A command that shows a check mark becomes a check item in its place.
            const int id = item->GetId();
            const wxString text = item->GetItemLabel();
            size_t position = 0;
            menu->FindChildItem(id, &position);
            menu->Destroy(item);
            item = menu->Insert(position, id, text, wxEmptyString, wxITEM_CHECK);
        }
        item->Enable(ui.m_enabled != FALSE);
        if (item->IsCheckable())
            item->Check(ui.m_check != 0);
    }
}

// --- MDI frame ---

void CMDIFrameWnd::QoLogTabs() const
{
    const char* path = getenv("QO_WINDOW_LOG");
    if (path == nullptr || *path == 0 || m_notebook == nullptr)
        return;
    wxString line = m_active != nullptr ? QoWxString(m_active->GetFrameText().c_str()) : wxString();
    line += "\t";
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
        line += (i > 0 ? "|" : "") + m_notebook->GetPageText(i);
    if (FILE* log = fopen(path, "a"))
    {
        fprintf(log, "%s\n", line.utf8_str().data());
        fclose(log);
    }
}

IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CFrameWnd::OnCreate(create) == -1)
        return -1;
    wxWindow* client = QoGetWxWindow();
    MakeNotebook(wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    client->Bind(wxEVT_SIZE,
                 [this, alive = m_alive](wxSizeEvent& event)
                 {
                     if (*alive)
                         QoLayoutClient();
                     event.Skip();
                 });
    return 0;
}

void CMDIFrameWnd::QoLayoutClient()
{
    if (m_notebook != nullptr)
        m_notebook->SetSize(QoGetWxWindow()->GetClientSize());
}

void CMDIFrameWnd::MakeNotebook(long style)
{
    wxWindow* client = QoGetWxWindow();
    // Tests that need two documents painted at once may let a tab be dragged beside the others.
    if (const char* split = getenv("QO_TAB_SPLIT"); split != nullptr && *split == '1')
        style |= wxAUI_NB_TAB_SPLIT;
    m_notebook = new wxAuiNotebook(client, wxID_ANY, wxPoint(0, 0), client->GetClientSize(), style);
    // The notebook's own manager (of its tab strips) is reached through its reading accessor only.
    QoLeaveCoveredPaintsToChildren(const_cast<wxAuiManager&>(m_notebook->GetAuiManager()));
    m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED,
                     [this, alive = m_alive](wxAuiNotebookEvent& event)
                     {
                         if (*alive)
                             OnPageChanged();
                         event.Skip();
                     });
}

void CMDIFrameWnd::RecalcLayout(BOOL)
{
    if (m_qoPreviewMode)
        return QoLayoutPreview();
    if (m_notebook != nullptr)
        QoLayoutClient();
}

void CMDIFrameWnd::EnableMDITabs(BOOL enable, BOOL icons, BOOL bottom, BOOL closeButton)
{
    if (m_notebook == nullptr || !enable)
        return;
    m_tabIcons = icons != FALSE;
    if (!m_tabIcons)
        for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
            m_notebook->SetPageBitmap(i, wxBitmapBundle());
    long style = wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS | (bottom ? wxAUI_NB_BOTTOM : wxAUI_NB_TOP);
    if (closeButton)
        style |= wxAUI_NB_CLOSE_ON_ACTIVE_TAB;
    style |= m_notebook->GetWindowStyleFlag() & wxAUI_NB_TAB_SPLIT;
    if (style == m_notebook->GetWindowStyleFlag())
        return;
    // The notebook lays its pages out for the tab position it was made with: before the first
    // page it is made again, later the style changes in place.
    if (m_notebook->GetPageCount() == 0)
    {
        wxAuiNotebook* old = m_notebook;
        MakeNotebook(style);
        QoNotebookReplaced(old);
        old->Destroy();
        return;
    }
    m_notebook->SetWindowStyleFlag(style);
    m_notebook->Refresh();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const
{
    if (maximized != nullptr)
        *maximized = m_active != nullptr;
    return m_active;
}

void CMDIFrameWnd::MDIActivate(CWnd* child)
{
    if (m_notebook == nullptr || child == nullptr)
        return;
    const int index = m_notebook->GetPageIndex(child->QoGetWxWindow());
    if (index == wxNOT_FOUND)
        return;
    if (m_notebook->GetSelection() != index)
        m_notebook->SetSelection(size_t(index));
    OnPageChanged();
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    return m_active != nullptr ? static_cast<CFrameWnd*>(m_active) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    return m_active != nullptr ? m_active->GetActiveDocument() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra)
{
    // The active child frame routes through its view and document first.
    if (m_active != nullptr && m_active->OnCmdMsg(id, code, extra))
        return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (!addToTitle)
        return;
    std::u16string title = AfxGetApp() != nullptr ? AfxGetApp()->m_pszAppName : u"";
    if (m_active != nullptr)
        if (CDocument* doc = m_active->GetActiveDocument())
            title = doc->GetTitle() + u" - " + title;
    SetWindowText(title.c_str());
}

CMDIChildWnd* CMDIFrameWnd::QoChildAtTab(POINT screenPoint) const
{
    if (m_notebook == nullptr)
        return nullptr;
    const wxPoint at(screenPoint.x, screenPoint.y);
    for (CMDIChildWnd* child : QoGetChildren())
    {
        wxWindow* page = child->QoGetWxWindow();
        wxAuiTabCtrl* tabs = nullptr;
        int index = -1;
        if (!m_notebook->FindTab(page, &tabs, &index) || tabs == nullptr)
            continue;
        wxWindow* hit = nullptr;
        if (tabs->TabHitTest(tabs->ScreenToClient(at).x, tabs->ScreenToClient(at).y, &hit) && hit == page)
            return child;
    }
    return nullptr;
}

void CMDIFrameWnd::QoSetTabIcon(CMDIChildWnd* child, const wxBitmap& icon)
{
    if (m_notebook == nullptr || child == nullptr || !m_tabIcons)
        return;
    const int index = m_notebook->GetPageIndex(child->QoGetWxWindow());
    if (index != wxNOT_FOUND)
        m_notebook->SetPageBitmap(size_t(index), icon);
}

void CMDIFrameWnd::QoAddChild(CMDIChildWnd* child)
{
    wxWindow* page = child->QoGetWxWindow();
    page->Reparent(m_notebook);
    m_children.push_back(child);
    m_notebook->AddPage(page, QoWxString(child->GetFrameText().c_str()), false);
}

void CMDIFrameWnd::QoRemoveChild(CMDIChildWnd* child)
{
    if (m_notebook == nullptr)
        return;
    const int index = m_notebook->GetPageIndex(child->QoGetWxWindow());
    const bool wasActive = m_active == child;
    if (wasActive)
        m_active = nullptr;
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    if (index != wxNOT_FOUND)
        m_notebook->RemovePage(size_t(index));
    OnPageChanged();
    // The last child gone: the title no longer names its document.
    if (wasActive && m_active == nullptr)
        OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::QoRefreshTab(CMDIChildWnd* child)
{
    if (m_notebook == nullptr)
        return;
    const int index = m_notebook->GetPageIndex(child->QoGetWxWindow());
    if (index != wxNOT_FOUND &&
        m_notebook->GetPageText(size_t(index)) != QoWxString(child->GetFrameText().c_str()))
    {
        m_notebook->SetPageText(size_t(index), QoWxString(child->GetFrameText().c_str()));
        QoLogTabs();
    }
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::QoGetChildren() const
{
    // In the order of their tabs.
    std::vector<CMDIChildWnd*> children;
    if (m_notebook == nullptr)
        return children;
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
        for (CMDIChildWnd* child : m_children)
            if (child->QoGetWxWindow() == m_notebook->GetPage(i))
                children.push_back(child);
    return children;
}

void CMDIFrameWnd::OnPageChanged()
{
    CMDIChildWnd* now = nullptr;
    if (m_notebook != nullptr && m_notebook->GetSelection() != wxNOT_FOUND)
    {
        wxWindow* page = m_notebook->GetPage(size_t(m_notebook->GetSelection()));
        for (CMDIChildWnd* child : m_children)
            if (child->QoGetWxWindow() == page)
                now = child;
    }
    CMDIChildWnd* old = m_active;
    if (now == old)
    {
        QoLogTabs();
        return;
    }
    m_active = now;
    if (old != nullptr)
        old->OnMDIActivate(FALSE, now, old);
    if (now != nullptr)
        now->OnMDIActivate(TRUE, now, old);
    OnUpdateFrameTitle(TRUE);
    QoLogTabs();
}

// --- MDI frame with docking ---

IMPLEMENT_DYNAMIC(CMDIFrameWndEx, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWndEx, CMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

CMDIFrameWndEx::CMDIFrameWndEx() = default;

CMDIFrameWndEx::~CMDIFrameWndEx()
{
    DestroyUserToolbars();
    if (m_docking != nullptr)
        m_docking->QoRelease();
}

int CMDIFrameWndEx::OnCreate(LPCREATESTRUCT create)
{
    if (CMDIFrameWnd::OnCreate(create) == -1)
        return -1;
    // The notebook of documents is the middle of the layout, the panes go around it.
    m_docking = std::make_unique<CDockingManager>(this);
    m_docking->QoSetCentre(QoGetNotebook());
    return 0;
}

BOOL CMDIFrameWndEx::DestroyWindow()
{
    DestroyUserToolbars();
    if (m_docking != nullptr)
        m_docking->QoRelease();
    return CMDIFrameWnd::DestroyWindow();
}

void CMDIFrameWndEx::QoLayoutClient()
{
    // The docking manager lays the client area out on its own size events.
    if (m_docking == nullptr)
        CMDIFrameWnd::QoLayoutClient();
}

void CMDIFrameWndEx::QoNotebookReplaced(wxAuiNotebook*)
{
    if (m_docking != nullptr)
        m_docking->QoSetCentre(QoGetNotebook());
}

void CMDIFrameWndEx::RecalcLayout(BOOL notify)
{
    if (m_qoPreviewMode)
        return QoLayoutPreview();
    if (m_docking == nullptr)
        return CMDIFrameWnd::RecalcLayout(notify);
    m_docking->RecalcLayout();
}

BOOL CMDIFrameWndEx::EnableDocking(DWORD alignment)
{
    if (m_docking == nullptr)
        return FALSE;
    m_docking->EnableDocking(alignment & CBRS_ALIGN_ANY);
    return TRUE;
}

BOOL CMDIFrameWndEx::AddPane(CBasePane* pane, BOOL tail)
{
    return m_docking != nullptr && m_docking->AddPane(pane, tail);
}

void CMDIFrameWndEx::DockPane(CBasePane* pane, UINT dockBarId, LPCRECT rect)
{
    if (m_docking != nullptr && m_docking->AddPane(pane))
        m_docking->DockPane(pane, dockBarId, rect);
}

BOOL CMDIFrameWndEx::DockPaneLeftOf(CBasePane* pane, CBasePane* neighbour)
{
    return m_docking != nullptr && m_docking->AddPane(pane) && m_docking->DockPaneLeftOf(pane, neighbour);
}

void CMDIFrameWndEx::ShowPane(CBasePane* pane, BOOL show, BOOL delay, BOOL)
{
    if (m_docking != nullptr)
        m_docking->ShowPane(pane, show, delay);
}

CBasePane* CMDIFrameWndEx::GetPane(UINT id) const
{
    return m_docking != nullptr ? m_docking->FindPaneByID(id) : nullptr;
}

// --- Child frame ---

IMPLEMENT_DYNAMIC(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CMDIChildWndEx, CMDIChildWnd)

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_mdiFrame = dynamic_cast<CMDIFrameWnd*>(parent != nullptr ? parent : AfxGetMainWnd());
    if (m_mdiFrame == nullptr || m_mdiFrame->QoGetNotebook() == nullptr)
        return FALSE;
    m_pCreateContext = context;
    CRect client;
    m_mdiFrame->GetClientRect(&client);
    const DWORD childStyle = (style & ~(FWS_ADDTOTITLE | WS_CAPTION | WS_VISIBLE)) | WS_CHILD;
    const BOOL made = CreateEx(0, u"MDIChild", u"", childStyle, client, m_mdiFrame, resourceId, context);
    m_pCreateContext = nullptr;
    if (!made)
        return FALSE;
    m_mdiFrame->QoAddChild(this);
    return TRUE;
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    if (m_mdiFrame != nullptr)
        std::exchange(m_mdiFrame, nullptr)->QoRemoveChild(this);
    return CFrameWnd::DestroyWindow();
}

void CMDIChildWnd::ActivateFrame(int showCommand)
{
    if (showCommand != SW_HIDE)
        ShowWindow(SW_SHOW);
    MDIActivate();
}

void CMDIChildWnd::MDIActivate()
{
    if (m_mdiFrame != nullptr)
        m_mdiFrame->MDIActivate(this);
}

std::u16string CMDIChildWnd::GetFrameText() const
{
    CDocument* doc = const_cast<CMDIChildWnd*>(this)->GetActiveDocument();
    return doc != nullptr ? doc->GetTitle() : QoGetWindowText();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (m_mdiFrame == nullptr)
        return;
    m_mdiFrame->OnUpdateFrameTitle(addToTitle);
    if (CDocument* doc = GetActiveDocument())
        SetWindowText(doc->GetTitle().c_str());
    m_mdiFrame->QoRefreshTab(this);
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd*, CWnd*)
{
    if (activate && m_pViewActive != nullptr && m_pViewActive->GetSafeHwnd() != nullptr)
        m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
}
