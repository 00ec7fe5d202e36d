#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bombs/BombDetonationGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

namespace
{
constexpr std::uint32_t kIgniteClipEvent = 11;
// Seconds of confetti hits (0.2 each) that light a bomb.
constexpr float kIgniteHitTime = 2.5f;
// A bomb that waits for its chain detonation to give it the real pop time.
constexpr float kAwaitChainPopTime = 1000000.0f;
// The last bomb of an event pops when the action camera has shown it for this long, but never sooner
// than the minimum after lighting.
constexpr float kActionShotSeconds = 2.0f;
constexpr float kLastBombMinDelay = 0.15f;
constexpr float kLastBombDelay = 0.3f;
constexpr int kActionCamKind = 1;

// The words 5 to 8 an ignition event carries: the powder ball's index, then zeros.
struct TIgnitionWords
{
    std::uint32_t aWords[4];
};

TIgnitionWords IgnitionWords(int nIndex)
{
    return TIgnitionWords{{static_cast<std::uint32_t>(nIndex), 0u, 0u, 0u}};
}

void RecordIgnition(CGameScene& scene, const CPowderGroup& group, int nIndex)
{
    if (!scene.m_bRecording || !scene.m_pRecorder)
        return;
    CRecorderEvent event(kIgniteClipEvent, 0u, 0u);
    const TIgnitionWords words = IgnitionWords(nIndex);
    for (int i = 0; i < 4; ++i)
        event.SetWord(CRecorderEvent::kWordExtra0 + i, words.aWords[i]);
    event.SetWord(CRecorderEvent::kWordKey, group.m_dwGroupNumber);
    scene.m_pRecorder->RecordEvent(event);
}

// During playback the clip decides; otherwise enough confetti hits, or the end of a mode-40 round.
bool IsIgnitedNow(CGameScene& scene, const CPowderGroup& group, const CPowderBall& bomb, int nIndex)
{
    if (scene.IsClipPlayback())
    {
        const TIgnitionWords words = IgnitionWords(nIndex);
        if (!scene.m_pRecorder->FindMatchingEvent(kIgniteClipEvent, group.m_dwGroupNumber, words.aWords))
            return false;
        scene.m_pRecorder->PlayNextEvent(kIgniteClipEvent);
        return true;
    }
    const bool bRoundOverIn40 =
        scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ && scene.m_fRoundFailTime < FLT_MAX;
    const bool bIgnited = bomb.m_fHitTimer > kIgniteHitTime || bRoundOverIn40;
    if (bIgnited)
        RecordIgnition(scene, group, nIndex);
    return bIgnited;
}

// The census counts bombs only under the player colours, and never below zero.
void CountOffUnlitBomb(CGameScene& scene, const CPowderBall& bomb)
{
    if (!IsPlayerColorIndex(bomb.m_nColorID))
        return;
    std::uint32_t& nUnlit = scene.m_anColorUnlitBombs[bomb.m_nColorID];
    if (nUnlit > 0)
        --nUnlit;
}

bool IsLastRound(const CGameScene& scene)
{
    return scene.m_nCurrentRound == scene.m_Rounds.GetSize() - 1;
}

void AwaitChainDetonation(CGameScene& scene, CPowderBall& bomb)
{
    bomb.m_fPopTime = kAwaitChainPopTime;
    AddBallToBombDetonationGroups(scene.GetBombDetonations(), &bomb);
}

// No bomb of the scene pops after the last one.
void PopEveryBombBy(CGameScene& scene, CPowderBall& last, float fPopTime)
{
    for (CPowderBall* pPowder : scene.m_Powders)
    {
        if (pPowder->IsBomb())
            pPowder->m_fPopTime = std::min(pPowder->m_fPopTime, fPopTime);
    }
    last.m_fPopTime = fPopTime;
}

// The last bomb of the event pops when the camera has it in view: at the end of a running action
// shot, with the chain when a shot has just been shown, or after a new action shot starts.
void TimeLastBomb(CGameScene& scene, CPowderBall& bomb)
{
    CFloatingCamera* pCamera = scene.m_pCamera;
    if (pCamera && pCamera->GetMode() == kCameraModeAction)
    {
        // A clock the camera cannot tell (NaN) leaves the minimum.
        const float fDelay =
            std::max(kLastBombMinDelay, (kActionShotSeconds - pCamera->GetModeClock()) * scene.m_fSlowScale);
        PopEveryBombBy(scene, bomb, scene.m_fSceneTime + fDelay);
        return;
    }
    if (pCamera && pCamera->IsActionCamRecent())
    {
        AwaitChainDetonation(scene, bomb);
        return;
    }
    if (pCamera)
        pCamera->StartActionCam(bomb.m_pGroup, kActionCamKind);
    if (scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
        scene.m_fAirStrikeResult = scene.GetPlayTime();
    PopEveryBombBy(scene, bomb, scene.m_fSceneTime + kLastBombDelay);
}

void LightBomb(CGameScene& scene, CPowderBall& bomb)
{
    CountOffUnlitBomb(scene, bomb);
    if (scene.HasNoUnlitBombs() && IsLastRound(scene) && scene.IsLivePlay())
        TimeLastBomb(scene, bomb);
    else
        AwaitChainDetonation(scene, bomb);
}
} // namespace

// Only bombs light: other bodies have nothing to ignite, and recording an ignition of every one of
// them in every frame after a mode-40 round would fill the clip.
void CPowderGroup::IgniteDuePowders(CGameScene& scene, DynArray<CPowderBall*>& lost)
{
    for (int i = 0; i < m_Powders.GetSize(); ++i)
    {
        CPowderBall* pPowder = m_Powders[i];
        if (pPowder->m_dwNumBalls == 0)
            lost.AddUnique(pPowder);
        if (pPowder->m_fPopTime != FLT_MAX || !pPowder->IsBomb())
            continue;
        if (IsIgnitedNow(scene, *this, *pPowder, i))
            LightBomb(scene, *pPowder);
    }
}
