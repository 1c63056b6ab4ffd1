/*
 * Keeps a process-wide list of open handles with their access and share modes, and decides whether
 * a further open may join them. A caller first turns its path into a key, may ask for a conflict
 * before opening, and then registers the handle, which repeats the test. Test and insertion happen
 * under one lock, so two threads cannot both register conflicting handles.
 */
#include "platform/win32/FileShareTable.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/win32/Files.h"

namespace
{
struct Entry
{
    const void* owner;
    std::string key;
    DWORD access;
    DWORD shareMode;
};

struct Table
{
    std::mutex lock;
    std::vector<Entry> entries;
};

Table& TheTable()
{
    static Table table;
    return table;
}

bool Resolve(const std::string& path, std::string& resolved)
{
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return false;
    resolved = real;
    std::free(real);
    return true;
}

// The caller must hold the table's lock. An open without read or write access conflicts with
// nothing, and entries without such access are passed over.
bool ConflictsLocked(const Table& table, const std::string& key, DWORD access, DWORD shareMode)
{
    const DWORD dataAccess = GENERIC_READ | GENERIC_WRITE;
    if ((access & dataAccess) == 0)
        return false;
    for (const Entry& e : table.entries)
    {
        if (e.key != key || (e.access & dataAccess) == 0)
            continue;
        // The test runs both ways. If an entry reads and shares only reading, a new writer
        // conflicts even when it shares everything itself; a new reader that does not share
        // reading conflicts too.
        if (((access & GENERIC_READ) && !(e.shareMode & FILE_SHARE_READ)) ||
            ((access & GENERIC_WRITE) && !(e.shareMode & FILE_SHARE_WRITE)) ||
            ((e.access & GENERIC_READ) && !(shareMode & FILE_SHARE_READ)) ||
            ((e.access & GENERIC_WRITE) && !(shareMode & FILE_SHARE_WRITE)))
            return true;
    }
    return false;
}
} // namespace

std::string QoFileShareTable::KeyOf(const std::string& path)
{
    std::string resolved;
    if (Resolve(path, resolved))
        return resolved;
    // A file yet to be created gets the key it will have once it exists: "/new.txt" uses folder
    // "/", and "new.txt" uses ".". If the folder cannot be resolved either, the path itself is the
    // key.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!Resolve(folder, resolved))
        return path;
    return resolved == "/" ? "/" + name : resolved + "/" + name;
}

bool QoFileShareTable::Conflicts(const std::string& key, DWORD access, DWORD shareMode)
{
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    return ConflictsLocked(table, key, access, shareMode);
}

bool QoFileShareTable::Add(const void* owner, const std::string& key, DWORD access, DWORD shareMode)
{
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    if (ConflictsLocked(table, key, access, shareMode))
        return false;
    table.entries.push_back({owner, key, access, shareMode});
    return true;
}

void QoFileShareTable::Remove(const void* owner)
{
    Table& table = TheTable();
    std::lock_guard guard(table.lock);
    // An owner without an entry is no error, which lets a handle whose registration was refused be
    // destroyed in the ordinary way.
    std::erase_if(table.entries, [owner](const Entry& e) { return e.owner == owner; });
}
