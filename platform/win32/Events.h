#pragma once

// Event objects over eventfd(2): signalled while the counter is non-zero.

#include "platform/win32/Files.h"
#include "platform/win32/Waits.h"

// An unnamed event; a name gives null with ERROR_NOT_SUPPORTED (events are never shared between
// processes here). The security attributes are ignored.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
// Makes the counter non-zero; never blocks. An auto-reset event releases one wait.
BOOL SetEvent(HANDLE event);
// Drains the counter.
BOOL ResetEvent(HANDLE event);
