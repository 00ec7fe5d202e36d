#include "powder/Bodies/MotionSums.h"

#include "powder/Physics/BasicBall.h"

TMotionSums SumMotion(const CBasicBall* const* ppBalls, int nCount)
{
    // Held in locals, not in the result, so the running sums stay in registers.
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    int i = 0;
    for (; i + 1 < nCount; i += 2)
    {
        const CBasicBall& a = *ppBalls[i];
        const CBasicBall& b = *ppBalls[i + 1];
        x += a.m_vPos.x + b.m_vPos.x;
        y += a.m_vPos.y + b.m_vPos.y;
        vx += a.m_vVel.x + b.m_vVel.x;
        vy += a.m_vVel.y + b.m_vVel.y;
    }
    if (i < nCount)
    {
        const CBasicBall& last = *ppBalls[i];
        x += last.m_vPos.x;
        y += last.m_vPos.y;
        vx += last.m_vVel.x;
        vy += last.m_vVel.y;
    }
    return {x, y, vx, vy};
}
