/*
 * Drives a CWinApp through the wxWidgets start, event loop and exit, and gives it its command
 * line, document templates, registry profile, recent files and stored window state. QoRunWinApp
 * keeps the arguments, wraps the application in a QoWxApp and lets the toolkit call back into
 * InitInstance, OnIdle and ExitInstance. Profile, recent files and window state build their keys
 * from m_pszRegistryKey and m_pszAppName, so both must be set before the first read or write.
 * LoadStdProfileSettings fills the recent list and the base ExitInstance writes it back, so an
 * override has to call the base to keep it.
 */
#include "platform/mfc/WinApp.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/uilocale.h>

#include "platform/mfc/Accelerators.h"
#include "platform/mfc/ContextMenus.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/SettingsStore.h"
#include "platform/mfc/ToolBar.h"
#include "platform/win32/Registry.h"

namespace
{
CWinApp*& CurrentApp()
{
    static CWinApp* app = nullptr;
    return app;
}

std::u16string FromUtf8(const std::string& text)
{
    return QoFromWxString(wxString::FromUTF8(text.c_str()));
}
} // namespace

CWinApp* AfxGetApp()
{
    return CurrentApp();
}

CWnd* AfxGetMainWnd()
{
    return CurrentApp() != nullptr ? CurrentApp()->m_pMainWnd : nullptr;
}

// --- Command line ---

void CCommandLineInfo::ParseParam(const WCHAR* param, BOOL flag, BOOL last)
{
    (void)last;
    std::u16string text = param != nullptr ? param : u"";
    if (flag)
    {
        std::u16string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; });
        if (lower == u"pt")
        {
            m_nShellCommand = FilePrintTo;
            m_printToArguments = 1;
        }
        else if (lower == u"p")
            m_nShellCommand = FilePrint;
        else if (lower == u"dde")
            m_nShellCommand = FileDDE;
        else if (lower == u"register" || lower == u"regserver")
            m_nShellCommand = AppRegister;
        else if (lower == u"unregister" || lower == u"unregserver")
            m_nShellCommand = AppUnregister;
        else if (lower == u"nologo")
            m_bShowSplash = FALSE;
        else if (lower == u"embedding")
        {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        }
        else if (lower == u"automation")
        {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        }
        return;
    }
    // After "pt" the plain arguments fill the file name, then the printer: "-pt a.txt Laser" gives
    // a.txt and Laser. A file named before the flag is kept, so the next argument is then the
    // printer.
    if (m_printToArguments == 1)
    {
        m_strFileName.empty() ? void(m_strFileName = text) : void(m_strPrinterName = text);
        if (!m_strPrinterName.empty())
            m_printToArguments = 2;
        return;
    }
    if (m_strFileName.empty())
        m_strFileName = text;
    // Only the default command turns into an open, so "-p a.txt" stays FilePrint, whichever order
    // the two come in.
    if (m_nShellCommand == FileNew)
        m_nShellCommand = FileOpen;
}

// --- Application ---

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(const WCHAR* appName)
{
    CurrentApp() = this;
    if (appName != nullptr)
        m_pszAppName = appName;
}

CWinApp::~CWinApp()
{
    for (CDocTemplate* docTemplate : m_templates)
        delete docTemplate;
    // A later application may have replaced this one as the current one; its registration is left
    // alone.
    if (CurrentApp() == this)
        CurrentApp() = nullptr;
}

int CWinApp::ExitInstance()
{
    SaveRecentFiles();
    return 0;
}

BOOL CWinApp::OnIdle(LONG count)
{
    // The first pass brings menu and button states up to date, as MFC's does.
    (void)count;
    return FALSE;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    // An empty argument names no file: it is passed over.
    size_t lastGiven = 0;
    for (size_t i = 1; i < m_arguments.size(); ++i)
        if (!m_arguments[i].empty())
            lastGiven = i;
    bool flagsEnded = false;
    // With the arguments "app", "-nologo", "--", "-a.txt" the parser gets "nologo" as a flag, then
    // "-a.txt" as a file marked last. A second "--" would be passed on as a plain argument.
    for (size_t i = 1; i < m_arguments.size(); ++i)
    {
        const std::string& argument = m_arguments[i];
        if (argument.empty())
            continue;
        const bool last = i == lastGiven;
        if (!flagsEnded && argument == "--")
        {
            flagsEnded = true;
            continue;
        }
        // A lone "-" is too short to be a flag and counts as a file name.
        const bool flag = !flagsEnded && argument.size() > 1 && argument[0] == '-';
        // One or two leading dashes are cut off, so "-p" and "--p" both arrive as "p".
        std::u16string text = FromUtf8(flag ? argument.substr(argument[1] == '-' ? 2 : 1) : argument);
        info.ParseParam(text.c_str(), flag ? TRUE : FALSE, last ? TRUE : FALSE);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    // A new document reports TRUE whether or not a template made one, while an open reports FALSE
    // when no document came back.
    switch (info.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return TRUE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName.c_str()) != nullptr ? TRUE : FALSE;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        // Printing from the command line, DDE and registration have no stand-in.
        return FALSE;
    }
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr, TRUE);
}

void CWinApp::OnAppExit()
{
    // Exit goes through the main window's WM_CLOSE, so its close handling decides what happens to
    // unsaved work.
    if (m_pMainWnd != nullptr)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CDocument* CWinApp::OpenDocumentFile(LPCWSTR path)
{
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(path, TRUE);
}

BOOL CWinApp::SaveAllModified()
{
    // The first refusal ends the round; later templates are not asked.
    for (CDocTemplate* docTemplate : m_templates)
        if (!docTemplate->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    for (CDocTemplate* docTemplate : m_templates)
        docTemplate->CloseAllDocuments(endSession);
}

// Ownership passes to the application, whose destructor deletes every entry, so a template must be
// added only once and not deleted elsewhere.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate != nullptr)
        m_templates.push_back(docTemplate);
}

void CWinApp::SetRegistryKey(LPCWSTR key)
{
    m_pszRegistryKey = key != nullptr ? key : u"";
}

// With the key "Key", the application "App" and the section "Main" this gives
// "Software\Key\App\Main"; a null or empty section gives the application's own key.
std::u16string CWinApp::ProfileKey(LPCWSTR section) const
{
    std::u16string key = u"Software\\" + m_pszRegistryKey + u"\\" + m_pszAppName;
    if (section != nullptr && *section != 0)
        key += u"\\" + std::u16string(section);
    return key;
}

UINT CWinApp::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ProfileKey(section).c_str(), 0, KEY_QUERY_VALUE, &key) != 0)
        return UINT(defaultValue);
    DWORD value = 0, size = sizeof(value), type = 0;
    const LSTATUS status =
        RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return status == 0 && type == REG_DWORD ? UINT(value) : UINT(defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, ProfileKey(section).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != 0)
        return FALSE;
    // A negative number keeps its bits: -1 is stored as 0xFFFFFFFF, and GetProfileInt's result
    // turns back into -1 when converted to int.
    const DWORD data = DWORD(value);
    const LSTATUS status =
        RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
    RegCloseKey(key);
    return status == 0 ? TRUE : FALSE;
}

std::u16string CWinApp::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue)
{
    std::u16string fallback = defaultValue != nullptr ? defaultValue : u"";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ProfileKey(section).c_str(), 0, KEY_QUERY_VALUE, &key) != 0)
        return fallback;
    DWORD size = 0, type = 0;
    std::u16string value;
    if (RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) == 0 && type == REG_SZ)
    {
        value.resize(size / sizeof(char16_t));
        if (RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != 0)
            value.clear(), value = fallback;
        // The stored size counts the terminator: "ab" takes 6 bytes, so value gets 3 units and the
        // last one, a zero, is dropped here.
        while (!value.empty() && value.back() == 0)
            value.pop_back();
    }
    else
        value = fallback;
    RegCloseKey(key);
    return value;
}

BOOL CWinApp::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, ProfileKey(section).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != 0)
        return FALSE;
    LSTATUS status = 0;
    // A null value deletes the entry; SaveRecentFiles clears unused slots this way.
    if (value == nullptr)
        status = RegDeleteValueW(key, entry);
    else
    {
        std::u16string text = value;
        status = RegSetValueExW(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                DWORD((text.size() + 1) * sizeof(char16_t)));
    }
    RegCloseKey(key);
    return status == 0 ? TRUE : FALSE;
}

void CWinApp::LoadStdProfileSettings(UINT maxRecent)
{
    m_maxRecent = maxRecent;
    m_recent.clear();
    // Empty slots are skipped, which closes gaps: with only File1 and File3 stored the list has
    // two entries, and the next save writes them as File1 and File2 and deletes File3.
    for (UINT i = 1; i <= maxRecent; ++i)
    {
        std::u16string name = u"File" + QoFromWxString(wxString::Format("%u", i));
        std::u16string path = GetProfileString(u"Recent File List", name.c_str());
        if (!path.empty())
            m_recent.push_back(path);
    }
}

void CWinApp::AddToRecentFileList(LPCWSTR path)
{
    if (m_maxRecent == 0 || path == nullptr || *path == 0)
        return;
    // The copy comes first because path may point into m_recent, whose strings move in the steps
    // below.
    std::u16string entry = path;
    // A path already listed moves to the front: with a limit of 4, adding c to a, b, c, d gives c,
    // a, b, d, and adding e then drops d. Paths are compared exactly.
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), entry), m_recent.end());
    m_recent.insert(m_recent.begin(), entry);
    if (m_recent.size() > m_maxRecent)
        m_recent.resize(m_maxRecent);
}

void CWinApp::SaveRecentFiles()
{
    if (m_maxRecent == 0 || m_pszRegistryKey.empty())
        return;
    for (UINT i = 1; i <= m_maxRecent; ++i)
    {
        std::u16string name = u"File" + QoFromWxString(wxString::Format("%u", i));
        WriteProfileString(u"Recent File List", name.c_str(),
                           i <= m_recent.size() ? m_recent[i - 1].c_str() : nullptr);
    }
}

CWinAppEx::CWinAppEx(const WCHAR* appName) : CWinApp(appName) {}

CWinAppEx::~CWinAppEx() = default;

BOOL CWinAppEx::InitContextMenuManager()
{
    if (!m_contextMenuManager)
        m_contextMenuManager = std::make_unique<CContextMenuManager>();
    return TRUE;
}

BOOL CWinAppEx::InitKeyboardManager()
{
    if (!m_keyboardManager)
        m_keyboardManager = std::make_unique<CKeyboardManager>();
    return TRUE;
}

BOOL CWinAppEx::SetRegistryBase(LPCWSTR section)
{
    m_registryBase = section != nullptr ? section : u"";
    return TRUE;
}

std::u16string CWinAppEx::GetRegSectionPath(LPCWSTR postfix) const
{
    std::u16string path = u"Software\\" + m_pszRegistryKey + u"\\" + m_pszAppName + u"\\";
    // Empty parts add no backslash of their own, and a part that already ends with one gets no
    // second: "Base" and "Base\" give the same path.
    for (const std::u16string& part : {m_registryBase, std::u16string(postfix != nullptr ? postfix : u"")})
        if (!part.empty())
        {
            path += part;
            if (path.back() != u'\\')
                path += u'\\';
        }
    return path;
}

BOOL CWinAppEx::CleanState(LPCWSTR section)
{
    if (section != nullptr)
        SetRegistryBase(section);
    std::u16string path = GetRegSectionPath();
    // The path always ends with a backslash, which is not part of the key's name.
    path.pop_back();
    CSettingsStore store(FALSE, FALSE);
    return store.DeleteKey(path.c_str(), TRUE);
}

namespace
{
const char16_t* const summaryKey = u"ControlBars-Summary";
} // namespace

BOOL CWinAppEx::SaveState(LPCWSTR section, CMDIFrameWndEx* frame)
{
    if (section != nullptr)
        SetRegistryBase(section);
    if (frame == nullptr || frame->GetDockingManager() == nullptr)
        return FALSE;
    PreSaveState();
    const std::u16string path = GetRegSectionPath();
    CSettingsStore store(FALSE, FALSE);
    // LoadState accepts version 1 and nothing else, so a changed layout format needs a new number
    // in both places. A failure here returns before any toolbar is written.
    if (!store.CreateKey((path + summaryKey).c_str()) || !store.Write(u"Version", DWORD(1)) ||
        !store.Write(u"Layout", frame->GetDockingManager()->QoSaveLayout().c_str()))
        return FALSE;
    store.Close();
    BOOL saved = !frame->QoUserToolbarsEnabled() || frame->QoSaveUserToolbars(path);
    // SaveState stands before "&& saved", so one failing toolbar doesn't keep the rest from being
    // written.
    for (CBasePane* pane : frame->GetDockingManager()->QoGetPanes())
        if (auto* toolBar = dynamic_cast<CMFCToolBar*>(pane))
            saved = toolBar->SaveState(path.c_str()) && saved;
    return saved;
}

BOOL CWinAppEx::LoadState(LPCWSTR section, CMDIFrameWndEx* frame)
{
    if (section != nullptr)
        SetRegistryBase(section);
    if (frame == nullptr || frame->GetDockingManager() == nullptr)
        return FALSE;
    PreLoadState();
    const std::u16string path = GetRegSectionPath();
    CSettingsStore store(FALSE, TRUE);
    std::u16string layout;
    DWORD version = 0;
    if (!store.Open((path + summaryKey).c_str()))
        return FALSE;
    // An unreadable summary doesn't end the load: the toolbars' buttons are still read below, and
    // only the layout is passed over.
    const bool readable = store.Read(u"Version", version) && version == 1 && store.Read(u"Layout", layout);
    store.Close();
    CDockingManager* docking = frame->GetDockingManager();
    // The user toolbars the state names exist before their buttons and places are read.
    frame->QoLoadUserToolbars(path);
    // Buttons first: the layout then sizes the toolbars as they are.
    for (CBasePane* pane : docking->QoGetPanes())
        if (auto* toolBar = dynamic_cast<CMFCToolBar*>(pane))
            toolBar->LoadState(path.c_str());
    const BOOL loaded = readable && docking->QoLoadLayout(layout);
    // The buttons may have changed even when the layout was refused, so the toolbars are measured
    // again in both cases, before the docking manager places them.
    for (CBasePane* pane : docking->QoGetPanes())
        if (pane->QoIsToolBarPane())
            pane->RecalcLayout();
    docking->RecalcLayout();
    return loaded;
}

// --- The toolkit's application ---

wxLayoutDirection QoAppLayoutDirection()
{
    if (wxUILocale::GetCurrent().GetName() == "C")
        return wxLayout_LeftToRight;
    // The qualified call skips the virtual override: QoWxApp::GetLayoutDirection calls this
    // function, so a virtual call would recurse without end.
    return wxTheApp != nullptr ? wxTheApp->wxAppBase::GetLayoutDirection() : wxLayout_Default;
}

namespace
{
class QoWxApp : public wxApp
{
public:
    explicit QoWxApp(CWinApp& app) : m_app(app) { Bind(wxEVT_IDLE, &QoWxApp::OnIdleEvent, this); }

    bool OnInit() override
    {
        if (m_app.InitInstance())
            return true;
        // After a failed start QoRunWinApp calls neither OnRun nor OnExit, so ExitInstance has to
        // run here.
        m_exitCode = m_app.ExitInstance();
        m_ended = true;
        return false;
    }

    int OnExit() override
    {
        // m_ended keeps ExitInstance to one call and stops OnIdleEvent from reaching an
        // application that has already ended.
        if (!m_ended)
            m_exitCode = m_app.ExitInstance();
        m_ended = true;
        return wxApp::OnExit();
    }

    wxLayoutDirection GetLayoutDirection() const override { return QoAppLayoutDirection(); }

    // Every event starts a turn: the settings files are looked at again for other processes' changes
    // at the next read, while the reads within one handler share one look.
    int FilterEvent(wxEvent& event) override
    {
        QoRegistryNextTurn();
        return wxApp::FilterEvent(event);
    }

    int m_exitCode = 0;

private:
    void OnIdleEvent(wxIdleEvent& event)
    {
        if (m_ended)
            return;
        // RequestMore brings another pass without waiting for an event. An OnIdle that answers
        // TRUE, TRUE, FALSE sees the counts 0, 1 and 2, and the next idle period starts at 0.
        if (m_app.OnIdle(m_count++))
            event.RequestMore();
        else
            m_count = 0;
        event.Skip();
    }

    CWinApp& m_app;
    LONG m_count = 0;
    bool m_ended = false;
};
} // namespace

int QoRunWinApp(CWinApp& app, int argc, char** argv)
{
    // The arguments are copied before wxEntryStart, which may take out those the toolkit handles
    // itself.
    std::vector<std::string> arguments(argv, argv + argc);
    app.QoSetArguments(arguments);
    if (app.m_pszExeName.empty() && argc > 0)
        app.m_pszExeName = FromUtf8(argv[0]);
    auto* wxapp = new QoWxApp(app);
    wxApp::SetInstance(wxapp);
    int count = argc;
    int result = 0;
    if (!wxEntryStart(count, argv))
        return 1;
    // The start is the first turn.
    QoRegistryNextTurn();
    if (wxapp->CallOnInit())
    {
        wxapp->OnRun();
        wxapp->OnExit();
    }
    // The code is read before wxEntryCleanup, which deletes the application object set by
    // SetInstance.
    result = wxapp->m_exitCode;
    wxEntryCleanup();
    return result;
}
