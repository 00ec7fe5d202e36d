/*
 * Keeps an LED screen's tones and outlines its mesh for debugging. A tone lives in two places, the
 * table of rounds and the values shown now, and SetRoundTone writes both together. DeriveTones
 * builds the low and mid tones from the high one shown now, so the high tone has to be set before
 * it is called.
 */
#include "powder/Effects/LEDScreen.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/math/ColourConversion.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>

int CurrentRoundIndex()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_nCurrentRound : 0;
}

// The screen owns its mesh and tone target; copying is deleted, so each is freed once.
CLEDScreen::~CLEDScreen()
{
    delete m_pMesh;
    delete m_pToneTarget;
}

void CLEDScreen::SetRoundTone(int nTone, const float afHLS[3])
{
    const int nRound = CurrentRoundIndex();
    if (nTone < 0 || nTone >= SCREEN_TONE_COUNT || nRound < 0 || nRound >= m_RoundTones.GetSize())
        return;
    for (int i = 0; i < 3; ++i)
    {
        m_RoundTones[nRound].afTones[nTone][i] = afHLS[i];
        m_afTones[nTone][i] = afHLS[i];
    }
}

void CLEDScreen::DeriveTones()
{
    const float fHue = m_afTones[SCREEN_TONE_HIGH][0];
    const float fLightness = m_afTones[SCREEN_TONE_HIGH][1];
    const float fSaturation = m_afTones[SCREEN_TONE_HIGH][2];
    // Clamped at zero so the root stays a number. For the high tone (179, 0.52, 0.18) the root is
    // about 0.42: mid becomes (179, 0.26, 0.42) and low (179, 0.05, 0.126).
    const float fRoot = std::sqrt(std::max(fSaturation, 0.0f));
    const float afMid[3] = {fHue, fLightness * 0.5f, fRoot};
    const float afLow[3] = {fHue, 0.05f, 0.7f * std::min(fRoot, fSaturation)};
    SetRoundTone(SCREEN_TONE_LOW, afLow);
    SetRoundTone(SCREEN_TONE_MID, afMid);
}

D3DCOLOR CLEDScreen::GetToneColor(int nTone) const
{
    // An index outside the tones leaves this opaque black.
    FloatColorARGB colour{1.0f, 0.0f, 0.0f, 0.0f};
    if (nTone >= 0 && nTone < SCREEN_TONE_COUNT)
        HSLToRGB(&colour, m_afTones[nTone][0], m_afTones[nTone][1], m_afTones[nTone][2]);
    return ColorToD3DCOLOR(colour);
}

void CLEDScreen::DrawOutline() const
{
    CDebugDraw* pDraw = GetDeviceDebugDraw();
    CGraphicsDevice* pDevice = GetGraphicsDevice();
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pDraw || !pDevice || !pScene || !m_pMesh || !m_pMesh->GetVertices() || !m_pMesh->GetIndices())
        return;
    const float fWidth = static_cast<float>(pDevice->GetBackBufferDesc().Width);
    const float fHeight = static_cast<float>(pDevice->GetBackBufferDesc().Height);
    D3DXMATRIX transform;
    // World first, then view and projection, as row vectors need.
    D3DXMatrixMultiply(&transform, &m_pMesh->m_matWorld, &pScene->m_matViewProj);
    const TRenderVertex* pVertices = m_pMesh->GetVertices();
    const std::uint16_t* pIndices = m_pMesh->GetIndices();
    for (unsigned t = 0; t < m_pMesh->GetTriangleCount(); ++t)
    {
        float afPoints[8];
        for (int k = 0; k < 4; ++k)
        {
            // The fourth point repeats the first corner, which closes the triangle's outline.
            const TRenderVertex& v = pVertices[pIndices[3 * t + (k % 3)]];
            D3DXVECTOR4 p;
            const D3DXVECTOR3 position(v.x, v.y, v.z);
            D3DXVec3Transform(&p, &position, &transform);
            // Keeps the divisions below away from zero when a corner lies in the camera's plane.
            const float w = std::fabs(p.w) > 1e-6f ? p.w : 1e-6f;
            // Maps -1 to 1 onto pixels, with y turned over because screen rows count downwards: x
            // / w of 0.5 on a width of 800 gives 600.
            afPoints[2 * k] = (1.0f + p.x / w) * fWidth * 0.5f;
            afPoints[2 * k + 1] = (1.0f - p.y / w) * fHeight * 0.5f;
        }
        pDraw->AddPolygon(nullptr, afPoints, 4, 0xFFFFFFFFu, 2.0f, 1.0f, FALSE, TRUE);
    }
}
