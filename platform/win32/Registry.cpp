/*
 * Serves the registry calls from two hives, one of the user and one of the machine. Under one
 * lock, each call resolves its handle to a root, a path and an access flag, then looks the path up
 * in the hives again, so handles hold no pointers into the stored tree. Reads below
 * HKEY_CLASSES_ROOT see both hives with the user's entries first, and writes there go to the
 * user's hive. Changes reach the file when the hive's last open handle closes, or at once when
 * none is open.
 */
#include "platform/win32/Registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win32/RegistryHive.h"
#include "platform/win32/SystemErrors.h"

using QoRegistryDetail::Hive;
using QoRegistryDetail::Key;
using QoRegistryDetail::Value;

// An open key: its root, its path below the root, and whether it was opened for writing. Keys of
// HKEY_CLASSES_ROOT keep their path below Software\Classes.
struct HKEY__
{
    // A RootKind value.
    int root;
    std::vector<std::u16string> path;
    // Comes from the access asked for at opening, not from the handle it was opened through.
    bool writable;
};

namespace
{
// The values must equal the distance of the predefined handles from 0x80000000, because ResolveKey
// gets the root by subtraction.
enum RootKind
{
    ClassesRoot = 0,
    UserRoot = 1,
    MachineRoot = 2,
};

struct RegistryState
{
    // Guards the hives and the set of handles. The Reg functions take it; the helpers below rely
    // on their caller holding it.
    std::recursive_mutex lock;
    std::unique_ptr<Hive> user;
    std::unique_ptr<Hive> machine;
    // Handles given out and not yet closed, so that any other value can be refused without reading
    // through it.
    std::set<HKEY__*> open;
};

RegistryState& State()
{
    static RegistryState state;
    return state;
}

Hive& UserHive()
{
    auto& state = State();
    // The hive is made on first use and stays until QoRegistryForgetHives drops it.
    if (!state.user)
        state.user = std::make_unique<Hive>(QoRegistryHiveFile(HKEY_CURRENT_USER), true);
    return *state.user;
}

Hive& MachineHive()
{
    auto& state = State();
    if (!state.machine)
        state.machine = std::make_unique<Hive>(QoRegistryHiveFile(HKEY_LOCAL_MACHINE), false);
    return *state.machine;
}

const std::vector<std::u16string>& ClassesPath()
{
    static const std::vector<std::u16string> path{u"Software", u"Classes"};
    return path;
}

std::vector<std::u16string> Join(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b)
{
    std::vector<std::u16string> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// The key a handle names, as root, path and access; false for a handle that is not open.
bool ResolveKey(HKEY key, HKEY__& out)
{
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
    {
        out.root = static_cast<int>(reinterpret_cast<ULONG_PTR>(key) - 0x80000000u);
        out.path.clear();
        // A predefined handle was never opened with an access, so the root decides: the machine's
        // is read-only here.
        out.writable = out.root != MachineRoot;
        return true;
    }
    // This compares addresses only; a closed handle is not dereferenced.
    if (State().open.count(key) == 0)
        return false;
    out = *key;
    return true;
}

std::vector<std::u16string> SplitPath(LPCWSTR subKey)
{
    std::vector<std::u16string> names;
    if (subKey == nullptr)
        return names;
    std::u16string name;
    for (const char16_t* p = subKey;; ++p)
    {
        if (*p == u'\\' || *p == 0)
        {
            // Empty names are dropped, so leading, trailing and doubled backslashes do no harm:
            // "\A\\B\" gives A and B.
            if (!name.empty())
                names.push_back(std::move(name));
            // A moved-from string has no certain content, so it is emptied before the next name.
            name.clear();
            if (*p == 0)
                break;
        }
        else
            name += *p;
    }
    return names;
}

// The hive that writes of a root go to.
Hive& WriteHive(int root)
{
    // HKEY_CLASSES_ROOT shares the user's hive, and with it the count of open handles.
    return root == MachineRoot ? MachineHive() : UserHive();
}

std::vector<std::u16string> WritePath(const HKEY__& key)
{
    // For example, ".txt" below HKEY_CLASSES_ROOT is stored as Software\Classes\.txt.
    return key.root == ClassesRoot ? Join(ClassesPath(), key.path) : key.path;
}

// The stored keys behind a handle: one, or for HKEY_CLASSES_ROOT the user's over the machine's.
std::vector<Key*> KeysOf(const HKEY__& key)
{
    // The order matters: FindValue and the enumerations take the first match, so the user's entry
    // hides the machine's entry of the same name.
    std::vector<Key*> keys;
    if (key.root == UserRoot || key.root == ClassesRoot)
        if (Key* found = UserHive().Root().Find(WritePath(key)))
            keys.push_back(found);
    if (key.root == MachineRoot || key.root == ClassesRoot)
        if (Key* found =
                MachineHive().Root().Find(key.root == ClassesRoot ? Join(ClassesPath(), key.path) : key.path))
            keys.push_back(found);
    return keys;
}

Value* FindValue(const HKEY__& key, LPCWSTR name)
{
    // A null name means the unnamed value, stored under the empty name.
    for (Key* stored : KeysOf(key))
        if (Value* value = stored->FindValue(name ? name : u""))
            return value;
    return nullptr;
}

LSTATUS Change(const HKEY__& key, QoRegistryDetail::Change change)
{
    if (!key.writable)
        return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    Hive& hive = WriteHive(key.root);
    const LSTATUS result = hive.Change(change);
    // With no handle open, no later RegCloseKey would write the change, so it is flushed now;
    // otherwise it waits for the last close.
    if (result == 0 && hive.openKeys == 0)
        return hive.Flush();
    return result;
}

HKEY NewHandle(const HKEY__& key)
{
    HKEY handle = new HKEY__(key);
    State().open.insert(handle);
    // Must be matched by the decrement in RegCloseKey, or the hive would not see its last handle
    // close.
    ++WriteHive(key.root).openKeys;
    return handle;
}

LSTATUS CopyOut(const std::u16string& text, LPWSTR buffer, LPDWORD size)
{
    if (buffer == nullptr || size == nullptr)
        return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    // The size counts units and must leave room for the terminator, but the length handed back
    // excludes it: "abc" needs 4 and returns 3. When the buffer is too small, the size stays as it
    // was.
    if (text.size() + 1 > *size)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    *size = static_cast<DWORD>(text.size());
    return 0;
}

LSTATUS CopyData(const Value& value, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // The type is delivered even when the data does not fit.
    if (type)
        *type = value.type;
    if (data != nullptr && size == nullptr)
        return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    if (size == nullptr)
        return 0;
    const DWORD needed = static_cast<DWORD>(value.data.size());
    // Here the size counts bytes. A null buffer only asks for the size, and a short one gets the
    // needed size with ERROR_MORE_DATA and no data.
    if (data != nullptr && *size < needed)
    {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && needed > 0)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return 0;
}

std::string EnvironmentFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // Relative paths are ignored. Of a list only the first folder counts: "/a:/b" gives "/a".
    if (value != nullptr && value[0] == '/')
    {
        std::string first(value);
        return first.substr(0, first.find(':'));
    }
    return fallback ? fallback : "";
}
} // namespace

std::string QoRegistryHiveFile(HKEY root)
{
    // Every root but the machine's, HKEY_CLASSES_ROOT included, lives in the user's file.
    const bool user = root != HKEY_LOCAL_MACHINE;
    const std::string moved = EnvironmentFolder("MORVANE_REGISTRY_DIR", nullptr);
    // MORVANE_REGISTRY_DIR moves both files and comes before the XDG folders.
    if (!moved.empty())
        return moved + (user ? "/user.reg" : "/machine.reg");
    if (!user)
        return EnvironmentFolder("XDG_CONFIG_DIRS", "/etc/xdg") + "/morvane/machine.reg";
    std::string config = EnvironmentFolder("XDG_CONFIG_HOME", nullptr);
    if (config.empty())
        config = EnvironmentFolder("HOME", "/tmp") + "/.config";
    return config + "/morvane/user.reg";
}

// While the batch lives, its handle keeps the user hive's count above zero, so Change does not
// flush after each write; the destructor's close then writes them together, unless other handles
// are still open.
QoRegistryWriteBatch::QoRegistryWriteBatch()
{
    // An open handle of the root is enough: the hive writes when its last handle closes.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &key) != 0)
        key = nullptr;
}

QoRegistryWriteBatch::~QoRegistryWriteBatch()
{
    if (key != nullptr)
        RegCloseKey(key);
}

void QoRegistryNextTurn()
{
    QoRegistryDetail::NextTurn();
}

void QoRegistryForgetHives()
{
    auto& state = State();
    std::lock_guard guard(state.lock);
    // The handles go with the hives, whose openKeys counted them; using one afterwards gives
    // ERROR_INVALID_HANDLE.
    for (HKEY key : state.open)
        delete key;
    state.open.clear();
    state.user.reset();
    state.machine.reset();
}

static LSTATUS OpenOrCreate(HKEY key, LPCWSTR subKey, REGSAM sam, PHKEY result, LPDWORD disposition,
                            bool create)
{
    std::lock_guard guard(State().lock);
    if (result == nullptr)
        return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    HKEY__ base;
    if (!ResolveKey(key, base))
        return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    HKEY__ target{base.root, Join(base.path, SplitPath(subKey)),
                  (sam & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0};
    // The check comes before the search, so creating, or opening for writing, in a hive that
    // cannot be written is refused even when the key exists.
    if ((target.writable || create) && !WriteHive(target.root).IsWritable())
        return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    // The roots of user and machine count as present even with nothing stored. The root of
    // HKEY_CLASSES_ROOT does not: it needs a stored Software\Classes in one of the hives.
    const bool exists = !KeysOf(target).empty() || (target.root != ClassesRoot && target.path.empty());
    if (!exists && !create)
        return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    // Set before the key is made, so it is filled in even when creation fails below.
    if (disposition)
        *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    if (!exists)
    {
        // This goes to the hive directly and not through the Change helper, which could flush at
        // once; the handle made below puts the write off until it closes.
        const LSTATUS made =
            WriteHive(target.root).Change({QoRegistryDetail::Change::CreateKey, WritePath(target)});
        if (made != 0)
            return made;
    }
    *result = NewHandle(target);
    return 0;
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM sam, PHKEY result)
{
    return OpenOrCreate(key, subKey, sam, result, nullptr, false);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM sam, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition)
{
    return OpenOrCreate(key, subKey, sam, result, disposition, true);
}

LSTATUS RegCloseKey(HKEY key)
{
    std::lock_guard guard(State().lock);
    HKEY__ resolved;
    if (!ResolveKey(key, resolved))
        return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    // Predefined handles were never counted or allocated, so closing them must touch neither.
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return 0;
    State().open.erase(key);
    delete key;
    // The copy in resolved still tells the root after the handle is deleted.
    Hive& hive = WriteHive(resolved.root);
    // A failed write shows up as the result of this close, but the handle is gone all the same.
    if (--hive.openKeys == 0 && hive.HasPending())
        return hive.Flush();
    return 0;
}

LSTATUS RegFlushKey(HKEY key)
{
    std::lock_guard guard(State().lock);
    HKEY__ resolved;
    if (!ResolveKey(key, resolved))
        return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    // Writes the whole hive, not just this key, and does so even while other handles are open.
    return WriteHive(resolved.root).Flush();
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    std::lock_guard guard(State().lock);
    HKEY__ resolved;
    if (!ResolveKey(key, resolved))
        return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    const Value* value = FindValue(resolved, valueName);
    if (value == nullptr)
        return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    return CopyData(*value, type, data, dataSize);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    std::lock_guard guard(State().lock);
    HKEY__ resolved;
    if (!ResolveKey(key, resolved))
        return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    if (data == nullptr && dataSize != 0)
        return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    // The path is searched again because the key may have been deleted since the handle was
    // opened; that is how ERROR_KEY_DELETED arises.
    Key* own = WriteHive(resolved.root).Root().Find(WritePath(resolved));
    if (own == nullptr)
        return resolved.writable ? ERROR_KEY_DELETED : static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    if (!resolved.writable)
        return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    // A value set to what it holds already changes nothing: the file is not written again for it.
    if (const Value* stored = own->FindValue(valueName ? valueName : u"");
        stored != nullptr && stored->type == type && stored->data.size() == dataSize &&
        (dataSize == 0 || std::memcmp(stored->data.data(), data, dataSize) == 0))
        return 0;
    QoRegistryDetail::Change change{QoRegistryDetail::Change::SetValue, WritePath(resolved),
                                    valueName ? valueName : u"", type};
    if (dataSize)
        change.data.assign(data, data + dataSize);
    return Change(resolved, std::move(change));
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    std::lock_guard guard(State().lock);
    HKEY__ resolved;
    if (!ResolveKey(key, resolved))
        return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    if (!resolved.writable)
        return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    return Change(resolved,
                  {QoRegistryDetail::Change::DeleteValue, WritePath(resolved), valueName ? valueName : u""});
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    std::lock_guard guard(State().lock);
    HKEY__ resolved;
    if (!ResolveKey(key, resolved))
        return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    std::vector<std::u16string> names = SplitPath(subKey);
    // Without a name the victim would be the key of the handle itself.
    if (names.empty())
        return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    // Marked writable so that Change lets it pass: the right to delete depends on the hive, not on
    // the access of the given handle.
    HKEY__ victim{resolved.root, Join(resolved.path, names), true};
    const std::vector<Key*> found = KeysOf(victim);
    if (found.empty())
        return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    Key* own =
        WriteHive(victim.root).IsWritable() ? WriteHive(victim.root).Root().Find(WritePath(victim)) : nullptr;
    // Only a key in the hive that takes writes can go, and only without subkeys. A class key that
    // just the machine's hive holds is found above but refused here.
    if (own == nullptr || !own->subKeys.empty())
        return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    // The hive wants the parent's path and the name apart: A\B becomes the path A and the name B.
    // The name is copied before pop_back destroys it.
    const std::u16string last = victim.path.back();
    victim.path.pop_back();
    return Change(victim, {QoRegistryDetail::Change::DeleteKey, WritePath(victim), last});
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR, LPDWORD,
                      LPFILETIME)
{
    std::lock_guard guard(State().lock);
    HKEY__ resolved;
    if (!ResolveKey(key, resolved))
        return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    // The list is built anew on each call, so adding or deleting keys between calls shifts the
    // indexes. User keys b and c over machine keys a and b give a, b, c.
    std::vector<const std::u16string*> names;
    for (Key* stored : KeysOf(resolved))
        for (const auto& sub : stored->subKeys)
            if (std::none_of(names.begin(), names.end(),
                             [&](const std::u16string* n)
                             { return QoRegistryDetail::NamesEqual(*n, sub->name); }))
                names.push_back(&sub->name);
    std::sort(names.begin(), names.end(),
              [](const std::u16string* a, const std::u16string* b)
              { return QoRegistryDetail::NameLess(*a, *b); });
    if (index >= names.size())
        return ERROR_NO_MORE_ITEMS;
    return CopyOut(*names[index], name, nameSize);
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize)
{
    std::lock_guard guard(State().lock);
    HKEY__ resolved;
    if (!ResolveKey(key, resolved))
        return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
    // Unlike subkeys, values are not sorted: the user's come first in stored order, then those of
    // the machine that they do not hide.
    std::vector<const Value*> values;
    for (Key* stored : KeysOf(resolved))
        for (const Value& value : stored->values)
            if (std::none_of(values.begin(), values.end(),
                             [&](const Value* v)
                             { return QoRegistryDetail::NamesEqual(v->name, value.name); }))
                values.push_back(&value);
    if (index >= values.size())
        return ERROR_NO_MORE_ITEMS;
    // A name buffer that is too small ends the call before the type or data is touched.
    const LSTATUS named = CopyOut(values[index]->name, name, nameSize);
    if (named != 0)
        return named;
    // By now the name size holds the name's length, so a caller that tries again after
    // ERROR_MORE_DATA must set it to the buffer's size once more.
    return CopyData(*values[index], type, data, dataSize);
}
