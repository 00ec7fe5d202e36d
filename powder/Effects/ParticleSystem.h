#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/win32/WinTypes.h"
#include "powder/Effects/ConfettiWind.h"
#include "powder/Effects/ParticleTypes.h"

#include <cstdint>

class CBaseEmitter;
class CParticleSystemRenderer;
class IEmitterRunner;
class IParticleEmission;
class IParticleRecords;
struct TParticle;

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

// Results of the reservations.
inline constexpr int kBadParticleType = -1;
inline constexpr int kParticleSliceFull = -2;

// Every particle of a level in one buffer of 64-byte records, cut once into one fixed slice per
// particle type. A slice is a run of records with a live prefix: records are added at its live end
// and removed by moving the last live record into the hole, so nothing is allocated after creation.
// The renderer, made when a graphics device exists, copies the slices into its instance buffer once
// per step and draws them pass by pass.
class CParticleSystem
{
public:
    // The eleven types with their slices, the zero-filled buffer and, with a device, the renderer.
    CParticleSystem();
    // Waits for a running confetti job; emitters belong to their creators and are not deleted.
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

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
    // The record at a buffer index; null outside the buffer.
    TParticle* GetRecord(int nIndex);

    // Drops the live records of one slice (after the confetti job for the confetti slice), unless the
    // slice's removal window is open. Nothing for a bad index.
    void ClearParticles(int nType);
    // Removes record i of the slice: the last live record takes its place.
    void KillParticle(int nType, int i);
    // Removes record i keeping the order of the others.
    void RemoveParticleOrdered(int nType, int i);
    // The confetti job's removal inside its window.
    void RemoveInConfettiWindow(int nType, int i);
    // Every live record of the slice owned by pOwner loses it and fades out over half a second.
    void DetachOwner(int nType, const void* pOwner);
    // Every type's update but the confetti's, in slice order.
    void Update();
    // Joins the running confetti job, if one runs, and closes its window.
    int WaitForConfettiUpdate();

    void AddEmitter(CBaseEmitter* pEmitter);
    // Takes the emitter out of the registry (the last entry moves into its slot); 1 when it was there.
    int RemoveEmitter(CBaseEmitter* pEmitter);
    // One step of an emitter's continuous emission, when a runner is installed.
    void RunEmitter(CBaseEmitter& emitter);
    // Appends the wind while fewer than kMaxWinds are listed; 1 when it was appended.
    int AddWind(const CConfettiWind& wind);

    // Opens the confetti slice's window, hands the winds over and queues the confetti job.
    void StartConfettiUpdate();
    void FillVertexBuffers();
    void OnLostDevice();
    void OnResetDevice();
    void RenderPass(int nPass);
    // The flip turns every particle of slices 0 to 3 round.
    void ReverseVelocities();

    CParticleSystemRenderer* GetRenderer() const { return m_pRenderer; }
    TParticle* GetRecords() const { return m_pParticles; }

    TParticle* m_pParticles = nullptr;
    int m_nTotalCapacity = 0;
    int m_nAllocated = 0;
    DynArray<CBaseEmitter*> m_Emitters;
    DynArray<CBaseParticleType*> m_Types;
    static constexpr int kMaxWinds = 4;
    // Winds handed to the running confetti job, and those waiting for the next one.
    DynArray<CConfettiWind> m_JobWinds;
    DynArray<CConfettiWind> m_Winds;
    // Installed by tests and the particle effects; null in plain scenes.
    IEmitterRunner* m_pEmitterRunner = nullptr;
    IParticleEmission* m_pEmission = nullptr;
    // When set, records are read and written through it instead of the buffer (tests).
    IParticleRecords* m_pRecords = nullptr;
    // Completion event of the running confetti job; null when none runs.
    HANDLE m_hConfettiJob = nullptr;

private:
    void AllocateRecords();
    void CompactConfetti();
    bool IsType(int nType) const { return nType >= 0 && nType < m_Types.GetSize(); }

    CParticleSystemRenderer* m_pRenderer = nullptr;
};

// The particle system of the current scene (the scene creates it and keeps it here too).
extern CParticleSystem* gGlobalParticleSystem;
