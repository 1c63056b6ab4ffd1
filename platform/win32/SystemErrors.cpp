/*
 * Translates errno values to Windows error codes and error codes to readable text. Setting an
 * error from an errno also remembers that errno per thread, because several errnos share one code
 * and the code alone cannot tell them apart. Formatting a message then prefers the remembered
 * errno, next a representative errno for the code, and last a fixed English text.
 */
#include "platform/win32/SystemErrors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/PathText.h"

namespace
{
// The errno that the current last error was set from, while the code is unchanged.
struct ErrnoOrigin
{
    // The initial pair is code 0 with errno 0, which TextOf treats as having no errno.
    DWORD code = ERROR_SUCCESS;
    int error = 0;
};
// Per thread, so a message has to be formatted on the thread that set the error to get the exact
// errno's text.
thread_local ErrnoOrigin origin;

// Many to one: EACCES, EPERM, EISDIR and EROFS all give ERROR_ACCESS_DENIED. An errno without a
// case becomes ERROR_GEN_FAILURE.
DWORD CodeOfErrno(int error)
{
    switch (error)
    {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case EIO:
        return ERROR_IO_DEVICE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// Texts of the codes that are not set from an errno.
const char* OwnText(DWORD code)
{
    switch (code)
    {
    case ERROR_SUCCESS:
        return "The operation completed successfully.";
    case ERROR_INVALID_HANDLE:
        return "The handle is invalid.";
    case ERROR_INVALID_PARAMETER:
        return "The parameter is incorrect.";
    case ERROR_SHARING_VIOLATION:
        return "The file is open elsewhere in this program with a share mode that does not allow this "
               "access.";
    case ERROR_INSUFFICIENT_BUFFER:
        return "The buffer is too small for the data.";
    case ERROR_RESOURCE_NAME_NOT_FOUND:
        return "The resource name cannot be found.";
    default:
        return nullptr;
    }
}

// The errno whose system text describes a code that was not set from an errno.
int ErrnoOfCode(DWORD code)
{
    switch (code)
    {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
        return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
        return ENOSPC;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_IO_DEVICE:
        return EIO;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    default:
        return 0;
    }
}

bool TextOf(DWORD code, std::u16string& text)
{
    // After EROFS set code 5, asking for code 5 gives the text of EROFS; without that origin it
    // gives the text of EACCES.
    int error = origin.code == code ? origin.error : 0;
    if (error == 0)
        error = ErrnoOfCode(code);
    if (error != 0)
    {
        char buffer[256];
        // GNU strerror_r: the result may point to a static text instead of the buffer.
        const char* message = strerror_r(error, buffer, sizeof buffer);
        text = QoUTF8ToUTF16(message);
        return true;
    }
    if (const char* own = OwnText(code))
    {
        text = QoUTF8ToUTF16(own);
        return true;
    }
    return false;
}
} // namespace

DWORD QoSetLastErrorFromErrno(int error)
{
    const DWORD code = CodeOfErrno(error);
    origin = {code, error};
    SetLastError(code);
    return code;
}

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list*)
{
    std::u16string text;
    // A missing system flag, a null buffer and a code without text all end here; only the null
    // buffer is reported as an invalid parameter. The text is later copied as it stands, with no
    // inserts expanded.
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr || !TextOf(messageId, text))
    {
        SetLastError(buffer == nullptr ? ERROR_INVALID_PARAMETER : ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const DWORD length = static_cast<DWORD>(text.size());
    WCHAR* target = buffer;
    // In this mode buffer is the address of the caller's pointer, and size is not looked at.
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER)
    {
        // Must come from malloc, since LocalFree releases it with free. The extra unit holds the
        // terminator.
        target = static_cast<WCHAR*>(std::malloc((length + 1) * sizeof(WCHAR)));
        if (target == nullptr)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        *reinterpret_cast<LPWSTR*>(buffer) = target;
    }
    else if (size <= length)
    {
        // Nothing is written in this case. A text of 10 characters needs a size of at least 11.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(target, text.data(), length * sizeof(WCHAR));
    target[length] = 0;
    return length;
}

HANDLE LocalFree(HANDLE memory)
{
    // Null is accepted, as free ignores it.
    std::free(memory);
    return nullptr;
}
