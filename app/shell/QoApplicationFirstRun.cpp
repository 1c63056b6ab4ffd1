/*
 * Runs the setup actions that an installation lists in the machine registry, once per user and
 * installation stamp. RunFirstRunActions takes a named mutex, lets NeedsFirstRun compare the
 * machine's stamp with the user's marker, then walks the numbered entries. MakeFirstRunAction
 * picks the action by type: copy a file, copy a folder, write a text value or write a number. The
 * installation key has the same path in both hives: the list and the stamp are read from the
 * machine side, and the marker lives on the user side.
 */
#include "app/shell/QoApplicationFirstRun.h"

#include <ctime>
#include <vector>

#include "app/QoProductVersion.h"
#include "app/shell/QoApplication.h"
#include "gui/controls/QoProgressBar.h"
#include "platform/win32/Handles.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Mutexes.h"
#include "resources/resource.h"
#include "settings/QoShellVariablesResolver.h"

namespace
{
// Closes a key when it goes.
class OpenKey
{
public:
    OpenKey() = default;
    ~OpenKey()
    {
        if (key != nullptr)
            RegCloseKey(key);
    }
    // A copy would hold the same handle, and both destructors would close it.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    // The result of the close: the last close of a changed hive writes its file.
    LSTATUS Close()
    {
        const LSTATUS result = key != nullptr ? RegCloseKey(key) : ERROR_SUCCESS;
        // Cleared so that the destructor does not close the handle a second time.
        key = nullptr;
        return result;
    }
    HKEY key = nullptr;
};

bool OpenMachineKey(const QoString& path, OpenKey& key)
{
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key.key) == ERROR_SUCCESS;
}

// The value of "OverwriteExisting": a missing value replaces too.
bool OverwriteOf(HKEY key)
{
    // A missing value reads as 0xFFFFFFFF, so only a stored 0 keeps what is already at the target.
    return ReadFirstRunNumber(key, u"OverwriteExisting") != 0;
}

// Writes a value of a type 2 or 3 entry: the root by its short name, the key opened (read only
// under the machine hive, where writing then fails) or created.
bool WriteEntryValue(const QoString& keyPath, bool number)
{
    OpenKey entry;
    if (!OpenMachineKey(keyPath, entry))
        return false;
    const HKEY root = QoShellVariablesResolver::GetRegistryRoot(ReadFirstRunText(entry.key, u"Hive"));
    if (root == nullptr)
        return false;
    const QoString path = ReadFirstRunText(entry.key, u"Key");
    const QoString name = ReadFirstRunText(entry.key, u"ValueName");
    OpenKey target;
    const REGSAM access = root == HKEY_LOCAL_MACHINE ? KEY_READ : KEY_READ | KEY_SET_VALUE;
    // An existing key is opened with the narrower access; only when that fails is the key created,
    // with full access.
    if (RegOpenKeyExW(root, path.c_str(), 0, access, &target.key) != ERROR_SUCCESS &&
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target.key, nullptr) !=
            ERROR_SUCCESS)
        return false;
    LSTATUS result;
    if (number)
    {
        const DWORD value = ReadFirstRunNumber(entry.key, u"TargetValue");
        result = RegSetValueExW(target.key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                sizeof value);
    }
    else
    {
        const QoString value =
            QoShellVariablesResolver::Instance().Expand(ReadFirstRunText(entry.key, u"TargetValue"));
        // The size is in bytes and counts the terminator: "abc" is stored as (3 + 1) * 2 = 8
        // bytes.
        result =
            RegSetValueExW(target.key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD((value.GetLength() + 1) * sizeof(char16_t)));
    }
    // The close counts as part of the write. If the write itself failed, Close is not reached and
    // the destructor closes the key.
    return result == ERROR_SUCCESS && target.Close() == ERROR_SUCCESS;
}

// Holds the named mutex of the first run; without one (no private lock folder) the list runs
// unguarded rather than never.
class FirstRunLock
{
public:
    explicit FirstRunLock(const QoString& name) : mutex(CreateMutexW(nullptr, FALSE, name.c_str()))
    {
        // The mutex is created unowned and taken by the wait, which lasts as long as another
        // process is still running the list.
        if (mutex != nullptr)
            owned = WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0;
    }
    ~FirstRunLock()
    {
        if (mutex == nullptr)
            return;
        if (owned)
            ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    FirstRunLock(const FirstRunLock&) = delete;
    FirstRunLock& operator=(const FirstRunLock&) = delete;

private:
    HANDLE mutex;
    bool owned = false;
};
} // namespace

// Asks for the size first and then for the data. A missing value, one of another type, or one that
// grew between the two calls gives an empty string. Expandable strings come back with their
// variables unexpanded.
QoString ReadFirstRunText(HKEY key, const char16_t* name)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return QoString();
    // Registry strings may be stored without a terminator, so one extra zero unit is kept: 10
    // bytes give a buffer of 6 units for 5 characters.
    std::vector<char16_t> text(size / sizeof(char16_t) + 1, u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS)
        return QoString();
    return QoString(text.data());
}

// All ones means missing, of another type or of the wrong size. A stored 0xFFFFFFFF looks the
// same, which is why NeedsFirstRun queries the value once more to tell the cases apart.
DWORD ReadFirstRunNumber(HKEY key, const char16_t* name)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 0xFFFFFFFFu;
    return value;
}

DWORD CountFirstRunSubKeys(const QoString& keyPath)
{
    OpenKey list;
    if (!OpenMachineKey(keyPath, list))
        return 0;
    DWORD count = 0;
    for (;; ++count)
    {
        char16_t name[256];
        // Set anew in each round, because the call overwrites it with the length of the name it
        // found.
        DWORD size = 256;
        const LSTATUS result =
            RegEnumKeyExW(list.key, count, name, &size, nullptr, nullptr, nullptr, nullptr);
        // A name too long for the buffer is still a key and is counted; any other failure,
        // including the normal end of the list, stops the loop.
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            break;
    }
    return count;
}

template <> bool ActionImplementorForType<0>::Perform()
{
    OpenKey entry;
    if (!OpenMachineKey(keyPath, entry))
        return false;
    // Paths keep their case: the file system tells names apart by it.
    QoString source = ReadFirstRunText(entry.key, u"Source");
    source.NormalizePath(true);
    return QoShellVariablesResolver::Instance().CopyFile(source, ReadFirstRunText(entry.key, u"Target"),
                                                         OverwriteOf(entry.key));
}

template <> bool ActionImplementorForType<1>::Perform()
{
    OpenKey entry;
    if (!OpenMachineKey(keyPath, entry))
        return false;
    return QoShellVariablesResolver::Instance().CopyFolder(ReadFirstRunText(entry.key, u"Source"),
                                                           ReadFirstRunText(entry.key, u"Target"), true,
                                                           OverwriteOf(entry.key));
}

template <> bool ActionImplementorForType<2>::Perform()
{
    return WriteEntryValue(keyPath, false);
}

template <> bool ActionImplementorForType<3>::Perform()
{
    return WriteEntryValue(keyPath, true);
}

// An unknown type gives null, which the caller passes over without treating it as a failure.
std::unique_ptr<QoApplication_ActionHostBase> MakeFirstRunAction(DWORD type)
{
    switch (type)
    {
    case 0:
        return std::make_unique<QoApplication_ActionHost<0>>();
    case 1:
        return std::make_unique<QoApplication_ActionHost<1>>();
    case 2:
        return std::make_unique<QoApplication_ActionHost<2>>();
    case 3:
        return std::make_unique<QoApplication_ActionHost<3>>();
    default:
        return nullptr;
    }
}

QoString QoApplication::GetInstallationKey()
{
    return QoString(u"Software\\Morvane\\") + GetAppName() + u"\\Installation_v" + GetYearText() + u"_x64";
}

// The list is due when the stamp is newer than the marker. Stamp 1000 with no marker (0) runs it;
// marker 2000 then holds it back until an installation writes a later stamp, say 3000. A missing
// stamp counts as 0 and never runs the list. The user's key is created here as a side effect, even
// when nothing is due.
bool QoApplication::NeedsFirstRun()
{
    const QoString key = GetInstallationKey();
    DWORD marker = 0;
    {
        OpenKey user;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &user.key,
                            nullptr) == ERROR_SUCCESS)
        {
            marker = ReadFirstRunNumber(user.key, kFirstRunMarkerValue);
            if (marker == 0xFFFFFFFFu)
            {
                // Missing: never ran. A stored all-ones marker is a time too far ahead to matter.
                DWORD type = 0;
                if (RegQueryValueExW(user.key, kFirstRunMarkerValue, nullptr, &type, nullptr, nullptr) !=
                    ERROR_SUCCESS)
                    marker = 0;
            }
        }
    }
    DWORD stamp = 0;
    OpenKey machine;
    if (OpenMachineKey(key, machine))
    {
        stamp = ReadFirstRunNumber(machine.key, kFirstRunStampValue);
        if (stamp == 0xFFFFFFFFu)
        {
            DWORD type = 0;
            if (RegQueryValueExW(machine.key, kFirstRunStampValue, nullptr, &type, nullptr, nullptr) !=
                ERROR_SUCCESS)
                stamp = 0;
        }
    }
    return stamp != 0 && stamp > marker;
}

bool QoApplication::WriteFirstRunMarker(bool now)
{
    OpenKey user;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, GetInstallationKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &user.key, nullptr) != ERROR_SUCCESS)
        return false;
    // Without now the marker becomes 0, which makes the list due again wherever a stamp exists.
    // Otherwise it is the current time in seconds, cut to the 32 bits that a DWORD holds.
    const DWORD value = now ? DWORD(uint64_t(std::time(nullptr)) & 0xFFFFFFFFu) : 0;
    if (RegSetValueExW(user.key, kFirstRunMarkerValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value) != ERROR_SUCCESS)
        return false;
    return user.Close() == ERROR_SUCCESS;
}

bool QoApplication::RunFirstRunActions()
{
    // Two processes starting together run the list once: the second finds the marker written.
    FirstRunLock lock(QoString(u"FirstRun") + GetAppName());
    if (!NeedsFirstRun())
        return true;
    const QoString listKey = GetInstallationKey() + kFirstRunListKey;
    const DWORD count = CountFirstRunSubKeys(listKey);
    std::unique_ptr<QoProgressBar> progress;
    QoString waitText;
    waitText.LoadString(IDS_FIRSTRUN_WAIT);
    if (!IsSilent())
    {
        progress = std::make_unique<QoProgressBar>(nullptr, false, 0, false, 100, QoString(), QoString(), 150,
                                                   false, true, u"IDD_PROGRESS_DIALOG");
        progress->Begin(0, int(count), 0, u"", GetFullProductName().c_str());
    }
    bool result = true;
    DWORD found = 0;
    // Entry numbers may have gaps: with Entry0 and Entry2 the count is 2, Entry1 is passed over
    // and the loop ends after Entry2. The upper limit ends it when some subkeys are not usable
    // entries and found never reaches count.
    for (int i = 0; i < kFirstRunMaxEntries && found < count; ++i)
    {
        QoString entryKey;
        entryKey.Format(u"%s\\Entry%d", listKey.c_str(), i);
        DWORD type;
        {
            // The inner block closes this handle before the action opens the same key for itself.
            OpenKey entry;
            if (!OpenMachineKey(entryKey, entry))
                continue;
            DWORD valueType = 0;
            if (RegQueryValueExW(entry.key, u"Type", nullptr, &valueType, nullptr, nullptr) !=
                    ERROR_SUCCESS ||
                valueType != REG_DWORD)
                continue;
            type = ReadFirstRunNumber(entry.key, u"Type");
        }
        ++found;
        // After the first failure no further action runs, but the remaining entries are still
        // counted so that the progress reaches its end.
        if (std::unique_ptr<QoApplication_ActionHostBase> action = MakeFirstRunAction(type))
            if (result)
                result = action->Run(entryKey);
        if (progress != nullptr)
            progress->SetPos(int(found), waitText.c_str());
    }
    progress.reset();
    // After a failure the old marker stays, so the next run repeats the whole list, including
    // entries that had succeeded. The mutex is still held here, so a waiting process sees the new
    // marker.
    if (result)
        result = WriteFirstRunMarker(true);
    // Called after a failed list too, but not when no run was due.
    AfterFirstRunActions();
    return result;
}
