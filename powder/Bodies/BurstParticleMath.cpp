/*
 * Turns the three balls of a body's triangle into starting values for thrown particles: a mean
 * colour, an interpolated position and velocity, and a capped vector. The functions keep no state
 * and read the balls directly, so all three ball pointers must be set.
 */
#include "powder/Bodies/BurstParticleMath.h"

#include "coreengine/math/ColourConversion.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"

#include <cmath>

std::uint32_t MeanElementColor(const CBallAreaElement& element, bool bDimmed)
{
    std::uint32_t anSum[3] = {0, 0, 0};
    for (const CBasicBall* pBall : {element.m_pBall0, element.m_pBall1, element.m_pBall2})
    {
        D3DCOLOR dwColor = pBall->m_dwColor;
        if (bDimmed)
            ScaleColorThreeQuarters(&dwColor);
        // Sums blue, green and red in that order; alpha is left out because the result is opaque
        // anyway.
        for (int c = 0; c < 3; ++c)
            anSum[c] += (dwColor >> (8 * c)) & 0xFFu;
    }
    return 0xFF000000u | (anSum[2] / 3) << 16 | (anSum[1] / 3) << 8 | anSum[0] / 3;
}

TElementPoint ElementPointAt(const CBallAreaElement& element, float w1, float w2)
{
    const CBasicBall& a = *element.m_pBall0;
    const CBasicBall& b = *element.m_pBall1;
    const CBasicBall& c = *element.m_pBall2;
    TElementPoint point;
    point.vPos = a.m_vPos + (b.m_vPos - a.m_vPos) * w1 + (c.m_vPos - a.m_vPos) * w2;
    point.vVel = a.m_vVel + (b.m_vVel - a.m_vVel) * w1 + (c.m_vVel - a.m_vVel) * w2;
    point.fMeanRadius = (a.m_fRadius + b.m_fRadius + c.m_fRadius) / 3.0f;
    return point;
}

D3DXVECTOR2 ShortenedTo(const D3DXVECTOR2& v, float fMaxLength)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y);
    // With a cap of 2.5, (3, 4) has length 5 and becomes (1.5, 2). For a cap of zero or more, a
    // zero vector skips the division.
    return fLength > fMaxLength ? v * (fMaxLength / fLength) : v;
}
