/*
 * Keeps each child list as a ring closed by its sentinel, so linking and unlinking need no special
 * case for the first or last entry. NewEntry gives a loose entry, LinkBefore puts it in a ring,
 * Unlink loosens it again and FreeEntry returns it to the pool. The count is kept by hand beside
 * the pointers, and changes to a ring are announced through QoXMLData::NoteEdit first.
 */
#include "Libs/xmldata/src/QoXMLDataChildList.h"

#include <new>

#include "Libs/qocore/QoFixedBlockPool.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace
{
// Entries are the most numerous allocation of a tree: one per child.
constexpr size_t EntriesPerChunk = 2048;

QoFixedBlockPool& EntryPool()
{
    // Lives until the process ends: entries of trees that outlive static destruction stay valid.
    static QoFixedBlockPool* pool = new QoFixedBlockPool(sizeof(QoXMLDataChildEntry), EntriesPerChunk);
    return *pool;
}
} // namespace

QoXMLDataChildPos QoXMLDataChildList::NewEntry(QoXMLData* node)
{
    void* block = EntryPool().Allocate();
    if (block == nullptr)
        throw std::bad_alloc();
    return new (block) QoXMLDataChildEntry{nullptr, nullptr, node};
}

void QoXMLDataChildList::FreeEntry(QoXMLDataChildPos entry) noexcept
{
    if (entry != nullptr)
        EntryPool().Free(entry);
}

void QoXMLDataChildList::LinkBefore(QoXMLDataChildPos before, QoXMLDataChildPos entry) noexcept
{
    QoXMLData::NoteEdit();
    entry->next = before;
    entry->prev = before->prev;
    before->prev->next = entry;
    before->prev = entry;
    ++count;
}

void QoXMLDataChildList::Unlink(QoXMLDataChildPos entry) noexcept
{
    QoXMLData::NoteEdit();
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    entry->prev = nullptr;
    entry->next = nullptr;
    --count;
}

void QoXMLDataChildList::SpliceBefore(QoXMLDataChildPos before, QoXMLDataChildList& source,
                                      QoXMLDataChildPos first, QoXMLDataChildPos end, uint64_t n) noexcept
{
    // With before equal to first, the range would be linked to itself and drop out of the ring.
    if (first == end || before == first)
        return;
    QoXMLData::NoteEdit();
    // Read before end->prev is overwritten below. Moving [B, D) before A in A B C D makes C the
    // last, and the ring becomes B C A D.
    QoXMLDataChildPos last = end->prev;
    // Out of the source.
    first->prev->next = end;
    end->prev = first->prev;
    // In before the position.
    last->next = before;
    first->prev = before->prev;
    before->prev->next = first;
    before->prev = last;
    if (&source != this)
    {
        source.count -= n;
        count += n;
    }
}

void QoXMLDataChildList::Swap(QoXMLDataChildList& other) noexcept
{
    QoXMLData::NoteEdit();
    // Null marks an empty list, whose sentinel.next is the sentinel itself and must not be carried
    // into the other ring.
    QoXMLDataChildPos mine = IsEmpty() ? nullptr : sentinel.next;
    QoXMLDataChildPos mineLast = sentinel.prev;
    QoXMLDataChildPos theirs = other.IsEmpty() ? nullptr : other.sentinel.next;
    QoXMLDataChildPos theirsLast = other.sentinel.prev;
    // Saved now because Reset zeroes the count.
    uint64_t n = count;
    Reset();
    count = other.count;
    if (theirs != nullptr)
    {
        sentinel.next = theirs;
        sentinel.prev = theirsLast;
        // The outer entries still point at the other list's sentinel; the inner ones need no
        // change.
        theirs->prev = &sentinel;
        theirsLast->next = &sentinel;
    }
    other.Reset();
    other.count = n;
    if (mine != nullptr)
    {
        other.sentinel.next = mine;
        other.sentinel.prev = mineLast;
        mine->prev = &other.sentinel;
        mineLast->next = &other.sentinel;
    }
}

void QoXMLDataChildList::FreeLinkedEntries() noexcept
{
    QoXMLData::NoteEdit();
    QoXMLDataChildPos pos = sentinel.next;
    while (pos != &sentinel)
    {
        // Read first, as the entry's memory is back in the pool after FreeEntry.
        QoXMLDataChildPos next = pos->next;
        FreeEntry(pos);
        pos = next;
    }
    Reset();
}

void QoXMLDataKindIterator::Settle()
{
    while (!IsEnd() && pos->node->GetKind() != kind)
        QoXMLData::StepAfterVisit(pos);
}

void QoXMLDataKindIterator::Next()
{
    if (IsEnd())
        return;
    // Steps off the current match first, since Settle stays where the kind already fits.
    QoXMLData::StepAfterVisit(pos);
    Settle();
}
