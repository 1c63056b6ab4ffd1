#pragma once

// File handles: CreateFileW and the calls on its handles, over POSIX file descriptors. Failures set
// GetLastError through QoSetLastErrorFromErrno (platform/win32/SystemErrors.h).

#include <cstdint>

#include "platform/win32/Handles.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;

constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD FILE_SHARE_DELETE = 4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2;
constexpr DWORD FILE_TYPE_PIPE = 3;

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;
using LPDWORD = DWORD*;

union LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    long long QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

// Opens a file with open(2); the flags other than FILE_FLAG_SEQUENTIAL_SCAN, the security
// attributes and the template are ignored. Share modes are honoured among the handles of this
// process, keyed by the file's resolved path (FILE_SHARE_DELETE is accepted, not enforced); other
// processes are not held off. A folder cannot be opened (ERROR_ACCESS_DENIED); a share conflict
// gives ERROR_SHARING_VIOLATION before anything is created or truncated. Writing a file without
// any write permission bit gives ERROR_ACCESS_DENIED, also to a privileged process, as a read-only
// file refuses writing on Windows. Access 0 opens a handle
// that only names the file (O_PATH).
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads until count bytes are there or the file ends; *read = 0 at the end.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped);
// Writes all count bytes or fails; *written holds what reached the file.
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
// Cuts or extends the file at the current position (ftruncate).
BOOL SetEndOfFile(HANDLE file);
// Brings the data to the disk (fsync).
BOOL FlushFileBuffers(HANDLE file);
// FILE_TYPE_DISK for regular files and folders, FILE_TYPE_CHAR for devices, FILE_TYPE_PIPE for
// pipes and sockets.
DWORD GetFileType(HANDLE file);
// The resolved absolute path of the open file (links followed), as /proc/self/fd tells it; flags
// are ignored. Returns the length; when size is too small, the size needed including the terminator.
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR buffer, DWORD size, DWORD flags);

// Test seam of the file layer: on the calling thread, WriteFile fails with the given error once
// bytesBeforeFailure more bytes have been written through it (the bytes up to that point reach the
// file). An error of 0 switches the seam off.
void QoSetWriteFileFault(uint64_t bytesBeforeFailure, DWORD error);
