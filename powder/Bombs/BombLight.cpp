#include "powder/Bombs/BombLight.h"

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Effects/ClipOnAxes.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr const char* kLedClipOnName = "BombLedOn";
constexpr float kLedBoxSize = 50.0f;
constexpr float kPhasePerFrame = 1.0f / 60.0f;

// A lit bomb blinks fast and its LED pulses.
constexpr float kLitGlowHertz = 11.0f;
constexpr float kLitGlowSwing = 0.5f;
constexpr float kLitGlowScale = 0.8f;
constexpr float kLitGlowFloor = 0.2f;
constexpr float kLedPulseHertz = 7.0f;
constexpr float kLedPulseSwing = 0.2f;
constexpr float kLedPulseBase = 1.25f;
constexpr float kLedPulseScale = 20.0f;

// An unlit bomb flashes once every 1.7 s: a 0.4 s triangle peaking at 1.
constexpr float kBlinkPeriod = 1.7f;
constexpr float kBlinkPerPeriod = 0.58823526f;
constexpr float kBlinkLength = 0.4f;
constexpr float kBlinkPeak = 0.2f;
constexpr float kBlinkSlope = 5.0f;

bool InMode40(const CGameScene* pScene)
{
    return pScene && pScene->m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
}

// The LED sprite pinned to the bomb, turned by a random angle; null when no clip-on is free.
CJellyClipOn* TakeLedClipOn(CPowderBall& bomb)
{
    bomb.UpdateCenter();
    // The light's randomness starts one draw further on.
    (void)DCR_GetRandomUnit();
    CJellyClipOn* pClipOn = AllocClipOn();
    if (!pClipOn)
        return nullptr;
    pClipOn->Init(kLedClipOnName, &bomb);
    const float fAngle = DCR_GetRandomUnit() * kTwoPi;
    const float c = FastCos(fAngle);
    const float s = FastSin(fAngle);
    COrientedBoundingBox2D box;
    box.m_fWidth = kLedBoxSize;
    box.m_fHeight = kLedBoxSize;
    box.m_vAxisX = D3DXVECTOR2(c, s);
    box.m_vAxisY = ClipOnAxisYFor(box.m_vAxisX);
    box.m_vCenter = bomb.m_vCenter;
    const CGameScene* pScene = gGlobalPointerToScene;
    pClipOn->Setup(box, pScene ? pScene->m_pClipOnObject : nullptr);
    return pClipOn;
}

void LightLitBomb(CPowderBall& bomb, const CGameScene& scene)
{
    bomb.m_fGlow =
        (std::sin(scene.m_fSceneTime * kTwoPi * kLitGlowHertz + bomb.m_fPhase) * kLitGlowSwing + 1.0f) *
            kLitGlowScale +
        kLitGlowFloor;
    if (!bomb.m_pLedClipOn)
        return;
    const float fScale =
        (std::sin(scene.m_fRealTime * kTwoPi * kLedPulseHertz + bomb.m_fPhase) * kLedPulseSwing +
         kLedPulseBase) *
        kLedPulseScale;
    bomb.m_pLedClipOn->m_fWidth = fScale;
    bomb.m_pLedClipOn->m_fHeight = fScale;
}

float BlinkGlow(float fPhase)
{
    // The phase modulo the period, its whole periods truncated towards zero (std::trunc keeps a
    // phase too large for an int defined).
    const float p = fPhase - std::trunc(fPhase * kBlinkPerPeriod) * kBlinkPeriod;
    if (p < kBlinkLength)
        return 1.0f - std::fabs(p - kBlinkPeak) * kBlinkSlope;
    return 0.0f;
}
} // namespace

bool IsLitBomb(const CPowderBall& powder)
{
    return powder.m_nJellyType == JELLY_BOMB && powder.m_fPopTime < FLT_MAX;
}

void UpdateBombLight(CPowderBall& bomb)
{
    if (!bomb.m_pLedClipOn)
        bomb.m_pLedClipOn = TakeLedClipOn(bomb);
    bomb.m_fPhase += kPhasePerFrame;
    const CGameScene* pScene = gGlobalPointerToScene;
    if (IsLitBomb(bomb) && pScene && !InMode40(pScene))
        LightLitBomb(bomb, *pScene);
    else
        bomb.m_fGlow = bomb.m_bLeftover ? 0.0f : BlinkGlow(bomb.m_fPhase);
}
