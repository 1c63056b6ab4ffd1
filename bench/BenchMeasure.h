#pragma once

// What the benchmark programs measure of themselves: the process's peak resident memory and the time
// since a point.

#include <chrono>
#include <ctime>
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

// The processor time (user and system) the process has used so far, in milliseconds.
inline double ProcessorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
