#pragma once

// Sleeping and the high-resolution counter.

#include "platform/win32/WinTypes.h"

// Gives up the processor for at least `milliseconds`; 0 only yields. INFINITE never returns.
void Sleep(DWORD milliseconds);
// Yields the rest of the time slice; TRUE as another thread may have run.
BOOL SwitchToThread();

// A monotonic counter and its ticks per second (constant for the life of the process).
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Milliseconds of the monotonic clock, wrapping after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
