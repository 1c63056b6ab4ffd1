#pragma once

// Allocator of blocks of one fixed size, cut from large chunks of the heap; single blocks go back to
// their chunk, and a chunk that empties goes back to the heap unless it is the only one of its list.
// Once a pool holds HugeChunkThreshold bytes of chunks, its further chunks are huge pages mapped
// apart from the heap (QoHugePageChunks), so that a large tree is not first touched 4 KB at a time;
// small pools keep their small chunks.
//
// A block carries nothing but the caller's bytes: every chunk starts at a multiple of the pool's
// segment size, a power of two, and the first word of every segment names its chunk, so masking a
// block's address finds it. A heap chunk is one segment; a huge-page chunk is cut into segments, and
// no block straddles a segment's end. A huge-page chunk takes its segments one after another: its
// capacity counts the blocks of those begun, and the next is begun when they are all in use.

#include <cstddef>
#include <cstdint>
#include <cstring>

class QoFixedBlockPool
{
public:
    // Chunk header, at the start of the chunk's first segment; the blocks follow it.
    struct Chunk
    {
        Chunk* self; // the word every segment starts with: its chunk
        Chunk* prev;
        Chunk* next;
        unsigned char* nextUnused; // the next block never handed out
        size_t used;               // blocks handed out and not freed
        unsigned char* freeList;   // the most recently freed block, or null
        size_t capacity;           // blocks of this chunk (of its segments begun so far)
        size_t mappedBytes;        // bytes of a huge-page chunk; 0 for a chunk of the heap
    };
    // Blocks are a multiple of this, and at least one address for the free list.
    static constexpr size_t BlockAlignment = 8;
    // Bytes in front of the first block of a chunk (the header, a cache line) and of every later
    // segment of a huge-page chunk (the chunk's address, the rest padding that keeps the blocks at
    // the 16-byte alignment of the first ones).
    static constexpr size_t ChunkHeaderBytes = 64;
    static constexpr size_t SegmentHeaderBytes = 16;
    // The C library's bookkeeping in front of each of its blocks: a heap chunk is that much smaller
    // than its segment, so that chunks taken one after another sit on consecutive boundaries.
    static constexpr size_t HeapHeaderBytes = 2 * sizeof(size_t);
    // Bytes of chunks a pool holds before it turns to huge-page chunks.
    static constexpr size_t HugeChunkThreshold = size_t{8} << 20;

    // An empty pool: no chunk is allocated before the first block is asked for. A heap chunk holds
    // at least blocksPerChunk blocks: as many as fill the power of two that covers them.
    QoFixedBlockPool(size_t objectSize, size_t blocksPerChunk);
    // Frees every chunk, as ReleaseAll.
    ~QoFixedBlockPool();
    QoFixedBlockPool(const QoFixedBlockPool&) = delete;
    QoFixedBlockPool& operator=(const QoFixedBlockPool&) = delete;

    // Makes a pool with new, appends it to the process-wide list and stores it in out.
    static void CreateRegistered(QoFixedBlockPool*& out, size_t objectSize, size_t blocksPerChunk);
    // Frees the chunks of every registered pool, deletes the pools and empties the list.
    static void DestroyAllRegistered();

    // A block of objectSize bytes, or null when the heap refuses a new chunk.
    void* Allocate();
    // Gives back a block of this pool; null is ignored.
    void Free(void* block);
    // Frees every chunk at once; every block handed out becomes invalid.
    void ReleaseAll();

    // The chunk a block of this pool lies in.
    Chunk* ChunkOf(const void* block) const noexcept;

    Chunk* full = nullptr;      // chunks whose blocks are all in use
    Chunk* available = nullptr; // chunks with a free block; the first is the current chunk
    size_t blockSize;
    size_t blocksPerChunk;            // blocks of a heap chunk
    size_t chunkBytes;                // bytes of a heap chunk
    size_t segmentBytes = 0;          // a power of two; 0 where no chunk would fit in memory
    uintptr_t segmentMask = 0;        // the bits of a block's address that its segment's start keeps
    size_t heldBytes = 0;             // bytes of the chunks held now
    QoFixedBlockPool* next = nullptr; // the next registered pool

private:
    // The paths of Allocate and Free that move a chunk between the lists, make or free one.
    void* AllocateSlow();
    void FreeSlow(unsigned char* block, Chunk* chunk);
    Chunk* NewChunk();
    bool BeginSegment(Chunk* chunk) const noexcept;
    void FreeChunk(Chunk* chunk) noexcept;
    void FreeChunkList(Chunk*& head) noexcept;
};

inline QoFixedBlockPool::Chunk* QoFixedBlockPool::ChunkOf(const void* block) const noexcept
{
    const uintptr_t segment = reinterpret_cast<uintptr_t>(block) & segmentMask;
    Chunk* chunk;
    std::memcpy(&chunk, reinterpret_cast<const void*>(segment), sizeof chunk);
    return chunk;
}

// The usual block comes from the current chunk, which keeps a free block after it, and goes back to a
// chunk that is neither full nor emptied by it; the rest is out of line.
inline void* QoFixedBlockPool::Allocate()
{
    Chunk* chunk = available;
    if (chunk == nullptr || chunk->used + 1 >= chunk->capacity)
        return AllocateSlow();
    ++chunk->used;
    unsigned char* block = chunk->freeList;
    if (block != nullptr)
        std::memcpy(&chunk->freeList, block, sizeof chunk->freeList);
    else
    {
        block = chunk->nextUnused;
        chunk->nextUnused = block + blockSize;
    }
    return block;
}

inline void QoFixedBlockPool::Free(void* p)
{
    if (p == nullptr)
        return;
    auto* block = static_cast<unsigned char*>(p);
    Chunk* chunk = ChunkOf(block);
    if (chunk->used == chunk->capacity || chunk->used == 1)
    {
        FreeSlow(block, chunk);
        return;
    }
    --chunk->used;
    std::memcpy(block, &chunk->freeList, sizeof chunk->freeList);
    chunk->freeList = block;
}
