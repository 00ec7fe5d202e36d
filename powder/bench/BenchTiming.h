#pragma once

// Wall-clock and processor-time measuring shared by the game's benchmarks.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "coreengine/bench/BenchClock.h"

inline double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return benchclock::Milliseconds(start);
}

using benchclock::ProcessCpuMilliseconds;
using benchclock::ThreadCpuMilliseconds;

// The value at `fraction` (0 to 1) of the sorted values, rounded to the nearest rank; 0 when empty.
inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}
