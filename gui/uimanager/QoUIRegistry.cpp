/*
 * Opens, reads, writes and deletes keys and values below HKEY_CURRENT_USER, and converts between
 * numbers and decimal texts. Each path goes through QoUIKeyPath before it is used, so callers may
 * join parts with spare backslashes. A QoUIRegistryKey owns one handle at a time, and its
 * operations on a closed key fail or give nothing. The typed reads check the stored type first and
 * assign their output only on success.
 */
#include "gui/uimanager/QoUIRegistry.h"

#include <limits>
#include <string>

namespace
{
constexpr REGSAM kReadAccess = KEY_READ;
// Reading is part of write access because a key opened for writing is also enumerated, as when its
// children are deleted.
constexpr REGSAM kWriteAccess = KEY_READ | KEY_WRITE;
// The registry's longest name, with its terminator.
constexpr DWORD kNameLength = 16384;

// The names are gathered in full before the caller acts on them; deleting while enumerating by
// index would shift the later entries and skip some.
std::vector<QoString> EnumNames(HKEY key, bool subKeys)
{
    std::vector<QoString> names;
    if (key == nullptr)
        return names;
    std::u16string buffer(kNameLength, u'\0');
    for (DWORD i = 0;; ++i)
    {
        // Both calls overwrite size with the length of the name found, so it is set again for each
        // entry. Left at 3 after a short name, it would make the next longer name fail and end the
        // list early.
        DWORD size = kNameLength;
        const LSTATUS result =
            subKeys ? RegEnumKeyExW(key, i, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr)
                    : RegEnumValueW(key, i, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (result != 0)
            break;
        names.emplace_back(buffer.c_str());
    }
    return names;
}

// Depth first below an open key; the key itself is left to the caller.
bool DeleteChildren(HKEY key)
{
    bool done = true;
    for (const QoString& name : EnumNames(key, true))
    {
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name.c_str(), 0, kWriteAccess, &child) != 0)
        {
            done = false;
            continue;
        }
        // The recursion comes first in the expression, so it runs even after an earlier failure.
        // RegDeleteKeyW refuses a key that still has subkeys, hence children before their parent.
        done = DeleteChildren(child) && done;
        RegCloseKey(child);
        done = RegDeleteKeyW(key, name.c_str()) == 0 && done;
    }
    return done;
}
} // namespace

QoString QoUIKeyPath(const QoString& path)
{
    QoString result;
    const char16_t* text = path.c_str();
    for (const char16_t* at = text; *at != 0; ++at)
    {
        // A backslash is dropped at the start, before another one and at the end: "\A\\B\" becomes
        // "A\B".
        if (*at == u'\\' && (result.IsEmpty() || at[1] == u'\\' || at[1] == 0))
            continue;
        result.AppendChar(*at);
    }
    return result;
}

bool QoUIRegistryKey::Open(const QoString& path, bool write)
{
    // The old handle is released first, so a failed open leaves the object closed and not on its
    // former key.
    Close();
    const QoString clean = QoUIKeyPath(path);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, clean.c_str(), 0, write ? kWriteAccess : kReadAccess, &key) == 0)
        return true;
    key = nullptr;
    return false;
}

bool QoUIRegistryKey::Create(const QoString& path)
{
    Close();
    const QoString clean = QoUIKeyPath(path);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, clean.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess,
                        nullptr, &key, nullptr) == 0)
        return true;
    key = nullptr;
    return false;
}

void QoUIRegistryKey::Close()
{
    if (key != nullptr)
        RegCloseKey(key);
    key = nullptr;
}

bool QoUIRegistryKey::ReadNumber(const char16_t* name, DWORD& value) const
{
    if (key == nullptr)
        return false;
    DWORD type = 0, size = 0;
    // The first query passes no buffer and asks only for type and size, so a value of another type
    // never reaches the four bytes of the number.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != 0 || type != REG_DWORD ||
        size != sizeof(DWORD))
        return false;
    DWORD read = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) != 0)
        return false;
    value = read;
    return true;
}

DWORD QoUIRegistryKey::GetNumber(const char16_t* name, DWORD defaultValue) const
{
    DWORD value = defaultValue;
    return ReadNumber(name, value) ? value : defaultValue;
}

bool QoUIRegistryKey::ReadText(const char16_t* name, QoString& text) const
{
    if (key == nullptr)
        return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != 0 ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The registry may hold a text without its terminating zero, so one zero character is added: 6
    // stored bytes get a buffer of 4 characters. Variables in a REG_EXPAND_SZ are not expanded.
    std::u16string buffer(size / sizeof(char16_t) + 1, u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != 0)
        return false;
    text = QoString(buffer.c_str());
    return true;
}

bool QoUIRegistryKey::ReadBinary(const char16_t* name, std::vector<BYTE>& data) const
{
    if (key == nullptr)
        return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != 0 || type != REG_BINARY)
        return false;
    std::vector<BYTE> buffer(size);
    // An empty value needs no second query; it succeeds and leaves data empty.
    if (size != 0 && RegQueryValueExW(key, name, nullptr, &type, buffer.data(), &size) != 0)
        return false;
    buffer.resize(size);
    data = std::move(buffer);
    return true;
}

bool QoUIRegistryKey::WriteNumber(const char16_t* name, DWORD value)
{
    return key != nullptr &&
           RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == 0;
}

bool QoUIRegistryKey::WriteText(const char16_t* name, const QoString& text)
{
    // The size is in bytes and includes the terminator: 3 characters give (3 + 1) * 2 = 8.
    return key != nullptr && RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                            static_cast<DWORD>((text.GetLength() + 1) * 2)) == 0;
}

bool QoUIRegistryKey::WriteBinary(const char16_t* name, const std::vector<BYTE>& data)
{
    return key != nullptr &&
           RegSetValueExW(key, name, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())) == 0;
}

bool QoUIRegistryKey::DeleteValue(const char16_t* name)
{
    return key != nullptr && RegDeleteValueW(key, name) == 0;
}

std::vector<QoString> QoUIRegistryKey::ValueNames() const
{
    return EnumNames(key, false);
}

std::vector<QoString> QoUIRegistryKey::SubKeyNames() const
{
    return EnumNames(key, true);
}

bool QoUIDeleteKeyTree(const QoString& path)
{
    const QoString clean = QoUIKeyPath(path);
    // The hive itself is never the target.
    if (clean.IsEmpty())
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, clean.c_str(), 0, kWriteAccess, &key) != 0)
        return true;
    const bool children = DeleteChildren(key);
    RegCloseKey(key);
    if (!children)
        return false;
    // RegDeleteKeyW is given the parent and the last component: for "A\B\C" the parent is "A\B"
    // and the name "C". A path without a backslash lies directly below the hive.
    const char16_t* last = clean.ReverseFindChar(u'\\', clean.GetLength());
    if (last == nullptr)
        return RegDeleteKeyW(HKEY_CURRENT_USER, clean.c_str()) == 0;
    const QoString parentPath = clean.Left(last - clean.c_str());
    HKEY parent = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, parentPath.c_str(), 0, kWriteAccess, &parent) != 0)
        return false;
    const bool deleted = RegDeleteKeyW(parent, last + 1) == 0;
    RegCloseKey(parent);
    return deleted;
}

int32_t QoUIParseSigned(const char16_t* text)
{
    if (text == nullptr)
        return 0;
    bool negative = false;
    if (*text == u'-' || *text == u'+')
        negative = *text++ == u'-';
    long long value = 0;
    // Digits are added only while the value is within range, so it stays below 21474836480 and
    // cannot overflow however long the text is.
    for (; *text >= u'0' && *text <= u'9'; ++text)
        if (value <= std::numeric_limits<int32_t>::max())
            value = value * 10 + (*text - u'0');
    // The sign is applied before the limits, so "-2147483648" reads exactly.
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

uint32_t QoUIParseUnsigned(const char16_t* text)
{
    if (text == nullptr)
        return 0;
    bool negative = false;
    if (*text == u'-' || *text == u'+')
        negative = *text++ == u'-';
    unsigned long long value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text)
        if (value <= std::numeric_limits<uint32_t>::max())
            value = value * 10 + static_cast<unsigned>(*text - u'0');
    // The limit is checked before the sign: "-1" wraps to 4294967295, and "-5000000000" gives the
    // same number because it is too large.
    if (value > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    // A negative number wraps, so that an id written as a signed number reads back as itself.
    return negative ? static_cast<uint32_t>(0 - value) : static_cast<uint32_t>(value);
}

QoString QoUIDecimal(long long value)
{
    const std::string digits = std::to_string(value);
    QoString text;
    for (char c : digits)
        text.AppendChar(static_cast<char16_t>(c));
    return text;
}

int QoUICompareNoCase(const char16_t* a, const char16_t* b)
{
    // Null counts as an empty text. The order is that of the upper-case UTF-16 units, so "ab"
    // comes before "a_".
    QoString x(a != nullptr ? a : u""), y(b != nullptr ? b : u"");
    x.MakeUpper(false);
    y.MakeUpper(false);
    const std::u16string_view vx = x.View(), vy = y.View();
    return vx < vy ? -1 : (vy < vx ? 1 : 0);
}
