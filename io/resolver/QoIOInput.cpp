/*
 * Fills a buffer from repeated Read calls, ending at the first one that falls short.
 */
#include "io/resolver/QoIOInput.h"

uint64_t QoIOInput::ReadFully(void* buffer, uint64_t count)
{
    uint64_t total = 0;
    auto* at = static_cast<unsigned char*>(buffer);
    while (total < count)
    {
        const uint64_t remaining = count - total;
        // Read takes a 32-bit count, so larger requests are split.
        const uint32_t chunk = remaining < 0x100000000ULL ? static_cast<uint32_t>(remaining) : 0xFFFFFFFFu;
        const uint32_t n = Read(at, chunk);
        total += n;
        if (n != chunk)
            break;
        at += chunk;
    }
    return total;
}
