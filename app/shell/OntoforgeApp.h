#pragma once

// The editor's application object: start-up, idle processing and shutdown, the command line, the
// document template through which every document opens, and the application's commands.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/QoApplication.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"

class CMainFrame;
class OntoforgeDoc;
class OntoforgeUIManager;
class QoPlugInHost;
class QoInstanceServer;
class QoSplashDlg;
int OntoforgeMain(int argc, char** argv);

constexpr UINT ID_FILE_CLOSE_ALL = 32859;
constexpr UINT ID_FILE_RELOAD = 32907;
constexpr UINT ID_HELP_SEARCH = 32865;
constexpr UINT ID_HELP_FAQ = 32869;
constexpr UINT ID_HELP_COMPONENTS = 32995;
constexpr UINT ID_HELP_HOMEPAGE = 32870;
constexpr UINT ID_HELP_TRAINING = 32871;
constexpr UINT ID_FILE_CHANGE_NOTIFICATION = 154;

// The command line: MFC's flags, and every file argument in order.
class OntoforgeCommandLineInfo : public CCommandLineInfo
{
public:
    void ParseParam(const WCHAR* param, BOOL flag, BOOL last) override;
    // Relative file names are the folder's the program was started in (start-up changes the
    // current folder to the last run's before it reads the command line).
    std::u16string startFolder;
    std::vector<std::u16string> files;
};

class OntoforgeDocTemplate : public CMultiDocTemplate
{
public:
    OntoforgeDocTemplate();
    void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE) override;
    CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* doc) override;
    // "Untitled" and the next number; the counter advances when asked.
    std::u16string GetNextUntitledName(bool advance);
};

class OntoforgeApp_base : public QoUIWorkspace
{
public:
    OntoforgeApp_base() : QoUIWorkspace(u"Ontoforge") {}
    virtual void OnFileNew() override {}
    virtual void OnFileOpen() {}
    virtual void OnCloseAll() {}
    virtual void OnHelpContents() {}
    virtual void OnHelpIndex() {}
    virtual void OnHelpSearch() {}
    virtual void OnReload() {}
    virtual void OnUpdateReload(CCmdUI*) {}

protected:
    DECLARE_MESSAGE_MAP()
    void OnHelpFaq();
    void OnHelpComponents();
    void OnHelpHomepage();
    void OnHelpTraining();
    virtual void OnAppAbout() {}
};

class OntoforgeApp : public OntoforgeApp_base, public QoApplication
{
public:
    OntoforgeApp();
    ~OntoforgeApp() override;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;
    void AddToRecentFileList(LPCWSTR path) override;
    CDocument* OpenDocumentFile(LPCWSTR path) override;

    void OnFileNew() override;
    void OnFileOpen() override;
    void OnCloseAll() override;
    void OnHelpContents() override;
    void OnHelpIndex() override;
    void OnHelpSearch() override;
    // A help topic: the help book at that topic, or the note that help is not available.
    void WinHelp(uintptr_t data, UINT command = HELP_CONTEXT) override;
    void OnReload() override;
    void OnUpdateReload(CCmdUI* ui) override;
    void OnAppAbout() override;
    OntoforgeDoc* OpenDocumentView(QoXMLFileStorageRecord* element, int kind, int view, bool show);

    // Framework operations the program answers.
    CWinApp* GetWinApp() override { return this; }
    QoDocument* OpenLocation(const QoString& url, int kind, int view) override;
    QoDocument* ShowDocument(QoXMLFileStorageRecord* element, int view) override;
    QoDocument* ShowDocumentForElement(QoXMLFileStorageRecord* element, int kind, int view) override;
    QoDocument* CreateDocumentObject(QoXMLFileStorageRecord* element, const QoString& extension, int kind,
                                     bool withFrame) override;
    QoDocument* GetActiveDocument() override;
    QoXMLView* GetActiveDocumentView() override { return nullptr; }
    QoString GetAppName() override { return u"Ontoforge"; }
    void SetStatusText(int pane, const QoString& text) override;

    // The UI manager: made and initialised before the document template, started once the main
    // frame exists, told when the main frame closes, deleted with the application.
    QoUIManagerBCG* CreateUIManager() override;
    QoUIManagerBCG* GetUIManager() override;
    // The UI state lives in the section of this version, which is also the registry base.
    QoString GetUISectionName() override;
    bool IsSavingUIState() override { return storeUIState; }
    // The user's own files of the program (the images of user commands): the local application-data
    // folder's "morvane/<application>", as for the user's namespace imports.
    QoString GetUserDataFolder() override;
    bool IsSilentMode() override { return IsSilent(); }
    // The main window with the bars its UI manager builds, the manager started with the plug-in host
    // given (null: no plug-ins); null when the window could not be made.
    CMainFrame* CreateMainFrame(QoPlugInHost* host);
    // The main frame is closing: the UI manager records and saves the UI state.
    void OnClosingMainFrame();
    // The save question for every modified document; when the main frame's close asked it and every
    // document was saved or dropped, the program is ending (QoProcessEnd).
    BOOL SaveAllModified() override;

    OntoforgeDocTemplate* GetDocTemplate() const { return docTemplate; }
    // Opens every location, in order; each that fails shows its own message.
    void OpenLocations(const std::vector<std::u16string>& locations);

    bool closing = false;
    // Set by the main frame around its close: the close that ends the program once the documents
    // are saved or dropped.
    bool closingMainFrame = false;
    // The current folder when the program started.
    std::u16string startFolder;
    QoString newDocumentExtension;
    QoString helpPath;

private:
    friend int OntoforgeMain(int argc, char** argv);
    void OnInstanceLocations();
    void ReportNSImportsFailure(const QoString& path, const QoString& reason);

    OntoforgeDocTemplate* docTemplate = nullptr;
    std::unique_ptr<QoInstanceServer> instanceServer;
    std::unique_ptr<OntoforgeUIManager> uiManager;
    std::thread desktopEntry;
    bool shownOnce = false;
    // GDK_GL was set for the toolkit's start and goes when the start has read it.
    bool toolkitGLSet = false;
    // The splash of the start: it outlives the start until its timer or a click closes it.
    std::unique_ptr<QoSplashDlg> startSplash;
};

// The program's entry: the single-instance check, then the application's run; the exit code.
int OntoforgeMain(int argc, char** argv);

// Before the toolkit starts: tells GTK not to load an OpenGL driver when it opens the display (the
// editor draws nothing with OpenGL). True when it set GDK_GL for that; a GDK_GL of the user's own is
// kept and answers false.
bool QoKeepToolkitFromGL();
// Once the toolkit has started: takes back the GDK_GL that QoKeepToolkitFromGL set (set true), so that
// the programs the editor starts get the environment the user gave it.
void QoGiveBackToolkitGL(bool set);
