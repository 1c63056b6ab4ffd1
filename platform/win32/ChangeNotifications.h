#pragma once

// Folder change notifications over inotify(7). The handles of a process share one inotify
// instance (a user has few of them, and many watches): one watch per folder, shared by the handles
// on it. Each handle is an eventfd of its own, signalled when an event of its folder matches its
// filter, and stays signalled until it is re-armed. A folder that is deleted signals its handles.

#include "platform/win32/Waits.h"

constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x00000001;
constexpr DWORD FILE_NOTIFY_CHANGE_DIR_NAME = 0x00000002;
constexpr DWORD FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x00000004;
constexpr DWORD FILE_NOTIFY_CHANGE_SIZE = 0x00000008;
constexpr DWORD FILE_NOTIFY_CHANGE_LAST_WRITE = 0x00000010;

// Watches the entries of one folder. Names map to creation, deletion and both halves of a rename;
// size to IN_MODIFY; last write to IN_MODIFY, IN_CLOSE_WRITE and IN_ATTRIB (a time set by utime
// arrives as an attribute change); attributes to IN_ATTRIB. inotify does not tell files from
// folders before the event is read, so FILE_NAME and DIR_NAME both report either. Watching a
// subtree is not supported (INVALID_HANDLE_VALUE with ERROR_NOT_SUPPORTED). A path that is not a
// folder fails with the error of its errno.
HANDLE FindFirstChangeNotificationW(LPCWSTR path, BOOL watchSubtree, DWORD filter);
// Re-arms the handle: the changes made so far are dropped; changes made afterwards signal it
// again.
BOOL FindNextChangeNotification(HANDLE notification);
// Closes the handle; the folder's watch is removed with its last handle.
BOOL FindCloseChangeNotification(HANDLE notification);
