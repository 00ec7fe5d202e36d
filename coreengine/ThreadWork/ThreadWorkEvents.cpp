/*
 * Lends out the events that signal job completion: AcquireEvent takes one from m_EventPool or
 * creates it, and ReleaseEvent puts it back or closes it, so a new kernel object is needed only
 * when the pool has none.
 */
#include "coreengine/ThreadWork/ThreadWorkManager.h"

HANDLE CThreadWorkManager::AcquireEvent()
{
    if (!IsRunning())
        return nullptr;
    HANDLE hEvent = m_EventPool.Remove();
    if (hEvent == nullptr)
    {
        hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (hEvent == nullptr)
            return nullptr;
    }
    // A reused event may still be signalled from its last job; without this reset the next wait on
    // it would return at once.
    ResetEvent(hEvent);
    return hEvent;
}

void CThreadWorkManager::ReleaseEvent(HANDLE hEvent)
{
    if (hEvent == nullptr)
        return;
    // After the pool has stopped there is nowhere to keep the event.
    if (!IsRunning() || !m_EventPool.Add(hEvent))
        CloseHandle(hEvent);
}

int CThreadWorkManager::WaitForEvents(uint32_t nCount, const HANDLE* phEvents)
{
    if (!IsRunning() || nCount == 0 || phEvents == nullptr)
        return 0;
    for (uint32_t i = 0; i < nCount; ++i)
        WaitForSingleObject(phEvents[i], INFINITE);
    return 1;
}

void CThreadWorkManager::ResetWorkEvent(HANDLE hEvent)
{
    ResetEvent(hEvent);
}

void CThreadWorkManager::SetWorkEvent(HANDLE hEvent)
{
    SetEvent(hEvent);
}

int IsEventSignaled(HANDLE hEvent)
{
    return WaitForSingleObject(hEvent, 0) != WAIT_TIMEOUT ? 1 : 0;
}
