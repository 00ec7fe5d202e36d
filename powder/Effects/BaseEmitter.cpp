#include "powder/Effects/BaseEmitter.h"

#include "powder/Effects/ParticleEmission.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/NotBuiltYet.h"

namespace
{
constexpr int kNoParticle = -1;

IParticleEmission* InstalledEmission()
{
    return gGlobalParticleSystem ? gGlobalParticleSystem->m_pEmission : nullptr;
}
} // namespace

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

int CBaseEmitter::EmitParticle(const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel, const D3DXVECTOR3& vAxis,
                               std::uint32_t dwFlags)
{
    IParticleEmission* pEmission = InstalledEmission();
    return pEmission ? pEmission->EmitParticle(*this, vPos, vVel, vAxis, dwFlags) : kNoParticle;
}

int CBaseEmitter::EmitParticle2D(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, std::uint32_t dwFlags,
                                 const float* pAxis)
{
    IParticleEmission* pEmission = InstalledEmission();
    return pEmission ? pEmission->EmitParticle2D(*this, vPos, vVel, dwFlags, pAxis) : kNoParticle;
}

int CBaseEmitter::EmitParticle3D(const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel, const D3DXVECTOR3& vAxis,
                                 std::uint32_t dwFlags)
{
    IParticleEmission* pEmission = InstalledEmission();
    return pEmission ? pEmission->EmitParticle3D(*this, vPos, vVel, vAxis, dwFlags) : kNoParticle;
}
