/*
 * Keeps one malloc block and its recorded size in step, so that data and size change together on
 * every successful path.
 */
#include "Libs/qocore/QoMemoryRefCounted.h"

#include <cstdlib>

QoMemoryRefCountedImpl::~QoMemoryRefCountedImpl()
{
    std::free(data);
}

bool QoMemoryRefCountedImpl::Allocate(uint64_t newSize)
{
    Free();
    void* p = std::malloc(static_cast<size_t>(newSize));
    if (p == nullptr)
        return false;
    data = p;
    size = newSize;
    return true;
}

bool QoMemoryRefCountedImpl::Reallocate(uint64_t newSize)
{
    if (data == nullptr)
        return Allocate(newSize);
    if (newSize == 0)
    {
        // realloc to 0 would free the block behind our back.
        Free();
        return true;
    }
    // The result goes to a local first: a failed realloc leaves the old block allocated, and data
    // must still point to it.
    void* p = std::realloc(data, static_cast<size_t>(newSize));
    if (p == nullptr)
        return false;
    data = p;
    size = newSize;
    return true;
}

void QoMemoryRefCountedImpl::Free()
{
    std::free(data);
    data = nullptr;
    size = 0;
}
