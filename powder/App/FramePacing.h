#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>

// The present's pacing: a busy wait on the high-resolution counter to the next 1/60 s (or 1/30 s)
// boundary, and the automatic switch between 60 and 30 frames per second by measured frame times.
// Frame times are the frame's own work (update, render and present), measured before the wait, over
// windows of 30 frames (after a reset), 10 (after a successful quick test), 120 (at 30) or 1 (the
// quick test: one frame at 60 to see whether the machine keeps up again).
struct TFramePacing
{
    std::uint64_t nLastCounter = 0;
    int bCounterValid = 0;
    int bAt30 = 0;
    unsigned nWindowLength = 30;
    unsigned nFramesInWindow = 0;
    // Presents in a row at 60 (0 while at 30).
    int nFramesAt60 = 0;
    // Milliseconds: the window's sum (its mean once the window ends), its largest frame and the value
    // the largest held before it was last raised.
    double dSum = 0.0;
    double dLargest = 0.0;
    double dPreviousLargest = 0.0;
};

extern TFramePacing gFramePacing;

// The counter and the waits the pacing uses; tests install their own clock.
class IPacingClock
{
public:
    virtual ~IPacingClock() = default;
    virtual std::uint64_t ReadCounter() = 0;
    virtual double GetSecondsPerTick() = 0;
    // One round of the busy wait: a processor pause hint.
    virtual void PauseHint() = 0;
    virtual void SleepMilliseconds(DWORD milliseconds) = 0;
};

// Installs a clock (null puts the performance counter back); returns the previous one.
IPacingClock* SetPacingClock(IPacingClock* pClock);
IPacingClock& GetPacingClock();

inline constexpr HRESULT kDeviceLostResult = static_cast<HRESULT>(0x88760868u);

// Presents the frame through the graphics context (a frame without one counts as presented), paces
// it, and resumes the devices when the present reports a lost device. The present's result also goes
// to *pResult when given.
HRESULT PresentFunc(HRESULT* pResult);

// Back to 60 frames per second with a window of 30 frames.
void ResetFramePacing();
