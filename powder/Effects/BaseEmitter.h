#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

// An emitter record of the particle system: where and how particles of one slice are made. Created
// by its user, registered with the particle system while it emits continuously.
class CBaseEmitter
{
public:
    // Everything 0 except a life of 100; the rate spread, weight and size pairs and flags are left
    // to the user (0 here).
    CBaseEmitter() = default;

    // Position, velocity, rate and the two spreads; life 100, life spread 0, colour 0, slice 0,
    // accumulator and start age 0, no owner.
    void Init(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fRate, float fVelSpread,
              float fPosSpread);

    // Continuous emission for one step: rate (with its spread) times the scene's substep time units
    // are added up, and one particle is made per whole unit, as EmitParticle2D at the emitter's own
    // position, velocity and flags with the axis (0, 0, 1). A refused particle still uses its unit;
    // when the slice refuses, every whole unit due goes at once.
    void Update();
    // One particle each, made by the particle system's installed emission: the record index, -1 for a
    // bad slice, -2 when the slice is full; -1 also when no emission is installed (headless scenes).
    int EmitParticle(const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel, const D3DXVECTOR3& vAxis,
                     std::uint32_t dwFlags);
    int EmitParticle2D(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, std::uint32_t dwFlags,
                       const float* pAxis);
    // One particle at exactly that position and velocity (no spreads); the digit font's glyphs.
    int EmitParticle3D(const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel, const D3DXVECTOR3& vAxis,
                       std::uint32_t dwFlags);

    D3DXVECTOR2 m_vPos{0.0f, 0.0f};
    float m_fPosSpread = 0.0f;
    D3DXVECTOR2 m_vVel{0.0f, 0.0f};
    float m_fVelSpread = 0.0f;
    float m_fLife = 100.0f;
    float m_fLifeSpread = 0.0f;
    float m_fRate = 0.0f;
    float m_fRateSpread = 0.0f;
    float m_fWeight = 0.0f;
    float m_fWeightSpread = 0.0f;
    float m_fSize = 0.0f;
    float m_fSizeSpread = 0.0f;
    std::uint32_t m_Color = 0;
    std::uint32_t m_dwFlags = 0;
    std::uint32_t m_nType = 0;
    float m_fAccum = 0.0f;
    float m_fStartAge = 0.0f;
    // The object the particles belong to; it registers itself as a particle owner (ParticleOwners.h),
    // an object that has not gives its particles no owner.
    void* m_pOwner = nullptr;
    // The particle system's update in which the emitter's owner last ran it (the system runs the
    // registered emitters that nobody ran).
    std::uint32_t m_nRunStamp = 0;
};
