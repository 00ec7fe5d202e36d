#pragma once

#include <cstdint>

// The steps of the scene's fixed-step update, named in the order the game runs them: the round
// logic decides before the physics, and every consumer of an update's physics runs after it.
enum class ESceneUpdateStep : std::uint8_t
{
    FloatingPointMode,
    RoundClipEnd,
    SnapshotRequest,
    SnapshotSkip,
    Clocks,
    LevelIntro,
    FirstControl,
    RoundLogic,
    Trophies,
    ConfettiCannons,
    Ribbons,
    ConfettiJob,
    GroupCentres,
    LeftoverGroups,
    BillboardStep,
    LiquidAgainstBalls,
    SlicesBeforePhysics,
    LastDrobbleTint,
    BallList,
    Physics,
    ParticleCountsCleared,
    BombDetonations,
    GroupContacts,
    PowderFrames,
    LineVisuals,
    SlicesAfterPhysics,
    GroupFaces,
    PlayerControllers,
    PowderParticleStatsCleared,
    Particles,
    ParticleCounts,
    PowderParticleFlags,
    Combo,
    Flip,
    ScoreBoard,
    TempSprites,
    Billboards,
    Camera,
    HUD,
    GameTimers,
};

// Told each step as the update reaches it, whether or not the step finds work. Tests install one to
// check the order; the game never does, and release builds do not report the steps at all.
class ISceneUpdateListener
{
public:
    virtual ~ISceneUpdateListener() = default;
    virtual void OnUpdateStep(ESceneUpdateStep eStep) = 0;
};

#ifdef NDEBUG
inline constexpr bool kSceneUpdateStepsReported = false;
#else
inline constexpr bool kSceneUpdateStepsReported = true;
#endif
