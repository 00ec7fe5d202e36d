/*
 * Checks what a collision pass leaves behind on hand-placed bodies: forces, group pressure,
 * contact flags, line bindings, coin pickups, sparks and the choice between pool and calling
 * thread. A fixture test adds bodies to its own scene, sets the state the rule depends on, calls
 * Pass() and reads the fields. Pass() clears the forces only, so bindings, flags, sweep starts and
 * accumulators carry over into a test's next pass. Two tests stand outside the fixture because
 * they build several scenes in turn and compare the results: one for segments out of reach, one
 * for the timing of whole steps.
 */
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/App/GameManager.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"
#include "powder/tests/CollisionCrowd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>

namespace
{

float Distance(const CBasicBall& a, const CBasicBall& b)
{
    const D3DXVECTOR2 d = a.m_vPos - b.m_vPos;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// Two or more bodies in the middle of the level, no lines, no gravity; Pass() runs one collision pass
// over every ball without stepping anything else.
class CollisionPassTest : public ::testing::Test
{
protected:
    void SetUp() override { world.Scene().m_Setup.fGravity = 0.0f; }

    // The index is not checked: i must be below the group's ball count. The default, 0, is the
    // only ball of a body made by AddSingleBall.
    CBasicBall& BallOf(CPowderGroup* pGroup, int i = 0) { return *pGroup->m_Balls[i]; }
    // The matrix is read row by row, pA's row and pB's column. With two groups at scene indices 0
    // and 1, (pA, pB) is element 0 * 2 + 1 = 1 and (pB, pA) is element 1 * 2 + 0 = 2. The row
    // length is the present number of groups, so read it after a Pass() that has seen them all,
    // not right after adding another.
    float Pressure(const CPowderGroup* pA, const CPowderGroup* pB)
    {
        const int n = world.Scene().m_Groups.GetSize();
        return world.Scene().m_GroupPressure[pA->m_nSceneIndex * n + pB->m_nSceneIndex];
    }
    // Forces are zeroed first so that what a test reads comes from this pass alone. The scene's
    // ball list is taken afresh on each call, which lets a test add bodies between two passes.
    void Pass()
    {
        CGameScene& scene = world.Scene();
        for (CBasicBall* pBall : world.Balls())
            pBall->m_vForce = D3DXVECTOR2();
        scene.m_Balls = world.Balls();
        world.Pass().Run(scene.m_Balls);
    }

    CCollisionScene world;
};

TEST_F(CollisionPassTest, OverlappingBallsOfTwoGroupsArePushedApartEachOnItsOwnVisit)
{
    // Two balls of radius 2.5 touch at 5 units; with centres 3 apart they overlap by 5 - 3 = 2.
    // Other tests here reuse this spacing, so a zero force there comes from the rule under test
    // and not from a gap.
    CPowderGroup* pA = world.AddSingleBall(D3DXVECTOR2(900.0f, 500.0f), JELLY_DROBBLE);
    CPowderGroup* pB = world.AddSingleBall(D3DXVECTOR2(903.0f, 500.0f), JELLY_BOMB);
    Pass();
    // 2 units of overlap x 12500000, along the line of centres.
    EXPECT_FLOAT_EQ(-2.0f * 12500000.0f, BallOf(pA).m_vForce.x);
    EXPECT_FLOAT_EQ(2.0f * 12500000.0f, BallOf(pB).m_vForce.x);
    EXPECT_FLOAT_EQ(2.0f * 12500000.0f, Pressure(pA, pB));
    EXPECT_FLOAT_EQ(2.0f * 12500000.0f, Pressure(pB, pA));
    // Pressure is recorded between different groups, in both directions; a group's own diagonal
    // entry stays zero.
    EXPECT_EQ(0.0f, Pressure(pA, pA));
    EXPECT_TRUE(pA->m_bGroupContact);
    EXPECT_TRUE(pB->m_Powders[0]->m_bTouchedGroup);

    // Whole steps now, not a lone pass: with gravity off and no lines nothing drives the balls
    // back together, so they must end at least the touching distance apart.
    world.RunFor(0.1f);
    EXPECT_GE(Distance(BallOf(pA), BallOf(pB)), 5.0f);
}

TEST_F(CollisionPassTest, BallsOfOneBodyDoNotPushEachOther)
{
    // The body's springs keep its shape; squeezed, its balls still get no penalty from each other.
    CPowderGroup* pBomb = world.AddBomb(D3DXVECTOR2(900.0f, 500.0f));
    // Three units from ball 0 is the overlap that gives 25000000 between two groups, so the zero
    // forces below show that membership of one body rules out the push.
    BallOf(pBomb, 1).m_vPos = BallOf(pBomb, 0).m_vPos + D3DXVECTOR2(3.0f, 0.0f);
    Pass();
    for (int i = 0; i < pBomb->m_Balls.GetSize(); ++i)
        EXPECT_EQ(D3DXVECTOR2(), BallOf(pBomb, i).m_vForce) << i;
    EXPECT_FALSE(pBomb->m_bGroupContact);
}

// Coinciding centres have no line between them to push along, and normalising a zero vector would
// divide by zero. The pair is expected to count as no contact at all: no force, no pressure, no
// flag.
TEST_F(CollisionPassTest, BallsAtTheSamePlaceGetNoForceAndDoNotTouch)
{
    CPowderGroup* pA = world.AddSingleBall(D3DXVECTOR2(900.0f, 500.0f), JELLY_DROBBLE);
    CPowderGroup* pB = world.AddSingleBall(D3DXVECTOR2(900.0f, 500.0f), JELLY_DROBBLE);
    Pass();
    EXPECT_EQ(D3DXVECTOR2(), BallOf(pA).m_vForce);
    EXPECT_EQ(D3DXVECTOR2(), BallOf(pB).m_vForce);
    EXPECT_EQ(0.0f, Pressure(pA, pB));
    EXPECT_FALSE(pA->m_bGroupContact);
    EXPECT_FALSE(pB->m_bGroupContact);
}

// Collecting replaces the push, yet the toucher's contact flag is still set. A change that drops
// the coin pair early must keep that flag.
TEST_F(CollisionPassTest, CoinPickupIsCollectedWithoutAnyForce)
{
    CPowderGroup* pDrobble = world.AddSingleBall(D3DXVECTOR2(900.0f, 500.0f), JELLY_DROBBLE);
    CPowderGroup* pCoin = world.AddSingleBall(D3DXVECTOR2(903.0f, 500.0f), JELLY_COIN);
    Pass();
    EXPECT_NE(0u, pCoin->m_Powders[0]->m_dwFlags & POWDER_HIT);
    EXPECT_EQ(D3DXVECTOR2(), BallOf(pDrobble).m_vForce);
    EXPECT_EQ(D3DXVECTOR2(), BallOf(pCoin).m_vForce);
    EXPECT_EQ(0.0f, Pressure(pDrobble, pCoin));
    EXPECT_TRUE(pDrobble->m_bGroupContact);
}

// One toucher and coin pair: bOverrideColour marks the toucher's group, bLooseCoin marks the
// coin's ball, and bCollected is the expected result.
struct TPickupCase
{
    const char* name;
    int nToucherType;
    bool bOverrideColour;
    bool bLooseCoin;
    bool bCollected;
};

TEST_F(CollisionPassTest, CoinPickupRulesForTheToucher)
{
    const TPickupCase cases[] = {
        {"bomb", JELLY_BOMB, false, false, false},
        {"marked group", JELLY_DROBBLE, true, false, false},
        {"loose coin", JELLY_DROBBLE, false, true, false},
        {"Drobble", JELLY_DROBBLE, false, false, true},
    };
    for (const TPickupCase& c : cases)
    {
        // The index comes from the address of c inside the array, so the loop must bind by
        // reference. The pairs stand at x = 300, 400, 500 and 600: earlier ones stay in the scene
        // and are visited again, but are too far off to touch the new pair.
        const float x = 300.0f + 100.0f * static_cast<float>(&c - cases);
        CPowderGroup* pToucher = world.AddSingleBall(D3DXVECTOR2(x, 500.0f), c.nToucherType);
        // Four units apart is an overlap of 1, so each refusal is due to the rule and not to a
        // miss.
        CPowderGroup* pCoin = world.AddSingleBall(D3DXVECTOR2(x + 4.0f, 500.0f), JELLY_COIN);
        if (c.bOverrideColour)
            pToucher->m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR;
        if (c.bLooseCoin)
            BallOf(pCoin).m_dwBallFlags |= kBallFlagLoose;
        Pass();
        EXPECT_EQ(c.bCollected, (pCoin->m_Powders[0]->m_dwFlags & POWDER_HIT) != 0) << c.name;
    }
}

TEST_F(CollisionPassTest, ProQualificationLetsDrobblesThroughBombsUntilTheActionIsSpent)
{
    CGameScene& scene = world.Scene();
    scene.m_nGameMode = GAME_MODE_PRO_QUALIFICATION;
    CPowderGroup* pPlayer = world.AddSingleBall(D3DXVECTOR2(900.0f, 500.0f), JELLY_DROBBLE);
    CPowderGroup* pBomb = world.AddSingleBall(D3DXVECTOR2(903.0f, 500.0f), JELLY_BOMB);
    scene.m_apControllers[0] = new CPlayerController(0, -1);
    scene.m_nControllers = 1;
    // The player's group is known to the scene through its controller.
    scene.m_apControllers[0]->m_pGroup = pPlayer;
    Pass();
    EXPECT_EQ(D3DXVECTOR2(), BallOf(pPlayer).m_vForce);
    EXPECT_EQ(D3DXVECTOR2(), BallOf(pBomb).m_vForce);
    EXPECT_TRUE(pPlayer->m_bGroupContact) << "touching still counts";

    // Only the group's state changes between the two passes. The same overlap now pushes, the
    // player to the left and the bomb to the right.
    pPlayer->m_nState = GROUP_STATE_AFTER_ACTION;
    Pass();
    EXPECT_LT(BallOf(pPlayer).m_vForce.x, 0.0f);
    EXPECT_GT(BallOf(pBomb).m_vForce.x, 0.0f);
}

TEST_F(CollisionPassTest, FastControlledBodyKnocksBombsOffTheirLines)
{
    CGameScene& scene = world.Scene();
    CLineObject* pCeiling = world.AddCeiling(800.0f, 1000.0f, 600.0f);
    // The centre lies at 600 - 3.5 - 2.5 = 594, under the ceiling.
    CPowderGroup* pBomb = world.AddBomb(D3DXVECTOR2(900.0f, 600.0f - 3.5f - 2.5f));
    for (int i = 0; i < pBomb->m_Balls.GetSize(); ++i)
        BallOf(pBomb, i).m_pStickyLine = pCeiling;
    // The balls were bound by hand, so the powder's count of stuck balls must be set to match; the
    // last check expects it to come back down to zero.
    pBomb->m_Powders[0]->m_dwNumStuck = static_cast<std::uint32_t>(pBomb->m_Balls.GetSize());
    // Four units below ball 0: an overlap of 1, with the player's velocity pointing up into the
    // bomb.
    CPowderGroup* pPlayer =
        world.AddSingleBall(BallOf(pBomb, 0).m_vPos + D3DXVECTOR2(0.0f, -4.0f), JELLY_DROBBLE);
    scene.m_apControllers[0] = new CPlayerController(0, -1);
    scene.m_nControllers = 1;
    scene.m_apControllers[0]->m_pGroup = pPlayer;

    pPlayer->m_vVelocity = D3DXVECTOR2(0.0f, 400.0f);
    pPlayer->m_bActed = 1;
    Pass();
    EXPECT_TRUE(BallOf(pBomb).IsStuck()) << "too slow";

    // The limit lies somewhere between 400 and 600; these two speeds bracket it without fixing it.
    // One fast touch frees the whole bomb, not just the ball that was hit.
    pPlayer->m_vVelocity = D3DXVECTOR2(0.0f, 600.0f);
    Pass();
    for (int i = 0; i < pBomb->m_Balls.GetSize(); ++i)
        EXPECT_FALSE(BallOf(pBomb, i).IsStuck()) << i;
    EXPECT_EQ(0u, pBomb->m_Powders[0]->m_dwNumStuck);
}

TEST_F(CollisionPassTest, BallThatTouchesNoSegmentLosesItsRestingLine)
{
    world.AddFloor(800.0f, 1000.0f, 400.0f);
    CPowderGroup* pBall = world.AddSingleBall(D3DXVECTOR2(900.0f, 403.0f), JELLY_BOMB);
    Pass();
    EXPECT_EQ(world.Scene().m_LineObjects[0], BallOf(pBall).m_pRestLine);
    EXPECT_TRUE(pBall->m_bLineContact);
    // That is 404.5, which is 1.5 above the ball's own position of 403: the pass moves the sweep
    // start to the resting height, not to where the ball is.
    EXPECT_FLOAT_EQ(400.0f + 1.0f + 2.5f + 1.0f, BallOf(pBall).m_vPrevPos.y) << "at the rest offset";

    BallOf(pBall).m_vPos = D3DXVECTOR2(900.0f, 420.0f);
    Pass();
    // The line and its index are cleared together, and with no contact the sweep start is simply
    // the ball's position.
    EXPECT_EQ(nullptr, BallOf(pBall).m_pRestLine);
    EXPECT_EQ(-1, BallOf(pBall).m_nRestIndex);
    EXPECT_EQ(D3DXVECTOR2(900.0f, 420.0f), BallOf(pBall).m_vPrevPos);
}

// A ball's cell may hold segments it cannot reach beside the one it rests on. Wherever they lie in the
// cell's list, before or after the floor, the ball's contact is exactly the one it makes with the floor
// alone: the same force, sweep start and resting line.
TEST(CollisionPassSegments, SegmentsOutOfReachInTheBallsCellChangeNothingWhereverTheyLie)
{
    struct TContact
    {
        // A flag rather than the line's pointer, since each scene has its own floor and pointers
        // from two scenes cannot be compared.
        bool bOnFloor;
        int nRestIndex;
        D3DXVECTOR2 vForce;
        D3DXVECTOR2 vSweepStart;
    };
    // Ceilings 9 units and more above the ball: in its cell's reach, out of the ball's. One scene lives
    // at a time.
    auto contactOf = [](int nCeilingsBefore, int nCeilingsAfter)
    {
        CCollisionScene world;
        world.Scene().m_Setup.fGravity = 0.0f;
        for (int i = 0; i < nCeilingsBefore; ++i)
            world.AddCeiling(800.0f, 1000.0f, 412.0f + static_cast<float>(i));
        const CLineObject* pFloor = world.AddFloor(800.0f, 1000.0f, 400.0f);
        for (int i = 0; i < nCeilingsAfter; ++i)
            world.AddCeiling(800.0f, 1000.0f, 412.0f + static_cast<float>(i));
        CBasicBall& ball = *world.AddSingleBall(D3DXVECTOR2(900.0f, 403.0f), JELLY_BOMB)->m_Balls[0];
        ball.m_vPrevPos = D3DXVECTOR2(900.0f, 404.0f);
        CGameScene& scene = world.Scene();
        scene.m_Balls = world.Balls();
        world.Pass().Run(scene.m_Balls);
        // Copied out by value: the scene, with its ball and floor, is gone once the lambda
        // returns.
        return TContact{ball.m_pRestLine == pFloor, ball.m_nRestIndex, ball.m_vForce, ball.m_vPrevPos};
    };
    const TContact alone = contactOf(0, 0);
    // Without a real contact to compare with, the equalities below would hold for balls that touch
    // nothing.
    ASSERT_TRUE(alone.bOnFloor);
    ASSERT_NE(D3DXVECTOR2(), alone.vForce);
    const struct
    {
        int nBefore;
        int nAfter;
    } cases[] = {{1, 0}, {0, 1}, {2, 2}};
    for (const auto& c : cases)
    {
        const TContact contact = contactOf(c.nBefore, c.nAfter);
        EXPECT_TRUE(contact.bOnFloor) << c.nBefore << " before, " << c.nAfter << " after";
        EXPECT_EQ(alone.nRestIndex, contact.nRestIndex) << c.nBefore << ", " << c.nAfter;
        EXPECT_EQ(alone.vForce, contact.vForce) << c.nBefore << ", " << c.nAfter;
        EXPECT_EQ(alone.vSweepStart, contact.vSweepStart) << c.nBefore << ", " << c.nAfter;
    }
}

TEST_F(CollisionPassTest, EntryFlightsAndBallsOutsideTheGridAreLeftAlone)
{
    world.AddFloor(800.0f, 1000.0f, 400.0f);
    CPowderGroup* pFlying = world.AddSingleBall(D3DXVECTOR2(900.0f, 402.0f), JELLY_DROBBLE);
    // At 402 the ball is deeper in the floor than the 403 that makes contact in other tests, so
    // only the entry-flight state spares it.
    pFlying->m_nState = GROUP_STATE_ENTRY_FLIGHT;
    BallOf(pFlying).m_vPrevPos = D3DXVECTOR2(900.0f, 410.0f);
    // Off the grid the outcome differs from a flight: the sweep start is reset to the ball's
    // position, where the flying ball keeps its old one.
    CPowderGroup* pOutside = world.AddSingleBall(D3DXVECTOR2(-500.0f, 402.0f), JELLY_DROBBLE);
    BallOf(pOutside).m_vPrevPos = D3DXVECTOR2(-510.0f, 410.0f);
    Pass();
    EXPECT_EQ(D3DXVECTOR2(), BallOf(pFlying).m_vForce);
    EXPECT_EQ(D3DXVECTOR2(900.0f, 410.0f), BallOf(pFlying).m_vPrevPos) << "its sweep start is not touched";
    EXPECT_EQ(D3DXVECTOR2(-500.0f, 402.0f), BallOf(pOutside).m_vPrevPos) << "a sweep start outside restarts";
}

TEST_F(CollisionPassTest, EditorPlacementBindsOnAnyContact)
{
    CGameScene& scene = world.Scene();
    scene.m_bEditMode = 1;
    scene.m_bStickyPlacement = 1;
    world.AddFloor(800.0f, 1000.0f, 400.0f, CCollisionScene::kSlide);
    CPowderGroup* pBomb = world.AddSingleBall(D3DXVECTOR2(900.0f, 403.0f), JELLY_BOMB);
    Pass();
    EXPECT_TRUE(BallOf(pBomb).IsStuck());
    EXPECT_EQ(1u, pBomb->m_Powders[0]->m_dwNumStuck);
    // Placed again on the same line: still one binding.
    Pass();
    EXPECT_EQ(1u, pBomb->m_Powders[0]->m_dwNumStuck);
}

TEST_F(CollisionPassTest, DrobbleThatNeverLaunchedBindsRightBesideItsLaunchPoint)
{
    // A group that never launched holds the smallest frame number; the frames since then are counted
    // without overflow, so the binding rule sees a long time rather than a negative one.
    CGameManager manager;
    // Worked number: with INT_MIN as the launch frame, 1000 - INT_MIN is 2147484648, which is 1001
    // more than a 32-bit int holds.
    manager.m_nFrameCount = 1000;
    gGlobalGameManager = &manager;
    world.AddCeiling(800.0f, 1000.0f, 600.0f);
    CPowderGroup* pDrobble = world.AddSingleBall(D3DXVECTOR2(900.0f, 597.0f), JELLY_DROBBLE);
    pDrobble->m_vCentre = D3DXVECTOR2(900.0f, 597.0f);
    // The group is exactly at its launch point, so distance cannot allow the binding; only the
    // frames since launch can.
    pDrobble->m_vLaunchPos = pDrobble->m_vCentre;
    Pass();
    EXPECT_TRUE(BallOf(pDrobble).IsStuck());

    // Launched 10 frames ago from here: not yet.
    BallOf(pDrobble).m_pStickyLine = nullptr;
    BallOf(pDrobble).m_fStickyTime = 0.0f;
    pDrobble->m_Powders[0]->m_dwNumStuck = 0;
    // 1000 - 990 = 10 frames, with the position unchanged. The binding was undone by hand above,
    // line, time and count together, so the ball starts this pass free.
    pDrobble->m_nLaunchFrame = 990;
    Pass();
    EXPECT_FALSE(BallOf(pDrobble).IsStuck());
    // The manager is a local of this test, so the global pointer must be cleared before it goes
    // out of scope.
    gGlobalGameManager = nullptr;
}

TEST_F(CollisionPassTest, ImpactLevelSumsTheGroupsShareOfTheNormalForces)
{
    world.AddFloor(800.0f, 1000.0f, 400.0f);
    CPowderGroup* pBomb = world.AddSingleBall(D3DXVECTOR2(900.0f, 403.0f), JELLY_BOMB);
    Pass();
    // The product is 2750000, read after the group's first pass, so nothing from earlier passes is
    // in it.
    EXPECT_FLOAT_EQ(0.5f * 5500000.0f * 1.0f, pBomb->m_fImpactLevel);
}

TEST_F(CollisionPassTest, KineticFrictionFeedsTheBodysSparkAccumulator)
{
    world.AddFloor(800.0f, 1000.0f, 400.0f);
    CPowderGroup* pBomb = world.AddSingleBall(D3DXVECTOR2(900.0f, 403.0f), JELLY_BOMB);
    CBaseEmitter emitter;
    CPowderBall& powder = *pBomb->m_Powders[0];
    powder.m_pEmitter = &emitter;
    pBomb->m_fTimeScale = 0.5f;
    // Sliding at 1000 with the friction pressure at its cap: 2 sparks' worth per contact, at the group's
    // time scale; below 20 nothing is emitted yet.
    for (int i = 0; i < 5; ++i)
    {
        // Position and velocity are put back each round so that the five contacts are alike. Each
        // adds 2 * 0.5 = 1, and the accumulator is kept between passes, which makes 5.
        BallOf(pBomb).m_vPos = D3DXVECTOR2(900.0f, 403.0f);
        BallOf(pBomb).m_vVel = D3DXVECTOR2(1000.0f, 0.0f);
        Pass();
    }
    EXPECT_FLOAT_EQ(5.0f, powder.m_fSparkAccum);
    // The emitter dies at the end of this body while the fixture's scene lives on, so the ball
    // must let go of it first.
    powder.m_pEmitter = nullptr;
}

TEST_F(CollisionPassTest, MoreThan120BallsGoToThePool)
{
    CThreadWorkManager pool;
    pool.OverrideProcessorCount(3);
    ASSERT_EQ(1, pool.Initialize(64));
    world.Pass().SetWorkManager(&pool);
    // Ten units apart, the balls never touch: the count alone decides. Exactly 120 stay on the
    // calling thread, and the 121st sends the pass to the pool.
    for (int i = 0; i < 120; ++i)
        world.AddSingleBall(D3DXVECTOR2(100.0f + 10.0f * static_cast<float>(i), 500.0f), JELLY_DROBBLE);
    Pass();
    EXPECT_FALSE(world.Pass().LastRunUsedPool());
    world.AddSingleBall(D3DXVECTOR2(100.0f, 600.0f), JELLY_DROBBLE);
    Pass();
    EXPECT_TRUE(world.Pass().LastRunUsedPool());
    pool.Shutdown();
    // The pool is destroyed before the fixture's scene, so the pass must not keep pointing at it.
    world.Pass().SetWorkManager(nullptr);
}

// A benchmark times the parts of a step on the calling thread: each stretch of the step counts in one
// part only, the parts that do the work of a pile get time, and timing changes nothing the step computes.
TEST(StepPartTimes, ATimedStepCountsEachStretchOnceAndComputesTheSameBits)
{
    constexpr int kSteps = 40;
    // One scene at a time. pParts null: untimed.
    auto run = [](TStepPartTimes* pParts, std::int64_t* pWallNanoseconds)
    {
        // Never started: every pass stays on this thread.
        CThreadWorkManager idle;
        CCollisionScene world;
        world.Pass().SetWorkManager(&idle);
        BuildPiles(world, 600, false);
        world.PhysicsStep().SetPartTimer(pParts);
        // The clock starts after the piles are built and stops before the timer is detached, so
        // the time of every timed part falls inside the measured stretch.
        const auto start = std::chrono::steady_clock::now();
        world.Run(kSteps);
        const auto stop = std::chrono::steady_clock::now();
        *pWallNanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count();
        world.PhysicsStep().SetPartTimer(nullptr);
        // Taken before the two extra steps below, which only the timed run makes; hashed later,
        // the two runs would differ for that reason alone.
        const std::uint64_t qwHash = HashCrowdSnapshot(TakeCrowdSnapshot(world));
        if (pParts)
        {
            // The timer is gone: further steps add nothing.
            const TStepPartTimes before = *pParts;
            world.Run(2);
            for (int k = 0; k < kStepPartCount; ++k)
                EXPECT_EQ(before.anNanoseconds[k], pParts->anNanoseconds[k]);
        }
        world.Pass().SetWorkManager(nullptr);
        return qwHash;
    };
    TStepPartTimes parts;
    std::int64_t nWall = 0;
    const std::uint64_t qwTimed = run(&parts, &nWall);
    std::int64_t nUntimedWall = 0;
    EXPECT_EQ(run(nullptr, &nUntimedWall), qwTimed);

    std::int64_t nSum = 0;
    for (std::int64_t nPart : parts.anNanoseconds)
    {
        EXPECT_GE(nPart, 0);
        nSum += nPart;
    }
    // A stretch counted in two parts could push the sum past the elapsed time. The bound holds
    // because one thread does the work; parts timed on several threads at once could add up to
    // more.
    EXPECT_LE(nSum, nWall);
    // Only these four parts must show time; any other may be zero.
    for (EStepPart part : {kStepPartForces, kStepPartSolvers, kStepPartContacts, kStepPartIntegration})
        EXPECT_GT(parts.anNanoseconds[part], 0) << "part " << part;
}

} // namespace
