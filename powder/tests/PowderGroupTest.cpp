/*
 * Checks a powder group at three levels: the sums over its balls, the reuse of sums taken earlier
 * in a step, and its life in a scene. The first tests need no scene and list balls owned by the
 * fixture. The later ones build real bodies, join them with springs and elements, and then compare
 * the group's lists and counters with the world's lists and pools. A group keeps each joint in
 * several places at once, so removing a ball or a group has to update all of them together.
 * Removal from the scene and the return of records to the pools are separate steps, called in that
 * order.
 */
#include "SceneFixture.h"

#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// --- Centre, velocity and radius of a plain list of balls

class GroupOfBalls : public ::testing::Test
{
protected:
    // Each row is x, y, velocity x, velocity y. Filling starts at ball 0 on each call but the
    // group's list is appended to, so a second call needs the list emptied first or it would name
    // the same balls twice. At most eight rows fit.
    void Place(std::initializer_list<std::array<float, 4>> balls)
    {
        int i = 0;
        for (const auto& b : balls)
        {
            ball[i].m_vPos = D3DXVECTOR2(b[0], b[1]);
            ball[i].m_vVel = D3DXVECTOR2(b[2], b[3]);
            group.m_Balls.Add(&ball[i]);
            ++i;
        }
    }

    // The group lists pointers into this array, so the balls must live as long as the list is
    // used.
    CBasicBall ball[8];
    CPowderGroup group;
};

TEST_F(GroupOfBalls, CentreVelocityAndRadiusOfKnownLayouts)
{
    // Odd count: the last ball is added on its own.
    Place({{0, 0, 1, 2}, {4, 0, 3, 4}, {2, 6, 5, 6}});
    group.UpdateCenterAndVelocity();
    group.UpdateBoundingRadius();
    EXPECT_EQ(3u, group.m_dwNumBalls);
    // The mean of x is (0 + 4 + 2) / 3 = 2 and of y (0 + 0 + 6) / 3 = 2. The ball at (2, 6) is
    // then 4 away, farther than the other two at about 2.83.
    EXPECT_FLOAT_EQ(2.0f, group.m_vCentre.x);
    EXPECT_FLOAT_EQ(2.0f, group.m_vCentre.y);
    EXPECT_FLOAT_EQ(3.0f, group.m_vVelocity.x);
    EXPECT_FLOAT_EQ(4.0f, group.m_vVelocity.y);
    EXPECT_FLOAT_EQ(4.0f, group.m_fRadius) << "the farthest ball centre; radii are not added";

    // Even count, a square around (10, -10).
    group.m_Balls.Resize(0);
    Place({{7, -13, 0, 0}, {13, -13, 0, 0}, {13, -7, 0, 0}, {7, -7, -8, 4}});
    group.UpdateCenterAndVelocity();
    group.UpdateBoundingRadius();
    EXPECT_FLOAT_EQ(10.0f, group.m_vCentre.x);
    EXPECT_FLOAT_EQ(-10.0f, group.m_vCentre.y);
    // Only the last ball moves: -8 / 4 = -2 and 4 / 4 = 1.
    EXPECT_FLOAT_EQ(-2.0f, group.m_vVelocity.x);
    EXPECT_FLOAT_EQ(1.0f, group.m_vVelocity.y);
    // Every corner lies 3 off the centre on both axes, so the radius is the root of 9 + 9.
    EXPECT_FLOAT_EQ(std::sqrt(18.0f), group.m_fRadius);
}

TEST_F(GroupOfBalls, EmptyGroupKeepsItsCentreAndHasNoRadius)
{
    group.m_vCentre = D3DXVECTOR2(5, 6);
    group.m_vVelocity = D3DXVECTOR2(7, 8);
    group.m_fRadius = 3.0f;
    // A stale count, to show that it is taken afresh from the list. With no balls there is nothing
    // to divide by, so centre and velocity keep their old values.
    group.m_dwNumBalls = 4;
    group.UpdateCenterAndVelocity();
    group.UpdateBoundingRadius();
    EXPECT_EQ(0u, group.m_dwNumBalls);
    EXPECT_EQ(D3DXVECTOR2(5, 6), group.m_vCentre);
    EXPECT_EQ(D3DXVECTOR2(7, 8), group.m_vVelocity);
    EXPECT_EQ(0.0f, group.m_fRadius);
}

struct TSpeedCapCase
{
    const char* pszName;
    // Velocities of three balls, and what they are after the update.
    std::array<D3DXVECTOR2, 3> velocities;
    std::array<D3DXVECTOR2, 3> expected;
};

void PrintTo(const TSpeedCapCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class GroupSpeedCap : public GroupOfBalls, public ::testing::WithParamInterface<TSpeedCapCase>
{
};

// Two conditions must hold before a ball is slowed: the group's mean speed is too high, and so is
// the ball's own.
TEST_P(GroupSpeedCap, OnlyTooFastBallsOfATooFastGroupAreSlowed)
{
    const TSpeedCapCase& c = GetParam();
    Place({{0, 0, c.velocities[0].x, c.velocities[0].y},
           {1, 0, c.velocities[1].x, c.velocities[1].y},
           {2, 0, c.velocities[2].x, c.velocities[2].y}});
    group.UpdateCenterAndVelocity();
    // The mean is worked out from the speeds put in, not from the balls, because the update may
    // already have slowed those.
    const D3DXVECTOR2 vMean = (c.velocities[0] + c.velocities[1] + c.velocities[2]) * (1.0f / 3.0f);
    EXPECT_NEAR(vMean.x, group.m_vVelocity.x, 1e-2f) << "the mean is the measured one";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(c.expected[i].x, ball[i].m_vVel.x, 0.05f) << i;
        EXPECT_NEAR(c.expected[i].y, ball[i].m_vVel.y, 0.05f) << i;
    }
}

// In the first row the mean is (5000 + 3000 + 2200) / 3 = 3400, so even the ball at 5000 is left
// alone. In the second it is 3600, and that ball drops to 3500 while the slower two stay. In the
// third, the ball (3000, -4000) has speed 5000 and is scaled by 0.7 to (2100, -2800), which keeps
// its direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupSpeedCap,
    ::testing::Values(TSpeedCapCase{"Mean3400KeepsA5000Ball",
                                    {D3DXVECTOR2(5000, 0), D3DXVECTOR2(3000, 0), D3DXVECTOR2(2200, 0)},
                                    {D3DXVECTOR2(5000, 0), D3DXVECTOR2(3000, 0), D3DXVECTOR2(2200, 0)}},
                      TSpeedCapCase{"Mean3600SlowsOnlyThe5000Ball",
                                    {D3DXVECTOR2(5000, 0), D3DXVECTOR2(3000, 0), D3DXVECTOR2(2800, 0)},
                                    {D3DXVECTOR2(3500, 0), D3DXVECTOR2(3000, 0), D3DXVECTOR2(2800, 0)}},
                      TSpeedCapCase{"DirectionIsKept",
                                    {D3DXVECTOR2(0, -4000), D3DXVECTOR2(3000, -4000), D3DXVECTOR2(0, -4000)},
                                    {D3DXVECTOR2(0, -3500), D3DXVECTOR2(2100, -2800), D3DXVECTOR2(0, -3500)}},
                      TSpeedCapCase{"ExactlyAtTheCapIsKept",
                                    {D3DXVECTOR2(3500, 0), D3DXVECTOR2(3600, 0), D3DXVECTOR2(3700, 0)},
                                    {D3DXVECTOR2(3500, 0), D3DXVECTOR2(3500, 0), D3DXVECTOR2(3500, 0)}}),
    [](const ::testing::TestParamInfo<TSpeedCapCase>& tested) { return std::string(tested.param.pszName); });

TEST_F(GroupOfBalls, TextureSquareIsAtLeast512)
{
    ball[0].m_vPos = D3DXVECTOR2(0, 0);
    ball[0].m_fRadius = 10.0f;
    group.m_Balls.Add(&ball[0]);
    group.ComputeTextureCoords();
    // The ball spans 20, which is widened to 512 around its centre. Coordinates run from 0 to 3
    // across the square, so the middle is 1.5.
    EXPECT_FLOAT_EQ(1.5f, ball[0].m_vTexCoord.x);
    EXPECT_FLOAT_EQ(1.5f, ball[0].m_vTexCoord.y);
    // The second pair holds the scale, 3 divided by the side of the square, and not a position.
    EXPECT_FLOAT_EQ(3.0f / 512.0f, ball[0].m_vTexCoord2.x);
    EXPECT_FLOAT_EQ(3.0f / 512.0f, ball[0].m_vTexCoord2.y);

    // A wide body: 1020 across, its height widened to match around the middle.
    ball[1].m_vPos = D3DXVECTOR2(1000, 0);
    ball[1].m_fRadius = 10.0f;
    group.m_Balls.Add(&ball[1]);
    group.ComputeTextureCoords();
    // The extent runs from -10 to 1010, radii included. Ball 0 is 10 in from the left edge and
    // ball 1 is 1010 in, each times 3 / 1020.
    EXPECT_FLOAT_EQ(3.0f * 10.0f / 1020.0f, ball[0].m_vTexCoord.x);
    EXPECT_FLOAT_EQ(3.0f * 1010.0f / 1020.0f, ball[1].m_vTexCoord.x);
    // The height is only 20 but the square is 1020 high around it, so both balls stay at the
    // middle.
    EXPECT_FLOAT_EQ(1.5f, ball[1].m_vTexCoord.y);
    EXPECT_FLOAT_EQ(3.0f / 1020.0f, ball[1].m_vTexCoord2.x);
}

// --- Sums taken ahead of a group's step: its own preparation, or its only powder ball's pre-step

enum EAfterPrepare
{
    // The sums are taken and used in the same step with the lists untouched; this is the case
    // where reuse is allowed.
    kNothingChanged,
    // The step counter moves on between taking the sums and using them.
    kNextStep,
    // The group's list grows after the sums were taken.
    kBallAdded,
    // The sums have already been used once in this step.
    kTakenBefore,
    // The group lists the same balls as its powder ball, but in reverse.
    kGroupListsOtherOrder,
    // A second powder ball in the group means that one body's sums can no longer stand for the
    // whole group.
    kGroupHasTwoPowders,
    // The powder ball counts two of its three balls, so its sums cover less than the group's list.
    kPowderCountsFewer
};

// One way to take the sums ahead, one change made before they are used, and whether they may still
// serve.
struct TPreparedCase
{
    const char* pszName;
    // The sums come from the powder ball's pre-step, else from the group's preparation.
    bool bByBody;
    EAfterPrepare after;
    // The sums taken ahead are used; otherwise the balls are summed again.
    bool bUsesPrepared;
};

void PrintTo(const TPreparedCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class GroupPreparedMotion : public SceneTest, public ::testing::WithParamInterface<TPreparedCase>
{
};

// The sums are used only in the step they were taken for, on the list they were taken of (in its order),
// and once: a ball moved after they were taken (which a step never does) shows which sums the group took.
TEST_P(GroupPreparedMotion, SumsServeOnlyTheirOwnStepAndList)
{
    const TPreparedCase& c = GetParam();
    CBasicBall ball[4];
    CPowderGroup* pGroup = NewGroup(JELLY_DROBBLE);
    CPowderBall* pPowder = NewPowder();
    for (int i = 0; i < 3; ++i)
    {
        // The balls stand at x = 0, 3 and 6 with y = 6, and move at (1, 0), (1, 1) and (1, 2).
        // Their mean is the centre (3, 6) and the velocity (1, 1) expected below.
        ball[i].m_vPos = D3DXVECTOR2(static_cast<float>(3 * i), 6.0f);
        ball[i].m_vVel = D3DXVECTOR2(1.0f, static_cast<float>(i));
        pPowder->m_Balls.Add(&ball[i]);
        // Reversing leaves the set of balls equal and changes only the order, so a check of the
        // count alone would not notice it.
        pGroup->m_Balls.Add(&ball[c.after == kGroupListsOtherOrder ? 2 - i : i]);
    }
    ball[3].m_vPos = ball[2].m_vPos;
    ball[3].m_vVel = ball[2].m_vVel;
    // The list still holds three balls; only the counter is short.
    pPowder->m_dwNumBalls = c.after == kPowderCountsFewer ? 2u : 3u;
    pGroup->m_Powders.Add(pPowder);
    if (c.after == kGroupHasTwoPowders)
        pGroup->m_Powders.Add(NewPowder());
    // The group's preparation below gets the same number, so without a further change the sums
    // belong to the current step.
    scene->m_dwStepCounter = 41;
    // Exactly one of the two sources runs, so a row tests the reuse of that source alone.
    if (c.bByBody)
        pPowder->PreStep();
    else
        pGroup->PrepareCenterAndVelocity(41);
    if (c.after == kNextStep)
        ++scene->m_dwStepCounter;
    if (c.after == kBallAdded)
        pGroup->m_Balls.Add(&ball[3]);
    // This call uses up the sums before ball 0 is moved, so the later call has to add up the moved
    // balls.
    if (c.after == kTakenBefore)
        pGroup->UpdateCenterAndVelocityOfStep();
    // Moving ball 0 by 30 shifts a mean over three balls from x = 3 to 13, and the mean velocity
    // from y = 1 to 11. Old and new sums therefore cannot be mistaken for each other.
    ball[0].m_vPos.x += 30.0f;
    ball[0].m_vVel.y += 30.0f;

    pGroup->UpdateCenterAndVelocityOfStep();
    // A second group with the same list in the same order adds up the balls as they are now. It
    // gives the reference for an exact comparison, since the same additions in the same order
    // round alike.
    CPowderGroup fresh;
    fresh.m_Balls = pGroup->m_Balls;
    fresh.UpdateCenterAndVelocity();
    const D3DXVECTOR2 vPreparedCentre(3.0f, 6.0f);
    const D3DXVECTOR2 vPreparedVelocity(1.0f, 1.0f);
    if (c.bUsesPrepared)
    {
        EXPECT_EQ(vPreparedCentre, pGroup->m_vCentre);
        EXPECT_EQ(vPreparedVelocity, pGroup->m_vVelocity);
    }
    else
    {
        // This guards the two checks after it: if the sums taken ahead happened to equal the fresh
        // ones, the row would prove nothing.
        EXPECT_NE(vPreparedCentre, pGroup->m_vCentre);
        EXPECT_EQ(fresh.m_vCentre, pGroup->m_vCentre);
        EXPECT_EQ(fresh.m_vVelocity, pGroup->m_vVelocity);
    }
    // The powder ball's centre comes of the same sums (of its own count of balls).
    if (c.bByBody && c.after != kPowderCountsFewer)
    {
        EXPECT_EQ(vPreparedCentre, pPowder->m_vCenter);
    }
    // The count must match the list whether the sums were reused or taken again.
    EXPECT_EQ(static_cast<std::uint32_t>(pGroup->m_Balls.GetSize()), pGroup->m_dwNumBalls);
    // The balls are this test's, not the world's: the scene's teardown must not release them.
    pGroup->m_Balls.Resize(0);
    pGroup->m_Powders.Resize(0);
    pPowder->m_Balls.Resize(0);
}

// The rows about list order, a second powder ball and a short count apply only to sums from the
// powder ball, because the group's own preparation reads its own list.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupPreparedMotion,
    ::testing::Values(TPreparedCase{"SameStepAndList", false, kNothingChanged, true},
                      TPreparedCase{"NextStep", false, kNextStep, false},
                      TPreparedCase{"BallAdded", false, kBallAdded, false},
                      TPreparedCase{"TakenOnceAlready", false, kTakenBefore, false},
                      TPreparedCase{"BodySameStepAndList", true, kNothingChanged, true},
                      TPreparedCase{"BodyNextStep", true, kNextStep, false},
                      TPreparedCase{"BodyBallAdded", true, kBallAdded, false},
                      TPreparedCase{"BodyTakenOnceAlready", true, kTakenBefore, false},
                      TPreparedCase{"BodyListInOtherOrder", true, kGroupListsOtherOrder, false},
                      TPreparedCase{"BodyNotTheOnlyOne", true, kGroupHasTwoPowders, false},
                      TPreparedCase{"BodyCountsFewerBalls", true, kPowderCountsFewer, false}),
    [](const ::testing::TestParamInfo<TPreparedCase>& testInfo)
    { return std::string(testInfo.param.pszName); });

// --- Groups in a scene

class PowderGroupTest : public SceneTest
{
protected:
    CPowderPhysics& World() { return *scene->m_pPhysics; }

    // A 2 x 2 block of balls 0 top left, 1 top right, 2 bottom left, 3 bottom right (6 springs, 2
    // elements), registered with the scene.
    CPowderBall* Block(const D3DXVECTOR2& vPos, int nJellyType = JELLY_DROBBLE)
    {
        CPowderBall* p = NewPowder(nJellyType);
        EXPECT_EQ(1, p->BuildGrid(vPos, D3DXVECTOR2(0, 0), 2.5f, 2, 2));
        return p;
    }

    // The second body may be left out, since adding null does nothing. The group is taken from the
    // scene's pool and registered with the scene, so that it is released and counted like any
    // group in play.
    CPowderGroup* GroupOf(CPowderBall* pFirst, CPowderBall* pSecond = nullptr)
    {
        CPowderGroup* pGroup = scene->m_GroupPool.Allocate(1);
        pGroup->InitFromPowderBall(pFirst);
        pGroup->AddPowderBall(pSecond);
        scene->AddPowderGroup(pGroup);
        return pGroup;
    }

    // A joint spring has to be in the world's list, the group's full list and the group's list of
    // joint springs, and both its ends must carry the attachment flag. The removal tests compare
    // all of these, so a spring missing from one of them would upset the counts.
    CBallSpring* JointSpring(CPowderGroup* pGroup, CBasicBall* p0, CBasicBall* p1)
    {
        CBallSpring* s = World().CreateSpring(p0, p1, 1.0f, 1000000.0f, 2500.0f);
        World().AddSpring(s);
        pGroup->m_Springs.Add(s);
        pGroup->m_AttachSprings.Add(s);
        p0->m_dwBallFlags |= kBallFlagAttachment;
        p1->m_dwBallFlags |= kBallFlagAttachment;
        return s;
    }
    // No ball is flagged here. The corners of both elements built below are also ends of joint
    // springs, so they already carry the flag.
    CBallAreaElement* JointElement(CPowderGroup* pGroup, CBasicBall* p0, CBasicBall* p1, CBasicBall* p2)
    {
        CBallAreaElement* e = World().CreateAreaElement(p0, p1, p2, 400000.0f, 0.0f);
        World().AddAreaElement(e);
        pGroup->m_Elements.Add(e);
        pGroup->m_AttachElements.Add(e);
        return e;
    }

    // Two blocks in one group, joined by a one-spring joint A1-B0 and a two-spring joint (A3-B2,
    // A1-B3) with elements (A3, B2, B3) and (A3, B3, A1). Ball A1 ends springs of both joints.
    void BuildJoinedPair()
    {
        bodyA = Block(D3DXVECTOR2(0, 0));
        bodyB = Block(D3DXVECTOR2(10, 0));
        joined = GroupOf(bodyA, bodyB);
        // The record names the parts of one joint and the two bodies it holds together; the
        // springs and elements themselves are created and listed by the helpers.
        CPowderAttachment one;
        one.m_pSpring0 = JointSpring(joined, bodyA->m_Balls[1], bodyB->m_Balls[0]);
        one.m_pPowder0 = bodyA;
        one.m_pPowder1 = bodyB;
        joined->m_Attachments.Add(one);
        CPowderAttachment two;
        two.m_pSpring0 = JointSpring(joined, bodyA->m_Balls[3], bodyB->m_Balls[2]);
        two.m_pSpring1 = JointSpring(joined, bodyA->m_Balls[1], bodyB->m_Balls[3]);
        // The two elements share the edge A3-B3 and fill the gap between the two springs of this
        // joint.
        two.m_pElement0 = JointElement(joined, bodyA->m_Balls[3], bodyB->m_Balls[2], bodyB->m_Balls[3]);
        two.m_pElement1 = JointElement(joined, bodyA->m_Balls[3], bodyB->m_Balls[3], bodyA->m_Balls[1]);
        two.m_pPowder0 = bodyA;
        two.m_pPowder1 = bodyB;
        joined->m_Attachments.Add(two);
        // The helpers extend only the lists, so the counters are brought in line here: 12 + 3 = 15
        // springs and 4 + 2 = 6 elements.
        joined->m_dwNumSprings = static_cast<std::uint32_t>(joined->m_Springs.GetSize());
        joined->m_dwNumElements = static_cast<std::uint32_t>(joined->m_Elements.GetSize());
    }

    CPowderBall* bodyA = nullptr;
    CPowderBall* bodyB = nullptr;
    CPowderGroup* joined = nullptr;
};

TEST_F(PowderGroupTest, AddingPowderBallsListsTheirRecordsAndPadsTheBallList)
{
    CPowderBall* first = Block(D3DXVECTOR2(0, 0));
    CPowderBall* second = Block(D3DXVECTOR2(20, 0), JELLY_BOMB);
    CPowderGroup* group = GroupOf(first, second);
    EXPECT_EQ(JELLY_DROBBLE, group->m_nJellyType) << "the kind of the first powder ball";
    EXPECT_EQ(2u, group->m_dwNumPowders);
    // Kinds are counted from the first powder ball on, and again on request.
    EXPECT_EQ(1u, group->m_dwNumNormalPowders);
    EXPECT_EQ(0u, group->m_dwNumSpecialPowders);
    group->CountPowderKinds();
    EXPECT_EQ(1u, group->m_dwNumNormalPowders);
    EXPECT_EQ(1u, group->m_dwNumSpecialPowders);
    EXPECT_EQ(8u, group->m_dwNumBalls);
    EXPECT_EQ(12u, group->m_dwNumSprings);
    EXPECT_EQ(4u, group->m_dwNumElements);
    EXPECT_EQ(group, second->m_pGroup);
    // Both bodies add to the mass, four balls each, and a ball of the bomb weighs as much as one
    // of the drobble.
    EXPECT_FLOAT_EQ(8.0f * first->m_Balls[0]->m_fMass, group->m_fMass);
    // The 8 slots behind the last ball repeat it.
    ASSERT_GE(group->m_Balls.GetCapacity(), 16);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(second->m_Balls[3], group->m_Balls.GetData()[i]);

    // Null is ignored and leaves the count alone, which GroupOf relies on when it is given one
    // body.
    group->AddPowderBall(nullptr);
    EXPECT_EQ(2u, group->m_dwNumPowders);
}

struct TRemoveBallCase
{
    const char* pszName;
    // Ball k of block A (0..3) or of block B (4..7).
    int nBall;
    // Counts the ball's own springs together with those of every joint that dissolves; the same
    // holds for the elements.
    int nSpringsFreed;
    int nElementsFreed;
    int nJointsLeft;
    int nAttachSpringsLeft;
    int nAttachElementsLeft;
    // Balls (same numbering) that must still carry the joint marker, and that must have lost it.
    std::vector<int> marked;
    std::vector<int> unmarked;
};

void PrintTo(const TRemoveBallCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class PowderGroupRemoveBall : public PowderGroupTest, public ::testing::WithParamInterface<TRemoveBallCase>
{
protected:
    // Looks the ball up in the body's current list, so a number is valid only until a ball is
    // removed.
    CBasicBall* BallNumber(int n) { return n < 4 ? bodyA->m_Balls[n] : bodyB->m_Balls[n - 4]; }
};

TEST_P(PowderGroupRemoveBall, DissolvesTheJointsThatUseTheBall)
{
    const TRemoveBallCase& c = GetParam();
    BuildJoinedPair();
    // Confirms the starting numbers from which the table's expected counts are subtracted.
    ASSERT_EQ(15u, joined->m_dwNumSprings);
    ASSERT_EQ(6u, joined->m_dwNumElements);
    const int nSprings = World().m_SpringPool.GetUsedCount();
    const int nElements = World().m_ElementPool.GetUsedCount();
    const float fMass = joined->m_fMass;
    CBasicBall* pBall = BallNumber(c.nBall);
    // The pointers are collected before the removal, because the indices of the later balls shift
    // once one is gone.
    std::vector<CBasicBall*> marked;
    for (int n : c.marked)
        marked.push_back(BallNumber(n));
    std::vector<CBasicBall*> unmarked;
    for (int n : c.unmarked)
        unmarked.push_back(BallNumber(n));
    // Read before the removal, while the ball still belongs to its body.
    CPowderBall* pOwner = pBall->m_pPowder;

    // RemoveBall wants the position in the group's list, which is not the ball's index in its own
    // body.
    joined->RemoveBall(joined->m_Balls.Find(pBall));

    EXPECT_EQ(nSprings - c.nSpringsFreed, World().m_SpringPool.GetUsedCount());
    EXPECT_EQ(nElements - c.nElementsFreed, World().m_ElementPool.GetUsedCount());
    // Every spring in this scene belongs to the joined group, so the pool, the world's list and
    // the group's list must all show the same number. A spring freed but still listed, or unlisted
    // but not freed, breaks the match.
    EXPECT_EQ(World().m_SpringPool.GetUsedCount(), World().m_Springs.GetSize());
    EXPECT_EQ(World().m_SpringPool.GetUsedCount(), joined->m_Springs.GetSize());
    EXPECT_EQ(World().m_ElementPool.GetUsedCount(), joined->m_Elements.GetSize());
    EXPECT_EQ(static_cast<std::uint32_t>(joined->m_Springs.GetSize()), joined->m_dwNumSprings);
    EXPECT_EQ(c.nJointsLeft, joined->m_Attachments.GetSize());
    EXPECT_EQ(c.nAttachSpringsLeft, joined->m_AttachSprings.GetSize());
    EXPECT_EQ(c.nAttachElementsLeft, joined->m_AttachElements.GetSize());
    EXPECT_EQ(7u, joined->m_dwNumBalls);
    EXPECT_EQ(-1, joined->m_Balls.Find(pBall));
    EXPECT_EQ(-1, pOwner->m_Balls.Find(pBall));
    EXPECT_EQ(3u, pOwner->m_dwNumBalls);
    // The ball itself goes back to the pool, unlike with the body's own RemoveBallAt, which only
    // unlists.
    EXPECT_EQ(7, World().m_BallPool.GetUsedCount());
    EXPECT_NEAR(fMass - pBall->m_fMass, joined->m_fMass, 1e-3f);
    // No list still names a freed record.
    for (CBallSpring* s : joined->m_Springs)
        EXPECT_NE(-1, World().m_Springs.Find(s));
    // The body keeps its own list of springs, which must stay a part of the group's list.
    for (CBallSpring* s : pOwner->m_Springs)
        EXPECT_NE(-1, joined->m_Springs.Find(s));
    for (CBasicBall* m : marked)
        EXPECT_TRUE(m->m_dwBallFlags & kBallFlagAttachment);
    for (CBasicBall* u : unmarked)
        EXPECT_FALSE(u->m_dwBallFlags & kBallFlagAttachment);
}

// A1 lies on the diagonal that both elements of its block share. Removing it therefore frees 2 own
// and 2 joint elements, and 3 own and 3 joint springs. B0, B3 and A0 are each in just one element
// of their block.
INSTANTIATE_TEST_SUITE_P(
    Joints, PowderGroupRemoveBall,
    ::testing::Values(
        // B0 ends the one-spring joint: its 3 own springs, its 1 element and the joint spring go.
        TRemoveBallCase{"EndOfOneSpringJoint", 4, 4, 1, 1, 2, 2, {1, 7, 6, 3}, {}},
        // B3 ends the second spring of the two-spring joint: both springs and both elements go;
        // A1 still ends the one-spring joint and keeps its marker.
        TRemoveBallCase{"EndOfSecondSpring", 7, 5, 3, 1, 1, 0, {1, 4}, {3, 6}},
        // A0 is in no joint.
        TRemoveBallCase{"NoJoint", 0, 3, 1, 2, 3, 2, {1, 3, 4, 6, 7}, {}},
        // A1 ends springs of both joints: both dissolve.
        TRemoveBallCase{"EndOfBothJoints", 1, 6, 4, 0, 0, 0, {}, {3, 4, 6, 7}}),
    [](const ::testing::TestParamInfo<TRemoveBallCase>& tested)
    { return std::string(tested.param.pszName); });

// With one ball the group has no springs or elements, so this covers removal when there is nothing
// to dissolve and the lists become empty.
TEST_F(PowderGroupTest, RemovingTheOnlyBallLeavesNothing)
{
    CPowderBall* p = NewPowder();
    ASSERT_EQ(1, p->BuildSingleBall(D3DXVECTOR2(0, 0), 0, 0));
    CPowderGroup* group = GroupOf(p);
    group->RemoveBall(0);
    EXPECT_NEAR(0.0f, group->m_fMass, 1e-3f);
    EXPECT_EQ(0u, group->m_dwNumBalls);
    EXPECT_TRUE(group->m_Springs.IsEmpty());
    EXPECT_TRUE(group->m_Elements.IsEmpty());
    EXPECT_EQ(0, World().m_BallPool.GetUsedCount());
    EXPECT_EQ(0, World().m_BallList.GetCount());
    // A bad index is ignored.
    group->RemoveBall(0);
    group->RemoveBall(-1);
}

TEST_F(PowderGroupTest, RemovingABoundBallCountsItOffItsPowderBall)
{
    CPowderBall* p = Block(D3DXVECTOR2(0, 0));
    CPowderGroup* group = GroupOf(p);
    CLineObject line;
    p->m_Balls[2]->m_pStickyLine = &line;
    // The ball is bound by hand above, so the body's count of stuck balls has to be set to match.
    // Removal must lower it, or the body would go on counting a ball it no longer has.
    p->m_dwNumStuck = 1;
    group->RemoveBall(group->m_Balls.Find(p->m_Balls[2]));
    EXPECT_EQ(0u, p->m_dwNumStuck);
}

TEST_F(PowderGroupTest, ReleaseReturnsEveryRecordToItsPool)
{
    BuildJoinedPair();
    CPowderBall* shape = NewPowder();
    // BuildShape makes and registers a group of its own, which is why the scene holds two groups
    // below.
    ASSERT_EQ(1, shape->BuildShape(D3DXVECTOR2(100, 0), D3DXVECTOR2(0, 0), JELLY_DROBBLE, 4, 0));
    // One emitter hangs on the group and one on a body, because each keeps its own pointer. Both
    // must leave the particle system and both pointers must be cleared, or they would name an
    // emitter that is gone.
    joined->m_pEmitter = new CBaseEmitter();
    scene->m_pParticles->AddEmitter(joined->m_pEmitter);
    bodyA->m_pEmitter = new CBaseEmitter();
    scene->m_pParticles->AddEmitter(bodyA->m_pEmitter);
    ASSERT_EQ(2, scene->m_Groups.GetSize());

    scene->RemovePowderGroup(joined);
    scene->RemovePowderGroup(shape->m_pGroup);
    EXPECT_TRUE(scene->m_Powders.IsEmpty());
    // The body and the group are still readable after their removal: they are emptied and marked,
    // and their records go back to the pools through the two calls further down.
    EXPECT_EQ(1, bodyA->m_bRemoved);
    EXPECT_EQ(nullptr, joined->m_pEmitter);
    EXPECT_EQ(nullptr, bodyA->m_pEmitter);
    EXPECT_TRUE(scene->m_pParticles->m_Emitters.IsEmpty());
    EXPECT_FALSE(joined->HoldsAnything());
    EXPECT_EQ(0u, joined->m_dwNumPowders);
    EXPECT_EQ(0u, bodyA->m_dwNumBalls);

    // Bodies and groups are handed back by separate calls, so both are needed before the two pool
    // counts can reach zero.
    scene->RecycleRemovedPowders();
    scene->FlushRemovedGroups();
    EXPECT_EQ(0, World().m_BallPool.GetUsedCount());
    EXPECT_EQ(0, World().m_SpringPool.GetUsedCount());
    EXPECT_EQ(0, World().m_ElementPool.GetUsedCount());
    EXPECT_EQ(0, scene->m_PowderPool.GetUsedCount());
    EXPECT_EQ(0, scene->m_GroupPool.GetUsedCount());
    EXPECT_TRUE(World().m_Balls.IsEmpty());
    EXPECT_TRUE(World().m_Balls2.IsEmpty());
    EXPECT_TRUE(World().m_Springs.IsEmpty());
    EXPECT_TRUE(World().m_Elements.IsEmpty());
    EXPECT_EQ(0, World().m_BallList.GetCount());
}

// Builds a body, removes it completely and builds another of a different kind and shape, so that
// the second has to work on a used record.
TEST_F(PowderGroupTest, ReleasedRecordsServeTheNextBody)
{
    CPowderBall* p = NewPowder();
    ASSERT_EQ(1, p->BuildShape(D3DXVECTOR2(0, 0), D3DXVECTOR2(0, 0), JELLY_BOMB, 2, 0));
    CPowderGroup* first = p->m_pGroup;
    scene->RemovePowderGroup(first);
    scene->RecycleRemovedPowders();
    scene->FlushRemovedGroups();

    CPowderBall* q = NewPowder();
    ASSERT_EQ(1, q->BuildShape(D3DXVECTOR2(0, 0), D3DXVECTOR2(0, 0), JELLY_DROBBLE, 0, 0));
    EXPECT_EQ(first, q->m_pGroup) << "the pool hands out the lowest free record";
    // The counts must be those of the new body alone; anything left from the first would add to
    // them.
    EXPECT_EQ(8u, q->m_pGroup->m_dwNumBalls);
    EXPECT_EQ(1u, q->m_pGroup->m_dwNumPowders);
}

// The groups are left in play on purpose, joints included, so the scene itself has to release them
// in an order that never reads a record after its pool is gone.
TEST_F(PowderGroupTest, SceneTeardownWithGroupsInPlayTouchesNoFreedRecord)
{
    BuildJoinedPair();
    CPowderBall* shape = NewPowder();
    ASSERT_EQ(1, shape->BuildShape(D3DXVECTOR2(100, 0), D3DXVECTOR2(0, 0), JELLY_BOMB, 2, 0));
    // Destroying the scene releases the level and then the pools; the sanitizers watch.
    scene.reset();
    EXPECT_EQ(nullptr, gGlobalPointerToScene);
}

TEST_F(PowderGroupTest, TrailTakesTheCentreEveryHundredTwentiethOfASecond)
{
    CPowderGroup* group = GroupOf(Block(D3DXVECTOR2(0, 0)));
    // A sample is due every 0.00833 s, so steps of 0.005 s take one at every second step.
    scene->m_fStepTime = 0.005f;
    for (int i = 1; i <= 6; ++i)
    {
        group->m_vCentre = D3DXVECTOR2(static_cast<float>(i), 0);
        group->UpdateTrail();
    }
    // Samples at steps 1, 3 and 5, newest first.
    ASSERT_EQ(kGroupTrailLength, group->m_Trail.GetSize());
    EXPECT_EQ(5.0f, group->m_Trail[0].x);
    EXPECT_EQ(3.0f, group->m_Trail[1].x);
    EXPECT_EQ(1.0f, group->m_Trail[2].x);
    // The list has its full length from the start, and the places not yet sampled hold 0.
    EXPECT_EQ(0.0f, group->m_Trail[3].x);
    // The timer restarts at the full interval after a sample and does not carry over the
    // overshoot. After the sample at step 5 it stands at 0.00833, and step 6 takes off 0.005.
    EXPECT_NEAR(0.008333334f - 0.005f, group->m_fTrailTimer, 1e-6f);
    // The oldest points drop off the end.
    for (int i = 0; i < 2 * kGroupTrailLength; ++i)
        group->UpdateTrail();
    EXPECT_EQ(kGroupTrailLength, group->m_Trail.GetSize());
    // Twice the trail's length in steps gives exactly as many new samples as the trail has places,
    // so even the oldest point is now the current centre.
    EXPECT_EQ(6.0f, group->m_Trail[kGroupTrailLength - 1].x);
}

TEST_F(PowderGroupTest, OverrideColourPaintsAndUnpaints)
{
    CPowderBall* p = Block(D3DXVECTOR2(0, 0));
    CPowderGroup* group = GroupOf(p);
    scene->m_Palette[1] = 0xFF112233u;
    // The override colour is read from palette entry 3.
    scene->m_Palette[3] = 0xFFABCDEFu;
    group->SetColorIndex(1);
    EXPECT_EQ(1, group->GetColorID());
    EXPECT_EQ(0xFF112233u, p->m_Balls[3]->m_dwColor);
    group->SetOverrideColor(true);
    EXPECT_TRUE(group->HasOverrideColor());
    EXPECT_EQ(0xFFABCDEFu, p->m_dwColor);
    EXPECT_EQ(0xFFABCDEFu, p->m_Balls[0]->m_dwColor);
    EXPECT_EQ(1, p->m_nColorID) << "the colour index stays";
    group->SetOverrideColor(false);
    EXPECT_FALSE(group->HasOverrideColor());
    // The old colour comes back through the stored index 1, which is why the override must not
    // change that index.
    EXPECT_EQ(0xFF112233u, p->m_dwColor);
}

TEST_F(PowderGroupTest, AdoptingMakesTheGroupHomeUntilItHasFlown)
{
    CPowderBall* p = Block(D3DXVECTOR2(0, 0));
    CPowderGroup* group = GroupOf(p);
    CPowderGroup* other = NewGroup(JELLY_DROBBLE);
    // A different home group is set first, so that keeping it and replacing it can be told apart.
    p->m_pHomeGroup = other;
    // With a launch time recorded, adopting lights the group up to 1 and leaves the home group as
    // it is.
    group->m_afLaunchTime[0] = 2.0f;
    group->AdoptPowders();
    EXPECT_EQ(1.0f, group->m_fHighlight);
    EXPECT_EQ(other, p->m_pHomeGroup);

    // Here -FLT_MAX stands for a group that has not been launched.
    group->m_afLaunchTime[0] = -FLT_MAX;
    // A value other than the 1 written above, so that a highlight set again would show.
    group->m_fHighlight = 1.5f;
    group->AdoptPowders();
    EXPECT_EQ(1.5f, group->m_fHighlight);
    EXPECT_EQ(group, p->m_pHomeGroup);
}

} // namespace
