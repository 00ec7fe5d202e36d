#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Bodies/EntryFlightRules.h"
#include "powder/Bodies/GroupSoundSize.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>

namespace
{
// Throw vector: its length, and the share of the vertical draw.
constexpr float kThrowLength = 2200.0f;
constexpr float kCoinThrowLength = 1200.0f;
constexpr float kThrowVerticalShare = 0.5f * 0.7f;
// Half of gravity (980) and its reciprocal as the flight's constants.
constexpr float kHalfGravity = 490.0f;
constexpr float kInverseGravity = 0.0010204081f;
// A ballistic throw whose start is not below its target would take no time (or the root of a
// negative number): it gets this short flight instead and still ends at the target height.
constexpr float kMinThrowDuration = 0.05f;
constexpr float kThrowSpinRange = 1600.0f;
constexpr float kThrowSpinOffset = 800.0f;
constexpr float kDropDuration = 1.0f;
constexpr float kFlightClockRate = 4.0f;
// The body turns by this much per unit of horizontal travel (or spin) and remaining flight time,
// spread over three powder balls.
constexpr float kTurnPerTravel = 0.02f;
constexpr float kTurnPowders = 3.0f;
constexpr std::uint32_t kMinTurnPowders = 3;
// A ballistic throw hands its body to the physics at 70 % of its flight; a drop at its very end.
constexpr float kThrowEndShare = 0.3f;
constexpr float kDropEndRemaining = 1e-6f;
constexpr float kLandingSpeedShare = 0.2f;
constexpr float kSmileChance = 0.5f;

// Appearance cue: volume 0.4 + 0.6 x radius / 80 (clamped), pitch spread 0.2.
constexpr float kCueVolumeBase = 0.4f;
constexpr float kCueVolumeRadiusShare = 0.6f;
constexpr float kCueFullRadius = 80.0f;
constexpr float kCuePitchSpread = 0.2f;
constexpr int kSoundBombAppears = 65;
constexpr int kSoundDrobbleAppears = 4;
constexpr int kSoundBombLands = 64;
constexpr int kSoundCoinLands = 2;
// Landing on a sticky line: sounds by size, volume by sqrt(powder balls).
constexpr float kStickyVolumePerRoot = 0.2f;
constexpr float kStickyVolumeBase = 0.3f;
constexpr float kStickyVolumeMin = 0.5f;
constexpr float kStickyVolumeMax = 1.0f;
constexpr float kStickyPitchBase = 0.7f;
constexpr float kStickyPitchSpread = 0.6f;

// There is no world-to-screen projection to ask (and none at all without a renderer); the view shows
// the level's play area, so a body counts as on screen once its centre lies in it.
bool IsInPlayArea(const D3DXVECTOR2& vPoint)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene && pScene->IsInPlayArea(vPoint);
}

float SceneStepTime()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_fStepTime : 0.0f;
}

// Displacement of one step as a velocity; none when the step has no length.
D3DXVECTOR2 StepVelocity(const CBasicBall& ball, float fStepSpan)
{
    if (!(fStepSpan > 0.0f))
        return D3DXVECTOR2(0.0f, 0.0f);
    return (ball.m_vPos - ball.m_vPrevPos) / fStepSpan;
}

D3DXVECTOR2 RotateCounterClockwise(const D3DXVECTOR2& v, float fAngle)
{
    const float c = FastCos(fAngle);
    const float s = FastSin(fAngle);
    return D3DXVECTOR2(c * v.x - s * v.y, s * v.x + c * v.y);
}

void PlayStickyLanding(std::uint32_t dwPowders)
{
    const float fVolume =
        std::clamp(kStickyVolumePerRoot * std::sqrt(static_cast<float>(dwPowders)) + kStickyVolumeBase,
                   kStickyVolumeMin, kStickyVolumeMax);
    const float fPitch = kStickyPitchBase + kStickyPitchSpread * DCR_GetRandomUnit();
    PlaySceneSound(kGroupRollSounds[GetGroupSoundSize(dwPowders)], fVolume, fPitch);
}

void PlayAppearanceCue(CPowderGroup& group)
{
    const float fVolume =
        kCueVolumeBase + kCueVolumeRadiusShare * std::clamp(group.m_fRadius / kCueFullRadius, 0.0f, 1.0f);
    if (group.m_nJellyType == JELLY_BOMB)
        group.PlayGroupSound(kSoundBombAppears, fVolume, kCuePitchSpread);
    else if (group.m_nJellyType == JELLY_DROBBLE)
        group.PlayGroupSound(kSoundDrobbleAppears, fVolume, kCuePitchSpread);
}

// Every ball goes to the path point plus its offset from the landing point in the spawn shape,
// turned as the body spins; the script leaves the ball no motion of its own.
void FollowPath(CPowderGroup& group, int nGameMode, float fRemaining)
{
    const float t = group.m_fEntryClock;
    const float fPowders = static_cast<float>(std::max(group.m_dwNumPowders, kMinTurnPowders));
    const float fTurnBase =
        IsThrowGameMode(nGameMode) ? group.m_fEntrySpin : group.m_vEntryTarget.x - group.m_vEntryStart.x;
    const float fAngle = fTurnBase * fRemaining * kTurnPerTravel * kTurnPowders / fPowders;
    const D3DXVECTOR2 vPath(group.m_vEntryStart.x + group.m_vEntryVel.x * t,
                            group.m_vEntryStart.y + group.m_vEntryVel.y * t - kHalfGravity * t * t);
    for (CBasicBall* pBall : group.m_Balls)
    {
        pBall->m_vPrevPos = pBall->m_vPos;
        pBall->m_vPos = vPath + RotateCounterClockwise(pBall->m_vHomePos - group.m_vEntryTarget, fAngle);
        pBall->m_vVel = D3DXVECTOR2(0.0f, 0.0f);
        pBall->m_vForce = D3DXVECTOR2(0.0f, 0.0f);
    }
}

// The thrown body flies on under physics with the speed it had on its path.
void EndThrow(CPowderGroup& group, int nGameMode)
{
    group.m_nState = GROUP_STATE_NORMAL;
    if (group.m_pFace)
        group.m_pFace->Smile();
    const float fStepSpan = SceneStepTime() * GetEntryFlightClockRate(group, nGameMode);
    for (CBasicBall* pBall : group.m_Balls)
    {
        pBall->m_vVel = StepVelocity(*pBall, fStepSpan);
        pBall->m_vPrevPos = pBall->m_vPos;
    }
}

// The dropped body lands exactly in its spawn shape, keeping a fifth of its speed (a coin all of it).
void EndDrop(CPowderGroup& group)
{
    group.m_nState = GROUP_STATE_NORMAL;
    if (group.m_pFace && DCR_GetRandomUnit() < kSmileChance)
        group.m_pFace->Smile();
    const float fSpeedShare = group.IsCoin() ? 1.0f : kLandingSpeedShare;
    bool bAnyStuck = false;
    for (CBasicBall* pBall : group.m_Balls)
    {
        pBall->m_vVel = StepVelocity(*pBall, SceneStepTime() * kFlightClockRate) * fSpeedShare;
        pBall->m_vPos = pBall->m_vHomePos;
        pBall->m_vPrevPos = pBall->m_vHomePos;
        bAnyStuck = bAnyStuck || pBall->IsStuck();
    }
    if (group.m_nJellyType == JELLY_BOMB)
        group.PlayGroupSound(kSoundBombLands, 1.0f, 0.0f);
    else if (group.IsCoin())
        group.PlayGroupSound(kSoundCoinLands, 1.0f, 0.0f);
    if (bAnyStuck)
        PlayStickyLanding(group.m_dwNumPowders);
}
} // namespace

bool IsThrowGameMode(int nGameMode)
{
    return nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ || nGameMode == GAME_MODE_PRO_QUALIFICATION;
}

bool IsBallisticThrow(const CPowderGroup& group, int nGameMode)
{
    return IsThrowGameMode(nGameMode) && group.m_nJellyType == JELLY_DROBBLE;
}

float GetEntryFlightClockRate(const CPowderGroup& group, int nGameMode)
{
    const float fClock = group.m_fEntryClock;
    const float fDuration = group.m_fEntryDuration;
    if (!IsBallisticThrow(group, nGameMode) || !(fClock > fDuration - 1.0f))
        return kFlightClockRate;
    return (fDuration - fClock) * kFlightClockRate + (fClock - fDuration + 1.0f);
}

int GetSceneGameMode()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_nGameMode : GAME_MODE_FREESTYLE;
}

void CPowderGroup::StartEntryFlight(const D3DXVECTOR2& vTarget)
{
    m_bEntryVisible = 0;
    m_vEntryTarget = vTarget;
    // Powder balls may have been added since the kinds were last counted.
    CountPowderKinds();

    const float u1 = DCR_GetCountedRandomUnit();
    const float u2 = DCR_GetCountedRandomUnit();
    m_vEntryDir = D3DXVECTOR2(u1 - 0.5f, -kThrowVerticalShare * u2);
    // Bombs and coins drop straight in.
    if (m_dwNumSpecialPowders > 0 && !IsCoin())
        m_vEntryDir.x = 0.0f;
    D3DXVec2Normalize(&m_vEntryDir, &m_vEntryDir);
    m_vEntryDir *= IsCoin() ? kCoinThrowLength : kThrowLength;

    if (IsBallisticThrow(*this, GetSceneGameMode()))
    {
        m_vEntryDir = D3DXVECTOR2(0.0f, 0.0f);
        // Measured afresh: the spawner moves the body below the play area just before the throw, and
        // a stale centre (its place) would make a throw of no height.
        UpdateCenterAndVelocity();
        m_vEntryStart = m_vCentre;
        const float fRise = std::max(0.0f, (m_vEntryStart.y - vTarget.y) * -2.0f * kInverseGravity);
        m_fEntryDuration = std::max(std::sqrt(fRise), kMinThrowDuration);
        const float d = m_fEntryDuration;
        m_vEntryVel = D3DXVECTOR2(0.0f, (vTarget.y - m_vEntryStart.y + kHalfGravity * d * d) / d);
        m_fEntrySpin = kThrowSpinRange * DCR_GetCountedRandomUnit() - kThrowSpinOffset;
    }
    else
    {
        m_fEntryDuration = kDropDuration;
        m_vEntryStart = vTarget - m_vEntryDir;
        m_vEntryVel = D3DXVECTOR2(m_vEntryDir.x, m_vEntryDir.y + kHalfGravity);
        m_fEntrySpin = 0.0f;
    }

    m_fEntryClock = 0.0f;
    m_Trail.Resize(kGroupTrailLength);
    for (D3DXVECTOR2& vPoint : m_Trail)
        vPoint = m_vEntryStart;
    m_fTrailTimer = 0.0f;
    m_vCentre = m_vEntryStart;
    m_vVelocity = m_vEntryVel;
}

void CPowderGroup::UpdateEntryFlight()
{
    if (!m_bEntryVisible && IsInPlayArea(m_vCentre))
    {
        m_bEntryVisible = 1;
        PlayAppearanceCue(*this);
    }
    const int nGameMode = GetSceneGameMode();
    const float fRemaining = m_fEntryDuration - m_fEntryClock;
    FollowPath(*this, nGameMode, fRemaining);
    if (IsBallisticThrow(*this, nGameMode))
    {
        if (fRemaining < kThrowEndShare * m_fEntryDuration)
            EndThrow(*this, nGameMode);
    }
    else if (fRemaining < kDropEndRemaining)
    {
        EndDrop(*this);
    }
}
