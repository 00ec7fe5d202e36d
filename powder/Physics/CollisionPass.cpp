#include "powder/Physics/CollisionPass.h"

#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PhysicsSlices.h"
#include "powder/Physics/PowderPhysics.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace
{
// Pass serials start at 1: a fresh memo (serial 0) belongs to no pass.
std::atomic<std::uint64_t> g_nPassSerials{1};
} // namespace

TVisitMemo& TVisitMemo::OfThread(std::uint64_t nPass)
{
    // On the heap: the columns are too large for every thread's static storage.
    thread_local std::unique_ptr<TVisitMemo> s_pMemo;
    if (!s_pMemo)
        s_pMemo = std::make_unique<TVisitMemo>();
    TVisitMemo& memo = *s_pMemo;
    if (memo.nPass != nPass)
    {
        for (TCellColumns& columns : memo.aColumns)
            columns.pCell = nullptr;
        memo.pRulesBody = nullptr;
        memo.pRulesGroup = nullptr;
        memo.nPass = nPass;
    }
    return memo;
}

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
    CThreadWorkManager& pool = WorkManager();
    m_bUsedPool = bMayUsePool && nEnd - nFirst > kMaxSerialBalls && pool.IsRunning();
    Prepare(balls, nFirst, nEnd);
    const auto nWorldBalls = static_cast<std::uint32_t>(m_World.m_Balls.GetSize());
    m_bPooledSnapshot = m_bUsedPool && nWorldBalls >= m_nMinPooledSnapshot;
    if (m_bPooledSnapshot)
    {
        auto snapshot = [this](std::uint32_t nSlice) { SnapshotSlice(nSlice); };
        RunPhysicsSlices(pool, SlicesOf(nWorldBalls, kSnapshotBalls), snapshot);
    }
    else
    {
        SnapshotSlice(0);
    }
    if (m_bUsedPool)
    {
        auto collide = [this](std::uint32_t nSlice) { CollideSlice(nSlice); };
        RunPhysicsSlices(pool, m_nSlices, collide);
    }
    else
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
    m_nPassSerial = g_nPassSerials.fetch_add(1, std::memory_order_relaxed);
    const IPhysicsHost* pHost = m_World.GetHost();
    m_fStepTime = pHost ? pHost->GetStepTime() : 0.0f;
    PrepareSnapshot();
    m_pBalls = &balls;
    m_nFirst = nFirst;
    m_nEnd = nEnd;
    m_nSlices = (nEnd - nFirst + kSliceBalls - 1) / kSliceBalls;
    if (m_Slices.size() < m_nSlices)
        m_Slices.resize(m_nSlices);
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
        m_Slices[k].Clear();
}

void CCollisionPass::CollideSlice(std::uint32_t nSlice)
{
    TCollisionSlice& slice = m_Slices[nSlice];
    TVisitMemo& memo = TVisitMemo::OfThread(m_nPassSerial);
    const std::uint32_t nStart = m_nFirst + nSlice * kSliceBalls;
    const std::uint32_t nStop = nStart + kSliceBalls < m_nEnd ? nStart + kSliceBalls : m_nEnd;
    DynArray<CBasicBall*>& balls = *m_pBalls;
    for (std::uint32_t i = nStart; i < nStop; ++i)
    {
        if (CBasicBall* pBall = balls[static_cast<int>(i)])
            CollideBall(*pBall, slice, memo);
    }
}

CThreadWorkManager& CCollisionPass::WorkManager() const
{
    return m_pWorkManager ? *m_pWorkManager : GetThreadWorkManager();
}

void CCollisionPass::PrepareSnapshot()
{
    const CBasicBall* pBase = m_World.m_BallPool.GetData();
    const std::size_t nCapacity = static_cast<std::size_t>(m_World.m_BallPool.GetCapacity());
    m_Snapshot.resize(nCapacity);
    m_Owners.resize(nCapacity);
    m_SweepStarts.resize(nCapacity);
    m_Snapshots = {m_Snapshot.data(), m_Owners.data(), nCapacity, pBase, m_SweepStarts.data()};
}

// Slice k of the world's balls (all of them when the snapshot is taken here): the entries of different balls
// never share a place, so slices are taken apart.
void CCollisionPass::SnapshotSlice(std::uint32_t nSlice)
{
    const CBasicBall* pBase = m_Snapshots.pBase;
    const std::size_t nCapacity = m_Snapshots.nCount;
    const int nCount = m_World.m_Balls.GetSize();
    const int nFirst = m_bPooledSnapshot ? static_cast<int>(nSlice * kSnapshotBalls) : 0;
    const int nEnd = m_bPooledSnapshot && nCount - nFirst > static_cast<int>(kSnapshotBalls)
                         ? nFirst + static_cast<int>(kSnapshotBalls)
                         : nCount;
    // The balls of one powder ball mostly follow one another: its owner is asked for once.
    const CPowderBall* pLastPowder = nullptr;
    TBallOwner owner;
    for (int k = nFirst; k < nEnd; ++k)
    {
        const CBasicBall* pBall = m_World.m_Balls[k];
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
