#include "gui/reldisp/QoRelDispLineBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QO_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define QO_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define QO_POISON(address, bytes) ((void)(address), (void)(bytes))
#define QO_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace
{
using QoRelDispLineBlocks::ChunkBytes;
using QoRelDispLineBlocks::MaxBlockBytes;

constexpr size_t kGranule = 8;
constexpr size_t kSizes = MaxBlockBytes / kGranule;

// Chunks are kept in circular lists, each with a link of its own in its pool as the list's end.
struct Link
{
    Link* prev;
    Link* next;
};

struct Chunk : Link
{
    unsigned char* freeList;   // the most recently freed block, or null
    unsigned char* nextUnused; // the next block never handed out
    uint32_t used;             // blocks handed out and not given back
    uint32_t capacity;
    uint32_t blockBytes;
};
// The blocks start a cache line into the chunk.
constexpr size_t kHeaderBytes = 64;
static_assert(sizeof(Chunk) <= kHeaderBytes);
static_assert((ChunkBytes & (ChunkBytes - 1)) == 0, "chunks are found by masking the block's address");

// The chunks of one block size: those with a free block (the first serves the next request) and the
// full ones, both listed so that every chunk stays reachable for the leak checker. The lists are
// closed into rings by the first request of their size: the pools are zero before any constructor
// runs.
struct SizePool
{
    Link available;
    Link full;
};

constinit SizePool pools[kSizes] = {};
constinit size_t heldBytes = 0;

void Remove(Link* link) noexcept
{
    link->prev->next = link->next;
    link->next->prev = link->prev;
}

void InsertFirst(Link& list, Link* link) noexcept
{
    link->prev = &list;
    link->next = list.next;
    list.next->prev = link;
    list.next = link;
}

// A chunk at a multiple of its size, or null. Under AddressSanitizer from the heap, whose leak checker
// then looks through the chunks for the heap blocks that lines and parts point to.
void* MapChunk() noexcept
{
#if defined(__SANITIZE_ADDRESS__)
    return std::aligned_alloc(ChunkBytes, ChunkBytes);
#else
    // New mappings usually land right below the last one, at a multiple of the chunk size when the
    // last one was at one; otherwise one chunk more is mapped and the ends are cut off.
    void* range = mmap(nullptr, ChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (range == MAP_FAILED)
        return nullptr;
    if ((reinterpret_cast<uintptr_t>(range) & (ChunkBytes - 1)) == 0)
        return range;
    munmap(range, ChunkBytes);
    range = mmap(nullptr, 2 * ChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (range == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(range);
    const uintptr_t aligned = (start + ChunkBytes - 1) & ~uintptr_t(ChunkBytes - 1);
    if (aligned > start)
        munmap(range, aligned - start);
    const uintptr_t end = start + 2 * ChunkBytes;
    if (end > aligned + ChunkBytes)
        munmap(reinterpret_cast<void*>(aligned + ChunkBytes), end - (aligned + ChunkBytes));
    return reinterpret_cast<void*>(aligned);
#endif
}

void UnmapChunk(Chunk* chunk) noexcept
{
    QO_UNPOISON(chunk, ChunkBytes);
    heldBytes -= ChunkBytes;
#if defined(__SANITIZE_ADDRESS__)
    std::free(chunk);
#else
    munmap(chunk, ChunkBytes);
#endif
}

Chunk* NewChunk(size_t blockBytes)
{
    void* memory = MapChunk();
    if (memory == nullptr)
        throw std::bad_alloc();
    heldBytes += ChunkBytes;
    auto* chunk = static_cast<Chunk*>(memory);
    chunk->freeList = nullptr;
    chunk->nextUnused = static_cast<unsigned char*>(memory) + kHeaderBytes;
    chunk->used = 0;
    chunk->capacity = uint32_t((ChunkBytes - kHeaderBytes) / blockBytes);
    chunk->blockBytes = uint32_t(blockBytes);
    QO_POISON(chunk->nextUnused, ChunkBytes - kHeaderBytes);
    return chunk;
}

size_t SizeIndex(size_t bytes) noexcept
{
    return bytes == 0 ? 0 : (bytes - 1) / kGranule;
}
} // namespace

void* QoRelDispLineBlocks::Allocate(size_t bytes)
{
    if (bytes > MaxBlockBytes)
        return ::operator new(bytes);
    const size_t index = SizeIndex(bytes);
    SizePool& pool = pools[index];
    if (pool.available.next == nullptr)
    {
        pool.available.prev = pool.available.next = &pool.available;
        pool.full.prev = pool.full.next = &pool.full;
    }
    if (pool.available.next == &pool.available)
        InsertFirst(pool.available, NewChunk((index + 1) * kGranule));
    auto* chunk = static_cast<Chunk*>(pool.available.next);
    unsigned char* block;
    if (chunk->freeList != nullptr)
    {
        block = chunk->freeList;
        QO_UNPOISON(block, chunk->blockBytes);
        std::memcpy(&chunk->freeList, block, sizeof chunk->freeList);
    }
    else
    {
        block = chunk->nextUnused;
        chunk->nextUnused += chunk->blockBytes;
        QO_UNPOISON(block, chunk->blockBytes);
    }
    if (++chunk->used == chunk->capacity)
    {
        Remove(chunk);
        InsertFirst(pool.full, chunk);
    }
    return block;
}

void QoRelDispLineBlocks::Free(void* p, size_t bytes) noexcept
{
    if (p == nullptr)
        return;
    if (bytes > MaxBlockBytes)
    {
        ::operator delete(p, bytes);
        return;
    }
    SizePool& pool = pools[SizeIndex(bytes)];
    auto* block = static_cast<unsigned char*>(p);
    auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(ChunkBytes - 1));
    const bool wasFull = chunk->used == chunk->capacity;
    --chunk->used;
    if (wasFull)
    {
        Remove(chunk);
        InsertFirst(pool.available, chunk);
    }
    // An empty chunk goes back unless it is the only one left with room: a tree filled again after it
    // was emptied takes its first blocks without a new mapping.
    if (chunk->used == 0 && (chunk->prev != &pool.available || chunk->next != &pool.available))
    {
        Remove(chunk);
        UnmapChunk(chunk);
        return;
    }
    std::memcpy(block, &chunk->freeList, sizeof chunk->freeList);
    chunk->freeList = block;
    QO_POISON(block, chunk->blockBytes);
}

size_t QoRelDispLineBlocks::HeldBytes() noexcept
{
    return heldBytes;
}
