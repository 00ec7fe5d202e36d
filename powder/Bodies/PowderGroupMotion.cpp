#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A group moving faster than this on average has its fastest balls slowed to it.
constexpr float kMaxBallSpeed = 3500.0f;
constexpr float kTrailInterval = 0.008333334f;
// The smallest side of the body-texture square, and the texture repeats across it.
constexpr float kMinTextureSide = 512.0f;
constexpr float kTextureRepeats = 3.0f;

void CapBallSpeed(CBasicBall& ball)
{
    const float fSpeedSq = ball.m_vVel.x * ball.m_vVel.x + ball.m_vVel.y * ball.m_vVel.y;
    if (fSpeedSq > kMaxBallSpeed * kMaxBallSpeed)
        ball.m_vVel *= kMaxBallSpeed * (1.0f / std::sqrt(fSpeedSq));
}

// left, right, bottom, top of the discs of the balls.
struct TBox
{
    float fLeft;
    float fRight;
    float fBottom;
    float fTop;
};

TBox DiscBounds(const DynArray<CBasicBall*>& balls)
{
    const CBasicBall& first = *balls[0];
    TBox box{first.m_vPos.x - first.m_fRadius, first.m_vPos.x + first.m_fRadius,
             first.m_vPos.y - first.m_fRadius, first.m_vPos.y + first.m_fRadius};
    for (const CBasicBall* pBall : balls)
    {
        box.fLeft = std::fmin(box.fLeft, pBall->m_vPos.x - pBall->m_fRadius);
        box.fRight = std::fmax(box.fRight, pBall->m_vPos.x + pBall->m_fRadius);
        box.fBottom = std::fmin(box.fBottom, pBall->m_vPos.y - pBall->m_fRadius);
        box.fTop = std::fmax(box.fTop, pBall->m_vPos.y + pBall->m_fRadius);
    }
    return box;
}
} // namespace

void CPowderGroup::UpdateCenterAndVelocity()
{
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    if (m_Balls.GetSize() > 0)
        ApplyMotionSums(SumMotion(m_Balls.GetData(), m_Balls.GetSize()));
}

void CPowderGroup::PrepareCenterAndVelocity(std::uint32_t dwStep)
{
    m_PreparedMotion.Take(m_Balls.GetData(), m_Balls.GetSize(), dwStep);
}

const TMotionSums* CPowderGroup::TakenStepMotion(std::uint32_t dwStep) const
{
    if (m_PreparedMotion.Matches(m_Balls.GetData(), m_Balls.GetSize(), dwStep))
        return &m_PreparedMotion.sums;
    // A group of one powder ball mostly lists the powder ball's balls in its order: its pre-step summed
    // them already (comparing the lists reads no ball).
    if (m_Powders.GetSize() != 1 || !m_Powders[0])
        return nullptr;
    const CPowderBall& powder = *m_Powders[0];
    const TTakenMotion& taken = powder.GetStepMotion();
    if (!taken.Matches(powder.m_Balls.GetData(), taken.nCount, dwStep) || taken.nCount != m_Balls.GetSize())
        return nullptr;
    const auto nBytes = static_cast<std::size_t>(taken.nCount) * sizeof(CBasicBall*);
    return std::memcmp(m_Balls.GetData(), taken.ppBalls, nBytes) == 0 ? &taken.sums : nullptr;
}

void CPowderGroup::UpdateCenterAndVelocityOfStep()
{
    const TMotionSums* pSums =
        gGlobalPointerToScene ? TakenStepMotion(gGlobalPointerToScene->m_dwStepCounter) : nullptr;
    // Either kind of sums serves one update only (clearing the marks leaves the sums in place).
    m_PreparedMotion.bSet = false;
    if (m_Powders.GetSize() == 1 && m_Powders[0])
        m_Powders[0]->ForgetStepMotion();
    if (!pSums)
    {
        UpdateCenterAndVelocity();
        return;
    }
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    if (m_Balls.GetSize() > 0)
        ApplyMotionSums(*pSums);
}

void CPowderGroup::ApplyMotionSums(const TMotionSums& sum)
{
    const float fInvCount = 1.0f / static_cast<float>(m_Balls.GetSize());
    m_vCentre = D3DXVECTOR2(sum.x * fInvCount, sum.y * fInvCount);
    m_vVelocity = D3DXVECTOR2(sum.vx * fInvCount, sum.vy * fInvCount);

    // Only a group that is too fast as a whole is held back, and then only its too-fast balls; the
    // mean stays as measured.
    const float fMeanSpeed = std::sqrt(m_vVelocity.x * m_vVelocity.x + m_vVelocity.y * m_vVelocity.y);
    if (fMeanSpeed <= kMaxBallSpeed)
        return;
    for (CBasicBall* pBall : m_Balls)
        CapBallSpeed(*pBall);
}

void CPowderGroup::UpdateBoundingRadius()
{
    const int nListed = m_Balls.GetSize();
    const int nCount = static_cast<int>(m_dwNumBalls) < nListed ? static_cast<int>(m_dwNumBalls) : nListed;
    float fLargestSq = 0.0f;
    for (int i = 0; i < nCount; ++i)
    {
        const D3DXVECTOR2 v = m_Balls[i]->m_vPos - m_vCentre;
        const float fDistanceSq = v.x * v.x + v.y * v.y;
        if (fDistanceSq > fLargestSq)
            fLargestSq = fDistanceSq;
    }
    m_fRadius = std::sqrt(fLargestSq);
}

void CPowderGroup::UpdateTrail()
{
    m_fTrailTimer -= gGlobalPointerToScene ? gGlobalPointerToScene->m_fStepTime : 0.0f;
    if (m_fTrailTimer > 0.0f)
        return;
    if (m_Trail.GetSize() != kGroupTrailLength)
        m_Trail.Resize(kGroupTrailLength);
    D3DXVECTOR2* pTrail = m_Trail.GetData();
    std::copy_backward(pTrail, pTrail + kGroupTrailLength - 1, pTrail + kGroupTrailLength);
    pTrail[0] = m_vCentre;
    m_fTrailTimer = kTrailInterval;
}

void CPowderGroup::ComputeTextureCoords()
{
    if (m_Balls.IsEmpty())
        return;
    TBox box = DiscBounds(m_Balls);
    float fWidth = box.fRight - box.fLeft;
    float fHeight = box.fTop - box.fBottom;
    // Square, widened equally on both sides of the shorter extent.
    if (fWidth < fHeight)
    {
        box.fLeft -= (fHeight - fWidth) * 0.5f;
        fWidth = fHeight;
    }
    else
    {
        box.fBottom -= (fWidth - fHeight) * 0.5f;
        fHeight = fWidth;
    }
    float fSide = fWidth;
    if (fSide < kMinTextureSide)
    {
        box.fLeft += (fSide - kMinTextureSide) * 0.5f;
        box.fBottom += (fSide - kMinTextureSide) * 0.5f;
        fSide = kMinTextureSide;
    }
    const float fScale = kTextureRepeats / fSide;
    for (CBasicBall* pBall : m_Balls)
    {
        const float u = kTextureRepeats * (pBall->m_vPos.x - box.fLeft) / fSide;
        const float v = kTextureRepeats * (1.0f - (pBall->m_vPos.y - box.fBottom) / fSide);
        pBall->m_vTexCoord = D3DXVECTOR2(u, v);
        pBall->m_vTexCoord2 = D3DXVECTOR2(fScale, fScale);
    }
}
