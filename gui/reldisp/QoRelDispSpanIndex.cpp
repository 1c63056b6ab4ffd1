/*
 * Finds the spans that reach into a range by walking a tree of joined spans down to blocks of 16
 * entries. Build or Set brings the tree up to date, and Find reads it. A joined span may cover
 * gaps between its entries, so Find tests each entry of a block again.
 */
#include "gui/reldisp/QoRelDispSpanIndex.h"

#include <algorithm>

QoRelDispSpanIndex::Span QoRelDispSpanIndex::Join(const Span& a, const Span& b)
{
    return Span{std::min(a.low, b.low), std::max(a.high, b.high)};
}

QoRelDispSpanIndex::Span QoRelDispSpanIndex::BlockSpan(size_t block) const
{
    Span joined;
    const size_t end = std::min(spans.size(), (block + 1) * kBlock);
    for (size_t i = block * kBlock; i < end; ++i)
        joined = Join(joined, spans[i]);
    return joined;
}

void QoRelDispSpanIndex::BuildTree()
{
    // 40 entries make 3 blocks, so firstLeaf becomes 4 and the leaves are nodes 4 to 7. Node 7
    // keeps the empty span, which changes nothing in a Join.
    const size_t blocks = (spans.size() + kBlock - 1) / kBlock;
    firstLeaf = 1;
    while (firstLeaf < blocks)
        firstLeaf *= 2;
    nodes.assign(2 * firstLeaf, Span{});
    for (size_t b = 0; b < blocks; ++b)
        nodes[firstLeaf + b] = BlockSpan(b);
    for (size_t n = firstLeaf - 1; n >= 1; --n)
        nodes[n] = Join(nodes[2 * n], nodes[2 * n + 1]);
}

void QoRelDispSpanIndex::Clear()
{
    spans.clear();
    nodes.clear();
    firstLeaf = 0;
}

void QoRelDispSpanIndex::Set(size_t index, Span span)
{
    if (index >= spans.size())
        return;
    spans[index] = span;
    // Only the path to the root changes: entry 37 is in block 2, so nodes 6, 3 and 1 are joined
    // again.
    size_t n = firstLeaf + index / kBlock;
    nodes[n] = BlockSpan(index / kBlock);
    for (n /= 2; n >= 1; n /= 2)
        nodes[n] = Join(nodes[2 * n], nodes[2 * n + 1]);
}

void QoRelDispSpanIndex::Find(LONG low, LONG high, std::vector<size_t>& out) const
{
    out.clear();
    if (spans.empty())
        return;
    // Depth first, the left child before the right one: blocks come in list order.
    size_t stack[64];
    size_t depth = 0;
    stack[depth++] = 1;
    while (depth > 0)
    {
        const size_t n = stack[--depth];
        if (!Reaches(nodes[n], low, high))
            continue;
        if (n < firstLeaf)
        {
            stack[depth++] = 2 * n + 1;
            stack[depth++] = 2 * n;
            continue;
        }
        const size_t block = n - firstLeaf;
        const size_t end = std::min(spans.size(), (block + 1) * kBlock);
        for (size_t i = block * kBlock; i < end; ++i)
            if (Reaches(spans[i], low, high))
                out.push_back(i);
    }
}
