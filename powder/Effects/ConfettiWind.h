#pragma once

#include "platform/d3dx9/D3DXVector.h"

// A gust a fast body leaves behind: the confetti update pushes the pieces within the radius that lie
// behind the source (with respect to the direction), strongest close to it and straight behind it.
struct CConfettiWind
{
    // A wind of (dx, dy) blowing from (x, y). A vector too short to have a direction becomes the
    // faint (0.01, 0), so the unit direction is always defined.
    void Init(float x, float y, float dx, float dy, float fRadius);

    D3DXVECTOR3 m_vPos;
    // Its length is the strength.
    D3DXVECTOR3 m_vDir;
    D3DXVECTOR3 m_vUnitDir;
    float m_fStrength = 0.0f;
    float m_fRadius = 0.0f;
};
