#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Bodies/GroupSoundSize.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"
#include "powder/Scoring/StuntFeed.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kMaxSpeed = 1800.0f;
constexpr float kMaxSpeedSq = kMaxSpeed * kMaxSpeed;
// The first moments of the burn-out may still score a long shot.
constexpr float kLongShotWindow = 0.1f;
constexpr float kBurnOutSeconds = 2.75f;
constexpr int kCueCount = 2;
constexpr int kSoundCue = 20;
constexpr float kCueVolume = 1.2f;
constexpr float kCuePitchBase = 1.5f;
constexpr float kCuePitchStep = 0.4f;
// The pulse peaks at each cue and at the end, and fades within 0.2 s either side.
constexpr float kPulseSharpness = 5.0f;
// Below this much tangential speed the spin force is at full strength; at or above it, none.
constexpr float kSpinSpeedLimit = 100.0f;

// The lead ball's exhaust: speed against the spin, share of the ball's velocity, and its particles.
constexpr float kExhaustSpeed = 100.0f;
constexpr float kExhaustVelocityShare = 0.25f;
constexpr float kExhaustVelocitySpread = 50.0f;
constexpr float kExhaustRate = 150.0f;
constexpr float kExhaustRatePerSize = 50.0f;
constexpr float kExhaustRateSpread = 50.0f;
constexpr float kExhaustPositionSpread = 5.0f;
constexpr float kExhaustLife = 0.5f;
constexpr float kExhaustLifeSpread = 0.2f;
constexpr float kExhaustWeight = 0.5f;
constexpr float kExhaustWeightSpread = 0.2f;
constexpr float kExhaustSize = 2.0f;
constexpr float kExhaustSizeSpread = 2.0f;
constexpr float kExhaustStartAge = 5.0f;
constexpr std::uint32_t kExhaustColourBit = 0x10000000u;
constexpr int kExhaustColourSlots = 4;
constexpr std::uint32_t kExhaustFlags = 0x60u;

constexpr int kSoundSpin = 94;
constexpr float kSpinSoundMinSpeed = 200.0f;
constexpr float kSpinSoundMaxSpeed = 1000.0f;
constexpr float kSpinSoundMaxWait = 0.3f;
constexpr float kSpinSoundWaitBase = 65.0f;
constexpr float kSpinSoundWaitSpread = 30.0f;
constexpr float kRandomPitchBase = 0.8f;
constexpr float kRandomPitchSpread = 0.4f;

constexpr float kShedInterval = 0.23621947f;
constexpr float kBallisticScoreDelay = 0.05f;
constexpr int kBallisticTrailPoint = 15;

constexpr int kSoundBurnOutEnd = 79;
constexpr float kEndVolumeBase = 0.7f;
constexpr float kEndVolumePerSize = 0.1f;
constexpr int kVoiceBurnOutEnd = 23;
// A flip still runs while its timer is above two frame steps.
constexpr float kFlipFrameSteps = 2.0f;

float RandomPitch()
{
    return kRandomPitchBase + kRandomPitchSpread * DCR_GetRandomUnit();
}

// A ball faster than the cap is slowed to exactly the cap.
void CapBallSpeeds(CPowderGroup& group)
{
    for (CBasicBall* pBall : group.m_Balls)
    {
        const D3DXVECTOR2 v = pBall->m_vVel;
        const float fSpeedSq = v.x * v.x + v.y * v.y;
        if (fSpeedSq > kMaxSpeedSq)
            pBall->m_vVel = v / std::sqrt(fSpeedSq) * kMaxSpeed;
    }
}

void PlayTimedCues(CPowderGroup& group)
{
    const float t = group.m_fStateTime;
    for (int i = 0; i < kCueCount; ++i)
    {
        if (group.m_abCuePlayed[i] || !(t > kBurnOutSeconds * static_cast<float>(i + 1) / 3.0f))
            continue;
        group.m_abCuePlayed[i] = 1;
        PlaySceneSound(kSoundCue, kCueVolume, kCuePitchBase + kCuePitchStep * static_cast<float>(i));
    }
    if (GetActiveBillboardSprite())
    {
        group.m_fPulse = 0.0f;
        return;
    }
    float fPulse = 0.0f;
    for (const float fPeak : {kBurnOutSeconds / 3.0f, 2.0f * kBurnOutSeconds / 3.0f, kBurnOutSeconds})
        fPulse = std::max(fPulse, 1.0f - kPulseSharpness * std::fabs(t - fPeak));
    group.m_fPulse = fPulse;
}

// The last powder ball that is not a bomb and carries the lead marker; else the first powder ball.
CPowderBall* FindMarkedLeadPowder(const CPowderGroup& group)
{
    CPowderBall* pMarked = nullptr;
    for (CPowderBall* pPowder : group.m_Powders)
    {
        if (!pPowder->IsBomb() && pPowder->m_bActionLead)
            pMarked = pPowder;
    }
    return pMarked ? pMarked : group.m_Powders[0];
}

CPowderBall* FindFirstNonBombPowder(const CPowderGroup& group)
{
    for (CPowderBall* pPowder : group.m_Powders)
    {
        if (!pPowder->IsBomb())
            return pPowder;
    }
    return nullptr;
}

// Unit tangent of the spin at the ball; zero for a ball on the centre, which has no direction.
D3DXVECTOR2 SpinTangent(const CPowderGroup& group, const CBasicBall& ball)
{
    D3DXVECTOR2 t(ball.m_vPos.y - group.m_vCentre.y, -(ball.m_vPos.x - group.m_vCentre.x));
    D3DXVec2Normalize(&t, &t);
    return group.m_bSpinPositive ? -t : t;
}

std::uint32_t ExhaustColourBit(const CPowderBall* pPowder)
{
    if (!pPowder || pPowder->m_nColorID < 0 || pPowder->m_nColorID >= kExhaustColourSlots)
        return 0u;
    return kExhaustColourBit << pPowder->m_nColorID;
}

// The exhaust streams from the lead ball against the spin.
void AimExhaust(CBaseEmitter& emitter, const CBasicBall& lead, const D3DXVECTOR2& vTangent, float fSize)
{
    emitter.m_vPos = lead.m_vPos;
    emitter.m_vVel = vTangent * (-kExhaustSpeed * fSize) + lead.m_vVel * kExhaustVelocityShare;
    emitter.m_fVelSpread = kExhaustVelocitySpread;
    emitter.m_fRate = kExhaustRate + kExhaustRatePerSize * fSize;
    emitter.m_fRateSpread = kExhaustRateSpread;
    emitter.m_Color = lead.m_dwColor;
    emitter.m_pOwner = lead.m_pPowder;
    emitter.m_dwFlags = ExhaustColourBit(lead.m_pPowder) | kExhaustFlags;
    emitter.m_fPosSpread = kExhaustPositionSpread * fSize;
    emitter.m_fLife = kExhaustLife;
    emitter.m_fLifeSpread = kExhaustLifeSpread;
    emitter.m_fWeight = kExhaustWeight;
    emitter.m_fWeightSpread = kExhaustWeightSpread;
    emitter.m_fSize = kExhaustSize;
    emitter.m_fSizeSpread = kExhaustSizeSpread;
    emitter.m_fStartAge = kExhaustStartAge;
}

struct TSpinResult
{
    // Sum over the balls of their speed along the spin.
    float fTangentialSum = 0.0f;
    bool bLeadMet = false;
};

// Drag on every ball, a strong push along the spin on the lead ball and a push on the others that
// fades out as they reach the spin speed.
TSpinResult ApplySpinForces(CPowderGroup& group)
{
    // A group with no powder ball ends the state before this; the floor only keeps the logarithm finite.
    const float fSize = 1.0f + std::log(static_cast<float>(std::max<std::uint32_t>(group.m_dwNumPowders, 1)));
    const float n = static_cast<float>(group.m_dwNumBalls);
    TSpinResult result;
    for (CBasicBall* pBall : group.m_Balls)
    {
        pBall->m_vForce -= pBall->m_vVel * group.m_fDrag;
        const D3DXVECTOR2 t = SpinTangent(group, *pBall);
        const float s = D3DXVec2Dot(&pBall->m_vVel, &t);
        result.fTangentialSum += s;
        if (pBall == group.m_pLeadBall)
        {
            result.bLeadMet = true;
            pBall->m_vForce += t * (group.m_fLeadForce * n);
            if (group.m_pEmitter)
                AimExhaust(*group.m_pEmitter, *pBall, t, fSize);
        }
        else
        {
            pBall->m_vForce += t * (group.m_fSpinForce * n * std::max(0.0f, 1.0f - s / kSpinSpeedLimit));
        }
    }
    return result;
}

void PlaySpinSound(CPowderGroup& group, float fTangentialSum)
{
    if (group.m_dwNumBalls == 0)
        return;
    const float m = std::clamp(std::fabs(fTangentialSum / static_cast<float>(group.m_dwNumBalls)),
                               kSpinSoundMinSpeed, kSpinSoundMaxSpeed);
    group.m_fPeakSpin = std::max(group.m_fPeakSpin, m);
    group.m_fNextSpinSound = std::min(group.m_fNextSpinSound, group.m_fStateTime + kSpinSoundMaxWait);
    if (group.m_fStateTime < group.m_fNextSpinSound)
        return;
    PlaySceneSound(kSoundSpin, 1.0f, RandomPitch());
    group.m_fNextSpinSound =
        group.m_fStateTime + (kSpinSoundWaitSpread * DCR_GetRandomUnit() + kSpinSoundWaitBase) / m;
}

// The lead of the spin after the forces: the lead ball's own powder ball when the lead ball is in
// the group, else the first ball of the first powder ball that is not a bomb takes the lead.
CPowderBall* SettleLeadPowder(CPowderGroup& group, CPowderBall* pLeadPowder, bool bLeadMet)
{
    if (bLeadMet)
        return group.m_pLeadBall->m_pPowder ? group.m_pLeadBall->m_pPowder : pLeadPowder;
    CPowderBall* pNonBomb = FindFirstNonBombPowder(group);
    if (!pNonBomb || pNonBomb->m_Balls.IsEmpty())
        return pLeadPowder;
    group.m_pLeadBall = pNonBomb->m_Balls[0];
    return pNonBomb;
}

CPowderBall* FindJointPartner(const CPowderGroup& group, const CPowderBall* pPowder)
{
    for (const CPowderAttachment& joint : group.m_Attachments)
    {
        if (joint.m_pPowder0 == pPowder)
            return joint.m_pPowder1;
        if (joint.m_pPowder1 == pPowder)
            return joint.m_pPowder0;
    }
    return nullptr;
}

bool IsShedDue(const CPowderGroup& group)
{
    return group.m_dwNumNormalPowders > group.m_dwNormalPowdersAtEnd / 2 + 1 &&
           group.m_fStateTime > group.m_fNextShed && group.m_nActionMode == 0;
}

// Sheds the lead powder ball as a piece that bursts on its own; a group of one powder ball bursts
// whole. True when the group itself burst.
bool ShedLeadPiece(CPowderGroup& group)
{
    group.m_fNextShed += kShedInterval;
    CPowderBall* pLead = group.m_pLeadBall ? group.m_pLeadBall->m_pPowder : nullptr;
    CPowderBall* pPartner = FindJointPartner(group, pLead);
    if (group.m_dwNumPowders == 1)
    {
        group.Burst(0, 0, 0, 0);
        return true;
    }
    if (!pLead)
        return false;
    DynArray<CPowderBall*> piece;
    piece.Add(pLead);
    if (CPowderGroup* pPiece = group.SplitOff(piece))
    {
        pPiece->Burst(0, 1, 0, 0);
        // The Helpful Nudge rule leaves shed pieces alone.
        pPiece->m_nSelection = NUDGE_SHED_PIECE;
    }
    group.SplitIntoConnectedParts();
    if (pPartner && !pPartner->m_Balls.IsEmpty())
        group.m_pLeadBall = pPartner->m_Balls[0];
    else
        group.m_pLeadBall = group.m_Balls.IsEmpty() ? nullptr : group.m_Balls[0];
    if (group.m_pFace)
        group.m_pFace->InitFromGroup(&group);
    return false;
}

// Scored directly by the running combo (or the scene's feed, which stands in for it).
void HandStuntToTracker(const CStunt& stunt)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    if (pScene->m_pStuntFeed)
        pScene->m_pStuntFeed->OnStunt(stunt);
    else if (CScoreCombo* pTracker = pScene->GetStuntTracker())
        pTracker->AddStunt(stunt);
}

void ScoreBallistic(CPowderGroup& group)
{
    CStunt stunt(SCORE_BALLISTIC, -1.0f);
    for (CPowderBall* pPowder : group.m_Powders)
        stunt.AddPowder(pPowder);
    const D3DXVECTOR2 vTrailPoint = group.m_Trail.GetSize() > kBallisticTrailPoint
                                        ? group.m_Trail[kBallisticTrailPoint]
                                        : group.m_vCentre;
    stunt.SetPosition((group.m_vCentre + vTrailPoint) * 0.5f);
    HandStuntToTracker(stunt);
}

bool IsFlipRunning()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene && pScene->m_fFlipTimer > kFlipFrameSteps * pScene->m_fFrameStep;
}

bool IsBurnOutOver(const CPowderGroup& group)
{
    return group.m_fStateTime > kBurnOutSeconds && !IsFlipRunning() && group.m_nActionMode == 0;
}

void FinishBurnOut(CPowderGroup& group)
{
    const std::uint32_t dwSize = GetGroupSoundSize(group.m_dwNumPowders);
    PlaySceneSound(kSoundBurnOutEnd, kEndVolumeBase + kEndVolumePerSize * static_cast<float>(dwSize),
                   RandomPitch());
    group.PlayVoice(kVoiceBurnOutEnd, FLT_MAX);
    // The last words outlive the body.
    ReleaseVoice(group.m_pVoice);
    group.Burst(0, 0, 0, 0);
}
} // namespace

void CPowderGroup::UpdateAfterAction()
{
    if (m_bBroken)
        return;
    CapBallSpeeds(*this);
    m_fStateTime += gGlobalPointerToScene ? gGlobalPointerToScene->m_fFrameStep : 0.0f;
    if (m_fStateTime < kLongShotWindow)
        CheckLongShot();
    PlayTimedCues(*this);
    if (!m_pLeadBall && !m_Balls.IsEmpty())
        m_pLeadBall = m_Balls[0];
    m_fStateDuration = kBurnOutSeconds;
    if (m_Powders.IsEmpty())
    {
        m_nState = GROUP_STATE_NORMAL;
        return;
    }
    CPowderBall* pLeadPowder = FindMarkedLeadPowder(*this);

    const TSpinResult spin = ApplySpinForces(*this);
    PlaySpinSound(*this, spin.fTangentialSum);
    pLeadPowder = SettleLeadPowder(*this, pLeadPowder, spin.bLeadMet);

    if (m_dwNumNormalPowders > 0 && m_dwNumSpecialPowders > 0)
        SplitByKind(pLeadPowder->IsBomb() ? 0 : 1);
    // A burst breaks the group up: nothing of it is left to step.
    if (IsShedDue(*this) && ShedLeadPiece(*this))
        return;
    if (m_bTalent11Used && m_fStateTime > kBallisticScoreDelay)
    {
        ScoreBallistic(*this);
        Burst(0, 0, 0, 0);
        return;
    }
    if (IsBurnOutOver(*this))
        FinishBurnOut(*this);
}
