#include "coreengine/ThreadWork/ThreadWorkManager.h"

int CThreadWorkManager::AddWork(TWorkFunc pfnFunc, void* pUser, HANDLE hDoneEvent)
{
    if (!IsRunning() || pfnFunc == nullptr)
        return 0;
    const TWorkItem item = MakePlainWorkItem(pfnFunc, pUser, hDoneEvent);
    if (!QueueWorkItem(item))
        RunOnCaller(item);
    return 1;
}

int CThreadWorkManager::RunAndWait(TWorkFunc pfnFunc, void* pUser)
{
    if (!IsRunning() || pfnFunc == nullptr)
        return 0;
    HANDLE hEvent = AcquireEvent();
    if (hEvent == nullptr)
    {
        // The caller waits for the job either way; without an event it simply runs here.
        pfnFunc(pUser);
        return 1;
    }
    AddWork(pfnFunc, pUser, hEvent);
    WaitForEvents(1, &hEvent);
    ReleaseEvent(hEvent);
    return 1;
}

int CThreadWorkManager::QueueWorkItem(const TWorkItem& item)
{
    // Once shut-down has begun no worker would pick the job up.
    const HANDLE hWakeEvent = m_hWakeEvent.load(std::memory_order_acquire);
    if (hWakeEvent == nullptr)
        return 0;
    auto* pSlot = static_cast<TWorkItem*>(m_FreeWorkItems.Remove());
    if (pSlot == nullptr)
        return 0;
    *pSlot = item;
    if (!m_JobQueue.Add(pSlot))
    {
        m_FreeWorkItems.Add(pSlot);
        return 0;
    }
    SetEvent(hWakeEvent);
    return 1;
}

void CThreadWorkManager::RunWorkItem(TWorkItem* pSlot)
{
    ExecuteWorkItem(*pSlot);
    m_FreeWorkItems.Add(pSlot);
}

void CThreadWorkManager::RunOnCaller(const TWorkItem& item)
{
    ExecuteWorkItem(item);
}

void CThreadWorkManager::DrainJobQueue()
{
    // Once shut-down has begun the workers stop taking jobs; the thread that stops them runs the rest.
    for (HANDLE hWakeEvent = m_hWakeEvent.load(std::memory_order_acquire); hWakeEvent != nullptr;
         hWakeEvent = m_hWakeEvent.load(std::memory_order_acquire))
    {
        void* pSlot = m_JobQueue.Remove();
        if (pSlot == nullptr)
            return;
        // More jobs waiting: hand the wake-up on so a burst spreads over the workers.
        if (!m_JobQueue.IsEmpty())
            SetEvent(hWakeEvent);
        RunWorkItem(static_cast<TWorkItem*>(pSlot));
    }
}
