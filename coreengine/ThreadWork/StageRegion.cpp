#include "coreengine/ThreadWork/StageRegion.h"

#include <emmintrin.h>
#include <thread>

namespace
{

// Waits between stages: the next stage usually comes within microseconds (the rest of a stage's
// blocks, or a short serial stretch of the holder), so the wait begins with the pause hint; past this
// many polls the thread gives its processor away on every poll, which on a machine with more
// runnable threads than processors lets the threads that hold blocks run.
constexpr uint32_t kPausedPolls = 512;

thread_local const CStageRegion* t_pHeldRegion = nullptr;

void IdlePoll(uint32_t& nPolls)
{
    if (nPolls < kPausedPolls)
    {
        ++nPolls;
        _mm_pause();
    }
    else
    {
        std::this_thread::yield();
    }
}

} // namespace

CStageRegion::CStageRegion() : m_pShares(std::make_unique<TShare[]>(1)) {}

void CStageRegion::SetThreadCount(uint32_t nThreads)
{
    m_nShares = nThreads > 0 ? nThreads : 1;
    m_pShares = std::make_unique<TShare[]>(m_nShares);
}

bool CStageRegion::Open()
{
    if (m_bHeld.exchange(true, std::memory_order_acquire))
        return false;
    t_pHeldRegion = this;
    m_bOpen.store(true, std::memory_order_release);
    return true;
}

void CStageRegion::Close()
{
    m_bOpen.store(false, std::memory_order_release);
    t_pHeldRegion = nullptr;
    m_bHeld.store(false, std::memory_order_release);
}

bool CStageRegion::IsHeldHere() const
{
    return t_pHeldRegion == this;
}

void CStageRegion::Run(const TWorkStage* pStages, uint32_t nStages, const TIdleWork& holderIdle)
{
    m_Stages.clear();
    for (uint32_t i = 0; i < nStages; ++i)
    {
        if (pStages[i].nBlocks == 0 || pStages[i].pfnFunc == nullptr)
            continue;
        TStageInfo& info = m_Stages.emplace_back();
        info.stage = pStages[i];
        info.nPerBlock = (info.stage.nBlocks + kMaxRegionBlocks - 1) / kMaxRegionBlocks;
        info.nRegionBlocks = (info.stage.nBlocks + info.nPerBlock - 1) / info.nPerBlock;
    }
    if (m_Stages.empty())
        return;
    m_nFirstStage = m_nNextStage;
    m_nNextStage += static_cast<uint32_t>(m_Stages.size());
    for (std::size_t i = 0; i < m_Stages.size(); ++i)
    {
        m_nPublished += m_Stages[i].nRegionBlocks;
        m_Stages[i].nTarget = m_nPublished;
        if (i + 1 < m_Stages.size())
        {
            m_Stages[i].pNext = &m_Stages[i + 1];
            m_Stages[i].nNextStage = m_nFirstStage + static_cast<uint32_t>(i) + 1u;
        }
    }
    const uint64_t nEnd = m_nPublished;
    Publish(m_nFirstStage, m_Stages[0]);

    uint32_t nPolls = 0;
    TSweep sweep;
    bool bIdleTried = false;
    uint32_t nIdleTriedStage = 0;
    for (;;)
    {
        if (m_nFinished.load(std::memory_order_acquire) == nEnd)
            return;
        if (sweep.bSpent && m_nStage.load(std::memory_order_acquire) == sweep.nSpent)
        {
            // Only once the pause polls are spent: a stage that ends within them costs no more.
            const bool bTried = bIdleTried && nIdleTriedStage == sweep.nSpent;
            if (nPolls >= kPausedPolls && !bTried && holderIdle.pfnFunc)
            {
                if (holderIdle.pfnFunc(holderIdle.pUser))
                {
                    nPolls = 0;
                }
                else
                {
                    bIdleTried = true;
                    nIdleTriedStage = sweep.nSpent;
                }
                continue;
            }
            IdlePoll(nPolls);
            continue;
        }
        if (RunOneBlock(sweep))
            nPolls = 0;
    }
}

void CStageRegion::Serve(uint32_t nThread, const std::atomic<bool>& bStop, std::atomic<uint64_t>& nBlocksRun,
                         const TIdleWork& idle)
{
    uint32_t nPolls = 0;
    TSweep sweep;
    sweep.nThread = nThread;
    for (;;)
    {
        if (sweep.bSpent && m_nStage.load(std::memory_order_acquire) == sweep.nSpent)
        {
            if (!m_bOpen.load(std::memory_order_acquire) || bStop.load(std::memory_order_relaxed))
                return;
            if (idle.pfnFunc && idle.pfnFunc(idle.pUser))
                nPolls = 0;
            else
                IdlePoll(nPolls);
            continue;
        }
        if (RunOneBlock(sweep))
        {
            nBlocksRun.store(nBlocksRun.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            nPolls = 0;
        }
    }
}

void CStageRegion::Publish(uint32_t nStage, const TStageInfo& info)
{
    for (uint32_t k = 0; k < m_nShares; ++k)
    {
        const uint32_t nBlocks = ShareStart(info.nRegionBlocks, k + 1) - ShareStart(info.nRegionBlocks, k);
        m_pShares[k].nWord.store(Pack(nStage, nBlocks), std::memory_order_release);
    }
    m_nStage.store(nStage, std::memory_order_release);
}

bool CStageRegion::RunOneBlock(TSweep& sweep)
{
    const uint32_t nStage = m_nStage.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < m_nShares; ++i)
    {
        const uint32_t nShare = (sweep.nThread + i) % m_nShares;
        uint64_t nTaken = 0;
        if (TakeBlock(nShare, nStage, nTaken))
        {
            RunBlock(nShare, nTaken);
            return true;
        }
    }
    sweep.bSpent = true;
    sweep.nSpent = nStage;
    return false;
}

bool CStageRegion::TakeBlock(uint32_t nShare, uint32_t nStage, uint64_t& nTaken)
{
    std::atomic<uint64_t>& word = m_pShares[nShare].nWord;
    // A plain read first: a share that is spent is not written again, so its next-block field grows
    // past its block count by at most one failed take per thread.
    const uint64_t nSeen = word.load(std::memory_order_relaxed);
    if (StageOf(nSeen) != nStage || NextOf(nSeen) >= BlocksOf(nSeen))
        return false;
    nTaken = word.fetch_add(1, std::memory_order_acq_rel);
    return NextOf(nTaken) < BlocksOf(nTaken);
}

void CStageRegion::RunBlock(uint32_t nShare, uint64_t nTaken)
{
    // The block exists, so its stage is not over: the list's entries stay put until it is counted.
    const TStageInfo& info = m_Stages[StageOf(nTaken) - m_nFirstStage];
    const uint32_t nFirst = (ShareStart(info.nRegionBlocks, nShare) + NextOf(nTaken)) * info.nPerBlock;
    const uint32_t nLast =
        nFirst + info.nPerBlock < info.stage.nBlocks ? nFirst + info.nPerBlock : info.stage.nBlocks;
    for (uint32_t k = nFirst; k < nLast; ++k)
        info.stage.pfnFunc(k, k + 1, info.stage.pUser);
    const uint64_t nTarget = info.nTarget;
    const TStageInfo* pNext = info.pNext;
    const uint32_t nNextStage = info.nNextStage;
    // Everything the block wrote is released with its count; the thread that counts a stage's last
    // block sees every block of the stage, and passes them on with the next stage's words. Until then
    // the list is not over, so the next stage's entry is still there.
    if (m_nFinished.fetch_add(1, std::memory_order_acq_rel) + 1 == nTarget && pNext)
        Publish(nNextStage, *pNext);
}
