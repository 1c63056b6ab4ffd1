#include "Libs/QoXMLValidator/src/schema/QoXMLVal_AddressMemo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
struct CountedSlot
{
    const void* key = nullptr;
    int value = 0;
    const void* Key() const { return key; }
};

constexpr unsigned bits = 4;
constexpr unsigned probes = 3;
using Memo = QoXMLVal_AddressMemo<CountedSlot, bits, probes>;

// The inverse of the address multiplier modulo 2^64 (Newton's iteration), so that the tests can name
// addresses by the slot they go to first.
constexpr uint64_t Inverse(uint64_t odd)
{
    uint64_t x = odd;
    for (int i = 0; i < 6; ++i)
        x *= 2 - odd * x;
    return x;
}
constexpr uint64_t inverse = Inverse(0x9E3779B97F4A7C15ull);
static_assert(inverse * 0x9E3779B97F4A7C15ull == 1);

// The nth of the addresses whose first slot is home; never dereferenced.
const void* AddressAt(size_t home, uint64_t nth)
{
    const uint64_t mixed = (uint64_t(home) << (64 - bits)) | (nth + 1);
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(mixed * inverse));
}

// Finds the address, making its slot with the value given when it is not kept; counts the makes.
struct Finder
{
    Memo& memo;
    int makes = 0;
    int Find(const void* address, int value)
    {
        return memo
            .Find(address,
                  [&]
                  {
                      ++makes;
                      return CountedSlot{address, value};
                  })
            .value;
    }
};

TEST(AddressMemo, AddressesOfOneHomeKeepTheirSlotsUntilTheWindowIsFull)
{
    struct Row
    {
        const char* what;
        size_t home;
        int addresses; // of that home, found in turn twice over
        int makesAfterTwoRounds;
    };
    const Row rows[] = {
        {"one", 5, 1, 1},
        {"as many as the window holds", 5, probes, probes},
        {"as many, the window past the end of the table", Memo::slotCount - 1, probes, probes},
        // One more than the window takes the home slot in each round: it and the one it put out are
        // made again, the others are kept.
        {"one more than the window holds", 5, probes + 1, probes + 1 + 2},
    };
    for (const Row& row : rows)
    {
        auto memo = std::make_unique<Memo>();
        Finder finder{*memo};
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < row.addresses; ++i)
                EXPECT_EQ(finder.Find(AddressAt(row.home, i), 100 + i), 100 + i) << row.what;
        EXPECT_EQ(finder.makes, row.makesAfterTwoRounds) << row.what;
        for (int i = 0; i < int(probes) && i < row.addresses; ++i)
            EXPECT_NE(memo->At(row.home + i).Key(), nullptr) << row.what << ", slot " << i;
        EXPECT_EQ(memo->At(row.home + probes).Key(), nullptr) << row.what << ": nothing past the window";
    }
}

TEST(AddressMemo, AddressesPushedOnByOthersAreStillFound)
{
    auto memo = std::make_unique<Memo>();
    Finder finder{*memo};
    // The first address of home 7 goes to 7, the second to 8; an address of home 8 then goes on to 9.
    const void* a = AddressAt(7, 0);
    const void* b = AddressAt(7, 1);
    const void* c = AddressAt(8, 0);
    const void* d = AddressAt(9, 0);
    finder.Find(a, 1);
    finder.Find(b, 2);
    finder.Find(c, 3);
    finder.Find(d, 4);
    EXPECT_EQ(memo->At(8).Key(), b);
    EXPECT_EQ(memo->At(9).Key(), c);
    EXPECT_EQ(memo->At(10).Key(), d);
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(finder.Find(a, 0), 1);
        EXPECT_EQ(finder.Find(b, 0), 2);
        EXPECT_EQ(finder.Find(c, 0), 3);
        EXPECT_EQ(finder.Find(d, 0), 4);
    }
    EXPECT_EQ(finder.makes, 4);
}

TEST(AddressMemo, AMakeThatThrowsLeavesTheMemoAsItWas)
{
    auto memo = std::make_unique<Memo>();
    Finder finder{*memo};
    const void* kept = AddressAt(3, 0);
    const void* failing = AddressAt(3, 1);
    finder.Find(kept, 1);
    EXPECT_THROW(memo->Find(failing, []() -> CountedSlot { throw std::runtime_error("no answer"); }),
                 std::runtime_error);
    EXPECT_EQ(memo->At(4).Key(), nullptr);
    EXPECT_EQ(finder.Find(failing, 2), 2);
    EXPECT_EQ(finder.Find(kept, 0), 1);
    EXPECT_EQ(finder.makes, 2);
}

// A make that uses the memo itself may take the free slot that its own address was going to: the
// address still gets one slot of its own, and the other keeps its.
TEST(AddressMemo, AMakeThatFillsTheWindowStillLeavesOneSlotForItsAddress)
{
    auto memo = std::make_unique<Memo>();
    Finder finder{*memo};
    const void* outer = AddressAt(11, 0);
    const void* inner = AddressAt(11, 1);
    const void* last = AddressAt(11, 2);
    finder.Find(last, 3);
    const int found = memo->Find(outer,
                                 [&]
                                 {
                                     finder.Find(inner, 2);
                                     return CountedSlot{outer, 1};
                                 })
                          .value;
    EXPECT_EQ(found, 1);
    int seen = 0;
    for (size_t i = 0; i < Memo::slotCount; ++i)
        seen += memo->At(i).Key() == outer ? 1 : 0;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(finder.Find(inner, 0), 2);
    EXPECT_EQ(finder.Find(last, 0), 3);
    EXPECT_EQ(finder.Find(outer, 0), 1);
}

// Objects at a fixed stride from one another, as components of one size or the blocks of an allocator lie,
// powers of two included (which one place by the low bits of the address put in a few slots), filling
// an eighth of the table as a run's types fill theirs: none of them is made twice. Fuller, a few strides
// whose multiples of the multiplier lie close to a fraction of small denominator (16, 48 and 144 bytes
// at a quarter) gather more objects in a window than it holds.
TEST(AddressMemo, ObjectsAtAFixedStrideAreEachMadeOnce)
{
    using Wide = QoXMLVal_AddressMemo<CountedSlot, 9>;
    std::vector<uintptr_t> strides;
    for (uintptr_t stride = 16; stride <= 2048; stride += 16)
        strides.push_back(stride);
    for (uintptr_t stride = 4096; stride <= (uintptr_t{1} << 22); stride *= 2)
        strides.push_back(stride);
    for (const uintptr_t stride : strides)
    {
        auto memo = std::make_unique<Wide>();
        int makes = 0;
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < 64; ++i)
            {
                // Never dereferenced.
                const void* address = reinterpret_cast<const void*>(uintptr_t{0x7f0000001000} + i * stride);
                memo->Find(address,
                           [&]
                           {
                               ++makes;
                               return CountedSlot{address, i};
                           });
            }
        EXPECT_EQ(makes, 64) << "stride " << stride;
    }
}
} // namespace
