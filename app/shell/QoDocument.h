#pragma once

// The document base that every document of the editor carries beside the MFC document: its node
// in the dependency graph (through which the file store knows it and asks it to reload), its file
// record, its view kind and type index, and the events it raises to its listeners.

#include <list>

#include "Libs/qocore/QoString.h"
#include "settings/QoDependencies.h"

class QoApplication;
class QoXMLFileStorageRecord;
class QoXMLView;
class QoXMLFileError;

// A listener of a document's events: told of every event whose bit lies in its mask.
class QoDocumentListener
{
public:
    explicit QoDocumentListener(uint16_t mask) : eventMask(mask) {}
    virtual ~QoDocumentListener() = default;
    virtual void OnDocumentEvent(uint16_t event) = 0;
    virtual void OnNotifierDestroyed() = 0;

    uint16_t eventMask;
};

class QoDocument_EventNotifier
{
public:
    virtual ~QoDocument_EventNotifier();

    // Layer of the stand-in: how listeners join (the notifier itself only calls and removes them).
    void AddDocumentListener(QoDocumentListener* listener);
    void RemoveDocumentListener(QoDocumentListener* listener);
    // Every listener whose mask has the bit; a listener may remove itself meanwhile.
    void RaiseEvent(uint16_t event);

private:
    std::list<QoDocumentListener*> listeners;
};

class QoDocument_IntegrationBehavior : public QoDocument_EventNotifier
{
public:
    virtual void* GetIntegrationA() { return nullptr; }
    virtual int GetIntegrationB() { return 0; }
};

class QoDocument : public QoDocument_IntegrationBehavior,
                   public QoDocumentDependenciesElement,
                   public QoDependenciesAction
{
public:
    enum Event : uint16_t
    {
        EventShowView = 1,
        EventActivateView = 2,
        EventModified = 4,
        EventTypeIndex = 8,
        EventPathName = 16,
        EventTitle = 32,
        EventNotifyA = 64,
        EventQueryA = 128,
        EventQueryB = 256,
        EventSuffix = 512,
        EventNotifyB = 1024,
        EventNotifyC = 2048,
        EventRemoved = 4096,
    };

    explicit QoDocument(QoApplication* application);
    ~QoDocument() override;

    // The graph element's part.
    bool Reload(QoXMLFileError& error) override;
    virtual QoString GetPathName() const = 0;
    void SetModified(bool modified) override;
    void ClearModified() override { SetModified(false); }
    void SetPathName(const QoString& path) override;
    virtual void SetFileRecord(QoXMLFileStorageRecord* record);
    void OnValidatorInfoReset(bool) override {}
    void OnEncodingChanged(const QoString&) override {}
    bool AcceptsOutsideChanges() const override { return true; }
    void OnOutsideChange() override {}
    void OnRecordRemoved() override { NotifyRemoved(); }

    // The graph ran the document's action: a record whose file changed is reloaded.
    void OnDependenciesChanged(QoDependenciesElement* element, int code) override;

    virtual QoXMLFileStorageRecord* GetFileRecord() const { return fileRecord; }
    virtual QoXMLView* GetActiveView() = 0;
    virtual bool ShowView(int kind, bool refresh, bool force);
    virtual void* GetView(int kind, bool* existed);
    virtual void ActivateView(void* view);
    virtual QoString GetTitle() const = 0;
    virtual void SetTitle(const QoString& title);
    // The file-system path of the document's location, else its title.
    virtual QoString GetLocation() const;
    // The lower-case extension of the path, else the default extension of the document's type.
    virtual QoString GetExtension() const;
    // The path's and the title's extension replaced by text (the file name's last dot).
    virtual void ReplaceSuffix(const QoString& text);
    virtual bool OpenDocument(const QoString& path) = 0;
    virtual bool QueryA();
    virtual bool QueryB();
    // Asks whether to reload (8766 when modified, 8767 otherwise) and reloads on Yes.
    virtual bool AskReload(bool modified, QoXMLFileError& error);
    virtual void CloseDocument() = 0;
    virtual QoString GetDocumentEncodingName(bool ignoreStored) const;

    int GetViewKind() const { return viewKind; }
    int GetDocumentTypeIndex() const { return typeIndex; }
    void SetDocumentTypeIndex(int index);
    // The store removed the document's record: event 4096, then closed unless the application keeps it.
    void NotifyRemoved();

protected:
    int viewKind = 0;
    QoApplication* application;
    int typeIndex = -1;
    QoXMLFileStorageRecord* fileRecord = nullptr;
    bool flagA = true;
    bool flagB = false;
};
