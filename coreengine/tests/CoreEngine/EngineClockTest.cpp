/*
 * Checks that the performance counter never runs backwards, allowing equal readings, and that the
 * fixed step is a sixtieth of a second.
 */
#include "coreengine/EngineClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

TEST(EngineClock, TicksForward)
{
    const std::uint64_t first = GetPerformanceCounter();
    const std::uint64_t second = GetPerformanceCounter();
    EXPECT_LE(first, second);
    EXPECT_GT(GetSecondsPerTick(), 0.0L);
    EXPECT_EQ(GetSecondsPerTick(), GetSecondsPerTick());
    EXPECT_EQ(0.016666668f, GetFixedTimeStep());
}

} // namespace
