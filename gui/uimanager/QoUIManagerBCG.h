#pragma once

// The application's menu and toolbar manager: the registry of the main window's bars, one set of
// toolbar visibilities per kind of view switched when a view kind becomes active, the modification
// sets with the current one, the names of commands and user commands, the command ranges handed
// out at run time, the user-button categories, the UI state kept in the registry and the context
// menus, shown through the application's context-menu manager.
//
// What needs the docking bars and the menu bar itself (creating toolbars and their buttons, docking,
// the menu passes of a set) comes with those classes; the bookkeeping here runs
// without them, and reaches a toolbar's window only through IsToolBarVisible and ShowToolBar.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "gui/uimanager/QoUICategory.h"
#include "gui/uimanager/QoUIElement.h"
#include "gui/uimanager/QoUIManager.h"
#include "gui/uimanager/QoUIModificationSet.h"
#include "gui/uimanager/QoUIBars.h"

class CBasePane;
class CFrameWnd;
class CMFCPopupMenu;
class CWinApp;
class QoUIManagerBCG;
class QoPlugInHost;
class QoUIExternalImages;
class QoXMLData;
class QoUIWorkspace;

struct QoUIToolBarState
{
    bool visible = true;
    bool firstShow = true;
    bool exclude = false;
};

// The toolbar states of one kind of view, by toolbar id. A toolbar without a record counts as
// visible and not excluded.
struct QoUIToolBarStateTable
{
    explicit QoUIToolBarStateTable(int32_t viewId) : viewId(viewId) {}
    int32_t viewId;
    std::map<uint32_t, QoUIToolBarState> states;
};

// One row of a view's default toolbar table.
struct QoUIToolBarDefault
{
    uint32_t id;
    bool visible;
    bool excluded;
};

struct QoUIViewEntry
{
    QoUIManagerBCG* manager = nullptr;
    QoUIMenuBar* menuBar = nullptr;
    int32_t viewId = 0;
    bool firstShow = true;
    // The workspace's section path when the entry was made.
    QoString section;
    QoString name;
    std::unique_ptr<QoUIToolBarStateTable> toolBarStates;
    QoUIModificationVec modifications;
    bool validMenuBarState = false;
};

class QoUIManagerBCG : public QoUIManager
{
public:
    // Sizes of the two command ranges.
    static constexpr uint32_t kUserCommandCount = 300;
    static constexpr uint32_t kTemporaryCommandCount = 200;

    QoUIManagerBCG() = default;
    // While the application saves its UI state: the categories, the user-command names and the
    // view entries are written first.
    ~QoUIManagerBCG() override;
    QoUIManagerBCG(const QoUIManagerBCG&) = delete;
    QoUIManagerBCG& operator=(const QoUIManagerBCG&) = delete;

    BOOL ShowContextMenuAtCursor(HMENU menu, CWnd* owner, BOOL ownMessage) override;
    BOOL ShowContextMenu(HMENU menu, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage) override;
    BOOL ShowContextMenuResourceAtCursor(UINT menuId, CWnd* owner, BOOL ownMessage) override;
    BOOL ShowContextMenuResource(UINT menuId, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage) override;
    // A user-command name first, then the current set's local commands.
    bool GetCommandName(uint32_t id, QoString& text) override;
    virtual void Initialize(QoUIWorkspace* workspace);
    virtual void RegisterContextMenus() = 0;
    virtual void CreateBars();
    // The main frame is closing: the current view's toolbar visibility is recorded and the current
    // set's state saved; no view is activated afterwards.
    virtual void SaveUIState();
    virtual UINT GetViewMenuResource(int32_t viewId) = 0;
    virtual CWnd* GetActiveChildFrame(bool* maximized);
    virtual void ActivateChildFrame(CWnd* child);
    // Popups through the workspace's context-menu manager, owned by the main window when no owner is
    // given; nothing (null, 0) without a workspace or its manager.
    virtual CMFCPopupMenu* ShowPopupMenuAtCursor(HMENU menu, CWnd* owner, BOOL ownMessage, BOOL autoDestroy);
    virtual CMFCPopupMenu* ShowPopupMenu(HMENU menu, int32_t x, int32_t y, CWnd* owner, BOOL ownMessage,
                                         BOOL autoDestroy);
    // Empties the command-name table.
    virtual void BuildCommandNames();
    // "GlobalView" unless it exists; the modifications of every set with a stored state count as
    // applied.
    virtual void CreateModificationSets();
    virtual void* CreatePlugInDialogBar(CWnd* control, const QoString& name, UINT& barId);
    virtual void ActivateView(int32_t viewId);
    virtual void ApplyDefaultDocking(int32_t viewId);

    // After the main frame exists: sets, bars, the set "GlobalView", the categories, the edition's
    // modifications, the initial view.
    void Start(int32_t initialView, QoPlugInHost* plugInHost);
    QoUIWorkspace* GetWorkspace() const { return workspace; }
    UINT GetMenuBarId() const { return menuBarId; }
    CWnd* GetActiveChild() { return GetActiveChildFrame(nullptr); }
    CFrameWnd* GetMainFrame() const { return mainFrame; }
    // The main frame hands itself over while it is created: Initialize runs before it exists.
    void SetMainFrame(CFrameWnd* frame) { mainFrame = frame; }

    // The bar registry.
    void AddBar(QoUIElement* element);
    bool RemoveBar(const QoUIElement& element);
    QoUIElement* FindBarElement(const QoUIElement& element);
    QoUIMenuBar* FindMenuBar(UINT id);
    QoUIToolBar* FindToolBar(UINT id);
    QoUIToolBar* FindToolBarByName(const QoString& name);
    const std::vector<std::unique_ptr<QoUIElement>>& GetBars() const { return bars; }
    void SetMainWindowRedraw(bool on);

    // A toolbar of the main window, registered under barId: its buttons from the list (0 a
    // separator) or else from the toolbar resource, its defaults saved, the customise button on,
    // docked when asked. A toolbar made here (toolBar null) belongs to the manager. False, with
    // nothing registered, for a hidden name or a window that cannot be made.
    bool CreateToolBar(CFrameWnd* frame, const std::vector<QoString>* hiddenNames, const QoString& name,
                       UINT barId, UINT resourceId, const UINT* buttons, size_t count, DWORD style,
                       CBasePane* dockLeftOf, bool dock, QoUIToolBar* toolBar);
    void ShowBar(CFrameWnd* frame, CBasePane* bar, bool show, bool delay, bool activate);
    void DockBar(CFrameWnd* frame, CBasePane* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    // Into the neighbour's row, right after it (below it in a side row); false when the neighbour
    // is not docked.
    bool DockBarNextTo(CFrameWnd* frame, CBasePane* bar, CBasePane* neighbour);
    // The first button with the command, its index; null when none.
    static CMFCToolBarButton* FindButtonByCommand(CMFCToolBar* toolBar, UINT id, int* index);
    // The first button whose text without "&" is the name (case ignored); a button without text by
    // the command's name.
    static CMFCToolBarButton* FindButtonByName(CMFCToolBar* toolBar, const QoString& name, int* index);
    // The images of user commands: "UserCommandImages.bmp" in the user-data folder, else the
    // program's bitmap 10200.
    void LoadUserImages();
    // Into the user-data folder, which is made when missing; nothing without a folder.
    void SaveUserImages();
    CMFCToolBarImages& GetUserImages() { return userImages; }

    // Views.
    QoUIViewEntry* AddViewEntry(int32_t viewId, const QoString& name, QoUIMenuBar* menuBar);
    QoUIViewEntry* FindViewEntry(int32_t viewId);
    int32_t GetCurrentView() const { return currentView; }

    // Command ids handed out at run time: the user range and the second range of sets with the
    // temporary flag.
    bool IsUserCommandId(uint32_t id) const;
    // A command of the user range that a set or a category still defines.
    bool IsKnownUserCommand(uint32_t id);
    // Whether the current set shows the command disabled ("Disable").
    bool IsCommandDisabled(uint32_t id);
    // The frame's command routing asks here first: disabled commands are shown so, and the
    // commands of plug-ins go to their host. True when the command or its update was handled.
    bool RouteCommand(UINT id, int code, void* extra);
    // Whether the current set hides the toolbar: switching views does not show it again.
    bool IsToolBarHiddenBySet(uint32_t id);
    // The next free id of the range, or 0 when it is used up.
    uint32_t AllocateCommandId(bool temporary);
    void SetCommandRanges(uint32_t firstUser, uint32_t firstTemporary);
    uint32_t GetNextCommandId() const { return nextCommandId; }
    uint32_t GetNextTemporaryCommandId() const { return nextTemporaryCommandId; }

    // Sets.
    QoUIModificationSet* FindModificationSet(const QoString& name);
    QoUIModificationSet* GetCurrentSet() const { return currentSet; }
    bool SelectModificationSet(const QoString* name, bool reapply, bool forceLoad);
    void ActivateModificationSet(QoUIModificationSet* set, bool forceLoad);
    void ApplyModificationSet(QoUIModificationSet* set, bool forceLoad);
    bool MergeModifications(const QoString& setName, const QoUIModificationVec& list, bool applyNow,
                            bool refreshMenuBar, bool saveFirst);
    bool MergeModificationsIntoSets(const std::vector<QoString>& names, const QoUIModificationVec& list,
                                    bool allSets, bool applyNow, bool refreshMenuBar);
    bool MergeExternalModifications(const std::vector<QoString>& names, const QoUIModificationVec& list,
                                    bool allSets, bool applyNow, bool refreshMenuBar);
    // The set's tool-bar and tool-bar button modifications on the live bars; the list carried into
    // every menu.
    void ApplyBarModifications(QoUIModificationVec& list);
    void ApplyToolBarItemModifications(QoUIModificationVec& list, bool undo, bool adjust);
    void ApplyToolBarItemModification(CMFCToolBar* toolBar, QoUIModification& modification,
                                      QoUIElementToolBarItem& element, bool undo, bool adjust);
    void ApplyListToMenuBar(QoUIModificationVec& list);
    void MarkSetToolBars(bool entering);
    void HideSetDialogBars();
    // After the menu bar or a toolbar was reset to its defaults.
    void ReapplyCurrentSetToMenuBar();
    void ReapplyToolBarItems(CMFCToolBar* toolBar);
    void RevertTemporaryModifications();
    // The toolbars the user made in the main frame are taken down and deleted; a set's own state
    // brings its user toolbars back when it loads.
    void DestroyUserToolBars();
    // A set from a UI description ("ImageFile", "Modifications") with its command ids and images:
    // those stored under the workspace's section and sectionName are used again (isNew false),
    // others are handed out. Null, with nothing kept, when the ids run out or the key cannot be
    // made; the caller owns the set.
    QoUIModificationSet* ImportModificationSet(const QoString& sectionName, const QoXMLData* node,
                                               bool& isNew, uint32_t& barId);
    bool AssignCommandsAndImages(QoUIModificationSet* set, bool forceNew, QoUIExternalImages* images);
    // The set's maps, "BarID" and "Name" under an existing key of the section.
    void SaveModificationSetMaps(QoUIModificationSet* set, const QoString& sectionName, const QoString& name,
                                 uint32_t barId);
    // The bar the element names (by id, else by name), else the bar the element made.
    QoUIToolBar* FindElementToolBar(const QoUIElement& element);
    QoPlugInHost* GetPlugInHost() const { return plugInHost; }
    QoString GetCommandText(uint32_t id);
    QoUIElement* FindCommandElement(uint32_t id, bool inAllSets);
    const std::vector<std::unique_ptr<QoUIModificationSet>>& GetSets() const { return sets; }

    // Stored state.
    void ReadStateHeader();
    void MarkStateValid();
    bool IsStateValid(const QoString& name);
    bool HasStoredState(const QoString& name);
    bool DeleteSetState(const QoString& name);
    QoString GetStateSection(const QoString& name);
    bool SaveFrameState(const QoString* section);
    bool LoadFrameState(const QoString* section);
    void SaveCurrentSetState();
    // The menu bar's buttons of every menu it shows, in the state section of the set of that name
    // (the state base for an empty name).
    bool SaveMenuBarState(QoUIMenuBar* menuBar, const QoString& name);
    bool LoadMenuBarState(QoUIMenuBar* menuBar, const QoString& name);
    void LoadViewEntry(QoUIViewEntry& entry);
    bool SaveViewEntry(QoUIViewEntry& entry);
    void SetViewToolBarDefaults(QoUIViewEntry& entry, const QoUIToolBarDefault* rows, size_t count);
    bool LoadToolBarStates(QoUIToolBarStateTable& table, const QoString& path);
    bool SaveToolBarStates(const QoUIToolBarStateTable& table, const QoString& path);
    bool StoreToolBarState(QoUIToolBarStateTable* table, uint32_t id, const QoUIToolBarState& record);
    void SaveMacroNames(const QoString& sectionPath);
    void LoadMacroNames(const QoString& sectionPath);
    void AddMacroName(uint32_t id, const QoString& name);
    const std::map<uint32_t, QoString>& GetMacroNames() const { return macroNames; }
    void LoadCategories();
    void LoadCategoriesAndPrune();
    QoUICategory* FindOrAddCategory(const QoString& name);
    const std::vector<std::unique_ptr<QoUICategory>>& GetCategories() const { return categories; }
    // The key of the categories: the state base and "\Categories", from the root of the hive.
    QoString GetCategoriesPath();

    bool busy = false;
    bool viewsEnabled = true;
    bool perViewMenus = false;
    bool closed = false;
    UINT menuBarId = 0;

protected:
    // A toolbar's window: whether it is shown, and showing or hiding it through the frame.
    virtual bool IsToolBarVisible(QoUIToolBar* bar);
    virtual void ShowToolBar(QoUIToolBar* bar, bool show, bool delay, bool activate);
    // Takes the buttons of commands that are gone off a registered toolbar.
    virtual void PruneToolBar(QoUIToolBar* bar);
    // Adds the names of the commands of a menu resource to the command-name table; false when the
    // resource is not there.
    virtual bool LoadMenuCommandNames(UINT menuId);

private:
    std::u16string UserImagesPath();
    // Where the keyboard manager keeps the user's keys: the workspace's section.
    QoString KeyboardSection() const;
    // The per-view menu bar of a view, when menus differ per view.
    void ViewMenuStep(QoUIViewEntry* entry);
    void MarkAllApplied(QoUIModificationSet* set);
    // The menu bar out of the maximised-child mode, and back into it when the active child frame
    // is maximised.
    void LeaveMaximizeMode();
    void UpdateMaximizeMode();
    // The registry path of the state section of a name.
    QoString GetStatePath(const QoString& name);
    void SetMenuBarRedraw(QoUIMenuBar* menuBar, bool on);

    int32_t currentView = -2;
    CWinApp* application = nullptr;
    QoUIWorkspace* workspace = nullptr;
    CFrameWnd* mainFrame = nullptr;
    std::vector<std::unique_ptr<QoUIElement>> bars;
    std::vector<std::unique_ptr<QoUIViewEntry>> views;
    std::vector<std::unique_ptr<QoUIModificationSet>> sets;
    QoUIModificationSet* currentSet = nullptr;
    std::vector<QoUIToolBar*> setToolBars;
    // Toolbars that CreateToolBar made; their windows die with the frame.
    std::vector<std::unique_ptr<QoUIToolBar>> ownedToolBars;
    CMFCToolBarImages userImages;
    std::map<uint32_t, QoString> macroNames;
    std::vector<std::unique_ptr<QoUICategory>> categories;
    uint32_t firstCommandId = 0;
    uint32_t firstTemporaryCommandId = 0;
    uint32_t nextCommandId = 0;
    uint32_t nextTemporaryCommandId = 0;
    bool applyingExternal = false;
    QoPlugInHost* plugInHost = nullptr;
};
