#include "powder/Physics/CollisionPass.h"

#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PowderPhysics.h"

#include <chrono>

void CCollisionPass::Run(DynArray<CBasicBall*>& balls)
{
    RunSlices(balls, 0, static_cast<std::uint32_t>(balls.GetSize()), true);
}

void CCollisionPass::RunRange(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd)
{
    const std::uint32_t nCount = static_cast<std::uint32_t>(balls.GetSize());
    nEnd = nEnd < nCount ? nEnd : nCount;
    nFirst = nFirst < nEnd ? nFirst : nEnd;
    RunSlices(balls, nFirst, nEnd, false);
}

void CCollisionPass::RunSlices(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd,
                               bool bMayUsePool)
{
    const auto start =
        m_pNanoseconds ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    Prepare(balls, nFirst, nEnd);
    m_bUsedPool = bMayUsePool && nEnd - nFirst > kMaxSerialBalls && RunOnPool();
    if (!m_bUsedPool)
    {
        for (std::uint32_t k = 0; k < m_nSlices; ++k)
            CollideSlice(k);
    }
    Merge();
    if (m_pNanoseconds)
        *m_pNanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count();
}

void CCollisionPass::Prepare(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd)
{
    m_Setup = TCollisionPassSetup();
    m_Rules.BeginPass(m_Setup);
    const IPhysicsHost* pHost = m_World.GetHost();
    m_fStepTime = pHost ? pHost->GetStepTime() : 0.0f;
    TakeSnapshot();
    m_pBalls = &balls;
    m_nFirst = nFirst;
    m_nEnd = nEnd;
    m_nSlices = (nEnd - nFirst + kSliceBalls - 1) / kSliceBalls;
    if (m_Slices.size() < m_nSlices)
    {
        m_Slices.resize(m_nSlices);
        m_Memos.resize(m_nSlices);
    }
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        m_Slices[k].Clear();
        m_Memos[k].Forget();
    }
}

// The slices are dealt out as one run of neighbouring slices per thread (the caller's included), as
// even as the count allows; which thread visits a slice never changes its log.
bool CCollisionPass::RunOnPool()
{
    CThreadWorkManager& pool = m_pWorkManager ? *m_pWorkManager : GetThreadWorkManager();
    const std::uint32_t nThreads = pool.GetNumThreads() + 1;
    m_nJobs = m_nSlices < nThreads ? m_nSlices : nThreads;
    // A pool that is not running takes nothing; the caller then visits every slice itself.
    return pool.ParallelForWait(&CCollisionPass::RunSliceJob, m_nJobs, this) != 0;
}

int CCollisionPass::RunSliceJob(std::uint32_t nFirst, std::uint32_t nEnd, void* pContext)
{
    RestoreFloatingPointControlMode();
    CCollisionPass& pass = *static_cast<CCollisionPass*>(pContext);
    const std::uint64_t nSlices = pass.m_nSlices;
    const std::uint64_t nJobs = pass.m_nJobs;
    for (std::uint64_t job = nFirst; job < nEnd; ++job)
    {
        const std::uint32_t nFrom = static_cast<std::uint32_t>(job * nSlices / nJobs);
        const std::uint32_t nTo = static_cast<std::uint32_t>((job + 1) * nSlices / nJobs);
        for (std::uint32_t k = nFrom; k < nTo; ++k)
            pass.CollideSlice(k);
    }
    return 1;
}

void CCollisionPass::CollideSlice(std::uint32_t nSlice)
{
    TCollisionSlice& slice = m_Slices[nSlice];
    TSliceMemo& memo = m_Memos[nSlice];
    const std::uint32_t nStart = m_nFirst + nSlice * kSliceBalls;
    const std::uint32_t nStop = nStart + kSliceBalls < m_nEnd ? nStart + kSliceBalls : m_nEnd;
    DynArray<CBasicBall*>& balls = *m_pBalls;
    for (std::uint32_t i = nStart; i < nStop; ++i)
    {
        if (CBasicBall* pBall = balls[static_cast<int>(i)])
            CollideBall(*pBall, slice, memo);
    }
}

void CCollisionPass::TakeSnapshot()
{
    const CBasicBall* pBase = m_World.m_BallPool.GetData();
    const std::size_t nCapacity = static_cast<std::size_t>(m_World.m_BallPool.GetCapacity());
    m_Snapshot.resize(nCapacity);
    m_Owners.resize(nCapacity);
    m_SweepStarts.resize(nCapacity);
    m_Snapshots = {m_Snapshot.data(), m_Owners.data(), nCapacity, pBase, m_SweepStarts.data()};
    // The balls of one powder ball mostly follow one another: its owner is asked for once.
    const CPowderBall* pLastPowder = nullptr;
    TBallOwner owner;
    for (const CBasicBall* pBall : m_World.m_Balls)
    {
        const std::size_t i = static_cast<std::size_t>(pBall - pBase);
        if (i >= nCapacity)
            continue;
        if (!pBall->m_pPowder || pBall->m_pPowder != pLastPowder)
        {
            pLastPowder = pBall->m_pPowder;
            owner = m_Rules.DescribeOwner(*pBall);
        }
        m_Snapshot[i] = {pBall->m_vPos.x, pBall->m_vPos.y, pBall->m_fRadius, owner.dwBody};
        m_Owners[i] = owner;
        m_SweepStarts[i] = pBall->m_vPrevPos;
    }
}

// A record from outside the world's pool (none should be in the grid) is read directly.
TBallSnapshot CCollisionPass::SnapshotOf(const CBasicBall& ball) const
{
    const std::size_t i = static_cast<std::size_t>(&ball - m_Snapshots.pBase);
    if (i < m_Snapshots.nCount)
        return m_Snapshots.pEntries[i];
    return {ball.m_vPos.x, ball.m_vPos.y, ball.m_fRadius, m_Rules.DescribeOwner(ball).dwBody};
}
