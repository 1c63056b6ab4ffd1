#pragma once

// A sparse set of position numbers: 64-bit words keyed by their base (a multiple of 64), sorted by
// base. A word without bits counts as absent, so readers never rely on zero words being erased.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

class QoDFABits
{
public:
    struct Entry
    {
        uint32_t base;
        uint64_t bits;
    };

    // The words of a set in base order. Most sets of a content model or pattern fit one word, which
    // is kept in the set itself; longer sets move to the heap.
    class Words
    {
    public:
        Words() noexcept = default;
        Words(const Words& other) { Assign(other.begin(), other.end()); }
        Words(Words&& other) noexcept { Take(other); }
        Words& operator=(const Words& other)
        {
            if (this != &other)
                Assign(other.begin(), other.end());
            return *this;
        }
        Words& operator=(Words&& other) noexcept
        {
            if (this != &other)
            {
                Release();
                Take(other);
            }
            return *this;
        }
        // In line, as the copy below: most sets are one word in the set itself, and a model's
        // compile copies and drops tens of thousands of them.
        ~Words()
        {
            if (heap)
                std::free(heap);
        }

        Entry* begin() noexcept { return Data(); }
        Entry* end() noexcept { return Data() + count; }
        const Entry* begin() const noexcept { return Data(); }
        const Entry* end() const noexcept { return Data() + count; }
        const Entry* data() const noexcept { return Data(); }
        size_t size() const noexcept { return count; }
        bool empty() const noexcept { return count == 0; }
        Entry& operator[](size_t i) noexcept { return Data()[i]; }
        const Entry& operator[](size_t i) const noexcept { return Data()[i]; }
        Entry& front() noexcept { return Data()[0]; }
        const Entry& front() const noexcept { return Data()[0]; }
        Entry& back() noexcept { return Data()[count - 1]; }
        const Entry& back() const noexcept { return Data()[count - 1]; }

        void clear() noexcept { count = 0; }
        void reserve(size_t n);
        void push_back(const Entry& e)
        {
            if (count == capacity)
                reserve(count * 2);
            Data()[count++] = e;
        }
        // Inserts before at and answers the new entry's place.
        Entry* insert(const Entry* at, const Entry& e);
        void append(const Entry* first, const Entry* last);
        void erase(const Entry* at) noexcept;
        void swap(Words& other) noexcept;

    private:
        Entry* Data() noexcept { return heap ? heap : &inlineWord; }
        const Entry* Data() const noexcept { return heap ? heap : &inlineWord; }
        void Assign(const Entry* first, const Entry* last)
        {
            const size_t n = size_t(last - first);
            if (n > capacity)
            {
                AssignWider(first, last);
                return;
            }
            if (n == 1)
                Data()[0] = *first;
            else if (n != 0)
                std::memcpy(Data(), first, n * sizeof(Entry));
            count = uint32_t(n);
        }
        void AssignWider(const Entry* first, const Entry* last);
        // In line: every set moved into a follow set or a counter record passes here.
        void Take(Words& other) noexcept
        {
            heap = other.heap;
            count = other.count;
            capacity = other.capacity;
            inlineWord = other.inlineWord;
            other.heap = nullptr;
            other.count = 0;
            other.capacity = 1;
        }
        void Release() noexcept;

        Entry* heap = nullptr;
        uint32_t count = 0;
        uint32_t capacity = 1;
        Entry inlineWord{};
    };

    class Iterator
    {
    public:
        class Impl
        {
        public:
            virtual ~Impl() = default;
            virtual void Reset() = 0;
            virtual bool AtEnd() const = 0;
            virtual void Next() = 0;
            virtual uint32_t GetCurrent() const = 0;
        };

        explicit Iterator(Impl* impl) : impl(impl) {}
        Iterator(const Iterator& other);
        Iterator& operator=(const Iterator& other);
        ~Iterator();

        void Reset() { impl->Reset(); }
        bool IsValid() const { return !impl->AtEnd(); }
        void Next() { impl->Next(); }
        uint32_t operator*() const { return impl->GetCurrent(); }

    private:
        Impl* impl;
    };

    static const QoDFABits& GetEmpty();

    bool Contains(uint32_t position) const;
    // In line where the set is empty or the position falls in its last word: a leaf's set and the
    // sets built in position order take no search.
    void Insert(uint32_t position)
    {
        const uint32_t base = position & ~uint32_t{63};
        const uint64_t bit = uint64_t(1) << (position & 63);
        if (entries.empty())
            entries.push_back({base, bit});
        else if (entries.back().base == base)
            entries.back().bits |= bit;
        else
            InsertWord(position);
    }
    size_t FindOrInsertWord(uint32_t base);
    // In line where the other set is one word that this set is empty of or holds alone: the
    // follow sets and first and last sets of a small model are all such unions.
    void UnionWith(const QoDFABits& other)
    {
        if (other.entries.size() == 1 &&
            (entries.empty() || (entries.size() == 1 && entries.front().base == other.entries.front().base)))
        {
            if (entries.empty())
                entries.push_back(other.entries.front());
            else
                entries.front().bits |= other.entries.front().bits;
            return;
        }
        UnionWords(other);
    }
    void Remove(uint32_t position);
    void IntersectWith(const QoDFABits& other);
    void Subtract(const QoDFABits& other);
    // Two sets of one word each, as most of a model's are, are compared in line.
    bool Equals(const QoDFABits& other) const
    {
        if (entries.size() == 1 && other.entries.size() == 1 && entries.front().bits != 0 &&
            other.entries.front().bits != 0)
            return entries.front().base == other.entries.front().base &&
                   entries.front().bits == other.entries.front().bits;
        return EqualsWords(other);
    }
    bool Less(const QoDFABits& other) const;
    // Positioned on the first member; the set must not change while it runs.
    Iterator NewIterator() const;

    // In line: the follow sets and the checks of a content model ask it of every set they meet.
    bool IsEmpty() const
    {
        for (const Entry& e : entries)
            if (e.bits != 0)
                return false;
        return true;
    }
    void Clear() { entries.clear(); }
    const Words& Entries() const { return entries; }

    // Calls f(position) for every member in ascending order.
    template <typename F> void ForEach(F f) const
    {
        for (const Entry& e : entries)
            for (uint64_t bits = e.bits; bits; bits &= bits - 1)
                f(e.base + uint32_t(__builtin_ctzll(bits)));
    }

private:
    void InsertWord(uint32_t position);
    void UnionWords(const QoDFABits& other);
    bool EqualsWords(const QoDFABits& other) const;

    Words entries;
};
