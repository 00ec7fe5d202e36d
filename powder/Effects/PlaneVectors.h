#pragma once

// Plane vector arithmetic the faces and their clip-ons share.

#include "platform/d3dx9/D3DXVector.h"

#include <cmath>

namespace planevec
{
inline float Dot(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

inline float SquaredLength(const D3DXVECTOR2& v)
{
    return Dot(v, v);
}

inline float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(Dot(v, v));
}
} // namespace planevec
