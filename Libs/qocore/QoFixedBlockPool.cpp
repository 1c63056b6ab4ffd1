#include "Libs/qocore/QoFixedBlockPool.h"

#include "Libs/qocore/QoHugePageChunks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(QoFixedBlockPool::Chunk) == 56, "the chunk header is seven 8-byte fields");
static_assert(sizeof(void*) == QoFixedBlockPool::BlockHeaderBytes, "a block header holds one address");

namespace
{
QoFixedBlockPool* registeredPools = nullptr;

// Blocks have the pool's block size, which need not be a multiple of 8, so the addresses kept inside
// them are read and written byte-wise.
QoFixedBlockPool::Chunk* ChunkOf(const unsigned char* block) noexcept
{
    QoFixedBlockPool::Chunk* chunk;
    std::memcpy(&chunk, block, sizeof chunk);
    return chunk;
}

unsigned char* NextFree(const unsigned char* block) noexcept
{
    unsigned char* next;
    std::memcpy(&next, block + QoFixedBlockPool::BlockHeaderBytes, sizeof next);
    return next;
}

void Unlink(QoFixedBlockPool::Chunk*& head, QoFixedBlockPool::Chunk* chunk) noexcept
{
    if (chunk->prev != nullptr)
        chunk->prev->next = chunk->next;
    else
        head = chunk->next;
    if (chunk->next != nullptr)
        chunk->next->prev = chunk->prev;
    chunk->prev = nullptr;
    chunk->next = nullptr;
}

void PushFront(QoFixedBlockPool::Chunk*& head, QoFixedBlockPool::Chunk* chunk) noexcept
{
    chunk->prev = nullptr;
    chunk->next = head;
    if (head != nullptr)
        head->prev = chunk;
    head = chunk;
}
} // namespace

QoFixedBlockPool::QoFixedBlockPool(size_t objectSize, size_t blocksPerChunk)
    // A chunk without blocks could never serve a request.
    : blocksPerChunk(blocksPerChunk > 0 ? blocksPerChunk : 1)
{
    // The user's part holds the free-list link while the block is free, hence at least 8 bytes.
    blockSize = objectSize > SIZE_MAX - BlockHeaderBytes ? SIZE_MAX : objectSize + BlockHeaderBytes;
    if (blockSize < 16)
        blockSize = 16;
    // A size that does not fit is made one the heap refuses, so that Allocate answers null.
    if (this->blocksPerChunk > (SIZE_MAX - sizeof(Chunk)) / blockSize)
        chunkBytes = SIZE_MAX;
    else
        chunkBytes = this->blocksPerChunk * blockSize + sizeof(Chunk);
}

QoFixedBlockPool::~QoFixedBlockPool()
{
    ReleaseAll();
}

void QoFixedBlockPool::CreateRegistered(QoFixedBlockPool*& out, size_t objectSize, size_t blocksPerChunk)
{
    auto* pool = new QoFixedBlockPool(objectSize, blocksPerChunk);
    QoFixedBlockPool** link = &registeredPools;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = pool;
    out = pool;
}

void QoFixedBlockPool::DestroyAllRegistered()
{
    QoFixedBlockPool* pool = registeredPools;
    registeredPools = nullptr;
    while (pool != nullptr)
    {
        QoFixedBlockPool* next = pool->next;
        delete pool; // frees its chunks
        pool = next;
    }
}

QoFixedBlockPool::Chunk* QoFixedBlockPool::NewChunk()
{
    Chunk* chunk = nullptr;
    size_t capacity = blocksPerChunk;
    size_t mappedBytes = 0;
    // A huge page is worth it only where it holds at least the blocks of an ordinary chunk.
    if (heldBytes >= HugeChunkThreshold && chunkBytes <= QoHugePageChunks::PageBytes)
    {
        chunk = static_cast<Chunk*>(QoHugePageChunks::Map(QoHugePageChunks::PageBytes));
        if (chunk != nullptr)
        {
            mappedBytes = QoHugePageChunks::PageBytes;
            capacity = (mappedBytes - sizeof(Chunk)) / blockSize;
        }
    }
    if (chunk == nullptr)
    {
        chunk = static_cast<Chunk*>(std::malloc(chunkBytes));
        if (chunk == nullptr)
            return nullptr;
    }
    heldBytes += mappedBytes != 0 ? mappedBytes : chunkBytes;
    chunk->capacity = capacity;
    chunk->mappedBytes = mappedBytes;
    chunk->prev = nullptr;
    chunk->next = nullptr;
    chunk->nextUnused = reinterpret_cast<unsigned char*>(chunk) + sizeof(Chunk);
    chunk->used = 0;
    chunk->freeList = nullptr;
    return chunk;
}

void* QoFixedBlockPool::Allocate()
{
    if (available == nullptr)
    {
        Chunk* chunk = NewChunk();
        if (chunk == nullptr)
            return nullptr;
        available = chunk;
    }

    Chunk* chunk = available;
    unsigned char* block;
    if (chunk->freeList != nullptr)
    {
        block = chunk->freeList;
        chunk->freeList = NextFree(block);
    }
    else
    {
        block = chunk->nextUnused;
        std::memcpy(block, &chunk, sizeof chunk);
        chunk->nextUnused += blockSize;
    }

    if (++chunk->used == chunk->capacity)
    {
        Unlink(available, chunk);
        PushFront(full, chunk);
    }
    return block + BlockHeaderBytes;
}

void QoFixedBlockPool::Free(void* p)
{
    if (p == nullptr)
        return;
    unsigned char* block = static_cast<unsigned char*>(p) - BlockHeaderBytes;
    Chunk* chunk = ChunkOf(block);
    const bool wasFull = chunk->used == chunk->capacity;
    --chunk->used;

    if (chunk->used == 0 && (chunk->prev != nullptr || chunk->next != nullptr))
    {
        Unlink(wasFull ? full : available, chunk);
        FreeChunk(chunk);
        return;
    }

    std::memcpy(block + BlockHeaderBytes, &chunk->freeList, sizeof chunk->freeList);
    chunk->freeList = block;
    if (wasFull)
    {
        Unlink(full, chunk);
        PushFront(available, chunk);
    }
}

void QoFixedBlockPool::ReleaseAll()
{
    FreeChunkList(full);
    FreeChunkList(available);
}

void QoFixedBlockPool::FreeChunk(Chunk* chunk) noexcept
{
    if (chunk->mappedBytes != 0)
    {
        heldBytes -= chunk->mappedBytes;
        QoHugePageChunks::Unmap(chunk, chunk->mappedBytes);
    }
    else
    {
        heldBytes -= chunkBytes;
        std::free(chunk);
    }
}

void QoFixedBlockPool::FreeChunkList(Chunk*& head) noexcept
{
    for (Chunk* chunk = head; chunk != nullptr;)
    {
        Chunk* next = chunk->next;
        FreeChunk(chunk);
        chunk = next;
    }
    head = nullptr;
}
