#pragma once

// File attributes and operations on file names, over POSIX calls. Failures set GetLastError through
// QoSetLastErrorFromErrno (platform/win32/SystemErrors.h).

#include "platform/win32/Files.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FILE_ATTRIBUTE_DATA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

// A file-status time (100-nanosecond intervals since 1601-01-01).
FILETIME QoFileTimeOfUnixTime(const struct timespec& time);

enum GET_FILEEX_INFO_LEVELS
{
    GetFileExInfoStandard,
};

// FILE_ATTRIBUTE_DIRECTORY for folders; FILE_ATTRIBUTE_READONLY when the file has no write
// permission bit at all or the calling process may not write it (access(2)); FILE_ATTRIBUTE_NORMAL
// when neither applies. INVALID_FILE_ATTRIBUTES when stat(2) fails. Links are followed.
DWORD GetFileAttributesW(LPCWSTR name);
// The attributes as above, the size and the times (creation time is the status-change time).
BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information);
// unlink(2); a folder gives ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR name);
// rename(2) with MOVEFILE_REPLACE_EXISTING, else renameat2 without replacing (ERROR_ALREADY_EXISTS);
// MOVEFILE_WRITE_THROUGH also brings the folder entry to the disk.
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags);
// Puts replacement in the place of replaced in one step (rename(2)); replacement takes over the
// permission bits and, where the process may set them, the owner and group of replaced. No backup is
// made (backup must be null); flags and the reserved arguments are ignored.
BOOL ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                  LPVOID reserved);
