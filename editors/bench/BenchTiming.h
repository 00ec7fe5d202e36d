#pragma once

// The editors' benchmarks time each side of a comparison by hand, sample by sample, and compare the
// medians of the two sides of one run.

#include <algorithm>
#include <chrono>
#include <vector>

namespace editors_bench
{
inline double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <typename F> double Nanoseconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    const auto stop = std::chrono::steady_clock::now();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count());
}
} // namespace editors_bench
