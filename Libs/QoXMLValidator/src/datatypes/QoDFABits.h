#pragma once

// A sparse set of position numbers: 64-bit words keyed by their base (a multiple of 64), sorted by
// base. A word without bits counts as absent, so readers never rely on zero words being erased.

#include <cstdint>
#include <vector>

class QoDFABits
{
public:
    struct Entry
    {
        uint32_t base;
        uint64_t bits;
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
    void Insert(uint32_t position);
    size_t FindOrInsertWord(uint32_t base);
    void UnionWith(const QoDFABits& other);
    void Remove(uint32_t position);
    void IntersectWith(const QoDFABits& other);
    void Subtract(const QoDFABits& other);
    bool Equals(const QoDFABits& other) const;
    bool Less(const QoDFABits& other) const;
    // Positioned on the first member; the set must not change while it runs.
    Iterator NewIterator() const;

    bool IsEmpty() const;
    void Clear() { entries.clear(); }
    const std::vector<Entry>& Entries() const { return entries; }

    // Calls f(position) for every member in ascending order.
    template <typename F> void ForEach(F f) const
    {
        for (const Entry& e : entries)
            for (uint64_t bits = e.bits; bits; bits &= bits - 1)
                f(e.base + uint32_t(__builtin_ctzll(bits)));
    }

private:
    std::vector<Entry> entries;
};
