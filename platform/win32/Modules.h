#pragma once

// Module handles and module file names. The program itself is the only module here: its handle is
// the main resource module, and its file is the one /proc/self/exe names.

#include "platform/win32/WinTypes.h"

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;

// A null name gives the program's module; a named module is not looked up (null, ERROR_MOD_NOT_FOUND).
HMODULE GetModuleHandleW(LPCWSTR name);
// The program's full file name for a null module or the program's module, as /proc/self/exe names
// it (links resolved, case kept). Returns the length; a name that does not fit is cut to size - 1
// characters with a terminator, and the result is size with ERROR_INSUFFICIENT_BUFFER. Other modules
// give 0 and ERROR_MOD_NOT_FOUND.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
