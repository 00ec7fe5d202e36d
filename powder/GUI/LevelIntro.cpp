/*
 * Runs an event's intro as a timeline on one game timer, driving clips, sounds, scene brightness,
 * camera, HUD and level music. Start builds the layers and resets the clock; the next Update
 * starts the clock and picks a timeline by event type. Each timeline tests fixed marks and moves
 * the clock on last. A skip goes through CheckSkip and TriggerStartCue, which only record the
 * request, and SkipToEnd then sets the clock to the duration. Stop rewinds the same layers for
 * another run instead of rebuilding them.
 */
#include "powder/GUI/LevelIntro.h"
#include "powder/Effects/ConfettiCannon.h"

#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/math/Random.h"
#include "platform/win32/InputScript.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/GUI/GUILayer.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{
constexpr char kSourceFile[] = "GUI\\LevelIntro.cpp";
constexpr float kTrainingTitleDuration = 3.0f;
// Start sets this first and then shortens it for some types. It lies past the last Freestyle mark,
// 5.6, so a skip that moves the clock here leaves none of that timeline's marks ahead.
constexpr float kLongDuration = 8.6f;
constexpr float kTrainingDuration = 6.0f;
constexpr float kSecondsLeftNearEnd = 2.0f;

// The training timeline's marks.
constexpr float kTrainingTitleAt = 2.0f;
constexpr float kTrainingReadyAt = 2.5f;
constexpr float kTrainingHUDAt = 3.0f;
constexpr int kTrainingConfettiPattern = 11;

// The Freestyle timeline's marks.
constexpr float kFadeStart = 2.0f;
constexpr float kCrowdAt = 2.0f;
constexpr float kTitleAt = 3.5f;
constexpr float kReadyAt = 4.5f;
constexpr float kOverviewUntil = 5.5f;
constexpr float kFinaleAt = 5.6f;
constexpr float kFirstCommentDelay = 2.0f;
constexpr float kCommentSeconds = 60.0f;

// Sounds.
constexpr int kSoundTitleFreestyle = 32;
constexpr int kSoundTitleComboRush = 33;
constexpr int kCueComment = 35;
constexpr int kSoundCrowd = 36;
constexpr int kSoundTitle = 37;
constexpr int kSoundCrowdCheer = 154;

constexpr int kMenuPlaying = 14;

// The game manager's crowd start clips, by the order the loader keeps them in.
enum ECrowdStartClip
{
    CROWD_START_SLAM = 0,
    CROWD_START_FLIP = 1,
    CROWD_START_STUNTS = 2,
    CROWD_START_AIR_STRIKE = 3,
    CROWD_START_BALLISTIC = 4,
    CROWD_START_FREESTYLE = 5,
    CROWD_START_COMBO_RUSH = 6,
    CROWD_START_MASTER_SHOTS = 7,
    CROWD_START_SECOND_SHOT = 8,
    CROWD_START_NONE = -1,
};

// The title clip of an event type (and of a training's TrainingType).
int TitleClipOf(int nType, int nTrainingType)
{
    switch (nType)
    {
    case GAME_MODE_TRAINING:
        switch (nTrainingType)
        {
        case 0:
            return CROWD_START_SLAM;
        case 1:
            return CROWD_START_FLIP;
        case 2:
            return CROWD_START_STUNTS;
        case 3:
            return CROWD_START_SECOND_SHOT;
        case 5:
            return CROWD_START_AIR_STRIKE;
        case 8:
            return CROWD_START_BALLISTIC;
        default:
            return CROWD_START_NONE;
        }
    case GAME_MODE_MASTER_SHOTS:
        return CROWD_START_MASTER_SHOTS;
    case GAME_MODE_FREESTYLE:
        return CROWD_START_FREESTYLE;
    case GAME_MODE_COMBO_RUSH:
        return CROWD_START_COMBO_RUSH;
    default:
        return CROWD_START_NONE;
    }
}

bool HasCrowd(int nType)
{
    return nType == GAME_MODE_FREESTYLE || nType == GAME_MODE_COMBO_RUSH;
}

CGameTimer& IntroTimer()
{
    return gGameTimers[kTimerLevelIntro];
}

CGameTimer& CommentTimer()
{
    return gGameTimers[kTimerFreestyleIntro];
}

float IntroTime()
{
    return IntroTimer().GetElapsedTime();
}

// The timelines hang their one-shot actions on this test, so starting a sound or a clip belongs
// inside it, while lasting states such as the hidden HUD are written again in each step.
bool Crosses(float fMark)
{
    return IntroTimer().HasPassed(fMark) != 0;
}

float Smoothstep(float x)
{
    // Flat at both ends of 0 to 1: 0.25 gives 0.0625 x 2.5, about 0.156, and 0.5 gives 0.5. The
    // input must already be clamped to that range.
    return x * x * (3.0f - 2.0f * x);
}

void PlayIntroSound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

// A voice the intro keeps until it has finished.
CMySound* HoldIntroSound(int nSound)
{
    return HoldSceneSound(nSound, 1.0f, 1.0f);
}

void SetSceneBrightness(float fBrightness)
{
    if (gGlobalGameManager)
        gGlobalGameManager->m_fSceneBrightness = fBrightness;
}

// While on, the camera holds the fit of the level's main layer; once off it eases out on its springs.
void SetCameraOverview(int bOn)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (pScene && pScene->m_pCamera)
        pScene->m_pCamera->SetRefit(bOn);
}

void SetHUDHidden(int bHidden)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (pScene && pScene->m_pHUD)
        pScene->m_pHUD->m_bHidden = bHidden;
}

int MenuState()
{
    IRoundFlowServices* pServices = GetRoundFlowServices();
    return pServices ? pServices->GetMenuState() : kMenuPlaying;
}

// The run starts at the first update after Start or Stop; the script learns the intro is showing.
void StartRunClock()
{
    // Both timelines call this in every step, so a running clock must be left alone or the run
    // would keep beginning again.
    if (IntroTimer().IsStarted())
        return;
    IntroTimer().Start(0.0f, 1);
    PostInputScriptMark("intro-ready");
}

CGUILayer* MakeClipLayer(CVideoWrapper* pVideo, int bShared)
{
    CGUILayer* pLayer = CGUILayer::Create();
    if (pLayer)
        pLayer->SetVideoObject(pVideo, bShared);
    return pLayer;
}
} // namespace

CLevelIntro::~CLevelIntro()
{
    ReleaseVoice(m_pTitleLine);
    ReleaseVoice(m_pAnnouncerLine);
    DestroyLayers();
}

// The pointers are cleared too, because Start calls this before it knows whether the event needs
// new layers, and an event without clips must find null.
void CLevelIntro::DestroyLayers()
{
    CGUILayer::Destroy(m_pCrowdLayer);
    m_pCrowdLayer = nullptr;
    CGUILayer::Destroy(m_pTitleLayer);
    m_pTitleLayer = nullptr;
}

int CLevelIntro::EventType() const
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene ? pScene->m_nGameMode : 0;
}

void CLevelIntro::Start()
{
    CommentTimer().Reset();
    DestroyLayers();
    const int type = EventType();
    CGameManager* pManager = gGlobalGameManager;
    if (HasCrowd(type) && pManager)
    {
        m_pCrowdLayer = MakeClipLayer(pManager->m_pCrowdVideo, 1);
        if (m_pCrowdLayer)
        {
            m_pCrowdLayer->SetPixelPosition(0, 0, 1.0f, GUIANCHOR_BOTTOM, 0);
            m_pCrowdLayer->Show();
        }
    }
    m_fDuration = kLongDuration;
    const CGameScene* pScene = gGlobalPointerToScene;
    // Without level data the type counts as 0, which gives a training event the CROWD_START_SLAM
    // title.
    const int trainingType = pScene && pScene->m_pLevelData ? pScene->m_pLevelData->m_nTrainingType : 0;
    const int title = TitleClipOf(type, trainingType);
    if (title != CROWD_START_NONE && pManager && pManager->m_apCrowdStartVideos[title])
        m_pTitleLayer = MakeClipLayer(pManager->m_apCrowdStartVideos[title], 0);
    if (type == GAME_MODE_TRAINING || type == GAME_MODE_MASTER_SHOTS)
        m_fDuration = kTrainingTitleDuration;
    if (m_pTitleLayer)
    {
        // The clip waits at its first frame until the timeline plays it.
        m_pTitleLayer->SetPixelPosition(640, 360, 1.0f, 0, 1);
        m_pTitleLayer->Show();
    }
    SetSceneBrightness(0.0f);
    m_bDone = 0;
    IntroTimer().Reset();
}

void CLevelIntro::Update()
{
    switch (EventType())
    {
    case GAME_MODE_TRAINING:
    case GAME_MODE_MASTER_SHOTS:
    case GAME_MODE_DIZ_EDUVOR_ORUZIVOZ:
        Update_Training();
        break;
    case GAME_MODE_FREESTYLE:
    case GAME_MODE_COMBO_RUSH:
    // Pro Qualification has no timeline of its own; without one its scene would stay black.
    case GAME_MODE_PRO_QUALIFICATION:
        Update_Freestyle();
        break;
    default:
        break;
    }
}

void CLevelIntro::Update_Training()
{
    StartRunClock();
    SetSceneBrightness(1.0f);
    if (Crosses(kTrainingTitleAt) && m_pTitleLayer)
    {
        PlayIntroSound(kSoundTitle);
        m_pTitleLayer->PlayVideo(0, 0);
    }
    CheckSkip();
    // In the first step after Start the duration is still the value set there; from the next step
    // on it is 6, since it is assigned further down. Stop leaves it alone.
    if (Crosses(m_fDuration))
    {
        CConfettiCannonManager::GetInstance().FirePattern(kTrainingConfettiPattern);
    }
    SetCameraOverview(0);
    if (Crosses(kTrainingReadyAt))
        m_bDone = 1;
    SetHUDHidden(IntroTime() < kTrainingHUDAt ? 1 : 0);
    m_fDuration = kTrainingDuration;
    CueLevelMusic(kTrainingHUDAt, "CLevelIntro::Update_Training");
    UpdateLayersAndClock();
}

void CLevelIntro::Update_Freestyle()
{
    StartRunClock();
    const float t = IntroTime();
    // The clamp makes this a fade of one second: at 2.25 seconds the input is 0.25 and the
    // brightness about 0.156, and from 3 seconds on it stays at 1.
    SetSceneBrightness(Smoothstep(std::clamp(t - kFadeStart, 0.0f, 1.0f)));
    // After a skip the time equals the duration, so the last test keeps the crowd clip from
    // starting when its mark was jumped over.
    if (Crosses(kCrowdAt) && m_pCrowdLayer && t < m_fDuration)
    {
        PlayIntroSound(kSoundCrowd);
        m_pCrowdLayer->PlayVideo(0, 0);
    }
    if (Crosses(kTitleAt))
    {
        PlayIntroSound(kSoundCrowdCheer);
        // The title line goes with the clip. Without one, as in Pro Qualification, only the cheer
        // plays, no title line is held, and so nothing below starts the comment timer.
        if (m_pTitleLayer)
        {
            PlayIntroSound(kSoundTitle);
            ReleaseVoice(m_pTitleLine);
            m_pTitleLine = HoldIntroSound(EventType() == GAME_MODE_COMBO_RUSH ? kSoundTitleComboRush
                                                                              : kSoundTitleFreestyle);
            m_pTitleLayer->PlayVideo(0, 0);
        }
    }
    if (m_pAnnouncerLine && IsVoiceFinished(m_pAnnouncerLine))
        ReleaseVoice(m_pAnnouncerLine);
    // The end of the title line begins the chain of comments, with the first one due 2 seconds
    // later.
    if (m_pTitleLine && IsVoiceFinished(m_pTitleLine))
    {
        ReleaseVoice(m_pTitleLine);
        CommentTimer().Start(kFirstCommentDelay, 1);
    }
    // An expired timer is left as it is while the menu is in another state, so the comment waits
    // for play instead of being dropped.
    if (CommentTimer().IsExpired() && MenuState() == kMenuPlaying)
    {
        // Reset comes first so that PlaySoundCue finds the timer not started and leaves it alone.
        // The new wait is set here even when that call refused because a line was still held; a
        // random unit of 0.5 makes it 90 seconds.
        CommentTimer().Reset();
        PlaySoundCue(kCueComment);
        CommentTimer().Start((1.0f + DCR_GetRandomUnit()) * kCommentSeconds, 1);
    }
    CheckSkip();
    // The overview is asked for in each step before 5.5 seconds but released at the mark alone, so
    // afterwards the intro no longer touches the camera's refit setting.
    if (IntroTime() < kOverviewUntil)
        SetCameraOverview(1);
    if (Crosses(kOverviewUntil))
        SetCameraOverview(0);
    if (Crosses(kReadyAt))
        m_bDone = 1;
    if (Crosses(kFinaleAt))
    {
        CConfettiCannonManager::GetInstance().FireBoth();
    }
    // Written in every step, so a value set elsewhere lasts only until the next update.
    SetHUDHidden(IntroTime() < kFinaleAt ? 1 : 0);
    CueLevelMusic(kFinaleAt, "CLevelIntro::Update_Freestyle");
    UpdateLayersAndClock();
}

// The music starts in the step that crosses the mark; the second test also starts it in a later
// step if it is found held once the mark has gone by.
void CLevelIntro::CueLevelMusic(float fStart, const char* pszFunction)
{
    CSoundManipulator* pMusic = GetSoundManipulator();
    if (Crosses(fStart))
    {
        DebugLogAt(pszFunction, kSourceFile, __LINE__, "LEVEL_MUSIC - Cue Start 1");
        pMusic->StartLevelMusic();
    }
    if (pMusic->IsLevelMusicHeld() && IntroTime() >= fStart)
    {
        DebugLogAt(pszFunction, kSourceFile, __LINE__, "LEVEL_MUSIC - Cue Start 2");
        pMusic->StartLevelMusic();
    }
}

// Runs at the end of a step, so that the marks are tested before the clock moves on.
void CLevelIntro::UpdateLayersAndClock()
{
    if (m_pCrowdLayer)
        m_pCrowdLayer->Update();
    if (m_pTitleLayer)
        m_pTitleLayer->Update();
    IntroTimer().UpdateElapsed();
}

void CLevelIntro::CheckSkip()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager || !pManager->IsKeyPressed(VK_ESCAPE) || !pScene || pScene->IsClipPlayback())
        return;
    if (IntroTimer().IsStarted() && IntroTime() < m_fDuration)
        TriggerStartCue();
}

void CLevelIntro::TriggerStartCue()
{
    // Before its run has started the intro has no time to skip.
    if (m_bSkipRequested || !IntroTimer().IsStarted() || IntroTime() >= m_fDuration)
        return;
    if (gGlobalGameManager)
        gGlobalGameManager->RestartSwitchCue();
    // The timeline runs on until SkipToEnd; until then the flag keeps further key presses from
    // restarting the switch cue.
    m_bSkipRequested = 1;
}

void CLevelIntro::SkipToEnd()
{
    if (m_bSkipRequested)
    {
        if (m_pCrowdLayer)
            m_pCrowdLayer->StopVideo(0);
        IntroTimer().SetElapsedTime(m_fDuration);
    }
    m_bSkipRequested = 0;
}

void CLevelIntro::Render()
{
    for (CGUILayer* pLayer : {m_pCrowdLayer, m_pTitleLayer})
    {
        if (pLayer && pLayer->m_bPlaying)
            pLayer->Render(1.0f);
    }
}

void CLevelIntro::Stop()
{
    CommentTimer().Reset();
    ReleaseVoice(m_pTitleLine);
    ReleaseVoice(m_pAnnouncerLine);
    for (CGUILayer* pLayer : {m_pCrowdLayer, m_pTitleLayer})
    {
        if (!pLayer)
            continue;
        // Each clip is started anew and updated once before it is stopped, so that it rests at its
        // beginning and not where the last run left it.
        pLayer->PlayVideo(0, 0);
        pLayer->Update();
        pLayer->StopVideo(0);
    }
    SetSceneBrightness(0.0f);
    m_bDone = 0;
    m_bSkipRequested = 0;
    IntroTimer().Reset();
}

void CLevelIntro::PlaySoundCue(int nCue)
{
    if (m_pAnnouncerLine)
        return;
    m_pAnnouncerLine = HoldIntroSound(nCue);
    // A cue from outside also restarts a running wait, so the next comment does not follow close
    // behind it. A refused cue has returned above and leaves the wait unchanged.
    if (CommentTimer().IsStarted())
        CommentTimer().Start((1.0f + DCR_GetRandomUnit()) * kCommentSeconds, 1);
}

int CLevelIntro::IsNearEnd() const
{
    // With a duration of 8.6 seconds this turns 1 past 6.6, and it is still 1 when the clock is
    // beyond the end.
    return IntroTimer().IsStarted() && IntroTime() > m_fDuration - kSecondsLeftNearEnd ? 1 : 0;
}
