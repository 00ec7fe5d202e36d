/*
 * Times events in whole frames, on either the game manager's or the scene's frame counter. Start
 * turns seconds into an end frame using the step of that moment, so a later speed change does not
 * move the end. The checks then compare the current frame with the stored ones.
 */
#include "powder/App/GameTimer.h"

#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr float kGameClockStep = 0.016666668f;
constexpr float kSceneClockStepPerSpeed = 0.013333335f;
// Equals the scene step at a speed of 0.9.
constexpr float kSceneClockStepWithoutEvent = 0.012f;

DynArray<CGameTimer> MakeTimerTable()
{
    DynArray<CGameTimer> timers;
    timers.Resize(kGameTimerCount);
    return timers;
}
} // namespace

DynArray<CGameTimer> gGameTimers = MakeTimerTable();

int CGameTimer::Now() const
{
    if (m_bGameClock)
        return gGlobalGameManager ? gGlobalGameManager->m_nFrameCount : 0;
    return gGlobalPointerToScene ? static_cast<int>(gGlobalPointerToScene->m_nFrameCount) : 0;
}

float CGameTimer::Step() const
{
    if (m_bGameClock)
        return gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : kGameClockStep;
    if (gGlobalPointerToScene && gGlobalPointerToScene->m_pLevelData)
        return gGlobalPointerToScene->m_pLevelData->m_fSpeed * kSceneClockStepPerSpeed;
    return kSceneClockStepWithoutEvent;
}

int CGameTimer::SecondsToFrames(float fSeconds) const
{
    // Out-of-range or non-finite quotients (a zero Speed, absurd durations) are held to half the int
    // range, so neither the conversion nor the start + frames sum can overflow.
    const float fFrames = fSeconds / Step();
    constexpr float kLimit = static_cast<float>(INT_MAX / 2);
    // Written as a negation so that NaN, for which comparisons are false, lands here too and gives
    // 0.
    if (!(fFrames > -kLimit))
        return fFrames != fFrames ? 0 : -INT_MAX / 2;
    if (!(fFrames < kLimit))
        return INT_MAX / 2;
    return static_cast<int>(fFrames);
}

void CGameTimer::Reset()
{
    m_nStartFrame = INT_MAX;
    m_nEndFrame = INT_MAX;
    m_nElapsedFrames = 0;
    m_bActive = 0;
    m_bGameClock = 1;
}

void CGameTimer::Start(float fSeconds, int bGameClock)
{
    // The clock must be chosen first, since Now and SecondsToFrames both read it. With no level
    // data, 1 second is 83 frames: started at scene frame 100, the timer ends at 183 and is done
    // from 184.
    m_bGameClock = bGameClock;
    m_bActive = 1;
    m_nStartFrame = Now();
    m_nEndFrame = m_nStartFrame + SecondsToFrames(fSeconds);
    m_nElapsedFrames = 0;
}

// Reports the end once per Start by clearing the active flag, while IsExpired keeps answering 1.
int CGameTimer::CheckDone()
{
    if (m_bActive && Now() > m_nEndFrame)
    {
        m_bActive = 0;
        return 1;
    }
    return 0;
}

int CGameTimer::IsExpired() const
{
    return m_nEndFrame != INT_MAX && Now() > m_nEndFrame;
}

float CGameTimer::GetElapsedTime() const
{
    return static_cast<float>(Now() - m_nStartFrame) * Step();
}

float CGameTimer::GetTimePastEnd() const
{
    return static_cast<float>(Now() - m_nEndFrame) * Step();
}

int CGameTimer::UpdateElapsed()
{
    m_nElapsedFrames = Now() - m_nStartFrame;
    return m_nElapsedFrames;
}

// True while the mark lies after the last stored elapsed count and has now been reached. With a
// mark of 83 and 82 stored, it is true at 83 until UpdateElapsed stores the new count, so ask
// before updating.
int CGameTimer::HasPassed(float fSeconds) const
{
    const int nMark = SecondsToFrames(fSeconds);
    return m_nElapsedFrames < nMark && Now() - m_nStartFrame >= nMark;
}

// Moves only the start; the end frame and the stored elapsed count stay.
int CGameTimer::SetElapsedTime(float fSeconds)
{
    m_nStartFrame = Now() - SecondsToFrames(fSeconds);
    return m_nStartFrame;
}
