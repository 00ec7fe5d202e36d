/*
 * Declares the vector maths in three parallel groups by dimension, with the short operations
 * inline and the longer ones only declared. Transforms come in three flavours: the plain one
 * yields a four-component result with w kept, Coord divides by w, and Normal leaves translation
 * out. The array forms apply the same operations over strided records. The functions keep no
 * state, and pointers are dereferenced without a null check.
 */
#pragma once

#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cmath>

// The D3DX vector functions. Every function that writes a vector returns its output pointer, and the
// output may be the same object as any input. Matrices act on row vectors: v' = v * M.

// --- 2D ---

inline float D3DXVec2Length(const D3DXVECTOR2* pV)
{
    return std::sqrt(pV->x * pV->x + pV->y * pV->y);
}
// Skips the square root, which is enough for comparing lengths, and is what normalising uses for
// its zero test.
inline float D3DXVec2LengthSq(const D3DXVECTOR2* pV)
{
    return pV->x * pV->x + pV->y * pV->y;
}
// Zero for perpendicular vectors, negative when they point more than 90 degrees apart. It equals
// the cosine of the angle only if both have unit length.
inline float D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y;
}

// z of the 3D cross product: positive when pV2 lies counter-clockwise of pV1.
inline float D3DXVec2CCW(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    // (1, 0) with (0, 1) gives 1, the swapped order gives -1, and parallel vectors give 0.
    return pV1->x * pV2->y - pV1->y * pV2->x;
}

// The sum is a finished temporary before the assignment, so pOut may be either operand.
inline D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = *pV1 + *pV2;
    return pOut;
}

inline D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = *pV1 - *pV2;
    return pOut;
}

// Works per component, so the result can be neither input: (1, 5) and (3, 2) give (1, 2). If
// either value is NaN the comparison fails and the component of pV2 is taken.
inline D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = D3DXVECTOR2(pV1->x < pV2->x ? pV1->x : pV2->x, pV1->y < pV2->y ? pV1->y : pV2->y);
    return pOut;
}

// Counterpart of the minimum: (1, 5) and (3, 2) give (3, 5). Folding a set of points through both
// yields its bounding box.
inline D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2)
{
    *pOut = D3DXVECTOR2(pV1->x > pV2->x ? pV1->x : pV2->x, pV1->y > pV2->y ? pV1->y : pV2->y);
    return pOut;
}

// A negative s reverses the direction, and 0 collapses the vector to zero.
inline D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, float s)
{
    *pOut = *pV * s;
    return pOut;
}

// v1 + s (v2 - v1).
inline D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2, float s)
{
    *pOut = *pV1 + (*pV2 - *pV1) * s;
    return pOut;
}

// Unit vector of the same direction; a zero vector stays zero.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV);

// Cubic Hermite curve from v1 (tangent t1, s = 0) to v2 (tangent t2, s = 1).
D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pT1,
                             const D3DXVECTOR2* pV2, const D3DXVECTOR2* pT2, float s);

// Catmull-Rom spline through v1 (s = 0) and v2 (s = 1), shaped by v0 and v3.
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV0, const D3DXVECTOR2* pV1,
                                const D3DXVECTOR2* pV2, const D3DXVECTOR2* pV3, float s);

// v1 + f (v2 - v1) + g (v3 - v1).
D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,
                                 const D3DXVECTOR2* pV3, float f, float g);

// (x, y, 0, 1) * M.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM);

// (x, y, 0, 1) * M, divided by the resulting w (a w of 0 gives infinities, as a projection does).
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM);

// (x, y, 0, 0) * M: directions ignore the translation row.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM);

// The array forms walk n elements; strides are in bytes, so the vectors may sit inside larger
// records. Output and input may be the same array.
D3DXVECTOR4* D3DXVec2TransformArray(D3DXVECTOR4* pOut, unsigned OutStride, const D3DXVECTOR2* pV,
                                    unsigned VStride, const D3DXMATRIX* pM, unsigned n);
// Divides each element by its own w, so the elements of one call may be scaled differently under a
// projection.
D3DXVECTOR2* D3DXVec2TransformCoordArray(D3DXVECTOR2* pOut, unsigned OutStride, const D3DXVECTOR2* pV,
                                         unsigned VStride, const D3DXMATRIX* pM, unsigned n);
// Leaves the lengths as the matrix makes them; normalise afterwards if unit vectors are needed.
D3DXVECTOR2* D3DXVec2TransformNormalArray(D3DXVECTOR2* pOut, unsigned OutStride, const D3DXVECTOR2* pV,
                                          unsigned VStride, const D3DXMATRIX* pM, unsigned n);

// --- 3D ---

inline float D3DXVec3Length(const D3DXVECTOR3* pV)
{
    return std::sqrt(pV->x * pV->x + pV->y * pV->y + pV->z * pV->z);
}
// Components beyond roughly 1.8e19 overflow to infinity when squared, although the vector itself
// is still finite.
inline float D3DXVec3LengthSq(const D3DXVECTOR3* pV)
{
    return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z;
}
// With a unit pV2 this is the signed length of pV1 along it, for example (3, 4, 0) along (1, 0, 0)
// gives 3.
inline float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

// Perpendicular to both inputs: x cross y gives (0, 0, 1), and swapping the operands flips the
// sign. Parallel inputs give zero. All three components are computed before the store, since each
// needs values that an aliased pOut would already have overwritten.
inline D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                        pV1->x * pV2->y - pV1->y * pV2->x);
    return pOut;
}

inline D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = *pV1 + *pV2;
    return pOut;
}

// The result points from pV2 towards pV1, so the operand order sets the direction.
inline D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = *pV1 - *pV2;
    return pOut;
}

// As in 2D, a tie or a NaN selects the component of pV2, so swapping the operands can matter when
// NaN is present.
inline D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(pV1->x < pV2->x ? pV1->x : pV2->x, pV1->y < pV2->y ? pV1->y : pV2->y,
                        pV1->z < pV2->z ? pV1->z : pV2->z);
    return pOut;
}

inline D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    *pOut = D3DXVECTOR3(pV1->x > pV2->x ? pV1->x : pV2->x, pV1->y > pV2->y ? pV1->y : pV2->y,
                        pV1->z > pV2->z ? pV1->z : pV2->z);
    return pOut;
}

inline D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, float s)
{
    *pOut = *pV * s;
    return pOut;
}

// s is not clamped: 0.25 from 0 to 8 gives 2, while 1.5 extrapolates to 12. At s = 1 rounding may
// leave the result slightly off pV2.
inline D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, float s)
{
    *pOut = *pV1 + (*pV2 - *pV1) * s;
    return pOut;
}

// Shares the 2D rule that a zero vector stays zero, so callers need no check beforehand but must
// not assume unit length.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV);
// The tangents scale with the segment: they are derivatives with respect to s, so doubling one
// pulls the curve further along it.
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pT1,
                             const D3DXVECTOR3* pV2, const D3DXVECTOR3* pT2, float s);
// Consecutive segments join smoothly when the four-point window advances by one, because the
// tangent at an inner point is half the difference of its neighbours.
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV0, const D3DXVECTOR3* pV1,
                                const D3DXVECTOR3* pV2, const D3DXVECTOR3* pV3, float s);
// f weights pV2 and g weights pV3; the point stays inside the triangle while both are at least 0
// and f + g is at most 1.
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                                 const D3DXVECTOR3* pV3, float f, float g);

// (x, y, z, 1) * M.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);

// (x, y, z, 1) * M divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);

// (x, y, z, 0) * M.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);

// For positions inside 32-byte vertices pass a stride of 32: element 3 is then read at byte 96.
D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* pOut, unsigned OutStride, const D3DXVECTOR3* pV,
                                    unsigned VStride, const D3DXMATRIX* pM, unsigned n);
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* pOut, unsigned OutStride, const D3DXVECTOR3* pV,
                                         unsigned VStride, const D3DXMATRIX* pM, unsigned n);
// Use this for directions stored in vertices; the Coord form would add the translation to them.
D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* pOut, unsigned OutStride, const D3DXVECTOR3* pV,
                                          unsigned VStride, const D3DXMATRIX* pM, unsigned n);

// --- 4D ---

inline float D3DXVec4Length(const D3DXVECTOR4* pV)
{
    return std::sqrt(pV->x * pV->x + pV->y * pV->y + pV->z * pV->z + pV->w * pV->w);
}
// Includes w, so a point (0, 0, 0, 1) has length 1, not 0.
inline float D3DXVec4LengthSq(const D3DXVECTOR4* pV)
{
    return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z + pV->w * pV->w;
}
inline float D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}

// w is added too: two points with w = 1 sum to w = 2.
inline D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = *pV1 + *pV2;
    return pOut;
}

// The difference of two points with w = 1 has w = 0, which makes it a direction.
inline D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = *pV1 - *pV2;
    return pOut;
}

inline D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = D3DXVECTOR4(pV1->x < pV2->x ? pV1->x : pV2->x, pV1->y < pV2->y ? pV1->y : pV2->y,
                        pV1->z < pV2->z ? pV1->z : pV2->z, pV1->w < pV2->w ? pV1->w : pV2->w);
    return pOut;
}

inline D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2)
{
    *pOut = D3DXVECTOR4(pV1->x > pV2->x ? pV1->x : pV2->x, pV1->y > pV2->y ? pV1->y : pV2->y,
                        pV1->z > pV2->z ? pV1->z : pV2->z, pV1->w > pV2->w ? pV1->w : pV2->w);
    return pOut;
}

// Scales w along with the rest, so a nonzero s leaves the projected point where it was.
inline D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, float s)
{
    *pOut = *pV * s;
    return pOut;
}

// Blending two vectors with w = 1 keeps w at 1; with differing w the blend happens before any
// perspective divide.
inline D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, float s)
{
    *pOut = *pV1 + (*pV2 - *pV1) * s;
    return pOut;
}

// Divides by the four-component length, which is not the same as dividing by w.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV);
// Points with w = 1 and tangents with w = 0 give a result with w = 1, because the point weights
// add up to 1.
D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pT1,
                             const D3DXVECTOR4* pV2, const D3DXVECTOR4* pT2, float s);
D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV0, const D3DXVECTOR4* pV1,
                                const D3DXVECTOR4* pV2, const D3DXVECTOR4* pV3, float s);
// The three weights add up to 1, so inputs that share a w keep it, up to rounding.
D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                                 const D3DXVECTOR4* pV3, float f, float g);

// v * M.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM);
// Input and output elements are both 16 bytes, so tightly packed arrays can be transformed in
// place with strides of 16.
D3DXVECTOR4* D3DXVec4TransformArray(D3DXVECTOR4* pOut, unsigned OutStride, const D3DXVECTOR4* pV,
                                    unsigned VStride, const D3DXMATRIX* pM, unsigned n);
