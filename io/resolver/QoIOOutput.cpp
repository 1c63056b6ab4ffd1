/*
 * Splits a 64-bit write into pieces that the 32-bit Write accepts.
 */
#include "io/resolver/QoIOOutput.h"

uint64_t QoIOOutput::WriteFully(const void* data, uint64_t count)
{
    uint64_t total = 0;
    const auto* at = static_cast<const unsigned char*>(data);
    while (total < count)
    {
        const uint64_t remaining = count - total;
        // For 0x140000000 bytes the chunks are 0xFFFFFFFF and then 0x40000001.
        const uint32_t chunk = remaining < 0x100000000ULL ? static_cast<uint32_t>(remaining) : 0xFFFFFFFFu;
        const uint32_t n = Write(at, chunk);
        total += n;
        // The short piece is already in the total.
        if (n != chunk)
            break;
        at += chunk;
    }
    return total;
}
