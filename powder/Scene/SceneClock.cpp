/*
 * Keeps the scene's clocks and combines slow motion, the round-over slowdown and the menu slowdown
 * into one time scale per frame. AdvanceClock first moves the scene time by the step length
 * already set, then stores new step lengths from the new scale. The menu slowdown follows the
 * overlay in live play but recorded events during playback, so a replay does not depend on the
 * overlay for it. Pausing is separate and rests on a list of holders.
 */
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/MenuOverlay.h"
#include "powder/Scene/SlowMotionRamp.h"

#include <algorithm>
#include <cfloat>

std::uint32_t gSceneFrameCounter = 0;
TMenuOverlay gMenuOverlay;

namespace
{
constexpr float kRoundOverSlowRate = 3.0f;
constexpr float kMenuLevelStepCap = 0.2f;
constexpr float kSlowPerLevel = 0.5f;
constexpr float kMinTimeScale = 0.01f;
constexpr std::uint32_t kMenuSlowEvent = 23;
} // namespace

float CGameScene::GetBaseStepTime() const
{
    return m_pLevelData ? m_pLevelData->m_fSpeed * kBaseStepTime : kStepTimeWithoutLevel;
}

float CGameScene::GetGameFrameTime() const
{
    return gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : kGameFrameTime;
}

void CGameScene::AdvanceClock()
{
    const float fBase = GetBaseStepTime();
    // The physics of this frame runs on the step length worked out in the previous frame.
    const float fAdvance = GetStepTime();
    const float fFrameTime = GetGameFrameTime();
    ++gSceneFrameCounter;
    ++m_nFrameCount;
    m_fSceneTime += fAdvance;
    m_fRealTime += fFrameTime;
    m_fFrameTime = fFrameTime;
    m_bImpactThisFrame = 0;
    m_bCoinSoundThisFrame = 0;

    float fScale = AdvanceSlowMotion();
    // Only while the round's end time stands: a restart clears it before the round-over flag goes.
    const bool bSlowsDown = m_bRoundOver && m_fRoundFailTime < FLT_MAX;
    const float fRoundOver = bSlowsDown ? (m_fSceneTime - m_fRoundFailTime) * kRoundOverSlowRate : 0.0f;
    UpdateMenuSlowDown(fFrameTime);
    const float fSlow = m_bMenuSlow ? std::max(fRoundOver, m_fMenuSlowLevel) : fRoundOver;
    // Each unit of slowdown takes off half the speed, and the floor of 0.01 keeps this factor
    // above zero. When the scene time is 0.5 past the round's end, the slowdown is 0.5 * 3 = 1.5
    // and the factor 1 - 0.75 = 0.25.
    fScale *= std::max(kMinTimeScale, 1.0f - kSlowPerLevel * fSlow);
    m_fTimeScale = fScale;
    // Slow motion only ever slows time down.
    const float fCapped = std::min(fScale, 1.0f);
    m_fStepTime = fBase * fCapped;
    m_fFrameStep = kGameFrameTime / static_cast<float>(m_nSubsteps) * fCapped;
}

float CGameScene::AdvanceSlowMotion()
{
    if (!m_bSlowMotion)
        return 1.0f;
    const TSlowMotionRamp ramp{m_fSlowScale, m_nSlowRampIn, m_nSlowHold, m_nSlowRampOut};
    float fScale = EvaluateSlowMotionRamp(ramp, m_nSlowFrame);
    ++m_nSlowFrame;
    // The counter has already moved on, so the frame that completes the ramp returns full speed
    // and leaves the counter at 0 for the next ramp.
    if (IsSlowMotionRampOver(ramp, m_nSlowFrame))
    {
        m_bSlowMotion = 0;
        m_nSlowFrame = 0;
        fScale = 1.0f;
    }
    return fScale;
}

void CGameScene::UpdateMenuSlowDown(float fFrameTime)
{
    if (m_bPlaying && m_pRecorder)
    {
        // The level rises by at most 0.2 a frame while the slowdown is on; an event flips the
        // state and, when switching on, sets the level it recorded.
        if (m_bMenuSlow)
            m_fMenuSlowLevel += std::min(kMenuLevelStepCap, 2.0f * fFrameTime);
        if (const CRecorderEvent* pEvent = m_pRecorder->PlayNextEvent(kMenuSlowEvent))
        {
            if (m_bMenuSlow)
            {
                m_bMenuSlow = 0;
            }
            else
            {
                m_bMenuSlow = 1;
                m_fMenuSlowLevel = pEvent->GetFloat(CRecorderEvent::kWordValue1);
            }
        }
        return;
    }
    // An event is written only when the overlay's state differs from the stored one, so the
    // assignments below must come after this test.
    if (m_bRecording && m_pRecorder && (gMenuOverlay.m_bOpening != 0) != (m_bMenuSlow != 0))
    {
        CRecorderEvent event(kMenuSlowEvent, 1.0f, gMenuOverlay.m_fLevel);
        m_pRecorder->RecordEvent(event);
    }
    m_bMenuSlow = gMenuOverlay.m_bOpening;
    m_fMenuSlowLevel = gMenuOverlay.m_fLevel;
}

void CGameScene::SetSlowMotion(float fScale, unsigned nRampIn, unsigned nRampOut, unsigned nHold)
{
    // A ramp already running keeps its frame counter and goes on from there with the new values.
    if (!m_bSlowMotion)
    {
        m_bSlowMotion = 1;
        m_nSlowFrame = 0;
    }
    m_fSlowScale = fScale;
    m_nSlowRampIn = nRampIn;
    m_nSlowRampOut = nRampOut;
    m_nSlowHold = nHold;
}

void CGameScene::SetSlowMotionIfIdle(float fScale, unsigned nRampIn, unsigned nRampOut, unsigned nHold)
{
    if (!m_bSlowMotion)
        SetSlowMotion(fScale, nRampIn, nRampOut, nHold);
}

void CGameScene::EndSlowMotionHold()
{
    // With a ramp-in of 10 and a hold of 30 the counter jumps to 40, skipping whatever was left of
    // both.
    if (m_bSlowMotion)
        m_nSlowFrame = m_nSlowRampIn + m_nSlowHold;
}

float CGameScene::GetPlayTime() const
{
    if (m_fFirstControlTime == FLT_MAX)
        return 0.0f;
    return m_fRealTime - m_fFirstControlTime;
}

int CGameScene::IsPaused()
{
    m_bPausedCache = m_PauseHolders.IsEmpty() ? 0 : 1;
    if (m_bPausedCache)
        return 1;
    return gMenuOverlay.m_bOpening && m_bPlaying && m_pRecorder ? 1 : 0;
}

int CGameScene::HasPauseHolder(void* pHolder) const
{
    return m_PauseHolders.Find(pHolder) >= 0 ? 1 : 0;
}

int CGameScene::SetPauseHolder(void* pHolder, int bHold)
{
    if (bHold)
        return m_PauseHolders.AddUnique(pHolder);
    return m_PauseHolders.Remove(pHolder) ? 1 : 0;
}

void CGameScene::ClearRoundEnd()
{
    for (int& bCue : m_abCountdownCues)
        bCue = 0;
    // AdvanceClock tests this value, so FLT_MAX switches the round-over slowdown off even while
    // the round-over flag is still set.
    m_fRoundFailTime = FLT_MAX;
}

void CGameScene::ResetClock(int bEndEffects)
{
    gSceneFrameCounter = 0;
    m_fSceneTime = 0.0f;
    m_fRealTime = 0.0f;
    m_fFrameTime = 0.0f;
    m_nFrameCount = 0;
    m_fStepTime = GetBaseStepTime();
    m_fFrameStep = kGameFrameTime / static_cast<float>(m_nSubsteps);
    m_bRoundOver = 0;
    m_bMenuSlow = 0;
    m_fMenuSlowLevel = 0.0f;
    m_nFlipCount = 0;
    // Without the flag a running ramp and the flip timer survive the reset, though the step
    // lengths stay at full until the next AdvanceClock.
    if (!bEndEffects)
        return;
    m_bSlowMotion = 0;
    m_nSlowFrame = 0;
    m_fTimeScale = 1.0f;
    m_fFlipTimer = 0.0f;
    m_nFlipPending = 0;
}
