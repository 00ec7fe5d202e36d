/*
 * Implements the vector operations that are too long to inline, for two, three and four
 * components. The interpolation and normalising formulas are written once as templates, and the
 * transforms share one row-vector product; the public functions only dereference their pointers,
 * choose the w to feed in and store the result. The helpers return by value, so the inputs are
 * fully read before *pOut is written, which is what lets the output alias an input.
 */
#include "platform/d3dx9/D3DXVectorFunctions.h"

#include <cmath>

namespace
{
// The caller passes the squared length, which keeps the template independent of the number of
// components. For (3, 4) it receives 25 and returns (0.6, 0.8).
template <typename V> V Normalized(const V& v, float lengthSquared)
{
    // A zero vector has no direction; D3DX gives zero rather than dividing by zero.
    if (lengthSquared == 0.0f)
        return V();
    return v / std::sqrt(lengthSquared);
}

template <typename V> V Hermite(const V& v1, const V& t1, const V& v2, const V& t2, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h2 = s3 - 2.0f * s2 + s;
    const float h3 = -2.0f * s3 + 3.0f * s2;
    const float h4 = s3 - s2;
    return v1 * h1 + t1 * h2 + v2 * h3 + t2 * h4;
}

// The polynomial is built at twice its size and halved at the end. At s = 0 only v1 * 2 remains,
// and at s = 1 the terms collapse to v2 * 2. At s = 0.5 the weights of v0 to v3 are -0.0625,
// 0.5625, 0.5625 and -0.0625.
template <typename V> V CatmullRom(const V& v0, const V& v1, const V& v2, const V& v3, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (v1 * 2.0f + (v2 - v0) * s + (v0 * 2.0f - v1 * 5.0f + v2 * 4.0f - v3) * s2 +
            (v1 * 3.0f - v0 - v2 * 3.0f + v3) * s3) *
           0.5f;
}

// The weights are 1 - f - g, f and g, so f = g = 0.25 takes half of v1 and a quarter of each other
// point. Nothing is clamped: a negative weight lands outside the triangle.
template <typename V> V BaryCentric(const V& v1, const V& v2, const V& v3, float f, float g)
{
    return v1 + (v2 - v1) * f + (v3 - v1) * g;
}

// Each result component is the row vector's dot product with one matrix column. The fourth row is
// scaled by w, so w = 1 adds the translation and w = 0 drops it.
D3DXVECTOR4 RowTimesMatrix(float x, float y, float z, float w, const D3DXMATRIX& m)
{
    return D3DXVECTOR4(
        x * m._11 + y * m._21 + z * m._31 + w * m._41, x * m._12 + y * m._22 + z * m._32 + w * m._42,
        x * m._13 + y * m._23 + z * m._33 + w * m._43, x * m._14 + y * m._24 + z * m._34 + w * m._44);
}
} // namespace

// --- 2D ---

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV)
{
    *pOut = Normalized(*pV, D3DXVec2LengthSq(pV));
    return pOut;
}

D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pT1,
                             const D3DXVECTOR2* pV2, const D3DXVECTOR2* pT2, float s)
{
    *pOut = Hermite(*pV1, *pT1, *pV2, *pT2, s);
    return pOut;
}

D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV0, const D3DXVECTOR2* pV1,
                                const D3DXVECTOR2* pV2, const D3DXVECTOR2* pV3, float s)
{
    *pOut = CatmullRom(*pV0, *pV1, *pV2, *pV3, s);
    return pOut;
}

D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,
                                 const D3DXVECTOR2* pV3, float f, float g)
{
    *pOut = BaryCentric(*pV1, *pV2, *pV3, f, g);
    return pOut;
}

D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    *pOut = RowTimesMatrix(pV->x, pV->y, 0.0f, 1.0f, *pM);
    return pOut;
}

D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    // For example, a product with x = 4, y = 2 and w = 2 yields (2, 1).
    const D3DXVECTOR4 r = RowTimesMatrix(pV->x, pV->y, 0.0f, 1.0f, *pM);
    *pOut = D3DXVECTOR2(r.x / r.w, r.y / r.w);
    return pOut;
}

D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM)
{
    // A w of 0 removes the fourth row. There is no divide and no normalising, so a scaling matrix
    // changes the length.
    const D3DXVECTOR4 r = RowTimesMatrix(pV->x, pV->y, 0.0f, 0.0f, *pM);
    *pOut = D3DXVECTOR2(r.x, r.y);
    return pOut;
}

// --- 3D ---

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    *pOut = Normalized(*pV, D3DXVec3LengthSq(pV));
    return pOut;
}

D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pT1,
                             const D3DXVECTOR3* pV2, const D3DXVECTOR3* pT2, float s)
{
    *pOut = Hermite(*pV1, *pT1, *pV2, *pT2, s);
    return pOut;
}

D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV0, const D3DXVECTOR3* pV1,
                                const D3DXVECTOR3* pV2, const D3DXVECTOR3* pV3, float s)
{
    *pOut = CatmullRom(*pV0, *pV1, *pV2, *pV3, s);
    return pOut;
}

D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                                 const D3DXVECTOR3* pV3, float f, float g)
{
    *pOut = BaryCentric(*pV1, *pV2, *pV3, f, g);
    return pOut;
}

// Leaves w undivided, so the caller can still clip against it or do the perspective divide later.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    *pOut = RowTimesMatrix(pV->x, pV->y, pV->z, 1.0f, *pM);
    return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    // The whole product is held in r first, since all three divisions need the same w and pOut may
    // be pV.
    const D3DXVECTOR4 r = RowTimesMatrix(pV->x, pV->y, pV->z, 1.0f, *pM);
    *pOut = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return pOut;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    // For surface normals under uneven scaling, the matrix passed has to be the inverse transpose
    // for them to stay perpendicular.
    const D3DXVECTOR4 r = RowTimesMatrix(pV->x, pV->y, pV->z, 0.0f, *pM);
    *pOut = D3DXVECTOR3(r.x, r.y, r.z);
    return pOut;
}

// --- 4D ---

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV)
{
    *pOut = Normalized(*pV, D3DXVec4LengthSq(pV));
    return pOut;
}

D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pT1,
                             const D3DXVECTOR4* pV2, const D3DXVECTOR4* pT2, float s)
{
    *pOut = Hermite(*pV1, *pT1, *pV2, *pT2, s);
    return pOut;
}

D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV0, const D3DXVECTOR4* pV1,
                                const D3DXVECTOR4* pV2, const D3DXVECTOR4* pV3, float s)
{
    *pOut = CatmullRom(*pV0, *pV1, *pV2, *pV3, s);
    return pOut;
}

D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                                 const D3DXVECTOR4* pV3, float f, float g)
{
    *pOut = BaryCentric(*pV1, *pV2, *pV3, f, g);
    return pOut;
}

// Uses the vector's own w rather than a fixed one, so the caller decides how much of the
// translation row applies.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM)
{
    *pOut = RowTimesMatrix(pV->x, pV->y, pV->z, pV->w, *pM);
    return pOut;
}
