/*
 * Stores and combines sets of positions as sorted lists of 64-bit words, with room for one word in
 * the set and a heap block beyond that. Lookups search the words by base, and the set operations
 * build a fresh list and swap it in, or extend the old one at its end. The base order must hold
 * after every change, since both search and merge rely on it. Words without bits may stay in a
 * list, so the comparisons and the iterator step over them. Iterators are objects from one shared
 * pool that point straight into a set's words.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoDFABits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "Libs/qocore/QoFixedBlockPool.h"

namespace
{
constexpr uint32_t qoDFABitsMask = 63;

class QoDFABitsIteratorImpl : public QoDFABits::Iterator::Impl
{
public:
    // Leaves bit at -1, before the first member, so Reset or Next has to run before GetCurrent.
    QoDFABitsIteratorImpl(const QoDFABits::Entry* first, const QoDFABits::Entry* last)
        : first(first), last(last), current(first)
    {
    }
    void Reset() override
    {
        current = first;
        bit = -1;
        Next();
    }
    bool AtEnd() const override { return current == last; }
    void Next() override
    {
        while (current != last)
        {
            // The search resumes one past the last member. A word with base 64 and bits 101
            // (binary) yields 64, then 66; after bit 63 the next word starts again at -1, and
            // words without bits fall through.
            while (++bit <= 63)
                if (current->bits >> bit & 1)
                    return;
            ++current;
            bit = -1;
        }
    }
    uint32_t GetCurrent() const override { return current->base + uint32_t(bit); }

    const QoDFABits::Entry* first;
    const QoDFABits::Entry* last;
    const QoDFABits::Entry* current;
    int32_t bit = -1;
};

QoFixedBlockPool& QoDFABitsIteratorPool()
{
    // Blocks are sized for this one iterator type, and copies as well as destruction go through
    // the same pool.
    static QoFixedBlockPool pool(sizeof(QoDFABitsIteratorImpl), 64);
    return pool;
}

QoDFABitsIteratorImpl* QoDFABitsNewIterator(const QoDFABitsIteratorImpl& from)
{
    void* block = QoDFABitsIteratorPool().Allocate();
    if (!block)
        throw std::bad_alloc();
    return new (block) QoDFABitsIteratorImpl(from);
}

// Null when no word has this base. A word that is found may still have no bits, so callers test
// the bits themselves.
const QoDFABits::Entry* QoDFABitsFind(const QoDFABits::Words& entries, uint32_t base)
{
    auto it = std::lower_bound(entries.begin(), entries.end(), base,
                               [](const QoDFABits::Entry& e, uint32_t b) { return e.base < b; });
    return it != entries.end() && it->base == base ? &*it : nullptr;
}
} // namespace

static_assert(std::is_trivially_copyable_v<QoDFABits::Entry>, "words are copied as bytes");

void QoDFABits::Words::reserve(size_t n)
{
    if (n <= capacity)
        return;
    // Keeps capacity at or below 2147483647, so that the 32-bit count * 2 of a growing list cannot
    // wrap.
    if (n > UINT32_MAX / 2)
        throw std::bad_alloc();
    Entry* grown = static_cast<Entry*>(std::malloc(n * sizeof(Entry)));
    if (!grown)
        throw std::bad_alloc();
    // Data() still answers the old place here, inline or heap, because heap is replaced only
    // afterwards. A failed allocation has thrown before anything changed.
    if (count)
        std::memcpy(grown, Data(), count * sizeof(Entry));
    std::free(heap);
    heap = grown;
    capacity = uint32_t(n);
}

QoDFABits::Entry* QoDFABits::Words::insert(const Entry* at, const Entry& e)
{
    // The place is kept as an index because reserve may free the block that at points into. For
    // the same reason e must not refer to a word of this list.
    const size_t index = size_t(at - Data());
    // Capacity is never below 1, so a full list has at least one word and doubling really grows
    // it.
    if (count == capacity)
        reserve(count * 2);
    Entry* place = Data() + index;
    std::memmove(place + 1, place, (count - index) * sizeof(Entry));
    *place = e;
    ++count;
    return place;
}

void QoDFABits::Words::append(const Entry* first, const Entry* last)
{
    const size_t n = size_t(last - first);
    if (!n)
        return;
    // At least doubles: with 3 of 4 places used, adding 2 words reserves 8, not 5. The source
    // words must lie outside this list, whose block may be freed here.
    if (count + n > capacity)
        reserve(std::max(count + n, size_t(capacity) * 2));
    std::memcpy(Data() + count, first, n * sizeof(Entry));
    count += uint32_t(n);
}

void QoDFABits::Words::erase(const Entry* at) noexcept
{
    Entry* place = Data() + (at - Data());
    std::memmove(place, place + 1, size_t(end() - place - 1) * sizeof(Entry));
    --count;
}

// Three moves rather than an exchange of pointers, since a single word lives inside the object and
// has to be carried along.
void QoDFABits::Words::swap(Words& other) noexcept
{
    Words held(std::move(other));
    other = std::move(*this);
    *this = std::move(held);
}

void QoDFABits::Words::AssignWider(const Entry* first, const Entry* last)
{
    // With count at 0, the reserve inside append has no old words to copy.
    count = 0;
    append(first, last);
}

void QoDFABits::Words::Release() noexcept
{
    std::free(heap);
    heap = nullptr;
    // Back to the state of a new list: no heap block and one inline place.
    count = 0;
    capacity = 1;
}

// The cast holds only for iterators made by NewIterator. The copy takes over the position and
// reads the same words.
QoDFABits::Iterator::Iterator(const Iterator& other)
    : impl(QoDFABitsNewIterator(static_cast<const QoDFABitsIteratorImpl&>(*other.impl)))
{
}

QoDFABits::Iterator& QoDFABits::Iterator::operator=(const Iterator& other)
{
    if (this != &other)
    {
        // Copied before the old one is destroyed, so a failed allocation leaves this iterator
        // usable.
        Impl* copy = QoDFABitsNewIterator(static_cast<const QoDFABitsIteratorImpl&>(*other.impl));
        impl->~Impl();
        QoDFABitsIteratorPool().Free(impl);
        impl = copy;
    }
    return *this;
}

QoDFABits::Iterator::~Iterator()
{
    // The object was built in a pool block, so its destructor is called by hand and the block goes
    // back to the pool, not to delete.
    impl->~Impl();
    QoDFABitsIteratorPool().Free(impl);
}

const QoDFABits& QoDFABits::GetEmpty()
{
    static const QoDFABits empty;
    return empty;
}

bool QoDFABits::Contains(uint32_t position) const
{
    // Position 70 splits into base 64 and bit 6.
    const Entry* e = QoDFABitsFind(entries, position & ~qoDFABitsMask);
    return e && (e->bits >> (position & qoDFABitsMask) & 1);
}

// A new word starts without bits, and it is the caller who sets them. The index holds until a word
// is inserted or erased before it.
size_t QoDFABits::FindOrInsertWord(uint32_t base)
{
    const Entry* it = std::lower_bound(entries.begin(), entries.end(), base,
                                       [](const Entry& e, uint32_t b) { return e.base < b; });
    if (it == entries.end() || it->base != base)
        it = entries.insert(it, Entry{base, 0});
    return size_t(it - entries.begin());
}

void QoDFABits::InsertWord(uint32_t position)
{
    const uint32_t base = position & ~qoDFABitsMask;
    size_t index;
    if (!entries.empty() && base > entries.back().base)
    {
        // A base above the last one keeps the order when appended, with no search or shifting.
        entries.push_back({base, 0});
        index = entries.size() - 1;
    }
    else
        index = FindOrInsertWord(base);
    entries[index].bits |= uint64_t(1) << (position & qoDFABitsMask);
}

void QoDFABits::UnionWords(const QoDFABits& other)
{
    // Also keeps append from reading words out of the block it may free.
    if (this == &other)
        return;
    if (entries.empty())
    {
        entries = other.entries;
        return;
    }
    // Sets built in position order mostly grow at their end: append without a merge.
    if (!other.entries.empty() && other.entries.front().base >= entries.back().base)
    {
        const Entry* from = other.entries.begin();
        // A shared border word is joined first: {0, 64} with {64, 128} ors the words at 64, then
        // appends only 128.
        if (from->base == entries.back().base)
            entries.back().bits |= (from++)->bits;
        entries.append(from, other.entries.end());
        return;
    }
    // One merge of the two sorted lists.
    Words out;
    out.reserve(entries.size() + other.entries.size());
    size_t p = 0, q = 0;
    while (p < entries.size() || q < other.entries.size())
    {
        // Takes the lower base first. Equal bases reach the last branch, where the braces evaluate
        // left to right, so the base is read before p++ moves on.
        if (q == other.entries.size() || (p < entries.size() && entries[p].base < other.entries[q].base))
            out.push_back(entries[p++]);
        else if (p == entries.size() || other.entries[q].base < entries[p].base)
        {
            if (other.entries[q].bits)
                out.push_back(other.entries[q]);
            ++q;
        }
        else
            out.push_back({entries[p].base, entries[p++].bits | other.entries[q++].bits});
    }
    entries.swap(out);
}

void QoDFABits::Remove(uint32_t position)
{
    auto it = std::lower_bound(entries.begin(), entries.end(), position & ~qoDFABitsMask,
                               [](const Entry& e, uint32_t b) { return e.base < b; });
    if (it == entries.end() || it->base != (position & ~qoDFABitsMask))
        return;
    it->bits &= ~(uint64_t(1) << (position & qoDFABitsMask));
    // A word that loses its last bit is dropped; a position whose word is absent changes nothing.
    if (!it->bits)
        entries.erase(it);
}

void QoDFABits::IntersectWith(const QoDFABits& other)
{
    if (this == &other)
        return;
    Words out;
    // Walking this set's words in order keeps the result sorted, and words with no common bit are
    // left out.
    for (const Entry& e : entries)
        if (const Entry* o = QoDFABitsFind(other.entries, e.base); o && (e.bits & o->bits))
            out.push_back({e.base, e.bits & o->bits});
    entries.swap(out);
}

void QoDFABits::Subtract(const QoDFABits& other)
{
    if (this == &other)
    {
        entries.clear();
        return;
    }
    Words out;
    for (const Entry& e : entries)
    {
        const Entry* o = QoDFABitsFind(other.entries, e.base);
        // Bits 1110 less 0110 leave 1000; a word the other set lacks stays whole.
        const uint64_t bits = o ? e.bits & ~o->bits : e.bits;
        if (bits)
            out.push_back({e.base, bits});
    }
    entries.swap(out);
}

bool QoDFABits::EqualsWords(const QoDFABits& other) const
{
    size_t p = 0, q = 0;
    for (;;)
    {
        // Skipping on both sides before the end test lets sets that differ only in words without
        // bits compare equal.
        while (p < entries.size() && !entries[p].bits)
            ++p;
        while (q < other.entries.size() && !other.entries[q].bits)
            ++q;
        if (p == entries.size() || q == other.entries.size())
            return p == entries.size() && q == other.entries.size();
        if (entries[p].base != other.entries[q].base || entries[p].bits != other.entries[q].bits)
            return false;
        ++p;
        ++q;
    }
}

bool QoDFABits::Less(const QoDFABits& other) const
{
    // From the highest base down, the first difference decides.
    size_t p = entries.size(), q = other.entries.size();
    for (;;)
    {
        while (p > 0 && !entries[p - 1].bits)
            --p;
        while (q > 0 && !other.entries[q - 1].bits)
            --q;
        // The set that runs out first is the smaller one; if both run out they are equal and the
        // answer is false, as a strict order needs. {5, 130} is less than {1, 200}, because base
        // 128 is below 192.
        if (p == 0 || q == 0)
            return p == 0 && q != 0;
        const Entry& a = entries[p - 1];
        const Entry& b = other.entries[q - 1];
        if (a.base != b.base)
            return a.base < b.base;
        if (a.bits != b.bits)
            return a.bits < b.bits;
        --p;
        --q;
    }
}

QoDFABits::Iterator QoDFABits::NewIterator() const
{
    // Points into the set's own storage, which for a single word is the set object itself, so the
    // set must neither move nor die while the iterator is used.
    QoDFABitsIteratorImpl start(entries.data(), entries.data() + entries.size());
    Iterator it(QoDFABitsNewIterator(start));
    it.Reset();
    return it;
}
