#pragma once

// The in-memory tree of one registry hive, its text form and its file. Used by Registry.cpp only.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace QoRegistryDetail
{
// Registry names compare ignoring case, unit by unit, as the upper-case forms.
bool NamesEqual(std::u16string_view a, std::u16string_view b);
bool NameLess(std::u16string_view a, std::u16string_view b);

struct Value
{
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Key
{
    std::u16string name;
    std::vector<Value> values;                 // in the order in which they were first set
    std::vector<std::unique_ptr<Key>> subKeys; // sorted by NameLess

    Key* FindSubKey(std::u16string_view wanted) const;
    Key* CreateSubKey(std::u16string_view wanted);
    bool RemoveSubKey(std::u16string_view wanted);
    Value* FindValue(std::u16string_view wanted);
    Key* Find(const std::vector<std::u16string>& path);
};

// One change made by this process, replayed on the file's content when another process changed the
// file in between.
struct Change
{
    enum Kind
    {
        CreateKey,
        SetValue,
        DeleteValue,
        DeleteKey,
    };
    Change(Kind kind, std::vector<std::u16string> path, std::u16string name = {}, DWORD type = 0,
           std::vector<BYTE> data = {})
        : kind(kind), path(std::move(path)), name(std::move(name)), type(type), data(std::move(data))
    {
    }
    Kind kind;
    std::vector<std::u16string> path;
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};
// Applies the change; false when the key it needs is missing (or not empty, for DeleteKey).
bool Apply(Key& root, const Change& change);

// The text form: a header line, one "[path]" line per key with its values below, an end line.
std::string WriteHiveText(const Key& root);
// False when the text is not UTF-8, breaks the syntax or lacks its end line.
bool ReadHiveText(std::string_view text, Key& root);

// What a hive file looked like when it was read or written: a rename by another process changes it.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& file);

// The turn of the program's event loop, once it counts them (0 before: every look at a hive checks
// its file). Within one turn a hive checks its file once.
unsigned CurrentTurn();
void NextTurn();
// Back to no turns counted, for tests.
void StopCountingTurns();

class Hive
{
public:
    Hive(std::string file, bool writable) : file(std::move(file)), writable(writable) {}

    bool IsWritable() const { return writable; }
    const std::string& File() const { return file; }
    // The tree, read again when the file changed since it was last read or written.
    Key& Root();
    // Records and applies one change; ERROR_ACCESS_DENIED for a read-only hive.
    LONG Change(const struct Change& change);
    // Writes pending changes; a failure keeps them pending.
    LONG Flush();
    bool HasPending() const { return !pending.empty(); }
    int openKeys = 0;

private:
    void Reload(bool removeTemporaries);
    // Whether the change leaves the tree as it is, counting an empty key deleted and made again.
    bool Keeps(const struct Change& change);
    // The file holds the tree: nothing pending.
    void Written();
    // The file's text goes to text when it was read as it stands.
    void ReadFileInto(Key& tree, std::string* text = nullptr);

    std::string file;
    bool writable;
    bool loaded = false;
    FileStamp stamp;
    // The turn in which the stamp was last compared with the file.
    unsigned checkedTurn = 0;
    Key root;
    std::vector<struct Change> pending;
    // Whether a pending change made the tree differ from the file's content.
    bool altered = false;
    // Empty keys deleted by pending changes and not made again (PlaceOf).
    std::set<std::u16string> deletedEmptyKeys;
};
} // namespace QoRegistryDetail
