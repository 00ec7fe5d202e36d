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
    if (!EnqueueWorkItem(item))
        return 0;
    m_WakeSignals.Release(1);
    return 1;
}

bool CThreadWorkManager::EnqueueWorkItem(const TWorkItem& item)
{
    // Once shut-down has begun no worker would pick the job up.
    if (m_bStopping.load(std::memory_order_acquire))
        return false;
    auto* pSlot = static_cast<TWorkItem*>(m_FreeWorkItems.Remove());
    if (pSlot == nullptr)
        return false;
    *pSlot = item;
    if (!m_JobQueue.Add(pSlot))
    {
        m_FreeWorkItems.Add(pSlot);
        return false;
    }
    return true;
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

bool CThreadWorkManager::RunOneQueuedJob()
{
    if (m_bStopping.load(std::memory_order_acquire) || m_JobQueue.IsEmpty())
        return false;
    void* pSlot = m_JobQueue.Remove();
    if (pSlot == nullptr)
        return false;
    // Its wake signal stays behind: whoever takes it finds the queue without this job, as when a
    // caller runs its own job.
    RunWorkItem(static_cast<TWorkItem*>(pSlot));
    return true;
}

bool CThreadWorkManager::RunOneQueuedShare()
{
    if (m_bStopping.load(std::memory_order_acquire) || m_JobQueue.IsEmpty())
        return false;
    auto* pSlot = static_cast<TWorkItem*>(m_JobQueue.Remove());
    if (pSlot == nullptr)
        return false;
    if (pSlot->pShareCountdown != nullptr)
    {
        RunWorkItem(pSlot);
        return true;
    }
    if (m_JobQueue.Add(pSlot))
        m_WakeSignals.Release(1);
    else
        RunWorkItem(pSlot); // the slot was taken meanwhile: run here, as a job finding the queue full does
    return false;
}

void CThreadWorkManager::DrainJobQueue()
{
    // Once shut-down has begun the workers stop taking jobs; the thread that stops them runs the rest.
    while (!m_bStopping.load(std::memory_order_acquire))
    {
        void* pSlot = m_JobQueue.Remove();
        if (pSlot == nullptr)
            return;
        RunWorkItem(static_cast<TWorkItem*>(pSlot));
    }
}
