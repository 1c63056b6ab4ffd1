#pragma once

// Chunked bump allocator: nothing is freed singly; an owner goes back to a mark to discard everything
// allocated after it, and the chunks are reused by later allocations.

#include <cstddef>

struct QoArenaMark;

class QoArena
{
public:
    // Chunk header; capacity bytes of data follow it.
    struct Chunk
    {
        Chunk* prev;
        Chunk* next;
        size_t used; // bytes handed out
        size_t capacity;

        unsigned char* Data() noexcept { return reinterpret_cast<unsigned char*>(this + 1); }
    };

    explicit QoArena(size_t defaultChunkSize);
    // Deletes every chunk, as FreeAll.
    ~QoArena();
    QoArena(const QoArena&) = delete;
    QoArena& operator=(const QoArena&) = delete;

    // A fresh range of that many bytes, with no alignment added. Throws std::bad_alloc when the heap
    // refuses a chunk.
    void* Allocate(size_t bytes);
    void GetMark(QoArenaMark& out) const;
    // Discards everything allocated after the mark; the chunks stay for reuse.
    void ResetToMark(const QoArenaMark& mark);
    void FreeAll();

    // A zero-terminated copy of the text; a length below 0 means up to its terminating zero. A null
    // text gives null.
    char16_t* DuplicateString(const char16_t* text, long long length);
    // A zero-terminated copy of the characters from start to end of a frame buffer of 16-bit units (a
    // handle or pointer whose target offers CopyRange(destination, start, end)). A template so that the
    // core does not depend on the data model that defines frame buffers. A null buffer or end < start
    // gives null.
    template <class Buffer> char16_t* DuplicateRange(const Buffer& buffer, long long start, long long end);

    Chunk* first = nullptr;
    Chunk* current = nullptr;
    size_t defaultChunkSize;

private:
    static Chunk* NewChunk(size_t capacity);
    // Puts a new chunk of exactly `capacity` bytes in the place of `small`, which is deleted.
    Chunk* ReplaceChunk(Chunk* small, size_t capacity);
};

// A position in an arena: {null, 0} before the first allocation.
struct QoArenaMark
{
    QoArena::Chunk* chunk = nullptr;
    size_t used = 0;
};

template <class Buffer>
char16_t* QoArena::DuplicateRange(const Buffer& buffer, long long start, long long end)
{
    if (!buffer || end < start)
        return nullptr;
    const size_t length = static_cast<size_t>(end - start);
    auto* copy = static_cast<char16_t*>(Allocate((length + 1) * sizeof(char16_t)));
    if (length > 0)
        buffer->CopyRange(copy, start, end);
    copy[length] = 0;
    return copy;
}
