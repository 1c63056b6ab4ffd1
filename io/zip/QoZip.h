#pragma once

// Access to zip archives over minizip: opening by a UTF-16 path, member names in UTF-8, extraction
// into a pluggable sink, insertion from a pluggable source, raw entry copies (the way an archive is
// rewritten, since the library can neither delete nor replace an entry) and the entry tree.
//
// Archives are outside input. Members whose names climb out of the archive, members that declare
// more than the limits below, and members whose data overlaps another's are never read.
// Written archives go to a temporary file beside the target, which replaces the target only when
// everything was written: a failed or interrupted write leaves the archive as it was.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

// Limits applied to archive members before any byte is decompressed. The resolver layer uses the
// same figures for archives nested in archives.
namespace QoZipLimits
{
// Largest uncompressed size a member may declare.
inline constexpr uint64_t kMaxEntrySize = uint64_t(1) << 30;
// From this uncompressed size on, a member must not expand more than kMaxRatio times.
inline constexpr uint64_t kRatioCheckFrom = uint64_t(100) << 20;
inline constexpr uint64_t kMaxRatio = 1000;
// Nested archives: most levels, and most bytes extracted for one request over all levels.
inline constexpr int kMaxNestingDepth = 16;
inline constexpr uint64_t kMaxNestedTotal = uint64_t(2) << 30;

// Whether a member of these declared sizes may be decompressed.
bool SizesAcceptable(uint64_t compressedSize, uint64_t uncompressedSize);
} // namespace QoZipLimits

class QoZip
{
public:
    enum : int32_t
    {
        kErrorNoEntry = -100,    // no such entry; also the end of the entry list
        kErrorNotZip = -1001,    // the file does not start with "PK" and is not empty
        kErrorOpenRead = -1002,  // the file could not be opened or read as an archive
        kErrorOpenWrite = -1003, // the same for writing
        kErrorBadName = -1004,   // a member name that is invalid or climbs out of the archive
        kErrorEncrypted = -1005, // the entry is encrypted; no password is ever given
        kErrorRefused = -1006,   // declared sizes beyond the limits, or data overlapping another entry
        kErrorProvider = -1102,  // a data provider reported a negative byte count
        kErrorReceiver = -1103,  // a receiver refused bytes, or fewer bytes than announced arrived
        kErrorTemporary = -1201, // the temporary file of a written archive could not be made or moved
    };

    // One entry of the central directory.
    struct EntryInfo
    {
        uint32_t versionMadeBy = 0;
        uint32_t versionNeeded = 0;
        uint32_t flags = 0; // bit 0: encrypted; bit 11: the name is UTF-8
        uint32_t compressionMethod = 0;
        uint32_t dosDate = 0;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
        uint32_t nameLength = 0;
        uint32_t extraFieldLength = 0;
        uint32_t commentLength = 0;
        uint32_t diskNumber = 0;
        uint32_t internalAttributes = 0;
        uint32_t externalAttributes = 0;
        uint32_t second = 0, minute = 0, hour = 0, day = 0, month = 0 /* 0 to 11 */, year = 0;
    };

    // What a new entry gets besides its name and data.
    struct NewEntryInfo
    {
        uint32_t second = 0, minute = 0, hour = 0, day = 0, month = 0 /* 0 to 11 */, year = 0;
        uint32_t dosDate = 0; // 0: use the split date
        uint32_t internalAttributes = 0;
        uint32_t externalAttributes = 0;
    };

    // Source of the bytes of a new entry.
    class TDataProvider
    {
    public:
        struct Chunk
        {
            const void* data = nullptr;
            int32_t count = 0; // 0 ends the data; negative is a failure
        };
        virtual Chunk GetData() = 0;
        virtual const NewEntryInfo* GetFileInfo() { return nullptr; }
        virtual bool IsValid() { return true; }
        virtual ~TDataProvider() = default;
    };

    // Sink of the bytes of an extracted entry.
    class TDataReceiver
    {
    public:
        virtual void SetFileInfo(const EntryInfo& /*info*/) {}
        virtual unsigned GetBufferSize(unsigned uncompressedSize) = 0;
        virtual void* GetBuffer() = 0;
        virtual bool Write(unsigned count) = 0;
        virtual void Finish() {}
        virtual ~TDataReceiver() = default;
    };

    struct ZipFile
    {
        QoString key; // the lower-cased name
        int32_t year = 0, month = 0 /* 1 to 12 */, day = 0, hour = 0, minute = 0, second = 0;
        QoString name;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
        uint32_t crc = 0;
        bool encrypted = false;
    };

    struct ZipFileKeyLess
    {
        bool operator()(const ZipFile& a, const ZipFile& b) const { return a.key.View() < b.key.View(); }
    };

    struct ZipFolder
    {
        struct KeyLess
        {
            bool operator()(const QoString& a, const QoString& b) const { return a.View() < b.View(); }
        };
        std::map<QoString, std::unique_ptr<ZipFolder>, KeyLess> subfolders; // by lower-cased name
        std::multiset<ZipFile, ZipFileKeyLess> files;
        QoString name; // as stored; empty for the root
    };

    struct ZipInfo : ZipFolder
    {
        QoString comment; // each byte widened to the character of the same value
        uint32_t fileCount = 0;
        uint32_t compressedTotal = 0;   // modulo 2^32
        uint32_t uncompressedTotal = 0; // modulo 2^32
        uint32_t ratio = 0;             // compressed total * 100 / uncompressed total
        bool containsEncrypted = false;
    };

    // Names ordered without regard to case.
    struct NoCaseLess
    {
        bool operator()(const QoString& a, const QoString& b) const;
    };
    using NameSet = std::set<QoString, NoCaseLess>;

    QoZip();
    QoZip(const QoZip&) = delete;
    QoZip& operator=(const QoZip&) = delete;
    virtual ~QoZip();

    // Mode 0 reads, 1 creates a new archive (replacing the file), 2 adds to an existing archive.
    bool Open(const char16_t* path, int32_t mode);
    // Finishes a written archive: it replaces the target only when every write succeeded.
    bool Close();
    bool IsOpen() const;
    int32_t GetErrorCode() const { return m_error; }
    int32_t GetMode() const { return m_mode; }
    bool IsEmptyArchive() const { return m_emptyArchive; }

    // Mode 0: makes the named entry current (ASCII case ignored) and opens it for reading.
    // Modes 1 and 2: starts a new entry (deflate, level 9, current time, UTF-8 name).
    bool OpenEntry(const char16_t* name);
    // Bytes read from the current entry (0 at its end) or a negative library error.
    int32_t ReadEntry(void* buffer, unsigned size);
    bool WriteEntry(const void* data, unsigned size);
    // Mode 0 also checks the CRC of an entry read to its end.
    bool CloseEntry();
    bool IsCurrentEntryEncrypted();

    bool Extract(const char16_t* name, TDataReceiver& receiver);
    bool ExtractToFile(const char16_t* name, const char16_t* filePath);
    // method 1 deflates at level (0 to 9); any other method stores.
    bool Add(const char16_t* name, TDataProvider& provider, int level, int method);
    bool AddFromFile(const char16_t* name, const char16_t* filePath, int level, int method);

    // Copies the current entry of this archive (mode 0) into target (mode 1 or 2) without
    // decompressing it; flags, extra fields, comment, CRC and sizes are kept. newName empty keeps
    // the stored name. Returns 0 or an error code.
    int32_t CopyCurrentEntryTo(QoZip& target, const char16_t* newName);
    // Members of the target: copy every entry of source but the excluded names (case ignored).
    bool CopyEntriesExcept(QoZip& source, const qovector<QoString>& excluded);
    // Copy the entries of source that names holds; names ending with '/' that source lacks become
    // empty folder entries.
    bool CopySelectedEntries(QoZip& source, const NameSet& names);

    bool GetZipInfo(ZipInfo& info);

    // Not null, at most 256 characters, every character at most 127.
    static bool IsValidEntryName(const char16_t* name);
    // False for names that climb out of the archive: a '..' segment, a leading '/' or '\', a drive.
    static bool IsSafeEntryName(const char16_t* name);

private:
    struct Index;
    struct WriteTarget;

    bool OpenHandle(const std::string& path, int32_t mode);
    bool CloseHandle(bool commit);
    bool LocateEntry(const char16_t* name, bool utf8Name);
    bool CheckCurrentEntryReadable();
    bool WriterFailed(int32_t code);
    void TakeCommentOf(QoZip& source);
    bool CopyWalk(QoZip& source, const std::function<bool(const QoString&)>& selected, bool& walked);

    void* m_handle = nullptr;
    int32_t m_error = 0;
    int32_t m_mode = 0;
    bool m_emptyArchive = false;

    std::string m_path; // UTF-8, as the library and the index open it

    std::unique_ptr<Index> m_index;        // reading: entry positions, names and refused entries
    std::unique_ptr<WriteTarget> m_target; // writing: the temporary file and the final path
};
