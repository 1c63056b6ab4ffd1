/*
 * Reads and writes single numbers and texts in the registry, opening and closing the key within
 * each call. Writes share one path: open or create the key, set the value, close, and report
 * success only if both set and close worked. Reads check the stored type and turn a failure into
 * false, -1 or an empty text. The two forms that take a root by name resolve it first and then use
 * the same write path.
 */
#include "settings/QoRegistryValues.h"

#include <cstring>

#include "platform/win32/LastError.h"

#include "platform/win32/SystemErrors.h"
#include "settings/QoShellVariablesResolver.h"

namespace
{
// Rights for opening a key that exists. ReadText uses them too, so outside HKEY_LOCAL_MACHINE even
// a read asks for the right to set values.
REGSAM AccessUnder(HKEY root)
{
    return root == HKEY_LOCAL_MACHINE ? KEY_READ : KEY_READ | KEY_SET_VALUE;
}

// Opens root\path for a write, creating it when it is missing; null when neither works.
HKEY OpenForWrite(HKEY root, const QoString& keyPath)
{
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(root, keyPath, 0, AccessUnder(root), &key);
    if (opened == ERROR_SUCCESS)
        return key;
    // Only a missing key leads to creation; another error, such as denied access, ends the
    // attempt.
    if (opened != static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND))
        return nullptr;
    if (RegCreateKeyExW(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Takes over the handle and closes it whether or not the value could be set, so the caller must
// not use it again.
bool SetAndClose(HKEY key, const QoString& valueName, DWORD type, const BYTE* data, DWORD size)
{
    const bool set = RegSetValueExW(key, valueName, 0, type, data, size) == ERROR_SUCCESS;
    // The close writes the hive; a failed write means the value did not reach the registry.
    const bool closed = RegCloseKey(key) == ERROR_SUCCESS;
    return set && closed;
}
} // namespace

bool ReadRegistryNumber(HKEY root, const QoString& keyPath, const QoString& valueName, uint32_t& out)
{
    out = 0;
    HKEY key = nullptr;
    // Outside HKEY_LOCAL_MACHINE a missing key is created by this read and stays behind empty; the
    // query then fails and the result is false.
    const LSTATUS opened =
        root == HKEY_LOCAL_MACHINE
            ? RegOpenKeyExW(root, keyPath, 0, KEY_READ, &key)
            : RegCreateKeyExW(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    // Type and size mean something only after a successful query, so they are tested last. A text
    // or a number of another width is refused, and out stays 0.
    const bool read = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&value),
                                       &size) == ERROR_SUCCESS &&
                      type == REG_DWORD && size == sizeof value;
    RegCloseKey(key);
    if (read)
        out = value;
    return read;
}

QoRegistryValues& QoRegistryValues::Instance()
{
    static QoRegistryValues values;
    return values;
}

// A stored 0xFFFFFFFF also comes out as -1; ReadRegistryNumber tells it from a failure.
int32_t QoRegistryValues::ReadNumber(HKEY root, const QoString& keyPath, const QoString& valueName) const
{
    uint32_t value = 0;
    if (!ReadRegistryNumber(root, keyPath, valueName, value))
        return -1;
    return static_cast<int32_t>(value);
}

QoString QoRegistryValues::ReadText(HKEY root, const QoString& keyPath, const QoString& valueName) const
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath, 0, AccessUnder(root), &key) != ERROR_SUCCESS)
        return QoString();
    char16_t buffer[128] = {};
    DWORD type = REG_NONE;
    // In bytes, one less than the buffer holds. With its final zero a text may have up to 126
    // characters; a longer one makes the query fail and reads as empty.
    DWORD size = 255;
    const bool read = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer),
                                       &size) == ERROR_SUCCESS &&
                      (type == REG_SZ || type == REG_EXPAND_SZ);
    RegCloseKey(key);
    if (!read)
        return QoString();
    // Stops at the first zero or at the end of the data, since a stored text need not be
    // terminated: "AB" with its zero is 6 bytes, at most 3 units, and the length becomes 2.
    long long length = 0;
    while (length < static_cast<long long>(size / 2) && buffer[length] != 0)
        ++length;
    return QoString(buffer, length);
}

bool QoRegistryValues::WriteNumber(HKEY root, const QoString& keyPath, const QoString& valueName,
                                   const int32_t* number) const
{
    // Tested before the key is opened, so a call without a number does not create a key.
    if (number == nullptr)
        return false;
    HKEY key = OpenForWrite(root, keyPath);
    if (key == nullptr)
        return false;
    DWORD value = static_cast<DWORD>(*number);
    return SetAndClose(key, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool QoRegistryValues::WriteText(HKEY root, const QoString& keyPath, const QoString& valueName,
                                 const QoString& text) const
{
    HKEY key = OpenForWrite(root, keyPath);
    if (key == nullptr)
        return false;
    // Bytes including the final zero: "AB" gives (2 + 1) * 2 = 6.
    const DWORD size = static_cast<DWORD>((text.GetLength() + 1) * 2);
    return SetAndClose(key, valueName, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), size);
}

bool QoRegistryValues::WriteNumberAt(const QoString& rootName, const QoString& keyPath,
                                     const QoString& valueName, const int32_t* number) const
{
    HKEY root = QoShellVariablesResolver::GetRegistryRoot(rootName);
    // A root name that resolves to null ends the call before a key is touched.
    return root != nullptr && WriteNumber(root, keyPath, valueName, number);
}

bool QoRegistryValues::WriteTextAt(const QoString& rootName, const QoString& keyPath,
                                   const QoString& valueName, const QoString& text) const
{
    HKEY root = QoShellVariablesResolver::GetRegistryRoot(rootName);
    // The text goes through Expand before it is stored, whereas WriteText stores what it is given.
    return root != nullptr &&
           WriteText(root, keyPath, valueName, QoShellVariablesResolver::Instance().Expand(text));
}
