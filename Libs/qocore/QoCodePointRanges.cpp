#include "Libs/qocore/QoCodePointRanges.h"

#include <algorithm>

void AddCodePointRange(qovector<QoCodePointRange>& set, const QoCodePointRange& range)
{
    if (range.last < range.first)
        return;
    // Neighbours are compared in 64 bits: last + 1 must not wrap at the top of the 32-bit range.
    const uint64_t first = range.first;
    const uint64_t last = range.last;

    // p: the first range that ends at or after the code point just before the new one.
    auto p = std::lower_bound(set.begin(), set.end(), first == 0 ? 0 : first - 1,
                              [](const QoCodePointRange& r, uint64_t v) { return r.last < v; });
    // q: the first range from p on that starts beyond the code point just after the new one.
    auto q = std::upper_bound(p, set.end(), last + 1,
                              [](uint64_t v, const QoCodePointRange& r) { return v < r.first; });
    if (p == q)
    {
        set.insert(p, range);
        return;
    }
    p->first = std::min(range.first, p->first);
    p->last = std::max(range.last, std::prev(q)->last);
    set.erase(p + 1, q);
}
