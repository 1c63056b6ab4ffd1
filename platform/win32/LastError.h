#pragma once

#include "platform/win32/WinTypes.h"

// Error codes the layer reports through GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// The calling thread's last error code (a thread_local on Linux).
DWORD GetLastError();
// Sets the calling thread's last error code.
void SetLastError(DWORD code);
