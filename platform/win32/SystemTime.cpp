/*
 * Converts between calendar dates and 100 ns tick counts by way of a day number.
 * SystemTimeToFileTime checks the fields, turns the date into days, adds the time of day and
 * splits the 64-bit result into two halves. FileTimeToSystemTime joins the halves and runs the
 * same steps backwards, and GetSystemTime feeds it the system clock moved to the 1601 epoch. The
 * date helpers count from 1970, so both directions shift by kDaysFrom1601To1970. No state is
 * shared, so calls may come in any order.
 */
#include "platform/win32/SystemTime.h"

#include "platform/win32/WinErrors.h"

#include <chrono>
#include <cstdint>

namespace
{

constexpr std::int64_t kTicksPerMillisecond = 10000;
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsPerDay = 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysFrom1601To1970 = 134774;
constexpr int kFirstYear = 1601;
// The last year that fits whole: tick counts reach 2^63 during 30828.
constexpr int kLastYear = 30827;

bool IsLeapYear(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1..12, as it indexes the table unchecked.
int DaysInMonth(std::int64_t year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (the civil calendar algorithm on 400-year eras).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    // Years run from March here, so January and February belong to the year before and a leap day
    // falls at the very end. 1970-01-01 becomes year 1969, era 4, year of era 369, day of year
    // 306, which adds up to 719468 and so returns 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil, over the same March-based years.
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day)
{
    days += 719468;
    // Division truncates toward zero, so negative days are lowered first to round down to their
    // era.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this
    // gives 145999 / 365 = 399 and not 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

std::uint64_t JoinFileTime(const FILETIME& time)
{
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    if (!lpSystemTime)
        return;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Microseconds times 10 are 100 ns ticks; the second term moves the epoch from 1970 back to
    // 1601.
    const std::int64_t ticks =
        std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() * 10 +
        kDaysFrom1601To1970 * kSecondsPerDay * kTicksPerSecond;
    const std::uint64_t value = static_cast<std::uint64_t>(ticks);
    const FILETIME fileTime{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
    FileTimeToSystemTime(&fileTime, lpSystemTime);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    if (!lpSystemTime || !lpFileTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SYSTEMTIME& t = *lpSystemTime;
    // The month is tested before DaysInMonth uses it, and the order of the `||` terms guarantees
    // that.
    if (t.wYear < kFirstYear || t.wYear > kLastYear || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDaysFrom1601To1970;
    const std::int64_t seconds = days * kSecondsPerDay + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(seconds * kTicksPerSecond + t.wMilliseconds * kTicksPerMillisecond);
    lpFileTime->dwLowDateTime = static_cast<DWORD>(ticks);
    lpFileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    // With the top bit clear the signed tick count cannot be negative, so the divisions and
    // remainders below stay in range.
    if (!lpFileTime || !lpSystemTime || (lpFileTime->dwHighDateTime & 0x80000000u) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::int64_t ticks = static_cast<std::int64_t>(JoinFileTime(*lpFileTime));
    const std::int64_t seconds = ticks / kTicksPerSecond;
    const std::int64_t days = seconds / kSecondsPerDay;
    const std::int64_t secondOfDay = seconds % kSecondsPerDay;
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
    SYSTEMTIME& t = *lpSystemTime;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    // 1601-01-01 was a Monday.
    t.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    t.wHour = static_cast<WORD>(secondOfDay / 3600);
    t.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    t.wSecond = static_cast<WORD>(secondOfDay % 60);
    // Ticks below a millisecond are dropped: 12345678 ticks leave 2345678 in the second, giving
    // 234.
    t.wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / kTicksPerMillisecond);
    return TRUE;
}
