#pragma once

// The share modes of the open file handles of this process. Windows refuses an open whose access
// the share mode of an open handle does not allow, or whose share mode does not allow the access of
// an open handle; this table does the same among the handles of this process.

#include <string>

#include "platform/win32/WinTypes.h"

class QoFileShareTable
{
public:
    // The key of a path: its resolved absolute form; for a file that does not exist yet, the resolved
    // folder followed by the name.
    static std::string KeyOf(const std::string& path);

    // True when an open with access and shareMode on the key would conflict with an open handle.
    static bool Conflicts(const std::string& key, DWORD access, DWORD shareMode);
    // Registers an open handle unless it conflicts; false on a conflict.
    static bool Add(const void* owner, const std::string& key, DWORD access, DWORD shareMode);
    static void Remove(const void* owner);
};
