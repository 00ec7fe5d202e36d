#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CBaseEmitter;

// Makes single particles of an emitter: the emitter's settings (its spreads, size, life, colour,
// owner) with the given position, velocity, flags and axis. The scene installs the particle system's
// own (CParticleEmission) when it makes the system; tests may install a recording one. Without one
// emitters are aimed but no particle is made.
class IParticleEmission
{
public:
    virtual ~IParticleEmission() = default;
    // The record index of the new particle; negative when none was made.
    virtual int EmitParticle(CBaseEmitter& emitter, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel,
                             const D3DXVECTOR3& vAxis, std::uint32_t dwFlags) = 0;
    virtual int EmitParticle2D(CBaseEmitter& emitter, const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel,
                               std::uint32_t dwFlags, const float* pAxis) = 0;
    // A particle at exactly the position and velocity, without spreads. An emission that makes no
    // such particles answers -1.
    virtual int EmitParticle3D(CBaseEmitter& /*emitter*/, const D3DXVECTOR3& /*vPos*/,
                               const D3DXVECTOR3& /*vVel*/, const D3DXVECTOR3& /*vAxis*/,
                               std::uint32_t /*dwFlags*/)
    {
        return -1;
    }
};
