#include "powder/App/GameVideo.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Player/ControllerPresentation.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{
// Share of the charge the charging video covers; the charged video plays through the rest.
constexpr float kChargingShareWithAirStrike = 0.5f;
constexpr float kChargingShare = 0.15f;
// The air strike's wind-up plays the charged video through in 0.085 s of action time.
constexpr float kAirStrikeCursorRate = 11.764706f;
constexpr int kChargedSound = 91;
constexpr float kCursorFreeClock = -2.0f;
constexpr int kNoLeadIn = -1;
} // namespace

IGameVideo* CPlayerController::CursorSprite(ECursorSprite eRole) const
{
    IControllerPresentation* pPresentation = GetControllerPresentation();
    return pPresentation ? pPresentation->GetCursorSprite(m_nPlayer, eRole) : nullptr;
}

void CPlayerController::ShowCursorSprite(ECursorSprite eRole, int nPlayMode)
{
    m_pCursorSprite = CursorSprite(eRole);
    m_nCursorRole = eRole;
    m_fCursorClock = kCursorFreeClock;
    if (!m_pCursorSprite)
        return;
    m_pCursorSprite->SetTime(0.0f);
    m_pCursorSprite->SetPlayMode(nPlayMode);
}

void CPlayerController::ScrubCursorSprite(ECursorSprite eRole, float fFraction)
{
    m_pCursorSprite = CursorSprite(eRole);
    m_nCursorRole = eRole;
    m_fCursorClock = std::clamp(fFraction, 0.0f, 1.0f);
    if (!m_pCursorSprite)
        return;
    m_pCursorSprite->SetTime(m_fCursorClock * m_pCursorSprite->GetDuration());
    m_pCursorSprite->Pause();
}

void CPlayerController::PlayCursorSpriteFreely(ECursorSprite eRole, int nLeadIn)
{
    // The lead-in (the activate or deactivate video) plays to its end before the loop takes over.
    if (nLeadIn != kNoLeadIn && m_nCursorRole == nLeadIn && !HasVideoEnded(m_pCursorSprite))
        return;
    if (m_nCursorRole == eRole && m_fCursorClock == kCursorFreeClock)
        return;
    ShowCursorSprite(eRole, IGameVideo::kLoop);
}

void CPlayerController::UpdateCursorSprite()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const CPowderGroup* pGroup = m_pGroup;
    if (pGroup && pScene && pGroup->m_nActionMode == ACTION_MODE_CHARGING)
    {
        const bool bAirStrike = ProfileHasTalent(TALENT_AIR_STRIKE) != 0;
        const float f = std::min(pScene->m_fSceneTime - m_fChargeStart, m_fChargeTime) / m_fChargeTime;
        const float h = bAirStrike ? kChargingShareWithAirStrike : kChargingShare;
        if (f <= h)
        {
            ScrubCursorSprite(CURSOR_SPRITE_CHARGING, f / h);
        }
        else
        {
            if (m_nCursorRole != CURSOR_SPRITE_CHARGED && bAirStrike)
                PlaySceneSound(kChargedSound, 1.0f, 1.0f);
            ScrubCursorSprite(CURSOR_SPRITE_CHARGED, (f - h) / (1.0f - h));
        }
    }
    else if (pGroup && pGroup->m_nActionMode == ACTION_MODE_AIR_STRIKE)
    {
        ScrubCursorSprite(CURSOR_SPRITE_CHARGED, pGroup->m_fActionTime * kAirStrikeCursorRate);
    }
    else if (pGroup && pGroup->m_nState == GROUP_STATE_AFTER_ACTION && !pGroup->CanUseTalent10() &&
             pGroup->m_nActionMode != ACTION_MODE_RELAUNCH)
    {
        PlayCursorSpriteFreely(CURSOR_SPRITE_SPENT, kNoLeadIn);
    }
    else if (m_bActive)
    {
        PlayCursorSpriteFreely(CURSOR_SPRITE_IDLE, CURSOR_SPRITE_ACTIVATE);
    }
    else
    {
        PlayCursorSpriteFreely(CURSOR_SPRITE_IDLE_INACTIVE, CURSOR_SPRITE_DEACTIVATE);
    }
    IControllerPresentation* pPresentation = GetControllerPresentation();
    if (pPresentation && m_pCursorText)
        pPresentation->ShowVideo(m_pCursorText, m_pCursorSprite);
}
