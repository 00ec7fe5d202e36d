#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiWind.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kSlideGlowDecay = 0.5f;
constexpr float kHighlightDecay = 8.0f;
constexpr float kHighlightDecayAfterAction = 16.0f;
// A group a player controls never fades below this while it can still be played.
constexpr float kControlledHighlight = 0.5f;

// The rest timer counts game frames of 1/60 s whatever the clock does.
constexpr float kRestTimeStep = 0.016666668f;
constexpr float kRestSpeed = 100.0f;
constexpr float kRestlessSpeed = 300.0f;
constexpr float kMaxRestTime = 0.5f;

// A stuck ball's offset from the centre with its part along the segment normal more than cancelled,
// so that the sum leans towards the surfaces the body clings to.
constexpr float kNormalPartFactor = 1.2f;
// Below this squared length the stuck balls balance out and give no direction.
constexpr float kMinNormalLengthSq = 1e-12f;

constexpr float kSpeedFactorPerSpeed = 0.00125f;
constexpr float kQuietestSpeed = 50.0f;
constexpr float kLoudestSpeed = 400.0f;

constexpr float kClingSpeed = 300.0f;
// The emitter made by the analysis is white until state 2 or a burst gives it a colour.
constexpr std::uint32_t kAnalysisEmitterColor = 0xFFFFFFFFu;

constexpr float kWindSpeed = 1000.0f;
constexpr float kWindDirectionScale = 30.0f;
constexpr float kWindRadiusPerRadius = 4.0f;

constexpr float kReadySpeed = 400.0f;
constexpr float kReadyRestTime = 0.1f;

// Probe of the free-position test around the centre, as a share of the group radius.
constexpr float kEnclosedProbeShare = 0.75f;
// Right after a launch a body still inside a solid counts as airborne this long.
constexpr float kLaunchGraceTime = 0.05f;

constexpr float kEmitterPosSpread = 5.0f;
constexpr float kEmitterVelSpread = 200.0f;
constexpr float kEmitterLife = 3.0f;
constexpr float kEmitterWeight = 1.0f;
constexpr float kEmitterSize = 6.0f;
constexpr float kEmitterSizeSpread = 2.0f;

float Dot(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(Dot(v, v));
}

// What the balls touched at the end of this update's physics steps.
struct TBallContacts
{
    float fSpeedSqSum = 0.0f;
    D3DXVECTOR2 vNormalSum{0.0f, 0.0f};
    std::uint32_t dwStuck = 0;
    bool bAnyTouching = false;
};

D3DXVECTOR2 StuckBallLean(const CBasicBall& ball, const D3DXVECTOR2& vCentre)
{
    const CLineObject& line = *ball.m_pStickyLine;
    const D3DXVECTOR2 n =
        ball.m_dwStickyIndex < line.m_dwNumLines ? line.GetNormal(ball.m_dwStickyIndex) : D3DXVECTOR2();
    const D3DXVECTOR2 d = vCentre - ball.m_vPos;
    return d - n * (kNormalPartFactor * Dot(n, d));
}

// Also clears the balls' drawing accumulators, which the body drawing fills again.
TBallContacts GatherBallContacts(const CPowderGroup& group)
{
    TBallContacts contacts;
    for (CBasicBall* pBall : group.m_Balls)
    {
        contacts.fSpeedSqSum += Dot(pBall->m_vVel, pBall->m_vVel);
        pBall->m_vTexGradient = D3DXVECTOR2(0.0f, 0.0f);
        if (pBall->m_pStickyLine)
        {
            contacts.vNormalSum += StuckBallLean(*pBall, group.m_vCentre);
            ++contacts.dwStuck;
        }
        else if (pBall->m_pRestLine)
        {
            contacts.bAnyTouching = true;
        }
    }
    return contacts;
}

// Balanced stuck balls (their leans cancel) keep the last direction rather than making one up.
D3DXVECTOR2 NormalisedOr(const D3DXVECTOR2& v, const D3DXVECTOR2& vFallback)
{
    const float fLengthSq = Dot(v, v);
    if (!(fLengthSq > kMinNormalLengthSq))
        return vFallback;
    return v * (1.0f / std::sqrt(fLengthSq));
}

float SpeedFactor(float fSpeedSqSum, std::uint32_t dwBalls)
{
    // A group without balls makes no sound of motion: it counts as the quietest speed.
    const float fMeanSpeedSq = dwBalls > 0 ? fSpeedSqSum / static_cast<float>(dwBalls) : 0.0f;
    return kSpeedFactorPerSpeed * std::clamp(std::sqrt(fMeanSpeedSq), kQuietestSpeed, kLoudestSpeed);
}

void FadeGlowAndHighlight(CPowderGroup& group, const CGameScene& scene)
{
    const float fStep = scene.m_fFrameStep;
    group.m_fSlideGlow = std::max(0.0f, group.m_fSlideGlow - kSlideGlowDecay * fStep);
    const bool bAfterAction = group.m_nState == GROUP_STATE_AFTER_ACTION;
    group.m_fHighlight -= kHighlightDecay * fStep;
    if (bAfterAction)
        group.m_fHighlight -= kHighlightDecayAfterAction * fStep;
    const bool bPlayable = scene.FindControllerOfGroup(&group) && !bAfterAction;
    group.m_fHighlight = std::max(group.m_fHighlight, bPlayable ? kControlledHighlight : 0.0f);
}

void UpdateRestTime(float& fRestTime, float fSpeed)
{
    fRestTime += fSpeed < kRestSpeed ? kRestTimeStep : -kRestTimeStep;
    if (fSpeed > kRestlessSpeed)
        fRestTime = 0.0f;
    fRestTime = std::clamp(fRestTime, 0.0f, kMaxRestTime);
}

// The top powder is only looked for while clinging; otherwise the last one is kept.
void UpdateClinging(CPowderGroup& group, bool bClinging)
{
    group.m_bClinging = bClinging ? 1 : 0;
    if (!bClinging)
        return;
    CPowderBall* pTop = nullptr;
    float fHighest = -FLT_MAX;
    for (CPowderBall* pPowder : group.m_Powders)
    {
        const float fHeight = Dot(pPowder->m_vCenter, group.m_vContactNormal);
        if (fHeight > fHighest)
        {
            fHighest = fHeight;
            pTop = pPowder;
        }
    }
    group.m_pTopPowder = pTop;
}

// A body faster than the wind speed stirs the confetti it passes.
void BlowConfettiWind(const CPowderGroup& group)
{
    const D3DXVECTOR2& v = group.m_vVelocity;
    const float fSpeedSq = Dot(v, v);
    if (!(fSpeedSq > kWindSpeed * kWindSpeed) || !gGlobalParticleSystem)
        return;
    const float fSpeed = std::sqrt(fSpeedSq);
    const float k = (fSpeed - kWindSpeed) / fSpeed;
    const D3DXVECTOR2 vDir = v * (kWindDirectionScale * k);
    CConfettiWind wind;
    wind.Init(group.m_vCentre.x, group.m_vCentre.y, vDir.x, vDir.y, kWindRadiusPerRadius * group.m_fRadius);
    gGlobalParticleSystem->AddWind(wind);
}

int IsReady(const CPowderGroup& group, float fSpeed)
{
    return (group.m_bLineContact && fSpeed < kReadySpeed) || group.m_fRestTime > kReadyRestTime ? 1 : 0;
}

// Free of lines and bindings for this frame and the last. A body still inside a solid (or hugging a
// segment) some time after its launch has not really left the ground.
int IsAirborne(const CPowderGroup& group, const CGameScene& scene)
{
    if (group.m_bLineContact || group.m_bLineContactPrev || group.m_dwNumStuckBalls > 0)
        return 0;
    const float fLaunchTime = group.m_afLaunchTime[0];
    const bool bLaunchedBefore = fLaunchTime > 0.0f && scene.m_fSceneTime - fLaunchTime > kLaunchGraceTime;
    if (bLaunchedBefore && !scene.IsPositionFree(group.m_vCentre, kEnclosedProbeShare * group.m_fRadius))
        return 0;
    return 1;
}
} // namespace

void CPowderGroup::AnalyseContacts()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    const CGameScene& scene = *pScene;
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    m_dwNumPowders = static_cast<std::uint32_t>(m_Powders.GetSize());
    UpdateBoundingRadius();
    FadeGlowAndHighlight(*this, scene);
    const float fSpeed = Length(m_vVelocity);
    UpdateRestTime(m_fRestTime, fSpeed);

    const TBallContacts contacts = GatherBallContacts(*this);
    m_dwNumStuckBalls = contacts.dwStuck;
    const bool bAnyStuck = contacts.dwStuck > 0;
    m_vContactNormal =
        bAnyStuck ? NormalisedOr(contacts.vNormalSum, m_vContactNormal) : D3DXVECTOR2(0.0f, 1.0f);
    UpdateImpactSounds(static_cast<float>(contacts.dwStuck), bAnyStuck ? 1 : 0, contacts.bAnyTouching ? 1 : 0,
                       SpeedFactor(contacts.fSpeedSqSum, m_dwNumBalls));
    UpdateClinging(*this, bAnyStuck && fSpeed < kClingSpeed);
    if (!m_pEmitter)
        CreateEmitter(kAnalysisEmitterColor);

    UpdateCenterAndVelocity();
    CheckActionSpent();
    BlowConfettiWind(*this);
    m_bReady = IsReady(*this, Length(m_vVelocity));
    if (m_bLineContact)
        m_fLastContactTime = scene.m_fSceneTime;
    if (m_bSlideContact)
        m_fLastSlideContactTime = scene.m_fSceneTime;
    m_bAirborne = IsAirborne(*this, scene);
    // Sliding too fast to launch from counts as flying: mid-air actions are allowed.
    if (m_bSlideContact && !m_bReady)
        m_bAirborne = 1;
    if (m_pFace)
        m_pFace->Update();
}

void CPowderGroup::CreateEmitter(std::uint32_t dwColor)
{
    if (m_pEmitter || !gGlobalParticleSystem)
        return;
    auto* pEmitter = new CBaseEmitter();
    pEmitter->m_vPos = m_vCentre;
    pEmitter->m_fPosSpread = kEmitterPosSpread;
    pEmitter->m_vVel = m_vVelocity;
    pEmitter->m_fVelSpread = kEmitterVelSpread;
    pEmitter->m_fLife = kEmitterLife;
    pEmitter->m_fLifeSpread = 0.0f;
    // Silent until state 2 or a burst aims it.
    pEmitter->m_fRate = 0.0f;
    pEmitter->m_fRateSpread = 0.0f;
    pEmitter->m_fWeight = kEmitterWeight;
    pEmitter->m_fWeightSpread = 0.0f;
    pEmitter->m_fSize = kEmitterSize;
    pEmitter->m_fSizeSpread = kEmitterSizeSpread;
    pEmitter->m_Color = dwColor;
    gGlobalParticleSystem->AddEmitter(pEmitter);
    m_pEmitter = pEmitter;
}
