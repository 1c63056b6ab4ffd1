#include "Libs/qocore/QoFixedBlockPool.h"

#include "Libs/qocore/QoHugePageChunks.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(QoFixedBlockPool::Chunk) == QoFixedBlockPool::ChunkHeaderBytes,
              "the chunk header is eight 8-byte fields, one cache line");
static_assert(QoFixedBlockPool::ChunkHeaderBytes % 16 == 0 && QoFixedBlockPool::SegmentHeaderBytes % 16 == 0,
              "blocks keep the 16-byte alignment of the heap");
static_assert(sizeof(void*) <= QoFixedBlockPool::BlockAlignment, "a free block holds one address");
static_assert(sizeof(void*) <= QoFixedBlockPool::SegmentHeaderBytes, "a segment starts with one address");

namespace
{
QoFixedBlockPool* registeredPools = nullptr;

unsigned char* NextFree(const unsigned char* block) noexcept
{
    unsigned char* next;
    std::memcpy(&next, block, sizeof next);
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
{
    // A chunk without blocks could never serve a request.
    const size_t wanted = blocksPerChunk > 0 ? blocksPerChunk : 1;
    blockSize = objectSize > SIZE_MAX - (BlockAlignment - 1)
                    ? SIZE_MAX
                    : (objectSize + BlockAlignment - 1) & ~(BlockAlignment - 1);
    if (blockSize < BlockAlignment)
        blockSize = BlockAlignment;
    // A size that does not fit is left without segments, so that Allocate answers null.
    constexpr size_t largestSegment = ~(SIZE_MAX >> 1);
    constexpr size_t overhead = ChunkHeaderBytes + HeapHeaderBytes;
    if (wanted > (largestSegment - overhead) / blockSize)
    {
        this->blocksPerChunk = wanted;
        chunkBytes = SIZE_MAX;
        return;
    }
    segmentBytes = std::bit_ceil(wanted * blockSize + overhead);
    segmentMask = ~(uintptr_t{segmentBytes} - 1);
    chunkBytes = segmentBytes - HeapHeaderBytes;
    this->blocksPerChunk = (chunkBytes - ChunkHeaderBytes) / blockSize;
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
    if (segmentBytes == 0)
        return nullptr;
    Chunk* chunk = nullptr;
    size_t capacity = blocksPerChunk;
    size_t mappedBytes = 0;
    // A huge page is worth it only where it holds at least the blocks of an ordinary chunk. Being
    // mapped at a 2 MB boundary, it starts at a multiple of every smaller segment size.
    if (heldBytes >= HugeChunkThreshold && segmentBytes <= QoHugePageChunks::PageBytes)
    {
        chunk = static_cast<Chunk*>(QoHugePageChunks::Map(QoHugePageChunks::PageBytes));
        if (chunk != nullptr)
        {
            mappedBytes = QoHugePageChunks::PageBytes;
            capacity = (segmentBytes - ChunkHeaderBytes) / blockSize; // its first segment
        }
    }
    if (chunk == nullptr)
    {
        void* memory = nullptr;
        if (posix_memalign(&memory, segmentBytes, chunkBytes) != 0)
            return nullptr;
        chunk = static_cast<Chunk*>(memory);
    }
    heldBytes += mappedBytes != 0 ? mappedBytes : chunkBytes;
    chunk->self = chunk;
    chunk->capacity = capacity;
    chunk->mappedBytes = mappedBytes;
    chunk->prev = nullptr;
    chunk->next = nullptr;
    chunk->nextUnused = reinterpret_cast<unsigned char*>(chunk) + ChunkHeaderBytes;
    chunk->used = 0;
    chunk->freeList = nullptr;
    return chunk;
}

// For a huge-page chunk whose segments begun so far are all in use: begins its next segment, its
// first word naming the chunk, and answers false where none is left. The last block handed out ended
// where nextUnused points, in the last segment begun or at its end.
inline bool QoFixedBlockPool::BeginSegment(Chunk* chunk) const noexcept
{
    const uintptr_t next =
        ((reinterpret_cast<uintptr_t>(chunk->nextUnused) - 1) | (uintptr_t{segmentBytes} - 1)) + 1;
    if (next >= reinterpret_cast<uintptr_t>(chunk) + chunk->mappedBytes)
        return false;
    auto* segment = reinterpret_cast<unsigned char*>(next);
    std::memcpy(segment, &chunk, sizeof chunk);
    chunk->nextUnused = segment + SegmentHeaderBytes;
    chunk->capacity += (segmentBytes - SegmentHeaderBytes) / blockSize;
    return true;
}

void* QoFixedBlockPool::AllocateSlow()
{
    if (available == nullptr)
    {
        Chunk* chunk = NewChunk();
        if (chunk == nullptr)
            return nullptr;
        available = chunk;
    }

    Chunk* chunk = available;
    unsigned char* block = chunk->freeList;
    if (block != nullptr)
        chunk->freeList = NextFree(block);
    else
    {
        block = chunk->nextUnused;
        chunk->nextUnused = block + blockSize;
    }

    if (++chunk->used == chunk->capacity && (chunk->mappedBytes == 0 || !BeginSegment(chunk)))
    {
        Unlink(available, chunk);
        PushFront(full, chunk);
    }
    return block;
}

void QoFixedBlockPool::FreeSlow(unsigned char* block, Chunk* chunk)
{
    const bool wasFull = chunk->used == chunk->capacity;
    --chunk->used;

    if (chunk->used == 0 && (chunk->prev != nullptr || chunk->next != nullptr))
    {
        Unlink(wasFull ? full : available, chunk);
        FreeChunk(chunk);
        return;
    }

    std::memcpy(block, &chunk->freeList, sizeof chunk->freeList);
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
