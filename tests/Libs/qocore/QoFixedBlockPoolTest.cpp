#include "Libs/qocore/QoFixedBlockPool.h"
#include "tests/support/MissingPrerequisite.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Chunk = QoFixedBlockPool::Chunk;
constexpr size_t HugeBytes = size_t{2} << 20;

std::vector<Chunk*> ChunksOf(Chunk* head)
{
    std::vector<Chunk*> chunks;
    for (Chunk* c = head; c != nullptr; c = c->next)
        chunks.push_back(c);
    return chunks;
}

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// A block's contents: a word of its own for each 8 bytes (the last word cut to the size), so that
// every byte of it is compared.
uint64_t PatternWord(uint32_t id, size_t i)
{
    return (uint64_t{id} + 1) * 0x9E3779B97F4A7C15u + i * 0x100000001B3u;
}

void Fill(void* p, size_t size, uint32_t id)
{
    for (size_t at = 0; at < size; at += 8)
    {
        const uint64_t word = PatternWord(id, at);
        std::memcpy(static_cast<unsigned char*>(p) + at, &word, std::min<size_t>(8, size - at));
    }
}

bool Holds(const void* p, size_t size, uint32_t id)
{
    for (size_t at = 0; at < size; at += 8)
    {
        const uint64_t word = PatternWord(id, at);
        if (std::memcmp(static_cast<const unsigned char*>(p) + at, &word, std::min<size_t>(8, size - at)) !=
            0)
            return false;
    }
    return true;
}

struct Live
{
    void* p;
    uint32_t id;
};

// The pool's lists against the blocks the caller holds: list links, counts and held bytes agree;
// every live block keeps its pattern, lies inside the chunk its address masks to, on the chunk's
// block grid, within one segment and clear of the segment's header; no two blocks overlap.
::testing::AssertionResult Consistent(const QoFixedBlockPool& pool, const std::vector<Live>& live,
                                      size_t objectSize)
{
    size_t used = 0, emptyChunks = 0, chunkCount = 0, held = 0;
    // Per chunk, the block places taken by live blocks: two blocks on one place overlap.
    std::map<const Chunk*, std::vector<bool>> chunks;
    for (Chunk* head : {pool.full, pool.available})
    {
        const Chunk* prev = nullptr;
        for (const Chunk* c = head; c != nullptr; prev = c, c = c->next)
        {
            if (c->prev != prev || c->self != c)
                return ::testing::AssertionFailure() << "broken chunk list";
            if (head == pool.full ? c->used != c->capacity : c->used >= c->capacity)
                return ::testing::AssertionFailure()
                       << "chunk in the wrong list: " << c->used << " of " << c->capacity;
            if (Address(c) % pool.segmentBytes != 0)
                return ::testing::AssertionFailure() << "chunk off its segment boundary";
            used += c->used;
            emptyChunks += c->used == 0;
            ++chunkCount;
            const size_t extent = c->mappedBytes != 0 ? c->mappedBytes : pool.chunkBytes;
            held += extent;
            chunks[c].resize(extent / pool.blockSize + 1);
        }
    }
    if (used != live.size())
        return ::testing::AssertionFailure() << used << " blocks in use, " << live.size() << " held";
    // An emptied chunk goes back to the heap unless it is the last one of its list.
    if (emptyChunks > 1 || (live.empty() && chunkCount > 1))
        return ::testing::AssertionFailure() << emptyChunks << " empty chunks of " << chunkCount;
    if (held != pool.heldBytes)
        return ::testing::AssertionFailure() << "held bytes " << pool.heldBytes << ", chunks " << held;

    const uintptr_t segmentMask = pool.segmentBytes - 1;
    for (const Live& l : live)
    {
        if (!Holds(l.p, objectSize, l.id))
            return ::testing::AssertionFailure() << "block " << l.id << " was overwritten";
        const Chunk* c = pool.ChunkOf(l.p);
        const auto places = chunks.find(c);
        if (places == chunks.end())
            return ::testing::AssertionFailure() << "block " << l.id << " maps to no chunk of the pool";
        const uintptr_t p = Address(l.p);
        const size_t extent = c->mappedBytes != 0 ? c->mappedBytes : pool.chunkBytes;
        if (p < Address(c) || p + pool.blockSize > Address(c) + extent)
            return ::testing::AssertionFailure() << "block " << l.id << " outside its chunk";
        if ((p & ~segmentMask) != ((p + pool.blockSize - 1) & ~segmentMask))
            return ::testing::AssertionFailure() << "block " << l.id << " straddles a segment end";
        const size_t inSegment = p & segmentMask;
        const bool first = (p & ~segmentMask) == Address(c);
        const size_t header =
            first ? QoFixedBlockPool::ChunkHeaderBytes : QoFixedBlockPool::SegmentHeaderBytes;
        if (inSegment < header || (inSegment - header) % pool.blockSize != 0)
            return ::testing::AssertionFailure()
                   << "block " << l.id << " off the block grid at " << inSegment;
        // Blocks on the grid and within one segment are a block apart or more, or overlap wholly.
        const size_t place = (p - Address(c)) / pool.blockSize;
        if (places->second[place])
            return ::testing::AssertionFailure() << "block " << l.id << " handed out twice";
        places->second[place] = true;
    }
    return ::testing::AssertionSuccess();
}

// Allocates and fills one block, remembered in live.
void AllocateInto(QoFixedBlockPool& pool, std::vector<Live>& live, size_t objectSize, uint32_t& nextId)
{
    void* p = pool.Allocate();
    ASSERT_NE(p, nullptr);
    Fill(p, objectSize, nextId);
    live.push_back({p, nextId++});
}
} // namespace

// Block sizes are the object size rounded up to 8; a heap chunk is a power of two less the heap's
// header, holding as many blocks as fit behind the chunk's header, at least those asked for.
TEST(QoFixedBlockPool, BlockSizeAndChunkSize)
{
    struct Case
    {
        size_t objectSize, blocksPerChunk;
        size_t blockSize, segmentBytes, blocks;
    };
    const Case cases[] = {
        {0, 5, 8, 128, 6},    {4, 5, 8, 128, 6},      {8, 5, 8, 128, 6},
        {8, 22, 8, 256, 22}, // exactly a power of two with both headers
        {8, 23, 8, 512, 54},  {9, 5, 16, 256, 11},    {13, 5, 16, 256, 11},
        {40, 5, 40, 512, 10}, {100, 5, 104, 1024, 9}, {24, 1000, 24, 32768, 1362},
        {16, 0, 16, 128, 3}, // no blocks asked for: as many as one fills
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "object size " << c.objectSize << ", " << c.blocksPerChunk << " blocks");
        QoFixedBlockPool pool(c.objectSize, c.blocksPerChunk);
        EXPECT_EQ(pool.blockSize, c.blockSize);
        EXPECT_EQ(pool.segmentBytes, c.segmentBytes);
        EXPECT_EQ(pool.chunkBytes, c.segmentBytes - QoFixedBlockPool::HeapHeaderBytes);
        EXPECT_EQ(pool.blocksPerChunk, c.blocks);
        EXPECT_EQ(pool.full, nullptr);
        EXPECT_EQ(pool.available, nullptr); // nothing allocated before the first request

        // A whole chunk of blocks, each written to its last byte (the sanitizer sees any overrun of
        // the chunk), one after another behind the header.
        std::vector<Live> live;
        uint32_t nextId = 0;
        for (size_t i = 0; i < c.blocks; ++i)
            AllocateInto(pool, live, c.blockSize, nextId);
        ASSERT_EQ(ChunksOf(pool.full).size(), 1u);
        EXPECT_EQ(pool.available, nullptr);
        Chunk* chunk = pool.full;
        EXPECT_EQ(Address(chunk) % c.segmentBytes, 0u);
        for (size_t i = 0; i < live.size(); ++i)
        {
            EXPECT_EQ(Address(live[i].p),
                      Address(chunk) + QoFixedBlockPool::ChunkHeaderBytes + i * c.blockSize)
                << i;
            EXPECT_EQ(pool.ChunkOf(live[i].p), chunk);
            if (c.blockSize % 16 == 0)
            {
                EXPECT_EQ(Address(live[i].p) % 16, 0u) << i;
            }
        }
        EXPECT_TRUE(Consistent(pool, live, c.blockSize));
        // The next block starts a second chunk.
        AllocateInto(pool, live, c.blockSize, nextId);
        EXPECT_NE(pool.ChunkOf(live.back().p), chunk);
        EXPECT_TRUE(Consistent(pool, live, c.blockSize));
    }
}

TEST(QoFixedBlockPool, AFullChunkLeadsToASecondAndAFreedBlockComesBackFirst)
{
    QoFixedBlockPool pool(24, 4);
    const size_t perChunk = pool.blocksPerChunk;
    std::vector<void*> first;
    for (size_t i = 0; i < perChunk; ++i)
        first.push_back(pool.Allocate());
    Chunk* a = pool.full;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool.available, nullptr);
    EXPECT_EQ(a->used, perChunk);

    void* fifth = pool.Allocate();
    Chunk* b = pool.available;
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(pool.ChunkOf(fifth), b);

    // Freeing a block of the full chunk makes it current again, and its block is handed out next.
    pool.Free(first[2]);
    EXPECT_EQ(pool.full, nullptr);
    EXPECT_EQ(ChunksOf(pool.available), (std::vector<Chunk*>{a, b}));
    EXPECT_EQ(pool.Allocate(), first[2]);
    EXPECT_EQ(ChunksOf(pool.full), std::vector<Chunk*>{a});

    // The free list is last in, first out.
    pool.Free(first[0]);
    pool.Free(first[3]);
    EXPECT_EQ(pool.Allocate(), first[3]);
    EXPECT_EQ(pool.Allocate(), first[0]);
}

TEST(QoFixedBlockPool, AnEmptiedChunkIsKeptOnlyWhenAloneInItsList)
{
    // One chunk: freeing all its blocks keeps it, and it serves the next request.
    {
        QoFixedBlockPool pool(16, 4);
        void* x = pool.Allocate();
        void* y = pool.Allocate();
        Chunk* only = pool.available;
        pool.Free(x);
        pool.Free(y);
        EXPECT_EQ(pool.available, only);
        EXPECT_EQ(only->used, 0u);
        EXPECT_EQ(pool.ChunkOf(pool.Allocate()), only);
        EXPECT_EQ(ChunksOf(pool.available).size(), 1u);
    }
    // Two chunks in one list: the one that empties while the other holds blocks goes back to the heap.
    {
        QoFixedBlockPool pool(16, 4);
        std::vector<void*> a, b;
        for (size_t i = 0; i < pool.blocksPerChunk; ++i)
            a.push_back(pool.Allocate());
        b.push_back(pool.Allocate());
        b.push_back(pool.Allocate());
        Chunk* chunkA = pool.ChunkOf(a[0]);
        pool.Free(a[0]); // A joins B in the available list
        ASSERT_EQ(ChunksOf(pool.available).size(), 2u);
        pool.Free(b[0]);
        pool.Free(b[1]);
        EXPECT_EQ(ChunksOf(pool.available), std::vector<Chunk*>{chunkA});
        EXPECT_EQ(chunkA->prev, nullptr);
        EXPECT_EQ(chunkA->next, nullptr);
        EXPECT_EQ(pool.heldBytes, pool.chunkBytes);
        for (size_t i = 1; i < a.size(); ++i)
            pool.Free(a[i]);
        EXPECT_EQ(ChunksOf(pool.available), std::vector<Chunk*>{chunkA}); // now alone: kept
    }
    // One block per chunk (a block nearly the size of its segment): every chunk is full at once; the
    // middle one of three is freed, the last one left is kept and becomes available.
    {
        QoFixedBlockPool pool(160, 1);
        ASSERT_EQ(pool.blocksPerChunk, 1u);
        void* x = pool.Allocate();
        void* y = pool.Allocate();
        void* z = pool.Allocate();
        EXPECT_EQ(ChunksOf(pool.full).size(), 3u);
        EXPECT_EQ(pool.available, nullptr);
        pool.Free(y);
        EXPECT_EQ(ChunksOf(pool.full), (std::vector<Chunk*>{pool.ChunkOf(z), pool.ChunkOf(x)}));
        pool.Free(z);
        Chunk* last = pool.ChunkOf(x);
        pool.Free(x);
        EXPECT_EQ(pool.full, nullptr);
        EXPECT_EQ(ChunksOf(pool.available), std::vector<Chunk*>{last});
        EXPECT_EQ(pool.Allocate(), x);
    }
}

TEST(QoFixedBlockPool, ARefusedChunkGivesNull)
{
    struct Case
    {
        size_t objectSize, blocksPerChunk;
        bool fits; // whether a chunk size could be formed at all
    };
    const Case cases[] = {
        {SIZE_MAX / 2, 4, false},         // the chunk size does not fit in a size_t
        {SIZE_MAX, 1, false},             // nor does the block size
        {size_t(1) << 63, 1, false},      // nor the power of two that would hold it
        {size_t(1) << 40, 1 << 20, true}, // fits, but no heap has it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.objectSize);
        QoFixedBlockPool pool(c.objectSize, c.blocksPerChunk);
        EXPECT_EQ(pool.segmentBytes != 0, c.fits);
        EXPECT_EQ(pool.Allocate(), nullptr);
        EXPECT_EQ(pool.available, nullptr);
        EXPECT_EQ(pool.full, nullptr);
        EXPECT_EQ(pool.heldBytes, 0u);
        pool.Free(nullptr);
    }
    // A pool asked for chunks without blocks still hands out blocks.
    QoFixedBlockPool none(16, 0);
    void* p = none.Allocate();
    ASSERT_NE(p, nullptr);
    Fill(p, 16, 1);
    void* q = none.Allocate();
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(Holds(p, 16, 1));
    none.Free(p);
    none.Free(q);
    none.Free(nullptr);
}

TEST(QoFixedBlockPool, ReleaseAllFreesEveryChunk)
{
    QoFixedBlockPool pool(32, 3);
    for (size_t i = 0; i < 3 * pool.blocksPerChunk + 1; ++i)
        pool.Allocate();
    ASSERT_NE(pool.full, nullptr);
    ASSERT_NE(pool.available, nullptr);
    pool.ReleaseAll();
    EXPECT_EQ(pool.full, nullptr);
    EXPECT_EQ(pool.available, nullptr);
    EXPECT_EQ(pool.heldBytes, 0u);
    void* p = pool.Allocate(); // starts again with a new chunk
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pool.ChunkOf(p), pool.available);
    pool.ReleaseAll();
    pool.ReleaseAll();
    // The destructor frees what is left; the leak checker at exit sees it otherwise.
    auto* owned = new QoFixedBlockPool(24, 2);
    for (size_t i = 0; i < 2 * owned->blocksPerChunk + 1; ++i)
        owned->Allocate();
    delete owned;
}

// Registers pools, fills them and destroys them; answers 0 when the list behaved. Its own frame, so that
// no pointer to the pools is left on the stack when the leak checker looks.
__attribute__((noinline)) static int UseRegisteredPools()
{
    QoFixedBlockPool* a = nullptr;
    QoFixedBlockPool* b = nullptr;
    QoFixedBlockPool::CreateRegistered(a, 24, 4);
    QoFixedBlockPool::CreateRegistered(b, 8, 2);
    if (a == nullptr || b == nullptr || a->next != b || b->next != nullptr || a->blockSize != 24 ||
        b->blockSize != 8)
        return 1;
    for (int i = 0; i < 100; ++i)
    {
        if (a->Allocate() == nullptr || b->Allocate() == nullptr)
            return 2;
    }
    QoFixedBlockPool::DestroyAllRegistered();
    QoFixedBlockPool* c = nullptr;
    QoFixedBlockPool::CreateRegistered(c, 16, 4);
    if (c == nullptr || c->next != nullptr || c->Allocate() == nullptr)
        return 3;
    // The list was emptied: a second run must not meet a or b again.
    QoFixedBlockPool::DestroyAllRegistered();
    QoFixedBlockPool::DestroyAllRegistered();
    return 0;
}

// The list of registered pools is process-wide: the test runs in a child process so that it neither
// sees nor destroys pools that other code of this program registered. The child exits through the
// leak checker, so chunks or pools that DestroyAllRegistered left behind fail the test.
TEST(QoFixedBlockPoolDeathTest, RegisteredPoolsAreDestroyedTogether)
{
    EXPECT_EXIT(std::exit(UseRegisteredPools()), ::testing::ExitedWithCode(0), "");
}

// Random allocations and releases, checked against the list of live blocks: every block keeps what was
// written into it, and the chunk lists stay consistent with what is in use.
TEST(QoFixedBlockPool, RandomOperationsMatchTheModel)
{
    struct Config
    {
        unsigned seed;
        size_t objectSize, blocksPerChunk;
        int operations;
    };
    const Config configs[] = {
        {1, 24, 8, 20000}, {2, 4, 1, 20000}, {3, 13, 3, 20000}, {4, 40, 64, 30000}, {5, 200, 2, 10000},
    };
    for (const Config& config : configs)
    {
        SCOPED_TRACE(testing::Message() << "seed " << config.seed << ", object size " << config.objectSize
                                        << ", blocks per chunk " << config.blocksPerChunk);
        std::mt19937 rng(config.seed);
        QoFixedBlockPool pool(config.objectSize, config.blocksPerChunk);
        std::vector<Live> live;
        uint32_t nextId = 0;

        auto freeAt = [&](size_t i)
        {
            ASSERT_TRUE(Holds(live[i].p, config.objectSize, live[i].id));
            pool.Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        };

        int allocatePercent = 60;
        for (int op = 0; op < config.operations; ++op)
        {
            if (op % 1000 == 0)
                allocatePercent = static_cast<int>(25 + rng() % 55); // phases of growth and of shrinking
            const int kind = static_cast<int>(rng() % 1000);
            if (kind < 3)
            {
                // Drain: all blocks go back in random order.
                while (!live.empty())
                    freeAt(rng() % live.size());
                ASSERT_TRUE(Consistent(pool, live, config.objectSize));
            }
            else if (kind < 4)
            {
                pool.ReleaseAll();
                live.clear();
                ASSERT_EQ(pool.full, nullptr);
                ASSERT_EQ(pool.available, nullptr);
            }
            else if (static_cast<int>(rng() % 100) < allocatePercent || live.empty())
                AllocateInto(pool, live, config.objectSize, nextId);
            else
                freeAt(rng() % live.size());
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "operation " << op;
            if (op % 250 == 0)
            {
                ASSERT_TRUE(Consistent(pool, live, config.objectSize)) << "operation " << op;
            }
        }
        ASSERT_TRUE(Consistent(pool, live, config.objectSize));
    }
}

// A pool that grows past the threshold takes 2 MB-aligned huge-page chunks, cut into segments of the
// pool's size that each name the chunk; small pools and pools whose segment is larger than a huge page
// keep heap chunks, and the held bytes follow every release.
TEST(QoFixedBlockPool, PastTheThresholdChunksAreHugePages)
{
    QoFixedBlockPool pool(40, 1000);
    ASSERT_EQ(pool.segmentBytes, size_t{65536});
    std::vector<void*> blocks;
    while (pool.heldBytes < QoFixedBlockPool::HugeChunkThreshold)
    {
        blocks.push_back(pool.Allocate());
        ASSERT_NE(blocks.back(), nullptr);
        ASSERT_EQ(pool.ChunkOf(blocks.back())->mappedBytes, 0u) << "a huge chunk below the threshold";
    }
    // Fill the last heap chunk so that the next request needs a new chunk.
    while (pool.available != nullptr)
        blocks.push_back(pool.Allocate());
    const size_t heapBytes = pool.heldBytes;

    void* first = pool.Allocate();
    ASSERT_NE(first, nullptr);
    Chunk* huge = pool.ChunkOf(first);
    if (huge->mappedBytes == 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "the kernel refused the anonymous mapping";
    EXPECT_EQ(huge->mappedBytes, HugeBytes);
    EXPECT_EQ(Address(huge) % HugeBytes, 0u);
    // The first of its 32 segments is begun: its blocks follow the chunk's header.
    const size_t firstSegment = (65536 - QoFixedBlockPool::ChunkHeaderBytes) / 40;
    const size_t laterSegment = (65536 - QoFixedBlockPool::SegmentHeaderBytes) / 40;
    EXPECT_EQ(huge->capacity, firstSegment);
    EXPECT_EQ(pool.heldBytes, heapBytes + HugeBytes);

    // Every block of the huge chunk, written to its last byte, segment after segment; then a second
    // huge chunk.
    std::vector<Live> hugeBlocks{{first, 0}};
    Fill(first, 40, 0);
    void* next = nullptr;
    for (uint32_t i = 1;; ++i)
    {
        next = pool.Allocate();
        ASSERT_NE(next, nullptr);
        if (pool.ChunkOf(next) != huge)
            break;
        Fill(next, 40, i);
        hugeBlocks.push_back({next, i});
        if (i == firstSegment)
        {
            // The first block of the second segment, behind the word that names the chunk.
            EXPECT_EQ(Address(next), Address(huge) + 65536 + QoFixedBlockPool::SegmentHeaderBytes);
            EXPECT_EQ(huge->capacity, firstSegment + laterSegment);
        }
    }
    EXPECT_EQ(hugeBlocks.size(), firstSegment + 31 * laterSegment);
    EXPECT_EQ(huge->capacity, hugeBlocks.size());
    EXPECT_EQ(huge->used, huge->capacity);
    EXPECT_EQ(pool.full, huge);
    EXPECT_LE(Address(hugeBlocks.back().p) + 40, Address(huge) + HugeBytes);
    EXPECT_EQ(pool.ChunkOf(next)->mappedBytes, HugeBytes);
    for (const Live& l : hugeBlocks)
        ASSERT_TRUE(Holds(l.p, 40, l.id)) << l.id;

    // An emptied huge chunk is unmapped like a heap chunk is freed.
    for (const Live& l : hugeBlocks)
        pool.Free(l.p);
    EXPECT_EQ(pool.heldBytes, heapBytes + HugeBytes);
    pool.ReleaseAll();
    EXPECT_EQ(pool.heldBytes, 0u);

    // A few blocks: heap chunks only.
    QoFixedBlockPool small(40, 1000);
    for (size_t i = 0; i < 3 * small.blocksPerChunk; ++i)
        ASSERT_EQ(small.ChunkOf(small.Allocate())->mappedBytes, 0u);
    EXPECT_EQ(small.heldBytes, 3 * small.chunkBytes);

    // Segments larger than a huge page stay on the heap however much the pool holds.
    QoFixedBlockPool wide(size_t{1} << 20, 9);
    ASSERT_GE(wide.chunkBytes, QoFixedBlockPool::HugeChunkThreshold);
    for (size_t i = 0; i < wide.blocksPerChunk + 1; ++i)
        ASSERT_EQ(wide.ChunkOf(wide.Allocate())->mappedBytes, 0u);
    EXPECT_EQ(wide.heldBytes, 2 * wide.chunkBytes);
}

// Heap chunks and huge-page chunks in one pool, for segment sizes from a small one (hundreds of
// segments per huge chunk) to a whole huge page, and block sizes that fill a segment exactly (the
// next block then starts right at the next segment's boundary) or leave a gap at its end. Every block
// is then freed in one of several orders; each step keeps the pool consistent and finds each block's
// chunk by its address.
TEST(QoFixedBlockPool, MixedHeapAndHugeChunksFreedInEveryOrder)
{
    enum Order
    {
        Forward,
        Backward,
        Shuffled,
        HugeFirst,
        Alternating
    };
    struct Config
    {
        size_t objectSize, blocksPerChunk, segmentBytes;
        std::vector<Order> orders;
    };
    const Config configs[] = {
        {16, 100, 2048, {Shuffled}}, // 16-byte blocks fill every segment to its end
        {48, 30, 2048, {Forward, Backward, Shuffled, HugeFirst, Alternating}}, // a gap at each end
        {40, 1000, 65536, {Backward, HugeFirst}},
        {24, 87377, size_t{2} << 20, {Forward, Shuffled}}, // one segment per huge chunk
    };
    for (const Config& config : configs)
    {
        for (Order order : config.orders)
        {
            SCOPED_TRACE(testing::Message() << "object size " << config.objectSize << ", order " << order);
            QoFixedBlockPool pool(config.objectSize, config.blocksPerChunk);
            ASSERT_EQ(pool.segmentBytes, config.segmentBytes);
            std::vector<Live> live;
            uint32_t nextId = 0;
            // Heap chunks up to the threshold, the last of them filled.
            while (pool.heldBytes < QoFixedBlockPool::HugeChunkThreshold || pool.available != nullptr)
                AllocateInto(pool, live, config.objectSize, nextId);
            const size_t heapBlocks = live.size();
            AllocateInto(pool, live, config.objectSize, nextId);
            ASSERT_FALSE(HasFatalFailure());
            const Chunk* firstHuge = pool.ChunkOf(live.back().p);
            if (firstHuge->mappedBytes == 0)
                QO_SKIP_OR_FAIL_UNDER_CI() << "the kernel refused the anonymous mapping";
            // Through the first huge chunk into a second one.
            while (pool.ChunkOf(live.back().p) == firstHuge)
                AllocateInto(pool, live, config.objectSize, nextId);
            for (int i = 0; i < 10; ++i)
                AllocateInto(pool, live, config.objectSize, nextId);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(live.size() - heapBlocks, firstHuge->capacity + 11);
            ASSERT_EQ(pool.heldBytes, heapBlocks / pool.blocksPerChunk * pool.chunkBytes + 2 * HugeBytes);
            ASSERT_TRUE(Consistent(pool, live, config.objectSize));

            std::vector<Live> order_;
            switch (order)
            {
            case Forward:
                order_ = live;
                break;
            case Backward:
                order_.assign(live.rbegin(), live.rend());
                break;
            case Shuffled:
                order_ = live;
                std::shuffle(order_.begin(), order_.end(), std::mt19937(7));
                break;
            case HugeFirst:
                order_.assign(live.begin() + static_cast<std::ptrdiff_t>(heapBlocks), live.end());
                order_.insert(order_.end(), live.begin(),
                              live.begin() + static_cast<std::ptrdiff_t>(heapBlocks));
                break;
            case Alternating:
                for (size_t lo = 0, hi = live.size(); lo < hi;)
                {
                    order_.push_back(live[lo++]);
                    if (lo < hi)
                        order_.push_back(live[--hi]);
                }
                break;
            }
            // Freed from the end of the list so that live stays what the pool holds.
            std::reverse(order_.begin(), order_.end());
            live = order_;
            const size_t checkEvery = live.size() / 2 + 1;
            size_t step = 0;
            while (!live.empty())
            {
                pool.Free(live.back().p);
                live.pop_back();
                if (++step % checkEvery == 0 || live.size() < 3)
                {
                    ASSERT_TRUE(Consistent(pool, live, config.objectSize)) << "step " << step;
                }
            }
            ASSERT_EQ(ChunksOf(pool.full).size() + ChunksOf(pool.available).size(), 1u);
            // The pool goes on serving from what it kept, then grows again.
            for (int i = 0; i < 1000; ++i)
                AllocateInto(pool, live, config.objectSize, nextId);
            ASSERT_TRUE(Consistent(pool, live, config.objectSize));
        }
    }
}

// Many small pools side by side, as the program has them (each with a handful of blocks): every
// block is found in a chunk of its own pool, each pool holds one chunk, and frees interleaved across
// the pools leave each pool its one chunk.
// Chunks of 64 KB to 512 KB come from spans of a megabyte that each thread maps for itself; smaller
// and larger ones from the heap. Across several spans, every chunk is on its boundary and clear of
// the others, each pool's chunks go back when emptied, and a thread that ends leaves the chunks it
// took to the pools, which go on with them on another thread.
TEST(QoFixedBlockPool, ChunksAcrossSpansAndThreads)
{
    struct Case
    {
        size_t objectSize, blocksPerChunk, segmentBytes, chunks;
    };
    const Case cases[] = {
        {64, 400, size_t{32} << 10, 6},                                       // the heap's
        {64, 800, size_t{64} << 10, 40},                                      // two spans and a half
        {200, 600, size_t{128} << 10, 20}, {1000, 400, size_t{512} << 10, 5}, // two segments a span
        {1000, 800, size_t{1} << 20, 3},                                      // the heap's again
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "segment " << c.segmentBytes);
        QoFixedBlockPool pool(c.objectSize, c.blocksPerChunk);
        ASSERT_EQ(pool.segmentBytes, c.segmentBytes);
        std::vector<Live> live;
        uint32_t nextId = 0;
        // Half of the chunks filled on a thread that then ends.
        std::thread(
            [&]
            {
                while (live.size() < pool.blocksPerChunk * (c.chunks / 2))
                    AllocateInto(pool, live, c.objectSize, nextId);
            })
            .join();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Consistent(pool, live, c.objectSize));
        while (live.size() < pool.blocksPerChunk * c.chunks)
            AllocateInto(pool, live, c.objectSize, nextId);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Consistent(pool, live, c.objectSize));
        EXPECT_EQ(pool.heldBytes, c.chunks * pool.chunkBytes);
        std::vector<const Chunk*> chunks;
        for (const Live& l : live)
            chunks.push_back(pool.ChunkOf(l.p));
        std::sort(chunks.begin(), chunks.end());
        chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());
        ASSERT_EQ(chunks.size(), c.chunks);
        for (size_t i = 1; i < chunks.size(); ++i)
            EXPECT_GE(Address(chunks[i]) - Address(chunks[i - 1]), c.segmentBytes);

        // Every other block freed on another thread: no chunk empties; then the rest, in turn.
        std::thread(
            [&]
            {
                for (size_t i = 0; i < live.size(); i += 2)
                    pool.Free(live[i].p);
            })
            .join();
        std::vector<Live> rest;
        for (size_t i = 1; i < live.size(); i += 2)
            rest.push_back(live[i]);
        ASSERT_TRUE(Consistent(pool, rest, c.objectSize));
        std::shuffle(rest.begin(), rest.end(), std::mt19937(3));
        while (!rest.empty())
        {
            pool.Free(rest.back().p);
            rest.pop_back();
        }
        ASSERT_TRUE(Consistent(pool, rest, c.objectSize));
        EXPECT_EQ(pool.heldBytes, pool.chunkBytes); // the last chunk stays
        // The freed places are taken again.
        for (size_t i = 0; i < pool.blocksPerChunk * 2; ++i)
            AllocateInto(pool, rest, c.objectSize, nextId);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(Consistent(pool, rest, c.objectSize));
        pool.ReleaseAll();
        EXPECT_EQ(pool.heldBytes, 0u);
    }
}

TEST(QoFixedBlockPool, ManyPoolsKeepTheirBlocksApart)
{
    std::mt19937 rng(11);
    std::vector<std::unique_ptr<QoFixedBlockPool>> pools;
    std::vector<std::vector<Live>> lives;
    std::vector<size_t> sizes;
    for (size_t i = 0; i < 120; ++i)
    {
        sizes.push_back(1 + (i * 37) % 300);
        pools.push_back(std::make_unique<QoFixedBlockPool>(sizes.back(), 1 + i % 70));
        lives.emplace_back();
    }
    uint32_t nextId = 0;
    struct Held
    {
        size_t pool;
        Live block;
    };
    std::vector<Held> all;
    for (int round = 0; round < 5; ++round)
        for (size_t i = 0; i < pools.size(); ++i)
        {
            AllocateInto(*pools[i], lives[i], sizes[i], nextId);
            all.push_back({i, lives[i].back()});
        }
    ASSERT_FALSE(HasFatalFailure());
    std::map<const Chunk*, size_t> owner;
    for (size_t i = 0; i < pools.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Consistent(*pools[i], lives[i], sizes[i]));
        const size_t chunks = ChunksOf(pools[i]->full).size() + ChunksOf(pools[i]->available).size();
        EXPECT_EQ(chunks, pools[i]->blocksPerChunk >= 5
                              ? 1u
                              : (5 + pools[i]->blocksPerChunk - 1) / pools[i]->blocksPerChunk);
        for (const Live& l : lives[i])
        {
            const auto [at, inserted] = owner.emplace(pools[i]->ChunkOf(l.p), i);
            EXPECT_EQ(at->second, i) << "a chunk shared by two pools";
        }
    }
    std::shuffle(all.begin(), all.end(), rng);
    for (const Held& h : all)
    {
        ASSERT_TRUE(Holds(h.block.p, sizes[h.pool], h.block.id));
        pools[h.pool]->Free(h.block.p);
    }
    for (size_t i = 0; i < pools.size(); ++i)
    {
        lives[i].clear();
        ASSERT_TRUE(Consistent(*pools[i], lives[i], sizes[i])) << i;
        EXPECT_EQ(pools[i]->heldBytes, pools[i]->chunkBytes) << i;
    }
}
