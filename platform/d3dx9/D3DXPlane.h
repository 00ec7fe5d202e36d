#pragma once

#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

// Plane a x + b y + c z + d = 0; (a, b, c) is its normal. Default construction zero-fills.
struct D3DXPLANE
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    constexpr D3DXPLANE() = default;
    constexpr explicit D3DXPLANE(const float* values) : a(values[0]), b(values[1]), c(values[2]), d(values[3])
    {
    }
    constexpr D3DXPLANE(float fa, float fb, float fc, float fd) : a(fa), b(fb), c(fc), d(fd) {}

    operator float*() { return &a; }
    operator const float*() const { return &a; }

    constexpr D3DXPLANE& operator*=(float f)
    {
        a *= f;
        b *= f;
        c *= f;
        d *= f;
        return *this;
    }
    constexpr D3DXPLANE& operator/=(float f)
    {
        a /= f;
        b /= f;
        c /= f;
        d /= f;
        return *this;
    }

    constexpr D3DXPLANE operator+() const { return *this; }
    constexpr D3DXPLANE operator-() const { return {-a, -b, -c, -d}; }
    constexpr D3DXPLANE operator*(float f) const { return {a * f, b * f, c * f, d * f}; }
    constexpr D3DXPLANE operator/(float f) const { return {a / f, b / f, c / f, d / f}; }
    friend constexpr D3DXPLANE operator*(float f, const D3DXPLANE& p) { return p * f; }

    constexpr bool operator==(const D3DXPLANE& p) const
    {
        return a == p.a && b == p.b && c == p.c && d == p.d;
    }
    constexpr bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

typedef D3DXPLANE* LPD3DXPLANE;

// a x + b y + c z + d w.
inline float D3DXPlaneDot(const D3DXPLANE* pP, const D3DXVECTOR4* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d * pV->w;
}

// Signed distance (in units of the normal's length) of a point: a x + b y + c z + d.
inline float D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d;
}

// a x + b y + c z: the plane normal against a direction.
inline float D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}

inline D3DXPLANE* D3DXPlaneScale(D3DXPLANE* pOut, const D3DXPLANE* pP, float s)
{
    *pOut = *pP * s;
    return pOut;
}

// Scales the plane so that its normal has unit length; a plane with a zero normal becomes all zero.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP);

// Point where the line through pV1 and pV2 meets the plane, or null (pOut untouched) when the line is
// parallel to it.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                    const D3DXVECTOR3* pV2);

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal);

// Plane through three points, normal (p2 - p1) x (p3 - p1) normalised.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                               const D3DXVECTOR3* pV3);

// Transforms a normalised plane; pM must be the inverse transpose of the point transform.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM);
