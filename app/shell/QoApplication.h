#pragma once

// The framework's application: the service point that documents, views and dialogs reach through
// one process-wide pointer. It owns the framework state that is not MFC's (the registry root, the
// last states, the event handler, the busy texts, the icon cache, the document listeners) and
// offers the document operations: load a location, make a document for it, show it.

#include <map>
#include <set>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "app/QoAppLastStates.h"
#include "io/store/QoApplicationInterface.h"

class QoDocument;
class QoDependencies;
class QoDependenciesElement;
class QoIOEventHandler;
class QoIniRegistry;
class QoXMLFileError;
class QoXMLFileStorage;
class QoXMLFileStorageRecord;
class QoXMLView;
class QoUIManagerBCG;
class CDocument;
class CWinApp;

// Told of every document that the framework made and opened.
class QoApplicationDocumentListener
{
public:
    virtual ~QoApplicationDocumentListener() = default;
    virtual void OnDocumentOpened(QoDocument* document) = 0;
};

class QoApplication : public QoApplicationInterface
{
public:
    QoApplication();
    ~QoApplication() override;
    static QoApplication* Instance();

    // What the file store asks.
    QoString GetProgramFolder() override;
    bool ConfirmReload(QoXMLFileStorageRecord* record, QoString& text) override;
    QoLoadedFilesDocument* GetCurrentDocument() override;

    virtual CWinApp* GetWinApp() { return nullptr; }
    // The application's menu and toolbar manager; null before it is made.
    virtual QoUIManagerBCG* GetUIManager() { return nullptr; }
    // Makes the UI manager, keeps it and makes it the process-wide one.
    virtual QoUIManagerBCG* CreateUIManager() { return nullptr; }
    // The user's documents folder followed by "/Morvane".
    virtual QoString GetMakerDocumentsFolder();
    // That folder, then the application key name and the year text.
    virtual QoString GetUserProductFolder();
    virtual QoDependencies* GetDependencies();

    virtual void PushBusyText(const QoString& text);
    virtual void PopBusyText(const QoString& text);
    const std::vector<QoString>& GetBusyTexts() const { return busyTexts; }
    // No user interface: silent, or no visible main window.
    virtual bool IsUIHidden(unsigned type);
    virtual void ShowLoadingStatus(const QoString& location);
    virtual void ClearLoadingStatus();
    bool IsLoading() const { return loading; }
    QoIOEventHandler* GetIOEventHandler() const { return ioEventHandler; }
    void SetIOEventHandler(QoIOEventHandler* handler);

    virtual QoString GetAppName();
    QoString GetAppNameNoBlanks();
    virtual QoString GetAppKeyName();
    QoString GetControlFileName();

    // A message box through the platform, or, with no user interface, the answer of the button group.
    virtual int MessageBox(const QoString& text, unsigned type, unsigned helpId, const char16_t* caption);

    // Loads the location through the file store (kind by location); the record, or null.
    virtual QoXMLFileStorageRecord* LoadElement(const QoString& url, QoDependenciesElement* dependsOn,
                                                QoXMLFileError& error);
    virtual QoDocument* OpenElementAsDocument(QoXMLFileStorageRecord* element, const QoString& extension,
                                              int kind, int view, bool show);
    virtual QoDocument* ShowDocument(QoXMLFileStorageRecord* element, int view);
    virtual void AfterDocumentShown() {}
    virtual bool KeepRemovedDocument(QoDocument*) { return false; }
    virtual QoDocument* CreateDocumentForElement(QoXMLFileStorageRecord* element, const QoString& extension,
                                                 int kind, int view, bool flag, bool show);
    virtual QoDocument* CreateDocumentObject(QoXMLFileStorageRecord*, const QoString&, int, bool)
    {
        return nullptr;
    }
    virtual QoDocument* ShowDocumentForElement(QoXMLFileStorageRecord* element, int kind, int view)
    {
        (void)kind;
        return ShowDocument(element, view);
    }
    // The document that has the location's record, or the location opened.
    virtual QoDocument* OpenOrActivate(const QoString& location);
    virtual QoString GetDefaultExtension(int kind) { return kind == 1 ? u"dtd" : u"xml"; }
    virtual void ReportOpenFailure(const QoString& url, const QoXMLFileError& error);
    // The store's record of a location; a bare file name is looked up by name.
    QoXMLFileStorageRecord* FindElementByURL(const QoString& url);
    // The relative location resolved against the element's, opened whole.
    QoDocument* OpenRelativeLocation(QoXMLFileStorageRecord* element, const QoString& relative, int kind);
    QoDocument* OpenDocumentSimple(const QoString& url, int kind, int view)
    {
        return OpenLocation(url, kind, view);
    }
    virtual QoDocument* OpenLocation(const QoString& url, int kind, int view);
    virtual void CollectOpenDocuments(std::vector<CDocument*>& list);
    virtual QoDocument* GetActiveDocument() = 0;
    virtual QoXMLView* GetActiveDocumentView() = 0;
    virtual bool IsViewKindAvailable(int kind) { return kind != 2 && kind != 9; }
    virtual void IsLocationBlocked(const QoString&, bool& blocked) { blocked = false; }

    virtual void SetStatusText(int pane, const QoString& text);
    virtual void ShowCaretPosition(int pane, long line, long column);
    virtual QoString GetIdleStatusText();
    virtual int GetCommandRoutingMode() { return -1; }
    void SetSilent(bool on) { silent = on; }
    bool IsSilent() const { return silent; }

    void AddDocumentListener(QoApplicationDocumentListener* listener) { documentListeners.insert(listener); }
    void RemoveDocumentListener(QoApplicationDocumentListener* listener)
    {
        documentListeners.erase(listener);
    }
    QoDocument* GetLastDocument() const { return lastDocument; }
    // A document going away is no longer the last one.
    void ForgetDocument(QoDocument* document);

    // Asks, then closes the program without keeping its toolbars, panes and resettable settings, and
    // starts it again once this application object is gone: it comes up in the default layout.
    void RestoreToolbarsAndWindows();

    QoIniRegistry* GetRegistryRoot() const { return registryRoot; }
    QoAppLastStates& GetLastStates() { return lastStates; }

    // The actions the installation left for every user, run once per user and installation
    // (QoApplicationFirstRun.cpp).
    virtual QoString GetInstallationKey();
    virtual bool NeedsFirstRun();
    virtual bool RunFirstRunActions();
    virtual bool WriteFirstRunMarker(bool now);
    virtual void AfterFirstRunActions() {}

    bool fileChangePending = false;
    bool closingAll = false;
    bool closeAfterSave = false;
    bool storeUIState = true;
    bool restartAfterExit = false;
    bool helpAvailable = true;
    bool exitCodeSet = false;
    int exitCode = 0;

protected:
    QoIniRegistry* registryRoot = nullptr;
    QoAppLastStates lastStates;
    QoDocument* lastDocument = nullptr;

private:
    void StartProgramAgain();

    QoIOEventHandler* ioEventHandler = nullptr;
    std::vector<QoString> busyTexts;
    std::set<QoApplicationDocumentListener*> documentListeners;
    bool silent = false;
    bool loading = false;
};

// The answer a message box of the button group gives without being shown.
int QoSilentMessageBoxAnswer(unsigned type);

// Process-wide state of the framework.
extern QoXMLFileStorage* g_fileStorage;
extern QoUIManagerBCG* g_uiManager;
extern bool g_addToRecentList;
extern bool g_newDocumentMark;
extern CDocument* g_collectingDocument;
