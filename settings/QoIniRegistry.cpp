/*
 * Turns calls on sections and keys into single registry operations. A section finds or makes its
 * children by comparing full paths, a key joins its name with an index, and both hand path and
 * value name to the root, which opens the application key, then the section key, does its work and
 * closes both. No registry handle is kept between calls, so nothing has to be opened first. The
 * registry content held in memory is a section's list of value names, which the key setters and
 * the deletion drop before they touch the store.
 */
#include "settings/QoIniRegistry.h"

#include <vector>

#include "settings/QoSettings.h"

namespace
{
// Null counts as the empty text, so names, paths, texts and defaults may be passed as null.
QoString IniText(const char16_t* text)
{
    return QoString(text ? text : u"");
}

// The first component of a path and the rest behind the first separator.
void SplitFirst(QoString path, char16_t separator, QoString& first, QoString& rest)
{
    // Leading separators are skipped, so \A\B splits like A\B into "A" and "B". The path is a
    // copy, which lets the caller pass the same variable as source and as rest.
    long long start = 0;
    while (start < path.GetLength() && path.c_str()[start] == separator)
        ++start;
    path = path.Mid(start);
    const char16_t* at = path.FindChar(separator);
    if (at == nullptr)
    {
        first = path;
        rest.Clear();
        return;
    }
    first = path.Left(at - path.c_str());
    rest = path.Mid(at - path.c_str() + 1);
}
} // namespace

// Looks up the first component among the top-level sections, then descends one component at a
// time. The path A\B\C gives three nested sections whose paths are "A", "A\B" and "A\B\C". An
// empty path gives a section with an empty path, which stands for the application key itself.
QoIniSection* QoIniRoot::GetSection(const char16_t* path)
{
    QoString first, rest;
    SplitFirst(IniText(path), GetSeparator(), first, rest);
    QoIniSection* section = nullptr;
    for (int32_t i = 0; i < sections.GetCount() && section == nullptr; ++i)
    {
        auto* candidate = static_cast<QoIniSection*>(sections.At(i));
        if (candidate->GetPath() == first)
            section = candidate;
    }
    if (section == nullptr)
    {
        section = new QoIniSection(first, this, nullptr);
        sections.Append(section);
    }
    while (!rest.IsEmpty())
    {
        QoString next;
        SplitFirst(QoString(rest), GetSeparator(), next, rest);
        if (next.IsEmpty())
            break;
        section = section->GetSection(next.c_str());
    }
    return section;
}

// Takes the name as one level, not as a path: with the registry's separators "a\b" becomes "a_b",
// so below "Main" it is the section "Main\a_b". The root splits a path first and calls this once
// for each further component.
QoIniSection* QoIniSection::GetSection(const char16_t* subName)
{
    QoString own = IniText(subName);
    const char16_t separator[2] = {root->GetSeparator(), 0};
    const char16_t replacement[2] = {root->GetSeparatorReplacement(), 0};
    own.Replace(separator, 1, replacement, 1);
    QoString full(name);
    full += separator;
    full += own;
    for (int32_t i = 0; i < subSections.GetCount(); ++i)
    {
        auto* candidate = static_cast<QoIniSection*>(subSections.At(i));
        if (candidate->GetPath() == full)
            return candidate;
    }
    auto* section = new QoIniSection(full, root, this);
    subSections.Append(section);
    return section;
}

// Keeps one key object per name. Making it touches no registry value; that happens only when the
// key is read or set.
QoIniKey* QoIniSection::GetKey(const char16_t* keyName)
{
    const QoString wanted = IniText(keyName);
    for (int32_t i = 0; i < keys.GetCount(); ++i)
    {
        auto* candidate = static_cast<QoIniKey*>(keys.At(i));
        if (candidate->GetName() == wanted)
            return candidate;
    }
    auto* key = new QoIniKey(wanted, this);
    keys.Append(key);
    return key;
}

void QoIniSection::GetValueNames(qovector<QoString>& names)
{
    // An empty list means "not read yet", so a section without values is enumerated again at each
    // call. Names added to the store by other means appear only after the list has been dropped.
    if (valueNames.empty())
        root->EnumValueNames(name.c_str(), valueNames);
    names = valueNames;
}

bool QoIniSection::DeleteValue(const char16_t* valueName)
{
    valueNames.clear();
    const QoString wanted = IniText(valueName);
    for (int32_t i = 0; i < keys.GetCount(); ++i)
        if (static_cast<QoIniKey*>(keys.At(i))->GetName() == wanted)
        {
            // GetKey adds a name only once, so the search can stop here; the index would no longer
            // fit the shortened list anyway.
            keys.DeleteRange(i, 1);
            break;
        }
    // The result is that of the store alone. A value can be deleted without a key object ever
    // having been made for it.
    return root->DeleteValue(name.c_str(), wanted.c_str());
}

// Key "Item" with index 3 names the value "Item3", and index 0 names plain "Item". Different keys
// can meet in one value: "Item" with index 11 and "Item1" with index 1 both give "Item11".
QoString QoIniKey::GetValueName(int32_t index) const
{
    QoString valueName(name);
    if (index != 0)
        valueName.AppendInt(index);
    return valueName;
}

QoString QoIniKey::GetString(const char16_t* defaultText, int32_t index) const
{
    return section->GetRoot()->ReadString(section->GetPath().c_str(), GetValueName(index).c_str(),
                                          defaultText);
}

int32_t QoIniKey::GetInt(int32_t defaultValue, int32_t index) const
{
    return section->GetRoot()->ReadInt(section->GetPath().c_str(), GetValueName(index).c_str(), defaultValue);
}

uint32_t QoIniKey::GetUInt(uint32_t defaultValue, int32_t index) const
{
    return section->GetRoot()->ReadUInt(section->GetPath().c_str(), GetValueName(index).c_str(),
                                        defaultValue);
}

bool QoIniKey::GetBool(bool defaultValue, int32_t index) const
{
    return section->GetRoot()->ReadBool(section->GetPath().c_str(), GetValueName(index).c_str(),
                                        defaultValue);
}

bool QoIniKey::SetString(const char16_t* text, int32_t index)
{
    // The write may add a value, so the cached names are dropped first. If it fails, the only cost
    // is another enumeration.
    section->ForgetValueNames();
    return section->GetRoot()->WriteString(section->GetPath().c_str(), GetValueName(index).c_str(), text);
}

bool QoIniKey::SetInt(int32_t value, int32_t index)
{
    section->ForgetValueNames();
    return section->GetRoot()->WriteInt(section->GetPath().c_str(), GetValueName(index).c_str(), value);
}

// Returns the key for chained calls and drops the result of the write. Where a failure matters,
// call the form with an index, which returns it.
QoIniKey& QoIniKey::SetString(const char16_t* text)
{
    SetString(text, 0);
    return *this;
}

QoIniKey& QoIniKey::SetInt(int32_t value)
{
    SetInt(value, 0);
    return *this;
}

// Writes under the plain name, the same value that GetUInt reads with index 0.
QoIniKey& QoIniKey::SetUInt(uint32_t value)
{
    section->ForgetValueNames();
    section->GetRoot()->WriteUInt(section->GetPath().c_str(), name.c_str(), value);
    return *this;
}

QoIniKey& QoIniKey::SetBool(bool value)
{
    section->ForgetValueNames();
    section->GetRoot()->WriteBool(section->GetPath().c_str(), name.c_str(), value);
    return *this;
}

QoIniRegistry::QoIniRegistry(const char16_t* company)
    : QoIniRegistry(company, QoSettings::GetApplicationName().c_str(), HKEY_CURRENT_USER, u"software", true,
                    0)
{
}

QoIniRegistry::QoIniRegistry(const char16_t* company, const char16_t* application, HKEY rootKey,
                             const char16_t* basePath, bool writable, int32_t view)
    : company(IniText(company)), application(IniText(application)), rootKey(rootKey),
      basePath(IniText(basePath)), writable(writable), view(view)
{
}

// Company and base path stay empty, so OpenApplicationKey stops at the root key. That key remains
// the caller's: it is not closed here and must stay open while this object is in use.
QoIniRegistry::QoIniRegistry(HKEY rootKey, bool writable, int32_t view)
    : rootKey(rootKey), writable(writable), view(view)
{
}

REGSAM QoIniRegistry::Access() const
{
    REGSAM access = writable ? 0x2001F : 0x20019;
    // Views 1 and 2 select the 32-bit and the 64-bit registry; other values add no flag and leave
    // the choice to the system. The opens on the way to a section share this mask, so they stay in
    // one view.
    if (view == 1)
        access |= KEY_WOW64_32KEY;
    else if (view == 2)
        access |= KEY_WOW64_64KEY;
    return access;
}

HKEY QoIniRegistry::OpenApplicationKey() const
{
    HKEY base = nullptr;
    // The base path is only opened, not created, even for a writable root; if it is missing, reads
    // give their defaults and writes fail.
    if (RegOpenKeyExW(rootKey, basePath.IsEmpty() ? nullptr : basePath.c_str(), 0, Access(), &base) != 0)
        return nullptr;
    if (company.IsEmpty())
        return base;
    // A read-only root creates nothing: missing keys leave every read at its default.
    auto openOrCreate = [this](HKEY parent, const QoString& name)
    {
        HKEY key = nullptr;
        const LSTATUS result =
            writable ? RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, Access(),
                                       nullptr, &key, nullptr)
                     : RegOpenKeyExW(parent, name.c_str(), 0, Access(), &key);
        return result == 0 ? key : nullptr;
    };
    HKEY companyKey = openOrCreate(base, company);
    // The parent can be closed as soon as the child is open, because a registry handle does not
    // depend on the handle it was opened from.
    RegCloseKey(base);
    // A company without an application has no application key, so the result is null rather than
    // the company's key.
    if (companyKey == nullptr || application.IsEmpty())
    {
        if (companyKey)
            RegCloseKey(companyKey);
        return nullptr;
    }
    HKEY applicationKey = openOrCreate(companyKey, application);
    RegCloseKey(companyKey);
    return applicationKey;
}

HKEY QoIniRegistry::OpenSectionKey(const char16_t* sectionPath, bool create) const
{
    // On a writable root this creates missing company and application keys even when the caller
    // only reads; the create flag governs the section key alone.
    HKEY applicationKey = OpenApplicationKey();
    if (applicationKey == nullptr)
        return nullptr;
    HKEY key = nullptr;
    // For an open, a null path means the application key itself.
    const char16_t* path = sectionPath && *sectionPath ? sectionPath : nullptr;
    const LSTATUS result = create ? RegCreateKeyExW(applicationKey, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                    Access(), nullptr, &key, nullptr)
                                  : RegOpenKeyExW(applicationKey, path, 0, Access(), &key);
    RegCloseKey(applicationKey);
    return result == 0 ? key : nullptr;
}

// Appends to the names without clearing them first. It asks for index 0, 1, 2 and so on until a
// call fails, and the names found up to then are kept.
void QoIniRegistry::EnumInto(HKEY key, bool subKeys, qovector<QoString>& names) const
{
    char16_t name[256];
    for (DWORD i = 0;; ++i)
    {
        // Must be set again in each round, since the call replaces the buffer size with the length
        // of the name it returned.
        DWORD size = 256;
        const LSTATUS result = subKeys
                                   ? RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr)
                                   : RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result != 0)
            break;
        names.push_back(QoString(name));
    }
}

void QoIniRegistry::EnumSectionNames(qovector<QoString>& names)
{
    if (HKEY key = OpenApplicationKey())
    {
        EnumInto(key, true, names);
        RegCloseKey(key);
    }
}

void QoIniRegistry::EnumValueNames(const char16_t* sectionPath, qovector<QoString>& names)
{
    if (HKEY key = OpenSectionKey(sectionPath, false))
    {
        EnumInto(key, false, names);
        RegCloseKey(key);
    }
}

bool QoIniRegistry::DeleteValue(const char16_t* sectionPath, const char16_t* valueName)
{
    HKEY key = OpenSectionKey(sectionPath, false);
    if (key == nullptr)
        return false;
    const bool deleted = RegDeleteValueW(key, valueName) == 0;
    // The close stands first in the condition so that it also runs when the deletion failed. A
    // value that was not there counts as a failure.
    return RegCloseKey(key) == 0 && deleted;
}

QoString QoIniRegistry::ReadString(const char16_t* sectionPath, const char16_t* valueName,
                                   const char16_t* defaultText)
{
    QoString result = IniText(defaultText);
    HKEY key = OpenSectionKey(sectionPath, false);
    if (key == nullptr)
        return result;
    DWORD size = 0;
    DWORD type = REG_NONE;
    // A number where a text belongs reads as missing; any other stored type as the text up to its
    // first zero.
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == 0 && type != REG_DWORD &&
        type != REG_QWORD)
    {
        // The size is in bytes and the stored text may lack its final zero, so one unit is added:
        // 10 bytes give 6 units and a zero at index 5. If the value grows between the two queries,
        // the second one fails and the default is returned.
        std::vector<char16_t> buffer(size / 2 + 1, 0);
        DWORD got = size;
        if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                             &got) == 0)
        {
            buffer[got / 2] = 0;
            result = buffer.data();
        }
    }
    RegCloseKey(key);
    return result;
}

int32_t QoIniRegistry::ReadInt(const char16_t* sectionPath, const char16_t* valueName, int32_t defaultValue)
{
    HKEY key = OpenSectionKey(sectionPath, false);
    if (key == nullptr)
        return defaultValue;
    // The type is not asked for: a value of at most four bytes is taken as it is, and a longer one
    // makes the query fail and gives the default. Starting from 0 keeps the upper bytes of a
    // shorter value defined.
    uint32_t value = 0;
    DWORD size = 4;
    const LSTATUS result =
        RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == 0 ? static_cast<int32_t>(value) : defaultValue;
}

bool QoIniRegistry::WriteString(const char16_t* sectionPath, const char16_t* valueName, const char16_t* text)
{
    HKEY key = OpenSectionKey(sectionPath, true);
    if (key == nullptr)
        return false;
    // Null is stored as an empty text; it does not delete the value. The size counts bytes with
    // the final zero, so "abc" takes 3 * 2 + 2 = 8.
    const QoString value = IniText(text);
    const bool written =
        RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.GetLength() * 2 + 2)) == 0;
    return RegCloseKey(key) == 0 && written;
}

bool QoIniRegistry::WriteInt(const char16_t* sectionPath, const char16_t* valueName, int32_t value)
{
    HKEY key = OpenSectionKey(sectionPath, true);
    if (key == nullptr)
        return false;
    // The bits are stored unchanged: -1 is written as 0xFFFFFFFF and ReadInt casts it back to -1.
    // Unsigned and boolean writes end here too.
    const bool written =
        RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == 0;
    return RegCloseKey(key) == 0 && written;
}
