#include "powder/Effects/ParticleSystem.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Templates/AlignedMemory.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Effects/EmitterRunner.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleRecords.h"
#include "powder/Effects/ParticleSystemRenderer.h"

#include <cstring>
#include <utility>

CParticleSystem* gGlobalParticleSystem = nullptr;

namespace
{
constexpr std::uint32_t kWindowClosed = 0xFFFFFFFFu;
constexpr float kDetachedLife = 0.5f;
constexpr float kReverseFactor = -1.5f;
constexpr char kParticleEffect[] = "InstancedQuadParticles_W32.fx";

// Records per slice, in slice order; every capacity is a multiple of 32.
constexpr int kSliceCapacities[PARTICLE_TYPE_COUNT] = {15008, 8032, 128,  50016, 512, 25024,
                                                       8032,  1024, 2016, 2016,  32};

CBaseParticleType* MakeType(int nIndex)
{
    switch (nIndex)
    {
    case PARTICLE_LIQUID:
        return new CLiquidParticleType();
    case PARTICLE_JELLY:
        return new CJellyParticleType();
    case PARTICLE_SCORE:
        return new CScoreParticleType();
    case PARTICLE_CONFETTI:
        return new CConfettiParticleType();
    case PARTICLE_TEXT:
        return new CTextParticleType();
    case PARTICLE_GLOW:
        return new CGlowParticles("GlowParticles");
    case PARTICLE_BOMB:
        return new CBombParticleType();
    case PARTICLE_SPARKLE:
        return new CSparkleParticles();
    case PARTICLE_BOMB_LED:
        return new CBombLEDClipOnParticleType();
    case PARTICLE_BOMB_THORNS:
        return new CBombThornsParticleType();
    default:
        return new CGlowParticles("DummyParticles");
    }
}

int ConfettiUpdateJob(void* pUser)
{
    CBaseParticleType& confetti = *static_cast<CBaseParticleType*>(pUser);
    confetti.m_bInJob = 1;
    confetti.Update();
    confetti.m_bInJob = 0;
    return 0;
}
} // namespace

CParticleSystem::CParticleSystem()
{
    for (int i = 0; i < PARTICLE_TYPE_COUNT; ++i)
    {
        CBaseParticleType* pType = MakeType(i);
        // The fixed capacities are multiples of 32 already; placed as given.
        pType->m_nCapacity = kSliceCapacities[i];
        pType->m_nFirst = static_cast<std::uint32_t>(m_nTotalCapacity);
        pType->m_nLiveEnd = pType->m_nFirst;
        pType->m_nEnd = m_nTotalCapacity + pType->m_nCapacity;
        pType->m_nIndex = m_Types.GetSize();
        pType->m_pSystem = this;
        m_nTotalCapacity += pType->m_nCapacity;
        m_Types.Add(pType);
    }
    AllocateRecords();
    // Only where a device draws: headless scenes keep their records in memory alone.
    if (CGraphicsDevice* graphics = GetGraphicsDevice(); graphics && graphics->GetDeviceWrapper())
    {
        m_pRenderer = new CParticleSystemRenderer();
        if (!m_pRenderer->Init(this, kParticleEffect))
            DebugLog("The particle renderer could not be set up; particles stay invisible");
    }
}

CParticleSystem::~CParticleSystem()
{
    WaitForConfettiUpdate();
    delete m_pRenderer;
    m_pRenderer = nullptr;
    AlignedFree(m_pParticles);
    m_pParticles = nullptr;
    m_Types.DeleteAll();
    m_nTotalCapacity = 0;
    m_nAllocated = 0;
}

void CParticleSystem::AddType(CBaseParticleType* pType, int nRequested)
{
    pType->m_nCapacity = (nRequested / 32 + 1) * 32;
    pType->m_nFirst = static_cast<std::uint32_t>(m_nTotalCapacity);
    pType->m_nLiveEnd = pType->m_nFirst;
    pType->m_nEnd = m_nTotalCapacity + pType->m_nCapacity;
    pType->m_nIndex = m_Types.GetSize();
    pType->m_pSystem = this;
    m_nTotalCapacity += pType->m_nCapacity;
    m_Types.Add(pType);
}

void CParticleSystem::AllocateRecords()
{
    const std::size_t bytes = static_cast<std::size_t>(m_nTotalCapacity) * sizeof(TParticle);
    m_pParticles = static_cast<TParticle*>(AlignedAlloc(bytes));
    if (m_pParticles)
        std::memset(static_cast<void*>(m_pParticles), 0, bytes);
    m_nAllocated = m_pParticles ? m_nTotalCapacity : 0;
}

int CParticleSystem::ReserveParticles(int nType, int n)
{
    if (!IsType(nType))
        return kBadParticleType;
    CBaseParticleType& slice = *m_Types[nType];
    if (n < 0 || static_cast<std::int64_t>(slice.m_nLiveEnd) + n >= slice.m_nEnd)
        return kParticleSliceFull;
    const auto nFirst = static_cast<int>(slice.m_nLiveEnd);
    slice.m_nLiveEnd += static_cast<std::uint32_t>(n);
    slice.m_nEmitted += static_cast<std::uint32_t>(n);
    return nFirst;
}

int CParticleSystem::ReturnParticles(int nType, int n)
{
    if (!IsType(nType))
        return kBadParticleType;
    CBaseParticleType& slice = *m_Types[nType];
    if (n < 0 || static_cast<std::uint32_t>(n) > slice.LiveCount())
    {
        slice.m_nLiveEnd = slice.m_nFirst;
        return kParticleSliceFull;
    }
    slice.m_nLiveEnd -= static_cast<std::uint32_t>(n);
    slice.m_nEmitted -= static_cast<std::uint32_t>(n);
    return 1;
}

int CParticleSystem::AllocateParticle(int nType)
{
    if (!IsType(nType))
        return kBadParticleType;
    CBaseParticleType& slice = *m_Types[nType];
    if (static_cast<int>(slice.m_nLiveEnd) >= slice.m_nEnd)
        return kParticleSliceFull;
    ++slice.m_nEmitted;
    return static_cast<int>(slice.m_nLiveEnd++);
}

TParticle* CParticleSystem::GetRecord(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nTotalCapacity)
        return nullptr;
    if (m_pRecords)
        return &m_pRecords->Record(nIndex);
    return m_pParticles ? &m_pParticles[nIndex] : nullptr;
}

void CParticleSystem::ClearParticles(int nType)
{
    if (!IsType(nType))
        return;
    if (nType == PARTICLE_CONFETTI)
        WaitForConfettiUpdate();
    CBaseParticleType& slice = *m_Types[nType];
    if (!slice.m_bWindowOpen)
        slice.m_nLiveEnd = slice.m_nFirst;
}

void CParticleSystem::KillParticle(int nType, int i)
{
    if (!IsType(nType))
        return;
    CBaseParticleType& slice = *m_Types[nType];
    if (slice.LiveCount() == 0 || i < static_cast<int>(slice.m_nFirst) ||
        i >= static_cast<int>(slice.m_nLiveEnd))
        return;
    --slice.m_nLiveEnd;
    TParticle* pHole = GetRecord(i);
    TParticle* pLast = GetRecord(static_cast<int>(slice.m_nLiveEnd));
    if (pHole && pLast && pHole != pLast)
        std::swap(*pHole, *pLast);
}

void CParticleSystem::RemoveParticleOrdered(int nType, int i)
{
    if (!IsType(nType))
        return;
    CBaseParticleType& slice = *m_Types[nType];
    if (slice.LiveCount() == 0 || i < static_cast<int>(slice.m_nFirst) ||
        i >= static_cast<int>(slice.m_nLiveEnd))
        return;
    for (int k = i; k + 1 < static_cast<int>(slice.m_nLiveEnd); ++k)
        *GetRecord(k) = *GetRecord(k + 1);
    --slice.m_nLiveEnd;
}

void CParticleSystem::RemoveInConfettiWindow(int nType, int i)
{
    if (!IsType(nType))
        return;
    CBaseParticleType& slice = *m_Types[nType];
    if (slice.m_nWindowEnd == kWindowClosed || slice.m_nWindowEnd <= slice.m_nFirst)
        return;
    --slice.m_nWindowEnd;
    TParticle* pHole = GetRecord(i);
    TParticle* pLast = GetRecord(static_cast<int>(slice.m_nWindowEnd));
    if (pHole && pLast && pHole != pLast)
        std::swap(*pHole, *pLast);
}

void CParticleSystem::DetachOwner(int nType, const void* pOwner)
{
    if (!IsType(nType) || !pOwner)
        return;
    const std::uint32_t nHandle = ParticleOwnerHandle(pOwner);
    const CBaseParticleType& slice = *m_Types[nType];
    for (std::uint32_t i = slice.m_nFirst; i < slice.m_nLiveEnd; ++i)
    {
        TParticle* p = GetRecord(static_cast<int>(i));
        if (p && p->m_nOwner == nHandle)
        {
            p->m_nOwner = kNoParticleOwner;
            p->m_fLife = kDetachedLife;
        }
    }
}

void CParticleSystem::Update()
{
    for (int i = 0; i < m_Types.GetSize(); ++i)
    {
        if (i != PARTICLE_CONFETTI)
            m_Types[i]->Update();
    }
}

void CParticleSystem::StartConfettiUpdate()
{
    CBaseParticleType& confetti = *m_Types[PARTICLE_CONFETTI];
    if (m_hConfettiJob)
        WaitForConfettiUpdate();
    confetti.m_nWindowRead = confetti.m_nLiveEnd;
    confetti.m_nWindowEnd = confetti.m_nLiveEnd;
    confetti.m_bWindowOpen = 1;
    m_JobWinds = m_Winds;
    m_Winds.Resize(0);
    CThreadWorkManager& manager = GetThreadWorkManager();
    m_hConfettiJob = manager.AcquireEvent();
    if (!m_hConfettiJob ||
        !manager.QueueWorkItem(MakePlainWorkItem(ConfettiUpdateJob, &confetti, m_hConfettiJob)))
    {
        // No pool to run it (or no free slot): the update runs here, and the window closes at once.
        if (m_hConfettiJob)
            manager.ReleaseEvent(m_hConfettiJob);
        m_hConfettiJob = nullptr;
        ConfettiUpdateJob(&confetti);
        CompactConfetti();
    }
}

int CParticleSystem::WaitForConfettiUpdate()
{
    if (!m_hConfettiJob)
        return 1;
    CThreadWorkManager& manager = GetThreadWorkManager();
    const int nResult = manager.WaitForEvents(1, &m_hConfettiJob);
    manager.ReleaseEvent(m_hConfettiJob);
    m_hConfettiJob = nullptr;
    CompactConfetti();
    return nResult;
}

void CParticleSystem::CompactConfetti()
{
    CBaseParticleType& confetti = *m_Types[PARTICLE_CONFETTI];
    if (!confetti.m_bWindowOpen)
        return;
    if (confetti.m_nWindowEnd < confetti.m_nWindowRead)
    {
        const std::uint32_t nMoved = confetti.m_nLiveEnd - confetti.m_nWindowRead;
        for (std::uint32_t k = 0; k < nMoved; ++k)
        {
            TParticle* pTo = GetRecord(static_cast<int>(confetti.m_nWindowEnd + k));
            TParticle* pFrom = GetRecord(static_cast<int>(confetti.m_nWindowRead + k));
            if (pTo && pFrom)
                *pTo = *pFrom;
        }
        confetti.m_nLiveEnd -= confetti.m_nWindowRead - confetti.m_nWindowEnd;
    }
    confetti.m_nWindowRead = kWindowClosed;
    confetti.m_nWindowEnd = kWindowClosed;
    confetti.m_bWindowOpen = 0;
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

void CParticleSystem::FillVertexBuffers()
{
    if (m_pRenderer)
    {
        m_pRenderer->Fill();
        return;
    }
    for (CBaseParticleType* pType : m_Types)
        pType->m_nDrawCount = pType->LiveCount();
}

void CParticleSystem::OnLostDevice()
{
    if (m_pRenderer)
        m_pRenderer->OnLostDevice();
}

void CParticleSystem::OnResetDevice()
{
    if (m_pRenderer)
        m_pRenderer->OnResetDevice();
}

void CParticleSystem::RenderPass(int nPass)
{
    if (m_pRenderer)
        m_pRenderer->RenderPass(nPass);
}

void CParticleSystem::ReverseVelocities()
{
    // The confetti records belong to their job while it runs.
    WaitForConfettiUpdate();
    const auto nEnd = static_cast<int>(m_Types[PARTICLE_TEXT]->m_nFirst);
    for (int i = 0; i < nEnd; ++i)
    {
        TParticle* p = GetRecord(i);
        if (!p)
            continue;
        p->m_vVel.x *= kReverseFactor;
        p->m_vVel.y *= kReverseFactor;
    }
}
