/*
 * Squared distances between a segment, its points and an axis-aligned box, without square roots.
 * The box query first clips the segment against both axes to detect contact, then takes the least
 * of six candidates: each end point to the box, each corner to the segment.
 */
#include "powder/Physics/SegmentBoxDistance.h"

namespace
{

// Per axis, the gap to the nearer face, or 0 between the faces; needs lo <= hi.
float PointBoxDistanceSq(const D3DXVECTOR2& p, const D3DXVECTOR2& lo, const D3DXVECTOR2& hi)
{
    const float dx = p.x < lo.x ? lo.x - p.x : (p.x > hi.x ? p.x - hi.x : 0.0f);
    const float dy = p.y < lo.y ? lo.y - p.y : (p.y > hi.y ? p.y - hi.y : 0.0f);
    return dx * dx + dy * dy;
}

// Narrows [t0, t1] to where a + t d lies within [lo, hi] on one axis; false when nothing is left.
bool ClipToSlab(float a, float d, float lo, float hi, float& t0, float& t1)
{
    // Constant on this axis: division by zero is avoided, and the start decides for the whole
    // segment, faces included.
    if (d == 0.0f)
        return a >= lo && a <= hi;
    float tEnter = (lo - a) / d;
    float tLeave = (hi - a) / d;
    // A negative d meets hi first: a = 4, d = -4, slab 1 to 3 gives 0.75 and 0.25, swapped here.
    if (tEnter > tLeave)
    {
        const float t = tEnter;
        tEnter = tLeave;
        tLeave = t;
    }
    if (tEnter > t0)
        t0 = tEnter;
    if (tLeave < t1)
        t1 = tLeave;
    return t0 <= t1;
}

bool SegmentMeetsBox(const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXVECTOR2& lo, const D3DXVECTOR2& hi)
{
    float t0 = 0.0f;
    float t1 = 1.0f;
    // The y clip narrows what x left, so both must hold at the same t.
    return ClipToSlab(a.x, b.x - a.x, lo.x, hi.x, t0, t1) && ClipToSlab(a.y, b.y - a.y, lo.y, hi.y, t0, t1);
}

float Smaller(float a, float b)
{
    return a < b ? a : b;
}

} // namespace

float PointSegmentDistanceSq(const D3DXVECTOR2& p, const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const D3DXVECTOR2 d = b - a;
    const D3DXVECTOR2 ap = p - a;
    const float fLengthSq = d.x * d.x + d.y * d.y;
    // A zero-length segment keeps t at 0, which measures to a.
    float t = fLengthSq > 0.0f ? (ap.x * d.x + ap.y * d.y) / fLengthSq : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const D3DXVECTOR2 off = ap - d * t;
    return off.x * off.x + off.y * off.y;
}

float SegmentBoxDistanceSq(const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXVECTOR2& lo,
                           const D3DXVECTOR2& hi)
{
    // A segment crossing the box with both ends outside would otherwise get a positive distance.
    if (SegmentMeetsBox(a, b, lo, hi))
        return 0.0f;
    float fBest = Smaller(PointBoxDistanceSq(a, lo, hi), PointBoxDistanceSq(b, lo, hi));
    fBest = Smaller(fBest, PointSegmentDistanceSq(lo, a, b));
    fBest = Smaller(fBest, PointSegmentDistanceSq(hi, a, b));
    fBest = Smaller(fBest, PointSegmentDistanceSq(D3DXVECTOR2(lo.x, hi.y), a, b));
    fBest = Smaller(fBest, PointSegmentDistanceSq(D3DXVECTOR2(hi.x, lo.y), a, b));
    return fBest;
}
