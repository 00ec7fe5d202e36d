/*
 * Checks how two bodies of powder balls become one group and when that is refused. MergeOnContact
 * takes one ball of each body and either adds an attachment of two springs and two area elements,
 * taking in the other group if there is one, or leaves groups and pools as they were.
 * MergeTouchingGroups and its editor counterpart look for touching bodies under further limits of
 * their own. The tests set bodies side by side, cause the contact by a pass, by Join or directly,
 * and compare pool use, marks, sounds and group contents.
 */
#include "MergeFixture.h"

#include "powder/Clips/EventRecorder.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scoring/ScoreCombo.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

constexpr int kMergeSounds[] = {9, 10, 11, 12};

// Adds up the four sounds, so that a total of 1 proves that one of them played and the other three
// did not.
int CountMergeSounds(const CRecordingSoundPlayer& sounds)
{
    int n = 0;
    for (int nId : kMergeSounds)
        n += sounds.CountOf(nId);
    return n;
}

// --- The first merge pass joins two touching bodies

TEST_F(MergeTest, TwoTouchingDrobblesJoinAtTheFirstMergePass)
{
    CPowderGroup* pLeft = Body(kBaseX);
    CPowderGroup* pRight = Body(NextX(kBaseX));
    // The balls are remembered before the pass, since pRight has no powder balls left once it is
    // absorbed.
    CPowderBall* pA = PowderOf(pLeft);
    CPowderBall* pB = PowderOf(pRight);
    const int nSprings = SpringsUsed();
    const int nElements = ElementsUsed();

    Scene().MergeTouchingGroups();

    ASSERT_EQ(1, Scene().m_Groups.GetSize());
    EXPECT_EQ(pLeft, Scene().m_Groups[0]);
    ASSERT_EQ(1, pLeft->m_Attachments.GetSize()) << "one joint, the facing balls left over are its ends";
    const CPowderAttachment& joint = pLeft->m_Attachments[0];
    EXPECT_EQ(pA, joint.m_pPowder0);
    EXPECT_EQ(pB, joint.m_pPowder1);
    // The lower facing pair and the upper one, which lies nearer than the far lower corners.
    EXPECT_EQ(LowerRight(pA), joint.m_pSpring0->m_pBall0);
    EXPECT_EQ(LowerLeft(pB), joint.m_pSpring0->m_pBall1);
    EXPECT_EQ(UpperRight(pA), joint.m_pSpring1->m_pBall0);
    EXPECT_EQ(UpperLeft(pB), joint.m_pSpring1->m_pBall1);
    for (const CBallSpring* pSpring : {joint.m_pSpring0, joint.m_pSpring1})
    {
        EXPECT_EQ(3, pSpring->m_bActive) << "active, and bit 1 marks a joint spring";
        // The joint rests at the distance the balls had when they met, so it neither pulls nor
        // pushes at first.
        EXPECT_FLOAT_EQ(kTouching, pSpring->m_fRestLength);
        EXPECT_FLOAT_EQ(500000.0f, pSpring->m_fK) << "the joint stiffness is capped on registration";
        EXPECT_FLOAT_EQ(2500.0f, pSpring->m_fD);
        EXPECT_EQ(pSpring, pSpring->m_pBall0->FindSpringTo(pSpring->m_pBall1)) << "registered with its balls";
    }
    for (const CBallAreaElement* pElement : {joint.m_pElement0, joint.m_pElement1})
    {
        EXPECT_EQ(1, pElement->m_bJoint);
        EXPECT_FLOAT_EQ(400000.0f, pElement->m_fK);
        // The joint fills the strip between the facing sides, kSpacing by kTouching, with two
        // triangles, so each rests at half of that rectangle.
        EXPECT_FLOAT_EQ(0.5f * kSpacing * kTouching, pElement->m_fRestArea);
    }
    // Only the four ends of the joint carry the mark; the outer corners stay free for joints to
    // further bodies.
    for (const CBasicBall* pBall : {LowerRight(pA), LowerLeft(pB), UpperRight(pA), UpperLeft(pB)})
        EXPECT_TRUE(IsMarked(pBall));
    for (const CBasicBall* pBall : {LowerLeft(pA), UpperLeft(pA), LowerRight(pB), UpperRight(pB)})
        EXPECT_FALSE(IsMarked(pBall));
    EXPECT_EQ(nSprings + 2, SpringsUsed());
    EXPECT_EQ(nElements + 2, ElementsUsed());

    EXPECT_EQ(pLeft, pB->m_pGroup);
    EXPECT_EQ(pLeft, pB->m_pHomeGroup);
    EXPECT_EQ(2u, pLeft->m_dwNumPowders);
    EXPECT_EQ(2u, pLeft->m_dwNumNormalPowders);
    EXPECT_EQ(8u, pLeft->m_dwNumBalls);
    // Each body brings 6 springs and 2 area elements, and the joint adds 2 of each, giving 14
    // springs and 6 elements.
    EXPECT_EQ(6 + 6 + 2, pLeft->m_Springs.GetSize());
    EXPECT_EQ(2 + 2 + 2, pLeft->m_Elements.GetSize());
    ExpectConsistent(pLeft);
    // The absorbed group has left the scene but is still read here, so its object has to outlive
    // the merge as an empty shell.
    EXPECT_TRUE(pRight->m_Powders.IsEmpty());
    EXPECT_EQ(0.0f, pRight->m_fMass);

    EXPECT_EQ(1, sounds.CountOf(24)) << "the absorbing body's voice";
    ASSERT_EQ(1, sounds.CountOf(9));
    EXPECT_FLOAT_EQ(0.75f, sounds.Last(9)->fVolume);
    EXPECT_FLOAT_EQ(1.0f, sounds.Last(9)->fPitch);
    EXPECT_EQ(1, camera->CountOf("removed"));

    // A second pass finds the joint's ends marked and adds nothing.
    sounds.Clear();
    Scene().MergeTouchingGroups();
    EXPECT_EQ(1, pLeft->m_Attachments.GetSize());
    EXPECT_TRUE(sounds.Played().empty());
}

TEST_F(MergeTest, JoinedBodiesStayTogetherUnderThePhysics)
{
    world->AddFloor(0.0f, 400.0f, 80.0f);
    CPowderGroup* pLeft = Body(kBaseX);
    Body(NextX(kBaseX));
    Scene().MergeTouchingGroups();
    ASSERT_EQ(1, Scene().m_Groups.GetSize());
    world->RunFor(1.0f);
    // Checked for all balls first, because a position that ran off to infinity or NaN would make
    // the joint length below meaningless.
    for (const CBasicBall* pBall : pLeft->m_Balls)
        ASSERT_TRUE(std::isfinite(pBall->m_vPos.x) && std::isfinite(pBall->m_vPos.y));
    const CBallSpring* pJoint = pLeft->m_Attachments[0].m_pSpring0;
    const D3DXVECTOR2 d = pJoint->m_pBall0->m_vPos - pJoint->m_pBall1->m_vPos;
    EXPECT_NEAR(kTouching, std::sqrt(d.x * d.x + d.y * d.y), 1.0f) << "the joint holds the bodies at contact";
}

// --- What may join: kinds, colours, markers, actions and the outline geometry

struct TBodies
{
    // pA and pB are the two balls handed to MergeOnContact. An arranging function may exchange
    // them or alter the groups before the call.
    CGameScene* pScene;
    CPowderGroup* pLeft;
    CPowderGroup* pRight;
    CBasicBall* pA;
    CBasicBall* pB;
};

// arrange runs after both bodies are built and before anything is counted, so a row can change the
// scene without upsetting the comparison.
struct TMergeCase
{
    const char* pszName;
    int nLeftType;
    int nRightType;
    int nLeftColor;
    int nRightColor;
    // Distance between the facing balls.
    float fGap;
    void (*arrange)(TBodies&);
    bool bJoins;
};

void Nothing(TBodies&) {}
void SamePowderBall(TBodies& bodies)
{
    bodies.pB = MergeTest::LowerLeft(bodies.pA->m_pPowder);
}
void SameGroup(TBodies& bodies)
{
    // Absorb moves the right body into the left group without making a joint, so a contact between
    // the two powder balls can still make one.
    bodies.pLeft->Absorb(bodies.pRight);
}
void SameGroupMarkedA(TBodies& bodies)
{
    SameGroup(bodies);
    // Inside one group a marked ball already serves a joint and refuses another. Across groups the
    // same mark does not stop the join, as MarkedAcrossGroups shows.
    bodies.pA->m_dwBallFlags |= kBallFlagAttachment;
}
void SameGroupMarkedB(TBodies& bodies)
{
    SameGroup(bodies);
    bodies.pB->m_dwBallFlags |= kBallFlagAttachment;
}
void MarkedAcrossGroups(TBodies& bodies)
{
    bodies.pA->m_dwBallFlags |= kBallFlagAttachment;
}
void LeftActed(TBodies& bodies)
{
    // A group that has acted refuses to join, whichever side it is on; RightActed covers the other
    // side.
    bodies.pLeft->m_bActed = 1;
}
void RightActed(TBodies& bodies)
{
    bodies.pRight->m_bActed = 1;
}
// The right body wound clockwise: its outline runs the other way round and the joint folds over.
void RightWoundBackwards(TBodies& bodies)
{
    for (CBallAreaElement* pElement : bodies.pRight->m_Powders[0]->m_Elements)
    {
        // Swapping two corners of a triangle reverses its winding and with it the sign of its
        // area. The rest area is negated as well, so that each element still agrees with itself
        // and only the direction of the outline differs.
        std::swap(pElement->m_pBall1, pElement->m_pBall2);
        pElement->m_fRestArea = -pElement->m_fRestArea;
    }
}
// No body spring from a to the far ball beside it.
void SpringToFarBallMissing(TBodies& bodies)
{
    CBasicBall* pFar = MergeTest::UpperRight(bodies.pA->m_pPowder);
    CBallSpring* pSpring = bodies.pA->FindSpringTo(pFar);
    // The spring is listed in the powder ball, in the group and in the physics, and the group
    // keeps a separate count. All four have to be brought in line; the physics comes last, after
    // both lists have dropped the pointer.
    bodies.pA->m_pPowder->m_Springs.Remove(pSpring);
    bodies.pLeft->m_Springs.Remove(pSpring);
    bodies.pLeft->m_dwNumSprings = static_cast<std::uint32_t>(bodies.pLeft->m_Springs.GetSize());
    bodies.pScene->m_pPhysics->RemoveSpring(pSpring);
}

class MergeCase : public MergeTest, public ::testing::WithParamInterface<TMergeCase>
{
};

TEST_P(MergeCase, JoinsOnlyWhenKindColourStateAndShapeAllow)
{
    const TMergeCase& c = GetParam();
    CPowderGroup* pLeft = Body(kBaseX, kBaseY, c.nLeftType, c.nLeftColor);
    CPowderGroup* pRight = Body(NextX(kBaseX, c.fGap), kBaseY, c.nRightType, c.nRightColor);
    TBodies bodies{&Scene(), pLeft, pRight, LowerRight(PowderOf(pLeft)), LowerLeft(PowderOf(pRight))};
    c.arrange(bodies);
    const int nGroups = Scene().m_Groups.GetSize();
    const int nJoints = pLeft->m_Attachments.GetSize();
    const int nSprings = SpringsUsed();
    const int nElements = ElementsUsed();
    // Building and absorbing may have made sounds, and only those of the contact are to be
    // counted.
    sounds.Clear();

    // Called directly, so only the conditions of the contact itself are tested and not those of
    // the scene passes.
    pLeft->MergeOnContact(bodies.pA, bodies.pB);

    // One group before the contact means that arrange has merged the two already. Such a join
    // plays sound 7 in place of one of the merge sounds.
    const bool bSameGroup = nGroups == 1;
    if (c.bJoins)
    {
        EXPECT_EQ(nJoints + 1, pLeft->m_Attachments.GetSize());
        EXPECT_EQ(1, Scene().m_Groups.GetSize());
        EXPECT_EQ(nSprings + 2, SpringsUsed());
        EXPECT_EQ(nElements + 2, ElementsUsed());
        EXPECT_EQ(bSameGroup ? 1 : 0, sounds.CountOf(7)) << "a joint inside one group clicks at half volume";
        EXPECT_EQ(bSameGroup ? 0 : 1, CountMergeSounds(sounds));
        if (bSameGroup)
        {
            EXPECT_FLOAT_EQ(0.5f, sounds.Last(7)->fVolume);
        }
        ExpectConsistent(pLeft);
        return;
    }
    EXPECT_EQ(nJoints, pLeft->m_Attachments.GetSize());
    EXPECT_EQ(nGroups, Scene().m_Groups.GetSize());
    EXPECT_EQ(nSprings, SpringsUsed()) << "a refused joint keeps nothing of the pools";
    EXPECT_EQ(nElements, ElementsUsed());
    EXPECT_TRUE(sounds.Played().empty());
    // A refusal must leave no trace: a mark left on the far ball would block later joints inside
    // the group.
    EXPECT_FALSE(IsMarked(UpperRight(PowderOf(pLeft)))) << "no far pair marked";
}

// These gaps sit just to either side of a tolerance of 20 percent around a length of 5: 6.05 is
// refused, 5.95 and 4.05 still join.
constexpr float kTwentyOnePercentGap = 5.0f * 1.21f;
constexpr float kNineteenPercentGap = 5.0f * 1.19f;
constexpr float kNineteenPercentOverlap = 5.0f * 0.81f;

// Two coins are refused although kind and colour agree, while two bombs join here; that bombs do
// not start a merge in play is a rule of the scene pass.
const TMergeCase kMergeCases[] = {
    {"SameColour", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, Nothing, true},
    {"OtherColour", JELLY_DROBBLE, JELLY_DROBBLE, 0, 1, 4.9f, Nothing, false},
    // Colour indices read from round files are only compared, never used to index a table.
    {"BothColoursUnset", JELLY_DROBBLE, JELLY_DROBBLE, -1, -1, 4.9f, Nothing, true},
    {"BothColoursBeyondThePalette", JELLY_DROBBLE, JELLY_DROBBLE, 7, 7, 4.9f, Nothing, true},
    {"UnsetAgainstSet", JELLY_DROBBLE, JELLY_DROBBLE, -1, 0, 4.9f, Nothing, false},
    {"DrobbleAgainstBomb", JELLY_DROBBLE, JELLY_BOMB, 0, 0, 4.9f, Nothing, false},
    {"TwoBombs", JELLY_BOMB, JELLY_BOMB, 0, 0, 4.9f, Nothing, true},
    {"TwoCoins", JELLY_COIN, JELLY_COIN, 0, 0, 4.9f, Nothing, false},
    {"SamePowderBall", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, SamePowderBall, false},
    {"OtherPowderBallOfTheSameGroup", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, SameGroup, true},
    {"SameGroupFirstBallMarked", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, SameGroupMarkedA, false},
    {"SameGroupSecondBallMarked", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, SameGroupMarkedB, false},
    {"MarkedBallOfAnotherGroup", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, MarkedAcrossGroups, true},
    {"AbsorbingGroupActed", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, LeftActed, false},
    {"AbsorbedGroupActed", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, RightActed, false},
    {"WoundBackwards", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, RightWoundBackwards, false},
    {"SpringToFarBallMissing", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, 4.9f, SpringToFarBallMissing, false},
    {"GapOf19Percent", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, kNineteenPercentGap, Nothing, true},
    {"GapOf21Percent", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, kTwentyOnePercentGap, Nothing, false},
    {"OverlapOf19Percent", JELLY_DROBBLE, JELLY_DROBBLE, 0, 0, kNineteenPercentOverlap, Nothing, true},
};

INSTANTIATE_TEST_SUITE_P(Contacts, MergeCase, ::testing::ValuesIn(kMergeCases),
                         [](const ::testing::TestParamInfo<TMergeCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

TEST_F(MergeTest, ContactsWithoutABodyOrGroupAreIgnored)
{
    CPowderGroup* pLeft = Body(kBaseX);
    CPowderGroup* pRight = Body(NextX(kBaseX));
    CBasicBall* pA = LowerRight(PowderOf(pLeft));
    CBasicBall* pB = LowerLeft(PowderOf(pRight));
    pLeft->MergeOnContact(nullptr, pB);
    pLeft->MergeOnContact(pA, nullptr);
    // A pointer is taken away for one call and put back at once, so that each call lacks exactly
    // one thing and the consistency check at the end sees whole bodies.
    pB->m_pPowder = nullptr;
    pLeft->MergeOnContact(pA, pB);
    pB->m_pPowder = PowderOf(pRight);
    PowderOf(pRight)->m_pGroup = nullptr;
    pLeft->MergeOnContact(pA, pB);
    PowderOf(pRight)->m_pGroup = pRight;
    // Absorbing nothing or itself must change nothing; a group that took itself in could empty or
    // double its own lists.
    pLeft->Absorb(nullptr);
    pLeft->Absorb(pLeft);
    EXPECT_EQ(2, Scene().m_Groups.GetSize());
    EXPECT_EQ(0, pLeft->m_Attachments.GetSize());
    EXPECT_EQ(1, pLeft->m_Powders.GetSize());
    ExpectConsistent(pLeft);
    EXPECT_TRUE(sounds.Played().empty());
}

// --- Joint strength and the merge sound

struct TStrengthCase
{
    int nLeftPiece;
    int nRightPiece;
    float fStrength;
};

class JointStrength : public MergeTest, public ::testing::WithParamInterface<TStrengthCase>
{
};

TEST_P(JointStrength, ABombPieceJoinedToAnotherKindHoldsHalfAsHard)
{
    // Pieces of one kind of body (Drobble groups) that may hold bombs, as a round file builds them.
    const TStrengthCase& c = GetParam();
    // The bodies are built with the kind of their piece, and then both groups are relabelled as
    // Drobbles. Without that a Drobble and a bomb would be refused as different kinds, and the
    // mixed joint could not be made.
    CPowderGroup* pLeft = Body(kBaseX, kBaseY, c.nLeftPiece);
    CPowderGroup* pRight = Body(NextX(kBaseX), kBaseY, c.nRightPiece);
    pLeft->m_nJellyType = JELLY_DROBBLE;
    pRight->m_nJellyType = JELLY_DROBBLE;
    Join(PowderOf(pLeft), PowderOf(pRight));
    ASSERT_EQ(1, pLeft->m_Attachments.GetSize());
    const CPowderAttachment& joint = pLeft->m_Attachments[0];
    const TGameSetup& setup = Scene().m_Setup;
    EXPECT_FLOAT_EQ(setup.fPowderAreaK * c.fStrength, joint.m_pElement0->m_fK);
    EXPECT_FLOAT_EQ(setup.fPowderAreaK * c.fStrength, joint.m_pElement1->m_fK);
    EXPECT_FLOAT_EQ(setup.fPowderAttachD * c.fStrength, joint.m_pSpring1->m_fD);
    // The cap of 500000 comes after the halving, so a large fPowderAttachK can hide it here; the
    // area stiffness and the damping still show it. With 400000 and 2500 for a plain Drobble
    // joint, a mixed one gets 200000 and 1250.
    EXPECT_FLOAT_EQ(std::min(setup.fPowderAttachK * c.fStrength, 500000.0f), joint.m_pSpring0->m_fK);
}

INSTANTIATE_TEST_SUITE_P(Pieces, JointStrength,
                         ::testing::Values(TStrengthCase{JELLY_DROBBLE, JELLY_DROBBLE, 1.0f},
                                           TStrengthCase{JELLY_DROBBLE, JELLY_BOMB, 0.5f},
                                           TStrengthCase{JELLY_BOMB, JELLY_DROBBLE, 0.5f},
                                           TStrengthCase{JELLY_BOMB, JELLY_BOMB, 1.0f}),
                         [](const ::testing::TestParamInfo<TStrengthCase>& testInfo)
                         {
                             return "Piece" + std::to_string(testInfo.param.nLeftPiece) + "WithPiece" +
                                    std::to_string(testInfo.param.nRightPiece);
                         });

struct TSoundCase
{
    int nLeftPowders;
    int nRightPowders;
    int nSound;
};

class MergeSound : public MergeTest, public ::testing::WithParamInterface<TSoundCase>
{
protected:
    // A group of n powder balls: the body at x and n - 1 more far above it, taken in without joints.
    CPowderGroup* GroupOf(float x, int n)
    {
        CPowderGroup* pGroup = Body(x);
        // Absorb makes no joint and puts the new ball behind the others, so PowderOf without an
        // index still finds the body at kBaseY. The extra ones stand 20 units apart, away from the
        // contact.
        for (int i = 1; i < n; ++i)
            pGroup->Absorb(Body(x, kBaseY + 20.0f * static_cast<float>(i)));
        return pGroup;
    }
};

TEST_P(MergeSound, GrowsWithTheSmallerGroup)
{
    const TSoundCase& c = GetParam();
    CPowderGroup* pLeft = GroupOf(kBaseX, c.nLeftPowders);
    CPowderGroup* pRight = GroupOf(NextX(kBaseX), c.nRightPowders);
    sounds.Clear();
    Join(PowderOf(pLeft), PowderOf(pRight));
    ASSERT_EQ(1, pLeft->m_Attachments.GetSize());
    EXPECT_EQ(1, sounds.CountOf(c.nSound));
    EXPECT_EQ(1, CountMergeSounds(sounds));
    EXPECT_EQ(static_cast<std::uint32_t>(c.nLeftPowders + c.nRightPowders), pLeft->m_dwNumPowders);
}

// The smaller of the two sizes decides: 3 with 2 gives sound 9 like 1 with 1, 3 with 5 gives 10, 8
// with 6 gives 11, and both 9 with 9 and 13 with 10 give 12.
INSTANTIATE_TEST_SUITE_P(Sizes, MergeSound,
                         ::testing::Values(TSoundCase{1, 1, 9}, TSoundCase{3, 2, 9}, TSoundCase{3, 5, 10},
                                           TSoundCase{8, 6, 11}, TSoundCase{9, 9, 12},
                                           TSoundCase{13, 10, 12}));

// --- Pools, rounds, players and stunts around a merge

TEST_F(MergeTest, ADryPoolRefusesTheJointAndTakesNothing)
{
    CPowderGroup* pLeft = Body(kBaseX);
    Body(NextX(kBaseX));
    CGameRound round;
    Scene().m_pCurrentRound = &round;
    // Each round leaves enough of one pool and nothing of the other, to show that a joint which
    // can get only half of its parts keeps none of them.
    for (int nPool = 0; nPool < 2; ++nPool)
    {
        SCOPED_TRACE(nPool == 0 ? "element pool" : "spring pool");
        const int nSprings = SpringsUsed();
        const int nElements = ElementsUsed();
        {
            TDrainedPool<CBallSpring> springs(Physics().m_SpringPool);
            if (nPool == 0)
            {
                // Leave the springs the joint needs, so that only the elements are missing.
                Physics().m_SpringPool.Free(springs.m_Taken.back(), 1);
                // The freed spring has to leave m_Taken as well, or it would be given back a
                // second time when the block ends.
                springs.m_Taken.pop_back();
                Physics().m_SpringPool.Free(springs.m_Taken.back(), 1);
                springs.m_Taken.pop_back();
            }
            TDrainedPool<CBallAreaElement> elements(Physics().m_ElementPool);
            if (nPool == 1)
            {
                Physics().m_ElementPool.Free(elements.m_Taken.back(), 1);
                elements.m_Taken.pop_back();
                Physics().m_ElementPool.Free(elements.m_Taken.back(), 1);
                elements.m_Taken.pop_back();
            }
            // Drained entries count as used, so the comparison needs its own counts, taken inside
            // the block.
            const int nSpringsBefore = SpringsUsed();
            const int nElementsBefore = ElementsUsed();
            Join(PowderOf(pLeft), PowderOf(Scene().m_Groups[1]));
            EXPECT_EQ(nSpringsBefore, SpringsUsed());
            EXPECT_EQ(nElementsBefore, ElementsUsed());
        }
        EXPECT_EQ(2, Scene().m_Groups.GetSize());
        EXPECT_EQ(0, pLeft->m_Attachments.GetSize());
        EXPECT_EQ(nSprings, SpringsUsed());
        EXPECT_EQ(nElements, ElementsUsed());
    }
    EXPECT_EQ(0, round.m_nMergeCount) << "a refused joint is no merge";
    // With the pools back the same contact joins.
    Join(PowderOf(pLeft), PowderOf(Scene().m_Groups[1]));
    EXPECT_EQ(1, Scene().m_Groups.GetSize());
    EXPECT_EQ(1, round.m_nMergeCount);
    // round is a local object, so the scene must let go of it before the test body ends.
    Scene().m_pCurrentRound = nullptr;
}

TEST_F(MergeTest, TheRoundCountsMergesOfTwoGroups)
{
    std::vector<CPowderGroup*> row = Row(3);
    // The inner pair shares a group before the round is set but has no joint yet. It stands 40
    // units above the row, and the body of the other colour 80 units above it.
    CPowderGroup* pInner = Body(kBaseX, kBaseY + 40.0f);
    CPowderGroup* pInnerRight = Body(NextX(kBaseX), kBaseY + 40.0f);
    pInner->Absorb(pInnerRight);
    CPowderGroup* pOtherColour = Body(kBaseX, kBaseY + 80.0f, JELLY_DROBBLE, 1);
    // No round: nothing to count, and nothing goes wrong.
    Join(PowderOf(row[0]), PowderOf(row[1]));
    ASSERT_EQ(1, row[0]->m_Attachments.GetSize());

    CGameRound round;
    Scene().m_pCurrentRound = &round;
    // row[0] now holds two powder balls; the one with index 1 came from row[1] and is the
    // neighbour of row[2].
    Join(PowderOf(row[0], 1), PowderOf(row[2]));
    EXPECT_EQ(2, row[0]->m_Attachments.GetSize());
    EXPECT_EQ(1, round.m_nMergeCount);
    // A joint inside one group and a contact of bodies that may not join are no merges.
    Join(PowderOf(pInner, 0), PowderOf(pInner, 1));
    EXPECT_EQ(1, pInner->m_Attachments.GetSize());
    pOtherColour->MergeOnContact(LowerRight(PowderOf(pOtherColour)), UpperLeft(PowderOf(pInner, 1)));
    EXPECT_EQ(1, round.m_nMergeCount);
    Scene().m_pCurrentRound = nullptr;
}

TEST_F(MergeTest, AbsorbingHandsThePlayerOverAndKeepsTheSlowerState)
{
    CPowderGroup* pLeft = Body(kBaseX);
    CPowderGroup* pRight = Body(NextX(kBaseX));
    auto* pController = new CPlayerController(0, -1);
    Scene().m_apControllers[0] = pController;
    Scene().m_nControllers = 1;
    // The player holds the group that is about to vanish, so the merge has to point the controller
    // at the survivor.
    pController->m_pGroup = pRight;
    // The two groups get different values: ready 1 and 0, rest time 0.5 and 0.1. The merged group
    // must end with the lower of each, 0 and 0.1, so that one settled half does not make the whole
    // count as settled.
    pLeft->m_bReady = 1;
    pLeft->m_fRestTime = 0.5f;
    pRight->m_bReady = 0;
    pRight->m_fRestTime = 0.1f;
    pLeft->m_nSelection = 2;
    pLeft->m_fNudgeContactTime = 3.0f;
    pLeft->UpdateCenterAndVelocity();

    Join(PowderOf(pLeft), PowderOf(pRight));

    EXPECT_EQ(pLeft, pController->m_pGroup);
    EXPECT_EQ(0, pLeft->m_bReady);
    EXPECT_FLOAT_EQ(0.1f, pLeft->m_fRestTime);
    EXPECT_EQ(0, pLeft->m_nSelection);
    EXPECT_EQ(0.0f, pLeft->m_fNudgeContactTime);
    EXPECT_EQ(pLeft->m_vCentre, pLeft->m_vNudgeCentre);
    EXPECT_EQ(-1, Scene().m_Groups.Find(pRight));
}

TEST_F(MergeTest, ARecordingClipNotesWhereGroupsMerged)
{
    CPowderGroup* pLeft = Body(kBaseX);
    CPowderGroup* pRight = Body(NextX(kBaseX));
    CPowderGroup* pThird = Body(kBaseX, kBaseY + 40.0f);
    CEventRecorder recorder(0, 0);
    Scene().m_pRecorder = &recorder;
    // Not recording: no event.
    pLeft->Absorb(pThird);
    EXPECT_EQ(0, recorder.GetEventCount());
    Scene().m_bRecording = 1;
    // The middle of both centres is taken before Absorb, which changes the left group and its
    // centre.
    const D3DXVECTOR2 vMid = (pLeft->m_vCentre + pRight->m_vCentre) * 0.5f;
    pLeft->Absorb(pRight);
    ASSERT_EQ(1, recorder.GetEventCount());
    const CRecorderEvent& event = recorder.m_Events[0];
    EXPECT_EQ(6u, event.GetType());
    EXPECT_EQ(vMid.x, event.GetFloat(CRecorderEvent::kWordValue0));
    EXPECT_EQ(vMid.y, event.GetFloat(CRecorderEvent::kWordValue1));
    // Frames count from the start of the clip, so step 130 with a clip base of 100 would be frame
    // 30.
    EXPECT_EQ(Scene().m_dwStepCounter - Scene().m_dwClipBase, event.GetFrame());
    Scene().m_bRecording = 0;
    // The recorder lives on the stack and must be detached before it is destroyed.
    Scene().m_pRecorder = nullptr;
}

TEST_F(MergeTest, RunningSlideStuntsForgetTheMergedBodies)
{
    CPowderGroup* pLeft = Body(kBaseX);
    CPowderGroup* pRight = Body(NextX(kBaseX));
    CPowderGroup* pThird = Body(kBaseX, kBaseY + 40.0f);
    Scene().m_pStuntFeed = nullptr;
    Scene().m_pStuntTracker = new CScoreCombo();
    DynArray<CStunt>& tracked = Scene().m_pStuntTracker->m_Stunts;
    const auto addStunt = [&](int nType, float fTimeLeft)
    {
        // Each stunt gets all three bodies as actors, so the merge can be seen to take out the two
        // joined ones, the absorbing body included, and to leave the third.
        CStunt stunt(nType, fTimeLeft);
        for (CPowderGroup* pGroup : {pLeft, pRight, pThird})
            stunt.AddPowder(PowderOf(pGroup));
        tracked.Add(stunt);
    };
    addStunt(SCORE_SLIDE, 1.0f);
    addStunt(SCORE_SLIDE, -1.0f);
    addStunt(SCORE_SPLIT, 1.0f);

    Join(PowderOf(pLeft), PowderOf(pRight));

    ASSERT_EQ(1, tracked[0].m_Actors.GetSize()) << "the running slide keeps only bodies of other groups";
    EXPECT_EQ(PowderOf(pThird), tracked[0].m_Actors[0]);
    EXPECT_EQ(3, tracked[1].m_Actors.GetSize()) << "a finished slide is left as it was";
    EXPECT_EQ(3, tracked[2].m_Actors.GetSize()) << "other stunts are left as they were";
}

// --- The scene's merge passes

struct TPassCase
{
    const char* pszName;
    int nLeftType;
    int nRightType;
    void (*arrange)(CPowderGroup& left, CPowderGroup& right);
    bool bEditor;
    bool bJoins;
};

void NoChange(CPowderGroup&, CPowderGroup&) {}
void LeftEntering(CPowderGroup& left, CPowderGroup&)
{
    left.m_nState = GROUP_STATE_ENTRY_FLIGHT;
}
void BothEntering(CPowderGroup& left, CPowderGroup& right)
{
    left.m_nState = GROUP_STATE_ENTRY_FLIGHT;
    right.m_nState = GROUP_STATE_ENTRY_FLIGHT;
}
void RightBurningOut(CPowderGroup&, CPowderGroup& right)
{
    right.m_nState = GROUP_STATE_AFTER_ACTION;
}
void LeftMarked(CPowderGroup& left, CPowderGroup&)
{
    left.SetFlags(GROUP_FLAG_OVERRIDE_COLOR);
}
void RightMarked(CPowderGroup&, CPowderGroup& right)
{
    right.SetFlags(GROUP_FLAG_OVERRIDE_COLOR);
}
// The sweep start of every ball lies outside the grid.
void SweepStartsOutside(CPowderGroup& left, CPowderGroup& right)
{
    for (CPowderGroup* pGroup : {&left, &right})
    {
        // The pass sweeps each ball from m_vPrevPos to its present place. At (-500, -500) the
        // start is off the grid, and the row expects such bodies to be passed over.
        for (CBasicBall* pBall : pGroup->m_Balls)
            pBall->m_vPrevPos = D3DXVECTOR2(-500.0f, -500.0f);
    }
}

class MergePass : public MergeTest, public ::testing::WithParamInterface<TPassCase>
{
};

TEST_P(MergePass, JoinsTheBodiesItMay)
{
    const TPassCase& c = GetParam();
    CPowderGroup* pLeft = Body(kBaseX, kBaseY, c.nLeftType);
    CPowderGroup* pRight = Body(NextX(kBaseX), kBaseY, c.nRightType);
    c.arrange(*pLeft, *pRight);
    if (c.bEditor)
        Scene().MergeTouchingGroupsInEditor();
    else
        Scene().MergeTouchingGroups();
    EXPECT_EQ(c.bJoins ? 1 : 2, Scene().m_Groups.GetSize());
    EXPECT_EQ(c.bJoins ? 1 : 0, pLeft->m_Attachments.GetSize() + pRight->m_Attachments.GetSize());
}

// The entry and after-action states are listed for both passes, since the editor lifts the limit
// on bombs but not the one on bodies that are flying in or burning out.
const TPassCase kPassCases[] = {
    {"Drobbles", JELLY_DROBBLE, JELLY_DROBBLE, NoChange, false, true},
    {"DrobblesInTheEditor", JELLY_DROBBLE, JELLY_DROBBLE, NoChange, true, true},
    // In play a bomb never starts a merge; the editor joins bombs as well.
    {"Bombs", JELLY_BOMB, JELLY_BOMB, NoChange, false, false},
    {"BombsInTheEditor", JELLY_BOMB, JELLY_BOMB, NoChange, true, true},
    // A body still flying in joins nothing, from either side: a resting body may not swallow it.
    {"OneEntering", JELLY_DROBBLE, JELLY_DROBBLE, LeftEntering, false, false},
    {"OneEnteringInTheEditor", JELLY_DROBBLE, JELLY_DROBBLE, LeftEntering, true, false},
    {"BothEntering", JELLY_DROBBLE, JELLY_DROBBLE, BothEntering, false, false},
    {"BothEnteringInTheEditor", JELLY_DROBBLE, JELLY_DROBBLE, BothEntering, true, false},
    {"OneBurningOut", JELLY_DROBBLE, JELLY_DROBBLE, RightBurningOut, false, false},
    {"OneBurningOutInTheEditor", JELLY_DROBBLE, JELLY_DROBBLE, RightBurningOut, true, false},
    {"FirstMarked", JELLY_DROBBLE, JELLY_DROBBLE, LeftMarked, false, false},
    {"SecondMarked", JELLY_DROBBLE, JELLY_DROBBLE, RightMarked, true, false},
    {"SweepStartsOutsideTheGrid", JELLY_DROBBLE, JELLY_DROBBLE, SweepStartsOutside, false, false},
};

INSTANTIATE_TEST_SUITE_P(Scene, MergePass, ::testing::ValuesIn(kPassCases),
                         [](const ::testing::TestParamInfo<TPassCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

TEST_F(MergeTest, InMode40ADrobbleTouchingABombPopsAtOnce)
{
    CPowderGroup* pDrobble = Body(kBaseX);
    CPowderGroup* pBomb = Body(NextX(kBaseX), kBaseY, JELLY_BOMB);
    Scene().m_fSceneTime = 7.0f;
    const float fBombPopTime = PowderOf(pBomb)->m_fPopTime;

    // The same touching pair goes through three passes, and only the last, in mode 40 and outside
    // the editor, marks the Drobble. The kinds differ, so none of the passes joins them.
    Scene().MergeTouchingGroups();
    EXPECT_EQ(0u, PowderOf(pDrobble)->m_dwFlags & POWDER_HIT) << "only in mode 40";

    Scene().MergeTouchingGroupsInEditor();
    EXPECT_EQ(0u, PowderOf(pDrobble)->m_dwFlags & POWDER_HIT) << "not in the editor";

    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    Scene().MergeTouchingGroups();
    EXPECT_EQ(POWDER_HIT, PowderOf(pDrobble)->m_dwFlags & POWDER_HIT);
    // The pop time is set 10 before the scene time: 7 - 10 = -3. It has therefore passed already,
    // and the ball does not have to wait.
    EXPECT_FLOAT_EQ(-3.0f, PowderOf(pDrobble)->m_fPopTime);
    EXPECT_EQ(0u, PowderOf(pBomb)->m_dwFlags & POWDER_HIT);
    EXPECT_EQ(fBombPopTime, PowderOf(pBomb)->m_fPopTime);
    EXPECT_EQ(2, Scene().m_Groups.GetSize());
}

} // namespace
