/*
 * Switches a group between its idle, charging and talking modes. The mode and its clock are set
 * together, so each mode counts its time from zero. BeginAim starts the wind-up and its sounds,
 * ResetActionMode drops back to idle, and Say takes over only when no other mode or mid-air action
 * is in the way.
 */
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/GroupActionHelpers.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

namespace
{
constexpr int kAirStrikeChargeSound = 85;
constexpr int kChargeStartSound = 87;
constexpr int kChargeSound = 91;
constexpr float kChargeStartVolume = 0.4f;
constexpr int kResetSound = 86;

// A clip that plays back without a launch to come stays silent while its group winds up.
bool IsSilentPlayback(const CGameScene* pScene)
{
    return pScene && pScene->IsClipPlayback() && !pScene->m_pRecorder->HasPendingLaunch();
}

void PlayChargeSounds(CPowderGroup& group)
{
    if (ProfileHasTalent(TALENT_AIR_STRIKE))
    {
        // With the air strike talent one held sound replaces the pair of start and charge sounds.
        HoldActionSound(group, kAirStrikeChargeSound, kChargeStartVolume);
        return;
    }
    PlaySceneSound(kChargeStartSound, kChargeStartVolume, 1.0f);
    HoldActionSound(group, kChargeSound, 1.0f);
}

// Talking is for a body at rest whose mid-air actions are all still to come.
bool MayTalk(const CPowderGroup& group)
{
    // A group already talking may be given a new text, which restarts the clock.
    const bool bIdle = group.m_nActionMode == ACTION_MODE_NONE || group.m_nActionMode == ACTION_MODE_TALKING;
    return bIdle && !group.m_bActed && !group.m_bTalent9Used && !group.m_bTalent11Used;
}
} // namespace

void CPowderGroup::BeginAim()
{
    CGameScene* pScene = gGlobalPointerToScene;
    m_nActionMode = ACTION_MODE_CHARGING;
    m_fActionTime = 0.0f;
    // The launch velocity becomes the reference for the turn test in CheckActionSpent, so the
    // first frame of flight isn't compared with a leftover direction.
    if (const CPlayerController* pController = FirstPlayerController(pScene))
        m_vPrevVelocity = pController->m_vLaunchVelocity;
    if (!IsSilentPlayback(pScene))
        PlayChargeSounds(*this);
}

void CPowderGroup::ResetActionMode()
{
    m_fActionTime = 0.0f;
    m_nActionMode = ACTION_MODE_NONE;
    // The held charge sound is stopped here, as it would otherwise play on after the wind-up was
    // dropped.
    StopAndReleaseVoice(m_pActionSound);
    PlaySceneSound(kResetSound, 1.0f, RandomWidePitch());
}

void CPowderGroup::Say(const char* pszText, float fSeconds)
{
    if (!MayTalk(*this))
        return;
    m_fActionTime = 0.0f;
    m_nActionMode = ACTION_MODE_TALKING;
    m_fTimeScale = 1.0f;
    if (m_pFace)
        m_pFace->Say(pszText, fSeconds);
    // The place where the talk began is stored as the launch position.
    m_vLaunchPos = m_vCentre;
}

void CPowderGroup::OnExplosion(CPowderBall* pBomb)
{
    if (m_pFace)
        m_pFace->ReactToExplosion(pBomb);
}
