#pragma once

// Storage of data-tree nodes: one fixed-block pool per size class of 8 bytes, so that a node costs its
// own size instead of a heap header and rounding. Large nodes use the heap.

#include <cstddef>

#include "Libs/qocore/QoFixedBlockPool.h"

class QoXMLDataNodeAllocator
{
public:
    static constexpr size_t Granularity = 8;
    static constexpr size_t LargestPooledSize = 256;
    static constexpr size_t ChunkBytes = 64 * 1024;

    // Throws std::bad_alloc when no memory is left. Every node of a tree comes through here: the
    // pool of a size already met is reached without a call.
    static void* Allocate(size_t size)
    {
        if (size - 1 < LargestPooledSize)
        {
            if (QoFixedBlockPool* pool = pools[(size - 1) / Granularity])
            {
                if (void* block = pool->Allocate())
                    return block;
            }
        }
        return AllocateFirst(size);
    }
    // size must be the size given to Allocate.
    static void Free(void* p, size_t size) noexcept
    {
        // A pooled block's pool was made when the block was handed out.
        if (p != nullptr && size - 1 < LargestPooledSize)
            pools[(size - 1) / Granularity]->Free(p);
        else
            FreeUnpooled(p);
    }

private:
    static constexpr size_t ClassCount = LargestPooledSize / Granularity;
    // Makes the size's pool on first use; sizes 0 and above LargestPooledSize use the heap.
    static void* AllocateFirst(size_t size);
    static void FreeUnpooled(void* p) noexcept;

    // The pools live until the process ends: process-wide nodes (the predefined attributes of the
    // default store) are never deleted.
    inline static QoFixedBlockPool* pools[ClassCount] = {};
};
