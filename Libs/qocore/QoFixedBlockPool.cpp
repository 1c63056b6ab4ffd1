#include "Libs/qocore/QoFixedBlockPool.h"

#include "Libs/qocore/QoHugePageChunks.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

static_assert(sizeof(QoFixedBlockPool::Chunk) == QoFixedBlockPool::ChunkHeaderBytes,
              "the chunk header is eight 8-byte fields, one cache line");
static_assert(QoFixedBlockPool::ChunkHeaderBytes % 16 == 0 && QoFixedBlockPool::SegmentHeaderBytes % 16 == 0,
              "blocks keep the 16-byte alignment of the heap");
static_assert(sizeof(void*) <= QoFixedBlockPool::BlockAlignment, "a free block holds one address");
static_assert(sizeof(void*) <= QoFixedBlockPool::SegmentHeaderBytes, "a segment starts with one address");

namespace
{
QoFixedBlockPool* registeredPools = nullptr;

// Heap chunks of 64 to 512 KB are cut from spans mapped outside the heap. The C library serves so
// large an aligned block from its heap only while the top of the heap has room, and otherwise maps it
// on its own, writing a header at the start of the mapping and another in front of the aligned block:
// two pages faulted in for nothing and a system call for each chunk, more or fewer of them as the rest
// of the program happened to leave the heap. A span is taken by one thread, so that no lock is held
// (also not across a fork); every chunk is unmapped on its own when freed, from any thread.
constexpr size_t SpanMinSegment = size_t{64} << 10;
constexpr size_t SpanMaxSegment = size_t{512} << 10;
constexpr size_t SpanBytes = size_t{1} << 20;
constexpr int SpanSizes = std::countr_zero(SpanMaxSegment) - std::countr_zero(SpanMinSegment) + 1;

bool FromSpans(size_t segmentBytes)
{
    return segmentBytes >= SpanMinSegment && segmentBytes <= SpanMaxSegment;
}

// The rest of the thread's current span of each segment size. Trivially destructible, so that a chunk
// taken during the static destructors, after the thread's own, still finds it.
struct SpanRests
{
    unsigned char* next[SpanSizes];
    unsigned char* end[SpanSizes];
};
constinit thread_local SpanRests spanRests{};

// Made with the thread's first span: the thread's end gives back what its spans have left.
struct SpanRestRelease
{
    ~SpanRestRelease()
    {
        for (int i = 0; i < SpanSizes; ++i)
        {
            if (spanRests.next[i] != spanRests.end[i])
                munmap(spanRests.next[i], static_cast<size_t>(spanRests.end[i] - spanRests.next[i]));
            spanRests.next[i] = spanRests.end[i] = nullptr;
        }
    }
};
thread_local SpanRestRelease spanRestRelease;

// A fresh span of SpanBytes at a multiple of segmentBytes, or null.
unsigned char* MapSpan(size_t segmentBytes) noexcept
{
    auto* span = static_cast<unsigned char*>(QoHugePageChunks::MapAligned(SpanBytes, segmentBytes));
    if (span == nullptr)
        return nullptr;
#if defined(__SANITIZE_ADDRESS__)
    // The leak check scans the heap's blocks, not mappings: the blocks' pointers to the heap count.
    __lsan_register_root_region(span, SpanBytes);
#endif
    return span;
}

// A segment of segmentBytes at a multiple of its size, or null.
void* TakeSpanSegment(size_t segmentBytes) noexcept
{
    const int index = std::countr_zero(segmentBytes) - std::countr_zero(SpanMinSegment);
    if (spanRests.next[index] == spanRests.end[index])
    {
        unsigned char* span = MapSpan(segmentBytes);
        if (span == nullptr)
            return nullptr;
        static_cast<void>(&spanRestRelease); // its destructor runs at the thread's end
        spanRests.next[index] = span;
        spanRests.end[index] = span + SpanBytes;
    }
    void* segment = spanRests.next[index];
    spanRests.next[index] += segmentBytes;
    return segment;
}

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
        if (FromSpans(segmentBytes))
            memory = TakeSpanSegment(segmentBytes);
        else if (posix_memalign(&memory, segmentBytes, chunkBytes) != 0)
            memory = nullptr;
        if (memory == nullptr)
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
        if (FromSpans(segmentBytes))
            munmap(chunk, segmentBytes);
        else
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
