/*
 * Closes handles by deleting through the virtual destructor of QoKernelObject, so each derived
 * object runs its own cleanup.
 */
#include "platform/win32/Handles.h"

#include "platform/win32/LastError.h"

BOOL CloseHandle(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<QoKernelObject*>(handle);
    return TRUE;
}
