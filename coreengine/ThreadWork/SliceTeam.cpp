#include "coreengine/ThreadWork/SliceTeam.h"

#include "coreengine/ThreadWork/SpinWait.h"

#include <chrono>
#include <thread>

namespace
{

// A joined helper is mid-slice when the job closes; slices are short, so the caller polls for it, and
// only gives the processor away when the helper's thread was preempted.
constexpr std::chrono::microseconds kFinishPoll{5};

} // namespace

bool CSliceTeam::Open(TRangeWorkFunc pfnFunc, uint32_t nSlices, void* pUser)
{
    if (m_bBusy.exchange(true, std::memory_order_acquire))
        return false;
    m_pfnFunc = pfnFunc;
    m_pUser = pUser;
    m_nSlices = nSlices;
    m_nNextSlice.store(0, std::memory_order_relaxed);
    m_nFinished.store(0, std::memory_order_relaxed);
    const uint64_t nJob = JobOf(m_nState.load(std::memory_order_relaxed)) + 1u;
    // Publishes the fields above to every helper that joins.
    m_nState.store((nJob << 32) | kOpenBit, std::memory_order_release);
    return true;
}

uint32_t CSliceTeam::TakeSlices()
{
    uint32_t nRun = 0;
    for (;; ++nRun)
    {
        const uint32_t nSlice = m_nNextSlice.fetch_add(1, std::memory_order_relaxed);
        if (nSlice >= m_nSlices)
            return nRun;
        m_pfnFunc(nSlice, nSlice + 1, m_pUser);
    }
}

void CSliceTeam::Help(uint32_t& nSeen)
{
    uint64_t nState = m_nState.load(std::memory_order_acquire);
    for (;;)
    {
        if ((nState & kOpenBit) == 0 || JobOf(nState) == nSeen)
            return;
        if (m_nState.compare_exchange_weak(nState, nState + 1, std::memory_order_acq_rel,
                                           std::memory_order_acquire))
            break;
    }
    nSeen = JobOf(nState);
    const uint32_t nRun = TakeSlices();
    if (nRun > 0)
        m_nHelpedSlices.fetch_add(nRun, std::memory_order_relaxed);
    // The last touch of the job: once the caller sees every joined helper finished it may open the next.
    m_nFinished.fetch_add(1, std::memory_order_release);
}

void CSliceTeam::Close()
{
    const uint64_t nState = m_nState.fetch_and(~kOpenBit, std::memory_order_acq_rel);
    const uint32_t nJoined = static_cast<uint32_t>(nState & kJoinedMask);
    auto allFinished = [this, nJoined] { return m_nFinished.load(std::memory_order_acquire) == nJoined; };
    while (!SpinUntil(allFinished, kFinishPoll))
        std::this_thread::yield();
    m_bBusy.store(false, std::memory_order_release);
}
