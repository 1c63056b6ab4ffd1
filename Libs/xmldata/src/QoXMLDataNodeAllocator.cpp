/*
 * Serves the requests that the inline Allocate cannot: sizes outside the pooled range, the first
 * block of a size class, and a second try when a pool yielded nothing.
 */
#include "Libs/xmldata/src/QoXMLDataNodeAllocator.h"

#include <new>

void* QoXMLDataNodeAllocator::AllocateFirst(size_t size)
{
    if (size == 0 || size > LargestPooledSize)
        return ::operator new(size);
    // Size 20 gives class (20 - 1) / 8 = 2, whose blocks hold 24 bytes.
    const size_t sizeClass = (size - 1) / Granularity;
    QoFixedBlockPool*& pool = pools[sizeClass];
    if (pool == nullptr)
    {
        size_t blockSize = (sizeClass + 1) * Granularity;
        // As many blocks as fill a segment of ChunkBytes with the chunk's header and the heap's.
        size_t perChunk = (ChunkBytes - QoFixedBlockPool::ChunkHeaderBytes - QoFixedBlockPool::HeapHeaderBytes) /
                          blockSize;
        pool = new QoFixedBlockPool(blockSize, perChunk);
    }
    void* block = pool->Allocate();
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void QoXMLDataNodeAllocator::FreeUnpooled(void* p) noexcept
{
    ::operator delete(p);
}
