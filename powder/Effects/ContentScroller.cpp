/*
 * Steers a point along a chain of curved segments. NextSegment turns the point's position,
 * direction and speed into the new start and makes the target chosen one segment earlier the new
 * end. Advance places the point for the current progress, then moves the progress on and calls
 * NextSegment once the segment is used up. Reset seeds all of this, and one segment follows
 * another only while m_bInitialised is set.
 */
#include "powder/Effects/ContentScroller.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/math/Random.h"
#include "powder/Effects/RandomUnitVector3.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kStep = 1.0f / 60.0f;
// Limit on the cosine between two headings: 0.8 is about 37 degrees, so an accepted heading lies
// at least that far from the last one and from its opposite.
constexpr float kMostAlike = 0.8f;
constexpr int kHeadingDraws = 10;
constexpr float kTwoPi = 6.28318531f;
constexpr float kTiny = 1e-6f;

float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The vector of unit length, or the zero vector for one without length.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float fLength = Length(v);
    return fLength > kTiny ? v * (1.0f / fLength) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 PerAxis(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.x * b.x, a.y * b.y, a.z * b.z);
}
} // namespace

float CContentScroller::Random() const
{
    return m_pfnRandom ? m_pfnRandom() : DCR_GetRandomUnit();
}

D3DXVECTOR3 CContentScroller::RandomDirection() const
{
    D3DXVECTOR3 v;
    // One statement for each axis fixes the order of the draws as x, y, z.
    v.x = (2.0f * Random() - 1.0f) * m_vExtents.x * m_vAxisWeights.x;
    v.y = (2.0f * Random() - 1.0f) * m_vExtents.y * m_vAxisWeights.y;
    v.z = (2.0f * Random() - 1.0f) * m_vExtents.z * m_vAxisWeights.z;
    return v;
}

void CContentScroller::Reset()
{
    m_vCurrent = D3DXVECTOR3(Random() * m_vExtents.x, Random() * m_vExtents.y, Random() * m_vExtents.z);
    m_vDirection = RandomDirection();
    m_fSegmentLength = 1.0f;
    m_fStartSpeed = m_fMinSpeed + Random() * (m_fMaxSpeed - m_fMinSpeed);
    m_fEndSpeed = m_fMinSpeed + Random() * (m_fMaxSpeed - m_fMinSpeed);
    // At progress 1, NextSegment computes (end - start) x 1 + start, so the first segment sets off
    // at the end speed drawn above.
    m_fProgress = 1.0f;
    m_vNext = m_vCurrent + (1.0f + Random()) * 0.1f * m_vDirection;
    NextSegment();
}

D3DXVECTOR3 CContentScroller::RandomHeading() const
{
    // The 3D draw takes no source, so with m_pfnRandom set the heading stays in the plane even
    // when the extents have depth.
    if (m_vExtents.z > kTiny && !m_pfnRandom)
        return DCR_GetRandomUnitVector3();
    const float fAngle = Random() * kTwoPi;
    return D3DXVECTOR3(std::cos(fAngle), std::sin(fAngle), 0.0f);
}

void CContentScroller::NextSegment()
{
    // Reads the speed reached so far, so it must run before the progress and the end speed are
    // replaced below.
    m_fStartSpeed = (m_fEndSpeed - m_fStartSpeed) * m_fProgress + m_fStartSpeed;
    // Advance places the point before moving the progress on, so the point can be just short of
    // m_vEnd; starting from the point avoids a jump.
    m_vStart = m_vCurrent;
    m_vStartTangent = m_vDirection;
    m_vEnd = m_vNext;
    const D3DXVECTOR3 vLast = Normalised(m_vEndTangent);
    D3DXVECTOR3 vHeading(0.0f, 0.0f, 0.0f);
    // If no draw differs enough, the last one is used anyway. A zero m_vEndTangent gives a dot
    // product of 0 and accepts the first draw.
    for (int i = 0; i < kHeadingDraws; ++i)
    {
        vHeading = RandomHeading();
        if (std::fabs(Dot(Normalised(vHeading), vLast)) <= kMostAlike)
            break;
    }
    vHeading = PerAxis(vHeading, m_vExtents);
    // Extents of (1, 1, 0) have length 1.414, so this factor runs from about 0.035 to 0.283.
    const float fStep = Length(m_vExtents) * (0.025f + 0.175f * Random());
    m_vNext = m_vEnd + fStep * vHeading;
    m_vEndTangent = m_vNext - m_vEnd;
    m_fSegmentLength = 1.0f;
    m_fProgress = 0.0f;
    m_fEndSpeed = m_fMinSpeed + Random() * (m_fMaxSpeed - m_fMinSpeed);
}

void CContentScroller::Advance()
{
    m_fProgress = std::clamp(m_fProgress, 0.0f, m_fSegmentLength);
    const float s = m_fSegmentLength > 0.0f ? m_fProgress / m_fSegmentLength : 1.0f;
    const float s2 = s * s;
    const float s3 = s2 * s;
    m_vCurrent = (2.0f * s3 - 3.0f * s2 + 1.0f) * m_vStart + (s3 - 2.0f * s2 + s) * m_vStartTangent +
                 (-2.0f * s3 + 3.0f * s2) * m_vEnd + (s3 - s2) * m_vEndTangent;
    // The derivative of the position by s. At s = 1 it equals m_vEndTangent, which lets the next
    // segment continue in the same direction.
    m_vDirection = (6.0f * s2 - 6.0f * s) * m_vStart + (3.0f * s2 - 4.0f * s + 1.0f) * m_vStartTangent +
                   (6.0f * s - 6.0f * s2) * m_vEnd + (3.0f * s2 - 2.0f * s) * m_vEndTangent;
    const float fSpeed = ((m_fEndSpeed - m_fStartSpeed) * m_fProgress + m_fStartSpeed) * m_fSpeedScale;
    // The point keeps an even speed on its path; where the path stands still (a segment without
    // length) the progress moves on undivided rather than dividing by nothing.
    const float fPace = Length(m_vDirection);
    // Progress counts in s, not in distance, hence the division: speed 0.015 at pace 0.1 adds 0.15
    // / 60 = 0.0025.
    m_fProgress += (fPace > kTiny ? fSpeed / fPace : fSpeed) * kStep;
    if (m_fProgress >= m_fSegmentLength && m_bInitialised)
        NextSegment();
}

void CContentScroller::DrawPath() const
{
    CDebugDraw* pDraw = GetDeviceDebugDraw();
    CGraphicsDevice* pDevice = GetGraphicsDevice();
    if (!pDraw || !pDevice)
        return;
    const float fWidth = static_cast<float>(pDevice->GetBackBufferDesc().Width);
    const float fHeight = static_cast<float>(pDevice->GetBackBufferDesc().Height);
    // Maps 0 to the middle of the back buffer; at a width of 1000, x = 1 lands on 1 + 750 = 751.
    const auto onScreen = [&](const D3DXVECTOR3& v)
    { return D3DXVECTOR2(v.x + (0.25f * v.x + 0.5f) * fWidth, v.y + (0.25f * v.y + 0.5f) * fHeight); };
    // 21 pieces need 22 points, hence the inclusive loop. The weights must match those in Advance,
    // or the drawn path parts from the point.
    constexpr int kPieces = 21;
    float afPoints[2 * (kPieces + 1)];
    for (int i = 0; i <= kPieces; ++i)
    {
        const float s = static_cast<float>(i) / kPieces;
        const float s2 = s * s;
        const float s3 = s2 * s;
        const D3DXVECTOR3 v = (2.0f * s3 - 3.0f * s2 + 1.0f) * m_vStart +
                              (s3 - 2.0f * s2 + s) * m_vStartTangent + (-2.0f * s3 + 3.0f * s2) * m_vEnd +
                              (s3 - s2) * m_vEndTangent;
        const D3DXVECTOR2 p = onScreen(v);
        afPoints[2 * i] = p.x;
        afPoints[2 * i + 1] = p.y;
    }
    pDraw->AddPolygon(nullptr, afPoints, kPieces + 1, 0xFFFFFFFFu, 1.0f, 1.0f, FALSE, TRUE);
    const D3DXVECTOR2 vAt = onScreen(m_vCurrent);
    pDraw->AddCircle(nullptr, vAt, 5.0f, 12, 0xFFFFFF00u, 1.0f, FALSE, TRUE);
    const D3DXVECTOR3 vHeading = Normalised(m_vDirection);
    const float afHeading[4] = {vAt.x, vAt.y, vAt.x + 10.0f * vHeading.x, vAt.y + 10.0f * vHeading.y};
    pDraw->AddPolygon(nullptr, afHeading, 2, 0xFF00FF00u, 1.0f, 1.0f, FALSE, TRUE);
}
