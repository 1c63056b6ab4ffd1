/*
 * Looks an error number up in the system's messages and then, if that gave no text, in the
 * internet layer's.
 */
#include "io/resolver/QoIOErrorText.h"

#include "platform/inet/WinInet.h"
#include "platform/win32/SystemErrors.h"

uint32_t GetIOErrorText(QoString& text)
{
    // Read before anything else, because the calls below can change the thread's last error; it is
    // put back at the end for the caller.
    const DWORD number = GetLastError();
    text.Clear();
    LPWSTR message = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, number, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
    if (length != 0 && message != nullptr)
        text.Assign(message, static_cast<long long>(length));
    LocalFree(message);
    // The internet numbers have their texts in the internet layer, with the server's words.
    char16_t internetText[1024];
    DWORD internetLength = 0;
    if (text.IsEmpty() && GetInternetErrorText(number, internetText, 1024, &internetLength))
        text.Assign(internetText, static_cast<long long>(internetLength));
    SetLastError(number);
    return number;
}
