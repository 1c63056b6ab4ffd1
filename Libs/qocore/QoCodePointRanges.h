#pragma once

// Sets of code points kept as sorted, inclusive ranges that neither overlap nor touch, so that
// membership is a binary search and the number of ranges stays minimal.

#include <cstdint>

#include "Libs/qocore/qocontainers.h"

struct QoCodePointRange
{
    uint32_t first;
    uint32_t last; // inclusive
};

// Adds the range, merging it with every range it overlaps or adjoins; last < first adds nothing.
void AddCodePointRange(qovector<QoCodePointRange>& set, const QoCodePointRange& range);
