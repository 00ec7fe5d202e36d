#pragma once

#include "powder/Bodies/PowderBall.h"
#include "powder/Physics/BasicBall.h"

class CPowderGroup;

// What the scene's per-frame contact passes ask of two balls of the grid: whose they are and whether
// they overlap now.
inline CPowderGroup* GroupOfBall(const CBasicBall& ball)
{
    return ball.m_pPowder ? ball.m_pPowder->m_pGroup : nullptr;
}

inline bool BallsOverlap(const CBasicBall& a, const CBasicBall& b)
{
    const D3DXVECTOR2 d = a.m_vPos - b.m_vPos;
    const float r = a.m_fRadius + b.m_fRadius;
    return r * r > d.x * d.x + d.y * d.y;
}
