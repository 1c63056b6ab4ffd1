#pragma once

// The child list of a data node: a circular doubly linked list of small entries whose sentinel lies
// inside the owning node, so an empty list costs no allocation and the end position is the sentinel.
// Entries come from one process-wide fixed-block pool.

#include <cstdint>

class QoXMLData;

struct QoXMLDataChildEntry
{
    QoXMLDataChildEntry* prev;
    QoXMLDataChildEntry* next;
    QoXMLData* node; // null in the sentinel
};

// A position in a child list; the sentinel is the end.
using QoXMLDataChildPos = QoXMLDataChildEntry*;

class QoXMLDataChildList
{
public:
    QoXMLDataChildList() noexcept { Reset(); }
    // The sentinel refers to itself: a list is never copied or moved bitwise.
    QoXMLDataChildList(const QoXMLDataChildList&) = delete;
    QoXMLDataChildList& operator=(const QoXMLDataChildList&) = delete;
    // Frees the entries that remain; their nodes are the owner's business.
    ~QoXMLDataChildList() { FreeEntries(); }

    // A new entry holding the node, not linked anywhere; throws std::bad_alloc.
    static QoXMLDataChildPos NewEntry(QoXMLData* node);
    static void FreeEntry(QoXMLDataChildPos entry) noexcept;

    QoXMLDataChildPos Begin() const noexcept { return sentinel.next; }
    QoXMLDataChildPos End() const noexcept { return const_cast<QoXMLDataChildEntry*>(&sentinel); }
    QoXMLDataChildPos Last() const noexcept { return sentinel.prev; }
    bool IsEmpty() const noexcept { return count == 0; }
    uint64_t Count() const noexcept { return count; }

    // Links a free entry before the position.
    void LinkBefore(QoXMLDataChildPos before, QoXMLDataChildPos entry) noexcept;
    // Takes the entry out of this list; the entry keeps its node and is not freed.
    void Unlink(QoXMLDataChildPos entry) noexcept;
    // Moves the entries [first, end) of source (which may be this list) before the position; n is
    // their number.
    void SpliceBefore(QoXMLDataChildPos before, QoXMLDataChildList& source, QoXMLDataChildPos first,
                      QoXMLDataChildPos end, uint64_t n) noexcept;
    // Exchanges the entries of two lists.
    void Swap(QoXMLDataChildList& other) noexcept;
    // Frees every entry without touching their nodes; the list is empty afterwards. Most lists that
    // a tree's teardown meets are empty already (their entries went into the parent's list).
    void FreeEntries() noexcept
    {
        if (sentinel.next != &sentinel)
            FreeLinkedEntries();
    }

private:
    void FreeLinkedEntries() noexcept;
    void Reset() noexcept
    {
        sentinel.prev = &sentinel;
        sentinel.next = &sentinel;
        sentinel.node = nullptr;
        count = 0;
    }

    QoXMLDataChildEntry sentinel;
    uint64_t count;
};

// Iterator over the children of one kind: {position, end, kind}.
struct QoXMLDataKindIterator
{
    QoXMLDataChildPos pos = nullptr;
    QoXMLDataChildPos end = nullptr;
    int32_t kind = 0;

    bool IsEnd() const noexcept { return pos == nullptr || pos == end || pos->node == nullptr; }
    QoXMLData* Node() const noexcept { return IsEnd() ? nullptr : pos->node; }
    // Steps to the next child of the kind, or to the end. Every child left behind is released by the
    // walk protocol (QoXMLData::StepAfterVisit), so a child that replaces itself is met in turn; a
    // lazily scanned child may throw the scanner's error here.
    void Next();
    // Moves on from pos (included) to the first child of the kind.
    void Settle();
};
