/*
 * Plays flips frame by frame and follows what one press sets off: sounds, a count-down, a dip in
 * the step length, the turning of all balls and the rumble. A press during a flip, or while a
 * group's action blocks it, is kept as one pending flip and fired later. The effect strength peaks
 * halfway through the duration, but time stands still and bodies turn earlier, with 0.7 of the
 * duration left. Apart from the zero-dip test no physics substeps run, so velocities change
 * through the flip alone.
 */
#include "powder/App/GameLevelData.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/SceneFixture.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A scene with a level description whose frames are driven by hand: clock, flip effect, flip input.
class SceneFlipTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene->m_pLevelData = &level;
    }
    void TearDown() override
    {
        scene->m_pLevelData = nullptr;
        SceneTest::TearDown();
    }
    void Frame(int bPressed = 0)
    {
        // The order matters: the clock sets the step length, UpdateFlip then shortens it for the
        // dip, and input comes last. A flip fired by this frame's press therefore keeps its full
        // timer until the next frame.
        scene->AdvanceClock();
        scene->UpdateFlip();
        scene->HandleFlipInput(bPressed, 0);
    }
    // Without a body the ball is a loose one. The ball is registered with the scene, which is how
    // the flip finds it.
    CBasicBall* AddBall(const D3DXVECTOR2& vVelocity, CPowderBall* pPowder = nullptr)
    {
        CBasicBall* pBall = scene->m_pPhysics->CreateBall(D3DXVECTOR2(100.0f, 100.0f), 2.5f, 1.0f);
        pBall->m_vVel = vVelocity;
        pBall->m_pPowder = pPowder;
        scene->AddBasicBall(pBall);
        return pBall;
    }
    CGameLevelData level;
    // No test hands this to the scene; having it alive is enough for the sounds to be recorded.
    CRecordingSoundPlayer sounds;
};

TEST_F(SceneFlipTest, EffectStrengthIsZeroOutsideAFlipAndOneHalfway)
{
    EXPECT_FLOAT_EQ(0.0f, scene->GetFlipEffectStrength());
    scene->HandleFlipInput(1, 0);
    EXPECT_FLOAT_EQ(0.0f, scene->GetFlipEffectStrength());
    // The strength is 0 with the full timer left and rises to its peak at half the duration.
    scene->m_fFlipTimer = 0.5f * scene->m_fFlipDuration;
    EXPECT_FLOAT_EQ(1.0f, scene->GetFlipEffectStrength());
}

TEST_F(SceneFlipTest, APressFiresAFlipWithItsSounds)
{
    Frame(1);
    EXPECT_EQ(1, scene->m_nFlipCount);
    EXPECT_EQ(0, scene->m_nFlipPending);
    // The whole 0.75 s is left, because this frame's UpdateFlip ran before the press was handled.
    EXPECT_FLOAT_EQ(0.75f, scene->m_fFlipTimer);
    ASSERT_EQ(2u, sounds.Played().size());
    EXPECT_EQ(99, sounds.Played()[0].nSoundId);
    EXPECT_FLOAT_EQ(1.0f, sounds.Played()[0].fVolume);
    EXPECT_FLOAT_EQ(1.0f, sounds.Played()[0].fPitch);
    EXPECT_EQ(118, sounds.Played()[1].nSoundId);
    EXPECT_FLOAT_EQ(0.5f, sounds.Played()[1].fVolume);
    EXPECT_FLOAT_EQ(1.5f, sounds.Played()[1].fPitch);
}

TEST_F(SceneFlipTest, TwoPressesDuringAFlipMakeExactlyOneMore)
{
    Frame(1);
    Frame(1);
    Frame(1);
    EXPECT_EQ(1, scene->m_nFlipCount);
    // The pending value is a flag, not a count: two presses during the flip leave 1.
    EXPECT_EQ(1, scene->m_nFlipPending);
    int nFramesToSecond = 0;
    // The limit ends the loop if the second flip does not come.
    while (scene->m_nFlipCount == 1 && nFramesToSecond < 200)
    {
        Frame();
        ++nFramesToSecond;
    }
    EXPECT_EQ(2, scene->m_nFlipCount);
    // The second flip starts in the frame the first one ends: 0.75 s counted down in frames of 1/60 s
    // (45 frames, one more when the rounding of the count-down leaves a sliver).
    EXPECT_GE(nFramesToSecond, 43);
    EXPECT_LE(nFramesToSecond, 44);
    // 120 frames are 2 s, well past the second flip's 0.75 s, so a third flip would show.
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_EQ(2, scene->m_nFlipCount);
    EXPECT_EQ(0, scene->m_nFlipPending);
    EXPECT_FLOAT_EQ(0.0f, scene->m_fFlipTimer);
}

TEST_F(SceneFlipTest, BodiesTurnRoundAtTheFlipPoint)
{
    // The group's state sets the strength of the turn: velocities are multiplied by -1.5 after the
    // action and by -1.2 otherwise. Loose balls get -1.2 as well, so (100, -50) becomes (-120,
    // 60).
    CPowderGroup* pSpent = NewGroup(JELLY_DROBBLE, GROUP_STATE_AFTER_ACTION);
    CPowderGroup* pPlain = NewGroup(JELLY_DROBBLE);
    CPowderBall* pSpentPowder = NewPowder();
    pSpentPowder->m_pGroup = pSpent;
    CPowderBall* pPlainPowder = NewPowder();
    pPlainPowder->m_pGroup = pPlain;
    CBasicBall* pLoose = AddBall(D3DXVECTOR2(100.0f, -50.0f));
    CBasicBall* pInPlain = AddBall(D3DXVECTOR2(10.0f, 20.0f), pPlainPowder);
    CBasicBall* pInSpent = AddBall(D3DXVECTOR2(10.0f, 20.0f), pSpentPowder);

    Frame(1);
    std::vector<float> dips;
    bool bTurned = false;
    while (scene->m_fFlipTimer > 0.0f)
    {
        Frame();
        // The step as a share of the full 1/600 s step.
        dips.push_back(scene->m_fStepTime / (1.0f / 600.0f));
        // The flip point lies 0.3 * 0.75 = 0.225 s after the press, which is 13.5 frames. It falls
        // between two frames, so the step gets close to 0 without reaching it, and the check
        // allows 5 percent.
        const bool bNowTurned = pLoose->m_vVel.x < 0.0f;
        if (bNowTurned && !bTurned)
        {
            // The turn comes where the dip is deepest.
            EXPECT_LT(scene->m_fStepTime, 0.05f / 600.0f);
            bTurned = true;
        }
    }
    EXPECT_TRUE(bTurned);
    EXPECT_FLOAT_EQ(-120.0f, pLoose->m_vVel.x);
    EXPECT_FLOAT_EQ(60.0f, pLoose->m_vVel.y);
    EXPECT_FLOAT_EQ(-12.0f, pInPlain->m_vVel.x);
    EXPECT_FLOAT_EQ(-24.0f, pInPlain->m_vVel.y);
    EXPECT_FLOAT_EQ(-15.0f, pInSpent->m_vVel.x);
    EXPECT_FLOAT_EQ(-30.0f, pInSpent->m_vVel.y);
    EXPECT_EQ(1, pSpent->m_bSpinPositive);
    EXPECT_EQ(1, pPlain->m_bSpinPositive);
    // Time dips from full speed towards 0 and comes back.
    ASSERT_FALSE(dips.empty());
    EXPECT_GT(dips.front(), 0.9f);
    EXPECT_GT(dips.back(), 0.9f);
    scene->RemoveBasicBall(pLoose);
    scene->RemoveBasicBall(pInPlain);
    scene->RemoveBasicBall(pInSpent);
    scene->m_Groups.Resize(0);
}

TEST_F(SceneFlipTest, RumbleMovesFromTheHighToTheLowMotorAndStopsAfterwards)
{
    Frame(1);
    // The press frame updated the flip before it began, so a second frame is needed for the first
    // rumble values.
    Frame();
    EXPECT_EQ(0, scene->m_awFlipRumble[0]);
    EXPECT_GT(scene->m_awFlipRumble[1], 0);
    // The flip point has 0.525 s left, so at 0.3 s it has passed and the rumble has changed
    // motors.
    while (scene->m_fFlipTimer > 0.3f)
        Frame();
    EXPECT_GT(scene->m_awFlipRumble[0], 0);
    EXPECT_EQ(0, scene->m_awFlipRumble[1]);
    while (scene->m_fFlipTimer > 0.0f)
        Frame();
    // The loop stops in the frame where the timer reaches 0. One more update without a flip is
    // what has to leave both motors at 0.
    Frame();
    EXPECT_EQ(0, scene->m_awFlipRumble[0]);
    EXPECT_EQ(0, scene->m_awFlipRumble[1]);
}

TEST_F(SceneFlipTest, AGroupInATalentActionHoldsTheFlipBack)
{
    CPowderGroup* pGroup = NewGroup(JELLY_DROBBLE);
    auto* pController = new CPlayerController(0, -1);
    scene->m_apControllers[0] = pController;
    scene->m_nControllers = 1;
    pController->m_pGroup = pGroup;
    // With this action mode the press is not lost: it stays pending until the mode goes back to 0,
    // and then fires in a frame without a new press.
    pGroup->m_nActionMode = 4;

    Frame(1);
    EXPECT_EQ(0, scene->m_nFlipCount);
    EXPECT_EQ(1, scene->m_nFlipPending);
    Frame();
    EXPECT_EQ(0, scene->m_nFlipCount);

    pGroup->m_nActionMode = 0;
    Frame();
    EXPECT_EQ(1, scene->m_nFlipCount);
    EXPECT_EQ(0, scene->m_nFlipPending);
    pController->m_pGroup = nullptr;
    scene->m_Groups.Resize(0);
}

// A group that takes part in the steps without any game rules of its own.
class PlainGroup : public CPowderGroup
{
public:
    void UpdateMeasures() override {}
    void UpdateRules() override {}
};

// With measured frame times the flip timer can land exactly on the flip point, where the dip is 0:
// the physics of that frame stands still and nothing divides by the zero step.
TEST_F(SceneFlipTest, AZeroDipStepsNothingAndFormsNoNaN)
{
    scene->m_bContactPasses = 0;
    PlainGroup group;
    CBasicBall* pBall = AddBall(D3DXVECTOR2(30.0f, 0.0f));
    group.m_Balls.Add(pBall);
    scene->m_Groups.Add(&group);
    // One update takes 0.3 from a timer of 1.0 and leaves 0.7 of the duration, exactly the flip
    // point. AdvanceClock is left out because it would set the frame time back to 1/60 s.
    scene->m_fFlipDuration = 1.0f;
    scene->m_fFlipTimer = 1.0f;
    scene->m_fFrameTime = 0.3f;
    scene->UpdateFlip();
    EXPECT_EQ(0.0f, scene->m_fStepTime);
    EXPECT_EQ(0.0f, scene->GetStepTime());
    const D3DXVECTOR2 vBefore = pBall->m_vPos;
    // The ball list has to be rebuilt with the new group's ball before the substeps run over it.
    scene->RebuildBallList();
    scene->RunPhysicsSubsteps();
    EXPECT_EQ(vBefore, pBall->m_vPos);
    EXPECT_TRUE(std::isfinite(pBall->m_vVel.x) && std::isfinite(pBall->m_vVel.y));
    // The group is a local, so the scene's list lets go of it, and the group of its ball, before
    // either is destroyed.
    scene->m_Groups.Resize(0);
    group.m_Balls.Resize(0);
    scene->RemoveBasicBall(pBall);
}

} // namespace
