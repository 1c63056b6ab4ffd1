/*
 * Turns a tree of content nodes into an automaton and steps through it with the names of an
 * element's children. QoDFA::Build numbers the leaves by position, computes first, last and follow
 * sets, and keeps the tree; CompileTable then needs both the tree and the follow sets, and drops
 * the latter. QoDFASubsets::Run makes the full state table from them, and when the limits are
 * passed a QoDFAPositionDtran works out states as they are met. QoDFACursor walks a chain of
 * automata through these tables, and QoDFACompletionSearch moves a cursor about to find a path
 * that takes in the existing children. Node blocks, small slot arrays and the column memo pointer
 * are kept per thread.
 */
#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <unordered_set>

#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"

// ---- tokens ----

bool QoDFATokenImpl::Overlaps(const QoDFATokenImpl& other) const
{
    // Kind 4 is a wildcard, which decides through Matches instead of by comparing text. When both
    // tokens are wildcards this first test wins, so other is asked about this token's own names.
    if (other.GetKind() == 4)
        return other.Matches(GetLocalName(), GetNamespace());
    if (GetKind() == 4)
        return Matches(other.GetLocalName(), other.GetNamespace());
    return GetLocalName() == other.GetLocalName() && GetNamespace() == other.GetNamespace();
}

// ---- nodes ----

namespace
{
// The thread's kept node blocks, by size in steps of blockStep bytes. Plain data, so that a node
// dropped while the thread ends (after the keeper below has gone) still finds it, closed.
struct NodeBlocks
{
    // With eight steps of 16 bytes, nodes of up to 128 bytes have a list; larger ones go to the
    // heap.
    static constexpr size_t blockStep = 16;
    static constexpr size_t sizes = 8;
    struct Block
    {
        // The link is written into the dropped block itself, so a kept block needs no extra
        // memory. The smallest step has room for a pointer.
        Block* next;
    };
    // One singly linked list for each step count, indexed by steps - 1: blocks of 48 bytes (3
    // steps) hang from heads[2].
    Block* heads[sizes];
    // Length of each list, compared with keptBlocks before another block is kept. It must change
    // together with heads.
    size_t counts[sizes];
    // Set once this thread's NodeBlockKeeper has been constructed, that is, once there is
    // something that will free the lists.
    bool opened;
    bool closed;
};
// Zero initialisation gives empty lists with both flags false, so a thread needs no set-up before
// its first node.
thread_local NodeBlocks nodeBlocks = {};

// Gives the kept blocks back to the heap when the thread ends; from then on nodes go straight to
// the heap.
struct NodeBlockKeeper
{
    ~NodeBlockKeeper()
    {
        // Closed before the lists are emptied, so that a node deleted from here on goes to the
        // heap and not to a list that is no longer freed.
        nodeBlocks.closed = true;
        for (size_t i = 0; i < NodeBlocks::sizes; ++i)
            while (NodeBlocks::Block* block = nodeBlocks.heads[i])
            {
                nodeBlocks.heads[i] = block->next;
                ::operator delete(block);
            }
        // Keeps the counts true to the now empty lists, so KeptBlockCount answers 0 afterwards.
        std::fill(std::begin(nodeBlocks.counts), std::end(nodeBlocks.counts), size_t(0));
    }
};

// Rounds up to whole steps: 1 and 16 bytes give 1, 17 gives 2, 128 gives 8, 129 gives 9 and so
// falls outside the lists. A size of 0 gives 0, which callers must test before using steps - 1 as
// an index.
size_t NodeSizeOf(size_t size)
{
    return (size + NodeBlocks::blockStep - 1) / NodeBlocks::blockStep;
}
} // namespace

// Takes the most recently dropped block of the same step from this thread's list, and asks the
// heap when that list is empty.
void* QoDFANode::operator new(size_t size)
{
    const size_t steps = NodeSizeOf(size);
    // This range test must agree with the one in operator delete. A block allocated here has just
    // its own size, which may be less than a full step, so it must not enter a list.
    if (steps == 0 || steps > NodeBlocks::sizes)
        return ::operator new(size);
    NodeBlocks& kept = nodeBlocks;
    if (NodeBlocks::Block* block = kept.heads[steps - 1])
    {
        kept.heads[steps - 1] = block->next;
        --kept.counts[steps - 1];
        return block;
    }
    // Of the full step, so that the block may be kept and handed to any node of its step.
    return ::operator new(steps* NodeBlocks::blockStep);
}

// Keeps the block on the list of the thread that deletes the node, which need not be the thread
// that made it. The size must round to the same step as it did in operator new.
void QoDFANode::operator delete(void* block, size_t size) noexcept
{
    const size_t steps = NodeSizeOf(size);
    NodeBlocks& kept = nodeBlocks;
    // The block goes back to the heap if its size has no list, if the thread's lists are closed,
    // or if its list already holds keptBlocks blocks.
    if (steps == 0 || steps > NodeBlocks::sizes || kept.closed || kept.counts[steps - 1] >= keptBlocks)
    {
        ::operator delete(block);
        return;
    }
    if (!kept.opened)
    {
        // Made on the thread's first kept block, so that it is destroyed when the thread ends.
        static thread_local NodeBlockKeeper keeper;
        kept.opened = true;
    }
    // The node's destructor has run by now, so its memory is free to hold the link.
    auto* node = static_cast<NodeBlocks::Block*>(block);
    node->next = kept.heads[steps - 1];
    kept.heads[steps - 1] = node;
    ++kept.counts[steps - 1];
}

// Sums the lists of the calling thread; blocks kept by other threads are not counted.
size_t QoDFANode::KeptBlockCount()
{
    size_t total = 0;
    for (const size_t count : nodeBlocks.counts)
        total += count;
    return total;
}

// Appends at the tail, so children keep the order in which they were added. Null is ignored.
void QoDFAGroupNode::AddChild(QoDFANode* node)
{
    if (node == nullptr)
        return;
    // Cut from whatever it was linked to before, since the new tail must end the list.
    node->next = nullptr;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

void QoDFAGroupNode::DeleteChildren()
{
    for (QoDFANode* node = head; node;)
    {
        // Read before the delete, because operator delete may write its own link into the node's
        // memory.
        QoDFANode* following = node->next;
        delete node;
        node = following;
    }
    head = tail = nullptr;
}

// One child that may be empty is enough. A choice without children is not nullable.
bool QoDFAOrNode::IsNullable() const
{
    for (QoDFANode* node = GetFirstChild(); node; node = node->next)
        if (node->IsNullable())
            return true;
    return false;
}

// Every child must be able to be empty, so a sequence without children is nullable.
bool QoDFACatNode::IsNullable() const
{
    for (QoDFANode* node = GetFirstChild(); node; node = node->next)
        if (!node->IsNullable())
            return false;
    return true;
}

// A leaf holds a set of just its own position, and its token is told the same position. The member
// token is read because the parameter has been moved from.
QoDFALeafNode::QoDFALeafNode(int32_t position, QoDFAToken token) : token(std::move(token))
{
    positions.Insert(static_cast<uint32_t>(position));
    if (QoDFATokenImpl* impl = this->token.Get())
        impl->position = position;
}

// ---- the automaton ----

QoDFA::~QoDFA() = default;

namespace
{
// Whether the follow sets of a tree this small stay within limit however they fall, so that they
// need not be counted before they are made. With A calls that add a follow set (at most two per
// node), P positions and W = P / 64 words a set, the count takes W words an interned set and at
// most (A + 1) W a union, one union per position of each call: W (A + A P (A + 1)) words in all,
// more than the sets themselves ever take. Trees of more than 4,096 nodes or positions are counted.
bool FollowSetsFit(const QoDFANode* root, uint32_t endPosition, size_t limit)
{
    constexpr uint64_t cap = 4096;
    // Positions run from 0 to endPosition, hence the one added.
    const uint64_t positions = uint64_t(endPosition) + 1;
    if (positions > cap)
        return false;
    uint64_t nodes = 0;
    QoDFAScratch<const QoDFANode*> waiting;
    // An explicit stack is used instead of recursion, so a deep tree costs no call depth here.
    std::vector<const QoDFANode*>& stack = *waiting;
    stack.push_back(root);
    while (!stack.empty())
    {
        const QoDFANode* node = stack.back();
        stack.pop_back();
        if (++nodes > cap)
            return false;
        for (const QoDFANode* child = node->GetFirstChild(); child; child = child->next)
            stack.push_back(child);
    }
    // For example 5 nodes and 10 positions give calls = 10 and words = 1, so the bound is 10 + 10
    // * 10 * 11 = 1110 words. At the cap of 4,096 for both, the product is about 1.8e13, which
    // fits in 64 bits.
    const uint64_t calls = 2 * nodes, words = (positions + 63) / 64;
    return words * (calls + calls * positions * (calls + 1)) <= uint64_t(limit);
}
} // namespace

// Runs the steps in the order they depend on each other: positions, then follow sets, then the
// check. The automaton takes the tree only when all have passed; the pointer returned stays owned
// by it, and null means no tree, a passed limit or a failed check.
QoDFANode* QoDFA::Build()
{
    std::unique_ptr<QoDFANode> built(BuildTree());
    if (!built)
        return nullptr;
    // The root's last child must be the leaf of the end position. IsNullable and IsIncomplete
    // later recognise a possible end by finding this position in a set.
    endPosition = static_cast<uint32_t>(built->GetLastChild()->GetPosition());
    // Indexed directly by position, with null tokens until ComputePositions fills in those of the
    // leaves.
    tokens.assign(endPosition + 1, QoDFAToken());
    ComputePositions(built.get());
    // Under a limit the sets are counted first without being made: a model past it is refused
    // before they take the memory.
    if (followEntryLimit != SIZE_MAX && !FollowSetsFit(built.get(), endPosition, followEntryLimit))
        FindFollowPositions(built.get(), true);
    if (!followOverflow)
    {
        // Starts afresh through Assign, so nothing of the counting pass is left in the sets made
        // here.
        FindFollowPositions(built.get(), false);
        follow.ReleaseTables();
    }
    if (followOverflow)
    {
        follow.Clear();
        FollowLimitReached(followEntryLimit);
        return nullptr;
    }
    // An exception from the check leaves with the tree destroyed by its owner here.
    if (!Check(built.get(), follow))
        return nullptr;
    root = std::move(built);
    return root.get();
}

// Works from the leaves upward, since a group's first and last sets are unions of its children's.
// It also records the token of each leaf and registers a counter for each occurrence node.
void QoDFA::ComputePositions(QoDFANode* node)
{
    switch (node->GetKind())
    {
    // A choice can begin and end with whatever one of its children can.
    case QoDFANode::KindChoice:
    {
        auto* group = static_cast<QoDFAGroupNode*>(node);
        for (QoDFANode* child = group->GetFirstChild(); child; child = child->next)
        {
            ComputePositions(child);
            group->first.UnionWith(child->GetFirstPositions());
            group->last.UnionWith(child->GetLastPositions());
        }
        break;
    }
    case QoDFANode::KindSequence:
    {
        auto* group = static_cast<QoDFAGroupNode*>(node);
        // True while each child so far may be empty, and only then does the next child add to
        // first. For a?, b at positions 1 and 2, first becomes {1, 2}, while last starts as {1}
        // and is replaced by {2} because b is not nullable.
        bool allNullable = true;
        for (QoDFANode* child = group->GetFirstChild(); child; child = child->next)
        {
            const bool nullable = child->IsNullable();
            ComputePositions(child);
            if (allNullable)
                group->first.UnionWith(child->GetFirstPositions());
            if (nullable)
                group->last.UnionWith(child->GetLastPositions());
            else
            {
                // A child that cannot be empty hides the ends of all children before it, so last
                // is replaced and not extended.
                group->last = child->GetLastPositions();
                allNullable = false;
            }
        }
        break;
    }
    case QoDFANode::KindName:
    case QoDFANode::KindWildcard:
        tokens[static_cast<size_t>(node->GetPosition())] = node->GetToken();
        break;
    case QoDFANode::KindOccurrence:
    {
        // The child comes first, because the counter copies first and last sets that must be
        // complete by then.
        auto* counted = static_cast<QoDFACountedNode*>(node);
        if (QoDFANode* child = counted->GetFirstChild())
            ComputePositions(child);
        QoDFACounter counter;
        counter.minimum = static_cast<uint32_t>(counted->GetMin());
        counter.maximum = static_cast<uint32_t>(counted->GetMax());
        counter.effectiveMinimum = counted->GetEffectiveMin();
        counter.effectiveMaximum = counted->GetEffectiveMax();
        counter.first = counted->GetFirstPositions();
        counter.last = counted->GetLastPositions();
        // An occurrence node without a child records 0 here.
        counter.compositor = counted->GetFirstChild() ? counted->GetFirstChild()->GetCompositor() : 0;
        counter.owner = this;
        RegisterCounter(std::move(counter));
        break;
    }
    default:
        break;
    }
}

// Resets the sets and the overflow flag and then walks the tree, either counting words only or
// making the sets.
void QoDFA::FindFollowPositions(QoDFANode* node, bool counting)
{
    follow.Assign(endPosition + 1, counting);
    followOverflow = false;
    ComputeFollowPositions(node);
}

// Lets every position in positions be followed by all of set. The set is interned once and handed
// on by number, so positions that share a follow set need not each hold a copy.
void QoDFA::AddFollow(const QoDFABits& positions, const QoDFABits& set)
{
    if (followOverflow || positions.IsEmpty() || set.IsEmpty())
        return;
    const uint32_t number = follow.Intern(set);
    positions.ForEach(
        [&](uint32_t p)
        {
            // The limit counts the words of the distinct sets: it bounds the memory they take.
            if (!followOverflow && p < follow.size())
                follow.Unite(p, number);
            // Tested after each position, as a single call can add many unions. The flag makes the
            // remaining positions, and the rest of the tree walk, do nothing.
            if (follow.GetWords() > followEntryLimit)
                followOverflow = true;
        });
}

// Adds what may come after each position: in a sequence the first positions of the next child, in
// a loop those of the loop itself. It reads the first and last sets, so ComputePositions must have
// run.
void QoDFA::ComputeFollowPositions(QoDFANode* node)
{
    if (followOverflow)
        return;
    switch (node->GetKind())
    {
    case QoDFANode::KindChoice:
        for (QoDFANode* child = node->GetFirstChild(); child; child = child->next)
            ComputeFollowPositions(child);
        break;
    case QoDFANode::KindSequence:
    {
        // The positions after which the next child can start. For a, b?, c at 1, 2, 3 it goes {1},
        // then {1, 2}, so position 1 is followed by {2, 3} and position 2 by {3}.
        QoDFABits running;
        for (QoDFANode* child = node->GetFirstChild(); child; child = child->next)
        {
            ComputeFollowPositions(child);
            // For the first child running is still empty and AddFollow returns at once.
            AddFollow(running, child->GetFirstPositions());
            if (followOverflow)
                return;
            if (child->IsNullable())
                running.UnionWith(child->GetLastPositions());
            else
                running = child->GetLastPositions();
        }
        break;
    }
    case QoDFANode::KindOccurrence:
    {
        auto* counted = static_cast<QoDFACountedNode*>(node);
        if (QoDFANode* child = counted->GetFirstChild())
            ComputeFollowPositions(child);
        // Loops are never unrolled: the bounds live in the counter record.
        if (static_cast<uint32_t>(counted->GetMax()) > 1)
            AddFollow(counted->GetLastPositions(), counted->GetFirstPositions());
        break;
    }
    default:
        break;
    }
}

// Tries the whole table first and falls back on stepping by position sets when Run gives up at a
// limit. Run then still leaves the columns, columnOf and the start state that the fallback is
// built from.
void QoDFA::CreateTable(const QoDFAFollowSets& followSets, const QoDFANode* tree)
{
    QoDFASubsets found;
    if (!found.Run(*this, followSets, tree, limits))
    {
        table = std::make_unique<QoDFAPositionDtran>(this, std::move(found), followSets);
        return;
    }
    // A model that is not deterministic can have more states than positions: the cells are as wide
    // as the larger of the two needs.
    const size_t largest = std::max<size_t>(endPosition, found.states.size() - 1);
    if (largest <= 255)
        table = std::make_unique<Dtran_T<unsigned char>>(this);
    else if (largest <= 65535)
        table = std::make_unique<Dtran_T<unsigned short>>(this);
    else
        table = std::make_unique<Dtran_T<unsigned int>>(this);
    table->Adopt(std::move(found));
}

// Needs a tree kept by Build and does nothing without one.
void QoDFA::CompileTable(bool deleteTree)
{
    if (!root)
        return;
    CreateTable(follow, root.get());
    // Once the tree is gone, IsNullable answers false and GetInitialPositions gives an empty set,
    // so ask them before this or keep the tree.
    if (deleteTree)
        root.reset();
    // The follow sets end here, so compiling another table needs another Build.
    follow.Clear();
}

// The end position among the root's first positions means that the content can end before it has
// begun.
bool QoDFA::IsNullable() const
{
    return root && root->GetFirstPositions().Contains(endPosition);
}

void QoDFA::GetInitialPositions(QoDFABits& out) const
{
    out.Clear();
    if (!root)
        return;
    out = root->GetFirstPositions();
    // The end position stands for no child, so it is not handed out as a place to start.
    out.Remove(endPosition);
}

const std::vector<QoDFAToken>& QoDFA::GetUniqueTokens() const
{
    // A lasting empty list, so that a reference can be returned even without a table.
    static const std::vector<QoDFAToken> none;
    return table ? table->GetUniqueTokens() : none;
}

const QoDFAToken& QoDFA::NullToken()
{
    static const QoDFAToken none;
    return none;
}

// Without a table the cursor has no automata, and its Step answers false.
QoDFACursor QoDFA::NewCursor()
{
    return table ? QoDFACursor(this) : QoDFACursor();
}

// ---- the table ----

namespace
{
bool SameView(std::u16string_view a, std::u16string_view b)
{
    // The empty test keeps memcmp from being called with the null pointer of a default view.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

// Only the length of the namespace enters the hash. Equal local names in namespaces of equal
// length meet in the same slot and are told apart by SameView.
size_t ColumnHash(std::u16string_view localName, std::u16string_view ns)
{
    uint64_t hash = 0xcbf29ce484222325ull ^ ns.size();
    for (const char16_t c : localName)
        hash = (hash ^ c) * 0x100000001b3ull;
    // Callers mask off the low bits, so higher bits are folded into them first.
    return static_cast<size_t>(hash ^ (hash >> 29));
}
} // namespace

static thread_local QoDFAColumnMemo* columnMemo = nullptr;

// Returned by reference, so that a caller can install its memo for the thread and take it away
// again. While it is null, FindUnique always searches the columns.
QoDFAColumnMemo*& QoDFACurrentColumnMemo()
{
    return columnMemo;
}

// Finds the column of an exact name, or null. When the thread has a memo and the views are the
// very ones offered to it, the answer may come from the memo without hashing the text.
const QoDFAToken* QoDFADtran::FindUnique(std::u16string_view localName, std::u16string_view ns) const
{
    // Compares addresses and lengths, not characters: equal text held elsewhere takes the ordinary
    // search.
    const auto sameText = [](std::u16string_view a, std::u16string_view b)
    { return a.data() == b.data() && a.size() == b.size(); };
    QoDFAColumnMemo* memo = columnMemo;
    if (memo == nullptr || localName.data() == nullptr || !sameText(localName, memo->offeredLocalName) ||
        !sameText(ns, memo->offeredNamespace))
        return FindColumn(localName, ns);
    const uint64_t mixed = reinterpret_cast<uintptr_t>(localName.data()) * 0x9E3779B97F4A7C15ull ^
                           reinterpret_cast<uintptr_t>(this) * 0xC2B2AE3D27D4EB4Full;
    // The table's address is mixed in as well, so one name used with several tables tends to
    // spread over different slots.
    QoDFAColumnMemo::Slot& slot = memo->slots[(mixed >> 40) % QoDFAColumnMemo::slotCount];
    // A slot is known by addresses alone, so the offered text must stay unchanged, and the table
    // alive, for as long as the memo is in use.
    if (slot.table == this && slot.localName == localName.data() && slot.localSize == localName.size() &&
        slot.ns == ns.data() && slot.nsSize == ns.size())
        return slot.column;
    const QoDFAToken* column = FindColumn(localName, ns);
    // Overwrites whatever the slot held. A null column is stored too, so a name without a column
    // is also answered from the memo next time.
    slot = {this, localName.data(), ns.data(), localName.size(), ns.size(), column};
    return column;
}

// Probes from the name's hash slot to the next ones until the name or an empty slot is met.
// AdoptColumns leaves at least half of the slots empty, so the loop ends.
const QoDFAToken* QoDFADtran::FindColumn(std::u16string_view localName, std::u16string_view ns) const
{
    if (columnSlots.empty())
        return nullptr;
    const size_t mask = columnSlots.size() - 1;
    for (size_t at = ColumnHash(localName, ns) & mask;; at = (at + 1) & mask)
    {
        const ColumnSlot& slot = columnSlots[at];
        if (slot.column == UINT32_MAX)
            return nullptr;
        if (SameView(slot.localName, localName) && SameView(slot.ns, ns))
            return &uniqueTokens[slot.column];
    }
}

size_t QoDFABitsHash::operator()(const QoDFABits& set) const
{
    uint64_t hash = 0xcbf29ce484222325ull;
    // Entries without bits are passed over, so a set's hash depends on its members and not on
    // empty entries left in it.
    for (const QoDFABits::Entry& entry : set.Entries())
        if (entry.bits != 0)
            hash = (hash ^ entry.base ^ (entry.bits * 0x9E3779B97F4A7C15ull)) * 0x100000001b3ull;
    return static_cast<size_t>(hash);
}

// ---- follow sets ----

QoDFANumberTable::Slot* QoDFANumberTable::FreeSlot(uint64_t key, bool same)
{
    // At most three quarters full: a probe meets an empty slot soon.
    if ((count + 1) * 4 > slots.size() * 3)
        Grow();
    // The mask needs a size that is a power of two: Grow starts at 16 and doubles. The 13th entry
    // in 16 slots makes it grow, since 13 * 4 = 52 exceeds 16 * 3 = 48; an empty table grows at
    // its first entry.
    const size_t mask = slots.size() - 1;
    for (size_t at = Home(key, mask);; at = (at + 1) & mask)
    {
        Slot& slot = slots[at];
        if (slot.number == 0)
        {
            ++count;
            return &slot;
        }
        // With same false the probe goes past equal keys, so several entries may share one key.
        if (same && slot.key == key)
            return &slot;
    }
}

namespace
{
// Arrays of at most this many slots are kept for the thread's next tables, a few of them.
constexpr size_t spareSlots = 64;
constexpr size_t spareCount = 4;
} // namespace

// The arrays belong to the thread, so tables can exchange them without locking.
std::vector<QoDFANumberTable::Slot>& QoDFANumberTable::Spare(size_t i)
{
    static thread_local std::vector<Slot> spares[spareCount];
    return spares[i];
}

// Hands a small array to the first free place among the spares, old entries and all; Grow wipes it
// when it is taken up again.
void QoDFANumberTable::clear()
{
    count = 0;
    if (!slots.empty() && slots.size() <= spareSlots)
        for (size_t i = 0; i < spareCount; ++i)
            if (std::vector<Slot>& spare = Spare(i); spare.empty())
            {
                spare.swap(slots);
                return;
            }
    // Swapping with a temporary releases the memory, which clearing the vector would not do.
    std::vector<Slot>().swap(slots);
}

// An empty table takes a spare array if there is one. Otherwise the array is doubled and every
// entry is placed anew, because its home depends on the mask.
void QoDFANumberTable::Grow()
{
    if (slots.empty())
        for (size_t i = 0; i < spareCount; ++i)
            if (std::vector<Slot>& spare = Spare(i); !spare.empty())
            {
                std::fill(spare.begin(), spare.end(), Slot());
                slots.swap(spare);
                return;
            }
    std::vector<Slot> old(std::max<size_t>(16, slots.size() * 2));
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& entry : old)
    {
        if (entry.number == 0)
            continue;
        size_t at = Home(entry.key, mask);
        // No keys are compared here: each old entry simply needs a free slot of its own.
        while (slots[at].number != 0)
            at = (at + 1) & mask;
        slots[at] = entry;
    }
}

void QoDFAFollowSets::Assign(size_t count, bool countOnly)
{
    // Must come before the two lines below, since Clear also resets counting and empties the
    // position table.
    Clear();
    counting = countOnly;
    of.assign(count, 0);
    // A model's positions make about three sets each (the sets interned, and the unions of a
    // position's follow sets as they grow): room for them at once instead of a doubling after
    // another, each of which moves every set made so far. Bounded, so that a large model does not
    // take room it may not use.
    sets.reserve(std::min<size_t>(count * 3 + 1, 4096));
}

void QoDFAFollowSets::Clear()
{
    // Number 0 is the empty set, so a position holding 0 has nothing following it yet.
    sets.assign(1, Set());
    sets[0].shared = true;
    of.clear();
    index.clear();
    unions.clear();
    words = 0;
    counting = false;
}

// Gives equal sets the same number, found by hash and then confirmed by comparing the bits. An
// empty set is always number 0.
uint32_t QoDFAFollowSets::Intern(const QoDFABits& set)
{
    if (set.IsEmpty())
        return 0;
    // Counting, each set given counts on its own: more than made, never less.
    if (counting)
        return Add(QoDFABits(), set.Entries().size(), true);
    const size_t hash = QoDFABitsHash()(set);
    if (const uint32_t known = index.Find(hash, [&](uint32_t n) { return sets[n].bits.Equals(set); }))
        return known;
    const uint32_t number = Add(set, set.Entries().size(), true);
    index.Insert(hash, number);
    return number;
}

// Replaces the position's set by its union with set number. Four ways are tried, cheapest first:
// take the set as it is, reuse a known union, grow the position's own set, or make a new one.
void QoDFAFollowSets::Unite(size_t position, uint32_t number)
{
    const uint32_t current = of[position];
    if (number == 0 || current == number)
        return;
    uint32_t result = 0;
    if (current == 0)
        result = number;
    else if (const uint32_t known = unions.Find((uint64_t(current) << 32) | number);
             known != 0 && !sets[known].gone)
        result = known;
    else if (sets[current].uses == 1 && !sets[current].shared)
    {
        // The position's own set grows in place, under a new number: the unions found with the old
        // one stay true of it.
        const size_t before = sets[current].size;
        QoDFABits grown = std::move(sets[current].bits);
        sets[current].gone = true;
        // While counting there are no bits to unite, so the sizes are added: sets of 2 and 3
        // entries count as 5 even if they overlap. This is never less than the real union.
        size_t size = before + sets[number].size;
        if (!counting)
        {
            grown.UnionWith(sets[number].bits);
            size = grown.Entries().size();
        }
        // The old set's storage lives on in the grown one, so its size is taken off before the new
        // set is added.
        words -= before;
        result = Add(std::move(grown), size, false);
    }
    else
    {
        QoDFABits united;
        size_t size = sets[current].size + sets[number].size;
        if (!counting)
        {
            united = sets[current].bits;
            united.UnionWith(sets[number].bits);
            size = united.Entries().size();
        }
        result = Add(std::move(united), size, false);
        // Another position holding the same set and given the same number will reuse this result.
        // It then has two uses and is no longer grown in place.
        unions.Assign((uint64_t(current) << 32) | number, result);
    }
    // The uses tell whether a set belongs to one position alone, so the position must leave its
    // old set as it enters the new one. Set 0 is not counted on leaving.
    if (current != 0)
        --sets[current].uses;
    ++sets[result].uses;
    of[position] = result;
}

// Finds the states as sets of positions, each reached from another by one column. For a, b at
// positions 1 and 2 with the end at 3, state 1 is {1}, a leads to state 2 = {2} and b to state 3 =
// {3}; the cells are (0, 0, 2) and (1, 1, 3). It returns false once a limit is passed.
bool QoDFASubsets::Run(const QoDFA& owner, const QoDFAFollowSets& follow, const QoDFANode* root,
                       const QoDFATableLimits& limits)
{
    const uint32_t end = owner.GetEndPosition();
    columnOf.assign(static_cast<size_t>(end) + 1, noColumn);
    std::map<std::pair<std::u16string, std::u16string>, uint32_t> columnByKey;
    // Positions 0 and end are left out and keep noColumn, so no name ever leads on from them.
    for (uint32_t p = 1; p < end; ++p)
    {
        const QoDFAToken& token = owner.GetTokenAt(p);
        if (token.IsNull())
            continue;
        // A wildcard's column is its own: its local name is its position.
        auto [where, added] = columnByKey.emplace(
            std::pair<std::u16string, std::u16string>(token.GetLocalName(), token.GetNamespace()),
            static_cast<uint32_t>(columns.size()));
        // The first position with a name makes its column; later ones share it, and columns are
        // numbered in order of position.
        if (added)
        {
            QoDFAToken column = token;
            column.SetIndex(static_cast<int32_t>(where->second));
            columns.push_back(column);
        }
        // A name token counts for the column of its own name when it takes that name; a wildcard
        // token only for its own column.
        if (token.GetKind() == 4 || token.Matches(token.GetLocalName(), token.GetNamespace()))
            columnOf[p] = where->second;
    }
    // A deque keeps each set in place, so that the index of the states found holds pointers.
    std::deque<QoDFABits> found(2);
    // State 0 stays the empty set, which stands for failure, and state 1 is the start.
    found[1] = root->GetFirstPositions();
    // Holds pointers but hashes and compares the sets they point to, so a set in found must not
    // change after it has been entered.
    std::unordered_map<const QoDFABits*, uint32_t, QoDFABitsHash, QoDFABitsEqual> known;
    known.emplace(&found[0], 0);
    known.emplace(&found[1], 1);
    std::vector<QoDFABits> next(columns.size());
    // By column, while a state's successors are found: the one follow set that the column's
    // positions have shown so far, many when they showed more than one (then next holds their
    // union). A column taken by one position, or by positions of one follow set, goes to the state
    // of that set, found once for the whole construction: a repeated choice of n names makes its n
    // cells without n unions of n positions.
    constexpr uint32_t none = 0xFFFFFFFFu;
    // Both marks lie at the very top of the number range, away from the set numbers, which count
    // up from 0.
    constexpr uint32_t many = 0xFFFFFFFEu;
    std::vector<uint32_t> single(columns.size(), none);
    std::unordered_map<uint32_t, uint32_t> stateOfSet;
    std::vector<uint32_t> touched;
    size_t work = 0;
    // found grows inside this loop, so it also visits the states added on the way and ends when a
    // pass over the last one adds no more.
    for (size_t c = 1; c < found.size(); ++c)
    {
        touched.clear();
        found[c].ForEach(
            [&](uint32_t f)
            {
                const uint32_t column = f < columnOf.size() ? columnOf[f] : noColumn;
                if (column == noColumn || f >= follow.size() || follow[f].IsEmpty())
                    return;
                const uint32_t set = follow.SetOf(f);
                uint32_t& seen = single[column];
                if (seen == none)
                {
                    seen = set;
                    touched.push_back(column);
                    return;
                }
                if (seen == set)
                    return;
                if (seen != many)
                {
                    // The second distinct set turns the column into a union: it starts as a copy
                    // of the first, and the present one is added below.
                    next[column] = follow.GetSet(seen);
                    work += next[column].Entries().size();
                    seen = many;
                }
                next[column].UnionWith(follow[f]);
                work += follow[f].Entries().size();
            });
        // New states are numbered in column order, whatever the order in which the positions met
        // the columns.
        std::sort(touched.begin(), touched.end());
        for (const uint32_t column : touched)
        {
            const uint32_t set = single[column];
            // Reset here for just the columns touched, so the next state starts clean without a
            // pass over all of them.
            single[column] = none;
            uint32_t target = 0;
            if (set != many)
            {
                const auto memo = stateOfSet.find(set);
                if (memo != stateOfSet.end())
                    target = memo->second;
                else
                {
                    const QoDFABits& successor = follow.GetSet(set);
                    work += successor.Entries().size();
                    auto where = known.find(&successor);
                    if (where == known.end())
                    {
                        found.push_back(successor);
                        where = known.emplace(&found.back(), static_cast<uint32_t>(found.size() - 1)).first;
                    }
                    target = where->second;
                    stateOfSet.emplace(set, target);
                }
            }
            else
            {
                work += next[column].Entries().size(); // and again for finding it among the states
                auto where = known.find(&next[column]);
                if (where == known.end())
                {
                    found.push_back(std::move(next[column]));
                    where = known.emplace(&found.back(), static_cast<uint32_t>(found.size() - 1)).first;
                }
                // Emptied whether the set was moved away or already known, since the next state
                // starts its union in the same place.
                next[column].Clear();
                target = where->second;
            }
            // Rows count from 0 while states count from 1, so state c fills row c - 1. State 0 has
            // no row.
            cells.push_back({static_cast<uint32_t>(c - 1), column, target});
        }
        // Tested after each completed state, so the last state may carry the figures somewhat past
        // a limit before the run stops.
        if (found.size() > limits.states || found.size() * columns.size() > limits.cells ||
            work > limits.work)
        {
            // Only the empty and the start state are kept, as the caller then works out the others
            // while stepping.
            found.resize(2);
            cells.clear();
            states.assign(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
            return false;
        }
    }
    states.assign(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}

// Works out a single transition: the union of the follow sets of those positions in state that
// belong to column. An empty result means that there is no transition.
void QoDFASubsets::Successor(const QoDFABits& state, uint32_t column, const std::vector<uint32_t>& columnOf,
                             const QoDFAFollowSets& follow, QoDFABits& out)
{
    out.Clear();
    state.ForEach(
        [&](uint32_t f)
        {
            if (f < columnOf.size() && columnOf[f] == column && f < follow.size())
                out.UnionWith(follow[f]);
        });
}

void QoDFADtran::AdoptColumns(std::vector<QoDFAToken>&& columns)
{
    uniqueTokens = std::move(columns);
    wildcards.clear();
    size_t capacity = 8;
    // At least twice as many slots as tokens: 5 tokens give 16 slots. The size stays a power of
    // two for the mask.
    while (capacity < uniqueTokens.size() * 2)
        capacity <<= 1;
    columnSlots.assign(capacity, ColumnSlot());
    const size_t mask = capacity - 1;
    for (size_t i = 0; i < uniqueTokens.size(); ++i)
    {
        const QoDFAToken& token = uniqueTokens[i];
        const std::u16string_view localName = token.GetLocalName();
        const std::u16string_view ns = token.GetNamespace();
        for (size_t at = ColumnHash(localName, ns) & mask;; at = (at + 1) & mask)
        {
            ColumnSlot& slot = columnSlots[at];
            if (slot.column == UINT32_MAX)
            {
                // The slot holds views of the token's text, so uniqueTokens must keep its tokens
                // for as long as the slots are used.
                slot = {localName, ns, static_cast<uint32_t>(i)};
                break;
            }
            // A name met again keeps its first column.
            if (SameView(slot.localName, localName) && SameView(slot.ns, ns))
                break;
        }
        // Gathered in column order, which is the order in which Next tries them.
        if (token.GetKind() == 4)
            wildcards.push_back(token);
    }
}

// Takes over the columns, states and cells of a finished run. It returns false before moving
// anything if the cells are too narrow for the state numbers.
bool QoDFADtran::Adopt(QoDFASubsets&& found)
{
    const size_t width = GetCellWidth();
    // One-byte cells hold numbers up to 255: 256 states still fit, as the largest number is 255,
    // and 257 do not.
    if (width == 0 || (width < 4 && found.states.size() - 1 > (size_t(1) << (8 * width)) - 1))
        return false;
    AdoptColumns(std::move(found.columns));
    Dstates = std::move(found.states);
    for (const QoDFASubsets::Cell& cell : found.cells)
        SetCell(cell.row, cell.column, cell.next);
    return true;
}

bool QoDFADtran::Build(const QoDFAFollowSets& follow, const QoDFANode* root)
{
    QoDFASubsets found;
    return found.Run(*owner, follow, root, owner->GetTableLimits()) && Adopt(std::move(found));
}

// Returns the state reached by a name, or 0 if there is none. An exact name comes before the
// wildcards, and tokenOut is written only when a transition is found.
int32_t QoDFADtran::Next(int32_t state, std::u16string_view localName, std::u16string_view ns,
                         QoDFAToken* tokenOut) const
{
    // State -1 means that nothing has been stepped yet, and it behaves like start state 1.
    if (state == -1)
        state = 1;
    if (state <= 0 || static_cast<size_t>(state) >= Dstates.size())
        return 0;
    if (const QoDFAToken* own = FindUnique(localName, ns))
    {
        const auto result = static_cast<int32_t>(
            GetCell(static_cast<size_t>(state - 1), static_cast<size_t>(own->GetIndex())));
        if (result != 0)
        {
            if (tokenOut)
                *tokenOut = *own;
            return result;
        }
    }
    // Also reached when the name has a column but no transition from this state, so a wildcard may
    // still take it.
    for (const QoDFAToken& wildcard : wildcards)
    {
        if (!wildcard.Matches(localName, ns))
            continue;
        const auto result = static_cast<int32_t>(
            GetCell(static_cast<size_t>(state - 1), static_cast<size_t>(wildcard.GetIndex())));
        if (result != 0)
        {
            if (tokenOut)
                *tokenOut = wildcard;
            return result;
        }
    }
    return 0;
}

// A state outside the table gives the empty set instead of failing.
const QoDFABits& QoDFADtran::GetStateSet(int32_t state) const
{
    if (state == -1)
        state = 1;
    return state >= 0 && static_cast<size_t>(state) < Dstates.size() ? Dstates[static_cast<size_t>(state)]
                                                                     : QoDFABits::GetEmpty();
}

// Lists the tokens that can come next by name, leaving out null tokens and those with an empty
// local name.
void QoDFADtran::GetTokensAt(std::vector<QoDFAToken>& out, int32_t state) const
{
    if (state == 0)
        return;
    GetStateSet(state).ForEach(
        [&](uint32_t p)
        {
            const QoDFAToken& token = owner->GetTokenAt(p);
            if (!token.IsNull() && !token.GetLocalName().empty())
                out.push_back(token);
        });
}

// Unlike GetTokensAt, this passes on the token of each position except 0, also null ones and those
// without a name.
void QoDFADtran::GetAllTokensAt(std::vector<QoDFAToken>& out, int32_t state) const
{
    if (state == 0)
        return;
    GetStateSet(state).ForEach(
        [&](uint32_t p)
        {
            if (p != 0)
                out.push_back(owner->GetTokenAt(p));
        });
}

// Content may end in a state only if its set holds the end position. The failure state 0 counts as
// incomplete.
bool QoDFADtran::IsIncomplete(int32_t state) const
{
    if (state == 0)
        return true;
    return !GetStateSet(state).Contains(owner->GetEndPosition());
}

// ---- stepping by position sets ----

QoDFAPositionDtran::QoDFAPositionDtran(QoDFA* owner, QoDFASubsets&& found,
                                       const QoDFAFollowSets& followSets)
    : QoDFADtran(owner), columnOf(std::move(found.columnOf)), follow(followSets)
{
    // Only the columns are taken over; there are no cells, because Next computes each transition
    // from the follow sets.
    AdoptColumns(std::move(found.columns));
    states.emplace_back();
    states.push_back(found.states.size() > 1 ? found.states[1] : QoDFABits());
    // known points at elements of states, so the container must keep them in place while it grows.
    known.emplace(&states[0], 0);
    known.emplace(&states[1], 1);
}

// Gives a set the number it had before, or the next free one. Although const, it adds to states
// and known, so stepping can change the table, and state numbers follow the order in which sets
// are first met.
int32_t QoDFAPositionDtran::Intern(QoDFABits&& set) const
{
    const auto found = known.find(&set);
    if (found != known.end())
        return found->second;
    const auto state = static_cast<int32_t>(states.size());
    states.push_back(std::move(set));
    known.emplace(&states.back(), state);
    return state;
}

// Keeps the rules of QoDFADtran::Next for -1, for 0 and for exact names before wildcards, but
// makes the successor set at each call.
int32_t QoDFAPositionDtran::Next(int32_t state, std::u16string_view localName, std::u16string_view ns,
                                 QoDFAToken* tokenOut) const
{
    if (state == -1)
        state = 1;
    if (state <= 0 || static_cast<size_t>(state) >= states.size())
        return 0;
    const QoDFABits& from = states[static_cast<size_t>(state)];
    QoDFABits next;
    if (const QoDFAToken* own = FindUnique(localName, ns))
    {
        QoDFASubsets::Successor(from, static_cast<uint32_t>(own->GetIndex()), columnOf, follow, next);
        if (!next.IsEmpty())
        {
            if (tokenOut)
                *tokenOut = *own;
            return Intern(std::move(next));
        }
    }
    for (const QoDFAToken& wildcard : wildcards)
    {
        if (!wildcard.Matches(localName, ns))
            continue;
        QoDFASubsets::Successor(from, static_cast<uint32_t>(wildcard.GetIndex()), columnOf, follow, next);
        if (!next.IsEmpty())
        {
            if (tokenOut)
                *tokenOut = wildcard;
            return Intern(std::move(next));
        }
    }
    return 0;
}

const QoDFABits& QoDFAPositionDtran::GetStateSet(int32_t state) const
{
    if (state == -1)
        state = 1;
    return state >= 0 && static_cast<size_t>(state) < states.size() ? states[static_cast<size_t>(state)]
                                                                    : QoDFABits::GetEmpty();
}

// ---- the cursor ----

QoDFACursor::QoDFACursor(QoDFA* automaton)
{
    // Null leaves the chain empty, and the cursor then accepts no name.
    if (automaton)
    {
        automata.push_back(automaton);
        Reset();
    }
}

// Goes back to before the first name of the first automaton, whose counts alone are reset here.
void QoDFACursor::Reset()
{
    index = 0;
    savedIndex = 0;
    state = -1;
    failedState = -1;
    savedState = -1;
    if (!automata.empty())
        automata.front()->ResetCounts();
}

QoDFADtran* QoDFACursor::CurrentTable() const
{
    return index < automata.size() ? automata[index]->GetTable() : nullptr;
}

// Tries the name in the current automaton and, if that one may end here, in the next. With a chain
// of a? and then b, the name b fails in the first, which may be empty, and is taken by the second.
bool QoDFACursor::Step(std::u16string_view localName, std::u16string_view ns, QoDFAToken* tokenOut)
{
    for (;;)
    {
        QoDFADtran* table = CurrentTable();
        // State 0 is final: after a failure every further step fails until the cursor is reset,
        // moved or restored.
        if (table == nullptr || state == 0)
            return false;
        const int32_t next = table->Next(state, localName, ns, tokenOut);
        if (next != 0)
        {
            failedState = 0;
            state = next;
            return true;
        }
        // Remembered so that the expected tokens can still be listed after the failure.
        failedState = state;
        state = 0;
        // An automaton may be left only in a state where its content can end, and only if another
        // one follows.
        if (table->IsIncomplete(failedState) || index + 1 >= automata.size())
            return false;
        state = -1;
        ++index;
    }
}

// After a failure the state before it is judged. Even when the current automaton may end, each
// later one must also accept empty content.
bool QoDFACursor::IsIncomplete() const
{
    QoDFADtran* table = CurrentTable();
    if (table == nullptr)
        return false;
    if (table->IsIncomplete(state != 0 ? state : failedState))
        return true;
    for (size_t i = index + 1; i < automata.size(); ++i)
        if (automata[i]->GetTable() && automata[i]->GetTable()->IsIncomplete(-1))
            return true;
    return false;
}

void QoDFACursor::GetStateTokens(std::vector<QoDFAToken>& out) const
{
    QoDFADtran* table = CurrentTable();
    if (table == nullptr)
        return;
    const int32_t at = state != 0 ? state : failedState;
    if (at != 0)
        table->GetAllTokensAt(out, at);
}

void QoDFACursor::GetExpectedTokens(std::vector<QoDFAToken>& out) const
{
    QoDFADtran* table = CurrentTable();
    if (table == nullptr)
        return;
    // After a failure only the tokens of the state that refused the name are listed, not those of
    // later automata.
    if (state == 0)
    {
        if (failedState != 0)
            table->GetTokensAt(out, failedState);
        return;
    }
    table->GetTokensAt(out, state);
    if (table->IsIncomplete(state))
        return;
    // A later automaton is reached only across those before it that may stay empty.
    for (size_t i = index + 1; i < automata.size(); ++i)
        if (QoDFADtran* later = automata[i]->GetTable())
        {
            later->GetTokensAt(out, -1);
            if (later->IsIncomplete(-1))
                break;
        }
}

// Brings back the state, index and counters saved by GetInsertableTokens, which must have saved
// them first.
void QoDFACursor::Restore()
{
    state = savedState;
    index = savedIndex;
    if (savedIndex < automata.size())
        automata[savedIndex]->RestoreCounters();
}

// Lists the tokens that may be put at the cursor's place. With a mode other than 0, and if the
// first of names fits here, a token is kept only if the names after it can still be stepped;
// otherwise every expected token that has a name is listed. The cursor is returned to its saved
// place.
bool QoDFACursor::GetInsertableTokens(const std::vector<std::pair<std::u16string, std::u16string>>& names,
                                      int32_t mode, std::vector<QoDFAToken>& out)
{
    savedState = state;
    savedIndex = index;
    if (index < automata.size())
        automata[index]->SaveCounters();
    // The tokens' names as views: the tokens hold them, and a state may have a great many.
    using NameView = std::pair<std::u16string_view, std::u16string_view>;
    struct NameViewHash
    {
        size_t operator()(const NameView& name) const
        {
            const std::hash<std::u16string_view> hash;
            return hash(name.first) * 31 + hash(name.second);
        }
    };
    std::unordered_set<NameView, NameViewHash> seen;
    // True only the first time a name is seen, so each name is listed once.
    auto enters = [&](const QoDFAToken& token)
    { return seen.emplace(token.GetLocalName(), token.GetNamespace()).second; };
    bool firstAcceptable = false;
    if (mode != 0 && !names.empty())
    {
        firstAcceptable = StepName(names[0].first, names[0].second);
        // The step was only a trial, so the cursor goes back before anything is listed.
        Restore();
    }
    if (firstAcceptable)
    {
        // In mode 1 the token goes before names[0], so all names must follow it. In other modes it
        // takes the place of names[0] and checking starts at names[1].
        const size_t first = mode == 1 ? 0 : 1;
        // By automaton of the chain and state set: equal sets of two automata are different states.
        using Key = std::pair<uint32_t, QoDFABits>;
        // Tokens that lead to the same place share one verdict, so the names are stepped only once
        // for it.
        std::map<Key, bool, bool (*)(const Key&, const Key&)> cache(
            [](const Key& a, const Key& b)
            { return a.first != b.first ? a.first < b.first : a.second.Less(b.second); });
        std::vector<QoDFAToken> expected;
        GetExpectedTokens(expected);
        for (const QoDFAToken& token : expected)
        {
            // Each token is tried from the saved place, whatever the trial before it did to the
            // cursor.
            Restore();
            const bool wildcard = token.GetKind() == 4;
            const bool stepped = wildcard || StepName(token.GetLocalName(), token.GetNamespace());
            QoDFABits key;
            // Every state of the table has its own key: a model that is not deterministic has
            // states numbered beyond its positions.
            if (QoDFADtran* table = CurrentTable(); table && state > 0 && table->HasState(state))
                key = table->GetStateSet(state);
            const Key place(index, key);
            auto found = cache.find(place);
            if (found == cache.end())
            {
                // Stands as it is when no names are left to check, as in a mode other than 1 with
                // a single name.
                bool verdict = stepped;
                for (size_t i = first; i < names.size(); ++i)
                {
                    verdict = StepName(names[i].first, names[i].second);
                    if (!verdict)
                        break;
                }
                found = cache.emplace(place, verdict).first;
            }
            if (found->second && (wildcard || enters(token)))
                out.push_back(token);
        }
        Restore();
        return true;
    }
    std::vector<QoDFAToken> expected;
    GetExpectedTokens(expected);
    for (const QoDFAToken& token : expected)
        if (!token.GetLocalName().empty() && enters(token))
            out.push_back(token);
    Restore();
    return true;
}

// ---- completion search ----

bool QoDFACompletionSearch::Run(QoXMLData* element, int32_t& count)
{
    // Searches for a path through the automata that takes in the element's children in order, with
    // further elements assumed where needed. For a model a, b and a single child b, the path is a
    // then b, so count becomes 2.
    count = 0;
    for (QoDFA* automaton : cursor->GetAutomata())
        automaton->SetCounterMode(0);
    bool answer = false;
    QoXMLDataChildEntry* child = element->BeginChildren();
    if (SkipNonElements(element, child))
    {
        // Without child elements there is nothing to search, and only the text decides; count
        // stays 0.
        if (element->IsEnd(child))
        {
            // Text held by the element itself counts as its only child.
            const char16_t* text = element->HasChildren() ? nullptr : element->GetText();
            answer = textAllowed || text == nullptr ||
                     QoXMLCharsAndTokens_1_0::GetInstance()->AllWhitespace(text, -1, nullptr);
        }
        else if (Expand(nullptr, element, child))
        {
            // Puts the step that has consumed the most children on top of the heap, so the search
            // goes on from the path that is furthest along.
            auto less = [](const Step* a, const Step* b) { return a->consumed < b->consumed; };
            while (!heap.empty())
            {
                std::pop_heap(heap.begin(), heap.end(), less);
                const Step* top = heap.back();
                heap.pop_back();
                if (!element->IsEnd(top->child))
                {
                    // Expand fails only on text that is not allowed between the children, which no
                    // other path could avoid, so the whole search ends.
                    if (!Expand(top, element, top->child))
                        break;
                    continue;
                }
                // All children are consumed at this point. A path that fails verification is
                // dropped and the next step in the heap is tried.
                if (!verify || Verify(top))
                {
                    count = top->depth;
                    answer = true;
                    break;
                }
            }
        }
    }
    Clear();
    return answer;
}

// Puts the cursor where a step left it, or at the very start for null. If the table does not know
// the step's state, the cursor's present state is kept.
void QoDFACompletionSearch::PlaceCursor(const Step* from)
{
    if (from == nullptr)
    {
        cursor->Reset();
        return;
    }
    const std::vector<QoDFA*>& automata = cursor->GetAutomata();
    int32_t state = cursor->GetState();
    if (from->index < automata.size() && automata[from->index]->GetTable() &&
        automata[from->index]->GetTable()->HasState(from->state))
        state = from->state;
    cursor->MoveTo(from->index, state);
}

// Makes a new step for each token that may come next. A token that matches the child consumes it;
// another token stands for an element that is assumed, and the child waits for a later step.
bool QoDFACompletionSearch::Expand(const Step* from, QoXMLData* element, QoXMLDataChildEntry* child)
{
    PlaceCursor(from);
    const std::u16string_view childName = child->node->GetLocalName() ? child->node->GetLocalName() : u"";
    const char16_t* childURI = child->node->GetNamespaceURI();
    const std::u16string_view childNamespace = childURI ? childURI : u"";
    std::vector<QoDFAToken> expected;
    cursor->GetExpectedTokens(expected);
    for (const QoDFAToken& token : expected)
    {
        if (token.GetLocalName().empty() && token.GetNamespace().empty())
            continue;
        // Needed for each token, since the step taken for the token before moved the cursor.
        PlaceCursor(from);
        int32_t consumed = from ? from->consumed : 0;
        QoXMLDataChildEntry* at = child;
        cursor->StepName(token.GetLocalName(), token.GetNamespace());
        if (token.Matches(childName, childNamespace))
        {
            at = at->next;
            if (!SkipNonElements(element, at))
                return false;
            ++consumed;
        }
        // A place reached again with the same number of children consumed leads nowhere new.
        // Dropping it keeps loops in the model from making steps without end.
        if (MarkVisited(cursor->GetState(), cursor->GetIndex(), consumed))
        {
            // steps owns each step through a pointer of its own, so the addresses held by the heap
            // and by parent stay valid as the vector grows.
            steps.push_back(std::make_unique<Step>(
                Step{cursor->GetState(), cursor->GetIndex(), std::u16string(token.GetLocalName()),
                     std::u16string(token.GetNamespace()), at, consumed, from ? from->depth + 1 : 1, from}));
            heap.push_back(steps.back().get());
            // Must be the same ordering as in Run, or pop_heap would not work on a proper heap.
            std::push_heap(heap.begin(), heap.end(),
                           [](const Step* a, const Step* b) { return a->consumed < b->consumed; });
        }
    }
    return true;
}

// Returns true the first time a state of an automaton is seen with this number of consumed
// children.
bool QoDFACompletionSearch::MarkVisited(int32_t state, uint32_t index, int32_t consumed)
{
    std::vector<int32_t>& counts = visited[{state, index}];
    if (std::find(counts.begin(), counts.end(), consumed) != counts.end())
        return false;
    counts.push_back(consumed);
    return true;
}

// Replays the whole path from the start in counter mode 1, whereas the search itself runs in mode
// 0. After a failure mode 0 is set again, so that the search can go on.
bool QoDFACompletionSearch::Verify(const Step* last)
{
    for (QoDFA* automaton : cursor->GetAutomata())
        automaton->SetCounterMode(1);
    cursor->Reset();
    std::vector<const Step*> path;
    for (const Step* step = last; step; step = step->parent)
        path.push_back(step);
    // The path was gathered from the last step back to the first, so it is read in reverse.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (!cursor->StepName((*it)->localName, (*it)->ns))
        {
            for (QoDFA* automaton : cursor->GetAutomata())
                automaton->SetCounterMode(0);
            cursor->Reset();
            return false;
        }
    return true;
}

// Moves child on to the next element or to the end and returns true for both. It returns false,
// with child left at the spot, on text other than white space where text is not allowed.
bool QoDFACompletionSearch::SkipNonElements(QoXMLData* element, QoXMLDataChildEntry*& child) const
{
    for (; !element->IsEnd(child); child = child->next)
    {
        QoXMLData* node = child->node;
        const int32_t kind = node->GetKind();
        if (kind == QoXMLDataKind::Element)
            return true;
        if ((kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData) && !textAllowed)
        {
            const char16_t* text = node->GetText();
            if (text != nullptr && !QoXMLCharsAndTokens_1_0::GetInstance()->AllWhitespace(text, -1, nullptr))
                return false;
        }
    }
    return true;
}

void QoDFACompletionSearch::Clear()
{
    visited.clear();
    // Dropped before the steps, as the heap only points to them.
    heap.clear();
    // Taken from the back, so each step goes before the parent it points to.
    while (!steps.empty())
        steps.pop_back();
    for (QoDFA* automaton : cursor->GetAutomata())
        automaton->SetCounterMode(2);
}
