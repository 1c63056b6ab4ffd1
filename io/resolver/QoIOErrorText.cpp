#include "io/resolver/QoIOErrorText.h"

#include "platform/win32/SystemErrors.h"

uint32_t GetIOErrorText(QoString& text)
{
    const DWORD number = GetLastError();
    text.Clear();
    LPWSTR message = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, number, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
    if (length != 0 && message != nullptr)
        text.Assign(message, static_cast<long long>(length));
    LocalFree(message);
    // The last response of an FTP or HTTP server, when the system has no text, is the remote
    // layer's to add here; it does not exist yet.
    SetLastError(number);
    return number;
}
