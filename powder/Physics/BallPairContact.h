#pragma once

#include "powder/Physics/BasicBall.h"

#include <cmath>

// Ball-against-ball penalties.
inline constexpr float kBallPairStiffness = 12500000.0f;
inline constexpr float kBallRepelStiffness = 800000.0f;
// Centres closer than this (squared) have no direction between them: such a pair exerts no force.
inline constexpr float kCoincidentDistanceSq = 1e-6f;

// Pushes ball b away from another ball whose centre lies at b - vDelta (fDeltaSq = |vDelta|^2, fReach
// the sum of the radii). Only b receives the force; the other ball gets its own when it is visited.
// Returns the penalty, 0 (and no force) unless fReach^2 > fDeltaSq > 1e-6.
inline float PushBallApart(CBasicBall& b, const D3DXVECTOR2& vDelta, float fDeltaSq, float fReach)
{
    if (!(fReach * fReach > fDeltaSq && fDeltaSq > kCoincidentDistanceSq))
        return 0.0f;
    const float fDist = std::sqrt(fDeltaSq);
    const float fPen = (fReach - fDist) * kBallPairStiffness;
    b.m_vForce += vDelta * (fPen / fDist);
    return fPen;
}

// The centres of b and the other ball passed each other during the last step: vDelta (b - other now)
// points against vStartDelta (b - other at their sweep starts). Pushing them apart along vDelta would
// push them on through each other, so b is pushed back toward the side it came from, by as far as it
// went past touching: penalty (fReach + distance past the other's centre along the approach). Returns
// the penalty; 0 (and no force) when the sweep starts coincide.
inline float PushBallBack(CBasicBall& b, const D3DXVECTOR2& vDelta, const D3DXVECTOR2& vStartDelta,
                          float fReach)
{
    const float fStartSq = vStartDelta.x * vStartDelta.x + vStartDelta.y * vStartDelta.y;
    if (!(fStartSq > kCoincidentDistanceSq))
        return 0.0f;
    const D3DXVECTOR2 vBack = vStartDelta / std::sqrt(fStartSq);
    const float fPast = -(vDelta.x * vBack.x + vDelta.y * vBack.y);
    const float fPen = (fReach + fPast) * kBallPairStiffness;
    b.m_vForce += vBack * fPen;
    return fPen;
}

// The two balls moved past each other's centres in one step: the delta flipped its direction and the
// pair moved more than the sum of the radii against each other (over 3000 units per second for two
// balls of radius 2.5 at the standard step). Slower pairs never count, so ordinary contacts keep the
// plain push whatever their overlap.
inline bool PassedThroughInOneStep(const D3DXVECTOR2& vDelta, const D3DXVECTOR2& vStartDelta, float fReach)
{
    if (!(vDelta.x * vStartDelta.x + vDelta.y * vStartDelta.y < 0.0f))
        return false;
    const D3DXVECTOR2 vMoved = vDelta - vStartDelta;
    return vMoved.x * vMoved.x + vMoved.y * vMoved.y > fReach * fReach;
}

// The pair response of b against an overlapping ball: pushed apart, or back when the pair passed
// through each other in the last step (fast bodies meeting head-on). vDelta = b - other now,
// vStartDelta the same at their sweep starts.
inline float RespondToBall(CBasicBall& b, const D3DXVECTOR2& vDelta, const D3DXVECTOR2& vStartDelta,
                           float fReach)
{
    const float fDeltaSq = vDelta.x * vDelta.x + vDelta.y * vDelta.y;
    if (fReach * fReach > fDeltaSq && PassedThroughInOneStep(vDelta, vStartDelta, fReach))
        return PushBallBack(b, vDelta, vStartDelta, fReach);
    return PushBallApart(b, vDelta, fDeltaSq, fReach);
}

// Equal and opposite forces of (sum of radii - distance) x 800000 along the line of centres when the
// balls overlap; 1 then, else 0. Balls at the very same place overlap but have no line of centres.
int RepelBalls(CBasicBall& a, CBasicBall& b);
