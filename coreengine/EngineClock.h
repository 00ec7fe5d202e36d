#pragma once

#include <cstdint>

// The high-resolution counter and the length of one of its ticks in seconds (read once, then kept).
std::uint64_t GetPerformanceCounter();
long double GetSecondsPerTick();

// The engine's frame time: 1/60 second.
float GetFixedTimeStep();
