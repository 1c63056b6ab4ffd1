#pragma once

// Secrets of the settings (saved passwords), kept out of the settings file: in the desktop's secret
// store (the Secret Service, through libsecret, opened on first use) when the session offers one, otherwise
// only in memory for the life of the process. A secret is found by the key path of its group and its name.

#include <map>
#include <string>

#include "Libs/qocore/QoString.h"

class QoSecretStore
{
public:
    static QoSecretStore& Instance();

    bool Store(const QoString& keyPath, const char16_t* name, const QoString& secret);
    // False when no secret is kept under the key path and name.
    bool Lookup(const QoString& keyPath, const char16_t* name, QoString& secret);
    void Remove(const QoString& keyPath, const char16_t* name);
    // Whether the desktop's secret store answered the last request.
    bool UsesDesktopStore() const { return desktopAnswered; }
    // Forgets what is kept in memory and asks the session again (tests).
    void Reset();
    // The file name libsecret is opened by when the store is next asked (null: "libsecret-1.so.0"); a
    // library that cannot be opened counts as a session without a store (tests name a missing one).
    static void SetLibraryName(const char* name);

private:
    bool DesktopAvailable() const;
    static std::u16string MemoryKey(const QoString& keyPath, const char16_t* name);

    std::map<std::u16string, QoString> memory;
    bool desktopAnswered = false;
    bool desktopFailed = false;
};
