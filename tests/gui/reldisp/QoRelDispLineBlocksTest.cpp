// The blocks of tree-grid lines, parts and placeholders: blocks of each size apart from one another,
// chunks given back once empty, larger requests on the heap, and free blocks poisoned under
// AddressSanitizer.
#include "gui/reldisp/QoRelDispLineBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
struct Block
{
    unsigned char* bytes;
    size_t size;
    unsigned char mark;
};

void Fill(const Block& b)
{
    std::memset(b.bytes, b.mark, b.size);
}

bool Intact(const Block& b)
{
    for (size_t i = 0; i < b.size; ++i)
        if (b.bytes[i] != b.mark)
            return false;
    return true;
}

// Blocks of every size taken and given back in a random order, each filled with a mark of its own:
// a block handed out twice, or a free list running through a block in use, shows in another block's
// bytes. Once all are given back the chunks go back too, but for one kept per size.
TEST(QoRelDispLineBlocks, BlocksOfEverySizeStayApartAndTheirChunksGoBack)
{
    const size_t sizes[] = {1, 8, 12, 24, 32, 80, 88, 128, 129, 400};
    const size_t before = QoRelDispLineBlocks::HeldBytes();
    uint64_t seed = 99;
    auto next = [&seed]
    {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    std::vector<Block> live;
    size_t most = before;
    for (int step = 0; step < 200000; ++step)
    {
        // Three takes for each give-back in the first half, the reverse in the second.
        const bool take = live.empty() || next() % 4 < (step < 100000 ? 3u : 1u);
        if (take)
        {
            const size_t size = sizes[next() % std::size(sizes)];
            Block b{static_cast<unsigned char*>(QoRelDispLineBlocks::Allocate(size)), size,
                    static_cast<unsigned char>(next())};
            ASSERT_EQ(reinterpret_cast<uintptr_t>(b.bytes) % 8, 0u) << size;
            Fill(b);
            live.push_back(b);
            most = std::max(most, QoRelDispLineBlocks::HeldBytes());
        }
        else
        {
            const size_t at = next() % live.size();
            ASSERT_TRUE(Intact(live[at])) << "a block of " << live[at].size << " bytes was overwritten";
            QoRelDispLineBlocks::Free(live[at].bytes, live[at].size);
            live[at] = live.back();
            live.pop_back();
        }
    }
    for (const Block& b : live)
    {
        ASSERT_TRUE(Intact(b));
        QoRelDispLineBlocks::Free(b.bytes, b.size);
    }
    // Tens of chunks were taken; at most one per pooled size is kept.
    EXPECT_GT(most, before + 20 * QoRelDispLineBlocks::ChunkBytes);
    EXPECT_LE(QoRelDispLineBlocks::HeldBytes(), before + 8 * QoRelDispLineBlocks::ChunkBytes);

    // Larger requests are heap blocks.
    const size_t held = QoRelDispLineBlocks::HeldBytes();
    void* large = QoRelDispLineBlocks::Allocate(QoRelDispLineBlocks::MaxBlockBytes + 1);
    EXPECT_EQ(QoRelDispLineBlocks::HeldBytes(), held);
    QoRelDispLineBlocks::Free(large, QoRelDispLineBlocks::MaxBlockBytes + 1);
    QoRelDispLineBlocks::Free(nullptr, 8);
}

// A block given back is poisoned until it is handed out again: a line used after it was deleted is
// reported as a heap block would be.
TEST(QoRelDispLineBlocks, BlocksNotHandedOutArePoisoned)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only AddressSanitizer builds poison blocks";
#else
    auto* a = static_cast<unsigned char*>(QoRelDispLineBlocks::Allocate(40));
    auto* b = static_cast<unsigned char*>(QoRelDispLineBlocks::Allocate(40));
    EXPECT_EQ(__asan_region_is_poisoned(a, 40), nullptr);
    EXPECT_EQ(__asan_region_is_poisoned(b, 40), nullptr);
    QoRelDispLineBlocks::Free(a, 40);
    for (size_t i = 0; i < 40; i += 8)
        EXPECT_TRUE(__asan_address_is_poisoned(a + i)) << i;
    EXPECT_EQ(__asan_region_is_poisoned(b, 40), nullptr);
    // The last block given back is the next handed out, whole again.
    auto* again = static_cast<unsigned char*>(QoRelDispLineBlocks::Allocate(40));
    EXPECT_EQ(again, a);
    EXPECT_EQ(__asan_region_is_poisoned(again, 40), nullptr);
    QoRelDispLineBlocks::Free(again, 40);
    QoRelDispLineBlocks::Free(b, 40);
#endif
}
} // namespace
