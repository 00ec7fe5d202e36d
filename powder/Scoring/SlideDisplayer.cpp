/*
 * Turns a powder group's trail into a line that fades along its length and over time. The
 * constructor copies the points and picks the colour once, so later drawing no longer needs the
 * group. Each render combines the age fade with a per-segment fade and sends the segments to the
 * installed line renderer.
 */
#include "powder/Scoring/SlideDisplayer.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoringRules.h"
#include "powder/Scoring/StuntLines.h"

#include <algorithm>

namespace
{
constexpr float kTrailDepth = 26.0f;
constexpr float kWidth = 3.0f;
// The first part of the trail fades in over this share of its length.
constexpr float kHeadShare = 0.95f;
// This is 1 / (1 - kHeadShare), which makes the head ramp start at 0 and meet the rest of the
// trail without a jump; change the two together.
constexpr float kHeadRamp = 20.0f;

// The colour of the group's last powder ball that is not a bomb, lightened; the base colour when
// there is none.
std::uint32_t TrailColor(const CPowderGroup& group, std::uint32_t dwColor)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    for (const CPowderBall* pPowder : group.m_Powders)
    {
        // The loop does not stop at a match, so a later ball overwrites the colour of an earlier
        // one.
        if (pPowder && !pPowder->IsBomb() && pScene)
            dwColor = pScene->GetPlayerColor(pPowder->m_nColorID);
    }
    return LightenHalfway(dwColor);
}
} // namespace

CSlideDisplayer::CSlideDisplayer(const CPowderGroup& group, float fReach)
{
    const DynArray<D3DXVECTOR2>& trail = group.m_Trail;
    const float fReachSq = fReach * fReach;
    for (int i = 0; i < trail.GetSize(); ++i)
    {
        // Measured from the first point for the whole path, so a trail that curls back loses its
        // near points there too. A reach of 0 drops nothing, because no square is below 0.
        if (DistanceSquared(trail[i], trail[0]) < fReachSq)
            continue;
        m_Trail.Add(D3DXVECTOR3(trail[i].x, trail[i].y, kTrailDepth));
    }
    m_dwColor = TrailColor(group, m_dwColor);
}

float CSlideDisplayer::GetAlpha() const
{
    float a = 1.0f;
    if (m_fFadeIn > m_fAge)
        a = m_fAge / m_fFadeIn;
    // With the default times the fade out starts at age 1.55, and age 1.675 gives about 0.5. Past
    // the end of life the value goes negative, which GetSegmentAlpha clamps.
    if (m_fAge > m_fLife - m_fFadeOut)
        a = (m_fLife - m_fAge) / m_fFadeOut;
    return a;
}

int CSlideDisplayer::GetSegmentAlpha(int i) const
{
    const float n = static_cast<float>(m_Trail.GetSize());
    const float t = 1.0f - static_cast<float>(i) / n;
    // With 40 points, segment 0 has t = 1 and f of about 0, segment 1 has t = 0.975 and f = 0.475,
    // and from segment 2 on f is simply t, falling towards the end of the trail.
    const float f = t > kHeadShare ? (1.0f - (t - kHeadShare) * kHeadRamp) * kHeadShare : t;
    return static_cast<int>(std::clamp(f * GetAlpha(), 0.0f, 1.0f) * 255.0f);
}

void CSlideDisplayer::Render()
{
    IStuntLines* pLines = GetStuntLines();
    if (!pLines)
        return;
    for (int i = 0; i + 1 < m_Trail.GetSize(); ++i)
    {
        const auto nAlpha = static_cast<std::uint32_t>(GetSegmentAlpha(i)) & 0xFFu;
        const std::uint32_t dwColor = (m_dwColor & 0x00FFFFFFu) | (nAlpha << 24);
        // A polyline takes a single colour, so each pair of neighbouring points is sent separately
        // to carry its own alpha.
        pLines->AddPolyline(&m_Trail[i], 2, dwColor, kWidth);
    }
}

void CSlideDisplayer::RenderGlow()
{
    Render();
}
