#pragma once
// Spans (a low and a high coordinate) kept in list order, with a tree over blocks of them that holds
// the lowest low and the highest high below each node: the spans that may reach into a range are found
// in list order without looking at the others. A paint of a long list looks only at its rows.

#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <limits>
#include <vector>

class QoRelDispSpanIndex
{
public:
    struct Span
    {
        LONG low = std::numeric_limits<LONG>::max();
        LONG high = std::numeric_limits<LONG>::min();
    };
    // A span that every range reaches into.
    static constexpr Span kEverywhere{std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()};

    // Takes the spans of count entries from spanOf(index).
    template <class SpanOf> void Build(size_t count, SpanOf spanOf)
    {
        spans.resize(count);
        for (size_t i = 0; i < count; ++i)
            spans[i] = spanOf(i);
        BuildTree();
    }
    void Clear();
    size_t size() const { return spans.size(); }
    // Changes the span of one entry, keeping the tree right.
    void Set(size_t index, Span span);

    // The entries whose span reaches into [low, high] (ends included), in ascending order. An entry
    // whose span is empty (low above high) is never found.
    void Find(LONG low, LONG high, std::vector<size_t>& out) const;

private:
    static constexpr size_t kBlock = 16;
    static Span Join(const Span& a, const Span& b);
    static bool Reaches(const Span& s, LONG low, LONG high) { return s.low <= high && s.high >= low; }
    void BuildTree();
    Span BlockSpan(size_t block) const;

    std::vector<Span> spans;
    // A complete binary tree over the blocks: node 1 is the root, leaves start at firstLeaf.
    std::vector<Span> nodes;
    size_t firstLeaf = 0;
};
