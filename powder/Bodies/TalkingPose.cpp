/*
 * Works out the velocity with which a talking group sways around the mean anchor of its stuck
 * balls. MeanBindingPoint averages the anchors, and ComputeTalkingSway turns that mean into a
 * direction of fixed length.
 */
#include "powder/Bodies/TalkingPose.h"

#include "coreengine/math/FastTrig.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;
// About 37.7 radians per second, or six waves a second; the second wave runs 1.7 times as fast.
constexpr float kWobbleRate = 2.0f * kTwoPi * 3.0f;
constexpr float kWobbleDetune = 1.7f;
constexpr float kSwaySpeed = 200.0f;

bool MeanBindingPoint(const CPowderGroup& group, D3DXVECTOR2* pMean)
{
    D3DXVECTOR2 vSum;
    int nBound = 0;
    for (const CBasicBall* pBall : group.m_Balls)
    {
        D3DXVECTOR2 vAnchor;
        if (!pBall->GetStickyAnchor(&vAnchor))
            continue;
        vSum += vAnchor;
        ++nBound;
    }
    if (nBound == 0)
        return false;
    *pMean = vSum / static_cast<float>(nBound);
    return true;
}
} // namespace

bool ComputeTalkingSway(const CPowderGroup& group, D3DXVECTOR2* pDirection)
{
    D3DXVECTOR2 m;
    if (!MeanBindingPoint(group, &m))
        return false;
    const float a = group.m_fActionTime * kWobbleRate;
    // Half the difference of two sines stays within about -1 to 1, so the sway turns at most some
    // 45 degrees from the perpendicular. At time 0 the wobble is 0: m = (3, 4) gives (-4, 3) and
    // in the end (-160, 120).
    D3DXVECTOR2 vSway = D3DXVECTOR2(-m.y, m.x) + m * ((FastSin(a) - FastSin(kWobbleDetune * a)) * 0.5f);
    // A zero sway stays zero rather than becoming a NaN velocity for every ball.
    D3DXVec2Normalize(&vSway, &vSway);
    *pDirection = vSway * kSwaySpeed;
    return true;
}
