#include "Libs/xmldata/src/QoXMLDataNodeAllocator.h"

#include <new>

#include "Libs/qocore/QoFixedBlockPool.h"

namespace
{
constexpr size_t ClassCount = QoXMLDataNodeAllocator::LargestPooledSize / QoXMLDataNodeAllocator::Granularity;

size_t ClassOf(size_t size)
{
    return (size + QoXMLDataNodeAllocator::Granularity - 1) / QoXMLDataNodeAllocator::Granularity - 1;
}

// The pools live until the process ends: process-wide nodes (the predefined attributes of the
// default store) are never deleted.
QoFixedBlockPool* pools[ClassCount];

QoFixedBlockPool& PoolOf(size_t sizeClass)
{
    QoFixedBlockPool*& pool = pools[sizeClass];
    if (pool == nullptr)
    {
        size_t blockSize = (sizeClass + 1) * QoXMLDataNodeAllocator::Granularity;
        // As many blocks as fill a segment of ChunkBytes with the chunk's header and the heap's.
        size_t perChunk = (QoXMLDataNodeAllocator::ChunkBytes - QoFixedBlockPool::ChunkHeaderBytes -
                           QoFixedBlockPool::HeapHeaderBytes) /
                          blockSize;
        pool = new QoFixedBlockPool(blockSize, perChunk);
    }
    return *pool;
}
} // namespace

void* QoXMLDataNodeAllocator::Allocate(size_t size)
{
    if (size == 0 || size > LargestPooledSize)
        return ::operator new(size);
    void* block = PoolOf(ClassOf(size)).Allocate();
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void QoXMLDataNodeAllocator::Free(void* p, size_t size) noexcept
{
    if (p == nullptr)
        return;
    if (size == 0 || size > LargestPooledSize)
    {
        ::operator delete(p);
        return;
    }
    PoolOf(ClassOf(size)).Free(p);
}
