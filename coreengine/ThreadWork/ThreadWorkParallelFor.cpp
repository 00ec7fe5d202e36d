#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include <memory>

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
    const HANDLE* phEvents; // one per share, or null

    TWorkItem Share(uint32_t nIndex) const
    {
        const uint32_t nStart = nFirst + nIndex * nShareSize;
        const uint32_t nEnd = nIndex + 1 == nShares ? nTotal : nStart + nShareSize;
        return MakeRangeWorkItem(pfnFunc, nStart, nEnd, pUser,
                                 phEvents != nullptr ? phEvents[nIndex] : nullptr);
    }
};

namespace
{

// Completion events of one ParallelForWait: on the stack for the usual worker counts.
class CShareEvents
{
public:
    explicit CShareEvents(uint32_t nCount)
        : m_phEvents(nCount <= kLocalCount ? m_local : (m_heap = std::make_unique<HANDLE[]>(nCount)).get())
    {
    }
    HANDLE* Get() { return m_phEvents; }

private:
    static constexpr uint32_t kLocalCount = 32;
    HANDLE m_local[kLocalCount] = {};
    std::unique_ptr<HANDLE[]> m_heap;
    HANDLE* m_phEvents;
};

bool IsEmptyShare(const TWorkItem& share)
{
    return share.nStart == share.nEnd;
}

// Runs a share on the calling thread; an empty share only reports itself done.
void CompleteShareHere(const TWorkItem& share)
{
    if (!IsEmptyShare(share))
        share.pfnRangeFunc(share.nStart, share.nEnd, share.pUser);
    if (share.hDoneEvent != nullptr)
        SetEvent(share.hDoneEvent);
}

} // namespace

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

    CShareEvents events(nShares);
    HANDLE* phEvents = events.Get();
    if (!AcquireEvents(phEvents, nShares))
    {
        ReleaseEvents(phEvents, nShares);
        pfnFunc(0, nTotal, pUser);
        return 1;
    }
    // The caller takes the first share, so the range is cut into one share more than there are workers.
    const uint32_t nShareSize = nTotal / (nShares + 1);
    RunShares({pfnFunc, pUser, nTotal, nShareSize, nShareSize, nShares, phEvents});
    WaitForEvents(nShares, phEvents);
    ReleaseEvents(phEvents, nShares);
    return 1;
}

void CThreadWorkManager::RunShares(const TShareLayout& layout)
{
    // Queue what fits; once a share finds no free slot, it and the rest run here after the
    // caller's own share, so no index is skipped and every event fires.
    uint32_t nNext = 0;
    for (; nNext < layout.nShares; ++nNext)
    {
        const TWorkItem share = layout.Share(nNext);
        if (IsEmptyShare(share))
            CompleteShareHere(share);
        else if (!QueueWorkItem(share))
            break;
    }
    if (layout.nFirst > 0)
        layout.pfnFunc(0, layout.nFirst, layout.pUser);
    for (; nNext < layout.nShares; ++nNext)
        CompleteShareHere(layout.Share(nNext));
}

bool CThreadWorkManager::AcquireEvents(HANDLE* phEvents, uint32_t nCount)
{
    for (uint32_t i = 0; i < nCount; ++i)
    {
        phEvents[i] = AcquireEvent();
        if (phEvents[i] == nullptr)
            return false;
    }
    return true;
}

void CThreadWorkManager::ReleaseEvents(HANDLE* phEvents, uint32_t nCount)
{
    for (uint32_t i = 0; i < nCount; ++i)
        ReleaseEvent(phEvents[i]);
}
