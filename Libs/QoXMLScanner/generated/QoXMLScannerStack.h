#pragma once

// The growable array behind the scope stack. It starts empty and grows to its next capacity (first
// 100 entries), doubling that capacity at every growth. Entries are plain values.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <class T> class QoXMLScannerStack
{
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved with memcpy");

public:
    // Thrown when the array cannot grow.
    class TOutOfMemoryException
    {
    };

    static constexpr size_t InitialCapacity = 100;

    QoXMLScannerStack() = default;
    QoXMLScannerStack(const QoXMLScannerStack&) = delete;
    QoXMLScannerStack& operator=(const QoXMLScannerStack&) = delete;
    ~QoXMLScannerStack() { std::free(begin); }

    void Push(const T& entry)
    {
        if (top == limit)
            Grow();
        *top++ = entry;
    }
    void Pop() { --top; }
    // Cuts the stack back to depth entries (never grows it).
    void Truncate(size_t depth)
    {
        if (depth < Size())
            top = begin + depth;
    }
    // Empties the stack and keeps its array for the next run.
    void Clear() { top = begin; }
    // Empties the stack and gives its array back; the next capacity starts over at 100.
    void Reset()
    {
        std::free(begin);
        begin = top = limit = nullptr;
        nextCapacity = InitialCapacity;
    }

    bool IsEmpty() const { return top == begin; }
    size_t Size() const { return static_cast<size_t>(top - begin); }
    size_t Capacity() const { return static_cast<size_t>(limit - begin); }
    size_t NextCapacity() const { return nextCapacity; }
    T& Top() { return top[-1]; }
    const T& Top() const { return top[-1]; }
    // Entry i counted from the bottom.
    const T& operator[](size_t i) const { return begin[i]; }

private:
    void Grow()
    {
        const size_t used = Size();
        T* grown = static_cast<T*>(std::malloc(nextCapacity * sizeof(T)));
        if (grown == nullptr)
            throw TOutOfMemoryException();
        if (used)
            std::memcpy(static_cast<void*>(grown), begin, used * sizeof(T));
        std::free(begin);
        begin = grown;
        top = grown + used;
        limit = grown + nextCapacity;
        nextCapacity *= 2;
    }

    T* begin = nullptr;
    T* top = nullptr;
    T* limit = nullptr;
    size_t nextCapacity = InitialCapacity;
};
