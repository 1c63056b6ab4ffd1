#pragma once

// Memory for the objects a model holds by the million: statements, resources, literals, the records of
// how the document wrote them, the nodes of the statement sets, and the editing nodes that list its
// resources by the hundred thousand. Blocks are cut one after another from huge-page chunks, without
// the size word and the rounding to 16 bytes that the C heap adds to each, and a freed block waits on
// the free list of its size for the next object of that size. A chunk stays with the process: a freed
// block is reused, not given back. Each thread has its own pool; the model lives on one thread.
//
// Under AddressSanitizer every block comes from operator new, so that the sanitizers still see each
// object's use after free and every leaked cycle of statements and resources.

#include <cstddef>
#include <memory>
#include <new>

class QoRDFModelPool
{
public:
    // Blocks of up to this many bytes come from the pool; larger ones from operator new.
    static constexpr size_t LargestBlock = 256;
    static constexpr size_t Alignment = 8;
    static constexpr size_t ChunkBytes = size_t{2} << 20;

    QoRDFModelPool() = default;
    // Gives every chunk back: every block handed out becomes invalid.
    ~QoRDFModelPool();
    QoRDFModelPool(const QoRDFModelPool&) = delete;
    QoRDFModelPool& operator=(const QoRDFModelPool&) = delete;

    // A block of at least `bytes` bytes aligned to 8; throws std::bad_alloc when no chunk can be had.
    void* Allocate(size_t bytes);
    // Gives back a block of this pool, with the byte count it was asked for; null is ignored.
    void Free(void* block, size_t bytes) noexcept;
    size_t ChunkCount() const { return chunkCount; }
    // Bytes of the blocks handed out and not freed, as the pool rounds them.
    size_t BytesInUse() const { return bytesInUse; }

    // The calling thread's pool (or operator new under AddressSanitizer).
    static void* AllocateBlock(size_t bytes);
    static void FreeBlock(void* block, size_t bytes) noexcept;
    // The calling thread's pool's bytes in use; 0 under AddressSanitizer.
    static size_t ThreadBytesInUse();

private:
    struct FreeLink
    {
        FreeLink* next;
    };
    struct ChunkHeader
    {
        ChunkHeader* previous;
        bool mapped;
    };
    static size_t SizeClass(size_t bytes) noexcept { return (bytes + Alignment - 1) / Alignment; }
    void NewChunk();

    FreeLink* freeLists[LargestBlock / Alignment + 1] = {};
    unsigned char* unused = nullptr; // the part of the newest chunk never handed out
    unsigned char* unusedEnd = nullptr;
    ChunkHeader* newestChunk = nullptr;
    size_t chunkCount = 0;
    size_t bytesInUse = 0;
};

// The allocator of the statement sets' nodes: the calling thread's model pool.
template <class T> class QoRDFPoolAllocator
{
public:
    using value_type = T;
    static_assert(alignof(T) <= QoRDFModelPool::Alignment, "pool blocks are aligned to 8 bytes");

    QoRDFPoolAllocator() noexcept = default;
    template <class U> QoRDFPoolAllocator(const QoRDFPoolAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        if (n > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(QoRDFModelPool::AllocateBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { QoRDFModelPool::FreeBlock(p, n * sizeof(T)); }

    template <class U> bool operator==(const QoRDFPoolAllocator<U>&) const noexcept { return true; }
};

// Class-wide operator new and delete of a model object held in the pool.
#define QO_RDF_POOLED_OBJECT                                                                                 \
    static void* operator new(size_t bytes)                                                                  \
    {                                                                                                        \
        return QoRDFModelPool::AllocateBlock(bytes);                                                         \
    }                                                                                                        \
    static void operator delete(void* block, size_t bytes) noexcept                                          \
    {                                                                                                        \
        QoRDFModelPool::FreeBlock(block, bytes);                                                             \
    }
