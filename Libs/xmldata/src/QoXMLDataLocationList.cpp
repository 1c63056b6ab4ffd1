/*
 * Keeps node locations in a circular doubly linked list whose sentinel serves as both head and
 * end. Entries are built in place in chunks of raw storage, so they keep their address until the
 * whole list is freed and positions can point straight at them. The names and steps that the list
 * builds itself are interned in its own pool, and lookups rely on that by comparing step names as
 * pointers. The static functions accept a null list and answer with a null result, an empty
 * location or a cleared position.
 */
#include "Libs/xmldata/src/QoXMLDataLocationList.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "Libs/xmldata/src/QoXMLData.h"

namespace
{
// Lets a null name compare equal to an empty one.
std::u16string_view TextOf(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// Numbers start at 1 and stay distinct across threads, because the increment is a single atomic
// operation.
uint64_t NextSerial()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}
} // namespace

// An empty list is a sentinel linked to itself, so appending and walking need no special case for
// it. Each list gets a serial of its own, including the copies made by Assign.
QoXMLDataLocationList::QoXMLDataLocationList(const QoStringPool& pool)
    : pool(pool), sentinel{&sentinel, &sentinel, QoXMLDataLocation()}, serial(NextSerial())
{
}

QoXMLDataLocationList::~QoXMLDataLocationList()
{
    FreeEntries();
}

// Entries live in raw chunks, so their destructors are run by hand before the chunks are released
// with the same alignment they were allocated with.
void QoXMLDataLocationList::FreeEntries() noexcept
{
    QoXMLDataLocationEntry* entry = sentinel.next;
    while (entry != &sentinel)
    {
        // Read before the destructor ends the entry's lifetime.
        QoXMLDataLocationEntry* next = entry->next;
        entry->~QoXMLDataLocationEntry();
        entry = next;
    }
    for (void* chunk : chunks)
        ::operator delete(chunk, std::align_val_t{alignof(QoXMLDataLocationEntry)});
    chunks.clear();
    // A full count with no chunks makes the next append allocate one.
    usedInChunk = EntriesPerChunk;
    sentinel.prev = &sentinel;
    sentinel.next = &sentinel;
    count = 0;
}

// Returns the next free slot without claiming it; the caller raises usedInChunk once the entry
// exists. Calling it again before that gives the same slot.
void* QoXMLDataLocationList::NewEntryStorage()
{
    if (usedInChunk == EntriesPerChunk)
    {
        // Room for the pointer is made first, so that push_back cannot throw and leak the new
        // block.
        chunks.reserve(chunks.size() + 1);
        chunks.push_back(::operator new(EntriesPerChunk * sizeof(QoXMLDataLocationEntry),
                                        std::align_val_t{alignof(QoXMLDataLocationEntry)}));
        usedInChunk = 0;
    }
    return static_cast<QoXMLDataLocationEntry*>(chunks.back()) + usedInChunk;
}

void QoXMLDataLocationList::Append(const QoXMLDataLocation& location)
{
    // The slot counts as used only once the entry is made: a copy that throws leaves it free.
    auto* entry = new (NewEntryStorage()) QoXMLDataLocationEntry{sentinel.prev, &sentinel, location};
    ++usedInChunk;
    // In an empty list sentinel.prev is the sentinel itself, so this also sets the first entry.
    sentinel.prev->next = entry;
    sentinel.prev = entry;
    ++count;
}

void QoXMLDataLocationList::Append(QoXMLDataLocation&& location)
{
    auto* entry = new (NewEntryStorage()) QoXMLDataLocationEntry{sentinel.prev, &sentinel, std::move(location)};
    ++usedInChunk;
    sentinel.prev->next = entry;
    sentinel.prev = entry;
    ++count;
}

QoXMLDataLocationList* QoXMLDataLocationList::Create()
{
    // The names of a list's locations are a few hundred texts (documents, elements, attributes): its
    // pool's table is made for them at once rather than doubled and filled again on the way.
    QoStringPool pool(1, PoolBlockUnits, false);
    pool.ReserveTexts(PooledTexts);
    return new QoXMLDataLocationList(pool);
}

void QoXMLDataLocationList::Destroy(QoXMLDataLocationList*& list)
{
    delete list;
    list = nullptr;
}

void QoXMLDataLocationList::Assign(QoXMLDataLocationList*& target, const QoXMLDataLocationList* source)
{
    if (target == source)
        return;
    // The copy is complete before the old list goes: a failed copy leaves the target as it was.
    QoXMLDataLocationList* copy = nullptr;
    if (source != nullptr)
    {
        // Copied locations keep their name pointers, so the copy is built on the source's pool.
        copy = new QoXMLDataLocationList(source->pool);
        try
        {
            for (const QoXMLDataLocationEntry* e = source->sentinel.next; e != &source->sentinel; e = e->next)
                copy->Append(e->location);
        }
        catch (...)
        {
            delete copy;
            throw;
        }
    }
    Destroy(target);
    target = copy;
}

const char16_t* QoXMLDataLocationList::InternString(QoXMLDataLocationList* list, const char16_t* text)
{
    if (list == nullptr)
        return nullptr;
    if (text == nullptr || *text == 0)
        return list->pool.InternText(text, -1);
    // A list's texts are mostly the names of the one or two documents its locations are in: the
    // last few texts pooled are compared first, by length and then as one block of units.
    const size_t length = std::char_traits<char16_t>::length(text);
    for (const RecentText& recent : list->recentTexts)
        if (recent.pooled != nullptr && recent.length == length &&
            std::memcmp(recent.pooled, text, length * sizeof(char16_t)) == 0)
            return recent.pooled;
    const char16_t* pooled = list->pool.InternText(text, static_cast<long long>(length));
    // Overwrites the slots in turn, so the text pooled longest ago is dropped first.
    list->recentTexts[list->nextRecent] = {pooled, length};
    list->nextRecent = (list->nextRecent + 1) % std::size(list->recentTexts);
    return pooled;
}

void QoXMLDataLocationList::MakeLocation(QoXMLDataLocationList* list, QoXMLDataLocation& location,
                                         const QoXMLData* node, const char16_t* name, bool addressesValue,
                                         const QoXMLData* root, QoXMLDataLocationStepCache* cache)
{
    // BuildSteps appends, so steps left from an earlier use must go first; with a null list the
    // caller gets this empty location.
    location = QoXMLDataLocation();
    if (list == nullptr)
        return;
    location.SetName(list->pool.InternText(name, -1));
    location.BuildSteps(list->pool, node, root, addressesValue, true, cache);
}

void QoXMLDataLocationList::Add(QoXMLDataLocationList* list, QoXMLDataLocationPos& pos,
                                const QoXMLDataLocation& location)
{
    if (list == nullptr)
    {
        pos.DeletePointerAndClear();
        return;
    }
    list->Append(location);
    // The entry just appended is the one before the sentinel.
    pos = QoXMLDataLocationPos(list->sentinel.prev);
}

void QoXMLDataLocationList::Add(QoXMLDataLocationList* list, QoXMLDataLocationPos& pos,
                                QoXMLDataLocation&& location)
{
    if (list == nullptr)
    {
        pos.DeletePointerAndClear();
        return;
    }
    list->Append(std::move(location));
    pos = QoXMLDataLocationPos(list->sentinel.prev);
}

void QoXMLDataLocationList::AddNodeLocation(QoXMLDataLocationList* list, QoXMLDataLocationPos& pos,
                                            const QoXMLData* node, const char16_t* name, bool addressesValue,
                                            const QoXMLData* root)
{
    QoXMLDataLocation location;
    MakeLocation(list, location, node, name, addressesValue, root);
    Add(list, pos, std::move(location));
}

// Gives the first entry with the node's steps, or the end position when none matches. A null name
// accepts entries of every name; otherwise names are compared as texts.
void QoXMLDataLocationList::Find(QoXMLDataLocationList* list, QoXMLDataLocationPos& pos,
                                 const QoXMLData* node, const char16_t* name, bool addressesValue,
                                 const QoXMLData* root)
{
    End(list, pos);
    if (list == nullptr)
        return;
    QoXMLDataLocation wanted;
    // Built in the list's pool because step equality compares name pointers, not texts.
    wanted.BuildSteps(list->pool, node, root, addressesValue, true);
    for (QoXMLDataLocationEntry* e = list->sentinel.next; e != &list->sentinel; e = e->next)
    {
        if (name != nullptr && TextOf(e->location.GetName()) != TextOf(name))
            continue;
        if (e->location.GetSteps() == wanted.GetSteps())
        {
            pos = QoXMLDataLocationPos(e);
            return;
        }
    }
}

void QoXMLDataLocationList::End(const QoXMLDataLocationList* list, QoXMLDataLocationPos& pos)
{
    if (list == nullptr)
    {
        pos.DeletePointerAndClear();
        return;
    }
    // The cast is needed because a position holds a non-const entry pointer, even for a const
    // list.
    pos = QoXMLDataLocationPos(const_cast<QoXMLDataLocationEntry*>(&list->sentinel));
}

const QoXMLDataLocation& QoXMLDataLocationList::GetEntry(const QoXMLDataLocationPos& pos)
{
    QoXMLDataLocationEntry* entry = pos.GetListEntry();
    // The sentinel's own location is default-made and never filled, so the end position reads as
    // empty too.
    return entry ? entry->location : QoXMLDataLocation::GetEmpty();
}
