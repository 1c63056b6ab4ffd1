/*
 * Finds out how a file extension is tied to the program, from two sources: the classes keys of the
 * registry and the desktop entries with their MIME types. The free functions open, read, search
 * and delete registry keys, and the key pair applies them to the user's and the machine's branch
 * together, with the user's answer first. The association derives its names in the constructor and
 * reads the extension's current ProgId there; the verb lookups start from that stored value. The
 * offered and default checks and the clean-up use the desktop entry instead, with the MIME type
 * asked for once per object.
 */
#include "settings/QoFileTypeAssociation.h"

#include <algorithm>
#include <vector>

#include "platform/win32/PathText.h"
#include "settings/QoDesktopEntry.h"

HKEY OpenRegistryKey(HKEY parent, const char16_t* name, bool readOnly, bool create, REGSAM extraAccess)
{
    // A null parent gives a null key, so a lookup can go on below a key that failed to open. The
    // caller closes a key it receives.
    if (parent == nullptr)
        return nullptr;
    const REGSAM access = (readOnly ? KEY_READ : KEY_ALL_ACCESS) | extraAccess;
    HKEY key = nullptr;
    const LSTATUS result = create ? RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                                    nullptr, &key, nullptr)
                                  : RegOpenKeyExW(parent, name, 0, access, &key);
    return result == 0 ? key : nullptr;
}

bool DeleteRegistryTree(HKEY parent, const char16_t* name)
{
    // An empty name would open the parent itself, and the loop below would then delete the
    // parent's other subkeys.
    if (parent == nullptr || name == nullptr || *name == 0)
        return false;
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(parent, name, 0, KEY_ALL_ACCESS, &key);
    // 2 is the Win32 code for a key that does not exist; nothing is left to delete, so this counts
    // as success.
    if (opened == 2)
        return true;
    if (opened != 0)
        return false;
    bool all = true;
    // The names are gathered before anything is deleted, since deleting during the enumeration
    // would shift the indexes and skip keys.
    std::vector<QoString> names;
    char16_t buffer[256];
    for (DWORD i = 0;; ++i)
    {
        // Reset on each turn, because the call overwrites it with the length of the name found.
        DWORD size = 256;
        if (RegEnumKeyExW(key, i, buffer, &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        names.push_back(QoString(buffer));
    }
    // The recursive call stands before the && so that one failure does not stop the remaining
    // subkeys from being deleted.
    for (const QoString& sub : names)
        all = DeleteRegistryTree(key, sub.c_str()) && all;
    RegCloseKey(key);
    // RegDeleteKeyW refuses a key that still has subkeys, so this comes last; the result is true
    // only if the whole tree went.
    return RegDeleteKeyW(parent, name) == 0 && all;
}

bool ReadRegistryString(HKEY key, const char16_t* valueName, QoString& out)
{
    if (key == nullptr)
        return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != 0)
        return false;
    // Stored data may lack its terminator or have an odd length.
    std::vector<char16_t> buffer(size / 2 + 2, 0);
    // The size from the first call is passed as the limit, so a value that has grown since then
    // fails here instead of overrunning the buffer.
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != 0)
        return false;
    // The size is in bytes: 6 bytes of "abc" without a terminator get a zero at index 3, and with
    // 7 bytes the same zero wipes the stray half character.
    buffer[size / 2] = 0;
    out = buffer.data();
    // The text is stored before the type is judged, so it has meaning only when the result is
    // true. Expandable strings are returned with their variables unexpanded.
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

QoString FindSubKeyByProgId(HKEY key, const QoString& marker)
{
    if (key == nullptr || marker.IsEmpty())
        return QoString();
    char16_t buffer[256];
    for (DWORD i = 0;; ++i)
    {
        DWORD size = 256;
        if (RegEnumKeyExW(key, i, buffer, &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        HKEY sub = OpenRegistryKey(key, buffer, true, false, 0);
        QoString progId;
        const bool read = ReadRegistryString(sub, u"ProgId", progId);
        if (sub)
            RegCloseKey(sub);
        // The result is the name of the subkey, not its ProgId value; the first match in
        // enumeration order wins.
        if (read && progId == marker)
            return QoString(buffer);
    }
    return QoString();
}

void QoClassesKeyPair::Open(const QoString& keyPath, bool readOnly)
{
    // Keys from an earlier Open are released first, or their handles would leak.
    Close();
    path = keyPath;
    QoString full(u"Software\\Classes");
    if (!keyPath.IsEmpty())
    {
        full += u"\\";
        full += keyPath;
    }
    // Either key may end up null, when it is missing or access is refused; the readers accept that
    // and use the other one.
    machineKey = OpenRegistryKey(HKEY_LOCAL_MACHINE, full.c_str(), readOnly, false, 0);
    userKey = OpenRegistryKey(HKEY_CURRENT_USER, full.c_str(), readOnly, false, 0);
}

void QoClassesKeyPair::OpenRoots()
{
    Open(QoString(), false);
}

void QoClassesKeyPair::OpenSubPair(const QoClassesKeyPair& parent, const char16_t* name)
{
    // The parent must be a different pair, since closing this one clears the path and keys that
    // are read next.
    Close();
    path = parent.path;
    if (!path.IsEmpty())
        path += u"\\";
    path += name;
    machineKey = OpenRegistryKey(parent.machineKey, name, true, false, 0);
    userKey = OpenRegistryKey(parent.userKey, name, true, false, 0);
}

void QoClassesKeyPair::Close()
{
    if (machineKey)
        RegCloseKey(machineKey);
    if (userKey)
        RegCloseKey(userKey);
    machineKey = userKey = nullptr;
    path.Clear();
}

QoString QoClassesKeyPair::ReadValue(const char16_t* name) const
{
    QoString value;
    if (ReadRegistryString(userKey, name, value))
        return value;
    if (ReadRegistryString(machineKey, name, value))
        return value;
    // A failed read may have left non-string data in the local value, so a fresh empty string is
    // returned.
    return QoString();
}

QoString QoClassesKeyPair::FindSubKeyByProgId(const QoString& marker) const
{
    // The :: is needed because the member's own name hides the free function.
    QoString found = ::FindSubKeyByProgId(userKey, marker);
    return found.IsEmpty() ? ::FindSubKeyByProgId(machineKey, marker) : found;
}

QoFileTypeAssociation::QoFileTypeAssociation(const QoString& product, const QoString& extensionText)
    : productKey(product), extension(extensionText)
{
    // The names below build on the key without spaces: product "Onto Forge" with "rdf" gives the
    // ProgId "OntoForge.rdf" and the entry "morvane-ontoforge.desktop".
    productKey.RemoveChar(u' ');
    if (extension.c_str()[0] != u'.')
        extension = QoString(QoString(u".") + extension);
    ownProgId = QoString(productKey + extension);
    productMarker = productKey;
    QoString lower(productKey);
    lower.MakeLower(true);
    desktopEntryId = "morvane-" + QoUTF16ToUTF8(lower.c_str()) + ".desktop";
    QoClassesKeyPair pair;
    pair.Open(extension, true);
    currentProgId = pair.ReadValue(u"");
}

void QoFileTypeAssociation::SetVersion(const QoString& text)
{
    versionText = text;
    // Built from the product key, not from the previous marker, so a second call replaces the
    // version instead of adding another.
    productMarker = QoString(productKey + u"." + text);
}

QoString QoFileTypeAssociation::GetProductVerb() const
{
    return QoString(QoString(u"Edit_with_Morvane_") + productKey);
}

QoString QoFileTypeAssociation::FindVerb(const QoString& marker) const
{
    // The verbs are the subkeys of Shell below the current ProgId, and the one whose ProgId value
    // equals the marker is returned.
    QoClassesKeyPair progId, shell;
    progId.Open(currentProgId, true);
    shell.OpenSubPair(progId, u"Shell");
    return shell.FindSubKeyByProgId(marker);
}

QoString QoFileTypeAssociation::GetDefaultVerb() const
{
    QoClassesKeyPair progId, shell;
    progId.Open(currentProgId, true);
    shell.OpenSubPair(progId, u"Shell");
    return shell.ReadValue(u"");
}

const std::string& QoFileTypeAssociation::MimeType() const
{
    // The flag is separate from the text so that an empty answer is remembered too and the desktop
    // is not asked again.
    if (!mimeTypeKnown)
    {
        mimeType = MimeTypeOfExtension(extension);
        mimeTypeKnown = true;
    }
    return mimeType;
}

bool QoFileTypeAssociation::IsOffered() const
{
    const std::string entry = FindDesktopEntry(desktopEntryId);
    if (entry.empty() || MimeType().empty())
        return false;
    const std::vector<std::string> types = DesktopEntryMimeTypes(entry);
    return std::find(types.begin(), types.end(), MimeType()) != types.end();
}

bool QoFileTypeAssociation::IsDefault() const
{
    // A default that names an entry which is gone opens nothing with this program.
    if (FindDesktopEntry(desktopEntryId).empty() || MimeType().empty())
        return false;
    return DefaultDesktopEntryOf(MimeType()) == desktopEntryId;
}

void QoFileTypeAssociation::CleanUp()
{
    // The type is asked of the desktop only when there is something to drop.
    if (!FindDesktopEntry(desktopEntryId).empty() || !IsAnyDefaultDesktopEntry(desktopEntryId) ||
        MimeType().empty())
        return;
    DropDefaultDesktopEntry(MimeType(), desktopEntryId);
}
