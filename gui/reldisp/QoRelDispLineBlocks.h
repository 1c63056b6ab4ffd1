#pragma once
// Blocks for the lines of a tree grid, their parts and the arrays of pointers they keep: a tree of
// 100,000 lines holds half a million such objects of a handful of small sizes. Each size is served
// from chunks of its own, one block after the other without a heap header per block; a block's chunk
// is found from its address, so that a chunk whose blocks are all given back is returned to the
// system. Lines are made and dropped on the window's thread only.
//
// Under AddressSanitizer every block that is not handed out is poisoned, so that a line or a part used
// after it was deleted is reported as it would be on the heap.

#include <cstddef>
#include <new>

namespace QoRelDispLineBlocks
{
// Requests above this many bytes go to the heap.
inline constexpr size_t MaxBlockBytes = 128;
// The bytes of one chunk, which starts at a multiple of its size.
inline constexpr size_t ChunkBytes = size_t{64} << 10;

// A block of at least `bytes` bytes aligned for any object of that size; throws std::bad_alloc when the
// system gives no memory.
void* Allocate(size_t bytes);
// Gives back a block of Allocate with the same byte count; null is ignored.
void Free(void* block, size_t bytes) noexcept;

// The bytes of the chunks held now, over every size; for tests and measurements.
size_t HeldBytes() noexcept;
} // namespace QoRelDispLineBlocks

// The allocator of the vectors of lines and parts: their arrays are blocks as well while they are small.
template <class T> class QoRelDispLineAllocator
{
public:
    using value_type = T;
    static_assert(alignof(T) <= 8, "blocks are aligned to 8 bytes");

    QoRelDispLineAllocator() noexcept = default;
    template <class U> QoRelDispLineAllocator(const QoRelDispLineAllocator<U>&) noexcept {}

    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(QoRelDispLineBlocks::Allocate(count * sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept { QoRelDispLineBlocks::Free(block, count * sizeof(T)); }

    template <class U> bool operator==(const QoRelDispLineAllocator<U>&) const noexcept { return true; }
};
