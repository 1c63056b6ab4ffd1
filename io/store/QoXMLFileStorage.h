#pragma once

// The process-wide register of every location the program has open (files, URLs, archive members,
// built-in resources) and at the same time the process-wide dependency graph: each open location is
// one QoXMLFileStorageRecord in the graph. The store finds or creates the record for a location, has
// it read the location, writes documents back, answers which records changed on disk, and keeps the
// file-change watcher informed of the folders in use.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIORecoderOptions.h"
#include "io/store/QoXMLValidatorDocumentInfo.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WindowMessages.h"
#include "settings/QoDependencies.h"

// A relative local path (no scheme, not rooted) made absolute against the working folder, its "."
// and ".." segments resolved; URLs and rooted paths come back as they are.
QoString QoAbsoluteLocalLocation(const char16_t* location);

class QoApplicationInterface;
class QoIOEventHandler;
class QoXMLCatalog;
class QoXMLData;
class QoXMLFileError;
class QoXMLFileStorageRecord;
class QoXMLFileStorageWatcher;
struct QoXMLDataTextOptions;

// Told of every record that the store adds.
class QoXMLFileStorageListener
{
public:
    virtual ~QoXMLFileStorageListener() = default;
    virtual void OnRecordAdded(QoXMLFileStorageRecord* record) = 0;
};

// The records whose files changed on disk: those with a document link first.
class QoChangedRecords
{
public:
    // Sets the record's change state to {changed, hasLink}, counts a modified document, and puts a
    // linked record after the last linked one, any other at the end.
    void Add(QoXMLFileStorageRecord* record, bool hasLink, bool modified, bool changed);
    // Refreshes the file information of every record quietly.
    void RefreshAll();
    // The same for local files and archive members only.
    void RefreshFileRecords();
    // The file time and presence the store saw when it listed the record. An answer that keeps
    // what the program has takes them as known, rather than the file as it is by then, so that a
    // change after the list was made is reported in its turn.
    void NoteSeen(const QoXMLFileStorageRecord* record, int64_t time, bool exists);
    // Takes what was seen of the record's file as known; a record never seen reads its file now.
    void AcceptSeen(QoXMLFileStorageRecord* record);

    bool Contains(const QoXMLFileStorageRecord* record) const;
    size_t GetCount() const { return records.size(); }
    QoXMLFileStorageRecord* GetRecord(size_t index) const;
    size_t GetLinkedCount() const { return linkedCount; }
    size_t GetModifiedCount() const { return modifiedCount; }
    // The records as a list that the dependency graph takes.
    QoDependenciesElementList& GetElements() { return records; }

private:
    QoDependenciesElementList records; // all QoXMLFileStorageRecord
    struct Seen
    {
        const QoXMLFileStorageRecord* record;
        int64_t time;
        bool exists;
    };
    std::vector<Seen> seen;
    size_t linkedCount = 0;
    size_t modifiedCount = 0;
};

class QoXMLFileStorage : public QoDependencies
{
public:
    QoXMLFileStorage(QoXMLCatalog* catalog, QoApplicationInterface* application,
                     QoDependenciesElement* firstElement, QoIOEventHandler* handler);
    // Stops the watcher first; the graph then releases every record.
    ~QoXMLFileStorage() override;

    // Ends folder watching for a record that leaves the graph.
    void OnElementRemoved(QoDependenciesElement* element) override;

    // The record of the location, found or created (created tells which). Null options leave the
    // record's own.
    virtual QoXMLFileStorageRecord* OpenRecord(const char16_t* location, const QoIOAccessOptions* params,
                                               const QoIODecoderOptions* decode, bool* created);
    // The parsed document of the location (owned by its record), or null with error filled. Kind 5
    // lets the event handler choose from the location.
    virtual QoXMLData* LoadDocument(const char16_t* location, int kind, QoXMLFileError& error,
                                    QoXMLFileStorageRecord** record, QoDependenciesElement* owner,
                                    const QoIOAccessOptions* params, const QoIODecoderOptions* decode,
                                    bool copyToMemory);
    // Writes the tree to the location; the record written, or null with error filled.
    virtual QoXMLFileStorageRecord*
    SaveDocumentAs(QoXMLData* tree, const char16_t* location, QoXMLFileError& error,
                   QoXMLFileStorageRecord* record, QoDependenciesElement* owner,
                   const QoIOAccessOptions& access, const QoIOEncoderOptions& encode,
                   const QoXMLDataTextOptions& settings, const char16_t* lineEnd, bool keepTree);
    // The text of the location; result stays empty with error filled on failure.
    virtual void LoadTextBuffer(QoTextFrameBuffer& result, const char16_t* location, QoXMLFileError& error,
                                QoXMLFileStorageRecord** record, QoDependenciesElement* owner,
                                const QoIOAccessOptions* params, const QoIODecoderOptions* decode);
    virtual QoXMLFileStorageRecord* SaveTextAs(const QoTextFrameBuffer& buffer, const char16_t* location,
                                               QoXMLFileError& error, QoXMLFileStorageRecord* record,
                                               QoDependenciesElement* owner, const QoIOAccessOptions& access,
                                               const QoIOEncoderOptions& encode, const char16_t* lineEnd);
    // None here; the validator's store makes them.
    virtual QoXMLValidatorInfoRef CreateValidatorInfo(QoXMLFileStorageRecord* record, int mode);
    virtual int GetOptionA();
    virtual int GetOptionB();
    virtual void OnHookA();
    // Makes the tree the document of the location's record and writes it there; null with errorText
    // filled on failure.
    virtual QoXMLFileStorageRecord* StoreNewTree(const char16_t* location, QoXMLData* tree,
                                                 QoString& errorText);
    virtual int QueryHookA();
    virtual int GetOptionC();
    // Rebases every record inside archive from into archive to.
    virtual void MoveArchive(const QoResourceIdentifier& from, const QoResourceIdentifier& to);
    // Writes every record inside the archive; the links of modified documents go to modified.
    virtual void SaveArchiveMembers(const QoResourceIdentifier& archive,
                                    std::set<QoDocumentDependenciesElement*>& modified);
    virtual void ClearDocumentsModified(const std::set<QoXMLFileStorageRecord*>& records);
    // A new record for the identifier, not yet in the graph.
    virtual QoXMLFileStorageRecord* CreateRecord(const QoResourceIdentifier& identifier);
    virtual QoXMLFileStorageRecord* CreateRecordAndAdd(const QoResourceIdentifier& identifier,
                                                       QoDependenciesElement* owner);
    virtual void AddRecord(QoXMLFileStorageRecord* record);
    virtual int MapDocumentKind(int type, bool flag);
    // 0 for the extension "dtd", else 1.
    virtual int KindFromName(const char16_t* location);
    virtual int QueryHookB();
    virtual QoXMLFileStorageRecord* FindRecordByTree(QoXMLData* tree);
    virtual QoXMLFileStorageRecord* FindResolved(const char16_t* systemId, const char16_t* publicId,
                                                 const char16_t* uri, QoXMLData* ownerTree);
    virtual bool ReloadLinkedDocument(QoXMLFileStorageRecord* record, QoXMLFileError& error);
    virtual bool MayParseRecord(QoXMLFileStorageRecord* record);
    virtual QoXMLFileStorageRecord* FindRecordForTree(const char16_t* location, bool flag,
                                                      QoXMLData* ownerTree);
    virtual QoXMLFileStorageRecord* FindRecordByName(const char16_t* name);
    virtual QoXMLFileStorageRecord* FindRecordByURL(const char16_t* location, bool flag,
                                                    QoDependenciesElement* owner);
    // The first record not backed by its location whose file name is name.
    virtual QoXMLFileStorageRecord* FindUntitledRecord(const char16_t* name);
    virtual QoXMLFileStorageRecord* FirstRecord();
    virtual QoXMLFileStorageRecord* NextRecord();
    virtual QoXMLFileStorageRecord* CurrentRecord();
    virtual bool MayReplaceRecord(QoXMLFileStorageRecord* record);
    virtual int ReleaseRecordByURL(const char16_t* location);
    virtual int ReleaseRecord(QoXMLFileStorageRecord* record, bool destroy);
    virtual bool ReloadChangedRecords(const qovector<QoXMLFileStorageRecord*>& records);
    virtual void OnRecordChangedOnDisk(QoXMLFileStorageRecord* record);
    virtual void CollectChangedRecords(QoChangedRecords& list);
    // Whether a watched file differs from what the store knows of it: what the next collection
    // would list. Nothing is changed.
    bool HasChangedRecords();
    // Mode 0 adds the record's folder to the watched folders, mode 1 removes it unless another record
    // still lives there.
    virtual void UpdateWatchedFolder(QoXMLFileStorageRecord* record, int mode);
    virtual void OnTextSerializerPrepared(QoXMLFileStorageRecord* record,
                                          const QoXMLDataTextOptions& options);
    virtual bool ChangeChecksEnabled();

    // The record of the location; with activeOnly an inactive match gives null. An owner makes the
    // record depend on it.
    QoXMLFileStorageRecord* FindRecord(const char16_t* location, QoDependenciesElement* owner,
                                       QoXMLFileError& error, bool activeOnly);
    void ResolveLocation(QoString& out, const char16_t* location, const char16_t* publicId);
    void ResolveWithBase(QoString& out, const char16_t* location, const char16_t* base);

    // The watcher thread; true when it runs.
    bool StartWatcher();
    // The window that receives the change notice with the command; (null, 0) removes it.
    void SetWatchTarget(HWND window, int command);
    // Set by the watcher when a watched folder changed and no window is registered; the
    // application polls it when idle.
    HANDLE GetChangedEvent() const;

    QoIOEventHandler* GetEventHandler() const { return handler; }
    QoApplicationInterface* GetApplication() const { return application; }
    QoXMLCatalog* GetCatalog() const { return catalog; }
    const QoString& GetBaseFolder() const { return baseFolder; }
    void SetChangeChecksEnabled(bool on) { changeChecksEnabled = on; }
    // Whether the documents this store parses keep character data of white space only between markup
    // (off by default: the tree shows no blank text between elements). An information set built from
    // the documents needs it on.
    void SetKeepBlankText(bool on) { keepBlankText = on; }
    bool KeepsBlankText() const { return keepBlankText; }

    void AddListener(QoXMLFileStorageListener* listener);
    void RemoveListener(QoXMLFileStorageListener* listener);

    // Files the record again under its identifier text and its tree; a record of this graph calls it
    // whenever either changes.
    void OnRecordKeysChanged(QoXMLFileStorageRecord* record);

protected:
    // Ends the watcher thread and frees its state; called first by the destructor.
    void StopWatcher();

    // Keep the look-up index of the records in step with the graph.
    void OnElementJoined(QoDependenciesElement* element) override;
    void OnElementLeft(QoDependenciesElement* element) override;

    QoXMLFileStorageWatcher* watcher = nullptr; // owned; made by the watcher's own code

private:
    // The record that a save-as writes: the given one renamed to location, else the location's
    // record, else a new one added with the owner.
    QoXMLFileStorageRecord* TakeRecordForSave(const char16_t* location, QoXMLFileStorageRecord* record,
                                              QoDependenciesElement* owner);

    // The look-up index: every record of the graph filed by its identifier text (local paths as they
    // stand, other locations in the form their comparison uses) and by its tree, so that finding a
    // record does not read them all. Where several records share a key, the look-up answers the one
    // the graph's iteration meets first, as a walk over the records would.
    struct IndexedRecord
    {
        QoXMLFileStorageRecord* record = nullptr;
        std::u16string key;        // empty: the record has no identifier text and is read at look-up
        QoXMLData* tree = nullptr; // the record's tree when it was filed
    };
    using RecordList = std::vector<QoXMLFileStorageRecord*>;
    void FileRecord(QoXMLFileStorageRecord* record);
    void UnfileRecord(const QoDependenciesElement* element);
    // The record among these that the graph's iteration meets first; null for none.
    static QoXMLFileStorageRecord* FirstInGraphOrder(const RecordList& records);

    std::unordered_map<const QoDependenciesElement*, IndexedRecord> indexed;
    std::unordered_map<std::u16string, RecordList> recordsByKey;
    std::unordered_map<const QoXMLData*, RecordList> recordsByTree;
    RecordList recordsWithoutKey;

    qovector<QoXMLFileStorageListener*> listeners; // not owned
    QoApplicationInterface* application;           // not owned
    QoXMLCatalog* catalog;                         // not owned
    QoString baseFolder;
    bool changeChecksEnabled = true;
    bool keepBlankText = false;
    QoIOEventHandler* handler; // not owned
};

// The product's store: built over the validator's pool of built-in documents and the default event
// handler; it files new records with the current document and tells documents of outside changes.
class OntoforgeXMLFileStorage : public QoXMLFileStorage
{
public:
    OntoforgeXMLFileStorage(QoXMLCatalog* catalog, QoApplicationInterface* application);
    ~OntoforgeXMLFileStorage() override;

    void AddRecord(QoXMLFileStorageRecord* record) override;
    void OnRecordChangedOnDisk(QoXMLFileStorageRecord* record) override;
    // A record of the store leaving the graph tells its document.
    void OnElementRemoved(QoDependenciesElement* element) override;
};

// The new, empty document node of a kind: a DTD document for 0, an external-entity document for 2,
// an XML document for any other kind.
QoXMLData* CreateDocumentNodeForKind(int kind);
// The kind of a document node: 1 XML document, 2 external entity, 0 DTD; 5 for null or anything else.
int DocumentKindOfTree(QoXMLData* node);
