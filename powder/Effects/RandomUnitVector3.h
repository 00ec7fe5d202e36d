#pragma once

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/FastTrigLanes.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXVector.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

// A unit 3-vector in a uniformly random direction, from the free random generator (two draws).
D3DXVECTOR3 DCR_GetRandomUnitVector3();

// Uniform on the sphere: the height is uniform in [-1, 1] (Archimedes), the angle about the axis too.
// The height comes from the first draw, the angle (as a fraction of a turn) from the second.
inline D3DXVECTOR3 UnitVector3AtHeight(float uHeight, float fCos, float fSin)
{
    const float z = 2.0f * uHeight - 1.0f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return D3DXVECTOR3(r * fCos, r * fSin, z);
}

// Four of them, lane by lane: x, y and z of four unit vectors.
struct TUnitVector3Lanes
{
    __m128 x;
    __m128 y;
    __m128 z;
};

inline TUnitVector3Lanes UnitVector3AtHeightLanes(__m128 uHeight, const TTurnSinCosLanes& turn)
{
    const __m128 z = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), uHeight), _mm_set1_ps(1.0f));
    const __m128 r =
        _mm_sqrt_ps(_mm_max_ps(_mm_setzero_ps(), _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(z, z))));
    return {_mm_mul_ps(r, turn.vCos), _mm_mul_ps(r, turn.vSin), z};
}

// The same two draws and the same direction as DCR_GetRandomUnitVector3 within 1e-6, with the
// polynomial sine and cosine of a turn instead of the library's: inline, for loops that make a
// thousand a step.
inline D3DXVECTOR3 DCR_GetQuickRandomUnitVector3()
{
    const float uHeight = DCR_GetRandomUnit();
    const TTurnSinCos turn = FastSinCosOfTurn(DCR_GetRandomUnit());
    return UnitVector3AtHeight(uHeight, turn.fCos, turn.fSin);
}
