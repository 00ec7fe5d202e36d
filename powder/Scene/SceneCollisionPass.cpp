/*
 * Drives a collision pass in three stages: freeze the rules and ball positions, visit the balls
 * slice by slice, then merge the slice logs. The visits may be spread over worker threads because
 * they share just the frozen data and write to a log and memo picked by slice number. Preparation
 * must be finished before the first visit, and all visits before the merge, which runs on the
 * calling thread.
 */
#include "powder/Scene/SceneCollisionPass.h"

#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"

int CGameScene::CollideBalls(std::uint32_t nFirst, std::uint32_t nEnd, DynArray<CBasicBall*>* pBalls)
{
    if (!pBalls)
        return 0;
    m_CollisionPass.RunRange(*pBalls, nFirst, nEnd);
    return 1;
}

void CSceneCollisionPass::Run(DynArray<CBasicBall*>& balls)
{
    const std::uint32_t nCount = static_cast<std::uint32_t>(balls.GetSize());
    Prepare(balls, 0, nCount);
    // Up to 120 balls the pool is not even asked. When it refuses the work, the loop below starts
    // again from slice 0, which relies on the pool having visited none; otherwise balls would be
    // collided and logged twice.
    m_bUsedPool = nCount > kMaxSerialBalls && RunOnPool();
    if (!m_bUsedPool)
    {
        for (std::uint32_t k = 0; k < m_nSlices; ++k)
            CollideSlice(k);
    }
    Merge();
}

void CSceneCollisionPass::RunRange(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd)
{
    const std::uint32_t nCount = static_cast<std::uint32_t>(balls.GetSize());
    // The end is clamped first and the start against the clamped end, so nEnd - nFirst cannot go
    // below zero: for 100 balls, the range 120 to 150 becomes 100 to 100 and gives no slices.
    nEnd = nEnd < nCount ? nEnd : nCount;
    nFirst = nFirst < nEnd ? nFirst : nEnd;
    Prepare(balls, nFirst, nEnd);
    m_bUsedPool = false;
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
        CollideSlice(k);
    Merge();
}

void CSceneCollisionPass::Prepare(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd)
{
    m_Rules = CaptureCollisionRules(m_Scene);
    TakeSnapshot();
    m_pBalls = &balls;
    m_nFirst = nFirst;
    m_nEnd = nEnd;
    // Rounds up, so a partly filled last slice counts: 121 balls give 152 / 32 = 4 slices, and an
    // empty range gives 31 / 32 = 0.
    m_nSlices = (nEnd - nFirst + kSliceBalls - 1) / kSliceBalls;
    // Logs and memos grow together and never shrink, so one size test serves both. Growing has to
    // happen here, before the jobs take references to the elements.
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
bool CSceneCollisionPass::RunOnPool()
{
    CThreadWorkManager& pool = m_pWorkManager ? *m_pWorkManager : GetThreadWorkManager();
    const std::uint32_t nThreads = pool.GetNumThreads() + 1;
    // No more jobs than slices, so no job is left without work.
    m_nJobs = m_nSlices < nThreads ? m_nSlices : nThreads;
    // A pool that is not running takes nothing; the caller then visits every slice itself.
    return pool.ParallelForWait(&CSceneCollisionPass::RunSliceJob, m_nJobs, this) != 0;
}

int CSceneCollisionPass::RunSliceJob(std::uint32_t nFirst, std::uint32_t nEnd, void* pContext)
{
    // The floating-point control mode belongs to a thread, so it is restored on whichever thread
    // runs the job; a differing mode could change the results.
    RestoreFloatingPointControlMode();
    CSceneCollisionPass& pass = *static_cast<CSceneCollisionPass*>(pContext);
    const std::uint64_t nSlices = pass.m_nSlices;
    const std::uint64_t nJobs = pass.m_nJobs;
    for (std::uint64_t job = nFirst; job < nEnd; ++job)
    {
        // A job ends where the next one begins, so no slice is missed or visited twice: 10 slices
        // over 4 jobs split at 0, 2, 5, 7 and 10. The product is formed in 64 bits to keep it from
        // overflowing.
        const std::uint32_t nFrom = static_cast<std::uint32_t>(job * nSlices / nJobs);
        const std::uint32_t nTo = static_cast<std::uint32_t>((job + 1) * nSlices / nJobs);
        for (std::uint32_t k = nFrom; k < nTo; ++k)
            pass.CollideSlice(k);
    }
    return 1;
}

void CSceneCollisionPass::CollideSlice(std::uint32_t nSlice)
{
    TCollisionSlice& slice = m_Slices[nSlice];
    TSliceMemo& memo = m_Memos[nSlice];
    const std::uint32_t nStart = m_nFirst + nSlice * kSliceBalls;
    // The last slice may be short: for the range 0 to 70, slice 2 covers 64 to 69.
    const std::uint32_t nStop = nStart + kSliceBalls < m_nEnd ? nStart + kSliceBalls : m_nEnd;
    DynArray<CBasicBall*>& balls = *m_pBalls;
    for (std::uint32_t i = nStart; i < nStop; ++i)
    {
        if (CBasicBall* pBall = balls[static_cast<int>(i)])
            CollideBall(*pBall, slice, memo);
    }
}

void CSceneCollisionPass::TakeSnapshot()
{
    m_pPowderBase = m_Scene.m_PowderPool.GetData();
    m_nPowderCapacity = static_cast<std::size_t>(m_Scene.m_PowderPool.GetCapacity());
    CPowderPhysics& physics = *m_Scene.m_pPhysics;
    const CBasicBall* pBase = physics.m_BallPool.GetData();
    const std::size_t nCapacity = static_cast<std::size_t>(physics.m_BallPool.GetCapacity());
    // Sized by pool capacity, not by ball count, because entries are found by a ball's place in
    // the pool. The raw pointers stored below must be taken after both resizes, which may move the
    // arrays.
    m_Snapshot.resize(nCapacity);
    m_Owners.resize(nCapacity);
    m_Snapshots = {m_Snapshot.data(), m_Owners.data(), nCapacity, pBase};
    // The balls of one powder ball mostly follow one another: its body and owner are read once.
    const CPowderBall* pLastPowder = nullptr;
    std::uint32_t dwBody = TBallSnapshot::kNoBody;
    TBallOwner owner{nullptr, -1, 0};
    for (const CBasicBall* pBall : physics.m_Balls)
    {
        const std::size_t i = static_cast<std::size_t>(pBall - pBase);
        // A ball lying before the pool's base gives a negative difference that turns into a huge
        // unsigned value, so this one test rejects both sides.
        if (i >= nCapacity)
            continue;
        if (!pBall->m_pPowder || pBall->m_pPowder != pLastPowder)
        {
            pLastPowder = pBall->m_pPowder;
            dwBody = BodyOf(pLastPowder);
            owner = ReadOwner(*pBall);
        }
        m_Snapshot[i] = {pBall->m_vPos.x, pBall->m_vPos.y, pBall->m_fRadius, dwBody};
        m_Owners[i] = owner;
    }
}

TBallOwner ReadOwner(const CBasicBall& ball)
{
    const CPowderGroup* pGroup = ball.m_pPowder ? ball.m_pPowder->m_pGroup : nullptr;
    return pGroup ? TBallOwner{pGroup, pGroup->m_nSceneIndex, pGroup->m_nJellyType}
                  : TBallOwner{nullptr, -1, 0};
}

std::uint32_t CSceneCollisionPass::BodyOf(const CPowderBall* pPowder) const
{
    const std::size_t i = static_cast<std::size_t>(pPowder - m_pPowderBase);
    return pPowder && i < m_nPowderCapacity ? static_cast<std::uint32_t>(i) : TBallSnapshot::kNoBody;
}

// A record from outside the world's pool (none should be in the grid) is read directly.
TBallSnapshot CSceneCollisionPass::SnapshotOf(const CBasicBall& ball) const
{
    const std::size_t i = static_cast<std::size_t>(&ball - m_Snapshots.pBase);
    if (i < m_Snapshots.nCount)
        return m_Snapshots.pEntries[i];
    return {ball.m_vPos.x, ball.m_vPos.y, ball.m_fRadius, BodyOf(ball.m_pPowder)};
}

TBallOwner CSceneCollisionPass::OwnerOf(const CBasicBall& ball) const
{
    // Works for balls in the pool through the snapshot and falls back to the records for others;
    // entries are refreshed just for registered balls, so an unregistered one in the pool would
    // get an old entry.
    const std::size_t i = static_cast<std::size_t>(&ball - m_Snapshots.pBase);
    return i < m_Snapshots.nCount ? m_Snapshots.pOwners[i] : ReadOwner(ball);
}
