#include "Libs/qocore/QoPointerSet.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>
#include <vector>

namespace
{
// Runs the same inserts, erases and look-ups on the set and on std::unordered_set, over addresses
// of a small pool so that repeats are frequent, and compares every answer.
void CompareWithStandardSet(size_t poolSize, size_t steps, unsigned seed)
{
    std::vector<int> pool(poolSize);
    std::mt19937 random(seed);
    QoPointerSet set;
    std::unordered_set<const void*> oracle;
    for (size_t step = 0; step < steps; ++step)
    {
        const void* p = &pool[random() % poolSize];
        if (random() % 8 == 0)
            ASSERT_EQ(set.erase(p), oracle.erase(p)) << "step " << step;
        else
            ASSERT_EQ(set.insert(p).second, oracle.insert(p).second) << "step " << step;
        ASSERT_EQ(set.size(), oracle.size()) << "step " << step;
        ASSERT_EQ(set.empty(), oracle.empty()) << "step " << step;
        for (const int& member : pool)
            ASSERT_EQ(set.count(&member), oracle.count(&member)) << "step " << step;
    }
}
} // namespace

TEST(QoPointerSetTest, AnswersAsTheStandardSetOnBothSidesOfTheInlineCapacity)
{
    // Pools smaller than, equal to and larger than what the set keeps inline, so that runs stay
    // inline, fill it exactly, and move to the hash set.
    for (const size_t poolSize : {size_t{3}, QoPointerSet::InlineCapacity, QoPointerSet::InlineCapacity + 1,
                                  size_t{40}, size_t{1000}})
    {
        SCOPED_TRACE(poolSize);
        CompareWithStandardSet(poolSize, 2000, static_cast<unsigned>(poolSize));
    }
}

TEST(QoPointerSetTest, TheInitialMembersAreInsertedOnceEach)
{
    int a = 0, b = 0, c = 0;
    QoPointerSet set{&a, &b, &a};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.count(&a));
    EXPECT_TRUE(set.count(&b));
    EXPECT_FALSE(set.count(&c));
    EXPECT_FALSE(set.insert(&b).second);
    EXPECT_TRUE(set.insert(&c).second);
    EXPECT_FALSE(set.count(nullptr));
    EXPECT_TRUE(set.insert(nullptr).second);
    EXPECT_TRUE(set.count(nullptr));
}

TEST(QoPointerSetTest, AMemberPastTheInlineOnesKeepsTheEarlierOnes)
{
    std::vector<int> pool(QoPointerSet::InlineCapacity * 3);
    QoPointerSet set;
    for (size_t i = 0; i < pool.size(); ++i)
    {
        ASSERT_TRUE(set.insert(&pool[i]).second) << i;
        for (size_t j = 0; j <= i; ++j)
            ASSERT_TRUE(set.count(&pool[j])) << i << ' ' << j;
        ASSERT_FALSE(i + 1 < pool.size() && set.count(&pool[i + 1])) << i;
    }
    EXPECT_EQ(set.size(), pool.size());
}
