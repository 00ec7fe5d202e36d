/*
 * Runs a powder ball's per-frame visual work: the bomb light, the LED clip-on and the trail
 * emitter. Update_Frame drives the rest, and its early returns make the order matter: light and
 * clip-on come before the pause test, the trail after it. The trail helpers read the first ball
 * without a check of their own, so they rely on Update_Frame having turned away a body without
 * balls. A new emitter gets its trail settings in the same call that creates it.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bombs/BombLight.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

namespace
{
// The emitter a body starts with: a faint, slow spray that the per-frame settings take over.
constexpr float kStartRate = 1.0f;
constexpr float kStartVelSpread = 200.0f;
constexpr float kStartPosSpread = 5.0f;
constexpr float kStartLife = 1.0f;
constexpr float kStartLifeSpread = 0.5f;
constexpr float kStartSize = 4.0f;
constexpr float kStartSizeSpread = 4.0f;
constexpr float kStartWeight = 1.0f;

// The trail of a body in play.
constexpr float kTrailLife = 0.15f;
constexpr float kTrailLifeSpread = 0.15f;
constexpr float kTrailSize = 6.0f;
constexpr float kTrailSizeSpread = 3.0f;
constexpr float kTrailWeight = 40.0f;
constexpr float kTrailWeightSpread = 2.0f;
constexpr float kTrailRate = 65.0f;
constexpr std::uint32_t kTrailFlagsBomb = 0x82u;
constexpr std::uint32_t kTrailFlagsOther = 0x42u;
constexpr float kTrailPosSpread = 3.0f;
constexpr float kTrailVelSpread = 5.0f;
constexpr float kTrailVelocityShare = 0.5f;

// The group's rules stop the body's own frame update after a spent action.
bool IsGroupAtRest(const CPowderGroup* pGroup)
{
    return pGroup && (pGroup->m_nState == GROUP_STATE_AFTER_ACTION || pGroup->m_bActed);
}

// With clip-ons switched off this returns before the bomb light particles as well, so the switch
// governs both.
void UpdateLedClipOn(CPowderBall& powder)
{
    if (!gGlobalGameManager || !gGlobalGameManager->m_bClipOnsEnabled)
        return;
    if (powder.m_pLedClipOn)
    {
        const CGameScene* pScene = gGlobalPointerToScene;
        // Only a lit bomb hands over its spin direction, and not in this one game mode; otherwise
        // the clip-on gets null.
        const bool bPointAlongSpin =
            IsLitBomb(powder) && !(pScene && pScene->m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ);
        powder.m_pLedClipOn->UpdatePlacement(bPointAlongSpin ? &powder.m_vSpinDir : nullptr);
    }
    EmitBombLightParticles(powder);
}
} // namespace

void CPowderBall::Update_Frame()
{
    if (m_dwNumBalls == 0 || m_Balls.IsEmpty() || IsGroupAtRest(m_pGroup))
        return;
    // Set once, from the first group seen here; a later change of m_pGroup leaves it as it is.
    if (!m_pHomeGroup)
        m_pHomeGroup = m_pGroup;
    if (IsBomb())
        UpdateBombLight(*this);
    UpdateLedClipOn(*this);
    if (gGlobalPointerToScene && gGlobalPointerToScene->IsPaused())
        return;
    // Bombs and coins get no emitter here, but one they already hold is still updated below.
    if (!m_pEmitter && !IsBomb() && !IsCoin())
        CreateTrailEmitter();
    if (!m_pEmitter)
        return;
    UpdateTrailEmitter();
    m_pEmitter->m_pOwner = this;
}

void CPowderBall::CreateTrailEmitter()
{
    CBaseEmitter* pEmitter = new CBaseEmitter();
    pEmitter->Init(m_vCenter, D3DXVECTOR2(0.0f, 0.0f), kStartRate, kStartVelSpread, kStartPosSpread);
    pEmitter->m_fLife = kStartLife;
    pEmitter->m_fLifeSpread = kStartLifeSpread;
    pEmitter->m_fSize = kStartSize;
    pEmitter->m_fSizeSpread = kStartSizeSpread;
    pEmitter->m_fWeight = kStartWeight;
    pEmitter->m_fWeightSpread = 0.0f;
    // Replaces the rate given to Init, so the emitter stays at rate 0 if the body is still in its
    // entry flight.
    pEmitter->m_fRate = 0.0f;
    pEmitter->m_fRateSpread = 0.0f;
    pEmitter->m_Color = m_Balls[0]->m_dwColor;
    if (gGlobalParticleSystem)
        gGlobalParticleSystem->AddEmitter(pEmitter);
    m_pEmitter = pEmitter;
}

void CPowderBall::UpdateTrailEmitter()
{
    CBaseEmitter& emitter = *m_pEmitter;
    // Only the rate is cleared; the emitter is kept, and the settings below restore the trail on a
    // later frame.
    if (IsCoin() || (m_pGroup && m_pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT))
    {
        emitter.m_fRate = 0.0f;
        emitter.m_fRateSpread = 0.0f;
        return;
    }
    emitter.m_fLife = kTrailLife;
    emitter.m_fLifeSpread = kTrailLifeSpread;
    emitter.m_fSize = kTrailSize;
    emitter.m_fSizeSpread = kTrailSizeSpread;
    emitter.m_fWeight = kTrailWeight;
    emitter.m_fWeightSpread = kTrailWeightSpread;
    emitter.m_fRate = kTrailRate;
    emitter.m_fRateSpread = 0.0f;
    emitter.m_dwFlags = IsBomb() ? kTrailFlagsBomb : kTrailFlagsOther;
    emitter.m_Color = m_Balls[0]->m_dwColor;
    emitter.m_fPosSpread = kTrailPosSpread;
    emitter.m_fVelSpread = kTrailVelSpread;

    // The count may run ahead of the list while a body loses balls; only listed balls are read.
    const int nListed = m_Balls.GetSize();
    // The smaller of the two counts: with m_dwNumBalls 12 and 9 listed balls, the indices drawn
    // must lie in 0 to 8.
    const unsigned nCount =
        m_dwNumBalls < static_cast<unsigned>(nListed) ? m_dwNumBalls : static_cast<unsigned>(nListed);
    const unsigned i = DCR_GetRangedInteger(nCount);
    const unsigned j = DCR_GetRangedInteger(nCount);
    if (i >= nCount || j >= nCount)
    {
        DebugLogAt("CPowderBall::Update_Frame", __FILE__, __LINE__,
                   "DCR_GetRangedInteger(%d) returned %d and %d", static_cast<int>(nCount),
                   static_cast<int>(i), static_cast<int>(j));
        // Position and velocity keep their previous values; the settings above are already in
        // place.
        return;
    }
    const CBasicBall& a = *m_Balls[static_cast<int>(i)];
    const CBasicBall& b = *m_Balls[static_cast<int>(j)];
    const float t = DCR_GetRandomUnit();
    // A random point on the line between the two balls: t = 0.25 lies three quarters of the way
    // from a to b. If both draws pick the same ball, it is that ball's centre.
    emitter.m_vPos = a.m_vPos * t + b.m_vPos * (1.0f - t);
    // Blended with the same t, then halved: speeds of 100 and 200 along one axis at t = 0.25 give
    // 175, so the emitter gets 87.5.
    emitter.m_vVel = (a.m_vVel * t + b.m_vVel * (1.0f - t)) * kTrailVelocityShare;
}
