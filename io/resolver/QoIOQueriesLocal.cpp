/*
 * Answers from the file system's attributes, without opening the file. Each method resolves the
 * location anew and leaves its out parameter untouched when it returns false.
 */
#include "io/resolver/QoIOQueriesLocal.h"

#include "platform/win32/FileSystem.h"
#include "platform/win32/SystemErrors.h"

bool QoIOQueriesLocal::Exists(bool& exists)
{
    QoString path;
    location.GetIOLocation(path);
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
    {
        exists = true;
        return true;
    }
    const DWORD error = GetLastError();
    // Anything else (a folder on the way that may not be searched, a loop of links) leaves it open.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        return false;
    exists = false;
    return true;
}

bool QoIOQueriesLocal::IsReadOnly(bool& readOnly)
{
    QoString path;
    location.GetIOLocation(path);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return true;
}

bool QoIOQueriesLocal::GetSize(uint64_t& size)
{
    QoString path;
    location.GetIOLocation(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    // The high half is widened before the shift, which would lose it in 32 bits: high 1 and low 5
    // give 4294967301.
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}
