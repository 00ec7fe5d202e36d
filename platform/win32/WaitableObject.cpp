/*
 * Implements the sleeping side of waits and the list of wakers parked on an object. A state change
 * wakes the parked wakers, and each woken wait must then look at its objects again.
 */
#include "platform/win32/WaitableObject.h"

#include <algorithm>

void WaitWaker::Wake()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The flag remembers a wake that arrives before the sleep starts, which a notification alone
    // would lose.
    m_bWoken = true;
    m_Woken.notify_one();
}

void WaitWaker::Rearm()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bWoken = false;
}

bool WaitWaker::SleepUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate also filters out spurious wakeups.
    return m_Woken.wait_until(lock, deadline, [this] { return m_bWoken; });
}

void WaitWaker::Sleep()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Woken.wait(lock, [this] { return m_bWoken; });
}

void WaitableObject::Unpark(WaitWaker* waker)
{
    // Removes one entry per call; an absent waker is ignored.
    auto found = std::find(m_Waiters.begin(), m_Waiters.end(), waker);
    if (found != m_Waiters.end())
        m_Waiters.erase(found);
}

void WaitableObject::WakeWaiters()
{
    for (WaitWaker* waker : m_Waiters)
        waker->Wake();
}

void WaitableObject::OnHandleClosed()
{
    // Closing a handle that is being waited on is a caller error; the waits fail rather than sleep on.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bClosed = true;
    WakeWaiters();
}
