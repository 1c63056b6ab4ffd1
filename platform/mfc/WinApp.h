#pragma once

// The application object over wxApp: start-up (InitInstance), idle processing (OnIdle), shutdown
// (ExitInstance), the command line, the profile in the registry, the recent-file list, the document
// templates and the routing of commands that no window handled.

#include <memory>
#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/localedefs.h>

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndMessages.h"

class CContextMenuManager;
class CDocTemplate;
class CDocument;
class CKeyboardManager;

constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;

// The command line as the program's flags and files: flags start with '-' (a leading '/' is an
// absolute path here); the rest are files.
class CCommandLineInfo
{
public:
    enum
    {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1,
    };

    virtual ~CCommandLineInfo() = default;
    // flag: the argument was a flag (given without its '-'); last: it is the last argument.
    virtual void ParseParam(const WCHAR* param, BOOL flag, BOOL last);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    std::u16string m_strFileName;
    std::u16string m_strPrinterName;

private:
    int m_printToArguments = 0;
};

class CDC;

constexpr UINT HELP_CONTEXT = 0x0001;

class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const WCHAR* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    // The process's exit code.
    virtual int ExitInstance();
    // count: the calls since the last message; TRUE asks for more idle time.
    virtual BOOL OnIdle(LONG count);

    void ParseCommandLine(CCommandLineInfo& info);
    // Open: every file through OpenDocumentFile; New: File New; others: FALSE.
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    // The profile: "Software\<key>\<application>\<section>" under the current user.
    void SetRegistryKey(LPCWSTR key);
    UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value);
    std::u16string GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value);
    // The recent-file list, most recent first, kept in the profile's "Recent File List".
    void LoadStdProfileSettings(UINT maxRecent = 4);
    virtual void AddToRecentFileList(LPCWSTR path);
    const std::vector<std::u16string>& QoGetRecentFiles() const { return m_recent; }

    // Templates (owned).
    void AddDocTemplate(CDocTemplate* docTemplate);
    const std::vector<CDocTemplate*>& QoGetTemplates() const { return m_templates; }
    virtual CDocument* OpenDocumentFile(LPCWSTR path);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);
    virtual void OnFileNew();
    // Help for a topic of the program's help (HELP_CONTEXT: data is the topic's id); the layer has no
    // help system of its own, so nothing is shown unless the program says how.
    virtual void WinHelp(uintptr_t data, UINT command = HELP_CONTEXT)
    {
        (void)data;
        (void)command;
    }
    // The application's printer as an information DC (PrintDc.cpp): a page of the printed size.
    BOOL CreatePrinterDC(CDC& dc);
    // File > Print Setup: the paper and orientation that prints take, chosen in the toolkit's page
    // setup dialog (PrintPreview.cpp). An application routes the command to it in its own map.
    void OnFilePrintSetup();

    // Layer: the program's arguments as given (UTF-8), argv[0] first.
    const std::vector<std::string>& QoGetArguments() const { return m_arguments; }
    void QoSetArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    std::u16string m_pszAppName;
    std::u16string m_pszRegistryKey;
    std::u16string m_pszExeName;

protected:
    DECLARE_MESSAGE_MAP()
    void OnAppExit();

private:
    std::u16string ProfileKey(LPCWSTR section) const;
    void SaveRecentFiles();

    std::vector<CDocTemplate*> m_templates;
    std::vector<std::u16string> m_recent;
    UINT m_maxRecent = 0;
    std::vector<std::string> m_arguments;
};

class CMDIFrameWndEx;

// The extended application of the feature pack: the registry base of its window state, and that
// state itself: the frame's docking layout (panes' sides, rows, sizes, floating places, visibility)
// and each toolbar's buttons, kept under the section's key "ControlBars-Summary" and beside it.
class CWinAppEx : public CWinApp
{
    DECLARE_DYNAMIC(CWinAppEx)
public:
    explicit CWinAppEx(const WCHAR* appName = nullptr);
    ~CWinAppEx() override;
    BOOL SetRegistryBase(LPCWSTR section);
    const std::u16string& GetRegistryBase() const { return m_registryBase; }
    // "Software\<key>\<application>\<base>\<postfix>\": the full path below HKEY_CURRENT_USER,
    // ending with a backslash (empty parts left out).
    std::u16string GetRegSectionPath(LPCWSTR postfix = u"") const;
    // The managers exist from their Init call on; null before.
    BOOL InitContextMenuManager();
    BOOL InitKeyboardManager();
    CContextMenuManager* GetContextMenuManager() const { return m_contextMenuManager.get(); }
    CKeyboardManager* GetKeyboardManager() const { return m_keyboardManager.get(); }
    // Deletes the stored state under the section (the registry base when null).
    BOOL CleanState(LPCWSTR section = nullptr);
    virtual void PreLoadState() {}
    virtual void PreSaveState() {}

    // A section name makes it the registry base first. Loading reads what it can: a layout that
    // does not read whole, or a toolbar's buttons that do not, keep what the frame has.
    BOOL SaveState(CMDIFrameWndEx* frame, LPCWSTR section = nullptr) { return SaveState(section, frame); }
    BOOL LoadState(CMDIFrameWndEx* frame, LPCWSTR section = nullptr) { return LoadState(section, frame); }
    virtual BOOL SaveState(LPCWSTR section, CMDIFrameWndEx* frame);
    virtual BOOL LoadState(LPCWSTR section, CMDIFrameWndEx* frame);

private:
    std::u16string m_registryBase;
    std::unique_ptr<CContextMenuManager> m_contextMenuManager;
    std::unique_ptr<CKeyboardManager> m_keyboardManager;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Runs the application object through the toolkit: InitInstance, the message loop with OnIdle,
// ExitInstance; the exit code. FALSE from InitInstance ends at once with ExitInstance's code.
int QoRunWinApp(CWinApp& app, int argc, char** argv);

// The layout direction of the toolkit's current locale, the application's answer to every new
// top-level window. The toolkit finds it in its table of all languages, which it builds at the
// first question (12 M instructions of a start); the program never leaves the toolkit's C locale,
// whose direction is left to right and needs no table.
wxLayoutDirection QoAppLayoutDirection();
