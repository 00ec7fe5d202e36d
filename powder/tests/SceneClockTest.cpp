/*
 * Runs a scene's clock by hand and checks the time that comes out of it: substep lengths, scene
 * and real time, slow motion, the slowdown after a round, pause holders and edit-mode stepping.
 * Tests that need just the time scale call AdvanceClock; those that count steps call
 * UpdatePhysicsFrame, which moves the step counter and scene time as well. The scene is built anew
 * for each test, but gSceneFrameCounter is a global and carries its value from test to test until
 * ResetClock clears it. Groups and editors made on a test's stack have to be taken out of the
 * scene before the test returns.
 */
#include "powder/App/GameLevelData.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/LevelEditorHook.h"
#include "powder/Scene/SlowMotionRamp.h"
#include "powder/tests/SceneFixture.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

namespace
{

// The substep at level speed 1. Eight of them make 8/600 = 1/75 s of scene time for a frame of
// 1/60 s, so scene time runs at 0.8 of real time even without slow motion.
constexpr float kStep = 1.0f / 600.0f;

// A scene whose clock runs on a level description (Speed 1 unless a test changes it) and whose steps
// leave out the contact passes, so the clock and the step order can be watched on their own.
class SceneClockTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // The base fixture creates the scene, so it has to run before the two fields are set.
        SceneTest::SetUp();
        scene->m_pLevelData = &level;
        scene->m_bContactPasses = 0;
    }
    void TearDown() override
    {
        // The level belongs to the fixture, so the scene gives up the pointer before it is
        // destroyed.
        scene->m_pLevelData = nullptr;
        SceneTest::TearDown();
    }
    // The time scales AdvanceClock gives in frames 0 .. n-1.
    std::vector<float> RunScales(int n)
    {
        std::vector<float> scales;
        for (int i = 0; i < n; ++i)
        {
            // The scale is read after the call, so index 0 holds the result of the first frame
            // after a ramp is armed. On a ramp already running the indices count from the current
            // frame instead.
            scene->AdvanceClock();
            scales.push_back(scene->m_fTimeScale);
        }
        return scales;
    }
    CGameLevelData level;
};

TEST_F(SceneClockTest, EachUpdateCoversEightSubstepsOfTheLevelSpeed)
{
    struct Case
    {
        float fSpeed;
        bool bLevel;
        float fBaseStep;
    };
    // The third case has no level description. Its step is then the fixed 0.0015 s, not 1/600 s,
    // and the speed written into the unattached level plays no part.
    for (const Case& c :
         {Case{1.0f, true, kStep}, Case{0.5f, true, 0.5f * kStep}, Case{1.0f, false, 0.0015f}})
    {
        SCOPED_TRACE(c.fSpeed);
        level.m_fSpeed = c.fSpeed;
        scene->m_pLevelData = c.bLevel ? &level : nullptr;
        // The first frame runs on the step length of the frame before it.
        scene->UpdatePhysicsFrame();
        EXPECT_FLOAT_EQ(c.fBaseStep, scene->m_fStepTime);
        // Real time split over the substeps, 1/480 s. It comes out the same in all three cases,
        // since the level speed changes m_fStepTime and not this value.
        EXPECT_FLOAT_EQ((1.0f / 60.0f) / 8.0f, scene->m_fFrameStep);
        for (int nFrame = 0; nFrame < 3; ++nFrame)
        {
            // The cases share one scene, so counter and time are compared as differences over a
            // single update.
            const std::uint32_t dwSteps = scene->m_dwStepCounter;
            const float fTime = scene->m_fSceneTime;
            scene->UpdatePhysicsFrame();
            EXPECT_EQ(dwSteps + 8u, scene->m_dwStepCounter);
            EXPECT_FLOAT_EQ(8.0f * c.fBaseStep, scene->m_fSceneTime - fTime);
            // GetStepTime gives the time of the whole update, not of one substep: 8/600 s at speed
            // 1, half that at speed 0.5, 0.012 s without a level.
            EXPECT_FLOAT_EQ(8.0f * c.fBaseStep, scene->GetStepTime());
        }
    }
}

TEST_F(SceneClockTest, FramesAndRealTimeCountEveryUpdate)
{
    // The global counter may hold frames from earlier tests, so it is measured from its present
    // value, while the new scene's own count starts at 0.
    const std::uint32_t dwStart = gSceneFrameCounter;
    for (int i = 0; i < 5; ++i)
        scene->AdvanceClock();
    EXPECT_EQ(5u, scene->m_nFrameCount);
    EXPECT_EQ(dwStart + 5u, gSceneFrameCounter);
    EXPECT_FLOAT_EQ(5.0f / 60.0f, scene->m_fRealTime);
    EXPECT_FLOAT_EQ(1.0f / 60.0f, scene->m_fFrameTime);
}

TEST_F(SceneClockTest, PlayTimeCountsRealTimeFromTheFirstControlAndEachFrameClearsThePickupSound)
{
    EXPECT_EQ(0.0f, scene->GetPlayTime()) << "no control yet";
    for (int i = 0; i < 3; ++i)
        scene->AdvanceClock();
    EXPECT_EQ(0.0f, scene->GetPlayTime());
    // Play time is real time less this stamp. Three frames have passed here and six follow, so
    // 9/60 - 3/60 = 6/60 s.
    scene->m_fFirstControlTime = scene->m_fRealTime;
    scene->m_bCoinSoundThisFrame = 1;
    for (int i = 0; i < 6; ++i)
        scene->AdvanceClock();
    EXPECT_FLOAT_EQ(6.0f / 60.0f, scene->GetPlayTime());
    EXPECT_EQ(0, scene->m_bCoinSoundThisFrame);
}

TEST_F(SceneClockTest, SlowMotionRampsAtItsFrames)
{
    // The counts are ramp in, ramp out and hold, in that order, although the hold runs in the
    // middle. Frames 0 to 10 slow down, 10 to 50 hold at 0.1, and 50 to 65 speed up again.
    scene->SetSlowMotion(0.1f, 10, 15, 40);
    const std::vector<float> scales = RunScales(67);
    EXPECT_FLOAT_EQ(1.0f, scales[0]);
    EXPECT_GT(scales[5], 0.1f);
    EXPECT_LT(scales[5], 1.0f);
    EXPECT_FLOAT_EQ(0.1f, scales[10]);
    for (int f = 10; f < 50; ++f)
    {
        EXPECT_GE(scales[f], 0.1f) << f;
        EXPECT_LT(scales[f], 0.11f) << f;
    }
    // Frame 55 is five frames into the ramp out of fifteen, so the scale has not yet returned to
    // 1.
    EXPECT_LT(scales[55], 1.0f);
    EXPECT_FLOAT_EQ(1.0f, scales[65]);
    EXPECT_FLOAT_EQ(1.0f, scales[66]);
    EXPECT_EQ(0, scene->m_bSlowMotion);
    // The step follows the scale.
    scene->SetSlowMotion(0.1f, 0, 0, 5);
    // The first ramp has ended, so this one starts at its frame 0. With no frames to ramp in, that
    // frame is already at the target.
    scene->AdvanceClock();
    EXPECT_FLOAT_EQ(0.1f * kStep, scene->m_fStepTime);
    EXPECT_FLOAT_EQ(0.1f * (1.0f / 60.0f) / 8.0f, scene->m_fFrameStep);
}

TEST_F(SceneClockTest, SlowMotionEndsAfterItsLastFrame)
{
    // The ramp lasts 2 + 4 + 3 = 9 frames. The flag is looked at before each call, so it is still
    // set ahead of the tenth, and that call, evaluating frame 9, clears it and puts the counter
    // back to 0.
    scene->SetSlowMotion(0.2f, 2, 3, 4);
    for (int f = 0; f <= 9; ++f)
    {
        EXPECT_EQ(1, scene->m_bSlowMotion) << f;
        scene->AdvanceClock();
    }
    EXPECT_EQ(0, scene->m_bSlowMotion);
    EXPECT_EQ(0u, scene->m_nSlowFrame);
}

TEST_F(SceneClockTest, ARunningRampKeepsItsFrameCounter)
{
    scene->SetSlowMotion(0.1f, 10, 15, 40);
    RunScales(20);
    // Arming a ramp that is running replaces its target but leaves the counter at 20, so time does
    // not jump back to the start of the ramp in.
    scene->SetSlowMotion(0.2f, 10, 15, 40);
    EXPECT_EQ(20u, scene->m_nSlowFrame);
    EXPECT_FLOAT_EQ(0.2f, scene->m_fSlowScale);
    // This variant changes nothing while a ramp runs: target and ramp-in length stay as they were.
    scene->SetSlowMotionIfIdle(0.5f, 1, 1, 1);
    EXPECT_FLOAT_EQ(0.2f, scene->m_fSlowScale);
    EXPECT_EQ(10u, scene->m_nSlowRampIn);
    // Ending the hold moves the counter to 10 + 40 = 50, the first frame of the ramp out, where
    // the scale is still the target.
    scene->EndSlowMotionHold();
    EXPECT_EQ(50u, scene->m_nSlowFrame);
    scene->AdvanceClock();
    EXPECT_FLOAT_EQ(0.2f, scene->m_fTimeScale);
}

TEST_F(SceneClockTest, ATargetAboveOneKeepsTheStepsUnslowed)
{
    scene->SetSlowMotion(2.0f, 5, 5, 5);
    // The twelve frames stop inside the ramp out (5 in, 5 held, 5 out), so slow motion is still on
    // when the steps are read. A scale above 1 is reported as it is, but the step lengths are
    // capped at those of scale 1.
    for (float fScale : RunScales(12))
    {
        EXPECT_GE(fScale, 2.0f);
        EXPECT_FLOAT_EQ(kStep, scene->m_fStepTime);
        EXPECT_FLOAT_EQ((1.0f / 60.0f) / 8.0f, scene->m_fFrameStep);
    }
}

// Ramps with phases of no frames divide by nothing: no NaN is formed (an invalid-operation or
// division-by-zero flag would show it) and every scale is a finite value at or above the target.
TEST_F(SceneClockTest, ZeroLengthPhasesFormNoNaN)
{
    // One ramp sets a very long phase beside one of no frames, so large counts pass through the
    // same arithmetic as zeros.
    const TSlowMotionRamp ramps[] = {{0.2f, 0, 0, 0}, {0.2f, 0, 5, 0}, {0.2f, 5, 0, 0},
                                     {0.2f, 0, 0, 5}, {0.2f, 5, 0, 5}, {0.3f, 0, 123456789u, 7}};
    for (const TSlowMotionRamp& ramp : ramps)
    {
        SCOPED_TRACE(::testing::Message() << ramp.nRampIn << "/" << ramp.nHold << "/" << ramp.nRampOut);
        // Floating-point flags stay set until cleared, so each ramp starts from a clean slate and
        // the check below speaks for that ramp alone.
        std::feclearexcept(FE_ALL_EXCEPT);
        for (unsigned f = 0; f < 20; ++f)
        {
            const float fScale = EvaluateSlowMotionRamp(ramp, f);
            EXPECT_TRUE(std::isfinite(fScale)) << f;
            EXPECT_GE(fScale, ramp.fScale) << f;
        }
        scene->SetSlowMotion(ramp.fScale, ramp.nRampIn, ramp.nRampOut, ramp.nHold);
        for (float fScale : RunScales(20))
            EXPECT_TRUE(std::isfinite(fScale));
        // The flags also show a NaN formed halfway and then lost in a comparison or clamp, which
        // the finite checks on the results can't see.
        EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO));
        // A ramp still running here would make the next SetSlowMotion keep its frame counter.
        scene->m_bSlowMotion = 0;
    }
    // A ramp without frames ends at once, in the frame its hold would have ended.
    scene->SetSlowMotion(0.2f, 0, 0, 0);
    EXPECT_FLOAT_EQ(1.0f, RunScales(1)[0]);
    EXPECT_EQ(0, scene->m_bSlowMotion);
}

TEST_F(SceneClockTest, TheRoundEndSlowsTimeToTheFloorNeverToZero)
{
    scene->m_bRoundOver = 1;
    scene->m_fRoundFailTime = 0.0f;
    float fScale = 1.0f;
    // Negative means not reached yet, so the time is noted once, in the first frame at the floor.
    float fFloorReachedAt = -1.0f;
    // Time slows with the scale that slows it, so the floor comes after about 0.66 scene seconds.
    for (int i = 0; i < 400; ++i)
    {
        scene->AdvanceClock();
        EXPECT_LE(scene->m_fTimeScale, fScale);
        fScale = scene->m_fTimeScale;
        if (fFloorReachedAt < 0.0f && fScale <= 0.01f)
            fFloorReachedAt = scene->m_fSceneTime;
    }
    EXPECT_FLOAT_EQ(0.01f, fScale);
    EXPECT_NEAR(0.66f, fFloorReachedAt, 0.01f);
    // The slowdown is measured in scene time, which would stop altogether with a step of zero.
    EXPECT_GT(scene->m_fStepTime, 0.0f);
}

TEST_F(SceneClockTest, PauseHoldersHoldTheScene)
{
    // Holders are told apart by address alone; the values are not used.
    int menu = 0;
    int overlay = 0;
    EXPECT_EQ(0, scene->IsPaused());
    scene->SetPauseHolder(&menu, 1);
    // Adding the same holder twice counts once, so a single removal releases it further down.
    scene->SetPauseHolder(&menu, 1);
    scene->SetPauseHolder(&overlay, 1);
    EXPECT_EQ(2, scene->m_PauseHolders.GetSize());
    EXPECT_EQ(1, scene->IsPaused());
    EXPECT_EQ(1, scene->m_bPausedCache);
    EXPECT_EQ(1, scene->HasPauseHolder(&overlay));
    scene->SetPauseHolder(&menu, 0);
    // The overlay still holds the scene, so removing the menu does not resume it.
    EXPECT_EQ(1, scene->IsPaused());
    scene->SetPauseHolder(&overlay, 0);
    EXPECT_EQ(0, scene->IsPaused());
    EXPECT_EQ(0, scene->m_bPausedCache);
    EXPECT_EQ(0, scene->HasPauseHolder(&menu));
}

TEST_F(SceneClockTest, EditModeWithoutSingleStepStandsStill)
{
    scene->m_bEditMode = 1;
    scene->UpdatePhysicsFrame();
    const float fTime = scene->m_fSceneTime;
    EXPECT_FLOAT_EQ(0.0f, scene->GetStepTime());
    scene->UpdatePhysicsFrame();
    EXPECT_FLOAT_EQ(fTime, scene->m_fSceneTime);
    EXPECT_EQ(0u, scene->m_dwStepCounter);

    // A single step is one substep of 1/600 s, not the usual eight, and GetStepTime reports it
    // before the update has run.
    scene->m_bSingleStep = 1;
    EXPECT_FLOAT_EQ(kStep, scene->GetStepTime());
    scene->UpdatePhysicsFrame();
    EXPECT_EQ(1u, scene->m_dwStepCounter);
    EXPECT_FLOAT_EQ(fTime + kStep, scene->m_fSceneTime);
}

// Counts the steps a group takes part in.
class StepCountingGroup : public CPowderGroup
{
public:
    void UpdateMeasures() override {}
    // A step calls this once per group, which makes it the place to count. The other overrides are
    // empty, so the bare group needs no balls.
    void UpdateRules() override { ++nSteps; }
    void AnalyseContacts() override {}
    int nSteps = 0;
};

// Stands in for the level editor. Update names the group to settle, or null for none, and each
// drag call is noted so the test can match drags to steps.
class SettlingEditor : public ILevelEditorHook
{
public:
    CPowderGroup* Update() override { return pSettle; }
    void ApplyDragForces(CPowderGroup* pGroup) override { dragged.push_back(pGroup); }
    void OnEnterEditMode() override {}
    void OnExitEditMode() override {}
    void DrawOverlay() override {}
    CPowderGroup* pSettle = nullptr;
    std::vector<CPowderGroup*> dragged;
};

TEST_F(SceneClockTest, AGroupTheEditorSettlesTakesTenStepsByItself)
{
    StepCountingGroup group;
    scene->m_Groups.Add(&group);
    SettlingEditor editor;
    scene->m_pEditorHook = &editor;
    scene->m_bEditMode = 1;

    scene->UpdatePhysicsFrame();
    EXPECT_EQ(0, group.nSteps);

    editor.pSettle = &group;
    // Settling runs the group ten times within one update, with one drag call per step, although
    // edit mode holds the rest of the world still.
    scene->UpdatePhysicsFrame();
    EXPECT_EQ(10, group.nSteps);
    EXPECT_EQ(10u, editor.dragged.size());
    EXPECT_EQ(1, scene->m_bSingleStep);

    // The flag set by the settling makes the next update step the whole world once more.
    editor.pSettle = nullptr;
    // The whole world takes one step, giving 10 + 1 = 11. No drag call is added, because the
    // editor names no group now.
    scene->UpdatePhysicsFrame();
    EXPECT_EQ(11, group.nSteps);
    EXPECT_EQ(10u, editor.dragged.size());

    // Group and editor live on this test's stack and go before TearDown destroys the scene, so
    // both pointers are removed first.
    scene->m_pEditorHook = nullptr;
    scene->m_Groups.Resize(0);
}

TEST_F(SceneClockTest, RestartingTheClockEndsSlowMotionAndFlips)
{
    scene->SetSlowMotion(0.1f, 1, 1, 100);
    scene->HandleFlipInput(1, 0);
    // The ramp lasts 1 + 100 + 1 frames, so after five it is still holding, and the reset has
    // something to end. The flip started by the press is under way too, and a second one is queued
    // by hand.
    RunScales(5);
    scene->m_nFlipPending = 1;
    scene->ResetClock(1);
    EXPECT_EQ(0u, scene->m_nFrameCount);
    EXPECT_EQ(0u, gSceneFrameCounter);
    EXPECT_FLOAT_EQ(0.0f, scene->m_fSceneTime);
    EXPECT_FLOAT_EQ(kStep, scene->m_fStepTime);
    EXPECT_EQ(0, scene->m_bSlowMotion);
    EXPECT_FLOAT_EQ(0.0f, scene->m_fFlipTimer);
    EXPECT_EQ(0, scene->m_nFlipPending);
    EXPECT_EQ(0, scene->m_nFlipCount);
}

} // namespace
