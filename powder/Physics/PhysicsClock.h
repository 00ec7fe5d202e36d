#pragma once

#include <chrono>
#include <cstdint>

// The steady clock in nanoseconds, read by the step's optional timers (benchmarks).
inline std::int64_t PhysicsNowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
