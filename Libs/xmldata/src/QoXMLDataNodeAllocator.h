#pragma once

// Storage of data-tree nodes: one fixed-block pool per size class of 8 bytes, so that a node costs its
// own size instead of a heap header and rounding. Large nodes use the heap.

#include <cstddef>

class QoXMLDataNodeAllocator
{
public:
    static constexpr size_t Granularity = 8;
    static constexpr size_t LargestPooledSize = 256;
    static constexpr size_t ChunkBytes = 64 * 1024;

    // Throws std::bad_alloc when no memory is left.
    static void* Allocate(size_t size);
    // size must be the size given to Allocate.
    static void Free(void* p, size_t size) noexcept;
};
