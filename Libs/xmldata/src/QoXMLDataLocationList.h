#pragma once

// A list of node locations with a string pool of its own. Text views keep the location of their current
// node in one, message lines the locations of the nodes they point at; a location found in the list
// identifies the same node in a tree that was parsed again. Every name in the steps is interned in the
// list's pool, so finding a location compares pointers only.
//
// The list is used through a handle (a pointer) that its user owns: made by Create, freed by Destroy.
// Locations are values copied into the list; positions are records that their user frees.

#include <cstdint>

#include "Libs/qocore/QoStringPool.h"
#include "Libs/xmldata/src/QoXMLDataLocation.h"
#include "Libs/xmldata/src/QoXMLDataLocationPos.h"

class QoXMLData;

class QoXMLDataLocationList
{
public:
    static constexpr size_t PoolBlockUnits = 4096;
    // The texts a new list's pool has room for before its table grows.
    static constexpr size_t PooledTexts = 512;

    // A new, empty list with a new pool.
    static QoXMLDataLocationList* Create();
    // Frees every location and the list, drops the pool reference and nulls the handle.
    static void Destroy(QoXMLDataLocationList*& list);
    // Makes target a copy of source that shares its pool; the same list, or the same null, does
    // nothing. A null source leaves a null target. Positions into the old target end with it.
    static void Assign(QoXMLDataLocationList*& target, const QoXMLDataLocationList* source);

    // The pooled copy of a zero-terminated text (null gives null, empty the shared empty string).
    static const char16_t* InternString(QoXMLDataLocationList* list, const char16_t* text);
    // Replaces location by the location of node relative to root (null: from the top of its tree),
    // named by the pooled copy of name.
    // A step cache, when given, serves the steps of nodes met before (see QoXMLDataLocationStepCache).
    static void MakeLocation(QoXMLDataLocationList* list, QoXMLDataLocation& location, const QoXMLData* node,
                             const char16_t* name, bool addressesValue, const QoXMLData* root = nullptr,
                             QoXMLDataLocationStepCache* cache = nullptr);
    // Appends a copy of the location; pos receives the new entry.
    static void Add(QoXMLDataLocationList* list, QoXMLDataLocationPos& pos,
                    const QoXMLDataLocation& location);
    // The same, taking the location over instead of copying it.
    static void Add(QoXMLDataLocationList* list, QoXMLDataLocationPos& pos,
                    QoXMLDataLocation&& location);
    // MakeLocation, then Add.
    static void AddNodeLocation(QoXMLDataLocationList* list, QoXMLDataLocationPos& pos, const QoXMLData* node,
                                const char16_t* name, bool addressesValue, const QoXMLData* root = nullptr);
    // pos receives the first entry, in list order, with the name (as text; a null stored name reads as
    // empty, a null name matches every entry) and the steps of node's location; the end when none has.
    static void Find(QoXMLDataLocationList* list, QoXMLDataLocationPos& pos, const QoXMLData* node,
                     const char16_t* name, bool addressesValue, const QoXMLData* root = nullptr);
    // pos receives the end of the list.
    static void End(const QoXMLDataLocationList* list, QoXMLDataLocationPos& pos);
    // The location at pos; the empty location for no position (and for the end).
    static const QoXMLDataLocation& GetEntry(const QoXMLDataLocationPos& pos);

    size_t GetCount() const noexcept { return count; }
    // A number that no other list of the process has had, copies included: a position kept beside it
    // is known to belong to this list while the list lives.
    uint64_t GetSerial() const noexcept { return serial; }
    const QoStringPool& GetStringPool() const noexcept { return pool; }

    QoXMLDataLocationList(const QoXMLDataLocationList&) = delete;
    QoXMLDataLocationList& operator=(const QoXMLDataLocationList&) = delete;

private:
    explicit QoXMLDataLocationList(const QoStringPool& pool);
    ~QoXMLDataLocationList();

    void Append(const QoXMLDataLocation& location);
    void Append(QoXMLDataLocation&& location);
    // Room for one more entry, taken from the current chunk (a new chunk when it is full).
    void* NewEntryStorage();
    void FreeEntries() noexcept;

    QoStringPool pool;
    // The texts InternString pooled last, with their lengths.
    struct RecentText
    {
        const char16_t* pooled = nullptr;
        size_t length = 0;
    };
    RecentText recentTexts[4];
    size_t nextRecent = 0;
    QoXMLDataLocationEntry sentinel;
    size_t count = 0;
    uint64_t serial;
    // The entries live in chunks of the list's own, since no entry leaves the list before the others:
    // a report's many small locations then cost no allocation each.
    static constexpr size_t EntriesPerChunk = 64;
    qovector<void*> chunks;
    size_t usedInChunk = EntriesPerChunk;
};
