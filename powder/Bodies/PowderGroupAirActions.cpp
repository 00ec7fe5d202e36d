/*
 * Starts the action a group performs in mid-air. StartAirAction asks the group's own tests which
 * talent is open and falls back to a plain action when none is. Each start sets the action mode
 * and restarts its clock; the flags it sets decide what CanUseTalent9, 10 and 11 answer next time.
 * Sounds, slow motion and camera effects go with it, and those that need a scene are skipped when
 * there is none.
 */
#include "powder/App/GameManager.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/GroupActionHelpers.h"
#include "powder/Bodies/GroupAirActions.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"

#include <algorithm>

namespace
{
// Every talent action slows time almost to a stop while the body winds up.
constexpr float kTalentSlowScale = 0.03f;
constexpr unsigned kAirStrikeRampIn = 5;
constexpr unsigned kAirStrikeRampOut = 5;
constexpr unsigned kAirStrikeHold = 70;
constexpr unsigned kAirStrikeHoldAlternative = 55;
constexpr float kAirStrikeHighlight = 0.8f;
constexpr int kAirStrikeSound = 89;
constexpr int kAirStrikeSoundAlternative = 88;
constexpr int kAirStrikeVoice = 21;
constexpr float kAirStrikeVoiceChance = 0.15f;
constexpr float kAirStrikeStuntWeight = 1.0f;

constexpr unsigned kBallisticRampIn = 0;
constexpr unsigned kBallisticRampOut = 5;
constexpr unsigned kBallisticHold = 40;
constexpr float kBallisticFollowSeconds = 3.0f;
constexpr float kBallisticShakeStrength = 5.0f;
constexpr float kBallisticShakeSeconds = 1.5f;
constexpr int kBallisticShakeOscillations = 3;
constexpr int kBallisticShakeKind = 1;
constexpr int kBallisticSound = 98;
constexpr int kBallisticVoice = 28;
constexpr float kBallisticVoiceChance = 0.1f;

constexpr int kRelaunchSound = 95;

constexpr int kAirActionVoice = 27;
constexpr float kAirActionVoiceChance = 0.125f;

bool IsAlternativeGame()
{
    // Without a game manager the normal variant is used.
    return gGlobalGameManager && gGlobalGameManager->m_bAlternative;
}

// Measuring the flight starts again from here.
void StartFlightMeasure(CPowderGroup& group)
{
    // CheckLongShot measures from this point, so distance flown before the action doesn't count:
    // 700 units before it and 200 after give 200, short of the 800 needed.
    group.m_vActionStartPos = group.m_vCentre;
    group.m_fActionDistance = 0.0f;
}

void ReportAirStrike(CPowderGroup& group, CGameScene* pScene)
{
    if (!pScene)
        return;
    CStunt stunt(SCORE_AIR_STRIKE, kAirStrikeStuntWeight);
    for (CPowderBall* pPowder : group.m_Powders)
    {
        // Bombs carried by the group take no part in the stunt.
        if (!pPowder->IsBomb())
            stunt.AddPowder(pPowder);
    }
    pScene->AddStuntEvent(stunt);
}

void StartAirStrike(CPowderGroup& group, CGameScene* pScene)
{
    const bool bAlternative = IsAlternativeGame();
    group.m_fActionTime = 0.0f;
    group.m_nActionMode = ACTION_MODE_AIR_STRIKE;
    if (pScene)
    {
        // Slow motion that is already running is left as it is; the ballistic action sets its own
        // regardless.
        pScene->SetSlowMotionIfIdle(kTalentSlowScale, kAirStrikeRampIn, kAirStrikeRampOut,
                                    bAlternative ? kAirStrikeHoldAlternative : kAirStrikeHold);
    }
    // The highlight is only ever raised: 0.3 becomes 0.8, while 1.0 stays.
    group.m_fHighlight = std::max(group.m_fHighlight, kAirStrikeHighlight);
    HoldActionSound(group, bAlternative ? kAirStrikeSoundAlternative : kAirStrikeSound, 1.0f);
    PlayVoiceWithChance(group, kAirStrikeVoiceChance, kAirStrikeVoice, EVoicePitch::Wide);
    SmileIfFaced(group);
    // Both flags together are what CanUseTalent11 asks for, so an air strike opens the way to the
    // ballistic action until EndAction clears the first.
    group.m_bActed = 1;
    group.m_bTalent9Used = 1;
    StartFlightMeasure(group);
    ReportAirStrike(group, pScene);
    RandomizeCameraDrift(pScene);
}

void StartBallisticAction(CPowderGroup& group, CGameScene* pScene)
{
    group.m_nActionMode = ACTION_MODE_BALLISTIC;
    group.m_fActionTime = 0.0f;
    // Besides blocking a second use, this flag raises the speed at which the action is spent after
    // touching a line, from 1600 to 2350, and selects the heavier ending.
    group.m_bTalent11Used = 1;
    SmileIfFaced(group);
    if (pScene)
    {
        pScene->SetSlowMotion(kTalentSlowScale, kBallisticRampIn, kBallisticRampOut, kBallisticHold);
        // The ramp starts over, so the full hold follows even when the air strike's ramp is under way.
        pScene->m_nSlowFrame = 0;
        if (CFloatingCamera* pCamera = pScene->m_pCamera)
        {
            pCamera->FollowGroup(&group, kBallisticFollowSeconds);
            pCamera->AddShake(kBallisticShakeStrength, kBallisticShakeSeconds, kBallisticShakeOscillations,
                              kBallisticShakeKind);
        }
    }
    PlaySceneSound(kBallisticSound, 1.0f, 1.0f);
    PlayVoiceWithChance(group, kBallisticVoiceChance, kBallisticVoice, EVoicePitch::Narrow);
    StartFlightMeasure(group);
    RandomizeCameraDrift(pScene);
}

void StartRelaunch(CPowderGroup& group, CGameScene* pScene)
{
    group.m_fActionTime = 0.0f;
    group.m_nActionMode = ACTION_MODE_RELAUNCH;
    PlaySceneSound(kRelaunchSound, 1.0f, 1.0f);
    // Only this flag is set; the acted flag stays clear, since the relaunch comes after EndAction
    // has cleared it.
    group.m_bTalent10Used = 1;
    RandomizeCameraDrift(pScene);
}

void StartPlainAirAction(CPowderGroup& group, CGameScene* pScene)
{
    // The clock starts again like every other action's: the time a launch from rest left behind
    // would skip the rise and its cue.
    group.m_fActionTime = 0.0f;
    group.m_nActionMode = ACTION_MODE_AIR_ACTION;
    group.m_bActed = 1;
    StartFlightMeasure(group);
    RandomizeCameraDrift(pScene);
    PlayVoiceWithChance(group, kAirActionVoiceChance, kAirActionVoice, EVoicePitch::Wide);
    SmileIfFaced(group);
    // The charging sound plays out on its own.
    ReleaseVoice(group.m_pActionSound);
}
} // namespace

void StartAirAction(CPowderGroup& group, CGameScene* pScene)
{
    // At most one of the three tests can pass: talent 9 must be unused for the first and used for
    // the second, both in the normal state, while the third needs the after-action state. The
    // plain action takes what is left and makes no test of its own, so the caller has to make sure
    // that an action is allowed.
    if (group.CanUseTalent9())
        StartAirStrike(group, pScene);
    else if (group.CanUseTalent11())
        StartBallisticAction(group, pScene);
    else if (group.CanUseTalent10())
        StartRelaunch(group, pScene);
    else
        StartPlainAirAction(group, pScene);
    // The tracker counts one action per call, whichever of the four was started.
    if (CScoreCombo* pTracker = pScene ? pScene->GetStuntTracker() : nullptr)
        ++pTracker->m_nMidAirActions;
}
