#pragma once

// The frame-buffer base: a long sequence of elements (UTF-16 units or bytes) seen through one window
// at a time. Positions are absolute element counts from the start of the content; the window holds
// [windowStart, windowEnd). Buffers are reference counted and held through QoRefHandle.

#include <cstdint>
#include <cstring>

#include "Libs/qocore/QoMemoryRefCounted.h"
#include "Libs/qocore/QoReferenceCounted.h"

template <class T> class QoFrameBufferImpl : public QoReferenceCounted
{
public:
    using Element = T;

    // Kinds of content answered by GetSourceKind.
    enum : int32_t
    {
        SourceInMemory = 1, // in memory or generated
        SourceLocation = 8, // read from a location
    };

    QoFrameBufferImpl() = default;
    QoFrameBufferImpl(const QoFrameBufferImpl&) = delete;
    QoFrameBufferImpl& operator=(const QoFrameBufferImpl&) = delete;
    ~QoFrameBufferImpl() override = default;

    // An object the content comes from; none by default.
    virtual void* GetSourceObject() { return nullptr; }
    // Makes the first window current; the window pointer, or null when that window is empty.
    virtual const T* First() = 0;
    // Makes the following window current; null (and an empty window) at the end.
    virtual const T* Next() = 0;
    // Makes a window that contains the position current; false when it lies at or after the end.
    virtual bool Load(uint64_t position) = 0;
    virtual int32_t GetSourceKind() = 0;
    // Size of the content in bytes, -1 when unknown.
    virtual int64_t GetByteSize() = 0;
    // Starts over from the beginning, reading the source again where there is one.
    virtual const T* Restart() = 0;
    // Whether Load can go back to a position before the current window.
    virtual bool CanSeekBack(uint64_t /*position*/) { return false; }
    // The whole content in one block; a null handle when memory runs out.
    virtual void ReadAll(QoMemoryRefCounted& out);
    // The element at a position before the window when CanSeekBack is false; 0 when it is gone.
    virtual T CharBefore(uint64_t /*position*/) { return 0; }

    // The element at a position, loading its window as needed; 0 at the end of the content.
    T CharAt(uint64_t position);
    // Copies the elements [start, end) into dest, refilling the window as needed; no terminator.
    void CopyRange(T* dest, uint64_t start, uint64_t end);

    const T* window = nullptr;
    uint64_t windowEnd = 0;
    uint64_t windowStart = 0;

protected:
    bool InWindow(uint64_t position) const
    {
        return window != nullptr && position >= windowStart && position < windowEnd;
    }
};

template <class T> void QoFrameBufferImpl<T>::ReadAll(QoMemoryRefCounted& out)
{
    out.Release();
    QoMemoryRefCounted block;
    if (!block.Allocate(0))
        return;
    uint64_t used = 0;
    for (const T* data = First(); data != nullptr; data = Next())
    {
        const uint64_t bytes = (windowEnd - windowStart) * sizeof(T);
        if (!block.Reallocate(used + bytes))
            return;
        std::memcpy(static_cast<unsigned char*>(block->data) + used, data, bytes);
        used += bytes;
    }
    out = block;
}

template <class T> T QoFrameBufferImpl<T>::CharAt(uint64_t position)
{
    if (InWindow(position))
        return window[position - windowStart];
    if (position < windowStart && !CanSeekBack(position))
        return CharBefore(position);
    // A load that succeeds without covering the position (a buffer that keeps a later window)
    // must not lead to a read outside the window.
    if (!Load(position) || !InWindow(position))
        return 0;
    return window[position - windowStart];
}

template <class T> void QoFrameBufferImpl<T>::CopyRange(T* dest, uint64_t start, uint64_t end)
{
    uint64_t position = start;
    while (position < end)
    {
        if (InWindow(position))
        {
            const uint64_t stop = end < windowEnd ? end : windowEnd;
            std::memcpy(dest, window + (position - windowStart), (stop - position) * sizeof(T));
            dest += stop - position;
            position = stop;
        }
        else
        {
            *dest++ = CharAt(position++);
        }
    }
}

// The element at a position of the buffer a handle holds; 0 for a null handle.
template <class T> T GetFrameBufferChar(const QoRefHandle<QoFrameBufferImpl<T>>& buffer, uint64_t position)
{
    return buffer ? buffer->CharAt(position) : T(0);
}

// Characters in the current window of the buffer a handle holds; 0 for a null handle.
template <class T> uint64_t GetFrameBufferWindowSize(const QoRefHandle<QoFrameBufferImpl<T>>& buffer)
{
    return buffer ? buffer->windowEnd - buffer->windowStart : 0;
}

// The current window, or null when it is empty.
template <class T> const T* CurrentWindow(const QoFrameBufferImpl<T>& buffer)
{
    return buffer.windowStart < buffer.windowEnd ? buffer.window : nullptr;
}

using QoTextFrameBuffer = QoRefHandle<QoFrameBufferImpl<char16_t>>;
using QoByteFrameBuffer = QoRefHandle<QoFrameBufferImpl<unsigned char>>;
