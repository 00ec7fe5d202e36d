// The scene's side of starting a round's run and of ending a clip.

#include "powder/App/GameTimer.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundRestart.h"
#include "powder/Scoring/ScoreCombo.h"

namespace
{
// The progress values the profile recomputes when a run starts or a clip ends.
constexpr int kProgressOfRun = 1;

void RestartRoundClipTimers()
{
    gGameTimers[kTimerRoundClipRecord].Reset();
    gGameTimers[kTimerRoundClipPlay].Reset();
    gGameTimers[kTimerRoundClipRun].Start(0.0f, 1);
}

void LeaveClipState(CGameScene& scene)
{
    if (IRoundServices* pServices = GetRoundServices())
        pServices->SetSwitchTarget(0);
    scene.m_bPlaying = 0;
    scene.m_bRecording = 0;
    scene.m_nClipKind = 0;
}

void RecalculateProgress()
{
    if (IRoundServices* pServices = GetRoundServices())
        pServices->RecalculateProgress(kProgressOfRun);
}
} // namespace

void CGameScene::BeginRoundRun()
{
    RestartRoundClipTimers();
    RecalculateProgress();
    if (!m_bSharedClip)
        LeaveClipState(*this);
}

// A how-to clip played to its end, or a round's recording saved: back to live play.
void CGameScene::EndClip()
{
    RecalculateProgress();
    LeaveClipState(*this);
    m_bHowToClip = 0;
    RestartRoundClipTimers();
    // Only a level with rounds records or plays clips; a scene without a current round has none to reset.
    if (m_pCurrentRound)
        m_pCurrentRound->Reset();
}

void RestartRoundFromCheckpoint(CGameScene& scene)
{
    scene.ClearRoundGroups(false, true);
    if (scene.m_pStuntTracker)
        scene.m_pStuntTracker->EndCombo();
    scene.RestoreCheckpoint();
    scene.m_pCurrentRound->Start();
}

void EndRoundClipPlayback(CGameScene& scene)
{
    scene.m_bPlaybackRequest = 0;
    scene.m_bHowToClip = 0;
    if (!scene.m_pCurrentRound)
    {
        scene.EndClip();
        return;
    }
    RestartRoundFromCheckpoint(scene);
}
