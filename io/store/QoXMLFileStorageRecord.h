#pragma once

// One location held by the file store: a file, an archive member, a server URL or a built-in
// resource. The record keeps what the program has of it (bytes, decoded text, parsed tree), the
// encoding it was read with and will be written with, the file time for change detection, and
// the link to the document that shows it. It reads its location on demand, parses through an
// exchangeable maintainer and writes itself back.

#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIOEncodingSpec.h"
#include "io/resolver/QoIORecoderOptions.h"
#include "io/store/QoXMLDataMaintainer.h"
#include "io/store/QoXMLTextRange.h"
#include "settings/QoDependencies.h"

class QoIOError;
class QoIOEventHandler;
class QoIOOutput;
class QoXMLData;
class QoXMLFileError;
class QoXMLFileStorage;
class QoXMLValidatorDocumentInfo;

// Written by the store's change collection: whether the file changed on disk, and whether the
// record had a document link then.
struct QoXMLFileStorageChangeState
{
    uint8_t changed = 0;
    uint8_t hasLink = 0;
};

class QoXMLFileStorageRecord : public QoDependenciesElement
{
public:
    // Document kinds.
    enum : int
    {
        KindDTD = 0,
        KindXML = 1,
        KindEntity = 2,
        KindJSON = 3,
        KindUnknown = 5,
    };

    QoXMLFileStorageRecord(const QoResourceIdentifier& identifier, QoIOEventHandler* handler,
                           QoXMLFileStorage* storage);
    ~QoXMLFileStorageRecord() override;

    // --- graph element ---
    // Deletes the file first when the record is set to, then destroys the record.
    void Release() override;
    void SetEnabled(bool on) override;
    // The identifier text.
    const char16_t* GetName() const override;

    // --- buffers ---
    virtual bool HasTextBuffer();
    virtual bool HasByteBuffer();
    // The source kind of the text buffer (1 in memory or generated, 8 read from a location); 0
    // without one.
    virtual int GetTextBufferKind();
    // Loads the text first when there is none and the record has an identifier.
    virtual void GetTextBuffer(QoTextFrameBuffer& out);
    virtual void GetByteBuffer(QoByteFrameBuffer& out);
    // Reads and decodes the location; QoIOError passes on. Null options mean the record's own.
    virtual void LoadText(QoTextFrameBuffer& out, bool keepInMemory, const QoIODecoderOptions* decode,
                          const QoIOAccessOptions* params);
    virtual void DecodeToText(QoTextFrameBuffer& out, QoByteFrameBuffer& bytes, bool keepInMemory,
                              const QoIODecoderOptions* decode);
    virtual void LoadBytes(QoByteFrameBuffer& out);
    virtual void SetTextBuffer(const QoTextFrameBuffer& buffer);
    virtual void SetByteBuffer(const QoByteFrameBuffer& buffer);
    // Writes the content to target; false with error filled on failure.
    virtual bool SaveTo(const QoResourceIdentifier& target, QoIOError& error, const QoIOAccessOptions* params,
                        bool refreshFileInfo);
    virtual bool SaveTo(const QoResourceIdentifier& target, const QoIOAccessOptions* params,
                        bool refreshFileInfo);
    virtual void SetFlagB(int value);
    virtual int GetFlagB();
    // Creates the empty document node of the document kind when there is none; false for a kind
    // that has no document node.
    virtual bool EnsureDocumentNode();

    // --- identity and encoding ---
    virtual QoResourceIdentifier& GetIdentifier();
    virtual QoIOEncodingSpec& GetEncodingSpec();
    // Copies the encoding record; answers its byte-order-mark flag.
    virtual bool SetEncodingSpec(const QoIOEncodingSpec& spec);
    virtual void ClearBacked();
    virtual void RefreshFileInfo(const QoResourceIdentifier& identifier, bool quiet);
    // The selection of the document's text view.
    virtual QoXMLTextRange& GetPositionRecord();
    virtual void RecordTextSizes();
    // Parses the text again into the existing document node; false without a node or when the
    // parse fails.
    virtual bool ReparseDocument(bool* changed, int kind);
    // Counts the times the document tree was parsed again or replaced: what was built from the tree
    // (a schema read from it) is stale once the count moved.
    uint32_t GetChangeStamp() const noexcept { return changeStamp; }
    virtual QoString& GetIdentifierText();
    virtual void SetIdentifierText(const char16_t* text);
    virtual void SetDocumentLink(QoDocumentDependenciesElement* link);
    virtual QoDocumentDependenciesElement* GetDocumentLink();

    // --- attachments and flags of other subsystems ---
    virtual QoEmptyVirtualClass* GetAttachmentA();
    virtual void SetAttachmentA(QoEmptyVirtualClass* attachment);
    virtual QoEmptyVirtualClass* GetAttachmentB();
    virtual void SetAttachmentB(QoEmptyVirtualClass* attachment);
    virtual bool GetFlagA();
    virtual void SetFlagA(bool on);
    virtual void DeleteAttachments();

    // True when text names another location; that also clears the backed flag.
    virtual bool IsOtherLocation(const char16_t* text);
    virtual bool IsBacked();
    virtual void SetFileTime(const int64_t& time);
    virtual void GetFileTime(int64_t& out);
    virtual void RefreshOwnFileInfo(bool quiet);
    virtual void SetFileExists(bool exists);
    virtual bool FileExists();
    virtual const char16_t* GetLineEnd();
    virtual void SetLineEnd(const char16_t* lineEnd);
    virtual int GetEncodingId();
    virtual void SetEncodingId(int id);
    virtual int GetByteOrderFlags();
    virtual void SetByteOrderFlags(int flags);
    virtual void SetHasBOM(bool on);
    virtual bool GetHasBOM();
    // Writes the record to its own location; false with error filled on failure.
    virtual bool Save(QoXMLFileError& error, const QoIOAccessOptions* params);
    // The modification time of the location as it is now; false when it cannot be read.
    virtual bool GetCurrentFileTime(int64_t& out);
    virtual unsigned GetKindFlags();
    // Only while the record holds neither text nor bytes; null means the defaults.
    virtual void SetDefaults(const QoIOAccessOptions* params, const QoIODecoderOptions* decode);
    virtual QoXMLFileStorage* GetStorage();
    // Brings the tree up to date through the current maintainer; QoIOError is rethrown when asked,
    // else swallowed.
    virtual QoXMLData* GetDocument(bool rethrow);
    virtual bool IsWatched();
    virtual void SetWatched(bool on);
    virtual bool HasDocumentLink();
    virtual bool IsDocumentModified();
    virtual void SetChangeState(const QoXMLFileStorageChangeState& state);
    virtual QoXMLFileStorageChangeState& GetChangeState();
    // The file path; with " *" appended while the document is modified.
    virtual const QoString& GetDisplayPath();

    // --- suspension ---
    virtual void BeginSuspend();
    virtual int EndSuspend();
    virtual bool IsSuspended();
    // Loads that must keep the document raise this count (it stops at 255); the store lowers it.
    void Keep() noexcept
    {
        if (keepCount < 255)
            ++keepCount;
    }
    uint8_t GetKeepCount() const noexcept { return keepCount; }

    // --- document node and maintainers ---
    virtual QoXMLData* PeekDocument();
    virtual QoXMLData* GetDocumentNode();
    // A different node already held is destroyed first, with all attachments.
    virtual void SetDocument(QoXMLData* node);
    virtual QoXMLData* TakeDocument();
    virtual void AdoptMaintainerOf(QoXMLFileStorageRecord* other);
    // Null selects the neutral maintainer.
    virtual void SetMaintainer(QoXMLDataMaintainer* maintainer);
    virtual void UseParsingMaintainer();
    virtual void UseNeutralMaintainer();
    virtual QoXMLDataMaintainer* GetMaintainer();
    virtual bool HasOwnMaintainer();
    virtual void SetFlagC(bool on);
    virtual bool GetFlagC();
    // The encoding a save uses; false when the text declares an encoding that is unknown and the
    // handler names no replacement.
    virtual bool DetermineSaveEncoding(QoIOEncodingSpec& out);
    virtual QoEmptyVirtualClass* GetAttachmentC();
    virtual void SetAttachmentC(QoEmptyVirtualClass* attachment);
    virtual QoEmptyVirtualClass* GetAttachmentD();
    virtual void SetAttachmentD(QoEmptyVirtualClass* attachment);
    virtual bool GetFlagD();
    virtual void SetFlagD(bool on);

    // --- validator information ---
    virtual void CheckValidatorInfo(QoString& text);
    virtual QoXMLValidatorDocumentInfo* GetValidatorInfo(int mode);
    virtual QoXMLValidatorDocumentInfo* PeekValidatorInfo();
    virtual void ResetValidatorInfo(int mask);

    virtual QoXMLScannerError& GetScannerError();
    virtual void SetScannerError(const QoXMLScannerError& error);
    virtual void FillFileError(QoXMLFileError& error);
    virtual uint64_t GetSourceSize();
    virtual uint64_t GetDecodedSize();
    virtual void SetSourceSize(uint64_t size);
    virtual void SetDecodedSize(uint64_t size);
    virtual void SetDocumentKind(int kind);
    virtual int GetDocumentKind();
    virtual bool DeletesFileOnRelease();
    virtual void SetDeletesFileOnRelease(bool on);
    // Encodes the text as a save would into the output; false on an input/output error.
    virtual bool EncodeInto(QoIOOutput& output);
    virtual void GetStoredTime(int64_t& out);
    virtual void SetStoredTime(const int64_t& time);
    virtual void StampNow();
    virtual void ResetSuspend();

    // The file path of the identifier, without the modified mark.
    QoString& GetFilePathText();

private:
    friend class QoXMLFileStorage;

    // Writes the bytes, or the text encoded, to target; false when the handler refused after the
    // trial encoding. QoIOError passes on.
    bool WriteContent(const QoResourceIdentifier& target, const QoIOAccessOptions* params);
    // Drops the validator information (destroyed when owned) and tells the document.
    void DropValidatorInfo();
    // Tells the store whose graph holds the record that its identifier text or tree changed.
    void TellStorageOfKeys();

    QoTextFrameBuffer textBuffer;
    QoByteFrameBuffer byteBuffer;
    QoResourceIdentifier identifier;
    QoIOEventHandler* handler; // not owned; the process-wide default handler when none is given
    QoIOEncodingSpec encoding;
    QoDocumentDependenciesElement* documentLink = nullptr; // not owned
    int64_t fileTime = 0;
    bool fileExists = false;
    bool backed = false;
    QoEmptyVirtualClass* attachmentA = nullptr; // owned
    QoEmptyVirtualClass* attachmentB = nullptr; // owned
    bool flagA = true;
    int flagB = 0;
    QoIOAccessOptions accessOptions;
    QoIODecoderOptions decoderOptions;
    const char16_t* lineEnd = nullptr;
    QoXMLTextRange positionRecord;
    mutable QoString identifierText;
    QoString displayPath;
    bool watched = true;
    QoXMLFileStorageChangeState changeState;
    QoXMLData* documentNode = nullptr; // owned
    uint32_t changeStamp = 0;
    QoXMLDataMaintainer* maintainer;
    QoXMLDataMaintainerParsing parsingMaintainer;
    QoXMLDataMaintainerNeutral neutralMaintainer;
    int8_t suspendCount = 0;
    uint8_t keepCount = 0;
    QoXMLScannerError scannerError;
    bool flagC = false;
    QoEmptyVirtualClass* attachmentC = nullptr; // owned
    QoEmptyVirtualClass* attachmentD = nullptr; // owned
    bool flagD = true;
    QoXMLValidatorDocumentInfo* validatorInfo = nullptr;
    bool validatorInfoOwned = true;
    QoXMLFileStorage* storage;
    bool deletesFileOnRelease = false;
    int documentKind = KindUnknown;
    int64_t storedTime = 0;
    uint64_t sourceSize = 0;
    uint64_t decodedSize = 0;
};

// A copy of the whole text in memory, positioned at its start; the source is read from its start.
QoTextFrameBuffer CopyTextBufferToMemory(const QoTextFrameBuffer& source);
