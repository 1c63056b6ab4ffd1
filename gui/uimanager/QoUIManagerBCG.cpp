/*
 * Keeps the program's toolbars, menu bar and commands in step with the active view and the chosen
 * modification set. Initialize comes first, since it fills in the workspace and the main frame;
 * Start then selects the set GlobalView, loads categories and plug-ins and activates the first
 * view. After that ActivateView records which toolbars the view being left shows and restores
 * those of the one entered, while MergeModifications adds changes to a set and can put them on
 * screen at once. The elements in bars tie ids and names to bar pointers, and currentSet and
 * currentView say what is on screen. SaveUIState is the closing step, after which views no longer
 * switch.
 */
#include "gui/uimanager/QoUIManagerBCG.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "gui/uimanager/QoAppEdition.h"
#include "gui/uimanager/QoPlugInHost.h"
#include "gui/uimanager/QoUICommandNames.h"
#include "gui/uimanager/QoUIRegistry.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/Accelerators.h"
#include "platform/mfc/ContextMenus.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Panes.h"
#include "platform/mfc/WndMessages.h"
#include "platform/win32/PathText.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Resources.h"

#include <wx/aui/framemanager.h>

namespace
{
// The buffer starts zeroed, so an id that no module holds gives an empty string. It has room for
// 512 units with the terminator, so a longer text is cut at 511.
std::u16string QoUILoadString(UINT id)
{
    char16_t text[512] = {};
    if (HINSTANCE module = AfxFindStringResourceHandle(id))
        LoadStringW(module, id, text, 512);
    return text;
}
} // namespace

// Saving comes first, while the workspace, the categories and the view entries still exist; the
// bars are taken down afterwards.
QoUIManagerBCG::~QoUIManagerBCG()
{
    if (workspace != nullptr && workspace->IsSavingUIState())
    {
        const QoRegistryWriteBatch oneWrite;
        // Only into a categories key that exists: it is made when the categories are loaded.
        QoUIRegistryKey key;
        const QoString path = GetCategoriesPath();
        if (key.Open(path, false))
            for (const auto& category : categories)
                category->SaveToRegistry(path + u"\\");
        SaveMacroNames(workspace->GetRegSectionPath(u""));
        for (const auto& entry : views)
            SaveViewEntry(*entry);
        // LoadUserImages marks the built-in images read-only, so this test keeps them from being
        // written as the user's own file.
        if (userImages.IsModified() && !userImages.IsReadOnly())
            SaveUserImages();
    }
    // The toolbar class holds a plain pointer to this object's image list. It is taken back before
    // the list dies, but left alone if another list has been set in the meantime.
    if (CMFCToolBar::GetUserImages() == &userImages)
        CMFCToolBar::SetUserImages(nullptr);
    for (QoUIToolBar*& bar : setToolBars)
        QoUIDeleteToolBar(bar);
    // The registry's elements only point at the bars; the frame's bars are the frame's.
    bars.clear();
    // These bars go after the elements that point at them, so no element is left with a pointer to
    // a destroyed bar.
    ownedToolBars.clear();
}

// Zero also covers the case where no popup could be made because there is no workspace or no
// context menu manager.
BOOL QoUIManagerBCG::ShowContextMenuAtCursor(HMENU menu, CWnd* owner, BOOL ownMessage)
{
    return ShowPopupMenuAtCursor(menu, owner, ownMessage, FALSE) != nullptr;
}

BOOL QoUIManagerBCG::ShowContextMenu(HMENU menu, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage)
{
    return ShowPopupMenu(menu, x, y, owner, ownMessage, FALSE) != nullptr;
}

// The point starts at zero, so if the cursor position can't be read the menu opens at 0, 0.
BOOL QoUIManagerBCG::ShowContextMenuResourceAtCursor(UINT menuId, CWnd* owner, BOOL ownMessage)
{
    POINT point{};
    GetCursorPos(&point);
    return ShowContextMenuResource(menuId, point.x, point.y, owner, ownMessage);
}

// Takes the menu by resource id straight to the context menu manager, without the HMENU path of
// ShowPopupMenu. A null owner is replaced by the main window.
BOOL QoUIManagerBCG::ShowContextMenuResource(UINT menuId, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage)
{
    CContextMenuManager* menus = workspace != nullptr ? workspace->GetContextMenuManager() : nullptr;
    if (menus == nullptr)
        return FALSE;
    return menus->ShowPopupMenu(menuId, x, y, owner != nullptr ? owner : AfxGetMainWnd(), ownMessage, FALSE);
}

CMFCPopupMenu* QoUIManagerBCG::ShowPopupMenuAtCursor(HMENU menu, CWnd* owner, BOOL ownMessage,
                                                     BOOL autoDestroy)
{
    POINT point{};
    GetCursorPos(&point);
    return ShowPopupMenu(menu, point.x, point.y, owner, ownMessage, autoDestroy);
}

// Both HMENU variants for context menus end here. Null is returned before the menu is touched when
// the workspace or its context menu manager is absent; a null owner becomes the main window.
CMFCPopupMenu* QoUIManagerBCG::ShowPopupMenu(HMENU menu, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage,
                                             BOOL autoDestroy)
{
    CContextMenuManager* menus = workspace != nullptr ? workspace->GetContextMenuManager() : nullptr;
    if (menus == nullptr)
        return nullptr;
    return menus->ShowPopupMenu(menu, x, y, owner != nullptr ? owner : AfxGetMainWnd(), ownMessage,
                                autoDestroy, FALSE);
}

// Macro names are asked before the local commands of the current set, so a macro wins when both
// know the id. When neither does, text keeps what the caller put in it.
bool QoUIManagerBCG::GetCommandName(uint32_t id, QoString& text)
{
    const auto found = macroNames.find(id);
    if (found != macroNames.end())
    {
        text = found->second;
        return true;
    }
    CLocalCommand command;
    if (currentSet != nullptr && currentSet->idToLocalCommand.Find(id, command))
    {
        text = command.name;
        return true;
    }
    return false;
}

// The main window must already exist, because mainFrame is taken from it here. It stays null when
// that window is not a frame, which is why other methods test it before use. Without an
// application or a workspace the rest is skipped, though both pointers have been stored.
void QoUIManagerBCG::Initialize(QoUIWorkspace* workspaceArgument)
{
    application = AfxGetApp();
    workspace = workspaceArgument;
    if (application == nullptr || workspace == nullptr)
        return;
    mainFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    // The visual manager and the toolbars' global parameters belong to the bar classes.
    ReadStateHeader();
    BuildCommandNames();
    RegisterContextMenus();
    // The same section that the destructor writes the macro names to.
    LoadMacroNames(workspace->GetRegSectionPath(u""));
}

void QoUIManagerBCG::CreateBars()
{
    perViewMenus = workspace != nullptr && workspace->UsesPerViewMenus();
}

void QoUIManagerBCG::SaveUIState()
{
    // The bars, panes and view entries go to the registry file together, not once per key.
    const QoRegistryWriteBatch oneWrite;
    // Switching to no view writes the toolbar visibility of the view being left into its table. It
    // has to come before closed is set, because ActivateView returns at once from then on.
    ActivateView(-2);
    if (workspace != nullptr && workspace->IsSavingUIState())
    {
        SaveCurrentSetState();
        // The user's keys go into the workspace's section.
        if (CKeyboardManager* keys = workspace->GetKeyboardManager())
            keys->SaveState(KeyboardSection().c_str());
    }
    // Set even when nothing is saved, so that activations arriving during shutdown can't change
    // the recorded visibility.
    closed = true;
}

// In an MDI frame the result is the active child, or null when no child is open, and maximized is
// true just when there is a child and it is zoomed. In another frame GetActiveFrame answers, which
// can be the main frame itself. The flag is cleared first, so it holds a value on every return.
CWnd* QoUIManagerBCG::GetActiveChildFrame(bool* maximized)
{
    if (maximized != nullptr)
        *maximized = false;
    if (mainFrame == nullptr)
        return nullptr;
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(mainFrame))
    {
        BOOL zoomed = FALSE;
        CWnd* child = mdi->MDIGetActive(&zoomed);
        if (maximized != nullptr)
            *maximized = child != nullptr && zoomed;
        return child;
    }
    CFrameWnd* active = mainFrame->GetActiveFrame();
    if (maximized != nullptr && active != nullptr)
        *maximized = active->IsZoomed() != FALSE;
    return active;
}

// Does nothing when the main frame is not an MDI frame.
void QoUIManagerBCG::ActivateChildFrame(CWnd* child)
{
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(mainFrame))
        mdi->MDIActivate(child);
}

// Empties the shared table that LoadMenuCommandNames fills and FindButtonByName reads. Menus must
// therefore be loaded after Initialize, which calls this, or their names are lost.
void QoUIManagerBCG::BuildCommandNames()
{
    QoUICommandNames().clear();
}

// Makes sure that the set Start selects exists. A second call adds no duplicate, because the name
// is looked up first.
void QoUIManagerBCG::CreateModificationSets()
{
    if (FindModificationSet(QoString(u"GlobalView")) == nullptr)
        sets.push_back(std::make_unique<QoUIModificationSet>(QoString(u"GlobalView")));
    for (const auto& set : sets)
        if (HasStoredState(set->name))
            MarkAllApplied(set.get());
}

void* QoUIManagerBCG::CreatePlugInDialogBar(CWnd* control, const QoString& name, UINT& barId)
{
    (void)control, (void)name, (void)barId;
    return nullptr;
}

void QoUIManagerBCG::ApplyDefaultDocking(int32_t viewId)
{
    (void)viewId;
}

// A toolbar that is null or has no window yet counts as hidden, so ActivateView can ask about any
// registered toolbar.
bool QoUIManagerBCG::IsToolBarVisible(QoUIToolBar* bar)
{
    return bar != nullptr && bar->GetSafeHwnd() != nullptr && bar->IsVisible();
}

void QoUIManagerBCG::ShowToolBar(QoUIToolBar* bar, bool show, bool delay, bool activate)
{
    ShowBar(mainFrame, bar, show, delay, activate);
}

// Returns false, creating nothing, when the name is in hiddenNames, compared without case, or is
// hidden by the edition. A toolbar passed in stays the caller's; with null one is made here and
// kept in ownedToolBars. Buttons come from the array when there is one, otherwise from the toolbar
// resource.
bool QoUIManagerBCG::CreateToolBar(CFrameWnd* frame, const std::vector<QoString>* hiddenNames,
                                   const QoString& name, UINT barId, UINT resourceId, const UINT* buttons,
                                   size_t count, DWORD style, CBasePane* dockLeftOf, bool dock,
                                   QoUIToolBar* toolBar)
{
    if (hiddenNames != nullptr)
        for (const QoString& hidden : *hiddenNames)
            if (QoUIEqualNoCase(hidden.c_str(), name.c_str()))
                return false;
    if (OntoforgeEdition::Instance().IsToolBarHidden(name))
        return false;
    std::unique_ptr<QoUIToolBar> made;
    if (toolBar == nullptr)
    {
        made = std::make_unique<QoUIToolBar>();
        toolBar = made.get();
    }
    // The registry takes ownership of the element, but not of the toolbar. It is registered before
    // the window exists, so the failure branch below has to take it out again.
    auto* element = new QoUIElementToolBar(static_cast<int32_t>(barId), toolBar, name.c_str());
    AddBar(element);
    if (style == 0)
        style = 0x50402834;
    if (frame == nullptr || !toolBar->CreateEx(frame, TBSTYLE_FLAT, style, CRect(1, 1, 1, 1), barId))
    {
        element->bar = nullptr;
        // The element passed is the one erased, so it must not be used after this call. A toolbar
        // made here is freed on return by its unique_ptr, which is why no element may keep
        // pointing at it.
        RemoveBar(*element);
        return false;
    }
    if (buttons != nullptr)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // A zero stands for a separator: the array 100, 0, 101 gives a button, a separator and
            // a button.
            if (buttons[i] == 0)
                toolBar->InsertSeparator();
            else
                toolBar->InsertButton(CMFCToolBarButton(buttons[i], GetCmdMgr()->GetCmdImage(buttons[i])));
        }
        // The frame may change the buttons in answer to this message. It is sent before
        // SaveDefaultButtons, so those changes are part of the defaults that a reset returns to.
        frame->SendMessage(AFX_WM_RESETTOOLBAR, WPARAM(barId));
    }
    else
        toolBar->LoadToolBar(resourceId);
    toolBar->SaveDefaultButtons();
    toolBar->EnableCustomizeButton(TRUE, 32959, QoUILoadString(10201).c_str(), TRUE);
    toolBar->EnableDocking(CBRS_ALIGN_ANY);
    toolBar->SetWindowText(name.c_str());
    if (dock)
    {
        // Placing beside another bar needs a CMDIFrameWndEx and a neighbour. DockBar takes the
        // other cases, and leaves the toolbar undocked when the frame is of another type.
        if (auto* mdi = dynamic_cast<CMDIFrameWndEx*>(frame); mdi != nullptr && dockLeftOf != nullptr)
            mdi->DockPaneLeftOf(toolBar, dockLeftOf);
        else
            DockBar(frame, toolBar);
    }
    // Ownership moves to the manager once creation has succeeded; until then the local pointer
    // would free the toolbar on an early return.
    if (made != nullptr)
        ownedToolBars.push_back(std::move(made));
    return true;
}

void QoUIManagerBCG::ShowBar(CFrameWnd* frame, CBasePane* bar, bool show, bool delay, bool activate)
{
    if (bar == nullptr)
        return;
    if (auto* mdi = dynamic_cast<CMDIFrameWndEx*>(frame))
        mdi->ShowPane(bar, show, delay, activate);
    else
        bar->ShowPane(show, delay, activate);
}

// Without a CMDIFrameWndEx or a bar nothing happens, and the caller is not told.
void QoUIManagerBCG::DockBar(CFrameWnd* frame, CBasePane* bar, UINT dockBarId, LPCRECT rect)
{
    if (auto* mdi = dynamic_cast<CMDIFrameWndEx*>(frame); mdi != nullptr && bar != nullptr)
        mdi->DockPane(bar, dockBarId, rect);
}

// Puts a bar directly after a docked neighbour: to its right in a horizontal row, below it in a
// vertical one. It first docks by a rectangle at the neighbour's end, then checks that both landed
// in the same row and falls back to docking by order. False when the frame has no docking manager,
// a bar is null or the neighbour is not docked.
bool QoUIManagerBCG::DockBarNextTo(CFrameWnd* frame, CBasePane* bar, CBasePane* neighbour)
{
    auto* mdi = dynamic_cast<CMDIFrameWndEx*>(frame);
    CDockingManager* docking = mdi != nullptr ? mdi->GetDockingManager() : nullptr;
    if (docking == nullptr || bar == nullptr || neighbour == nullptr || !docking->IsPaneDocked(neighbour))
        return false;
    // The neighbour's place must be the one shown.
    docking->QoFlushLayout();
    // The neighbour's rectangle in the frame's client coordinates, where the docking manager
    // places panes by rectangles.
    CRect at;
    neighbour->GetWindowRect(&at);
    frame->ScreenToClient(&at);
    const bool horizontal = (docking->QoGetDockSide(neighbour) & CBRS_ORIENT_HORZ) != 0;
    const CSize size = bar->CalcFixedLayout(FALSE, horizontal);
    // The target overlaps the neighbour's end by one unit and is inset by one on the sides, so it
    // lies within the neighbour's row. A neighbour at 0, 0, 200, 26 and a bar 100 wide give 199,
    // 1, 299, 25. In a vertical row the same is done downwards from the neighbour's bottom edge.
    CRect target = horizontal ? CRect(at.right - 1, at.top + 1, at.right + size.cx - 1, at.bottom - 1)
                              : CRect(at.left + 1, at.bottom - 1, at.right - 1, at.bottom + size.cy - 1);
    bar->RecalcLayout();
    docking->DockPane(bar, 0, &target);
    wxAuiPaneInfo* mine = docking->QoGetInfo(bar);
    wxAuiPaneInfo* theirs = docking->QoGetInfo(neighbour);
    if (mine != nullptr && theirs != nullptr &&
        (mine->dock_direction != theirs->dock_direction || mine->dock_row != theirs->dock_row))
    {
        // Not laid out yet (a frame without a size): by order instead of place.
        docking->DockPaneLeftOf(bar, neighbour);
        // The call above put the bar before the neighbour, in the neighbour's row. Moving the
        // neighbour before the bar then gives the wanted order, neighbour first and bar second.
        docking->DockPaneLeftOf(neighbour, bar);
    }
    return docking->IsPaneDocked(bar) != FALSE;
}

// The first button with the id wins. index is optional and is left unchanged when nothing is
// found; a null toolbar gives null.
CMFCToolBarButton* QoUIManagerBCG::FindButtonByCommand(CMFCToolBar* toolBar, UINT id, int* index)
{
    for (int i = 0; toolBar != nullptr && i < toolBar->GetCount(); ++i)
        if (CMFCToolBarButton* button = toolBar->GetButton(i); button->m_nID == id)
        {
            if (index != nullptr)
                *index = static_cast<int16_t>(i);
            return button;
        }
    return nullptr;
}

// A button is compared by its own text or, when it has none, by the name the command table holds
// for its id. Case is ignored, the first match wins, and index is written just on success.
CMFCToolBarButton* QoUIManagerBCG::FindButtonByName(CMFCToolBar* toolBar, const QoString& name, int* index)
{
    for (int i = 0; toolBar != nullptr && i < toolBar->GetCount(); ++i)
    {
        CMFCToolBarButton* button = toolBar->GetButton(i);
        QoString text;
        if (!button->m_strText.empty())
        {
            // Every ampersand is dropped, so a button "&Open" is found as "open". The name
            // searched for is not stripped, so callers pass it without ampersands.
            for (char16_t c : button->m_strText)
                if (c != u'&')
                    text += c;
        }
        else
        {
            const auto found = QoUICommandNames().find(button->m_nID);
            // With neither a text nor a known command name there is nothing to compare, which is
            // also how separators without an entry are passed over.
            if (found == QoUICommandNames().end())
                continue;
            text = found->second;
        }
        if (QoUIEqualNoCase(text.c_str(), name.c_str()))
        {
            if (index != nullptr)
                *index = static_cast<int16_t>(i);
            return button;
        }
    }
    return nullptr;
}

// An empty result means there is no user folder to use. SaveUserImages then writes nothing and
// LoadUserImages takes the built-in images.
std::u16string QoUIManagerBCG::UserImagesPath()
{
    if (workspace == nullptr)
        return {};
    const QoString folder = workspace->GetUserDataFolder();
    if (folder.IsEmpty())
        return {};
    return std::u16string(folder.c_str()) + u"/UserCommandImages.bmp";
}

void QoUIManagerBCG::SaveUserImages()
{
    const std::u16string path = UserImagesPath();
    if (path.empty())
        return;
    // The user's folder of the program is made with its first file.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(QoUTF16ToUTF8(path)).parent_path(), ignored);
    // Tried even if the folder could not be made, since the error of that step is ignored.
    userImages.Save(path.c_str());
}

// Loads the user's own images, or the built-in ones when there is no path or the file can't be
// loaded, and then gives the list to the toolbar class.
void QoUIManagerBCG::LoadUserImages()
{
    const std::u16string path = UserImagesPath();
    userImages.Clear();
    if (path.empty() || !userImages.Load(path.c_str(), 819200))
    {
        // The built-in images are not written back.
        userImages.Clear();
        userImages.SetReadOnly(TRUE);
        userImages.Load(10200);
    }
    userImages.SetImageSize(SIZE{16, 16});
    // The toolbar class gets the address of a member, so this object must withdraw it before it
    // goes, as the destructor does.
    CMFCToolBar::SetUserImages(&userImages);
}

// Adds the names in a menu resource to the shared command table. The menu is loaded just to be
// read and is destroyed again before returning; false means that it could not be loaded.
bool QoUIManagerBCG::LoadMenuCommandNames(UINT menuId)
{
    // Win32 takes a numeric resource id in place of a name when the number is carried in the
    // pointer value.
    const LPCWSTR name = reinterpret_cast<LPCWSTR>(ULONG_PTR(menuId));
    HMENU menu = LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
    if (menu == nullptr)
        return false;
    QoUIAddMenuCommandNames(menu, QoUICommandNames());
    DestroyMenu(menu);
    return true;
}

// The order matters: the sets exist before one is selected, and the set, the categories and the
// plug-ins are in place before the first view decides which toolbars to show.
void QoUIManagerBCG::Start(int32_t initialView, QoPlugInHost* host)
{
    CreateModificationSets();
    CreateBars();
    // ActivateView ignores every request until this is set, including the one further down.
    viewsEnabled = true;
    if (workspace != nullptr)
    {
        workspace->placement = 0;
        workspace->MarkLoaded();
    }
    const QoString globalView(u"GlobalView");
    // Read before the set is selected, so that ApplyToUI below is told whether a valid state was
    // there when the program started.
    const bool globalValid = IsStateValid(globalView);
    // The old value is put back at the end instead of false, so a caller that was already busy
    // stays so.
    const bool wasBusy = busy;
    busy = true;
    // The last argument forces LoadState to run even when the set has no stored state.
    SelectModificationSet(&globalView, false, true);
    LoadCategories();
    // Plug-ins are loaded only with a host; this program starts without one.
    plugInHost = host;
    if (plugInHost != nullptr)
        plugInHost->LoadAllPlugIns(nullptr, true);
    OntoforgeEdition::Instance().ApplyToUI(!globalValid);
    ActivateView(initialView);
    busy = wasBusy;
    // Unless a startup mode was set, placement becomes 1 when the workspace is not silent and its
    // start mode is not 1, and stays 0 otherwise.
    if (workspace != nullptr && !workspace->IsStartupModeSet())
        workspace->placement = !workspace->IsSilentMode() && workspace->GetStartMode() != 1 ? 1 : 0;
}

// Takes ownership of the element and ignores null. Duplicates are not refused; lookups return the
// one added first.
void QoUIManagerBCG::AddBar(QoUIElement* element)
{
    if (element != nullptr)
        bars.emplace_back(element);
}

// Erases the first match and the element with it, while the bar it points at is untouched. It
// returns right after the erase, which invalidates the iterator.
bool QoUIManagerBCG::RemoveBar(const QoUIElement& element)
{
    for (auto it = bars.begin(); it != bars.end(); ++it)
        if ((*it)->Matches(&element))
        {
            bars.erase(it);
            return true;
        }
    return false;
}

// The argument serves as a pattern and need not be registered itself. The returned element belongs
// to the registry and is gone once RemoveBar erases it.
QoUIElement* QoUIManagerBCG::FindBarElement(const QoUIElement& element)
{
    for (const auto& bar : bars)
        if (bar->Matches(&element))
            return bar.get();
    return nullptr;
}

// Searches with a temporary element that carries the id and no bar. A match of another element
// type fails the cast and gives null.
QoUIMenuBar* QoUIManagerBCG::FindMenuBar(UINT id)
{
    const QoUIElementMenuBar pattern(static_cast<int32_t>(id), nullptr);
    auto* element = dynamic_cast<QoUIElementMenuBar*>(FindBarElement(pattern));
    return element != nullptr ? element->bar : nullptr;
}

QoUIToolBar* QoUIManagerBCG::FindToolBar(UINT id)
{
    const QoUIElementToolBar pattern(static_cast<int32_t>(id), nullptr, nullptr);
    auto* element = dynamic_cast<QoUIElementToolBar*>(FindBarElement(pattern));
    return element != nullptr ? element->bar : nullptr;
}

QoUIToolBar* QoUIManagerBCG::FindToolBarByName(const QoString& name)
{
    const QoUIElementToolBar pattern(0, nullptr, name.c_str());
    auto* element = dynamic_cast<QoUIElementToolBar*>(FindBarElement(pattern));
    return element != nullptr ? element->bar : nullptr;
}

// Calls must come in pairs, since a frame switched off stays unpainted. WM_SETREDRAW alone does
// not repaint, so switching on also invalidates the frame with its children and paints it at once.
void QoUIManagerBCG::SetMainWindowRedraw(bool on)
{
    if (mainFrame == nullptr || mainFrame->GetSafeHwnd() == nullptr)
        return;
    mainFrame->SendMessage(WM_SETREDRAW, on ? TRUE : FALSE, 0);
    if (on)
        mainFrame->RedrawWindow(nullptr, nullptr,
                                RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

// The manager owns the entry. The returned pointer stays valid as more entries are added, because
// the vector moves the unique_ptrs and not the entries. An id already in use is not refused, and
// FindViewEntry then returns the older entry.
QoUIViewEntry* QoUIManagerBCG::AddViewEntry(int32_t viewId, const QoString& name, QoUIMenuBar* menuBar)
{
    auto entry = std::make_unique<QoUIViewEntry>();
    entry->manager = this;
    entry->menuBar = menuBar;
    entry->viewId = viewId;
    entry->section = workspace != nullptr ? workspace->GetRegSectionPath(u"") : QoString();
    entry->name = name;
    views.push_back(std::move(entry));
    return views.back().get();
}

QoUIViewEntry* QoUIManagerBCG::FindViewEntry(int32_t viewId)
{
    for (const auto& entry : views)
        if (entry->viewId == viewId)
            return entry.get();
    return nullptr;
}

// Works in two halves: the visibility of the registered toolbars is stored in the table of the
// view being left, then the table of the view entered is compared with what is shown and the
// differences are applied. Toolbars with id 0 have no record, and those marked exclude are not
// governed by the view. Does nothing before Start, after SaveUIState or for the view already
// active.
void QoUIManagerBCG::ActivateView(int32_t viewId)
{
    if (!viewsEnabled || closed || viewId == currentView)
        return;
    // -2 (no view) switches as -1, which no entry has.
    const int32_t switchId = viewId == -2 ? -1 : viewId;
    QoUIViewEntry* entry = FindViewEntry(switchId);
    if (!bars.empty() && !views.empty())
    {
        // Null when the view entered has no table yet; the toolbars then stay as the previous view
        // left them. A missing table is made when its view is left.
        QoUIToolBarStateTable* table = entry != nullptr ? entry->toolBarStates.get() : nullptr;
        if (QoUIViewEntry* old = FindViewEntry(currentView == -2 ? -1 : currentView))
        {
            if (old->toolBarStates == nullptr)
                old->toolBarStates = std::make_unique<QoUIToolBarStateTable>(old->viewId);
            QoUIToolBarStateTable& oldTable = *old->toolBarStates;
            for (const auto& element : bars)
            {
                auto* toolBar = dynamic_cast<QoUIElementToolBar*>(element.get());
                if (toolBar == nullptr || toolBar->id == 0)
                    continue;
                const uint32_t id = static_cast<uint32_t>(toolBar->id);
                // Looked up by count first, because the index operator would insert an entry for
                // an unknown id. An unknown toolbar starts from a default record.
                QoUIToolBarState record =
                    oldTable.states.count(id) ? oldTable.states[id] : QoUIToolBarState();
                if (record.exclude || toolBar->bar == nullptr)
                    continue;
                record.visible = IsToolBarVisible(toolBar->bar);
                StoreToolBarState(&oldTable, id, record);
            }
        }
        if (table != nullptr)
        {
            const bool first = entry->firstShow;
            const bool frameVisible =
                mainFrame != nullptr && mainFrame->GetSafeHwnd() != nullptr && mainFrame->IsWindowVisible();
            // Painting is stopped just for the first showing, where every toolbar is hidden and
            // some are shown again.
            if (frameVisible && first)
                SetMainWindowRedraw(false);
            // The bars shown and hidden below take one layout together, and the frame paints once
            // after it.
            std::optional<QoDeferredLayout> batch(std::in_place, mainFrame);
            // A toolbar the table does not know counts as not excluded.
            auto excluded = [table](uint32_t id)
            {
                const auto found = table->states.find(id);
                return found != table->states.end() && found->second.exclude;
            };
            // Showing waits until the hiding is done; the bars are collected here meanwhile.
            std::vector<QoUIToolBar*> toShow;
            if (first)
                for (const auto& element : bars)
                {
                    auto* toolBar = dynamic_cast<QoUIElementToolBar*>(element.get());
                    if (toolBar == nullptr || toolBar->bar == nullptr)
                        continue;
                    const bool wasVisible = IsToolBarVisible(toolBar->bar);
                    ShowToolBar(toolBar->bar, false, false, true);
                    // The next loop skips excluded toolbars, so one that was visible must be
                    // queued here or it would stay hidden.
                    if (excluded(static_cast<uint32_t>(toolBar->id)) && wasVisible)
                        toShow.push_back(toolBar->bar);
                }
            for (const auto& element : bars)
            {
                auto* toolBar = dynamic_cast<QoUIElementToolBar*>(element.get());
                if (toolBar == nullptr || toolBar->id == 0 || toolBar->bar == nullptr)
                    continue;
                const uint32_t id = static_cast<uint32_t>(toolBar->id);
                if (excluded(id))
                    continue;
                QoUIToolBarState record = table->states.count(id) ? table->states[id] : QoUIToolBarState();
                const bool visible = IsToolBarVisible(toolBar->bar);
                // Stored hidden but shown: hide it. Stored visible but hidden: queue it, unless
                // the current set hides it; the record then keeps visible as true, so the view's
                // wish outlives the set. When both agree, the record is just stored back.
                if (!record.visible && visible)
                {
                    ShowToolBar(toolBar->bar, false, true, true);
                    record.visible = false;
                    record.firstShow = false;
                }
                else if (record.visible && !visible && !IsToolBarHiddenBySet(id))
                {
                    toShow.push_back(toolBar->bar);
                    record.firstShow = false;
                }
                StoreToolBarState(table, id, record);
            }
            for (QoUIToolBar* bar : toShow)
                ShowToolBar(bar, true, false, true);
            if (first)
                ApplyDefaultDocking(viewId);
            // The layout comes before the redraw, so that the frame paints the new arrangement only.
            if (frameVisible)
                mainFrame->RecalcLayout();
            // Ends the layout batch here, before the repaint below, rather than at the end of the
            // block.
            batch.reset();
            if (frameVisible)
            {
                if (first)
                    SetMainWindowRedraw(true);
                else
                    mainFrame->RedrawWindow(nullptr, nullptr,
                                            RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            }
        }
    }
    // Reached with a null entry too, when the new view has none.
    ViewMenuStep(entry);
    if (entry != nullptr)
        entry->firstShow = false;
    // Written last, because the code above finds the view being left through it. The id is kept as
    // given, so -2 is stored as -2 and mapped to -1 at the next switch.
    currentView = viewId;
}

void QoUIManagerBCG::ViewMenuStep(QoUIViewEntry* entry)
{
    // One menu bar serves every view unless the application asks for menus per view; the menu bar
    // of a view is restored by the menu classes.
    (void)entry;
}

// Each range includes its first id and ends before first plus count. The lower bound is tested
// first, so the unsigned difference can't wrap, and comparing the difference avoids an overflow of
// first plus count.
bool QoUIManagerBCG::IsUserCommandId(uint32_t id) const
{
    return (id >= firstCommandId && id - firstCommandId < kUserCommandCount) ||
           (id >= firstTemporaryCommandId && id - firstTemporaryCommandId < kTemporaryCommandCount);
}

// Hands out ids in rising order and returns 0 when the range is used up, so callers must treat 0
// as no id. A range starting at 500 with a count of 3 would give 500, 501, 502 and then 0.
uint32_t QoUIManagerBCG::AllocateCommandId(bool temporary)
{
    // A reference, so that the increment at the end advances the member and not a copy.
    uint32_t& next = temporary ? nextTemporaryCommandId : nextCommandId;
    const uint32_t first = temporary ? firstTemporaryCommandId : firstCommandId;
    const uint32_t count = temporary ? kTemporaryCommandCount : kUserCommandCount;
    if (next < first || next - first >= count)
        return 0;
    return next++;
}

// Restarts both counters as well, so ids handed out earlier can come again if the new ranges
// overlap the old ones.
void QoUIManagerBCG::SetCommandRanges(uint32_t firstUser, uint32_t firstTemporary)
{
    firstCommandId = nextCommandId = firstUser;
    firstTemporaryCommandId = nextTemporaryCommandId = firstTemporary;
}

QoUIModificationSet* QoUIManagerBCG::FindModificationSet(const QoString& name)
{
    for (const auto& set : sets)
        if (set->name == name)
            return set.get();
    return nullptr;
}

// Leaves the current set, saving its state, and brings in the named one. An empty name means no
// set at all, and the frame's own state is loaded. With reapply the current set is applied again,
// nothing is saved and the text of the name plays no part, though the pointer must not be null.
bool QoUIManagerBCG::SelectModificationSet(const QoString* name, bool reapply, bool forceLoad)
{
    if (name == nullptr)
        return false;
    if (reapply)
    {
        if (currentSet == nullptr)
            return false;
    }
    else
    {
        // Choosing the set already in force succeeds without saving or loading, even if forceLoad
        // is given.
        if (currentSet != nullptr && currentSet->name == *name)
            return true;
        if (currentSet != nullptr)
        {
            LeaveMaximizeMode();
            // Temporary modifications are undone before the save, so they do not become part of
            // the set's stored state.
            RevertTemporaryModifications();
            SaveCurrentSetState();
            MarkSetToolBars(false);
        }
    }
    // The toolbars the user made belong to the set's state that was just saved.
    DestroyUserToolBars();
    QoUIModificationSet* target = reapply ? currentSet : nullptr;
    if (!reapply)
    {
        if (name->IsEmpty())
        {
            currentSet = nullptr;
            LoadFrameState(nullptr);
            UpdateMaximizeMode();
            return true;
        }
        target = FindModificationSet(*name);
        // Assigned before the test, so an unknown name leaves no set current; the previous one has
        // already been saved and left.
        currentSet = target;
        if (target == nullptr)
            return false;
    }
    ActivateModificationSet(target, forceLoad);
    // The user's keys come back from the workspace's section, where closing saved them.
    if (workspace != nullptr)
        if (CKeyboardManager* keys = workspace->GetKeyboardManager())
            keys->LoadState(KeyboardSection().c_str());
    return true;
}

void QoUIManagerBCG::DestroyUserToolBars()
{
    auto* frame = dynamic_cast<CMDIFrameWndEx*>(mainFrame);
    if (frame == nullptr || frame->GetSafeHwnd() == nullptr)
        return;
    frame->DestroyUserToolbars();
    frame->RecalcLayout();
}

void QoUIManagerBCG::LeaveMaximizeMode()
{
    if (QoUIMenuBar* menuBar = FindMenuBar(menuBarId))
        menuBar->SetMaximizeMode(FALSE, nullptr, TRUE);
}

// The counterpart of LeaveMaximizeMode: it asks the frame whether the active child is maximized
// and sets the menu bar to match. The child is passed just in that case, otherwise null.
void QoUIManagerBCG::UpdateMaximizeMode()
{
    QoUIMenuBar* menuBar = FindMenuBar(menuBarId);
    if (menuBar == nullptr)
        return;
    bool maximized = false;
    CWnd* child = GetActiveChildFrame(&maximized);
    menuBar->SetMaximizeMode(maximized ? TRUE : FALSE, maximized ? child : nullptr, TRUE);
}

// A section "A\B\" gives "A\B". The workspace must not be null, which the callers test. Saving and
// loading the keys both use this name, so they meet in the same place.
QoString QoUIManagerBCG::KeyboardSection() const
{
    // The workspace's section, named without its final separator.
    QoString section = workspace->GetRegSectionPath(u"");
    return section.Left(section.GetLength() - 1);
}

// Applies the set with the menu bar out of maximize mode and saves the menus before that mode
// returns, so the saved menus are free of the maximized display.
void QoUIManagerBCG::ActivateModificationSet(QoUIModificationSet* set, bool forceLoad)
{
    const bool wasBusy = busy;
    busy = true;
    LeaveMaximizeMode();
    ApplyModificationSet(set, forceLoad);
    // The menus as the set leaves them are what a later merge starts from.
    if (set != nullptr)
        if (QoUIMenuBar* menuBar = FindMenuBar(menuBarId))
            SaveMenuBarState(menuBar, set->name);
    UpdateMaximizeMode();
    busy = wasBusy;
}

// Loads the stored bar state if there is one or loading is forced, then lays the set's
// modifications over it: bars first, then toolbar items, then menus. The temporary modifications
// come last, on top of the permanent ones.
void QoUIManagerBCG::ApplyModificationSet(QoUIModificationSet* set, bool forceLoad)
{
    if (set == nullptr)
        return;
    if ((forceLoad || HasStoredState(set->name)) && workspace != nullptr)
    {
        // The base is emptied while the set's section is loaded, and is then set to the state
        // section for an empty name, not to the one just used.
        workspace->SetRegistryBase(u"");
        const QoString section = GetStateSection(set->name);
        workspace->LoadState(section.c_str());
        const QoString base = GetStateSection(QoString());
        workspace->SetRegistryBase(base.c_str());
    }
    ApplyBarModifications(set->modifications);
    ApplyToolBarItemModifications(set->modifications, false, true);
    if (!set->modifications.empty())
        ApplyListToMenuBar(set->modifications);
    HideSetDialogBars();
    MarkAllApplied(set);
    MarkSetToolBars(true);
    if (!set->temporaryModifications.empty())
    {
        ApplyToolBarItemModifications(set->temporaryModifications, false, true);
        ApplyListToMenuBar(set->temporaryModifications);
    }
}

// Covers the permanent list; temporary modifications keep their mark.
void QoUIManagerBCG::MarkAllApplied(QoUIModificationSet* set)
{
    for (QoUIModification& modification : set->modifications)
        modification.applied = 1;
}

// Adds to the set the modifications it does not have yet and, with applyNow, applies them to the
// bars on screen. False when the set is unknown or there is no main frame. With no current set the
// changes can still be applied.
bool QoUIManagerBCG::MergeModifications(const QoString& setName, const QoUIModificationVec& list,
                                        bool applyNow, bool refreshMenuBar, bool saveFirst)
{
    QoUIModificationSet* set = FindModificationSet(setName);
    if (set == nullptr || mainFrame == nullptr)
        return false;
    if (currentSet != nullptr && currentSet != set)
    {
        // Rebuilt from its list when it is next selected.
        DeleteSetState(set->name);
        // The bars on screen belong to another set, so these changes must not reach them now.
        applyNow = false;
    }
    else if (applyNow && saveFirst)
        SaveCurrentSetState();
    for (const QoUIModification& modification : list)
    {
        // An equal modification is already in the set, so merging the same list twice adds nothing
        // the second time.
        if (set->modifications.FindEqual(modification) != nullptr)
            continue;
        QoUIModification copy(modification);
        // An ordinary modification enters with 0 when it is about to be applied and 1 when it is
        // not. For an external merge the mark from the caller's list is kept.
        if (!applyingExternal)
            copy.applied = applyNow ? 0 : 1;
        set->modifications.Add(copy);
    }
    if (applyNow)
    {
        // A copy of the whole list, not just of what was added, so modifications the set already
        // had are applied again. RestoreToolBars works on the copy and leaves the caller's list
        // unchanged.
        QoUIModificationVec applying(list);
        applying.RestoreToolBars();
        ApplyBarModifications(applying);
        ApplyToolBarItemModifications(applying, false, true);
        QoUIMenuBar* menuBar = FindMenuBar(menuBarId);
        if (refreshMenuBar && menuBar != nullptr)
        {
            const QoString current = currentSet != nullptr ? currentSet->name : QoString();
            SetMenuBarRedraw(menuBar, false);
            if (QoUIViewEntry* entry = FindViewEntry(currentView))
            {
                ViewMenuStep(entry);
                // The menus as they were last saved for the set take the new modifications.
                LoadMenuBarState(menuBar, current);
            }
            LeaveMaximizeMode();
            // Runs on the menus just reloaded and outside maximize mode, which is set again from
            // the active child right after.
            menuBar->UpdateAllMenus(applying, true);
            UpdateMaximizeMode();
            SaveMenuBarState(menuBar, current);
            SetMenuBarRedraw(menuBar, true);
        }
        MarkAllApplied(set);
    }
    return true;
}

// Merges one list into the named sets, or into every set with allSets. It stops at the first set
// that fails, and the sets handled before it keep their changes.
bool QoUIManagerBCG::MergeModificationsIntoSets(const std::vector<QoString>& names,
                                                const QoUIModificationVec& list, bool allSets, bool applyNow,
                                                bool refreshMenuBar)
{
    // The bars and menus a merge changes are laid out and shown once, at its end, not once a button.
    const QoDeferredLayout once(mainFrame);
    std::vector<QoString> targets;
    if (allSets)
        for (const auto& set : sets)
            targets.push_back(set->name);
    else
        targets = names;
    for (const QoString& name : targets)
        if (!MergeModifications(name, list, applyNow, refreshMenuBar, false))
            return false;
    // An element-less modification does not count; one Menu or MenuItem is enough.
    const bool touchesMenus =
        std::any_of(list.begin(), list.end(),
                    [](const QoUIModification& modification)
                    {
                        const QoUIElement* element = modification.element.get();
                        return element != nullptr && (element->type == QoUIElementType::Menu ||
                                                      element->type == QoUIElementType::MenuItem);
                    });
    if (applyNow && touchesMenus)
    {
        // The menu bar states kept for the views were made before this merge, so all of them are
        // marked as no longer valid.
        for (const auto& entry : views)
            entry->validMenuBarState = false;
        ViewMenuStep(FindViewEntry(currentView));
    }
    return true;
}

// Merges with every modification marked 0 and keeps that mark through applyingExternal, which
// MergeModifications reads. With applyNow false they enter the set with 0, where an ordinary merge
// would give them 1. The flag's old value is put back, so nested calls don't switch it off early.
bool QoUIManagerBCG::MergeExternalModifications(const std::vector<QoString>& names,
                                                const QoUIModificationVec& list, bool allSets, bool applyNow,
                                                bool refreshMenuBar)
{
    QoUIModificationVec copy(list);
    for (QoUIModification& modification : copy)
        modification.applied = 0;
    const bool was = applyingExternal;
    applyingExternal = true;
    const bool result = MergeModificationsIntoSets(names, copy, allSets, applyNow, refreshMenuBar);
    applyingExternal = was;
    return result;
}

// Looks in the current set and the categories. Empty when nothing is found, and also when the
// first element with the id is of another type, such as a menu.
QoString QoUIManagerBCG::GetCommandText(uint32_t id)
{
    const QoUIElement* element = FindCommandElement(id, false);
    if (element != nullptr &&
        (element->type == QoUIElementType::MenuItem || element->type == QoUIElementType::ToolBarItem))
        return element->name;
    return QoString();
}

// Searches the modifications of all sets or of the current one, then the categories, so a set's
// element is preferred to a category's with the same id. Temporary modifications are not searched.
// The result belongs to its set or category and must not be deleted by the caller.
QoUIElement* QoUIManagerBCG::FindCommandElement(uint32_t id, bool inAllSets)
{
    auto search = [id](QoUIModificationSet* set) -> QoUIElement*
    {
        for (QoUIModification& modification : set->modifications)
            if (modification.element != nullptr && static_cast<uint32_t>(modification.element->id) == id)
                return modification.element.get();
        return nullptr;
    };
    if (inAllSets)
    {
        for (const auto& set : sets)
            if (QoUIElement* found = search(set.get()))
                return found;
    }
    else if (currentSet != nullptr)
    {
        if (QoUIElement* found = search(currentSet))
            return found;
    }
    for (const auto& category : categories)
        for (QoUIElementToolBarItem& item : *category)
            if (static_cast<uint32_t>(item.id) == id)
                return &item;
    return nullptr;
}
