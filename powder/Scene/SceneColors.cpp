/*
 * Builds the player palette and applies it to the balls already in the scene. LoadColors fills
 * m_Palette with defaults, reads the colour file over them, then derives the float ARGB and HSL
 * tables and the ball colours. These are copies, so a later change to m_Palette reaches them only
 * when ComputePlayerColorForms and RecolorBalls run again.
 */
#include "coreengine/math/ColourConversion.h"
#include "powder/App/GameManager.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr std::uint32_t kDefaultPlayerColors[kPlayerColorCount] = {0xFFC81E00u, 0xFF1446BEu, 0xFF508C14u,
                                                                   0xFFFFAA14u};
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Shift 24 picks alpha, 16 red, 8 green and 0 blue. For 0xFFC81E00 a shift of 16 leaves 0xC8, so
// 200 / 255 or about 0.78.
float ChannelToFloat(std::uint32_t dwColor, int nShift)
{
    return static_cast<float>((dwColor >> nShift) & 0xFFu) / 255.0f;
}
} // namespace

void CGameScene::LoadColors()
{
    // Needed first because ParseColorFile reads nothing when there is no game manager.
    SetDefaultPlayerColors();
    ParseColorFile();
    // The third player colour is reserved for pickups in this mode.
    if (m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
        m_Palette[2] = kOpaqueBlack;
    ComputePlayerColorForms();
    RecolorBalls();
}

void CGameScene::SetDefaultPlayerColors()
{
    for (int i = 0; i < kPlayerColorCount; ++i)
        m_Palette[i] = kDefaultPlayerColors[i];
}

void CGameScene::ComputePlayerColorForms()
{
    for (int i = 0; i < kPlayerColorCount; ++i)
    {
        const FloatColorARGB colour{ChannelToFloat(m_Palette[i], 24), ChannelToFloat(m_Palette[i], 16),
                                    ChannelToFloat(m_Palette[i], 8), ChannelToFloat(m_Palette[i], 0)};
        m_afPaletteARGB[i][0] = colour.a;
        m_afPaletteARGB[i][1] = colour.r;
        m_afPaletteARGB[i][2] = colour.g;
        m_afPaletteARGB[i][3] = colour.b;
        float fHue = 0.0f;
        float fLightness = 0.0f;
        float fSaturation = 0.0f;
        RgbToHsl(colour, &fHue, &fLightness, &fSaturation);
        // RgbToHsl returns lightness before saturation, but the table holds hue, saturation,
        // lightness.
        m_afPaletteHSL[i][0] = fHue;
        m_afPaletteHSL[i][1] = fSaturation;
        m_afPaletteHSL[i][2] = fLightness;
    }
}

void CGameScene::RecolorBalls()
{
    if (!m_pPhysics)
        return;
    for (TListNode<CBasicBall*>* pNode = m_pPhysics->m_BallList.GetHead(); pNode; pNode = pNode->pNext)
    {
        CBasicBall* pBall = pNode->value;
        CPowderBall* pPowder = pBall ? pBall->m_pPowder : nullptr;
        // A colour index from a round file is not trusted: outside the palette the colours stay.
        if (!pPowder || !IsPlayerColorIndex(pPowder->m_nColorID))
            continue;
        pPowder->m_dwColor = m_Palette[pPowder->m_nColorID];
        pBall->m_dwColor = pPowder->m_dwColor;
    }
}

// An index outside the palette gives the first colour, whereas RecolorBalls skips such a ball.
std::uint32_t CGameScene::GetPlayerColor(int nColorIndex) const
{
    return m_Palette[IsPlayerColorIndex(nColorIndex) ? nColorIndex : 0];
}
