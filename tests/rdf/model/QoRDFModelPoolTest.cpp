#include "rdf/model/QoRDFModelPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace
{

struct PoolBlock
{
    unsigned char* at;
    size_t bytes;
    unsigned char fill;
};

// Every block live at once must keep the bytes written into it: no two blocks may overlap, whatever
// mix of sizes was asked for and whatever was freed and reused in between.
bool PoolBlocksIntact(const std::vector<PoolBlock>& blocks)
{
    for (const PoolBlock& block : blocks)
    {
        for (size_t i = 0; i < block.bytes; ++i)
        {
            if (block.at[i] != block.fill)
                return false;
        }
    }
    return true;
}

TEST(RDFModelPoolTest, BlocksOfMixedSizesNeverOverlapThroughFreesAndReuse)
{
    QoRDFModelPool pool;
    std::vector<PoolBlock> live;
    std::mt19937 random(8);
    unsigned char fill = 0;
    // The sizes of the model's objects and of odd requests, up to past the largest pooled size.
    const size_t sizes[] = {1, 7, 8, 40, 56, 72, 96, 127, 128, 129, 224, 256, 257, 400};
    // Far more than one chunk holds, so that blocks come from several chunks.
    for (int round = 0; round < 120000; ++round)
    {
        if (!live.empty() && random() % 4 == 0)
        {
            const size_t k = random() % live.size();
            pool.Free(live[k].at, live[k].bytes);
            live[k] = live.back();
            live.pop_back();
            continue;
        }
        const size_t bytes = sizes[random() % std::size(sizes)];
        auto* at = static_cast<unsigned char*>(pool.Allocate(bytes));
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % QoRDFModelPool::Alignment, 0u);
        ++fill;
        std::memset(at, fill, bytes);
        live.push_back({at, bytes, fill});
    }
    EXPECT_TRUE(PoolBlocksIntact(live));
    EXPECT_GT(pool.ChunkCount(), 1u);
    for (const PoolBlock& block : live)
        pool.Free(block.at, block.bytes);
    EXPECT_EQ(pool.BytesInUse(), 0u);
}

TEST(RDFModelPoolTest, AFreedBlockServesTheNextRequestOfItsSizeOnly)
{
    QoRDFModelPool pool;
    void* statement = pool.Allocate(72);
    void* node = pool.Allocate(40);
    EXPECT_EQ(pool.BytesInUse(), 112u);
    pool.Free(statement, 72);
    // Another size does not take the freed block; the same size (in steps of 8) does.
    void* other = pool.Allocate(40);
    EXPECT_NE(other, statement);
    EXPECT_EQ(pool.Allocate(70), statement);
    pool.Free(node, 40);
    pool.Free(other, 40);
    pool.Free(nullptr, 40);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    // A block larger than the pool keeps comes from the heap and goes back there.
    void* large = pool.Allocate(QoRDFModelPool::LargestBlock + 1);
    pool.Free(large, QoRDFModelPool::LargestBlock + 1);
    EXPECT_EQ(pool.ChunkCount(), 1u);
}

} // namespace
