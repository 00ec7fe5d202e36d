#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include <new>

// How one ParallelFor cuts [0, nTotal): the caller's share [0, nFirst), then nShares shares of
// nShareSize from nFirst on, the last of which takes the remainder of the division.
struct CThreadWorkManager::TShareLayout
{
    TRangeWorkFunc pfnFunc;
    void* pUser;
    uint32_t nTotal;
    uint32_t nFirst;
    uint32_t nShareSize;
    uint32_t nShares;
    CShareCountdown* pCountdown; // null when nobody waits

    TWorkItem Share(uint32_t nIndex) const
    {
        const uint32_t nStart = nFirst + nIndex * nShareSize;
        const uint32_t nEnd = nIndex + 1 == nShares ? nTotal : nStart + nShareSize;
        return MakeShareWorkItem(pfnFunc, nStart, nEnd, pUser, pCountdown);
    }
};

int CThreadWorkManager::ParallelForAsync(TRangeWorkFunc pfnFunc, uint32_t nTotal, void* pUser)
{
    return ParallelFor(pfnFunc, nTotal, pUser, 0);
}

int CThreadWorkManager::ParallelForWait(TRangeWorkFunc pfnFunc, uint32_t nTotal, void* pUser)
{
    return ParallelFor(pfnFunc, nTotal, pUser, 1);
}

int CThreadWorkManager::ParallelFor(TRangeWorkFunc pfnFunc, uint32_t nTotal, void* pUser, int bWait)
{
    const uint32_t nShares = GetNumThreads();
    if (!IsRunning() || pfnFunc == nullptr || nShares == 0)
        return 0;
    if (!bWait)
    {
        RunShares({pfnFunc, pUser, nTotal, 0, nTotal / nShares, nShares, nullptr});
        return 1;
    }

    CShareCountdown* pCountdown = AcquireCountdown();
    if (pCountdown == nullptr)
    {
        pfnFunc(0, nTotal, pUser);
        return 1;
    }
    // The caller takes the first share, so the range is cut into one share more than there are workers.
    const uint32_t nShareSize = nTotal / (nShares + 1);
    pCountdown->Start(nShares);
    RunShares({pfnFunc, pUser, nTotal, nShareSize, nShareSize, nShares, pCountdown});
    HelpUntilDone(*pCountdown);
    pCountdown->Wait();
    ReleaseCountdown(pCountdown);
    return 1;
}

CShareCountdown* CThreadWorkManager::StartJob(TRangeWorkFunc pfnFunc, void* pUser)
{
    if (!IsRunning() || pfnFunc == nullptr)
        return nullptr;
    CShareCountdown* pJob = AcquireCountdown();
    if (pJob == nullptr)
        return nullptr;
    pJob->Start(1);
    if (!EnqueueWorkItem(MakeShareWorkItem(pfnFunc, 0, 1, pUser, pJob)))
    {
        ReleaseCountdown(pJob);
        return nullptr;
    }
    m_WakeSignals.Release(1);
    return pJob;
}

void CThreadWorkManager::FinishJob(CShareCountdown* pJob)
{
    if (pJob == nullptr)
        return;
    HelpUntilDone(*pJob);
    pJob->Wait();
    // A pool stopped meanwhile ran the job as it stopped and keeps no countdowns any more.
    if (IsRunning())
        ReleaseCountdown(pJob);
    else
        delete pJob;
}

void CThreadWorkManager::RunShares(const TShareLayout& layout)
{
    // Queue what fits; once a share finds no free slot, it and the rest run here after the
    // caller's own share, so no index is skipped and the countdown reaches zero.
    uint32_t nNext = 0;
    uint32_t nQueued = 0;
    for (; nNext < layout.nShares; ++nNext)
    {
        const TWorkItem share = layout.Share(nNext);
        if (share.nStart == share.nEnd)
            ExecuteWorkItem(share);
        else if (EnqueueWorkItem(share))
            ++nQueued;
        else
            break;
    }
    // One wake-up call for all of them: waking sleepers is a trip into the kernel.
    m_WakeSignals.Release(nQueued);
    if (layout.nFirst > 0)
        layout.pfnFunc(0, layout.nFirst, layout.pUser);
    for (; nNext < layout.nShares; ++nNext)
        RunOnCaller(layout.Share(nNext));
}

// Shares that no worker has taken yet run here instead of waiting for a sleeping worker to wake,
// which takes longer than a share on a busy or virtual machine. Only this call's own shares: the
// first job of anyone else's goes back to the queue and the caller waits as before, so it is never
// held up by a long or blocking job of some other part of the game.
void CThreadWorkManager::HelpUntilDone(const CShareCountdown& countdown)
{
    while (!countdown.IsDone() && !m_bStopping.load(std::memory_order_acquire))
    {
        auto* pSlot = static_cast<TWorkItem*>(m_JobQueue.Remove());
        if (pSlot == nullptr)
            return;
        if (pSlot->pShareCountdown == &countdown)
        {
            RunWorkItem(pSlot);
            continue;
        }
        if (m_JobQueue.Add(pSlot))
        {
            // Put back behind this call's shares; wake a worker for it, as its owner did.
            m_WakeSignals.Release(1);
        }
        else
        {
            // The slot was taken meanwhile: the job runs here, as a job that finds the queue full does.
            RunWorkItem(pSlot);
        }
        return;
    }
}

CShareCountdown* CThreadWorkManager::AcquireCountdown()
{
    if (void* pCountdown = m_Countdowns.Remove())
        return static_cast<CShareCountdown*>(pCountdown);
    return new (std::nothrow) CShareCountdown;
}

void CThreadWorkManager::ReleaseCountdown(CShareCountdown* pCountdown)
{
    // A countdown that cannot be kept is lost rather than freed: a worker may still be touching it.
    m_Countdowns.Add(pCountdown);
}

void CThreadWorkManager::FreeCountdowns()
{
    while (void* pCountdown = m_Countdowns.Remove())
        delete static_cast<CShareCountdown*>(pCountdown);
}
