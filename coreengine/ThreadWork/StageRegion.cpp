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
    m_nShares = nThreads == 0 ? 1 : nThreads < kMaxShares ? nThreads : kMaxShares;
    m_pShares = std::make_unique<TShare[]>(m_nShares);
    ResetShares();
}

void CStageRegion::ResetShares()
{
    // As a stage that is over: nothing to take, nothing finished, no node waiting. Stage numbers are
    // compared by distance, so no share may fall half the range of stage numbers behind.
    const uint32_t nOver = m_nNextStage - 1;
    for (uint32_t k = 0; k < m_nShares; ++k)
    {
        TShare& share = m_pShares[k];
        share.nWord.store(Pack(nOver, 0), std::memory_order_relaxed);
        share.nFinished.store(Pack(nOver, 0), std::memory_order_relaxed);
        for (std::atomic<uint32_t>& node : share.nNodes)
            node.store(nOver, std::memory_order_relaxed);
    }
    m_nResetStage = nOver;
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
    // No list runs, so the shares are at rest but for the failed takes of threads that were held up.
    if (m_nNextStage - m_nResetStage > kResetInterval)
        ResetShares();
    m_nFirstStage = m_nNextStage;
    m_nNextStage += static_cast<uint32_t>(m_Stages.size());
    const uint32_t nLast = m_nNextStage - 1;
    m_nCurrent.store(Pack(m_nFirstStage, m_Stages[0].nRegionBlocks), std::memory_order_release);

    uint32_t nPolls = 0;
    TSweep sweep;
    bool bIdleTried = false;
    uint32_t nIdleTriedStage = 0;
    for (;;)
    {
        if (m_nListEnd.load(std::memory_order_acquire) == nLast)
            return;
        if (sweep.bSpent && StageOf(m_nCurrent.load(std::memory_order_acquire)) == sweep.nSpent)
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
        if (sweep.bSpent && StageOf(m_nCurrent.load(std::memory_order_acquire)) == sweep.nSpent)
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

bool CStageRegion::RunOneBlock(TSweep& sweep)
{
    const uint64_t nCurrent = m_nCurrent.load(std::memory_order_acquire);
    uint32_t nStage = 0;
    uint32_t nPlace = 0;
    // The thread's own share from its start, then the shares before it, nearest first, from their ends.
    const uint32_t nOwn = sweep.nThread % m_nShares;
    for (uint32_t i = 0; i < m_nShares; ++i)
    {
        const uint32_t nShare = (nOwn + m_nShares - i) % m_nShares;
        if (TakeBlock(nShare, nCurrent, i != 0, nStage, nPlace))
        {
            RunBlock(nShare, nStage, nPlace);
            return true;
        }
    }
    sweep.bSpent = true;
    sweep.nSpent = StageOf(nCurrent);
    return false;
}

bool CStageRegion::TakeBlock(uint32_t nShare, uint64_t nCurrent, bool bFromEnd, uint32_t& nStageTaken,
                             uint32_t& nPlace)
{
    std::atomic<uint64_t>& word = m_pShares[nShare].nWord;
    const uint32_t nStage = StageOf(nCurrent);
    // A plain read first: a share that is spent is not written again until its next stage, so its
    // next-block field grows past its end by at most one failed take per thread.
    uint64_t nSeen = word.load(std::memory_order_relaxed);
    if (StageOf(nSeen) != nStage)
    {
        // A share a stage ahead belongs to a thread that saw a later stage than this one, which was
        // held up since; setting it up again would run its blocks twice.
        if (!IsBefore(StageOf(nSeen), nStage))
            return false;
        const uint32_t nBlocks = BlocksIn(LowOf(nCurrent), nShare, nShare + 1);
        if (nBlocks == 0)
            return false;
        // Set up with its first block taken, or its last.
        const uint64_t nSetUp =
            bFromEnd ? Pack(nStage, (nBlocks - 1) << 16) : Pack(nStage, nBlocks << 16) + 1;
        if (word.compare_exchange_strong(nSeen, nSetUp, std::memory_order_acq_rel, std::memory_order_relaxed))
        {
            nStageTaken = nStage;
            nPlace = bFromEnd ? nBlocks - 1 : 0;
            return true;
        }
        if (StageOf(nSeen) != nStage)
            return false;
    }
    if (!bFromEnd)
    {
        if (NextOf(nSeen) >= EndOf(nSeen))
            return false;
        // The share may have been set up for a later stage meanwhile: the block taken is then one of
        // that stage's.
        const uint64_t nTaken = word.fetch_add(1, std::memory_order_acq_rel);
        nStageTaken = StageOf(nTaken);
        nPlace = NextOf(nTaken);
        return NextOf(nTaken) < EndOf(nTaken);
    }
    // From the end: the end moves down by one while it stays past the next block. A failed exchange
    // leaves the word's current value in nSeen.
    while (StageOf(nSeen) == nStage && NextOf(nSeen) < EndOf(nSeen))
    {
        if (word.compare_exchange_weak(nSeen, nSeen - (uint64_t{1} << 16), std::memory_order_acq_rel,
                                       std::memory_order_relaxed))
        {
            nStageTaken = nStage;
            nPlace = EndOf(nSeen) - 1;
            return true;
        }
    }
    return false;
}

void CStageRegion::RunBlock(uint32_t nShare, uint32_t nStage, uint32_t nPlace)
{
    // The block exists, so its stage is not over: the list's entries stay put until it is counted.
    const TStageInfo& info = m_Stages[nStage - m_nFirstStage];
    const uint32_t nRegionBlocks = info.nRegionBlocks;
    const uint32_t nFirst = (ShareStart(nRegionBlocks, nShare) + nPlace) * info.nPerBlock;
    const uint32_t nLast =
        nFirst + info.nPerBlock < info.stage.nBlocks ? nFirst + info.nPerBlock : info.stage.nBlocks;
    for (uint32_t k = nFirst; k < nLast; ++k)
        info.stage.pfnFunc(k, k + 1, info.stage.pUser);
    // Once the count no longer waits for this thread the list may end; the thread that completes the
    // stage holds it open until it has handed over.
    if (CountFinished(nShare, nStage, BlocksIn(nRegionBlocks, nShare, nShare + 1)) &&
        CompleteShare(nShare, nStage, nRegionBlocks))
        EndStage(nStage);
}

bool CStageRegion::CountFinished(uint32_t nShare, uint32_t nStage, uint32_t nShareBlocks)
{
    // Everything the block wrote is released with its count, and whoever counts the share's last
    // block sees all of the share's. A count of an earlier stage is over: its stage ended first.
    std::atomic<uint64_t>& finished = m_pShares[nShare].nFinished;
    uint64_t nSeen = finished.load(std::memory_order_relaxed);
    for (;;)
    {
        const uint32_t nCount = (StageOf(nSeen) == nStage ? LowOf(nSeen) : 0) + 1;
        if (finished.compare_exchange_weak(nSeen, Pack(nStage, nCount), std::memory_order_acq_rel,
                                           std::memory_order_relaxed))
            return nCount == nShareBlocks;
    }
}

bool CStageRegion::CompleteShare(uint32_t nShare, uint32_t nStage, uint32_t nRegionBlocks)
{
    for (uint32_t nLevel = 0; (1u << nLevel) < m_nShares; ++nLevel)
    {
        const uint32_t nSpan = 1u << nLevel;
        const uint32_t nLeft = nShare & ~(2 * nSpan - 1);
        const uint32_t nRight = nLeft + nSpan;
        // A half without blocks in this stage never arrives.
        if (BlocksIn(nRegionBlocks, nLeft, nRight) == 0 ||
            BlocksIn(nRegionBlocks, nRight, nRight + nSpan) == 0)
            continue;
        // The first of the two halves to complete stops here; the second carries both on, with all
        // that both wrote.
        if (m_pShares[nLeft].nNodes[nLevel].exchange(nStage, std::memory_order_acq_rel) != nStage)
            return false;
    }
    return true;
}

void CStageRegion::EndStage(uint32_t nStage)
{
    const uint32_t nIndex = nStage - m_nFirstStage;
    if (nIndex + 1 < m_Stages.size())
        m_nCurrent.store(Pack(nStage + 1, m_Stages[nIndex + 1].nRegionBlocks), std::memory_order_release);
    else
        m_nListEnd.store(nStage, std::memory_order_release);
}
