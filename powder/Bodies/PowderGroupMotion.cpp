#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>

namespace
{
// A group moving faster than this on average has its fastest balls slowed to it.
constexpr float kMaxBallSpeed = 3500.0f;
constexpr float kTrailInterval = 0.008333334f;
// The smallest side of the body-texture square, and the texture repeats across it.
constexpr float kMinTextureSide = 512.0f;
constexpr float kTextureRepeats = 3.0f;

void AddBall(CPowderGroup::TMotionSums& sum, const CBasicBall& ball)
{
    sum.x += ball.m_vPos.x;
    sum.y += ball.m_vPos.y;
    sum.vx += ball.m_vVel.x;
    sum.vy += ball.m_vVel.y;
}

void AddPair(CPowderGroup::TMotionSums& sum, const CBasicBall& a, const CBasicBall& b)
{
    sum.x += a.m_vPos.x + b.m_vPos.x;
    sum.y += a.m_vPos.y + b.m_vPos.y;
    sum.vx += a.m_vVel.x + b.m_vVel.x;
    sum.vy += a.m_vVel.y + b.m_vVel.y;
}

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

CPowderGroup::TMotionSums CPowderGroup::SumMotion(const DynArray<CBasicBall*>& balls)
{
    const int nCount = balls.GetSize();
    // Pairs first, then the odd ball: the same additions in the same order on every machine.
    TMotionSums sum;
    int i = 0;
    for (; i + 1 < nCount; i += 2)
        AddPair(sum, *balls[i], *balls[i + 1]);
    if (i < nCount)
        AddBall(sum, *balls[i]);
    return sum;
}

void CPowderGroup::UpdateCenterAndVelocity()
{
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    if (m_Balls.GetSize() > 0)
        ApplyMotionSums(SumMotion(m_Balls));
}

void CPowderGroup::PrepareCenterAndVelocity(std::uint32_t dwStep)
{
    m_PreparedMotion = {SumMotion(m_Balls), m_Balls.GetData(), m_Balls.GetSize(), dwStep, true};
}

void CPowderGroup::UpdateCenterAndVelocityOfStep()
{
    const TPreparedMotion& prepared = m_PreparedMotion;
    // A list that grew, shrank or moved since, or sums left over from another step, are not used.
    const bool bUsable = prepared.bSet && gGlobalPointerToScene &&
                         prepared.dwStep == gGlobalPointerToScene->m_dwStepCounter &&
                         prepared.ppBalls == m_Balls.GetData() && prepared.nCount == m_Balls.GetSize();
    m_PreparedMotion.bSet = false;
    if (!bUsable)
    {
        UpdateCenterAndVelocity();
        return;
    }
    m_dwNumBalls = static_cast<std::uint32_t>(prepared.nCount);
    if (prepared.nCount > 0)
        ApplyMotionSums(prepared.sums);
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
