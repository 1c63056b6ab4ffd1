#pragma once

// Allocator of blocks of one fixed size, cut from large chunks of the heap; single blocks go back to
// their chunk, and a chunk that empties goes back to the heap unless it is the only one of its list.
// Once a pool holds HugeChunkThreshold bytes of chunks, its further chunks are huge pages mapped
// apart from the heap (QoHugePageChunks), so that a large tree is not first touched 4 KB at a time;
// small pools keep their small chunks.

#include <cstddef>

class QoFixedBlockPool
{
public:
    // Chunk header; the blocks follow it.
    struct Chunk
    {
        Chunk* prev;
        Chunk* next;
        unsigned char* nextUnused; // the next block never handed out
        size_t used;               // blocks handed out and not freed
        unsigned char* freeList;   // the most recently freed block, or null
        size_t capacity;           // blocks of this chunk
        size_t mappedBytes;        // bytes of a huge-page chunk; 0 for a chunk of the heap
    };
    // Each block starts with the address of its chunk; the user's bytes follow.
    static constexpr size_t BlockHeaderBytes = 8;
    // Bytes of chunks a pool holds before it turns to huge-page chunks.
    static constexpr size_t HugeChunkThreshold = size_t{8} << 20;

    // An empty pool: no chunk is allocated before the first block is asked for.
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

    Chunk* full = nullptr;      // chunks whose blocks are all in use
    Chunk* available = nullptr; // chunks with a free block; the first is the current chunk
    size_t blockSize;
    size_t blocksPerChunk;
    size_t chunkBytes;
    size_t heldBytes = 0;             // bytes of the chunks held now
    QoFixedBlockPool* next = nullptr; // the next registered pool

private:
    Chunk* NewChunk();
    void FreeChunk(Chunk* chunk) noexcept;
    void FreeChunkList(Chunk*& head) noexcept;
};
