/*
 * Divides one record buffer into consecutive slices, one per particle type, and keeps each slice's
 * live records packed from m_nFirst up to m_nLiveEnd. Reserving raises the live end, removal fills
 * the hole and lowers it, and m_nWrittenEnd remembers the highest point for the hand-over at
 * destruction. Update steps the emitters and the types other than confetti on the calling thread.
 * Confetti goes through StartConfettiUpdate, HandConfettiJobToPool and WaitForConfettiUpdate: in
 * between, the job owns the records below m_nWindowRead, while new pieces are appended above them
 * and joined on when the window closes.
 */
#include "powder/Effects/ParticleSystem.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/math/Random.h"
#include "platform/win32/AssertReport.h"
#include "powder/App/GameManager.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiRibbon.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleRecordShelf.h"
#include "powder/Effects/ParticleSystemRenderer.h"

#include <chrono>
#include <cmath>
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

// Runs on a pool worker or, through RunConfettiJobHere, on the calling thread. The two integers
// are not used, as one call updates the whole slice.
int ConfettiUpdateJob(std::uint32_t, std::uint32_t, void* pUser)
{
    CBaseParticleType& confetti = *static_cast<CBaseParticleType*>(pUser);
    const auto start = std::chrono::steady_clock::now();
    confetti.m_bInJob = 1;
    confetti.Update();
    confetti.m_bInJob = 0;
    confetti.m_pSystem->m_fLastConfettiJobMs =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    return 0;
}

// One tumble axis for a whole run: the unit vector of (u1, 0, u2).
D3DXVECTOR3 DrawTumbleAxis()
{
    const float x = DCR_GetRandomUnit();
    const float z = DCR_GetRandomUnit();
    const float fLength = std::sqrt(x * x + z * z);
    // Written as a negation so that a NaN length takes the fixed axis as a zero one does. Draws of
    // 0.3 and 0.4 have length 0.5 and give (0.6, 0, 0.8).
    if (!(fLength > 0.0f))
        return D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    return D3DXVECTOR3(x / fLength, 0.0f, z / fLength);
}

float CameraBlurAmount()
{
    const float fBlur = gGlobalGameManager ? gGlobalGameManager->m_fBlurAmount : 0.0f;
    return fBlur < 0.0f ? 0.0f : (fBlur > 1.0f ? 1.0f : fBlur);
}
} // namespace

CParticleSystem::CParticleSystem()
{
    for (int i = 0; i < PARTICLE_TYPE_COUNT; ++i)
    {
        CBaseParticleType* pType = MakeType(i);
        // The fixed capacities are multiples of 32 already; placed as given.
        pType->m_nCapacity = kSliceCapacities[i];
        // Slices follow each other without gaps: liquid starts at 0, jelly at 15008, score at
        // 23040, confetti at 23168. The loop order makes a type's place in m_Types equal its
        // enParticleType value, which the lookups by type depend on.
        pType->m_nFirst = static_cast<std::uint32_t>(m_nTotalCapacity);
        pType->m_nLiveEnd = pType->m_nFirst;
        pType->m_nWrittenEnd = pType->m_nFirst;
        pType->m_nEnd = m_nTotalCapacity + pType->m_nCapacity;
        pType->m_nIndex = m_Types.GetSize();
        pType->m_pSystem = this;
        m_nTotalCapacity += pType->m_nCapacity;
        m_Types.Add(pType);
    }
    // Comes after the loop because the buffer is sized by the total of all slices, 111840 records.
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
    // The job uses the records and the types, and KeepRecords reads the slice bounds, so the wait
    // comes first and the types are deleted after the records are handed on.
    WaitForConfettiUpdate();
    delete m_pRenderer;
    m_pRenderer = nullptr;
    KeepRecords();
    m_pParticles = nullptr;
    m_Types.DeleteAll();
    m_nTotalCapacity = 0;
    m_nAllocated = 0;
}

void CParticleSystem::InstallGameServices()
{
    m_pRecords = this;
    m_pEmission = &m_Emission;
    m_pEmitterRunner = &m_Runner;
}

void CParticleSystem::AddType(CBaseParticleType* pType, int nRequested)
{
    // The rounding adds a spare even to exact multiples: 100 becomes 128, and 128 becomes 160. The
    // total grows here but the buffer does not, and GetRecord checks against the total, so a type
    // added after allocation would let it point past the buffer.
    pType->m_nCapacity = (nRequested / 32 + 1) * 32;
    pType->m_nFirst = static_cast<std::uint32_t>(m_nTotalCapacity);
    pType->m_nLiveEnd = pType->m_nFirst;
    pType->m_nWrittenEnd = pType->m_nFirst;
    pType->m_nEnd = m_nTotalCapacity + pType->m_nCapacity;
    pType->m_nIndex = m_Types.GetSize();
    pType->m_pSystem = this;
    m_nTotalCapacity += pType->m_nCapacity;
    m_Types.Add(pType);
}

void CParticleSystem::AllocateRecords()
{
    // Emission relies on records that were never live being all zero.
    m_pParticles = TakeZeroedParticleRecords(static_cast<std::size_t>(m_nTotalCapacity));
    m_nAllocated = m_pParticles ? m_nTotalCapacity : 0;
}

void CParticleSystem::KeepRecords()
{
    DynArray<TParticleRecordRange> written;
    // m_nWrittenEnd is the highest live end reached: a slice that grew to 300 records and shrank
    // to 50 still has all 300 cleared.
    for (const CBaseParticleType* pType : m_Types)
    {
        // A live end set from outside counts as written too.
        const std::uint32_t nEnd =
            pType->m_nWrittenEnd > pType->m_nLiveEnd ? pType->m_nWrittenEnd : pType->m_nLiveEnd;
        written.Add(TParticleRecordRange{pType->m_nFirst, nEnd});
    }
    KeepParticleRecords(m_pParticles, static_cast<std::size_t>(m_nAllocated), written.GetData(),
                        static_cast<std::size_t>(written.GetSize()));
}

int CParticleSystem::ReserveParticles(int nType, int n)
{
    if (!IsType(nType))
        return kBadParticleType;
    CBaseParticleType& slice = *m_Types[nType];
    // The sum is taken in 64 bits so that a large n cannot overflow. Equality is refused too,
    // which leaves the slice's last record free: with 28 records left, 27 are granted and 28 are
    // not.
    if (n < 0 || static_cast<std::int64_t>(slice.m_nLiveEnd) + n >= slice.m_nEnd)
        return kParticleSliceFull;
    const auto nFirst = static_cast<int>(slice.m_nLiveEnd);
    slice.m_nLiveEnd += static_cast<std::uint32_t>(n);
    slice.m_nEmitted += static_cast<std::uint32_t>(n);
    NoteWritten(slice);
    return nFirst;
}

int CParticleSystem::ReturnParticles(int nType, int n)
{
    if (!IsType(nType))
        return kBadParticleType;
    CBaseParticleType& slice = *m_Types[nType];
    // Only the tail can be given back, so the caller's records must still be the last ones. An
    // impossible n empties the slice and leaves m_nEmitted as it was.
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
    const auto nIndex = static_cast<int>(slice.m_nLiveEnd++);
    NoteWritten(slice);
    return nIndex;
}

bool CParticleSystem::IsHeldByConfettiJob(int nType, int i) const
{
    if (nType != PARTICLE_CONFETTI || !IsConfettiJobRunning())
        return false;
    const CBaseParticleType& confetti = *m_Types[PARTICLE_CONFETTI];
    // The job owns the records from m_nFirst up to m_nWindowRead; pieces emitted after the start
    // lie at or above it and stay open to the main thread.
    if (i < static_cast<int>(confetti.m_nFirst) || static_cast<std::uint32_t>(i) >= confetti.m_nWindowRead)
        return false;
#ifndef NDEBUG
    RuntimeAssertFailed("main-thread access to a confetti record of the running job", __FILE__, __LINE__);
#endif
    return true;
}

TParticle* CParticleSystem::AccessibleRecord(int nType, int i)
{
    if (!IsType(nType))
        return nullptr;
    const CBaseParticleType& slice = *m_Types[nType];
    if (i < static_cast<int>(slice.m_nFirst) || i >= static_cast<int>(slice.m_nLiveEnd))
        return nullptr;
    if (IsHeldByConfettiJob(nType, i))
        return nullptr;
    return GetRecord(i);
}

void CParticleSystem::ReleaseRibbonOf(TParticle& p)
{
    if (CConfettiRibbon* pRibbon = ParticleRibbonOwner(p.m_nOwner))
        ReleaseConfettiRibbon(pRibbon);
    p.m_nOwner = kNoParticleOwner;
}

void CParticleSystem::ClearParticles(int nType)
{
    if (!IsType(nType))
        return;
    if (nType == PARTICLE_CONFETTI)
        WaitForConfettiUpdate();
    CBaseParticleType& slice = *m_Types[nType];
    // Emptying the slice under an open window could put the live end below m_nWindowRead, and the
    // unsigned count of moved records in CompactConfetti would wrap.
    if (slice.m_bWindowOpen)
        return;
    if (nType == PARTICLE_CONFETTI && HasConfettiRibbons())
    {
        for (std::uint32_t i = slice.m_nFirst; i < slice.m_nLiveEnd; ++i)
            ReleaseRibbonOf(*GetRecord(static_cast<int>(i)));
    }
    slice.m_nLiveEnd = slice.m_nFirst;
}

void CParticleSystem::KillParticle(int nType, int i)
{
    // A record outside the live ones is no particle: removing it would drop the last live one instead.
    TParticle* pHole = AccessibleRecord(nType, i);
    if (!pHole)
        return;
    CBaseParticleType& slice = *m_Types[nType];
    if (nType == PARTICLE_CONFETTI)
        ReleaseRibbonOf(*pHole);
    --slice.m_nLiveEnd;
    TParticle* pLast = GetRecord(static_cast<int>(slice.m_nLiveEnd));
    if (pHole == pLast)
        return;
    // With live records 10 to 14, killing 11 moves record 14 to place 11 and the live end to 14.
    // Place i then holds another particle, so a caller walking upwards has to look at it again.
    // While the confetti job runs, both places lie at or above m_nWindowRead, because
    // AccessibleRecord refuses the ones below.
    std::swap(*pHole, *pLast);
    if (nType != PARTICLE_CONFETTI)
        return;
    if (CConfettiRibbon* pMoved = ParticleRibbonOwner(pHole->m_nOwner))
        pMoved->m_nParticle = i;
}

void CParticleSystem::RemoveParticleOrdered(int nType, int i)
{
    if (!AccessibleRecord(nType, i))
        return;
    CBaseParticleType& slice = *m_Types[nType];
    for (int k = i; k + 1 < static_cast<int>(slice.m_nLiveEnd); ++k)
        *GetRecord(k) = *GetRecord(k + 1);
    --slice.m_nLiveEnd;
    if (nType == PARTICLE_CONFETTI)
        ReindexRibbons();
}

void CParticleSystem::RemoveInConfettiWindow(int nType, int i)
{
    if (!IsType(nType))
        return;
    CBaseParticleType& slice = *m_Types[nType];
    if (slice.m_nWindowEnd == kWindowClosed || slice.m_nWindowEnd <= slice.m_nFirst)
        return;
    // Only the window shrinks; m_nLiveEnd stays, since the main thread may be appending meanwhile.
    // The swap keeps the removed piece whole behind m_nWindowEnd, where CloseConfettiWindow finds
    // its streamer.
    --slice.m_nWindowEnd;
    TParticle* pHole = GetRecord(i);
    TParticle* pLast = GetRecord(static_cast<int>(slice.m_nWindowEnd));
    if (pHole && pLast && pHole != pLast)
        std::swap(*pHole, *pLast);
}

void CParticleSystem::DetachOwner(int nType, const void* pOwner)
{
    if (!IsType(nType))
        return;
    // The handle is looked up once and compared per record; without a handle there is nothing to
    // match, so the walk is skipped.
    const std::uint32_t nHandle = FindParticleOwner(pOwner);
    if (nHandle == kNoParticleOwner)
        return;
    const CBaseParticleType& slice = *m_Types[nType];
    for (std::uint32_t i = slice.m_nFirst; i < slice.m_nLiveEnd; ++i)
    {
        if (IsHeldByConfettiJob(nType, static_cast<int>(i)))
            break;
        TParticle* p = GetRecord(static_cast<int>(i));
        if (p && p->m_nOwner == nHandle)
        {
            p->m_nOwner = kNoParticleOwner;
            p->m_fLife = kDetachedLife;
        }
    }
}

void CParticleSystem::RunRegisteredEmitters()
{
    if (!m_pEmitterRunner)
        return;
    // By index: an emission never adds or removes emitters, but the list is not walked by pointer.
    for (int i = 0; i < m_Emitters.GetSize(); ++i)
    {
        CBaseEmitter& emitter = *m_Emitters[i];
        // An emitter that its owner ran through RunEmitter since the last update carries the
        // current count and is not run again.
        if (emitter.m_nRunStamp != m_nUpdateCount)
            m_pEmitterRunner->RunEmitter(emitter);
    }
}

void CParticleSystem::Update()
{
    // Emitters go first so that new particles are live before their types update. The count rises
    // after them: a stamp of 7 skips the emitter in update 7 only, and at 8 it is due again.
    RunRegisteredEmitters();
    ++m_nUpdateCount;
    for (int i = 0; i < m_Types.GetSize(); ++i)
    {
        if (i != PARTICLE_CONFETTI)
            m_Types[i]->Update();
    }
}

void CParticleSystem::StartConfettiUpdate()
{
    CBaseParticleType& confetti = *m_Types[PARTICLE_CONFETTI];
    // The previous run has to be closed first: closing changes the live end that the new window is
    // taken from, and the old job may still be reading m_JobWinds and m_JobInput.
    WaitForConfettiUpdate();
    confetti.m_nWindowRead = confetti.m_nLiveEnd;
    confetti.m_nWindowEnd = confetti.m_nLiveEnd;
    confetti.m_bWindowOpen = 1;
    m_JobWinds = m_PendingWinds;
    m_PendingWinds.Resize(0);
    m_JobInput.fStepTime = GetParticleStepTime();
    m_JobInput.fBlurAmount = CameraBlurAmount();
    m_JobInput.vTumbleAxis = DrawTumbleAxis();
    if (confetti.LiveCount() > 0 && GetThreadWorkManager().IsRunning())
    {
        // Only marked here: HandConfettiJobToPool passes it to a worker, or WaitForConfettiUpdate
        // runs it if that call has not come by then.
        m_bConfettiJobPending = true;
        return;
    }
    // Nothing to simulate, or no pool to run it: the update runs here, and the window closes at once.
    RunConfettiJobHere();
}

void CParticleSystem::HandConfettiJobToPool()
{
    if (!m_bConfettiJobPending)
        return;
    m_bConfettiJobPending = false;
    m_pConfettiJob = GetThreadWorkManager().StartJob(ConfettiUpdateJob, m_Types[PARTICLE_CONFETTI]);
    // No free slot (or the pool stopped meanwhile): the update runs here.
    if (!m_pConfettiJob)
        RunConfettiJobHere();
}

void CParticleSystem::RunConfettiJobHere()
{
    m_bConfettiJobPending = false;
    ConfettiUpdateJob(0, 1, m_Types[PARTICLE_CONFETTI]);
    CloseConfettiWindow();
}

int CParticleSystem::WaitForConfettiUpdate()
{
    // A pending job has no completion event yet, so it is run and closed here, and the check below
    // then returns.
    if (m_bConfettiJobPending)
        RunConfettiJobHere();
    if (!m_pConfettiJob)
        return 1;
    // Run here when no worker has taken the job yet, else waited for.
    GetThreadWorkManager().FinishJob(m_pConfettiJob);
    m_pConfettiJob = nullptr;
    CloseConfettiWindow();
    return 1;
}

void CParticleSystem::CloseConfettiWindow()
{
    CBaseParticleType& confetti = *m_Types[PARTICLE_CONFETTI];
    if (!confetti.m_bWindowOpen)
        return;
    const bool bRibbons = HasConfettiRibbons();
    // The job left the pieces it removed between its kept records and the ones emitted meanwhile.
    if (bRibbons)
    {
        for (std::uint32_t i = confetti.m_nWindowEnd; i < confetti.m_nWindowRead; ++i)
            ReleaseRibbonOf(*GetRecord(static_cast<int>(i)));
    }
    // Streamers of removed pieces have to go before this, because the copies can overwrite their
    // records. Indices are set after it, because both the job's swaps and these copies move
    // pieces.
    CompactConfetti();
    if (bRibbons)
        ReindexRibbons();
}

void CParticleSystem::CompactConfetti()
{
    CBaseParticleType& confetti = *m_Types[PARTICLE_CONFETTI];
    if (!confetti.m_bWindowOpen)
        return;
    if (confetti.m_nWindowEnd < confetti.m_nWindowRead)
    {
        // Counted from the slice's start: with 100 pieces at the job's start, 90 kept and 5
        // emitted since, records 100 to 104 go to 90 to 94 and the live end drops from 105 to 95.
        // Copying in ascending order reads each source before a later copy can overwrite it when
        // the two runs overlap.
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

void CParticleSystem::ReindexRibbons()
{
    if (!HasConfettiRibbons())
        return;
    const CBaseParticleType& confetti = *m_Types[PARTICLE_CONFETTI];
    for (std::uint32_t i = confetti.m_nFirst; i < confetti.m_nLiveEnd; ++i)
    {
        if (CConfettiRibbon* pRibbon = ParticleRibbonOwner(GetRecord(static_cast<int>(i))->m_nOwner))
            pRibbon->m_nParticle = static_cast<int>(i);
    }
}

void CParticleSystem::AddEmitter(CBaseEmitter* pEmitter)
{
    // Only the pointer is listed, and updates go through it, so the emitter has to be removed
    // before it is destroyed.
    m_Emitters.Add(pEmitter);
}

int CParticleSystem::RemoveEmitter(CBaseEmitter* pEmitter)
{
    return m_Emitters.Remove(pEmitter);
}

void CParticleSystem::RunEmitter(CBaseEmitter& emitter)
{
    emitter.m_nRunStamp = m_nUpdateCount;
    if (m_pEmitterRunner)
        m_pEmitterRunner->RunEmitter(emitter);
}

int CParticleSystem::AddWind(const CConfettiWind& wind)
{
    // Counts just the winds collected since the last StartConfettiUpdate, which empties the list;
    // winds added during a run wait for the next one.
    if (m_PendingWinds.GetSize() >= kMaxWinds)
        return 0;
    m_PendingWinds.Add(wind);
    return 1;
}

void CParticleSystem::FillVertexBuffers()
{
    if (m_pRenderer)
    {
        m_pRenderer->Fill();
        return;
    }
    // Without a renderer the draw counts are still set, from the live counts.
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
    // Everything before the text slice is liquid, jelly, score and confetti, records 0 to 73183;
    // this holds only while the slices keep their order.
    const auto nEnd = static_cast<int>(m_Types[PARTICLE_TEXT]->m_nFirst);
    for (int i = 0; i < nEnd; ++i)
    {
        TParticle* p = GetRecord(i);
        if (!p)
            continue;
        // A velocity of (2, -4) becomes (-3, 6), reversed and half as fast again; z is left alone.
        p->m_vVel.x *= kReverseFactor;
        p->m_vVel.y *= kReverseFactor;
    }
}
