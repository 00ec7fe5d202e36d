// The round flow's logic tick: offers and requests, the wait for the score menu, the census of what
// is left and when a round has settled.
#include "platform/win32/InputScript.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/xinput/XInput.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scene/RoundLogic.h"
#include "powder/Scene/RoundRestart.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"

#include <cfloat>

namespace
{
constexpr int kAnnouncementSpriteKind = 1;
// World depth handed to LevelCentre() as the z of the offer sprite, whose x and y are taken from
// the middle of the level bounds.
constexpr float kOfferDepth = 60.0f;
constexpr float kOfferLife = 2.5f;
constexpr float kOfferSize = 0.3f;
constexpr float kOfferFade = 0.25f;
constexpr int kSoundWatchThis = 130;
constexpr int kSoundYoureUp = 127;
constexpr float kWatchThisDelay = 1.0f;
constexpr float kYoureUpDelay = 0.75f;
// StartIdleTimer() compares with a strict greater-than, so the timer first starts when the counter
// reads 5, not 4.
constexpr int kIdleAttempts = 4;
constexpr float kScoreMenuDelay = 3.0f;
// Measured from the same m_fEventEndTime as kScoreMenuDelay. With no input the end is acknowledged
// after 4 seconds, when the 3 second menu delay has already run out; a key pressed after 1 second
// still leaves the menu waiting for the 3 second mark.
constexpr float kAutoAcknowledgeDelay = 4.0f;
constexpr float kFadeOnScoreMenu = 2.0f;
// Camera modes that keep a round going: following a group, orbiting a sprite.
constexpr int kSecondShotHint = 9;
constexpr int kPlayerColors = 3;

const CGameManager* Manager()
{
    return gGlobalGameManager;
}

bool KeyPressed(int nKey)
{
    return Manager() && Manager()->IsKeyPressed(nKey);
}

// The pad counts only while the manager is in pad input mode. wButton is a bit mask tested against
// the buttons newly pressed.
bool PadPressed(WORD wButton)
{
    return Manager() && Manager()->m_bPadInputMode && (Manager()->m_MergedPad.wPressed & wButton) != 0;
}

int MenuState()
{
    IRoundFlowServices* pServices = GetRoundFlowServices();
    // Without the services the state reads as playing, so the checks that demand kMenuStatePlaying
    // still let the round run.
    return pServices ? pServices->GetMenuState() : kMenuStatePlaying;
}

int PendingMenuState()
{
    IRoundFlowServices* pServices = GetRoundFlowServices();
    return pServices ? pServices->GetPendingMenuState() : kMenuStatePlaying;
}

int IsMenuPaused()
{
    IRoundFlowServices* pServices = GetRoundFlowServices();
    return pServices ? pServices->IsMenuPaused() : 0;
}

D3DXVECTOR3 LevelCentre(const CGameScene& scene, float fDepth)
{
    return D3DXVECTOR3((scene.m_fLeft + scene.m_fRight) * 0.5f, (scene.m_fBottom + scene.m_fTop) * 0.5f,
                       fDepth);
}

void ShowOfferClip(CGameScene& scene, ERoundFlowClip eClip)
{
    // The old announcement is removed before the services are looked up, so it goes even when no
    // new clip can be shown.
    if (scene.m_pSprites)
        scene.m_pSprites->KillKind(kAnnouncementSpriteKind);
    IRoundFlowServices* pServices = GetRoundFlowServices();
    if (!pServices)
        return;
    TRoundFlowSprite sprite;
    sprite.eClip = eClip;
    sprite.vPos = LevelCentre(scene, kOfferDepth);
    sprite.fLife = kOfferLife;
    sprite.fSize = kOfferSize;
    sprite.fFade = kOfferFade;
    sprite.nKind = kAnnouncementSpriteKind;
    pServices->ShowClipSprite(sprite);
}

int ColorIndexOf(const CPowderBall& powder)
{
    // A colour outside the count arrays falls back to index 0, which keeps the census from writing
    // past their ends.
    return powder.m_nColorID >= 0 && powder.m_nColorID < kSceneColorCounts ? powder.m_nColorID : 0;
}
} // namespace

bool IsHowToKeyPressed()
{
    // Ctrl+S must not count as a how-to request, so S is ignored while Ctrl is down.
    const bool bKey = KeyPressed('S') && !(Manager() && Manager()->IsKeyDown(VK_CONTROL));
    return bKey || PadPressed(XINPUT_GAMEPAD_Y);
}

bool IsSkipKeyPressed()
{
    return KeyPressed('R');
}

bool IsStopHowToKeyPressed()
{
    // R is also the skip key read by UpdateSettleCountdown(), so one press of it is seen by both
    // methods.
    return KeyPressed('R') || KeyPressed(VK_ESCAPE) || PadPressed(XINPUT_GAMEPAD_B) ||
           PadPressed(XINPUT_GAMEPAD_BACK);
}

bool IsAcknowledgePressed()
{
    // The mouse checks below call the manager directly, unlike KeyPressed(), which tests for null
    // itself.
    if (!Manager())
        return false;
    return KeyPressed(VK_SPACE) || KeyPressed(VK_SHIFT) || KeyPressed(VK_RETURN) || KeyPressed(VK_ESCAPE) ||
           Manager()->IsMouseButtonPressed(0) || Manager()->IsMouseButtonPressed(1);
}

void CGameScene::UpdateRoundLogic()
{
    if (m_bEditMode)
        return;
    // A new CRoundLogic is built for each tick, so its own members, such as m_bTargetsMet, do not
    // last; whatever must survive to the next tick belongs in the scene.
    CRoundLogic(*this).Run();
}

bool CRoundLogic::IsRecordingOrPlaying() const
{
    return m_Scene.m_bRecording || m_Scene.m_bPlaying;
}

bool CRoundLogic::IsLevelPlay() const
{
    // A shared clip covers play of the level itself, so it is judged like live play. Only
    // recording or playing a single round's clip gives false here.
    return !IsRecordingOrPlaying() || m_Scene.m_bSharedClip;
}

bool CRoundLogic::IsLastRoundCurrent() const
{
    // Needs a current round as well as the last index: with three rounds that is index 2. Before
    // the first round is taken the answer is false.
    return m_Scene.m_pCurrentRound && m_Scene.m_nCurrentRound == m_Scene.m_Rounds.GetSize() - 1;
}

void CRoundLogic::Run()
{
    StartIdleTimer();
    if (m_Scene.m_pCurrentRound)
        OfferHowTo();
    HandleHowToRequest();
    // Once the end is acknowledged the rest of the tick is skipped, so no further census, settling
    // or round update happens while the score menu is awaited.
    if (WaitForScoreMenu())
        return;
    // The census must come before IsAnythingActive(), RunAirStrikeClock() and Settle(), which read
    // the counts and flags it refreshes.
    TakeCensus();
    bool bActive = IsAnythingActive();
    if (IsHeldByTutorial())
        bActive = false;
    // A Drobble moved again after its one shot gets the sensei's protest, and the round waits while
    // the body rests there: it ends only once the player plays on or skips.
    if (ShowSecondShotHint())
        bActive = true;
    AcknowledgeEnd();
    // In the timed mode this replaces the activity found so far with its own answer. The menu
    // pause is applied after it so that a pause can still keep the countdown filled.
    bActive = RunAirStrikeClock(bActive);
    if (IsMenuPaused())
        bActive = true;
    if (!m_Scene.m_pStuntTracker)
        m_Scene.m_fComboEndTime = FLT_MAX;
    // The targets are updated once per tick and the answer is kept, so Settle() judges the same
    // result that was found before the countdown ran.
    m_bTargetsMet = m_Scene.UpdateRoundTargets() != 0;
    UpdateSettleCountdown(bActive);
    if (!m_Scene.m_bRoundInPlay && !m_Scene.m_nRoundBusy)
        Settle(m_bTargetsMet);
    RunCountdown();
    UpdateCurrentRound();
}

void CRoundLogic::StartIdleTimer()
{
    CGameTimer& timer = gGameTimers[kTimerRoundLogicAtLoad];
    // The m_bActive test keeps a running timer from being started again, and so set back, on every
    // tick.
    if (m_Scene.m_nGameMode != GAME_MODE_TRAINING &&
        m_Scene.m_anAttemptCounters[kAttemptCounter] > kIdleAttempts && !timer.m_bActive)
        timer.Start(0.0f, 1);
}

void CRoundLogic::OfferHowTo()
{
    // A training whose talent's hint was given already does not give it again.
    const CGameManager* pManager = Manager();
    // Without level data the value is kNoAbilityUnlock, which fails the range test below, so
    // m_abHintFlags is never indexed with it.
    const int nAbility =
        m_Scene.m_pLevelData ? m_Scene.m_pLevelData->m_nAbilityUnlock : CGameLevelData::kNoAbilityUnlock;
    if (pManager && nAbility >= 0 && nAbility < CGameLevelData::kNoAbilityUnlock &&
        m_Scene.m_bTrainingHintPending && pManager->m_abHintFlags[nAbility])
        m_Scene.m_bTrainingHintPending = 0;
    if (gGameTimers[kTimerRoundClipRecord].HasPassed(kWatchThisDelay) && IsLevelPlay())
    {
        ShowOfferClip(m_Scene, ROUND_FLOW_CLIP_WATCH_THIS);
        PlaySceneSound(kSoundWatchThis, 1.0f, 1.0f);
        m_Scene.m_bHowToOfferShown = 1;
    }
    // This offer follows only a shown "watch this" offer, and clearing m_bHowToOfferShown stops it
    // from repeating on later ticks.
    if (gGameTimers[kTimerRoundClipRun].HasPassed(kYoureUpDelay) && !m_Scene.m_bPlaying &&
        m_Scene.m_bHowToOfferShown && !m_Scene.m_bHowToOfferLocked)
    {
        ShowOfferClip(m_Scene, ROUND_FLOW_CLIP_YOURE_UP);
        m_Scene.m_bHowToOfferShown = 0;
        PlaySceneSound(kSoundYoureUp, 1.0f, 1.0f);
    }
}

// Toggles the how-to clip of the current round. A request during live play sets the playback
// flags, one during the clip clears them, and both ways then restart the round from its
// checkpoint, where the flags take effect on a fresh run.
void CRoundLogic::HandleHowToRequest()
{
    CGameScene& s = m_Scene;
    const bool bRoundClipPlays = s.m_bPlaying && !s.m_bSharedClip;
    // A watched full-level clip is the recording's own play: the player's request is not looked at.
    if (s.m_bPlaying && !(bRoundClipPlays && s.m_bHowToClip))
        return;
    bool bRequest = IsHowToKeyPressed();
    // The stop keys count only while the clip plays; in live play Escape or pad B must not start
    // it.
    if (bRoundClipPlays && s.m_bHowToClip)
        bRequest = bRequest || IsStopHowToKeyPressed();
    CGameRound* pRound = s.m_pCurrentRound;
    // The test for a current round also protects RestartRoundFromCheckpoint(), which uses
    // m_pCurrentRound without checking it.
    if (!bRequest || !pRound || !pRound->m_pHowToClip || MenuState() != kMenuStatePlaying || s.m_bEditMode)
        return;
    // A round's own recording must not be cut short by a restart. Recording a shared clip does not
    // block the request.
    if (s.m_bRecording && !s.m_bSharedClip)
        return;
    if (!s.m_bPlaying || !s.m_bHowToClip)
    {
        s.m_bClipsAllowed = 1;
        s.m_bHowToClip = 1;
        s.m_nClipKind = kClipHowTo;
        s.m_bPlaybackRequest = 1;
    }
    else
    {
        s.m_bPlaybackRequest = 0;
        s.m_bHowToClip = 0;
    }
    s.m_bSharedClip = 0;
    s.m_bPlaybackFailed = 0;
    RestartRoundFromCheckpoint(s);
}

// Returns true for as long as the end is acknowledged, including the tick that opens the menu, so
// Run() goes no further. The menu opens only when the delay has passed and neither the present nor
// the pending menu state is anything but playing. For an event ended at 20.0, that is after 23.0.
bool CRoundLogic::WaitForScoreMenu()
{
    CGameScene& s = m_Scene;
    if (!s.m_bRoundEndAcknowledged)
        return false;
    // FLT_MAX stands for an event that has not ended.
    const bool bDue = s.m_fEventEndTime < FLT_MAX && s.m_fEventEndTime + kScoreMenuDelay < s.m_fRealTime;
    if (!bDue || MenuState() != kMenuStatePlaying || PendingMenuState() != kMenuStatePlaying)
        return true;
    IRoundFlowServices* pServices = GetRoundFlowServices();
    if (s.m_pLevelCompleteSprite && pServices)
        pServices->FadeSprite(s.m_pLevelCompleteSprite, kFadeOnScoreMenu);
    // The pointer is dropped after the fade is requested, so a later tick cannot ask for the same
    // sprite to be faded again.
    s.m_pLevelCompleteSprite = nullptr;
    if (!pServices)
        return true;
    PostInputScriptMark("event-end");
    // A live run goes to a score screen, while a shared clip being watched asks for the end of the
    // stage and swaps the level music for the menu music.
    if (!s.IsSharedClipPlayback())
    {
        const bool bTutorial = s.m_pLevelData && s.m_pLevelData->IsTutorial();
        pServices->SetMenuState(bTutorial ? kMenuStateTutorialScore : kMenuStateScore);
        return true;
    }
    pServices->RequestStageEnd();
    pServices->SetMenuMusicTarget(1.0f, 1.0f, 1.0f, 10.0f);
    if (IRoundServices* pRound = GetRoundServices())
        pRound->SetLevelMusicTarget(0.0f, 2.0f, 1.0f, 10.0f);
    return true;
}

// Rebuilds the flags and the counts per colour from nothing on each tick. Coins set only their
// flag, bombs go into the bomb counts, and any other body counts as a Drobble of its colour.
void CRoundLogic::TakeCensus()
{
    CGameScene& s = m_Scene;
    s.m_bPickupPresent = 0;
    s.m_bBombsExist = 0;
    s.m_bBombTriggered = 0;
    // The round start sets it; once the last group has entered, the scene is idle again.
    s.m_bGroupsPending = s.m_pCurrentRound && s.m_pCurrentRound->HasGroupsToSpawn() ? 1 : 0;
    for (int c = 0; c < kSceneColorCounts; ++c)
    {
        s.m_anColorDrobbles[c] = 0;
        s.m_anColorBombs[c] = 0;
        s.m_anColorUnlitBombs[c] = 0;
    }
    for (const CPowderBall* pPowder : s.m_Powders)
    {
        if (!pPowder)
            continue;
        const int c = ColorIndexOf(*pPowder);
        if (pPowder->m_nJellyType == JELLY_COIN)
        {
            s.m_bPickupPresent = 1;
            continue;
        }
        if (pPowder->m_nJellyType != JELLY_BOMB)
        {
            ++s.m_anColorDrobbles[c];
            continue;
        }
        s.m_bBombsExist = 1;
        // A bomb holds FLT_MAX as its pop time until it is set off; any other value means it is
        // already triggered.
        const bool bUnlit = pPowder->m_fPopTime == FLT_MAX;
        if (!bUnlit)
            s.m_bBombTriggered = 1;
        // A leftover bomb could be set off by a body of any player colour.
        const int nFirst = pPowder->m_bLeftover ? 0 : c;
        // The end is exclusive. A bomb of colour 1 covers only index 1, while a leftover bomb
        // covers 0, 1 and 2 and so adds three to the counts in total. The sums over colours are
        // therefore not numbers of bodies.
        const int nEnd = pPowder->m_bLeftover ? kPlayerColors : c + 1;
        for (int k = nFirst; k < nEnd; ++k)
        {
            ++s.m_anColorBombs[k];
            if (bUnlit)
                ++s.m_anColorUnlitBombs[k];
        }
    }
}

bool CRoundLogic::IsAnythingActive() const
{
    const CGameScene& s = m_Scene;
    bool bActive = s.m_anColorBombs[0] || s.m_anColorBombs[1] || s.m_anColorBombs[2] || s.m_bBombTriggered;
    if (s.m_nGameMode == GAME_MODE_PRO_QUALIFICATION)
        return bActive;
    // Bombs of a colour with nothing left of that colour to set them off keep nothing going.
    for (int c = 0; c < kPlayerColors; ++c)
    {
        // Burst particles count beside Drobbles as something that can still set a bomb off. One
        // unlit bomb at index 1 with no Drobble and no particle at that index makes the result
        // false.
        if (s.m_anColorUnlitBombs[c] > 0 && s.m_anColorDrobbles[c] == 0 && s.m_anBurstParticles[c] == 0)
            bActive = false;
    }
    return bActive;
}

bool CRoundLogic::IsHeldByTutorial() const
{
    const CGameRound* pRound = m_Scene.m_pCurrentRound;
    if (!pRound)
        return false;
    for (const CTutorialElement* pElement : pRound->m_TutorialElements)
    {
        if (pElement && pElement->BlocksRoundEnd())
            return true;
    }
    return false;
}

// Returns true on every tick on which the body rests after a further move, not just when the hint
// appears, because Run() uses the answer to hold the round open. Only the first controller is
// looked at.
bool CRoundLogic::ShowSecondShotHint()
{
    CGameScene& s = m_Scene;
    if (!GetGameModeRules(s.m_nGameMode).bSecondShotHint || s.m_bHowToClip || s.m_nControllers == 0)
        return false;
    const CPlayerController* pController = s.m_apControllers[0];
    const CPowderGroup* pGroup = pController ? pController->m_pGroup : nullptr;
    // After a launch (its time noted) the body must have come to rest on its own: not held by a sticky
    // line, no mid-air action pending.
    if (!pGroup || pController->m_nRoundMoves <= 1 || pGroup->m_nState != GROUP_STATE_NORMAL ||
        pGroup->m_afLaunchTime[0] == -FLT_MAX || pGroup->m_bClinging || pGroup->m_bActed)
        return false;
    // The hint is given once until the flag is cleared, which LoopRoundClip() does when it
    // restarts a round clip.
    if (!s.m_abHintShown[1])
    {
        s.m_abHintShown[1] = 1;
        if (IRoundServices* pServices = GetRoundServices())
            pServices->ShowTutorialHint(kSecondShotHint);
    }
    return true;
}

// The flag set here is read by WaitForScoreMenu(), which has already run in this tick, so it takes
// effect on the next one.
void CRoundLogic::AcknowledgeEnd()
{
    CGameScene& s = m_Scene;
    if (s.m_bRoundEndAcknowledged || s.m_fEventEndTime == FLT_MAX)
        return;
    if (s.m_fEventEndTime + kAutoAcknowledgeDelay < s.m_fRealTime || IsAcknowledgePressed())
        s.m_bRoundEndAcknowledged = 1;
}

// In modes with a time limit, activity depends only on coins being present. Other modes get their
// bActive back unchanged.
bool CRoundLogic::RunAirStrikeClock(bool bActive)
{
    CGameScene& s = m_Scene;
    if (!GetGameModeRules(s.m_nGameMode).bAirStrikeTimeLimit)
        return bActive;
    bActive = s.m_bPickupPresent != 0;
    // A stored result stops the clock: FLT_MAX means the run is still open, so the time is taken
    // once.
    if (s.m_fAirStrikeResult != FLT_MAX || s.m_nRoundBusy)
        return bActive;
    const float fElapsed = s.GetPlayTime();
    if (fElapsed > s.m_fAirStrikeTimeLimit)
    {
        s.ClearRoundGroups(false, false);
        // Running out of time jumps to the last round and spawns all of it at once, whichever
        // round was being played.
        TakeRound(s.m_Rounds.GetSize() - 1, false);
        if (s.m_pCurrentRound)
        {
            s.m_pCurrentRound->Start();
            s.m_pCurrentRound->SpawnAllNow();
        }
        s.ClearRoundGroups(true, false);
        // The limit itself is stored, not the elapsed time, which can be slightly past it: with a
        // limit of 60, a tick at 60.02 still gives 60.
        s.m_fAirStrikeResult = s.m_fAirStrikeTimeLimit;
        s.m_bRoundInPlay = 0;
        s.m_bTimeOver = 1;
        return false;
    }
    // With no coin left in the last round the run is complete, and the elapsed time becomes the
    // result.
    if (!bActive && IsLastRoundCurrent())
        s.m_fAirStrikeResult = fElapsed;
    return bActive;
}

// Decides whether the round is still in play. Activity refills the countdown to two steps and
// quiet ticks drain it, so a gap of a tick or two between events does not settle the round. Later
// tests override earlier ones, so their order matters.
void CRoundLogic::UpdateSettleCountdown(bool bActive)
{
    CGameScene& s = m_Scene;
    const float fStep = s.GetStepTime();
    const int nCameraMode = s.m_pCamera ? s.m_pCamera->GetMode() : 0;
    if (nCameraMode == kCameraModeFollow || nCameraMode == kCameraModeSpriteFocus || bActive)
        s.m_fSettleCountdown = 2.0f * fStep;
    else if (s.m_fSettleCountdown != FLT_MAX)
        s.m_fSettleCountdown -= fStep;
    const bool bSkip = IsSkipKeyPressed();
    if (bSkip)
        s.m_bSkipPressed = 1;
    // Zero still counts as in play. With a constant step the countdown goes from 2 steps to 1, 0
    // and -1, so the round settles on the third quiet tick.
    s.m_bRoundInPlay = s.m_fSettleCountdown >= 0.0f && s.m_pCurrentRound && !bSkip ? 1 : 0;
    if (s.m_bTimeOver)
        s.m_bRoundInPlay = 0;
    // A shared clip being watched does not trust the countdown: the round settles when the
    // recorder yields the CLIP_EVENT_LOGIC_A that Settle() wrote during recording, so playback
    // settles where the recording did.
    if (s.IsSharedClipPlayback())
        s.m_bRoundInPlay = s.m_pRecorder->PlayNextEvent(CLIP_EVENT_LOGIC_A) ? 0 : 1;
    if (!s.m_pCurrentRound)
        s.m_bRoundInPlay = 0;
}
