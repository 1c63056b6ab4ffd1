/*
 * Wraps one open registry key at a time and turns typed reads and writes into registry calls. Open
 * and CreateKey first close the previous key, and a failure leaves m_key null. The value methods
 * and the name lists test m_key, so using the store without an open key yields FALSE or an empty
 * list. DeleteKey works from m_root instead and needs no open key. A read-only store refuses every
 * change before the registry is called.
 */
#include "platform/mfc/SettingsStore.h"

namespace
{
// The result is that of the last delete alone; what the recursive calls return is dropped. An
// unopenable key gives a nonzero code, which DeleteKey turns into FALSE.
LSTATUS DeleteTree(HKEY root, const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != 0)
        return 2;
    // Names are collected before anything is deleted, because removing sub-keys during the
    // enumeration would shift the indexes still to be visited.
    std::vector<std::u16string> children;
    char16_t name[512];
    for (DWORD index = 0;; ++index)
    {
        // The call overwrites size with the length of the name found, so it is set back to the
        // full buffer each turn.
        DWORD size = 512;
        if (RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        children.emplace_back(name);
    }
    RegCloseKey(key);
    for (const std::u16string& child : children)
        DeleteTree(root, path + u"\\" + child);
    return RegDeleteKeyW(root, path.c_str());
}
} // namespace

CSettingsStore::CSettingsStore(BOOL admin, BOOL readOnly)
    : m_root(admin ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER), m_readOnly(readOnly)
{
}

CSettingsStore::~CSettingsStore()
{
    // In a destructor the virtual call resolves to this class's own Close, even when a derived
    // class overrides it.
    Close();
}

void CSettingsStore::Close()
{
    if (m_key != nullptr)
        RegCloseKey(m_key);
    m_key = nullptr;
}

BOOL CSettingsStore::Open(LPCWSTR path)
{
    Close();
    if (path == nullptr)
        return FALSE;
    const REGSAM access = m_readOnly ? KEY_READ : KEY_READ | KEY_WRITE;
    // A failure puts m_key back to null, since the other methods take any non-null value for an
    // open key.
    return RegOpenKeyExW(m_root, path, 0, access, &m_key) == 0 ? TRUE : (m_key = nullptr, FALSE);
}

BOOL CSettingsStore::CreateKey(LPCWSTR path)
{
    // Runs before the checks, so even a refused call drops the key that was open.
    Close();
    if (path == nullptr || m_readOnly)
        return FALSE;
    return RegCreateKeyExW(m_root, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr) == 0
               ? TRUE
               : (m_key = nullptr, FALSE);
}

BOOL CSettingsStore::Read(LPCWSTR name, DWORD& value)
{
    DWORD type = 0, data = 0, size = sizeof(data);
    if (m_key == nullptr ||
        RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != 0 ||
        type != REG_DWORD || size != sizeof(data))
        return FALSE;
    // The caller's variable is assigned only after type and size have passed, so a failed read
    // leaves its default standing.
    value = data;
    return TRUE;
}

BOOL CSettingsStore::Read(LPCWSTR name, int& value)
{
    DWORD data = 0;
    if (!Read(name, data))
        return FALSE;
    // Keeps the bit pattern: -1 is written as 0xFFFFFFFF and comes back as -1.
    value = int(data);
    return TRUE;
}

BOOL CSettingsStore::Read(LPCWSTR name, std::u16string& value)
{
    DWORD type = 0, size = 0;
    // The first query only asks for type and size in bytes; the second fetches the data.
    // REG_EXPAND_SZ text is returned with its variables unexpanded.
    if (m_key == nullptr || RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size) != 0 ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return FALSE;
    std::u16string text(size / sizeof(char16_t), u'\0');
    if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != 0)
        return FALSE;
    text.resize(size / sizeof(char16_t));
    // The stored size normally includes the terminator: "ab" takes 6 bytes, giving 3 units,
    // trimmed here to 2. Text stored without one passes unchanged.
    while (!text.empty() && text.back() == 0)
        text.pop_back();
    value = std::move(text);
    return TRUE;
}

BOOL CSettingsStore::Read(LPCWSTR name, std::vector<BYTE>& value)
{
    DWORD type = 0, size = 0;
    if (m_key == nullptr || RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size) != 0 ||
        type != REG_BINARY)
        return FALSE;
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExW(m_key, name, nullptr, &type, bytes.data(), &size) != 0)
        return FALSE;
    bytes.resize(size);
    value = std::move(bytes);
    return TRUE;
}

BOOL CSettingsStore::Write(LPCWSTR name, DWORD value)
{
    return m_key != nullptr && !m_readOnly &&
           RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
               0;
}

BOOL CSettingsStore::Write(LPCWSTR name, int value)
{
    return Write(name, DWORD(value));
}

BOOL CSettingsStore::Write(LPCWSTR name, LPCWSTR value)
{
    // Building a std::u16string from a null pointer is undefined, so null is replaced first.
    if (value == nullptr)
        value = u"";
    const std::u16string text(value);
    // The size is in bytes and counts the terminator: "ab" is stored as (2 + 1) * 2 = 6.
    return m_key != nullptr && !m_readOnly &&
           RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(char16_t))) == 0;
}

BOOL CSettingsStore::Write(LPCWSTR name, const BYTE* data, UINT size)
{
    // Null data is accepted only with size 0, which stores an empty value.
    return m_key != nullptr && !m_readOnly && (data != nullptr || size == 0) &&
           RegSetValueExW(m_key, name, 0, REG_BINARY, data, size) == 0;
}

BOOL CSettingsStore::DeleteValue(LPCWSTR name)
{
    return m_key != nullptr && !m_readOnly && RegDeleteValueW(m_key, name) == 0;
}

BOOL CSettingsStore::DeleteKey(LPCWSTR path, BOOL recurse)
{
    if (path == nullptr || m_readOnly)
        return FALSE;
    if (recurse)
        return DeleteTree(m_root, path) == 0;
    return RegDeleteKeyW(m_root, path) == 0;
}

std::vector<std::u16string> CSettingsStore::QoGetSubKeys() const
{
    std::vector<std::u16string> names;
    char16_t name[512];
    // Without an open key the loop body never runs and the list stays empty.
    for (DWORD index = 0; m_key != nullptr; ++index)
    {
        DWORD size = 512;
        if (RegEnumKeyExW(m_key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        names.emplace_back(name);
    }
    return names;
}

std::vector<std::u16string> CSettingsStore::QoGetValueNames() const
{
    std::vector<std::u16string> names;
    char16_t name[512];
    for (DWORD index = 0; m_key != nullptr; ++index)
    {
        DWORD size = 512;
        if (RegEnumValueW(m_key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        names.emplace_back(name);
    }
    return names;
}
