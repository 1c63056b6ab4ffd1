/*
 * Provides the application's default behaviour: opening locations as documents, answering message
 * boxes, showing status texts and restarting the program. A location travels from OpenOrActivate
 * or OpenRelativeLocation through OpenLocation and LoadElement to ShowDocument, which returns the
 * document the record already has or goes on to CreateDocumentForElement; failure along this path
 * comes back as null. The constructor publishes the object as the process-wide instance and
 * records its thread, and the destructor deletes the global file store. Status texts end in
 * SetStatusText, which shows nothing unless a subclass overrides it.
 */
#include "app/shell/QoApplication.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include <spawn.h>
#include <unistd.h>
#include <wx/app.h>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "app/QoProductVersion.h"
#include "app/shell/OntoforgeDoc.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/shell/ShellFolders.h"
#include "resources/resource.h"
#include "settings/QoCrashReport.h"
#include "settings/QoEnvironment.h"
#include "settings/QoIniRegistry.h"
#include "settings/QoSettings.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"

QoXMLFileStorage* g_fileStorage = nullptr;
QoUIManagerBCG* g_uiManager = nullptr;
bool g_addToRecentList = true;
bool g_newDocumentMark = false;
CDocument* g_collectingDocument = nullptr;

namespace
{
QoApplication*& CurrentApplication()
{
    static QoApplication* application = nullptr;
    return application;
}

// Starts as the id of whichever thread calls first; the constructor overwrites it, so
// ShowLoadingStatus compares against the thread that built the application.
std::thread::id& ApplicationThread()
{
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
} // namespace

// Decides from the button bits alone. Ignore and Yes let the work go on, while Retry/Cancel gives
// Cancel, so a caller that repeats on Retry ends instead of looping with nobody there to stop it.
int QoSilentMessageBoxAnswer(unsigned type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_ABORTRETRYIGNORE:
        return IDIGNORE;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

QoApplication::QoApplication()
{
    CurrentApplication() = this;
    ApplicationThread() = std::this_thread::get_id();
}

// Instance() still returns this object while the store and the registry root are deleted, but the
// subclass parts are already gone, so virtual calls arriving now reach this class's versions.
QoApplication::~QoApplication()
{
    delete g_fileStorage;
    g_fileStorage = nullptr;
    delete registryRoot;
    // If a later application object has taken the pointer over, it keeps it.
    if (CurrentApplication() == this)
        CurrentApplication() = nullptr;
    if (restartAfterExit)
        StartProgramAgain();
}

void QoApplication::StartProgramAgain()
{
    // The program itself, without arguments, in this process's environment; the new process lives on
    // after this one ends.
    const std::string program = GetProgramPath().ToUTF8String();
    if (program.empty())
        return;
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
        std::fprintf(stderr, "The program could not be started again: %s\n", program.c_str());
}

// Changes nothing until the question is answered with OK, a CWinAppEx is there and SaveAllModified
// agrees. With the user interface hidden, the question answers itself with OK.
void QoApplication::RestoreToolbarsAndWindows()
{
    QoString text;
    text.FormatResource(IDS_RESTORE_TOOLBARS, GetAppName().c_str());
    if (MessageBox(text, MB_OKCANCEL, 0, nullptr) != IDOK)
        return;
    auto* app = dynamic_cast<CWinAppEx*>(GetWinApp());
    if (app == nullptr || !app->SaveAllModified())
        return;
    // The state is cleaned and storeUIState is cleared before WM_CLOSE is sent, so whatever runs
    // during the close already finds both done. SendMessage returns only after the window has
    // handled the message.
    app->CleanState();
    QoSettings::Instance().MarkUnsavedGroups();
    storeUIState = false;
    if (app->m_pMainWnd != nullptr && app->m_pMainWnd->GetSafeHwnd() != nullptr)
        app->m_pMainWnd->SendMessage(WM_CLOSE);
    restartAfterExit = true;
    // The loop ends also when the window stayed.
    if (wxTheApp != nullptr)
        wxTheApp->ExitMainLoop();
}

QoApplication* QoApplication::Instance()
{
    return CurrentApplication();
}

QoString QoApplication::GetProgramFolder()
{
    return GetModuleFolder(true);
}

bool QoApplication::ConfirmReload(QoXMLFileStorageRecord*, QoString& text)
{
    return MessageBox(text, MB_YESNO | MB_ICONQUESTION, 0, nullptr) == IDYES;
}

QoLoadedFilesDocument* QoApplication::GetCurrentDocument()
{
    return dynamic_cast<QoLoadedFilesDocument*>(g_collectingDocument);
}

QoString QoApplication::GetMakerDocumentsFolder()
{
    char16_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE);
    return QoString(path) + u"/Morvane";
}

QoString QoApplication::GetUserProductFolder()
{
    return GetMakerDocumentsFolder() + u"/" + GetAppKeyName() + GetYearText();
}

QoDependencies* QoApplication::GetDependencies()
{
    return g_fileStorage;
}

void QoApplication::PushBusyText(const QoString& text)
{
    busyTexts.push_back(text);
    SetStatusText(0, text);
}

void QoApplication::PopBusyText(const QoString& text)
{
    // Busy work may end in any order: the first equal text goes, and the newest one left is shown.
    // After pushing A and B, popping A keeps B on display, and popping B then brings back the idle
    // text. A text that is not in the list removes nothing.
    auto found = std::find(busyTexts.begin(), busyTexts.end(), text);
    if (found != busyTexts.end())
        busyTexts.erase(found);
    SetStatusText(0, busyTexts.empty() ? GetIdleStatusText() : busyTexts.back());
}

bool QoApplication::IsUIHidden(unsigned)
{
    if (silent)
        return true;
    CWnd* main = AfxGetMainWnd();
    return main == nullptr || main->GetSafeHwnd() == nullptr || !main->IsWindowVisible();
}

void QoApplication::ShowLoadingStatus(const QoString& location)
{
    if (std::this_thread::get_id() != ApplicationThread())
        return;
    QoString text;
    text.FormatResource(IDS_LOADING_STATUS, location.c_str());
    SetStatusText(0, text);
    loading = true;
}

void QoApplication::ClearLoadingStatus()
{
    SetStatusText(0, GetIdleStatusText());
    loading = false;
}

void QoApplication::SetIOEventHandler(QoIOEventHandler* handler)
{
    // Handlers are the program's long-lived objects: the application only points at one.
    ioEventHandler = handler;
}

QoString QoApplication::GetAppName()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? QoString(app->m_pszAppName.c_str()) : QoString(u"Ontoforge");
}

QoString QoApplication::GetAppNameNoBlanks()
{
    QoString name = GetAppName();
    QoString result;
    for (const char16_t* c = name.c_str(); *c != 0; ++c)
        if (*c != u' ')
            result += QoString(std::u16string(1, *c).c_str());
    return result;
}

QoString QoApplication::GetAppKeyName()
{
    return GetAppNameNoBlanks();
}

QoString QoApplication::GetControlFileName()
{
    return GetAppName() + u".ocx";
}

int QoApplication::MessageBox(const QoString& text, unsigned type, unsigned helpId, const char16_t* caption)
{
    // MB_YESNO with a question icon is 0x24; the mask takes off the icon bits and leaves 4, the
    // button group, which gives IDYES. ConfirmReload therefore agrees when no window is visible.
    if (IsUIHidden(type))
        return QoSilentMessageBoxAnswer(type & ~0x3370u);
    unsigned style = type;
    const unsigned buttons = type & MB_TYPEMASK;
    // Only a box that names no icon gets one, and only for these four groups: MB_YESNO (4) becomes
    // 0x34, while Retry/Cancel and Abort/Retry/Ignore stay without.
    if ((type & MB_ICONMASK) == 0 &&
        (buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL || buttons == MB_YESNO))
        style |= MB_ICONEXCLAMATION;
    if (helpId != 0)
        style |= MB_HELP;
    const QoString name = caption != nullptr ? QoString(caption) : GetAppName();
    CWnd* main = AfxGetMainWnd();
    MSGBOXPARAMSW params{sizeof(MSGBOXPARAMSW),
                         main != nullptr ? main->GetSafeHwnd() : nullptr,
                         nullptr,
                         text.c_str(),
                         name.c_str(),
                         style,
                         nullptr,
                         helpId,
                         nullptr,
                         1033};
    return MessageBoxIndirectW(&params);
}

QoXMLFileStorageRecord* QoApplication::LoadElement(const QoString& url, QoDependenciesElement* dependsOn,
                                                   QoXMLFileError& error)
{
    // Without a store the result is null and the error stays as the caller passed it, so a caller
    // must test the record as well as the error.
    if (g_fileStorage == nullptr)
        return nullptr;
    QoXMLFileStorageRecord* record = nullptr;
    g_fileStorage->LoadDocument(url.c_str(), 5, error, &record, dependsOn, nullptr, nullptr, false);
    return record;
}

QoDocument* QoApplication::OpenElementAsDocument(QoXMLFileStorageRecord* element, const QoString& extension,
                                                 int kind, int view, bool show)
{
    lastDocument = CreateDocumentForElement(element, extension, kind, view, false, show);
    return lastDocument;
}

QoDocument* QoApplication::ShowDocument(QoXMLFileStorageRecord* element, int view)
{
    if (element == nullptr)
        return nullptr;
    bool blocked = false;
    IsLocationBlocked(element->GetIdentifierText(), blocked);
    if (blocked)
        return nullptr;
    // A record that already has a document gives it back as it is; the view argument then has no
    // effect.
    if (auto* document = dynamic_cast<QoDocument*>(element->GetDocumentLink()))
        return document;
    return OpenElementAsDocument(element, QoString(), -1, view, true);
}

QoDocument* QoApplication::CreateDocumentForElement(QoXMLFileStorageRecord* element,
                                                    const QoString& extension, int kind, int view, bool flag,
                                                    bool show)
{
    if (element == nullptr)
    {
        lastDocument = nullptr;
        return nullptr;
    }
    QoDocument* document = CreateDocumentObject(element, extension, kind, true);
    if (document == nullptr)
        return nullptr;
    // CreateDocumentObject was given the kind unchanged; a negative one, such as the -1 from
    // ShowDocument, becomes type index 0 here.
    document->SetDocumentTypeIndex(kind < 0 ? 0 : kind);
    if (g_fileStorage != nullptr)
        g_fileStorage->Add(document, element);
    // The document reads its data and shows; one that cannot is closed again.
    auto* xmlDocument = dynamic_cast<QoXMLDocument*>(document);
    if (xmlDocument == nullptr || !xmlDocument->OnOpened(flag, show, view))
    {
        document->CloseDocument();
        lastDocument = nullptr;
        return nullptr;
    }
    // The loop runs over a copy of the set, so a listener may add or remove listeners in its
    // callback without invalidating the iteration; such changes count from the next document on.
    // The order is that of the pointers, not of registration.
    for (QoApplicationDocumentListener* listener :
         std::vector<QoApplicationDocumentListener*>(documentListeners.begin(), documentListeners.end()))
        listener->OnDocumentOpened(document);
    // Set after the listeners, which still find the previous document in GetLastDocument, and
    // before AfterDocumentShown, which finds this one.
    lastDocument = document;
    if (show)
        AfterDocumentShown();
    return document;
}

QoDocument* QoApplication::OpenOrActivate(const QoString& location)
{
    if (location.IsEmpty())
        return nullptr;
    if (QoXMLFileStorageRecord* record = FindElementByURL(location))
        if (auto* document = dynamic_cast<QoDocument*>(record->GetDocumentLink()))
            return document;
    return OpenLocation(location, -1, -1);
}

void QoApplication::ReportOpenFailure(const QoString&, const QoXMLFileError&) {}

QoXMLFileStorageRecord* QoApplication::FindElementByURL(const QoString& url)
{
    if (url.IsEmpty() || g_fileStorage == nullptr)
        return nullptr;
    // "a.xml" is a bare name and is looked up by name; "data/a.xml" contains a separator and is
    // looked up by URL.
    const bool bareName = url.FindChar(u'/') == nullptr && url.FindChar(u'\\') == nullptr;
    return bareName ? g_fileStorage->FindRecordByName(url.c_str())
                    : g_fileStorage->FindRecordByURL(url.c_str(), false, nullptr);
}

QoDocument* QoApplication::OpenRelativeLocation(QoXMLFileStorageRecord* element, const QoString& relative,
                                                int kind)
{
    const QoString base = element != nullptr ? element->GetIdentifierText() : QoString();
    const QoString current = GetCurrentFolder() + u"/";
    const QoString resolved = ResolveURI(base.c_str(), relative.c_str(), nullptr, current.c_str(), 0, true);
    // The whole location is opened, however long.
    return OpenDocumentSimple(resolved, kind, -1);
}

QoDocument* QoApplication::OpenLocation(const QoString& url, int kind, int view)
{
    (void)kind;
    QoXMLFileError error;
    QoXMLFileStorageRecord* element = LoadElement(url, nullptr, error);
    // A record alone is not enough: if an error kind is set as well, the failure is reported and
    // nothing is shown.
    if (element != nullptr && error.GetKind() == QoXMLFileError::KindNone)
        return ShowDocument(element, view);
    ReportOpenFailure(url, error);
    return nullptr;
}

void QoApplication::CollectOpenDocuments(std::vector<CDocument*>& list)
{
    // Cleared first, so without an MFC application the caller gets an empty list and not its old
    // entries.
    list.clear();
    if (CWinApp* app = AfxGetApp())
        for (CDocTemplate* docTemplate : app->QoGetTemplates())
            for (CDocument* doc : docTemplate->QoGetDocuments())
                list.push_back(doc);
}

// The default for applications without a status line. The busy, loading, caret and idle texts all
// pass through here, so one override is enough to show them.
void QoApplication::SetStatusText(int, const QoString&) {}

void QoApplication::ShowCaretPosition(int pane, long line, long column)
{
    QoString text;
    text.FormatResource(IDS_CARET_POSITION, line, column);
    SetStatusText(pane, text);
}

QoString QoApplication::GetIdleStatusText()
{
    QoString notice;
    notice.LoadStringOrClear(IDS_IDLE_NOTICE);
    return GetProductAndVersion() + u"   " + notice;
}

void QoApplication::ForgetDocument(QoDocument* document)
{
    // Only the pointers are compared, and lastDocument does not own its document: one that is
    // destroyed without passing through here while it is the last would leave a dangling pointer
    // behind.
    if (lastDocument == document)
        lastDocument = nullptr;
}
