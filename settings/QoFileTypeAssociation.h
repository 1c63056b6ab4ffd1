#pragma once

// The reading of one extension's file association for one product: whether the product is offered
// for the extension and whether it is its default handler. On the XDG desktop the product is offered
// when its desktop entry lists the extension's MIME type, and it is the default when xdg-mime names
// that entry for the type. The program never makes itself the default; it only drops its own
// default when its entry is gone. The registry helpers and the verb look-ups read the class roots
// Software\Classes under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, where the user's entries win.

#include <string>

#include "Libs/qocore/QoString.h"
#include "platform/win32/Registry.h"

// The key, or null for a missing parent or a failure; created when asked.
HKEY OpenRegistryKey(HKEY parent, const char16_t* name, bool readOnly, bool create, REGSAM extraAccess);
// Deletes the key with all its sub-keys; true when nothing of it is left (also when it never was).
bool DeleteRegistryTree(HKEY parent, const char16_t* name);
// True only for a REG_SZ or REG_EXPAND_SZ value; the text is read whole and always terminated.
bool ReadRegistryString(HKEY key, const char16_t* valueName, QoString& out);
// The first sub-key whose "ProgId" value equals the marker exactly, or the empty text.
QoString FindSubKeyByProgId(HKEY key, const QoString& marker);

// One key path under both class roots.
class QoClassesKeyPair
{
public:
    QoClassesKeyPair() = default;
    ~QoClassesKeyPair() { Close(); }
    QoClassesKeyPair(const QoClassesKeyPair&) = delete;
    QoClassesKeyPair& operator=(const QoClassesKeyPair&) = delete;

    void Open(const QoString& keyPath, bool readOnly);
    void OpenRoots();
    // The pair of this pair's keys and the name below them, only opened.
    void OpenSubPair(const QoClassesKeyPair& parent, const char16_t* name);
    void Close();
    QoString ReadValue(const char16_t* name) const;
    QoString FindSubKeyByProgId(const QoString& marker) const;
    bool Exists() const { return machineKey || userKey; }
    HKEY MachineKey() const { return machineKey; }
    HKEY UserKey() const { return userKey; }

private:
    QoString path;
    HKEY machineKey = nullptr;
    HKEY userKey = nullptr;
};

class QoFileTypeAssociation
{
public:
    QoFileTypeAssociation(const QoString& product, const QoString& extension);

    void SetVersion(const QoString& text);
    // The product's desktop entry lists the extension's MIME type.
    bool IsOffered() const;
    // xdg-mime names the product's desktop entry as the default handler of that type.
    bool IsDefault() const;
    // When the product's desktop entry is gone, takes it out of the type's defaults in the user's
    // mimeapps.list; nothing else is touched.
    void CleanUp();
    QoString FindVerb(const QoString& marker) const;
    QoString FindOwnVerb() const { return FindVerb(productMarker); }
    QoString GetDefaultVerb() const;

    const QoString& GetExtension() const { return extension; }
    const QoString& GetOwnProgId() const { return ownProgId; }
    const QoString& GetProductMarker() const { return productMarker; }
    QoString GetProductVerb() const;
    // The desktop entry of the product: "morvane-" and the product key in lower case.
    const std::string& GetDesktopEntryId() const { return desktopEntryId; }

private:
    // The extension's MIME type, asked of the desktop once.
    const std::string& MimeType() const;

    QoString productKey;
    QoString versionText;
    QoString extension;
    QoString ownProgId;
    QoString productMarker;
    QoString currentProgId;
    std::string desktopEntryId;
    mutable std::string mimeType;
    mutable bool mimeTypeKnown = false;
};
