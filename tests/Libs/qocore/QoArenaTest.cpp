/*
 * Exercises a chunked arena through its public chunk list, first with hand-worked sequences and
 * then with random operations compared to a model. The arena hands out consecutive bytes from the
 * current chunk and moves to the next or a new chunk when a request does not fit. GetMark records
 * the current chunk and its fill, and ResetToMark returns there while keeping the later chunks for
 * reuse, so the tests compare both addresses and the chunk list after each reset. A mark is used
 * only while the chunk it names still exists; FreeAll drops all chunks and ends the use of earlier
 * non-empty marks.
 */
#include "Libs/qocore/QoArena.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "tests/Libs/qocore/TestFrameBuffer.h"

namespace
{
using Chunk = QoArena::Chunk;

// Follows next from first, not from current, so the result includes the emptied chunks that a
// reset leaves behind the current one. An arena without chunks gives an empty vector.
std::vector<Chunk*> ChunksOf(const QoArena& arena)
{
    std::vector<Chunk*> chunks;
    for (Chunk* c = arena.first; c != nullptr; c = c->next)
        chunks.push_back(c);
    return chunks;
}

// Allocate returns void*, which allows no pointer arithmetic; the tests need byte addresses to
// check offsets such as a + 10.
unsigned char* Bytes(void* p)
{
    return static_cast<unsigned char*>(p);
}
} // namespace

TEST(QoArena, AllocationsAreConsecutiveWithinAChunk)
{
    // Construction opens no chunk; the first request does, which is why first is still null here.
    QoArena arena(64);
    EXPECT_EQ(arena.first, nullptr);
    QoArenaMark mark;
    // A value GetMark must overwrite: with no chunk it has to write 0 rather than leave the field
    // alone.
    mark.used = 99;
    arena.GetMark(mark);
    EXPECT_EQ(mark.chunk, nullptr);
    EXPECT_EQ(mark.used, 0u);

    unsigned char* a = Bytes(arena.Allocate(10));
    unsigned char* b = Bytes(arena.Allocate(30));
    unsigned char* c = Bytes(arena.Allocate(24)); // exactly fills the 64 bytes
    // 10 + 30 + 24 = 64, so a request that exactly uses up the remaining space must not open a
    // second chunk.
    ASSERT_EQ(ChunksOf(arena).size(), 1u);
    EXPECT_EQ(a, arena.first->Data());
    EXPECT_EQ(b, a + 10);
    EXPECT_EQ(c, b + 30);
    EXPECT_EQ(arena.first->used, 64u);
    EXPECT_EQ(arena.first->capacity, 64u);

    // No byte is left in the first chunk, so even 2 bytes go to the start of a new one.
    unsigned char* d = Bytes(arena.Allocate(2));
    ASSERT_EQ(ChunksOf(arena).size(), 2u);
    EXPECT_EQ(arena.current, arena.first->next);
    EXPECT_EQ(d, arena.current->Data());
    arena.GetMark(mark);
    EXPECT_EQ(mark.chunk, arena.current);
    EXPECT_EQ(mark.used, 2u);
}

TEST(QoArena, ALargeRequestGetsAChunkOfExactlyItsSize)
{
    QoArena arena(64);
    arena.Allocate(8);
    // 56 bytes are still free in the first chunk, but a request is not split: 200 bytes get their
    // own chunk, sized by the request because it exceeds the chunk size of 64.
    unsigned char* big = Bytes(arena.Allocate(200));
    ASSERT_EQ(ChunksOf(arena).size(), 2u);
    EXPECT_EQ(arena.current->capacity, 200u);
    EXPECT_EQ(big, arena.current->Data());
    // The first request of all may be the large one.
    QoArena fresh(64);
    fresh.Allocate(100);
    EXPECT_EQ(fresh.first->capacity, 100u);
}

TEST(QoArena, ResetGivesBackTheAddressesAfterTheMark)
{
    struct Case
    {
        const char* name;
        size_t before;             // bytes allocated before the mark
        std::vector<size_t> after; // allocations after it
    };
    // In the last case 30 + 40 exceeds 64, so 40 opens a second chunk; 64 needs a third, 2 a
    // fourth, 300 a fifth of its own size and 12 a sixth. The reset then has to go back over five
    // chunks. In the third case 60 + 8 exceeds 64, so the mark sits in a chunk that receives
    // nothing after it.
    const Case cases[] = {
        {"mark before any allocation", 0, {16, 48, 64, 200}},
        {"within one chunk", 10, {6, 20}},
        {"the first allocation after the mark opens a chunk", 60, {8, 8}},
        {"across several chunks", 30, {40, 64, 2, 300, 12}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoArena arena(64);
        // Skipped for 0, so that the mark is taken while the arena has no chunk and holds a null
        // chunk pointer.
        if (c.before > 0)
            arena.Allocate(c.before);
        QoArenaMark mark;
        arena.GetMark(mark);
        std::vector<void*> first;
        for (size_t n : c.after)
            first.push_back(arena.Allocate(n));
        const std::vector<Chunk*> chunks = ChunksOf(arena);

        // The second round resets an arena whose chunks were themselves reused, so a reset must
        // not depend on the chunks being newly opened.
        for (int round = 0; round < 2; ++round)
        {
            arena.ResetToMark(mark);
            // A mark with a null chunk goes back to the first chunk if one has been opened since,
            // not to an arena without chunks.
            EXPECT_EQ(arena.current, mark.chunk != nullptr ? mark.chunk : arena.first);
            for (Chunk* after = arena.current->next; after != nullptr; after = after->next)
                EXPECT_EQ(after->used, 0u);
            // The same requests again get the same addresses and no new chunk.
            for (size_t i = 0; i < c.after.size(); ++i)
                EXPECT_EQ(arena.Allocate(c.after[i]), first[i]) << "allocation " << i << ", round " << round;
            // Compares the chunk pointers, so a chunk swapped for another of the same capacity
            // would also be noticed.
            EXPECT_EQ(ChunksOf(arena), chunks);
        }
    }
}

TEST(QoArena, AReusedChunkTooSmallForARequestIsReplaced)
{
    QoArena arena(64);
    arena.Allocate(50);
    QoArenaMark mark;
    arena.GetMark(mark);
    // 50 bytes are used, and 40 does not fit the 14 that remain. The next request of 64 does not
    // fit the 24 left in the second chunk either, which gives three chunks.
    arena.Allocate(40); // second chunk, 64 bytes
    arena.Allocate(64); // third chunk
    std::vector<Chunk*> chunks = ChunksOf(arena);
    ASSERT_EQ(chunks.size(), 3u);

    arena.ResetToMark(mark);
    // After the reset the first chunk again has 14 bytes free. The next one is empty but holds
    // only 64, so a chunk of 100 takes its place in the list.
    unsigned char* big = Bytes(arena.Allocate(100)); // does not fit the second chunk: replaced
    std::vector<Chunk*> now = ChunksOf(arena);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], chunks[0]);
    EXPECT_EQ(now[1]->capacity, 100u);
    EXPECT_EQ(now[1], arena.current);
    EXPECT_EQ(big, now[1]->Data());
    // Replacing the middle chunk must relink both neighbours: next is checked by the walk in
    // ChunksOf, prev by the two checks below.
    EXPECT_EQ(now[2], chunks[2]);
    EXPECT_EQ(now[2]->prev, now[1]);
    EXPECT_EQ(now[1]->prev, now[0]);
    // Fills the replacement to its last byte, so that its whole stated capacity is really written
    // to before the next chunk is used.
    std::fill_n(big, 100, 0x11);
    // The chunk after the replacement is still there and is reused next.
    EXPECT_EQ(arena.Allocate(64), chunks[2]->Data());

    // A mark taken before the first allocation: the first chunk is current again, and the chunks after it
    // are reused in order.
    QoArena other(32);
    QoArenaMark start;
    other.GetMark(start);
    other.Allocate(32);
    other.Allocate(32);
    Chunk* second = other.first->next;
    other.ResetToMark(start);
    EXPECT_EQ(other.current, other.first);
    // 20 of 32 bytes leave 12, too few for the next 20.
    other.Allocate(20);
    other.Allocate(20); // the first chunk is used up; the second fits
    EXPECT_EQ(other.current, second);
}

TEST(QoArena, FreeAllDeletesEveryChunk)
{
    // 12 of 16 bytes leave 4, so each of the ten requests opens its own chunk and FreeAll has a
    // longer list to release.
    QoArena arena(16);
    for (int i = 0; i < 10; ++i)
        arena.Allocate(12);
    arena.FreeAll();
    EXPECT_EQ(arena.first, nullptr);
    EXPECT_EQ(arena.current, nullptr);
    QoArenaMark mark;
    arena.GetMark(mark);
    EXPECT_EQ(mark.chunk, nullptr);
    arena.ResetToMark(mark); // nothing to go back to
    EXPECT_EQ(arena.current, nullptr);
    // The arena remains usable after FreeAll and opens a first chunk again on demand.
    void* p = arena.Allocate(4);
    EXPECT_EQ(p, arena.first->Data());
    // The second call finds no chunks and must cope with that.
    arena.FreeAll();
    arena.FreeAll();
}

TEST(QoArena, DuplicateStringCopiesWithATerminator)
{
    struct Case
    {
        const char16_t* text;
        long long length;
        std::u16string expected;
    };
    // A length of -1 means up to the zero unit, while 0 copies nothing but still yields a
    // terminator. The last text holds an unpaired surrogate, which must be copied unchanged
    // because no conversion takes place.
    const Case cases[] = {
        {u"hello", 5, u"hello"}, {u"hello", 3, u"hel"}, {u"hello", -1, u"hello"},
        {u"hello", 0, u""},      {u"", -1, u""},        {u"\xD800x", -1, u"\xD800x"},
    };
    QoArena arena(32);
    for (const Case& c : cases)
    {
        // Narrowing each unit to char is good enough here, as the string only labels a failure.
        SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()));
        const size_t usedBefore = arena.current ? arena.current->used : 0;
        char16_t* copy = arena.DuplicateString(c.text, c.length);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, c.text);
        EXPECT_EQ(std::u16string(copy), c.expected);
        EXPECT_EQ(copy[c.expected.size()], 0);
        // A copy at the start of a chunk may have opened that chunk, and usedBefore would then
        // belong to another one. The first three texts take 12 + 8 + 12 = 32 bytes and fill the
        // first chunk, so the fourth starts a new one and its difference is not checked.
        if (arena.current->Data() != reinterpret_cast<unsigned char*>(copy))
        {
            EXPECT_EQ(arena.current->used - usedBefore, (c.expected.size() + 1) * 2);
        }
    }
    // Null text gives null for a counted and an uncounted length alike, unlike empty text, which
    // gives a copy.
    EXPECT_EQ(arena.DuplicateString(nullptr, 3), nullptr);
    EXPECT_EQ(arena.DuplicateString(nullptr, -1), nullptr);

    // 101 units with the terminator are 202 bytes, so the copy needs a chunk larger than the usual
    // 32.
    const std::u16string longText(100, u'L'); // larger than a chunk
    EXPECT_EQ(std::u16string(arena.DuplicateString(longText.c_str(), -1)), longText);
}

TEST(QoArena, DuplicateRangeCopiesFromTheFrameBuffer)
{
    QoRefHandle<TestFrameBuffer> buffer(new TestFrameBuffer(u"0123456789"));
    QoArena arena(64);
    // The end is exclusive: 2 to 7 gives the five units 23456.
    char16_t* copy = arena.DuplicateRange(buffer, 2, 7);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"23456");
    EXPECT_EQ(buffer->lastStart, 2);
    EXPECT_EQ(buffer->lastEnd, 7);
    // Five units and the terminator, 6 * 2 bytes.
    EXPECT_EQ(arena.current->used, 12u);
    EXPECT_EQ(std::u16string(arena.DuplicateRange(buffer.GetPointer(), 0, 10)), u"0123456789");

    // An empty range is valid and gives just a terminator, whereas the reversed range below gives
    // null.
    char16_t* empty = arena.DuplicateRange(buffer, 4, 4);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    // Kept to show that the rejected calls below do not read from this buffer.
    const int calls = buffer->calls;
    EXPECT_EQ(arena.DuplicateRange(buffer, 5, 4), nullptr);
    EXPECT_EQ(arena.DuplicateRange(QoRefHandle<TestFrameBuffer>(), 0, 4), nullptr);
    EXPECT_EQ(buffer->calls, calls);
}

// Random allocations, marks and resets, checked against a model: a list of chunks with their capacity
// and fill that follows the arena's rules, and the list of live allocations with their contents.
TEST(QoArena, RandomOperationsMatchTheModel)
{
    struct Config
    {
        unsigned seed;
        size_t chunkSize;
        int operations;
    };
    // With a chunk size of 2, each non-empty request that opens a chunk fills it exactly, since
    // the sizes are even and max(n, 2) is n. This makes long chunk lists and many moves between
    // chunks.
    const Config configs[] = {{1, 64, 20000}, {2, 256, 20000}, {3, 4096, 20000}, {4, 2, 3000}};
    for (const Config& config : configs)
    {
        SCOPED_TRACE(testing::Message() << "seed " << config.seed << ", chunk size " << config.chunkSize);
        std::mt19937 rng(config.seed);
        QoArena arena(config.chunkSize);

        struct ModelChunk
        {
            size_t capacity, used;
        };
        std::vector<ModelChunk> chunks;
        // Index of the current chunk, or -1 for none. It is -1 only while the chunk list is empty.
        long current = -1;
        struct Allocation
        {
            // Address in the arena, with a separate copy of the expected contents beside it.
            unsigned char* p;
            std::vector<unsigned char> bytes;
        };
        std::vector<Allocation> live;
        // Pairs an arena mark with the model's state at the same moment; liveCount tells how many
        // allocations survive a reset to it.
        struct Mark
        {
            QoArenaMark mark;
            long chunk;
            size_t used;
            size_t liveCount;
        };
        std::vector<Mark> marks;

        // Where the model puts an allocation of n bytes: {chunk index, offset}.
        auto modelAllocate = [&](size_t n) -> std::pair<long, size_t>
        {
            // A request of 0 bytes fits any current chunk, even a full one, but still opens a
            // chunk when there is none.
            if (current < 0 || chunks[current].capacity - chunks[current].used < n)
            {
                if (current >= 0 && current + 1 < static_cast<long>(chunks.size()))
                {
                    ++current;
                    // Comparing the whole capacity is enough because chunks behind the current one
                    // have a fill of 0. One that is too small is replaced in place, so the later
                    // chunks keep their indices.
                    if (chunks[current].capacity < n)
                        chunks[current] = {n, 0};
                }
                else
                {
                    // With chunk size 64, a request of 10 gets a chunk of 64 and one of 200 gets
                    // 200. The insert position is the end of the list here, which is 0 when
                    // current is -1.
                    chunks.insert(chunks.begin() + (current + 1), {std::max(n, config.chunkSize), 0});
                    ++current;
                }
            }
            const size_t offset = chunks[current].used;
            chunks[current].used += n;
            return {current, offset};
        };
        // A failed ASSERT leaves only this lambda, not the test; the HasFatalFailure check in the
        // loop stops the run.
        auto verify = [&]()
        {
            const std::vector<Chunk*> real = ChunksOf(arena);
            ASSERT_EQ(real.size(), chunks.size());
            for (size_t i = 0; i < real.size(); ++i)
            {
                ASSERT_EQ(real[i]->capacity, chunks[i].capacity) << "chunk " << i;
                ASSERT_EQ(real[i]->used, chunks[i].used) << "chunk " << i;
                ASSERT_EQ(real[i]->prev, i == 0 ? nullptr : real[i - 1]);
            }
            ASSERT_EQ(arena.current, current < 0 ? nullptr : real[static_cast<size_t>(current)]);
            std::vector<std::pair<uintptr_t, size_t>> ranges;
            for (const Allocation& a : live)
            {
                ASSERT_TRUE(std::equal(a.bytes.begin(), a.bytes.end(), a.p))
                    << "an allocation was overwritten";
                ranges.emplace_back(reinterpret_cast<uintptr_t>(a.p), a.bytes.size());
            }
            // Once sorted by address, only neighbours need comparing. An empty allocation may
            // share its address with the next one; it sorts first by its size of 0 and passes,
            // since p + 0 <= p.
            std::sort(ranges.begin(), ranges.end());
            for (size_t i = 1; i < ranges.size(); ++i)
                ASSERT_LE(ranges[i - 1].first + ranges[i - 1].second, ranges[i].first)
                    << "overlapping allocations";
        };

        for (int op = 0; op < config.operations; ++op)
        {
            // Out of 1000: 600 allocate, 100 copy a string, 100 take a mark, 195 reset and 5 free
            // everything.
            const int kind = static_cast<int>(rng() % 1000);
            if (kind < 600)
            {
                // Even sizes, as texts need; now and then one larger than a chunk.
                const size_t n = 2 * (rng() % 10 == 0 ? rng() % 400 : rng() % 24);
                // The model must be advanced exactly once for each arena call, or the two drift
                // apart. The size here is up to 46 bytes, or up to 798 for one in ten, and may be
                // 0.
                const auto [index, offset] = modelAllocate(n);
                auto* p = Bytes(arena.Allocate(n));
                ASSERT_EQ(p, ChunksOf(arena).at(static_cast<size_t>(index))->Data() + offset)
                    << "operation " << op;
                // Random contents let verify notice a later write into this allocation.
                Allocation a{p, std::vector<unsigned char>(n)};
                for (unsigned char& b : a.bytes)
                    b = static_cast<unsigned char>(rng());
                std::copy(a.bytes.begin(), a.bytes.end(), p);
                live.push_back(std::move(a));
            }
            else if (kind < 700)
            {
                // The units are made from 1 to 0xFFFF, so no zero unit ends the text early and
                // both forms of the length must give the same copy.
                std::u16string text(rng() % 40, u'a');
                for (char16_t& u : text)
                    u = static_cast<char16_t>(1 + rng() % 0xFFFF);
                const size_t n = (text.size() + 1) * 2;
                const auto [index, offset] = modelAllocate(n);
                char16_t* copy =
                    arena.DuplicateString(text.c_str(), rng() % 2 ? -1 : static_cast<long long>(text.size()));
                ASSERT_EQ(Bytes(copy), ChunksOf(arena).at(static_cast<size_t>(index))->Data() + offset);
                ASSERT_EQ(std::u16string(copy), text);
                const auto* bytes = reinterpret_cast<const unsigned char*>(copy);
                live.push_back({Bytes(copy), std::vector<unsigned char>(bytes, bytes + n)});
            }
            else if (kind < 800)
            {
                // Records the state without changing it, so the model needs no step of its own.
                Mark m;
                arena.GetMark(m.mark);
                m.chunk = current;
                m.used = current < 0 ? 0 : chunks[static_cast<size_t>(current)].used;
                m.liveCount = live.size();
                ASSERT_EQ(m.mark.used, m.used);
                marks.push_back(m);
            }
            else if (kind < 995)
            {
                if (marks.empty())
                    continue;
                verify(); // everything, the allocations about to be discarded included, is intact
                // Back to a random mark; marks taken after it are gone with what they marked.
                marks.resize(1 + rng() % marks.size());
                // Stays in the list and can be the target again. Its chunk still exists: a
                // replacement touches only the chunk after the current one, and marks from further
                // on have just been removed.
                const Mark& m = marks.back();
                arena.ResetToMark(m.mark);
                if (m.chunk >= 0)
                {
                    current = m.chunk;
                    chunks[static_cast<size_t>(current)].used = m.used;
                    for (size_t i = static_cast<size_t>(current) + 1; i < chunks.size(); ++i)
                        chunks[i].used = 0;
                }
                else
                {
                    // The mark was taken without a chunk. Chunks opened since are kept, so the
                    // first becomes current with a fill of 0.
                    current = chunks.empty() ? -1 : 0;
                    for (ModelChunk& c : chunks)
                        c.used = 0;
                }
                // Allocations are only appended between resets, so the first liveCount entries are
                // those made before the mark.
                live.resize(m.liveCount);
                verify();
            }
            else
            {
                // The marks go as well, since they may point to chunks that no longer exist.
                arena.FreeAll();
                chunks.clear();
                current = -1;
                live.clear();
                marks.clear();
            }
            if (op % 250 == 0)
            {
                verify();
                ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "operation " << op;
            }
        }
        verify();
    }
}
