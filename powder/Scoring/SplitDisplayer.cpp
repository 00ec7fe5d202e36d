/*
 * Draws a split as a centre line with a cross bar at either end. The age sets a factor from 0 to 1
 * that scales the line's length, while the colour stays constant, so the mark opens and closes
 * instead of fading. Drawing goes through the installed line renderer and is skipped when there is
 * none.
 */
#include "powder/Scoring/SplitDisplayer.h"

#include "powder/Scoring/StuntLines.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kBarHalfLength = 10.0f;
constexpr float kDepth = -30.0f;
constexpr float kWidth = 2.0f;

void DrawSegment(IStuntLines& lines, const D3DXVECTOR2& a, const D3DXVECTOR2& b, std::uint32_t dwColor)
{
    const D3DXVECTOR3 points[2] = {D3DXVECTOR3(a.x, a.y, kDepth), D3DXVECTOR3(b.x, b.y, kDepth)};
    lines.AddPolyline(points, 2, dwColor, kWidth);
}
} // namespace

CSplitDisplayer::CSplitDisplayer(const D3DXVECTOR2& vPosition, const D3DXVECTOR2& vDirection)
    : m_vPosition(vPosition), m_vDirection(vDirection)
{
}

void CSplitDisplayer::Update()
{
    CBaseStuntDisplayer::Update();
}

float CSplitDisplayer::GetAlpha() const
{
    // The fade out is tested first. Before it the quotient keeps growing past 1 and the clamp
    // holds it there: with the default times, age 0.125 gives 0.5 and age 1 gives 1.
    const float a = m_fAge > m_fLife - m_fFadeOut ? (m_fLife - m_fAge) / m_fFadeOut : m_fAge / m_fFadeIn;
    return std::clamp(a, 0.0f, 1.0f);
}

void CSplitDisplayer::Render()
{
    IStuntLines* pLines = GetStuntLines();
    if (!pLines)
        return;
    // Half the direction goes to each side of the position, so at factor 1 the direction (40, 0)
    // spans x - 20 to x + 20. The vector must therefore arrive with its full length, not
    // normalised.
    const D3DXVECTOR2 h = m_vDirection * (0.5f * GetAlpha());
    const D3DXVECTOR2& d = m_vDirection;
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y);
    // Without a direction the bars have no orientation of their own: they stand upright.
    const D3DXVECTOR2 n =
        fLength > 0.0f ? D3DXVECTOR2(d.y / fLength, -d.x / fLength) : D3DXVECTOR2(0.0f, 1.0f);
    // The bar runs at right angles to the direction and reaches 10 units to each side, whatever
    // the split's width or the current factor.
    const D3DXVECTOR2 vBar = n * kBarHalfLength;
    const D3DXVECTOR2 vLow = m_vPosition - h;
    const D3DXVECTOR2 vHigh = m_vPosition + h;
    DrawSegment(*pLines, vLow + vBar, vLow - vBar, m_dwColor);
    // A line of no length is not drawn: a zero direction shows only the bars.
    if (h.x != 0.0f || h.y != 0.0f)
        DrawSegment(*pLines, vHigh, vLow, m_dwColor);
    DrawSegment(*pLines, vHigh + vBar, vHigh - vBar, m_dwColor);
}

void CSplitDisplayer::RenderGlow()
{
    Render();
}
