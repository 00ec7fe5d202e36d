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

// Equal and opposite forces of (sum of radii - distance) x 800000 along the line of centres when the
// balls overlap; 1 then, else 0. Balls at the very same place overlap but have no line of centres.
int RepelBalls(CBasicBall& a, CBasicBall& b);
