/*
 * Reads and writes an object as registry keys and typed values. ToRegistryBase keeps a stack of
 * open keys beside a stack of their paths; value access and child walks work on the back entry, so
 * scopes must be closed in the reverse order of opening. OpenRoot lays down the first entry, child
 * scopes and entered children push and pop the rest. Results of registry calls go to lastResult,
 * failures to ReportRegistryError, and the typed read and write helpers leave the registry alone
 * once an error is set. ToRegistryT puts the member types on top and sends secrets to
 * QoSecretStore under the current path.
 */
#include "settings/ToRegistryT.h"

#include <vector>

#include "settings/QoSecretStore.h"

namespace morvane::serialize
{
// Makes no virtual call, since the derived part with the reporting hooks is already gone here. The
// result of CloseAll is dropped, so a caller that must know whether the keys closed calls CloseAll
// itself first; this second run then finds nothing to close.
ToRegistryBase::~ToRegistryBase()
{
    try
    {
        CloseAll();
    }
    catch (Error*)
    {
        // Dropped: the serialiser that threw still owns it.
    }
}

bool ToRegistryBase::CloseAll()
{
    bool closed = true;
    while (!keys.empty())
    {
        // The close stands left of the && so that it still runs after an earlier failure; the
        // other way round, one failed close would leave the remaining keys open.
        closed = RegCloseKey(keys.back()) == 0 && closed;
        keys.pop_back();
        paths.pop_back();
    }
    // Walks are looked up by handle value, and a key opened later may be given the value of a
    // closed one.
    walks.clear();
    return closed;
}

// Takes over the open key: it is closed when its entry is popped. Both stacks must grow and shrink
// together. With "Software\A" at the back, the name "B" gives "Software\A\B"; a null or empty name
// repeats the parent's path.
bool ToRegistryBase::Push(HKEY key, const char16_t* name)
{
    QoString path = paths.empty() ? QoString() : paths.back();
    if (name && *name)
    {
        if (!path.IsEmpty())
            path.AppendChar(u'\\');
        path.Append(name);
    }
    keys.push_back(key);
    paths.push_back(path);
    return true;
}

QoString ToRegistryBase::CurrentPath() const
{
    return paths.empty() ? QoString() : paths.back();
}

// Starts over with an empty stack. The path given here becomes the first entry of the path stack,
// while the root itself appears nowhere in it.
bool ToRegistryBase::OpenRoot(HKEY root, const char16_t* path)
{
    CloseAll();
    // These two roots are pushed as they are when no path is given, and lastResult keeps its old
    // value; other roots go through the calls below.
    if ((root == HKEY_CURRENT_USER || root == HKEY_CLASSES_ROOT) && (path == nullptr || *path == 0))
        return Push(root, nullptr);
    HKEY key = nullptr;
    // Reading must not create anything, so an absent key is an error there; writing creates it.
    if (IsReading())
        lastResult = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    else
        lastResult = RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                     &key, nullptr);
    if (lastResult != 0 || key == nullptr)
    {
        ReportRegistryError(1, path, nullptr);
        return false;
    }
    return Push(key, path);
}

// Opens a sub-key of the current key and pushes it. When reading, the caller must have checked
// that a key is open, as BeginChild does; only the writing branch tests for it here.
bool ToRegistryBase::OpenSubKey(const char16_t* name)
{
    if (name == nullptr || *name == 0)
    {
        ReportRegistryError(6, name, nullptr);
        return false;
    }
    if (!IsReading())
    {
        HKEY created = nullptr;
        if (keys.empty() ||
            (lastResult = RegCreateKeyExW(keys.back(), name, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_ALL_ACCESS, nullptr, &created, nullptr)) != 0)
        {
            ReportRegistryError(0, name, nullptr);
            return false;
        }
        // This handle only served to make sure that the key exists; the open below, shared with
        // reading, gives the handle that is kept.
        RegCloseKey(created);
    }
    HKEY key = nullptr;
    lastResult = RegOpenKeyExW(keys.back(), name, 0, IsReading() ? KEY_READ : KEY_ALL_ACCESS, &key);
    if (lastResult != 0)
    {
        ReportRegistryError(6, name, nullptr);
        return false;
    }
    return Push(key, name);
}

bool ToRegistryBase::WriteNumber(const char16_t* name, uint32_t value)
{
    if (HasRegistryError())
        return false;
    if (keys.empty())
    {
        ReportRegistryError(0, name, nullptr);
        return false;
    }
    // Only the type is asked for. A value left under this name with another type is removed before
    // the new one is set; an absent value fails the query and needs no removal.
    DWORD type = 0;
    if (RegQueryValueExW(keys.back(), name, nullptr, &type, nullptr, nullptr) == 0 && type != REG_DWORD)
        RegDeleteValueW(keys.back(), name);
    lastResult = RegSetValueExW(keys.back(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    if (lastResult != 0)
    {
        ReportRegistryError(0, name, nullptr);
        return false;
    }
    return true;
}

bool ToRegistryBase::WriteText(const char16_t* name, const QoString& text)
{
    if (HasRegistryError())
        return false;
    if (keys.empty())
    {
        ReportRegistryError(0, name, nullptr);
        return false;
    }
    DWORD type = 0;
    if (RegQueryValueExW(keys.back(), name, nullptr, &type, nullptr, nullptr) == 0 && type != REG_SZ)
        RegDeleteValueW(keys.back(), name);
    // The size is in bytes and includes the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes.
    lastResult = RegSetValueExW(keys.back(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.GetLength() + 1) * 2));
    if (lastResult != 0)
    {
        ReportRegistryError(0, name, nullptr);
        return false;
    }
    return true;
}

// False with no report means that the value is absent or not a REG_DWORD, which callers treat as a
// missing member. A read that fails after the type check is reported as an error. The value is 0
// whenever the result is false.
bool ToRegistryBase::ReadNumber(const char16_t* name, uint32_t& value)
{
    value = 0;
    if (HasRegistryError())
        return false;
    if (keys.empty())
    {
        ReportRegistryError(0, name, nullptr);
        return false;
    }
    DWORD type = 0, size = 4, number = 0;
    if (RegQueryValueExW(keys.back(), name, nullptr, &type, nullptr, nullptr) != 0 || type != REG_DWORD)
        return false;
    lastResult = RegQueryValueExW(keys.back(), name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
    if (lastResult != 0 || size != 4)
    {
        ReportRegistryError(0, name, nullptr);
        return false;
    }
    value = number;
    return true;
}

// Sets the text only on success. As in ReadNumber, an absent value or one of another type gives
// false without a report.
bool ToRegistryBase::ReadText(const char16_t* name, QoString& text)
{
    if (HasRegistryError())
        return false;
    if (keys.empty())
    {
        ReportRegistryError(0, name, nullptr);
        return false;
    }
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(keys.back(), name, nullptr, &type, nullptr, &size) != 0 || type != REG_SZ)
        return false;
    // Stored data need not end with a terminator nor have an even length.
    std::vector<char16_t> buffer(size / 2 + 1, 0);
    // The first call fetched type and size only, this one the data. A size of 5 bytes gives a
    // buffer of 5 / 2 + 1 = 3 units, which is 6 bytes, so an odd size fits too.
    lastResult =
        RegQueryValueExW(keys.back(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (lastResult != 0 || type != REG_SZ)
    {
        ReportRegistryError(0, name, nullptr);
        return false;
    }
    // Uses the size the second call returned. For 5 bytes this overwrites unit 2, which holds only
    // half a character; for 6 bytes with a stored terminator, unit 3 is a second, harmless one.
    buffer[size / 2] = 0;
    text = buffer.data();
    return true;
}

bool ToRegistryBase::DeleteValue(const char16_t* name)
{
    return !keys.empty() && RegDeleteValueW(keys.back(), name) == 0;
}

void ToRegistryBase::WriteValue(const char16_t* name, const char16_t* text)
{
    if (!WriteText(name, QoString(text ? text : u"")))
        ReportRegistryError(1, name, nullptr);
}

// Hands the result over through the two slots. The text pointer leads into textBuffer, so it holds
// only until the next ReadValue.
void ToRegistryBase::ReadValue(const char16_t* name)
{
    const bool noKey = keys.empty();
    if (!noKey && ReadText(name, textBuffer))
    {
        *GetCurrentTextSlot() = textBuffer.c_str();
        *GetMissingSlot() = 0;
        return;
    }
    textBuffer.Clear();
    *GetCurrentTextSlot() = nullptr;
    *GetMissingSlot() = 1;
    // Reported last, after both slots are set, because reporting may throw.
    if (noKey)
        ReportRegistryError(0, name, nullptr);
}

void ToRegistryBase::ListValueNames(qovector<QoString>& names)
{
    if (HasRegistryError())
        return;
    if (keys.empty())
    {
        ReportRegistryError(0, u"", nullptr);
        return;
    }
    std::vector<char16_t> name(16383);
    for (DWORD i = 0;; ++i)
    {
        // Set anew on each pass: the call takes the buffer's capacity here and overwrites it with
        // the length of the name found.
        DWORD size = static_cast<DWORD>(name.size());
        if (RegEnumValueW(keys.back(), i, name.data(), &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        names.push_back(QoString(name.data()));
    }
}

void ToRegistryBase::BeginChild(const char16_t* name)
{
    if (keys.empty())
    {
        ReportRegistryError(0, name, nullptr);
        return;
    }
    if (name == nullptr || *name == 0)
    {
        // A child without a name shares its parent's key. A further open of the same key is pushed
        // so that EndChild has an entry of its own to close and the parent's stays on the stack.
        HKEY again = nullptr;
        if ((lastResult = RegOpenKeyExW(keys.back(), nullptr, 0, IsReading() ? KEY_READ : KEY_ALL_ACCESS,
                                        &again)) != 0)
            ReportRegistryError(0, name, nullptr);
        else
            Push(again, nullptr);
        return;
    }
    // OpenSubKey has already reported its own code; this adds code 0 for the scope that could not
    // be opened.
    if (!OpenSubKey(name))
        ReportRegistryError(0, name, nullptr);
}

void ToRegistryBase::EndChild()
{
    if (keys.empty())
    {
        ReportRegistryError(0, u"", nullptr);
        return;
    }
    lastResult = RegCloseKey(keys.back());
    // The walk goes with its handle; otherwise a later key with the same handle value would find
    // this key's names.
    walks.erase(keys.back());
    keys.pop_back();
    paths.pop_back();
    if (lastResult != 0)
        ReportRegistryError(0, u"", nullptr);
}

// Collects all sub-key names before the first child is entered, so sub-keys added or removed
// during the walk do not shift the positions. A new start on the same key drops the earlier walk.
void ToRegistryBase::BeginChildIteration()
{
    if (keys.empty())
    {
        ReportRegistryError(0, u"", nullptr);
        return;
    }
    Walk& walk = walks[keys.back()];
    walk = Walk();
    std::vector<char16_t> name(2048);
    for (DWORD i = 0;; ++i)
    {
        DWORD size = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(keys.back(), i, name.data(), &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        walk.names.push_back(QoString(name.data()));
    }
}

// Null marks the end of the walk, and also a key with no children or no walk begun. The pointer
// leads into the walk's own list and ends with it.
const char16_t* ToRegistryBase::GetCurrentChildName()
{
    if (keys.empty())
    {
        ReportRegistryError(0, u"", nullptr);
        return nullptr;
    }
    const Walk& walk = walks[keys.back()];
    return walk.index < static_cast<int32_t>(walk.names.size()) ? walk.names[walk.index].c_str() : nullptr;
}

bool ToRegistryBase::EnterCurrentChild()
{
    if (keys.empty())
    {
        ReportRegistryError(0, u"", nullptr);
        return false;
    }
    Walk& walk = walks[keys.back()];
    // Counted before the open is tried, so a child that fails to open counts as entered in
    // EndChildIteration.
    ++walk.entered;
    const QoString name =
        walk.index < static_cast<int32_t>(walk.names.size()) ? walk.names[walk.index] : QoString();
    HKEY key = nullptr;
    // Past the last name there is nothing to open; 2 is the system's code for "file not found",
    // which sends this case down the same error path.
    lastResult = name.IsEmpty() ? 2
                                : RegOpenKeyExW(keys.back(), name.c_str(), 0,
                                                IsReading() ? KEY_READ : KEY_ALL_ACCESS, &key);
    if (lastResult != 0)
    {
        ReportRegistryError(1, name.c_str(), nullptr);
        return false;
    }
    return Push(key, name.c_str());
}

// Does the work of EndChild for a walked child, but returns whether the close succeeded. The entry
// is popped even if it did not. Afterwards the parent is current again and NextChild finds its
// walk.
bool ToRegistryBase::LeaveCurrentChild()
{
    if (keys.empty())
    {
        ReportRegistryError(0, u"", nullptr);
        return false;
    }
    lastResult = RegCloseKey(keys.back());
    walks.erase(keys.back());
    keys.pop_back();
    paths.pop_back();
    if (lastResult != 0)
    {
        ReportRegistryError(0, u"", nullptr);
        return false;
    }
    return true;
}

// Must run with the parent key current, hence after LeaveCurrentChild. With 3 names the index goes
// 0, 1, 2, and the step to 3 returns false. The names are already listed, so the argument plays no
// part.
bool ToRegistryBase::NextChild(bool)
{
    if (keys.empty())
    {
        ReportRegistryError(0, u"", nullptr);
        return false;
    }
    Walk& walk = walks[keys.back()];
    return ++walk.index < static_cast<int32_t>(walk.names.size());
}

void ToRegistryBase::EndChildIteration()
{
    if (keys.empty())
    {
        ReportRegistryError(0, u"", nullptr);
        return;
    }
    // The list counts as missing when no child was entered, whether there were none or the caller
    // passed over them all.
    auto it = walks.find(keys.back());
    *GetMissingSlot() = (it == walks.end() || it->second.entered == 0) ? 1 : 0;
    if (it != walks.end())
        walks.erase(it);
}

// S is built before the body runs, so OpenRoot can already ask IsReading and report errors through
// it.
template <class S>
ToRegistryT<S>::ToRegistryT(uint8_t mode, HKEY root, const char16_t* path) : S(mode), rootKey(root)
{
    // A key keeps the values of earlier writes. A member left out because it is back at its
    // default would leave its old value to be read next time.
    S::GetOptions().omitDefaults = false;
    if (!OpenRoot(root, path) && mode == 1)
        S::ReportError(0, path, nullptr);
}

template <class S> ToRegistryT<S>::~ToRegistryT() = default;

// One path for all integer widths, stored as 32 bits. An int16_t of -1 is widened with its sign to
// 0xFFFFFFFF and narrows back to -1. Reading keeps the low bits only: a stored 300 becomes 44 in a
// uint8_t. An absent value sets missing and makes the member 0.
template <class S> template <class T> void ToRegistryT<S>::NativeNumber(const char16_t* name, T* member)
{
    if (S::IsWriting())
    {
        if (!WriteNumber(name, static_cast<uint32_t>(static_cast<int64_t>(*member))))
            S::ReportError(0, name, nullptr);
        return;
    }
    uint32_t value = 0;
    this->missing = ReadNumber(name, value) ? 0 : 1;
    *member = static_cast<T>(value);
}

template <class S> void ToRegistryT<S>::NativeUInt32(const char16_t* name, uint32_t* member)
{
    NativeNumber(name, member);
}
template <class S> void ToRegistryT<S>::NativeInt32(const char16_t* name, int32_t* member)
{
    NativeNumber(name, member);
}
template <class S> void ToRegistryT<S>::NativeUInt16(const char16_t* name, uint16_t* member)
{
    NativeNumber(name, member);
}
template <class S> void ToRegistryT<S>::NativeInt16(const char16_t* name, int16_t* member)
{
    NativeNumber(name, member);
}
template <class S> void ToRegistryT<S>::NativeUInt8(const char16_t* name, uint8_t* member)
{
    NativeNumber(name, member);
}
template <class S> void ToRegistryT<S>::NativeInt8(const char16_t* name, int8_t* member)
{
    NativeNumber(name, member);
}

// Writes 1 or 0 but reads every nonzero number as true. An absent value sets missing and gives
// false.
template <class S> void ToRegistryT<S>::NativeBool(const char16_t* name, bool* member)
{
    if (S::IsWriting())
    {
        if (!WriteNumber(name, *member ? 1 : 0))
            S::ReportError(0, name, nullptr);
        return;
    }
    uint32_t value = 0;
    this->missing = ReadNumber(name, value) ? 0 : 1;
    *member = value != 0;
}

// Unlike the numbers, a text that is absent when reading leaves the member as it was and only sets
// missing.
template <class S> void ToRegistryT<S>::NativeString(const char16_t* name, QoString* member)
{
    if (S::IsWriting())
    {
        if (!WriteText(name, *member))
            S::ReportError(0, name, nullptr);
        return;
    }
    this->missing = ReadText(name, *member) ? 0 : 1;
}

// The secret is filed under the current path and the value name, so it is found again only if the
// same scopes are open when reading.
template <class S> bool ToRegistryT<S>::NativeSecret(const char16_t* name, QoString* member)
{
    QoSecretStore& secrets = QoSecretStore::Instance();
    const QoString path = CurrentPath();
    if (S::IsWriting())
    {
        if (S::HasError())
            return true;
        if (member->IsEmpty())
            secrets.Remove(path, name);
        else if (!secrets.Store(path, name, *member))
            S::ReportError(0, name, nullptr);
        // Whatever an older version kept in the key goes.
        DeleteValue(name);
        return true;
    }
    this->missing = secrets.Lookup(path, name, *member) ? 0 : 1;
    return true;
}

// The member bodies live in this file, so a further base class S needs its own instantiation here.
template class ToRegistryT<Serializer>;
} // namespace morvane::serialize
