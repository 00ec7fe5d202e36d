/*
 * Supplies raw counter ticks, the factor that turns them into seconds, and a constant frame step.
 */
#include "coreengine/EngineClock.h"

#include "platform/win32/Timing.h"

std::uint64_t GetPerformanceCounter()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<std::uint64_t>(counter.QuadPart);
}

long double GetSecondsPerTick()
{
    static const long double secondsPerTick = []
    {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        // A frequency of 10,000,000 gives 1e-7; a frequency of 0 gives 0 instead of a division by
        // zero.
        return frequency.QuadPart > 0 ? 1.0L / static_cast<long double>(frequency.QuadPart) : 0.0L;
    }();
    return secondsPerTick;
}

float GetFixedTimeStep()
{
    return 1.0f / 60.0f;
}
