/*
 * Builds character classes and combines them as sorted lists of inclusive ranges. The factories
 * take their input as given, without sorting or checking it, while union, complement, intersection
 * and subtraction read lists in normal form and leave one behind. Each writes into a separate list
 * and swaps it in at the end, so the sources stay intact while they are read.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXMLRegexCharClass.h"

#include <algorithm>

QoXMLRegexCharClass QoXMLRegexCharClass::FromChar(char32_t c)
{
    return FromRange(c, c);
}

QoXMLRegexCharClass QoXMLRegexCharClass::FromRange(char32_t a, char32_t b)
{
    QoXMLRegexCharClass result;
    result.ranges.push_back({a, b});
    return result;
}

QoXMLRegexCharClass QoXMLRegexCharClass::FromPairs(const uint32_t* pairs, size_t count)
{
    QoXMLRegexCharClass result;
    result.ranges.reserve(count);
    for (size_t i = 0; i < count; ++i)
        result.ranges.push_back({pairs[2 * i], pairs[2 * i + 1]});
    return result;
}

// Every operation is one merge of the two sorted lists into a fresh one: linear, and the normal
// form falls out of appending with the touch test. Neighbours are compared in 64 bits so that
// last + 1 never wraps.
namespace
{
// Ranges must arrive in ascending order of first. After 10..12, the range 13..15 touches (12 + 1
// >= 13) and gives 10..15; max keeps the longer end when r lies inside the last range.
void QoRegexAppendMerged(std::vector<QoXMLRegexRange>& out, QoXMLRegexRange r)
{
    if (!out.empty() && uint64_t(out.back().last) + 1 >= r.first)
        out.back().last = std::max(out.back().last, r.last);
    else
        out.push_back(r);
}
} // namespace

void QoXMLRegexCharClass::Union(const QoXMLRegexCharClass& other)
{
    if (other.ranges.empty())
        return;
    if (ranges.empty())
    {
        ranges = other.ranges;
        return;
    }
    std::vector<QoXMLRegexRange> out;
    out.reserve(ranges.size() + other.ranges.size());
    size_t p = 0, q = 0;
    while (p < ranges.size() || q < other.ranges.size())
    {
        if (q == other.ranges.size() || (p < ranges.size() && ranges[p].first <= other.ranges[q].first))
            QoRegexAppendMerged(out, ranges[p++]);
        else
            QoRegexAppendMerged(out, other.ranges[q++]);
    }
    ranges.swap(out);
}

void QoXMLRegexCharClass::Complement()
{
    std::vector<QoXMLRegexRange> out;
    out.reserve(ranges.size() + 1);
    // The lowest code point not yet handled. For the class 5..9 the loop emits 0..4 and leaves
    // next at 10, and the tail 10..maxChar follows. An empty class becomes the full range.
    uint64_t next = 0;
    for (const QoXMLRegexRange& r : ranges)
    {
        if (next < r.first)
            out.push_back({char32_t(next), char32_t(r.first - 1)});
        next = uint64_t(r.last) + 1;
    }
    // False when the last range ends at maxChar, so no empty tail is added.
    if (next <= maxChar)
        out.push_back({char32_t(next), maxChar});
    ranges.swap(out);
}

void QoXMLRegexCharClass::Intersect(const QoXMLRegexCharClass& other)
{
    std::vector<QoXMLRegexRange> out;
    size_t p = 0, q = 0;
    while (p < ranges.size() && q < other.ranges.size())
    {
        const QoXMLRegexRange& a = ranges[p];
        const QoXMLRegexRange& b = other.ranges[q];
        const char32_t lo = std::max(a.first, b.first);
        const char32_t hi = std::min(a.last, b.last);
        if (lo <= hi)
            out.push_back({lo, hi});
        // Only the range that ends first is finished; the other may still overlap what comes next.
        // The pieces need no merging, as a gap in one of the inputs separates them.
        if (a.last < b.last)
            ++p;
        else
            ++q;
    }
    ranges.swap(out);
}

QoXMLRegexCharClass QoXMLRegexCharClass::Intersection(const QoXMLRegexCharClass& a,
                                                      const QoXMLRegexCharClass& b)
{
    QoXMLRegexCharClass result = a;
    result.Intersect(b);
    return result;
}

void QoXMLRegexCharClass::Subtract(const QoXMLRegexCharClass& other)
{
    if (ranges.empty() || other.ranges.empty())
        return;
    std::vector<QoXMLRegexRange> out;
    out.reserve(ranges.size() + other.ranges.size());
    size_t q = 0;
    // r is a copy that is cut from the left. 10..20 less 12..13 and 18..25 emits 10..11, then
    // 14..17, and nothing remains.
    for (QoXMLRegexRange r : ranges)
    {
        // r.first only grows; the ranges of other before it can no longer matter.
        while (q < other.ranges.size() && other.ranges[q].last < r.first)
            ++q;
        bool gone = false;
        // Uses its own index because one range of other may reach into several ranges of this
        // class.
        for (size_t k = q; k < other.ranges.size() && other.ranges[k].first <= r.last; ++k)
        {
            const QoXMLRegexRange& b = other.ranges[k];
            if (b.first > r.first)
                out.push_back({r.first, char32_t(b.first - 1)});
            if (b.last >= r.last)
            {
                gone = true;
                break;
            }
            // Here b.last is below r.last, so the sum cannot wrap and r keeps at least one
            // character.
            r.first = b.last + 1;
        }
        if (!gone)
            out.push_back(r);
    }
    ranges.swap(out);
}

bool QoXMLRegexCharClass::Contains(char32_t c) const
{
    // Finds the first range that ends at or after c; it is the only one that can hold c, so
    // checking its start is enough.
    auto it = std::lower_bound(ranges.begin(), ranges.end(), c,
                               [](const QoXMLRegexRange& r, char32_t v) { return r.last < v; });
    return it != ranges.end() && it->first <= c;
}
