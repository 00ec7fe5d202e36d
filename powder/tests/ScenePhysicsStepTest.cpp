/*
 * Runs single physics steps on bodies of one ball each and reads the resulting force, position and
 * state off the ball. AddBody links a ball, its powder ball and a group without rules and enters
 * ball and group in the scene; Step then rebuilds the ball list and steps once. Contact passes are
 * off unless a test turns them on, which leaves gravity, the pull to a rest point and the pull of
 * a sticky line to be measured alone. The fixture owns the groups and the level data while the
 * scene only points at them, so TearDown detaches both before the base fixture cleans up.
 */
#include "powder/App/GameLevelData.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/SceneFixture.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// A group that takes part in the steps without game rules of its own.
class PlainGroup : public CPowderGroup
{
public:
    void UpdateMeasures() override {}
    void UpdateRules() override {}
};

// One ball per body, each body a powder ball of the scene's pool in a rule-less group, stepped without
// the contact passes, so the forces of the step can be read off the balls afterwards.
class PhysicsStepTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene->m_pLevelData = &level;
        scene->m_bContactPasses = 0;
    }
    // The order matters: the scene lets go of the groups, the groups of their balls, and the scene
    // of the level data, all before the base teardown runs. The groups themselves are freed later,
    // with the fixture's members.
    void TearDown() override
    {
        scene->m_Groups.Resize(0);
        for (auto& pGroup : groups)
            pGroup->m_Balls.Resize(0);
        scene->m_pLevelData = nullptr;
        SceneTest::TearDown();
    }
    CBasicBall* AddBody(const D3DXVECTOR2& vPos, int nJellyType = JELLY_DROBBLE,
                        int nState = GROUP_STATE_NORMAL)
    {
        groups.push_back(std::make_unique<PlainGroup>());
        // The raw pointer stays valid when the vector grows, since only the unique_ptr moves and
        // not the group it owns.
        PlainGroup* pGroup = groups.back().get();
        pGroup->m_nJellyType = nJellyType;
        pGroup->m_nState = nState;
        CPowderBall* pPowder = NewPowder(nJellyType);
        pPowder->m_pGroup = pGroup;
        CBasicBall* pBall = scene->m_pPhysics->CreateBall(vPos, 2.5f, 1.0f);
        pBall->m_pPowder = pPowder;
        scene->AddBasicBall(pBall);
        pGroup->m_Balls.Add(pBall);
        scene->m_Groups.Add(pGroup);
        return pBall;
    }
    void Step()
    {
        // Rebuilt before every step so that bodies added since the last one take part.
        scene->RebuildBallList();
        scene->StepPhysics(nullptr);
    }
    // The cast holds only for balls made by AddBody, whose groups are PlainGroup objects.
    PlainGroup& GroupOf(const CBasicBall* pBall)
    {
        return *static_cast<PlainGroup*>(pBall->m_pPowder->m_pGroup);
    }

    CGameLevelData level;
    std::vector<std::unique_ptr<PlainGroup>> groups;
};

TEST_F(PhysicsStepTest, GravityPullsDownAndFadesAfterASpentAction)
{
    struct Case
    {
        int nState;
        float fStateTime;
        float fStateDuration;
        float fShare;
    };
    // After an action the share of gravity is 0.3 * (1 - time / duration): 0.3 at the start, 0.3 *
    // (1 - 2.5 / 5) = 0.15 halfway and 0 at the end. A duration of zero or less gives 0 as well,
    // so it must not reach the division.
    const Case cases[] = {
        {GROUP_STATE_NORMAL, 0.0f, 5.0f, 1.0f},        {GROUP_STATE_AFTER_ACTION, 0.0f, 5.0f, 0.3f},
        {GROUP_STATE_AFTER_ACTION, 2.5f, 5.0f, 0.15f}, {GROUP_STATE_AFTER_ACTION, 5.0f, 5.0f, 0.0f},
        {GROUP_STATE_AFTER_ACTION, 1.0f, 0.0f, 0.0f},  {GROUP_STATE_AFTER_ACTION, 1.0f, -2.0f, 0.0f},
    };
    std::vector<CBasicBall*> balls;
    for (const Case& c : cases)
    {
        // All bodies start at the same point, which works only because the contact passes are off
        // and they cannot push each other apart.
        CBasicBall* pBall = AddBody(D3DXVECTOR2(100.0f, 500.0f), JELLY_DROBBLE, c.nState);
        GroupOf(pBall).m_fStateTime = c.fStateTime;
        GroupOf(pBall).m_fStateDuration = c.fStateDuration;
        balls.push_back(pBall);
    }
    Step();
    for (std::size_t i = 0; i < balls.size(); ++i)
    {
        SCOPED_TRACE(i);
        const float fWeight = 980.0f * balls[i]->m_fMass;
        EXPECT_FLOAT_EQ(0.0f, balls[i]->m_vForce.x);
        // Down is negative y. The tolerance is a thousandth of the weight, so it scales with the
        // ball's mass.
        EXPECT_NEAR(-cases[i].fShare * fWeight, balls[i]->m_vForce.y, 1e-3f * fWeight);
        // Zero is allowed because a body with no share of gravity stays at rest.
        EXPECT_LE(balls[i]->m_vVel.y, 0.0f);
    }
}

TEST_F(PhysicsStepTest, APickupIsHeldAtItsRestPointInsteadOfFalling)
{
    CBasicBall* pCoin = AddBody(D3DXVECTOR2(101.0f, 200.0f), JELLY_COIN);
    // The coin starts 1 unit to the right of its rest point, which gives a force of -400000 in x.
    // It is level with the point, so a y force of exactly 0 shows that no gravity is applied.
    pCoin->m_vHomePos = D3DXVECTOR2(100.0f, 200.0f);
    Step();
    EXPECT_FLOAT_EQ(-400000.0f, pCoin->m_vForce.x);
    EXPECT_FLOAT_EQ(0.0f, pCoin->m_vForce.y);
}

// A ball bound to the middle of a line along +x (line radius 1, ball radius 2.5: reach 3.5) whose
// front faces -y.
class StickyStepTest : public PhysicsStepTest
{
protected:
    void SetUp() override
    {
        PhysicsStepTest::SetUp();
        const D3DXVECTOR2 points[] = {D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(100.0f, 0.0f)};
        line.SetPoints(points, 2, 1.0f);
    }
    CBasicBall* AddBound(const D3DXVECTOR2& vPos, std::uint32_t dwSegment = 0)
    {
        CBasicBall* pBall = AddBody(vPos);
        pBall->m_pStickyLine = &line;
        pBall->m_dwStickyIndex = dwSegment;
        // Halfway along the segment, so the anchor is at (50, 0).
        pBall->m_fStickyParam = 0.5f;
        pBall->m_fStickyK = 1000.0f;
        return pBall;
    }
    float Weight(const CBasicBall* pBall) const { return 980.0f * pBall->m_fMass; }
    CLineObject line;
};

TEST_F(StickyStepTest, ABoundBallIsPulledBackToItsReach)
{
    CBasicBall* pBall = AddBound(D3DXVECTOR2(50.0f, -5.0f));
    Step();
    EXPECT_TRUE(pBall->IsStuck());
    // The ball is 5 from the line and its reach is 3.5, so the excess of 1.5 times the stiffness
    // of 1000 pulls it up with 1500, less its weight.
    EXPECT_NEAR(1.5f * 1000.0f - Weight(pBall), pBall->m_vForce.y, 1e-2f);
    EXPECT_NEAR(0.0f, pBall->m_vForce.x, 1e-3f);
}

TEST_F(StickyStepTest, DriftingBeyondTwiceTheReachReleasesUnlessAnActionRuns)
{
    CBasicBall* pFree = AddBound(D3DXVECTOR2(50.0f, -7.1f));
    CBasicBall* pActing = AddBound(D3DXVECTOR2(50.0f, -7.1f));
    // Twice the reach is 7.0, so at 7.1 both balls are too far out and only the running action
    // keeps this one bound. Its pull still grows with the excess: 7.1 - 3.5 = 3.6, times 1000. The
    // released ball feels nothing but its weight.
    GroupOf(pActing).m_nActionMode = 3;
    Step();
    EXPECT_FALSE(pFree->IsStuck());
    EXPECT_FLOAT_EQ(-Weight(pFree), pFree->m_vForce.y);
    EXPECT_TRUE(pActing->IsStuck());
    EXPECT_NEAR(3.6f * 1000.0f - Weight(pActing), pActing->m_vForce.y, 1e-1f);
}

TEST_F(StickyStepTest, ABallBesideItsAnchorOrOnABadSegmentIsReleased)
{
    // At 1 from the line the ball is well within reach; the 10 units along the line between it and
    // its anchor are what release it.
    CBasicBall* pBeside = AddBound(D3DXVECTOR2(40.0f, -1.0f));
    // Two points make a single segment, so index 1 is out of range. The same position holds on
    // segment 0 in the test above, which leaves the index as the only cause of the release.
    CBasicBall* pPastTheEnd = AddBound(D3DXVECTOR2(50.0f, -5.0f), 1);
    Step();
    EXPECT_FALSE(pBeside->IsStuck());
    EXPECT_FALSE(pPastTheEnd->IsStuck());
}

TEST_F(PhysicsStepTest, InEditModeWithoutASingleStepForcesRunButNothingMoves)
{
    CBasicBall* pBall = AddBody(D3DXVECTOR2(100.0f, 500.0f));
    scene->m_bEditMode = 1;
    Step();
    EXPECT_LT(pBall->m_vForce.y, 0.0f);
    EXPECT_EQ(D3DXVECTOR2(100.0f, 500.0f), pBall->m_vPos);
    EXPECT_EQ(D3DXVECTOR2(), pBall->m_vVel);
    // Edit mode holds back the motion but not the forces; the single-step flag lets the next step
    // move the ball.
    scene->m_bSingleStep = 1;
    Step();
    EXPECT_LT(pBall->m_vPos.y, 500.0f);
}

TEST_F(PhysicsStepTest, EachStepCountsAndRefreshesTheGroupIndices)
{
    AddBody(D3DXVECTOR2(100.0f, 500.0f));
    AddBody(D3DXVECTOR2(200.0f, 500.0f));
    // Emptied first, so the 2 x 2 = 4 entries can only come from the step itself.
    scene->m_GroupPressure.Clear();
    Step();
    EXPECT_EQ(1u, scene->m_dwStepCounter);
    EXPECT_EQ(4, scene->m_GroupPressure.GetSize());
    EXPECT_EQ(1, scene->m_Groups[1]->m_nSceneIndex);
}

// Without balls the collision pass is skipped; with a ball the pass runs. The nudge detection that
// follows needs the player's group, and there is none.
TEST_F(PhysicsStepTest, TheCollisionPassIsSkippedWithoutBalls)
{
    scene->m_bContactPasses = 1;
    Step();
    EXPECT_EQ(1u, scene->m_dwStepCounter);
    CBasicBall* pBall = AddBody(D3DXVECTOR2(100.0f, 500.0f));
    // Set 30 above the ball so that a change is visible. The pass must replace it with the
    // position the ball had when the step began, not the one it moves to.
    pBall->m_vPrevPos = D3DXVECTOR2(100.0f, 530.0f);
    Step();
    EXPECT_EQ(D3DXVECTOR2(100.0f, 500.0f), pBall->m_vPrevPos)
        << "touching nothing, its next sweep starts where it was";
}

} // namespace
