/*
 * Keeps keyboard shortcut tables, turns key messages into WM_COMMAND, and stores the user's own
 * tables in the registry. A handle points to a heap table that is also listed in one set of live
 * tables, which the handle functions consult before they touch it. Resource and registry share one
 * byte form, read by ReadEntries. CKeyboardManager places user tables before those loaded from
 * resources and owns both; SaveState and LoadState carry only the user tables. A frame gets its
 * table from QoFrameAccelerators and passes it to TranslateAcceleratorW.
 */
#include "platform/mfc/Accelerators.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/mfc/Frames.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Resources.h"

struct HACCEL__
{
    std::vector<ACCEL> entries;
};

namespace
{
constexpr size_t entrySize = 8;
// Marks the final entry in the stored form only; ReadEntries strips it, so it does not appear in
// fVirt.
constexpr WORD lastEntry = 0x80;

std::set<HACCEL>& LiveTables()
{
    static std::set<HACCEL> live;
    return live;
}

bool Valid(HACCEL table)
{
    // The set is searched by address without dereferencing the handle, so one that was already
    // destroyed is refused instead of read.
    if (table != nullptr && LiveTables().count(table) != 0)
        return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

WORD Word(const unsigned char* at)
{
    // Low byte first, whatever the host's byte order: 0x34, 0x12 gives 0x1234.
    return WORD(at[0] | (at[1] << 8));
}

// The entries of a table as the resource stores them; false when the bytes are no whole table.
bool ReadEntries(const unsigned char* data, size_t size, std::vector<ACCEL>& out, bool needLast)
{
    out.clear();
    for (size_t at = 0; at + entrySize <= size; at += entrySize)
    {
        const WORD flags = Word(data + at);
        out.push_back({BYTE(flags & 0x7F), Word(data + at + 2), Word(data + at + 4)});
        // With needLast the mark must sit on the very last entry. Two entries fill 16 bytes: a
        // mark at offset 8 gives 8 + 8 == 16 and passes, while the same mark in 24 bytes fails.
        if ((flags & lastEntry) != 0)
            return at + entrySize == size || !needLast;
    }
    return !needLast && size % entrySize == 0 && !out.empty();
}

// The inverse of ReadEntries: four words an entry, the fourth zero. A sole entry with fVirt 0x09
// is written with flags 0x89, and reading masks that back to 0x09.
std::vector<unsigned char> WriteEntries(const std::vector<ACCEL>& entries)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const WORD flags = WORD(entries[i].fVirt | (i + 1 == entries.size() ? lastEntry : 0));
        for (WORD w : {flags, entries[i].key, entries[i].cmd, WORD(0)})
        {
            out.push_back(BYTE(w & 0xFF));
            out.push_back(BYTE(w >> 8));
        }
    }
    return out;
}

bool Down(int key)
{
    // GetKeyState reports a held key in the sign bit; the toggle state in the lowest bit has no
    // influence here.
    return GetKeyState(key) < 0;
}

// A given profile name is the whole path below HKEY_CURRENT_USER. Otherwise the path is built from
// the application, for example Software\Key\App, with the registry base appended when a CWinAppEx
// has one.
std::u16string ProfilePath(LPCWSTR profileName)
{
    if (profileName != nullptr && *profileName != 0)
        return profileName;
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return u"Software\\Keyboard";
    std::u16string path = u"Software\\" + app->m_pszRegistryKey + u"\\" + app->m_pszAppName;
    if (auto* ex = dynamic_cast<CWinAppEx*>(app); ex != nullptr && !ex->GetRegistryBase().empty())
        path += u"\\" + ex->GetRegistryBase();
    return path;
}

std::u16string KeyName(const std::u16string& path, UINT id)
{
    std::string number = std::to_string(id);
    std::u16string name = path + u"\\Keyboard-";
    name.append(number.begin(), number.end());
    return name;
}
} // namespace

// Copies the entries, so the caller's array may go afterwards. The handle is to be released with
// DestroyAcceleratorTable.
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count)
{
    if (entries == nullptr || count <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* table = new HACCEL__{std::vector<ACCEL>(entries, entries + count)};
    LiveTables().insert(table);
    return table;
}

HACCEL LoadAcceleratorsW(HINSTANCE module, LPCWSTR name)
{
    HRSRC found = FindResourceW(module, name, RT_ACCELERATOR);
    if (found == nullptr)
        return nullptr;
    std::vector<ACCEL> entries;
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    if (!ReadEntries(data, SizeofResource(module, found), entries, true))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateAcceleratorTableW(entries.data(), int(entries.size()));
}

int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count)
{
    if (!Valid(table))
        return 0;
    // A null array asks for the number of entries; with an array, a negative count copies nothing.
    if (entries == nullptr)
        return int(table->entries.size());
    const size_t copied = std::min(table->entries.size(), size_t(std::max(count, 0)));
    std::copy_n(table->entries.begin(), copied, entries);
    return int(copied);
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    if (!Valid(table))
        return FALSE;
    LiveTables().erase(table);
    delete table;
    return TRUE;
}

// Returns 1 only when a command was sent. The first matching entry decides: if its command is
// disabled the result is 0 and later entries are not tried.
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message)
{
    if (message == nullptr || !Valid(table))
        return 0;
    const UINT kind = message->message;
    const bool keyDown = kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN;
    const bool character = kind == WM_CHAR || kind == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    const BYTE modifiers =
        BYTE((Down(VK_SHIFT) ? FSHIFT : 0) | (Down(VK_CONTROL) ? FCONTROL : 0) | (Down(VK_MENU) ? FALT : 0));
    for (const ACCEL& entry : table->entries)
    {
        const bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries match only key-down messages and character entries only character
        // messages, so one keystroke that produces both is not compared with the wrong kind of
        // code.
        if (virtualKey != keyDown || entry.key != WORD(message->wParam))
            continue;
        // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // Character entries skip this test.
        if (virtualKey && (entry.fVirt & (FSHIFT | FCONTROL | FALT)) != modifiers)
            continue;
        CWnd* target = CWnd::FromHandle(window);
        if (target == nullptr || !IsWindow(window))
            return 0;
        CCmdUI state;
        state.m_nID = entry.cmd;
        auto* frame = dynamic_cast<CFrameWnd*>(target);
        // Asks the target for the command's current state before sending, so a shortcut cannot run
        // a command that its update handler disables.
        state.DoUpdate(target, frame != nullptr && frame->m_bAutoMenuEnable);
        if (!state.m_enabled)
            return 0;
        // The 1 in the high word tells the receiver that the command came from an accelerator, not
        // a menu.
        target->SendMessage(WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}

HACCEL QoFrameAccelerators(UINT resourceId)
{
    if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
        app != nullptr && app->GetKeyboardManager() != nullptr)
        return app->GetKeyboardManager()->GetAccelerators(resourceId);
    // Kept to the end of the process, as the resources they come from.
    static auto* loaded = new std::map<UINT, HACCEL>;
    // The null goes in before loading, so a resource that fails to load is remembered as null and
    // not searched for again.
    auto [at, added] = loaded->try_emplace(resourceId, nullptr);
    if (added)
    {
        const LPCWSTR name = reinterpret_cast<LPCWSTR>(ULONG_PTR(resourceId));
        at->second = LoadAcceleratorsW(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
    }
    return at->second;
}

// --- Keyboard manager ---

CKeyboardManager::~CKeyboardManager()
{
    ResetAll();
    for (auto& [id, table] : m_loaded)
        DestroyAcceleratorTable(table);
}

// The manager keeps ownership of the result. A user table's handle ends with the next
// SetAccelerators for that id or with ResetAll, so fetch it anew instead of storing it.
HACCEL CKeyboardManager::GetAccelerators(UINT resourceId)
{
    if (auto found = m_user.find(resourceId); found != m_user.end())
        return found->second;
    if (auto found = m_loaded.find(resourceId); found != m_loaded.end())
        return found->second;
    LPCWSTR name = reinterpret_cast<LPCWSTR>(ULONG_PTR(resourceId));
    HACCEL table = LoadAcceleratorsW(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
    if (table != nullptr)
        m_loaded[resourceId] = table;
    return table;
}

// Replaces the user table of one id. An empty list just removes it, after which GetAccelerators
// falls back to the resource.
void CKeyboardManager::SetAccelerators(UINT resourceId, const std::vector<ACCEL>& entries)
{
    if (auto found = m_user.find(resourceId); found != m_user.end())
    {
        DestroyAcceleratorTable(found->second);
        m_user.erase(found);
    }
    if (!entries.empty())
        m_user[resourceId] = CreateAcceleratorTableW(entries.data(), int(entries.size()));
}

void CKeyboardManager::ResetAll()
{
    for (auto& [id, table] : m_user)
        DestroyAcceleratorTable(table);
    m_user.clear();
}

BOOL CKeyboardManager::SaveState(LPCWSTR profileName, void*)
{
    const std::u16string path = ProfilePath(profileName);
    // Tables stored before and no longer set go, so that a reset survives the next start.
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &root) == 0)
    {
        // Names are collected first and deleted after the enumeration, because deleting a key
        // while counting through indexes would shift the rest and skip some.
        std::vector<std::u16string> stale;
        WCHAR name[256];
        for (DWORD index = 0;; ++index)
        {
            DWORD length = 256;
            if (RegEnumKeyExW(root, index, name, &length, nullptr, nullptr, nullptr, nullptr) != 0)
                break;
            std::u16string key(name);
            if (key.rfind(u"Keyboard-", 0) == 0)
                stale.push_back(key);
        }
        RegCloseKey(root);
        for (const std::u16string& key : stale)
            RegDeleteKeyW(HKEY_CURRENT_USER, (path + u"\\" + key).c_str());
    }
    BOOL ok = TRUE;
    for (const auto& [id, table] : m_user)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyName(path, id).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr) != 0)
        {
            // One failed table makes the result FALSE, but the remaining ones are still written.
            ok = FALSE;
            continue;
        }
        const std::vector<unsigned char> bytes = WriteEntries(table->entries);
        if (RegSetValueExW(key, u"Accelerators", 0, REG_BINARY, bytes.data(), DWORD(bytes.size())) != 0)
            ok = FALSE;
        RegCloseKey(key);
    }
    return ok;
}

// Stored tables replace the user tables of the same id; those of other ids stay. FALSE means only
// that the profile key could not be opened, as damaged or foreign subkeys are passed over.
BOOL CKeyboardManager::LoadState(LPCWSTR profileName, void*)
{
    const std::u16string path = ProfilePath(profileName);
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &root) != 0)
        return FALSE;
    std::vector<std::u16string> keys;
    WCHAR name[256];
    for (DWORD index = 0;; ++index)
    {
        DWORD length = 256;
        if (RegEnumKeyExW(root, index, name, &length, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        keys.emplace_back(name);
    }
    RegCloseKey(root);
    for (const std::u16string& keyName : keys)
    {
        if (keyName.rfind(u"Keyboard-", 0) != 0)
            continue;
        const std::u16string digits = keyName.substr(9);
        // At most five digits keep the number far from overflow. "Keyboard-128" leaves "128",
        // which the loop below builds as 1, 12, 128.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            continue;
        UINT id = 0;
        for (char16_t c : digits)
            id = id * 10 + UINT(c - u'0');
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (path + u"\\" + keyName).c_str(), 0, KEY_QUERY_VALUE, &key) != 0)
            continue;
        DWORD type = 0, size = 0;
        std::vector<unsigned char> bytes;
        // The first query fetches only type and size, so a value of another type or above 65536
        // bytes is refused before memory is reserved for it.
        if (RegQueryValueExW(key, u"Accelerators", nullptr, &type, nullptr, &size) == 0 &&
            type == REG_BINARY && size > 0 && size <= 0x10000)
        {
            bytes.resize(size);
            if (RegQueryValueExW(key, u"Accelerators", nullptr, &type, bytes.data(), &size) != 0)
                bytes.clear();
            bytes.resize(size);
        }
        RegCloseKey(key);
        std::vector<ACCEL> entries;
        if (!bytes.empty() && ReadEntries(bytes.data(), bytes.size(), entries, true))
            SetAccelerators(id, entries);
    }
    return TRUE;
}
