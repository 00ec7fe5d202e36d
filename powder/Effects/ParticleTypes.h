#pragma once

#include "coreengine/Templates/String.h"

#include <cstdint>

class CBaseEffect;
class CMySound;
class CParticleSystem;
struct TParticle;

// Render passes of the particle system; the renderer selects the technique named after the pass and
// asks every type with records whether it draws in it.
enum enParticlePass
{
    PARTICLE_PASS_STANDARD = 0,
    PARTICLE_PASS_HEIGHT = 1,
    PARTICLE_PASS_PAINT = 2,
    PARTICLE_PASS_SHADOW = 3,
    PARTICLE_PASS_GLOW = 4,
    PARTICLE_PASS_POST_SCENE = 5,
    PARTICLE_PASS_POST_SCENE_LATE = 6,
    PARTICLE_PASS_ONLY_Z = 7,
};

// One slice of the particle buffer: the records [m_nFirst, m_nEnd), live up to m_nLiveEnd.
struct TParticleSlice
{
    int m_nCapacity = 0;
    std::uint32_t m_nFirst = 0;
    int m_nEnd = 0;
    std::uint32_t m_nLiveEnd = 0;
    // The records at and after it have not been live since the buffer was cleared.
    std::uint32_t m_nWrittenEnd = 0;
    // 1 while the confetti job runs this type's update.
    std::uint32_t m_bInJob = 0;
    // Set while the confetti job owns the slice's removal window; the slice is not emptied then.
    std::uint32_t m_bWindowOpen = 0;
    // Live end when the confetti job started, and the end of the records it keeps; -1 when closed.
    std::uint32_t m_nWindowRead = 0xFFFFFFFFu;
    std::uint32_t m_nWindowEnd = 0xFFFFFFFFu;
    // Live records copied into the instance buffer by the last fill.
    std::uint32_t m_nDrawCount = 0;
    std::uint32_t m_nEmitted = 0;

    std::uint32_t LiveCount() const { return m_nLiveEnd - m_nFirst; }
};

// The particle type of a slice: it advances the slice's records once per scene step and prepares the
// shared particle effect and the device for drawing them in a render pass (or declines the pass).
class CBaseParticleType : public TParticleSlice
{
public:
    explicit CBaseParticleType(const char* pszName) : m_Name(pszName) {}
    virtual ~CBaseParticleType() = default;
    CBaseParticleType(const CBaseParticleType&) = delete;
    CBaseParticleType& operator=(const CBaseParticleType&) = delete;

    virtual void Update() {}
    // 1 when the type draws in the pass (the effect and the render states are then set up for it).
    virtual int SetupPass(CBaseEffect* pEffect, int nPass)
    {
        (void)pEffect;
        (void)nPass;
        return 0;
    }

    String m_Name;
    int m_nIndex = -1;
    // The system whose buffer holds the slice; set when the slice is placed.
    CParticleSystem* m_pSystem = nullptr;
};

// Drops of the soft bodies: they fall under gravity with drag, meet the balls and collision lines of
// the cell of the level's grid they are in, are carried by moving lines, wear out while they slide,
// can be absorbed by bombs, shrink away at the end of their life, and splash audibly when many land
// at once. They draw in the height, paint, glow and final passes.
class CLiquidParticleType final : public CBaseParticleType
{
public:
    CLiquidParticleType() : CBaseParticleType("LiquidParticles") {}
    // One step on the current scene's grid (drops outside it, or without a scene, only fall).
    void Update() override;
    int SetupPass(CBaseEffect* pEffect, int nPass) override;

    // Sum of the sizes of drops that landed for the first time since the last splash sound, the same
    // sum as the divisor of the splash position, and the size-weighted landing positions.
    float m_fSplashSize = 0.0f;
    float m_fLastSplashTime = -3.4028235e38f;
    float m_fSplashWeight = 0.0f;
    float m_vSplashPos[2] = {0.0f, 0.0f};
    CMySound* m_pSplashSound = nullptr;
    // Least time before the next splash sound.
    float m_fSplashDelay = 0.3f;

    // A drop's first landing counts towards the next splash sound.
    void NoteLanding(const TParticle& p, float x, float y);

private:
    // The splash sound, when enough drops landed while enough are in the air.
    void PlaySplashIfDue(int nAirborne);
};

// The soft bodies' balls, elements and faces, rebuilt by the groups every step.
class CJellyParticleType : public CBaseParticleType
{
public:
    CJellyParticleType() : CBaseParticleType("JellyParticle") {}
    int SetupPass(CBaseEffect* pEffect, int nPass) override;

protected:
    explicit CJellyParticleType(const char* pszName) : CBaseParticleType(pszName) {}
};

class CScoreParticleType final : public CBaseParticleType
{
public:
    CScoreParticleType() : CBaseParticleType("ScoreParticle") {}
    void Update() override;
};

// Flat pieces of paper, simulated on a worker by the confetti job inside the slice's removal window:
// weak gravity, a drag and a lift that depend on how a piece is turned against its motion, a
// flutter that ramps up with age, a common tumble and the winds of fast bodies.
class CConfettiParticleType final : public CBaseParticleType
{
public:
    CConfettiParticleType() : CBaseParticleType("ConfettiParticle") {}
    // The run over the window's records with the system's job input and winds; nothing while no
    // window is open.
    void Update() override;
    int SetupPass(CBaseEffect* pEffect, int nPass) override;
};

// What text glyphs follow (a temporary sprite implements it): the glyphs live as long as it and fade
// out with it. The owner registers itself (RegisterParticleOwner) before glyphs take it, and retires
// through ReleaseParticleTimedOwner when it goes.
class IParticleTimedOwner
{
public:
    virtual ~IParticleTimedOwner() = default;
    virtual float GetRemainingTime() const = 0;
    virtual float GetFadeTime() const = 0;
};

// The owner goes: its glyphs fade out over half a second, and its handle reads as no owner.
void ReleaseParticleTimedOwner(IParticleTimedOwner* pOwner);

class CTextParticleType final : public CBaseParticleType
{
public:
    CTextParticleType() : CBaseParticleType("TextParticles") {}
    void Update() override;
    int SetupPass(CBaseEffect* pEffect, int nPass) override;
};

// Streaks: they drift at a twentieth of their velocity and fade out over their last quarter second.
class CGlowParticles final : public CBaseParticleType
{
public:
    explicit CGlowParticles(const char* pszName) : CBaseParticleType(pszName) {}
    void Update() override;
    int SetupPass(CBaseEffect* pEffect, int nPass) override;
};

class CBombParticleType final : public CJellyParticleType
{
public:
    CBombParticleType() : CJellyParticleType("BombParticle") {}
    int SetupPass(CBaseEffect* pEffect, int nPass) override;
};

class CSparkleParticles final : public CBaseParticleType
{
public:
    CSparkleParticles() : CBaseParticleType("SparkeParticles") {}
    void Update() override;
    int SetupPass(CBaseEffect* pEffect, int nPass) override;
};

class CBombLEDClipOnParticleType final : public CBaseParticleType
{
public:
    CBombLEDClipOnParticleType() : CBaseParticleType("ClipOnParticles") {}
    int SetupPass(CBaseEffect* pEffect, int nPass) override;
};

class CBombThornsParticleType final : public CBaseParticleType
{
public:
    CBombThornsParticleType() : CBaseParticleType("ClipOnParticles") {}
    int SetupPass(CBaseEffect* pEffect, int nPass) override;
};

// The scene step time of the particle updates: substeps x step length while the scene runs, one step
// while it is halted but single-stepping, 0 while halted; 0 without a scene.
float GetParticleStepTime();
