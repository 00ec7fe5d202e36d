/*
 * Applies a symmetric penalty to an overlapping pair, changing only the balls' forces.
 */
#include "powder/Physics/BallPairContact.h"

int RepelBalls(CBasicBall& a, CBasicBall& b)
{
    const D3DXVECTOR2 d = a.m_vPos - b.m_vPos;
    const float fDistSq = d.x * d.x + d.y * d.y;
    const float fReach = a.m_fRadius + b.m_fRadius;
    if (!(fReach * fReach > fDistSq))
        return 0;
    if (fDistSq > kCoincidentDistanceSq)
    {
        const float fDist = std::sqrt(fDistSq);
        // Reach 5 and distance 4 give a force of 800000; dividing by fDist normalizes d.
        const D3DXVECTOR2 vForce = d * ((fReach - fDist) * kBallRepelStiffness / fDist);
        a.m_vForce += vForce;
        b.m_vForce -= vForce;
    }
    return 1;
}
