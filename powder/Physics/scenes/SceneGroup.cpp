/*
 * Keeps a scene body's slide record and mean velocity.
 */
#include "powder/Physics/scenes/SceneGroup.h"

#include "powder/Physics/BasicBall.h"

void CSceneGroup::RecordSlide(CLineObject* pLine, float fWeight)
{
    // The latest line is kept, but only a larger weight replaces the amount.
    m_pSlideLine = pLine;
    if (fWeight > m_fSlideAmount)
        m_fSlideAmount = fWeight;
}

void CSceneGroup::UpdateVelocity()
{
    const int nCount = m_Balls.GetSize();
    // Avoids dividing by zero; an empty group keeps its previous velocity.
    if (nCount == 0)
        return;
    D3DXVECTOR2 vSum;
    for (const CBasicBall* pBall : m_Balls)
        vSum += pBall->m_vVel;
    m_vVelocity = vSum / static_cast<float>(nCount);
}
