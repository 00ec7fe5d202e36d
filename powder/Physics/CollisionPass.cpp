#include "powder/Physics/CollisionPass.h"

#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/GroupPressure.h"
#include "powder/Physics/PhysicsClock.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PhysicsStages.h"
#include "powder/Physics/PowderPhysics.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <type_traits>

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

bool CCollisionPass::UsesPool(const CThreadWorkManager& pool, std::uint32_t nBalls)
{
    return nBalls > kMaxSerialBalls && pool.IsRunning();
}

void CCollisionPass::Run(DynArray<CBasicBall*>& balls)
{
    RunAlone(balls, 0, static_cast<std::uint32_t>(balls.GetSize()), true);
}

void CCollisionPass::RunRange(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd)
{
    const std::uint32_t nCount = static_cast<std::uint32_t>(balls.GetSize());
    nEnd = nEnd < nCount ? nEnd : nCount;
    nFirst = nFirst < nEnd ? nFirst : nEnd;
    RunAlone(balls, nFirst, nEnd, false);
}

void CCollisionPass::RunAlone(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd,
                              bool bMayUsePool)
{
    CThreadWorkManager& pool = WorkManager();
    const bool bPool = bMayUsePool && UsesPool(pool, nEnd - nFirst);
    TPhysicsStages stages(2);
    Prepare(balls, nFirst, nEnd, bPool, stages[0], stages[1]);
    if (bPool)
        pool.RunStages(stages.data(), static_cast<std::uint32_t>(stages.size()));
    else
        RunStagesHere(stages);
    Finish();
}

void CCollisionPass::Begin(DynArray<CBasicBall*>& balls, bool bPool, TWorkStage& snapshot, TWorkStage& visits)
{
    Prepare(balls, 0, static_cast<std::uint32_t>(balls.GetSize()), bPool, snapshot, visits);
}

void CCollisionPass::Prepare(DynArray<CBasicBall*>& balls, std::uint32_t nFirst, std::uint32_t nEnd,
                             bool bPool, TWorkStage& snapshot, TWorkStage& visits)
{
    const std::int64_t nStart = m_pNanoseconds ? PhysicsNowNanoseconds() : 0;
    m_bUsedPool = bPool;
    m_Setup = TCollisionPassSetup();
    m_Rules.BeginPass(m_Setup);
    m_nPressureGroups = m_Setup.pPressure ? m_Setup.pPressure->GetGroupCount() : 0;
    m_nPassSerial = g_nPassSerials.fetch_add(1, std::memory_order_relaxed);
    const IPhysicsHost* pHost = m_World.GetHost();
    m_fStepTime = pHost ? pHost->GetStepTime() : 0.0f;
    PrepareSnapshot();
    m_pBalls = &balls;
    m_nFirst = nFirst;
    m_nEnd = nEnd;
    m_nSlices = BlocksOf(nEnd - nFirst, m_nSliceBalls);
    // Each slice is emptied by the thread that visits it: written here, its line would move to this
    // thread and back to the visiting one.
    if (m_Slices.size() < m_nSlices)
        m_Slices.resize(m_nSlices);
    if (m_SliceRows.size() < m_nSlices)
        m_SliceRows.resize(m_nSlices);
    // At most as many blocks of the visits as slices.
    if (m_BlockRows.size() < m_nSlices)
        m_BlockRows.resize(m_nSlices);
    m_bLoggedEvents.store(false, std::memory_order_relaxed);
    const auto nWorldBalls = static_cast<std::uint32_t>(m_World.m_Balls.GetSize());
    m_bPooledSnapshot = bPool && nWorldBalls >= m_nMinPooledSnapshot;
    m_nSnapshotBlockBalls = m_nSnapshotBalls ? m_nSnapshotBalls : PooledBlockBalls(nWorldBalls);
    const std::uint32_t nSnapshotBlocks =
        m_bPooledSnapshot ? BlocksOf(nWorldBalls, m_nSnapshotBlockBalls) : 1;
    m_SnapshotNanoseconds.assign(m_pNanoseconds ? nSnapshotBlocks : 0, 0);
    snapshot = PhysicsStage(m_SnapshotStage, nSnapshotBlocks);
    // Unpooled, the visits are one block: the caller runs them in order.
    m_nSlicesPerBlock = bPool ? PooledSlicesPerBlock(m_nSlices) : (m_nSlices > 0 ? m_nSlices : 1);
    visits = PhysicsStage(m_CollideStage, BlocksOf(m_nSlices, m_nSlicesPerBlock));
    m_nPrepareNanoseconds = m_pNanoseconds ? PhysicsNowNanoseconds() - nStart : 0;
}

// Each block taken costs two writes to words every thread of the region shares, and a thread that
// takes consecutive slices finds the cells of the last ones still in its caches; blocks of one slice
// leave neither advantage. Large passes take a few slices per block, while keeping enough blocks for
// every thread to end the stage at about the same time. Any grouping gives the same bits.
std::uint32_t CCollisionPass::PooledSlicesPerBlock(std::uint32_t nSlices)
{
    const std::uint32_t nPerBlock = nSlices / kMinPooledVisitBlocks;
    return nPerBlock < 1 ? 1 : (nPerBlock > kMaxSlicesPerBlock ? kMaxSlicesPerBlock : nPerBlock);
}

std::uint32_t CCollisionPass::PooledBlockBalls(std::uint32_t nBalls)
{
    return PooledSlicesPerBlock(BlocksOf(nBalls, kSliceBalls)) * kSliceBalls;
}

void CCollisionPass::TSnapshotStage::operator()(std::uint32_t nSlice) const
{
    CCollisionPass& pass = *pPass;
    const std::int64_t nStart = pass.m_pNanoseconds ? PhysicsNowNanoseconds() : 0;
    pass.SnapshotSlice(nSlice);
    if (pass.m_pNanoseconds)
        pass.m_SnapshotNanoseconds[nSlice] = PhysicsNowNanoseconds() - nStart;
}

void CCollisionPass::TCollideStage::operator()(std::uint32_t nBlock) const
{
    CCollisionPass& pass = *pPass;
    const std::uint32_t nFirst = nBlock * pass.m_nSlicesPerBlock;
    const std::uint32_t nEnd =
        nFirst + pass.m_nSlicesPerBlock < pass.m_nSlices ? nFirst + pass.m_nSlicesPerBlock : pass.m_nSlices;
    // The block is timed as a whole, its time kept with its first slice: read around every slice, the
    // clock took a noticeable share of what it measured (the calling thread's one block holds every slice).
    const std::int64_t nStart = pass.m_pNanoseconds ? PhysicsNowNanoseconds() : 0;
    // A slice ends where the next one starts: the boundaries inside the block are found once.
    std::uint32_t nFirstBall = nFirst < nEnd ? pass.SliceStart(nFirst) : 0;
    bool bEvents = false;
    TSliceRows blockRows = kNoRows;
    for (std::uint32_t k = nFirst; k < nEnd; ++k)
    {
        const std::uint32_t nStopBall = pass.SliceStart(k + 1);
        TCollisionSlice& slice = pass.m_Slices[k];
        slice.Clear();
        pass.CollideSlice(k, nFirstBall, nStopBall);
        nFirstBall = nStopBall;
        bEvents = bEvents || !slice.events.empty();
        const TSliceRows rows = RowsOf(slice);
        pass.m_SliceRows[k] = rows;
        blockRows = {std::min(blockRows.nLow, rows.nLow), std::max(blockRows.nHigh, rows.nHigh)};
    }
    pass.m_BlockRows[nBlock] = blockRows;
    if (pass.m_pNanoseconds && nFirst < nEnd)
        pass.m_Slices[nFirst].nNanoseconds = PhysicsNowNanoseconds() - nStart;
    // Read after the stage list, which orders every block's store before it.
    if (bEvents)
        pass.m_bLoggedEvents.store(true, std::memory_order_relaxed);
}

void CCollisionPass::Finish()
{
    const std::int64_t nStart = m_pNanoseconds ? PhysicsNowNanoseconds() : 0;
    Merge();
    if (m_pNanoseconds)
        AddPassTime(PhysicsNowNanoseconds() - nStart);
}

void CCollisionPass::AddPassTime(std::int64_t nMergeNanoseconds)
{
    // The time of the work itself, whichever threads did it: the calling thread's preparation, the
    // merge, and every block of the stages (on one thread, that is the pass's time).
    std::int64_t nTotal = m_nPrepareNanoseconds + nMergeNanoseconds;
    for (std::int64_t nBlock : m_SnapshotNanoseconds)
        nTotal += nBlock;
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
        nTotal += m_Slices[k].nNanoseconds;
    *m_pNanoseconds += nTotal;
}

namespace
{

// Owners hold no padding, so equal bytes are equal owners: three words compared, where the fields
// one by one took a branch each.
static_assert(std::has_unique_object_representations_v<TBallOwner>);
bool SameOwnerBytes(const TBallOwner& a, const TBallOwner& b)
{
    return std::memcmp(&a, &b, sizeof(TBallOwner)) == 0;
}

bool SameRunOwners(const CBasicBall& a, const TBallOwner& ownerA, const CBasicBall& b,
                   const TBallOwner& ownerB)
{
    if (ownerA.pGroup != ownerB.pGroup || ownerA.dwBody != ownerB.dwBody)
        return false;
    return ownerA.dwBody != TBallOwner::kNoBody || a.m_pPowder == b.m_pPowder;
}

} // namespace

// Slices begin where a run begins: at the first ball of a body at or after the slice's place. A run
// is then never cut in two, and its sums are the same whatever the slices' size.
std::uint32_t CCollisionPass::SliceStart(std::uint32_t nSlice) const
{
    std::uint32_t i = m_nFirst + nSlice * m_nSliceBalls;
    if (nSlice == 0 || i >= m_nEnd)
        return i < m_nEnd ? i : m_nEnd;
    // The entries are read without the array's checks: i stays inside the list. Each ball's record is
    // read once, as the later ball of one pair and the earlier of the next.
    CBasicBall* const* const ppBalls = m_pBalls->GetData();
    const CBasicBall* pPrev = ppBalls[i - 1];
    const TBallContactRecord* pPrevRecord = pPrev ? m_Snapshots.RecordOf(pPrev) : nullptr;
    for (; i < m_nEnd; ++i)
    {
        const CBasicBall* pBall = ppBalls[i];
        const TBallContactRecord* pRecord = pBall ? m_Snapshots.RecordOf(pBall) : nullptr;
        const bool bSame = pPrevRecord && pRecord
                               ? SameRunOwners(*pPrev, pPrevRecord->owner, *pBall, pRecord->owner)
                               : SameRun(pPrev, pBall);
        if (!bSame)
            break;
        pPrev = pBall;
        pPrevRecord = pRecord;
    }
    return i;
}

// For balls either of which lacks a record (null, or from outside the world's pool). The owners come
// from the contact records where there are some: the ball records are being written by other slices.
bool CCollisionPass::SameRun(const CBasicBall* pA, const CBasicBall* pB) const
{
    if (!pA || !pB)
        return pA == pB;
    TBallOwner spareA;
    TBallOwner spareB;
    return SameRunOwners(*pA, OwnerOf(*pA, spareA), *pB, OwnerOf(*pB, spareB));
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
    m_Records.resize(nCapacity);
    m_SweepStarts.resize(nCapacity);
    m_Snapshots = {m_Snapshot.data(), m_Records.data(), nCapacity, pBase, m_SweepStarts.data()};
}

// Slice k of the world's balls (all of them when the snapshot is taken here): the entries of different balls
// never share a place, so slices are taken apart.
void CCollisionPass::SnapshotSlice(std::uint32_t nSlice)
{
    const std::size_t nCapacity = m_Snapshots.nCount;
    const int nCount = m_World.m_Balls.GetSize();
    const int nFirst = m_bPooledSnapshot ? static_cast<int>(nSlice * m_nSnapshotBlockBalls) : 0;
    const int nEnd = m_bPooledSnapshot && nCount - nFirst > static_cast<int>(m_nSnapshotBlockBalls)
                         ? nFirst + static_cast<int>(m_nSnapshotBlockBalls)
                         : nCount;
    // The balls of one powder ball mostly follow one another: its owner is asked for once.
    const CPowderBall* pLastPowder = nullptr;
    TBallOwner owner;
    // The entries lie inside the list, so they are read without the array's checks.
    CBasicBall* const* const ppBalls = m_World.m_Balls.GetData();
    TBallSnapshot* const pEntries = m_Snapshot.data();
    TBallContactRecord* const pRecords = m_Records.data();
    D3DXVECTOR2* const pSweepStarts = m_SweepStarts.data();
    for (int k = nFirst; k < nEnd; ++k)
    {
        if (k + kSnapshotAhead < nEnd)
            __builtin_prefetch(ppBalls[k + kSnapshotAhead]);
        const CBasicBall* pBall = ppBalls[k];
        const std::size_t i = m_Snapshots.PlaceOf(pBall);
        if (i >= nCapacity)
            continue;
        if (!pBall->m_pPowder || pBall->m_pPowder != pLastPowder)
        {
            pLastPowder = pBall->m_pPowder;
            owner = m_Rules.DescribeOwner(*pBall);
        }
        pEntries[i] = {pBall->m_vPos.x, pBall->m_vPos.y, pBall->m_fRadius, owner.dwBody};
        // Compared first: a record written afresh would leave the other threads' copies of its line.
        TBallContactRecord& record = pRecords[i];
        if (!SameOwnerBytes(record.owner, owner))
            record.owner = owner;
        pSweepStarts[i] = pBall->m_vPrevPos;
    }
}

// A record from outside the world's pool (none should be in the grid) is read directly.
TBallSnapshot CCollisionPass::SnapshotOf(const CBasicBall& ball) const
{
    const std::size_t i = m_Snapshots.PlaceOf(&ball);
    if (i < m_Snapshots.nCount)
        return m_Snapshots.pEntries[i];
    return {ball.m_vPos.x, ball.m_vPos.y, ball.m_fRadius, m_Rules.DescribeOwner(ball).dwBody};
}
