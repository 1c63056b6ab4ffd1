#pragma once

// A run's memo of what follows from an object alone, found by the object's address. Where the heap puts
// the objects decides which of them meet in a slot: with one place for each address, two of a run's few
// hot components that met took each other's slot at every turn, and the cost of a run swung with the
// layout. Here an address whose home is taken goes to one of the next few slots, so that a meeting costs
// a compare or two instead of a miss each time; only when all of those hold others does it take its
// home's slot.
//
// Slot: default-constructible and movable, with `const void* Key() const`, null while the slot is free.
// A slot holds what keeps its object alive (a symbol or token of it), so that no other object can take
// the address while the memo lives.

#include <cstddef>
#include <cstdint>
#include <utility>

template <class Slot, unsigned slotBits, unsigned probes = 4> class QoXMLVal_AddressMemo
{
public:
    static constexpr size_t slotCount = size_t{1} << slotBits;
    static_assert(probes >= 1 && probes <= slotCount, "the probes stay within the table");

    // The slot of the address (never null): the one that holds it, or else the slot that make() returns
    // (whose Key() is the address), put in place once make() has returned, so that a make() that throws
    // leaves the memo as it was. The look-ups of the home slot and the next one stay in the caller, the
    // rest goes out of line.
    template <class Make> [[gnu::always_inline]] Slot& Find(const void* address, Make&& make)
    {
        const size_t at = Home(address);
        if (slots[at].Key() == address) [[likely]]
            return slots[at];
        // One put on by another is most often in the next slot.
        Slot& next = slots[(at + 1) & (slotCount - 1)];
        if (next.Key() == address)
            return next;
        // make goes by value: a lambda of a few references travels in registers, not through the stack.
        return FindAway(address, std::forward<Make>(make));
    }

    // The address's first slot: the top bits of the address times 2^64 over the golden ratio, which
    // spreads objects at multiples of one size over the table.
    static size_t Home(const void* address)
    {
        const uint64_t mixed =
            static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> (64 - slotBits));
    }

    const Slot& At(size_t index) const { return slots[index & (slotCount - 1)]; }

private:
    template <class Make> [[gnu::noinline]] Slot& FindAway(const void* address, Make make)
    {
        const size_t home = Home(address);
        // A free home leaves the address nowhere further on.
        for (unsigned i = 1; i < probes && slots[home].Key() != nullptr; ++i)
        {
            Slot& slot = slots[(home + i) & (slotCount - 1)];
            if (slot.Key() == address)
                return slot;
            if (slot.Key() == nullptr)
                break;
        }
        Slot made = make();
        // Slots are only ever taken, never freed: the address lies before the first free one of its window.
        // make() may have used the memo, so the window is read again.
        for (unsigned i = 0; i < probes; ++i)
        {
            Slot& slot = slots[(home + i) & (slotCount - 1)];
            if (slot.Key() == address)
                return slot;
            if (slot.Key() == nullptr)
            {
                slot = std::move(made);
                return slot;
            }
        }
        slots[home] = std::move(made);
        return slots[home];
    }

    Slot slots[slotCount];
};
