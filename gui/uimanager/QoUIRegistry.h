#pragma once

// The manager's view of the current user's hive: keys by full path, typed reads that give nothing
// when the stored value has another type (a hand-edited file must not turn text bytes into a toolbar
// flag), and the removal of a whole tree.

#include <vector>

#include "Libs/qocore/QoString.h"
#include "platform/win32/Registry.h"

class QoUIRegistryKey
{
public:
    QoUIRegistryKey() = default;
    ~QoUIRegistryKey() { Close(); }
    QoUIRegistryKey(const QoUIRegistryKey&) = delete;
    QoUIRegistryKey& operator=(const QoUIRegistryKey&) = delete;

    // An existing key under HKEY_CURRENT_USER; false when it does not exist.
    bool Open(const QoString& path, bool write);
    // Opens the key, creating it and its missing parents.
    bool Create(const QoString& path);
    void Close();
    bool IsOpen() const { return key != nullptr; }

    // A REG_DWORD of four bytes; false for a missing value or any other type.
    bool ReadNumber(const char16_t* name, DWORD& value) const;
    DWORD GetNumber(const char16_t* name, DWORD defaultValue) const;
    // A REG_SZ or REG_EXPAND_SZ, up to its first zero.
    bool ReadText(const char16_t* name, QoString& text) const;
    bool ReadBinary(const char16_t* name, std::vector<BYTE>& data) const;
    bool WriteNumber(const char16_t* name, DWORD value);
    // A REG_SZ with its terminating zero.
    bool WriteText(const char16_t* name, const QoString& text);
    bool WriteBinary(const char16_t* name, const std::vector<BYTE>& data);
    bool DeleteValue(const char16_t* name);
    // In the registry's enumeration order.
    std::vector<QoString> ValueNames() const;
    std::vector<QoString> SubKeyNames() const;

private:
    HKEY key = nullptr;
};

// The path with its empty components dropped: doubled, leading and trailing backslashes go.
QoString QoUIKeyPath(const QoString& path);
// Deletes the key under HKEY_CURRENT_USER with everything below it; true when it is gone or was
// never there.
bool QoUIDeleteKeyTree(const QoString& path);

// Decimal texts as the stored UI state writes them: an optional sign, then digits up to the first
// other character; no digits read as 0, too large a number as the largest (a negative one wraps
// in the unsigned form).
int32_t QoUIParseSigned(const char16_t* text);
uint32_t QoUIParseUnsigned(const char16_t* text);
QoString QoUIDecimal(long long value);
// Ordering and equality of two texts ignoring case.
int QoUICompareNoCase(const char16_t* a, const char16_t* b);
inline bool QoUIEqualNoCase(const char16_t* a, const char16_t* b)
{
    return QoUICompareNoCase(a, b) == 0;
}
