#pragma once

// The information-set children of a node, as the validator sees them: the node's leading attributes,
// then the attributes that validation added (members of its document context), then either the other
// members or, when there are none, the node's own other children. A node whose context is expanded
// stands for its members: a walk that meets it yields what it expands to instead.
//
// The handle shares its implementation between copies until one of them moves (copy on write). The
// tree and the member lists must not change while a walk is under way.

#include <cstddef>
#include <cstdint>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"

class QoXMLData;
class QoXMLDataDocumentContext;
class QoXMLDataInfosetIterator;

class QoXMLDataInfosetIteratorImpl : public QoReferenceCounted
{
public:
    enum : int32_t
    {
        PhaseFinished = 0,
        PhaseOwnAttributes = 1,
        PhaseMemberAttributes = 2,
        PhaseOwnChildren = 3,
        PhaseMembers = 4,
    };

    // Iterator records are small and made per walk: they come from a fixed-block pool.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;

    explicit QoXMLDataInfosetIteratorImpl(QoXMLData* walked) noexcept : node(walked) {}
    QoXMLDataInfosetIteratorImpl(const QoXMLDataInfosetIteratorImpl& other);
    ~QoXMLDataInfosetIteratorImpl() override;

    void First();
    void Next();
    bool IsValid() const noexcept { return valid; }
    QoXMLData* Current() const
    {
        if (nested != nullptr && nested->valid)
            return nested->Current();
        return current;
    }

    int32_t phase = PhaseFinished;
    QoXMLData* node;
    QoXMLDataChildPos childPos = nullptr;
    QoXMLDataChildPos memberPos = nullptr;
    QoXMLDataInfosetIteratorImpl* nested = nullptr; // one counted reference
    // What the own position reports, kept by each move: a step reads no node twice.
    QoXMLData* current = nullptr;
    bool valid = false;

private:
    bool OwnPositionValid(const QoXMLDataDocumentContext* context) const;
    // Leaves the current own position (and what it expanded to).
    void MoveOwn();
    // Brings the walk onto the next node to report.
    void Settle();
    void Report(QoXMLData* node) noexcept
    {
        current = node;
        valid = true;
    }
    void DropNested() noexcept;
};

class QoXMLDataInfosetIterator
{
public:
    QoXMLDataInfosetIterator() noexcept = default;
    QoXMLDataInfosetIterator(const QoXMLDataInfosetIterator& other) noexcept = default;
    QoXMLDataInfosetIterator& operator=(const QoXMLDataInfosetIterator& other) = default;

    // A new walk over the node's children, not started: call First.
    static QoXMLDataInfosetIterator ForNode(QoXMLData* node);

    void First();
    void Next();
    bool IsValid() const { return impl && impl->IsValid(); }
    QoXMLData* Current() const { return impl ? impl->Current() : nullptr; }
    // A shared implementation is replaced by a copy of its own.
    void MakeUnique();
    bool IsNull() const noexcept { return impl.IsNull(); }
    QoXMLDataInfosetIteratorImpl* GetImpl() const noexcept { return impl.GetPointer(); }

private:
    QoRefHandle<QoXMLDataInfosetIteratorImpl> impl;
};
