/*
 * Provides folder creation, whole-file copies, the read-only attribute and the path queries by
 * turning UTF-16 names into UTF-8 and calling POSIX. Each call converts its names first, and on
 * failure stores a Windows error code before it returns FALSE or 0. A copy goes through a
 * temporary file in the target's folder, so the target name changes in one rename at the very end.
 * The path queries share one rule for answering into a caller's buffer. Nothing is kept between
 * calls.
 */
#include "platform/win32/FileOperations.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"

namespace
{
BOOL FailOnErrno(int error)
{
    QoSetLastErrorFromErrno(error);
    return FALSE;
}

// For the cases where the caller must see one particular Windows code, not the one the general
// errno mapping yields.
BOOL FailWithCode(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

// Copies a text into a caller's buffer in the manner of the path queries.
DWORD AnswerPath(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    // The buffer needs room for the terminator too. For "/tmp" (4 units) a size of 4 returns 5,
    // the size to ask for, and a size of 5 copies the text and returns 4. A result below size
    // therefore means success.
    if (buffer == nullptr || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

// Closes its descriptor on each way out of the copy. A negative fd from a failed open is accepted
// and left alone; copying is deleted because two owners would close the same number twice.
class OwnedDescriptor
{
public:
    explicit OwnedDescriptor(int fd) : fd(fd) {}
    ~OwnedDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int fd;
};

// Returns false with errno still set by the failing read or write, which the caller relies on to
// report the cause.
bool CopyAllBytes(int from, int to)
{
    char block[64 * 1024];
    for (;;)
    {
        const ssize_t got = ::read(from, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // write may take fewer bytes than offered. If 65536 bytes were read and 40000 written, the
        // next turn offers the remaining 25536 from that offset.
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put = ::write(to, block + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            done += put;
        }
    }
}
} // namespace

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    const std::string name = QoPathToUTF8(path);
    if (name.empty())
        return FailOnErrno(ENOENT);
    if (::mkdir(name.c_str(), 0777) == 0)
        return TRUE;
    if (errno == EEXIST)
        return FailWithCode(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT)
        return FailWithCode(ERROR_PATH_NOT_FOUND);
    return FailOnErrno(errno);
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists)
{
    const std::string source = QoPathToUTF8(existing);
    const std::string target = QoPathToUTF8(newName);
    if (source.empty() || target.empty())
        return FailOnErrno(ENOENT);
    // Non-blocking, so that a named pipe is refused instead of waited on.
    OwnedDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0)
        return FailOnErrno(errno);
    struct stat from;
    if (::fstat(in.fd, &from) != 0)
        return FailOnErrno(errno);
    // Checked on the open descriptor, not on the path, so the type belongs to the very file that
    // will be read.
    if (!S_ISREG(from.st_mode))
        return FailWithCode(ERROR_ACCESS_DENIED);
    struct stat to;
    if (::stat(target.c_str(), &to) == 0)
    {
        // An early answer that saves the copying. A target that appears later is still caught by
        // the rename that refuses to replace.
        if (failIfExists)
            return FailWithCode(ERROR_FILE_EXISTS);
        // Equal device and inode mean the same file even under another spelling, a hard link or a
        // symbolic link. This precedes the permission test, so a read-only file copied onto itself
        // reports the sharing violation.
        if (to.st_dev == from.st_dev && to.st_ino == from.st_ino)
            return FailWithCode(ERROR_SHARING_VIOLATION);
        if (S_ISDIR(to.st_mode) || (to.st_mode & 0222) == 0)
            return FailWithCode(ERROR_ACCESS_DENIED);
    }
    // rename works only within one file system, so the temporary sits in the target's own folder:
    // "/a/b.txt" gives "/a/.copy-XXXXXX", and a bare "b.txt" gives ".copy-XXXXXX" in the current
    // folder.
    const size_t slash = target.rfind('/');
    std::string temporary =
        (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".copy-XXXXXX";
    // mkostemp overwrites the X characters in place, so afterwards temporary holds the real name
    // that the rename and unlink need.
    OwnedDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.fd < 0)
        return FailOnErrno(errno);
    // mkostemp creates the file with mode 0600, so the source's bits are set explicitly; fchmod is
    // not subject to the umask.
    const bool written = CopyAllBytes(in.fd, out.fd) && ::fchmod(out.fd, from.st_mode & 07777) == 0;
    // Saved at once, because the later rename and unlink may change errno.
    const int writeError = errno;
    bool placed = false;
    if (written)
        placed = failIfExists ? ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                                            RENAME_NOREPLACE) == 0
                              : ::rename(temporary.c_str(), target.c_str()) == 0;
    const int placeError = errno;
    if (!placed)
    {
        ::unlink(temporary.c_str());
        if (!written)
            return FailOnErrno(writeError);
        return placeError == EEXIST ? FailWithCode(ERROR_FILE_EXISTS) : FailOnErrno(placeError);
    }
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes)
{
    const std::string path = QoPathToUTF8(name);
    struct stat info;
    // When the path is empty, stat is not called and errno would be stale, hence the fixed ENOENT.
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return FailOnErrno(path.empty() ? ENOENT : errno);
    mode_t mode = info.st_mode & 07777;
    // Setting read-only turns 0644 into 0444; clearing it turns 0444 into 0644, as only the
    // owner's write bit is added.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? mode & ~mode_t(0222) : mode | S_IWUSR;
    if (mode != (info.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0)
        return FailOnErrno(errno);
    return TRUE;
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    std::string folder(4096, '\0');
    // ERANGE means the path did not fit, so the buffer doubles from 4096 to 8192 and so on; other
    // errors end the call.
    while (::getcwd(folder.data(), folder.size()) == nullptr)
    {
        if (errno != ERANGE)
        {
            QoSetLastErrorFromErrno(errno);
            return 0;
        }
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return AnswerPath(QoUTF8ToUTF16(folder), buffer, size);
}

namespace
{
DWORD AnswerExistingPath(LPCWSTR path, LPWSTR buffer, DWORD size)
{
    const std::string name = QoPathToUTF8(path);
    struct stat info;
    if (name.empty() || ::stat(name.c_str(), &info) != 0)
    {
        QoSetLastErrorFromErrno(name.empty() ? ENOENT : errno);
        return 0;
    }
    // The answer is built from the caller's own units, not from the converted name, so the
    // spelling comes back unchanged.
    std::u16string text;
    for (const WCHAR* p = path; *p; ++p)
        text.push_back(*p);
    return AnswerPath(text, buffer, size);
}
} // namespace

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size)
{
    return AnswerExistingPath(longPath, shortPath, size);
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size)
{
    return AnswerExistingPath(shortPath, longPath, size);
}
