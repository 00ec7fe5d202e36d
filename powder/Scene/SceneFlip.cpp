/*
 * Runs the flip, a short slow-down in which the bodies reverse direction. Flip gathers a request
 * from the controllers or from clip playback, and HandleFlipInput holds at most one in
 * m_nFlipPending until no flip runs and the first controller's group has no action mode. FireFlip
 * then starts m_fFlipTimer, which UpdateFlip counts down while it scales the step times. When the
 * timer crosses the flip point, ApplyFlipPoint turns velocities, spins and particles round.
 * UpdateFlip multiplies m_fStepTime and m_fFrameStep in place, so it needs fresh values in them on
 * each call.
 */
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/Scoring/Stunt.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFlipLength = 0.75f;
// Fraction of the flip still to run when the bodies turn round.
constexpr float kFlipPoint = 0.7f;
// These are 1 / (1 - 0.7) and 1 / 0.7, which make the time factor 1 at both ends of the flip and 0
// at kFlipPoint. A different flip point needs different values here.
constexpr float kDipBeforePoint = 10.0f / 3.0f;
constexpr float kDipAfterPoint = 10.0f / 7.0f;
constexpr float kReverseFactor = -1.2f;
constexpr float kReverseFactorAfterAction = -1.5f;
constexpr std::uint32_t kFlipEvent = 4;
constexpr int kFlipPressed = 2;
constexpr int kFlipSound = 99;
constexpr int kFlipWhooshSound = 118;
constexpr float kFlipWhooshVolume = 0.5f;
constexpr float kFlipWhooshPitch = 1.5f;
constexpr float kMotorFull = 65535.0f;
constexpr int kUTurnStunt = 6;
constexpr float kUTurnStuntValue = 2.0f;
constexpr float kUTurnMinSpeed = 400.0f;
constexpr float kUTurnMaxAge = 1.0f;

CPowderGroup* GroupOf(const CBasicBall& ball)
{
    return ball.m_pPowder ? ball.m_pPowder->m_pGroup : nullptr;
}

bool HasLiveParticles(const CParticleSystem& particles)
{
    for (int nType = 0; nType < particles.GetTypeCount(); ++nType)
    {
        if (particles.GetSlice(nType).LiveCount() != 0)
            return true;
    }
    return false;
}

// The length of the mean velocity, not the mean of the lengths: balls moving in opposite
// directions cancel, so a body spinning on the spot has a speed near 0.
float MeanBallSpeed(const CPowderBall& powder)
{
    const int n = std::min(static_cast<int>(powder.m_dwNumBalls), powder.m_Balls.GetSize());
    if (n <= 0)
        return 0.0f;
    D3DXVECTOR2 vSum;
    for (int i = 0; i < n; ++i)
        vSum += powder.m_Balls[i]->m_vVel;
    vSum /= static_cast<float>(n);
    return std::sqrt(vSum.x * vSum.x + vSum.y * vSum.y);
}
} // namespace

float CGameScene::GetFlipEffectStrength() const
{
    if (!(m_fFlipTimer > 0.0f) || !(m_fFlipDuration > 0.0f))
        return 0.0f;
    // A triangle over the flip, 0 at either end and 1 halfway: of 0.75 s, 0.375 s left gives 1 and
    // 0.1875 s left gives 0.5.
    return 1.0f - 2.0f * std::fabs(m_fFlipTimer / m_fFlipDuration - 0.5f);
}

void CGameScene::Flip()
{
    // Playback is asked before the billboard check, so a recorded flip due now is taken and its
    // prompt shown even when this frame returns early.
    const int bPlayed = TakeRecordedFlip();
    if (m_pStuntTracker && GetActiveBillboardSprite())
        return;
    const int bRequested = IsClipPlayback() ? 0 : AnyControllerRequestsFlip();
    HandleFlipInput(bRequested, bPlayed);
}

int CGameScene::TakeRecordedFlip()
{
    if (!IsClipPlayback() || !m_pRecorder->PlayNextEvent(kFlipEvent))
        return 0;
    ShowFlipPrompt();
    return 1;
}

int CGameScene::AnyControllerRequestsFlip() const
{
    int bRequested = 0;
    // Every controller is asked, so each one sees its press this frame.
    for (std::uint32_t i = 0; i < m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        if (m_apControllers[i] && m_apControllers[i]->IsFlipInput(kFlipPressed))
            bRequested = 1;
    }
    return bRequested;
}

int CGameScene::IsFlipBlocked() const
{
    const CPlayerController* pController = m_nControllers > 0 ? m_apControllers[0] : nullptr;
    return pController && pController->m_pGroup && pController->m_pGroup->m_nActionMode != 0 ? 1 : 0;
}

void CGameScene::HandleFlipInput(int bRequested, int bPlayed)
{
    const int bBlocked = IsFlipBlocked();
    if (bRequested || bPlayed)
    {
        if (m_bRecording && m_pRecorder)
        {
            CRecorderEvent event(kFlipEvent, 0u, 0u);
            m_pRecorder->RecordEvent(event);
        }
        // While the action mode blocks the flip, a request is kept only if none is pending and no
        // flip runs, and it fires once the block ends. Without a block, a request made during a
        // flip is kept and fires when the timer runs out.
        if ((m_nFlipPending == 0 && m_fFlipTimer <= 0.0f) || !bBlocked)
            ++m_nFlipPending;
        // A request made while a flip runs waits; more than one never piles up.
        m_nFlipPending = std::min(m_nFlipPending, 1);
    }
    if (m_nFlipPending != 0 && m_fFlipTimer <= 0.0f && !bBlocked)
        FireFlip();
}

void CGameScene::FireFlip()
{
    ++m_nFlipCount;
    --m_nFlipPending;
    PlaySceneSound(kFlipSound, 1.0f, 1.0f);
    PlaySceneSound(kFlipWhooshSound, kFlipWhooshVolume, kFlipWhooshPitch);
    m_fFlipDuration = kFlipLength;
    m_fFlipTimer = kFlipLength;
}

void CGameScene::UpdateFlip()
{
    if (m_fFlipTimer <= 0.0f)
    {
        m_awFlipRumble[0] = 0;
        m_awFlipRumble[1] = 0;
        return;
    }
    const float fPrevious = m_fFlipTimer;
    // The flip runs on unslowed time.
    m_fFlipTimer = std::max(0.0f, fPrevious - m_fFrameTime);
    const float fLeft = m_fFlipDuration > 0.0f ? m_fFlipTimer / m_fFlipDuration : 0.0f;
    // The factor falls from 1 to 0 at the flip point and climbs back to 1: with 0.85 of the flip
    // left it is 0.5, at 0.7 it is 0, and at 0.35 it is 0.5 again.
    const float k =
        fLeft > kFlipPoint ? (fLeft - kFlipPoint) * kDipBeforePoint : (kFlipPoint - fLeft) * kDipAfterPoint;
    m_fStepTime *= k;
    m_fFrameStep *= k;
    SetFlipRumble(k);
    const float fStateSlip = 0.5f * GetStepTime();
    for (CPowderGroup* pGroup : m_Groups)
    {
        if (pGroup->m_nState == GROUP_STATE_AFTER_ACTION)
            pGroup->m_fStateTime -= fStateSlip;
    }
    // The point lies at 0.7 * 0.75 = 0.525 s left. Comparing the timer before and after the
    // countdown finds the single update that crosses it, whatever the frame length, so one flip
    // does not reverse the velocities twice.
    const float fPoint = kFlipPoint * m_fFlipDuration;
    if (fPrevious >= fPoint && fPoint > m_fFlipTimer)
        ApplyFlipPoint();
}

void CGameScene::SetFlipRumble(float k)
{
    // The rumble peaks where time stands still: k = 0 gives 65535 and k = 0.5 gives 32767 after
    // the cast. The clamp keeps the value inside the range of the 16-bit type.
    const float fSpeed = std::clamp((1.0f - k) * kMotorFull, 0.0f, kMotorFull);
    const std::uint16_t wSpeed = IsClipPlayback() ? 0 : static_cast<std::uint16_t>(fSpeed);
    // The high-frequency motor during the first half, the low-frequency one after it.
    const bool bFirstHalf = m_fFlipTimer > 0.5f * m_fFlipDuration;
    m_awFlipRumble[0] = bFirstHalf ? 0 : wSpeed;
    m_awFlipRumble[1] = bFirstHalf ? wSpeed : 0;
}

void CGameScene::ApplyFlipPoint()
{
    if (m_pPhysics)
    {
        for (CBasicBall* pBall : m_pPhysics->m_Balls)
        {
            const CPowderGroup* pGroup = GroupOf(*pBall);
            const bool bAfterAction = pGroup && pGroup->m_nState == GROUP_STATE_AFTER_ACTION;
            pBall->m_vVel *= bAfterAction ? kReverseFactorAfterAction : kReverseFactor;
        }
    }
    for (CPowderGroup* pGroup : m_Groups)
        pGroup->m_bSpinPositive = pGroup->m_bSpinPositive ? 0 : 1;
    // Without live particles there is nothing to turn round.
    if (m_pParticles && HasLiveParticles(*m_pParticles))
        m_pParticles->ReverseVelocities();
    // Comes after the reversal, so the stunt's speed limit is tested on the boosted velocities:
    // with the factor -1.2 a body needs more than about 333 before the flip to exceed 400.
    RecordUTurnStunt();
    if (m_pCamera)
        m_pCamera->AddShake(1.0f, 0.15f, 3, 1);
}

void CGameScene::RecordUTurnStunt()
{
    DynArray<CPowderBall*> bombs;
    for (CPowderBall* pPowder : m_Powders)
    {
        const bool bLive = pPowder->IsBomb() && !pPowder->m_bRemoved && pPowder->m_fPopTime > m_fSceneTime;
        if (bLive && MeanBallSpeed(*pPowder) > kUTurnMinSpeed &&
            m_fSceneTime - pPowder->m_fLaunchTime < kUTurnMaxAge)
            bombs.Add(pPowder);
    }
    if (bombs.IsEmpty())
        return;
    CStunt stunt(kUTurnStunt, kUTurnStuntValue);
    for (CPowderBall* pBomb : bombs)
        stunt.AddBall(pBomb);
    AddStuntEvent(stunt);
}
