#pragma once

#include "platform/win32/Win32.h"

#include <atomic>
#include <cstdint>

// The game's floating-point mode: SSE rounding to nearest with flush-to-zero and
// denormals-are-zero. Physics results must not depend on which thread computed them (game clips
// replay by re-simulation), so every thread that runs game code switches to this mode at its start.
// The x87 unit is left alone: on x86-64 it only serves long double, where a reduced precision would
// break the runtime library rather than make anything reproducible.

// Set by the "/noFP" command-line switch before any thread starts: the mode is then never touched.
extern std::atomic<bool> gNoFloatingPointSetup;

// MXCSR bits of the mode.
inline constexpr uint32_t kMxcsrRoundingMask = 0x6000;
inline constexpr uint32_t kMxcsrFlushToZero = 0x8000;
inline constexpr uint32_t kMxcsrDenormalsAreZero = 0x0040;

// Puts the calling thread into the game's mode; with `log` set, each step is written to the log.
void SetFloatingPointControlMode(bool log);

// The quiet re-application before work that depends on the mode.
void RestoreFloatingPointControlMode();

// The worker pool's per-thread start routine: logs the thread and sets the mode on it.
void SetThreadFloatingPoint(HANDLE* pThreadSlot);
