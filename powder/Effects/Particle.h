#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

// One record of the particle system's shared buffer. The particle types give the fields their
// meaning; code that reserves records writes every field it uses itself.
struct TParticle
{
    D3DXVECTOR3 m_vPos;
    float m_fSize = 0.0f;
    D3DXVECTOR3 m_vVel;
    float m_fWeight = 0.0f;
    // Spin axis of confetti; per-type data of other types.
    D3DXVECTOR3 m_vAxis;
    std::uint32_t m_dwFlags = 0;
    float m_fLife = 0.0f;
    float m_fAge = 0.0f;
    void* m_pOwner = nullptr;
    std::uint32_t m_Color = 0;
};
