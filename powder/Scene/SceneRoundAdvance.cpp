// The countdown cues after a round settles, and the step to the next round or back to the checkpoint.
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundLogic.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"

#include <cfloat>

namespace
{
constexpr float kFailSpeedUp = 12.0f;
constexpr float kFailAfter = 0.25f;
constexpr float kSecondCueAfter = 0.5f;
constexpr float kThirdCueAfter = 1.0f;
constexpr float kAdvanceAfter = 1.5f;
constexpr int kSoundCueLow = 104;
constexpr int kSoundCueHigh = 105;
constexpr int kSoundTargetsMissed = 69;
constexpr int kCrowdRetry = 0;
// Without a level intro the first round starts once this many physics steps have run.
constexpr std::uint32_t kStepsWithoutIntro = 179;
constexpr float kLatestFirstStart = 200.0f;

void ClearCues(CGameScene& scene)
{
    for (int& bCue : scene.m_abCountdownCues)
        bCue = 0;
}

bool IsIntroDone(const CGameScene& scene)
{
    if (scene.m_pLevelIntro)
        return scene.m_pLevelIntro->m_bDone != 0;
    return scene.m_dwStepCounter > kStepsWithoutIntro;
}

} // namespace

void CRoundLogic::RunCountdown()
{
    CGameScene& s = m_Scene;
    if (s.m_fRoundFailTime == FLT_MAX)
        return;
    if (!s.m_pCurrentRound && s.m_nScore == 0 && s.m_nCurrentRound == 0)
    {
        RunFirstRoundStart();
        return;
    }
    float t = s.m_fSceneTime - s.m_fRoundFailTime;
    if (s.m_bRoundFailed)
        t *= kFailSpeedUp;
    int* abCue = s.m_abCountdownCues;
    if (!abCue[0])
    {
        if (!s.m_bRoundFailed)
            PlaySceneSound(kSoundCueLow, 1.0f, 1.0f);
        abCue[0] = 1;
    }
    if (t > kSecondCueAfter && !abCue[1])
    {
        PlaySceneSound(kSoundCueHigh, 1.0f, 1.0f);
        abCue[1] = 1;
    }
    if (abCue[1] && t > kThirdCueAfter && !abCue[2])
    {
        PlaySceneSound(kSoundCueLow, 1.0f, 1.0f);
        abCue[2] = 1;
    }
    if (s.m_bRoundFailed && t > kFailAfter)
    {
        FailRoundNow();
        return;
    }
    if (t > kAdvanceAfter && s.m_pCurrentRound)
    {
        ClearCues(s);
        s.m_fRoundFailTime = FLT_MAX;
        Advance();
    }
}

void CRoundLogic::RunFirstRoundStart()
{
    CGameScene& s = m_Scene;
    // A replay's first round starts at the step its recording's did (Advance waits for it), however
    // long this scene's intro runs: a recording made with an intro of another length, or without one,
    // would otherwise pass that step and never start a round.
    if (!s.IsClipPlayback() && !IsIntroDone(s))
        return;
    if (s.m_fSceneTime < kLatestFirstStart)
    {
        ClearCues(s);
        s.m_fRoundFailTime = FLT_MAX;
    }
    Advance();
}

void CRoundLogic::FailRoundNow()
{
    CGameScene& s = m_Scene;
    if (s.m_pCurrentRound)
        s.m_pCurrentRound->FailOpenTargets();
    if (!s.m_bFailCueShown)
        PlaySceneSound(kSoundTargetsMissed, 1.0f, 1.0f);
    s.FlagLeftovers();
    s.ClearRoundGroups(false, false);
    if (gGlobalGameManager && gGlobalGameManager->m_pCrowd)
        gGlobalGameManager->m_pCrowd->CueReaction(kCrowdRetry);
    s.m_fRoundFailTime = FLT_MAX;
    ClearCues(s);
    Advance();
    if (IRoundServices* pServices = GetRoundServices())
        pServices->SetLevelMusicTarget(1.0f, 5.0f, 1.0f, 2.0f);
}

void CRoundLogic::Advance()
{
    CGameScene& s = m_Scene;
    if (s.IsClipPlayback())
    {
        // The recording decides when each round moved on.
        if (!s.m_pRecorder->PlayNextEvent(CLIP_EVENT_LOGIC_B))
            return;
    }
    else if (s.m_bRecording && s.m_pRecorder)
    {
        CRecorderEvent event(CLIP_EVENT_LOGIC_B, 0u, 0u);
        s.m_pRecorder->RecordEvent(event);
    }
    s.m_fRoundTime = s.m_fSceneTime - s.m_fTargetShowTime;
    const int nRounds = s.m_Rounds.GetSize();
    if (s.m_nCurrentRound >= nRounds)
        return;
    const bool bRetry = s.m_pCurrentRound && s.m_bRoundFailed;
    if (bRetry)
    {
        if (s.m_pStuntTracker)
            s.m_pStuntTracker->EndCombo();
        delete s.m_pStuntTracker;
        s.m_pStuntTracker = new CScoreCombo();
        s.RemoveAllPowderGroups();
        s.RestoreCheckpoint();
        ++s.m_nRetryCount;
    }
    else if (s.m_pCurrentRound)
    {
        s.SaveCheckpoint();
        ++s.m_nCurrentRound;
    }
    else
    {
        for (int& nTier : s.m_anChainTiers)
            nTier = 0;
        s.m_nPops2 = 0;
        s.m_nScore = 0;
        delete s.m_Checkpoint.pCombo;
        s.m_Checkpoint = TSceneCheckpoint();
    }
    s.m_bRoundFailed = 0;
    s.m_bFailCueShown = 0;
    // The protest against a moved Drobble is made once per try: a retry or the next round may make it
    // again.
    s.m_abHintShown[1] = 0;
    if (s.m_nCurrentRound < nRounds)
        TakeRound(s.m_nCurrentRound, bRetry);
}

void CRoundLogic::TakeRound(int nIndex, bool bRetry)
{
    CGameScene& s = m_Scene;
    if (nIndex < 0 || nIndex >= s.m_Rounds.GetSize())
        return;
    const bool bNewRound = s.m_pCurrentRound != s.m_Rounds[nIndex];
    if (s.m_pCurrentRound)
        s.m_pCurrentRound->HideTargetSprites();
    s.m_nCurrentRound = nIndex;
    s.m_pCurrentRound = s.m_Rounds[nIndex];
    CGameRound& round = *s.m_pCurrentRound;
    const bool bOffer = round.m_pHowToClip && (bNewRound || s.m_anAttemptCounters[kHowToCounter] == 0) &&
                        !bRetry && !s.IsSharedClipPlayback() &&
                        (s.m_bClipsAllowed || !CGameScene::IsCurrentEventCompleted());
    if (bOffer)
        s.OfferHowToClip();
    // A new run waits for its first movement before it can settle.
    s.m_fSettleCountdown = FLT_MAX;
    round.Start();
}

void CRoundLogic::UpdateCurrentRound()
{
    CGameScene& s = m_Scene;
    if (!s.m_pCurrentRound)
    {
        s.m_nRoundBusy = 0;
        return;
    }
    s.m_pCurrentRound->Update();
    s.m_nRoundBusy = s.m_pCurrentRound->HasGroupsToSpawn();
}
