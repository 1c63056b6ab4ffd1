/*
 * Lists folders through find handles and converts file times to calendar fields. A search opens
 * the folder and returns its first entry at once, so a handle exists only when there is at least
 * one entry to show; further calls read on from the same directory stream. Both steps share one
 * loop that skips the dot entries and fills the caller's record. A per-thread fault can make the
 * listing of one folder fail.
 */
#include "platform/win32/FindFiles.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/Handles.h"
#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "platform/win32/SystemErrors.h"

namespace
{
// The fields of a broken-down time.
void QoFindSystemTimeOf(const struct tm& parts, WORD milliseconds, SYSTEMTIME* out)
{
    // tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3. Weekdays start
    // with Sunday as 0 in both forms.
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    out->wSecond = static_cast<WORD>(parts.tm_sec);
    out->wMilliseconds = milliseconds;
}

// One open listing.
class QoFindObject : public QoKernelObject
{
public:
    explicit QoFindObject(DIR* dir_) : dir(dir_) {}
    // The object owns the stream once constructed, so nobody else may close it.
    ~QoFindObject() override { ::closedir(dir); }
    DIR* dir;
};

// An error of 0 means that no fault is set.
struct QoFindFault
{
    std::u16string folder;
    DWORD error = 0;
};
thread_local QoFindFault findFault;

constexpr unsigned long long kSecondsFrom1601To1970 = 11644473600ULL;

// Whether the process may not write the file by its permission bits (ACLs and read-only mounts
// are not consulted, to keep a listing at one status call per entry).
bool QoFindIsReadOnly(const struct stat& info)
{
    const mode_t mode = info.st_mode;
    if ((mode & 0222) == 0)
        return true;
    // Root passes the kernel's permission check for writing, so only a file with no write bit at
    // all counts as read-only for it.
    if (::geteuid() == 0)
        return false;
    // The first class that fits decides alone, as in the kernel. For its owner a file of mode 0464
    // is read-only, although the group may write it.
    if (info.st_uid == ::geteuid())
        return (mode & S_IWUSR) == 0;
    if (info.st_gid == ::getegid())
        return (mode & S_IWGRP) == 0;
    return (mode & S_IWOTH) == 0;
}

// Fills data for the entry name of the open folder; false when the entry is gone.
bool QoFindDescribe(DIR* dir, const char* name, WIN32_FIND_DATAW* data)
{
    struct stat info;
    // Describes a link itself instead of its target, so size and times are the link's own.
    if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    DWORD attributes = 0;
    data->dwReserved0 = 0;
    if (S_ISLNK(info.st_mode))
    {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        data->dwReserved0 = IO_REPARSE_TAG_SYMLINK;
        struct stat target;
        // A second status call follows the link, to mark a link to a folder as a directory too. It
        // fails for a dangling link, which is then listed without that mark.
        if (::fstatat(::dirfd(dir), name, &target, 0) == 0 && S_ISDIR(target.st_mode))
            attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    else if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (name[0] == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // A link's own permission bits say nothing about access to its target, so links are not judged
    // by them.
    if (!S_ISLNK(info.st_mode) && QoFindIsReadOnly(info))
        attributes |= FILE_ATTRIBUTE_READONLY;
    data->dwFileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    data->ftCreationTime = QoFileTimeOfUnixTime(info.st_ctim);
    data->ftLastAccessTime = QoFileTimeOfUnixTime(info.st_atim);
    data->ftLastWriteTime = QoFileTimeOfUnixTime(info.st_mtim);
    const unsigned long long size = S_ISDIR(info.st_mode) ? 0 : static_cast<unsigned long long>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    data->dwReserved1 = 0;
    std::u16string wide = QoUTF8ToUTF16(name);
    // Cut so that the name and its terminator fit into the fixed array of the record.
    if (wide.size() > MAX_PATH - 1)
        wide.resize(MAX_PATH - 1);
    std::memcpy(data->cFileName, wide.data(), wide.size() * sizeof(WCHAR));
    data->cFileName[wide.size()] = 0;
    data->cAlternateFileName[0] = 0;
    return true;
}

// The next listed entry; false at the end or on a failure (last error set).
bool QoFindNext(DIR* dir, WIN32_FIND_DATAW* data)
{
    for (;;)
    {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // must be cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
        {
            if (errno != 0)
                QoSetLastErrorFromErrno(errno);
            else
                SetLastError(ERROR_NO_MORE_FILES);
            return false;
        }
        const char* name = entry->d_name;
        // Skips exactly "." and ".."; a name such as "..a" or "..." is listed.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // An entry whose status cannot be read, for example because it was deleted meanwhile, is
        // passed over and the listing goes on.
        if (QoFindDescribe(dir, name, data))
            return true;
    }
}
} // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data)
{
    const std::u16string text = pattern ? pattern : u"";
    const size_t slash = text.find_last_of(u"/\\");
    const std::u16string last = slash == std::u16string::npos ? text : text.substr(slash + 1);
    if (data == nullptr || slash == std::u16string::npos || (last != u"*" && last != u"*.*"))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string folder = text.substr(0, slash);
    if (findFault.error != 0 && folder == findFault.folder)
    {
        SetLastError(findFault.error);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = folder.empty() ? std::string("/") : QoUTF16ToUTF8(folder);
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
    {
        // A missing folder is a missing path; ERROR_FILE_NOT_FOUND means an empty listing.
        QoSetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
        return INVALID_HANDLE_VALUE;
    }
    if (!QoFindNext(dir, data))
    {
        // Read before closedir, so that cleaning up cannot affect the error that decides the
        // result.
        const DWORD error = GetLastError();
        ::closedir(dir);
        SetLastError(error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : error);
        return INVALID_HANDLE_VALUE;
    }
    return new QoFindObject(dir);
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data)
{
    // The null and invalid values are sorted out before the cast, which would otherwise follow a
    // pointer to no object. Handles of another kind come out as null.
    auto* object = find == nullptr || find == INVALID_HANDLE_VALUE
                       ? nullptr
                       : dynamic_cast<QoFindObject*>(static_cast<QoKernelObject*>(find));
    if (object == nullptr || data == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return QoFindNext(object->dir, data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (find == nullptr || find == INVALID_HANDLE_VALUE)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(find);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime)
{
    if (fileTime == nullptr || systemTime == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const unsigned long long ticks =
        (static_cast<unsigned long long>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    // The division floors while the value is still unsigned, and the subtraction is signed, so
    // times before 1970 give negative seconds with milliseconds still counting forward. For
    // 116444736005000000 ticks the result is second 0 and 500 milliseconds.
    const long long seconds =
        static_cast<long long>(ticks / 10000000ULL) - static_cast<long long>(kSecondsFrom1601To1970);
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts;
    if (::gmtime_r(&t, &parts) == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QoFindSystemTimeOf(parts, static_cast<WORD>((ticks / 10000ULL) % 1000ULL), systemTime);
    return TRUE;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                                     SYSTEMTIME* local)
{
    // Only a null zone is supported, which means the process's local time zone.
    if (zone != nullptr || universal == nullptr || local == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The empty braces zero the fields that are not set below.
    struct tm parts
    {
    };
    parts.tm_year = universal->wYear - 1900;
    parts.tm_mon = universal->wMonth - 1;
    parts.tm_mday = universal->wDay;
    parts.tm_hour = universal->wHour;
    parts.tm_min = universal->wMinute;
    parts.tm_sec = universal->wSecond;
    // timegm reads the fields as UTC. The conversion back recomputes date and weekday: one hour
    // ahead of UTC, 23:30 on 31 January becomes 00:30 on 1 February. The input's wDayOfWeek is not
    // used.
    const time_t t = ::timegm(&parts);
    if (::localtime_r(&t, &parts) == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QoFindSystemTimeOf(parts, universal->wMilliseconds, local);
    return TRUE;
}

void QoSetFindFirstFileFault(LPCWSTR folder, DWORD error)
{
    if (folder == nullptr || error == 0)
        findFault = QoFindFault{};
    else
        findFault = QoFindFault{folder, error};
}
