/*
 * Checks the set algebra on character classes, which are kept as sorted ranges of code points from
 * 0 to 0x10FFFF. Fixed cases cover both ends of the code space and the joining and splitting of
 * ranges. A random test then compares union, intersection and subtraction with a bitset model.
 * Results are compared as range lists, so they depend on the normal form in which touching ranges
 * are merged.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClass.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>

namespace
{
using Ranges = std::vector<QoXMLRegexRange>;

QoXMLRegexCharClass RegexClassOf(const Ranges& ranges)
{
    QoXMLRegexCharClass c;
    for (const QoXMLRegexRange& r : ranges)
        c.AddRange(r.first, r.last);
    return c;
}

TEST(QoXMLRegexCharClassTest, ComplementCoversEveryCharacterUpToTheLastPlane)
{
    struct Row
    {
        Ranges in;
        Ranges out;
    };
    // Rows that touch 0 or 0x10FFFF must give no range before the first or after the last
    // character. The empty class and the full one are each other's complement.
    const Row rows[] = {
        {{}, {{0, 0x10FFFF}}},
        {{{0, 0x10FFFF}}, {}},
        {{{0x41, 0x5A}}, {{0, 0x40}, {0x5B, 0x10FFFF}}},
        {{{0xFFF0, 0xFFFF}}, {{0, 0xFFEF}, {0x10000, 0x10FFFF}}},
        {{{0, 0x40}}, {{0x41, 0x10FFFF}}},
        {{{0x10000, 0x10FFFF}}, {{0, 0xFFFF}}},
        {{{0, 0}, {0x10FFFF, 0x10FFFF}}, {{1, 0x10FFFE}}},
    };
    for (const Row& row : rows)
    {
        QoXMLRegexCharClass c = RegexClassOf(row.in);
        c.Complement();
        EXPECT_EQ(c.Ranges(), row.out);
        // A second complement must restore the very same ranges, not just the same members.
        c.Complement();
        EXPECT_EQ(c.Ranges(), row.in);
    }
}

TEST(QoXMLRegexCharClassTest, OperationsOfTheTable)
{
    QoXMLRegexCharClass c;
    c.AddChar(0x41);
    c.AddChar(0x42);
    EXPECT_EQ(c.Ranges(), (Ranges{{0x41, 0x42}}));

    // 0x11 to 0x1F fills the gap exactly, touching both neighbours, so three ranges become one.
    c = RegexClassOf({{0, 0x10}, {0x20, 0x30}});
    c.Union(QoXMLRegexCharClass::FromRange(0x11, 0x1F));
    EXPECT_EQ(c.Ranges(), (Ranges{{0, 0x30}}));
    c.Union(QoXMLRegexCharClass());
    EXPECT_EQ(c.Ranges(), (Ranges{{0, 0x30}}));

    c = QoXMLRegexCharClass::FromRange(0x41, 0x5A);
    // Taking 0x4D out of the middle splits one range into two.
    c.Subtract(QoXMLRegexCharClass::FromChar(0x4D));
    EXPECT_EQ(c.Ranges(), (Ranges{{0x41, 0x4C}, {0x4E, 0x5A}}));

    c = QoXMLRegexCharClass::FromRange(0, 0x10FFFF);
    c.RemoveChar(0);
    c.RemoveChar(0x10FFFF);
    EXPECT_EQ(c.Ranges(), (Ranges{{1, 0x10FFFE}}));

    c = QoXMLRegexCharClass::FromRange(0, 0xFF);
    c.Intersect(RegexClassOf({{0x41, 0x5A}, {0x61, 0x7A}}));
    EXPECT_EQ(c.Ranges(), (Ranges{{0x41, 0x5A}, {0x61, 0x7A}}));
    c.Intersect(QoXMLRegexCharClass());
    EXPECT_TRUE(c.IsEmpty());

    // A supplementary range keeps whole characters: no surrogate is in it.
    c = QoXMLRegexCharClass::FromRange(0x10000, 0x1FFFF);
    EXPECT_TRUE(c.Contains(0x1D11E));
    EXPECT_FALSE(c.Contains(0xD834));
    EXPECT_EQ(c.FirstChar(), 0x10000u);
}

// Every operation against a plain set of characters, on random classes over a small domain
// whose top is moved to the end of the code space so that the last-character edge is hit.
TEST(QoXMLRegexCharClassTest, AgreesWithAPlainSetOnRandomClasses)
{
    constexpr int span = 96;
    using Bits = std::bitset<span>;
    // Indexes 0 to 47 stand for characters 0 to 47, and 48 to 95 for the last 48 characters, so 95
    // maps to 0x10FFFF.
    const auto at = [](int i) { return char32_t(i < span / 2 ? i : 0x10FFFF - (span - 1 - i)); };
    std::mt19937 random(25);
    const auto make = [&](Bits& bits)
    {
        QoXMLRegexCharClass c;
        const int n = int(random() % 6);
        for (int k = 0; k < n; ++k)
        {
            int a = int(random() % span), b = int(random() % span);
            if (a > b)
                std::swap(a, b);
            // With a = 40 and b = 60, AddRange would also add the huge gap between the halves,
            // which the bitset cannot show; the range shrinks to 40 alone.
            if (a < span / 2 && b >= span / 2)
                b = a; // keep ranges within one half: the model has a gap in the middle
            c.AddRange(at(a), at(b));
            for (int i = a; i <= b; ++i)
                bits.set(size_t(i));
        }
        return c;
    };
    // A failed ASSERT returns from this lambda only, which is why it returns nothing; the calling
    // loop goes on.
    const auto check = [&](const QoXMLRegexCharClass& c, const Bits& bits)
    {
        for (int i = 0; i < span; ++i)
            ASSERT_EQ(c.Contains(at(i)), bits.test(size_t(i))) << i;
        // At least one character must lie between neighbouring ranges. 0x41 and 0x42 held as two
        // ranges would fail here, since 0x41 + 1 is not below 0x42.
        for (size_t k = 0; k + 1 < c.Ranges().size(); ++k)
            ASSERT_LT(uint64_t(c.Ranges()[k].last) + 1, c.Ranges()[k + 1].first); // normal form
    };
    for (int round = 0; round < 2000; ++round)
    {
        Bits a, b;
        const QoXMLRegexCharClass ca = make(a), cb = make(b);
        QoXMLRegexCharClass u = ca, s = ca;
        u.Union(cb);
        check(u, a | b);
        check(QoXMLRegexCharClass::Intersection(ca, cb), a & b);
        s.Subtract(cb);
        check(s, a & ~b);
    }
}
} // namespace
