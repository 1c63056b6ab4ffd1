/*
 * Keeps one record for each file or URL that the program works with, as elements of a dependency
 * graph, and loads, saves, finds and releases them. A load resolves the location through the
 * catalog, opens or creates the record and lets the record read and parse its text; a save writes
 * the file first and changes the record only afterwards. Look-ups go through an index by location
 * and by tree, which has to be told whenever a record joins, leaves or changes its identifier or
 * tree. Change checks compare the file times that the records know with those on disk.
 */
#include "io/store/QoXMLFileStorage.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "Libs/qocore/QoLocationText.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "io/resolver/QoXMLDocumentPipelines.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoApplicationInterface.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorageRecord.h"

namespace
{
// The folder of the running program, with its trailing separator.
QoString GetModuleFolder()
{
    // readlink writes no terminating zero and answers the length, so the text is cut to that
    // length and then behind the last slash: "/opt/tool/bin/run" gives "/opt/tool/bin/". When the
    // link cannot be read the folder is empty.
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return QoString();
    path.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        path.resize(slash + 1);
    return QoString::FromUTF8(path);
}

// The key under which the look-up index files a location: two locations name the same record when
// their keys are equal. Local file paths name files exactly (names that differ only in case are
// different files); other locations compare as paths do, with '\' equal to '/' and the scheme and
// host without case. The first unit keeps the two kinds apart.
std::u16string LocationKey(const char16_t* location)
{
    // A key is never empty, since it starts with L or U; UnfileRecord relies on that to tell
    // records filed without a key. "/data/A.xml" gets the key "L/data/A.xml", which differs from
    // that of "/data/a.xml".
    std::u16string key;
    if (location[0] == u'/')
    {
        const std::u16string_view path(location);
        key.reserve(path.size() + 1);
        key.push_back(u'L');
        key.append(path);
        return key;
    }
    QoString path(location);
    path.NormalizePath(false);
    key.reserve(static_cast<size_t>(path.GetLength()) + 1);
    key.push_back(u'U');
    key.append(path.View());
    return key;
}

// The text of a record's document as the store writes trees.
QoTextFrameBuffer SerialiseTree(QoXMLData* tree)
{
    return QoTextFrameBuffer(new QoXMLDataFrameBufferImpl(tree, QoXMLDataTextOptions()));
}

// Null for graph elements that are not records, such as the element that the constructor may be
// given; every walk over the graph has to pass over those.
QoXMLFileStorageRecord* AsRecord(QoDependenciesElement* element)
{
    return dynamic_cast<QoXMLFileStorageRecord*>(element);
}

// Switches the handler's reporting off for the lifetime of the object.
class ReportingOff
{
public:
    explicit ReportingOff(QoIOEventHandler* handler) : handler(handler)
    {
        // The earlier setting is remembered rather than assumed to be on, so nested objects leave
        // reporting as the outermost one found it. Without a handler nothing happens.
        if (handler)
        {
            saved = handler->IsReportingEnabled();
            handler->SetReportingEnabled(false);
        }
    }
    ~ReportingOff()
    {
        if (handler)
            handler->SetReportingEnabled(saved);
    }
    ReportingOff(const ReportingOff&) = delete;
    ReportingOff& operator=(const ReportingOff&) = delete;

private:
    QoIOEventHandler* handler;
    bool saved = true;
};

// Both are shared by all stores of the process, and this code never deletes what they point to.
QoDependenciesElement* validatorEntityPool = nullptr;
QoStoreEndingHandler storeEndingHandler = nullptr;
} // namespace

// --- changed-record list ---

void QoChangedRecords::Add(QoXMLFileStorageRecord* record, bool hasLink, bool modified, bool changed)
{
    // Records with a document link stand in front, in the first linkedCount places, the others
    // behind them. With two linked records and one other, a further linked record goes in at index
    // 2 and moves the other to index 3. A record must not be added twice, as the counts would then
    // be wrong; CollectChangedRecords asks Contains first.
    QoXMLFileStorageChangeState state;
    state.changed = changed ? 1 : 0;
    state.hasLink = hasLink ? 1 : 0;
    record->SetChangeState(state);
    if (modified)
        ++modifiedCount;
    if (hasLink)
    {
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(linkedCount), record);
        ++linkedCount;
    }
    else
    {
        records.push_back(record);
    }
}

void QoChangedRecords::RefreshAll()
{
    for (QoDependenciesElement* element : records)
        static_cast<QoXMLFileStorageRecord*>(element)->RefreshOwnFileInfo(true);
}

void QoChangedRecords::RefreshFileRecords()
{
    for (QoDependenciesElement* element : records)
    {
        // Only local files and archive members are asked for their state again; records of other
        // locations keep what they know.
        QoXMLFileStorageRecord* record = static_cast<QoXMLFileStorageRecord*>(element);
        if (record->GetKindFlags() & (QoURLKindFile | QoURLKindInArchive))
            record->RefreshOwnFileInfo(true);
    }
}

void QoChangedRecords::NoteSeen(const QoXMLFileStorageRecord* record, int64_t time, bool exists)
{
    // One entry for each record: a later observation replaces the earlier one.
    for (Seen& entry : seen)
        if (entry.record == record)
        {
            entry.time = time;
            entry.exists = exists;
            return;
        }
    seen.push_back({record, time, exists});
}

void QoChangedRecords::AcceptSeen(QoXMLFileStorageRecord* record)
{
    // Takes over the file state that the check saw, not the one on disk at this moment. If the
    // file was written at time 120 when seen and again at 130 before the user answered, the record
    // now knows 120 and the next check still reports the change. A record that was never noted is
    // refreshed from the disk instead.
    for (const Seen& entry : seen)
        if (entry.record == record)
        {
            record->SetFileExists(entry.exists);
            if (entry.exists)
                record->SetFileTime(entry.time);
            return;
        }
    record->RefreshOwnFileInfo(true);
}

bool QoChangedRecords::Contains(const QoXMLFileStorageRecord* record) const
{
    for (const QoDependenciesElement* element : records)
        if (element == record)
            return true;
    return false;
}

QoXMLFileStorageRecord* QoChangedRecords::GetRecord(size_t index) const
{
    return index < records.size() ? static_cast<QoXMLFileStorageRecord*>(records[index]) : nullptr;
}

// --- store ---

QoString QoAbsoluteLocalLocation(const char16_t* location)
{
    // Only relative paths change. With the working folder /work, "docs/../a.zip|x/../b.xml"
    // becomes "/work/a.zip|x/../b.xml": the part in front of the marker is joined to the folder
    // and normalised, the rest is appended untouched.
    if (!QoString::IsRelativePath(location, true))
        return QoString(location ? location : u"");
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::current_path(failed);
    if (failed || folder.empty())
        return QoString(location);
    // Behind the archive marker the member's path stays as written.
    const std::u16string_view text(location);
    // Without a marker find answers npos, and the minimum below then takes the whole text.
    const size_t marker = text.find(u'|');
    const QoString local(location, static_cast<long long>(std::min(marker, text.size())));
    QoString out = QoString::FromUTF8((folder / local.ToUTF8String()).lexically_normal().string());
    if (marker != std::u16string_view::npos)
        out += location + marker;
    return out;
}

QoXMLFileStorage::QoXMLFileStorage(QoXMLCatalog* catalog, QoApplicationInterface* application,
                                   QoDependenciesElement* firstElement, QoIOEventHandler* handler)
    : application(application), catalog(catalog), handler(handler)
{
    if (firstElement)
        AddElement(firstElement);
    // The catalog reads its documents through this store while the constructor is still running,
    // so virtual calls such as AddRecord reach this class's versions and not those of a derived
    // store.
    if (catalog)
        catalog->AttachStorage(this);
    baseFolder = application ? application->GetProgramFolder() : GetModuleFolder();
}

QoXMLFileStorage::~QoXMLFileStorage()
{
    // What the validator keeps of this store's trees goes while the trees are still here.
    if (storeEndingHandler != nullptr)
        storeEndingHandler(this);
    StopWatcher();
    // The graph's destructor releases every element; folder watching has ended already.
}

void QoXMLFileStorage::OnElementRemoved(QoDependenciesElement* element)
{
    // 1 tells of a record that leaves the store; the places that add a record pass 0.
    if (QoXMLFileStorageRecord* record = AsRecord(element))
        UpdateWatchedFolder(record, 1);
}

QoXMLFileStorageRecord* QoXMLFileStorage::OpenRecord(const char16_t* location,
                                                     const QoIOAccessOptions* params,
                                                     const QoIODecoderOptions* decode, bool* created)
{
    // Finds or creates the record but reads no content; text and tree come with the first request
    // for them. An unknown location gets a new record, a record that is not enabled loses its old
    // content, and an enabled one keeps its tree and text. created tells the caller whether it has
    // to release the record again when loading fails.
    const QoString absolute = QoAbsoluteLocalLocation(location);
    location = absolute.c_str();
    if (created)
        *created = false;
    QoXMLFileError error;
    QoXMLFileStorageRecord* record = FindRecord(location, nullptr, error, false);
    if (record == nullptr)
    {
        if (location == nullptr || *location == 0)
            return nullptr;
        const QoResourceIdentifier identifier(location);
        record = CreateRecord(identifier);
        if (created)
            *created = true;
        UpdateWatchedFolder(record, 0);
        // Listeners are called inside AddRecord, so they see the record before it is enabled and
        // before its document kind is set.
        AddRecord(record);
        record->SetEnabled(true);
        record->RefreshOwnFileInfo(true);
        record->SetDocumentKind(KindFromName(location));
    }
    else if (!record->IsEnabled())
    {
        // Content that went stale is read again on the next request.
        record->SetDocument(nullptr);
        // With neither tree nor text left, the parsing maintainer finds no document and parses
        // anew on the next request.
        record->SetTextBuffer(QoTextFrameBuffer());
        record->UseParsingMaintainer();
        DetachDependents(record);
    }
    record->SetFlags(QoDependenciesElement::FlagChanged | QoDependenciesElement::FlagDependencyChanged,
                     false);
    record->SetDefaults(params, decode);
    return record;
}

QoXMLData* QoXMLFileStorage::LoadDocument(const char16_t* location, int kind, QoXMLFileError& error,
                                          QoXMLFileStorageRecord** recordOut, QoDependenciesElement* owner,
                                          const QoIOAccessOptions* params, const QoIODecoderOptions* decode,
                                          bool copyToMemory)
{
    if (recordOut)
        *recordOut = nullptr;
    // There are two ways to fail. Text that can be read but not parsed gives null with error
    // filled, and the record still goes to recordOut and owner. An input/output error gives null
    // and no record, and a record made by this very call is released again, while one that was
    // there before stays.
    QoString resolved;
    ResolveLocation(resolved, location, nullptr);
    bool created = false;
    QoXMLFileStorageRecord* record = OpenRecord(resolved.c_str(), params, decode, &created);
    if (record == nullptr)
        return nullptr;
    // Kind 5 stands for a kind not known yet: the handler is asked, or without a handler the file
    // name decides.
    if (kind == 5)
        kind = handler ? handler->QueryResourceKind(record->GetIdentifier()) : KindFromName(resolved.c_str());
    record->SetDocumentKind(kind);

    // Failures reach the caller through error, so the handler stays quiet until the function is
    // left, by return or by exception.
    ReportingOff quiet(handler);
    try
    {
        if (copyToMemory)
        {
            // The text is copied before the tree is requested, so that the parser reads the copy
            // and not the location.
            QoTextFrameBuffer text;
            record->GetTextBuffer(text);
            if (text && (text->GetSourceKind() & QoFrameBufferImpl<char16_t>::SourceLocation))
            {
                record->SetTextBuffer(CopyTextBufferToMemory(text));
            }
        }
        QoXMLData* document = record->GetDocument(true);
        if (document == nullptr)
            record->FillFileError(error);
        // Once parsing is over, a buffer that still reads from the location is not kept in the
        // record.
        if (record->GetTextBufferKind() & QoFrameBufferImpl<char16_t>::SourceLocation)
            record->SetTextBuffer(QoTextFrameBuffer());
        if (recordOut)
            *recordOut = record;
        if (owner)
            AddDependency(record, owner);
        return document;
    }
    catch (const QoIOError& caught)
    {
        error.SetFromIOError(caught);
        if (created)
            MarkChangedAndNotify(record, true);
        return nullptr;
    }
}

void QoXMLFileStorage::LoadTextBuffer(QoTextFrameBuffer& result, const char16_t* location,
                                      QoXMLFileError& error, QoXMLFileStorageRecord** recordOut,
                                      QoDependenciesElement* owner, const QoIOAccessOptions* params,
                                      const QoIODecoderOptions* decode)
{
    // Works like LoadDocument but stops at the text: nothing is parsed and the document kind stays
    // as OpenRecord left it. On an input/output error the result is empty and a record made by
    // this call is released.
    result.Release();
    if (recordOut)
        *recordOut = nullptr;
    QoString resolved;
    ResolveLocation(resolved, location, nullptr);
    bool created = false;
    QoXMLFileStorageRecord* record = OpenRecord(resolved.c_str(), params, decode, &created);
    if (record == nullptr)
        return;

    ReportingOff quiet(handler);
    try
    {
        QoTextFrameBuffer text;
        record->GetTextBuffer(text);
        if (text && text->GetSourceKind() == QoFrameBufferImpl<char16_t>::SourceLocation)
        {
            record->SetTextBuffer(CopyTextBufferToMemory(text));
            // Fetched again so that the caller gets the buffer the record now holds, not the one
            // tied to the location.
            record->GetTextBuffer(text);
        }
        result = text;
        if (recordOut)
            *recordOut = record;
        if (owner)
            AddDependency(record, owner);
    }
    catch (const QoIOError& caught)
    {
        result.Release();
        error.SetFromIOError(caught);
        if (created)
            MarkChangedAndNotify(record, true);
    }
}

QoXMLFileStorageRecord*
QoXMLFileStorage::SaveDocumentAs(QoXMLData* tree, const char16_t* location, QoXMLFileError& error,
                                 QoXMLFileStorageRecord* record, QoDependenciesElement* owner,
                                 const QoIOAccessOptions& access, const QoIOEncoderOptions& encode,
                                 const QoXMLDataTextOptions& settings, const char16_t* lineEnd, bool keepTree)
{
    const QoString absolute = QoAbsoluteLocalLocation(location);
    location = absolute.c_str();
    // The file is written before any record is looked up or changed, so a failed save leaves the
    // store as it was.
    if (!SaveXMLDataToLocation(tree, location, handler, error, access, encode, settings, lineEnd))
        return nullptr;
    record = TakeRecordForSave(location, record, owner);
    if (keepTree)
    {
        // The record becomes the owner of the tree here, so the caller must not delete it
        // afterwards. Its text is made from the same tree, which keeps both in step.
        record->SetDocument(tree);
        record->SetTextBuffer(SerialiseTree(tree));
    }
    else
    {
        // Without keepTree the caller's tree is not handed over. A different tree in the record no
        // longer matches the file and goes; if the record already holds this very tree it stays.
        if (record->GetDocumentNode() != tree)
            record->SetDocument(nullptr);
        record->SetTextBuffer(QoTextFrameBuffer());
    }
    // The record learns the state of the file just written; otherwise the next change check would
    // take the store's own save for a change from outside.
    record->RefreshOwnFileInfo(false);
    record->backed = true;
    return record;
}

QoXMLFileStorageRecord*
QoXMLFileStorage::SaveTextAs(const QoTextFrameBuffer& buffer, const char16_t* location, QoXMLFileError& error,
                             QoXMLFileStorageRecord* record, QoDependenciesElement* owner,
                             const QoIOAccessOptions& access, const QoIOEncoderOptions& encode,
                             const char16_t* lineEnd)
{
    const QoString absolute = QoAbsoluteLocalLocation(location);
    location = absolute.c_str();
    if (!SaveBufferToLocation(buffer, location, handler, error, access, encode, lineEnd))
        return nullptr;
    record = TakeRecordForSave(location, record, owner);
    // The old tree may belong to other text, so it goes, and the next request parses the saved
    // buffer.
    record->SetDocument(nullptr);
    record->SetTextBuffer(buffer);
    record->RefreshOwnFileInfo(false);
    record->backed = true;
    return record;
}

QoXMLFileStorageRecord* QoXMLFileStorage::TakeRecordForSave(const char16_t* location,
                                                            QoXMLFileStorageRecord* record,
                                                            QoDependenciesElement* owner)
{
    // A record passed in is renamed to the new location, even if another record already has that
    // name. Otherwise an existing record is used, enabled or not, and only then is a new one made.
    // owner gets a dependency in that last case alone.
    if (record)
    {
        record->SetIdentifierText(location);
        return record;
    }
    QoXMLFileError ignored;
    record = FindRecord(location, nullptr, ignored, false);
    if (record)
        return record;
    record = CreateRecord(QoResourceIdentifier(location));
    UpdateWatchedFolder(record, 0);
    AddRecord(record);
    if (owner)
        AddDependency(record, owner);
    return record;
}

QoXMLValidatorInfoRef QoXMLFileStorage::CreateValidatorInfo(QoXMLFileStorageRecord* /*record*/, int /*mode*/)
{
    return QoXMLValidatorInfoRef{nullptr, true};
}

int QoXMLFileStorage::GetOptionA()
{
    return 2;
}

int QoXMLFileStorage::GetOptionB()
{
    return 2;
}

void QoXMLFileStorage::OnHookA() {}

QoXMLFileStorageRecord* QoXMLFileStorage::StoreNewTree(const char16_t* location, QoXMLData* tree,
                                                       QoString& errorText)
{
    const QoString absolute = QoAbsoluteLocalLocation(location);
    location = absolute.c_str();
    QoXMLFileError ignored;
    QoXMLFileStorageRecord* record = FindRecord(location, nullptr, ignored, false);
    // A refusal returns null and leaves errorText untouched.
    if (record && !MayReplaceRecord(record))
        return nullptr;
    const bool created = record == nullptr;
    if (created)
        record = CreateRecord(QoResourceIdentifier());
    // A new record is filled while it is still outside the graph. The index ignores it until
    // AddRecord, which happens only after the file has been written, so listeners and look-ups
    // never meet a record whose first save failed.
    record->SetDocument(tree);
    record->SetIdentifierText(location);
    record->SetTextBuffer(SerialiseTree(tree));

    const QoResourceIdentifier target(location);
    QoIOError error(QoIOError::KindNone, target, 0, nullptr);
    const QoIOAccessOptions defaults;
    if (record->SaveTo(target, error, &defaults, true))
    {
        if (created)
        {
            UpdateWatchedFolder(record, 0);
            AddRecord(record);
        }
        return record;
    }

    errorText.Clear();
    if (handler)
    {
        // The handler's messages for this location come first, and they are erased so that they do
        // not appear again with a later operation. Only if they give no text does the error's own
        // message serve.
        if (const QoXMLAppOutputMsgLineVector* lines = handler->GetMessages(target))
            errorText = RenderMessageLinesAsText(*lines);
        handler->EraseMessages(target);
    }
    if (errorText.IsEmpty())
        errorText = error.GetMessageText();
    if (created)
    {
        // The caller keeps the tree it could not store.
        record->TakeDocument();
        delete record;
    }
    return nullptr;
}

int QoXMLFileStorage::QueryHookA()
{
    return 0;
}

int QoXMLFileStorage::GetOptionC()
{
    return 2;
}

void QoXMLFileStorage::MoveArchive(const QoResourceIdentifier& from, const QoResourceIdentifier& to)
{
    // The records are collected before they are renamed: renaming files them anew in the index,
    // and other code may start its own walk, which would move the place that NextRecord goes on
    // from.
    qovector<QoXMLFileStorageRecord*> inside;
    for (QoXMLFileStorageRecord* record = FirstRecord(); record; record = NextRecord())
        if (from.IsArchiveAncestorOf(record->GetIdentifier(), false))
            inside.push_back(record);
    for (QoXMLFileStorageRecord* record : inside)
    {
        QoResourceIdentifier moved(record->GetIdentifier());
        moved.RebaseArchivePath(from, to);
        QoString path;
        moved.GetFilePath(path);
        // A record with a linked document is renamed through the link; only a record without one
        // gets its identifier directly.
        if (QoDocumentDependenciesElement* link = record->GetDocumentLink())
            link->SetPathName(path);
        else
            record->SetIdentifierText(path.c_str());
    }
}

void QoXMLFileStorage::SaveArchiveMembers(const QoResourceIdentifier& archive,
                                          std::set<QoDocumentDependenciesElement*>& modified)
{
    // The map puts the members in the order of their identifiers, and the skip below relies on an
    // archive coming before what lies inside it.
    qomap<QoResourceIdentifier, QoXMLFileStorageRecord*> inside;
    for (QoXMLFileStorageRecord* record = FirstRecord(); record; record = NextRecord())
        if (archive.IsArchiveAncestorOf(record->GetIdentifier(), false))
            inside[record->GetIdentifier()] = record;
    QoResourceIdentifier previous;
    const QoIOAccessOptions defaults;
    for (auto& [identifier, record] : inside)
    {
        // What lies in a nested archive is skipped once that archive has been saved as a whole:
        // after "a.zip|b.zip" the member "a.zip|b.zip|c.xml" is passed over. previous stays in
        // place during the skip, so all further members of the nested archive are passed over too.
        if (previous && previous.IsArchiveAncestorOf(identifier, false))
            continue;
        record->SaveTo(identifier, &defaults, true);
        // Asked after saving, so the set receives the linked documents that still count as
        // modified then.
        if (QoDocumentDependenciesElement* link = record->GetDocumentLink())
            if (link->IsModified())
                modified.insert(link);
        if (identifier.IsArchive())
            previous = identifier;
        else
            previous.Release();
    }
}

void QoXMLFileStorage::ClearDocumentsModified(const std::set<QoXMLFileStorageRecord*>& records)
{
    for (QoXMLFileStorageRecord* record : records)
        if (QoDocumentDependenciesElement* link = record->GetDocumentLink())
            link->ClearModified();
}

QoXMLFileStorageRecord* QoXMLFileStorage::CreateRecord(const QoResourceIdentifier& identifier)
{
    // The new record belongs to the caller until AddRecord puts it into the graph, whose
    // destructor releases it.
    return new QoXMLFileStorageRecord(identifier, handler, this);
}

QoXMLFileStorageRecord* QoXMLFileStorage::CreateRecordAndAdd(const QoResourceIdentifier& identifier,
                                                             QoDependenciesElement* owner)
{
    // Does not look for a record with the same location, so two records may share one; FindRecord
    // then picks the first in graph order. Unlike OpenRecord it neither enables the record nor has
    // its folder watched.
    QoXMLFileStorageRecord* record = CreateRecord(identifier);
    AddRecord(record);
    if (owner)
        AddDependency(record, owner);
    return record;
}

void QoXMLFileStorage::AddRecord(QoXMLFileStorageRecord* record)
{
    // The record joins the graph and the index first, so a listener can already find it. The loop
    // runs over a copy of the list because a listener may add or remove listeners while it is
    // called; one removed during the round is still called in it.
    AddElement(record);
    for (QoXMLFileStorageListener* listener : qovector<QoXMLFileStorageListener*>(listeners))
        listener->OnRecordAdded(record);
}

int QoXMLFileStorage::MapDocumentKind(int type, bool flag)
{
    // The answers are the document kinds used throughout: 0 a DTD, 1 an XML document, 2 an XML
    // entity, 3 JSON and 5 not known. The flag matters for type 0 alone, where it chooses between
    // document and entity; type 2 and those above 3 count as XML documents.
    if (type < 0)
        return 5;
    switch (type)
    {
    case 0:
        return flag ? 1 : 2;
    case 1:
        return 0;
    case 3:
        return 3;
    default:
        return 1;
    }
}

int QoXMLFileStorage::KindFromName(const char16_t* location)
{
    if (location == nullptr)
        return 1;
    // "book.dtd" gives 0; "book.xml", a name without extension and a null location give 1. JSON is
    // never recognised by name here.
    return QoString(location).GetExtension(true) == u"dtd" ? 0 : 1;
}

int QoXMLFileStorage::QueryHookB()
{
    return 0;
}

QoXMLFileStorageRecord* QoXMLFileStorage::FindRecordByTree(QoXMLData* tree)
{
    if (tree == nullptr)
        return nullptr;
    // Answers from the index, which knows the tree a record had when it was last filed. A change
    // of tree that is not followed by OnRecordKeysChanged would therefore be missed.
    const auto found = recordsByTree.find(tree);
    return found == recordsByTree.end() ? nullptr : FirstInGraphOrder(found->second);
}

QoXMLFileStorageRecord* QoXMLFileStorage::FindResolved(const char16_t* systemId, const char16_t* publicId,
                                                       const char16_t* uri, QoXMLData* ownerTree)
{
    // Only a catalog resolves identifiers.
    if (catalog == nullptr)
        return nullptr;
    QoString resolved;
    catalog->Resolve(resolved, systemId, publicId, uri);
    // Only looks among the enabled records and never loads one. If ownerTree belongs to a record,
    // that record gets a dependency on what is found.
    return FindRecordForTree(resolved.c_str(), false, ownerTree);
}

bool QoXMLFileStorage::ReloadLinkedDocument(QoXMLFileStorageRecord* record, QoXMLFileError& error)
{
    QoDocumentDependenciesElement* link = record ? record->GetDocumentLink() : nullptr;
    return link ? link->Reload(error) : false;
}

bool QoXMLFileStorage::MayParseRecord(QoXMLFileStorageRecord* /*record*/)
{
    // A derived store that answers false makes Synchronize leave the tree alone and return false.
    return true;
}

QoXMLFileStorageRecord* QoXMLFileStorage::FindRecordForTree(const char16_t* location, bool flag,
                                                            QoXMLData* ownerTree)
{
    return FindRecordByURL(location, flag, FindRecordByTree(ownerTree));
}

QoXMLFileStorageRecord* QoXMLFileStorage::FindRecordByName(const char16_t* name)
{
    return FindUntitledRecord(name);
}

QoXMLFileStorageRecord* QoXMLFileStorage::FindRecordByURL(const char16_t* location, bool /*flag*/,
                                                          QoDependenciesElement* owner)
{
    QoXMLFileError error;
    return FindRecord(location, owner, error, true);
}

QoXMLFileStorageRecord* QoXMLFileStorage::FindUntitledRecord(const char16_t* name)
{
    if (name == nullptr)
        return nullptr;
    // Only records without a file behind them count. The name is compared with the part behind the
    // last separator of either kind, and case matters: "New1.xml" finds "/tmp/New1.xml" but not
    // "/tmp/new1.xml".
    for (QoXMLFileStorageRecord* record = FirstRecord(); record; record = NextRecord())
    {
        if (record->IsBacked())
            continue;
        const QoString& text = record->GetIdentifierText();
        const char16_t* fileName = text.c_str();
        for (const char16_t* p = text.c_str(); *p; ++p)
            if (*p == u'/' || *p == u'\\')
                fileName = p + 1;
        if (std::u16string_view(fileName) == std::u16string_view(name))
            return record;
    }
    return nullptr;
}

QoXMLFileStorageRecord* QoXMLFileStorage::FirstRecord()
{
    // The graph itself remembers the place of the walk, so two walks cannot be nested: an inner
    // one would move the place from which the outer NextRecord goes on.
    for (QoDependenciesElement* element = First(); element; element = Next())
        if (QoXMLFileStorageRecord* record = AsRecord(element))
            return record;
    return nullptr;
}

QoXMLFileStorageRecord* QoXMLFileStorage::NextRecord()
{
    for (QoDependenciesElement* element = Next(); element; element = Next())
        if (QoXMLFileStorageRecord* record = AsRecord(element))
            return record;
    return nullptr;
}

QoXMLFileStorageRecord* QoXMLFileStorage::CurrentRecord()
{
    return AsRecord(Current());
}

bool QoXMLFileStorage::MayReplaceRecord(QoXMLFileStorageRecord* /*record*/)
{
    // A derived store that answers false stops StoreNewTree before it touches the record or its
    // file.
    return true;
}

int QoXMLFileStorage::ReleaseRecordByURL(const char16_t* location)
{
    QoXMLFileError error;
    // Only an enabled record is found; for any other location the answer is 0, the same as for no
    // record.
    QoXMLFileStorageRecord* record = FindRecord(location, nullptr, error, true);
    return record ? MarkChangedAndNotify(record, true) : 0;
}

int QoXMLFileStorage::ReleaseRecord(QoXMLFileStorageRecord* record, bool destroy)
{
    return record ? MarkChangedAndNotify(record, destroy) : 0;
}

bool QoXMLFileStorage::ReloadChangedRecords(const qovector<QoXMLFileStorageRecord*>& records)
{
    for (QoXMLFileStorageRecord* record : records)
    {
        // Acts on the states that CollectChangedRecords left in the records. The link is asked for
        // again because it may have gone since then. What happens next is up to
        // OnRecordChangedOnDisk, which does nothing in this class.
        const QoXMLFileStorageChangeState& state = record->GetChangeState();
        if (state.changed && state.hasLink && record->HasDocumentLink())
            OnRecordChangedOnDisk(record);
    }
    return true;
}

void QoXMLFileStorage::OnRecordChangedOnDisk(QoXMLFileStorageRecord* /*record*/) {}

namespace
{
// Whether the file of a local or archived record is not the one the store knows of; now and
// readable tell what it is.
bool FileDiffersFromKnown(QoXMLFileStorageRecord* record, int64_t& now, bool& readable)
{
    // With a known time of 100, a file now at 120 differs, and so does an older one put back at
    // 90, as the test is for inequality. A file that cannot be read differs while the known time
    // is not 0. Once CollectChangedRecords has set that time to 0 the missing file is quiet, until
    // it can be read again with a time other than 0.
    if ((record->GetKindFlags() & (QoURLKindFile | QoURLKindInArchive)) == 0)
        return false;
    int64_t stored = 0;
    readable = record->GetCurrentFileTime(now);
    record->GetFileTime(stored);
    if (readable)
        return now != stored;
    // A file already known to be gone is not reported again.
    return stored != 0;
}
} // namespace

void QoXMLFileStorage::CollectChangedRecords(QoChangedRecords& list)
{
    for (QoXMLFileStorageRecord* record = FirstRecord(); record; record = NextRecord())
    {
        int64_t now = 0;
        bool readable = false;
        if (!FileDiffersFromKnown(record, now, readable))
            continue;
        // Comes before the tests below, so the loss of a file is remembered even for a record that
        // is not reported.
        if (!readable)
            record->SetFileTime(0);
        if (!ChangeChecksEnabled() || !record->IsBacked() || !record->IsWatched())
            continue;
        record->SetChangeState(QoXMLFileStorageChangeState());
        // Kept for AcceptSeen, which later takes over exactly this state.
        list.NoteSeen(record, now, readable);
        const bool hasLink = record->HasDocumentLink();
        if (list.Contains(record))
        {
            // A record still in the list from an earlier check only gets its state renewed; Add
            // would enter it a second time and count it again.
            QoXMLFileStorageChangeState state;
            state.changed = 1;
            state.hasLink = hasLink ? 1 : 0;
            record->SetChangeState(state);
        }
        else
        {
            list.Add(record, hasLink, record->IsDocumentModified(), true);
        }
    }
}

bool QoXMLFileStorage::HasChangedRecords()
{
    if (!ChangeChecksEnabled())
        return false;
    for (QoXMLFileStorageRecord* record = FirstRecord(); record; record = NextRecord())
    {
        int64_t now = 0;
        bool readable = false;
        // Uses the same test as CollectChangedRecords but changes nothing, so a vanished file is
        // answered with true on each call until a collecting check has noted its loss.
        if (FileDiffersFromKnown(record, now, readable) && record->IsBacked() && record->IsWatched())
            return true;
    }
    return false;
}

// The maintainer's buffer calls this for XML records whenever reading starts at position 0, just
// before the serialiser starts over.
void QoXMLFileStorage::OnTextSerializerPrepared(QoXMLFileStorageRecord* /*record*/,
                                                const QoXMLDataTextOptions& /*options*/)
{
}

bool QoXMLFileStorage::ChangeChecksEnabled()
{
    return changeChecksEnabled;
}

QoXMLFileStorageRecord* QoXMLFileStorage::FindRecord(const char16_t* location, QoDependenciesElement* owner,
                                                     QoXMLFileError& /*error*/, bool activeOnly)
{
    if (location == nullptr || *location == 0)
        return nullptr;
    // A record of a local file is known by its path: a "file:" URL is looked up by the path it names,
    // a relative path by the path in the working folder.
    const QoString absolute = QoAbsoluteLocalLocation(location);
    location = absolute.c_str();
    QoString path;
    if (location[0] != u'/' && (GetURLKind(location, false) & QoURLKindFile))
    {
        QoResourceIdentifier(location).GetFilePath(path);
        location = path.c_str();
    }
    // A store may hold thousands of records: the index answers without reading them.
    const std::u16string key = LocationKey(location);
    // This list and the one walked below are copies, since OnRecordKeysChanged alters the lists of
    // the index during the loop.
    RecordList matches;
    if (const auto filed = recordsByKey.find(key); filed != recordsByKey.end())
        matches = filed->second;
    // A record without identifier text yet is asked now, and filed once it has one.
    for (QoXMLFileStorageRecord* record : RecordList(recordsWithoutKey))
    {
        const QoString& identifier = record->GetIdentifierText();
        if (identifier.IsEmpty())
            continue;
        // Noted here because matches was copied before this record got its place under the key.
        if (LocationKey(identifier.c_str()) == key)
            matches.push_back(record);
        OnRecordKeysChanged(record);
    }
    QoXMLFileStorageRecord* found = FirstInGraphOrder(matches);
    if (found == nullptr || (activeOnly && !found->IsEnabled()))
        return nullptr;
    if (owner)
    {
        found->SetFlags(QoDependenciesElement::FlagChanged | QoDependenciesElement::FlagDependencyChanged,
                        false);
        AddDependency(found, owner);
    }
    // While tracking is on, each record found is noted among the touched elements, with or without
    // an owner.
    if (IsRecordTracking())
        GetTouchedElements().push_back(found);
    return found;
}

// --- the look-up index ---

void QoXMLFileStorage::OnElementJoined(QoDependenciesElement* element)
{
    if (QoXMLFileStorageRecord* record = AsRecord(element))
        FileRecord(record);
}

void QoXMLFileStorage::OnElementLeft(QoDependenciesElement* element)
{
    // The element may be under destruction: it is known by its address only.
    UnfileRecord(element);
}

void QoXMLFileStorage::OnRecordKeysChanged(QoXMLFileStorageRecord* record)
{
    // A record outside this graph is not indexed; OnElementJoined files it when it joins. May be
    // called after the identifier or tree has changed, because UnfileRecord goes by what was
    // remembered at filing and not by the record's present values.
    if (record == nullptr || record->GetGraph() != this)
        return;
    UnfileRecord(record);
    FileRecord(record);
}

void QoXMLFileStorage::FileRecord(QoXMLFileStorageRecord* record)
{
    // The entry keeps the key and tree under which the record is filed, as these are needed to
    // find the lists again later. The record must not be filed already, or it would stand in a
    // list twice; OnRecordKeysChanged therefore unfiles first.
    IndexedRecord& entry = indexed[record];
    entry.record = record;
    const QoString& identifier = record->GetIdentifierText();
    if (identifier.IsEmpty())
        recordsWithoutKey.push_back(record);
    else
    {
        entry.key = LocationKey(identifier.c_str());
        recordsByKey[entry.key].push_back(record);
    }
    entry.tree = record->GetDocumentNode();
    if (entry.tree != nullptr)
        recordsByTree[entry.tree].push_back(record);
}

void QoXMLFileStorage::UnfileRecord(const QoDependenciesElement* element)
{
    // Uses the address only as a key and never reads through element. An element that was never
    // filed, such as one that is not a record, is ignored.
    const auto found = indexed.find(element);
    if (found == indexed.end())
        return;
    const IndexedRecord& entry = found->second;
    const auto drop = [record = entry.record](auto& map, const auto& key)
    {
        const auto listed = map.find(key);
        if (listed == map.end())
            return;
        // A list that becomes empty is removed with its key, so the maps do not fill up with
        // locations and trees that are no longer in use.
        std::erase(listed->second, record);
        if (listed->second.empty())
            map.erase(listed);
    };
    if (entry.key.empty())
        std::erase(recordsWithoutKey, entry.record);
    else
        drop(recordsByKey, entry.key);
    if (entry.tree != nullptr)
        drop(recordsByTree, entry.tree);
    // Must come last: entry, and the key and tree handed to drop, live in this element.
    indexed.erase(found);
}

QoXMLFileStorageRecord* QoXMLFileStorage::FirstInGraphOrder(const RecordList& records)
{
    // The graph walks its nodes in the order of their addresses.
    QoXMLFileStorageRecord* first = nullptr;
    // Records that share a key or tree are thus answered as a walk over the graph would meet them.
    // std::less is used because a plain comparison of unrelated pointers has no guaranteed order.
    // An empty list gives null.
    for (QoXMLFileStorageRecord* record : records)
        if (first == nullptr || std::less<const QoDependenciesNode*>()(record->GetNode(), first->GetNode()))
            first = record;
    return first;
}

void QoXMLFileStorage::ResolveLocation(QoString& out, const char16_t* location, const char16_t* publicId)
{
    // A relative path of the caller's names a file in the working folder.
    const QoString absolute = QoAbsoluteLocalLocation(location);
    if (catalog == nullptr)
    {
        out = absolute;
        return;
    }
    // A null location is passed on as null, not as an empty text, so that the catalog can tell
    // that only a public identifier was given.
    catalog->Resolve(out, location ? absolute.c_str() : nullptr, publicId, nullptr);
    // A relative answer of the catalog lies in the program's folder.
    if (QoString::IsRelativePath(out.c_str(), true))
        out = baseFolder + out;
}

void QoXMLFileStorage::ResolveWithBase(QoString& out, const char16_t* location, const char16_t* base)
{
    // Unlike ResolveLocation this uses neither the working folder nor the program's folder: a
    // result that is still relative is joined to base, and without a base it stays relative.
    if (catalog)
        catalog->ResolveSystem(out, location);
    else
        out = location ? location : u"";
    if (base && QoString::IsRelativePath(out.c_str(), true))
        out = ResolveURI(base, out.c_str(), out.c_str(), nullptr, 0, false);
}

void QoXMLFileStorage::AddListener(QoXMLFileStorageListener* listener)
{
    if (listener == nullptr)
        return;
    // A listener already present is not added again, so it hears of each new record once. The
    // store keeps the bare pointer and never deletes it, so a listener has to be removed before it
    // ends.
    for (QoXMLFileStorageListener* present : listeners)
        if (present == listener)
            return;
    listeners.push_back(listener);
}

void QoXMLFileStorage::RemoveListener(QoXMLFileStorageListener* listener)
{
    for (auto it = listeners.begin(); it != listeners.end(); ++it)
        if (*it == listener)
        {
            listeners.erase(it);
            return;
        }
}

// --- the product's store ---

OntoforgeXMLFileStorage::OntoforgeXMLFileStorage(QoXMLCatalog* catalog, QoApplicationInterface* application)
    : QoXMLFileStorage(catalog, application, GetValidatorEntityPool(), &QoIODefaultEventHandler::Instance())
{
}

OntoforgeXMLFileStorage::~OntoforgeXMLFileStorage() = default;

void OntoforgeXMLFileStorage::AddRecord(QoXMLFileStorageRecord* record)
{
    QoXMLFileStorage::AddRecord(record);
    // Only a record that already has its tree when it is added joins the current document's list,
    // as those of StoreNewTree do. One that OpenRecord has just created has no tree at this point
    // and is not listed.
    if (GetApplication() == nullptr || record->GetDocumentNode() == nullptr)
        return;
    if (QoLoadedFilesDocument* document = GetApplication()->GetCurrentDocument())
        document->GetRecords().push_back(record);
}

void OntoforgeXMLFileStorage::OnRecordChangedOnDisk(QoXMLFileStorageRecord* record)
{
    // A record that has left this store in the meantime is ignored. For the others the linked
    // document itself decides whether it takes changes from outside.
    if (record == nullptr || record->GetGraph() != this)
        return;
    QoDocumentDependenciesElement* link = record->GetDocumentLink();
    if (link && link->AcceptsOutsideChanges())
        link->OnOutsideChange();
}

void OntoforgeXMLFileStorage::OnElementRemoved(QoDependenciesElement* element)
{
    // The base class ends the watching of the folder first; then the linked document learns that
    // its record is gone.
    QoXMLFileStorage::OnElementRemoved(element);
    if (QoXMLFileStorageRecord* record = AsRecord(element))
        if (QoDocumentDependenciesElement* link = record->GetDocumentLink())
            link->OnRecordRemoved();
}

// --- process-wide functions ---

void SetValidatorEntityPool(QoDependenciesElement* pool)
{
    // Read when an OntoforgeXMLFileStorage is constructed, so the pool has to be set before that;
    // a later call does not change stores that already exist.
    validatorEntityPool = pool;
}

QoDependenciesElement* GetValidatorEntityPool()
{
    return validatorEntityPool;
}

void SetStoreEndingHandler(QoStoreEndingHandler handler)
{
    // There is one handler for the process, and a later call replaces it. Each store's destructor
    // calls it while the records and trees still exist; null switches the call off.
    storeEndingHandler = handler;
}

QoStoreEndingHandler GetStoreEndingHandler()
{
    return storeEndingHandler;
}

QoXMLData* CreateDocumentNodeForKind(int kind)
{
    // The caller owns the new node. Kind 3 takes the default branch, so a JSON tree also sits
    // under an XML document node; Update relies on this when it parses JSON.
    switch (kind)
    {
    case 0:
        return new QoXMLDataDTDDocStruct();
    case 2:
        return new QoXMLDataXMLEntityDocStruct();
    default:
        return new QoXMLDataXMLDocStruct();
    }
}

int DocumentKindOfTree(QoXMLData* node)
{
    // Roughly the reverse of CreateDocumentNodeForKind, but 3 is never answered. A null node and a
    // node that is no document give 5, which makes LoadDocument work out the kind itself.
    if (node == nullptr)
        return 5;
    switch (node->GetKind())
    {
    case QoXMLDataKind::XMLDocument:
        return 1;
    case QoXMLDataKind::XMLEntity:
        return 2;
    case QoXMLDataKind::DTDDocument:
        return 0;
    default:
        return 5;
    }
}
