/*
 * Decides when a mid-air action may start, when it is spent and what its end sets off.
 * CheckActionSpent compares the group's speed and turn with limits that depend on line contact and
 * on the ballistic action, picks a lead ball and calls EndAction. EndAction reports stunts, plays
 * the closing effects and puts the group in the after-action state, from which only the relaunch
 * test can pass. Slide and long-shot stunts are reported from the group's own measurements, which
 * are reset on reporting so that the same stretch isn't counted twice.
 */
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"

#include <cfloat>
#include <cmath>

namespace
{
// The re-launch waits until the burn-out has run this long.
constexpr float kRelaunchDelay = 0.35f;

// Speeds below which a mid-air action is spent: in free flight, after touching a line, and while a
// ball rests on a slide line; the ballistic action carries further.
constexpr float kSpentSpeed = 900.0f;
constexpr float kSpentSpeedTouching = 1600.0f;
constexpr float kSpentSpeedTouchingBallistic = 2350.0f;
constexpr float kSpentSpeedSliding = 600.0f;
constexpr float kSpentSpeedSlidingBallistic = 1500.0f;
// cos 60 degrees: a sharper turn between two frames spends the action.
constexpr float kMaxTurnCosine = 0.5f;

constexpr float kSplitStuntTime = 1.0f;
constexpr float kShakeChance = 0.5f;
constexpr float kEndShakeExtra = 6.0f;
constexpr float kEndShakeSeconds = 0.4f;
constexpr int kEndShakeOscillations = 2;
constexpr int kShakeKind = 1;
constexpr int kSoundActionEnd = 93;
// The pitch rises with the combo: size 4 gives 1 + 0.075 * 4 = 1.3.
constexpr float kActionEndPitchPerComboSize = 0.075f;
constexpr int kSoundBallisticEnd = 97;
// The ballistic action ends in a big blow: one sharp shake and two long ones, growing with the body.
struct TShake
{
    float fPerPowder;
    float fBase;
    float fSeconds;
    int nOscillations;
};
// Strength is the first number times the normal powder balls plus the second, so four of them give
// shakes of 22, 9 and 9.
constexpr TShake kBallisticEndShakes[] = {
    {3.0f, 10.0f, 0.4f, 2}, {1.0f, 5.0f, 3.0f, 3}, {1.0f, 5.0f, 2.5f, 2}};
constexpr int kVoiceActionEnd = 22;
constexpr float kSlowMotionScale = 0.2f;
constexpr unsigned kSlowMotionRampIn = 10;
constexpr unsigned kSlowMotionRampOut = 10;
constexpr unsigned kSlowMotionHold = 50;
// The first shed comes at the first step of the burn-out.
constexpr float kFirstShed = 1e-6f;

constexpr float kLongShotDistance = 800.0f;
constexpr float kLongShotReachSq = 100.0f * 100.0f;
constexpr float kSniperStuntTime = 1.0f;

constexpr float kSlideStuntLevel = 1.5f;

bool IsEditing()
{
    return gGlobalPointerToScene && gGlobalPointerToScene->m_bEditMode;
}

bool HasTalent(int nTalent)
{
    return ProfileHasTalent(nTalent) != 0;
}

CFloatingCamera* SceneCamera()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_pCamera : nullptr;
}

void AddStuntToScene(const CStunt& stunt)
{
    if (gGlobalPointerToScene)
        gGlobalPointerToScene->AddStuntEvent(stunt);
}

void AddNonBombPowders(CStunt& stunt, const CPowderGroup& group)
{
    for (CPowderBall* pPowder : group.m_Powders)
    {
        if (!pPowder->IsBomb())
            stunt.AddPowder(pPowder);
    }
}

// A running slide stunt of the tracker that holds one of the group's powder balls.
bool IsSlideRunning(const CPowderGroup& group)
{
    // Without a scene or a tracker no slide counts as running.
    CScoreCombo* pTracker = gGlobalPointerToScene ? gGlobalPointerToScene->GetStuntTracker() : nullptr;
    return pTracker && pTracker->FindStuntWithBalls(SCORE_SLIDE, group.m_Powders) != nullptr;
}

bool RestsOnSlideLine(const CPowderGroup& group)
{
    for (const CBasicBall* pBall : group.m_Balls)
    {
        // One ball resting on a line that isn't sticky is enough; sticky lines don't count as
        // slides.
        if (pBall->m_pRestLine && !pBall->m_pRestLine->m_bSticky)
            return true;
    }
    return false;
}

float SpentSpeed(const CPowderGroup& group)
{
    // Without line contact the limit is 900 even for the ballistic action. At speed 1000 a plain
    // action goes on in free flight, ends once the group has touched a line (1600), yet goes on
    // while a ball rests on a slide line (600).
    if (!group.m_bLineContact)
        return kSpentSpeed;
    if (RestsOnSlideLine(group))
        return group.m_bTalent11Used ? kSpentSpeedSlidingBallistic : kSpentSpeedSliding;
    return group.m_bTalent11Used ? kSpentSpeedTouchingBallistic : kSpentSpeedTouching;
}

// A zero velocity has no direction, so it never counts as a turn.
bool TurnedSharply(const D3DXVECTOR2& vBefore, const D3DXVECTOR2& vNow)
{
    D3DXVECTOR2 a;
    D3DXVECTOR2 b;
    D3DXVec2Normalize(&a, &vBefore);
    D3DXVec2Normalize(&b, &vNow);
    if (a == D3DXVECTOR2(0.0f, 0.0f) || b == D3DXVECTOR2(0.0f, 0.0f))
        return false;
    // For unit vectors the dot product is the cosine of the turn: 45 degrees gives about 0.71 and
    // the action goes on, 90 degrees gives 0 and it ends.
    return D3DXVec2Dot(&a, &b) < kMaxTurnCosine;
}

// The ball lying farthest back along the flight leads the burn-out; every ball that was the farthest
// so far on the way marks its powder ball.
void ChooseLeadBall(CPowderGroup& group)
{
    D3DXVECTOR2 vDirection;
    D3DXVec2Normalize(&vDirection, &group.m_vVelocity);
    float fFarthest = -FLT_MAX;
    for (CBasicBall* pBall : group.m_Balls)
    {
        if (!pBall->m_pPowder || pBall->m_pPowder->IsBomb())
            continue;
        // The position is projected on the flight direction and negated, so the rearmost ball has
        // the largest value. Flying along +x, balls at x 10 and x 4 give -10 and -4, and the
        // second one leads. Visited in that order, both mark their powder balls.
        const float fBehind = -D3DXVec2Dot(&pBall->m_vPos, &vDirection);
        if (fBehind > fFarthest)
        {
            fFarthest = fBehind;
            group.m_pLeadBall = pBall;
            pBall->m_pPowder->m_bActionLead = 1;
        }
    }
}

bool SpinsCounterClockwise(const CPowderGroup& group)
{
    float fSum = 0.0f;
    for (const CBasicBall* pBall : group.m_Balls)
    {
        const D3DXVECTOR2 r = pBall->m_vPos - group.m_vCentre;
        // This is the cross product of arm and velocity, summed over the balls; only its sign is
        // used. A ball at (1, 0) from the centre moving at (0, 2) adds +2. A sum of zero counts as
        // not counter-clockwise.
        fSum += r.x * pBall->m_vVel.y - r.y * pBall->m_vVel.x;
    }
    return fSum > 0.0f;
}

void LetGoOfCamera(const CPowderGroup& group)
{
    CFloatingCamera* pCamera = SceneCamera();
    if (!pCamera)
        return;
    if (pCamera->IsFollowing(&group))
        pCamera->ReleaseTarget();
    // The ballistic action is left out because PlayBallisticEnd brings its own shakes. Otherwise
    // about half of the endings shake, with strength 10 for four normal powder balls.
    if (!group.m_bTalent11Used && DCR_GetRandomUnit() < kShakeChance)
        pCamera->AddShake(static_cast<float>(group.m_dwNumNormalPowders) + kEndShakeExtra, kEndShakeSeconds,
                          kEndShakeOscillations, kShakeKind);
}

void ReleaseStickyBalls(CPowderGroup& group)
{
    if (!gGlobalPointerToScene)
        return;
    for (CBasicBall* pBall : group.m_Balls)
    {
        if (pBall->IsStuck())
            pBall->Unstick(gGlobalPointerToScene->m_PhysicsHost);
    }
}

void PlayBallisticEnd(std::uint32_t dwNormalPowders)
{
    PlaySceneSound(kSoundBallisticEnd, 1.0f, 1.0f);
    CFloatingCamera* pCamera = SceneCamera();
    if (!pCamera)
        return;
    const float n = static_cast<float>(dwNormalPowders);
    for (const TShake& shake : kBallisticEndShakes)
        pCamera->AddShake(shake.fPerPowder * n + shake.fBase, shake.fSeconds, shake.nOscillations,
                          kShakeKind);
}

void PlayActionEndSounds(CPowderGroup& group)
{
    // Without a sound player this returns early, and the ballistic shakes are skipped along with
    // the sounds.
    if (!GetSceneSoundPlayer())
        return;
    if (group.m_bTalent11Used)
    {
        PlayBallisticEnd(group.m_dwNumNormalPowders);
    }
    else
    {
        const float fComboSize = gGlobalPointerToScene ? gGlobalPointerToScene->GetComboDisplaySize() : 1.0f;
        PlaySceneSound(kSoundActionEnd, 1.0f, 1.0f + kActionEndPitchPerComboSize * fComboSize);
    }
    group.PlayVoice(kVoiceActionEnd, FLT_MAX);
}

void MarkFirstPowderAsLead(CPowderGroup& group)
{
    // This is the fallback for an end reached without ChooseLeadBall, or with no ball that could
    // lead. Afterwards a group with any powder balls has at least one marked as lead.
    for (const CPowderBall* pPowder : group.m_Powders)
    {
        if (pPowder->m_bActionLead)
            return;
    }
    if (!group.m_Powders.IsEmpty())
        group.m_Powders[0]->m_bActionLead = 1;
}

bool PowdersWithin(const CPowderGroup& a, const CPowderGroup& b, float fReachSq)
{
    for (const CPowderBall* pA : a.m_Powders)
    {
        for (const CPowderBall* pB : b.m_Powders)
        {
            const D3DXVECTOR2 d = pA->m_vCenter - pB->m_vCenter;
            // Squared distances are compared to spare the root, so the reach must be passed in
            // squared: 100 units as 10000. A distance of exactly the reach still counts.
            if (d.x * d.x + d.y * d.y <= fReachSq)
                return true;
        }
    }
    return false;
}

// A pressed or nudged bomb of the group's colour close to one of its powder balls.
bool IsNearAimedBomb(const CPowderGroup& group, const CPowderGroup& other)
{
    if (&other == &group || other.m_nJellyType != JELLY_BOMB || other.m_Powders.IsEmpty())
        return false;
    if (other.GetColorID() != group.GetColorID())
        return false;
    // Only a bomb the player is pressing or nudging counts as aimed at; an idle one of the same
    // colour doesn't.
    if (other.m_nSelection != NUDGE_PRESSED && other.m_nSelection != NUDGE_NUDGED)
        return false;
    return PowdersWithin(group, other, kLongShotReachSq);
}

D3DXVECTOR2 TrailWeightedMean(const CPowderGroup& group)
{
    D3DXVECTOR2 vSum(0.0f, 0.0f);
    float fWeights = 0.0f;
    for (int i = 0; i < group.m_Trail.GetSize(); ++i)
    {
        // Weights fall in a straight line from 1 at index 0, so an entry halfway along the trail's
        // full length counts half. With an empty trail the weights sum to zero and the group's
        // centre is used instead of dividing.
        const float w = 1.0f - static_cast<float>(i) / static_cast<float>(kGroupTrailLength);
        vSum += group.m_Trail[i] * w;
        fWeights += w;
    }
    return fWeights > 0.0f ? vSum / fWeights : group.m_vCentre;
}
} // namespace

int CPowderGroup::CanLaunch() const
{
    // A launch needs a ready group with every mid-air flag clear, the normal state and no action
    // mode under way.
    return m_bReady && !m_bActed && !m_bTalent9Used && !m_bTalent11Used && m_nState == GROUP_STATE_NORMAL &&
                   m_nActionMode == 0
               ? 1
               : 0;
}

int CPowderGroup::CanUseTalent9() const
{
    const bool bMode = m_nActionMode == 0 || m_nActionMode == 2;
    if (!m_bAirborne || m_nState != GROUP_STATE_NORMAL || m_bTalent9Used || !HasTalent(TALENT_AIR_STRIKE) ||
        !bMode)
        return 0;
    // An action already begun normally rules this talent out, but a running slide stunt with one
    // of the group's balls opens it again.
    return !m_bActed || IsSlideRunning(*this) ? 1 : 0;
}

int CPowderGroup::CanUseTalent10() const
{
    // The talent works once, and only after the state time, which EndAction sets back to zero, has
    // passed 0.35 seconds.
    return m_nState == GROUP_STATE_AFTER_ACTION && !m_bTalent10Used && HasTalent(TALENT_RELAUNCH) &&
                   m_fStateTime > kRelaunchDelay
               ? 1
               : 0;
}

int CPowderGroup::CanUseTalent11() const
{
    // This one builds on talent 9: it needs that talent used, the action still unspent and the
    // state normal.
    return m_nState == GROUP_STATE_NORMAL && m_bActed && !m_bTalent11Used && m_bTalent9Used &&
                   HasTalent(TALENT_BALLISTIC)
               ? 1
               : 0;
}

void CPowderGroup::CheckActionSpent()
{
    if (m_nState == GROUP_STATE_AFTER_ACTION || IsEditing())
        return;
    if (gGlobalPointerToScene && gGlobalPointerToScene->m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
    {
        // In this game mode the flags are cleared at each check, so actions are never spent here
        // and the group can act again.
        m_bActed = 0;
        m_bTalent9Used = 0;
        m_bTalent11Used = 0;
        return;
    }
    // While an action mode is still running nothing is judged and the previous velocity stays as
    // it was, so the first check afterwards compares with the value set before.
    if (!m_bActed || m_nActionMode != 0)
        return;
    const float fSpeed = D3DXVec2Length(&m_vVelocity);
    const bool bSpent = fSpeed < SpentSpeed(*this) || TurnedSharply(m_vPrevVelocity, m_vVelocity);
    // The lead is chosen before EndAction, which marks the first powder ball only when no other is
    // marked.
    if (bSpent)
        ChooseLeadBall(*this);
    // The velocity is stored only after the turn test; stored earlier, it would be compared with
    // itself and no turn would show.
    m_vPrevVelocity = m_vVelocity;
    if (bSpent)
        EndAction(0);
}

void CPowderGroup::EndAction(int)
{
    // A group already in the after-action state is left alone, so a second call can't repeat the
    // stunts, sounds or shed timing.
    if (IsEditing() || m_nState == GROUP_STATE_AFTER_ACTION)
        return;
    ReportSlideStunt();
    m_abCuePlayed[0] = 0;
    m_abCuePlayed[1] = 0;
    m_fPeakSpin = 0.0f;
    LetGoOfCamera(*this);
    // The number of normal powder balls is kept as it stands at the end of the action, whatever
    // the group loses later.
    m_dwNormalPowdersAtEnd = m_dwNumNormalPowders;
    for (CBasicBall* pBall : m_Balls)
        pBall->m_fFriction = 0.0f;
    m_bSpinPositive = SpinsCounterClockwise(*this) ? 1 : 0;
    m_bActed = 0;

    CStunt split(SCORE_SPLIT, kSplitStuntTime);
    AddNonBombPowders(split, *this);
    // A group made up only of bombs has no actors and so earns no split stunt.
    if (!split.m_Actors.IsEmpty())
        AddStuntToScene(split);

    ReleaseStickyBalls(*this);
    PlayActionEndSounds(*this);
    // A single powder ball has nothing to split from, so time slows only for two or more.
    if (m_dwNumPowders > 1 && gGlobalPointerToScene)
        gGlobalPointerToScene->SetSlowMotionIfIdle(kSlowMotionScale, kSlowMotionRampIn, kSlowMotionRampOut,
                                                   kSlowMotionHold);
    // The clock restarts with the state, so the relaunch delay is measured from the end of the
    // action.
    m_fStateTime = 0.0f;
    m_nState = GROUP_STATE_AFTER_ACTION;
    m_fNextShed = kFirstShed;
    MarkFirstPowderAsLead(*this);
}

void CPowderGroup::CheckLongShot()
{
    // The distance is the straight line from the start, not the length of the path, so a flight
    // that curves back shrinks it again.
    const D3DXVECTOR2 vFlown = m_vCentre - m_vActionStartPos;
    m_fActionDistance = D3DXVec2Length(&vFlown);
    const CGameScene* pScene = gGlobalPointerToScene;
    // Only a group under a player's control qualifies, and exactly 800 units isn't enough yet.
    if (!pScene || !pScene->FindControllerOfGroup(this) || !(m_fActionDistance > kLongShotDistance))
        return;
    for (const CPowderGroup* pOther : pScene->m_Groups)
    {
        if (!IsNearAimedBomb(*this, *pOther))
            continue;
        CStunt sniper(SCORE_SNIPER, kSniperStuntTime);
        AddNonBombPowders(sniper, *this);
        AddStuntToScene(sniper);
        // Measuring restarts here, so the next sniper stunt needs another 800 units. The return
        // keeps it to one stunt per call, even with several aimed bombs nearby.
        m_vActionStartPos = m_vCentre;
        m_fActionDistance = 0.0f;
        return;
    }
}

void CPowderGroup::ReportSlideStunt()
{
    if (!(m_fSlideLevel > kSlideStuntLevel))
        return;
    // Clearing the level makes a second call do nothing, so both EndAction and Absorb can call
    // this without reporting the slide twice.
    m_fSlideLevel = 0.0f;
    m_bSlideReported = 1;
    CStunt slide(SCORE_SLIDE, FLT_MAX);
    slide.m_pSurface = m_pSlideLine;
    AddNonBombPowders(slide, *this);
    slide.SetPosition(TrailWeightedMean(*this));
    AddStuntToScene(slide);
}
