#pragma once

// Calendar time in the Windows forms: SYSTEMTIME (a UTC date and time of day) and FILETIME (100 ns
// intervals since 1601-01-01 00:00 UTC, split into two 32-bit halves). The conversions use 64-bit
// arithmetic throughout, so dates far beyond 2038 convert exactly.

#include "platform/win32/WinTypes.h"

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;     // 1..12
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;       // 1..31
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;

// The current UTC time.
void GetSystemTime(LPSYSTEMTIME lpSystemTime);

// FALSE with ERROR_INVALID_PARAMETER for a null pointer or a field out of range (years 1601..30827,
// a day that the month does not have, hours, minutes, seconds or milliseconds too large); the day of
// the week is not read.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
// FALSE with ERROR_INVALID_PARAMETER for a null pointer or a time at or beyond 2^63; the day of the
// week is filled in.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
