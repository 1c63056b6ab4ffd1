/*
 * Serves zip archives and their members, nested archives included, as inputs, outputs and queries
 * behind a resolver hook. Each archive in use has a record in one global list, and the record
 * holds a temporary copy that streams read from. A write builds a second archive beside that copy;
 * Flush then swaps it in, repacks it into every enclosing archive and, if the options ask for it,
 * writes the outermost file back. A stream goes through Open, then Read or Write, then Flush for
 * output, then Close. Closing a member output without Flush discards what was written.
 */
#include "io/zip/QoZipResolver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "Libs/qocore/QoLocationText.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "io/resolver/QoIOResolver.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/zip/QoZipListing.h"
#include "io/zip/QoZipResolverMessageLines.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/PathText.h"

namespace qozipresolver
{
// Blocks of the copies between the archive's location and its temporary copy.
constexpr uint32_t kCopyBlock = 30000;

// ZipIOHook hands on to this hook whatever it does not serve itself, which includes the plain
// archive files that this code opens for its own copies.
QoIOResolverHook previousHook = nullptr;
// Head of the doubly linked list of all records. Constructing a record links it in and destroying
// it takes it out, so the list itself holds no references.
QoXMLFileIOZipInfoRecord* firstRecord = nullptr;
// Number of commits now running inside one another. A handler called during a commit may save into
// an archive and so start another one; only the commit at depth 1 writes the outermost file back.
int commitDepth = 0;

std::string Utf8(const QoString& text)
{
    return QoUTF16ToUTF8(text.View());
}

// An empty path means that there is no copy. A failed unlink is ignored, since callers use this
// for clean-up, partly from destructors and while an exception is being handled.
void DeleteFileQuietly(const QoString& path)
{
    if (!path.IsEmpty())
        ::unlink(Utf8(path).c_str());
}

// Opening with "wb" creates the file or cuts it to zero bytes. ExtractNestedArchive uses this to
// start a nested archive that its enclosing archive does not hold yet.
bool TruncateFile(const QoString& path)
{
    std::FILE* file = std::fopen(Utf8(path).c_str(), "wb");
    return file != nullptr && std::fclose(file) == 0;
}

uint64_t FileSize(const QoString& path)
{
    struct stat status
    {
    };
    // A file that cannot be examined counts as 0 bytes, so it adds nothing to the total of
    // unpacked nested archives.
    return ::stat(Utf8(path).c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

bool IsInsideArchive(const QoResourceIdentifier& location)
{
    return location.HasArchivePath() && !location.GetArchivePaths().empty();
}

// The location without its trailing empty archive path: the key of an archive's record.
QoResourceIdentifier ArchiveKey(const QoResourceIdentifier& location)
{
    QoResourceIdentifier key(location);
    if (key.IsArchive())
        key.RemoveLastArchivePath();
    return key;
}

// The archive that holds a location inside an archive.
QoResourceIdentifier EnclosingArchive(const QoResourceIdentifier& location)
{
    QoResourceIdentifier archive(location);
    archive.RemoveLastArchivePath();
    return archive;
}

// The name of the last archive path inside its archive: one leading '/' removed, escapes decoded.
QoString MemberName(const QoResourceIdentifier& location)
{
    const auto& paths = location.GetArchivePaths();
    if (paths.empty())
        return QoString();
    const QoString& path = paths.back();
    const char16_t* text = path.c_str();
    size_t length = static_cast<size_t>(path.GetLength());
    // The slash is removed before decoding, and only one of them: '/a%20b.xml' gives 'a b.xml',
    // while '//x' gives '/x'.
    if (length > 0 && (text[0] == u'/' || text[0] == u'\\'))
    {
        ++text;
        --length;
    }
    QoString name;
    name.AssignPercentDecoded(text, length);
    return name;
}

QoString FilePathOf(const QoResourceIdentifier& location)
{
    QoString path;
    location.GetFilePath(path);
    return path;
}

// The archive as a plain location, so that the chain behind this layer serves it.
QoResourceIdentifier PlainArchive(const QoResourceIdentifier& key)
{
    QoResourceIdentifier plain(key);
    plain.SetArchivePathMode(false);
    return plain;
}

// Reports the message to the handler first and then throws an error carrying the same line. The
// local handle takes newLine over, so callers pass a fresh object and do not free it. Control
// never returns to the caller, which is why the checks that use it need no else branch.
[[noreturn]] void Raise(QoIOEventHandler* handler, const QoResourceIdentifier& location, int32_t kind,
                        int32_t reason, QoXMLAppOutputMsgLine* newLine)
{
    const QoXMLAppOutputMsgLineHandle line(newLine);
    handler->ReportMessage(location, line.GetPointer());
    throw QoIOError(kind, location, reason, line.GetPointer());
}

[[noreturn]] void RaiseInternalFileError(QoIOEventHandler* handler, const QoResourceIdentifier& location)
{
    QoString path;
    location._GetFilePath(path, false);
    Raise(handler, location, QoZipKindInternalFile, QoZipReasonInternalFile,
          new QoXMLFileIOZipMsgLine_InternalFileError(path));
}

[[noreturn]] void RaiseMemberReadError(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                                       const QoString& archivePath, const QoString& member, int32_t kind,
                                       bool encrypted)
{
    Raise(handler, location, kind, encrypted ? QoZipReasonEncryptedMemberRead : QoZipReasonMemberRead,
          new QoXMLFileIOZipMsgLine_MemberReadError(archivePath, member, encrypted));
}

// Tells RaiseMemberError that a failure belongs to writing. It then reports a write error without
// looking at the error code of the zip.
bool IsWriting(int32_t kind)
{
    return kind == QoIOError::KindOpenOutput || kind == QoIOError::KindWrite || kind == 5;
}

// The error of a member operation that failed in zip, named after the stream's location.
[[noreturn]] void RaiseMemberError(QoIOEventHandler* handler, const QoResourceIdentifier& location,
                                   int32_t kind, QoZip* zip)
{
    // ArchiveKey strips a trailing empty archive path first, so if the location is itself a nested
    // archive, the message names that archive as the member and the one around it as the
    // container.
    const QoResourceIdentifier key = ArchiveKey(location);
    const QoString member = MemberName(key);
    const QoString archivePath = FilePathOf(EnclosingArchive(key));
    if (IsWriting(kind))
        Raise(handler, location, kind, QoZipReasonMemberWrite,
              new QoXMLFileIOZipMsgLine_MemberWriteError(archivePath, member));
    if (zip != nullptr && zip->GetErrorCode() == QoZip::kErrorNoEntry)
        Raise(handler, location, kind, QoZipReasonMemberNotFound,
              new QoXMLFileIOZipMsgLine_MemberNotFound(archivePath, member));
    // zip is null when the member's name was refused before any archive was asked. The failure is
    // then reported as an ordinary read error, not as an encrypted one.
    const bool encrypted =
        zip != nullptr && (zip->GetErrorCode() == QoZip::kErrorEncrypted || zip->IsCurrentEntryEncrypted());
    RaiseMemberReadError(handler, location, archivePath, member, kind, encrypted);
}

// Copies the archive's bytes into the temporary file through the chain behind this layer. An
// archive that does not exist yet gives an empty copy when it is to be written; every other failure
// passes on, so that an archive that cannot be read is never replaced by a new one.
void CopyArchiveIntoFile(const QoResourceIdentifier& key, const QoString& tempPath, QoIOEventHandler* handler,
                         const QoIOAccessOptions& options, bool forWriting,
                         const QoResourceIdentifier& location)
{
    // Changes a copy of the options, so the wider share mode applies to this one input and not to
    // the caller's stream.
    QoIOAccessOptions shared = options;
    shared.inputShareMode |= 3;
    std::unique_ptr<QoIOInput> input(OpenIOInput(PlainArchive(key), handler, shared));
    try
    {
        input->Open();
    }
    catch (const QoIOError& error)
    {
        // The temporary file already exists with zero bytes, because mkstemp created it, so
        // returning here leaves an empty copy behind.
        if (forWriting && error.IsNotFound())
            return;
        throw;
    }
    std::FILE* file = std::fopen(Utf8(tempPath).c_str(), "wb");
    if (file == nullptr)
        RaiseInternalFileError(handler, location);
    // Closes the file if a read or write below throws. The normal path releases it and calls
    // fclose itself, because buffered data may only fail to reach the disk at that point and the
    // result has to be checked.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    std::vector<unsigned char> block(kCopyBlock);
    for (;;)
    {
        const uint32_t count = input->Read(block.data(), kCopyBlock);
        if (count == 0)
            break;
        if (std::fwrite(block.data(), 1, count, file) != count)
            RaiseInternalFileError(handler, location);
    }
    input->Close();
    if (std::fclose(closer.release()) != 0)
        RaiseInternalFileError(handler, location);
}

// Declared ahead because OpenRecord and ExtractNestedArchive call each other: a nested archive
// needs the record of its enclosing archive, which may be nested in turn.
QoXMLFileIOZipInfoRecordHandle OpenRecord(const QoIOAccessOptions& options, bool forWriting,
                                          const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                          uint64_t& extracted);

// Opens the copy for reading unless it is open already. Bytes that are no usable archive raise an
// error whose kind follows the direction of the stream, so a writer sees a failed output and a
// reader a failed input.
void EnsureOpen(QoXMLFileIOZipInfoRecord& record, const QoResourceIdentifier& location,
                QoIOEventHandler* handler, bool forWriting)
{
    if (record.m_zip.IsOpen())
        return;
    if (!record.m_zip.Open(record.m_tempPath.c_str(), 0))
        Raise(handler, location, forWriting ? QoIOError::KindOpenOutput : QoIOError::KindOpenInput,
              QoZipReasonBadZip, new QoXMLFileIOZipMsgLine_BadZip(FilePathOf(location)));
}

// Extracts a nested archive from its enclosing archive into the record's copy. Only a member that
// does not exist yet, when it is to be written, starts empty.
void ExtractNestedArchive(QoXMLFileIOZipInfoRecord& record, const QoIOAccessOptions& options, bool forWriting,
                          const QoResourceIdentifier& location, QoIOEventHandler* handler,
                          uint64_t& extracted)
{
    // The enclosing archive is opened first, so the recursion runs outwards until it reaches a
    // plain file and the copies are then filled from the outside in. Keeping the parent in
    // m_parent gives CommitZipArchive the chain that it later follows outwards.
    const QoResourceIdentifier enclosing = EnclosingArchive(record.m_location);
    QoXMLFileIOZipInfoRecordHandle parent = OpenRecord(options, forWriting, enclosing, handler, extracted);
    record.m_parent = parent.GetPointer();
    const QoString member = MemberName(record.m_location);
    const QoString archivePath = FilePathOf(parent->m_location);
    // An archive directly inside a file has one archive path, and every further level adds one, so
    // the number of paths is the nesting depth. A name that IsSafeEntryName refuses ends in the
    // same read error.
    if (record.m_location.GetArchivePaths().size() > static_cast<size_t>(QoZipLimits::kMaxNestingDepth) ||
        !QoZip::IsSafeEntryName(member.c_str()))
        RaiseMemberReadError(handler, location, archivePath, member, QoIOError::KindOpenInput, false);
    QoZip& source = parent->m_zip;
    if (!source.ExtractToFile(member.c_str(), record.m_tempPath.c_str()))
    {
        // Only a missing entry may start empty. If any other failure did so, the next commit would
        // put a nearly empty archive in place of one that exists but could not be read.
        if (forWriting && source.GetErrorCode() == QoZip::kErrorNoEntry && TruncateFile(record.m_tempPath))
            return;
        const bool encrypted =
            source.GetErrorCode() == QoZip::kErrorEncrypted || source.IsCurrentEntryEncrypted();
        RaiseMemberReadError(handler, location, archivePath, member, QoIOError::KindOpenInput, encrypted);
    }
    // Archives nested in archives may not add up to more than one request may unpack.
    extracted += FileSize(record.m_tempPath);
    if (extracted > QoZipLimits::kMaxNestedTotal)
        RaiseMemberReadError(handler, location, archivePath, member, QoIOError::KindOpenInput, false);
}

// Finds or creates the record of location's archive and makes sure that it has an open copy. With
// reload set an existing copy is fetched again, and so are those of the enclosing archives,
// because the same options go up the chain.
QoXMLFileIOZipInfoRecordHandle OpenRecord(const QoIOAccessOptions& options, bool forWriting,
                                          const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                          uint64_t& extracted)
{
    const QoResourceIdentifier key = ArchiveKey(location);
    QoXMLFileIOZipInfoRecord* found = QoXMLFileIOZipInfoRecord::Find(key);
    QoXMLFileIOZipInfoRecordHandle record(found ? found : new QoXMLFileIOZipInfoRecord(key));
    const bool nested = key.IsInArchive();

    // A record may exist without a usable copy: pins create records that have none,
    // CloseZipArchiveCopies drops copies, and a failed load leaves one closed. All three fail this
    // test and load again.
    if (!options.reload && !record->m_tempPath.IsEmpty() && record->m_zip.IsOpen())
    {
        // RebaseZipArchiveRecords clears the parent of moved records. The link is restored here,
        // since without it a commit would take a nested archive for the outermost file.
        if (!record->m_parent && nested)
            record->m_parent =
                OpenRecord(options, forWriting, EnclosingArchive(key), handler, extracted).GetPointer();
        return record;
    }

    // The old copy stays on disk until the new one has loaded. Idle readers, the open zip and the
    // cached listing all belong to the old copy, so they go before the path changes.
    QoString previous = record->m_tempPath;
    record->CopyChanging();
    record->m_zip.Close();
    record->DropListing();
    QoString fresh;
    if (!MakeZipTempFileName(fresh))
        RaiseInternalFileError(handler, location);
    record->m_tempPath = fresh;
    try
    {
        if (nested)
            ExtractNestedArchive(*record, options, forWriting, location, handler, extracted);
        else
            CopyArchiveIntoFile(key, fresh, handler, options, forWriting, location);
        EnsureOpen(*record, location, handler, forWriting);
    }
    catch (const QoIOError&)
    {
        // The record keeps the new copy closed, so that the next use loads again.
        DeleteFileQuietly(previous);
        throw;
    }
    catch (...)
    {
        // An exception of another type, such as std::bad_alloc, says nothing about the archive, so
        // the record returns to its earlier copy and opens it again.
        DeleteFileQuietly(fresh);
        record->m_tempPath = previous;
        if (!previous.IsEmpty())
            record->m_zip.Open(previous.c_str(), 0);
        throw;
    }
    DeleteFileQuietly(previous);
    return record;
}

// A new copy being built for record: a new temporary file with a new archive (mode 1).
QoRefHandle<QoXMLFileIOZipInfo> NewWriter(QoXMLFileIOZipInfo* record, const QoResourceIdentifier& location,
                                          QoIOEventHandler* handler)
{
    // The writer is no record and never enters the list. Its parent link holds the record while
    // the new archive is built. If the writer is released before a commit takes its file over, its
    // destructor deletes that file.
    QoRefHandle<QoXMLFileIOZipInfo> writer(new QoXMLFileIOZipInfo());
    writer->m_parent = record;
    if (!MakeZipTempFileName(writer->m_tempPath) || !writer->m_zip.Open(writer->m_tempPath.c_str(), 1))
        RaiseInternalFileError(handler, location);
    return writer;
}

// The copies that a commit replaced, put back when anything after the replacement fails.
class ZipCommitTransaction
{
public:
    ZipCommitTransaction() = default;
    ZipCommitTransaction(const ZipCommitTransaction&) = delete;
    ZipCommitTransaction& operator=(const ZipCommitTransaction&) = delete;
    ~ZipCommitTransaction()
    {
        // Runs backwards through the replacements. After Commit only the old files are deleted.
        // Otherwise each record drops its new copy and any listing set during the commit, then
        // takes its old path back and opens it.
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
        {
            QoXMLFileIOZipInfo& record = *it->first;
            if (committed)
            {
                DeleteFileQuietly(it->second);
                continue;
            }
            record.CopyChanging();
            record.m_zip.Close();
            record.DropListing();
            DeleteFileQuietly(record.m_tempPath);
            record.m_tempPath = it->second;
            record.m_zip.Open(record.m_tempPath.c_str(), 0);
        }
    }

    // The finished copy of writer (closed) becomes record's copy.
    void Replace(QoXMLFileIOZipInfo& record, QoXMLFileIOZipInfo& writer, const QoResourceIdentifier& location,
                 QoIOEventHandler* handler)
    {
        // Closes everything that still uses the old copy before its path changes. CopyChanging
        // also raises the generation, so readers that streams still hold are not put back among
        // the idle ones later.
        record.CopyChanging();
        record.m_zip.Close();
        record.DropListing();
        // Noted before the path changes, so that a failed Open below already finds the old path
        // here and the destructor can restore it.
        replaced.emplace_back(QoRefHandle<QoXMLFileIOZipInfo>(&record), record.m_tempPath);
        record.m_tempPath = writer.m_tempPath;
        // The file now belongs to record. Left in the writer, the path would make the writer's
        // destructor delete the archive just put in place.
        writer.m_tempPath.Clear();
        if (!record.m_zip.Open(record.m_tempPath.c_str(), 0))
            RaiseInternalFileError(handler, location);
    }

    void Commit() { committed = true; }

private:
    std::vector<std::pair<QoRefHandle<QoXMLFileIOZipInfo>, QoString>> replaced;
    bool committed = false;
};

// Counts a commit for as long as it runs and takes it off again when an exception ends it.
class ZipCommitDepth
{
public:
    ZipCommitDepth() { ++commitDepth; }
    ~ZipCommitDepth() { --commitDepth; }
    ZipCommitDepth(const ZipCommitDepth&) = delete;
    ZipCommitDepth& operator=(const ZipCommitDepth&) = delete;
};

// Writes the outermost archive's copy to its real location. The output is opened before the
// handler hears of the update, so a target that cannot be opened fails early. An inner commit, at
// depth 2 or more, returns without writing, because the outer one copies the file afterwards and
// so includes the inner changes.
void WriteArchiveBack(QoXMLFileIOZipInfoRecord& outermost, QoXMLFileIOZipInfoRecord& record,
                      const QoResourceIdentifier& location, QoIOEventHandler* handler,
                      const QoIOAccessOptions& options, bool listingWritten)
{
    QoIOEventHandlerForward forward(handler, location);
    std::unique_ptr<QoIOOutput> output;
    if (commitDepth == 1)
    {
        output.reset(OpenIOOutput(PlainArchive(outermost.m_location), &forward, options));
        output->Open();
    }
    if (listingWritten)
    {
        // What the handler saves into the archive meanwhile must not meet this writer.
        --record.m_writers;
        try
        {
            handler->BeginArchiveUpdate(location);
        }
        catch (...)
        {
            ++record.m_writers;
            throw;
        }
        ++record.m_writers;
    }
    if (commitDepth != 1)
        return;
    try
    {
        std::FILE* file = std::fopen(Utf8(outermost.m_tempPath).c_str(), "rb");
        if (file == nullptr)
            RaiseInternalFileError(handler, location);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
        std::vector<unsigned char> block(kCopyBlock);
        for (;;)
        {
            const size_t count = std::fread(block.data(), 1, kCopyBlock, file);
            if (count > 0 && output->WriteFully(block.data(), count) != count)
                RaiseInternalFileError(handler, location);
            // A short block means the end of the file or an error, and ferror tells them apart. A
            // copy of 60000 bytes takes three rounds: 30000, 30000 and then 0, which writes
            // nothing and ends the loop.
            if (count < kCopyBlock)
            {
                if (std::ferror(file))
                    RaiseInternalFileError(handler, location);
                break;
            }
        }
        // Flushing and closing stay inside the try block, because output that fails only at the
        // end must also be reported as an unsuccessful update.
        output->Flush();
        output->Close();
    }
    catch (const QoIOError&)
    {
        handler->EndArchiveUpdate(location, false);
        throw;
    }
    handler->EndArchiveUpdate(location, true);
}

// Puts the finished copy of writer in record's place, carries it into every enclosing archive and
// writes the outermost archive back. On any failure every copy is put back as it was.
void CommitZipArchive(QoXMLFileIOZipInfoRecord& record, QoXMLFileIOZipInfo& writer,
                      const QoResourceIdentifier& location, QoIOEventHandler* handler,
                      const QoIOAccessOptions& options, QoXMLData* listing)
{
    // Takes the listing over at once, so that it is freed if Replace throws. From here on the raw
    // pointer serves only as a sign that a listing was written.
    std::unique_ptr<QoXMLData, void (*)(QoXMLData*)> ownedListing(listing,
                                                                  [](QoXMLData* node) { delete node; });
    // Declared before the transaction and so destroyed after it: copies are put back while this
    // commit still counts as running.
    ZipCommitDepth depth;
    ZipCommitTransaction transaction;
    transaction.Replace(record, writer, location, handler);
    // Set after Replace, which drops the record's listing. The written document then serves as the
    // cached listing of the new copy.
    record.m_listing = ownedListing.release();

    QoXMLFileIOZipInfoRecord* inner = &record;
    // Climbs one archive per round. After a change to c.xml in b.zip, which lies in a.zip, record
    // is b.zip; one round builds a new a.zip around the new b.zip, and inner ends as a.zip. The
    // cast holds because a record's m_parent is only ever set to a record.
    while (inner->m_parent)
    {
        auto* enclosing = static_cast<QoXMLFileIOZipInfoRecord*>(inner->m_parent.GetPointer());
        QoRefHandle<QoXMLFileIOZipInfo> outer = NewWriter(enclosing, location, handler);
        const QoString member = MemberName(inner->m_location);
        // The old version of the inner archive is left out of the copy, since it would otherwise
        // stand beside the new one under the same name.
        const qovector<QoString> excluded{member};
        if (!outer->m_zip.CopyEntriesExcept(enclosing->m_zip, excluded) ||
            !outer->m_zip.AddFromFile(member.c_str(), inner->m_tempPath.c_str(), 9, 1) ||
            !outer->m_zip.Close())
            RaiseInternalFileError(handler, location);
        transaction.Replace(*enclosing, *outer, location, handler);
        inner = enclosing;
    }
    // Without writeArchiveBack the change lives only in the temporary copies. Later streams see it
    // as long as the records keep them, but the real file is untouched.
    if (options.writeArchiveBack)
        WriteArchiveBack(*inner, record, location, handler, options, listing != nullptr);
    // Last, because until this call the destructor undoes every replacement, also when writing
    // back fails.
    transaction.Commit();
}

// The written listing as a document, or null when it does not parse or is no listing.
QoXMLData* ParseWrittenListing(const std::vector<unsigned char>& bytes, const QoResourceIdentifier& location,
                               QoIOEventHandler* handler)
{
    // The document exists before parsing because the parser fills it. It goes to the caller on
    // success and is deleted otherwise. A QoIOError from decoding or parsing counts as a listing
    // that does not parse, and empty input gives null too.
    QoXMLData* document = CreateDocumentNodeForKind(1);
    try
    {
        QoIORecoder decoder;
        CreateIODecoder(decoder, location, handler, QoIODecoderOptions());
        const QoByteFrameBuffer source(
            new QoFrameBufferMemoryImpl<unsigned char>(bytes.data(), bytes.size(), false));
        const QoTextFrameBuffer text(new QoIORecodingBufferImpl(source, decoder));
        QoXMLScannerDriver driver(true);
        if (text->First() != nullptr && driver.ParseIntoXMLDataByKind(document, text, 1, false, true) &&
            IsZipListingDocument(document))
            return document;
    }
    catch (const QoIOError&)
    {
    }
    delete document;
    return nullptr;
}
} // namespace qozipresolver

// --- archive copies ---

QoXMLFileIOZipInfo::~QoXMLFileIOZipInfo()
{
    DropCopy();
}

// Builds the listing once for each copy and keeps it until DropListing. archiveFileName therefore
// matters only for the first call after a change; later calls return the cached document.
bool QoXMLFileIOZipInfo::BuildZipListing(const char16_t* archiveFileName)
{
    if (m_listing == nullptr)
        m_listing = BuildZipListingDocument(m_zip, archiveFileName);
    return m_listing != nullptr;
}

void QoXMLFileIOZipInfo::DropListing()
{
    delete m_listing;
    m_listing = nullptr;
}

// Must run before the copy's file is replaced or deleted. It discards the readers opened on that
// file, and the new generation number marks those still held by streams as out of date.
void QoXMLFileIOZipInfo::CopyChanging()
{
    ++m_generation;
    m_idleReaders.clear();
}

// Passes ownership to the caller, or gives null when no reader is idle; the stream then opens a
// new one. Reuse saves opening the copy again for every member that is read.
std::unique_ptr<QoZip> QoXMLFileIOZipInfo::TakeIdleReader()
{
    if (m_idleReaders.empty())
        return nullptr;
    std::unique_ptr<QoZip> reader = std::move(m_idleReaders.back());
    m_idleReaders.pop_back();
    return reader;
}

void QoXMLFileIOZipInfo::ReturnIdleReader(std::unique_ptr<QoZip> reader, uint64_t generation)
{
    constexpr size_t kMaxIdleReaders = 4;
    // Anything refused here is destroyed with the parameter. A reader taken at generation 3 is
    // dropped if the copy has moved on to 4, since it would serve old contents. Null is accepted,
    // as output streams have no reader.
    if (reader && reader->IsOpen() && generation == m_generation && m_idleReaders.size() < kMaxIdleReaders)
        m_idleReaders.push_back(std::move(reader));
}

// Leaves the record without a copy but still in the list. The empty path makes OpenRecord load the
// archive again at its next use.
void QoXMLFileIOZipInfo::DropCopy()
{
    CopyChanging();
    DropListing();
    m_zip.Close();
    qozipresolver::DeleteFileQuietly(m_tempPath);
    m_tempPath.Clear();
}

QoXMLFileIOZipInfoRecord::QoXMLFileIOZipInfoRecord(const QoResourceIdentifier& key) : m_location(key)
{
    // New records go in at the front, so a walk that is already under way does not meet them.
    m_next = qozipresolver::firstRecord;
    if (qozipresolver::firstRecord)
        qozipresolver::firstRecord->m_prev = this;
    qozipresolver::firstRecord = this;
}

QoXMLFileIOZipInfoRecord::~QoXMLFileIOZipInfoRecord()
{
    // A record without a predecessor is the head, so the head moves on to the next one.
    if (m_prev)
        m_prev->m_next = m_next;
    else
        qozipresolver::firstRecord = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
}

// Compares whole locations, so callers pass the key form without a trailing empty archive path.
// The result carries no reference; a caller that keeps it must take one.
QoXMLFileIOZipInfoRecord* QoXMLFileIOZipInfoRecord::Find(const QoResourceIdentifier& key)
{
    for (QoXMLFileIOZipInfoRecord* record = qozipresolver::firstRecord; record; record = record->m_next)
        if (record->m_location == key)
            return record;
    return nullptr;
}

QoXMLFileIOZipInfoRecord* QoXMLFileIOZipInfoRecord::First()
{
    return qozipresolver::firstRecord;
}

bool MakeZipTempFileName(QoString& out)
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "qozXXXXXX").string();
    // temp_directory_path gives an empty path on failure, which would place the file in the
    // working directory, so /tmp is used instead.
    if (error)
        pattern = "/tmp/qozXXXXXX";
    // mkstemp fills in the X characters and creates the file in one step. Closing the descriptor
    // leaves the empty file in place, so the name stays reserved until the copy is written under
    // it.
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    out = QoString::FromUTF8(pattern);
    return true;
}

QoXMLFileIOZipInfoRecordHandle OpenZipArchiveRecord(const QoIOAccessOptions& options, bool forWriting,
                                                    const QoResourceIdentifier& location,
                                                    QoIOEventHandler* handler)
{
    // The limit on unpacked nested archives starts afresh with every request.
    uint64_t extracted = 0;
    return qozipresolver::OpenRecord(options, forWriting, location, handler, extracted);
}

// --- the forwarding handler ---

int32_t& QoIOEventHandlerForward::OnError(int32_t& answer, const QoIOError& error)
{
    // The forwarding handler passes calls through to the inner one, apart from the location of
    // warnings and messages and the erasing of messages. Opening an archive for a stream can thus
    // report under the stream's own location.
    return m_inner->OnError(answer, error);
}

int32_t& QoIOEventHandlerForward::OnQuestion(int32_t& answer)
{
    return m_inner->OnQuestion(answer);
}

int32_t& QoIOEventHandlerForward::OnConnectionError(int32_t& answer, const QoIOError& error,
                                                    QoString& proxyHost, uint16_t& proxyPort,
                                                    QoString& proxyUser, QoString& proxyPassword)
{
    return m_inner->OnConnectionError(answer, error, proxyHost, proxyPort, proxyUser, proxyPassword);
}

int32_t& QoIOEventHandlerForward::OnProxyError(int32_t& answer, const QoIOError& error, QoString& proxyHost,
                                               uint16_t& proxyPort, QoString& proxyUser,
                                               QoString& proxyPassword)
{
    return m_inner->OnProxyError(answer, error, proxyHost, proxyPort, proxyUser, proxyPassword);
}

int32_t& QoIOEventHandlerForward::OnAuthorizationError(int32_t& answer, const QoIOError& error,
                                                       QoString& user, QoString& password)
{
    return m_inner->OnAuthorizationError(answer, error, user, password);
}

bool QoIOEventHandlerForward::DetectEncoding(const QoResourceIdentifier& resource, const char16_t* text,
                                             uint64_t length, QoString& name)
{
    return m_inner->DetectEncoding(resource, text, length, name);
}

bool QoIOEventHandlerForward::GetDefaultEncoding(const QoResourceIdentifier& resource, QoString& name)
{
    return m_inner->GetDefaultEncoding(resource, name);
}

int32_t& QoIOEventHandlerForward::QueryCodes(int32_t& answer, const QoResourceIdentifier& resource,
                                             QoString& name, int32_t& code)
{
    return m_inner->QueryCodes(answer, resource, name, code);
}

const char16_t* QoIOEventHandlerForward::GetLineBreak(const char16_t* proposed)
{
    return m_inner->GetLineBreak(proposed);
}

bool QoIOEventHandlerForward::ShouldWriteByteOrderMark(const QoResourceIdentifier& resource, bool isUTF8,
                                                       bool current)
{
    return m_inner->ShouldWriteByteOrderMark(resource, isUTF8, current);
}

int32_t& QoIOEventHandlerForward::OnWarning(int32_t& answer, const QoResourceIdentifier& resource,
                                            QoXMLAppOutputMsgLine* line)
{
    // A fixed location replaces the one reported, so a problem in an enclosing archive shows up
    // under the member that the caller asked for.
    return m_inner->OnWarning(answer, m_location ? m_location : resource, line);
}

int32_t& QoIOEventHandlerForward::QueryContinue(int32_t& answer, const QoResourceIdentifier& resource)
{
    return m_inner->QueryContinue(answer, resource);
}

void QoIOEventHandlerForward::ReportMessage(const QoResourceIdentifier& resource, QoXMLAppOutputMsgLine* line)
{
    m_inner->ReportMessage(m_location ? m_location : resource, line);
}

void QoIOEventHandlerForward::NotifyResource(const QoResourceIdentifier& resource)
{
    m_inner->NotifyResource(resource);
}

void QoIOEventHandlerForward::EndRead(const QoResourceIdentifier& resource)
{
    m_inner->EndRead(resource);
}

void QoIOEventHandlerForward::BeginWrite(const QoResourceIdentifier& resource)
{
    m_inner->BeginWrite(resource);
}

void QoIOEventHandlerForward::EndWrite(const QoResourceIdentifier& resource, bool success)
{
    m_inner->EndWrite(resource, success);
}

void QoIOEventHandlerForward::BeginArchiveUpdate(const QoResourceIdentifier& resource)
{
    m_inner->BeginArchiveUpdate(resource);
}

void QoIOEventHandlerForward::EndArchiveUpdate(const QoResourceIdentifier& resource, bool success)
{
    m_inner->EndArchiveUpdate(resource, success);
}

int QoIOEventHandlerForward::QueryResourceKind(const QoResourceIdentifier& resource)
{
    return m_inner->QueryResourceKind(resource);
}

QoXMLAppOutputMsgLineVector* QoIOEventHandlerForward::GetMessages(const QoResourceIdentifier& resource)
{
    return m_inner->GetMessages(resource);
}

size_t QoIOEventHandlerForward::EraseMessages(const QoResourceIdentifier& resource)
{
    // With a fixed location nothing is erased and the count is 0, so work done on a stream's
    // behalf cannot remove messages from the inner handler.
    return m_location ? 0 : m_inner->EraseMessages(resource);
}

void QoIOEventHandlerForward::ClearMessages()
{
    m_inner->ClearMessages();
}

// --- streams ---

QoXMLFileIOZipStream::~QoXMLFileIOZipStream()
{
    Close();
}

void QoXMLFileIOZipStream::Open(const QoResourceIdentifier& location, QoIOEventHandler* handler)
{
    // Returns without an error for locations that have nothing to do with archives and for a
    // stream that is already open. Read and Write then see a null m_archive and answer 0.
    if ((location.GetKindFlags() & (QoURLKindArchive | QoURLKindInArchive)) == 0 || m_archive)
        return;
    // b.xml inside a.zip is a member, and the record wanted is that of a.zip. A location that is
    // an archive itself, at any depth, stands for its listing.
    const bool isMember = location.IsInArchive() && !location.IsArchive();
    const QoResourceIdentifier archive = isMember ? qozipresolver::EnclosingArchive(location) : location;
    {
        QoIOEventHandlerForward forward(handler, location);
        m_archive = OpenZipArchiveRecord(m_options, m_isOutput, archive, &forward);
    }
    QoXMLFileIOZipInfoRecord& record = *m_archive;

    if (m_isOutput)
    {
        // Counted before the check, so that Close takes the count off again even if the check
        // throws. The stream has counted itself, hence the test for more than one writer. Any
        // number of readers may share an archive, but a writer needs it alone.
        ++record.m_writers;
        m_counted = true;
        if (record.m_readers != 0 || record.m_writers > 1)
            qozipresolver::Raise(
                handler, location, QoIOError::KindOpenOutput, QoZipReasonWriteSharing,
                new QoXMLFileIOZipMsgLine_WriteSharingError(qozipresolver::FilePathOf(location)));
    }
    else
    {
        ++record.m_readers;
        m_counted = true;
        if (record.m_writers != 0)
            qozipresolver::Raise(
                handler, location, QoIOError::KindOpenInput, QoZipReasonReadSharing,
                new QoXMLFileIOZipMsgLine_ReadSharingError(qozipresolver::FilePathOf(location)));
    }

    if (isMember)
    {
        const QoString member = qozipresolver::MemberName(location);
        const int32_t kind = m_isOutput ? QoIOError::KindOpenOutput : QoIOError::KindOpenInput;
        // Names that climb out of the archive are neither read nor written.
        if (!QoZip::IsSafeEntryName(member.c_str()))
            qozipresolver::RaiseMemberError(handler, location, kind, nullptr);
        if (m_isOutput)
        {
            // The new archive starts with every entry except the one being written, which replaces
            // an existing member or adds a new one. The record's own copy does not change until
            // Flush.
            m_writer = qozipresolver::NewWriter(&record, location, handler);
            const qovector<QoString> excluded{member};
            if (!m_writer->m_zip.CopyEntriesExcept(record.m_zip, excluded))
                qozipresolver::RaiseInternalFileError(handler, location);
            if (!m_writer->m_zip.OpenEntry(member.c_str()))
                qozipresolver::RaiseMemberError(handler, location, kind, &m_writer->m_zip);
        }
        else
        {
            // Remembered so that Close can tell whether the reader still belongs to the current
            // copy. Each stream has a reader of its own, because ReadEntry works on the one entry
            // that is open in a QoZip.
            m_readerGeneration = record.m_generation;
            m_reader = record.TakeIdleReader();
            if (!m_reader)
            {
                m_reader = std::make_unique<QoZip>();
                if (!m_reader->Open(record.m_tempPath.c_str(), 0))
                    qozipresolver::RaiseInternalFileError(handler, location);
            }
            if (!m_reader->OpenEntry(member.c_str()))
                qozipresolver::RaiseMemberError(handler, location, kind, m_reader.get());
        }
        m_entryOpen = true;
        return;
    }
    // An output to the archive itself collects its bytes in Write and acts on them in Flush.
    if (m_isOutput)
        return;
    QoResourceIdentifier key = qozipresolver::ArchiveKey(location);
    if (!record.BuildZipListing(key.GetFileName()))
        qozipresolver::Raise(handler, location, QoIOError::KindOpenInput, QoZipReasonBadDirectory,
                             new QoXMLFileIOZipMsgLine_BadZipDirectory(qozipresolver::FilePathOf(location)));
    // The text is produced from the record's listing, which the record still owns. The reader
    // count taken above keeps writers from replacing it while the stream is open.
    m_listingText = QoTextFrameBuffer(new QoXMLDataFrameBufferImpl(record.m_listing, QoXMLDataTextOptions()));
    m_listingWindow = m_listingText->First();
    m_listingLeft = m_listingWindow ? m_listingText->windowEnd - m_listingText->windowStart : 0;
}

uint32_t QoXMLFileIOZipStream::Read(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                    void* buffer, uint32_t count)
{
    if (m_isOutput || !m_archive)
        return 0;
    if (m_entryOpen)
    {
        const int32_t read = m_reader->ReadEntry(buffer, count);
        if (read < 0)
            qozipresolver::RaiseMemberError(handler, location, QoIOError::KindRead, m_reader.get());
        if (read == 0)
        {
            // The end of the member: closing it checks its CRC.
            m_entryOpen = false;
            if (!m_reader->CloseEntry())
                qozipresolver::RaiseMemberError(handler, location, QoIOError::KindRead, m_reader.get());
        }
        return static_cast<uint32_t>(read);
    }
    if (!m_listingText)
        return 0;
    // The listing goes out as UTF-16 code units, little-endian, without a byte-order mark.
    auto* out = static_cast<unsigned char*>(buffer);
    uint32_t written = 0;
    // Only whole code units go out, so an odd count leaves its last byte unused: a buffer of 5
    // bytes gets at most 4.
    while (written + 1 < count && m_listingWindow != nullptr)
    {
        // Goes back to the loop condition after fetching a window, because the next one may be
        // empty or null.
        if (m_listingLeft == 0)
        {
            m_listingWindow = m_listingText->Next();
            m_listingLeft = m_listingWindow ? m_listingText->windowEnd - m_listingText->windowStart : 0;
            continue;
        }
        const char16_t unit = *m_listingWindow++;
        --m_listingLeft;
        // Low byte first: the euro sign, 0x20AC, goes out as AC 20.
        out[written++] = static_cast<unsigned char>(unit & 0xFF);
        out[written++] = static_cast<unsigned char>(unit >> 8);
    }
    return written;
}

uint32_t QoXMLFileIOZipStream::Write(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                                     const void* data, uint32_t count)
{
    if (!m_isOutput || !m_archive)
        return 0;
    if (m_entryOpen)
    {
        if (!m_writer->m_zip.WriteEntry(data, count))
            qozipresolver::RaiseMemberError(handler, location, QoIOError::KindWrite, &m_writer->m_zip);
        return count;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Marks the buffer as new work, so a stream that writes again after a flush gets its second
    // listing committed too.
    m_listingCommitted = false;
    m_listingBuffer.insert(m_listingBuffer.end(), bytes, bytes + count);
    return count;
}

void QoXMLFileIOZipStream::Flush(const QoResourceIdentifier& location, QoIOEventHandler* handler)
{
    if (!m_isOutput || !m_archive)
        return;
    QoXMLFileIOZipInfoRecord& record = *m_archive;
    if (m_entryOpen)
    {
        // Cleared first, so a second Flush does not finish the same entry again after a failure.
        // The zip must be closed before the commit, which opens the finished file for reading.
        m_entryOpen = false;
        if (!m_writer->m_zip.CloseEntry() || !m_writer->m_zip.Close())
            qozipresolver::RaiseMemberError(handler, location, QoIOError::KindOpenOutput, &m_writer->m_zip);
        // The local handle releases the writer at the end of this block, whether or not the commit
        // succeeds. After a successful swap its path is empty and nothing is deleted.
        const QoRefHandle<QoXMLFileIOZipInfo> writer = std::move(m_writer);
        m_writer = nullptr;
        qozipresolver::CommitZipArchive(record, *writer, location, handler, m_options, nullptr);
        return;
    }
    if (m_writer || location.IsInArchive() || (m_listingCommitted && m_listingBuffer.empty()))
        return;
    // A listing that does not parse, or is no listing, would delete entries it never meant to:
    // the archive stays as it was and the write fails.
    QoXMLData* listing = qozipresolver::ParseWrittenListing(m_listingBuffer, location, handler);
    // Cleared whether or not the parse worked, so later writes start a new listing and are not
    // appended to this one.
    m_listingBuffer.clear();
    if (listing == nullptr)
    {
        const QoResourceIdentifier key = qozipresolver::ArchiveKey(location);
        const QoString name(key.GetFileName());
        qozipresolver::Raise(
            handler, location, QoIOError::KindOpenOutput, QoZipReasonMemberWrite,
            new QoXMLFileIOZipMsgLine_MemberWriteError(qozipresolver::FilePathOf(key), name));
    }
    // Guards the document while names are collected and the new archive is built. CommitZipArchive
    // takes it over through release.
    std::unique_ptr<QoXMLData, void (*)(QoXMLData*)> owned(listing, [](QoXMLData* node) { delete node; });
    QoZip::NameSet names;
    CollectZipListingNames(QoString(), listing->GetFirstChildElement(), names);
    // Folders that the listing adds may not climb out of the archive.
    for (auto it = names.begin(); it != names.end();)
        it = QoZip::IsSafeEntryName(it->c_str()) ? std::next(it) : names.erase(it);
    QoRefHandle<QoXMLFileIOZipInfo> writer = qozipresolver::NewWriter(&record, location, handler);
    // Only the names in the listing count; contents come from the old copy. If the archive holds
    // a.xml and b.xml and the written listing names only a.xml, b.xml is gone from the new
    // archive.
    if (!writer->m_zip.CopySelectedEntries(record.m_zip, names) || !writer->m_zip.Close())
        qozipresolver::RaiseInternalFileError(handler, location);
    qozipresolver::CommitZipArchive(record, *writer, location, handler, m_options, owned.release());
    m_listingCommitted = true;
}

// Can be called repeatedly and also cleans up after an Open that threw half-way, since each step
// depends on what was really set.
void QoXMLFileIOZipStream::Close()
{
    m_listingBuffer.clear();
    // Released before the archive, because the text is made from the listing that the record owns.
    m_listingText = nullptr;
    m_listingWindow = nullptr;
    m_listingLeft = 0;
    if (m_archive)
    {
        if (m_entryOpen && !m_isOutput)
            m_reader->CloseEntry();
        // Also called without a reader, which ReturnIdleReader ignores. An entry left half read is
        // closed first, so the next stream can open another one.
        m_archive->ReturnIdleReader(std::move(m_reader), m_readerGeneration);
        m_reader.reset();
        // A member written without a commit: the new copy goes, the archive stays as it was.
        m_writer = nullptr;
        // The count goes down while the handle still holds the record, since letting go of the
        // last reference may destroy it.
        if (m_counted)
        {
            if (m_isOutput)
                --m_archive->m_writers;
            else
                --m_archive->m_readers;
        }
        m_archive = nullptr;
    }
    m_counted = false;
    m_entryOpen = false;
}

// --- queries ---

bool QoXMLFileIOQueriesZip::IsReadOnly(bool& readOnly)
{
    // A member can be written only if the archive file can, so the question goes to the archive as
    // a plain location.
    QoResourceIdentifier file(location);
    file.SetArchivePathMode(false);
    std::unique_ptr<QoIOQueries> queries(OpenIOQueries(file, handler, options));
    return queries->IsReadOnly(readOnly);
}

bool QoXMLFileIOQueriesZip::GetSize(uint64_t&)
{
    // No size is offered for archive locations; the argument stays untouched.
    return false;
}

// --- the hook ---

void* ZipIOHook(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                const QoIOAccessOptions& options, int32_t requestKind)
{
    if (location.GetKindFlags() & (QoURLKindArchive | QoURLKindInArchive))
    {
        switch (requestKind)
        {
        case QoIORequestInput:
            // The cast to the interface comes before the conversion to void*, so that the pointer
            // can be turned back into exactly that type. The caller owns the new object.
            return static_cast<QoIOInput*>(new QoXMLFileIOInputZip(handler, location, options));
        case QoIORequestOutput:
            return static_cast<QoIOOutput*>(new QoXMLFileIOOutputZip(handler, location, options));
        case QoIORequestQueries:
            return static_cast<QoIOQueries*>(new QoXMLFileIOQueriesZip(handler, location, options));
        default:
            break;
        }
    }
    // Reached by locations outside archives and by request kinds that the switch does not serve.
    return qozipresolver::previousHook ? qozipresolver::previousHook(location, handler, options, requestKind)
                                       : nullptr;
}

void InstallZipIOHook()
{
    // Once a previous hook is known, further calls do nothing. Installing again would return
    // ZipIOHook itself as the previous hook, and it would then call itself without end.
    if (qozipresolver::previousHook == nullptr)
        qozipresolver::previousHook = SetIOResolver(&ZipIOHook);
}

// --- pins ---

void PinZipArchive(const QoResourceIdentifier& location)
{
    if (!qozipresolver::IsInsideArchive(location))
        return;
    const QoResourceIdentifier archive = qozipresolver::EnclosingArchive(location);
    QoXMLFileIOZipInfoRecord* record = QoXMLFileIOZipInfoRecord::Find(archive);
    if (record == nullptr)
        record = new QoXMLFileIOZipInfoRecord(archive);
    // The pin is a bare reference that keeps the record, and any copy loaded into it, alive
    // between streams. It loads nothing itself. Each pin needs one matching UnpinZipArchive.
    record->AddRef();
}

void UnpinZipArchive(const QoResourceIdentifier& location)
{
    if (!qozipresolver::IsInsideArchive(location))
        return;
    // Gives back the reference that PinZipArchive took. An archive without a record is ignored.
    if (QoXMLFileIOZipInfoRecord* record =
            QoXMLFileIOZipInfoRecord::Find(qozipresolver::EnclosingArchive(location)))
        record->ReleaseRef();
}

void MoveZipArchivePin(const QoResourceIdentifier& oldLocation, const QoResourceIdentifier& newLocation)
{
    // A location inside an archive stands for its enclosing archive, any other location for
    // itself. The branches below depend on which of the two has a record.
    const QoResourceIdentifier a = qozipresolver::IsInsideArchive(oldLocation)
                                       ? qozipresolver::EnclosingArchive(oldLocation)
                                       : oldLocation;
    const QoResourceIdentifier b = qozipresolver::IsInsideArchive(newLocation)
                                       ? qozipresolver::EnclosingArchive(newLocation)
                                       : newLocation;
    QoXMLFileIOZipInfoRecord* ra = a ? QoXMLFileIOZipInfoRecord::Find(a) : nullptr;
    QoXMLFileIOZipInfoRecord* rb = b ? QoXMLFileIOZipInfoRecord::Find(b) : nullptr;
    if (ra == nullptr && rb != nullptr)
    {
        // An old location inside an archive without a record had no pin to move, so a new pin is
        // taken only when the old location was outside archives.
        if (!oldLocation.HasArchivePath() || oldLocation.GetArchivePaths().empty())
            PinZipArchive(newLocation);
    }
    else if (ra == nullptr)
    {
        PinZipArchive(newLocation);
    }
    else if (rb != nullptr)
    {
        // Pins before unpinning. If both locations lie in the same archive, the count goes from 1
        // to 2 and back, where the other order could free the record and its copy in between.
        PinZipArchive(newLocation);
        UnpinZipArchive(oldLocation);
    }
    else if (qozipresolver::IsInsideArchive(newLocation))
    {
        // The new archive has no record yet, so the old one is renamed and keeps its pins and its
        // temporary copy.
        RebaseZipArchiveRecords(a, b);
    }
    else
    {
        UnpinZipArchive(oldLocation);
    }
}

void RebaseZipArchiveRecords(const QoResourceIdentifier& oldArchive, const QoResourceIdentifier& newArchive)
{
    if (oldArchive == newArchive)
        return;
    for (QoXMLFileIOZipInfoRecord* record = QoXMLFileIOZipInfoRecord::First(); record;
         record = record->Next())
    {
        // Covers the archive itself and the archives nested in it, since their keys begin with the
        // old location.
        if (record->m_location == oldArchive || oldArchive.IsArchiveAncestorOf(record->m_location, false))
        {
            record->m_location.RebaseArchivePath(oldArchive, newArchive);
            // The enclosing archive may be another one now; OpenRecord links it again at the next
            // use. Clearing can free the old parent, whose destructor relinks the list, so the
            // next record is read only afterwards.
            record->m_parent = nullptr;
        }
    }
}

void CloseZipArchiveCopies(const QoResourceIdentifier& location, bool onlyUnshared)
{
    QoResourceIdentifier outermost(location);
    // Widens the request to the whole family: a location deep inside a.zip closes the copies of
    // a.zip and of every archive nested in it.
    outermost.ClearArchivePaths();
    for (QoXMLFileIOZipInfoRecord* record = QoXMLFileIOZipInfoRecord::First(); record;
         record = record->Next())
    {
        if (!(record->m_location == outermost || outermost.IsArchiveAncestorOf(record->m_location, false)))
            continue;
        // A count above 1 means that someone besides a single holder, such as a second pin or a
        // nested archive's record, refers to it.
        if (onlyUnshared && record->refCount > 1)
            continue;
        // An open stream keeps reading and writing its copy.
        if (record->m_readers != 0 || record->m_writers != 0)
            continue;
        // Only the copy goes. The record stays in the list with its pins, so the walk can go on
        // from it.
        record->DropCopy();
    }
}
