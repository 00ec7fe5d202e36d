// A round that has settled: passed, failed, the end of the event, or a demonstration clip's loop.
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/math/Random.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/ConfettiCannon.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundEndFlags.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scene/RoundLogic.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/BoardMessage.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"

#include <cfloat>
#include <cstdio>

namespace
{
// The same kind as the how-to offers, so a passed clip and an offer replace each other instead of
// overlapping.
constexpr int kAnnouncementSpriteKind = 1;
constexpr float kPassedClipDepth = 60.0f;
constexpr float kPassedClipLife = 3.0f;
constexpr float kPassedClipSize = 0.3f;
constexpr float kPassedClipFade = 0.0001f;
constexpr int kSoundRoundPassed = 131;
constexpr int kConfettiPatternRoundPassed = 12;
constexpr float kSmileChance = 0.35f;
constexpr int kSmileHint = 8;
constexpr float kClearScreenSeconds = 3.0f;
constexpr float kPassMessageSeconds = 0.7f;
constexpr int kPassMessagePriority = 1;
constexpr float kFocusWeightToEnd = 0.7f;
constexpr float kRoundClipLoopSeconds = 1.0f;
constexpr int kCrowdFailed = 1;
constexpr char kRecorderTitle[] = "Event Recorder";

IRoundFlowServices* Services()
{
    return GetRoundFlowServices();
}

int HappyMessage()
{
    // Four equal bands with exclusive upper ends: a draw of 0.25 gives the second message.
    const float r = DCR_GetRandomUnit();
    if (r < 0.25f)
        return LS_MSG_HAPPY_1;
    if (r < 0.5f)
        return LS_MSG_HAPPY_2;
    if (r < 0.75f)
        return LS_MSG_HAPPY_3;
    return LS_MSG_HAPPY_4;
}

void QueuePassMessage(CScoreBoard& board, int nString)
{
    CBoardMessage message;
    message.SetText(GetLocalizedStringsBank().GetString(nString));
    message.m_nPriority = kPassMessagePriority;
    message.m_fDisplayTime = kPassMessageSeconds;
    // The life is left practically unlimited; the time on the board is given by m_fDisplayTime.
    message.m_fLife = FLT_MAX;
    board.AddMessage(message, kTickerQueue);
}

void ShowRoundPassedClip(CGameScene& scene)
{
    if (scene.m_pSprites)
        scene.m_pSprites->KillKind(kAnnouncementSpriteKind);
    if (IRoundFlowServices* pServices = Services())
    {
        TRoundFlowSprite sprite;
        sprite.eClip = ROUND_FLOW_CLIP_ROUND_PASSED;
        sprite.vPos = D3DXVECTOR3((scene.m_fLeft + scene.m_fRight) * 0.5f,
                                  (scene.m_fBottom + scene.m_fTop) * 0.5f, kPassedClipDepth);
        sprite.fLife = kPassedClipLife;
        sprite.fSize = kPassedClipSize;
        sprite.fFade = kPassedClipFade;
        sprite.nKind = kAnnouncementSpriteKind;
        pServices->ShowClipSprite(sprite);
    }
    // The sound is outside the services test, so it plays even when no clip can be shown.
    PlaySceneSound(kSoundRoundPassed, 1.0f, 1.0f);
}

// The retry's start reads how this try ended: over, the targets missed, gold bags left.
void NoteFailedTry(CGameScene& scene, bool bMet)
{
    scene.m_bRoundOver = 1;
    int* abEnd = scene.m_RoundState.m_abEndFlags;
    abEnd[kEndTargetsMissed] = bMet ? 0 : 1;
    abEnd[kEndPickupsLeft] = scene.m_bPickupPresent ? 1 : 0;
}

bool IsVeryFirstRoundOfTheGame(const CGameScene& scene)
{
    const CGameManager* pManager = gGlobalGameManager;
    // All four indices must be zero; without a manager the answer is false.
    return scene.m_nCurrentRound == 0 && pManager && pManager->m_nCurrentTheme == 0 &&
           pManager->m_nCurrentStage == 0 && pManager->m_nCurrentEvent == 0;
}
} // namespace

// The draw is taken before the first-round test and kept in a variable, because putting it behind
// the || could skip it and shift every later counted draw. A draw of 0.34 gives praise, 0.35 does
// not.
bool DrawsRoundPraise(const CGameScene& scene)
{
    // The counted generator is drawn every time, as the recording drew it.
    const bool bLucky = DCR_GetCountedRandomUnit() < kSmileChance;
    return bLucky || IsVeryFirstRoundOfTheGame(scene);
}

// Called on every tick on which the round is neither in play nor busy, so each step must bear
// being repeated: PassRound() is guarded by m_bLogicFlag and JudgeSettle() by the fail time. The
// flags are read afresh between steps, since finishing a recording changes them.
void CRoundLogic::Settle(bool bMet)
{
    CGameScene& s = m_Scene;
    if (s.m_bRecording && s.m_bSharedClip && s.m_pCurrentRound && s.m_pRecorder)
    {
        // This event marks the moment of settling in a shared clip; UpdateSettleCountdown() waits
        // for it on playback.
        CRecorderEvent event(CLIP_EVENT_LOGIC_A, 0u, 0u);
        s.m_pRecorder->RecordEvent(event);
    }
    // The mode decides what stands in the way of a pass: remaining coins or remaining bombs.
    const bool bBlocked = GetGameModeRules(s.m_nGameMode).bPickupsKeepRoundActive ? s.m_bPickupPresent != 0
                                                                                  : s.m_bBombsExist != 0;
    if (s.m_pCurrentRound && !s.m_pCurrentRound->m_bLogicFlag && !bBlocked && !s.m_bRoundFailed && bMet)
        PassRound();
    if (s.m_bRecording && !s.m_bSharedClip)
        FinishRoundClipRecording();
    if (IsLevelPlay())
        JudgeSettle(bMet);
    if (s.m_bPlaying && !s.m_bSharedClip)
        LoopRoundClip();
}

// Runs once per round and gives the rewards. The last round gets no passed clip, confetti or
// smile, but still scores the cleared screen and queues the board messages.
void CRoundLogic::PassRound()
{
    CGameScene& s = m_Scene;
    CGameRound& round = *s.m_pCurrentRound;
    const bool bLast = IsLastRoundCurrent();
    const TGameModeRules& rules = GetGameModeRules(s.m_nGameMode);
    if (s.m_pStuntTracker)
        s.m_pStuntTracker->EndSlides();
    if (!bLast && !s.IsClipPlayback() && rules.bRoundPassedClip)
        ShowRoundPassedClip(s);
    if (!bLast && rules.bRoundPassedConfetti)
    {
        CConfettiCannonManager::GetInstance().FirePattern(kConfettiPatternRoundPassed);
    }
    s.RebuildControllableGroups();
    // Settle() tests this flag, so setting it keeps the next settled tick from scoring the same
    // round again.
    round.m_bLogicFlag = 1;

    CPowderGroup* pMarked = s.FindMarkedGroup();
    // These tests decide whether DrawsRoundPraise() takes a counted draw at all, so changing them
    // changes the sequence that a recording and its playback must share.
    if (pMarked && pMarked->m_pFace && !bLast && IsLevelPlay())
    {
        if (DrawsRoundPraise(s))
        {
            pMarked->m_pFace->Smile();
            if (IRoundServices* pServices = GetRoundServices())
                pServices->ShowTutorialHint(kSmileHint);
        }
    }

    CStunt clearScreen(SCORE_CLEAR_SCREEN, kClearScreenSeconds);
    clearScreen.SetPosition(s.m_vComboDisplayPos);
    s.AddStuntEvent(clearScreen);

    if (s.m_pScoreBoard)
    {
        QueuePassMessage(*s.m_pScoreBoard, LS_ROUND_CLEARED);
        QueuePassMessage(*s.m_pScoreBoard, HappyMessage());
    }
}

// Saves the clip, reports the outcome and returns to live play. The recorder must outlive the
// message, because the failure text asks it for the clip name.
void CRoundLogic::FinishRoundClipRecording()
{
    CGameScene& s = m_Scene;
    if (!s.m_pRecorder)
        return;
    // A playback ends once it has taken the clip's last event: a snapshot of the last step makes it
    // run as long as the recording did, past the last input.
    s.m_pRecorder->RecordSnapshot();
    String saved;
    const int bSaved = s.m_pRecorder->Save(&saved);
    char szText[512];
    if (bSaved)
        std::snprintf(szText, sizeof(szText), "Recording saved to %s", saved.c_str());
    else
        std::snprintf(szText, sizeof(szText), "Recording could not be saved to %s",
                      s.m_pRecorder->BuildUserClipName(s.m_nCurrentRound).c_str());
    if (IRoundFlowServices* pServices = Services())
        pServices->ShowMessage(kRecorderTitle, szText);
    delete s.m_pRecorder;
    // Cleared before EndClip() so that nothing there can reach the deleted recorder.
    s.m_pRecorder = nullptr;
    s.EndClip();
}

// Either ends the event or passes the failure verdict. A triggered bomb holds off the ending, and
// a last round that is passed must also have no bombs left.
void CRoundLogic::JudgeSettle(bool bMet)
{
    CGameScene& s = m_Scene;
    const bool bLastPassed = IsLastRoundCurrent() && !s.m_bBombsExist && !s.m_bRoundFailed && bMet;
    const bool bTimeOver = GetGameModeRules(s.m_nGameMode).bAirStrikeTimeLimit && s.m_bTimeOver;
    if ((bTimeOver || bLastPassed) && !s.m_bBombTriggered)
    {
        const bool bFocus = s.m_pCamera && s.m_pCamera->IsInFocusMode();
        // With the camera in focus mode the ending waits until the focus weight exceeds 0.7, tried
        // again on each settled tick. The timed mode does not wait.
        if (!s.m_bBombsExist && !bFocus)
        {
            if (IRoundServices* pRound = GetRoundServices())
                pRound->SetLevelMusicTarget(0.0f, 100.0f, 1.0f, 1.0f);
            s.EndRound();
        }
        else if ((bFocus && s.m_pCamera->GetFocusWeight() > kFocusWeightToEnd) ||
                 GetGameModeRules(s.m_nGameMode).bAirStrikeTimeLimit)
        {
            s.EndRound();
        }
        return;
    }
    // The verdict is taken only while the scene time is below m_fRoundFailTime. Stamping the
    // present time below closes the test for later ticks, as the scene time no longer lies under
    // it.
    if (!(s.m_fSceneTime < s.m_fRoundFailTime))
        return;
    // The level's first settle waits for the training hint when one is pending.
    if (!s.m_pCurrentRound && s.m_bTrainingHintPending)
        return;
    s.m_fRoundFailTime = s.m_fSceneTime;
    if (!GetGameModeRules(s.m_nGameMode).bFailureVerdict)
        return;
    // Bombs left or targets missed fail the round, but only missed targets set m_bFailCueShown.
    if (s.m_bBombsExist || !bMet)
    {
        s.m_bRoundFailed = 1;
        NoteFailedTry(s, bMet);
        if (!bMet)
            s.m_bFailCueShown = 1;
        if (gGlobalGameManager && gGlobalGameManager->m_pCrowd)
            gGlobalGameManager->m_pCrowd->CueReaction(kCrowdFailed);
    }
}

// Holds the settled clip for one second, then sets the round back to its checkpoint and starts it
// again. The timer is started on the first settled tick and polled on the following ones.
void CRoundLogic::LoopRoundClip()
{
    CGameScene& s = m_Scene;
    CGameTimer& timer = gGameTimers[kTimerRoundLogic];
    if (!timer.m_bActive)
        timer.Start(kRoundClipLoopSeconds, 1);
    if (!timer.CheckDone())
        return;
    // Without the reset the timer would stay finished, and the next loop would have no pause.
    timer.Reset();
    if (s.m_bRecording && gGlobalGameManager)
        LoadLevelRounds(gGlobalGameManager->m_strEventFolder, 1);
    s.ClearRoundGroups(false, false);
    TakeRound(s.m_nCurrentRound, true);
    if (s.m_pStuntTracker)
        s.m_pStuntTracker->EndCombo();
    // The old groups are cleared and the combo closed before the checkpoint is restored, so the
    // round starts from the restored state without leftovers of the last pass.
    s.RestoreCheckpoint();
    if (s.m_pCurrentRound)
        s.m_pCurrentRound->Start();
    // A failure or hint from the finished pass must not carry over: m_bRoundFailed would block
    // PassRound(), and a set hint flag would keep the second-shot hint from showing again.
    s.m_bRoundFailed = 0;
    s.m_bFailCueShown = 0;
    s.m_abHintShown[0] = 0;
    s.m_abHintShown[1] = 0;
}
