/*
 * Plain functions that work on one timer of a table, named by its index. Each of them goes through
 * the same index check and then hands the call to the timer, so the rules of time stay in
 * CGameTimer.
 */
#include "platform/win32/AssertReport.h"
#include "powder/App/GameTimer.h"

namespace
{

constexpr char kSource[] = "GameTimer";

// A template, so that one check serves const and mutable tables alike.
template <typename Table> auto& TimerAt(Table& timers, int nIndex)
{
    RUNTIME_ASSERT_AT(nIndex >= 0 && nIndex < timers.GetSize(), "nIndex < m_nSize", kSource);
    return timers[nIndex];
}

} // namespace

void StartTimer(DynArray<CGameTimer>& timers, int nIndex, float fSeconds, int bGameClock)
{
    TimerAt(timers, nIndex).Start(fSeconds, bGameClock);
}

float GetTimerElapsedSeconds(const DynArray<CGameTimer>& timers, int nIndex)
{
    return TimerAt(timers, nIndex).GetElapsedTime();
}

int IsTimerStarted(const DynArray<CGameTimer>& timers, int nIndex)
{
    return TimerAt(timers, nIndex).IsStarted() ? 1 : 0;
}

int UpdateTimerElapsedFrames(DynArray<CGameTimer>& timers, int nIndex)
{
    return TimerAt(timers, nIndex).UpdateElapsed();
}

int HasTimerJustPassed(const DynArray<CGameTimer>& timers, int nIndex, float fSeconds)
{
    return TimerAt(timers, nIndex).HasPassed(fSeconds);
}

// Changes the timer, since the end is reported once; IsExpiredAt only asks and leaves it alone.
int HasTimerExpired(DynArray<CGameTimer>& timers, int nIndex)
{
    return TimerAt(timers, nIndex).CheckDone();
}

int IsExpiredAt(const DynArray<CGameTimer>& timers, int nIndex)
{
    return TimerAt(timers, nIndex).IsExpired();
}

void ResetAt(DynArray<CGameTimer>& timers, int nIndex)
{
    TimerAt(timers, nIndex).Reset();
}
