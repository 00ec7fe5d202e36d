#include "powder/Effects/ParticleSystem.h"

#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Effects/EmitterRunner.h"
#include "powder/Effects/ParticleRecords.h"
#include "powder/NotBuiltYet.h"

CParticleSystem* gGlobalParticleSystem = nullptr;

namespace
{
// Records per slice, in slice order; every capacity is a multiple of 32.
constexpr int kBadParticleType = -1;
constexpr int kParticleSliceFull = -2;
constexpr int kSliceCapacities[PARTICLE_TYPE_COUNT] = {15008, 8032, 128,  50016, 512, 25024,
                                                       8032,  1024, 2016, 2016,  32};
} // namespace

CParticleSystem::CParticleSystem()
{
    for (int i = 0; i < PARTICLE_TYPE_COUNT; ++i)
    {
        TParticleSlice& slice = m_Slices[i];
        slice.m_nCapacity = kSliceCapacities[i];
        slice.m_nFirst = static_cast<std::uint32_t>(m_nTotalCapacity);
        slice.m_nLiveEnd = slice.m_nFirst;
        slice.m_nEnd = m_nTotalCapacity + slice.m_nCapacity;
        m_nTotalCapacity += slice.m_nCapacity;
    }
}

CParticleSystem::~CParticleSystem()
{
    WaitForConfettiUpdate();
}

int CParticleSystem::ReserveOne(int nType)
{
    if (nType < 0 || nType >= PARTICLE_TYPE_COUNT)
        return kBadParticleType;
    TParticleSlice& slice = m_Slices[nType];
    if (static_cast<int>(slice.LiveCount()) >= slice.m_nCapacity)
        return kParticleSliceFull;
    ++slice.m_nEmitted;
    return static_cast<int>(slice.m_nLiveEnd++);
}

TParticle* CParticleSystem::GetRecord(int nIndex)
{
    if (!m_pRecords || nIndex < 0 || nIndex >= m_nTotalCapacity)
        return nullptr;
    return &m_pRecords->Record(nIndex);
}

void CParticleSystem::ClearParticles(int nType)
{
    if (nType < 0 || nType >= PARTICLE_TYPE_COUNT)
        return;
    if (nType == PARTICLE_CONFETTI)
        WaitForConfettiUpdate();
    TParticleSlice& slice = m_Slices[nType];
    if (!slice.m_bWindowOpen)
        slice.m_nLiveEnd = slice.m_nFirst;
}

void CParticleSystem::WaitForConfettiUpdate()
{
    if (!m_hConfettiJob)
        return;
    CThreadWorkManager& manager = GetThreadWorkManager();
    manager.WaitForEvents(1, &m_hConfettiJob);
    manager.ReleaseEvent(m_hConfettiJob);
    m_hConfettiJob = nullptr;
}

void CParticleSystem::AddEmitter(CBaseEmitter* pEmitter)
{
    m_Emitters.Add(pEmitter);
}

int CParticleSystem::RemoveEmitter(CBaseEmitter* pEmitter)
{
    return m_Emitters.Remove(pEmitter);
}

void CParticleSystem::RunEmitter(CBaseEmitter& emitter)
{
    if (m_pEmitterRunner)
        m_pEmitterRunner->RunEmitter(emitter);
}

int CParticleSystem::AddWind(const CConfettiWind& wind)
{
    if (m_Winds.GetSize() >= kMaxWinds)
        return 0;
    m_Winds.Add(wind);
    return 1;
}

void CParticleSystem::StartConfettiUpdate()
{
    NOT_BUILT_YET("CParticleSystem::StartConfettiUpdate");
}

void CParticleSystem::FillVertexBuffers()
{
    NOT_BUILT_YET("CParticleSystem::FillVertexBuffers");
}

void CParticleSystem::OnLostDevice()
{
    NOT_BUILT_YET("CParticleSystem::OnLostDevice");
}

void CParticleSystem::OnResetDevice()
{
    NOT_BUILT_YET("CParticleSystem::OnResetDevice");
}

void CParticleSystem::RenderPass(int)
{
    NOT_BUILT_YET("CParticleSystem::RenderPass");
}

void CParticleSystem::ReverseVelocities()
{
    NOT_BUILT_YET("CParticleSystem::ReverseVelocities");
}
