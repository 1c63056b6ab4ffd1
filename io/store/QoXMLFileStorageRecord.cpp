/*
 * Keeps one resource, named by its identifier, in up to three forms: raw bytes, decoded text and a
 * parsed tree, and moves data between them and the location. Reading opens the location as bytes,
 * recodes them to text and stores the result in the record. The maintainer, run from GetDocument,
 * is asked to bring the tree up to date. Saving goes through WriteContent, which prefers held
 * bytes to held text. Changes of identifier or tree are reported to the store the record is filed
 * in, and the file time and the backed flag follow loads and successful saves.
 */
#include "io/store/QoXMLFileStorageRecord.h"

#include <chrono>

#include "Libs/qocore/QoEncodingNames.h"
#include "Libs/qocore/QoHugePageChunks.h"
#include "Libs/qocore/QoLocationText.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoFrameBufferSharedTextImpl.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoFrameBufferEOLImpl.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIOEncoderICUImpl.h"
#include "io/resolver/QoIOEncodingNames.h"
#include "io/resolver/QoIOFileBufferImpl.h"
#include "io/resolver/QoIOMessageLines.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "io/resolver/QoXMLDocumentPipelines.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoApplicationInterface.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLValidatorDocumentInfo.h"
#include "io/zip/QoZipResolver.h"
#include "platform/win32/FileSystem.h"

namespace
{
// Local files and archive members carry a file time; other locations do not.
constexpr unsigned TimedKinds = QoURLKindFile | QoURLKindInArchive;

// The last modification time of a local file in units of 100 ns since 1970, so that an edit within
// the same second as the last read or write still counts as a change; false when it cannot be read.
bool QueryLocalFileTime(const QoString& path, int64_t& time)
{
    // File times count from 1601; ours from 1970.
    constexpr int64_t ticksFrom1601To1970 = 116444736000000000;
    // An empty path is refused before the system is asked. On either failure the time is set to 0,
    // so the caller has to look at the result and not take 0 for a real time.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.IsEmpty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    {
        time = 0;
        return false;
    }
    // The high half is widened before the shift, because shifting a 32-bit value by 32 would lose
    // it.
    const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
    // For example, a file written one second after the start of 1970 has 116444736010000000 ticks
    // and yields 10000000. Files older than 1970 yield a negative time.
    time = static_cast<int64_t>(ticks) - ticksFrom1601To1970;
    return true;
}

// The serialised text of a tree, as the store writes trees: one TAB per level, CR between lines.
QoTextFrameBuffer SerialiseTree(QoXMLData* tree)
{
    return QoTextFrameBuffer(new QoXMLDataFrameBufferImpl(tree, QoXMLDataTextOptions()));
}

// The whole content of a buffer, read from its start, in a memory buffer.
template <class T>
QoRefHandle<QoFrameBufferImpl<T>> CopyToMemory(const QoRefHandle<QoFrameBufferImpl<T>>& source)
{
    // A null source gives an empty buffer, not a null handle, so callers may use the copy without
    // a check.
    QoRefHandle<QoFrameBufferMemoryImpl<T>> copy = new QoFrameBufferMemoryImpl<T>();
    if (source)
        for (const T* window = source->Restart(); window != nullptr; window = source->Next())
            copy->Append(window, source->windowEnd - source->windowStart);
    // Puts the copy back at its first window, so that the next reader starts at the beginning and
    // not where the appending stopped.
    copy->First();
    return QoRefHandle<QoFrameBufferImpl<T>>(copy.GetPointer());
}

// Prevents a rename notice from starting another one.
bool renameNoticeAllowed = true;
} // namespace

// A null handler is replaced by the shared default one. Both built-in maintainers are members tied
// to this record, and the parsing one is active at first. The archive pin taken here is given back
// in the destructor and moved by SetIdentifierText.
QoXMLFileStorageRecord::QoXMLFileStorageRecord(const QoResourceIdentifier& identifier,
                                               QoIOEventHandler* handler, QoXMLFileStorage* storage)
    : identifier(identifier), handler(handler ? handler : &QoIODefaultEventHandler::Instance()),
      parsingMaintainer(this), neutralMaintainer(this), storage(storage)
{
    maintainer = &parsingMaintainer;
    // An archive member keeps its archive's copy alive while the record lives.
    PinZipArchive(identifier);
}

// The tree pointer is cleared before the store is told, so that a store asking for the document
// gets null and not a deleted node. The validator information is deleted only if the record owns
// it, and the document link is not told of its end.
QoXMLFileStorageRecord::~QoXMLFileStorageRecord()
{
    UnpinZipArchive(identifier);
    DeleteAttachments();
    delete documentNode;
    documentNode = nullptr;
    TellStorageOfKeys();
    if (validatorInfoOwned)
        delete validatorInfo;
    validatorInfo = nullptr;
    textBuffer.Release();
    byteBuffer.Release();
}

// The path is fetched and the file deleted before the base call. That call has to stay last,
// because the record may not be there any more once its reference is given up.
void QoXMLFileStorageRecord::Release()
{
    if (deletesFileOnRelease)
    {
        // A failed deletion is of no consequence here.
        const QoString& path = GetIdentifierText();
        if (!path.IsEmpty())
            DeleteFileW(path.c_str());
    }
    QoDependenciesElement::Release();
}

void QoXMLFileStorageRecord::SetEnabled(bool on)
{
    QoDependenciesElement::SetEnabled(on);
    // An archive that no document uses any more loses the copies that nothing else holds.
    if (!on && (identifier.GetKindFlags() & (QoURLKindArchive | QoURLKindInArchive)))
        CloseZipArchiveCopies(identifier, true);
}

// The cast is needed because the path text is worked out on first use and cached. The pointer
// belongs to that cache and must not be kept across SetIdentifierText, which clears it.
const char16_t* QoXMLFileStorageRecord::GetName() const
{
    return const_cast<QoXMLFileStorageRecord*>(this)->GetIdentifierText().c_str();
}

bool QoXMLFileStorageRecord::HasTextBuffer()
{
    return static_cast<bool>(textBuffer);
}

bool QoXMLFileStorageRecord::HasByteBuffer()
{
    return static_cast<bool>(byteBuffer);
}

// Returns 0 when no text is held.
int QoXMLFileStorageRecord::GetTextBufferKind()
{
    return textBuffer ? textBuffer->GetSourceKind() : 0;
}

// Loads on first use, in the streaming form. Held bytes are not decoded for this: the location is
// opened again, and the bytes are released once the text is there. If the load throws, the
// caller's handle stays as it was.
void QoXMLFileStorageRecord::GetTextBuffer(QoTextFrameBuffer& out)
{
    if (!textBuffer && identifier)
    {
        QoTextFrameBuffer loaded;
        // The local handle is only there to satisfy the call; DecodeToText has already put the
        // same buffer into textBuffer.
        LoadText(loaded, false, nullptr, nullptr);
    }
    out = textBuffer;
}

// Counterpart of GetTextBuffer: if no bytes are held, the location is read and held text is
// dropped, including text that was set and not yet saved.
void QoXMLFileStorageRecord::GetByteBuffer(QoByteFrameBuffer& out)
{
    if (!byteBuffer && identifier)
    {
        QoByteFrameBuffer loaded;
        LoadBytes(loaded);
    }
    out = byteBuffer;
}

// Null options fall back to those given to SetDefaults. The buffers change only after the location
// has been opened, so a failed open leaves the held text and bytes in place.
void QoXMLFileStorageRecord::LoadText(QoTextFrameBuffer& out, bool keepInMemory,
                                      const QoIODecoderOptions* decode, const QoIOAccessOptions* params)
{
    if (handler)
        handler->EraseMessages(identifier);
    // The identifier is opened as it stands: its text would name a built-in resource or an archive
    // member as a local file.
    QoByteFrameBuffer bytes;
    OpenIOFileBuffer(bytes, identifier, handler, params ? *params : accessOptions);
    DecodeToText(out, bytes, keepInMemory, decode);
}

// Makes the decoded text the record's content and takes encoding, line end and file time along
// with it. With keepInMemory the whole source is read here; otherwise decoding happens window by
// window as the text is read.
void QoXMLFileStorageRecord::DecodeToText(QoTextFrameBuffer& out, QoByteFrameBuffer& bytes, bool keepInMemory,
                                          const QoIODecoderOptions* decode)
{
    QoIODecoderOptions options = decode ? *decode : decoderOptions;
    // The text of a document, a DTD or an entity is scanned: a U+0000 stays in it, so that the
    // scanner refuses the character where it stands instead of reading a replacement character.
    if (documentKind == KindDTD || documentKind == KindXML || documentKind == KindEntity)
        options.keepZeroUnits = 1;
    QoIORecoder decoder;
    CreateIODecoder(decoder, identifier, handler, options);
    QoTextFrameBuffer decoding(new QoIORecodingBufferImpl(bytes, decoder));
    if (keepInMemory)
    {
        textBuffer = CopyTextBufferToMemory(decoding);
        // The buffer gives its size in bytes, while decodedSize counts UTF-16 units: 20 bytes are
        // 10 units.
        decodedSize = static_cast<uint64_t>(textBuffer->GetByteSize()) / sizeof(char16_t);
        // The copy above has read the source to its end, so the end of its last window is the
        // number of bytes in it. Before that copy the value would be too small.
        sourceSize = bytes ? bytes->windowEnd : 0;
    }
    else
    {
        // The sizes are not known yet in this case; RecordTextSizes picks them up when
        // SetTextBuffer later replaces the streaming text.
        textBuffer = decoding;
    }
    // Text and bytes are not held side by side after a load; stale bytes would otherwise win over
    // the new text in WriteContent.
    byteBuffer.Release();
    backed = true;
    // Overwrites the encoding held so far with the one the decoder reports, so a setting made
    // before the load does not survive it.
    SetEncodingSpec(GetDecoderEncoding(decoder));
    lineEnd = GetDecoderLineEnd(decoder);
    // Replaces whatever maintainer was set before, including one from outside.
    UseParsingMaintainer();
    RefreshFileInfo(identifier, true);
    SetEnabled(true);
    out = textBuffer;
}

// Unlike a text load, this leaves encoding, line end and maintainer alone. The text is released
// before the location is opened, so it is gone even if opening fails.
void QoXMLFileStorageRecord::LoadBytes(QoByteFrameBuffer& out)
{
    if (handler)
        handler->EraseMessages(identifier);
    textBuffer.Release();
    QoByteFrameBuffer bytes;
    OpenIOFileBuffer(bytes, identifier, handler, accessOptions);
    byteBuffer = bytes;
    RefreshFileInfo(identifier, true);
    SetEnabled(true);
    backed = true;
    out = byteBuffer;
}

// The sizes have to be recorded before the assignment, because they are read from the outgoing
// buffer. The backed flag is not touched.
void QoXMLFileStorageRecord::SetTextBuffer(const QoTextFrameBuffer& buffer)
{
    byteBuffer.Release();
    RecordTextSizes();
    textBuffer = buffer;
}

void QoXMLFileStorageRecord::SetByteBuffer(const QoByteFrameBuffer& buffer)
{
    textBuffer.Release();
    // The outgoing buffer is asked for its size while it is still held. Its window end is the full
    // size only if it has been read to the end, as it has after CopyToMemory.
    if (byteBuffer && byteBuffer->GetSourceKind() == QoFrameBufferImpl<unsigned char>::SourceLocation)
        sourceSize = byteBuffer->windowEnd;
    byteBuffer = buffer;
}

// Returns false in two cases: the handler declined to go on, which leaves error unchanged, or a
// QoIOError was thrown, which is copied into error. Other exceptions pass through.
bool QoXMLFileStorageRecord::SaveTo(const QoResourceIdentifier& target, QoIOError& error,
                                    const QoIOAccessOptions* params, bool refreshFileInfo)
{
    try
    {
        if (!WriteContent(target, params))
            return false;
    }
    catch (const QoIOError& caught)
    {
        error = caught;
        return false;
    }
    if (refreshFileInfo)
    {
        // Takes the time of the target, which need not be the record's own location, and passes it
        // on to the archive's other records. Hence it is done only on request.
        RefreshFileInfo(target, false);
        backed = true;
    }
    return true;
}

// Drops the details of a failure; use the overload with an error argument to learn them.
bool QoXMLFileStorageRecord::SaveTo(const QoResourceIdentifier& target, const QoIOAccessOptions* params,
                                    bool refreshFileInfo)
{
    QoIOError error(QoIOError::KindNone, target, 0, nullptr);
    return SaveTo(target, error, params, refreshFileInfo);
}

// Returns false only when the handler declines to go on; failures to open, encode or write are
// expected as QoIOError. Null params mean the record's access options. The buffers may be replaced
// by memory copies on the way, so the call can change what the record holds.
bool QoXMLFileStorageRecord::WriteContent(const QoResourceIdentifier& target, const QoIOAccessOptions* params)
{
    const QoIOAccessOptions& access = params ? *params : accessOptions;
    if (byteBuffer)
    {
        // WriteBytesToLocation frames the copy with BeginWrite and EndWrite.
        // Bytes still streaming from a location are taken whole first (see below).
        if (byteBuffer->GetSourceKind() == QoFrameBufferImpl<unsigned char>::SourceLocation)
            SetByteBuffer(CopyToMemory(byteBuffer));
        QoByteFrameBuffer bytes = byteBuffer;
        WriteBytesToLocation(bytes, target, handler, access);
        return true;
    }
    if (!textBuffer)
    {
        // Nothing is held to write; an empty text would wipe the file.
        throw QoIOError(QoIOError::KindWrite, target, 0, nullptr);
    }

    // The handler may choose another line break than the one the text was read with. A null result
    // means that line ends are written as they stand; without a handler, CRLF stands in for an
    // unknown one.
    const char16_t* writeLineEnd = handler ? handler->GetLineBreak(lineEnd) : (lineEnd ? lineEnd : psz_CRLF);
    QoIOEncoderOptions encode;
    // Has to run before the encoder is made, since it fills in the specification the encoder is
    // built from. It also updates the record's own encoding.
    DetermineSaveEncoding(encode.spec);
    QoIORecoder encoder;
    CreateIOEncoder(encoder, target, handler, encode);

    // Text still streaming from a location is taken whole first, and the location let go: where
    // the folder refuses a new file, the location is written in place and would be cut before it
    // has been read.
    if (textBuffer->GetSourceKind() == QoFrameBufferImpl<char16_t>::SourceLocation)
        SetTextBuffer(CopyToMemory(textBuffer));
    // The line end conversion is wrapped around a local handle, so textBuffer keeps its own line
    // ends.
    QoTextFrameBuffer text = textBuffer;
    if (writeLineEnd != nullptr)
    {
        const uint64_t length = std::char_traits<char16_t>::length(writeLineEnd);
        text = new QoFrameBufferEOLImpl(textBuffer, writeLineEnd, length, 0x10000);
    }
    // Runs over the text before the target is opened for writing, so that the question below can
    // still stop the save with the old content intact.
    CheckEncodable(text, encoder);
    int32_t answer = 1;
    if (handler && handler->QueryContinue(answer, identifier) == 0)
        return false;
    // The check above has used the same encoder, so its state is put back before the real output
    // begins.
    encoder->Reset();
    WriteTextToLocation(text, target, handler, encoder, access);
    return true;
}

void QoXMLFileStorageRecord::SetFlagB(int value)
{
    flagB = value;
}

int QoXMLFileStorageRecord::GetFlagB()
{
    return flagB;
}

// Creates a root for the record's kind if there is none. It relies on the kinds from KindDTD to
// KindJSON being consecutive numbers; for a kind outside them it returns false and changes
// nothing.
bool QoXMLFileStorageRecord::EnsureDocumentNode()
{
    if (documentNode)
        return true;
    if (documentKind < KindDTD || documentKind > KindJSON)
        return false;
    documentNode = CreateDocumentNodeForKind(documentKind);
    TellStorageOfKeys();
    return true;
}

QoResourceIdentifier& QoXMLFileStorageRecord::GetIdentifier()
{
    return identifier;
}

QoIOEncodingSpec& QoXMLFileStorageRecord::GetEncodingSpec()
{
    return encoding;
}

// The result tells whether the specification asks for a byte order mark, not whether the call
// succeeded.
bool QoXMLFileStorageRecord::SetEncodingSpec(const QoIOEncodingSpec& spec)
{
    encoding.name = spec.name;
    encoding.family = spec.family;
    encoding.byteOrder = spec.byteOrder;
    encoding.hasBOM = spec.hasBOM;
    return encoding.hasBOM != 0;
}

void QoXMLFileStorageRecord::ClearBacked()
{
    backed = false;
}

// Updates the exists flag and the file time. Locations that carry no time keep both unchanged, and
// a local file that cannot be queried keeps its last known time. With quiet set, only this record
// is touched.
void QoXMLFileStorageRecord::RefreshFileInfo(const QoResourceIdentifier& id, bool quiet)
{
    const unsigned kind = id.GetKindFlags();
    if ((kind & TimedKinds) == 0)
        return;
    int64_t time = 0;
    bool exists = true;
    if (kind & QoURLKindInArchive)
    {
        // A member counts as existing, and its time is the one kept by SetStoredTime or StampNow;
        // no file is asked.
        time = storedTime;
    }
    else
    {
        QoString path;
        id.GetFilePath(path);
        exists = QueryLocalFileTime(path, time);
    }
    SetFileExists(exists);
    if (exists)
        SetFileTime(time);

    if (quiet || (kind & (QoURLKindArchive | QoURLKindInArchive)) == 0 || storage == nullptr)
        return;
    // The archive was written: every record of it or inside it sees the new time.
    QoResourceIdentifier archive(id);
    // Works on a copy, so that the caller's identifier keeps its path inside the archive.
    archive.ClearArchivePaths();
    archive.OpenArchive();
    // The refresh of each record has to be quiet: otherwise it would start this walk again, come
    // back to the same records and never end. NextRecord takes no position either, so a nested
    // walk could disturb this one.
    for (QoXMLFileStorageRecord* record = storage->FirstRecord(); record; record = storage->NextRecord())
        if (record->GetIdentifier() == archive || archive.IsArchiveAncestorOf(record->GetIdentifier(), false))
            record->RefreshOwnFileInfo(true);
}

QoXMLTextRange& QoXMLFileStorageRecord::GetPositionRecord()
{
    return positionRecord;
}

// Reads the sizes off a streaming text buffer before it is let go. They are complete only if the
// text has been read to its end; for text already in memory the stored sizes stay as they are.
void QoXMLFileStorageRecord::RecordTextSizes()
{
    if (!textBuffer || textBuffer->GetSourceKind() != QoFrameBufferImpl<char16_t>::SourceLocation)
        return;
    // The cast relies on the source object of a streaming text being the byte buffer it decodes;
    // another type behind the pointer would be misread.
    if (void* source = textBuffer->GetSourceObject())
        sourceSize = static_cast<QoFrameBufferImpl<unsigned char>*>(source)->windowEnd;
    decodedSize = textBuffer->windowEnd;
}

// Fills the existing root again from the held text, without loading any. The root node itself
// stays, so pointers to it remain valid while those to its descendants do not. Without text the
// tree is left empty and the result is true.
bool QoXMLFileStorageRecord::ReparseDocument(bool* changed, int kind)
{
    if (documentNode == nullptr)
        return false;
    if (changed)
        *changed = true;
    ++changeStamp;
    documentNode->DeleteAllChildren();
    QoXMLScannerDriver driver(true);
    bool result = true;
    if (textBuffer && textBuffer->First() != nullptr)
    {
        // The value 6 stands for the record's own kind.
        if (kind == 6)
            kind = documentKind;
        // A record without a store drops blank text.
        const bool dropBlankText = storage == nullptr || !storage->KeepsBlankText();
        result = driver.ParseIntoXMLDataByKind(documentNode, textBuffer, kind, false, dropBlankText);
    }
    // Stored after a success too, so that an error from an earlier parse does not linger.
    scannerError = driver.GetLastError();
    return result;
}

// Worked out once and kept until SetIdentifierText clears it. An identifier that gives an empty
// path is asked again on each call.
QoString& QoXMLFileStorageRecord::GetIdentifierText()
{
    if (identifierText.IsEmpty())
        identifier.GetFilePath(identifierText);
    return identifierText;
}

// Renames the record in place: watch, store keys, validator information and archive pin follow,
// but neither the held content nor the file on disk is touched.
void QoXMLFileStorageRecord::SetIdentifierText(const char16_t* text)
{
    const QoResourceIdentifier old = identifier;
    const QoString oldExtension = old.GetExtension();
    // The watch follows the record into its new folder; the old folder stays watched while other
    // records live there.
    const bool watching = storage && GetGraph() == storage;
    // The store is called once while the record still has its old identifier and once after the
    // new one is set, so that each call can find the right folder through the record.
    if (watching)
        storage->UpdateWatchedFolder(this, 1);
    identifier = QoResourceIdentifier(text);
    // The cached path belongs to the old identifier.
    identifierText.Clear();
    TellStorageOfKeys();
    if (watching)
        storage->UpdateWatchedFolder(this, 0);

    if (validatorInfo)
    {
        // Extensions are compared without regard to case: going from a.XML to b.xml keeps the
        // validator information, going from a.xml to a.xsd drops it.
        QoString newExtension = identifier.GetExtension();
        QoString before = oldExtension;
        before.MakeLower(true);
        newExtension.MakeLower(true);
        if (before != newExtension)
            DropValidatorInfo();
    }

    // Moving an archive can rename further records through this method. Such a nested call has
    // already changed its identifier and told the store, but it stops here and moves no pin or
    // archive. The flag is shared by all records.
    if (!renameNoticeAllowed)
        return;
    renameNoticeAllowed = false;
    MoveZipArchivePin(old, identifier);
    if (storage && old.IsArchive() && identifier.IsArchive())
        storage->MoveArchive(old, identifier);
    renameNoticeAllowed = true;
}

// The link is not owned; the record does not delete it.
void QoXMLFileStorageRecord::SetDocumentLink(QoDocumentDependenciesElement* link)
{
    documentLink = link;
}

QoDocumentDependenciesElement* QoXMLFileStorageRecord::GetDocumentLink()
{
    return documentLink;
}

QoEmptyVirtualClass* QoXMLFileStorageRecord::GetAttachmentA()
{
    return attachmentA;
}

// The record deletes its attachments in DeleteAttachments, but a setter does not delete the one it
// replaces. Whoever replaces an attachment has to take care of the old one. The same goes for the
// other three.
void QoXMLFileStorageRecord::SetAttachmentA(QoEmptyVirtualClass* attachment)
{
    attachmentA = attachment;
}

QoEmptyVirtualClass* QoXMLFileStorageRecord::GetAttachmentB()
{
    return attachmentB;
}

void QoXMLFileStorageRecord::SetAttachmentB(QoEmptyVirtualClass* attachment)
{
    attachmentB = attachment;
}

bool QoXMLFileStorageRecord::GetFlagA()
{
    return flagA;
}

void QoXMLFileStorageRecord::SetFlagA(bool on)
{
    flagA = on;
}

// The members are cleared before the objects are deleted, so that a destructor looking back at the
// record finds null and not a half-destroyed neighbour. An object must not be set in two places,
// or it would be deleted twice.
void QoXMLFileStorageRecord::DeleteAttachments()
{
    QoEmptyVirtualClass* attachments[] = {attachmentC, attachmentD, attachmentA, attachmentB};
    attachmentA = attachmentB = attachmentC = attachmentD = nullptr;
    for (QoEmptyVirtualClass* attachment : attachments)
        delete attachment;
}

// More than a query: if the text names another location, the record stops counting as backed.
bool QoXMLFileStorageRecord::IsOtherLocation(const char16_t* text)
{
    const QoResourceIdentifier other(text);
    if (other == identifier)
        return false;
    backed = false;
    return true;
}

bool QoXMLFileStorageRecord::IsBacked()
{
    return backed;
}

void QoXMLFileStorageRecord::SetFileTime(const int64_t& time)
{
    fileTime = time;
}

void QoXMLFileStorageRecord::GetFileTime(int64_t& out)
{
    out = fileTime;
}

void QoXMLFileStorageRecord::RefreshOwnFileInfo(bool quiet)
{
    RefreshFileInfo(identifier, quiet);
}

void QoXMLFileStorageRecord::SetFileExists(bool exists)
{
    fileExists = exists;
}

bool QoXMLFileStorageRecord::FileExists()
{
    return fileExists;
}

const char16_t* QoXMLFileStorageRecord::GetLineEnd()
{
    return lineEnd;
}

// Only the pointer is kept, so the text has to outlive its use by the record.
void QoXMLFileStorageRecord::SetLineEnd(const char16_t* text)
{
    lineEnd = text;
}

int QoXMLFileStorageRecord::GetEncodingId()
{
    return encoding.name.IsEmpty() ? 0 : GetEncodingIdFromName(encoding.name.c_str());
}

// An id without a name clears the encoding name, after which GetEncodingId returns 0. Byte order
// and byte order mark are not adapted to the new encoding.
void QoXMLFileStorageRecord::SetEncodingId(int id)
{
    const char16_t* name = GetEncodingName(id);
    if (name)
        encoding.name = name;
    else
        encoding.name.Clear();
}

// Turns the stored number n from 1 to 4 into a single bit, 1 shifted left by n - 1: 3 becomes 4
// and 4 becomes 8. Anything else gives 0.
int QoXMLFileStorageRecord::GetByteOrderFlags()
{
    switch (encoding.byteOrder)
    {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 4;
    case 4:
        return 8;
    default:
        return 0;
    }
}

// Inverse of GetByteOrderFlags. Exactly one bit or 0 is accepted; a combination such as 3 leaves
// the byte order as it was.
void QoXMLFileStorageRecord::SetByteOrderFlags(int flags)
{
    switch (flags)
    {
    case 0:
        encoding.byteOrder = 0;
        break;
    case 1:
        encoding.byteOrder = 1;
        break;
    case 2:
        encoding.byteOrder = 2;
        break;
    case 4:
        encoding.byteOrder = 3;
        break;
    case 8:
        encoding.byteOrder = 4;
        break;
    default:
        break;
    }
}

void QoXMLFileStorageRecord::SetHasBOM(bool on)
{
    encoding.hasBOM = on ? 1 : 0;
}

bool QoXMLFileStorageRecord::GetHasBOM()
{
    return encoding.hasBOM != 0;
}

// Writes the record to its own location and reports a QoIOError through error instead of throwing
// it. Text held in memory goes before the tree, so changes made only in the tree are not saved
// while such text is held.
bool QoXMLFileStorageRecord::Save(QoXMLFileError& error, const QoIOAccessOptions* params)
{
    // Text still read from the location (or none at all) is replaced by the tree's serialisation
    // for the time of the save.
    bool serialising = false;
    if (documentNode &&
        (!textBuffer || textBuffer->GetSourceKind() == QoFrameBufferImpl<char16_t>::SourceLocation))
    {
        textBuffer = SerialiseTree(documentNode);
        serialising = true;
    }
    bool saved = false;
    try
    {
        if (WriteContent(identifier, params))
            saved = true;
        else
        {
            // WriteContent returned false, which means the handler declined to go on; no exception
            // describes that, so an encoding error is built here.
            QoRefHandle<QoXMLAppOutputMsgLine> line =
                new QoIOMessageLineMain_DecodeInvalidCharSequence(identifier, 0, encoding.name.c_str());
            QoIOError refused(QoIOError::KindEncode, identifier, 1, line.GetPointer());
            error.SetFromIOError(refused);
        }
    }
    catch (const QoIOError& caught)
    {
        error.SetFromIOError(caught);
    }
    if (handler)
        handler->EraseMessages(identifier);
    // The serialisation goes after a failure as well. The record then holds no text, and the next
    // GetTextBuffer reads the location again.
    if (serialising)
        textBuffer.Release();
    if (saved)
    {
        // Not quiet, so that the other records of a written archive get the new time too.
        RefreshOwnFileInfo(false);
        backed = true;
    }
    return saved;
}

// Asks for the time now and leaves the record's stored file time alone, so the two can be compared
// to notice a change from outside. For a file that cannot be queried the result is false and out
// is 0.
bool QoXMLFileStorageRecord::GetCurrentFileTime(int64_t& out)
{
    if (identifier.GetKindFlags() & QoURLKindInArchive)
    {
        out = storedTime;
        return true;
    }
    // The path mode is changed on a copy, not on the record's identifier.
    QoResourceIdentifier file(identifier);
    file.SetArchivePathMode(false);
    QoString path;
    file.GetFilePath(path);
    return QueryLocalFileTime(path, out);
}

unsigned QoXMLFileStorageRecord::GetKindFlags()
{
    return identifier.GetKindFlags();
}

// Has an effect only while no buffer is held, so that the options stay those the content was read
// with. A null argument resets its options to their defaults.
void QoXMLFileStorageRecord::SetDefaults(const QoIOAccessOptions* params, const QoIODecoderOptions* decode)
{
    if (textBuffer || byteBuffer)
        return;
    accessOptions = params ? *params : QoIOAccessOptions();
    decoderOptions = decode ? *decode : QoIODecoderOptions();
}

QoXMLFileStorage* QoXMLFileStorageRecord::GetStorage()
{
    return storage;
}

// To be called after each change of the identifier or of the tree pointer. Does nothing if the
// record is in no graph or in one that is not a store.
void QoXMLFileStorageRecord::TellStorageOfKeys()
{
    // The graph the record is in files it; that is the store that made it, or another store.
    if (auto* graph = dynamic_cast<QoXMLFileStorage*>(GetGraph()))
        graph->OnRecordKeysChanged(this);
}

// Lets the maintainer update the tree first. Without rethrow an I/O error is swallowed and the
// tree is returned as it stands, which may be null; other exceptions still reach the caller.
QoXMLData* QoXMLFileStorageRecord::GetDocument(bool rethrow)
{
    try
    {
        maintainer->Synchronize();
    }
    catch (const QoIOError&)
    {
        if (rethrow)
            throw;
    }
    return documentNode;
}

bool QoXMLFileStorageRecord::IsWatched()
{
    return watched;
}

void QoXMLFileStorageRecord::SetWatched(bool on)
{
    watched = on;
}

bool QoXMLFileStorageRecord::HasDocumentLink()
{
    return documentLink != nullptr;
}

bool QoXMLFileStorageRecord::IsDocumentModified()
{
    return documentLink && documentLink->IsModified();
}

void QoXMLFileStorageRecord::SetChangeState(const QoXMLFileStorageChangeState& state)
{
    changeState = state;
}

QoXMLFileStorageChangeState& QoXMLFileStorageRecord::GetChangeState()
{
    return changeState;
}

// The two results live in different places: a plain path in the record, a marked one in a static
// string shared by all records. The next call for any modified document overwrites the latter, so
// copy the text to keep it.
const QoString& QoXMLFileStorageRecord::GetDisplayPath()
{
    identifier.GetFilePath(displayPath);
    if (!IsDocumentModified())
        return displayPath;
    static QoString modifiedPath;
    modifiedPath = displayPath;
    modifiedPath += u" *";
    return modifiedPath;
}

void QoXMLFileStorageRecord::BeginSuspend()
{
    ++suspendCount;
}

// Returns the number of suspensions still open. Calls nest, and a surplus call stays at 0 instead
// of going negative, which would swallow a later BeginSuspend.
int QoXMLFileStorageRecord::EndSuspend()
{
    if (suspendCount > 0)
        --suspendCount;
    return suspendCount;
}

bool QoXMLFileStorageRecord::IsSuspended()
{
    return suspendCount > 0;
}

// Returns the tree without running the maintainer, unlike GetDocument.
QoXMLData* QoXMLFileStorageRecord::PeekDocument()
{
    return documentNode;
}

QoXMLData* QoXMLFileStorageRecord::GetDocumentNode()
{
    return documentNode;
}

// Takes ownership of the node. Replacing a tree deletes the old one and the attachments and raises
// the change stamp; setting the first tree does neither, and setting the same node again does
// nothing.
void QoXMLFileStorageRecord::SetDocument(QoXMLData* node)
{
    if (documentNode && documentNode != node)
    {
        delete documentNode;
        DeleteAttachments();
        ++changeStamp;
    }
    const bool changed = documentNode != node;
    documentNode = node;
    if (changed)
        TellStorageOfKeys();
}

// Hands ownership to the caller. The attachments stay with the record, and the change stamp is not
// raised.
QoXMLData* QoXMLFileStorageRecord::TakeDocument()
{
    QoXMLData* node = documentNode;
    documentNode = nullptr;
    if (node != nullptr)
        TellStorageOfKeys();
    return node;
}

// The built-in maintainers are members of their record and work on it, so the matching one of this
// record is chosen instead of copying the pointer. Only a maintainer from outside is shared as it
// is.
void QoXMLFileStorageRecord::AdoptMaintainerOf(QoXMLFileStorageRecord* other)
{
    if (other == nullptr)
        return;
    QoXMLDataMaintainer* chosen = other->GetMaintainer();
    if (chosen == &other->neutralMaintainer)
        UseNeutralMaintainer();
    else if (chosen == &other->parsingMaintainer)
        UseParsingMaintainer();
    else
        SetMaintainer(chosen);
}

// Null selects the neutral maintainer, so the pointer is never null after the call. One from
// outside is not owned and has to outlive its use here.
void QoXMLFileStorageRecord::SetMaintainer(QoXMLDataMaintainer* chosen)
{
    maintainer = chosen ? chosen : &neutralMaintainer;
}

void QoXMLFileStorageRecord::UseParsingMaintainer()
{
    maintainer = &parsingMaintainer;
}

void QoXMLFileStorageRecord::UseNeutralMaintainer()
{
    maintainer = &neutralMaintainer;
}

QoXMLDataMaintainer* QoXMLFileStorageRecord::GetMaintainer()
{
    return maintainer;
}

bool QoXMLFileStorageRecord::HasOwnMaintainer()
{
    return maintainer == &parsingMaintainer || maintainer == &neutralMaintainer;
}

void QoXMLFileStorageRecord::SetFlagC(bool on)
{
    flagC = on;
}

bool QoXMLFileStorageRecord::GetFlagC()
{
    return flagC;
}

// Settles name, byte order and byte order mark for a save and stores the outcome in the record. A
// name declared in the text wins over the encoding the record was read with: text read as UTF-8
// that now declares ISO-8859-1 gets the latter. Without a handler the record's encoding is used
// unchanged.
bool QoXMLFileStorageRecord::DetermineSaveEncoding(QoIOEncodingSpec& spec)
{
    spec = encoding;
    if (handler == nullptr)
        return true;
    QoString declared;
    bool found = false;
    if (textBuffer)
    {
        // Only the first window is searched for a declaration.
        const char16_t* window = textBuffer->First();
        if (window != nullptr)
            found = handler->DetectEncoding(identifier, window,
                                            textBuffer->windowEnd - textBuffer->windowStart, declared);
    }
    if (found)
    {
        spec.name = declared;
        if (!IsKnownEncodingName(spec.name.c_str()))
        {
            int32_t answer = 0;
            int32_t code = 0;
            QoString replacement = spec.name;
            // For an unknown name the handler may supply a replacement and a byte order. If it
            // declines, the method returns before the record's encoding is changed.
            if (handler->QueryCodes(answer, identifier, replacement, code) == 0)
                return false;
            spec.name = replacement;
            spec.byteOrder = code;
            if (documentLink)
                documentLink->OnEncodingChanged(spec.name);
        }
    }
    else if (spec.name.IsEmpty())
    {
        handler->GetDefaultEncoding(identifier, spec.name);
    }
    // The handler has the last word on the mark; it is told whether the final name is UTF-8 and
    // what was set so far. The name therefore has to be settled first.
    spec.hasBOM = handler->ShouldWriteByteOrderMark(identifier, IsSameEncoding(spec.name.c_str(), u"UTF-8"),
                                                    spec.hasBOM != 0)
                      ? 1
                      : 0;
    SetEncodingSpec(spec);
    return true;
}

QoEmptyVirtualClass* QoXMLFileStorageRecord::GetAttachmentC()
{
    return attachmentC;
}

void QoXMLFileStorageRecord::SetAttachmentC(QoEmptyVirtualClass* attachment)
{
    attachmentC = attachment;
}

QoEmptyVirtualClass* QoXMLFileStorageRecord::GetAttachmentD()
{
    return attachmentD;
}

void QoXMLFileStorageRecord::SetAttachmentD(QoEmptyVirtualClass* attachment)
{
    attachmentD = attachment;
}

bool QoXMLFileStorageRecord::GetFlagD()
{
    return flagD;
}

void QoXMLFileStorageRecord::SetFlagD(bool on)
{
    flagD = on;
}

// In state 4 the information is dropped at once, in state 1 only if the application confirms. The
// mask 7 covers the bits 1, 2 and 4, so both states pass the test in ResetValidatorInfo.
void QoXMLFileStorageRecord::CheckValidatorInfo(QoString& text)
{
    if (validatorInfo == nullptr)
        return;
    const int state = validatorInfo->QueryState();
    if (state == 4)
        ResetValidatorInfo(7);
    else if (state == 1 && storage && storage->GetApplication() &&
             storage->GetApplication()->ConfirmReload(this, text))
        ResetValidatorInfo(7);
}

// Made by the store on first request; mode has no influence once an object exists. Without a store
// the result is null. Pointer and ownership flag are set together, because the flag decides who
// deletes the object.
QoXMLValidatorDocumentInfo* QoXMLFileStorageRecord::GetValidatorInfo(int mode)
{
    if (validatorInfo == nullptr && storage)
    {
        const QoXMLValidatorInfoRef made = storage->CreateValidatorInfo(this, mode);
        validatorInfo = made.info;
        validatorInfoOwned = made.owned;
    }
    return validatorInfo;
}

QoXMLValidatorDocumentInfo* QoXMLFileStorageRecord::PeekValidatorInfo()
{
    return validatorInfo;
}

// Drops the information only if its state shares a bit with the mask: state 4 is dropped with mask
// 7 but kept with mask 3, and state 0 is always kept.
void QoXMLFileStorageRecord::ResetValidatorInfo(int mask)
{
    if (validatorInfo && (mask & validatorInfo->QueryState()) != 0)
        DropValidatorInfo();
}

void QoXMLFileStorageRecord::DropValidatorInfo()
{
    // Only an owned object is destroyed: one the record does not own belongs to the validator, and
    // one it owns would be lost once the pointer is gone.
    if (validatorInfoOwned)
        delete validatorInfo;
    // Cleared before the link is told, so that a link asking for the information again does not
    // get the deleted object. The ownership flag may keep its old value: deleting null does
    // nothing, and GetValidatorInfo sets it anew.
    validatorInfo = nullptr;
    if (documentLink)
        documentLink->OnValidatorInfoReset(false);
}

QoXMLScannerError& QoXMLFileStorageRecord::GetScannerError()
{
    return scannerError;
}

void QoXMLFileStorageRecord::SetScannerError(const QoXMLScannerError& error)
{
    scannerError = error;
}

void QoXMLFileStorageRecord::FillFileError(QoXMLFileError& error)
{
    error.SetFromScannerError(scannerError);
}

uint64_t QoXMLFileStorageRecord::GetSourceSize()
{
    return sourceSize;
}

uint64_t QoXMLFileStorageRecord::GetDecodedSize()
{
    return decodedSize;
}

void QoXMLFileStorageRecord::SetSourceSize(uint64_t size)
{
    sourceSize = size;
}

void QoXMLFileStorageRecord::SetDecodedSize(uint64_t size)
{
    decodedSize = size;
}

// Validator information made for another kind is dropped, while the link can still see the old
// kind. An existing tree is kept as it is.
void QoXMLFileStorageRecord::SetDocumentKind(int kind)
{
    if (kind != documentKind && validatorInfo)
        DropValidatorInfo();
    documentKind = kind;
}

int QoXMLFileStorageRecord::GetDocumentKind()
{
    return documentKind;
}

bool QoXMLFileStorageRecord::DeletesFileOnRelease()
{
    return deletesFileOnRelease;
}

void QoXMLFileStorageRecord::SetDeletesFileOnRelease(bool on)
{
    deletesFileOnRelease = on;
}

// Encodes the text into an output, loading it if needed, and turns an I/O error into false. Unlike
// WriteContent it neither checks the text beforehand nor asks the handler whether to go on, so the
// output may hold part of the text after a failure.
bool QoXMLFileStorageRecord::EncodeInto(QoIOOutput& output)
{
    try
    {
        QoTextFrameBuffer text;
        GetTextBuffer(text);
        if (!text)
            return false;
        const char16_t* writeLineEnd =
            handler ? handler->GetLineBreak(lineEnd) : (lineEnd ? lineEnd : psz_CRLF);
        QoIOEncoderOptions encode;
        DetermineSaveEncoding(encode.spec);
        QoIORecoder encoder;
        CreateIOEncoder(encoder, QoResourceIdentifier(u"morvane://internal"), handler, encode);
        if (writeLineEnd != nullptr)
            text = new QoFrameBufferEOLImpl(text, writeLineEnd,
                                            std::char_traits<char16_t>::length(writeLineEnd), 0x10000);
        WriteBufferText(text, output, encoder);
        return true;
    }
    catch (const QoIOError&)
    {
        return false;
    }
}

void QoXMLFileStorageRecord::GetStoredTime(int64_t& out)
{
    out = storedTime;
}

void QoXMLFileStorageRecord::SetStoredTime(const int64_t& time)
{
    storedTime = time;
}

// Sets only the stored time; a record inside an archive takes it over as its file time at the next
// RefreshFileInfo.
void QoXMLFileStorageRecord::StampNow()
{
    // In the units of file times (100 ns since 1970): archive members take their time from here.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // One second is 1000000000 ns and becomes 10000000 units, the same scale as
    // QueryLocalFileTime.
    storedTime = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

// Ends all nested suspensions at once, whatever their number.
void QoXMLFileStorageRecord::ResetSuspend()
{
    suspendCount = 0;
}

QoTextFrameBuffer CopyTextBufferToMemory(const QoTextFrameBuffer& source)
{
    // One string that a document can share with the record, instead of chunks it copies once more.
    auto text = std::make_shared<std::u16string>();
    if (source)
    {
        // Room for the whole text at once: the size is an upper bound in bytes, two to a unit,
        // and pages never written cost no memory.
        const int64_t bound = source->GetByteSize() / int64_t(sizeof(char16_t));
        // A size of 20 bytes reserves 10 units. With no usable size nothing is reserved, and the
        // string grows as the windows are appended.
        if (bound > 0 && uint64_t(bound) < text->max_size())
        {
            // Reserving comes before the advice on huge pages, because only then is the memory
            // that will receive the text in place.
            text->reserve(size_t(bound));
            // A large file's text is written once, unit after unit: on huge pages it takes a fault
            // per 2 MB instead of one per 4 KB.
            QoHugePageChunks::Advise(text->data(), text->capacity() * sizeof(char16_t));
        }
        for (const char16_t* window = source->Restart(); window != nullptr; window = source->Next())
            text->append(window, size_t(source->windowEnd - source->windowStart));
    }
    // A null source ends here with an empty text, not a null buffer.
    return QoTextFrameBuffer(new QoFrameBufferSharedTextImpl(std::move(text)));
}

// Like GetDisplayPath but without the mark for a modified document. Both fill the same member, so
// a reference from one shows the result of the other after the next call.
QoString& QoXMLFileStorageRecord::GetFilePathText()
{
    identifier.GetFilePath(displayPath);
    return displayPath;
}
