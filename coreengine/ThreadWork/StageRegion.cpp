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
    }
    if (m_Stages.empty())
        return;
    m_nFirstStage = m_nNextStage;
    m_nNextStage += static_cast<uint32_t>(m_Stages.size());
    auto regionBlocks = [](const TStageInfo& info)
    { return (info.stage.nBlocks + info.nPerBlock - 1) / info.nPerBlock; };
    for (std::size_t i = 0; i < m_Stages.size(); ++i)
    {
        m_nPublished += regionBlocks(m_Stages[i]);
        m_Stages[i].nTarget = m_nPublished;
        if (i + 1 < m_Stages.size())
            m_Stages[i].nNextWord =
                Pack(m_nFirstStage + static_cast<uint32_t>(i) + 1u, regionBlocks(m_Stages[i + 1]));
    }
    const uint64_t nEnd = m_nPublished;
    // Publishes the list with its first stage.
    m_nWord.store(Pack(m_nFirstStage, regionBlocks(m_Stages[0])), std::memory_order_release);

    uint32_t nPolls = 0;
    uint32_t nSpentStage = m_nFirstStage - 1u;
    uint32_t nIdleTriedStage = nSpentStage;
    for (;;)
    {
        if (m_nFinished.load(std::memory_order_acquire) == nEnd)
            return;
        if (StageOf(m_nWord.load(std::memory_order_acquire)) == nSpentStage)
        {
            // Only once the pause polls are spent: a stage that ends within them costs no more.
            if (nPolls >= kPausedPolls && nIdleTriedStage != nSpentStage && holderIdle.pfnFunc)
            {
                if (holderIdle.pfnFunc(holderIdle.pUser))
                    nPolls = 0;
                else
                    nIdleTriedStage = nSpentStage;
                continue;
            }
            IdlePoll(nPolls);
            continue;
        }
        uint64_t nTaken = 0;
        if (TakeBlock(nTaken))
        {
            RunBlock(nTaken);
            nPolls = 0;
        }
        else
        {
            nSpentStage = StageOf(nTaken);
        }
    }
}

void CStageRegion::Serve(const std::atomic<bool>& bStop, std::atomic<uint64_t>& nBlocksRun,
                         const TIdleWork& idle)
{
    uint32_t nPolls = 0;
    bool bSpent = false;
    uint32_t nSpentStage = 0;
    for (;;)
    {
        if (bSpent && StageOf(m_nWord.load(std::memory_order_acquire)) == nSpentStage)
        {
            if (!m_bOpen.load(std::memory_order_acquire) || bStop.load(std::memory_order_relaxed))
                return;
            if (idle.pfnFunc && idle.pfnFunc(idle.pUser))
                nPolls = 0;
            else
                IdlePoll(nPolls);
            continue;
        }
        uint64_t nTaken = 0;
        if (TakeBlock(nTaken))
        {
            RunBlock(nTaken);
            nBlocksRun.store(nBlocksRun.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            nPolls = 0;
        }
        else
        {
            bSpent = true;
            nSpentStage = StageOf(nTaken);
        }
    }
}

bool CStageRegion::TakeBlock(uint64_t& nTaken)
{
    nTaken = m_nWord.fetch_add(1, std::memory_order_acq_rel);
    return NextOf(nTaken) < BlocksOf(nTaken);
}

void CStageRegion::RunBlock(uint64_t nTaken)
{
    // The block exists, so its stage is not over: the list's entries stay put until it is counted.
    const TStageInfo& info = m_Stages[StageOf(nTaken) - m_nFirstStage];
    const uint32_t nFirst = NextOf(nTaken) * info.nPerBlock;
    const uint32_t nLast =
        nFirst + info.nPerBlock < info.stage.nBlocks ? nFirst + info.nPerBlock : info.stage.nBlocks;
    for (uint32_t k = nFirst; k < nLast; ++k)
        info.stage.pfnFunc(k, k + 1, info.stage.pUser);
    const uint64_t nTarget = info.nTarget;
    const uint64_t nNextWord = info.nNextWord;
    // Everything the block wrote is released with its count; the thread that counts a stage's last
    // block sees every block of the stage, and passes them on with the next stage's word.
    if (m_nFinished.fetch_add(1, std::memory_order_acq_rel) + 1 == nTarget && nNextWord != 0)
        m_nWord.store(nNextWord, std::memory_order_release);
}
