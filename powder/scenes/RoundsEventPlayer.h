#pragma once

#include "powder/scenes/TargetRoundPlayer.h"

#include <string>
#include <vector>

class CGameScene;
class CScriptedInput;

// The scripted player of the sample rounds event. Launches are made as soon as the Drobble
// has landed; everything else waits until every body has landed and rested:
// - round 1: quick-launches the Drobble down the ramp while it slides, and skips (R) once
//   the stunt target is met; a round with a Slide target (the sample Freestyle event's first) instead
//   launches the Drobble at the top of the long slide down it with a full charge;
// - round 2, first attempt: lets the Drobble slide and skips without a stunt: the round fails and is
//   retried from the checkpoint;
// - round 2, retry: launches it down the ramp as in round 1 and skips;
// - round 3: launches the first Drobble level to the left, into the wall, waits until it is spent
//   and skips, leaving the other one over.
// The training event (one round, its Drobble above the ramp beside the sensei) is played as round 2:
// the first try fails, the retry launches down the ramp past the tutorial's barrier.
// An event whose rounds ask for more than a number of stunts (the sample Freestyle event) is played
// for its targets instead (CTargetRoundPlayer), round by round and try by try.
// A round's how-to clip is watched for two seconds, then stopped with R: the round starts afresh.
// Whenever a popup is open (a tutorial's prompt holds the game) it is clicked away, a click every
// few updates: the first shows a typing bubble's whole text, the next closes the popup.
// The Drobble groups in the scene.
int CountDrobbleGroups(const CGameScene& scene);

class CRoundsEventPlayer
{
public:
    CRoundsEventPlayer(CGameScene& scene, CScriptedInput& input);

    // The input of update n; call once per update, in order, before the update runs.
    void Act(int nUpdate);
    // The first round is skipped three seconds after its launch, its targets met or not: a how-to
    // recording shows one launch.
    void SkipFirstRoundAfterItsLaunch() { m_bSkipAfterLaunch = true; }

private:
    bool IsAtRest() const;
    bool HoldsLandedBody() const;
    // Turns the aim to the cursor offset (pixels, y downwards) and holds the button that many updates:
    // a quick launch, or held past the charge time a full one.
    void AimAndCharge(int nUpdate, float fOffsetX, float fOffsetY, int nHoldUpdates);
    // The current round has a Slide target: its Drobble is launched down the long slide.
    bool RoundAsksForSlide() const;
    void Skip(int nUpdate);
    // The round whose script is played: the training event has one, played as the second.
    int ScriptRound() const;
    // The rounds ask for more than stunts: they are played for their targets.
    bool PlaysForTargets() const;
    // True while a popup holds the game (and clicks it away now and then).
    bool ClickAwayPopup(int nUpdate);

    CGameScene& m_Scene;
    CScriptedInput& m_Input;
    // The attempt being played (round index, retries) and how long its body has rested.
    int m_nRound = -1;
    int m_nRetries = -1;
    int m_nRestingUpdates = 0;
    int m_nActedAt = -1;
    bool m_bLaunched = false;
    bool m_bSkipped = false;
    int m_nLastClick = -1;
    bool m_bSkipAfterLaunch = false;
    // The update the how-to clip being watched was first seen, or -1.
    int m_nClipSince = -1;
    bool m_bForTargets = false;
    CTargetRoundPlayer m_Targets;
};
