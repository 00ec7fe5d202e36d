#pragma once

#include "coreengine/Templates/DynArray.h"

#include <climits>

// A timer that counts whole update frames of one of two clocks: the game clock (the game manager's
// update count, 1/60 s a frame) or the scene clock (the current scene's frame count, the event's
// Speed x 0.013333335 s a frame). Durations in seconds become frames with the clock's step, truncated.
class CGameTimer
{
public:
    // Start and end INT_MAX, elapsed 0, inactive, game clock.
    void Reset();
    // Starts on the chosen clock: the end lies the duration's whole frames after now.
    void Start(float fSeconds, int bGameClock);
    // 1 once, when the running timer has passed its end.
    int CheckDone();
    int IsExpired() const;
    float GetElapsedTime() const;
    float GetTimePastEnd() const;
    // Stores and returns the frames since the start.
    int UpdateElapsed();
    // 1 when `fSeconds` after the start lies between the last UpdateElapsed and now.
    int HasPassed(float fSeconds) const;
    // Moves the start back so that fSeconds have already passed; returns the new start.
    int SetElapsedTime(float fSeconds);
    bool IsStarted() const { return m_nStartFrame != INT_MAX; }

    int m_nStartFrame = INT_MAX;
    int m_nElapsedFrames = 0;
    int m_nEndFrame = INT_MAX;
    int m_bActive = 0;
    int m_bGameClock = 1;

private:
    int Now() const;
    float Step() const;
    int SecondsToFrames(float fSeconds) const;
};

inline constexpr int kGameTimerCount = 73;
// Fixed roles by index; the level world uses these.
inline constexpr int kTimerRoundClipRecord = 28;
inline constexpr int kTimerRoundClipPlay = 29;
inline constexpr int kTimerRoundClipRun = 30;
inline constexpr int kTimerControllableRebuild = 35;
inline constexpr int kTimerControllerSelection = 45;
// The wait before a Drobble enters through a slot in the endless modes.
inline constexpr int kTimerSlotEntry = 57;
// Reset with timer 57 whenever a round starts.
inline constexpr int kTimerRoundStartReset = 66;

// The program's timer table, every timer reset before main runs.
extern DynArray<CGameTimer> gGameTimers;
