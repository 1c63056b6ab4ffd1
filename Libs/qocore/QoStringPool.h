#pragma once

// String pools. Names are interned once, zero-terminated, inside large blocks, so that equal names share
// one copy and compare by pointer; long texts are copied into the same blocks without a table entry.
// QoStringPoolImpl is the shared pool; QoStringPool is the small value record through which users reach it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

class QoStringPoolImpl : public QoReferenceCounted
{
public:
    // An entry is {length: 8 bytes, next entry: 8 bytes, the characters, a zero}, written without
    // alignment; it takes length + EntryExtraUnits units of its block.
    static constexpr size_t EntryHeaderUnits = 8;
    static constexpr size_t EntryExtraUnits = 12;
    static constexpr int CoefficientCount = 257;
    // Bytes of blocks a pool holds before its standard blocks become huge pages: a large document's
    // texts are then first touched 2 MB at a time, while small pools keep small blocks.
    static constexpr size_t HugeBlockThreshold = size_t{8} << 20;

    // One reference to a block of 16-bit units taken from the heap. Unit 0 of the block counts the
    // records that refer to it, so records can be copied while the list reallocates and the block is
    // still freed exactly once.
    class BlockRecord
    {
    public:
        // A block of `units` units with its count at 1 and the cursor on unit 1; throws std::bad_alloc.
        // hugePage: the block is a huge-page chunk of QoHugePageChunks when the kernel grants one.
        explicit BlockRecord(size_t units, bool hugePage = false);
        BlockRecord(const BlockRecord& other) noexcept;
        BlockRecord& operator=(const BlockRecord& other) noexcept;
        ~BlockRecord();

        size_t FreeUnits() const noexcept { return static_cast<size_t>(end - cursor); }
        // Makes the whole block free again; what was written there is overwritten by later texts.
        void Empty() noexcept { cursor = start + 1; }

        char16_t* cursor;       // next free unit
        char16_t* start;        // first unit of the block (the record count)
        char16_t* end;          // one past the last unit
        size_t mappedBytes = 0; // bytes of a huge-page block; 0 for a block of the heap

    private:
        void Drop() noexcept;
    };

    // Hash table of the interned texts; the entries live in the pool's blocks.
    struct TextTable
    {
        char16_t** buckets = nullptr; // heads of the chains; the bucket count is a power of two
        size_t mask = 0;              // bucket count - 1
        size_t count = 0;             // number of entries
        size_t threshold = 0;         // the count at which the table grows
        QoStringPoolImpl* owner = nullptr;
        double coefficients[CoefficientCount] = {};
        double loadFactor = 1.0;

        size_t BucketCount() const noexcept { return buckets ? mask + 1 : 0; }
    };

    // blockSize: units of a standard block (4096 for every user).
    explicit QoStringPoolImpl(size_t blockSize);
    ~QoStringPoolImpl() override;
    QoStringPoolImpl(const QoStringPoolImpl&) = delete;
    QoStringPoolImpl& operator=(const QoStringPoolImpl&) = delete;

    // The pooled copy of a text of length >= 1: the same address for every equal text.
    const char16_t* Intern(const char16_t* text, size_t length);
    // A new copy of the text in a block, with no table entry.
    const char16_t* StoreText(const char16_t* text, size_t length);
    // The block record whose cursor has at least `units` free units after it; the caller writes at the
    // cursor and advances it by what it used.
    BlockRecord& ReserveUnits(size_t units);
    // Forgets every text and frees every block.
    void Clear();
    // Forgets every text; keeps the first keepBlocks blocks and empties the last of them (0: Clear).
    void Trim(size_t keepBlocks);

    // Table operations.
    void Resize(size_t requested);
    // Makes the table hold `texts` entries before it grows again; never makes it smaller. A large
    // document sizes its table once from its length instead of rehashing it at every doubling.
    void Reserve(size_t texts);
    void ClearTable();
    const char16_t* FindEntry(const char16_t* text, size_t length) const;
    uint32_t HashText(const char16_t* text, size_t length) const;
    void MakeHashCoefficients();

    // The entries that Intern answered last, one slot per hash of a text's length and three of its
    // units: a document's names come again and again, and their slot answers them without the
    // table. Emptied with the table; entries never move while it holds them.
    static constexpr size_t RecentSlots = 256;

    TextTable table;
    const char16_t* recent[RecentSlots] = {};
    size_t blockUnits;            // units of a standard block that hold texts
    qovector<BlockRecord> blocks; // the last record is the current block
    QoString scratch;             // receives the ranges of frame buffers

private:
    char16_t* NewEntry(const char16_t* text, size_t length);
    // Intern's look-up in the table, which then names the entry in the text's slot of recent.
    const char16_t* InternInTable(const char16_t* text, size_t length, const char16_t*& remembered);
};

// The value record through which a pool is used; copies share the pool.
class QoStringPool
{
public:
    // Texts shorter than this are interned even by StoreText.
    static constexpr long long ShortTextLimit = 32;
    // What an empty text gives unless noEmptyConstant is set.
    static constexpr char16_t EmptyText[1] = {0};

    // mode: 1 intern every text, 2 intern short texts and copy long ones, 0 only the explicit operations.
    QoStringPool(int mode, size_t blockSize, bool noEmptyConstant);

    // Lengths below 0 mean "up to the terminating zero". A null text gives null.
    const char16_t* InternText(const char16_t* text, long long length);
    const char16_t* StoreText(const char16_t* text, long long length);
    const char16_t* Store(const char16_t* text, long long length);

    // The characters from start to end of a frame buffer of 16-bit units (a handle or pointer whose
    // target offers CopyRange(destination, start, end)), interned or stored. A template so that the core
    // does not depend on the data model that defines frame buffers. A null buffer or end < start gives null.
    template <class Buffer> const char16_t* InternRange(const Buffer& buffer, long long start, long long end);
    template <class Buffer> const char16_t* StoreRange(const Buffer& buffer, long long start, long long end);

    // The pooled copy of a text interned before, or null. The length must be given.
    const char16_t* FindText(const char16_t* text, long long length) const;
    // As FindText, but null for every length of ShortTextLimit or more.
    const char16_t* FindShortText(const char16_t* text, long long length) const;

    void Trim(size_t keepBlocks);
    void Clear();
    // QoStringPoolImpl::Reserve when the record holds a pool.
    void ReserveTexts(size_t texts);

    int32_t mode;
    QoRefHandle<QoStringPoolImpl> pool;
    bool noEmptyConstant;

private:
    const char16_t* EmptyResult() const { return noEmptyConstant ? nullptr : EmptyText; }
    template <class Buffer>
    const char16_t* CopyRangeToScratch(const Buffer& buffer, long long start, long long end);
};

// Inline, so that the names a document interns one by one go straight to the pool.
inline const char16_t* QoStringPool::InternText(const char16_t* text, long long length)
{
    if (text == nullptr || !pool)
        return nullptr;
    const size_t n = length < 0 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(length);
    if (n == 0)
        return EmptyResult();
    return pool->Intern(text, n);
}

template <class Buffer>
const char16_t* QoStringPool::CopyRangeToScratch(const Buffer& buffer, long long start, long long end)
{
    if (!buffer || !pool || end < start)
        return nullptr;
    if (end == start)
        return EmptyText;
    // A range inside the buffer's current window is read in place: the callers copy it into the pool.
    if constexpr (requires { buffer->window + (buffer->windowEnd - buffer->windowStart); })
    {
        const auto first = static_cast<unsigned long long>(start),
                   last = static_cast<unsigned long long>(end);
        if (buffer->window != nullptr && first >= buffer->windowStart && last <= buffer->windowEnd)
            return buffer->window + (first - buffer->windowStart);
    }
    QoString& scratch = pool->scratch;
    scratch.PrepareBuffer(end - start);
    char16_t* dest = scratch.GetBuffer();
    buffer->CopyRange(dest, start, end);
    return dest;
}

template <class Buffer>
const char16_t* QoStringPool::InternRange(const Buffer& buffer, long long start, long long end)
{
    const char16_t* text = CopyRangeToScratch(buffer, start, end);
    return text ? InternText(text, end - start) : nullptr;
}

template <class Buffer>
const char16_t* QoStringPool::StoreRange(const Buffer& buffer, long long start, long long end)
{
    const char16_t* text = CopyRangeToScratch(buffer, start, end);
    return text ? StoreText(text, end - start) : nullptr;
}
