/*
 * Checks the performance counter against a known sleep, and the two tick counts against each
 * other.
 */
#include "platform/win32/Timing.h"

#include <gtest/gtest.h>

namespace
{

TEST(Timing, PerformanceCounterIsMonotonicAndSleepAdvancesIt)
{
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_EQ(TRUE, QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 1000000);
    ASSERT_EQ(TRUE, QueryPerformanceCounter(&before));
    Sleep(2);
    ASSERT_EQ(TRUE, QueryPerformanceCounter(&after));
    // Two milliseconds in counter ticks: at 10,000,000 ticks a second that is 20,000.
    EXPECT_GE(after.QuadPart - before.QuadPart, frequency.QuadPart * 2 / 1000);
    EXPECT_EQ(FALSE, QueryPerformanceCounter(nullptr));
    EXPECT_EQ(FALSE, QueryPerformanceFrequency(nullptr));
}

TEST(Timing, TickCountsAgree)
{
    // Read before the narrow count, which may already have moved on by its own call.
    const ULONGLONG wide = GetTickCount64();
    const DWORD narrow = GetTickCount();
    EXPECT_LE(static_cast<DWORD>(wide), narrow);
    Sleep(0);
    EXPECT_EQ(TRUE, SwitchToThread());
}

} // namespace
