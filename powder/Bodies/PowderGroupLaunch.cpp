/*
 * Sends a group off, either from rest or as an action in mid-air, and records where and when it
 * happened. Launch first stores the direction and fades the crowd, then hands over to one of the
 * two starts, and last pushes the group's centre and the scene time onto a short history. The
 * start from rest resets the action state and plays its own sounds.
 */
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/GroupActionHelpers.h"
#include "powder/Bodies/GroupAirActions.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

namespace
{
// A launch from rest this strong moves the camera's drift along with it.
constexpr float kStrongLaunchSpeed = 700.0f;
constexpr int kLaunchSound = 87;
constexpr int kLaunchVoice = 20;
constexpr float kLaunchVoiceChance = 0.5f;

void LaunchFromRest(CPowderGroup& group, CGameScene* pScene)
{
    StopAndReleaseVoice(group.m_pActionSound);
    group.m_fActionTime = 0.0f;
    group.m_nActionMode = ACTION_MODE_LAUNCHED;
    group.m_bReady = 0;
    group.m_fTimeScale = 1.0f;
    group.m_vLaunchPos = group.m_vCentre;
    group.m_nLaunchFrame = gGlobalGameManager ? gGlobalGameManager->m_nFrameCount : 0;
    // Only a controller holds a launch strength; a group launched by anything else skips the test.
    const CPlayerController* pController = pScene ? pScene->FindControllerOfGroup(&group) : nullptr;
    if (pController && pController->m_fLaunchSpeed > kStrongLaunchSpeed)
        RandomizeCameraDrift(pScene);
    PlaySceneSound(kLaunchSound, 1.0f, RandomWidePitch());
    PlayVoiceWithChance(group, kLaunchVoiceChance, kLaunchVoice, EVoicePitch::Wide);
}

void RememberLaunch(CPowderGroup& group, const CGameScene* pScene)
{
    // Runs from the oldest slot down so that each entry is copied before it is overwritten.
    for (int i = kGroupLaunchHistory - 1; i > 0; --i)
    {
        group.m_afLaunchTime[i] = group.m_afLaunchTime[i - 1];
        group.m_avLaunchPos[i] = group.m_avLaunchPos[i - 1];
    }
    // AdoptPowders takes anything but -FLT_MAX here as a sign of a launch, so even the 0 used
    // without a scene counts.
    group.m_afLaunchTime[0] = pScene ? pScene->m_fSceneTime : 0.0f;
    group.m_avLaunchPos[0] = group.m_vCentre;
}
} // namespace

void CPowderGroup::Launch(const D3DXVECTOR2& vDirection, int bInAir)
{
    CGameScene* pScene = gGlobalPointerToScene;
    m_vPrevVelocity = vDirection;
    if (ICrowdSoundManager* pCrowd = gGlobalGameManager ? gGlobalGameManager->m_pCrowd : nullptr)
        pCrowd->FadeOutPlaying();
    // Matters to the air action alone, since a launch from rest sets its own mode.
    if (m_nActionMode == ACTION_MODE_TALKING)
        m_nActionMode = ACTION_MODE_NONE;
    if (bInAir)
        StartAirAction(*this, pScene);
    else
        LaunchFromRest(*this, pScene);
    RememberLaunch(*this, pScene);
}
