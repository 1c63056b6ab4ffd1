#include "app/shell/OntoforgeApp.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/html/helpctrl.h>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/qocore/QoProcessEnd.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "app/QoNamespaceImportsFile.h"
#include "app/QoProductVersion.h"
#include "app/shell/MainFrame.h"
#include "app/shell/OntoforgeChildFrame.h"
#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoFileAlertDlg.h"
#include "app/shell/QoFileDialog.h"
#include "app/shell/QoRDFView_TabbedViews.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "gui/uimanager/OntoforgeUIManager.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "app/shell/QoRDFViewFontSettings.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "globalresources/QoGlobalResources.h"
#include "globalresources/QoGlobalResourcePaths.h"
#include "globalresources/QoGlobalResourcesIO.h"
#include "gui/controls/QoSplashDlg.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "io/url/QoIORemoteStreams.h"
#include "io/zip/QoZipResolver.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Panes.h"
#include "platform/shell/InstanceChannel.h"
#include "platform/shell/ShellFolders.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Waits.h"
#include "resources/resource.h"
#include "settings/QoCrashReport.h"
#include "settings/QoDesktopEntry.h"
#include "settings/QoEnvironment.h"
#include "settings/QoIniRegistry.h"
#include "settings/QoSettings.h"

namespace
{
// The work area of the screen that holds the rectangle's centre, else of the primary one.
bool WorkAreaOfScreen(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    if (wxTheApp == nullptr || wxDisplay::GetCount() == 0)
        return false;
    const wxRect area = wxDisplay(0u).GetClientArea();
    left = area.x;
    top = area.y;
    right = area.x + area.width;
    bottom = area.y + area.height;
    return true;
}

bool ExitWhenShown()
{
    const char* value = getenv("QO_EXIT_WHEN_SHOWN");
    return value != nullptr && value[0] == '1';
}

QoString LowerExtension(const QoString& location)
{
    QoString name = location;
    const char16_t* slash = name.ReverseFindChar(u'/', QoStringPos(-1));
    const QoString file = slash != nullptr ? QoString(slash + 1) : name;
    return file.GetExtension(true);
}
} // namespace

// --- Command line ---

void OntoforgeCommandLineInfo::ParseParam(const WCHAR* param, BOOL flag, BOOL last)
{
    CCommandLineInfo::ParseParam(param, flag, last);
    if (flag || param == nullptr)
        return;
    std::u16string file = param;
    const bool url = file.find(u"://") != std::u16string::npos;
    if (!url && !file.empty() && file[0] != u'/' && !startFolder.empty())
        file = startFolder + u"/" + file;
    files.push_back(file);
}

// --- Template ---

OntoforgeDocTemplate::OntoforgeDocTemplate()
    : CMultiDocTemplate(129, RUNTIME_CLASS(OntoforgeDoc), RUNTIME_CLASS(OntoforgeChildFrame),
                        RUNTIME_CLASS(QoRDFView_TabbedViews), u"\nUntitled\nOntoforge\n\n\n\n")
{
}

void OntoforgeDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    CMultiDocTemplate::InitialUpdateFrame(frame, doc, makeVisible);
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr && frame->IsWindowVisible())
        frame->ActivateFrame(SW_SHOWNORMAL);
}

CDocument* OntoforgeDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible)
{
    if (path == nullptr)
        return CMultiDocTemplate::OpenDocumentFile(nullptr, makeVisible);
    auto* app = static_cast<OntoforgeApp*>(AfxGetApp());
    QoDocument* document = app->OpenLocation(QoString(path), -1, -1);
    return dynamic_cast<OntoforgeDoc*>(document);
}

void OntoforgeDocTemplate::SetDefaultTitle(CDocument* doc)
{
    doc->SetTitle(GetNextUntitledName(false).c_str());
}

std::u16string OntoforgeDocTemplate::GetNextUntitledName(bool advance)
{
    std::u16string name;
    GetDocString(name, docName);
    if (name.empty())
        return name;
    name += QoFromWxString(wxString::Format("%u", m_nUntitledCount + 1));
    if (advance)
        ++m_nUntitledCount;
    return name;
}

// --- Application: commands ---

BEGIN_MESSAGE_MAP(OntoforgeApp_base, QoUIWorkspace)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_CLOSE_ALL, OnCloseAll)
ON_COMMAND(ID_FILE_RELOAD, OnReload)
ON_UPDATE_COMMAND_UI(ID_FILE_RELOAD, OnUpdateReload)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
ON_COMMAND(ID_HELP_FINDER, OnHelpContents)
ON_COMMAND(ID_HELP_INDEX, OnHelpIndex)
ON_COMMAND(ID_HELP_SEARCH, OnHelpSearch)
ON_COMMAND(ID_HELP_FAQ, OnHelpFaq)
ON_COMMAND(ID_HELP_COMPONENTS, OnHelpComponents)
ON_COMMAND(ID_HELP_HOMEPAGE, OnHelpHomepage)
ON_COMMAND(ID_HELP_TRAINING, OnHelpTraining)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

void OntoforgeApp_base::OnHelpFaq()
{
    OpenWebPage(u"faq");
}

void OntoforgeApp_base::OnHelpComponents()
{
    OpenWebPage(u"components");
}

void OntoforgeApp_base::OnHelpHomepage()
{
    OpenWebPage(u"");
}

void OntoforgeApp_base::OnHelpTraining()
{
    OpenWebPage(u"training");
}

namespace
{
// What the global-resources manager asks of the application: its message boxes, silent without a
// visible main window.
class ApplicationGlobalResourcesHost final : public QoGlobalResourcesHost
{
public:
    bool IsUIHidden() override
    {
        QoApplication* application = QoApplication::Instance();
        return application == nullptr || application->IsUIHidden(MB_OK);
    }
    void ShowMessage(const QoString& text) override
    {
        if (QoApplication* application = QoApplication::Instance())
            application->MessageBox(text, MB_OK, 0, nullptr);
    }
    // A product's run shows its text in the status bar's first pane until it ends.
    void PushProgressText(const QoString& text) override
    {
        if (QoApplication* application = QoApplication::Instance())
            application->SetStatusText(0, text);
    }
    void PopProgressText() override
    {
        if (QoApplication* application = QoApplication::Instance())
            application->SetStatusText(0, application->GetIdleStatusText());
    }
};
} // namespace

OntoforgeApp::OntoforgeApp()
{
    startFolder = GetCurrentFolder().c_str();
}

OntoforgeApp::~OntoforgeApp()
{
    // While the application is whole: the manager saves what it keeps through it.
    uiManager.reset();
    g_uiManager = nullptr;
    if (desktopEntry.joinable())
        desktopEntry.join();
}

BOOL OntoforgeApp::InitInstance()
{
    // The toolkit has opened the display and read its GL setting.
    QoGiveBackToolkitGL(std::exchange(toolkitGLSet, false));
    InitProductVersion();
    // Every open request passes global resources, then the zip layer, then the remote streams, then
    // the default resolver.
    InstallZipIOHook();
    InstallGlobalResourcesIOHook();
    static ApplicationGlobalResourcesHost globalResourcesHost;
    SetGlobalResourcesHost(&globalResourcesHost);
    InstallIORemoteStreams();
    // The channel of later starts: what they send waits until the main window shows.
    if (instanceServer != nullptr)
        instanceServer->SetHandler([this](const std::u16string& location) { OpenLocations({location}); },
                                   []
                                   {
                                       if (wxTheApp != nullptr)
                                           wxTheApp->CallAfter(
                                               []
                                               {
                                                   if (auto* app = static_cast<OntoforgeApp*>(AfxGetApp()))
                                                       app->OnInstanceLocations();
                                               });
                                   });
#if !defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer its own reports of a crash are the ones to keep.
    InstallCrashHandler(GetShortVersionText());
#endif
    // What the installation left for every user runs once for this one; start-up goes on either way.
    RunFirstRunActions();
    // The desktop learns the program and its file types once, beside the start-up: the databases'
    // tools take their time.
    desktopEntry = std::thread(
        []
        {
            const QoDesktopEntryResult result = InstallDesktopEntry(GetProgramPath());
            if (!result.succeeded)
                std::fprintf(stderr, "The desktop entry could not be installed: %s\n",
                             result.reason.ToUTF8String().c_str());
        });
    registryRoot = new QoIniRegistry(u"Morvane");
    QoRDFViewFontSettings::Instance().Load(registryRoot);
    QoRDFView_SettingsDetails::Instance().Load(registryRoot, u"ViewSettings");
    SetRegistryKey(u"Morvane");
    SetRegistryBase(GetUIStateSectionName().c_str());
    // The program folder ends with its separator.
    helpPath = GetProgramFolder();
    if (helpPath.IsEmpty() || helpPath.c_str()[helpPath.GetLength() - 1] != u'/')
        helpPath += u"/";
    helpPath += u"Ontoforge.htb";
    helpAvailable = !helpPath.IsEmpty() && access(helpPath.ToUTF8String().c_str(), R_OK) == 0;
    LoadStdProfileSettings(4);
    InitContextMenuManager();
    InitKeyboardManager();
    if (QoUIManagerBCG* manager = CreateUIManager())
        manager->Initialize(this);
    docTemplate = new OntoforgeDocTemplate;
    AddDocTemplate(docTemplate);

    QoAppLastStates::SetWorkAreaQuery(WorkAreaOfScreen);
    QoSettings::Instance().ResetSetting(&lastStates);
    QoSettings::Instance().LoadSetting(&lastStates);
    // The splash shows while the program starts, if the user keeps it on.
    startSplash = std::make_unique<QoSplashDlg>(u"IDB_SPLASHSCREEN", GetEditionWords(), GetVersionLine(), 3000,
                                                nullptr);
    const bool showSplash = QoRDFView_SettingsDetails::Instance().ShowSplash;
    if (showSplash && startSplash->CreateModeless(0, 0, u"IDD_SPLASH_NT") && wxTheApp != nullptr)
    {
        // The toolkit maps and paints a window from its event loop, which runs only after the start:
        // the splash waits here for its first paint, before the main window exists, so no event of
        // that window is handled early. Later starts' requests wait for the main window
        // (OnInstanceLocations).
        startSplash->WaitUntilPainted(2000);
    }
    if (!lastStates.lastDirectory.IsEmpty())
        if (chdir(lastStates.lastDirectory.ToUTF8String().c_str()) != 0)
            lastStates.lastDirectory = u"";

    QoXMLValStartup::Start();
    QoXMLVal_EntityPool::Instance()->SetValidatorFactory(MakeXMLValidator);
    g_fileStorage = new OntoforgeXMLFileStorage(nullptr, this);
    {
        QoXMLFileError error;
        LoadSaveNSImports(false, error);
    }

    // The program loads no plug-ins: it passes no host.
    CMainFrame* frame = CreateMainFrame(nullptr);
    if (frame == nullptr)
    {
        startSplash.reset();
        return FALSE;
    }

    WINDOWPLACEMENT placement;
    frame->GetWindowPlacement(&placement);
    const bool haveRect = lastStates.mainFrameRight > lastStates.mainFrameLeft &&
                          lastStates.mainFrameBottom > lastStates.mainFrameTop;
    if (haveRect)
        placement.rcNormalPosition = RECT{lastStates.mainFrameLeft, lastStates.mainFrameTop,
                                          lastStates.mainFrameRight, lastStates.mainFrameBottom};
    if (lastStates.mainFrameMax)
        m_nCmdShow = SW_SHOWMAXIMIZED;
    placement.showCmd = UINT(m_nCmdShow);
    frame->SetWindowPlacement(&placement);
    frame->DragAcceptFiles(TRUE);

    OntoforgeCommandLineInfo info;
    info.startFolder = startFolder;
    ParseCommandLine(info);
    // Documents opened now are laid out into the frame as it stands: it is laid out first.
    if (info.m_nShellCommand != CCommandLineInfo::FileNew)
        if (CDockingManager* docking = frame->GetDockingManager())
            docking->QoFlushLayout();
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen)
        OpenLocations(info.files);
    else if (info.m_nShellCommand != CCommandLineInfo::FileNew)
    {
        const int show = m_nCmdShow;
        const BOOL done = ProcessShellCommand(info);
        m_nCmdShow = show;
        if (!done)
        {
            startSplash.reset();
            return FALSE;
        }
    }
    if (!closing && g_fileStorage != nullptr)
        g_fileStorage->StartWatcher();
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    // The start is over: the splash stays above the window, which keeps the keyboard, until its
    // timer, counted from its showing, runs out or a click closes it (a start that took longer ends
    // it at once). Without its window it goes now. Message boxes of the start run loops of their
    // own: the timer may have closed it, and an idle turn freed it, already.
    if (startSplash != nullptr && (!showSplash || startSplash->GetSafeHwnd() == nullptr))
        startSplash.reset();
    if (instanceServer != nullptr)
        instanceServer->RunQueuedCommands();
    return TRUE;
}

CMainFrame* OntoforgeApp::CreateMainFrame(QoPlugInHost* host)
{
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr))
        return nullptr;
    m_pMainWnd = frame;
    {
        // The stored layout and the bars' stored buttons take one layout, not one per bar.
        const QoDeferredLayout oneLayout(frame);
        if (uiManager != nullptr)
            uiManager->Start(OntoforgeUIManager::kRDFView, host);
        // The stored layout may have brought user toolbars, which the menu bar's toolbar list names.
        frame->RefreshMenus(false);
    }
    // The window is placed, shown and mapped from here on: it is laid out once, at the size it
    // first paints with.
    if (CDockingManager* docking = frame->GetDockingManager())
        docking->QoDeferLayoutUntilPainted();
    frame->EndStartLayout();
    return frame;
}

void OntoforgeApp::OnInstanceLocations()
{
    // Before the main window there is nowhere to open them: the start runs the queue itself.
    if (m_pMainWnd == nullptr)
        return;
    if (instanceServer != nullptr)
        instanceServer->RunQueuedCommands();
    // A window brought to the front shows the user where the files went.
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        if (wxFrame* top = frame->QoGetTopFrame())
            top->Raise();
}

BOOL OntoforgeApp::OnIdle(LONG count)
{
    const BOOL more = OntoforgeApp_base::OnIdle(count);
    if (g_fileStorage != nullptr && WaitForSingleObject(g_fileStorage->GetChangedEvent(), 0) == WAIT_OBJECT_0)
    {
        // The check reloads, lists or silently updates what changed on disk.
        QoFileAlertDlg alert(this, true, nullptr, true);
        alert.CheckChangedFiles();
        fileChangePending = false;
    }
    // A closed splash leaves its picture behind: it goes with the window.
    if (startSplash != nullptr && startSplash->GetSafeHwnd() == nullptr)
        startSplash.reset();
    auto* mainFrame = dynamic_cast<CMDIFrameWndEx*>(m_pMainWnd);
    const bool laidOut = mainFrame == nullptr || mainFrame->GetDockingManager() == nullptr ||
                         !mainFrame->GetDockingManager()->QoWaitsForFirstPaint();
    if (!shownOnce && m_pMainWnd != nullptr && m_pMainWnd->IsWindowVisible() && laidOut)
    {
        shownOnce = true;
        if (ExitWhenShown())
        {
            m_pMainWnd->UpdateWindow();
            m_pMainWnd->PostMessage(WM_CLOSE);
        }
    }
    return more;
}

void OntoforgeApp::ReportNSImportsFailure(const QoString& path, const QoString& reason)
{
    QoString text;
    text.FormatResource(IDS_NSIMPORTS_NOT_SAVED, path.c_str(), reason.c_str());
    // The main window is gone by now: the message goes to the error stream as well.
    std::fprintf(stderr, "%s\n", text.ToUTF8String().c_str());
    MessageBox(text, MB_OK | MB_ICONEXCLAMATION, 0, nullptr);
}

int OntoforgeApp::ExitInstance()
{
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr &&
        dynamic_cast<CMainFrame*>(m_pMainWnd))
        m_pMainWnd->SendMessage(WM_CLOSE);
    startSplash.reset();
    lastStates.lastDirectory = GetCurrentFolder();
    closing = true;
    {
        // The settings stored at exit are some 150 values: they reach the file in one write.
        const QoRegistryWriteBatch oneWrite;
        if (registryRoot != nullptr)
        {
            QoSettings::Instance().SaveSetting(&lastStates);
            QoRDFViewFontSettings::Instance().Save(registryRoot);
            QoRDFView_SettingsDetails::Instance().Save(registryRoot, u"ViewSettings");
            QoXMLFileError error;
            if (!LoadSaveNSImports(true, error))
                ReportNSImportsFailure(GetNSImportsUserPath(), error.GetMessage());
        }
        for (QoSettingBase* group : QoSettings::Instance().GetGroups())
            QoSettings::Instance().SaveSetting(group);
    }
    if (desktopEntry.joinable())
        desktopEntry.join();
    const int result = OntoforgeApp_base::ExitInstance();
    if (g_fileStorage != nullptr)
    {
        delete g_fileStorage;
        g_fileStorage = nullptr;
    }
    return exitCodeSet ? exitCode : result;
}

QoUIManagerBCG* OntoforgeApp::CreateUIManager()
{
    uiManager = std::make_unique<OntoforgeUIManager>();
    g_uiManager = uiManager.get();
    return uiManager.get();
}

QoUIManagerBCG* OntoforgeApp::GetUIManager()
{
    return uiManager.get();
}

QoString OntoforgeApp::GetUISectionName()
{
    return GetUIStateSectionName();
}

QoString OntoforgeApp::GetUserDataFolder()
{
    WCHAR folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_LOCAL_APPDATA, FALSE))
        return QoString();
    return QoString(folder) + u"/morvane/" + QoSettings::GetApplicationName();
}

void OntoforgeApp::OnClosingMainFrame()
{
    if (uiManager != nullptr)
        uiManager->SaveUIState();
}

BOOL OntoforgeApp::SaveAllModified()
{
    if (!OntoforgeApp_base::SaveAllModified())
        return FALSE;
    // Nothing the user kept is left unsaved and the main window goes next: the documents' models need
    // not be freed node by node as they close.
    if (closingMainFrame)
        QoProcessEnd::MarkEnding();
    return TRUE;
}

void OntoforgeApp::AddToRecentFileList(LPCWSTR path)
{
    if (g_addToRecentList)
        OntoforgeApp_base::AddToRecentFileList(path);
}

CDocument* OntoforgeApp::OpenDocumentFile(LPCWSTR path)
{
    if (path == nullptr)
        return OntoforgeApp_base::OpenDocumentFile(path);
    return dynamic_cast<OntoforgeDoc*>(OpenLocation(QoString(path), -1, -1));
}

void OntoforgeApp::OpenLocations(const std::vector<std::u16string>& locations)
{
    for (const std::u16string& location : locations)
        OpenLocation(QoString(location.c_str()), -1, -1);
}

QoDocument* OntoforgeApp::OpenLocation(const QoString& given, int kind, int view)
{
    (void)kind;
    // One file, one location text: a local path is taken relative to the current folder, without
    // "." and ".." steps and with its folder's symbolic links resolved, so that a file reached two
    // ways opens once. The file's own name stays as given.
    QoString url = given;
    if (!given.IsEmpty() && (given.c_str()[0] == u'/' || given.FindChar(u':') == nullptr))
    {
        std::filesystem::path path(given.ToUTF8String());
        if (path.is_relative())
            path = std::filesystem::current_path() / path;
        path = path.lexically_normal();
        std::error_code failed;
        const std::filesystem::path folder = std::filesystem::weakly_canonical(path.parent_path(), failed);
        if (!failed && path.has_filename())
            path = folder / path.filename();
        url = QoString(QoFromWxString(wxString::FromUTF8(path.string())).c_str());
    }
    // N-Triples is no XML: its XML reading fails, and the file opens all the same. Only the
    // extension "nt" counts.
    QoString ntExtension;
    ntExtension.LoadStringOrClear(IDS_NTRIPLES_EXTENSION);
    const QoString dotted = QoString(u".") + LowerExtension(url);
    const bool isNT = dotted == ntExtension;
    QoXMLFileError error;
    QoXMLFileStorageRecord* element = nullptr;
    const QoXMLData* parsed = nullptr;
    QoTextFrameBuffer source;
    if (g_fileStorage != nullptr)
    {
        // An RDF/XML file is parsed once, with the blank text that its model keeps for round trips
        // (the store keeps it from the first model read on), from a text kept in memory: the
        // document's text and its first model come from that text and that tree. A tree the store
        // already held may lack the blank text.
        QoXMLFileError ignored;
        QoXMLFileStorageRecord* known = g_fileStorage->FindRecord(url.c_str(), nullptr, ignored, true);
        const bool hadTree = known != nullptr && known->PeekDocument() != nullptr;
        if (!isNT)
            g_fileStorage->SetKeepBlankText(true);
        g_fileStorage->LoadDocument(url.c_str(), 5, error, &element, nullptr, nullptr, nullptr, !isNT);
        if (!isNT && !hadTree && element != nullptr && element->PeekDocument() != nullptr &&
            element->GetDocumentKind() == QoXMLFileStorageRecord::KindXML &&
            element->GetTextBufferKind() == QoFrameBufferImpl<char16_t>::SourceInMemory)
        {
            parsed = element->PeekDocument();
            element->GetTextBuffer(source);
        }
    }
    const bool loaded = error.GetKind() == QoXMLFileError::KindNone ||
                        (element != nullptr && isNT && error.GetKind() == QoXMLFileError::KindScanner);
    if (loaded && element != nullptr)
    {
        struct Offer
        {
            Offer(const QoXMLData* tree, const QoTextFrameBuffer& text)
            {
                QoXMLDocument::OfferParsedTree(tree, text);
            }
            ~Offer() { QoXMLDocument::OfferParsedTree(nullptr, QoTextFrameBuffer()); }
        };
        QoDocument* document = nullptr;
        {
            const Offer offer(parsed, source);
            // The offer holds the text now: the document that takes it lets it go.
            source.Release();
            document = ShowDocument(element, view);
        }
        if (document != nullptr)
            return document;
    }
    QoString text;
    // An alias names no file of its own: what the resource layer said of it is the explanation.
    int32_t aliasKind = QoGlobalResourcePathNone;
    ParseGlobalResourcePath(given, aliasKind);
    if (aliasKind != QoGlobalResourcePathNone && !error.GetMessage().IsEmpty())
        text = error.GetMessage();
    else
        text.FormatResource(IDS_OPEN_FAILED, given.c_str());
    MessageBox(text, MB_OK, 0, nullptr);
    return nullptr;
}

QoDocument* OntoforgeApp::ShowDocument(QoXMLFileStorageRecord* element, int view)
{
    if (element == nullptr || m_pMainWnd == nullptr)
        return nullptr;
    OntoforgeDoc* doc = dynamic_cast<OntoforgeDoc*>(element->GetDocumentLink());
    if (doc != nullptr)
    {
        if (doc->GetChildFrame() == nullptr && !doc->EnsureFrame())
            return nullptr;
    }
    else
    {
        doc = dynamic_cast<OntoforgeDoc*>(OpenElementAsDocument(element, QoString(), -1, view, true));
        if (doc == nullptr)
            return nullptr;
    }
    auto* main = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    if (doc->GetChildFrame() != nullptr && main != nullptr &&
        main->MDIGetActive() != static_cast<CMDIChildWnd*>(doc->GetChildFrame()))
        main->MDIActivate(doc->GetChildFrame());
    if (doc->GetChildFrame() != nullptr)
        doc->GetChildFrame()->UpdateWindow();
    lastDocument = doc;
    return doc;
}

QoDocument* OntoforgeApp::ShowDocumentForElement(QoXMLFileStorageRecord* element, int kind, int view)
{
    if (element == nullptr)
        return nullptr;
    if (auto* doc = dynamic_cast<OntoforgeDoc*>(element->GetDocumentLink()))
    {
        if (doc->GetChildFrame() == nullptr)
            doc->EnsureFrame();
        return doc;
    }
    return CreateDocumentForElement(element, QoString(), kind, view, false, true);
}

QoDocument* OntoforgeApp::CreateDocumentObject(QoXMLFileStorageRecord* element, const QoString&, int,
                                               bool withFrame)
{
    CDocument* made =
        withFrame ? docTemplate->OpenDocumentFile(nullptr, FALSE) : docTemplate->CreateNewDocument();
    auto* doc = dynamic_cast<OntoforgeDoc*>(made);
    if (doc == nullptr)
        return nullptr;
    doc->SetFileRecord(element);
    return doc;
}

QoDocument* OntoforgeApp::GetActiveDocument()
{
    auto* main = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    if (main == nullptr)
        return nullptr;
    CMDIChildWnd* child = main->MDIGetActive();
    return child != nullptr ? dynamic_cast<OntoforgeDoc*>(child->GetActiveDocument()) : nullptr;
}

void OntoforgeApp::SetStatusText(int pane, const QoString& text)
{
    if (auto* main = dynamic_cast<CMainFrame*>(m_pMainWnd))
        main->SetStatusText(pane, text);
}

OntoforgeDoc* OntoforgeApp::OpenDocumentView(QoXMLFileStorageRecord* element, int kind, int view, bool show)
{
    return dynamic_cast<OntoforgeDoc*>(
        CreateDocumentForElement(element, QoString(), kind, view, false, show));
}

void OntoforgeApp::OnFileNew()
{
    newDocumentExtension = u".rdf";
    g_addToRecentList = false;
    // A file "newone" in the current folder opens as an untitled document first.
    struct stat status;
    if (stat("newone", &status) == 0 && S_ISREG(status.st_mode))
    {
        const QoString location = GetCurrentFolder() + u"/newone";
        QoXMLFileError error;
        if (QoXMLFileStorageRecord* record = LoadElement(location, nullptr, error))
        {
            newDocumentExtension = u"";
            // The untitled name the template gives the document it makes.
            const std::u16string title = docTemplate->GetNextUntitledName(false);
            if (OntoforgeDoc* doc = OpenDocumentView(record, -1, -1, true))
            {
                // Detached from the file: saving it asks for a name.
                doc->SetFileRecord(nullptr);
                doc->m_strPathName.clear();
                doc->SetTitle(title.c_str());
                doc->SetNewUntitled(true);
            }
        }
    }
    g_newDocumentMark = true;
    if (CDocument* made = docTemplate->OpenDocumentFile(nullptr, FALSE))
        if (auto* doc = dynamic_cast<OntoforgeDoc*>(made))
        {
            doc->SetViewKind(1);
            doc->SetNewUntitled(true);
            doc->EnsureFrame();
            lastDocument = doc;
        }
    g_newDocumentMark = false;
    g_addToRecentList = true;
}

void OntoforgeApp::OnFileOpen()
{
    QoString filter;
    filter.LoadStringOrClear(IDS_OPEN_FILTER_ONTOFORGE);
    QoFileDialog dialog(true, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                        filter.c_str(), m_pMainWnd, 10240);
    dialog.m_initialFolder = GetCurrentFolder().c_str();
    if (dialog.DoModal() != IDOK)
        return;
    OpenLocations(dialog.GetPaths());
}

void OntoforgeApp::OnCloseAll()
{
    closingAll = false;
    if (!SaveAllModified())
    {
        closingAll = true;
        return;
    }
    std::vector<CDocument*> closed;
    for (bool found = true; found;)
    {
        found = false;
        for (CDocument* doc : docTemplate->QoGetDocuments())
            if (std::find(closed.begin(), closed.end(), doc) == closed.end())
            {
                closed.push_back(doc);
                doc->OnCloseDocument();
                found = true;
                break;
            }
    }
}

namespace
{
// The one help window of the process, with the program's help book added once.
wxHtmlHelpController& HelpBook(const QoString& path)
{
    static wxHtmlHelpController help;
    static bool added = false;
    if (!added)
        added = help.AddBook(wxString::FromUTF8(path.ToUTF8String().c_str()));
    return help;
}
} // namespace

void OntoforgeApp::OnHelpContents()
{
    OnHelpIndex();
}

void OntoforgeApp::OnHelpIndex()
{
    if (!helpAvailable)
    {
        QoString text;
        text.FormatResource(IDS_HELP_NOT_AVAILABLE, helpPath.c_str());
        MessageBox(text, MB_OK, 0, nullptr);
        return;
    }
    HelpBook(helpPath).DisplayContents();
}

void OntoforgeApp::WinHelp(uintptr_t data, UINT command)
{
    if (!helpAvailable)
    {
        OnHelpIndex();
        return;
    }
    wxHtmlHelpController& help = HelpBook(helpPath);
    // A topic the book does not map shows its contents.
    if (command != HELP_CONTEXT || !help.Display(int(data)))
        help.DisplayContents();
}

void OntoforgeApp::OnHelpSearch()
{
    OnHelpIndex();
}

void OntoforgeApp::OnReload()
{
    auto* doc = dynamic_cast<OntoforgeDoc*>(GetActiveDocument());
    if (doc == nullptr)
        return;
    QoXMLFileError error;
    doc->AskReload(doc->IsModified(), error);
}

void OntoforgeApp::OnUpdateReload(CCmdUI* ui)
{
    auto* doc = dynamic_cast<OntoforgeDoc*>(GetActiveDocument());
    ui->Enable(doc != nullptr && !doc->m_strPathName.empty() && !doc->IsNewUntitled());
}

void OntoforgeApp::OnAppAbout()
{
    QoSplashDlg about(u"IDB_SPLASHSCREEN", GetEditionWords(), GetVersionLine(), 0, nullptr);
    about.DoModal();
}

// --- Entry ---

int OntoforgeMain(int argc, char** argv)
{
    std::vector<std::u16string> locations;
    bool flagsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (!flagsEnded && argument == "--")
            flagsEnded = true;
        else if (flagsEnded || argument.size() < 2 || argument[0] != '-')
            locations.push_back(QoFromWxString(wxString::FromUTF8(argument.c_str())));
    }
    auto server = std::make_unique<QoInstanceServer>();
    switch (QoClaimSingleInstance(*server, u"Ontoforge", locations))
    {
    case QoInstanceStart::Forwarded:
        return 0;
    case QoInstanceStart::Alone:
        server.reset();
        break;
    case QoInstanceStart::Owner:
        break;
    }
    OntoforgeApp app;
    app.instanceServer = std::move(server);
    app.toolkitGLSet = QoKeepToolkitFromGL();
    return QoRunWinApp(app, argc, argv);
}

bool QoKeepToolkitFromGL()
{
    // GTK asks the GL driver which visuals it offers as it opens the display, which loads the driver
    // and, with software rendering, its code generator: some 45 MB resident and a tenth of a second
    // of every start, for nothing the editor draws.
    if (std::getenv("GDK_GL") != nullptr)
        return false;
    return setenv("GDK_GL", "disable", 1) == 0;
}

void QoGiveBackToolkitGL(bool set)
{
    if (set)
        unsetenv("GDK_GL");
}
