/*
 * Presents each frame, measures how long it took and switches between 60 and 30 frames per second.
 * Frame times gather in gFramePacing until a window is full; its end then decides the next mode
 * and window length. Slow windows at 60 drop to 30, and a fast window at 30 leads to a one-frame
 * quick test at 60 that either stays there or falls back. The chosen mode is published in
 * gThirtyFpsMode, which also sets the number of updates per frame.
 */
#include "powder/App/FramePacing.h"

#include "coreengine/CoreEngine.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/win32/Timing.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/ProgramGlobals.h"

#include <immintrin.h>

namespace
{

constexpr char kSource[] = "Main";
constexpr char kFunction[] = "PresentFunc";
constexpr double kFrameAt60 = 1000.0 / 60.0;
constexpr double kFrameAt30 = 1000.0 / 30.0;
// About 16.95 ms to try 60 again and 17.86 ms to pass the test, so the trial itself is judged a
// little more leniently.
constexpr double kQuickTestLimit = 1000.0 / 59.0;
constexpr double kQuickTestPass = 1000.0 / 56.0;
constexpr double kDropMean = 20.0;
constexpr unsigned kWindowAfterReset = 30;
constexpr unsigned kWindowAfterQuickTest = 10;
constexpr unsigned kWindowAt30 = 120;
// This length also marks the quick test in EndWindow and PresentFunc, so no ordinary window may be
// one frame long.
constexpr unsigned kQuickTestWindow = 1;
constexpr unsigned kFewFramesForTrim = 4;

class CPerformanceCounterClock final : public IPacingClock
{
public:
    std::uint64_t ReadCounter() override
    {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        return static_cast<std::uint64_t>(counter.QuadPart);
    }
    double GetSecondsPerTick() override
    {
        static const double secondsPerTick = []
        {
            LARGE_INTEGER frequency{};
            QueryPerformanceFrequency(&frequency);
            return 1.0 / static_cast<double>(frequency.QuadPart);
        }();
        return secondsPerTick;
    }
    void PauseHint() override { _mm_pause(); }
    void SleepMilliseconds(DWORD milliseconds) override { Sleep(milliseconds); }
};

CPerformanceCounterClock gPerformanceCounterClock;
IPacingClock* gPacingClock = &gPerformanceCounterClock;

double MillisecondsBetween(std::uint64_t from, std::uint64_t to)
{
    return static_cast<double>(to - from) * GetPacingClock().GetSecondsPerTick() * 1000.0;
}

CGraphicsContext* GameContext()
{
    CCoreEngine* engine = GetCoreEngine();
    CGraphicsDevice* device = engine ? engine->GetGraphicsDevice() : nullptr;
    return device ? device->GetContext() : nullptr;
}

HRESULT PresentThroughContext()
{
    CGraphicsContext* context = GameContext();
    // Without a context the present counts as a success and pacing goes on as usual.
    return context ? context->Present() : S_OK;
}

void WaitForGPU()
{
    if (CGraphicsContext* context = GameContext())
        context->WaitForGPU();
}

// Busy-waits until more than a frame has passed since the end of the previous wait (no wait at 60
// with vertical sync, where the present itself paces). Returns the counter value read last.
std::uint64_t BusyWaitForBoundary(const TFramePacing& pacing, std::uint64_t now)
{
    const bool verticalSyncOn = gGameSettings.VSYNC != 0;
    if (verticalSyncOn && !gThirtyFpsMode)
        return now;
    const double frame = gThirtyFpsMode ? kFrameAt30 : kFrameAt60;
    IPacingClock& clock = GetPacingClock();
    // At 30, a frame that took 20 ms spins for about 13.3 ms more. The loop ends only if the
    // counter advances between reads, so a replacement clock must move forward too.
    while (!(MillisecondsBetween(pacing.nLastCounter, now) > frame))
    {
        clock.PauseHint();
        now = clock.ReadCounter();
    }
    return now;
}

void EndWindowAt30(TFramePacing& pacing)
{
    // The largest time is used rather than the mean: a single frame of 16.95 ms or more in the
    // window keeps the game at 30.
    if (pacing.dLargest < kQuickTestLimit)
    {
        DebugLogAt(kFunction, kSource, __LINE__,
                   "************** Attempting QUICK TEST! %.2f %.2f ***************", pacing.dLargest,
                   pacing.dSum);
        pacing.nWindowLength = kQuickTestWindow;
        pacing.bAt30 = 0;
        // Drains the GPU and restarts the counter, so the test frame is not charged for work left
        // over from the frames at 30.
        WaitForGPU();
        pacing.nLastCounter = GetPacingClock().ReadCounter();
        return;
    }
    DebugLogAt(kFunction, kSource, __LINE__,
               "************** Can stay at 30FPS, no point to try! %.2f %.2f ***************",
               pacing.dLargest, pacing.dSum);
    pacing.nWindowLength = kWindowAt30;
}

void EndQuickTest(TFramePacing& pacing)
{
    if (pacing.dLargest < kQuickTestPass)
    {
        DebugLogAt(kFunction, kSource, __LINE__,
                   "************** QUICK ATTEMPT SUCCESFUL! GOING BACK TO 60FPS %.2f %.2f ***************",
                   pacing.dLargest, pacing.dSum);
        // bAt30 was already cleared when the test began, so only a short window of ten frames is
        // set to confirm the new speed.
        pacing.nWindowLength = kWindowAfterQuickTest;
        return;
    }
    DebugLogAt(kFunction, kSource, __LINE__,
               "************** QUICK ATTEMPT FAILED! AFTER %d Frames at 60  %.2f %.2f  ***************",
               pacing.nFramesAt60, pacing.dLargest, pacing.dSum);
    pacing.bAt30 = 1;
    pacing.nWindowLength = kWindowAt30;
}

// The mean without the window's two recorded peaks is also slow, unless the window is too short to
// leave anything after taking them out.
bool SlowWithoutPeaks(const TFramePacing& pacing)
{
    const unsigned frames = pacing.nFramesInWindow;
    if (frames <= kFewFramesForTrim)
        return true;
    // dSum already holds the mean here, so multiplying by the frame count restores the total. With
    // 30 frames, a mean of 21 and peaks of 100 and 60, (630 - 160) / 28 is about 16.8 ms, and two
    // hitches alone cause no drop.
    const double trimmed =
        (static_cast<double>(frames) * pacing.dSum - pacing.dLargest - pacing.dPreviousLargest) /
        static_cast<double>(frames - 2);
    return trimmed > kDropMean;
}

void EndWindowAt60(TFramePacing& pacing)
{
    if (pacing.dSum > kDropMean && SlowWithoutPeaks(pacing) && gAllow30FpsDrops)
    {
        DebugLogAt(kFunction, kSource, __LINE__,
                   "************** DROPPING TO 30FPS AFTER %d Frames at 60  %.2f %.2f  ***************",
                   pacing.nFramesAt60, pacing.dLargest, pacing.dSum);
        pacing.bAt30 = 1;
        pacing.nWindowLength = kWindowAt30;
    }
}

void EndWindow(TFramePacing& pacing)
{
    // From here on dSum is the window's mean, which the End functions compare and log; it becomes
    // a sum again once cleared below.
    pacing.dSum /= static_cast<double>(pacing.nFramesInWindow);
    if (pacing.bAt30)
        EndWindowAt30(pacing);
    else if (pacing.nWindowLength == kQuickTestWindow)
        EndQuickTest(pacing);
    else
        EndWindowAt60(pacing);
    gThirtyFpsMode = pacing.bAt30;
    pacing.nFramesInWindow = 0;
    pacing.dSum = 0.0;
    pacing.dLargest = 0.0;
    pacing.dPreviousLargest = 0.0;
}

void Measure(TFramePacing& pacing, double frameTime)
{
    if (pacing.nFramesInWindow < pacing.nWindowLength)
    {
        pacing.dSum += frameTime;
        ++pacing.nFramesInWindow;
        if (frameTime > pacing.dLargest)
        {
            // This is the maximum that was just replaced, not always the second largest time: 30
            // followed by 25 leaves it unchanged.
            pacing.dPreviousLargest = pacing.dLargest;
            pacing.dLargest = frameTime;
        }
    }
    if (pacing.nFramesInWindow == pacing.nWindowLength)
        EndWindow(pacing);
}

} // namespace

TFramePacing gFramePacing;

IPacingClock* SetPacingClock(IPacingClock* pClock)
{
    // The built-in clock is reported as null, so handing the returned value back to this function
    // restores whichever clock was set before.
    IPacingClock* previous = gPacingClock == &gPerformanceCounterClock ? nullptr : gPacingClock;
    gPacingClock = pClock ? pClock : &gPerformanceCounterClock;
    return previous;
}

IPacingClock& GetPacingClock()
{
    return *gPacingClock;
}

HRESULT PresentFunc(HRESULT* pResult)
{
    TFramePacing& pacing = gFramePacing;
    const HRESULT result = PresentThroughContext();
    if (pResult)
        *pResult = result;
    // During the quick test the wait puts the GPU's work into the measured time; otherwise a
    // present that returns early could pass the test.
    if (pacing.nWindowLength == kQuickTestWindow)
        WaitForGPU();

    const std::uint64_t counter = GetPacingClock().ReadCounter();
    // The first frame after a reset has no predecessor, so it measures 0 ms.
    if (!pacing.bCounterValid)
    {
        pacing.nLastCounter = counter;
        pacing.bCounterValid = 1;
    }
    // Measured before the busy wait, so at 30 it shows the time the frame needed and not the 33.3
    // ms it is stretched to.
    const double frameTime = MillisecondsBetween(pacing.nLastCounter, counter);
    // The next frame is timed from the end of the wait.
    pacing.nLastCounter = BusyWaitForBoundary(pacing, counter);

    pacing.nFramesAt60 = pacing.bAt30 ? 0 : pacing.nFramesAt60 + 1;
    Measure(pacing, frameTime);

    if (result == kDeviceLostResult && gGlobalGameManager)
        gGlobalGameManager->ResumeDevices();
    return result;
}

// Starts again at 60 with a 30-frame window. Clearing bCounterValid keeps the pause before the
// next present out of the measurements.
void ResetFramePacing()
{
    TFramePacing& pacing = gFramePacing;
    pacing.bAt30 = 0;
    pacing.nFramesInWindow = 0;
    pacing.dSum = 0.0;
    pacing.bCounterValid = 0;
    pacing.nWindowLength = kWindowAfterReset;
    gThirtyFpsMode = 0;
}
