/*
 * Builds sleeping, yielding and the tick counters on the standard thread and steady clock
 * facilities. The counters share one time source, so adjustments to the wall clock do not move
 * them.
 */
#include "platform/win32/Timing.h"

#include <chrono>
#include <thread>

namespace
{
std::chrono::nanoseconds SinceClockStart()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}
} // namespace

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
    {
        std::this_thread::yield();
        return;
    }
    if (milliseconds == INFINITE)
    {
        // The loop keeps the promise not to return, since each sleep is finite.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL SwitchToThread()
{
    std::this_thread::yield();
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter)
{
    if (!counter)
        return FALSE;
    counter->QuadPart = static_cast<LONGLONG>(SinceClockStart().count());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    // Ties the reported frequency to the nanosecond unit that QueryPerformanceCounter returns.
    static_assert(std::chrono::nanoseconds::period::den == 1000000000);
    frequency->QuadPart = 1000000000;
    return TRUE;
}

ULONGLONG GetTickCount64()
{
    return static_cast<ULONGLONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SinceClockStart()).count());
}

DWORD GetTickCount()
{
    // The cast keeps the low 32 bits, so unsigned subtraction still gives the right interval
    // across one wrap.
    return static_cast<DWORD>(GetTickCount64());
}
