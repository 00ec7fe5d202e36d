// The scene's starts of a clip recording and of a clip playback: the opening events a recording writes
// and the state a playback takes back from them, so that a replay starts where its recording began.

#include "coreengine/math/Random.h"
#include "powder/App/GameClipLink.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/ClipGameLink.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>

namespace
{

// Words of the opening events.
constexpr int kWordRandomZ = 5;
constexpr int kWordRandomW = 6;
constexpr int kWordSlowScale = 4;
constexpr int kWordSlowRampIn = 5;
constexpr int kWordSlowRampOut = 6;
constexpr int kWordSlowHold = 7;
constexpr int kWordSlowFrame = 8;
constexpr int kWordFlipTimer = 3;
constexpr int kWordFlipTimerAgain = 4;
constexpr int kWordSceneTime = 5;
constexpr int kWordRealTime = 6;
constexpr int kWordFrameTime = 7;
constexpr int kWordFrameCount = 8;
constexpr int kWordFlipCount = 9;
constexpr int kWordLinePhase = 5;

// The time scale takes effect at once, step lengths included, so the first update after a start runs
// the same steps in a recording and in its replay whatever the updates before it ran.
void SetTimeScaleNow(CGameScene& scene, float fScale)
{
    scene.m_fTimeScale = fScale;
    const float fCapped = std::min(fScale, 1.0f);
    scene.m_fStepTime = scene.GetBaseStepTime() * fCapped;
    scene.m_fFrameStep = kGameFrameTime / static_cast<float>(scene.m_nSubsteps) * fCapped;
}

// Slow motion and flip end; the slow-motion frame counter goes back to 0 with them, so a counter that
// is not 0 in a clip always means a ramp in progress.
void EndTimeEffects(CGameScene& scene)
{
    SetTimeScaleNow(scene, 1.0f);
    scene.m_bSlowMotion = 0;
    scene.m_nSlowFrame = 0;
    scene.m_fFlipTimer = 0.0f;
    scene.m_nFlipCount = 0;
    scene.m_nFlipPending = 0;
}

// What every start of an attempt resets besides the time effects.
void ResetAttempt(CGameScene& scene)
{
    EndTimeEffects(scene);
    scene.m_bSharedClip = 1;
    scene.m_dwNextGroupNumber = 0;
    std::fill(std::begin(scene.m_anAttemptCounters), std::end(scene.m_anAttemptCounters), 0);
    scene.m_nCollectedPickups = 0;
    scene.m_nCollectedPickups2 = 0;
}

std::uint32_t ClipIdentity(CGameScene& scene)
{
    if (scene.m_bSharedClip)
        return scene.m_pLevelData ? scene.m_pLevelData->m_dwLevelCRC32 : 0u;
    return scene.m_pCurrentRound ? scene.m_pCurrentRound->CalculateCRC() : 0u;
}

void Record(CEventRecorder& recorder, CRecorderEvent event)
{
    recorder.RecordEvent(event);
}

void RecordOpening(CGameScene& scene, CEventRecorder& recorder)
{
    CRecorderEvent identity(CLIP_EVENT_IDENTITY, 0u, 0u);
    identity.SetWord(CRecorderEvent::kWordKey, ClipIdentity(scene));
    Record(recorder, identity);

    const RandomSeeds seeds = DCR_GetCountedGenerator().SaveState();
    CRecorderEvent random(CLIP_EVENT_RANDOM_STATE, 0u, 0u);
    random.SetWord(kWordRandomZ, seeds.z);
    random.SetWord(kWordRandomW, seeds.w);
    Record(recorder, random);

    CRecorderEvent slow(CLIP_EVENT_CLOCK, scene.m_fTimeScale, scene.m_fSlowScale);
    slow.SetWord(kWordSlowRampIn, scene.m_nSlowRampIn);
    slow.SetWord(kWordSlowRampOut, scene.m_nSlowRampOut);
    slow.SetWord(kWordSlowHold, scene.m_nSlowHold);
    slow.SetWord(kWordSlowFrame, scene.m_nSlowFrame);
    Record(recorder, slow);

    CRecorderEvent clock(CLIP_EVENT_CLOCK, scene.m_fFlipTimer, scene.m_fFlipTimer);
    clock.SetFloat(kWordSceneTime, scene.m_fSceneTime);
    clock.SetFloat(kWordRealTime, scene.m_fRealTime);
    clock.SetFloat(kWordFrameTime, scene.m_fFrameTime);
    clock.SetWord(kWordFrameCount, scene.m_nFrameCount);
    clock.SetWord(kWordFlipCount, static_cast<std::uint32_t>(scene.m_nFlipCount));
    Record(recorder, clock);

    if (gGlobalGameManager)
        gGlobalGameManager->SetVCRMode(0);

    for (int i = 0; i < scene.m_LineObjects.GetSize(); ++i)
    {
        const CLineObject* pLine = scene.m_LineObjects[i];
        if (!pLine->m_bAnimated)
            continue;
        CRecorderEvent phase(CLIP_EVENT_LINE_PHASE, 0u, 0u);
        phase.SetFloat(kWordLinePhase, pLine->m_fAnimTime);
        phase.SetWord(CRecorderEvent::kWordKey, static_cast<std::uint32_t>(i));
        Record(recorder, phase);
    }
}

void RestoreSlowMotion(CGameScene& scene, const CRecorderEvent& slow)
{
    SetTimeScaleNow(scene, slow.GetFloat(CRecorderEvent::kWordValue0));
    scene.m_fSlowScale = slow.GetFloat(kWordSlowScale);
    scene.m_nSlowRampIn = slow.GetWord(kWordSlowRampIn);
    scene.m_nSlowRampOut = slow.GetWord(kWordSlowRampOut);
    scene.m_nSlowHold = slow.GetWord(kWordSlowHold);
    scene.m_nSlowFrame = slow.GetWord(kWordSlowFrame);
    scene.m_bSlowMotion = scene.m_nSlowFrame != 0 ? 1 : 0;
}

void RestoreClock(CGameScene& scene, const CRecorderEvent& clock)
{
    scene.m_fFlipTimer = clock.GetFloat(kWordFlipTimer);
    scene.m_nFlipCount = static_cast<int>(clock.GetWord(kWordFlipCount));
    scene.m_fSceneTime = clock.GetFloat(kWordSceneTime);
    scene.m_fRealTime = clock.GetFloat(kWordRealTime);
    scene.m_fFrameTime = clock.GetFloat(kWordFrameTime);
    scene.m_nFrameCount = clock.GetWord(kWordFrameCount);
}

void RestoreOpening(CGameScene& scene, CEventRecorder& recorder)
{
    if (const CRecorderEvent* pRandom = recorder.PlayNextEvent(CLIP_EVENT_RANDOM_STATE))
        DCR_GetCountedGenerator().RestoreState(
            {pRandom->GetWord(kWordRandomZ), pRandom->GetWord(kWordRandomW)});
    if (const CRecorderEvent* pSlow = recorder.PlayNextEvent(CLIP_EVENT_CLOCK))
        RestoreSlowMotion(scene, *pSlow);
    if (const CRecorderEvent* pClock = recorder.PlayNextEvent(CLIP_EVENT_CLOCK))
        RestoreClock(scene, *pClock);
    for (int i = 0; i < scene.m_LineObjects.GetSize(); ++i)
    {
        const CRecorderEvent* pPhase =
            recorder.FindEventNow(CLIP_EVENT_LINE_PHASE, static_cast<std::uint32_t>(i));
        if (!pPhase)
            continue;
        scene.m_LineObjects[i]->m_fAnimTime = pPhase->GetFloat(kWordLinePhase);
        recorder.PlayNextEvent(CLIP_EVENT_LINE_PHASE);
    }
}

// The recorder to play: the cued whole-level clip, or the current round's how-to clip.
CEventRecorder* ClipToPlay(CGameScene& scene)
{
    if (scene.m_bSharedClip)
        return gGlobalGameManager ? TakeCuedGameClip(*gGlobalGameManager) : nullptr;
    auto* pRecorder = new CEventRecorder(0, scene.m_nClipKind);
    pRecorder->LoadForRound(scene.m_nCurrentRound);
    return pRecorder;
}

void RestartClipTimers()
{
    gGameTimers[kTimerRoundLogic].Reset();
    gGameTimers[kTimerRoundClipPlay].Reset();
    gGameTimers[kTimerRoundClipRecord].Start(0.0f, 0);
    gGameTimers[kTimerRoundClipRun].Start(0.0f, 0);
}

} // namespace

void CGameScene::StartFullRecording()
{
    ResetAttempt(*this);
    StartRoundRecording();
}

void CGameScene::StartFullPlayback()
{
    ResetAttempt(*this);
    StartClipPlayback();
}

void CGameScene::StartClipPlayback()
{
    if (!m_pCurrentRound && !m_bSharedClip)
        return;
    EndTimeEffects(*this);
    m_bRecording = 0;
    m_bPlaying = 1;
    delete m_pRecorder;
    m_pRecorder = ClipToPlay(*this);
    m_bRoundClipPending = 0;
    if (!m_pRecorder || m_pRecorder->GetEventCount() == 0)
    {
        // Nothing to show: the attempt is played and recorded live, and a watched clip counts as
        // failed.
        m_bPlaying = 0;
        m_bHowToClip = 0;
        if (m_bSharedClip)
            m_bPlaybackFailed = 1;
        StartFullRecording();
        return;
    }
    m_dwStepCounter = 0;
    m_dwClipBase = 0;
    m_bPlaybackFailed = 0;
    m_pRecorder->StartPlayback();
    RestoreOpening(*this, *m_pRecorder);
    RestartClipTimers();
}

void CGameScene::StartRoundRecording()
{
    gGameTimers[kTimerRoundClipRecord].Reset();
    gGameTimers[kTimerRoundClipPlay].Start(0.0f, 0);
    gGameTimers[kTimerRoundClipRun].Start(0.0f, 0);
    delete m_pRecorder;
    m_pRecorder = new CEventRecorder(m_bSharedClip, m_nClipKind);
    EndTimeEffects(*this);
    m_dwStepCounter = 0;
    m_dwClipBase = 0;
    m_bRecording = 1;
    m_bPlaying = 0;
    m_bRoundClipPending = 0;
    // A live attempt is played with the player's own stunts and talents again.
    GetClipGameLink().RestorePlayerFlags();
    m_pRecorder->StartRecording();
    CalculateLevelCRC();
    RecordOpening(*this, *m_pRecorder);
}
