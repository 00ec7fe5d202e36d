#include "powder/Effects/BaseEmitter.h"

#include "powder/NotBuiltYet.h"

void CBaseEmitter::Init(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fRate, float fVelSpread,
                        float fPosSpread)
{
    m_vPos = vPos;
    m_vVel = vVel;
    m_fRate = fRate;
    m_fVelSpread = fVelSpread;
    m_fPosSpread = fPosSpread;
    m_fLife = 100.0f;
    m_fLifeSpread = 0.0f;
    m_Color = 0;
    m_nType = 0;
    m_fAccum = 0.0f;
    m_fStartAge = 0.0f;
    m_pOwner = nullptr;
}

void CBaseEmitter::Update()
{
    NOT_BUILT_YET("CBaseEmitter::Update");
}

int CBaseEmitter::EmitParticle(const D3DXVECTOR3&, const D3DXVECTOR3&, const D3DXVECTOR3&, std::uint32_t)
{
    NOT_BUILT_YET("CBaseEmitter::EmitParticle");
    return -1;
}

int CBaseEmitter::EmitParticle2D(const D3DXVECTOR2&, const D3DXVECTOR2&, std::uint32_t, const float*)
{
    NOT_BUILT_YET("CBaseEmitter::EmitParticle2D");
    return -1;
}
