#pragma once

// Named mutexes between processes. A mutex is a lock file under $XDG_RUNTIME_DIR/morvane-locks
// (/tmp/morvane-locks-<uid> when that variable is unset), named after the mutex name; waiting takes
// an flock(2) on it, so that a lock of a process that died frees itself. The folder must belong to
// this user with mode 0700, else the locks go to morvane/locks in the user's configuration folder.

#include <string>

#include "platform/win32/Files.h"
#include "platform/win32/Waits.h"

// A null or empty name gives null with ERROR_NOT_SUPPORTED. The security attributes are ignored.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when this handle does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

constexpr DWORD ERROR_NOT_OWNER = 288;

// The folder of the lock files, opened as a folder, with its path when path is given; -1 with errno
// set when no private folder can be had. Other files that only this user may reach live there too.
int QoOpenLockFolder(std::string* path);
