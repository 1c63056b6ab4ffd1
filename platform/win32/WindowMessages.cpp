/*
 * Posts a message through the window object behind a handle; a null handle and a refused message
 * give the same error, ERROR_INVALID_WINDOW_HANDLE.
 */
#include "platform/win32/WindowMessages.h"

#include "platform/win32/LastError.h"

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QoWindowObject* object = QoWindowFromHandle(window);
    if (object == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!object->PostWindowMessage(message, wParam, lParam))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}
