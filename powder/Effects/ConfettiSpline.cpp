/*
 * Evaluates key-framed curves by moving a remembered cursor to the segment around x and blending
 * its two keys. Keys must be added in rising time, since the search relies on that order.
 */
#include "powder/Effects/ConfettiSpline.h"

#include <cmath>

template <typename TValue> TValue TKeySpline<TValue>::Evaluate(float x)
{
    const int n = m_Times.GetSize();
    if (n == 0)
        return TValue();
    int c = static_cast<int>(m_nCursor) < n ? static_cast<int>(m_nCursor) : n - 1;
    while (m_Times[c] > x && c > 0)
        --c;
    m_nCursor = static_cast<std::uint32_t>(c);
    if (m_Times[c] > x)
        return m_Values[c];
    while (c + 1 < n && x > m_Times[c + 1])
        ++c;
    m_nCursor = static_cast<std::uint32_t>(c);
    if (c == n - 1)
        return m_Values[n - 1];
    const float fSpan = m_Times[c + 1] - m_Times[c];
    // Two keys at one time would divide by zero; s = 1 takes the later one.
    const float s = fSpan > 0.0f ? (x - m_Times[c]) / fSpan : 1.0f;
    // Tangents are per segment, not per unit of time. Values 0, 10, 40 at times 0, 1, 2 give m0 =
    // 0 and m1 = 20, so x = 0.5 yields 5 - 2.5 = 2.5.
    const TValue m0 = c > 0 ? (m_Values[c + 1] - m_Values[c - 1]) * 0.5f : TValue();
    const TValue m1 = c + 2 < n ? (m_Values[c + 2] - m_Values[c]) * 0.5f : TValue();
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return m_Values[c] * h00 + m0 * h10 + m_Values[c + 1] * h01 + m1 * h11;
}

void TVectorSpline::AddNormalizedKey(float fTime, const D3DXVECTOR3& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    AddKey(fTime, fLength > 0.0f ? v / fLength : v);
}

template struct TKeySpline<float>;
template struct TKeySpline<D3DXVECTOR3>;
