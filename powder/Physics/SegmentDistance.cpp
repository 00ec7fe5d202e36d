/*
 * Measures how near a straight motion comes to one segment of a line object, and where on both
 * that happens. For directions that are not parallel, the crossing of the carrying lines is
 * clamped onto the segment and the motion is then measured against that point; parallel ones are
 * handled by projection.
 */
#include "powder/Physics/LineObject.h"

#include <cfloat>
#include <cmath>

namespace
{

// Bound on the cross product of the two directions, which for unit vectors is the sine of their
// angle.
constexpr float kParallelLimit = 1e-6f;

float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

struct TMotionApproach
{
    float fParam;
    float fDistance;
};

// Closest approach of the motion M0 + m u, u in [0, r], to the point Q.
TMotionApproach ApproachToPoint(const D3DXVECTOR2& vStart, const D3DXVECTOR2& vDir, float fLength,
                                const D3DXVECTOR2& q)
{
    const D3DXVECTOR2 toQ = q - vStart;
    const float u = vDir.x * toQ.x + vDir.y * toQ.y;
    if (u > fLength)
        return {1.0f, Length(vStart + vDir * fLength - q)};
    if (u <= 0.0f)
        return {0.0f, Length(toQ)};
    // Here 0 < u <= fLength, so the division is by a positive length.
    return {u / fLength, Length(q - (vStart + vDir * u))};
}

} // namespace

// Both directions must be unit vectors, as dot products are compared with lengths. The segment
// position is a length, the motion parameter a fraction: moving 10 along x from (0, 0) past a
// segment going up 6 from (4, -3) gives 3, 0.4 and distance 0.
float CLineObject::SegmentDistance(std::uint32_t i, const D3DXVECTOR2& vStart, const D3DXVECTOR2& vDir,
                                   float fLength, float* pfSegmentPos, float* pfMotionParam) const
{
    float fSegmentPos = 0.0f;
    float fMotionParam = 0.0f;
    // A rejected index leaves this result and writes zeros to the outputs supplied.
    float fResult = FLT_MAX;
    if (CheckSegmentIndex(i))
    {
        const D3DXVECTOR2& s0 = m_pPoints[i];
        const D3DXVECTOR2& d = m_pDirections[i];
        const float fSegLength = m_pLengths[i];
        const D3DXVECTOR2 w = vStart - s0;
        if (std::fabs(vDir.x * d.y - vDir.y * d.x) > kParallelLimit)
        {
            // Where the two carrying lines meet, measured along the segment, clamped onto it.
            const float s = (vDir.y * w.x - vDir.x * w.y) / (d.x * vDir.y - vDir.x * d.y);
            D3DXVECTOR2 q;
            if (s >= fSegLength)
            {
                q = m_pPoints[i + 1];
                fSegmentPos = fSegLength;
            }
            else if (s <= 0.0f)
            {
                q = s0;
                fSegmentPos = 0.0f;
            }
            else
            {
                q = s0 + d * s;
                fSegmentPos = s;
            }
            const TMotionApproach approach = ApproachToPoint(vStart, vDir, fLength, q);
            fMotionParam = approach.fParam;
            fResult = approach.fDistance;
        }
        else
        {
            // Where the motion's start projects onto the segment's line, measured from s0.
            const float g = d.x * w.x + d.y * w.y;
            if (g > fSegLength)
            {
                fSegmentPos = fSegLength;
                fResult = Length(vStart - m_pPoints[i + 1]);
            }
            else if (fLength + g < 0.0f)
            {
                fMotionParam = 1.0f;
                fResult = Length(vStart + vDir * fLength - s0);
            }
            else
            {
                fSegmentPos = g;
                // With d of unit length, the cross product is the perpendicular distance from the
                // start to the segment's line.
                fResult = std::fabs(d.x * w.y - d.y * w.x);
            }
        }
    }
    if (pfSegmentPos)
        *pfSegmentPos = fSegmentPos;
    if (pfMotionParam)
        *pfMotionParam = fMotionParam;
    return fResult;
}
