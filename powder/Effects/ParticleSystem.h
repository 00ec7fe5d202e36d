#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"
#include "platform/win32/WinTypes.h"
#include "powder/Effects/ConfettiWind.h"
#include "powder/Effects/EmitterRunner.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleEmission.h"
#include "powder/Effects/ParticleRecords.h"
#include "powder/Effects/ParticleTypes.h"

#include <cstdint>

class CBaseEmitter;
class CConfettiRibbon;
class CParticleSystemRenderer;
class CShareCountdown;

// Slices of the particle buffer, addressed by these fixed indices everywhere in the game.
enum enParticleType
{
    PARTICLE_LIQUID = 0,
    PARTICLE_JELLY = 1,
    PARTICLE_SCORE = 2,
    PARTICLE_CONFETTI = 3,
    PARTICLE_TEXT = 4,
    PARTICLE_GLOW = 5,
    PARTICLE_BOMB = 6,
    PARTICLE_SPARKLE = 7,
    PARTICLE_BOMB_LED = 8,
    PARTICLE_BOMB_THORNS = 9,
    PARTICLE_DUMMY = 10,
    PARTICLE_TYPE_COUNT = 11
};

// Results of the reservations and emissions.
inline constexpr int kBadParticleType = -1;
inline constexpr int kParticleSliceFull = -2;

// Confetti flag: the piece trails a streamer.
inline constexpr std::uint32_t kConfettiRibbonFlag = 0x10000u;

// What the confetti job reads besides its records and winds, fixed by the main thread when it starts
// the job: the worker never reads a value the main thread may be changing, nor draws random numbers.
struct TConfettiJobInput
{
    // The scene step time of the run.
    float fStepTime = 0.0f;
    // The game manager's camera blur amount, 0 .. 1.
    float fBlurAmount = 0.0f;
    // The run's common tumble axis: a unit vector in the x-z plane with non-negative components.
    D3DXVECTOR3 vTumbleAxis{1.0f, 0.0f, 0.0f};
};

// Emission as the game makes it: single particles with the emitter's spreads, continuous emission,
// ribbons for confetti that ask for one. Random numbers come from the free generator only, so
// particles never change what a game clip replays.
class CParticleEmission final : public IParticleEmission
{
public:
    explicit CParticleEmission(CParticleSystem& system) : m_System(system) {}
    int EmitParticle(CBaseEmitter& emitter, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel,
                     const D3DXVECTOR3& vAxis, std::uint32_t dwFlags) override;
    int EmitParticle2D(CBaseEmitter& emitter, const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel,
                       std::uint32_t dwFlags, const float* pAxis) override;
    int EmitParticle3D(CBaseEmitter& emitter, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel,
                       const D3DXVECTOR3& vAxis, std::uint32_t dwFlags) override;

private:
    // The common part of a single emission: the record at the live end with the emitter's weight,
    // size and life drawn, its start age and colour; null (and the refusal in nResult) when the slice
    // is unknown or full.
    TParticle* Take(CBaseEmitter& emitter, int& nResult);
    // A piece that asks for a streamer gets one, a speed of at least 800 and 20 seconds of life.
    void AttachRibbon(int nIndex, TParticle& p);

    CParticleSystem& m_System;
};

// Continuous emission for one step: the emitter's own Update.
class CParticleEmitterRunner final : public IEmitterRunner
{
public:
    void RunEmitter(CBaseEmitter& emitter) override;
};

// Every particle of a level in one buffer of 64-byte records, cut once into one fixed slice per
// particle type. A slice is a run of records with a live prefix: records are added at its live end
// and removed by moving the last live record into the hole, so nothing is allocated after creation.
// The renderer, made when a graphics device exists, copies the slices into its instance buffer once
// per step and draws them pass by pass.
//
// The system is its own record buffer, and holds the game's emission and emitter runner; the scene
// installs all three when it makes the system (InstallGameServices). A bare system (tests) has none
// installed: its records are still its buffer, emitters make nothing.
class CParticleSystem final : public IParticleRecords
{
public:
    // The eleven types with their slices, the zero-filled buffer and, with a device, the renderer.
    CParticleSystem();
    // Waits for a running confetti job; emitters belong to their creators and are not deleted.
    ~CParticleSystem() override;
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // The system's own records, emission and emitter runner become the installed ones.
    void InstallGameServices();

    int GetTypeCount() const { return m_Types.GetSize(); }
    const CBaseParticleType& GetSlice(int nType) const { return *m_Types[nType]; }
    CBaseParticleType& GetSlice(int nType) { return *m_Types[nType]; }
    // Places one more slice after the others, (requested / 32 + 1) x 32 records; only before the
    // buffer is allocated.
    void AddType(CBaseParticleType* pType, int nRequested);

    // n records appended at the slice's live end: the first one's index, -1 for a bad type, -2 when
    // the slice's last record would be taken. The caller writes them.
    int ReserveParticles(int nType, int n);
    // Gives back the last n reserved records: 1; -1 for a bad type; -2 (the slice emptied) when fewer
    // than n are live.
    int ReturnParticles(int nType, int n);
    int ReleaseParticles(int nType, int n) { return ReturnParticles(nType, n); }
    // One record at the live end, as a single emission takes it (it may be the slice's last one).
    int AllocateParticle(int nType);
    int ReserveOne(int nType) { return AllocateParticle(nType); }
    // The record at a buffer index, through the installed records; null outside the buffer.
    TParticle* GetRecord(int nIndex)
    {
        if (nIndex < 0 || nIndex >= m_nTotalCapacity)
            return nullptr;
        if (m_pRecords && m_pRecords != static_cast<IParticleRecords*>(this))
            return &m_pRecords->Record(nIndex);
        return m_pParticles ? m_pParticles + nIndex : nullptr;
    }
    // IParticleRecords: the buffer itself.
    TParticle& Record(int nIndex) override { return m_pParticles[nIndex]; }
    // The buffer, when the records are the system's own (not a test's); null otherwise.
    TParticle* GetContiguousRecords() const
    {
        const bool bOwn = !m_pRecords || m_pRecords == static_cast<const IParticleRecords*>(this);
        return bOwn ? m_pParticles : nullptr;
    }

    // Drops the live records of one slice (after the confetti job for the confetti slice, whose
    // streamers go with their pieces), unless the slice's removal window is open. Nothing for a bad
    // index.
    void ClearParticles(int nType);
    // Removes record i of the slice: the last live record takes its place. A confetti piece's
    // streamer goes with it, and the moved piece's streamer learns its new index.
    void KillParticle(int nType, int i);
    // Removes record i keeping the order of the others.
    void RemoveParticleOrdered(int nType, int i);
    // The confetti job's removal inside its window.
    void RemoveInConfettiWindow(int nType, int i);
    // Every live record of the slice owned by pOwner loses it and fades out over half a second.
    void DetachOwner(int nType, const void* pOwner);
    // The registered emitters that their owners did not run this update, then every type's update but
    // the confetti's, in slice order.
    void Update();
    // Joins the running confetti job, if one runs (running it here when it was never handed to the
    // pool), and closes its window.
    int WaitForConfettiUpdate();
    // True while the confetti job owns the window's records (main-thread access to them is refused).
    bool IsConfettiJobRunning() const { return m_bConfettiJobPending || m_pConfettiJob != nullptr; }

    void AddEmitter(CBaseEmitter* pEmitter);
    // Takes the emitter out of the registry (the last entry moves into its slot); 1 when it was there.
    int RemoveEmitter(CBaseEmitter* pEmitter);
    // One step of an emitter's continuous emission through the installed runner, by its owner.
    void RunEmitter(CBaseEmitter& emitter);
    // Appends the wind while fewer than kMaxWinds are listed; 1 when it was appended.
    int AddWind(const CConfettiWind& wind);

    // Opens the confetti slice's window and hands the winds, the step time, the blur amount and a
    // fresh tumble axis over to the confetti job, which HandConfettiJobToPool queues (it runs here when
    // there is no pool to take it).
    void StartConfettiUpdate();
    // Queues the started confetti job on the worker pool (the scene does so when its physics opens
    // the stage region: see CGameScene::HandConfettiJobToPool). Runs the job here when no worker can
    // take it.
    void HandConfettiJobToPool();
    void FillVertexBuffers();
    void OnLostDevice();
    void OnResetDevice();
    void RenderPass(int nPass);
    // The flip turns every particle of slices 0 to 3 round.
    void ReverseVelocities();

    // Record accessors for one live record of a slice: 1, or 0 for a bad slice, a record that is not
    // live or no value (and for a confetti record the running job owns).
    int GetParticlePosition(int nType, int i, D3DXVECTOR3* pValue);
    int SetParticlePosition(int nType, int i, const D3DXVECTOR3* pValue);
    int GetParticleVelocity(int nType, int i, D3DXVECTOR3* pValue);
    int SetParticleVelocity(int nType, int i, const D3DXVECTOR3* pValue);
    int GetParticleSpinAxis(int nType, int i, D3DXVECTOR3* pValue);
    int GetParticleLife(int nType, int i, float* pValue);
    int GetParticleAge(int nType, int i, float* pValue);
    int GetParticleColor(int nType, int i, std::uint32_t* pValue);

    CParticleSystemRenderer* GetRenderer() const { return m_pRenderer; }
    TParticle* GetRecords() const { return m_pParticles; }
    CParticleEmission& GetEmission() { return m_Emission; }

    TParticle* m_pParticles = nullptr;
    int m_nTotalCapacity = 0;
    int m_nAllocated = 0;
    DynArray<CBaseEmitter*> m_Emitters;
    DynArray<CBaseParticleType*> m_Types;
    static constexpr int kMaxWinds = 4;
    // Winds handed to the running confetti job, and those collected for the next one.
    DynArray<CConfettiWind> m_JobWinds;
    DynArray<CConfettiWind> m_PendingWinds;
    TConfettiJobInput m_JobInput;
    // How long the last confetti run took, in milliseconds (written by the job, read after the wait).
    float m_fLastConfettiJobMs = 0.0f;
    // The installed services: the game's own after InstallGameServices, fakes in tests, null in a
    // bare system.
    IEmitterRunner* m_pEmitterRunner = nullptr;
    IParticleEmission* m_pEmission = nullptr;
    IParticleRecords* m_pRecords = nullptr;
    // Completion event of the running confetti job; null when none runs.
    CShareCountdown* m_pConfettiJob = nullptr;
    // Started but not yet handed to the pool.
    bool m_bConfettiJobPending = false;

private:
    void AllocateRecords();
    // Gives the records to the next particle system, cleared where this one wrote them.
    void KeepRecords();
    static void NoteWritten(TParticleSlice& slice)
    {
        if (slice.m_nLiveEnd > slice.m_nWrittenEnd)
            slice.m_nWrittenEnd = slice.m_nLiveEnd;
    }
    // The started job's update on the calling thread, and its window closed.
    void RunConfettiJobHere();
    // After the job: streamers of the pieces it removed go, the moved pieces' learn their indices,
    // and the pieces emitted meanwhile join the survivors.
    void CloseConfettiWindow();
    void CompactConfetti();
    // Every live confetti piece's streamer is told where its piece is now.
    void ReindexRibbons();
    // The streamer of a record, taken off the scene's list and deleted; the record keeps no owner.
    void ReleaseRibbonOf(TParticle& p);
    bool IsType(int nType) const { return nType >= 0 && nType < m_Types.GetSize(); }
    // A live record of the slice that the main thread may touch; null otherwise (and a debug report
    // when it belongs to the running confetti job).
    TParticle* AccessibleRecord(int nType, int i);
    // Whether record i of the slice belongs to the running confetti job (reported in debug builds).
    bool IsHeldByConfettiJob(int nType, int i) const;
    void RunRegisteredEmitters();

    CParticleSystemRenderer* m_pRenderer = nullptr;
    CParticleEmission m_Emission{*this};
    CParticleEmitterRunner m_Runner;
    // Counts the system's updates; an emitter run by its owner carries the count of that update.
    std::uint32_t m_nUpdateCount = 1;
};

// The particle system of the current scene (the scene creates it and keeps it here too).
extern CParticleSystem* gGlobalParticleSystem;
