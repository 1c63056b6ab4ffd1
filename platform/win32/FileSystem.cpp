/*
 * Answers attribute queries and deletes, moves and replaces files by name, without opening handles
 * to them. Names are converted to UTF-8, a POSIX call does the work, and a failure is stored as
 * the last error. Both attribute queries share one mapping from file status to attribute bits, and
 * both durable renames share one step that syncs the target's folder.
 */
#include "platform/win32/FileSystem.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"

namespace
{
BOOL Fail(int error)
{
    QoSetLastErrorFromErrno(error);
    return FALSE;
}

DWORD AttributesOf(const std::string& path, const struct stat& info)
{
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // The bit test comes first because access tells a privileged process that it may write even a
    // file of mode 0444.
    if ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// Brings the folder entry of a renamed file to the disk.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // A rename is recorded in the folder, so the folder itself is synced. The result is dropped:
    // the rename has already happened and cannot be reported as failed.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

DWORD GetFileAttributesW(LPCWSTR name)
{
    const std::string path = QoPathToUTF8(name);
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
    {
        QoSetLastErrorFromErrno(path.empty() ? ENOENT : errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(path, info);
}

BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information)
{
    if (level != GetFileExInfoStandard || information == nullptr)
        return Fail(EINVAL);
    const std::string path = QoPathToUTF8(name);
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return Fail(path.empty() ? ENOENT : errno);
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    data->dwFileAttributes = AttributesOf(path, info);
    data->ftCreationTime = QoFileTimeOfUnixTime(info.st_ctim);
    data->ftLastAccessTime = QoFileTimeOfUnixTime(info.st_atim);
    data->ftLastWriteTime = QoFileTimeOfUnixTime(info.st_mtim);
    // A folder reports size 0. A file of 5 GiB (0x140000000) splits into high part 1 and low part
    // 0x40000000.
    const unsigned long long size = S_ISDIR(info.st_mode) ? 0 : static_cast<unsigned long long>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

FILETIME QoFileTimeOfUnixTime(const struct timespec& t)
{
    // Shifts the epoch by the 11644473600 seconds between 1601 and 1970, then counts in units of
    // 100 ns. Unix time 0 becomes 116444736000000000. A negative tv_sec wraps as unsigned, and the
    // addition wraps it back to the right value.
    const unsigned long long ticks =
        (static_cast<unsigned long long>(t.tv_sec) + 11644473600ULL) * 10000000ULL + t.tv_nsec / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

BOOL DeleteFileW(LPCWSTR name)
{
    const std::string path = QoPathToUTF8(name);
    if (::unlink(path.c_str()) != 0)
        return Fail(errno);
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags)
{
    const std::string from = QoPathToUTF8(existing);
    const std::string to = QoPathToUTF8(newName);
    // RENAME_NOREPLACE lets the kernel test and rename in one step, so a target created by someone
    // else at that moment is not overwritten.
    const int result = (flags & MOVEFILE_REPLACE_EXISTING)
                           ? ::rename(from.c_str(), to.c_str())
                           : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0)
    {
        if (errno == EEXIST)
        {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        return Fail(errno);
    }
    if (flags & MOVEFILE_WRITE_THROUGH)
        SyncFolderOf(to);
    return TRUE;
}

BOOL ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD, LPVOID, LPVOID)
{
    if (backup != nullptr)
        return Fail(EINVAL);
    const std::string target = QoPathToUTF8(replaced);
    const std::string source = QoPathToUTF8(replacement);
    struct stat info;
    // The file to be replaced must exist, since its mode and owner are what the replacement takes
    // over.
    if (::stat(target.c_str(), &info) != 0)
        return Fail(errno);
    // Mode and owner are set before the rename, so the target name does not show the new content
    // with the old source's mode. If the rename then fails, the source keeps the changed mode.
    if (::chmod(source.c_str(), info.st_mode & 07777) != 0)
        return Fail(errno);
    // Only a privileged process may give a file away; keeping the owner is best effort.
    if (::chown(source.c_str(), info.st_uid, info.st_gid) != 0)
    {
        // An owner of -1 leaves the owner as it is, so that at least the group can be carried
        // over.
        const int ignored = ::chown(source.c_str(), static_cast<uid_t>(-1), info.st_gid);
        (void)ignored;
    }
    if (::rename(source.c_str(), target.c_str()) != 0)
        return Fail(errno);
    SyncFolderOf(target);
    return TRUE;
}
