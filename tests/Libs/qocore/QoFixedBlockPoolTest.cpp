#include "Libs/qocore/QoFixedBlockPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace
{
using Chunk = QoFixedBlockPool::Chunk;

std::vector<Chunk*> ChunksOf(Chunk* head)
{
    std::vector<Chunk*> chunks;
    for (Chunk* c = head; c != nullptr; c = c->next)
        chunks.push_back(c);
    return chunks;
}

Chunk* ChunkOfBlock(const void* p)
{
    Chunk* chunk;
    std::memcpy(&chunk, static_cast<const unsigned char*>(p) - QoFixedBlockPool::BlockHeaderBytes,
                sizeof chunk);
    return chunk;
}

unsigned char PatternByte(uint32_t id, size_t i)
{
    return static_cast<unsigned char>((id * 131u + i * 7u + 1u) & 0xFF);
}

void Fill(void* p, size_t size, uint32_t id)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(p)[i] = PatternByte(id, i);
}

bool Holds(const void* p, size_t size, uint32_t id)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<const unsigned char*>(p)[i] != PatternByte(id, i))
            return false;
    return true;
}
} // namespace

TEST(QoFixedBlockPool, BlockSizeAndChunkSize)
{
    struct Case
    {
        size_t objectSize, blockSize;
    };
    const Case cases[] = {{0, 16}, {4, 16}, {8, 16}, {9, 17}, {13, 21}, {40, 48}, {100, 108}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.objectSize);
        QoFixedBlockPool pool(c.objectSize, 5);
        EXPECT_EQ(pool.blockSize, c.blockSize);
        EXPECT_EQ(pool.chunkBytes, 5 * c.blockSize + sizeof(Chunk));
        EXPECT_EQ(pool.full, nullptr);
        EXPECT_EQ(pool.available, nullptr); // nothing allocated before the first request

        // A whole chunk of blocks, each written to its last byte (the sanitizer sees any overrun).
        std::vector<void*> blocks;
        for (uint32_t i = 0; i < 5; ++i)
        {
            blocks.push_back(pool.Allocate());
            ASSERT_NE(blocks.back(), nullptr);
            Fill(blocks.back(), c.objectSize, i);
        }
        ASSERT_EQ(ChunksOf(pool.full).size(), 1u);
        for (uint32_t i = 0; i < 5; ++i)
        {
            EXPECT_TRUE(Holds(blocks[i], c.objectSize, i)) << i;
            EXPECT_EQ(ChunkOfBlock(blocks[i]), pool.full);
            if (i > 0)
            {
                EXPECT_EQ(static_cast<unsigned char*>(blocks[i]) - static_cast<unsigned char*>(blocks[i - 1]),
                          static_cast<std::ptrdiff_t>(c.blockSize));
            }
        }
    }
}

TEST(QoFixedBlockPool, AFullChunkLeadsToASecondAndAFreedBlockComesBackFirst)
{
    QoFixedBlockPool pool(24, 4);
    std::vector<void*> first;
    for (int i = 0; i < 4; ++i)
        first.push_back(pool.Allocate());
    Chunk* a = pool.full;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool.available, nullptr);
    EXPECT_EQ(a->used, 4u);

    void* fifth = pool.Allocate();
    Chunk* b = pool.available;
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(ChunkOfBlock(fifth), b);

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
        EXPECT_EQ(ChunkOfBlock(pool.Allocate()), only);
        EXPECT_EQ(ChunksOf(pool.available).size(), 1u);
    }
    // Two chunks in one list: the one that empties while the other holds blocks goes back to the heap.
    {
        QoFixedBlockPool pool(16, 4);
        std::vector<void*> a, b;
        for (int i = 0; i < 4; ++i)
            a.push_back(pool.Allocate());
        b.push_back(pool.Allocate());
        b.push_back(pool.Allocate());
        Chunk* chunkA = ChunkOfBlock(a[0]);
        pool.Free(a[0]); // A joins B in the available list
        ASSERT_EQ(ChunksOf(pool.available).size(), 2u);
        pool.Free(b[0]);
        pool.Free(b[1]);
        EXPECT_EQ(ChunksOf(pool.available), std::vector<Chunk*>{chunkA});
        EXPECT_EQ(chunkA->prev, nullptr);
        EXPECT_EQ(chunkA->next, nullptr);
        for (size_t i = 1; i < 4; ++i)
            pool.Free(a[i]);
        EXPECT_EQ(ChunksOf(pool.available), std::vector<Chunk*>{chunkA}); // now alone: kept
    }
    // One block per chunk: every chunk is full at once; the middle one of three is freed, the last one
    // left is kept and becomes available.
    {
        QoFixedBlockPool pool(8, 1);
        void* x = pool.Allocate();
        void* y = pool.Allocate();
        void* z = pool.Allocate();
        EXPECT_EQ(ChunksOf(pool.full).size(), 3u);
        EXPECT_EQ(pool.available, nullptr);
        pool.Free(y);
        EXPECT_EQ(ChunksOf(pool.full), (std::vector<Chunk*>{ChunkOfBlock(z), ChunkOfBlock(x)}));
        pool.Free(z);
        Chunk* last = ChunkOfBlock(x);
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
    };
    const Case cases[] = {
        {SIZE_MAX / 2, 4},          // the chunk size does not fit in a size_t
        {SIZE_MAX, 1},              // nor does the block size
        {size_t(1) << 40, 1 << 20}, // fits, but no heap has it
    };
    for (const Case& c : cases)
    {
        QoFixedBlockPool pool(c.objectSize, c.blocksPerChunk);
        EXPECT_EQ(pool.Allocate(), nullptr);
        EXPECT_EQ(pool.available, nullptr);
        EXPECT_EQ(pool.full, nullptr);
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
    for (int i = 0; i < 10; ++i)
        pool.Allocate();
    ASSERT_NE(pool.full, nullptr);
    ASSERT_NE(pool.available, nullptr);
    pool.ReleaseAll();
    EXPECT_EQ(pool.full, nullptr);
    EXPECT_EQ(pool.available, nullptr);
    void* p = pool.Allocate(); // starts again with a new chunk
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ChunkOfBlock(p), pool.available);
    pool.ReleaseAll();
    pool.ReleaseAll();
    // The destructor frees what is left; the leak checker at exit sees it otherwise.
    auto* owned = new QoFixedBlockPool(24, 2);
    for (int i = 0; i < 5; ++i)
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
    if (a == nullptr || b == nullptr || a->next != b || b->next != nullptr || a->blockSize != 32 ||
        b->blockSize != 16)
        return 1;
    for (int i = 0; i < 10; ++i)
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
        struct Live
        {
            void* p;
            uint32_t id;
        };
        std::vector<Live> live;
        uint32_t nextId = 0;

        auto verify = [&]()
        {
            size_t used = 0, emptyChunks = 0, chunkCount = 0;
            std::set<Chunk*, std::less<Chunk*>> chunks;
            for (Chunk* head : {pool.full, pool.available})
            {
                Chunk* prev = nullptr;
                for (Chunk* c = head; c != nullptr; prev = c, c = c->next)
                {
                    ASSERT_EQ(c->prev, prev);
                    if (head == pool.full)
                    {
                        ASSERT_EQ(c->used, c->capacity);
                    }
                    else
                    {
                        ASSERT_LT(c->used, c->capacity);
                    }
                    used += c->used;
                    emptyChunks += c->used == 0;
                    ++chunkCount;
                    chunks.insert(c);
                }
            }
            ASSERT_EQ(used, live.size());
            // An emptied chunk goes back to the heap unless it is the last one of its list.
            ASSERT_LE(emptyChunks, 1u);
            if (live.empty())
            {
                ASSERT_LE(chunkCount, 1u);
            }
            std::vector<uintptr_t> addresses;
            for (const Live& l : live)
            {
                ASSERT_TRUE(Holds(l.p, config.objectSize, l.id)) << "block " << l.id << " was overwritten";
                Chunk* c = ChunkOfBlock(l.p);
                ASSERT_EQ(chunks.count(c), 1u);
                const auto offset = static_cast<size_t>(static_cast<unsigned char*>(l.p) -
                                                        reinterpret_cast<unsigned char*>(c + 1));
                ASSERT_EQ((offset - QoFixedBlockPool::BlockHeaderBytes) % pool.blockSize, 0u);
                ASSERT_LT(offset, pool.blocksPerChunk * pool.blockSize);
                addresses.push_back(reinterpret_cast<uintptr_t>(l.p));
            }
            std::sort(addresses.begin(), addresses.end());
            for (size_t i = 1; i < addresses.size(); ++i)
                ASSERT_GE(addresses[i] - addresses[i - 1], config.objectSize) << "overlapping blocks";
        };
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
                verify();
            }
            else if (kind < 4)
            {
                pool.ReleaseAll();
                live.clear();
                ASSERT_EQ(pool.full, nullptr);
                ASSERT_EQ(pool.available, nullptr);
            }
            else if (static_cast<int>(rng() % 100) < allocatePercent || live.empty())
            {
                void* p = pool.Allocate();
                ASSERT_NE(p, nullptr);
                Fill(p, config.objectSize, nextId);
                live.push_back({p, nextId++});
            }
            else
                freeAt(rng() % live.size());
            if (op % 250 == 0)
            {
                verify();
                ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "operation " << op;
            }
        }
        verify();
    }
}

// A pool that grows past the threshold takes 2 MB-aligned huge-page chunks; small pools and pools whose
// ordinary chunk is larger than a huge page keep heap chunks, and the held bytes follow every release.
TEST(QoFixedBlockPool, PastTheThresholdChunksAreHugePages)
{
    constexpr size_t HugeBytes = size_t{2} << 20;
    QoFixedBlockPool pool(40, 1000);
    std::vector<void*> blocks;
    while (pool.heldBytes < QoFixedBlockPool::HugeChunkThreshold)
    {
        blocks.push_back(pool.Allocate());
        ASSERT_NE(blocks.back(), nullptr);
        ASSERT_EQ(ChunkOfBlock(blocks.back())->mappedBytes, 0u) << "a huge chunk below the threshold";
    }
    // Fill the last heap chunk so that the next request needs a new chunk.
    while (pool.available != nullptr)
        blocks.push_back(pool.Allocate());
    const size_t heapBytes = pool.heldBytes;

    void* first = pool.Allocate();
    ASSERT_NE(first, nullptr);
    Chunk* huge = ChunkOfBlock(first);
    if (huge->mappedBytes == 0)
        GTEST_SKIP() << "the kernel refused the anonymous mapping";
    EXPECT_EQ(huge->mappedBytes, HugeBytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(huge) % HugeBytes, 0u);
    EXPECT_EQ(huge->capacity, (HugeBytes - sizeof(Chunk)) / pool.blockSize);
    EXPECT_EQ(pool.heldBytes, heapBytes + HugeBytes);

    // Every block of the huge chunk, written to its last byte, then a second huge chunk.
    std::vector<void*> hugeBlocks{first};
    Fill(first, 40, 0);
    for (uint32_t i = 1; i < huge->capacity; ++i)
    {
        hugeBlocks.push_back(pool.Allocate());
        ASSERT_EQ(ChunkOfBlock(hugeBlocks.back()), huge);
        Fill(hugeBlocks.back(), 40, i);
    }
    EXPECT_EQ(huge->used, huge->capacity);
    EXPECT_EQ(pool.full, huge);
    void* next = pool.Allocate();
    EXPECT_NE(ChunkOfBlock(next), huge);
    EXPECT_EQ(ChunkOfBlock(next)->mappedBytes, HugeBytes);
    for (uint32_t i = 0; i < hugeBlocks.size(); ++i)
        ASSERT_TRUE(Holds(hugeBlocks[i], 40, i)) << i;

    // An emptied huge chunk is unmapped like a heap chunk is freed.
    for (void* p : hugeBlocks)
        pool.Free(p);
    EXPECT_EQ(pool.heldBytes, heapBytes + HugeBytes);
    pool.ReleaseAll();
    EXPECT_EQ(pool.heldBytes, 0u);

    // A few blocks: heap chunks only.
    QoFixedBlockPool small(40, 1000);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(ChunkOfBlock(small.Allocate())->mappedBytes, 0u);
    EXPECT_EQ(small.heldBytes, 3 * small.chunkBytes);

    // Chunks larger than a huge page stay on the heap however much the pool holds.
    QoFixedBlockPool wide(size_t{1} << 20, 9);
    ASSERT_GE(wide.chunkBytes, QoFixedBlockPool::HugeChunkThreshold);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(ChunkOfBlock(wide.Allocate())->mappedBytes, 0u);
    EXPECT_EQ(wide.heldBytes, 2 * wide.chunkBytes);
}
