#pragma once

// Folder creation, file copies, attribute changes, the current folder and path forms, over POSIX
// calls. Failures set GetLastError through QoSetLastErrorFromErrno (platform/win32/SystemErrors.h).

#include "platform/win32/FindFiles.h"

// mkdir(2) with the process's default permissions; the security attributes are ignored. An existing
// file or folder gives ERROR_ALREADY_EXISTS, a missing parent ERROR_PATH_NOT_FOUND.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
// Copies a regular file's bytes and permission bits. The copy is made beside the target and renamed
// into place, so that a failed copy leaves an existing target as it was. With failIfExists an
// existing target gives ERROR_FILE_EXISTS. A target without any write permission bit refuses to be
// replaced (ERROR_ACCESS_DENIED), also for a privileged process, as a read-only file does on Windows;
// so does a source that is no regular file (a pipe or device is never read), and a target that is
// the source itself gives ERROR_SHARING_VIOLATION.
BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists);
// FILE_ATTRIBUTE_READONLY takes every write permission bit away; without it the owner may write
// again. Other attributes have no Linux form and are ignored (a hidden file is one named with '.').
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes);
// The current folder. Returns its length; when size is too small, the size needed including the
// terminator (buffer untouched). 0 when the folder cannot be named (it was removed).
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
// Linux has no short or long name forms: both give an existing path as it is written (0 with the
// error when it does not exist). Length and size as GetCurrentDirectoryW.
DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size);
DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size);
