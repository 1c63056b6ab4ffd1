#pragma once

// The zip layer of the resolver chain: members of zip archives ('set.zip|zip/a.owl', nested as
// 'o.zip|zip/in.zip|zip/a.owl') read and write like files, and the archive itself ('set.zip|zip')
// reads as an XML listing and takes a written listing back to delete entries.
//
// Every archive in use is copied into a temporary file and cached per archive location; the
// archive library works on that copy only. A member is written by building a new copy without it
// and appending the new member; the change is carried into the enclosing archives and the outermost
// copy is written back through the resolver chain. A save that fails anywhere leaves both the
// cached copies and the archive as they were.

#include <cstdint>
#include <memory>
#include <vector>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIOInput.h"
#include "io/resolver/QoIOOutput.h"
#include "io/resolver/QoIOQueries.h"
#include "io/zip/QoZip.h"

class QoXMLData;

// Reasons of the QoIOError this layer throws.
enum : int32_t
{
    QoZipReasonMemberRead = 17,
    QoZipReasonEncryptedMemberRead = 18,
    QoZipReasonMemberWrite = 19,
    QoZipReasonMemberNotFound = 20,
    QoZipReasonBadZip = 21,
    QoZipReasonBadDirectory = 22,
    QoZipReasonReadSharing = 23,
    QoZipReasonWriteSharing = 24,
    QoZipReasonInternalFile = 25,
};

// Operation kind of the internal file errors.
constexpr int32_t QoZipKindInternalFile = 8;

// One temporary copy of an archive: a cached archive, or a new copy being built.
class QoXMLFileIOZipInfo : public QoReferenceCounted
{
public:
    QoXMLFileIOZipInfo() = default;
    QoXMLFileIOZipInfo(const QoXMLFileIOZipInfo&) = delete;
    QoXMLFileIOZipInfo& operator=(const QoXMLFileIOZipInfo&) = delete;
    // Deletes the listing, closes the archive and deletes the temporary copy.
    ~QoXMLFileIOZipInfo() override;

    // Builds the listing from m_zip when there is none; false when the directory cannot be read.
    bool BuildZipListing(const char16_t* archiveFileName);
    void DropListing();
    // Closes the archive, drops the listing and deletes the temporary copy.
    void DropCopy();
    // The copy is about to change: readers kept for reuse go.
    void CopyChanging();
    // A reader of the copy that a closed stream left, or null.
    std::unique_ptr<QoZip> TakeIdleReader();
    // Keeps a stream's reader for the next stream, when it still reads the current copy.
    void ReturnIdleReader(std::unique_ptr<QoZip> reader, uint64_t generation);

    // The enclosing archive's record, or for a copy being built the record it replaces.
    QoRefHandle<QoXMLFileIOZipInfo> m_parent;
    QoString m_tempPath;
    QoZip m_zip;
    QoXMLData* m_listing = nullptr; // owned
    uint64_t m_readers = 0;
    uint64_t m_writers = 0;
    // Counts the changes of the copy, so that a reader opened on an older copy is not kept.
    uint64_t m_generation = 0;

private:
    // Opening an archive reads its whole directory: members read one after another share readers.
    std::vector<std::unique_ptr<QoZip>> m_idleReaders;
};

// A cached archive, kept in a process-wide list by its location.
class QoXMLFileIOZipInfoRecord : public QoXMLFileIOZipInfo
{
public:
    explicit QoXMLFileIOZipInfoRecord(const QoResourceIdentifier& key);
    ~QoXMLFileIOZipInfoRecord() override;

    static QoXMLFileIOZipInfoRecord* Find(const QoResourceIdentifier& key);
    static QoXMLFileIOZipInfoRecord* First();
    QoXMLFileIOZipInfoRecord* Next() const { return m_next; }

    // The archive location without a trailing empty archive path.
    QoResourceIdentifier m_location;

private:
    QoXMLFileIOZipInfoRecord* m_prev = nullptr;
    QoXMLFileIOZipInfoRecord* m_next = nullptr;
};

using QoXMLFileIOZipInfoRecordHandle = QoRefHandle<QoXMLFileIOZipInfoRecord>;

// An event handler that passes everything on, filing reported lines under one location.
class QoIOEventHandlerForward final : public QoIOEventHandler
{
public:
    QoIOEventHandlerForward(QoIOEventHandler* inner, const QoResourceIdentifier& location)
        : m_inner(inner), m_location(location)
    {
    }
    ~QoIOEventHandlerForward() = default;

    int32_t& OnError(int32_t& answer, const QoIOError& error) override;
    int32_t& OnQuestion(int32_t& answer) override;
    int32_t& OnConnectionError(int32_t& answer, const QoIOError& error, QoString& proxyHost,
                               uint16_t& proxyPort, QoString& proxyUser, QoString& proxyPassword) override;
    int32_t& OnProxyError(int32_t& answer, const QoIOError& error, QoString& proxyHost, uint16_t& proxyPort,
                          QoString& proxyUser, QoString& proxyPassword) override;
    int32_t& OnAuthorizationError(int32_t& answer, const QoIOError& error, QoString& user,
                                  QoString& password) override;
    bool DetectEncoding(const QoResourceIdentifier& resource, const char16_t* text, uint64_t length,
                        QoString& name) override;
    bool GetDefaultEncoding(const QoResourceIdentifier& resource, QoString& name) override;
    int32_t& QueryCodes(int32_t& answer, const QoResourceIdentifier& resource, QoString& name,
                        int32_t& code) override;
    const char16_t* GetLineBreak(const char16_t* proposed) override;
    bool ShouldWriteByteOrderMark(const QoResourceIdentifier& resource, bool isUTF8, bool current) override;
    int32_t& OnWarning(int32_t& answer, const QoResourceIdentifier& resource,
                       QoXMLAppOutputMsgLine* line) override;
    int32_t& QueryContinue(int32_t& answer, const QoResourceIdentifier& resource) override;
    void ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line) override;
    void NotifyResource(const QoResourceIdentifier& resource) override;
    void EndRead(const QoResourceIdentifier& resource) override;
    void BeginWrite(const QoResourceIdentifier& resource) override;
    void EndWrite(const QoResourceIdentifier& resource, bool success) override;
    void BeginArchiveUpdate(const QoResourceIdentifier& resource) override;
    void EndArchiveUpdate(const QoResourceIdentifier& resource, bool success) override;
    int QueryResourceKind(const QoResourceIdentifier& resource) override;
    QoXMLAppOutputMsgLineVector* GetMessages(const QoResourceIdentifier& resource) override;
    size_t EraseMessages(const QoResourceIdentifier& resource) override;
    void ClearMessages() override;

private:
    QoIOEventHandler* m_inner; // not owned
    QoResourceIdentifier m_location;
};

// What the zip input and output share.
class QoXMLFileIOZipStream
{
public:
    QoXMLFileIOZipStream(const QoIOAccessOptions& options, bool isOutput)
        : m_options(options), m_isOutput(isOutput)
    {
    }
    QoXMLFileIOZipStream(const QoXMLFileIOZipStream&) = delete;
    QoXMLFileIOZipStream& operator=(const QoXMLFileIOZipStream&) = delete;
    ~QoXMLFileIOZipStream();

    void Open(const QoResourceIdentifier& location, QoIOEventHandler* handler);
    uint32_t Read(const QoResourceIdentifier& location, QoIOEventHandler* handler, void* buffer,
                  uint32_t count);
    uint32_t Write(const QoResourceIdentifier& location, QoIOEventHandler* handler, const void* data,
                   uint32_t count);
    void Flush(const QoResourceIdentifier& location, QoIOEventHandler* handler);
    void Close();

private:
    QoIOAccessOptions m_options;
    QoXMLFileIOZipInfoRecordHandle m_archive;  // the archive record while open
    QoRefHandle<QoXMLFileIOZipInfo> m_writer;  // the new copy while a member is written
    QoTextFrameBuffer m_listingText;           // the listing's text while it is read
    const char16_t* m_listingWindow = nullptr; // unread characters of the current window
    uint64_t m_listingLeft = 0;
    std::vector<unsigned char> m_listingBuffer; // the bytes written to a listing location
    std::unique_ptr<QoZip> m_reader;            // this stream's reader of a member
    uint64_t m_readerGeneration = 0;            // the copy it reads
    bool m_isOutput;
    bool m_entryOpen = false;
    bool m_counted = false;          // the record's reader or writer count includes this stream
    bool m_listingCommitted = false; // a later flush without new bytes has nothing to commit
};

class QoXMLFileIOInputZip : public QoIOInput
{
public:
    QoXMLFileIOInputZip(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                        const QoIOAccessOptions& options)
        : QoIOInput(handler, location), m_stream(options, false)
    {
    }
    ~QoXMLFileIOInputZip() override { Close(); }
    void Open() override { m_stream.Open(location, handler); }
    void Close() override { m_stream.Close(); }
    uint32_t Read(void* buffer, uint32_t count) override
    {
        return m_stream.Read(location, handler, buffer, count);
    }

private:
    QoXMLFileIOZipStream m_stream;
};

class QoXMLFileIOOutputZip : public QoIOOutput
{
public:
    QoXMLFileIOOutputZip(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                         const QoIOAccessOptions& options)
        : QoIOOutput(handler, location), m_stream(options, true)
    {
    }
    // A member written without a commit leaves the archive as it was.
    ~QoXMLFileIOOutputZip() override { Close(); }
    void Open() override { m_stream.Open(location, handler); }
    void Close() override { m_stream.Close(); }
    // Commits the member or the listing: the archive is rewritten and written back.
    void Flush() override { m_stream.Flush(location, handler); }
    uint32_t Write(const void* data, uint32_t count) override
    {
        return m_stream.Write(location, handler, data, count);
    }

private:
    QoXMLFileIOZipStream m_stream;
};

class QoXMLFileIOQueriesZip : public QoIOQueries
{
public:
    using QoIOQueries::QoIOQueries;
    // Answers for the outermost archive file.
    bool IsReadOnly(bool& readOnly) override;
    bool GetSize(uint64_t& size) override;
};

// Installs the layer in front of the current resolver hook; later calls do nothing.
void InstallZipIOHook();
void* ZipIOHook(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                const QoIOAccessOptions& options, int32_t requestKind);

// The record of an archive with a loaded, open copy; one reference is the caller's. Throws QoIOError.
QoXMLFileIOZipInfoRecordHandle OpenZipArchiveRecord(const QoIOAccessOptions& options, bool forWriting,
                                                    const QoResourceIdentifier& location,
                                                    QoIOEventHandler* handler);

// Pins of the file store: the archive of an open document keeps its copy.
void PinZipArchive(const QoResourceIdentifier& location);
void UnpinZipArchive(const QoResourceIdentifier& location);
void MoveZipArchivePin(const QoResourceIdentifier& oldLocation, const QoResourceIdentifier& newLocation);
// Drops the copies of the outermost archive of location and of everything inside it; with
// onlyUnshared, copies that something else still holds stay.
void CloseZipArchiveCopies(const QoResourceIdentifier& location, bool onlyUnshared);
void RebaseZipArchiveRecords(const QoResourceIdentifier& oldArchive, const QoResourceIdentifier& newArchive);

// A new empty file in the temporary folder; false when none can be made.
bool MakeZipTempFileName(QoString& out);
