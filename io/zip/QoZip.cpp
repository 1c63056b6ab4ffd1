/*
 * Reads, writes and rewrites zip archives through minizip, with stdio file functions of its own. A
 * reader looks a name up in an index of the central directory, built on the first look-up, and
 * gives out data only if the entry's sizes and position pass the checks. A writer fills a
 * temporary file beside the target, and only a Close without an error renames it over the target.
 * A failed write, add or copy marks the writer as failed, and that mark lasts until Close, which
 * then drops the temporary file. Rewriting an archive means walking a source reader and copying
 * its entries, still compressed, into a writer. The result of the last operation is kept in
 * m_error, so it has to be read before the next call.
 */
#include "io/zip/QoZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <unordered_map>

#include "Libs/qocore/QoCharCase.h"
#include "Libs/qocore/QoStringCharSet.h"
#include "minizip/unzip.h"
#include "minizip/zip.h"

namespace QoZipDetail
{
constexpr unsigned kChunk = 16384;
// Bits of the general-purpose flag word that both the local header and the directory record of an
// entry carry.
constexpr uint32_t kFlagEncrypted = 1u << 0;
constexpr uint32_t kFlagDataDescriptor = 1u << 3;
constexpr uint32_t kFlagUtf8 = 1u << 11;

// The library's file functions over stdio with UTF-8 paths. The last stream opened is kept so that
// the writer can add a data descriptor behind a raw copied entry.
struct FileHooks
{
    // Not owned: the library closes the stream through HookClose, which also clears this pointer.
    FILE* lastStream = nullptr;
};

// The tests run in this order because a plain read request carries the "existing" bit as well. If
// that bit were tested first, every reader would open with "r+b" and fail on a file without write
// permission. An append asks for read and write together, so it does not equal the read mode and
// falls through to "r+b".
voidpf ZCALLBACK HookOpen(voidpf opaque, const void* filename, int mode)
{
    const char* how = nullptr;
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ)
        how = "rb";
    else if (mode & ZLIB_FILEFUNC_MODE_EXISTING)
        how = "r+b";
    else if (mode & ZLIB_FILEFUNC_MODE_CREATE)
        how = "wb";
    if (how == nullptr || filename == nullptr)
        return nullptr;
    FILE* file = fopen(static_cast<const char*>(filename), how);
    // Readers pass no hooks, so only streams of a writer are remembered.
    if (file != nullptr && opaque != nullptr)
        static_cast<FileHooks*>(opaque)->lastStream = file;
    return file;
}

uLong ZCALLBACK HookRead(voidpf, voidpf stream, void* buf, uLong size)
{
    return static_cast<uLong>(fread(buf, 1, size, static_cast<FILE*>(stream)));
}

uLong ZCALLBACK HookWrite(voidpf, voidpf stream, const void* buf, uLong size)
{
    return static_cast<uLong>(fwrite(buf, 1, size, static_cast<FILE*>(stream)));
}

// A failed ftello has to come back as all bits set, since the return type has no negative values.
ZPOS64_T ZCALLBACK HookTell(voidpf, voidpf stream)
{
    const off_t at = ftello(static_cast<FILE*>(stream));
    return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}

long ZCALLBACK HookSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        whence = SEEK_CUR;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        whence = SEEK_END;
    return fseeko(static_cast<FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

// The remembered pointer is cleared before fclose, so that nobody writes through a stream that is
// already closed.
int ZCALLBACK HookClose(voidpf opaque, voidpf stream)
{
    auto* hooks = static_cast<FileHooks*>(opaque);
    if (hooks != nullptr && hooks->lastStream == stream)
        hooks->lastStream = nullptr;
    return fclose(static_cast<FILE*>(stream)) == 0 ? 0 : -1;
}

int ZCALLBACK HookError(voidpf, voidpf stream)
{
    return ferror(static_cast<FILE*>(stream));
}

// The library copies the table, so the caller may keep it on the stack. The hooks object is only
// pointed to and must outlive the handle.
void FillHooks(zlib_filefunc64_def& table, FileHooks* hooks)
{
    table.zopen64_file = HookOpen;
    table.zread_file = HookRead;
    table.zwrite_file = HookWrite;
    table.ztell64_file = HookTell;
    table.zseek64_file = HookSeek;
    table.zclose_file = HookClose;
    table.zerror_file = HookError;
    table.opaque = hooks;
}

// A null pointer gives an empty string, so callers need no check of their own.
std::string ToUtf8(const char16_t* text)
{
    return text == nullptr ? std::string() : QoString(text).ToUTF8String();
}

// The name as the library gets it from Extract and Add: '\' as '/', each character's low byte.
std::string LowBytes(const char16_t* text)
{
    // ASCII names, the only ones Extract and Add let through, come out unchanged apart from the
    // separators: "a\b.txt" becomes "a/b.txt".
    std::string out;
    for (; *text != 0; ++text)
        out += *text == u'\\' ? '/' : static_cast<char>(*text & 0xFF);
    return out;
}

// Only A to Z change. Bytes of 0x80 and above are left alone, so multi-byte UTF-8 characters stay
// whole and the length stays the same.
std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return text;
}

// The cast matters because char may be signed: 0xC3 would then be negative and never compare as
// 0x80 or more.
bool HasHighBytes(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before it is shifted, since a top byte of 0x80 or more shifted by 24 would
// not fit an int. The bytes 50 4B 01 02 give 0x02014b50.
uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutLe32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The library's 64-bit and long fields are narrowed to 32 bits here. The month stays as the
// library counts it, from 0.
void FillEntryInfo(QoZip::EntryInfo& out, const unz_file_info64& in)
{
    out.versionMadeBy = static_cast<uint32_t>(in.version);
    out.versionNeeded = static_cast<uint32_t>(in.version_needed);
    out.flags = static_cast<uint32_t>(in.flag);
    out.compressionMethod = static_cast<uint32_t>(in.compression_method);
    out.dosDate = static_cast<uint32_t>(in.dosDate);
    out.crc = static_cast<uint32_t>(in.crc);
    out.compressedSize = static_cast<uint32_t>(in.compressed_size);
    out.uncompressedSize = static_cast<uint32_t>(in.uncompressed_size);
    out.nameLength = static_cast<uint32_t>(in.size_filename);
    out.extraFieldLength = static_cast<uint32_t>(in.size_file_extra);
    out.commentLength = static_cast<uint32_t>(in.size_file_comment);
    out.diskNumber = static_cast<uint32_t>(in.disk_num_start);
    out.internalAttributes = static_cast<uint32_t>(in.internal_fa);
    out.externalAttributes = static_cast<uint32_t>(in.external_fa);
    out.second = in.tmu_date.tm_sec;
    out.minute = in.tmu_date.tm_min;
    out.hour = in.tmu_date.tm_hour;
    out.day = in.tmu_date.tm_mday;
    out.month = in.tmu_date.tm_mon;
    out.year = in.tmu_date.tm_year;
}

// dosDate stays 0, which makes the library work out the entry's date from tmz_date.
zip_fileinfo NowFileInfo()
{
    zip_fileinfo info{};
    const time_t now = time(nullptr);
    struct tm local
    {
    };
    localtime_r(&now, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // struct tm counts years from 1900, while the year stored here is the full one: 124 becomes
    // 2024.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return info;
}

// A dosDate other than 0 wins over the separate date fields in the library, so the fields count
// only when dosDate is 0.
zip_fileinfo ToZipFileInfo(const QoZip::NewEntryInfo& in)
{
    zip_fileinfo info{};
    info.tmz_date.tm_sec = in.second;
    info.tmz_date.tm_min = in.minute;
    info.tmz_date.tm_hour = in.hour;
    info.tmz_date.tm_mday = in.day;
    info.tmz_date.tm_mon = in.month;
    info.tmz_date.tm_year = in.year;
    info.dosDate = in.dosDate;
    info.internal_fa = in.internalAttributes;
    info.external_fa = in.externalAttributes;
    return info;
}

// Equal lengths are required first, so the loop can index both views with one counter. Case is
// folded character by character with the same function as in NoCaseLess.
bool NoCaseEqual(const QoString& a, const QoString& b)
{
    const auto x = a.View(), y = b.View();
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (QoCharToLower(x[i]) != QoCharToLower(y[i]))
            return false;
    return true;
}

// What the copy operations and the directory read of the current entry: its information and
// its whole name as UTF-8 bytes. The directory gives the name's length, so that a long name is never
// cut (and so renamed) when an archive is rewritten.
bool CurrentEntry(unzFile handle, unz_file_info64& info, std::string& name)
{
    // The first call passes no buffers and serves only to learn the name's length; the second one
    // fetches the name.
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // One byte more than the name, so that there is room for a terminating zero.
    std::vector<char> buffer(static_cast<size_t>(info.size_filename) + 1, 0);
    if (unzGetCurrentFileInfo64(handle, &info, buffer.data(), static_cast<uLong>(buffer.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return false;
    // A zero byte inside the stored name ends it there.
    name.assign(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(info.size_filename)));
    return true;
}

// Reads a whole file into memory only when it is small: the 22-byte test of the opening.
struct FileHead
{
    bool opened = false;
    int openError = 0; // errno of a failed open
    // Stays -1 when fstat fails, so neither length test of IsEmptyArchiveHead can match.
    long long length = -1;
    unsigned char bytes[22] = {};
    size_t count = 0;
};

// Reads at most the first 22 bytes, however long the file is. The open error is kept because Open
// must tell a missing file from one that exists but cannot be opened.
FileHead ReadHead(const std::string& path)
{
    FileHead head;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        // Taken right after the failed call, before anything else can change errno.
        head.openError = errno;
        return head;
    }
    head.opened = true;
    struct stat st
    {
    };
    if (fstat(fileno(file), &st) == 0)
        head.length = st.st_size;
    head.count = fread(head.bytes, 1, sizeof head.bytes, file);
    fclose(file);
    return head;
}

// An archive without entries is either a file of 0 bytes or nothing but an end record: the
// signature followed by 18 zero bytes, 22 in all. The length is compared too, since a longer file
// may hold more behind the same first bytes.
bool IsEmptyArchiveHead(const FileHead& head)
{
    if (head.length == 0)
        return true;
    static const unsigned char kEmpty[22] = {'P', 'K', 5, 6};
    return head.length == 22 && head.count == 22 && memcmp(head.bytes, kEmpty, 22) == 0;
}

// The descriptor stays open and belongs to the caller. A false return may leave part of the data
// written, so the caller has to discard the target.
bool CopyFileBytes(const std::string& from, int toFd)
{
    FILE* in = fopen(from.c_str(), "rb");
    if (in == nullptr)
        return false;
    char buffer[65536];
    bool ok = true;
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, in)) > 0)
    {
        size_t done = 0;
        while (done < count)
        {
            // write may take less than it is given. If it takes 40000 of 65536 bytes, the next
            // round offers the remaining 25536; a call broken off by a signal is simply repeated.
            const ssize_t wrote = write(toFd, buffer + done, count - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
            {
                ok = false;
                break;
            }
            done += static_cast<size_t>(wrote);
        }
        if (!ok)
            break;
    }
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart.
    if (ferror(in))
        ok = false;
    fclose(in);
    return ok;
}
} // namespace QoZipDetail

// Both sizes are the ones the directory claims, so the test runs before anything is unpacked. The
// ratio counts only from kRatioCheckFrom upwards, because small entries may shrink a great deal.
// An entry that claims that much from 0 compressed bytes is refused, as the product is then 0.
bool QoZipLimits::SizesAcceptable(uint64_t compressedSize, uint64_t uncompressedSize)
{
    if (uncompressedSize > kMaxEntrySize)
        return false;
    if (uncompressedSize >= kRatioCheckFrom && uncompressedSize > compressedSize * kMaxRatio)
        return false;
    return true;
}

// The central directory read once per reader, on the first look-up: names for fast look-ups
// without regard to ASCII case, and the local header offsets that show overlapping entries.
struct QoZip::Index
{
    struct Entry
    {
        uint64_t localOffset = 0; // as stored; the file offset adds bytesBefore
        uint64_t directoryPos = 0;
        uint64_t number = 0;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
    };
    // Set only at the very end of Build. A Build that stops halfway leaves it false with the
    // containers partly filled, so nothing may use them before this was checked.
    bool valid = false;
    // Bytes in front of the archive proper, for example a program stub. Stored offsets do not
    // count them, so file positions need them added.
    uint64_t bytesBefore = 0;
    uint64_t directoryOffset = 0;
    std::vector<Entry> entries;
    // The local offsets of all entries in ascending order, duplicates included; Separate finds an
    // entry's neighbour in it.
    std::vector<uint64_t> sortedOffsets;
    std::unordered_map<std::string, size_t> byName; // ASCII lower-cased UTF-8 name: first entry

    bool Build(const std::string& path);
    // Whether entry's data, with its local header as the file holds it, overlaps no other entry
    // nor the central directory.
    bool Separate(const std::string& path, const Entry& entry) const;
};

// Finds the end record from the back of the file, loads the whole directory in one read and walks
// its records. Each length is checked against the loaded bytes before it is used. Any
// contradiction returns false and leaves the index invalid.
bool QoZip::Index::Build(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // Closes the file on every one of the early returns below.
    struct FileCloser
    {
        FILE* f;
        ~FileCloser() { fclose(f); }
    } closer{file};
    if (fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t length = ftello(file);
    // An end record alone takes 22 bytes. This also catches the -1 of a failed ftello.
    if (length < 22)
        return false;
    // The end record lies within the last 22 + 65535 bytes.
    const off_t tailStart = std::max<off_t>(0, length - (22 + 65535));
    std::vector<unsigned char> tail(static_cast<size_t>(length - tailStart));
    if (fseeko(file, tailStart, SEEK_SET) != 0 || fread(tail.data(), 1, tail.size(), file) != tail.size())
        return false;
    // The search starts at the last place where an end record still fits, which is where it lies
    // when the archive has no comment. Each step back allows for one more comment byte.
    size_t at = tail.size() - 22;
    for (;; --at)
    {
        if (tail[at] == 'P' && tail[at + 1] == 'K' && tail[at + 2] == 5 && tail[at + 3] == 6)
            break;
        // The counter is unsigned, so the loop has to stop here before it would wrap below 0.
        if (at == 0)
            return false;
    }
    const unsigned char* end = tail.data() + at;
    const uint64_t endPos = static_cast<uint64_t>(tailStart) + at;
    const uint32_t count = QoZipDetail::Le16(end + 10);
    const uint32_t directorySize = QoZipDetail::Le32(end + 12);
    directoryOffset = QoZipDetail::Le32(end + 16);
    // The directory must end at or before the end record. The sum is done in 64 bits, so two large
    // 32-bit values cannot wrap and pass.
    if (directoryOffset + directorySize > endPos)
        return false;
    // The directory is taken to lie directly in front of the end record, so any surplus is leading
    // data. With the end record at 5000, a stored offset of 3500 and a size of 500, bytesBefore is
    // 1000 and the directory is read at 4500.
    bytesBefore = endPos - (directoryOffset + directorySize);
    std::vector<unsigned char> directory(directorySize);
    if (fseeko(file, static_cast<off_t>(directoryOffset + bytesBefore), SEEK_SET) != 0 ||
        fread(directory.data(), 1, directory.size(), file) != directory.size())
        return false;
    entries.reserve(count);
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The length test comes first, so the signature is read only where the fixed 46 bytes of a
        // record are present.
        if (pos + 46 > directory.size() || QoZipDetail::Le32(&directory[pos]) != 0x02014b50)
            return false;
        const unsigned char* record = &directory[pos];
        const size_t nameLength = QoZipDetail::Le16(record + 28);
        // Name, extra field and comment follow the fixed 46 bytes. With 9, 0 and 4 bytes the
        // record takes 59, and the next one starts there.
        const size_t recordLength =
            46 + nameLength + QoZipDetail::Le16(record + 30) + QoZipDetail::Le16(record + 32);
        if (pos + recordLength > directory.size())
            return false;
        Entry entry;
        entry.compressedSize = QoZipDetail::Le32(record + 20);
        entry.uncompressedSize = QoZipDetail::Le32(record + 24);
        entry.localOffset = QoZipDetail::Le32(record + 42);
        // Kept without bytesBefore, as the library adds its own count of leading bytes when
        // LocateEntry jumps to this position.
        entry.directoryPos = directoryOffset + pos;
        entry.number = i;
        // emplace keeps what is already there, so of "A.txt" and "a.txt" the one listed first is
        // found.
        byName.emplace(
            QoZipDetail::AsciiLower(std::string(reinterpret_cast<const char*>(record + 46), nameLength)), i);
        entries.push_back(entry);
        sortedOffsets.push_back(entry.localOffset);
        pos += recordLength;
    }
    std::sort(sortedOffsets.begin(), sortedOffsets.end());
    valid = true;
    return true;
}

// The data may end at or before the next local header, or the directory for the last entry. A gap
// is allowed, since a data descriptor can follow the data. With offset 0, a name of 5 bytes, no
// extra field and 100 compressed bytes the data ends at 30 + 5 + 100 = 135: a next header at 135
// passes, one at 120 does not.
bool QoZip::Index::Separate(const std::string& path, const Entry& entry) const
{
    const auto it = std::lower_bound(sortedOffsets.begin(), sortedOffsets.end(), entry.localOffset);
    if (it == sortedOffsets.end() || (it + 1 != sortedOffsets.end() && *(it + 1) == entry.localOffset))
        return false; // two entries share a local header
    const uint64_t next = it + 1 != sortedOffsets.end() ? *(it + 1) : directoryOffset;
    // A stream of its own, so that the position of the library's handle is not disturbed.
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char header[30];
    const bool read = fseeko(file, static_cast<off_t>(entry.localOffset + bytesBefore), SEEK_SET) == 0 &&
                      fread(header, 1, sizeof header, file) == sizeof header;
    fclose(file);
    if (!read || QoZipDetail::Le32(header) != 0x04034b50)
        return false;
    // The name and extra lengths come from the local header, because its extra field may differ in
    // length from the one in the directory.
    const uint64_t dataEnd = entry.localOffset + 30 + QoZipDetail::Le16(header + 26) +
                             QoZipDetail::Le16(header + 28) + entry.compressedSize;
    return dataEnd <= next;
}

// The state of a writer from Open to Close. It lives on the heap because the library holds the
// address of hooks; moving the unique_ptr leaves that address as it is.
struct QoZip::WriteTarget
{
    std::string finalPath;
    std::string tempPath;
    // Once set it is never cleared: the archive will not replace its target, even if later calls
    // succeed.
    bool failed = false;
    bool entryOpen = false; // a member still being written when the archive closes was cut short
    QoZipDetail::FileHooks hooks;
    // The archive comment of the archive copied from; a rewrite keeps it.
    bool haveComment = false;
    std::string comment;
};

// A strict order without regard to case, fit for ordered containers. Names are compared up to the
// shorter length, and if they agree so far the shorter one comes first: "ab" before "ABC".
bool QoZip::NoCaseLess::operator()(const QoString& a, const QoString& b) const
{
    const auto x = a.View(), y = b.View();
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t p = QoCharToLower(x[i]), q = QoCharToLower(y[i]);
        if (p != q)
            return p < q;
    }
    return x.size() < y.size();
}

QoZip::QoZip() = default;
QoZip::~QoZip()
{
    // A writer that was not closed is finished here and may still replace its target. The result
    // is lost, so callers who need it must call Close themselves.
    Close();
}

// An archive without entries is open although it has no library handle. Methods must therefore
// check m_handle before they use it.
bool QoZip::IsOpen() const
{
    return m_handle != nullptr || m_emptyArchive;
}

// Accepts ASCII names of up to 256 characters: the character at index 256 is the first that makes
// a name too long. The empty name passes here; IsSafeEntryName is the one that refuses it.
bool QoZip::IsValidEntryName(const char16_t* name)
{
    if (name == nullptr)
        return false;
    size_t length = 0;
    for (; name[length] != 0; ++length)
        if (name[length] > 127 || length >= 256)
            return false;
    return true;
}

// Accepts only relative names: no leading separator, no drive letter and no parent step. "a/../b"
// and "a/.." are refused, while "a..b" passes because only a whole segment counts. Both separators
// split segments.
bool QoZip::IsSafeEntryName(const char16_t* name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    if (name[0] == u'/' || name[0] == u'\\')
        return false;
    if (((name[0] >= u'a' && name[0] <= u'z') || (name[0] >= u'A' && name[0] <= u'Z')) && name[1] == u':')
        return false;
    // No segment may be "..".
    const char16_t* segment = name;
    for (const char16_t* p = name;; ++p)
    {
        // The terminating zero also ends a segment, so the last one is tested like the others.
        if (*p == 0 || *p == u'/' || *p == u'\\')
        {
            if (p - segment == 2 && segment[0] == u'.' && segment[1] == u'.')
                return false;
            if (*p == 0)
                break;
            segment = p + 1;
        }
    }
    return true;
}

// A reader opens the given path. A writer opens the temporary file instead and ignores path, so
// m_target with its tempPath must exist before the call.
bool QoZip::OpenHandle(const std::string& path, int32_t mode)
{
    zlib_filefunc64_def table;
    if (mode == 0)
    {
        QoZipDetail::FillHooks(table, nullptr);
        m_handle = unzOpen2_64(path.c_str(), &table);
        return m_handle != nullptr;
    }
    QoZipDetail::FillHooks(table, &m_target->hooks);
    m_handle = zipOpen2_64(m_target->tempPath.c_str(),
                           mode == 1 ? APPEND_STATUS_CREATE : APPEND_STATUS_ADDINZIP, nullptr, &table);
    return m_handle != nullptr;
}

// Mode 0 reads, mode 1 creates, and mode 2 adds to an existing archive. An archive still open is
// closed first, and if that fails the new one is not opened.
bool QoZip::Open(const char16_t* path, int32_t mode)
{
    m_emptyArchive = false;
    if (m_handle != nullptr || m_target)
        if (!Close())
            return false;
    m_index.reset();
    m_path = QoZipDetail::ToUtf8(path);
    m_mode = mode;

    // Read before the library tries the file, as both the test for an empty archive and the choice
    // of error code rest on it.
    const QoZipDetail::FileHead head = QoZipDetail::ReadHead(m_path);
    if (mode == 0)
    {
        if (OpenHandle(m_path, 0))
        {
            m_error = 0;
            return true;
        }
        // Reached only when the library did not open the file. The archive then counts as open
        // without a handle, and look-ups answer with kErrorNoEntry.
        if (head.opened && QoZipDetail::IsEmptyArchiveHead(head))
        {
            m_emptyArchive = true;
            m_error = 0;
            return true;
        }
        // A file that could not be opened counts as an open error, not as one of the wrong type.
        // Only a file that was opened and does not begin with "PK" gives kErrorNotZip.
        const bool looksLikeZip =
            !head.opened || (head.count >= 2 && head.bytes[0] == 'P' && head.bytes[1] == 'K');
        m_error = looksLikeZip ? kErrorOpenRead : kErrorNotZip;
        return false;
    }

    // Writers fill a temporary file beside the target, which replaces it on a successful close.
    // Only a missing archive starts empty: one that exists but cannot be read (no permission, no
    // file handle left) would be replaced by one that holds the new entries alone.
    if (mode == 2 && !head.opened && head.openError != ENOENT)
    {
        m_error = kErrorOpenWrite;
        return false;
    }
    // There is nothing to add to, so a fresh archive is created. m_mode changes along with it.
    if (mode == 2 && (!head.opened || QoZipDetail::IsEmptyArchiveHead(head)))
        mode = m_mode = 1;
    m_target = std::make_unique<WriteTarget>();
    m_target->finalPath = m_path;
    std::string pattern = m_path + ".XXXXXX";
    // mkstemp replaces the six X in place and creates the file. In the target's own folder it is
    // on the same file system, which the later rename needs.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
    {
        m_target.reset();
        m_error = kErrorOpenWrite;
        return false;
    }
    m_target->tempPath = pattern;
    bool ready = true;
    // The library adds to the copy, so the original keeps its content until Close succeeds. The
    // descriptor is closed before the library opens the file by name.
    if (mode == 2)
        ready = QoZipDetail::CopyFileBytes(m_path, fd);
    close(fd);
    if (ready && OpenHandle(m_path, mode))
    {
        m_error = 0;
        return true;
    }
    unlink(m_target->tempPath.c_str());
    m_target.reset();
    const bool looksLikeZip =
        !head.opened || (head.count >= 2 && head.bytes[0] == 'P' && head.bytes[1] == 'K');
    m_error = looksLikeZip ? kErrorOpenWrite : kErrorNotZip;
    return false;
}

// Ends a reader or writer and leaves the object ready for another Open. A writer's result becomes
// an error if finishing the archive fails, if an earlier call failed or if a member is still open;
// only a result of 0 lets the temporary file take the target's place. Closing when nothing is open
// succeeds.
bool QoZip::Close()
{
    m_emptyArchive = false;
    m_index.reset();
    if (m_handle == nullptr && !m_target)
        return true;
    void* handle = m_handle;
    m_handle = nullptr;
    if (!m_target)
    {
        m_error = unzClose(handle);
        return m_error == 0;
    }
    // The target moves out of the member but stays alive until the end of the method, because
    // zipClose still calls the hooks inside it.
    std::unique_ptr<WriteTarget> target = std::move(m_target);
    int result =
        handle != nullptr ? zipClose(handle, target->haveComment ? target->comment.c_str() : nullptr) : 0;
    // m_error may have been reset by a later successful call, so a fallback code keeps the earlier
    // failure from passing as success.
    if (result == 0 && target->failed)
        result = m_error != 0 ? m_error : kErrorOpenWrite;
    // zipClose finishes an open member by itself and reports success, so a cut-off entry shows
    // only through this flag.
    if (result == 0 && target->entryOpen)
        result = ZIP_PARAMERROR;
    if (result == 0)
    {
        // Durable before it takes the target's place; the target's permissions carry over.
        const int fd = open(target->tempPath.c_str(), O_RDONLY);
        struct stat st
        {
        };
        // mkstemp makes a file only its owner can use. A replaced file hands on its permissions; a
        // new one gets what a normal creation would give, so a mask of 022 leads to 0644.
        mode_t permissions = 0;
        if (stat(target->finalPath.c_str(), &st) == 0)
            permissions = st.st_mode & 07777;
        else
        {
            // umask can only be read by setting it, so the old value is put back at once.
            const mode_t mask = umask(0);
            umask(mask);
            permissions = 0666 & ~mask;
        }
        if (fd < 0 || fsync(fd) != 0 || chmod(target->tempPath.c_str(), permissions) != 0 ||
            rename(target->tempPath.c_str(), target->finalPath.c_str()) != 0)
            result = kErrorTemporary;
        if (fd >= 0)
            close(fd);
    }
    // Any failure removes the temporary file, and the target stays as it was before Open.
    if (result != 0)
        unlink(target->tempPath.c_str());
    m_error = result;
    return result == 0;
}

// Returns false in every case, so that callers can store the code, mark the writer and leave in
// one statement.
bool QoZip::WriterFailed(int32_t code)
{
    m_error = code;
    if (m_target)
        m_target->failed = true;
    return false;
}

// Makes the named entry the library's current one, or sets m_error and returns false. The checks
// go from name to directory to sizes and position, and the entry's data is not opened here.
// OpenEntry passes utf8Name as true, Extract as false; either way the key is lower-cased like the
// keys of the index.
bool QoZip::LocateEntry(const char16_t* name, bool utf8Name)
{
    if (!IsSafeEntryName(name))
    {
        m_error = kErrorBadName;
        return false;
    }
    // Built once per open archive. A failed Build is kept as well, so the file is not read again
    // for each look-up.
    if (!m_index)
    {
        m_index = std::make_unique<Index>();
        m_index->Build(m_path);
    }
    const std::string key =
        QoZipDetail::AsciiLower(utf8Name ? QoZipDetail::ToUtf8(name) : QoZipDetail::LowBytes(name));
    if (!m_index->valid)
    {
        // A directory the index cannot read is never trusted for data.
        m_error = unzLocateFile(m_handle, key.c_str(), 2);
        if (m_error == 0)
            m_error = kErrorRefused;
        return false;
    }
    const auto found = m_index->byName.find(key);
    if (found == m_index->byName.end())
    {
        m_error = kErrorNoEntry;
        return false;
    }
    const Index::Entry& entry = m_index->entries[found->second];
    // Jumps straight to the directory record instead of walking to it; the library wants its
    // position and its running number.
    unz64_file_pos pos{entry.directoryPos, entry.number};
    m_error = unzGoToFilePos64(m_handle, &pos);
    if (m_error != 0)
        return false;
    if (!QoZipLimits::SizesAcceptable(entry.compressedSize, entry.uncompressedSize) ||
        !m_index->Separate(m_path, entry))
    {
        m_error = kErrorRefused;
        return false;
    }
    return true;
}

// Works on the library's current entry, so LocateEntry must have succeeded first. Encrypted data
// is refused here because no password is ever passed when an entry is opened.
bool QoZip::CheckCurrentEntryReadable()
{
    if (IsCurrentEntryEncrypted())
    {
        m_error = kErrorEncrypted;
        return false;
    }
    return true;
}

// In a reader this finds an entry and opens it for ReadEntry; in a writer it starts a new one for
// WriteEntry. Both end with CloseEntry. A writer closed before that fails, as entryOpen is still
// set.
bool QoZip::OpenEntry(const char16_t* name)
{
    if (m_mode == 0)
    {
        if (m_emptyArchive)
        {
            m_error = kErrorNoEntry;
            return false;
        }
        if (m_handle == nullptr || !LocateEntry(name, true) || !CheckCurrentEntryReadable())
            return false;
        m_error = unzOpenCurrentFile(m_handle);
        return m_error == 0;
    }
    if (m_handle == nullptr)
        return false;
    if (!IsSafeEntryName(name))
    {
        m_error = kErrorBadName;
        return false;
    }
    const std::string utf8 = QoZipDetail::ToUtf8(name);
    zip_fileinfo info = QoZipDetail::NowFileInfo();
    uLong madeBy = 0, flags = 0;
    // Plain ASCII names read the same in any code page, so they go without the flag and with the
    // default origin.
    if (QoZipDetail::HasHighBytes(utf8))
    {
        // Unzip tools read the names of entries made on DOS in its code page whatever the UTF-8
        // flag says; made on Unix, the entry needs its permissions.
        flags = QoZipDetail::kFlagUtf8;
        madeBy = (3u << 8) | 20u;
        // The upper 16 bits hold the Unix mode: 040755 is a folder, 0100644 a regular file. The
        // 0x10 in the lower half is the DOS folder attribute. back() is allowed, since a name with
        // high bytes is not empty.
        info.external_fa = utf8.back() == '/' ? (040755u << 16) | 0x10u : 0100644u << 16;
    }
    m_error =
        zipOpenNewFileInZip4_64(m_handle, utf8.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                                0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, flags, 0);
    if (m_error != 0)
        return WriterFailed(m_error);
    m_target->entryOpen = true;
    return true;
}

// Returns the number of bytes read, 0 at the end of the entry and a negative code on failure.
// m_error takes only the negative codes, so a normal count leaves it 0.
int32_t QoZip::ReadEntry(void* buffer, unsigned size)
{
    if (m_handle == nullptr || m_mode != 0)
        return m_error = UNZ_PARAMERROR;
    const int count = unzReadCurrentFile(m_handle, buffer, size);
    m_error = count < 0 ? count : 0;
    return count;
}

// A call in the wrong state is only refused, whereas a failed write marks the whole archive as
// failed.
bool QoZip::WriteEntry(const void* data, unsigned size)
{
    if (m_handle == nullptr || m_mode == 0)
    {
        m_error = ZIP_PARAMERROR;
        return false;
    }
    m_error = zipWriteInFileInZip(m_handle, data, size);
    return m_error == 0 || WriterFailed(m_error);
}

bool QoZip::CloseEntry()
{
    if (m_handle == nullptr)
        return false;
    if (m_mode == 0)
    {
        // The library compares the checksum here once all data was read, so an entry can still
        // turn out damaged at this point.
        m_error = unzCloseCurrentFile(m_handle);
        return m_error == 0;
    }
    // Cleared whether or not the close succeeds; a failed close is recorded through WriterFailed
    // instead.
    m_target->entryOpen = false;
    m_error = zipCloseFileInZip(m_handle);
    return m_error == 0 || WriterFailed(m_error);
}

bool QoZip::IsCurrentEntryEncrypted()
{
    if (m_handle == nullptr || m_mode != 0)
        return false;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(m_handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    return (info.flag & QoZipDetail::kFlagEncrypted) != 0;
}

// Drives the receiver in a fixed order: SetFileInfo, GetBufferSize, then GetBuffer and Write for
// each chunk, and Finish at the end. Success needs exactly as many bytes as the directory states
// and a clean close of the entry. If the entry cannot be found or opened, the receiver is never
// called.
bool QoZip::Extract(const char16_t* name, TDataReceiver& receiver)
{
    if (m_mode != 0)
        return false;
    if (m_emptyArchive)
    {
        m_error = kErrorNoEntry;
        return false;
    }
    if (!IsValidEntryName(name))
    {
        m_error = kErrorBadName;
        return false;
    }
    if (m_handle == nullptr || !LocateEntry(name, false) || !CheckCurrentEntryReadable())
        return false;
    m_error = unzOpenCurrentFile(m_handle);
    if (m_error != 0)
        return false;

    unz_file_info64 raw;
    EntryInfo info;
    // Holds either an error code or the byte count. haveResult tells which, since a count of 0 is
    // valid for an empty entry.
    int64_t result = 0;
    bool haveResult = false;
    uint64_t total = 0;
    if (unzGetCurrentFileInfo64(m_handle, &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    {
        result = UNZ_BADZIPFILE;
        haveResult = true;
    }
    else
    {
        QoZipDetail::FillEntryInfo(info, raw);
        receiver.SetFileInfo(info);
        // Used for all reads, so each buffer the receiver returns must hold at least this many
        // bytes.
        const unsigned n = receiver.GetBufferSize(info.uncompressedSize);
        for (;;)
        {
            const int count = unzReadCurrentFile(m_handle, receiver.GetBuffer(), n);
            if (count < 0)
            {
                result = count, haveResult = true;
                break;
            }
            // A refused write fails even for an empty chunk: an entry of 0 bytes whose file
            // could not be created is not extracted.
            if (!receiver.Write(static_cast<unsigned>(count)))
            {
                result = kErrorReceiver, haveResult = true;
                break;
            }
            total += static_cast<unsigned>(count);
            // An entry of 40000 bytes read by 16384 ends after the third chunk, as the total then
            // reaches the size. A count of 0 ends the loop early, and the shortfall becomes an
            // error below.
            if (count < 1 || total >= info.uncompressedSize)
                break;
        }
    }
    // Called after a failure too, so that the receiver can let go of what it holds.
    receiver.Finish();
    if (!haveResult)
        result = total < info.uncompressedSize ? int64_t(kErrorReceiver) : static_cast<int64_t>(total);
    bool failed = false;
    if (result != static_cast<int64_t>(info.uncompressedSize))
    {
        m_error = static_cast<int32_t>(result);
        failed = true;
    }
    // The entry is closed in any case. Its result counts only if nothing failed before, so the
    // first error is the one reported.
    const int closed = unzCloseCurrentFile(m_handle);
    if (!failed)
        m_error = closed;
    return !failed && closed == 0;
}

// Pulls chunks from the provider until it returns a count of 0; a negative count means it failed.
// Method 1 deflates, any other value stores the bytes as they are. A refused name leaves the
// archive usable, but from the opening of the entry onwards each failure marks the writer as
// failed.
bool QoZip::Add(const char16_t* name, TDataProvider& provider, int level, int method)
{
    if (m_mode == 0 || m_handle == nullptr)
        return false;
    if (!IsValidEntryName(name) || !IsSafeEntryName(name))
    {
        m_error = kErrorBadName;
        return false;
    }
    const NewEntryInfo* given = provider.GetFileInfo();
    // Without information from the provider, the entry gets the current time.
    const zip_fileinfo info =
        given != nullptr ? QoZipDetail::ToZipFileInfo(*given) : QoZipDetail::NowFileInfo();
    const std::string bytes = QoZipDetail::LowBytes(name);
    m_error = zipOpenNewFileInZip4_64(m_handle, bytes.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      method == 1 ? Z_DEFLATED : 0, level, 0, -MAX_WBITS, 8,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0);
    if (m_error != 0)
        return WriterFailed(m_error);
    int32_t result = 0;
    for (;;)
    {
        const TDataProvider::Chunk chunk = provider.GetData();
        if (chunk.count == 0)
            break;
        if (chunk.count < 0)
        {
            result = kErrorProvider;
            break;
        }
        result = zipWriteInFileInZip(m_handle, chunk.data, static_cast<unsigned>(chunk.count));
        if (result != 0)
            break;
    }
    // The entry is closed after a failed chunk as well, and the first error is kept.
    const int closed = zipCloseFileInZip(m_handle);
    if (result == 0)
        result = closed;
    m_error = result;
    return result == 0 || WriterFailed(result);
}

// Copies the source's current entry without unpacking it, so even encrypted data can pass without
// a password. A null or empty newName keeps the stored name. The result is returned and not put
// into the source's m_error; the target is marked as failed once its new entry could not be opened
// or filled.
int32_t QoZip::CopyCurrentEntryTo(QoZip& target, const char16_t* newName)
{
    if (m_handle == nullptr || m_mode != 0 || target.m_handle == nullptr || target.m_mode == 0)
        return UNZ_PARAMERROR;
    unz_file_info64 info;
    std::string storedName;
    if (!QoZipDetail::CurrentEntry(m_handle, info, storedName))
        return UNZ_BADZIPFILE;
    // The spare byte keeps both buffers from being empty, and in the comment it is the zero at the
    // end of the text.
    std::vector<char> extra(info.size_file_extra + 1), comment(info.size_file_comment + 1, 0);
    int err = unzGetCurrentFileInfo64(m_handle, &info, nullptr, 0, extra.data(), info.size_file_extra,
                                      comment.data(), info.size_file_comment);
    if (err != UNZ_OK)
        return err;
    int method = 0, level = 0;
    // The last argument asks for the raw bytes. method and level are filled in here, so that the
    // new entry can declare the same.
    err = unzOpenCurrentFile2(m_handle, &method, &level, 1);
    if (err != UNZ_OK)
        return err;
    std::vector<char> localExtra;
    // Called without a buffer it returns the size. The local extra field is fetched apart from the
    // directory's, since the two may differ.
    const int localSize = unzGetLocalExtrafield(m_handle, nullptr, 0);
    if (localSize > 0)
    {
        localExtra.resize(static_cast<size_t>(localSize));
        if (unzGetLocalExtrafield(m_handle, localExtra.data(), static_cast<unsigned>(localSize)) != localSize)
        {
            unzCloseCurrentFile(m_handle);
            return UNZ_BADZIPFILE;
        }
    }
    const std::string name =
        newName != nullptr && newName[0] != 0 ? QoZipDetail::LowBytes(newName) : storedName;
    zip_fileinfo newInfo{};
    newInfo.tmz_date.tm_sec = info.tmu_date.tm_sec;
    newInfo.tmz_date.tm_min = info.tmu_date.tm_min;
    newInfo.tmz_date.tm_hour = info.tmu_date.tm_hour;
    newInfo.tmz_date.tm_mday = info.tmu_date.tm_mday;
    newInfo.tmz_date.tm_mon = info.tmu_date.tm_mon;
    newInfo.tmz_date.tm_year = info.tmu_date.tm_year;
    newInfo.dosDate = info.dosDate;
    newInfo.internal_fa = info.internal_fa;
    newInfo.external_fa = info.external_fa;
    // The general-purpose flags go with the stored bytes: an encrypted entry stays encrypted and a
    // UTF-8 name stays UTF-8. The level bits are set again by the library from the level.
    const uLong flags = info.flag & ~uLong(6);
    // The 1 after the level says that the data arrives already compressed. The version of the
    // source goes along too, because it tells how to read the external attributes.
    err = zipOpenNewFileInZip4_64(
        target.m_handle, name.c_str(), &newInfo, localExtra.empty() ? nullptr : localExtra.data(),
        static_cast<uInt>(localExtra.size()), info.size_file_extra ? extra.data() : nullptr,
        static_cast<uInt>(info.size_file_extra), info.size_file_comment ? comment.data() : nullptr, method,
        level, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, info.version, flags, 0);
    if (err != ZIP_OK)
    {
        unzCloseCurrentFile(m_handle);
        target.WriterFailed(err);
        return err;
    }
    std::vector<char> chunk(QoZipDetail::kChunk);
    for (;;)
    {
        // A count of 0 leaves err at 0 and ends the copy normally, while a negative count is
        // itself the error code.
        const int count = unzReadCurrentFile(m_handle, chunk.data(), QoZipDetail::kChunk);
        if (count <= 0)
        {
            err = count;
            break;
        }
        err = zipWriteInFileInZip(target.m_handle, chunk.data(), static_cast<unsigned>(count));
        if (err != ZIP_OK)
            break;
    }
    if (err == 0)
        err = zipCloseFileInZipRaw64(target.m_handle, info.uncompressed_size, info.crc);
    if (err == 0 && (flags & QoZipDetail::kFlagDataDescriptor) != 0)
    {
        // The flag promises a descriptor behind the data; the library writes none.
        unsigned char descriptor[16];
        QoZipDetail::PutLe32(descriptor, 0x08074b50);
        QoZipDetail::PutLe32(descriptor + 4, static_cast<uint32_t>(info.crc));
        QoZipDetail::PutLe32(descriptor + 8, static_cast<uint32_t>(info.compressed_size));
        QoZipDetail::PutLe32(descriptor + 12, static_cast<uint32_t>(info.uncompressed_size));
        // Written to the library's own stream right after the entry's data. The stream position
        // moves with it, so the next entry or the directory starts behind these 16 bytes.
        FILE* stream = target.m_target ? target.m_target->hooks.lastStream : nullptr;
        if (stream == nullptr || fwrite(descriptor, 1, sizeof descriptor, stream) != sizeof descriptor)
            err = ZIP_ERRNO;
    }
    if (err == 0)
        err = unzCloseCurrentFile(m_handle);
    else
    {
        unzCloseCurrentFile(m_handle);
        target.WriterFailed(err);
    }
    return err;
}

// The first usable comment stays: sources copied later do not replace it. A missing or unreadable
// comment is no error.
void QoZip::TakeCommentOf(QoZip& source)
{
    if (!m_target || m_target->haveComment || source.m_handle == nullptr)
        return;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(source.m_handle, &global) != UNZ_OK || global.size_comment == 0)
        return;
    std::vector<char> bytes(global.size_comment + 1, 0);
    const int got = unzGetGlobalComment(source.m_handle, bytes.data(), static_cast<uLong>(bytes.size()));
    if (got <= 0)
        return;
    m_target->comment.assign(bytes.data(), static_cast<size_t>(got));
    // zipClose takes the comment as a zero-terminated string, so one with a zero byte inside would
    // be cut and is left out instead.
    m_target->haveComment = m_target->comment.find('\0') == std::string::npos;
}

// Goes through the source in directory order and copies each entry for which selected returns
// true. walked tells the caller whether there was a directory to go through: an empty source
// returns true with walked still false.
bool QoZip::CopyWalk(QoZip& source, const std::function<bool(const QoString&)>& selected, bool& walked)
{
    walked = false;
    if (source.m_mode != 0)
        return false;
    if (source.m_emptyArchive)
        return true;
    if (source.m_handle == nullptr)
        return false;
    walked = true;
    TakeCommentOf(source);
    m_error = unzGoToFirstFile(source.m_handle);
    while (m_error == 0)
    {
        unz_file_info64 info;
        std::string name;
        if (!QoZipDetail::CurrentEntry(source.m_handle, info, name))
            return WriterFailed(UNZ_BADZIPFILE);
        if (selected(QoString::FromUTF8(name)))
        {
            // Copying reads the entry's data but does not move the source's place in the
            // directory, so going on to the next entry below still works.
            m_error = source.CopyCurrentEntryTo(*this, nullptr);
            if (m_error != 0)
                return WriterFailed(m_error);
        }
        m_error = unzGoToNextFile(source.m_handle);
    }
    // Running out of entries is the normal end; any other code means that the directory could not
    // be read to its end.
    if (m_error != UNZ_END_OF_LIST_OF_FILE)
        return WriterFailed(m_error);
    m_error = 0;
    return true;
}

bool QoZip::CopyEntriesExcept(QoZip& source, const qovector<QoString>& excluded)
{
    bool walked = false;
    return CopyWalk(
        source,
        [&](const QoString& name)
        {
            // Compares with every excluded name without regard to case. An empty list therefore
            // copies everything.
            return std::none_of(excluded.begin(), excluded.end(),
                                [&](const QoString& x) { return QoZipDetail::NoCaseEqual(x, name); });
        },
        walked);
}

// Copies the entries whose names are in the set, then adds the folders that the source does not
// list itself. An empty source returns early with success, and no folders are added.
bool QoZip::CopySelectedEntries(QoZip& source, const NameSet& names)
{
    // A working copy from which each name met in the source is removed. What is left was not in
    // the archive.
    NameSet unseen = names;
    bool walked = false;
    const bool copied = CopyWalk(
        source,
        [&](const QoString& name)
        {
            unseen.erase(name);
            return names.count(name) != 0;
        },
        walked);
    if (!copied || !walked)
        return copied;
    // Empty folders listed by name appear as empty entries.
    for (const QoString& name : unseen)
    {
        // Only names that end in '/' are folders. Other names that were not found are skipped
        // without an error.
        const auto view = name.View();
        if (view.empty() || view.back() != u'/')
            continue;
        if (!OpenEntry(name.c_str()) || !CloseEntry())
            return false;
    }
    m_error = 0;
    return true;
}

// Builds a folder tree from the flat entry names. The tree and the totals are collected apart and
// handed to info only after the last entry, so a failure halfway leaves no half-filled tree.
bool QoZip::GetZipInfo(ZipInfo& info)
{
    if (m_mode != 0)
        return false;
    info.comment = QoString();
    info.fileCount = info.compressedTotal = info.uncompressedTotal = info.ratio = 0;
    info.containsEncrypted = false;
    if (m_emptyArchive)
        return true;
    if (m_handle == nullptr)
        return false;
    unz_global_info64 global;
    m_error = unzGetGlobalInfo64(m_handle, &global);
    if (m_error != 0)
        return false;
    QoString comment;
    if (global.size_comment != 0)
    {
        std::vector<char> bytes(global.size_comment + 1, 0);
        const int got = unzGetGlobalComment(m_handle, bytes.data(), static_cast<uLong>(bytes.size()));
        if (got < 0)
        {
            m_error = got;
            return false;
        }
        std::u16string wide;
        // Each byte becomes the character of the same number. The cast to unsigned char comes
        // first, otherwise 0xE9 could turn into U+FFE9 instead of U+00E9.
        for (int i = 0; i < got; ++i)
            wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[static_cast<size_t>(i)]));
        comment = QoString(wide.c_str());
    }
    m_error = unzGoToFirstFile(m_handle);
    if (m_error != 0)
        return false;

    ZipFolder root;
    uint32_t fileCount = 0, compressedTotal = 0, uncompressedTotal = 0;
    bool encrypted = false;
    const QoStringCharSet separators(u"\\/");
    while (m_error == 0)
    {
        unz_file_info64 raw;
        std::string bytes;
        if (!QoZipDetail::CurrentEntry(m_handle, raw, bytes))
        {
            m_error = UNZ_BADZIPFILE;
            return false;
        }
        const QoString name = QoString::FromUTF8(bytes);
        if (name.GetLength() == 0)
            return false;
        qovector<QoString> segments;
        QoString::SplitAtChars(name.c_str(), segments, separators, true, true, false);
        const char16_t last = name.View().back();
        const bool isFolder = last == u'/' || last == u'\\';
        // The number of segments that are folders. For "a/b/c.txt" it is 2 of 3, and the last one
        // is the file; for "a/b/" both are folders.
        const size_t folders = isFolder ? segments.size() : (segments.empty() ? 0 : segments.size() - 1);
        ZipFolder* folder = &root;
        for (size_t i = 0; i < folders; ++i)
        {
            // The lower-cased segment is the key and the first spelling met is the name shown, so
            // "Docs/a" and "docs/b" share one folder called "Docs". Folders without entries of
            // their own are created on the way.
            QoString key = segments[i];
            key.MakeLower(false);
            auto& slot = folder->subfolders[key];
            if (!slot)
            {
                slot = std::make_unique<ZipFolder>();
                slot->name = segments[i];
            }
            folder = slot.get();
        }
        if (!isFolder && !segments.empty())
        {
            ZipFile file;
            file.name = segments.back();
            file.key = file.name;
            file.key.MakeLower(false);
            file.year = static_cast<int32_t>(raw.tmu_date.tm_year);
            // The library counts months from 0, the result from 1.
            file.month = static_cast<int32_t>(raw.tmu_date.tm_mon) + 1;
            file.day = static_cast<int32_t>(raw.tmu_date.tm_mday);
            file.hour = static_cast<int32_t>(raw.tmu_date.tm_hour);
            file.minute = static_cast<int32_t>(raw.tmu_date.tm_min);
            file.second = static_cast<int32_t>(raw.tmu_date.tm_sec);
            file.compressedSize = static_cast<uint32_t>(raw.compressed_size);
            file.uncompressedSize = static_cast<uint32_t>(raw.uncompressed_size);
            file.crc = static_cast<uint32_t>(raw.crc);
            file.encrypted = (raw.flag & QoZipDetail::kFlagEncrypted) != 0;
            ++fileCount;
            compressedTotal += file.compressedSize;
            uncompressedTotal += file.uncompressedSize;
            encrypted = encrypted || file.encrypted;
            folder->files.insert(std::move(file));
        }
        m_error = unzGoToNextFile(m_handle);
    }
    if (m_error != UNZ_END_OF_LIST_OF_FILE)
        return false;
    m_error = 0;
    info.subfolders = std::move(root.subfolders);
    info.files = std::move(root.files);
    info.name = QoString();
    info.comment = comment;
    info.fileCount = fileCount;
    info.compressedTotal = compressedTotal;
    info.uncompressedTotal = uncompressedTotal;
    // The compressed size in percent of the original, rounded down: 300 of 1200 gives 25. Widened
    // first, because a total of 50,000,000 times 100 no longer fits 32 bits. The test for 0 avoids
    // dividing by it.
    info.ratio = uncompressedTotal == 0
                     ? 0
                     : static_cast<uint32_t>(uint64_t(compressedTotal) * 100 / uncompressedTotal);
    info.containsEncrypted = encrypted;
    return true;
}

namespace QoZipDetail
{
// The bytes of a new entry from a file, with the file's last-write time.
class QoDataProviderFile : public QoZip::TDataProvider
{
public:
    explicit QoDataProviderFile(const char16_t* name) : m_name(name)
    {
        // No file name means an entry without data, which is valid and not an error.
        if (name == nullptr || name[0] == 0)
        {
            m_empty = m_valid = true;
            return;
        }
        const std::string path = ToUtf8(name);
        m_file = fopen(path.c_str(), "rb");
        m_valid = m_file != nullptr;
        struct stat st
        {
        };
        struct tm local
        {
        };
        // If the time cannot be read, the provider stays valid and m_info keeps its defaults.
        if (m_valid && fstat(fileno(m_file), &st) == 0 && localtime_r(&st.st_mtime, &local) != nullptr)
        {
            m_info.second = static_cast<uint32_t>(local.tm_sec);
            m_info.minute = static_cast<uint32_t>(local.tm_min);
            m_info.hour = static_cast<uint32_t>(local.tm_hour);
            m_info.day = static_cast<uint32_t>(local.tm_mday);
            m_info.month = static_cast<uint32_t>(local.tm_mon);
            m_info.year = static_cast<uint32_t>(local.tm_year + 1900);
        }
    }
    ~QoDataProviderFile() override
    {
        if (m_file != nullptr)
            fclose(m_file);
    }

    // The returned data lies in the provider's own buffer and holds only until the next call. A
    // count of 0 ends the entry and -1 reports a read error.
    Chunk GetData() override
    {
        if (m_empty || m_file == nullptr)
            return {m_buffer, 0};
        const size_t count = fread(m_buffer, 1, sizeof m_buffer - 1, m_file);
        if (count == 0 && ferror(m_file))
            return {m_buffer, -1};
        return {m_buffer, static_cast<int32_t>(count)};
    }
    // An entry without a file has no time of its own, so null is returned and Add uses the current
    // time.
    const QoZip::NewEntryInfo* GetFileInfo() override { return m_valid && !m_empty ? &m_info : nullptr; }
    bool IsValid() override { return m_valid; }

private:
    const char16_t* m_name;
    FILE* m_file = nullptr;
    bool m_empty = false;
    bool m_valid = false;
    unsigned char m_buffer[kChunk];
    QoZip::NewEntryInfo m_info;
};

// The bytes of an extracted entry into a file, which then carries the entry's date.
class QoDataReceiverFile : public QoZip::TDataReceiver
{
public:
    // The file is made once the entry is open, so that a refused entry leaves no file behind.
    explicit QoDataReceiverFile(const char16_t* name) : m_name(name) {}
    ~QoDataReceiverFile() override
    {
        if (m_file != nullptr)
            fclose(m_file);
    }

    // Extract calls this only after the entry was found and opened. An empty path or a failed open
    // leaves m_error set, and the first Write then stops the extraction.
    void SetFileInfo(const QoZip::EntryInfo& info) override
    {
        m_info = info;
        const std::string path = ToUtf8(m_name);
        m_file = path.empty() ? nullptr : fopen(path.c_str(), "wb");
        m_error = m_file == nullptr;
    }
    unsigned GetBufferSize(unsigned uncompressedSize) override
    {
        m_size = uncompressedSize;
        return kChunk;
    }
    void* GetBuffer() override { return m_buffer; }
    // The error test comes before the test for an empty chunk, so that an entry of 0 bytes also
    // fails when its file could not be created.
    bool Write(unsigned count) override
    {
        if (m_error)
            return false;
        if (count == 0)
            return true;
        if (fwrite(m_buffer, 1, count, m_file) != count)
            m_error = true;
        return !m_error;
    }
    // Closing can still fail, because the last buffered bytes are written then; Failed reports it.
    // The date is set after the close, as a later write would change it again.
    void Finish() override
    {
        if (m_file == nullptr)
            return;
        const int closed = fclose(m_file);
        m_file = nullptr;
        if (closed != 0)
        {
            m_error = true;
            return;
        }
        // The entry's DOS date is local time.
        struct tm local
        {
        };
        // The DOS year counts from 1980 and tm_year from 1900, hence the 80. For 0x586F63C5 the
        // fields give 44, 3, 15, 12, 30 and 5, that is 15 March 2024, 12:30:10; seconds are stored
        // in steps of two.
        local.tm_year = static_cast<int>(((m_info.dosDate >> 25) & 0x7F) + 80);
        local.tm_mon = static_cast<int>(((m_info.dosDate >> 21) & 0x0F)) - 1;
        local.tm_mday = static_cast<int>((m_info.dosDate >> 16) & 0x1F);
        local.tm_hour = static_cast<int>((m_info.dosDate >> 11) & 0x1F);
        local.tm_min = static_cast<int>((m_info.dosDate >> 5) & 0x3F);
        local.tm_sec = static_cast<int>((m_info.dosDate & 0x1F) * 2);
        // Lets mktime work out whether summer time applied on that date.
        local.tm_isdst = -1;
        const time_t when = mktime(&local);
        if (when == static_cast<time_t>(-1))
            return;
        struct timespec times[2];
        // UTIME_OMIT leaves the access time as it is; only the modification time is set.
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = when;
        times[1].tv_nsec = 0;
        utimensat(AT_FDCWD, ToUtf8(m_name).c_str(), times, 0);
    }
    bool Failed() const { return m_error; }

private:
    const char16_t* m_name;
    FILE* m_file = nullptr;
    unsigned char m_buffer[kChunk];
    bool m_error = true; // until the file is open
    unsigned m_size = 0;
    QoZip::EntryInfo m_info;
};
} // namespace QoZipDetail

// Extract does not learn whether the receiver could close its file, so Failed is asked once more
// after a success.
bool QoZip::ExtractToFile(const char16_t* name, const char16_t* filePath)
{
    QoZipDetail::QoDataReceiverFile receiver(filePath);
    const bool extracted = Extract(name, receiver);
    // A file that could not be completed on close is no extraction either.
    if (extracted && receiver.Failed())
    {
        m_error = kErrorReceiver;
        return false;
    }
    return extracted;
}

bool QoZip::AddFromFile(const char16_t* name, const char16_t* filePath, int level, int method)
{
    QoZipDetail::QoDataProviderFile provider(filePath);
    if (!provider.IsValid())
    {
        // Nothing was written: a missing file is no failure of the archive.
        if (m_mode == 0 || m_handle == nullptr)
            return false;
        m_error = kErrorProvider;
        return false;
    }
    // The provider lives only for this call, which is enough because Add reads all of its data
    // before it returns.
    return Add(name, provider, level, method);
}
