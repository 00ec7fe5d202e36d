// The camera's shakes and its attention step.
#include "powder/App/GameManager.h"
#include "powder/Bodies/GroupActionHelpers.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/FloatingCameraRules.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr int kAttentionKey = 'F';
constexpr float kAttentionDistance = 1100.0f;
} // namespace

// Shakes add up: a new one joins those still running, and each call also draws a new drift.
void CFloatingCamera::AddShake(float fAmplitude, float fDuration, int nCount, int bLookAt)
{
    m_Shakes.Add(CamShake(fAmplitude, fDuration, nCount, bLookAt));
    RandomizeDrift();
}

// Adds to what the caller passes in without clearing it first. Each call advances the shakes by
// one frame step, so a second call in the same frame would run them at double speed.
void CFloatingCamera::SumShakeOffsets(D3DXVECTOR3& vLookAtOffset, D3DXVECTOR3& vEyeOffset)
{
    const float fStep = CameraFrameStep();
    int i = 0;
    while (i < m_Shakes.GetSize())
    {
        CamShake& shake = m_Shakes[i];
        shake.Update(fStep);
        if (shake.IsFinished())
        {
            // The last shake moves into this place, which is examined again.
            m_Shakes.RemoveAtSwap(i);
            continue;
        }
        vEyeOffset += shake.m_vOffset;
        // A look-at shake puts the same offset into both sums; the others go into the eye's sum
        // alone.
        if (shake.m_bLookAt)
            vLookAtOffset += shake.m_vOffset;
        ++i;
    }
}

void CFloatingCamera::UpdateAttention()
{
    m_Attention.Resize(0);
    const CPlayerController* pController = FirstPlayerController(gGlobalPointerToScene);
    CPowderGroup* pGroup = pController ? pController->m_pGroup : nullptr;
    const CGameManager* pManager = gGlobalGameManager;
    const bool bHeld = pManager && pManager->IsKeyDown(kAttentionKey);
    // Letting go of the key or a change of the player's group ends the lock. The old target is
    // only compared as a pointer here, not read.
    if (m_bAttentionLock && (!bHeld || pGroup != m_pTarget))
    {
        m_bAttentionLock = 0;
        m_pTarget = nullptr;
    }
    // Runs after the release above, so a new press can lock onto the new group in the same call,
    // while a key that is merely held does not.
    if (!m_bAttentionLock && pGroup && pManager && pManager->IsKeyPressed(kAttentionKey))
    {
        m_bAttentionLock = 1;
        m_pTarget = pGroup;
    }
    CamAttention attention;
    attention.vPoint = m_bAttentionLock && m_pTarget
                           ? D3DXVECTOR3(m_pTarget->m_vCentre.x, m_pTarget->m_vCentre.y, 0.0f)
                           : GetBoundsCentre();
    attention.fWeight = 1.0f;
    m_Attention.Add(attention);

    D3DXVECTOR3 vSum(0.0f, 0.0f, 0.0f);
    float fWeight = 0.0f;
    for (const CamAttention& entry : m_Attention)
    {
        vSum += entry.vPoint * entry.fWeight;
        fWeight += entry.fWeight;
    }
    // With the single entry of weight 1 this gives back its own point; the test keeps a zero total
    // from dividing.
    m_vAttentionPoint = fWeight > 0.0f ? vSum / fWeight : vSum;
    m_fAttentionWeight = fWeight;
    m_fAttentionDistance = kAttentionDistance;
}
