#pragma once

// Puts UTF-16 text somewhere.

#include <cstdint>

class QoTextWriter
{
public:
    // Writers deliver their data when they are destroyed, so destruction may throw what Close throws
    // (never while an exception unwinds).
    virtual ~QoTextWriter() noexcept(false) = default;

    // Writes count UTF-16 units; here they go to WriteText as a zero-terminated copy. Null characters
    // are ignored.
    virtual void WriteChars(const char16_t* characters, uint64_t count);
    virtual void WriteText(const char16_t* text) = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;
};
