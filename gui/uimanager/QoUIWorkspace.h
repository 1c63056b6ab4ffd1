#pragma once

// The layer between the platform's extended application and the program's application object: the
// window, tool-bar and menu state is loaded and saved only once the UI manager has built the
// interface and the application allows it, and the saved state carries the two numbers that tie it
// to the manager ("ModificationSetsVersion", "NextCommandID").
//
// The platform's state operations (LoadState, SaveState, the closing of the main frame, the
// before-save hook and the window placement) come with the docking bars; the rules below are what
// those overrides run: the Base... operations are where they call the platform.

#include "Libs/qocore/QoString.h"
#include "platform/mfc/WinApp.h"

class QoUIManagerBCG;

class QoUIWorkspace : public CWinAppEx
{
public:
    explicit QoUIWorkspace(const WCHAR* appName = nullptr) : CWinAppEx(appName) {}

    // Set by the manager once it has built the interface.
    void MarkLoaded() { loaded = true; }
    bool IsLoaded() const { return loaded; }

    // "Software\<key>\<application>\<registry base>\<add>\": a full path below HKEY_CURRENT_USER,
    // ending with a backslash.
    QoString GetRegSectionPath(const char16_t* add = u"") const;

    // What the manager asks of the application.
    virtual QoUIManagerBCG* GetUIManager() { return nullptr; }
    virtual QoString GetUISectionName() { return QoString(u"UISettings"); }
    // A folder path without a final separator.
    virtual QoString GetUserDataFolder() { return QoString(); }
    virtual bool UsesPerViewMenus() { return false; }
    virtual int32_t GetStartMode() { return -1; }
    // Cleared when the application ends by its forced-exit path.
    virtual bool IsSavingUIState() { return true; }
    virtual bool IsSilentMode() { return false; }
    virtual bool IsStartupModeSet() { return false; }
    virtual void RunMacro(const QoString& name) { (void)name; }
    // A message box of the program over its main window (MB_ styles); the id of the answer.
    virtual int ShowMessage(const QoString& text, UINT style);
    virtual void UpdateMacroCommand(CCmdUI* update, const QoString& name) { (void)update, (void)name; }

    // Loads the stored state only once the interface is built, then lets the manager bring its
    // categories and user buttons in line with it.
    BOOL LoadState(LPCWSTR section);
    // Saves only once the interface is built and while the application saves its UI state.
    BOOL SaveState(LPCWSTR section);
    // The platform's entries keep the same rules (for the main frame).
    BOOL LoadState(LPCWSTR section, CMDIFrameWndEx* frame) override
    {
        (void)frame;
        return LoadState(section);
    }
    BOOL SaveState(LPCWSTR section, CMDIFrameWndEx* frame) override
    {
        (void)frame;
        return SaveState(section);
    }
    // Closing the main frame saves nothing by itself unless saveOnClose is set.
    bool MaySaveOnClose() const { return saveOnClose; }
    // Writes "ModificationSetsVersion" = 1 and "NextCommandID" into the UI settings section, when
    // that is the application's section and its key exists.
    virtual void PreSaveState();
    bool MayLoadWindowPlacement() const { return placement != 0; }
    bool MayStoreWindowPlacement() { return IsSavingUIState(); }

    bool loaded = false;
    bool saveOnClose = false;
    // Whether the stored placement of the main window may be loaded; set by the manager's Start.
    int32_t placement = 0;

protected:
    // The platform's own load and save of the state, for the main frame.
    virtual BOOL BaseLoadState(LPCWSTR section);
    virtual BOOL BaseSaveState(LPCWSTR section);
};
