#pragma once

// Puts bytes somewhere.

#include <cstdint>

class QoRawWriter
{
public:
    // Writers deliver their data when they are destroyed, so destruction may throw what Close throws
    // (never while an exception unwinds).
    virtual ~QoRawWriter() noexcept(false) = default;

    // Returns the number of bytes written.
    virtual uint64_t WriteBytes(const void* data, uint64_t count) = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;
};
