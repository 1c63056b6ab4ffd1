#pragma once

// What the benchmark programs measure of themselves: the process's peak resident memory and the time
// since a point.

#include <chrono>
#include <fstream>
#include <string>

// Peak resident memory in kB (VmHWM); -1 when it cannot be read.
inline long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

inline double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
