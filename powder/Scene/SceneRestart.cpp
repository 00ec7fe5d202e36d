// A new attempt at the same event in the same scene, and the level's targets and rounds.
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/Effects/ConfettiCannon.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Trophies/TrophyList.h"

#include <cfloat>

namespace
{
// The clip-switch and score-board timers are not in this list; RestartLevel resets them on their
// own, later in its sequence.
constexpr int kTimersResetAtRestart[] = {kTimerRoundLogicAtLoad, kTimerComboBar, kTimerLevelReset1,
                                         kTimerLevelReset2};
constexpr int kTimerInGameClipSwitch = kTimerVCRSwitch;
constexpr int kStuntSpriteKind = 9;
constexpr int kAnnouncementSpriteKind = 1;
constexpr int kLevelCompleteSpriteKind = 3;
constexpr int kNextLevelTrack = -1;
constexpr int kParticleSlicesCleared[] = {PARTICLE_LIQUID,   PARTICLE_JELLY, PARTICLE_BOMB, PARTICLE_SCORE,
                                          PARTICLE_CONFETTI, PARTICLE_TEXT,  PARTICLE_GLOW, PARTICLE_SPARKLE};

IRoundFlowServices* Services()
{
    return GetRoundFlowServices();
}

void ResetTimer(int nIndex)
{
    gGameTimers[nIndex].Reset();
}

void StartLevelMusic()
{
    if (IRoundFlowServices* pServices = Services())
    {
        pServices->EnsureLevelMusic(kNextLevelTrack);
        pServices->SetMenuMusicTarget(0.0f, 2.0f, 1.0f, 2.5f);
    }
    if (IRoundServices* pRound = GetRoundServices())
        pRound->SetLevelMusicTarget(1.0f, 2.0f, 1.0f, 2.5f);
}

void KillSpriteKind(CGameScene& scene, int nKind)
{
    if (scene.m_pSprites)
        scene.m_pSprites->KillKind(nKind);
}

// The attempt's scores, counters and combos back to nothing, the checkpoint with them.
void ClearAttemptTotals(CGameScene& scene)
{
    // FLT_MAX stands for "not ended yet". EndRound returns early for any smaller value, so an end
    // time left over here would keep the new attempt from ever paying leftovers or showing its
    // stars.
    scene.m_fEventEndTime = FLT_MAX;
    scene.m_bRoundEndAcknowledged = 0;
    scene.m_bEditorPlaying = 0;
    scene.m_dwStepCounter = 0;
    scene.m_dwClipBase = 0;
    scene.m_vComboDisplayPos = D3DXVECTOR2(0.0f, 0.0f);
    scene.m_nPops = 0;
    scene.m_nStuntsPerformed = 0;
    for (int& nCounter : scene.m_anAttemptCounters)
        nCounter = 0;
    scene.m_bFirstCombo = 0;
    scene.m_nBonusDrobbles = 0;
    scene.m_nCollectedPickups = 0;
    scene.m_nCollectedPickups2 = 0;
    for (int& nTier : scene.m_anChainTiers)
        nTier = 0;
    scene.m_nPops2 = 0;
    scene.m_nScore = 0;
    // The checkpoint owns this combo, which SaveCheckpoint allocates. It has to be deleted before
    // the assignment below overwrites the only pointer to it.
    delete scene.m_Checkpoint.pCombo;
    scene.m_Checkpoint = TSceneCheckpoint();
    scene.m_fSlowValue = -FLT_MAX;
    scene.m_nRetryCount = 0;
}

// Deletes the running combo and the finished ones, then leaves a fresh tracker in place. A
// checkpoint combo that RestoreCheckpoint moved into the finished list is deleted only once,
// because the move cleared the checkpoint's pointer.
void ClearCombos(CGameScene& scene)
{
    delete scene.m_pStuntTracker;
    scene.m_pStuntTracker = nullptr;
    scene.m_FinishedCombos.DeleteAll();
    scene.m_pStuntTracker = new CScoreCombo();
}

// The round flow's own state of the attempt: no round settled, nothing pending.
void ClearRoundFlow(CGameScene& scene)
{
    scene.m_bControllerHold = 0;
    for (int& bCue : scene.m_abCountdownCues)
        bCue = 0;
    // At FLT_MAX no countdown is running, and RunCountdown returns at once.
    scene.m_fRoundFailTime = FLT_MAX;
    scene.m_bClearTargets = 1;
    scene.m_bRoundInPlay = 0;
    scene.m_fSettleCountdown = FLT_MAX;
    scene.m_bFailCueShown = 0;
    scene.m_abHintShown[0] = 0;
    scene.m_abHintShown[1] = 0;
    scene.m_bTimeOver = 0;
    scene.m_bHowToOfferShown = 0;
}

// Puts the rounds back to unplayed and selects none of them. Index 0 with a null current round,
// together with a zero score, is what sends RunCountdown to the first-round start. Advance then
// takes round 0 as it is; with a current round still set it would save a checkpoint and step to
// round 1.
void ResetRoundsForNewAttempt(CGameScene& scene)
{
    for (CGameRound* pRound : scene.m_Rounds)
    {
        pRound->m_bStartCleared = 0;
        pRound->m_bLogicFlag = 0;
        for (CRoundTarget& target : pRound->m_Targets)
        {
            target.m_bDone = 0;
            target.m_nProgress = 0;
            target.m_nSavedProgress = 0;
            target.m_fCompletionTime = FLT_MAX;
        }
    }
    scene.m_nCurrentRound = 0;
    scene.m_pCurrentRound = nullptr;
    scene.m_nRoundBusy = 0;
}

} // namespace

// Takes the scene back to the start of the event without reloading the scene itself. Effects,
// timers and sprites go first, then the rounds are deleted and read again, then totals, combos and
// round flow are cleared. Only after that is it decided whether the attempt opens with a how-to
// clip or with a recording, since both build on the cleared state.
void CGameScene::RestartLevel()
{
    CConfettiCannonManager::GetInstance().ResetAll();
    if (m_pLevelIntro)
        m_pLevelIntro->Stop();
    m_ControllableGroups.Resize(0);

    m_fFirstControlTime = FLT_MAX;
    m_bRoundFailed = 0;
    m_bSkipPressed = 0;
    // Cleared here because HandleRestartRequest only reads it; left set, it would restart the
    // level again on the next call.
    m_bRestartRequest = 0;
    m_bMenuSlow = 0;
    m_fMenuSlowLevel = -FLT_MAX;
    m_bControllerHold = 0;
    m_nFlipPending = 0;

    for (int nTimer : kTimersResetAtRestart)
        ResetTimer(nTimer);
    m_fAirStrikeResult = FLT_MAX;
    StartLevelMusic();

    KillSpriteKind(*this, kStuntSpriteKind);
    KillSpriteKind(*this, kAnnouncementSpriteKind);
    if (IRoundServices* pRound = GetRoundServices())
        pRound->SetSwitchTarget(0);
    ResetTimer(kTimerInGameClipSwitch);
    // Bounded by the array's capacity as well as by the controller count, and a slot may be empty.
    for (std::uint32_t i = 0; i < m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        if (m_apControllers[i])
            m_apControllers[i]->ResetMoves();
    }
    ResetTimer(kTimerScoreBoard);
    ResetClock(1);

    if (m_pParticles)
    {
        for (int nType : kParticleSlicesCleared)
            m_pParticles->ClearParticles(nType);
    }
    // ShowStarVideo gives this sprite a life of FLT_MAX, so it is ended by kind here and the
    // scene's pointer to it is dropped as well.
    KillSpriteKind(*this, kLevelCompleteSpriteKind);
    m_pLevelCompleteSprite = nullptr;
    m_nCounterA = 0;

    // The current round points into m_Rounds, so it is let go before DeleteAll frees the rounds.
    m_pCurrentRound = nullptr;
    m_Rounds.DeleteAll();
    LoadLevelTargets();
    RemoveAllPowderGroups();

    m_bSlowMotion = 0;
    m_nSlowFrame = 0;
    if (m_pCamera)
        m_pCamera->ResetForRestart();

    ClearAttemptTotals(*this);
    if (CTrophyList* pTrophies = gGlobalGameManager ? gGlobalGameManager->m_pTrophyList : nullptr)
        pTrophies->ResetAll();
    ClearCombos(*this);
    ClearRoundFlow(*this);

    // The level description stays the one loaded with the level: the event's rounds, targets and
    // colours are read again from its folder, its own values are not.
    if (CGameLevelData* pLevel = gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr)
        m_pLevelData = pLevel;
    if (m_pLevelData)
        m_MapName = m_pLevelData->m_strMapName;

    ResetRoundsForNewAttempt(*this);
    if (m_pCamera)
        UpdateCamera();
    CountRoundCreatures();

    // These flags are cleared before the choice below, because OfferHowToClip sets two of them
    // again.
    m_bPlaying = 0;
    m_bRecording = 0;
    m_bPlaybackRequest = 0;
    m_bRoundClipPending = 0;
    m_bHowToClip = 0;
    LoadColors();

    // Clips are offered only until the event has been completed. With a completed record this is
    // 0, and the attempt goes straight to recording even if the first round has a how-to clip.
    m_bClipsAllowed = IsCurrentEventCompleted() ? 0 : 1;
    if (FirstRoundHasHowToClip() && m_bClipsAllowed)
        OfferHowToClip();
    else
        BeginFullRecording();

    FlushRemovedGroups();
    if (m_pCamera)
        m_pCamera->MarkRestarted();
    gGameTimers[kTimerLevelLoaded].Start(0.0f, 1);
    if (IRoundFlowServices* pServices = Services())
        pServices->ResetFramePacing();
}

// A missing manager, user or record counts as not completed, which leaves the clips allowed.
bool CGameScene::IsCurrentEventCompleted()
{
    IUserInformation* pUser = gGlobalGameManager ? gGlobalGameManager->m_pUserInformation : nullptr;
    const CUserLevelPerformance* pRecord = pUser ? pUser->GetCurrentLevelRecord() : nullptr;
    return pRecord && pRecord->Complete;
}

bool CGameScene::FirstRoundHasHowToClip() const
{
    return !m_Rounds.IsEmpty() && m_Rounds[0] && m_Rounds[0]->m_pHowToClip;
}

// Starts no playback itself; it only leaves the request and the clip kind in the scene's flags.
// TakeRound makes the same offer when a round is taken.
void CGameScene::OfferHowToClip()
{
    m_bSharedClip = 0;
    m_bPlaybackRequest = 1;
    m_bHowToClip = 1;
    m_nClipKind = kClipHowTo;
}

// Brings speed, flip state, group numbering and counters to their starting values before
// StartRoundRecording, which therefore comes last.
void CGameScene::BeginFullRecording()
{
    m_fTimeScale = 1.0f;
    m_bSlowMotion = 0;
    m_nSlowFrame = 0;
    m_fFlipTimer = 0.0f;
    m_nFlipCount = 0;
    m_dwNextGroupNumber = 0;
    m_bSharedClip = 1;
    for (int& nCounter : m_anAttemptCounters)
        nCounter = 0;
    m_nCollectedPickups = 0;
    m_nCollectedPickups2 = 0;
    StartRoundRecording();
}

// Returns 1 if the level was restarted. While a menu is pending or paused the request stays set,
// so the restart is delayed and not lost. Without services the state counts as playing and
// unpaused, and the request alone decides.
int CGameScene::HandleRestartRequest()
{
    IRoundFlowServices* pServices = Services();
    const int nPending = pServices ? pServices->GetPendingMenuState() : kMenuStatePlaying;
    const int bPaused = pServices ? pServices->IsMenuPaused() : 0;
    if (nPending != kMenuStatePlaying || bPaused || !m_bRestartRequest)
        return 0;
    RestartLevel();
    return 1;
}
