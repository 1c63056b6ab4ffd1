#pragma once

// A set of addresses for the walks that remember where they have been (base chains, nested groups,
// substitution chains): most of them meet a handful of components, so the first InlineCapacity
// addresses are kept in the object and looked up one by one, with no allocation; a set that grows
// past them moves into a hash set. Only membership is kept: the set has no order to iterate.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <unordered_set>
#include <utility>

class QoPointerSet
{
public:
    static constexpr size_t InlineCapacity = 8;

    QoPointerSet() = default;
    QoPointerSet(std::initializer_list<const void*> members)
    {
        for (const void* p : members)
            insert(p);
    }

    // As std::unordered_set's: second is whether the address is new to the set.
    std::pair<const void*, bool> insert(const void* p)
    {
        if (spilled)
            return {p, overflow.insert(p).second};
        if (Contains(p))
            return {p, false};
        if (inlineCount < InlineCapacity)
        {
            inlineMembers[inlineCount++] = p;
            return {p, true};
        }
        overflow.reserve(2 * InlineCapacity);
        overflow.insert(inlineMembers.begin(), inlineMembers.end());
        overflow.insert(p);
        spilled = true;
        return {p, true};
    }

    size_t erase(const void* p)
    {
        if (spilled)
            return overflow.erase(p);
        for (size_t i = 0; i < inlineCount; ++i)
        {
            if (inlineMembers[i] == p)
            {
                inlineMembers[i] = inlineMembers[--inlineCount];
                return 1;
            }
        }
        return 0;
    }

    size_t count(const void* p) const { return Contains(p) ? 1 : 0; }
    size_t size() const { return spilled ? overflow.size() : inlineCount; }
    bool empty() const { return size() == 0; }

private:
    bool Contains(const void* p) const
    {
        if (spilled)
            return overflow.count(p) != 0;
        for (size_t i = 0; i < inlineCount; ++i)
        {
            if (inlineMembers[i] == p)
                return true;
        }
        return false;
    }

    std::array<const void*, InlineCapacity> inlineMembers{};
    size_t inlineCount = 0;
    bool spilled = false;
    std::unordered_set<const void*> overflow;
};
