#pragma once

// The registry: hives kept as readable UTF-8 text files. HKEY_CURRENT_USER lives in
// $XDG_CONFIG_HOME/morvane/user.reg, HKEY_LOCAL_MACHINE (read-only) in the first system XDG config
// folder as morvane/machine.reg; MORVANE_REGISTRY_DIR moves both into one folder. HKEY_CLASSES_ROOT
// merges Software\Classes of the user over that of the machine. Key and value names are compared
// ignoring case and keep the case they were created with.
//
// Writes collect in memory and reach the file when the last open key of the hive is closed (or at
// once when none is open): under a lock on the file the store re-reads a file that another process
// changed, replays its own changes on it and replaces the file atomically. A file that cannot be read
// is moved aside, kept, and the hive starts empty.

#include <string>

#include "platform/win32/Files.h"
#include "platform/win32/WinTypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using LPFILETIME = struct FILETIME*;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
// Roots without a hive here: every call on them gives ERROR_INVALID_HANDLE.
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))
#define HKEY_CURRENT_CONFIG (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000005u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr LSTATUS ERROR_MORE_DATA = 234;
constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
constexpr LSTATUS ERROR_KEY_DELETED = 1018;

// Opens an existing key; an empty or null sub-key gives a new handle to the key itself. Write
// access (KEY_SET_VALUE or KEY_CREATE_SUB_KEY) under HKEY_LOCAL_MACHINE gives ERROR_ACCESS_DENIED.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
// Opens the key, creating it and its missing parents; the class, options and security are ignored.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM sam,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// Closes the key; the last close of a hive with changes writes its file, and a failed write is the
// result (the changes stay pending for the next write).
LSTATUS RegCloseKey(HKEY key);
// Writes the hive's pending changes now.
LSTATUS RegFlushKey(HKEY key);
// The value's type and data as stored (a REG_SZ keeps the terminator it was given, or none).
// Without a buffer only the size; a buffer too small gives ERROR_MORE_DATA and the size.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes a key that has no sub-keys.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Sub-keys in the order of their names ignoring case; nameSize counts characters with the terminator.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPWSTR keyClass,
                      LPDWORD classSize, LPFILETIME lastWriteTime);
// Values in the order in which they were first set.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize);

// Holds the user's hive open for a run of writes that belong together (a whole layout, say): they
// reach the file in one replacement when the batch ends, instead of one replacement, with its waits
// for the disk, per key closed. Batches nest with each other and with open keys.
class QoRegistryWriteBatch
{
public:
    QoRegistryWriteBatch();
    ~QoRegistryWriteBatch();
    QoRegistryWriteBatch(const QoRegistryWriteBatch&) = delete;
    QoRegistryWriteBatch& operator=(const QoRegistryWriteBatch&) = delete;

private:
    HKEY key = nullptr;
};

// A program with an event loop calls this at every turn of it: from the first call on, each file is
// looked at once per turn to see whether another process changed it, not at every read of a key.
// Without it every read looks.
void QoRegistryNextTurn();

// Forgets every hive held in memory (pending changes are dropped), so that the next call finds its
// files again from the environment. For tests that move the registry folder.
void QoRegistryForgetHives();
// The file behind HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE, from the environment (UTF-8).
std::string QoRegistryHiveFile(HKEY root);
