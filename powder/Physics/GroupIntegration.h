#pragma once

#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PhysicsGroup.h"
#include "powder/Physics/PowderPhysics.h"

// One group's balls as both integrations walk them (CPowderPhysics::IntegrateGroups on the calling
// thread, CParallelIntegration on the pool), so that the two give the same bits: each ball's slide
// weight, handed to onSlide(pLine, fWeight) when above kSlideMinimum, then its motion, then with
// fRefreshSq at 0 or more its grid check, handing a ball that moved that far to onMoved(ball). What
// reaches other records than the ball's is left to the callers. pNext: the group integrated next,
// whose first records are asked for while this group's last ones are integrated.
template <typename OnSlide, typename OnMoved>
void IntegrateGroupBalls(const CPowderPhysics& world, IPhysicsGroup& group, float fStepTime, float fRefreshSq,
                         IPhysicsGroup* pNext, OnSlide&& onSlide, OnMoved&& onMoved)
{
    const float h = fStepTime * group.GetPhysicsTimeScale();
    DynArray<CBasicBall*>& balls = group.GetPhysicsBalls();
    const int nCount = balls.GetSize();
    const DynArray<CBasicBall*>* pNextBalls = pNext ? &pNext->GetPhysicsBalls() : nullptr;
    CPowderPhysics::PrefetchBallList(pNextBalls);
    for (int i = 0; i < nCount; ++i)
    {
        if (i + CPowderPhysics::kIntegrationAhead < nCount)
            CPowderPhysics::PrefetchForIntegration(balls, i + CPowderPhysics::kIntegrationAhead);
        else if (pNextBalls)
            CPowderPhysics::PrefetchForIntegration(*pNextBalls,
                                                   i + CPowderPhysics::kIntegrationAhead - nCount);
        CBasicBall& ball = *balls[i];
        CLineObject* pLine = nullptr;
        const float fWeight = world.SlideWeight(group, ball, fStepTime, &pLine);
        if (fWeight > kSlideMinimum)
            onSlide(pLine, fWeight);
        CPowderPhysics::IntegrateBall(ball, h);
        if (fRefreshSq >= 0.0f && CPowderPhysics::NeedsGridRefresh(ball, fRefreshSq))
            onMoved(ball);
    }
}
