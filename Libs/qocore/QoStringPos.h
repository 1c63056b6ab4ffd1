#pragma once

#include <cstdint>

// Position or count argument of the string operations. It is passed by reference so that an
// operation that normalises a negative position can write 0 back into the caller's variable; a
// temporary made from a plain number simply absorbs that write.
class QoStringPos
{
public:
    constexpr QoStringPos(long long v = 0) noexcept : value(v) {}
    constexpr operator long long() const noexcept { return value; }

    // Writes a normalised value back to the caller.
    void Set(long long v) const noexcept { value = v; }

    mutable long long value;
};
