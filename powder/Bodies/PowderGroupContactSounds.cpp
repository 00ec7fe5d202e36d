#include "coreengine/Audio/EffectsVolume.h"
#include "coreengine/math/Random.h"
#include "powder/Bodies/GroupSoundSize.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bodies/PowderGroupSlidePush.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Levels and volumes at or below this are silence.
constexpr float kSilence = 1e-6f;

constexpr float kImpactDecay = 0.95f;
constexpr float kImpactThreshold = 12500000.0f;
constexpr float kImpactVolumePerLevel = 1e-7f;
constexpr float kImpactMinSpeedFactor = 0.1f;
constexpr int kMaxImpactSounds = 5;
constexpr float kImpactPitchBase = 0.7f;
constexpr float kImpactPitchSpread = 0.6f;
// Bigger bodies sound heavier: one sound per size class of three powder balls.
constexpr float kVolumePerPowder = 0.25f;

constexpr float kRollFade = 0.05f;
constexpr float kRollPerStuckBall = 0.1f;
constexpr float kRollPitchBase = 0.7f;
constexpr float kRollPitchSpread = 0.8f;

constexpr float kMaxSlideLevel = 3.0f;
constexpr float kSlideVoiceFadeRate = 5.0f;
constexpr float kSlideGlowShare = 0.6f;
constexpr float kSlideSoundLevel = 0.5f;
constexpr int kSlideSoundId = 46;
constexpr float kSlidePitchBase = 0.8f;
constexpr float kSlidePitchSpread = 0.4f;
// A slide counts as over once the body has been off non-sticky lines this long.
constexpr float kSlideEndDelay = 0.02f;
constexpr float kCoinHighlight = 1.0f;

float PitchOf(float fBase, float fSpread)
{
    return fBase + fSpread * DCR_GetRandomUnit();
}

// Only a voice that really started is counted, so a game without sound never fills the count.
void StartImpactSound(CPowderGroup& group, CGameScene& scene)
{
    const int nSoundId = kGroupImpactSounds[GetGroupSoundSize(group.m_dwNumPowders)];
    group.m_pImpactVoice = HoldSceneSound(nSoundId, 0.0f, PitchOf(kImpactPitchBase, kImpactPitchSpread));
    if (!group.m_pImpactVoice)
        return;
    ++scene.m_nImpactSounds;
    scene.m_bImpactThisFrame = 1;
}

void FollowImpactLevel(CPowderGroup& group, CGameScene& scene)
{
    const float v = std::clamp((group.m_fImpactLevel - kImpactThreshold) * kImpactVolumePerLevel, 0.0f, 1.0f);
    const float w = std::min(kVolumePerPowder * static_cast<float>(group.m_dwNumPowders), 1.0f);
    SetVoiceVolume(group.m_pImpactVoice, w * v);
    if (!IsVoiceFinished(group.m_pImpactVoice) || !(w * v < kSilence))
        return;
    StopAndReleaseVoice(group.m_pImpactVoice);
    if (scene.m_nImpactSounds > 0)
        --scene.m_nImpactSounds;
}

void UpdateImpactVoice(CPowderGroup& group, CGameScene& scene, float fSpeedFactor)
{
    group.m_fImpactLevel *= kImpactDecay;
    if (group.m_fImpactLevel < kSilence)
        group.m_fImpactLevel = 0.0f;
    if (group.m_pImpactVoice)
    {
        FollowImpactLevel(group, scene);
        return;
    }
    // One impact or rolling start per frame over all groups, and never more than five impacts at once.
    if (group.m_fImpactLevel > kImpactThreshold && fSpeedFactor > kImpactMinSpeedFactor &&
        scene.m_nImpactSounds < kMaxImpactSounds && !scene.m_bImpactThisFrame)
        StartImpactSound(group, scene);
}

// The new rolling level; returns the level it starts from (the forced value when one applies).
float UpdateRollLevel(CPowderGroup& group, float fStuckBalls, bool bInContact)
{
    const float fBefore = group.m_fRollLevel;
    group.m_fRollLevel = std::clamp(fBefore - kRollFade + kRollPerStuckBall * fStuckBalls, 0.0f, 1.0f);
    if (group.m_nState == GROUP_STATE_ENTRY_FLIGHT)
        group.m_fRollLevel = 1.0f;
    else if (!bInContact)
        group.m_fRollLevel = 0.0f;
    else
        return fBefore;
    return group.m_fRollLevel;
}

void UpdateRollVoice(CPowderGroup& group, CGameScene& scene, float fBefore, float fSpeedFactor)
{
    if (group.m_pRollVoice)
    {
        SetVoiceVolume(group.m_pRollVoice, group.m_fRollLevel * fSpeedFactor);
        if (IsVoiceFinished(group.m_pRollVoice) || group.m_fRollLevel < kSilence)
            StopAndReleaseVoice(group.m_pRollVoice);
        return;
    }
    if (!(fBefore < kSilence) || !(group.m_fRollLevel > kSilence) || scene.m_bImpactThisFrame)
        return;
    // Started silent: the volume follows the level from the next frame on.
    const int nSoundId = kGroupRollSounds[GetGroupSoundSize(group.m_dwNumPowders)];
    group.m_pRollVoice = HoldSceneSound(nSoundId, 0.0f, PitchOf(kRollPitchBase, kRollPitchSpread));
    if (group.m_pRollVoice)
        scene.m_bImpactThisFrame = 1;
}

// Outside the normal state, or without a normal powder ball, nothing slides.
void StopSliding(CPowderGroup& group)
{
    group.m_fSlideLevel = 0.0f;
    group.m_fSlideGlow = 0.0f;
    if (group.IsCoin())
        group.m_fHighlight = kCoinHighlight;
}

void FadeSlideVoice(CPowderGroup& group, const CGameScene& scene, bool bLevelFell)
{
    bool bStop = IsVoiceFinished(group.m_pSlideVoice) &&
                 (group.m_fSlideLevel < kSilence || scene.m_fFlipTimer > kSilence);
    if (bLevelFell && group.m_bSlideReported)
    {
        // A reported slide is over at the first drop; the next one starts from nothing.
        group.m_fSlideLevel = 0.0f;
        group.m_bSlideReported = 0;
        bStop = true;
    }
    else if (bLevelFell)
    {
        // The voice's own volume falls at the fade rate; voices are handled as factors of the effects
        // volume, so the step is measured in those.
        const float fVolume =
            gEffectsVolume * GetVoiceVolume(group.m_pSlideVoice) - kSlideVoiceFadeRate * scene.m_fFrameStep;
        const bool bSilent = !(fVolume > kSilence);
        SetVoiceVolume(group.m_pSlideVoice, bSilent ? 0.0f : fVolume / gEffectsVolume);
        SetVoicePan(group.m_pSlideVoice, 0.0f);
        bStop = bStop || bSilent;
    }
    if (bStop)
        StopAndReleaseVoice(group.m_pSlideVoice);
}

void FollowSlide(CPowderGroup& group, const CGameScene& scene)
{
    const float fOld = group.m_fSlideLevel;
    group.m_fSlideLevel = std::clamp(fOld + group.m_fSlideAmount - scene.m_fFrameStep, 0.0f, kMaxSlideLevel);
    if (group.m_pSlideVoice)
        FadeSlideVoice(group, scene, fOld > group.m_fSlideLevel);
    group.m_fSlideGlow = std::max(group.m_fSlideGlow, kSlideGlowShare * std::min(group.m_fSlideLevel, 1.0f));
    if (group.m_fSlideLevel > kSlideSoundLevel && !group.m_pSlideVoice)
        group.m_pSlideVoice =
            HoldSceneSound(kSlideSoundId, 1.0f, PitchOf(kSlidePitchBase, kSlidePitchSpread));
    const bool bOffSlideLines =
        !group.m_bSlideContact && scene.m_fSceneTime - group.m_fLastSlideContactTime > kSlideEndDelay;
    if (bOffSlideLines && !group.m_bSlideReported)
        group.ReportSlideStunt();
    if (group.m_fSlideLevel < kSilence)
        group.m_bSlideReported = 0;
}
} // namespace

void CPowderGroup::UpdateImpactSounds(float fStuckBalls, int bAnyStuck, int bAnyTouching, float fSpeedFactor)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    UpdateImpactVoice(*this, *pScene, fSpeedFactor);
    const float fBefore = UpdateRollLevel(*this, fStuckBalls, bAnyStuck || bAnyTouching);
    UpdateRollVoice(*this, *pScene, fBefore, fSpeedFactor);
}

void CPowderGroup::UpdateSlide()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (m_nState != GROUP_STATE_NORMAL || m_dwNumNormalPowders == 0)
        StopSliding(*this);
    else if (pScene)
        FollowSlide(*this, *pScene);
    PushAlongSlideLine(*this);
    m_fSlideAmount = 0.0f;
}
