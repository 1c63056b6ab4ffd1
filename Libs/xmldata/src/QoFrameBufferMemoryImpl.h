#pragma once

// A frame buffer over elements in memory, kept in chunks of one size: either one chunk over a text
// given at construction (borrowed or copied), or chunks filled by Append. Every position can be
// loaded again, so the whole content stays addressable.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"

template <class T> class QoFrameBufferMemoryImpl : public QoFrameBufferImpl<T>
{
public:
    // An empty buffer that owns the chunks Append makes.
    QoFrameBufferMemoryImpl() = default;
    // One chunk over length elements of text. With copy the buffer keeps its own copy; without it the
    // caller's text must stay valid and unchanged while the buffer lives.
    QoFrameBufferMemoryImpl(const T* text, uint64_t length, bool copy);
    ~QoFrameBufferMemoryImpl() override;

    const T* First() override { return Load(0) ? this->window : nullptr; }
    const T* Next() override { return Load(this->windowEnd) ? this->window : nullptr; }
    bool Load(uint64_t position) override;
    int32_t GetSourceKind() override { return QoFrameBufferImpl<T>::SourceInMemory; }
    int64_t GetByteSize() override { return static_cast<int64_t>(totalLength * sizeof(T)); }
    const T* Restart() override { return First(); }
    bool CanSeekBack(uint64_t /*position*/) override { return true; }
    void ReadAll(QoMemoryRefCounted& out) override;
    T CharBefore(uint64_t /*position*/) override { return 0; }

    // Appends count elements; the first non-empty append fixes the chunk length at count or 4096,
    // whichever is larger. Throws std::bad_alloc when a chunk cannot be had.
    void Append(const T* data, uint64_t count);
    // Drops the content; the chunk length stays.
    void Clear();

    uint64_t GetLength() const { return totalLength; }

private:
    void FreeChunks();
    void TakeOwnership();

    qovector<T*> chunks;
    uint64_t currentChunk = 0;
    uint64_t chunkLength = 0;
    uint64_t totalLength = 0;
    bool ownsChunks = true;
};

template <class T>
QoFrameBufferMemoryImpl<T>::QoFrameBufferMemoryImpl(const T* text, uint64_t length, bool copy)
    : chunkLength(length), totalLength(length), ownsChunks(copy)
{
    T* chunk = const_cast<T*>(text);
    if (copy)
    {
        chunk = static_cast<T*>(std::malloc(length ? length * sizeof(T) : 1));
        if (chunk == nullptr)
            throw std::bad_alloc();
        if (length)
            std::memcpy(chunk, text, length * sizeof(T));
    }
    chunks.push_back(chunk);
    Load(0);
}

template <class T> QoFrameBufferMemoryImpl<T>::~QoFrameBufferMemoryImpl()
{
    FreeChunks();
}

template <class T> bool QoFrameBufferMemoryImpl<T>::Load(uint64_t position)
{
    if (position < totalLength)
    {
        currentChunk = position / chunkLength;
        this->windowStart = chunkLength * currentChunk;
        const uint64_t end = this->windowStart + chunkLength;
        this->windowEnd = end < totalLength ? end : totalLength;
        this->window = chunks[currentChunk];
        return true;
    }
    this->windowStart = this->windowEnd = totalLength;
    this->window = nullptr;
    currentChunk = chunks.size();
    return false;
}

template <class T> void QoFrameBufferMemoryImpl<T>::ReadAll(QoMemoryRefCounted& out)
{
    out.Release();
    QoMemoryRefCounted block;
    if (!block.Allocate(totalLength * sizeof(T)))
        return;
    unsigned char* dest = static_cast<unsigned char*>(block->data);
    for (const T* data = First(); data != nullptr; data = Next())
    {
        const uint64_t bytes = (this->windowEnd - this->windowStart) * sizeof(T);
        std::memcpy(dest, data, bytes);
        dest += bytes;
    }
    out = block;
}

template <class T> void QoFrameBufferMemoryImpl<T>::Append(const T* data, uint64_t count)
{
    if (count == 0)
        return;
    if (chunkLength == 0)
    {
        // Only an empty buffer has no chunk length; a zero-length chunk from the constructor
        // cannot take any elements, so it goes.
        FreeChunks();
        ownsChunks = true;
        currentChunk = 0;
        chunkLength = count > 4096 ? count : 4096;
    }
    else if (!ownsChunks)
    {
        TakeOwnership();
    }
    while (count > 0)
    {
        uint64_t capacity = chunks.size() * chunkLength;
        if (capacity == totalLength)
        {
            T* chunk = static_cast<T*>(std::malloc(chunkLength * sizeof(T)));
            if (chunk == nullptr)
                throw std::bad_alloc();
            chunks.push_back(chunk);
            capacity += chunkLength;
        }
        const uint64_t free = capacity - totalLength;
        const uint64_t n = free < count ? free : count;
        T* last = chunks.back();
        std::memcpy(last + (chunkLength - free), data, n * sizeof(T));
        totalLength += n;
        data += n;
        count -= n;
        if (currentChunk + 1 == chunks.size())
        {
            this->windowEnd += n;
            if (this->window == nullptr)
                this->window = last;
        }
    }
}

template <class T> void QoFrameBufferMemoryImpl<T>::Clear()
{
    FreeChunks();
    currentChunk = 0;
    totalLength = 0;
    this->windowStart = this->windowEnd = 0;
    this->window = nullptr;
}

template <class T> void QoFrameBufferMemoryImpl<T>::FreeChunks()
{
    if (ownsChunks)
        for (T* chunk : chunks)
            std::free(chunk);
    chunks.clear();
}

// Appending to a borrowed text: the buffer copies it first, so that every chunk it holds is its own
// and is freed with it.
template <class T> void QoFrameBufferMemoryImpl<T>::TakeOwnership()
{
    for (T*& chunk : chunks)
    {
        T* copy = static_cast<T*>(std::malloc(chunkLength * sizeof(T)));
        if (copy == nullptr)
            throw std::bad_alloc();
        std::memcpy(copy, chunk, chunkLength * sizeof(T));
        if (this->window == chunk)
            this->window = copy;
        chunk = copy;
    }
    ownsChunks = true;
}
