#pragma once

// The feature pack's settings store over the registry: one key open at a time, below
// HKEY_CURRENT_USER (HKEY_LOCAL_MACHINE for the administrative store). A value of another type
// than the one asked for reads as missing, so that the caller keeps its default. Empty parts of a
// path (a doubled backslash) name no key of their own.

#include <string>
#include <vector>

#include "platform/win32/Registry.h"

class CSettingsStore
{
public:
    CSettingsStore(BOOL admin, BOOL readOnly);
    virtual ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    // An existing key.
    virtual BOOL Open(LPCWSTR path);
    // The key, made with its missing parents when it is not there; FALSE for a read-only store.
    virtual BOOL CreateKey(LPCWSTR path);
    virtual void Close();

    virtual BOOL Read(LPCWSTR name, int& value);
    virtual BOOL Read(LPCWSTR name, DWORD& value);
    virtual BOOL Read(LPCWSTR name, std::u16string& value);
    virtual BOOL Read(LPCWSTR name, std::vector<BYTE>& value);
    virtual BOOL Write(LPCWSTR name, int value);
    virtual BOOL Write(LPCWSTR name, DWORD value);
    virtual BOOL Write(LPCWSTR name, LPCWSTR value);
    virtual BOOL Write(LPCWSTR name, const BYTE* data, UINT size);
    virtual BOOL DeleteValue(LPCWSTR name);
    // The key below the open key's root; with recurse, everything below it too.
    virtual BOOL DeleteKey(LPCWSTR path, BOOL recurse = FALSE);

    // Layer: the names of the open key's sub-keys and values.
    std::vector<std::u16string> QoGetSubKeys() const;
    std::vector<std::u16string> QoGetValueNames() const;

private:
    HKEY m_root;
    HKEY m_key = nullptr;
    BOOL m_readOnly;
};
