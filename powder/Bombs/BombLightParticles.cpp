#include "powder/Bodies/PowderBall.h"
#include "powder/Bombs/BombLight.h"
#include "powder/ColorARGB.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"

#include <cstdint>

namespace
{
// The LED sprite: a lit bomb shows a large spot in the special colour, an unlit one a smaller spot
// that blinks from its palette colour towards yellow.
constexpr std::uint32_t kLitLedFlags = 1u;
constexpr std::uint32_t kUnlitLedFlags = 0u;
constexpr float kLitLedSize = 32.0f;
constexpr float kUnlitLedSize = 20.0f;
constexpr std::uint32_t kBlinkTarget = 0xFFFFFF00u;
constexpr float kFlagsToWeight = 0.25f;

// The thorns sprite: a faint, wide halo in the bomb's own colour, half as bright.
constexpr std::uint32_t kThornsFlags = 2u;
constexpr float kThornsSize = 60.0f;
constexpr std::uint8_t kThornsAlpha = 0x0D;
constexpr float kThornsGlow = 1.0f;
constexpr float kThornsWeight = 0.5f;

constexpr float kSpriteSizeShare = 0.5f;
// The sprites are rebuilt every frame.
constexpr float kSpriteLife = 0.25f;

// What a bomb writes into its one-frame sprite records. The record layout of the clip-on sprites:
// position in the position's x and y, the sprite's direction in the velocity's x and y, the glow in
// the velocity's z, and the value after the velocity in the weight.
struct TBombSprite
{
    std::uint32_t dwFlags;
    float fSize;
    std::uint32_t dwColor;
    float fGlow;
    float fWeight;
};

void EmitSprite(CParticleSystem& particles, int nType, const CJellyClipOn& led, const TBombSprite& sprite)
{
    const int nIndex = particles.ReserveOne(nType);
    if (nIndex < 0)
        return;
    TParticle* pRecord = particles.GetRecord(nIndex);
    if (!pRecord)
        return;
    pRecord->m_vPos = D3DXVECTOR3(led.m_vCenter.x, led.m_vCenter.y, 0.0f);
    pRecord->m_vVel = D3DXVECTOR3(led.m_vAxisX.x, led.m_vAxisX.y, sprite.fGlow);
    pRecord->m_dwFlags = sprite.dwFlags;
    pRecord->m_fSize = sprite.fSize * kSpriteSizeShare;
    pRecord->m_Color = sprite.dwColor;
    pRecord->m_fWeight = sprite.fWeight;
    pRecord->m_fLife = kSpriteLife;
}

TBombSprite LedSprite(const CPowderBall& bomb, const CGameScene* pScene)
{
    TBombSprite sprite{};
    if (IsLitBomb(bomb))
    {
        sprite.dwFlags = kLitLedFlags;
        sprite.fSize = kLitLedSize;
        sprite.dwColor = pScene ? pScene->GetPlayerColor(kSpecialColorIndex) : 0u;
    }
    else
    {
        sprite.dwFlags = kUnlitLedFlags;
        sprite.fSize = kUnlitLedSize;
        TColorARGB color;
        color.Lerp(TColorARGB(pScene ? pScene->GetPlayerColor(bomb.m_nColorID) : 0u),
                   TColorARGB(kBlinkTarget), bomb.m_fGlow);
        sprite.dwColor = color.m_dwColor;
    }
    sprite.fGlow = bomb.m_fGlow;
    sprite.fWeight = static_cast<float>(sprite.dwFlags) * kFlagsToWeight;
    return sprite;
}

TBombSprite ThornsSprite(const CPowderBall& bomb)
{
    const std::uint32_t c = bomb.m_dwColor;
    TColorARGB color;
    color.Set(kThornsAlpha, static_cast<std::uint8_t>(((c >> 16) & 0xFFu) / 2),
              static_cast<std::uint8_t>(((c >> 8) & 0xFFu) / 2), static_cast<std::uint8_t>((c & 0xFFu) / 2));
    return TBombSprite{kThornsFlags, kThornsSize, color.m_dwColor, kThornsGlow, kThornsWeight};
}
} // namespace

void EmitBombLightParticles(CPowderBall& bomb)
{
    if (!bomb.m_pLedClipOn || !gGlobalParticleSystem)
        return;
    const CJellyClipOn& led = *bomb.m_pLedClipOn;
    CParticleSystem& particles = *gGlobalParticleSystem;
    EmitSprite(particles, PARTICLE_BOMB_LED, led, LedSprite(bomb, gGlobalPointerToScene));
    EmitSprite(particles, PARTICLE_BOMB_THORNS, led, ThornsSprite(bomb));
}
