#pragma once

#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CBaseEmitter;

// A named outline picture (a star, a bird ...) that a burst of confetti draws in the air: particles
// fly from a centre point towards points spaced along the outline. The game manager keeps the table
// of shapes; a user writes the transform and colour, adjusts the emitter and then emits. Built with
// the visual effects (loading and emission); the emission is virtual so that tests can note it.
class CConfettiShape
{
public:
    // Identity transform, colour white, no emitter.
    CConfettiShape();
    // Deletes the emitter.
    virtual ~CConfettiShape();
    CConfettiShape(const CConfettiShape&) = delete;
    CConfettiShape& operator=(const CConfettiShape&) = delete;

    // Life and life spread of the particles the shape throws; nothing for a shape without emitter.
    void SetParticleLife(float fLife, float fSpread);
    // Throws nCount particles from the centre along the outline, each started fOffset along its way.
    virtual int Emit(const D3DXVECTOR3& vCentre, int nCount, float fOffset);

    // Placement of the outline in the world.
    D3DXMATRIX m_Transform;
    std::uint32_t m_Color = 0xFFFFFFFFu;
    // The shape's own confetti emitter; owned; null for a shape that has no outline.
    CBaseEmitter* m_pEmitter = nullptr;
};
