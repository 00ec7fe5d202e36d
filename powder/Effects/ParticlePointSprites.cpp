#include "powder/Effects/ParticlePointSprites.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// The techniques that draw each record as a square quad (QuadVertex in the effect).
constexpr const char* kSquareTechniques[] = {"Liquid_FinalBlend", "ShadowMap",       "PaintMap",
                                             "HeightMap",         "Standard",        "PostScene_Standard",
                                             "GlowMap",           "ClipOnGlow",      "ClipOnHeighMap",
                                             "ConfettiGlow",      "Liquid_GlowPass", "SparkleGlow"};
// A record's square reaches twice its size either way.
constexpr float kSideInSizes = 4.0f;
// How far a sprite may stray from its quad, in pixels.
constexpr float kMostStray = 0.5f;

// The least w of the box's corners (w is linear in the position, so it is least at one of them).
float LeastW(const D3DXMATRIX& m, const TQuadBounds& box)
{
    float fLeast = 1e30f;
    for (int i = 0; i < 8; ++i)
    {
        const float x = (i & 1) ? box.vMax.x : box.vMin.x;
        const float y = (i & 2) ? box.vMax.y : box.vMin.y;
        const float z = (i & 4) ? box.vMax.z : box.vMin.z;
        fLeast = std::min(fLeast, x * m._14 + y * m._24 + z * m._34 + m._44);
    }
    return fLeast;
}
} // namespace

float PointScaleOf(const D3DXMATRIX& viewProjection, const D3DVIEWPORT9& view)
{
    return kSideInSizes * std::fabs(viewProjection._11) * 0.5f * static_cast<float>(view.Width);
}

TPointSpriteFit PointSpriteFitOf(const D3DXMATRIX& m, const D3DVIEWPORT9& view, const TQuadBounds& box,
                                 float fLargestSize)
{
    const float fLeastW = LeastW(m, box);
    if (!(fLeastW > 0.0f) || box.IsEmpty())
        return {-1.0f, 0.0f};
    const float fHalfWidth = 0.5f * static_cast<float>(view.Width);
    const float fHalfHeight = 0.5f * static_cast<float>(view.Height);
    // Pixels a world unit spans at w = 1: along x on screen, along y, and across (a turned view).
    const float fAlongX = std::fabs(m._11) * fHalfWidth;
    const float fAlongY = std::fabs(m._22) * fHalfHeight;
    const float fAcross = std::fabs(m._12) * fHalfHeight + std::fabs(m._21) * fHalfWidth;
    const float fLargestSide = kSideInSizes * fLargestSize * fAlongX / fLeastW;
    if (fAlongX <= 0.0f)
        return {-1.0f, 0.0f};
    // A tilted view changes w across a square: its far side shrinks against its near one.
    const float fTilt = (std::fabs(m._14) + std::fabs(m._24)) * kSideInSizes * fLargestSize / fLeastW;
    const float fShape = (std::fabs(fAlongX - fAlongY) + fAcross) / fAlongX + fTilt;
    return {fLargestSide, fLargestSide * fShape};
}

void CParticlePointSprites::Init(CBaseEffect* pEffect)
{
    m_Twins.clear();
    if (!pEffect)
        return;
    for (const char* pszName : kSquareTechniques)
    {
        const D3DXHANDLE quads = pEffect->GetTechniqueByName(pszName);
        const D3DXHANDLE points = pEffect->GetTechniqueByName((std::string(pszName) + "_Points").c_str());
        if (quads && points)
            m_Twins.push_back({quads, points});
    }
}

void CParticlePointSprites::BeginPass(CBaseEffect& effect, const D3DXMATRIX& viewProjection,
                                      const D3DVIEWPORT9& view, float fMaxPointSize)
{
    m_ViewProjection = viewProjection;
    m_View = view;
    m_fMaxPointSize = fMaxPointSize;
    m_fPointScale = PointScaleOf(viewProjection, view);
    effect.SetFloat(effect.GetParameterByName("PointScale"), m_fPointScale);
}

D3DXHANDLE CParticlePointSprites::PointTechniqueFor(D3DXHANDLE technique, const TQuadBounds& box,
                                                    float fLargestSize) const
{
    if (!m_bEnabled || !technique)
        return nullptr;
    const auto twin =
        std::find_if(m_Twins.begin(), m_Twins.end(), [&](const TTwin& t) { return t.quads == technique; });
    if (twin == m_Twins.end())
        return nullptr;
    const TPointSpriteFit fit = PointSpriteFitOf(m_ViewProjection, m_View, box, fLargestSize);
    if (fit.fLargestSide < 0.0f || fit.fLargestSide > m_fMaxPointSize || fit.fStray > kMostStray)
        return nullptr;
    return twin->points;
}
