/*
 * Keeps one error code per thread, so a failure in one thread never overwrites another's.
 */
#include "platform/win32/LastError.h"

namespace
{
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD code)
{
    lastError = code;
}
