/*
 * Small steps shared by the group actions, covering sound, face, camera and controller. Those that
 * need an optional object test for it first and do nothing, or return null, when it is absent.
 */
#include "powder/Bodies/GroupActionHelpers.h"

#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <cfloat>

namespace
{
constexpr float kWidePitchBase = 0.8f;
constexpr float kWidePitchSpread = 0.4f;
constexpr float kNarrowPitchBase = 0.9f;
constexpr float kNarrowPitchSpread = 0.2f;
} // namespace

CPlayerController* FirstPlayerController(const CGameScene* pScene)
{
    // The count is tested before slot 0 is read.
    return pScene && pScene->m_nControllers > 0 ? pScene->m_apControllers[0] : nullptr;
}

void RandomizeCameraDrift(CGameScene* pScene)
{
    if (pScene && pScene->m_pCamera)
        pScene->m_pCamera->RandomizeDrift();
}

void SmileIfFaced(CPowderGroup& group)
{
    if (group.m_pFace)
        group.m_pFace->Smile();
}

void HoldActionSound(CPowderGroup& group, int nSoundId, float fVolumeFactor)
{
    ReleaseVoice(group.m_pActionSound);
    group.m_pActionSound = HoldSceneSound(nSoundId, fVolumeFactor, 1.0f);
}

void PlayVoiceWithChance(CPowderGroup& group, float fChance, int nSoundId, EVoicePitch pitch)
{
    // This draw is spent even when the voice stays silent, and a chance of 0 never passes. A
    // narrow pitch then takes a second draw here.
    if (DCR_GetRandomUnit() >= fChance)
        return;
    // PlayVoice draws a wide pitch itself when asked for FLT_MAX.
    const float fRate =
        pitch == EVoicePitch::Wide ? FLT_MAX : kNarrowPitchBase + kNarrowPitchSpread * DCR_GetRandomUnit();
    group.PlayVoice(nSoundId, fRate);
}

float RandomWidePitch()
{
    // A draw of 0.25 gives 0.9.
    return kWidePitchBase + kWidePitchSpread * DCR_GetRandomUnit();
}
