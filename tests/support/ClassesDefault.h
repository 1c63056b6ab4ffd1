#pragma once

// Writes the default value of a key below Software\Classes of the user's hive (HKEY_CLASSES_ROOT
// as the programs read it), making the key and its parents: class ids, ProgIDs and servers of the
// COM tests.

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"

inline void SetClassesDefault(const std::u16string& path, const std::u16string& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (u"Software\\Classes\\" + path).c_str(), 0,
                                             nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                            DWORD((text.size() + 1) * sizeof(char16_t))));
    RegCloseKey(key);
}
