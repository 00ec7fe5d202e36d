// The scene's fixed-step update takes its steps in the game's order: the round logic decides before
// the physics, and everything that reads an update's physics comes after it.

#include "SceneFixture.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/SceneUpdateSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Step = ESceneUpdateStep;

class CStepRecorder final : public ISceneUpdateListener
{
public:
    void OnUpdateStep(ESceneUpdateStep eStep) override { steps.push_back(eStep); }
    std::vector<ESceneUpdateStep> steps;
};

// Readable failures: the steps as their numbers in the order of the enumeration.
std::vector<int> Numbers(const std::vector<Step>& steps)
{
    std::vector<int> numbers;
    for (Step step : steps)
        numbers.push_back(static_cast<int>(step));
    return numbers;
}

// One update, step by step; the floating-point mode is restored at the start, after the physics,
// before the particles, before the presentation and at the end.
const std::vector<Step> kGameOrder = {
    Step::FloatingPointMode,
    Step::RoundClipEnd,
    Step::SnapshotRequest,
    Step::SnapshotSkip,
    Step::Clocks,
    Step::LevelIntro,
    Step::FirstControl,
    Step::RoundLogic,
    Step::Trophies,
    Step::ConfettiCannons,
    // The streamers read and write their pieces: never while the confetti job holds them.
    Step::Ribbons,
    Step::ConfettiJob,
    Step::GroupCentres,
    Step::LeftoverGroups,
    Step::BillboardStep,
    Step::LiquidAgainstBalls,
    Step::SlicesBeforePhysics,
    Step::LastDrobbleTint,
    Step::BallList,
    Step::Physics,
    Step::FloatingPointMode,
    Step::ParticleCountsCleared,
    Step::BombDetonations,
    Step::GroupContacts,
    Step::PowderFrames,
    Step::LineVisuals,
    Step::SlicesAfterPhysics,
    Step::GroupFaces,
    Step::PlayerControllers,
    Step::FloatingPointMode,
    Step::PowderParticleStatsCleared,
    Step::Particles,
    Step::ParticleCounts,
    Step::PowderParticleFlags,
    Step::Combo,
    Step::Flip,
    Step::FloatingPointMode,
    Step::ScoreBoard,
    Step::TempSprites,
    Step::Billboards,
    Step::Camera,
    Step::HUD,
    Step::GameTimers,
    Step::FloatingPointMode,
};

TEST_F(SceneTest, TheUpdateTakesItsStepsInTheGamesOrder)
{
    if (!kSceneUpdateStepsReported)
        GTEST_SKIP() << "release builds do not report the update's steps";
    CStepRecorder recorder;
    scene->m_pUpdateListener = &recorder;
    for (int bEditor : {0, 1})
    {
        SCOPED_TRACE(bEditor ? "editor active" : "in play");
        scene->m_bEditMode = bEditor;
        recorder.steps.clear();
        scene->Update();
        EXPECT_EQ(Numbers(kGameOrder), Numbers(recorder.steps));
    }
    scene->m_bEditMode = 0;
    scene->m_pUpdateListener = nullptr;
}

TEST_F(SceneTest, EveryUpdateTakesEveryStepOnceMore)
{
    if (!kSceneUpdateStepsReported)
        GTEST_SKIP() << "release builds do not report the update's steps";
    CStepRecorder recorder;
    scene->m_pUpdateListener = &recorder;
    scene->Update();
    scene->Update();
    scene->m_pUpdateListener = nullptr;
    std::vector<Step> twice = kGameOrder;
    twice.insert(twice.end(), kGameOrder.begin(), kGameOrder.end());
    EXPECT_EQ(Numbers(twice), Numbers(recorder.steps));
    EXPECT_EQ(2u, scene->m_nFrameCount) << "the clocks moved once per update";
}

TEST_F(SceneTest, TheParticlesAreUpdatedOncePerUpdate)
{
    ASSERT_NE(nullptr, scene->m_pParticles);
    CParticleSystem& particles = *scene->m_pParticles;
    const int nIndex = particles.AllocateParticle(PARTICLE_SCORE);
    ASSERT_GE(nIndex, 0);
    TParticle& particle = *particles.GetRecord(nIndex);
    particle.m_fWeight = 1.0f;
    particle.m_fLife = -1.0f;
    ASSERT_EQ(1u, particles.GetSlice(PARTICLE_SCORE).LiveCount());
    scene->Update();
    EXPECT_EQ(0u, particles.GetSlice(PARTICLE_SCORE).LiveCount())
        << "a spent score particle goes in the update";
}

} // namespace
