/*
 * Turns the state clock of a group whose action is spent into a timed series of blasts. Each
 * after-action step notes the clock, runs the base class's step, refreshes the spray and then
 * fires the stages the clock has passed in between. No stage is recorded as done: the half-open
 * interval alone keeps one from firing twice, so successive steps must join without overlap. The
 * charging sound is held from the first stage until the final blast or the destructor lets it go.
 */
#include "powder/Bodies/BigBoomJelly.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/PlayerColors.h"
#include "powder/Scene/SceneSounds.h"

#include <cfloat>
#include <iterator>

namespace
{
// The spin of a charging jelly: less drag, much more push.
constexpr float kChargeDrag = 25.0f;
constexpr float kChargeSpinForce = 15000.0f;
constexpr float kChargeLeadForce = 150000.0f;

// The spray from the lead ball while it charges.
constexpr float kSprayRate = 450.0f;
constexpr float kSprayRateSpread = 50.0f;
constexpr float kSprayLife = 0.7f;
constexpr float kSprayLifeSpread = 0.3f;
constexpr float kSpraySize = 1.0f;
constexpr float kSpraySizeSpread = 1.5f;
constexpr float kSprayWeight = 3.0f;
constexpr float kSprayWeightSpread = 1.5f;
constexpr std::uint32_t kSprayFlags = 0x40u;

// The charge: small blasts at these state times, the charging sound from the first, slow motion at
// the last, and the final blast after them.
constexpr float kStageTimes[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.5f};
constexpr float kFinalBlastTime = 1.6f;
constexpr int kChargingSound = 88;
constexpr int kFinalBlastSound = 90;
constexpr float kSlowMotionScale = 0.1f;
constexpr unsigned kSlowMotionRampIn = 10;
constexpr unsigned kSlowMotionRampOut = 15;
constexpr unsigned kSlowMotionHold = 40;
} // namespace

CBigBoomJelly::CBigBoomJelly(CPowderBall* pPowder)
{
    Reset();
    AddPowderBall(pPowder);
    m_fStateTime = 0.0f;
    CountPowderKinds();
    m_fCharge = FLT_MAX;
    m_pChargeSound = nullptr;
}

CBigBoomJelly::~CBigBoomJelly()
{
    StopAndReleaseVoice(m_pChargeSound);
}

void CBigBoomJelly::Reset()
{
    CPowderGroup::Reset();
    // Written after the base reset, so whatever that puts in these four fields does not survive.
    m_nJellyType = JELLY_BIGBOOM;
    m_fDrag = kChargeDrag;
    m_fSpinForce = kChargeSpinForce;
    m_fLeadForce = kChargeLeadForce;
}

void CBigBoomJelly::Launch(const D3DXVECTOR2& vDirection, int bInAir)
{
    // In this state the base launch is skipped entirely, and a repeated launch overwrites the
    // earlier mark.
    if (m_nState == GROUP_STATE_AFTER_ACTION)
    {
        m_fCharge = m_fStateTime;
        return;
    }
    CPowderGroup::Launch(vDirection, bInAir);
}

void CBigBoomJelly::UpdateAfterAction()
{
    // Must be read before the base step, which may move the clock.
    const float fBefore = m_fStateTime;
    CPowderGroup::UpdateAfterAction();
    AimChargeEmitter();
    ChargeBetween(fBefore, m_fStateTime);
}

void CBigBoomJelly::AimChargeEmitter()
{
    if (!m_pEmitter)
        return;
    CBaseEmitter& emitter = *m_pEmitter;
    emitter.m_fRate = kSprayRate;
    emitter.m_fRateSpread = kSprayRateSpread;
    emitter.m_fLife = kSprayLife;
    emitter.m_fLifeSpread = kSprayLifeSpread;
    emitter.m_fSize = kSpraySize;
    emitter.m_fSizeSpread = kSpraySizeSpread;
    emitter.m_fWeight = kSprayWeight;
    emitter.m_fWeightSpread = kSprayWeightSpread;
    // Without a lead ball the rates above still apply, while colour, owner and flags keep their
    // previous values.
    const CPowderBall* pPowder = m_pLeadBall ? m_pLeadBall->m_pPowder : nullptr;
    if (!pPowder)
        return;
    emitter.m_Color = m_pLeadBall->m_dwColor;
    emitter.m_pOwner = m_pLeadBall->m_pPowder;
    emitter.m_dwFlags = kSprayFlags | ParticleColorBit(pPowder->m_nColorID);
}

void CBigBoomJelly::ChargeBetween(float fFrom, float fTo)
{
    for (float fStage : kStageTimes)
    {
        // A step from 0.15 to 0.45 fires 0.2 and then 0.4. A step ending exactly on a stage leaves
        // it to the next one, which starts there.
        if (fStage < fFrom || fStage >= fTo)
            continue;
        Explode(0, 1);
        // Exact comparison works because fStage is a copy of that very table element.
        if (fStage == kStageTimes[0])
        {
            StopAndReleaseVoice(m_pChargeSound);
            m_pChargeSound = HoldSceneSound(kChargingSound, 1.0f, 1.0f);
        }
        CGameScene* pScene = gGlobalPointerToScene;
        if (fStage == kStageTimes[std::size(kStageTimes) - 1] && pScene)
            pScene->SetSlowMotionIfIdle(kSlowMotionScale, kSlowMotionRampIn, kSlowMotionRampOut,
                                        kSlowMotionHold);
    }
    // Tested after the loop, so a long step from 1.45 to 1.65 still fires the 1.5 stage before the
    // final blast.
    if (kFinalBlastTime < fFrom || kFinalBlastTime >= fTo)
        return;
    Explode(0, 0);
    StopAndReleaseVoice(m_pChargeSound);
    PlaySceneSound(kFinalBlastSound, 1.0f, 1.0f);
}
