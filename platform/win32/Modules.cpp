/*
 * Answers which module the program is and where its file lies. Both functions compare against
 * QoMainResourceModule, and the path is read afresh from /proc on each call.
 */
#include "platform/win32/Modules.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/win32/LastError.h"
#include "platform/win32/PathText.h"
#include "platform/win32/ResourceModule.h"
#include "platform/win32/SystemErrors.h"

HMODULE GetModuleHandleW(LPCWSTR name)
{
    if (name == nullptr)
        return QoMainResourceModule();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    if (module != nullptr && module != QoMainResourceModule())
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string path(4096, '\0');
    for (;;)
    {
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
        {
            QoSetLastErrorFromErrno(errno);
            return 0;
        }
        // readlink cuts a long path without an error, so a result that fills the buffer may be
        // incomplete: 4096 bytes returned means another try with 8192.
        if (static_cast<size_t>(n) < path.size())
        {
            path.resize(static_cast<size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::u16string name = QoUTF8ToUTF16(path);
    if (size == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Size is at least 1 here, so the subtraction cannot wrap. A name of 12 units with size 10
    // copies 9 and returns 10.
    const size_t copied = std::min<size_t>(name.size(), size - 1);
    std::copy_n(name.data(), copied, buffer);
    buffer[copied] = 0;
    if (copied < name.size())
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(copied);
}
