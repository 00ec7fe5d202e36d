// Dates in both Windows forms, and through the 64-bit counts a date after 2038 needs.

#include "platform/win32/SystemTime.h"
#include "platform/win32/WinErrors.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

// Joins the two halves into one count of 100-nanosecond steps since the start of 1601. The high
// half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
std::uint64_t Ticks(const FILETIME& time)
{
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

TEST(SystemTime, DatesConvertBothWaysWithTheirDayOfTheWeek)
{
    struct Case
    {
        SYSTEMTIME time;
        std::uint64_t ticks;
    };
    // The fields run year, month, day of the week, day, then the time, with Sunday as 0. One
    // millisecond is 10,000 ticks, so the 59.999 seconds in the 2000 row add 599,990,000. The 2038
    // row lies one second past the last value of a signed 32-bit time_t.
    const Case cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0ull},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
        {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ull},
        {{2038, 1, 2, 19, 3, 14, 8, 0}, 137919572480000000ull},
        {{2040, 6, 5, 1, 12, 34, 56, 789}, 138666404967890000ull},
        {{9999, 12, 5, 31, 23, 59, 59, 999}, 2650467743999990000ull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time.wYear);
        FILETIME fileTime{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &fileTime));
        EXPECT_EQ(c.ticks, Ticks(fileTime));
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
        EXPECT_EQ(c.time.wYear, back.wYear);
        EXPECT_EQ(c.time.wMonth, back.wMonth);
        EXPECT_EQ(c.time.wDay, back.wDay);
        EXPECT_EQ(c.time.wDayOfWeek, back.wDayOfWeek);
        EXPECT_EQ(c.time.wHour, back.wHour);
        EXPECT_EQ(c.time.wMinute, back.wMinute);
        EXPECT_EQ(c.time.wSecond, back.wSecond);
        EXPECT_EQ(c.time.wMilliseconds, back.wMilliseconds);
    }
}

TEST(SystemTime, FieldsOutOfRangeAreRefused)
{
    // In order: a year before 1601, 29 February in a common year, month 13, 31 April, day 0, hour
    // 24, minute 60, second 60 and millisecond 1000.
    const SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0},
        {2024, 4, 0, 31, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0, 0},  {2024, 1, 0, 1, 24, 0, 0, 0},
        {2024, 1, 0, 1, 0, 60, 0, 0},  {2024, 1, 0, 1, 0, 0, 60, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& time : bad)
    {
        FILETIME fileTime{};
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(SystemTimeToFileTime(&time, &fileTime))
            << time.wYear << "-" << time.wMonth << "-" << time.wDay;
        EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    }
    // The low half comes first, so this is 2 to the power 63, the first count that no longer fits
    // a signed 64-bit number.
    const FILETIME beyond{0, 0x80000000u};
    SYSTEMTIME out{};
    EXPECT_FALSE(FileTimeToSystemTime(&beyond, &out));
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, nullptr));
}

TEST(SystemTime, TheClockIsTodays)
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    // The clock cannot be pinned, so only bounds are checked; months count from 1.
    EXPECT_GE(now.wYear, 2024);
    EXPECT_GE(now.wMonth, 1);
    EXPECT_LE(now.wMonth, 12);
}

} // namespace
