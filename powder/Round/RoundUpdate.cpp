// The round's part of every logic tick: its tutorial elements, the timed entries of its groups, the
// slot entries of the endless modes and the respawn points.

#include "coreengine/math/Random.h"
#include "powder/App/GameTimer.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundEntryTiming.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"

#include <cfloat>

namespace
{
constexpr int kRecorderTimedEntry = 13;
// The clip author's key that lets the next group enter (with Ctrl, entries are timed again).
constexpr int kKeyEntry = 'T';
constexpr float kSlotEntryWait = 2.0f;
// A respawn point brings its group back when the marked group comes this close (squared) while
// moving away from it.
constexpr float kRespawnRadiusSquared = 2500.0f;
constexpr int kSoundRespawn = 2;
constexpr float kRespawnPitchSpread = 0.2f;

bool IsEndlessGameMode(int nGameMode)
{
    return nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ || nGameMode == GAME_MODE_PRO_QUALIFICATION;
}

float SquaredDistance(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const D3DXVECTOR2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

CPowderGroup* FirstPlayerGroup(const CGameScene& scene)
{
    const CPlayerController* pController = scene.m_nControllers > 0 ? scene.m_apControllers[0] : nullptr;
    return pController ? pController->m_pGroup : nullptr;
}

// The stunt counters whose sum of 0 means nothing has happened in the run yet.
int StuntActivity(const CGameScene& scene)
{
    return scene.m_nStuntsPerformed + scene.m_nPops + scene.m_nPops2;
}

// Whether an entry is due in this tick: the recorded one in a replay, the author's key in a cinematic
// recording with manual entries, else the delay since the last entry while no popup is open.
bool IsEntryDue(CGameRound& round, const CGameScene& scene)
{
    if (scene.IsClipPlayback())
        return scene.m_pRecorder->PlayNextEvent(kRecorderTimedEntry) != nullptr;
    const bool bManual = scene.m_bRecording && scene.m_nClipKind == kClipCinematic && !scene.m_bSharedClip &&
                         !round.m_bManualEntry;
    if (bManual)
    {
        if (!RoundKeyWentDown(kKeyEntry))
            return false;
        if (RoundKeyHeld(kKeyControl))
            round.m_bManualEntry = 1;
        return true;
    }
    return !GetActiveBillboardSprite() && scene.m_fSceneTime - round.m_fLastEntryTime > round.m_fEntryDelay;
}

// Endless modes: with every record entered, a Drobble enters through slot 0 two seconds after the
// last one left (in mode 40 only while a coin pickup is in play).
void UpdateSlotEntry(CGameRound& round, CGameScene& scene)
{
    bool bCoin = false;
    bool bAnyDrobble = false;
    for (const CPowderGroup* pGroup : scene.m_Groups)
    {
        if (pGroup->m_nJellyType == JELLY_COIN)
            bCoin = true;
        else if (pGroup->IsDrobble() && IsPlayerColorIndex(pGroup->GetColorID()))
            bAnyDrobble = true;
    }
    if ((scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ && !bCoin) || bAnyDrobble)
        return;
    CGameTimer& timer = gGameTimers[kTimerRound];
    if (!timer.IsStarted())
        timer.Start(kSlotEntryWait, 1);
    if (!timer.CheckDone())
        return;
    timer.Reset();
    scene.m_RoundState.m_bEntryMarker = 0;
    round.SpawnInSlot(0);
}

void RemoveRespawnPoint(CGameRound& round, int i)
{
    round.m_RespawnPoints.RemoveAtSwap(i);
    round.m_RespawnDistances.RemoveAtSwap(i);
    round.m_RespawnGroups.RemoveAtSwap(i);
}

// A stored point brings its group back once the marked group, moving away from it, is within 50.
void UpdateRespawnPoints(CGameRound& round, const CGameScene& scene)
{
    const CPowderGroup* pMarked = FirstPlayerGroup(scene);
    if (!pMarked || !pMarked->HasOverrideColor())
    {
        for (float& fDistance : round.m_RespawnDistances)
            fDistance = -FLT_MAX;
        return;
    }
    int i = 0;
    while (i < round.m_RespawnPoints.GetSize())
    {
        const float d = SquaredDistance(pMarked->m_vCentre, round.m_RespawnPoints[i]);
        if (!(d > round.m_RespawnDistances[i] && d < kRespawnRadiusSquared))
        {
            round.m_RespawnDistances[i] = d;
            ++i;
            continue;
        }
        const int nSaved = round.m_nSpawnIndex;
        round.m_nSpawnIndex = static_cast<int>(round.m_RespawnGroups[i]);
        CPowderGroup* pGroup = round.SpawnNextGroup();
        round.m_nSpawnIndex = nSaved;
        PlaySceneSound(kSoundRespawn, 1.0f, 1.0f + kRespawnPitchSpread * DCR_GetRandomUnit());
        if (pGroup)
            pGroup->Burst(1, 1, 1, 0);
        RemoveRespawnPoint(round, i);
    }
}

void UpdateTutorialElements(CGameRound& round)
{
    for (CTutorialElement* pElement : round.m_TutorialElements)
    {
        if (!pElement->m_pSprite)
            pElement->CreateSprite();
    }
    round.UpdateSequencedBubbles();
    for (CTutorialElement* pElement : round.m_TutorialElements)
        pElement->Update();
}
} // namespace

int CGameRound::Update()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return 0;
    CGameScene& scene = *pScene;
    UpdateTutorialElements(*this);
    CScoreCombo* pTracker = scene.GetStuntTracker();
    const bool bAllEntered = m_nSpawnIndex >= m_Groups.GetSize();
    if (!IsEndlessGameMode(scene.m_nGameMode))
    {
        if (bAllEntered)
        {
            m_bSpawning = 0;
            m_bEntrySkipsCoins = 0;
            if (m_bEntriesRunning)
            {
                if (scene.m_nGameMode == GAME_MODE_COMBO_RUSH)
                    scene.RecolourDrobbles();
                m_bEntriesRunning = 0;
            }
            if (pTracker && m_bComboPending)
                pTracker->BumpCombo(0.0f);
            UpdateRespawnPoints(*this, scene);
            return 0;
        }
        if (pTracker && StuntActivity(scene) == 0)
            pTracker->BumpCombo(0.0f);
    }
    else if (bAllEntered)
    {
        m_bSpawning = 0;
        UpdateSlotEntry(*this, scene);
    }

    m_bEntriesRunning = 1;
    if (!IsEntryDue(*this, scene))
        return 1;
    if (scene.m_bRecording && scene.m_pRecorder)
    {
        CRecorderEvent event(kRecorderTimedEntry, 0u, 0u);
        scene.m_pRecorder->RecordEvent(event);
    }
    SpawnFromOutside();
    m_fLastEntryTime = scene.m_fSceneTime;
    m_fEntryDelay = NextEntryDelay(scene);
    return 1;
}
