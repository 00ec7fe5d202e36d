#pragma once

#include "platform/d3dx9/D3DXVector.h"

// A gust a fast body leaves behind: the confetti update pushes particles near the position along the
// direction, less with distance.
struct CConfettiWind
{
    void Init(const D3DXVECTOR2& vPosition, const D3DXVECTOR2& vDirection, float fStrength)
    {
        m_vPosition = vPosition;
        m_vDirection = vDirection;
        m_fStrength = fStrength;
    }

    D3DXVECTOR2 m_vPosition;
    D3DXVECTOR2 m_vDirection;
    float m_fStrength = 0.0f;
};
