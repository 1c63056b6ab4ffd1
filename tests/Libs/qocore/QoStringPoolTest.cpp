/*
 * Checks a pool that hands out stable, zero-terminated copies of UTF-16 texts, by driving its
 * public calls and then reading the table and blocks behind them. Interned texts get a table
 * entry, so an equal text returns the same address; long stored texts are plain copies without
 * one. The tests pin down exact growth points, block layouts and boundary lengths, so a change to
 * a block size, a header size or the moment of growth shows up here. A random run at the end
 * compares the pool with a simple model, and a last test covers huge-page blocks.
 */
#include "Libs/qocore/QoStringPool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tests/Libs/qocore/TestFrameBuffer.h"

namespace
{
using Block = QoStringPoolImpl::BlockRecord;

// True when the text and its terminating zero lie inside the block's text area.
bool InBlock(const Block& block, const char16_t* p, size_t length)
{
    // std::less gives a total order even for pointers into different allocations, where the
    // built-in < is unspecified. The random test asks about blocks that a text does not belong to,
    // so this matters.
    std::less<const char16_t*> before;
    // The first unit of a block is not text area, hence start + 1. The zero stands at p + length
    // and must itself lie before end, so a text whose zero is the last unit of the block still
    // passes.
    return !before(p, block.start + 1) && before(p + length, block.end);
}

// Builds a text that repeats after 23 units, so Units(25, u'a') runs from a to w and then
// continues with a, b. Two calls with the same length and different first units give different
// texts, which the block tests use to get distinct entries.
std::u16string Units(size_t length, char16_t first)
{
    std::u16string s(length, u'x');
    for (size_t i = 0; i < length; ++i)
        s[i] = static_cast<char16_t>(first + i % 23);
    return s;
}

// The pooled text must read back as the expected one, followed by its zero.
void ExpectPooled(const char16_t* p, const std::u16string& expected)
{
    // A failed ASSERT leaves just this helper, not the calling test. It is here to keep the two
    // reads below from going through a null pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p, expected.size()), expected);
    EXPECT_EQ(p[expected.size()], 0);
}
} // namespace

TEST(QoStringPool, InternSharesExactlyTheEqualTexts)
{
    struct Case
    {
        std::u16string a, b;
        bool same;
    };
    // The hash takes two units as one word, so the pairs put their difference in the second half
    // of a word, in a lone last unit, and in the order inside one word. The last two pairs use a
    // lone surrogate and 0xFFFF, which must count as plain units.
    const Case cases[] = {
        {u"name", u"name", true},
        {u"name", u"namf", false},   // even length, last unit differs
        {u"names", u"namet", false}, // odd length, the lone last unit differs
        {u"a", u"a", true},
        {u"a", u"b", false},
        {u"ab", u"ba", false}, // both units of one word swapped
        {u"xy", u"x", false},  // prefix
        {u"\xD800\xFFFF", u"\xD800\xFFFF", true},
        {u"\xD800\xFFFF", u"\xD800\xFFFE", false},
    };
    for (const Case& c : cases)
    {
        // Narrowing each unit to char loses the high byte, which is acceptable because the string
        // serves just as a label in failure output.
        SCOPED_TRACE(std::string(c.a.begin(), c.a.end()) + " / " + std::string(c.b.begin(), c.b.end()));
        // A new pool for each pair lets the entry count below be exactly 1 for equal texts and 2
        // for different ones.
        QoStringPool pool(1, 4096, false);
        const char16_t* pa = pool.InternText(c.a.c_str(), static_cast<long long>(c.a.size()));
        const char16_t* pb = pool.InternText(c.b.c_str(), static_cast<long long>(c.b.size()));
        ExpectPooled(pa, c.a);
        ExpectPooled(pb, c.b);
        EXPECT_EQ(pa == pb, c.same);
        EXPECT_NE(pa, c.a.c_str()); // a copy, not the caller's text
        EXPECT_EQ(pool.pool->table.count, c.same ? 1u : 2u);
    }
}

TEST(QoStringPool, LongTextsMatchOnlyTheirEqualTexts)
{
    // Beyond 256 words the coefficients start again; every place must still count, as must an odd last
    // unit after whole runs of words.
    QoStringPool pool(1, 4096, false);
    // 512 units are exactly 256 words and 513 add a lone unit; 600 and 601 go well into the second
    // run, with an even and an odd end.
    for (size_t length : std::initializer_list<size_t>{512, 513, 600, 601})
    {
        const std::u16string base = Units(length, u'a');
        std::vector<std::pair<std::u16string, const char16_t*>> texts;
        texts.emplace_back(base, pool.InternText(base.c_str(), static_cast<long long>(length)));
        // Two units make a word, so units 510 and 511 are word 255, the last of the first run, and
        // unit 512 opens the next run. The set drops duplicates such as length - 1 = 511 for
        // length 512; otherwise the same variant would be interned twice and fail the comparison
        // of addresses.
        std::set<size_t> places{0, 1, 255, 256, 510, 511, 512, length - 1};
        for (size_t place : places)
        {
            // Length 512 has no unit 512, so that place is skipped.
            if (place >= length)
                continue;
            std::u16string variant = base;
            // The base holds just the units a to w, so # is sure to change the text at this place.
            variant[place] = u'#';
            texts.emplace_back(variant, pool.InternText(variant.c_str(), static_cast<long long>(length)));
        }
        for (size_t i = 0; i < texts.size(); ++i)
        {
            ExpectPooled(texts[i].second, texts[i].first);
            const std::u16string again = texts[i].first; // another buffer with the same text
            EXPECT_EQ(pool.InternText(again.c_str(), static_cast<long long>(length)), texts[i].second);
            // Comparing with each earlier text covers every pair once, so two variants that were
            // wrongly merged are caught as well as a variant merged with the base.
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(texts[i].second, texts[j].second)
                    << "length " << length << ", texts " << i << ", " << j;
        }
    }
}

TEST(QoStringPoolImpl, HashIsTheWeightedSumOfTheWords)
{
    QoStringPoolImpl impl(4096);
    // Known weights 1, 2, 3 and so on replace the random ones, which makes the expected sums below
    // computable by hand.
    for (int k = 0; k < QoStringPoolImpl::CoefficientCount; ++k)
        impl.table.coefficients[k] = k + 1;
    // The hash is the bit pattern of the double sum, with its high and low halves combined by XOR.
    // A sum of 3.0 has the bits 0x4008000000000000 and so gives 0x40080000; a sum of 0 gives 0.
    auto fold = [](double sum)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(sum);
        return static_cast<uint32_t>(bits >> 32) ^ static_cast<uint32_t>(bits);
    };
    auto ones = [](size_t n) { return std::u16string(n, u'\x0001'); }; // words of 0x00010001 = 65537
    // The weights 1 to 256 add up to 256 * 257 / 2 = 32896. The product is 2155905152, which a
    // double holds exactly, so the comparison needs no tolerance.
    const double run = 65537.0 * 32896;                                // 256 words weighted 1 to 256
    struct Case
    {
        std::u16string text;
        double sum;
    };
    // For the units 1, 2, 3 the first word is 0x00020001 = 131073 with weight 1 and the lone 3 has
    // weight 2, giving 131079. The 0xFFFF pair shows that a word counts as unsigned: read as
    // signed it would be -1.
    const Case cases[] = {
        {u"", 0},
        {u"\x0003", 3},
        {u"\x0001\x0002", 0x00020001}, // the first unit is the low half
        {u"\x0002\x0001", 0x00010002},
        {u"\x0001\x0002\x0003", 0x00020001 + 3 * 2}, // an odd last unit takes the next place
        {u"\xFFFF\xFFFF", 4294967295.0},
        {ones(512), run},
        {ones(513), run + 1},               // after whole runs the odd unit takes place 0
        {ones(514), run + 65537.0},         // the 257th word starts again at place 0
        {ones(515), run + 65537.0 + 2 * 1}, // and the odd unit then takes place 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(impl.HashText(c.text.c_str(), c.text.size()), fold(c.sum));
    }
}

TEST(QoStringPoolImpl, CoefficientsAreDrawnAgainForEveryBucketArray)
{
    QoStringPoolImpl impl(4096);
    // A copy is needed because Resize writes new values into the same array, and the comparisons
    // below look back at the old ones.
    const std::vector<double> first(std::begin(impl.table.coefficients), std::end(impl.table.coefficients));
    for (double c : first)
    {
        EXPECT_GT(c, 0);
        EXPECT_LT(c, 4294967296.0);
        // The round trip through uint32_t keeps the value just when the coefficient is a whole
        // number in the 32-bit range.
        EXPECT_EQ(c, static_cast<double>(static_cast<uint32_t>(c)));
    }
    impl.Resize(4); // the same bucket count: nothing happens
    EXPECT_TRUE(std::equal(first.begin(), first.end(), impl.table.coefficients));
    // 5 is rounded up to the next power of two, 8. The bucket array is then a new one, which is
    // what triggers the new draw.
    impl.Resize(5);
    EXPECT_EQ(impl.table.BucketCount(), 8u);
    EXPECT_FALSE(std::equal(first.begin(), first.end(), impl.table.coefficients));
}

TEST(QoStringPool, EmptyAndNullTexts)
{
    // With the flag set, an empty text is answered with null instead of the shared constant. Both
    // settings run through the same calls, so the expected value is the one thing that changes.
    for (bool noEmptyConstant : {false, true})
    {
        SCOPED_TRACE(noEmptyConstant ? "noEmptyConstant" : "empty constant");
        QoStringPool pool(1, 4096, noEmptyConstant);
        QoStringPool other(2, 64, noEmptyConstant);
        const char16_t* empty = noEmptyConstant ? nullptr : QoStringPool::EmptyText;
        EXPECT_EQ(pool.InternText(u"", 0), empty);
        EXPECT_EQ(pool.InternText(u"abc", 0), empty); // the length decides, not the text
        EXPECT_EQ(pool.InternText(u"", -1), empty);
        EXPECT_EQ(pool.StoreText(u"", -1), empty);
        EXPECT_EQ(pool.Store(u"abc", 0), empty);
        EXPECT_EQ(pool.FindText(u"abc", 0), empty);
        EXPECT_EQ(pool.FindShortText(u"abc", 0), empty);
        EXPECT_EQ(other.InternText(u"", 0), empty); // one static text for every pool

        // A null text gives null under both settings, so with the constant in use a caller can
        // tell null from empty. The length is not trusted to decide here: even -1 must not lead to
        // counting units behind a null pointer.
        EXPECT_EQ(pool.InternText(nullptr, 3), nullptr);
        EXPECT_EQ(pool.InternText(nullptr, -1), nullptr);
        EXPECT_EQ(pool.StoreText(nullptr, 40), nullptr);
        EXPECT_EQ(pool.FindText(nullptr, 3), nullptr);
        // Neither empty nor null texts take a bucket entry, so they do not bring the table closer
        // to growing.
        EXPECT_EQ(pool.pool->table.count, 0u); // no entry for any of them
    }
    EXPECT_EQ(QoStringPool::EmptyText[0], 0);
}

TEST(QoStringPool, LengthMinusOneCountsTheText)
{
    QoStringPool pool(2, 4096, false);
    const char16_t* p = pool.InternText(u"hello", -1);
    ExpectPooled(p, u"hello");
    EXPECT_EQ(pool.InternText(u"hello", 5), p);
    EXPECT_EQ(pool.InternText(u"hello world", 5), p); // an explicit length stops early
    // 40 units are past the limit below which StoreText interns, so this covers counting on the
    // path that makes plain copies as well.
    const std::u16string longText = Units(40, u'A');
    const char16_t* stored = pool.StoreText(longText.c_str(), -1);
    ExpectPooled(stored, longText);
    // A look-up needs the length.
    EXPECT_EQ(pool.FindText(u"hello", -1), nullptr);
}

TEST(QoStringPool, TableGrowsWhenFull)
{
    QoStringPool pool(1, 4096, false);
    // The reference is to the table object inside the pool, which stays in place when the buckets
    // are replaced, so it can be read throughout the loop.
    QoStringPoolImpl::TextTable& table = pool.pool->table;
    EXPECT_EQ(table.BucketCount(), 4u);
    EXPECT_EQ(table.threshold, 4u);

    std::vector<std::u16string> texts;
    std::vector<const char16_t*> pooled;
    for (int i = 0; i < 100; ++i)
    {
        // The last unit is different for each i, so the 100 texts are distinct even where the
        // middle part repeats: i = 0 gives t0 and i = 7 gives t7, while i = 8 gives ta8.
        texts.push_back(u"t" + Units(static_cast<size_t>(i % 7), u'a') + static_cast<char16_t>(u'0' + i));
        pooled.push_back(pool.InternText(texts.back().c_str(), static_cast<long long>(texts.back().size())));
        if (i == 3)
        {
            EXPECT_EQ(table.BucketCount(), 4u) << "four texts fit four buckets";
        }
        if (i == 4)
        {
            EXPECT_EQ(table.BucketCount(), 8u) << "the fifth text doubles the table";
            EXPECT_EQ(table.threshold, 8u);
        }
        EXPECT_LE(table.count, table.BucketCount());
        // After every resize all earlier texts are still found, at their first address.
        for (size_t j = 0; j < texts.size(); ++j)
            ASSERT_EQ(pool.FindText(texts[j].c_str(), static_cast<long long>(texts[j].size())), pooled[j])
                << "text " << j << " after " << i;
    }
    EXPECT_EQ(table.count, 100u);
    // The bucket count doubles from 4 through 8, 16, 32 and 64 to 128, the first power of two that
    // holds 100 entries at one entry per bucket.
    EXPECT_EQ(table.BucketCount(), 128u);
}

// The check for a full table comes before the look-up. With 4 entries in 4 buckets, interning a
// text already present doubles the buckets to 8 although the count stays 4; the entry must survive
// that move at its old address.
TEST(QoStringPool, AFullTableGrowsAlsoWhenTheTextIsPresent)
{
    QoStringPool pool(1, 4096, false);
    const char16_t* first = pool.InternText(u"one", 3);
    pool.InternText(u"two", 3);
    pool.InternText(u"three", 5);
    pool.InternText(u"four", 4);
    EXPECT_EQ(pool.pool->table.BucketCount(), 4u);
    EXPECT_EQ(pool.InternText(u"one", 3), first);
    EXPECT_EQ(pool.pool->table.BucketCount(), 8u);
    EXPECT_EQ(pool.pool->table.count, 4u);
}

TEST(QoStringPool, TextsThatShareARecentSlotInternApart)
{
    // The same length and the same first, middle and last units: one slot of the recent entries
    // for all.
    const std::u16string texts[] = {u"abcd", u"axcd", u"aycd", u"abcd", u"aycd", u"axcd", u"abcd"};
    QoStringPool pool(1, 4096, false);
    std::map<std::u16string, const char16_t*> first;
    for (const std::u16string& t : texts)
    {
        const char16_t* pooled = pool.InternText(t.c_str(), 4);
        ExpectPooled(pooled, t);
        // emplace leaves an existing element alone, so at->second is the address from the first
        // time this text was interned, on later rounds too.
        auto [at, added] = first.emplace(t, pooled);
        EXPECT_EQ(at->second, pooled) << "again: the first address";
        EXPECT_EQ(pool.FindText(t.c_str(), 4), pooled);
    }
    EXPECT_EQ(pool.pool->table.count, 3u);

    // Trimming and clearing forget the remembered entries with the table (the address sanitizer
    // would find a read of a freed block).
    pool.Trim(1);
    // The text was interned before the trim, so a remembered entry that outlived the table would
    // answer here without adding anything. The count of 1 shows that a new entry was made.
    ExpectPooled(pool.InternText(u"abcd", 4), u"abcd");
    EXPECT_EQ(pool.pool->table.count, 1u);
    pool.Clear();
    ExpectPooled(pool.InternText(u"axcd", 4), u"axcd");
    ExpectPooled(pool.InternText(u"abcd", 4), u"abcd");
    EXPECT_EQ(pool.pool->table.count, 2u);
}

TEST(QoStringPool, TextsOneUnitApartInternApartAtEveryLengthAndPlace)
{
    // Short texts are compared in blocks of four, two and one units, long ones otherwise: a unit that
    // differs must count wherever it stands, also when the slot of the recent entries is shared.
    for (size_t length = 1; length <= 20; ++length)
    {
        // A new pool for each length starts the count at zero, which makes the final figure of
        // length + 1 exact.
        QoStringPool pool(1, 4096, false);
        const std::u16string base = Units(length, u'a');
        const char16_t* pooled = pool.InternText(base.c_str(), static_cast<long long>(length));
        for (size_t at = 0; at < length; ++at)
        {
            SCOPED_TRACE("length " + std::to_string(length) + ", unit " + std::to_string(at));
            std::u16string other = base;
            // U+263A does not occur in the base text, so the variant differs from it at this one
            // unit.
            other[at] = u'\x263A';
            const char16_t* p = pool.InternText(other.c_str(), static_cast<long long>(length));
            ExpectPooled(p, other);
            EXPECT_NE(p, pooled);
            EXPECT_EQ(pool.InternText(other.c_str(), static_cast<long long>(length)), p);
            // A separate buffer makes sure that the match rests on the characters and not on the
            // address of the caller's text. The call comes after the variant, so the base must be
            // found again even if the variant took over its recent slot.
            const std::u16string again = base;
            EXPECT_EQ(pool.InternText(again.c_str(), static_cast<long long>(length)), pooled);
        }
        // One entry for the base and one for each changed place; the repeated calls add none.
        EXPECT_EQ(pool.pool->table.count, length + 1);
    }
}

TEST(QoStringPool, ReserveSizesTheTableOnceAndNeverShrinksIt)
{
    struct Case
    {
        size_t before; // texts interned before the reserve
        size_t reserve;
        size_t buckets; // after the reserve
    };
    // The result is the larger of the current size and the reserve rounded up to a power of two,
    // with 4 as the smallest: 1024 stays 1024, while 1025 needs 2048. Reserves too large to
    // satisfy leave the table as it was, so 5 texts with SIZE_MAX / 2 keep their 8 buckets.
    const Case cases[] = {
        {0, 0, 4},       {0, 4, 4},       {3, 100, 128},    {20, 1000, 1024},     {20, 10, 32},
        {0, 1024, 1024}, {0, 1025, 2048}, {0, SIZE_MAX, 4}, {5, SIZE_MAX / 2, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " texts, reserve " << c.reserve);
        QoStringPool pool(1, 4096, false);
        QoStringPoolImpl::TextTable& table = pool.pool->table;
        std::vector<std::u16string> texts;
        std::vector<const char16_t*> pooled;
        auto add = [&](size_t i)
        {
            // The last unit depends on i alone and differs for each text, so each call adds one
            // entry and texts.size() can stand for the table's count.
            texts.push_back(u"r" + std::u16string(i % 5, u'x') +
                            std::u16string(1, static_cast<char16_t>(u'A' + i)));
            pooled.push_back(
                pool.InternText(texts.back().c_str(), static_cast<long long>(texts.back().size())));
        };
        for (size_t i = 0; i < c.before; ++i)
            add(i);
        pool.ReserveTexts(c.reserve);
        EXPECT_EQ(table.BucketCount(), c.buckets);
        EXPECT_EQ(table.threshold, c.buckets);
        EXPECT_EQ(table.count, c.before);
        // Up to the threshold the table does not grow, and every text keeps its first address.
        while (texts.size() < table.threshold && texts.size() < 200)
            add(texts.size());
        EXPECT_EQ(table.BucketCount(), c.buckets);
        for (size_t j = 0; j < texts.size(); ++j)
            ASSERT_EQ(pool.FindText(texts[j].c_str(), static_cast<long long>(texts[j].size())), pooled[j]);
    }
}

TEST(QoStringPool, StoreTextCopiesLongTextsEveryTime)
{
    struct Case
    {
        size_t length;
        bool shared;
    };
    // The limit is 32 units: 31 is still interned, 32 is copied. 5000 units do not fit a 4096-unit
    // block, so the last case also copies through blocks made for one text.
    const Case cases[] = {{1, true}, {10, true}, {31, true}, {32, false}, {40, false}, {5000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        QoStringPool pool(2, 4096, false);
        const std::u16string text = Units(c.length, u'a');
        const long long length = static_cast<long long>(c.length);
        const char16_t* first = pool.StoreText(text.c_str(), length);
        const char16_t* second = pool.StoreText(text.c_str(), length);
        ExpectPooled(first, text);
        ExpectPooled(second, text);
        // Two calls with one text separate the paths: interning gives one address twice, copying
        // gives two.
        EXPECT_EQ(first == second, c.shared);
        // Long copies have no table entry, so a look-up does not find them.
        EXPECT_EQ(pool.FindText(text.c_str(), length), c.shared ? first : nullptr);
        EXPECT_EQ(pool.pool->table.count, c.shared ? 1u : 0u);
    }
}

TEST(QoStringPool, StoreFollowsTheMode)
{
    enum Expect
    {
        Null,
        Same,
        Different
    };
    struct Case
    {
        int mode;
        size_t length;
        Expect expect;
    };
    // Mode 1 interns at any length, and mode 2 behaves as StoreText does, so just its long text
    // differs between calls. Other modes give null, even for an empty text, which would be the
    // shared constant in mode 1.
    const Case cases[] = {
        {1, 10, Same}, {1, 40, Same}, {2, 10, Same}, {2, 40, Different},
        {0, 10, Null}, {0, 40, Null}, {0, 0, Null},  {5, 10, Null},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", length " << c.length);
        // The mode steers Store alone in these tests; InternText and StoreText are called
        // elsewhere on pools of either mode and keep their own behaviour.
        QoStringPool pool(c.mode, 4096, false);
        const std::u16string text = Units(c.length, u'k');
        const char16_t* first = pool.Store(text.c_str(), static_cast<long long>(c.length));
        const char16_t* second = pool.Store(text.c_str(), static_cast<long long>(c.length));
        if (c.expect == Null)
        {
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(second, nullptr);
            continue;
        }
        ExpectPooled(first, text);
        ExpectPooled(second, text);
        EXPECT_EQ(first == second, c.expect == Same);
    }
}

TEST(QoStringPool, FindShortTextStopsAt32Units)
{
    QoStringPool pool(1, 4096, false);
    const std::u16string text31 = Units(31, u'a');
    const std::u16string text32 = Units(32, u'a');
    const char16_t* p31 = pool.InternText(text31.c_str(), 31);
    const char16_t* p32 = pool.InternText(text32.c_str(), 32);
    EXPECT_EQ(pool.FindShortText(text31.c_str(), 31), p31);
    // The text is in the table, as FindText shows on the next line. Null from FindShortText at
    // this length therefore does not mean that the text is absent.
    EXPECT_EQ(pool.FindShortText(text32.c_str(), 32), nullptr);
    EXPECT_EQ(pool.FindText(text32.c_str(), 32), p32);
    EXPECT_EQ(pool.FindShortText(u"absent", 6), nullptr);
    EXPECT_EQ(pool.FindText(u"absent", 6), nullptr);
}

TEST(QoStringPool, TextsFillBlocksUpToTheirBoundary)
{
    // Blocks of 64 units hold 63 units of texts; an entry takes its length + 12 units.
    QoStringPool pool(1, 64, false);
    // The reference is to the vector itself, so it stays good while blocks are added. Its elements
    // may move, which is why they are fetched by index after each call.
    qovector<Block>& blocks = pool.pool->blocks;
    const std::u16string fill = Units(51, u'a'); // exactly 63 units
    const char16_t* p1 = pool.InternText(fill.c_str(), 51);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(InBlock(blocks[0], p1, 51));
    EXPECT_EQ(blocks[0].FreeUnits(), 0u);

    const char16_t* p2 = pool.InternText(u"q", 1);
    ASSERT_EQ(blocks.size(), 2u);
    // This entry takes 1 + 12 = 13 of the 63 units and leaves 50, so the next text with its 63
    // units cannot join it.
    EXPECT_TRUE(InBlock(blocks[1], p2, 1));

    // Another 51-unit text does not fit what is left: a new standard block becomes current.
    const std::u16string fill2 = Units(51, u'b');
    const char16_t* p3 = pool.InternText(fill2.c_str(), 51);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_TRUE(InBlock(blocks[2], p3, 51));

    const std::u16string stored = Units(62, u'c'); // 63 units with its zero
    // A stored copy needs no entry header, just its characters and the zero, so 62 units fill a
    // block that could hold an interned text of at most 51.
    const char16_t* p4 = pool.StoreText(stored.c_str(), 62);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_TRUE(InBlock(blocks[3], p4, 62));
    EXPECT_EQ(blocks[3].FreeUnits(), 0u);

    ExpectPooled(p1, fill);
    ExpectPooled(p2, u"q");
    ExpectPooled(p3, fill2);
    ExpectPooled(p4, stored);
}

TEST(QoStringPool, ATextLongerThanABlockGetsABlockOfItsOwn)
{
    QoStringPool pool(2, 64, false);
    qovector<Block>& blocks = pool.pool->blocks;
    const char16_t* shortText = pool.InternText(u"short", 5);
    ASSERT_EQ(blocks.size(), 1u);
    // The start address identifies the block after its record has moved in the vector, which an
    // index or a reference to the record would not do.
    const char16_t* current = blocks[0].start;

    for (bool intern : {true, false})
    {
        SCOPED_TRACE(intern ? "interned" : "stored");
        // Interned, the 100 units need 112; stored, the 200 units need 201. Both are beyond the 63
        // units of a standard block, so each path has to make a block that fits exactly.
        const std::u16string big = Units(intern ? 100 : 200, intern ? u'a' : u'b');
        const size_t before = blocks.size();
        const char16_t* p = intern ? pool.InternText(big.c_str(), static_cast<long long>(big.size()))
                                   : pool.StoreText(big.c_str(), static_cast<long long>(big.size()));
        ASSERT_EQ(blocks.size(), before + 1);
        // The new block stands just before the current one, which stays current.
        const Block& own = blocks[blocks.size() - 2];
        EXPECT_TRUE(InBlock(own, p, big.size()));
        EXPECT_EQ(own.FreeUnits(), 0u);
        EXPECT_EQ(blocks.back().start, current);
        // The current block has 63 - 17 = 46 units left after the first short text. The two 4-unit
        // texts take 16 each, leaving 14, so neither forces a new standard block.
        const char16_t* next = pool.InternText(intern ? u"next" : u"then", 4);
        EXPECT_TRUE(InBlock(blocks.back(), next, 4));
        EXPECT_EQ(blocks.size(), before + 1);
        ExpectPooled(p, big);
    }
    ExpectPooled(shortText, u"short");

    // With no block yet, an oversized text's block is the current one; the next text needs a new block.
    QoStringPool fresh(1, 64, false);
    const std::u16string big = Units(100, u'z');
    const char16_t* p = fresh.InternText(big.c_str(), 100);
    ASSERT_EQ(fresh.pool->blocks.size(), 1u);
    const char16_t* next = fresh.InternText(u"n", 1);
    ASSERT_EQ(fresh.pool->blocks.size(), 2u);
    EXPECT_TRUE(InBlock(fresh.pool->blocks[0], p, 100));
    EXPECT_TRUE(InBlock(fresh.pool->blocks[1], next, 1));
}

TEST(QoStringPool, TrimForgetsTextsAndReusesTheKeptBlock)
{
    QoStringPool pool(1, 64, false);
    qovector<Block>& blocks = pool.pool->blocks;
    std::vector<std::u16string> texts;
    // Each text begins with a different unit, so the 40 texts are distinct although their lengths
    // repeat from 1 to 9.
    for (int i = 0; i < 40; ++i)
        texts.push_back(Units(static_cast<size_t>(1 + i % 9), static_cast<char16_t>(u'a' + i)));
    const std::u16string big = Units(300, u'B');
    // Interned first, while there is no block, the big text's own block becomes blocks[0]. Trim(1)
    // below therefore keeps an oversized block, which must then serve as the current one.
    pool.InternText(big.c_str(), 300);
    for (const std::u16string& t : texts)
        pool.InternText(t.c_str(), static_cast<long long>(t.size()));
    ASSERT_GT(blocks.size(), 3u);
    ASSERT_GT(pool.pool->table.BucketCount(), 4u);
    const char16_t* firstBlock = blocks[0].start;

    pool.Trim(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].start, firstBlock);
    EXPECT_EQ(pool.pool->table.count, 0u);
    EXPECT_EQ(pool.pool->table.BucketCount(), 4u);
    for (const std::u16string& t : texts)
        EXPECT_EQ(pool.FindText(t.c_str(), static_cast<long long>(t.size())), nullptr);
    // The kept block is empty and takes the next text at its start.
    const char16_t* again = pool.InternText(texts[0].c_str(), static_cast<long long>(texts[0].size()));
    ExpectPooled(again, texts[0]);
    // Inside a block the first unit is skipped, then comes the entry header, then the text. The
    // exact address proves that the block is filled from its start again and not after the old
    // contents.
    EXPECT_EQ(again, blocks[0].start + 1 + QoStringPoolImpl::EntryHeaderUnits);
    EXPECT_EQ(blocks.size(), 1u);

    // Keeping zero blocks leaves no current block at all; the intern that follows must cope with
    // that and make a new one.
    pool.Trim(0);
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(pool.FindText(texts[0].c_str(), static_cast<long long>(texts[0].size())), nullptr);
    ExpectPooled(pool.InternText(u"after", 5), u"after");

    pool.Clear();
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(pool.pool->table.count, 0u);
}

TEST(QoStringPool, TrimKeepsTheTextsOfTheOtherKeptBlocksInMemory)
{
    QoStringPool pool(1, 64, false);
    qovector<Block>& blocks = pool.pool->blocks;
    std::vector<std::pair<std::u16string, const char16_t*>> texts;
    // An entry of 20 units takes 32, so a block of 63 holds one of them and has 31 left. The loop
    // thus ends with five texts, one in each block.
    for (int i = 0; blocks.size() < 5; ++i)
    {
        std::u16string t = Units(20, static_cast<char16_t>(u'a' + i));
        const char16_t* p = pool.InternText(t.c_str(), 20);
        texts.emplace_back(std::move(t), p);
    }
    pool.Trim(3);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].FreeUnits(), 63u); // the last kept block is emptied
    int kept = 0;
    for (const auto& [text, p] : texts)
    {
        // Addresses from blocks that the trim gave up are just compared here. Text is read through
        // p inside this branch alone, where its block is known to be kept.
        if (InBlock(blocks[0], p, 20) || InBlock(blocks[1], p, 20))
        {
            ++kept;
            ExpectPooled(p, text); // still in memory, no longer found
            EXPECT_EQ(pool.FindText(text.c_str(), 20), nullptr);
            const char16_t* copy = pool.InternText(text.c_str(), 20);
            ExpectPooled(copy, text);
            // A new copy must not go into the first two blocks, because earlier callers may still
            // read their texts. The first copy goes into the emptied third block, and the second
            // needs 32 units where 31 are left, so it gets a new block.
            EXPECT_FALSE(InBlock(blocks[0], copy, 20) || InBlock(blocks[1], copy, 20));
        }
    }
    EXPECT_EQ(kept, 2);
}

TEST(QoStringPool, RecordsShareOneReferenceCountedPool)
{
    // Created with new so that the test can end this record's life early and check that the others
    // keep the pool alive.
    auto* original = new QoStringPool(2, 4096, true);
    EXPECT_EQ(original->pool.GetRefCount(), 1u);
    QoStringPool copy(*original);
    EXPECT_EQ(original->pool.GetRefCount(), 2u);
    EXPECT_TRUE(copy.pool.IsSame(original->pool));
    EXPECT_EQ(copy.mode, 2);
    EXPECT_TRUE(copy.noEmptyConstant);

    QoStringPool assigned(1, 64, false);
    QoStringPoolImpl* replaced = assigned.pool.GetPointer();
    // With a count of 1, the assignment below drops the last reference to this pool, so the
    // pointer is not read again afterwards.
    ASSERT_EQ(replaced->refCount, 1u);
    assigned = copy;
    EXPECT_EQ(copy.pool.GetRefCount(), 3u);
    EXPECT_EQ(assigned.mode, 2);

    const std::u16string longText = Units(50, u'a');
    const char16_t* name = original->InternText(u"name", 4);
    const char16_t* stored = original->StoreText(longText.c_str(), 50);
    EXPECT_EQ(copy.FindText(u"name", 4), name); // one pool behind every record
    delete original;
    EXPECT_EQ(copy.pool.GetRefCount(), 2u);
    // Releasing the old pool before taking the new reference would be fatal if this record were
    // the last holder, and a missed release would raise the count; 2 before and after rules out
    // both kinds of imbalance.
    assigned = assigned; // self-assignment keeps the pool
    EXPECT_EQ(copy.pool.GetRefCount(), 2u);

    // The texts live as long as any record does.
    ExpectPooled(name, u"name");
    ExpectPooled(stored, longText);
    EXPECT_EQ(assigned.InternText(u"name", 4), name);
}

TEST(QoStringPool, RangesAreCopiedFromTheFrameBuffer)
{
    const std::u16string text = u"hello world, a text of well more than thirty-two characters";
    QoRefHandle<TestFrameBuffer> buffer(new TestFrameBuffer(text));
    QoStringPool pool(2, 4096, false);

    // The end is exclusive: units 6 to 10 of the text are the five letters of world.
    const char16_t* world = pool.InternRange(buffer, 6, 11);
    EXPECT_EQ(buffer->lastStart, 6);
    EXPECT_EQ(buffer->lastEnd, 11);
    EXPECT_EQ(world, pool.InternText(u"world", 5));
    EXPECT_EQ(pool.StoreRange(buffer, 6, 11), world); // short: interned

    const char16_t* long1 = pool.StoreRange(buffer, 0, 40);
    const char16_t* long2 = pool.StoreRange(buffer, 0, 40);
    ExpectPooled(long1, text.substr(0, 40));
    ExpectPooled(long2, text.substr(0, 40));
    EXPECT_NE(long1, long2);
    // The handle and the raw pointer must lead to the same result. At 40 units this also shows
    // that InternRange shares long texts, where StoreRange has just made two copies.
    EXPECT_EQ(pool.InternRange(buffer, 0, 40), pool.InternRange(buffer.GetPointer(), 0, 40));
    ExpectPooled(world, u"world"); // the scratch text is reused; pooled copies are not

    // The counter shows that an empty range, a reversed one and a null buffer are answered without
    // asking the buffer for text. A reversed range gives null, not the empty constant.
    const int calls = buffer->calls;
    EXPECT_EQ(pool.InternRange(buffer, 3, 3), QoStringPool::EmptyText);
    EXPECT_EQ(pool.InternRange(buffer, 5, 3), nullptr);
    EXPECT_EQ(pool.StoreRange(QoRefHandle<TestFrameBuffer>(), 0, 3), nullptr);
    EXPECT_EQ(buffer->calls, calls);

    QoStringPool noEmpty(1, 4096, true);
    EXPECT_EQ(noEmpty.StoreRange(buffer, 3, 3), nullptr);
}

// Random sequences of operations, checked against a model of what every handed-out text must hold.
TEST(QoStringPool, RandomOperationsMatchTheModel)
{
    struct Config
    {
        unsigned seed;
        int mode;
        size_t blockSize;
        int operations;
    };
    const Config configs[] = {
        {1, 1, 4096, 20000},
        {2, 2, 64, 20000},
        {3, 2, 2, 5000}, // every text is larger than a block
        {4, 1, 256, 20000},
    };
    // Six units make equal and nearly equal texts frequent. None of them is zero, which matters
    // for the calls with length -1: a zero inside a text would end the count early and break the
    // model.
    const char16_t alphabet[] = {u'a', u'b', u'z', 0x00E9, 0xD800, 0xFFFF};

    for (const Config& config : configs)
    {
        SCOPED_TRACE(testing::Message() << "seed " << config.seed << ", block size " << config.blockSize);
        std::mt19937 rng(config.seed);
        auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
        QoStringPool pool(config.mode, config.blockSize, false);
        QoStringPoolImpl& impl = *pool.pool;

        // The two maps run in opposite directions: interned knows the one address of each text in
        // the table, while live knows the text at each address, including long copies that have no
        // entry.
        std::unordered_map<std::u16string, const char16_t*> interned;
        std::unordered_map<const char16_t*, std::u16string> live; // every text handed out
        std::vector<std::u16string> seen;

        auto makeText = [&]() -> std::u16string
        {
            if (!seen.empty() && chance(50))
            {
                std::u16string t = seen[rng() % seen.size()];
                // The changed text is not added to seen, and the new unit may equal the old one,
                // so twins and exact repeats both occur. Repeats are what exercise the sharing.
                if (!t.empty() && chance(30))
                    t.back() = alphabet[rng() % std::size(alphabet)]; // a near twin
                return t;
            }
            // About 5 in 100 new texts are empty; of the rest, some 15 in 100 have 32 to 331 units
            // and the others 1 to 40. Both sides of the 32-unit limit and of the smaller block
            // sizes are reached.
            const size_t length = chance(5) ? 0 : chance(15) ? 32 + rng() % 300 : 1 + rng() % 40;
            std::u16string t(length, u'a');
            for (char16_t& unit : t)
                unit = alphabet[rng() % std::size(alphabet)];
            seen.push_back(t);
            return t;
        };
        auto handedOut = [&](const char16_t* p, const std::u16string& t)
        {
            if (t.empty())
            {
                EXPECT_EQ(p, QoStringPool::EmptyText);
                return;
            }
            ASSERT_NE(p, nullptr);
            auto [it, inserted] = live.emplace(p, t);
            if (!inserted)
            {
                EXPECT_EQ(it->second, t) << "one address for two different texts";
            }
        };
        auto intern = [&](const std::u16string& t, const char16_t* p)
        {
            handedOut(p, t);
            if (t.empty())
                return;
            auto [it, inserted] = interned.emplace(t, p);
            if (!inserted)
            {
                EXPECT_EQ(it->second, p) << "an equal text interned at a second address";
            }
            else
            {
                EXPECT_EQ(live[p], t);
            }
        };
        auto store = [&](const std::u16string& t, const char16_t* p)
        {
            if (t.size() < 32)
                return intern(t, p);
            // This check must come before handedOut, which adds p to live and would make the count
            // 1 in any case.
            EXPECT_EQ(live.count(p), 0u) << "a long copy reused a live address";
            handedOut(p, t);
        };
        auto verify = [&]()
        {
            EXPECT_EQ(impl.table.count, interned.size());
            const size_t buckets = impl.table.BucketCount();
            // A power of two shares no bit with the number just below it: 8 & 7 is 0, while 6 & 5
            // is 4.
            EXPECT_TRUE(buckets >= 4 && (buckets & (buckets - 1)) == 0) << buckets;
            EXPECT_EQ(impl.table.threshold, buckets);
            EXPECT_LE(impl.table.count, impl.table.threshold);
            for (const auto& [text, p] : interned)
                ASSERT_EQ(pool.FindText(text.c_str(), static_cast<long long>(text.size())), p);
            // Every text is unchanged, lies inside a block and overlaps no other.
            std::vector<std::pair<const char16_t*, const std::u16string*>> byAddress;
            for (const auto& [p, text] : live)
            {
                ExpectPooled(p, text);
                ASSERT_TRUE(std::any_of(impl.blocks.begin(), impl.blocks.end(),
                                        [&, p = p, &text = text](const Block& b)
                                        { return InBlock(b, p, text.size()); }));
                byAddress.emplace_back(p, &text);
            }
            // Once sorted by address, comparing neighbours is enough to find an overlap anywhere,
            // so there is no need to compare all pairs.
            std::sort(byAddress.begin(), byAddress.end(),
                      [](const auto& a, const auto& b)
                      { return std::less<const char16_t*>()(a.first, b.first); });
            for (size_t i = 1; i < byAddress.size(); ++i)
            {
                const char16_t* endOfPrevious = byAddress[i - 1].first + byAddress[i - 1].second->size();
                // endOfPrevious is the place of the previous text's zero, so the next text must
                // begin strictly after it; equality would mean that the zero had been overwritten.
                ASSERT_TRUE(std::less<const char16_t*>()(endOfPrevious, byAddress[i].first))
                    << "overlapping texts";
            }
        };

        for (int op = 0; op < config.operations; ++op)
        {
            // Out of 1000, 400 intern, 150 store, 100 go through Store, 200 look up, 146 intern a
            // live text again and 4 trim or clear. Emptying is rare so that the table and blocks
            // can grow large in between.
            const int kind = static_cast<int>(rng() % 1000);
            const std::u16string t = makeText();
            const long long length = static_cast<long long>(t.size());
            if (kind < 400)
                intern(t, pool.InternText(t.c_str(), chance(20) ? -1 : length));
            else if (kind < 550)
                store(t, pool.StoreText(t.c_str(), chance(20) ? -1 : length));
            else if (kind < 650)
            {
                const char16_t* p = pool.Store(t.c_str(), length);
                config.mode == 1 ? intern(t, p) : store(t, p);
            }
            else if (kind < 850)
            {
                const char16_t* expected = t.empty() ? QoStringPool::EmptyText : nullptr;
                if (auto it = interned.find(t); it != interned.end())
                    expected = it->second;
                // Long copies are missing from interned, so a text that was just stored is
                // expected to give null here.
                EXPECT_EQ(pool.FindText(t.c_str(), length), expected);
                EXPECT_EQ(pool.FindShortText(t.c_str(), length), t.size() < 32 ? expected : nullptr);
            }
            else if (kind < 996)
            {
                // Interning the text of a live pointer finds that very pointer, or none when it was stored.
                if (live.empty())
                    continue;
                auto it = live.begin();
                // The map iterator can only step forward, so the walk is limited to the first 64
                // elements to keep this operation cheap. The check for an empty map above keeps
                // the divisor from being zero.
                std::advance(it, static_cast<long>(rng() % std::min<size_t>(live.size(), 64)));
                const std::u16string copy = it->second;
                auto found = interned.find(copy);
                const char16_t* p = pool.InternText(copy.c_str(), static_cast<long long>(copy.size()));
                // The found iterator is used before intern runs, because adding to the map there
                // may rehash it and invalidate iterators.
                if (found != interned.end())
                {
                    EXPECT_EQ(p, found->second);
                }
                intern(copy, p);
            }
            else
            {
                // This is the last chance to check the texts handed out so far. Trim(1) empties
                // the one block it keeps and Clear drops them all, so afterwards no address in the
                // model may be read, and both maps are emptied.
                verify();
                if (kind < 998)
                    pool.Trim(1);
                else
                    pool.Clear();
                interned.clear();
                live.clear();
                EXPECT_EQ(impl.table.BucketCount(), 4u);
                EXPECT_LE(impl.blocks.size(), 1u);
            }
            // A full check walks all texts and blocks, so it runs once in 500 operations. After a
            // failed EXPECT it runs at once, and the ASSERT then ends the test with the number of
            // the operation at fault.
            if (op % 500 == 0 || ::testing::Test::HasFailure())
            {
                verify();
                ASSERT_FALSE(::testing::Test::HasFailure()) << "operation " << op;
            }
        }
        verify();
    }
}

// Once a pool holds the threshold in standard blocks, its next standard blocks are 2 MB-aligned huge
// pages that take many texts each; texts keep their characters and Trim and Clear give the blocks back.
TEST(QoStringPool, PastTheThresholdStandardBlocksAreHugePages)
{
    constexpr size_t HugeBytes = size_t{2} << 20;
    constexpr size_t BlockUnits = 4096;
    QoStringPoolImpl pool(BlockUnits);
    // With its zero this text takes 3997 of the 4095 usable units. The 98 left cannot hold another
    // one, so each call fills one block and the loop below reaches the threshold exactly.
    const std::u16string filler(BlockUnits - 100, u'f');
    const size_t standardBlocks = QoStringPoolImpl::HugeBlockThreshold / (BlockUnits * sizeof(char16_t));
    for (size_t i = 0; i < standardBlocks; ++i)
        pool.StoreText(filler.data(), filler.size()); // one standard block each
    ASSERT_EQ(pool.blocks.size(), standardBlocks);
    // Zero mapped bytes mark a block from the heap; the blocks up to the threshold must still be
    // of that kind.
    for (const Block& block : pool.blocks)
        ASSERT_EQ(block.mappedBytes, 0u);

    std::vector<std::pair<const char16_t*, std::u16string>> texts;
    for (int i = 0; i < 600; ++i)
    {
        std::u16string text(BlockUnits - 100, static_cast<char16_t>(u'a' + i % 26));
        // The last unit is different for each i, so a text that landed on another's place would be
        // noticed. With its zero each takes 3998 units, and (1048576 - 1) / 3998 gives 262 for a
        // block: 600 texts fill two and put 76 in a third.
        text += static_cast<char16_t>(0x4E00 + i);
        texts.emplace_back(pool.StoreText(text.data(), text.size()), text);
    }
    ASSERT_EQ(pool.blocks.size(), standardBlocks + 3); // a huge block holds 262 of these texts
    // A copy of the record, not a reference, because later calls insert and remove blocks while
    // the start address is still needed for comparison.
    const Block huge = pool.blocks[standardBlocks];
    if (huge.mappedBytes == 0)
        GTEST_SKIP() << "the kernel refused the anonymous mapping";
    EXPECT_EQ(huge.mappedBytes, HugeBytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(huge.start) % HugeBytes, 0u);
    EXPECT_EQ(static_cast<size_t>(huge.end - huge.start), HugeBytes / sizeof(char16_t));
    EXPECT_EQ(texts.front().first, huge.start + 1);
    // Building the string from the bare pointer reads up to the first zero, so a missing or
    // misplaced terminator fails here too.
    for (const auto& [stored, text] : texts)
        ASSERT_EQ(std::u16string(stored), text);

    // An oversized text still gets a heap block of its own in front of the current block.
    const std::u16string large(HugeBytes, u'x');
    const char16_t* stored = pool.StoreText(large.data(), large.size());
    EXPECT_EQ(pool.blocks[pool.blocks.size() - 2].start + 1, stored);
    EXPECT_EQ(pool.blocks[pool.blocks.size() - 2].mappedBytes, 0u);

    pool.Trim(standardBlocks + 1); // keeps the first huge block, emptied
    EXPECT_EQ(pool.blocks.back().mappedBytes, HugeBytes);
    // The same address as the first text of this block shows that the mapping was kept and is
    // filled from its start again.
    EXPECT_EQ(pool.StoreText(filler.data(), filler.size()), huge.start + 1);
    pool.Clear();
    EXPECT_TRUE(pool.blocks.empty());
}
