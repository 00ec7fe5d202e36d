#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/Physics/AnimationSequence.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/LineVisual.h"
#include "powder/Physics/PhysicsConstants.h"

namespace
{

// A singular transform (a key scaled to nothing) has no inverse: the previous inverse is kept.
void InvertInto(D3DXMATRIX& inverse, const D3DXMATRIX& m)
{
    D3DXMatrixInverse(&inverse, nullptr, &m);
}

// The animation transforms are affine in the plane: z is 0 and w is 1.
D3DXVECTOR2 TransformPoint(const D3DXMATRIX& m, float x, float y)
{
    return D3DXVECTOR2(x * m._11 + y * m._21 + m._41, x * m._12 + y * m._22 + m._42);
}

} // namespace

void CLineObject::StartAnimation(IAnimationSequence* pSequence, const TLayerFrame& layer)
{
    if (m_pAnimation.get() != pSequence)
        m_pAnimation.reset(pSequence);
    m_bAnimated = 1;
    if (!pSequence)
        return;
    const D3DXVECTOR2 vOffset = layer.vCentre - layer.vHalfSize;
    const D3DXVECTOR2 vScale = layer.vHalfSize * 2.0f;
    pSequence->RemapKeyPositions(vOffset, vScale);
    pSequence->Evaluate(0.0f, &m_matTransform);
    InvertInto(m_matPrevInverse, m_matTransform);
    m_matInitialInverse = m_matPrevInverse;
    if (!m_pPoints)
        return;
    if (!m_pLocalPoints)
        m_pLocalPoints = std::make_unique<D3DXVECTOR3[]>(m_dwNumLines + 1);
    for (std::uint32_t k = 0; k <= m_dwNumLines; ++k)
    {
        const D3DXVECTOR2 local = TransformPoint(m_matPrevInverse, m_pPoints[k].x, m_pPoints[k].y);
        m_pLocalPoints[k] = D3DXVECTOR3(local.x, local.y, 0.0f);
    }
}

void CLineObject::UpdateAnimation(float fStepTime, GridHolder* pGrid)
{
    if (!m_pAnimation || !m_bAnimRunning || !m_pPoints)
        return;
    InvertInto(m_matPrevInverse, m_matTransform);
    const bool bReachedEnd = m_pAnimation->Evaluate(m_fAnimTime, &m_matTransform);
    m_fAnimTime = m_pAnimation->GetCurrentTime();
    if ((bReachedEnd && !m_bLoopAnim) || m_pAnimation->HasPassedStopFrame())
        m_bAnimRunning = 0;

    const std::uint32_t dwNumPoints = m_dwNumLines + 1;
    D3DXVECTOR2 vMoved;
    for (std::uint32_t k = 0; k < dwNumPoints; ++k)
    {
        m_pPrevPoints[k] = m_pPoints[k];
        m_pPoints[k] = TransformPoint(m_matTransform, m_pLocalPoints[k].x, m_pLocalPoints[k].y);
        vMoved += m_pPoints[k] - m_pPrevPoints[k];
    }
    if (m_pAnimation->AnimatesScale())
        ComputeSegmentGeometry();
    else
        RefreshDirectionsKeepingLengths();

    // A zero step length (a frozen clock) moves nothing: no velocity rather than 0/0.
    if (fStepTime > kMinStepTime)
        m_vVelocity = vMoved / (static_cast<float>(dwNumPoints) * fStepTime);
    else
        m_vVelocity = D3DXVECTOR2();

    if (pGrid)
        ReRegisterSegments(*pGrid);

    const float fLast = m_pAnimation->GetLastKeyTime();
    m_fAnimTime += fStepTime * m_fAnimSpeed;
    if (m_fAnimTime > fLast)
        m_fAnimTime = fLast;
    if (!(m_fAnimTime >= 0.0f))
        m_fAnimTime = 0.0f;
}

void CLineObject::UpdateVisualTransform()
{
    if (!m_pVisual || !m_pAnimation)
        return;
    if (m_bMoveVideoWithPivot)
        m_pVisual->SetWorldTransform(m_matInitialInverse * m_matTransform);
    m_pVisual->SetVideoTime(m_pAnimation->GetCurrentTime());
}
