#pragma once

// Kernel objects the wait functions accept (events, semaphores). Each guards its state with its own
// lock and keeps the list of waits parked on it, so a change to one object wakes only the waits
// that involve it and never contends with unrelated objects.

#include "platform/win32/KernelObject.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// The sleep of one wait call; registered on every object the call waits for.
class WaitWaker
{
public:
    // Called with the lock of an object the wait is parked on held.
    void Wake();
    // Called with the locks of all the wait's objects held, right after they were looked at, so a
    // change made after the look still wakes the sleep below.
    void Rearm();
    // False when the deadline passed without a wake.
    bool SleepUntil(std::chrono::steady_clock::time_point deadline);
    void Sleep();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Woken;
    bool m_bWoken = false;
};

class WaitableObject : public KernelObject
{
public:
    std::mutex& Mutex() { return m_Mutex; }

    // The members below are called with Mutex() held.
    virtual bool IsSignalled() const = 0;
    // Called once for each satisfied wait (an auto-reset event resets, a semaphore counts down).
    virtual void TakeSignal() = 0;
    bool IsClosed() const { return m_bClosed; }
    void Park(WaitWaker* waker) { m_Waiters.push_back(waker); }
    void Unpark(WaitWaker* waker);
    // Wakes every wait parked here; call after a change that can satisfy one.
    void WakeWaiters();

    void OnHandleClosed() override;

private:
    std::mutex m_Mutex;
    std::vector<WaitWaker*> m_Waiters;
    bool m_bClosed = false;
};
