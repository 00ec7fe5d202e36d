#pragma once

#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ParticleEmission.h"

#include <vector>

// A particle emission for tests: keeps every particle asked of it with a copy of the emitter's
// settings at that moment, and answers with consecutive record indices from m_nNextIndex (or -1 for
// every particle while m_bFull is set). Install it on the scene's particle system (m_pEmission) and
// take it off before it goes.
class CRecordingParticleEmission final : public IParticleEmission
{
public:
    struct TShot
    {
        CBaseEmitter emitter;
        D3DXVECTOR3 vPos;
        D3DXVECTOR3 vVel;
        D3DXVECTOR3 vAxis;
        std::uint32_t dwFlags;
        bool b2D;
        // Made by EmitParticle3D (exact position and velocity).
        bool bExact = false;
    };

    int EmitParticle(CBaseEmitter& emitter, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel,
                     const D3DXVECTOR3& vAxis, std::uint32_t dwFlags) override
    {
        m_Shots.push_back({emitter, vPos, vVel, vAxis, dwFlags, false});
        return NextIndex();
    }
    int EmitParticle2D(CBaseEmitter& emitter, const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel,
                       std::uint32_t dwFlags, const float* pAxis) override
    {
        const D3DXVECTOR3 vAxis = pAxis ? D3DXVECTOR3(pAxis) : D3DXVECTOR3();
        m_Shots.push_back({emitter, D3DXVECTOR3(vPos.x, vPos.y, 0.0f), D3DXVECTOR3(vVel.x, vVel.y, 0.0f),
                           vAxis, dwFlags, true});
        return NextIndex();
    }

    int EmitParticle3D(CBaseEmitter& emitter, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel,
                       const D3DXVECTOR3& vAxis, std::uint32_t dwFlags) override
    {
        m_Shots.push_back({emitter, vPos, vVel, vAxis, dwFlags, false, true});
        return NextIndex();
    }

    std::vector<TShot> m_Shots;
    int m_nNextIndex = 0;
    bool m_bFull = false;

private:
    int NextIndex() { return m_bFull ? -1 : m_nNextIndex++; }
};
