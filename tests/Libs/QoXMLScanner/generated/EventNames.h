#pragma once

// The event names of an EventRecorder's joined lines, without positions and records:
// "Name@3 90:1-3|Other@4 ..." gives "Name|Other".

#include <string>

namespace scannertest
{
inline std::string EventNames(const std::string& joined)
{
    std::string out;
    size_t i = 0;
    while (i < joined.size())
    {
        const size_t at = joined.find('@', i);
        const size_t bar = joined.find('|', i);
        out += joined.substr(i, at - i);
        if (bar == std::string::npos)
            break;
        out += '|';
        i = bar + 1;
    }
    return out;
}
} // namespace scannertest
