/*
 * Adds one shared force to every ball of a sliding group, along the averaged normal of the line
 * segments its balls rest on. The normals are summed first, the group's velocity is projected on
 * their unit direction, and that normal speed sets the strength.
 */
#include "powder/Bodies/PowderGroupSlidePush.h"

#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr float kSilence = 1e-6f;
constexpr int kFewestRestingBalls = 2;
// Below this squared length the resting normals cancel and give no direction to push along.
constexpr float kMinNormalLengthSq = 1e-12f;
constexpr float kPushStartSpeed = 300.0f;
constexpr float kPushFullSpeed = 400.0f;
constexpr float kPushFadeSpeed = 900.0f;
constexpr float kPushEndSpeed = 1000.0f;
constexpr float kPushRampPerSpeed = 0.01f;
constexpr float kPushForce = 200000.0f;

float Dot(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

struct TRestingNormals
{
    D3DXVECTOR2 vSum{0.0f, 0.0f};
    int nBalls = 0;
};

TRestingNormals SumRestingNormals(const CPowderGroup& group, const CLineObject& line)
{
    TRestingNormals normals;
    for (const CBasicBall* pBall : group.m_Balls)
    {
        // The negative test has to come before the cast, which would turn -1 into a huge index.
        if (pBall->m_pRestLine != &line || pBall->m_nRestIndex < 0 ||
            static_cast<std::uint32_t>(pBall->m_nRestIndex) >= line.m_dwNumLines)
            continue;
        // Two balls on one segment add its normal twice, so the mean leans towards the busier
        // segments.
        normals.vSum += line.GetNormal(static_cast<std::uint32_t>(pBall->m_nRestIndex));
        ++normals.nBalls;
    }
    return normals;
}

float PushShare(float fNormalSpeed)
{
    if (!(fNormalSpeed > kPushStartSpeed && fNormalSpeed < kPushEndSpeed))
        return 0.0f;
    // Both ramps span 100 units of speed: 350 gives 50 * 0.01 = 0.5, and 950 gives 1 - 0.5 = 0.5.
    if (fNormalSpeed < kPushFullSpeed)
        return (fNormalSpeed - kPushStartSpeed) * kPushRampPerSpeed;
    if (fNormalSpeed > kPushFadeSpeed)
        return 1.0f - (fNormalSpeed - kPushFadeSpeed) * kPushRampPerSpeed;
    return 1.0f;
}
} // namespace

void PushAlongSlideLine(CPowderGroup& group)
{
    if (!(group.m_fSlideAmount > kSilence) || !group.m_pSlideLine)
        return;
    const TRestingNormals normals = SumRestingNormals(group, *group.m_pSlideLine);
    const float fLengthSq = Dot(normals.vSum, normals.vSum);
    if (normals.nBalls < kFewestRestingBalls || !(fLengthSq > kMinNormalLengthSq))
        return;
    const D3DXVECTOR2 n = normals.vSum * (1.0f / std::sqrt(fLengthSq));
    const float d = Dot(group.m_vVelocity, n);
    const float fShare = PushShare(std::fabs(d));
    if (!(fShare > 0.0f))
        return;
    // The sign of d keeps the push with the motion: d = -350 gives n * -100000.
    const D3DXVECTOR2 vForce = n * ((d < 0.0f ? -1.0f : 1.0f) * fShare * kPushForce);
    for (CBasicBall* pBall : group.m_Balls)
        pBall->m_vForce += vForce;
}
