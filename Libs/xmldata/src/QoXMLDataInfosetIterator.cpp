/*
 * Walks the information-set children of a node, drawing on its own child list and on the members
 * of its document context, and puts what an expanded node stands for in that node's place. The
 * handle passes First and Next on to a counted implementation, which it copies beforehand when
 * others share it. There the phase tells which list the walk stands in; Settle goes forward until
 * there is a node to report, and MoveOwn leaves the position reported last. An expanded node gets
 * a nested implementation of the same kind, so walks recurse. First has to come before Next.
 */
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"

#include <new>

#include "Libs/qocore/QoFixedBlockPool.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"

namespace
{
QoFixedBlockPool& InfosetIteratorPool()
{
    // Lives until the process ends, like the child entries: walks may outlast static destruction.
    static QoFixedBlockPool* pool = new QoFixedBlockPool(sizeof(QoXMLDataInfosetIteratorImpl), 64);
    return *pool;
}

bool InfosetIsExpanded(const QoXMLData* node)
{
    const QoXMLDataDocumentContext* context = node->GetDocumentContext();
    return context != nullptr && context->IsExpanded();
}
} // namespace

void* QoXMLDataInfosetIteratorImpl::operator new(size_t size)
{
    // The pool hands out blocks of one size, so a larger request, as from a derived class, ends in
    // bad_alloc instead of overrunning a block.
    void* block = size <= sizeof(QoXMLDataInfosetIteratorImpl) ? InfosetIteratorPool().Allocate() : nullptr;
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void QoXMLDataInfosetIteratorImpl::operator delete(void* p, size_t /*size*/) noexcept
{
    InfosetIteratorPool().Free(p);
}

// The reference count starts afresh instead of being copied. The nested walk is shared, not
// cloned, so the copy takes a reference of its own; Next separates the two once one of them moves.
QoXMLDataInfosetIteratorImpl::QoXMLDataInfosetIteratorImpl(const QoXMLDataInfosetIteratorImpl& other)
    : QoReferenceCounted(), phase(other.phase), node(other.node), childPos(other.childPos),
      memberPos(other.memberPos), nested(other.nested), current(other.current), valid(other.valid)
{
    if (nested != nullptr)
        nested->AddRef();
}

QoXMLDataInfosetIteratorImpl::~QoXMLDataInfosetIteratorImpl()
{
    DropNested();
}

void QoXMLDataInfosetIteratorImpl::DropNested() noexcept
{
    QoXMLDataInfosetIteratorImpl* old = nested;
    nested = nullptr;
    if (old != nullptr)
        old->ReleaseRef();
}

bool QoXMLDataInfosetIteratorImpl::OwnPositionValid(const QoXMLDataDocumentContext* context) const
{
    switch (phase)
    {
    case PhaseOwnAttributes:
    case PhaseOwnChildren:
        return !node->IsEnd(childPos);
    case PhaseMemberAttributes:
    case PhaseMembers:
        return context != nullptr && memberPos != context->GetMembers().End();
    default:
        return false;
    }
}

void QoXMLDataInfosetIteratorImpl::First()
{
    DropNested();
    phase = PhaseFinished;
    childPos = node->BeginChildren();
    if (!node->IsEnd(childPos))
        phase = PhaseOwnAttributes;
    if (const QoXMLDataDocumentContext* context = node->GetDocumentContext())
    {
        memberPos = context->GetMembers().Begin();
        // An expanded node stands for its members alone. Attributes among them are the node's own,
        // defaulted by a DTD (those of an xi:include): they go with the node, not to its parent.
        if (context->IsExpanded())
        {
            while (memberPos != context->GetMembers().End() && memberPos->node != nullptr &&
                   memberPos->node->IsAttribute())
                memberPos = memberPos->next;
            // When the members are all attributes, memberPos is now at the end: the walk reports
            // nothing and a parent walk passes the node over.
            phase = PhaseMembers;
        }
        else if (phase == PhaseFinished)
            phase = PhaseMemberAttributes;
    }
    Settle();
}

void QoXMLDataInfosetIteratorImpl::Next()
{
    if (nested != nullptr && nested->valid)
    {
        // A copy of this walk may hold the same nested walk, which must not move along. The new
        // object shares the next level down, so its own Next finds a count above one there and
        // separates that level in turn.
        if (nested->refCount > 1)
        {
            QoXMLDataInfosetIteratorImpl* copy = new QoXMLDataInfosetIteratorImpl(*nested);
            // nested is a plain pointer, so the one reference it owns is entered by hand.
            copy->refCount = 1;
            DropNested();
            nested = copy;
        }
        nested->Next();
        if (nested->valid)
            return;
    }
    // The own position moves only when no nested walk has anything left: past a node that expands
    // to x and y it takes two calls.
    MoveOwn();
    Settle();
}

void QoXMLDataInfosetIteratorImpl::MoveOwn()
{
    DropNested();
    switch (phase)
    {
    case PhaseOwnAttributes:
    case PhaseOwnChildren:
        if (!node->IsEnd(childPos))
            QoXMLData::StepAfterVisit(childPos);
        break;
    case PhaseMemberAttributes:
    case PhaseMembers:
        if (OwnPositionValid(node->GetDocumentContext()))
            memberPos = memberPos->next;
        break;
    // A walk that is finished or was never started stays put, so Next leaves it invalid.
    default:
        break;
    }
}

void QoXMLDataInfosetIteratorImpl::Settle()
{
    current = nullptr;
    valid = false;
    // Moving over the node's own positions leaves its context where it is.
    const QoXMLDataDocumentContext* context = node->GetDocumentContext();
    for (;;)
    {
        QoXMLData* candidate = nullptr;
        switch (phase)
        {
        case PhaseOwnAttributes:
            if (!node->IsEnd(childPos) && childPos->node->IsAttribute())
            {
                Report(childPos->node);
                return;
            }
            phase = PhaseMemberAttributes;
            continue;
        case PhaseMemberAttributes:
            if (context == nullptr)
            {
                phase = PhaseOwnChildren;
                continue;
            }
            if (memberPos != context->GetMembers().End() && memberPos->node->IsAttribute())
            {
                Report(memberPos->node);
                return;
            }
            // Remaining members displace the own children. With own entries a, b and members d, m,
            // where a and d are attributes and nothing is expanded, the walk gives a, d, m;
            // without m it gives a, d, b.
            phase = memberPos != context->GetMembers().End() ? PhaseMembers : PhaseOwnChildren;
            continue;
        case PhaseOwnChildren:
            if (node->IsEnd(childPos))
            {
                phase = PhaseMembers;
                continue;
            }
            candidate = childPos->node;
            break;
        case PhaseMembers:
            if (context == nullptr || memberPos == context->GetMembers().End())
            {
                phase = PhaseFinished;
                return;
            }
            candidate = memberPos->node;
            break;
        default:
            return;
        }
        // A null node is reported as it stands, so the end of a walk must be told by IsValid, not
        // by a null Current.
        if (candidate == nullptr || !InfosetIsExpanded(candidate))
        {
            Report(candidate);
            return;
        }
        // An expanded node is replaced by its own information-set children; an empty one is passed over.
        QoXMLDataInfosetIterator inner;
        candidate->NewChildIterator(inner);
        inner.First();
        if (inner.IsValid())
        {
            // inner gives up its reference when it goes out of scope, so nested needs its own.
            // Current answers from nested while that is valid, not with the expanded node reported
            // here.
            nested = inner.GetImpl();
            nested->AddRef();
            Report(candidate);
            return;
        }
        MoveOwn();
    }
}

// ---- the handle ----

void QoXMLData::NewChildIterator(QoXMLDataInfosetIterator& out)
{
    out = QoXMLDataInfosetIterator::ForNode(this);
}

QoXMLDataInfosetIterator QoXMLDataInfosetIterator::ForNode(QoXMLData* node)
{
    QoXMLDataInfosetIterator out;
    // A null node leaves the handle null: First and Next then do nothing and IsValid is false.
    if (node != nullptr)
        out.impl = new QoXMLDataInfosetIteratorImpl(node);
    return out;
}

void QoXMLDataInfosetIterator::MakeUnique()
{
    if (impl && impl->refCount > 1)
        impl = new QoXMLDataInfosetIteratorImpl(*impl);
}

void QoXMLDataInfosetIterator::First()
{
    if (!impl)
        return;
    MakeUnique();
    impl->First();
}

void QoXMLDataInfosetIterator::Next()
{
    if (!impl)
        return;
    MakeUnique();
    impl->Next();
}
