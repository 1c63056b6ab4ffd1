#pragma once

// A shared, reference-counted byte block of the input/output layer. It is shared, not copied:
// changing it through one handle changes it for every holder.

#include <cstddef>
#include <cstdint>

#include "Libs/qocore/QoReferenceCounted.h"

class QoMemoryRefCountedImpl : public QoReferenceCounted
{
public:
    QoMemoryRefCountedImpl() = default;
    QoMemoryRefCountedImpl(const QoMemoryRefCountedImpl&) = delete;
    QoMemoryRefCountedImpl& operator=(const QoMemoryRefCountedImpl&) = delete;
    ~QoMemoryRefCountedImpl() override;

    // Replaces the block by a new one of size bytes; the old contents are never kept. On failure
    // the block is empty and the result false.
    bool Allocate(uint64_t newSize);
    // Resizes keeping the contents; on failure the old block stays and the result is false.
    bool Reallocate(uint64_t newSize);
    void Free();

    void* data = nullptr;
    uint64_t size = 0;
};

template <class Handle>
class QoRefHandleOps<Handle, QoMemoryRefCountedImpl>
{
public:
    // A null handle first receives a new implementation.
    bool Allocate(uint64_t size) { return _Impl().Allocate(size); }
    bool Reallocate(uint64_t size) { return _Impl().Reallocate(size); }
    void Free()
    {
        QoMemoryRefCountedImpl* p = static_cast<Handle*>(this)->ptr;
        if (p)
            p->Free();
    }

private:
    QoMemoryRefCountedImpl& _Impl()
    {
        Handle& h = *static_cast<Handle*>(this);
        if (h.ptr == nullptr)
            h = new QoMemoryRefCountedImpl;
        return *h.ptr;
    }
};

using QoMemoryRefCounted = QoRefHandle<QoMemoryRefCountedImpl>;
