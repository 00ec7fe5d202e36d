/*
 * Steps live groups through whole Update() calls and checks what one step does to the contact
 * flags, the trail, the centre, the state time and the emitter. Those tests run in the fixture's
 * scene, while the last one drives a bare group with no scene from entry flight through a spent
 * action back to free flight.
 */
#include "GroupStateFixture.h"

#include "powder/Effects/BaseEmitter.h"

#include <cmath>
#include <string>

namespace
{

const D3DXVECTOR2 kInTheAir(960.0f, 600.0f);

using GroupUpdateTest = GroupStateTest;

TEST_F(GroupUpdateTest, TheContactFlagsLiveForOneStep)
{
    struct TCase
    {
        int bSlide;
        int bLine;
        int bGroup;
        int bTouchedBefore;
    };
    const TCase cases[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                           {0, 0, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 1}};
    CPowderGroup* pGroup = world->AddDrobble(kInTheAir);
    // One group serves all the cases, so every flag is written again before each Update; otherwise
    // m_bHasTouched would carry over from the case before.
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bSlide) + std::to_string(c.bLine) + std::to_string(c.bGroup) +
                     std::to_string(c.bTouchedBefore));
        pGroup->m_bSlideContact = c.bSlide;
        pGroup->m_bLineContact = c.bLine;
        pGroup->m_bGroupContact = c.bGroup;
        pGroup->m_bHasTouched = c.bTouchedBefore;
        // Starts as the opposite of the expected value, so the check below passes only if Update
        // really copies the line flag.
        pGroup->m_bLineContactPrev = 1 - c.bLine;
        pGroup->Update();
        // Contact with another group alone does not count as a touch: case {0, 0, 1, 0} expects 0.
        EXPECT_EQ(c.bTouchedBefore || c.bSlide || c.bLine ? 1 : 0, pGroup->m_bHasTouched);
        EXPECT_EQ(c.bLine, pGroup->m_bLineContactPrev);
        EXPECT_EQ(0, pGroup->m_bSlideContact);
        EXPECT_EQ(0, pGroup->m_bLineContact);
        EXPECT_EQ(0, pGroup->m_bGroupContact);
    }
}

TEST_F(GroupUpdateTest, TheTrailTakesTheCentreBeforeItIsMeasuredAgain)
{
    CPowderGroup* pGroup = world->AddDrobble(kInTheAir);
    // A false centre, far from the balls: finding it in the trail proves that the point was stored
    // before the centre was measured from the balls.
    pGroup->m_vCentre = D3DXVECTOR2(1.0f, 2.0f);
    pGroup->m_fTrailTimer = 0.0f;
    pGroup->Update();
    EXPECT_EQ(D3DXVECTOR2(1.0f, 2.0f), pGroup->m_Trail[0]);
    EXPECT_NEAR(kInTheAir.x, pGroup->m_vCentre.x, 1e-3f);
    EXPECT_NEAR(kInTheAir.y, pGroup->m_vCentre.y, 1e-3f);
}

TEST_F(GroupUpdateTest, OnlyTheBurnOutRunsItsStepAndTheEmitterRunsAfterIt)
{
    CBurstRecordingGroup* pGroup = AddRecordingDrobble(kInTheAir);
    pGroup->Update();
    EXPECT_EQ(0.0f, pGroup->m_fStateTime);
    EXPECT_TRUE(emitters.m_Runs.empty());

    pGroup->m_pEmitter = new CBaseEmitter();
    // Set directly, without EndAction, so the state time is still 0 and one Update leaves exactly
    // one frame step.
    pGroup->m_nState = GROUP_STATE_AFTER_ACTION;
    pGroup->Update();
    EXPECT_EQ(Scene().m_fFrameStep, pGroup->m_fStateTime);
    // The emitter runs once, already aimed by the burn-out (rate 150 + 50 for one powder ball).
    ASSERT_EQ(1u, emitters.m_Runs.size());
    EXPECT_EQ(200.0f, emitters.m_Runs[0].m_fRate);
}

// Without a scene (tools, teardown) the operations skip what needs one and leave no bad numbers.
TEST(GroupWithoutScene, StatesAndActionsSkipWhatNeedsTheScene)
{
    ASSERT_EQ(nullptr, gGlobalPointerToScene);
    CPowderGroup group;
    group.Reset();

    group.m_nState = GROUP_STATE_ENTRY_FLIGHT;
    group.StartEntryFlight(D3DXVECTOR2(100.0f, 200.0f));
    group.Update();
    group.UpdateEntryFlight();
    EXPECT_EQ(GROUP_STATE_ENTRY_FLIGHT, group.m_nState);
    EXPECT_EQ(0, group.m_bEntryVisible);
    EXPECT_TRUE(IsFinite(group.m_vEntryVel));

    group.m_nState = GROUP_STATE_NORMAL;
    group.m_bActed = 1;
    group.m_vVelocity = D3DXVECTOR2(0.0f, 0.0f);
    group.m_fSlideLevel = 2.0f;
    group.CheckActionSpent();
    EXPECT_EQ(GROUP_STATE_AFTER_ACTION, group.m_nState);
    EXPECT_EQ(1, group.m_bSlideReported);

    group.m_vCentre = D3DXVECTOR2(0.0f, 0.0f);
    group.m_vActionStartPos = D3DXVECTOR2(-1000.0f, 0.0f);
    group.CheckLongShot();
    EXPECT_EQ(1000.0f, group.m_fActionDistance);

    // The group holds no balls, so the burn-out that CheckActionSpent began ends here in the
    // normal state.
    group.Update();
    EXPECT_EQ(GROUP_STATE_NORMAL, group.m_nState);
    EXPECT_TRUE(std::isfinite(group.m_fPulse));
}

} // namespace
