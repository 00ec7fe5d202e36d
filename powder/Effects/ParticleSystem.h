#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/win32/WinTypes.h"
#include "powder/Effects/ConfettiWind.h"

#include <cstdint>

class CBaseEmitter;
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

// One slice: the records [m_nFirst, m_nEnd) of the buffer, live up to m_nLiveEnd.
struct TParticleSlice
{
    int m_nCapacity = 0;
    std::uint32_t m_nFirst = 0;
    int m_nEnd = 0;
    std::uint32_t m_nLiveEnd = 0;
    // Set while the confetti job owns the slice's removal window; the slice is not emptied then.
    std::uint32_t m_bWindowOpen = 0;
    std::uint32_t m_nEmitted = 0;

    std::uint32_t LiveCount() const { return m_nLiveEnd - m_nFirst; }
};

// The particle system of a level as far as the level world needs it so far: the slice layout, the
// emitter registry and the confetti job's completion event. The records, the particle types and the
// renderer are built with the visual effects.
class CParticleSystem
{
public:
    // Places the eleven slices one after the other with their fixed capacities.
    CParticleSystem();
    // Waits for a running confetti job; emitters belong to their creators and are not deleted.
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    int GetTypeCount() const { return PARTICLE_TYPE_COUNT; }
    const TParticleSlice& GetSlice(int nType) const { return m_Slices[nType]; }
    TParticleSlice& GetSlice(int nType) { return m_Slices[nType]; }

    // Takes one record at the live end of a slice: its index in the shared buffer, -1 for a type
    // beyond the particle types, -2 when the slice is full. Counts it as emitted.
    int ReserveOne(int nType);
    // The record at a buffer index, to be written by whoever reserved it; null without a record
    // buffer (headless scenes).
    TParticle* GetRecord(int nIndex);

    // Drops the live records of one slice (after the confetti job for the confetti slice), unless the
    // slice's removal window is open. Nothing for a bad index.
    void ClearParticles(int nType);
    // Joins the running confetti job, if one runs, and gives its event back to the worker pool.
    void WaitForConfettiUpdate();

    void AddEmitter(CBaseEmitter* pEmitter);
    // Takes the emitter out of the registry (the last entry moves into its slot); 1 when it was there.
    int RemoveEmitter(CBaseEmitter* pEmitter);
    // One step of an emitter's continuous emission, when a runner is installed.
    void RunEmitter(CBaseEmitter& emitter);
    // Appends the wind while fewer than kMaxWinds are listed; 1 when it was appended.
    int AddWind(const CConfettiWind& wind);

    void StartConfettiUpdate();
    void FillVertexBuffers();
    void OnLostDevice();
    void OnResetDevice();
    void RenderPass(int nPass);
    // The flip turns every live particle round.
    void ReverseVelocities();

    TParticleSlice m_Slices[PARTICLE_TYPE_COUNT];
    int m_nTotalCapacity = 0;
    DynArray<CBaseEmitter*> m_Emitters;
    static constexpr int kMaxWinds = 4;
    // Winds waiting for the next confetti update.
    DynArray<CConfettiWind> m_Winds;
    // Installed by the particle renderer; null in headless scenes.
    IEmitterRunner* m_pEmitterRunner = nullptr;
    IParticleEmission* m_pEmission = nullptr;
    IParticleRecords* m_pRecords = nullptr;
    // Completion event of the running confetti job; null when none runs.
    HANDLE m_hConfettiJob = nullptr;
};

// The particle system of the current scene (the scene creates it and keeps it here too).
extern CParticleSystem* gGlobalParticleSystem;
