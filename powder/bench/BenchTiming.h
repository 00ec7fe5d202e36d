#pragma once

// Wall-clock measuring shared by the game's benchmarks.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

inline double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The value at `fraction` (0 to 1) of the sorted values, rounded to the nearest rank; 0 when empty.
inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}
