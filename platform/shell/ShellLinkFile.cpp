/*
 * Reads a shortcut file into memory and takes it apart into a QoShellLinkFile. QoReadShellLinkFile
 * loads the bytes under a size limit and hands them to QoParseShellLink, which moves one offset
 * through the header, the ID list, the link info, the counted texts and the extra blocks. Each
 * part begins where the one before it ended, so even a skipped part has to be measured. Reader
 * does the byte access; its number reads do not check bounds, so the parser tests a range before
 * it reads from it.
 */
#include "platform/shell/ShellLinkFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/win32/PathText.h"

namespace
{
// 76 bytes, which is also the number the first four bytes of the file must hold.
constexpr size_t HeaderSize = 0x4C;
// 16,777,216 bytes; a file of exactly this size is still accepted.
constexpr size_t MaxFileBytes = 16u << 20;
// {00021401-0000-0000-C000-000000000046} as stored.
constexpr unsigned char LinkClassBytes[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// The characters 0x80 to 0x9F of Windows-1252; the other bytes are their own code points.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Offset-based access to bytes it does not own: they must outlive the reader. Byte, U16 and U32 do
// not check the offset, so Has must have covered it, and the `end` given to Ansi and Wide must lie
// within the bytes.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : bytes(bytes) {}

    // Testing the offset first keeps the subtraction from wrapping. With 100 bytes, offset 98 and
    // count 4, the test is 4 <= 2 and fails; adding offset and count instead could overflow.
    bool Has(size_t at, size_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
    uint32_t U32(size_t at) const
    {
        // Lowest byte first: 4C 00 00 00 reads as 0x4C, which is 76.
        return uint32_t(Byte(at)) | uint32_t(Byte(at + 1)) << 8 | uint32_t(Byte(at + 2)) << 16 |
               uint32_t(Byte(at + 3)) << 24;
    }
    uint16_t U16(size_t at) const { return uint16_t(Byte(at) | Byte(at + 1) << 8); }
    unsigned char Byte(size_t at) const { return static_cast<unsigned char>(bytes[at]); }

    // A NUL-ended ANSI text starting at the offset and ending before `end`.
    bool Ansi(size_t at, size_t end, std::u16string& text) const
    {
        text.clear();
        for (size_t i = at; i < end; ++i)
        {
            const unsigned char c = Byte(i);
            if (c == 0)
                return true;
            // Byte 0x80 takes entry 0 and becomes U+20AC; byte 0xE9 lies outside the table and
            // stays U+00E9.
            text += c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : char16_t(c);
        }
        return false;
    }
    // A NUL-ended UTF-16 text starting at the offset and ending before `end`.
    bool Wide(size_t at, size_t end, std::u16string& text) const
    {
        text.clear();
        // i + 1 must also be below end, so that a character is not read half from beyond it.
        for (size_t i = at; i + 1 < end; i += 2)
        {
            const char16_t c = U16(i);
            if (c == 0)
                return true;
            text += c;
        }
        return false;
    }
    // A counted text of the string data; moves `at` past it.
    bool Counted(size_t& at, bool unicode, std::u16string& text) const
    {
        if (!Has(at, 2))
            return false;
        const size_t count = U16(at);
        at += 2;
        // The count is in characters, not bytes, and no terminator follows. A count of 5 takes 10
        // bytes as UTF-16 and 5 as ANSI, so the offset moves by 12 or 7 in all.
        const size_t size = unicode ? count * 2 : count;
        if (!Has(at, size))
            return false;
        text.clear();
        for (size_t i = 0; i < count; ++i)
        {
            if (unicode)
                text += char16_t(U16(at + 2 * i));
            else
            {
                const unsigned char c = Byte(at + i);
                text += c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : char16_t(c);
            }
        }
        at += size;
        return true;
    }

private:
    std::string_view bytes;
};

// Offsets inside the block count from its start, and the caller has checked that the whole block
// is there. A result of false can leave some fields of the link filled.
bool ParseLinkInfo(const Reader& r, size_t at, size_t size, QoShellLinkFile& link)
{
    const size_t end = at + size;
    // 0x1C is 28, which covers the fixed fields up to the one read at offset 24.
    if (size < 0x1C)
        return false;
    const size_t headerSize = r.U32(at + 4);
    const uint32_t flags = r.U32(at + 8);
    if (headerSize < 0x1C || headerSize > size)
        return false;
    if ((flags & 1) == 0) // no volume and local base path
        return true;
    const size_t localOffset = r.U32(at + 16);
    const size_t suffixOffset = r.U32(at + 24);
    if (localOffset >= size || suffixOffset >= size)
        return false;
    if (!r.Ansi(at + localOffset, end, link.localBasePath) || !r.Ansi(at + suffixOffset, end, link.commonPathSuffix))
        return false;
    // A header of 0x24 (36) bytes or more has room for the two offsets at 28 and 32. Texts found
    // there replace the ANSI ones; an offset of 0 keeps the ANSI text.
    if (headerSize >= 0x24)
    {
        const size_t localWide = r.U32(at + 28);
        const size_t suffixWide = r.U32(at + 32);
        if (localWide != 0)
        {
            if (localWide >= size || !r.Wide(at + localWide, end, link.localBasePath))
                return false;
        }
        if (suffixWide != 0)
        {
            if (suffixWide >= size || !r.Wide(at + suffixWide, end, link.commonPathSuffix))
                return false;
        }
    }
    link.hasLocalPath = true;
    return true;
}
} // namespace

bool QoParseShellLink(std::string_view bytes, QoShellLinkFile& link)
{
    link = QoShellLinkFile();
    const Reader r(bytes);
    // Has comes first, so a file shorter than the header is refused before its size field or class
    // bytes are read.
    if (!r.Has(0, HeaderSize) || r.U32(0) != HeaderSize || std::memcmp(bytes.data() + 4, LinkClassBytes, 16) != 0)
        return false;
    link.linkFlags = r.U32(0x14);
    link.fileAttributes = r.U32(0x18);
    link.fileSize = r.U32(0x34);
    // The index is signed: a stored 0xFFFFFFFF becomes -1.
    link.iconIndex = static_cast<LONG>(r.U32(0x38));
    link.showCommand = r.U32(0x3C);
    link.hotKey = r.U16(0x40);
    size_t at = HeaderSize;
    if (link.linkFlags & SLDF_HAS_ID_LIST)
    {
        if (!r.Has(at, 2))
            return false;
        // This size does not count its own two bytes, so both steps are needed: a list of 20 bytes
        // moves the offset from 76 to 98.
        const size_t size = r.U16(at);
        at += 2;
        if (!r.Has(at, size))
            return false;
        at += size;
    }
    if ((link.linkFlags & SLDF_HAS_LINK_INFO) && !(link.linkFlags & SLDF_FORCE_NO_LINKINFO))
    {
        if (!r.Has(at, 4))
            return false;
        // Here the size includes its own four bytes, so the offset stays at the block's start
        // until the whole block is passed.
        const size_t size = r.U32(at);
        if (!r.Has(at, size) || !ParseLinkInfo(r, at, size, link))
            return false;
        at += size;
    }
    else if (link.linkFlags & SLDF_HAS_LINK_INFO)
    {
        // Present but to be ignored: stepped over.
        if (!r.Has(at, 4) || !r.Has(at, r.U32(at)))
            return false;
        at += r.U32(at);
    }
    const bool unicode = (link.linkFlags & SLDF_UNICODE) != 0;
    // The texts follow each other in this order and carry no label. Another order here would put
    // them into the wrong fields.
    const std::pair<DWORD, std::u16string*> strings[] = {
        {SLDF_HAS_NAME, &link.name},
        {SLDF_HAS_RELPATH, &link.relativePath},
        {SLDF_HAS_WORKINGDIR, &link.workingDirectory},
        {SLDF_HAS_ARGS, &link.arguments},
        {SLDF_HAS_ICONLOCATION, &link.iconLocation},
    };
    for (const auto& [flag, text] : strings)
        if ((link.linkFlags & flag) && !r.Counted(at, unicode, *text))
            return false;
    // Extra data: blocks until one of fewer than four bytes (the terminal block) or the end.
    while (r.Has(at, 4))
    {
        const size_t size = r.U32(at);
        // A size below 4 ends the list. Sizes 4 to 7 are refused, as they leave no room for the
        // signature, so each accepted block moves the offset by at least 8.
        if (size < 4)
            break;
        if (size < 8 || !r.Has(at, size))
            return false;
        if (r.U32(at + 4) == EXP_DARWIN_ID_SIG)
        {
            // The ANSI descriptor in 260 bytes, then the Unicode one in 520.
            if (size < 8 + 260 + 520)
                return false;
            std::u16string wide;
            std::u16string ansi;
            const bool hasWide = r.Wide(at + 8 + 260, at + 8 + 260 + 520, wide);
            r.Ansi(at + 8, at + 8 + 260, ansi);
            link.hasDarwinBlock = true;
            // The ANSI text serves only when the Unicode one is empty or has no terminator within
            // its 520 bytes.
            link.darwinDescriptor = hasWide && !wide.empty() ? wide : ansi;
        }
        at += size;
    }
    // Fewer than four bytes left: a terminal block cut short, which holds zeros only.
    if (!r.Has(at, 4))
        for (size_t i = at; i < bytes.size(); ++i)
            if (r.Byte(i) != 0)
                return false;
    return true;
}

bool QoReadShellLinkFile(LPCWSTR path, QoShellLinkFile& link)
{
    // Reset before the first check, so a file that cannot be opened leaves an empty link and not
    // the caller's old one.
    link = QoShellLinkFile();
    if (path == nullptr || path[0] == 0)
        return false;
    const int fd = ::open(QoPathToUTF8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string bytes;
    struct stat status{};
    // The check runs on the opened descriptor, so it concerns the same file that is read below.
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && size_t(status.st_size) <= MaxFileBytes;
    char chunk[8192];
    while (ok)
    {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0)
            ok = false;
        else if (got == 0)
            break;
        else
        {
            bytes.append(chunk, size_t(got));
            // Checked again while reading, since the file can grow after its size was taken.
            ok = bytes.size() <= MaxFileBytes;
        }
    }
    ::close(fd);
    // A read that failed or passed the limit is not parsed, so a partial file is not taken for a
    // link.
    return ok && QoParseShellLink(bytes, link);
}
