// Reading and writing single live records by slice (the confetti streamers use them on their pieces).
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"

namespace
{
// Shared body of the getters: the caller resolves the record and passes a lambda that picks the
// field, and T comes from the destination pointer. Answers 1 after a copy; on 0 the destination
// keeps its old value, so callers must test the result before using it.
template <typename T, typename Read> int ReadInto(TParticle* p, T* pValue, Read read)
{
    if (!p || !pValue)
        return 0;
    *pValue = read(*p);
    return 1;
}
} // namespace

int CParticleSystem::GetParticlePosition(int nType, int i, D3DXVECTOR3* pValue)
{
    return ReadInto(AccessibleRecord(nType, i), pValue, [](const TParticle& p) { return p.m_vPos; });
}

// Writes the position alone, leaving velocity, age and the other fields as they are. A null record
// or null source answers 0 with nothing written.
int CParticleSystem::SetParticlePosition(int nType, int i, const D3DXVECTOR3* pValue)
{
    TParticle* p = AccessibleRecord(nType, i);
    if (!p || !pValue)
        return 0;
    p->m_vPos = *pValue;
    return 1;
}

int CParticleSystem::GetParticleVelocity(int nType, int i, D3DXVECTOR3* pValue)
{
    return ReadInto(AccessibleRecord(nType, i), pValue, [](const TParticle& p) { return p.m_vVel; });
}

// Takes the vector as given, with no limit on its length.
int CParticleSystem::SetParticleVelocity(int nType, int i, const D3DXVECTOR3* pValue)
{
    TParticle* p = AccessibleRecord(nType, i);
    if (!p || !pValue)
        return 0;
    p->m_vVel = *pValue;
    return 1;
}

int CParticleSystem::GetParticleSpinAxis(int nType, int i, D3DXVECTOR3* pValue)
{
    return ReadInto(AccessibleRecord(nType, i), pValue, [](const TParticle& p) { return p.m_vAxis; });
}

int CParticleSystem::GetParticleLife(int nType, int i, float* pValue)
{
    return ReadInto(AccessibleRecord(nType, i), pValue, [](const TParticle& p) { return p.m_fLife; });
}

int CParticleSystem::GetParticleAge(int nType, int i, float* pValue)
{
    return ReadInto(AccessibleRecord(nType, i), pValue, [](const TParticle& p) { return p.m_fAge; });
}

// Hands out the packed 32-bit value without unpacking its channels.
int CParticleSystem::GetParticleColor(int nType, int i, std::uint32_t* pValue)
{
    return ReadInto(AccessibleRecord(nType, i), pValue, [](const TParticle& p) { return p.m_Color; });
}
