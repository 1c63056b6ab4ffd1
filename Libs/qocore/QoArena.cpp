/*
 * Hands out memory by advancing a fill count in a doubly linked chain of malloc blocks. Allocate
 * fills the current chunk, then moves to the next one or adds one. Chunks behind current hold no
 * live data, which lets ResetToMark keep them and Allocate replace them. Going back to a mark ends
 * the use of marks taken after it, since their chunks may be replaced.
 */
#include "Libs/qocore/QoArena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

static_assert(sizeof(QoArena::Chunk) == 32, "the chunk header is four 8-byte fields");

QoArena::QoArena(size_t defaultChunkSize) : defaultChunkSize(defaultChunkSize) {}

QoArena::~QoArena()
{
    FreeAll();
}

QoArena::Chunk* QoArena::NewChunk(size_t capacity)
{
    // Header and data share one block; without this test their sum could wrap to a tiny size.
    if (capacity > SIZE_MAX - sizeof(Chunk))
        throw std::bad_alloc();
    auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + capacity));
    if (chunk == nullptr)
        throw std::bad_alloc();
    chunk->prev = nullptr;
    chunk->next = nullptr;
    chunk->used = 0;
    chunk->capacity = capacity;
    return chunk;
}

QoArena::Chunk* QoArena::ReplaceChunk(Chunk* small, size_t capacity)
{
    // Allocated first, so that a throw leaves the chain intact.
    Chunk* chunk = NewChunk(capacity);
    chunk->prev = small->prev;
    chunk->next = small->next;
    if (small->prev != nullptr)
        small->prev->next = chunk;
    else
        first = chunk;
    if (small->next != nullptr)
        small->next->prev = chunk;
    std::free(small);
    return chunk;
}

void* QoArena::Allocate(size_t bytes)
{
    // With 10 bytes left, a request for 20 leaves those 10 unused until a reset.
    if (current == nullptr || current->capacity - current->used < bytes)
    {
        if (current != nullptr && current->next != nullptr)
        {
            // A chunk left over from a reset: reused when large enough, else replaced by one that is.
            if (current->next->capacity >= bytes)
                current = current->next;
            else
                current = ReplaceChunk(current->next, bytes);
        }
        else
        {
            Chunk* chunk = NewChunk(bytes > defaultChunkSize ? bytes : defaultChunkSize);
            chunk->prev = current;
            if (current != nullptr)
                current->next = chunk;
            else
                first = chunk;
            current = chunk;
        }
    }
    void* result = current->Data() + current->used;
    current->used += bytes;
    return result;
}

void QoArena::GetMark(QoArenaMark& out) const
{
    out.chunk = current;
    out.used = current != nullptr ? current->used : 0;
}

void QoArena::ResetToMark(const QoArenaMark& mark)
{
    Chunk* rest;
    if (mark.chunk != nullptr)
    {
        current = mark.chunk;
        current->used = mark.used;
        rest = current->next;
    }
    else
    {
        // An empty mark also clears the first chunk, so rest starts there and not behind it.
        current = first;
        rest = first;
    }
    for (; rest != nullptr; rest = rest->next)
        rest->used = 0;
}

void QoArena::FreeAll()
{
    for (Chunk* chunk = first; chunk != nullptr;)
    {
        // Read before the free, which takes the header along.
        Chunk* next = chunk->next;
        std::free(chunk);
        chunk = next;
    }
    first = nullptr;
    current = nullptr;
}

char16_t* QoArena::DuplicateString(const char16_t* text, long long length)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = length < 0 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(length);
    // Keeps (n + 1) * 2 from wrapping.
    if (n > SIZE_MAX / sizeof(char16_t) - 1)
        throw std::bad_alloc();
    auto* copy = static_cast<char16_t*>(Allocate((n + 1) * sizeof(char16_t)));
    std::memcpy(copy, text, n * sizeof(char16_t));
    copy[n] = 0;
    return copy;
}
