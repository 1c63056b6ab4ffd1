#pragma once

// Worker threads over std::thread. The thread handle is signalled once the thread function has
// returned.

#include "platform/win32/Files.h"
#include "platform/win32/Waits.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Starts routine(parameter) on a new thread. Stack size, security attributes and the thread
// identifier are ignored; creation flags other than 0 give null with ERROR_NOT_SUPPORTED (there
// are no suspended threads). Closing the handle of a running thread leaves the thread running,
// as on Windows; closing it after the thread ended joins it.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
