#pragma once

// Intrusive reference counting: every shared object derives from QoReferenceCounted and is owned by
// the QoRefHandle values that point to it. Counts are plain integers: one thread at a time.

#include <cstdint>

class QoReferenceCounted
{
public:
    QoReferenceCounted() noexcept = default;
    QoReferenceCounted(const QoReferenceCounted&) noexcept {}
    QoReferenceCounted& operator=(const QoReferenceCounted&) noexcept { return *this; }
    virtual ~QoReferenceCounted() { refCount = 0; }

    // Called by the release that brings the count to 0. Objects not made by new override it.
    virtual void DestroySelf() { delete this; }

    void AddRef() noexcept { ++refCount; }
    // Drops one reference; a count already at 0 is left alone and nothing is destroyed.
    void ReleaseRef()
    {
        if (refCount != 0 && --refCount == 0)
            DestroySelf();
    }

    uint64_t refCount = 0;
};

// The empty polymorphic root of the data-tree node class; no reference count.
class QoEmptyVirtualClass
{
public:
    virtual ~QoEmptyVirtualClass() {}
};

// Operations that a handle type adds for one kind of object; specialised next to that kind.
template <class Handle, class T>
class QoRefHandleOps
{
};

template <class T>
class QoRefHandle : public QoRefHandleOps<QoRefHandle<T>, T>
{
    friend class QoRefHandleOps<QoRefHandle<T>, T>;

public:
    QoRefHandle() noexcept = default;
    QoRefHandle(T* p) noexcept : ptr(p)
    {
        if (ptr)
            ptr->AddRef();
    }
    QoRefHandle(const QoRefHandle& other) noexcept : ptr(other.ptr)
    {
        if (ptr)
            ptr->AddRef();
    }
    ~QoRefHandle() { Release(); }

    // The new object gains its reference before the old one loses its own, so assigning an object
    // that only the old one keeps alive is safe.
    QoRefHandle& operator=(const QoRefHandle& other)
    {
        T* p = other.ptr;
        if (p)
            p->AddRef();
        Release();
        ptr = p;
        return *this;
    }
    QoRefHandle& operator=(T* p)
    {
        if (p == ptr)
            return *this;
        if (p)
            p->AddRef();
        Release();
        ptr = p;
        return *this;
    }

    void Release()
    {
        if (ptr == nullptr)
            return;
        T* p = ptr;
        p->ReleaseRef();
        ptr = nullptr;
    }

    bool IsNull() const noexcept { return ptr == nullptr; }
    bool IsSame(const QoRefHandle& other) const noexcept { return ptr == other.ptr; }
    uint64_t GetRefCount() const noexcept { return ptr ? ptr->refCount : 0; }
    T* GetPointer() const noexcept { return ptr; }
    T* operator->() const noexcept { return ptr; }
    T& operator*() const noexcept { return *ptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }

protected:
    // Stores a freshly made object whose count already includes this handle's reference.
    void _Adopt(T* p) noexcept
    {
        Release();
        ptr = p;
    }

    T* ptr = nullptr;
};
