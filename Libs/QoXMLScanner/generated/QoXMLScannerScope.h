#pragma once

// One open scope of a scan: where it was opened and which productions are expected there.

#include <cstdint>

struct QoXMLScannerScope
{
    uint64_t position = 0;
    // Production numbers ended by 0; a number may appear twice.
    const int32_t* productions = nullptr;

    // Whether the list names production n.
    bool Lists(int32_t n) const
    {
        for (const int32_t* p = productions; p != nullptr && *p != 0; ++p)
            if (*p == n)
                return true;
        return false;
    }
};
