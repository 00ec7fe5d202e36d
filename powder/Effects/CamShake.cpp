/*
 * Builds a shake's keys once in the constructor and then plays them back by time. The first loop
 * lays down times and offsets, the second derives tangents from neighbouring offsets, and Update
 * finds the gap holding the elapsed time and interpolates there. The three key arrays run in
 * parallel, one entry per key.
 */
#include "powder/Effects/CamShake.h"

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXMathConstants.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"

namespace
{
// The first gap is half the nominal length shared out over the gaps; each later one is 30 % longer,
// and every gap is drawn between 0.4 and 1.2 of its nominal size.
constexpr float kFirstGapShare = 0.5f;
constexpr float kGapGrowth = 1.3f;
constexpr float kGapLow = 0.4f;
constexpr float kGapSpread = 0.8f;
constexpr float kAmplitudeDecay = 0.9f;
} // namespace

CamShake::CamShake(float fAmplitude, float fDuration, int nCount, int bLookAt)
    : m_fDuration(fDuration), m_fAmplitude(fAmplitude), m_nKeyCount(nCount + 2), m_bLookAt(bLookAt)
{
    // A negative count still leaves the two end keys.
    if (m_nKeyCount < 2)
        m_nKeyCount = 2;
    const int n = m_nKeyCount;
    float t = 0.0f;
    // With 3 inner keys there are 4 gaps and the first share is 0.125; at least two keys keep the
    // divisor above zero.
    float q = kFirstGapShare / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i)
    {
        D3DXVECTOR3 vKey(0.0f, 0.0f, 0.0f);
        if (i != 0 && i != n - 1)
        {
            vKey = RandomOffset();
            // Inner keys from an amplitude of 10 get 10, 9 and 8.1.
            m_fAmplitude *= kAmplitudeDecay;
        }
        m_KeyOffsets.Add(vKey);
        m_KeyTimes.Add(t);
        t += fDuration * q * (kGapLow + kGapSpread * DCR_GetRandomUnit());
        q *= kGapGrowth;
    }
    // The drawn gaps decide the real length, so the nominal one is replaced by the last key's
    // time.
    m_fDuration = m_KeyTimes[n - 1];
    for (int i = 0; i < n; ++i)
    {
        D3DXVECTOR3 vTangent(0.0f, 0.0f, 0.0f);
        if (i != 0 && i != n - 1)
            vTangent = m_KeyOffsets[i + 1] - m_KeyOffsets[i - 1];
        m_KeyTangents.Add(vTangent);
    }
}

D3DXVECTOR3 CamShake::RandomOffset() const
{
    const float a = DCR_GetRandomUnit() * 2.0f * D3DX_PI;
    return D3DXVECTOR3(m_fAmplitude * FastCos(a), m_fAmplitude * FastSin(a), 0.0f);
}

void CamShake::Update(float fFrameStep)
{
    m_fElapsed += fFrameStep;
    if (m_fElapsed >= m_fDuration)
    {
        m_vOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_fElapsed = m_fDuration;
        return;
    }
    for (int i = 0; i + 1 < m_KeyTimes.GetSize(); ++i)
    {
        const float t0 = m_KeyTimes[i];
        const float t1 = m_KeyTimes[i + 1];
        // The open lower end skips gaps of zero length, so the division below cannot be by zero.
        if (t0 < m_fElapsed && m_fElapsed <= t1)
        {
            const float s = (m_fElapsed - t0) / (t1 - t0);
            D3DXVec3Hermite(&m_vOffset, &m_KeyOffsets[i], &m_KeyTangents[i], &m_KeyOffsets[i + 1],
                            &m_KeyTangents[i + 1], s);
            return;
        }
    }
}
