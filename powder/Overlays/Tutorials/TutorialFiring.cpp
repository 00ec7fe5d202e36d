/*
 * Decides whether tutorials react to the running scene, finds the player's group, and opens the
 * popup with a glow tied to it. The order of the last two matters: AttachFollowGlow hangs the glow
 * on whichever billboard sprite is active, so the popup has to be opened first.
 */
#include "powder/Overlays/Tutorials/TutorialFiring.h"

#include "powder/App/GameManager.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

namespace
{

constexpr float kGlowDepth = 25.0f;
constexpr float kGlowLife = 1000.5f;
constexpr float kGlowFadeTime = 0.5f;
constexpr float kGlowFadeIn = 2.0f;
constexpr std::uint32_t kGlowFlags = 0xc43u;

} // namespace

bool TutorialsWatchPlay(const CGameScene& scene)
{
    // Every attempt records the whole level for sharing: that recording, and its replay, is the
    // player's own play. Only a round clip (a how-to or cinematic run) keeps the tutorials quiet.
    const bool bRoundClip = (scene.m_bRecording || scene.m_bPlaying) && !scene.m_bSharedClip;
    // A recording with m_bSharedClip set is no round clip, so the result is true. Without that
    // flag the same recording gives false, unless m_bLiveDuringClip is set.
    return !bRoundClip || scene.m_bLiveDuringClip;
}

CPlayerController* FirstController(const CGameScene& scene)
{
    return scene.m_nControllers > 0 ? scene.m_apControllers[0] : nullptr;
}

CPowderGroup* CurrentGroup(const CGameScene& scene)
{
    const CPlayerController* pController = FirstController(scene);
    return pController ? pController->m_pGroup : nullptr;
}

bool OpenTutorialPopup(const CTutorialElement& element, int nLinkedType, int nOwnType, const char* pszText,
                       const D3DXVECTOR2& vAt)
{
    CBillboardManager* pBillboards = GetBillboardManager();
    // The lookup does not depend on the billboard manager, so the result tells whether a linked
    // bubble exists even when there is no manager to show a popup.
    const CTipTalkBubble* pTip = FindTipTalkBubbleFor(&element);
    if (pBillboards)
    {
        if (pTip)
            pBillboards->ShowBillboard(nLinkedType, "", pTip->m_vPos);
        else
            pBillboards->ShowBillboard(nOwnType, pszText ? pszText : "", vAt);
    }
    return pTip != nullptr;
}

void AttachFollowGlow(CPowderGroup& group, float fSize)
{
    // Without the scene's sprite list nobody would own the sprite.
    const CGameManager* pManager = gGlobalGameManager;
    if (!CurrentSpriteList() || !pManager)
        return;
    auto* pGlow = new CTempSprite(pManager->m_apSharedTextures[kSharedTargetGlowTexture],
                                  D3DXVECTOR3(group.m_vCentre.x, group.m_vCentre.y, kGlowDepth), kGlowLife,
                                  fSize, kGlowFadeTime, 0.0f);
    pGlow->m_dwFlags |= kGlowFlags;
    pGlow->m_fFadeIn = kGlowFadeIn;
    pGlow->SetFollowedGroup(&group);
    // With no popup open the glow is still created and follows the group; it is just not attached
    // to anything.
    if (CTempSprite* pPopup = GetActiveBillboardSprite())
        pPopup->SetAttachedObject(pGlow);
}
