/*
 * Throws confetti bursts from a stunt icon's place on the HUD. A burst first finds that place,
 * then adds to the crowd's score, picks one of the game manager's shapes and rewrites its colour,
 * transform, throw and life before emitting. The shapes are shared between bursts, so these values
 * have to be set afresh each time.
 */
#include "coreengine/math/ColourConversion.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiShape.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"

namespace
{
constexpr float kCrowdPerSize = 400.0f;
constexpr int kSpecialShape = 1;
constexpr float kSpecialScale = 50.0f;
constexpr float kScalePerSize = 25.0f;
constexpr float kSpecialSpeed = 300.0f;
constexpr float kSpeedPerSize = 20.0f;
constexpr float kSpeedSpread = 10.0f;
constexpr float kParticleSize = 1.5f;
constexpr float kParticleSizeSpread = 2.0f;
constexpr float kSpecialLife = 0.35f;
constexpr float kLife = 1.0f;
constexpr float kLifeSpread = 0.5f;
constexpr float kParticlesPerSize = 800.0f;
constexpr float kBurstRise = 20.0f;
constexpr float kCelebrationBase = 150.0f;
// Just under 360, so even a random value of 1 gives a hue short of a full turn.
constexpr float kHueRange = 359.9999f;
constexpr int kCelebrationSound = 106;

// The special burst always takes shape 1; any other a random one.
CConfettiShape* PickShape(int bSpecial)
{
    if (!gGlobalGameManager || gGlobalGameManager->m_ConfettiShapes.IsEmpty())
        return nullptr;
    const DynArray<CConfettiShape*>& shapes = gGlobalGameManager->m_ConfettiShapes;
    // With fewer than two shapes loaded the special burst gets null, and nothing is emitted.
    if (bSpecial)
        return kSpecialShape < shapes.GetSize() ? shapes[kSpecialShape] : nullptr;
    return shapes[static_cast<int>(DCR_GetRangedInteger(static_cast<unsigned>(shapes.GetSize())))];
}

// The shape emitter throws along the outline at this speed, varied by the spread.
void SetThrow(CBaseEmitter& emitter, float fSpeed, float fSpeedSpread)
{
    emitter.m_vVel = D3DXVECTOR2(fSpeed, 0.0f);
    emitter.m_fVelSpread = fSpeedSpread;
    emitter.m_fSize = kParticleSize;
    emitter.m_fSizeSpread = kParticleSizeSpread;
}
} // namespace

void CScoreCombo::EmitComboConfetti(float fSize, float fBase, std::uint32_t dwColor, float fSpread,
                                    int bSpecial, const CTextureHandle* pIcon)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    D3DXVECTOR3 vIcon;
    if (!pScene || !pScene->m_pHUD || !pScene->m_pHUD->GetStuntIconPosition(pIcon, vIcon))
        return;
    if (ICrowdSoundManager* pCrowd = gGlobalGameManager ? gGlobalGameManager->m_pCrowd : nullptr)
        pCrowd->AddScore(fSize * kCrowdPerSize);
    CConfettiShape* pShape = PickShape(bSpecial);
    if (!pShape)
        return;
    pShape->m_Color = dwColor;
    // An ordinary burst of size 2 and base 150 is scaled by 2 * 25 + 150 = 200; the special one
    // ignores both values.
    const float s = bSpecial ? kSpecialScale : fSize * kScalePerSize + fBase;
    D3DXMATRIX scale;
    D3DXMATRIX move;
    D3DXMatrixScaling(&scale, s, s, s);
    D3DXMatrixTranslation(&move, vIcon.x, vIcon.y, vIcon.z);
    // Scale first, then move: in the other order the icon's position would be scaled as well.
    D3DXMatrixMultiply(&pShape->m_Transform, &scale, &move);
    if (pShape->m_pEmitter)
        SetThrow(*pShape->m_pEmitter, bSpecial ? kSpecialSpeed : fSize * kSpeedPerSize,
                 bSpecial ? 0.0f : kSpeedSpread);
    if (bSpecial)
        pShape->SetParticleLife(kSpecialLife, kSpecialLife);
    else
        pShape->SetParticleLife(kLife, kLifeSpread);
    // The count is cut to a whole number: size 0.5 gives 400 particles.
    pShape->Emit(D3DXVECTOR3(vIcon.x, vIcon.y + kBurstRise, vIcon.z),
                 static_cast<int>(fSize * kParticlesPerSize), fSpread);
}

void CScoreCombo::Celebrate()
{
    FloatColorARGB colour{1.0f, 0.0f, 0.0f, 0.0f};
    HSLToRGB(&colour, DCR_GetRandomUnit() * kHueRange, 0.5f, 1.0f);
    const CGameScene* pScene = gGlobalPointerToScene;
    const float fSpread = pScene && pScene->m_pScoreBoard ? pScene->m_pScoreBoard->m_fWidth * 0.5f : 0.0f;
    // No icon is named, so the HUD decides whether there is a place; if it finds none the burst is
    // skipped, but the sound still plays.
    EmitComboConfetti(m_fDisplaySize, kCelebrationBase, ColorToD3DCOLOR(colour), fSpread, 0, nullptr);
    PlaySceneSound(kCelebrationSound, 1.0f, 1.0f);
}
