/*
 * Turns an emitter record into particles, either one at a time on request or continuously by time.
 * The making itself is done by the emission installed in the global particle system; without one,
 * Update leaves its accumulator alone and the single calls return -1. Init prepares a record, then
 * Update runs once per step, adds up due particles in m_fAccum and carries the remainder over.
 */
#include "powder/Effects/BaseEmitter.h"

#include "coreengine/math/Random.h"
#include "powder/Effects/ParticleEmission.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

namespace
{
constexpr int kNoParticle = -1;

IParticleEmission* InstalledEmission()
{
    return gGlobalParticleSystem ? gGlobalParticleSystem->m_pEmission : nullptr;
}

// Continuous emission counts in the scene's substeps, slowed with its time scale.
float SubstepTime()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_fFrameStep : 0.0f;
}
} // namespace

// Rate spread, weight, size, flags and run stamp are not touched, so a reused record keeps its old
// ones.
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
    IParticleEmission* pEmission = InstalledEmission();
    if (!pEmission)
        return;
    // The spread is centred on the rate: 120 with a spread of 20 gives 110 to 130.
    m_fAccum += SubstepTime() * (m_fRate + m_fRateSpread * (DCR_GetRandomUnit() - 0.5f));
    const float afAxis[3] = {0.0f, 0.0f, 1.0f};
    while (m_fAccum > 1.0f)
    {
        const int nResult = pEmission->EmitParticle2D(*this, m_vPos, m_vVel, m_dwFlags, afAxis);
        // With 3.5 units due, ceil(2.5) takes 3 and leaves 0.5; with exactly 3, it takes 2 and
        // leaves 1.
        if (nResult < 0)
        {
            // A slice that refuses one refuses them all: every whole unit due goes at once, and the
            // remainder stays in (0, 1] as the loop would leave it.
            m_fAccum -= std::ceil(m_fAccum - 1.0f);
            break;
        }
        m_fAccum -= 1.0f;
    }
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
