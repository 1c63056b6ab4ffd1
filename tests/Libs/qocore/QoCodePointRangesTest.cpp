/*
 * Checks that adding an inclusive code point range to a sorted list keeps the list in its shortest
 * form, with overlapping and touching ranges merged. A table covers the chosen positions and both
 * ends of the 32-bit range, and random additions are compared with a plain set of members. Both
 * tests pass the list to AddCodePointRange, which changes it in place, and use Text to show it on
 * failure.
 */
#include "Libs/qocore/QoCodePointRanges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using RangeSet = qovector<QoCodePointRange>;

// Gives forms such as {[1,5][10,20]}. The table test compares these strings, so a failure shows
// both lists in readable form.
std::string Text(const RangeSet& set)
{
    std::ostringstream s;
    s << '{';
    for (const QoCodePointRange& r : set)
        s << '[' << r.first << ',' << r.last << ']';
    s << '}';
    return s.str();
}

RangeSet Make(std::initializer_list<QoCodePointRange> ranges)
{
    return RangeSet(ranges);
}
} // namespace

TEST(QoCodePointRangesTest, AddMergesOverlappingAndTouchingRanges)
{
    const uint32_t top = 0xFFFFFFFF;
    struct Case
    {
        // The list before the addition is already sorted, with a gap of at least one code point
        // between ranges.
        RangeSet before;
        QoCodePointRange add;
        // Both ends are inclusive. Adding 6 to 29 between [1,5] and [30,40] touches both and gives
        // [1,40], while 7 to 28 leaves 6 and 29 out and stays separate. A range such as 3 to 2 is
        // empty and changes nothing.
        RangeSet after;
    } cases[] = {
        {Make({{1, 5}, {30, 40}}), {10, 20}, Make({{1, 5}, {10, 20}, {30, 40}})},
        {Make({{1, 5}, {30, 40}}), {6, 29}, Make({{1, 40}})},
        {Make({{1, 5}, {30, 40}}), {7, 28}, Make({{1, 5}, {7, 28}, {30, 40}})},
        {Make({}), {0, 0}, Make({{0, 0}})},
        {Make({}), {3, 2}, Make({})},
        {Make({{10, 20}}), {3, 2}, Make({{10, 20}})},
        {Make({{10, 20}}), {15, 16}, Make({{10, 20}})},
        {Make({{10, 20}}), {0, 9}, Make({{0, 20}})},
        {Make({{10, 20}}), {21, 21}, Make({{10, 21}})},
        {Make({{10, 20}}), {22, 25}, Make({{10, 20}, {22, 25}})},
        {Make({{10, 20}}), {0, 8}, Make({{0, 8}, {10, 20}})},
        {Make({{1, 1}, {3, 3}, {5, 5}, {7, 7}}), {2, 6}, Make({{1, 7}})},
        {Make({{1, 1}, {3, 3}, {5, 5}, {9, 9}}), {0, 100}, Make({{0, 100}})},
        {Make({{1, 2}, {5, 6}, {9, 10}}), {4, 4}, Make({{1, 2}, {4, 6}, {9, 10}})},
        {Make({{0, 0}}), {0, 0}, Make({{0, 0}})},
        {Make({{5, 5}}), {0, 3}, Make({{0, 3}, {5, 5}})},
        // The top of the 32-bit range: last + 1 must not wrap to 0.
        {Make({{0, 0}}), {top, top}, Make({{0, 0}, {top, top}})},
        {Make({{0, 0}, {top - 1, top}}),
         {top - 5, top - 3},
         Make({{0, 0}, {top - 5, top - 3}, {top - 1, top}})},
        {Make({{top - 5, top - 3}}), {top - 2, top}, Make({{top - 5, top}})},
        {Make({{0, 0}}), {1, top}, Make({{0, top}})},
    };
    for (Case& c : cases)
    {
        // Works on a copy because the failure message still needs the list as it was.
        RangeSet set = c.before;
        AddCodePointRange(set, c.add);
        EXPECT_EQ(Text(set), Text(c.after))
            << Text(c.before) << " + [" << c.add.first << ',' << c.add.last << ']';
    }
}

// Random additions over a small universe, checked against a plain set of code points: the ranges
// hold exactly the members, and they neither overlap nor touch.
TEST(QoCodePointRangesTest, RandomAdditionsMatchASetOfCodePoints)
{
    std::mt19937 rng(1108);
    for (int round = 0; round < 300; ++round)
    {
        // From 8 to 64 code points, so that up to 25 additions often meet, overlap or fill gaps.
        const uint32_t universe = 8 + round % 57;
        std::uniform_int_distribution<uint32_t> point(0, universe - 1);
        RangeSet set;
        std::set<uint32_t> model;
        const int additions = 1 + round % 25;
        for (int i = 0; i < additions; ++i)
        {
            QoCodePointRange r{point(rng), point(rng)};
            // Mostly proper ranges, now and then an empty one.
            if (r.last < r.first && rng() % 4 != 0)
                std::swap(r.first, r.last);
            AddCodePointRange(set, r);
            // A range that is still reversed runs this loop zero times, so the model treats it as
            // empty too. The 64-bit counter can pass any 32-bit last value without wrapping.
            for (uint64_t cp = r.first; cp <= r.last; ++cp)
                model.insert(static_cast<uint32_t>(cp));

            std::set<uint32_t> members;
            for (size_t k = 0; k < set.size(); ++k)
            {
                ASSERT_LE(set[k].first, set[k].last) << Text(set);
                if (k > 0)
                {
                    // Strictly less, so touching ranges fail: after [1,5] a range may start at 7
                    // but not at 6. The sum is made in 64 bits so that it cannot wrap.
                    ASSERT_LT(uint64_t{set[k - 1].last} + 1, set[k].first) << Text(set);
                }
                for (uint64_t cp = set[k].first; cp <= set[k].last; ++cp)
                    members.insert(static_cast<uint32_t>(cp));
            }
            // Compared after each addition, so a failure names the step that caused it.
            ASSERT_EQ(members, model) << Text(set) << " after [" << r.first << ',' << r.last << ']';
        }
    }
}
