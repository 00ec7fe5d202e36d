#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Effects/ParticleOwners.h"

#include <cstdint>

// One record of the particle system's shared buffer: 64 bytes, laid out as the particle renderer's
// instance data and as four 16-byte rows. The particle types give the fields their meaning; code that
// reserves records writes every field it uses itself.
//
// The owner is kept as a 32-bit handle of the owner table (pointers are wider than the record has room
// for); the table turns it back into the object while the owner lives.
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
    std::uint32_t m_nOwner = kNoParticleOwner;
    std::uint32_t m_Color = 0;
};

static_assert(sizeof(TParticle) == 64, "particle records are 64 bytes");
