/*
 * Integrates all groups as one pooled stage and holds back whatever touches shared records until
 * the threads are done. Prepare cuts the group places into slices and appends the stage, the
 * caller runs the stage list, and Finish replays the slices' logs on the calling thread. Each
 * slice writes only its own log, so the logs need no lock. Finish has to come after the stage has
 * run, because a slice clears its log only when it starts and older entries would otherwise be
 * replayed.
 */
#include "powder/Physics/ParallelIntegration.h"

#include "powder/Physics/CollisionPass.h"
#include "powder/Physics/GroupIntegration.h"
#include "powder/Physics/PhysicsGroup.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PowderPhysics.h"

#include <limits>

bool CParallelIntegration::Prepare(CPowderPhysics& world, TPhysicsStages& stages, CCollisionPass* pMergedPass)
{
    // Reset before the host is tested, so that a Finish after a Prepare without a host finds no
    // slices and no pass and does nothing.
    m_nSlices = 0;
    m_pMergedPass = nullptr;
    IPhysicsHost* pHost = world.GetHost();
    if (!pHost)
        return pMergedPass == nullptr;
    m_pWorld = &world;
    m_pHost = pHost;
    m_fStepTime = pHost->GetStepTime();
    m_fRefreshSq = world.GridRefreshDistanceSq();
    const int nGroups = pHost->GetGroupCount();
    const int nBalls = world.m_Balls.GetSize();
    const int nSliceBalls =
        m_nSliceBalls > 0
            ? m_nSliceBalls
            : static_cast<int>(CCollisionPass::PooledBlockBalls(static_cast<std::uint32_t>(nBalls)));
    // The first call cuts in any case, as the stored counts start at -1. If balls shift between
    // groups while the totals stay equal, the old cut remains: it still covers every place and is
    // only less even.
    if (pHost != m_pCutHost || nGroups != m_nCutGroups || nBalls != m_nCutBalls ||
        nSliceBalls != m_nCutSliceBalls)
    {
        CutSlices(*pHost, nGroups, nSliceBalls);
        m_pCutHost = pHost;
        m_nCutGroups = nGroups;
        m_nCutBalls = nBalls;
        m_nCutSliceBalls = nSliceBalls;
    }
    m_nSlices = static_cast<std::uint32_t>(m_SliceStarts.size() - 1);
    // The logs only grow, which keeps the capacity of their vectors from step to step; entries
    // past m_nSlices are not read.
    if (m_Logs.size() < m_nSlices)
        m_Logs.resize(m_nSlices);
    stages.push_back(PhysicsStage(m_Stage, m_nSlices));
    if (pMergedPass && m_nSlices > 0)
    {
        m_pMergedPass = pMergedPass;
        pMergedPass->BeginRowMerge(m_nSlices);
    }
    return pMergedPass == m_pMergedPass;
}

// Slices of at least nSliceBalls balls, the first from place 0 and the last to the end.
void CParallelIntegration::CutSlices(IPhysicsHost& host, int nGroups, int nSliceBalls)
{
    m_SliceStarts.assign(1, 0);
    int nBalls = 0;
    for (int g = 0; g < nGroups; ++g)
    {
        IPhysicsGroup* pGroup = host.GetGroup(g);
        if (!pGroup)
            continue;
        // With nSliceBalls 100 and groups of 60, 50 and 30 balls, the sum reaches 110 before place
        // 2, so the starts become 0, 2, 3. The last slice takes what is left, here 30 balls.
        if (nBalls >= nSliceBalls)
        {
            m_SliceStarts.push_back(g);
            nBalls = 0;
        }
        nBalls += pGroup->GetPhysicsBalls().GetSize();
    }
    if (nGroups > 0)
        m_SliceStarts.push_back(nGroups);
}

void CParallelIntegration::Finish()
{
    if (m_pMergedPass)
        m_pMergedPass->EndRowMerge();
    m_pMergedPass = nullptr;
    // The slide notes and the re-registrations touch nothing of each other's; each keeps the serial
    // integration's ball order.
    for (std::uint32_t k = 0; k < m_nSlices; ++k)
    {
        for (const TSlideNote& note : m_Logs[k].slides)
            note.pGroup->RecordSlide(note.pLine, note.fWeight);
    }
    // A move rewrites cells every thread read in the collision pass, and the ball's record, which
    // another thread integrated: those lines are asked for a few moves ahead.
    TMoveCursor ahead{m_Logs.data(), m_nSlices};
    // This cursor starts kMovesAhead moves in front of the one below and both advance by one per
    // turn, so the distance holds until the logs run out.
    for (int n = 0; n < kMovesAhead; ++n)
    {
        if (const TMove* pMove = ahead.Next())
            m_pWorld->PrefetchMove(*pMove->pBall, pMove->range);
    }
    TMoveCursor moves{m_Logs.data(), m_nSlices};
    while (const TMove* pMove = moves.Next())
    {
        if (const TMove* pAhead = ahead.Next())
            m_pWorld->PrefetchMove(*pAhead->pBall, pAhead->range);
        m_pWorld->MoveBallRegistration(*pMove->pBall, pMove->range);
    }
}

const CParallelIntegration::TMove* CParallelIntegration::TMoveCursor::Next()
{
    // A loop rather than a single test, since several slices in a row may have logged no moves.
    while (nSlice < nSlices && nMove >= pLogs[nSlice].moved.size())
    {
        ++nSlice;
        nMove = 0;
    }
    return nSlice < nSlices ? &pLogs[nSlice].moved[nMove++] : nullptr;
}

void CParallelIntegration::IntegrateSlice(std::uint32_t nSlice)
{
    const int nEnd = m_SliceStarts[nSlice + 1];
    if (m_pMergedPass)
    {
        // The first and last slices take the rows below and above every place too, so that the parts
        // cover every row the rules may give.
        const int nLow = nSlice == 0 ? std::numeric_limits<int>::min() : m_SliceStarts[nSlice];
        // Both bounds are inclusive. With starts 0, 2, 3 the first slice merges rows up to 1 and
        // the second rows from 2 upward, so no row is merged twice.
        const int nHigh = nSlice + 1 == m_nSlices ? std::numeric_limits<int>::max() : nEnd - 1;
        m_pMergedPass->MergeRows(nSlice, nLow, nHigh);
    }
    TSliceLog& log = m_Logs[nSlice];
    log.slides.clear();
    log.moved.clear();
    IPhysicsGroup* pNext = m_SliceStarts[nSlice] < nEnd ? m_pHost->GetGroup(m_SliceStarts[nSlice]) : nullptr;
    for (int g = m_SliceStarts[nSlice]; g < nEnd; ++g)
    {
        IPhysicsGroup* pGroup = pNext;
        pNext = g + 1 < nEnd ? m_pHost->GetGroup(g + 1) : nullptr;
        if (!pGroup)
            continue;
        // A refresh distance of -1 tells the integration to leave the grid registration alone,
        // either for want of a grid or because the group is in its entry flight.
        const bool bRefresh = m_fRefreshSq >= 0.0f && pGroup->GetPhysicsState() != kGroupStateEntryFlight;
        IntegrateGroupBalls(
            *m_pWorld, *pGroup, m_fStepTime, bRefresh ? m_fRefreshSq : -1.0f, pNext,
            [&](CLineObject* pLine, float fWeight) {
                log.slides.push_back({pGroup, pLine, fWeight});
            },
            [&](CBasicBall& ball)
            {
                TCellRange range;
                if (m_pWorld->NoteGridPosition(ball, range))
                    log.moved.push_back({&ball, range});
            });
    }
}
