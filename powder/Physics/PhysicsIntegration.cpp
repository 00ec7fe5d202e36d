/*
 * Integrates the groups on the calling thread and keeps the grid registration of their balls up to
 * date. IntegrateGroups either steps one group and then checks the balls of the host's groups in a
 * second pass, or steps every group and lets each ball be checked as it is integrated. A check has
 * two halves, NoteGridPosition on the ball's record and MoveBallRegistration on the grid, so that
 * CParallelIntegration can run the first in its slices and the second afterwards.
 */
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/GroupIntegration.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PhysicsGroup.h"
#include "powder/Physics/PhysicsHost.h"
#include "powder/Physics/PowderPhysics.h"

#include <cmath>

void CPowderPhysics::IntegrateGroups(IPhysicsGroup* pGroup)
{
    if (!m_pHost)
        return;
    const float fStepTime = m_pHost->GetStepTime();
    if (pGroup)
    {
        // The -1 switches off the check inside the integration; the call below makes it instead,
        // and reaches this group only if the host lists it.
        IntegrateGroup(*pGroup, fStepTime, -1.0f, nullptr);
        RefreshGridRegistration();
        return;
    }
    // Every group: each ball is re-registered right after its own integration, while its record is at
    // hand. Nothing the integration reads lies in the grid, so the grid sees the same changes in the
    // same order as from a second pass over the balls.
    const float fRefreshSq = GridRefreshDistanceSq();
    const int nGroups = m_pHost->GetGroupCount();
    IPhysicsGroup* pNext = nGroups > 0 ? m_pHost->GetGroup(0) : nullptr;
    for (int g = 0; g < nGroups; ++g)
    {
        IPhysicsGroup* pEach = pNext;
        pNext = g + 1 < nGroups ? m_pHost->GetGroup(g + 1) : nullptr;
        if (!pEach)
            continue;
        const bool bRefresh = fRefreshSq >= 0.0f && pEach->GetPhysicsState() != kGroupStateEntryFlight;
        IntegrateGroup(*pEach, fStepTime, bRefresh ? fRefreshSq : -1.0f, pNext);
    }
}

// fRefreshSq below 0: the group's balls keep their grid registration.
void CPowderPhysics::IntegrateGroup(IPhysicsGroup& group, float fStepTime, float fRefreshSq,
                                    IPhysicsGroup* pNext)
{
    IntegrateGroupBalls(
        *this, group, fStepTime, fRefreshSq, pNext,
        [&](CLineObject* pLine, float fWeight) { group.RecordSlide(pLine, fWeight); },
        [&](CBasicBall& ball) { RefreshBallRegistration(ball); });
}

// Uses the unscaled step length: the slide weight measures the group's real speed along the line.
float CPowderPhysics::RestingSlideWeight(const IPhysicsGroup& group, const CBasicBall& ball, float fStepTime,
                                         CLineObject** ppLine) const
{
    // The ball must have a rest line, which is read untested. Each early return of 0 leaves
    // *ppLine unset, so the caller may use the line only with a positive weight.
    CLineObject* pLine = ball.m_pRestLine;
    if (pLine->m_bSticky)
        return 0.0f;
    if (ball.m_nRestIndex < 0 || static_cast<std::uint32_t>(ball.m_nRestIndex) >= pLine->m_dwNumLines)
        return 0.0f;
    if (ball.m_pPowder && m_pHost->IsBombPowder(ball.m_pPowder))
        return 0.0f;
    const D3DXVECTOR2& dir = pLine->m_pDirections[ball.m_nRestIndex];
    const D3DXVECTOR2 v = group.GetPhysicsVelocity();
    // The sign of the direction does not matter. A group moving at 700 along the segment exceeds
    // the threshold of 500 by 200; with a step of 0.01 the weight is 200 x 0.01 x 0.012 = 0.024.
    const float fExcess = std::fabs(v.x * dir.x + v.y * dir.y) - kSlideThreshold;
    *ppLine = pLine;
    return (fExcess > 0.0f ? fExcess : 0.0f) * fStepTime * kSlideFactor;
}

float CPowderPhysics::GridRefreshDistanceSq() const
{
    // Negative means no grid; callers test for that before they ask for any refresh.
    if (!m_pGrid)
        return -1.0f;
    const float fCellSide = m_pGrid->GetCellWidth() < m_pGrid->GetCellHeight() ? m_pGrid->GetCellWidth()
                                                                               : m_pGrid->GetCellHeight();
    // Cells of 40 by 30 give 0.1 x 30 = 3 and a result of 9, squared so that it can be compared
    // with a squared distance.
    const float t = kGridRefreshFraction * fCellSide;
    return t * t;
}

void CPowderPhysics::RefreshBallRegistration(CBasicBall& ball)
{
    TCellRange range;
    if (NoteGridPosition(ball, range))
        MoveBallRegistration(ball, range);
}

bool CPowderPhysics::NoteGridPosition(CBasicBall& ball, TCellRange& range) const
{
    // Stored even when the ball stays in its cells, so the record shows where it was last looked
    // at. The grid must exist here, as the next line uses it untested.
    ball.m_vGridPos = D3DXVECTOR4(ball.m_vPos.x, ball.m_vPos.y, ball.m_vVel.x, ball.m_vVel.y);
    return m_pGrid->BallRangeChanged(ball, range);
}

void CPowderPhysics::MoveBallRegistration(CBasicBall& ball, const TCellRange& range)
{
    m_pGrid->MoveBall(&ball, range);
}

void CPowderPhysics::PrefetchMove(const CBasicBall& ball, const TCellRange& range) const
{
    if (m_pGrid)
        m_pGrid->PrefetchMove(ball, range);
}

void CPowderPhysics::RefreshGridRegistration()
{
    if (!m_pGrid)
        return;
    const float fThresholdSq = GridRefreshDistanceSq();
    for (int g = 0; g < m_pHost->GetGroupCount(); ++g)
    {
        IPhysicsGroup* pGroup = m_pHost->GetGroup(g);
        if (!pGroup || pGroup->GetPhysicsState() == kGroupStateEntryFlight)
            continue;
        DynArray<CBasicBall*>& balls = pGroup->GetPhysicsBalls();
        for (int i = 0; i < balls.GetSize(); ++i)
        {
            CBasicBall& ball = *balls[i];
            if (NeedsGridRefresh(ball, fThresholdSq))
                RefreshBallRegistration(ball);
        }
    }
}
