#pragma once

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXVector.h"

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

// The same two draws and the same direction as DCR_GetRandomUnitVector3 within 1e-6, with the
// polynomial sine and cosine of a turn instead of the library's: inline, for loops that make a
// thousand a step.
inline D3DXVECTOR3 DCR_GetQuickRandomUnitVector3()
{
    const float uHeight = DCR_GetRandomUnit();
    const TTurnSinCos turn = FastSinCosOfTurn(DCR_GetRandomUnit());
    return UnitVector3AtHeight(uHeight, turn.fCos, turn.fSin);
}
