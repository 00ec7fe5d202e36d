/*
 * Carries the camera's matrices into the scene and the graphics device, and brings up the current
 * round's target sprites one after another. The camera is updated before its matrices are read, so
 * the scene and the device get this frame's view.
 */
#include "coreengine/Graphics/GraphicsDevice.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr float kFirstTargetDelay = 0.5f;
constexpr float kTargetSpacing = 0.2f;
} // namespace

void CGameScene::UpdateCamera()
{
    if (!m_pCamera)
        return;
    m_pCamera->Update();
    m_matView = m_pCamera->GetViewMatrix();
    m_matProj = m_pCamera->GetProjectionMatrix();
    m_matViewProj = m_matWorld * m_matView * m_matProj;
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
    {
        graphics->SetProjectionMatrix(m_matProj);
        graphics->SetViewMatrix(m_matView);
        graphics->SetCameraPosition(m_pCamera->GetEyePosition());
    }
}

void CGameScene::UpdateTargetSprites()
{
    CGameRound* pRound = m_pCurrentRound;
    if (!pRound)
        return;
    for (int i = 0; i < pRound->m_Targets.GetSize(); ++i)
    {
        CRoundTarget& target = pRound->m_Targets[i];
        // Target i is due 0.5 + 0.2 * i after the show time, so the third (i = 2) waits 0.9; edit
        // mode shows them all at once.
        const bool bDue =
            m_fSceneTime > m_fTargetShowTime + kFirstTargetDelay + kTargetSpacing * static_cast<float>(i);
        if ((bDue || m_bEditMode) && !target.HasSprite())
            target.ShowSprite();
    }
    for (int i = 0; i < pRound->m_Targets.GetSize(); ++i)
    {
        CRoundTarget& target = pRound->m_Targets[i];
        if (target.HasSprite())
            target.SyncSpriteVideo();
    }
}
