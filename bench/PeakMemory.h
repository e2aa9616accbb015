#pragma once

// Peak-memory measuring for the benchmarks: the resident set's high-water mark, reset before each measurement.
#include <fstream>
#include <malloc.h>
#include <string>

namespace PeakMemory {

// A line of /proc/self/status in MiB ("VmHWM:" the peak resident set, "VmRSS:" the current one).
inline double statusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024;
    return 0;
}

// Gives freed memory back to the system and starts a new peak at the current resident set; returns it.
inline double reset()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMiB("VmRSS:");
}

inline double peak()
{
    return statusMiB("VmHWM:");
}

} // namespace PeakMemory
