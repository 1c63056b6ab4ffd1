/*
 * Hands out small blocks by cutting them in order from 2 MiB chunks, and keeps freed ones on a
 * free list per size class. A request goes from AllocateBlock to the calling thread's pool, which
 * tries the free list, then the rest of the newest chunk, then a new chunk. Blocks carry no size
 * of their own, so the byte count passed at freeing alone decides where a block goes back.
 */
#include "rdf/model/QoRDFModelPool.h"

#include <cstdlib>

#include "Libs/qocore/QoHugePageChunks.h"

#if defined(__SANITIZE_ADDRESS__)
#define QO_RDF_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QO_RDF_POOL_BYPASS 1
#endif
#endif

QoRDFModelPool::~QoRDFModelPool()
{
    // The header lies inside its chunk, so the link to the previous chunk is read before the chunk
    // is released.
    while (newestChunk)
    {
        ChunkHeader* chunk = newestChunk;
        newestChunk = chunk->previous;
        if (chunk->mapped)
            QoHugePageChunks::Unmap(chunk, ChunkBytes);
        else
            std::free(chunk);
    }
}

void QoRDFModelPool::NewChunk()
{
    bool mapped = true;
    void* memory = QoHugePageChunks::Map(ChunkBytes);
    if (!memory)
    {
        mapped = false;
        memory = std::malloc(ChunkBytes);
        if (!memory)
            throw std::bad_alloc();
    }
    auto* chunk = static_cast<ChunkHeader*>(memory);
    chunk->previous = newestChunk;
    chunk->mapped = mapped;
    newestChunk = chunk;
    ++chunkCount;
    // The rest of the old chunk is too small for the block asked for; it is given up.
    unused = static_cast<unsigned char*>(memory) + sizeof(ChunkHeader);
    unusedEnd = static_cast<unsigned char*>(memory) + ChunkBytes;
}

void* QoRDFModelPool::Allocate(size_t bytes)
{
    if (bytes > LargestBlock)
        return ::operator new(bytes);
    // Zero bytes count as one, so class 0 stays empty. A request for 20 bytes gives class (20 + 7)
    // / 8 = 3, a block of 24 bytes.
    const size_t sizeClass = SizeClass(bytes == 0 ? 1 : bytes);
    const size_t blockBytes = sizeClass * Alignment;
    if (FreeLink* reused = freeLists[sizeClass])
    {
        freeLists[sizeClass] = reused->next;
        bytesInUse += blockBytes;
        return reused;
    }
    // Both pointers start as null, so the first request finds 0 bytes left and fetches a chunk
    // here.
    if (static_cast<size_t>(unusedEnd - unused) < blockBytes)
        NewChunk();
    void* block = unused;
    unused += blockBytes;
    bytesInUse += blockBytes;
    return block;
}

void QoRDFModelPool::Free(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes > LargestBlock)
    {
        ::operator delete(block);
        return;
    }
    // This must yield the class that Allocate used, or the block would later be handed out for
    // objects of another size.
    const size_t sizeClass = SizeClass(bytes == 0 ? 1 : bytes);
    auto* link = static_cast<FreeLink*>(block);
    link->next = freeLists[sizeClass];
    freeLists[sizeClass] = link;
    bytesInUse -= sizeClass * Alignment;
}

namespace qordf_detail
{
// Never destroyed: objects of a thread's pool may outlive the thread, and statics that hold a model
// may be destroyed after it at exit.
QoRDFModelPool& ThreadPool()
{
    thread_local QoRDFModelPool* pool = new QoRDFModelPool();
    return *pool;
}
} // namespace qordf_detail

void* QoRDFModelPool::AllocateBlock(size_t bytes)
{
#if defined(QO_RDF_POOL_BYPASS)
    return ::operator new(bytes);
#else
    return qordf_detail::ThreadPool().Allocate(bytes);
#endif
}

void QoRDFModelPool::FreeBlock(void* block, size_t bytes) noexcept
{
#if defined(QO_RDF_POOL_BYPASS)
    (void)bytes;
    ::operator delete(block);
#else
    qordf_detail::ThreadPool().Free(block, bytes);
#endif
}

size_t QoRDFModelPool::ThreadBytesInUse()
{
#if defined(QO_RDF_POOL_BYPASS)
    return 0;
#else
    return qordf_detail::ThreadPool().BytesInUse();
#endif
}
