// How emitters make particles: single emissions in three and two dimensions and at an exact point,
// and the continuous emission of a step.
#include "powder/Effects/ParticleEmission.h"

#include "coreengine/math/Random.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiRibbon.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/RandomUnitVector3.h"
#include "powder/Effects/RandomVector2.h"

#include <cmath>

namespace
{
// A squared length: an axis shorter than 0.001 counts as no direction, and EmitParticle draws a
// random one instead.
constexpr float kShortestAxisSq = 1e-6f;
// The square of kRibbonSpeed (800 * 800), which spares a root for pieces already fast enough;
// change the two together.
constexpr float kRibbonSlowestSq = 640000.0f;
constexpr float kRibbonSpeed = 800.0f;
constexpr float kRibbonLife = 20.0f;

// fSpread is the full width around the base, not the reach to either side: base 10 and spread 4
// give 8 for a draw of 0 and 12 for a draw of 1.
float Spread(float fBase, float fSpread)
{
    return fBase + fSpread * (DCR_GetRandomUnit() - 0.5f);
}

float LengthSq(const D3DXVECTOR3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
} // namespace

// Reserves a record and fills what both kinds of emission share; position, velocity, axis, flags
// and owner are left to the caller. nResult carries the record index or, on failure, the code the
// emission returns.
TParticle* CParticleEmission::Take(CBaseEmitter& emitter, int& nResult)
{
    const int nType = static_cast<int>(emitter.m_nType);
    if (nType >= m_System.GetTypeCount())
    {
        nResult = kBadParticleType;
        return nullptr;
    }
    nResult = m_System.AllocateParticle(nType);
    if (nResult < 0)
        return nullptr;
    TParticle* p = m_System.GetRecord(nResult);
    if (!p)
        return nullptr;
    p->m_fWeight = Spread(emitter.m_fWeight, emitter.m_fWeightSpread);
    p->m_fSize = Spread(emitter.m_fSize, emitter.m_fSizeSpread);
    p->m_fLife = Spread(emitter.m_fLife, emitter.m_fLifeSpread);
    p->m_fAge = emitter.m_fStartAge;
    p->m_Color = emitter.m_Color;
    return p;
}

int CParticleEmission::EmitParticle(CBaseEmitter& emitter, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel,
                                    const D3DXVECTOR3& vAxis, std::uint32_t dwFlags)
{
    const D3DXVECTOR3 d = DCR_GetRandomUnitVector3();
    // Drawn and not used: the emission's sequence of draws is kept whole.
    (void)DCR_GetRandomUnitVector3();
    const D3DXVECTOR3 vAt(vPos.x + emitter.m_fPosSpread * d.x, vPos.y + emitter.m_fPosSpread * d.y,
                          vPos.z + emitter.m_fPosSpread * d.z);
    // Uses the same d as the offset above, so with positive spreads a particle displaced to one
    // side is also pushed to that side.
    const D3DXVECTOR3 vMove(vVel.x + emitter.m_fVelSpread * d.x, vVel.y + emitter.m_fVelSpread * d.y,
                            vVel.z + emitter.m_fVelSpread * d.z);
    const D3DXVECTOR3 vSpin = LengthSq(vAxis) >= kShortestAxisSq ? vAxis : DCR_GetRandomUnitVector3();
    const int nResult = EmitParticle3D(emitter, vAt, vMove, vSpin, dwFlags);
    // Runs after EmitParticle3D because the ribbon replaces the life and owner stored there.
    if (nResult >= 0 && (dwFlags & kConfettiRibbonFlag) && emitter.m_nType == PARTICLE_CONFETTI)
        AttachRibbon(nResult, *m_System.GetRecord(nResult));
    return nResult;
}

void CParticleEmission::AttachRibbon(int nIndex, TParticle& p)
{
    CConfettiRibbon* pRibbon = CreateConfettiRibbon(m_System, nIndex);
    const float fSpeedSq = LengthSq(p.m_vVel);
    // A piece at rest has no direction to speed up in, and stays at rest.
    if (fSpeedSq < kRibbonSlowestSq && fSpeedSq > 0.0f)
    {
        // Keeps the direction and lifts the speed to 800: (300, 400, 0) has length 500, so k is
        // 1.6 and the result (480, 640, 0).
        const float k = kRibbonSpeed / std::sqrt(fSpeedSq);
        p.m_vVel = D3DXVECTOR3(p.m_vVel.x * k, p.m_vVel.y * k, p.m_vVel.z * k);
    }
    p.m_fLife = kRibbonLife;
    // Without a ribbon the piece gets no owner, not even the emitter's.
    p.m_nOwner = pRibbon ? RegisterParticleOwner(pRibbon) : kNoParticleOwner;
}

int CParticleEmission::EmitParticle2D(CBaseEmitter& emitter, const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel,
                                      std::uint32_t dwFlags, const float* pAxis)
{
    // Velocity and position get separate draws here, both made before Take, so a failed emission
    // uses them up too.
    const D3DXVECTOR2 r1 = DCR_GetRandomVector2();
    const D3DXVECTOR2 vMove = vVel + r1 * emitter.m_fVelSpread;
    const D3DXVECTOR2 r2 = DCR_GetRandomVector2();
    const D3DXVECTOR2 vAt = vPos + r2 * emitter.m_fPosSpread;
    int nResult = 0;
    TParticle* p = Take(emitter, nResult);
    if (!p)
        return nResult;
    // The depth of position and velocity is left as the record holds it.
    p->m_vPos.x = vAt.x;
    p->m_vPos.y = vAt.y;
    p->m_vVel.x = vMove.x;
    p->m_vVel.y = vMove.y;
    p->m_dwFlags = dwFlags;
    p->m_vAxis = pAxis ? D3DXVECTOR3(pAxis) : D3DXVECTOR3();
    p->m_nOwner = FindParticleOwner(emitter.m_pOwner);
    return nResult;
}

// Position and velocity are stored exactly, though Take still spreads weight, size and life.
int CParticleEmission::EmitParticle3D(CBaseEmitter& emitter, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel,
                                      const D3DXVECTOR3& vAxis, std::uint32_t dwFlags)
{
    int nResult = 0;
    TParticle* p = Take(emitter, nResult);
    if (!p)
        return nResult;
    p->m_vPos = vPos;
    p->m_vVel = vVel;
    p->m_vAxis = vAxis;
    p->m_dwFlags = dwFlags;
    // A lookup only: an owner not yet registered leaves the particle without one.
    p->m_nOwner = FindParticleOwner(emitter.m_pOwner);
    return nResult;
}

void CParticleEmitterRunner::RunEmitter(CBaseEmitter& emitter)
{
    emitter.Update();
}
