/*
 * Sets a ball record's start state and ends or evaluates its binding to a line segment; a non-null
 * m_pStickyLine alone marks a ball as bound.
 */
#include "powder/Physics/BasicBall.h"

#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsHost.h"

CBasicBall::CBasicBall()
{
    // The mass works out near 3.14, under the minimum, so a new ball weighs kMinBallMass.
    Init(0.0f, 0.0f, 1.0f, 1.0f);
}

void CBasicBall::Init(float x, float y, float fRadius, float fDensity)
{
    m_vPos = D3DXVECTOR2(x, y);
    m_vPrevPos = m_vPos;
    m_vHomePos = m_vPos;
    m_vVel = D3DXVECTOR2();
    m_vForce = D3DXVECTOR2();
    m_fRadius = fRadius;
    const float fMass = fDensity * kPhysicsPi * fRadius * fRadius;
    // Written so that a NaN mass (bad radius or density) also falls back to the minimum.
    m_fMass = fMass > kMinBallMass ? fMass : kMinBallMass;
    m_fInvMass = 1.0f / m_fMass;
    m_fFriction = 1.0f;
    m_GridRange.Clear();
    m_vTexGradient = D3DXVECTOR2(1.0f, 0.0f);
    // Dropped without telling the host, so a bound ball needs Unstick first or its powder ball's
    // count stays too high.
    m_pStickyLine = nullptr;
    m_dwStickyIndex = 0;
    m_fStickyParam = 0.0f;
    m_fStickyK = 0.0f;
    m_fStickyTime = 0.0f;
    m_dwBallFlags = 0;
    m_pPowder = nullptr;
    m_pRestLine = nullptr;
    m_nRestIndex = -1;
    m_nRoundIndex = -1;
    m_fScratchDistance = 0.0f;
    m_Springs.Resize(0);
    m_Elements.Resize(0);
}

void CBasicBall::Unstick(IPhysicsHost& host)
{
    if (!m_pStickyLine)
        return;
    // Cleared before the host call, so a nested Unstick returns at once.
    m_pStickyLine = nullptr;
    m_fStickyTime = host.GetSceneTime();
    host.OnBallUnstuck(m_pPowder);
}

bool CBasicBall::GetStickyAnchor(D3DXVECTOR2* pAnchor) const
{
    const CLineObject* pLine = m_pStickyLine;
    if (!pLine || !pLine->m_pPoints || m_dwStickyIndex >= pLine->m_dwNumLines)
        return false;
    // At 0.25 the anchor is three quarters the segment's first point and one quarter its second.
    const float t = m_fStickyParam;
    *pAnchor = pLine->m_pPoints[m_dwStickyIndex] * (1.0f - t) + pLine->m_pPoints[m_dwStickyIndex + 1] * t;
    return true;
}
