// The level world's steps of its overlays: the replayed billboard popups before the physics, the
// temporary sprites and the open popup after it, and the flip prompt of a replayed flip.
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr int kPadFlipIcon = 5;
constexpr int kKeyboardFlipIcon = 4;
constexpr float kFlipPromptLife = 2.0f;
constexpr float kFlipPromptSize = 0.6f;
constexpr float kFlipPromptFade = 0.25f;
constexpr float kFlipPromptReach = 1.5f;
constexpr float kFlipPromptDepth = 30.0f;
// The middle of the view rectangle the level load sets, (0, 0) to (1024, 576).
const D3DXVECTOR2 kViewCentre(512.0f, 288.0f);
} // namespace

void CGameScene::StepBillboards()
{
    GetBillboardManager()->ReplayRecordedBillboard();
}

void CGameScene::UpdateOverlays()
{
    m_pSprites->Update();
    if (CBillboardManager* pBillboards = GetBillboardManagerIfExists())
        pBillboards->Update();
}

void CGameScene::ShowFlipPrompt()
{
    // A headless level has no sprite list to own the prompt.
    if (!m_pSprites)
        return;
    const CPlayerController* pPlayer = m_nControllers > 0 ? m_apControllers[0] : nullptr;
    const CPowderGroup* pGroup = pPlayer ? pPlayer->m_pGroup : nullptr;
    D3DXVECTOR2 vAt = kViewCentre;
    if (pGroup)
    {
        const float fSide = pGroup->m_bSpinPositive ? 1.0f : -1.0f;
        vAt = pGroup->m_vCentre + D3DXVECTOR2(fSide * kFlipPromptReach * pGroup->m_fRadius, 0.0f);
    }
    CGameManager* pManager = gGlobalGameManager;
    CTextureHandle* pIcon =
        pManager ? pManager->GetControlIcon(pManager->m_bPadInputMode ? kPadFlipIcon : kKeyboardFlipIcon)
                 : nullptr;
    const float fDepth = (pManager ? pManager->m_fLinePhase : 0.0f) + kFlipPromptDepth;
    // The scene's list owns the prompt.
    auto* pPrompt = new CTempSprite(pIcon, D3DXVECTOR3(vAt.x, vAt.y, fDepth), kFlipPromptLife,
                                    kFlipPromptSize, kFlipPromptFade, 0.0f);
    pPrompt->SetKind(kSpriteKindControls);
}
