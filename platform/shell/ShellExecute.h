#pragma once

// Starting a program the way the shell does for a shell extension. The program (lpFile, a full
// path) is started with posix_spawn in the folder lpDirectory (the current folder when it is empty)
// with the given arguments, each one argument of its own: lpParameters is kept in the shell record
// (platform/shell/ShellRecord.h) but never split or read as syntax, so no path can break into
// several arguments or reach a shell. Only the default verb ("open" or none) exists.
//
// SEE_MASK_FLAG_DDEWAIT waits, at most a few seconds, until the started program owns its
// single-instance channel (platform/shell/InstanceChannel.h), which stands in for the DDE
// conversation, or has ended (it handed its arguments to the instance that runs).

#include <string>
#include <vector>

#include "platform/win32/Registry.h"
#include "platform/win32/SystemErrors.h"
#include "platform/win32/WindowMessages.h"

constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_FLAG_DDEWAIT = 0x00000100;
constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
constexpr ULONG SEE_MASK_UNICODE = 0x00004000;

constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

struct SHELLEXECUTEINFOW
{
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};

// Starts the program; FALSE with the last error set when it cannot (ERROR_FILE_NOT_FOUND for a
// program that is missing, not a full path or not executable, ERROR_PATH_NOT_FOUND for a folder
// that is missing, ERROR_NO_ASSOCIATION for another verb, ERROR_INVALID_PARAMETER for a structure
// of the wrong size). With SEE_MASK_NOCLOSEPROCESS hProcess holds the process id (the caller waits
// for it); without, the process is reaped when it ends. Each call, started or not, is recorded.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info, const std::vector<std::u16string>& arguments);

// The desktop has no window object here: a null handle.
HWND GetDesktopWindow();
