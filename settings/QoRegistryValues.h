#pragma once

// Single registry values for the first-run actions, with the root given as a key or by its short
// name ("HKCU", "HKLM", ...). Keys under HKEY_LOCAL_MACHINE are opened for reading only.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "platform/win32/Registry.h"

// Reads a 4-byte number value. The key is created when it is missing (not under
// HKEY_LOCAL_MACHINE, which is only read). False, with out 0, when the key or the value cannot be read.
bool ReadRegistryNumber(HKEY root, const QoString& keyPath, const QoString& valueName, uint32_t& out);

class QoRegistryValues
{
public:
    static QoRegistryValues& Instance();

    // The number, or -1 when it cannot be read.
    int32_t ReadNumber(HKEY root, const QoString& keyPath, const QoString& valueName) const;
    // The text of a string value; empty when the key or value is missing, is no text or is longer
    // than 255 bytes.
    QoString ReadText(HKEY root, const QoString& keyPath, const QoString& valueName) const;
    // Write a REG_DWORD or REG_SZ value, creating the key when it is missing; true when the value
    // reached the registry.
    bool WriteNumber(HKEY root, const QoString& keyPath, const QoString& valueName,
                     const int32_t* number) const;
    bool WriteText(HKEY root, const QoString& keyPath, const QoString& valueName, const QoString& text) const;
    // As above with the root by its short name; the text has its shell variables expanded first. An
    // unknown root name fails.
    bool WriteNumberAt(const QoString& rootName, const QoString& keyPath, const QoString& valueName,
                       const int32_t* number) const;
    bool WriteTextAt(const QoString& rootName, const QoString& keyPath, const QoString& valueName,
                     const QoString& text) const;

private:
    QoRegistryValues() = default;
};
