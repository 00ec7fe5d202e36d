// The camera's shots: the slow-motion action shot on a group, the final shot of a won level, and the
// automatic action shot that catches the last bomb's colour bursting in one place.
#include "coreengine/Audio/EffectsVolume.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Bodies/GroupActionHelpers.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/FloatingCameraRules.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/RoundServices.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kSoundActionWhoosh = 38;
constexpr int kSoundActionAirStrike = 103;
constexpr int kSoundCheerOne = 39;
constexpr int kSoundCheerTwo = 40;
constexpr int kSoundCheerThree = 41;
constexpr float kCrowdCheer = 4000.0f;
constexpr float kAimEcho = 0.6f;
constexpr float kActionSlowScale = 0.2f;
constexpr unsigned kActionSlowRampIn = 7;
constexpr unsigned kActionSlowRampOut = 15;
constexpr unsigned kActionSlowHold = 120;
constexpr float kFinalShotBlur = 0.4f;
constexpr float kFinalMusicPitch = 0.3f;
constexpr float kFinalMusicPitchRate = 50.0f;
constexpr float kMusicVolumeRate = 100.0f;
// The final shot settles into an almost endless crawl after half a second.
constexpr float kFinalCrawlAfter = 0.5f;
constexpr float kFinalCrawlScale = 0.05f;
constexpr unsigned kFinalCrawlRampIn = 25;
constexpr unsigned kFinalCrawlHold = 100000;
constexpr float kActionRequest = 500.0f;
constexpr float kFinalRequestFall = 400.0f;
constexpr float kWhooshFade = 3.0f;
constexpr float kActionEcho = 0.5f;
constexpr float kFinalEcho = 0.75f;
constexpr float kFinalPointShare = 0.6f;
constexpr float kSwingPerSecond = 0.05f;
constexpr float kActionShotSeconds = 4.0f;
// The automatic shot: one colour left with at most one bomb, its bursting groups in one place, and a
// ball that caught enough drops near that place.
constexpr int kAutoShotColours = 3;
constexpr float kClusterReach = 100.0f;
constexpr int kAutoShotDrops = 35;
constexpr std::uint32_t kCameraShotEvent = 28;

void SetLevelMusic(float fVolume, float fVolumeRate, float fPitch, float fPitchRate)
{
    if (IRoundServices* pServices = GetRoundServices())
        pServices->SetLevelMusicTarget(fVolume, fVolumeRate, fPitch, fPitchRate);
}

int CheerForTheStars()
{
    IRoundFlowServices* pServices = GetRoundFlowServices();
    const int nStars = pServices ? pServices->EvaluateLevelStars().nStars : TStarEvaluation().nStars;
    // Any count other than 3 or 2, 0 included, gets the first cheer. Without services the count is
    // the one a default evaluation holds.
    return nStars == 3 ? kSoundCheerThree : (nStars == 2 ? kSoundCheerTwo : kSoundCheerOne);
}

D3DXVECTOR3 CentreOf(const CPowderGroup& group)
{
    return D3DXVECTOR3(group.m_vCentre.x, group.m_vCentre.y, 0.0f);
}

bool IsWithin(const D3DXVECTOR2& a, const D3DXVECTOR2& b, float fReach)
{
    const D3DXVECTOR2 d = a - b;
    // Compares squares, which spares the root; a distance of exactly the reach still counts as
    // within.
    return d.x * d.x + d.y * d.y <= fReach * fReach;
}

// The colour index of the one colour with unlit bombs left, when there is exactly one and it has at
// most one; -1 otherwise.
int LoneBombColour(const CGameScene& scene)
{
    // Unlit bombs of 0, 1, 0 give colour 1. Counts of 1, 1, 0 give -1 because two colours remain,
    // 0, 2, 0 because the one colour has two bombs, and 0, 0, 0 because none is left.
    int nColour = -1;
    for (int i = 0; i < kAutoShotColours; ++i)
    {
        if (scene.m_anColorUnlitBombs[i] == 0)
            continue;
        if (nColour >= 0)
            return -1;
        nColour = i;
    }
    return nColour >= 0 && scene.m_anColorUnlitBombs[nColour] <= 1 ? nColour : -1;
}

struct TCluster
{
    std::vector<D3DXVECTOR2> points;
    // The group that started the newest point. When there is exactly one point it is the group
    // that started it, and so not null.
    CPowderGroup* pLastStarter = nullptr;
};

// The bursting groups of the colour gathered into points: a group joins the first point within reach
// (the point moves to the middle of the two), or starts a point of its own.
TCluster ClusterGroups(const CGameScene& scene, int nColour)
{
    // The outcome depends on list order, and points are not merged afterwards. Groups at x = 0, 80
    // and 150 on one line give two points: 80 joins 0 and moves it to 40, then 150 lies 110 away
    // and starts its own.
    TCluster cluster;
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (pGroup->m_nState != kAutoShotGroupState || pGroup->m_Balls.IsEmpty() ||
            pGroup->GetColorID() != nColour)
            continue;
        auto joined =
            std::find_if(cluster.points.begin(), cluster.points.end(),
                         [&](const D3DXVECTOR2& p) { return IsWithin(p, pGroup->m_vCentre, kClusterReach); });
        if (joined != cluster.points.end())
        {
            *joined = (*joined + pGroup->m_vCentre) * 0.5f;
            continue;
        }
        cluster.points.push_back(pGroup->m_vCentre);
        cluster.pLastStarter = pGroup;
    }
    return cluster;
}

// The powder balls in list order until the first of another colour: one that caught more than 35
// drops whose mean position lies near the point.
bool CaughtDropsNear(const CGameScene& scene, int nColour, const D3DXVECTOR2& vPoint)
{
    for (const CPowderBall* pPowder : scene.m_Powders)
    {
        if (pPowder->m_nColorID != nColour)
            return false;
        if (pPowder->m_nParticleCount > kAutoShotDrops &&
            IsWithin(pPowder->m_vParticleSum, vPoint, kClusterReach))
            return true;
    }
    return false;
}
} // namespace

// Enters the action mode: silences the music, aims, stores the point UpdateActionCam keeps aiming
// at, and asks for slow motion. A null group or a built-in clip returns before any state has
// changed.
void CFloatingCamera::StartActionCam(CPowderGroup* pGroup, int)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pGroup || (pScene && IsBuiltInClipRunning(*pScene)))
        return;
    gGameTimers[kTimerActionCamera].Start(0.0f, 1);
    m_bSpecialFocus = 0;
    m_nMode = kCameraModeAction;
    m_fModeTime = 0.0f;
    SetLevelMusic(0.0f, kMusicVolumeRate, 1.0f, 1.0f);
    if (pScene && pScene->m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
    {
        PlaySceneSound(kSoundActionAirStrike, 1.0f, 1.0f);
        const CPlayerController* pController = FirstPlayerController(pScene);
        if (pController && pController->m_pGroup)
        {
            // In this mode the shot looks at the player's group, or stays on the current look-at
            // target when there is none; pGroup then only supplies the action point.
            AimAtObject(pController->m_pGroup, 0.0f, kAimEcho);
            m_vActionPoint = CentreOf(*pController->m_pGroup);
        }
        else
        {
            AimAtPoint(m_vLookAtTarget, 0.0f, kAimEcho);
            m_vActionPoint = CentreOf(*pGroup);
        }
    }
    else
    {
        // The voice of an earlier shot is let go first, since the next line overwrites the only
        // handle to it kept here.
        ReleaseVoice(m_pActionSound);
        m_pActionSound = HoldSceneSound(kSoundActionWhoosh, 1.0f, 1.0f);
        AimAtObject(pGroup, 0.0f, kAimEcho);
        m_vActionPoint = CentreOf(*pGroup);
    }
    // The target is pGroup even where the aim above went to the player's group.
    m_pTarget = pGroup;
    m_vActionPoint.z = 0.0f;
    m_bFinalShot = 0;
    // Keeps CheckAutoActionCam from starting another shot until UpdateActionCam clears the flag at
    // the end of this one.
    m_bActionCamUsed = 1;
    if (pScene)
    {
        pScene->SetSlowMotion(kActionSlowScale, kActionSlowRampIn, kActionSlowRampOut, kActionSlowHold);
        m_fActionStartTime = pScene->m_fSceneTime;
    }
}

void CFloatingCamera::StartFinalShotCam(CPowderGroup* pGroup)
{
    // Set ahead of the checks, so a call outside the last round or with targets unmet still raises
    // the blur.
    CameraBlurAmount() = kFinalShotBlur;
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !IsInLastRound(*pScene))
        return;
    // The targets are brought up to date before they are asked about.
    pScene->UpdateRoundTargets();
    if (!pScene->AreRoundTargetsMet())
        return;
    // A shot already running keeps its target and action point and is only turned into the final
    // one.
    if (m_nMode != kCameraModeAction && !IsBuiltInClipRunning(*pScene))
        StartActionCam(pGroup, 0);
    // Has to follow StartActionCam, which asks for slow motion with a hold of 120. The music call
    // below must follow it too, or its pitch target of 0.3 would be replaced by 1.
    pScene->EndSlowMotionHold();
    SetLevelMusic(0.0f, kMusicVolumeRate, kFinalMusicPitch, kFinalMusicPitchRate);
    PlaySceneSound(pScene->m_nGameMode == GAME_MODE_TRAINING ? kSoundCheerOne : CheerForTheStars(), 1.0f,
                   1.0f);
    if (gGlobalGameManager && gGlobalGameManager->m_pCrowd)
        gGlobalGameManager->m_pCrowd->AddScore(kCrowdCheer);
    // Set after StartActionCam, which clears it. The time restarts so that the final shot's blur,
    // zoom and crawl in UpdateActionCam count from here, even when the action shot was already
    // under way.
    m_bFinalShot = 1;
    m_fModeTime = 0.0f;
}

void CFloatingCamera::UpdateActionCam(float fStep)
{
    m_fModeTime += fStep;
    const float t = m_fModeTime;
    float& fBlur = CameraBlurAmount();
    if (m_bFinalShot)
    {
        // The final shot blurs in over a tenth of a second: 0.5 at 0.05 s, 1 from 0.1 s on.
        fBlur = std::min(1.0f, 10.0f * t);
        if (m_pActionSound)
        {
            // The whoosh fades out by 3 a second, in the volume it plays at.
            const float fVolume = GetVoiceVolume(m_pActionSound) * gEffectsVolume - kWhooshFade * fStep;
            // The fade works on voice volume times effects volume and is divided back when set.
            // With a voice at 1, effects at 0.5 and a step of 1/60 s, 0.5 - 0.05 leaves 0.45, set
            // as 0.9.
            if (fVolume < 0.0f || IsVoiceFinished(m_pActionSound))
                ReleaseVoice(m_pActionSound);
            else
                SetVoiceVolume(m_pActionSound, gEffectsVolume > 0.0f ? fVolume / gEffectsVolume : 0.0f);
        }
    }
    else
    {
        // An ordinary shot starts fully blurred and clears within a third of a second: 0.7 is left
        // at 0.1 s.
        fBlur = std::max(0.0f, 1.0f - 3.0f * t);
    }

    CGameScene* pScene = gGlobalPointerToScene;
    m_fEyeRequest = kActionRequest;
    if (m_bFinalShot)
    {
        // Asked for again on each update past half a second, for as long as the final shot lasts.
        if (t > kFinalCrawlAfter && pScene)
            pScene->SetSlowMotion(kFinalCrawlScale, kFinalCrawlRampIn, 0, kFinalCrawlHold);
        // Falls from 500 to 100 in 0.2 s; at 0.1 s the request is 300.
        m_fEyeRequest = kActionRequest - kFinalRequestFall * std::min(1.0f, 5.0f * t);
    }
    m_fLookAtRequest = m_fEyeRequest;

    D3DXVECTOR3 p = m_vActionPoint;
    float e = kActionEcho;
    if (m_bFinalShot)
    {
        D3DXVECTOR3 vDefaultEye;
        D3DXVECTOR3 vDefaultLookAt;
        ComputeDefaultView(vDefaultEye, vDefaultLookAt);
        // Pulls the aim towards the overview so more of the level stays in view: an action point
        // at x = 500 with a default look-at of x = 0 gives 300.
        p = m_vActionPoint * kFinalPointShare + vDefaultLookAt * (1.0f - kFinalPointShare);
        e = kFinalEcho;
    }
    AimAtPoint(p, kSwingPerSecond * t, e);

    const bool bSlowMotionOver = !pScene || !pScene->m_bSlowMotion;
    // An ordinary shot ends only when both the slow motion and the four seconds are over. The
    // final shot is not ended here.
    if (bSlowMotionOver && !m_bFinalShot && t > kActionShotSeconds)
    {
        m_bActionCamUsed = 0;
        ReleaseTarget();
    }
}

// Starts the action shot by itself when the last round's targets are met and the remaining colour
// bursts in one place. The tests run from flags to list searches, and a failed one leaves the
// camera's mode as it was.
void CFloatingCamera::CheckAutoActionCam()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || (m_nMode != kCameraModeDefault && m_nMode != kCameraModeReturn) || m_bActionCamUsed)
        return;
    CGameScene& scene = *pScene;
    const bool bBuiltInPlayback = scene.m_bPlaying && !scene.m_bSharedClip;
    // Only playback of a built-in clip is stopped here; the recording of one is turned away later
    // by StartActionCam.
    if (!IsInLastRound(scene) || bBuiltInPlayback || !scene.AreRoundTargetsMet())
        return;
    const int nColour = LoneBombColour(scene);
    if (nColour < 0)
        return;
    // Stored before the remaining tests, so it can change without a shot following.
    m_nActionColor = nColour;

    // A game clip of a newer format replays the shot where it was recorded, and only there.
    CEventRecorder* pRecorder = scene.m_pRecorder;
    const bool bClipDecides =
        scene.m_bPlaying && scene.m_bSharedClip && pRecorder && pRecorder->IsVersionAbove0E();
    if (bClipDecides && !pRecorder->FindEventNow(kCameraShotEvent, 0))
        return;
    if (IsActionCamRecent())
        return;

    const TCluster cluster = ClusterGroups(scene, nColour);
    // No bursting group, or groups in separate places, means no shot. Passing this also guarantees
    // the front point and the starter group used below.
    if (cluster.points.size() != 1)
        return;
    // The recorded event already stands for the test on caught drops, so playback skips that test.
    if (bClipDecides)
    {
        StartActionCam(cluster.pLastStarter, 0);
        return;
    }
    if (!CaughtDropsNear(scene, nColour, cluster.points.front()))
        return;
    // Written only while a game clip is being recorded, so that its playback finds the event at
    // this moment and starts the same shot.
    if (scene.m_bRecording && scene.m_bSharedClip && pRecorder)
    {
        CRecorderEvent event(kCameraShotEvent, 0u, 0u);
        pRecorder->RecordEvent(event);
    }
    StartActionCam(cluster.pLastStarter, 0);
}
