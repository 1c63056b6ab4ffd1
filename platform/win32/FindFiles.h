#pragma once

// Folder listings (FindFirstFileW and its companions) and file-time conversions, over readdir(2)
// and lstat(2). Failures set GetLastError through QoSetLastErrorFromErrno
// (platform/win32/SystemErrors.h).

#include "platform/win32/FileSystem.h"

constexpr DWORD MAX_PATH = 260;
constexpr DWORD ERROR_NO_MORE_FILES = 18;

constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD FILE_ATTRIBUTE_COMPRESSED = 0x00000800;

constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000C;

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

struct TIME_ZONE_INFORMATION;

// Lists the folder of a pattern "<folder>/*" (or "<folder>/*.*"; "/*" lists the root); other
// patterns give ERROR_INVALID_PARAMETER. The entries "." and ".." are never listed. Each entry is
// described as lstat(2) sees it: a symbolic link keeps its own size and times and carries
// FILE_ATTRIBUTE_REPARSE_POINT with dwReserved0 = IO_REPARSE_TAG_SYMLINK, and also
// FILE_ATTRIBUTE_DIRECTORY when it leads to a folder. Names starting with '.' are
// FILE_ATTRIBUTE_HIDDEN; FILE_ATTRIBUTE_READONLY follows the permission bits that apply to the
// process (without any write bit for a privileged one); FILE_ATTRIBUTE_NORMAL when nothing else
// applies. An entry that vanishes while the folder is read is passed over; a name longer than
// MAX_PATH - 1 units is cut. A folder that is missing or no folder gives ERROR_PATH_NOT_FOUND; an
// empty folder gives ERROR_FILE_NOT_FOUND (nothing matched the pattern).
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
// The next entry; FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
// Only the zone of the process (zone null) is known, through localtime_r(3).
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                                     SYSTEMTIME* local);

// Test seam of folder listings: on the calling thread, FindFirstFileW of the folder (the pattern
// without its last component, as given) fails with the error. A null folder or an error of 0
// switches the seam off.
void QoSetFindFirstFileFault(LPCWSTR folder, DWORD error);
