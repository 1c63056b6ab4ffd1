#include "Libs/QoXMLValidator/src/datatypes/QoDFABits.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace
{
std::set<uint32_t> BitsMembers(const QoDFABits& bits)
{
    std::set<uint32_t> out;
    bits.ForEach([&](uint32_t p) { out.insert(p); });
    return out;
}

std::set<uint32_t> IteratedBitsMembers(const QoDFABits& bits)
{
    std::set<uint32_t> out;
    for (QoDFABits::Iterator it = bits.NewIterator(); it.IsValid(); it.Next())
        out.insert(*it);
    return out;
}

QoDFABits MakeBits(const std::set<uint32_t>& members)
{
    QoDFABits bits;
    for (uint32_t p : members)
        bits.Insert(p);
    return bits;
}
} // namespace

// Every operation against a plain ordered set, over sets of one word (kept in the set) and of many
// (on the heap), with copies, moves and swaps between the two forms.
TEST(QoDFABitsOperations, AgreeWithAnOrderedSetAcrossOneAndManyWords)
{
    std::mt19937 random(20261219);
    const uint32_t spans[] = {64, 200, 2000};
    for (uint32_t span : spans)
        for (int round = 0; round < 200; ++round)
        {
            SCOPED_TRACE(testing::Message() << "span " << span << " round " << round);
            std::uniform_int_distribution<uint32_t> position(0, span - 1);
            std::uniform_int_distribution<int> size(0, 12);
            std::set<uint32_t> a, b;
            for (int n = size(random); n > 0; --n)
                a.insert(position(random));
            for (int n = size(random); n > 0; --n)
                b.insert(position(random));
            const QoDFABits setA = MakeBits(a), setB = MakeBits(b);
            ASSERT_EQ(BitsMembers(setA), a);
            ASSERT_EQ(IteratedBitsMembers(setA), a);
            EXPECT_EQ(setA.IsEmpty(), a.empty());
            EXPECT_EQ(setA.Equals(setB), a == b);
            EXPECT_TRUE(setA.Equals(QoDFABits(setA)));
            for (uint32_t p = 0; p < span; p += 7)
                EXPECT_EQ(setA.Contains(p), a.count(p) != 0) << p;

            std::set<uint32_t> united = a, common, rest;
            united.insert(b.begin(), b.end());
            for (uint32_t p : a)
                (b.count(p) ? common : rest).insert(p);

            QoDFABits u = setA;
            u.UnionWith(setB);
            EXPECT_EQ(BitsMembers(u), united);
            QoDFABits i = setA;
            i.IntersectWith(setB);
            EXPECT_EQ(BitsMembers(i), common);
            QoDFABits s = setA;
            s.Subtract(setB);
            EXPECT_EQ(BitsMembers(s), rest);

            // Removing every member of b one by one, then inserting them again.
            QoDFABits r = setA;
            for (uint32_t p : b)
                r.Remove(p);
            EXPECT_EQ(BitsMembers(r), rest);
            for (uint32_t p : b)
                r.Insert(p);
            EXPECT_EQ(BitsMembers(r), united);

            // Moves and swaps leave each set with the other's members, whichever form they have.
            QoDFABits x = setA, y = setB;
            std::swap(x, y);
            EXPECT_EQ(BitsMembers(x), b);
            EXPECT_EQ(BitsMembers(y), a);
            QoDFABits moved(std::move(x));
            EXPECT_EQ(BitsMembers(moved), b);
            y = std::move(moved);
            EXPECT_EQ(BitsMembers(y), b);
            y = setA;
            EXPECT_EQ(BitsMembers(y), a);
        }
}

// A copy goes into the room the target already has when it fits, and takes wider room when it does
// not: every pair of one word, many words and none, in both directions, then the target grown.
TEST(QoDFABitsOperations, CopiesIntoRoomOfEveryForm)
{
    const std::set<uint32_t> forms[] = {{}, {5}, {3, 63}, {1, 70, 300, 4000}, {64, 65, 130, 700, 9000, 9001}};
    for (const std::set<uint32_t>& from : forms)
        for (const std::set<uint32_t>& into : forms)
        {
            SCOPED_TRACE(testing::Message() << from.size() << " into " << into.size());
            const QoDFABits source = MakeBits(from);
            QoDFABits target = MakeBits(into);
            target = source;
            EXPECT_EQ(BitsMembers(target), from);
            EXPECT_TRUE(target.Equals(source));
            target.Insert(12000);
            std::set<uint32_t> grown = from;
            grown.insert(12000);
            EXPECT_EQ(BitsMembers(target), grown);
            EXPECT_EQ(BitsMembers(source), from) << "the source is not shared";
            QoDFABits copied(target);
            EXPECT_EQ(BitsMembers(copied), grown);
        }
}

TEST(QoDFABitsOperations, OrderComparesFromTheHighestWordDown)
{
    const std::vector<std::set<uint32_t>> sets = {{}, {0}, {1}, {0, 1}, {63}, {64}, {0, 64}, {200}, {1, 200}};
    for (const auto& a : sets)
        for (const auto& b : sets)
        {
            // The order of the highest differing member, as words compared from the top down.
            bool less = false;
            std::set<uint32_t> onlyA, onlyB;
            for (uint32_t p : a)
                if (!b.count(p))
                    onlyA.insert(p);
            for (uint32_t p : b)
                if (!a.count(p))
                    onlyB.insert(p);
            if (!onlyA.empty() || !onlyB.empty())
                less = onlyA.empty() || (!onlyB.empty() && *onlyB.rbegin() > *onlyA.rbegin());
            EXPECT_EQ(MakeBits(a).Less(MakeBits(b)), less);
        }
}
