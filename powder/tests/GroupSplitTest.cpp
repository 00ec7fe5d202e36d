/*
 * Checks how a group of powder balls is divided: by an explicit list, into its connected parts,
 * and by kind. Most tests start from JoinedPairAndLoosePiece, which builds one group holding a
 * joined pair and a body without a joint, then split it and compare groups, joints, springs,
 * elements and pool counts with the state before. The members a, b and c follow the bodies through
 * a split, since each powder ball knows its present group. They are null until the test has set
 * them.
 */
#include "MergeFixture.h"

#include "powder/Player/PlayerController.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

class SplitTest : public MergeTest
{
protected:
    // A joined to B, and C (far above them) taken in without a joint: one group of three.
    CPowderGroup* JoinedPairAndLoosePiece()
    {
        // The two bodies of the row touch, so the merge gives them a joint. C is taken in by
        // Absorb alone, which adds none.
        std::vector<CPowderGroup*> row = Row(2);
        Scene().MergeTouchingGroups();
        CPowderGroup* pGroup = row[0];
        pGroup->Absorb(Body(kBaseX, kBaseY + 40.0f));
        // The list order is A, B, C; tests that rebuild the group differently set these members
        // themselves.
        a = PowderOf(pGroup, 0);
        b = PowderOf(pGroup, 1);
        c = PowderOf(pGroup, 2);
        return pGroup;
    }

    // Nulls and repeated entries are passed on unfiltered, because some tests need SplitOff to
    // meet them.
    static DynArray<CPowderBall*> List(std::initializer_list<CPowderBall*> powders)
    {
        DynArray<CPowderBall*> list;
        for (CPowderBall* pPowder : powders)
            list.Add(pPowder);
        return list;
    }

    // Summed over the groups listed in the scene, so a piece that is missing there, or a body
    // counted in two groups, changes the total.
    float TotalMass()
    {
        float fMass = 0.0f;
        for (const CPowderGroup* pGroup : Scene().m_Groups)
            fMass += pGroup->m_fMass;
        return fMass;
    }

    // Makes pGroup the player's group without counting as a move, so a later m_nMoves comes from
    // the split alone.
    CPlayerController* Control(CPowderGroup* pGroup)
    {
        auto* pController = new CPlayerController(0, -1);
        Scene().m_apControllers[0] = pController;
        Scene().m_nControllers = 1;
        pController->m_pGroup = pGroup;
        return pController;
    }

    CPowderBall* a = nullptr;
    CPowderBall* b = nullptr;
    CPowderBall* c = nullptr;
};

// --- SplitOff and the joints

enum class EJoint
{
    // Neither end is in the list. Whether C is listed makes no difference to the joint.
    Stays,
    // Both ends are in the list, so the joint goes with them.
    Moves,
    // Exactly one end is in the list, and a joint can't span two groups.
    Dissolved
};

struct TSplitOffCase
{
    const char* pszName;
    bool bA;
    bool bB;
    bool bC;
    EJoint joint;
};

class SplitOffCase : public SplitTest, public ::testing::WithParamInterface<TSplitOffCase>
{
};

TEST_P(SplitOffCase, TheJointGoesWithBothOfItsPowderBallsOrNotAtAll)
{
    const TSplitOffCase& t = GetParam();
    CPowderGroup* pGroup = JoinedPairAndLoosePiece();
    ASSERT_EQ(1, pGroup->m_Attachments.GetSize());
    // A copy, because the split may remove the entry from the group's list; its spring and element
    // pointers are looked up afterwards.
    const CPowderAttachment joint = pGroup->m_Attachments[0];
    // Pool counts are taken before the split, so that a joint which is dropped without returning
    // its parts shows up.
    const int nSprings = SpringsUsed();
    const int nElements = ElementsUsed();
    const int nGroupRecords = Scene().m_GroupPool.GetUsedCount();
    const float fMass = TotalMass();
    DynArray<CPowderBall*> list;
    for (auto [pPowder, bListed] : {std::pair{a, t.bA}, std::pair{b, t.bB}, std::pair{c, t.bC}})
    {
        if (bListed)
            list.Add(pPowder);
    }

    CPowderGroup* pPiece = pGroup->SplitOff(list);

    ASSERT_NE(nullptr, pPiece);
    EXPECT_EQ(nGroupRecords + 1, Scene().m_GroupPool.GetUsedCount()) << "the piece is a record of the pool";
    EXPECT_EQ(2, Scene().m_Groups.GetSize());
    // The old group keeps its place in the scene's list, and the piece is appended behind it.
    EXPECT_EQ(pPiece, Scene().m_Groups[1]);
    EXPECT_EQ(list.GetSize(), pPiece->m_Powders.GetSize());
    for (CPowderBall* pPowder : {a, b, c})
        EXPECT_EQ(list.Find(pPowder) >= 0 ? pPiece : pGroup, pPowder->m_pGroup);
    ExpectConsistent(pGroup);
    ExpectConsistent(pPiece);
    EXPECT_NEAR(fMass, TotalMass(), 1e-3f);

    const int nMoved = t.joint == EJoint::Moves ? 1 : 0;
    const int nKept = t.joint == EJoint::Stays ? 1 : 0;
    EXPECT_EQ(nMoved, pPiece->m_Attachments.GetSize());
    EXPECT_EQ(nKept, pGroup->m_Attachments.GetSize());
    // For a dissolved joint this is the old group, where the spring and element must no longer be
    // found.
    CPowderGroup* pHolder = nMoved ? pPiece : pGroup;
    EXPECT_EQ(t.joint != EJoint::Dissolved, pHolder->m_Springs.Find(joint.m_pSpring0) >= 0);
    EXPECT_EQ(t.joint != EJoint::Dissolved, pHolder->m_Elements.Find(joint.m_pElement1) >= 0);
    // A joint is made of two springs and two elements, so dissolving it gives back two of each.
    const int nGone = t.joint == EJoint::Dissolved ? 2 : 0;
    EXPECT_EQ(nSprings - nGone, SpringsUsed()) << "a dissolved joint's springs go back to the pool";
    EXPECT_EQ(nElements - nGone, ElementsUsed());
    // The balls' own links have to agree with the group's lists: no spring may lead from A to B
    // once the joint is gone.
    EXPECT_EQ(t.joint == EJoint::Dissolved, LowerRight(a)->FindSpringTo(LowerLeft(b)) == nullptr);
    for (const CBasicBall* pEnd : {LowerRight(a), LowerLeft(b), UpperRight(a), UpperLeft(b)})
        EXPECT_TRUE(IsMarked(pEnd)) << "the ends stay marked";
}

INSTANTIATE_TEST_SUITE_P(Lists, SplitOffCase,
                         ::testing::Values(TSplitOffCase{"LoosePiece", false, false, true, EJoint::Stays},
                                           TSplitOffCase{"BothJoined", true, true, false, EJoint::Moves},
                                           TSplitOffCase{"OneJoined", false, true, false, EJoint::Dissolved},
                                           TSplitOffCase{"OneJoinedAndTheLoose", true, false, true,
                                                         EJoint::Dissolved}),
                         [](const ::testing::TestParamInfo<TSplitOffCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

TEST_F(SplitTest, ThePieceTakesThePlayStateOfItsGroup)
{
    CPowderGroup* pGroup = JoinedPairAndLoosePiece();
    pGroup->m_bSlideReported = 1;
    pGroup->m_dwFlags = GROUP_FLAG_STRUCK;
    // Each trail point gets its own x, so points copied in the wrong order are noticed.
    for (int i = 0; i < pGroup->m_Trail.GetSize(); ++i)
        pGroup->m_Trail[i] = D3DXVECTOR2(static_cast<float>(i), 1.0f);
    pGroup->m_vActionStartPos = D3DXVECTOR2(3.0f, 4.0f);
    pGroup->m_nSelection = 2;
    pGroup->m_vNudgeVelocity = D3DXVECTOR2(5.0f, 6.0f);
    pGroup->m_vNudgeCentre = D3DXVECTOR2(7.0f, 8.0f);
    // The times here are 9, 10 and 11 and the vectors differ too, so a value copied into the wrong
    // field is noticed.
    pGroup->m_fNudgeContactTime = 9.0f;
    pGroup->m_bActed = 1;
    pGroup->m_bTalent9Used = 1;
    pGroup->m_fStateDuration = 2.75f;
    pGroup->m_fLastContactTime = 10.0f;
    pGroup->m_fLastSlideContactTime = 11.0f;
    pGroup->m_abCuePlayed[0] = 1;
    pGroup->m_abCuePlayed[1] = 1;
    // Set to non-zero values because these are expected not to be handed over; with zeros a wrong
    // copy would go unseen.
    pGroup->m_fSlideLevel = 2.0f;
    pGroup->m_fSlideAmount = 0.5f;
    pGroup->m_bTalent10Used = 1;

    CPowderGroup* pPiece = pGroup->SplitOff(List({c}));

    ASSERT_NE(nullptr, pPiece);
    EXPECT_EQ(1, pPiece->m_bSlideReported);
    EXPECT_EQ(GROUP_FLAG_STRUCK, pPiece->m_dwFlags);
    ASSERT_EQ(pGroup->m_Trail.GetSize(), pPiece->m_Trail.GetSize());
    for (int i = 0; i < pPiece->m_Trail.GetSize(); ++i)
        EXPECT_EQ(pGroup->m_Trail[i], pPiece->m_Trail[i]);
    EXPECT_EQ(D3DXVECTOR2(3.0f, 4.0f), pPiece->m_vActionStartPos);
    EXPECT_EQ(2, pPiece->m_nSelection);
    EXPECT_EQ(D3DXVECTOR2(5.0f, 6.0f), pPiece->m_vNudgeVelocity);
    EXPECT_EQ(D3DXVECTOR2(7.0f, 8.0f), pPiece->m_vNudgeCentre);
    EXPECT_EQ(9.0f, pPiece->m_fNudgeContactTime);
    EXPECT_EQ(1, pPiece->m_bActed);
    EXPECT_EQ(1, pPiece->m_bTalent9Used);
    EXPECT_EQ(2.75f, pPiece->m_fStateDuration);
    EXPECT_EQ(10.0f, pPiece->m_fLastContactTime);
    EXPECT_EQ(11.0f, pPiece->m_fLastSlideContactTime);
    EXPECT_EQ(1, pPiece->m_abCuePlayed[0]);
    EXPECT_EQ(1, pPiece->m_abCuePlayed[1]);
    EXPECT_EQ(0.0f, pPiece->m_fSlideLevel);
    EXPECT_EQ(0.0f, pPiece->m_fSlideAmount);
    EXPECT_EQ(0, pPiece->m_bTalent10Used) << "not handed over";
    EXPECT_EQ(0, pPiece->m_bReady);
    // C lies 40 above the pair. Both centres have to be computed anew, as the centre of all three
    // lay between them.
    EXPECT_NEAR(kBaseY + 40.0f, pPiece->m_vCentre.y, 1e-3f);
    EXPECT_NEAR(kBaseY, pGroup->m_vCentre.y, 1e-3f) << "the group's centre follows what it kept";
}

TEST_F(SplitTest, ListsThatNameNothingOfTheGroupSplitNothing)
{
    CPowderGroup* pGroup = JoinedPairAndLoosePiece();
    CPowderGroup* pStranger = Body(kBaseX + 100.0f);
    const int nGroupRecords = Scene().m_GroupPool.GetUsedCount();
    // The empty list, the null and the stranger all have to be refused before a group record is
    // taken, which the pool count below confirms.
    EXPECT_EQ(nullptr, pGroup->SplitOff(List({})));
    EXPECT_EQ(nullptr, pGroup->SplitOff(List({nullptr})));
    EXPECT_EQ(nullptr, pGroup->SplitOff(List({PowderOf(pStranger)})));
    EXPECT_EQ(3, pGroup->m_Powders.GetSize());
    EXPECT_EQ(PowderOf(pStranger)->m_pGroup, pStranger);
    EXPECT_EQ(nGroupRecords, Scene().m_GroupPool.GetUsedCount());

    // A list naming a body twice, with a stranger and a null among them, splits the body once.
    CPowderGroup* pPiece = pGroup->SplitOff(List({nullptr, c, PowderOf(pStranger), c}));
    ASSERT_NE(nullptr, pPiece);
    // Four entries, but only C counts: the null and the stranger are passed over, and the second C
    // finds the body already taken.
    EXPECT_EQ(1, pPiece->m_Powders.GetSize());
    EXPECT_EQ(2, pGroup->m_Powders.GetSize());
    ExpectConsistent(pGroup);
    ExpectConsistent(pPiece);
}

TEST_F(SplitTest, WithoutAGroupRecordNothingIsSplit)
{
    CPowderGroup* pGroup = JoinedPairAndLoosePiece();
    const int nSprings = SpringsUsed();
    // Built after the bodies, which need group records themselves. As long as it lives, the pool
    // has none to give.
    TDrainedPool<CPowderGroup> groups(Scene().m_GroupPool);
    // Listing B alone would dissolve the joint, so the unchanged attachment and spring counts show
    // that the record is obtained before any joint is touched.
    EXPECT_EQ(nullptr, pGroup->SplitOff(List({b})));
    EXPECT_EQ(0, pGroup->SplitIntoConnectedParts()) << "the parts are found, but none can leave";
    pGroup->SplitByKind(0);
    EXPECT_EQ(3, pGroup->m_Powders.GetSize()) << "the kind split ends although no piece could leave";
    EXPECT_EQ(1, pGroup->m_Attachments.GetSize());
    EXPECT_EQ(nSprings, SpringsUsed());
    EXPECT_EQ(1, Scene().m_Groups.GetSize());
    ExpectConsistent(pGroup);
}

// --- Connected parts

TEST_F(SplitTest, AChainWithoutItsSecondJointSplitsAtTheGap)
{
    // The chain A-B-C after the joint B-C was dissolved: A-B joined, C held without a joint.
    CPowderGroup* pGroup = JoinedPairAndLoosePiece();
    // The result is the number of pieces that left, not the number of parts: two parts give 1.
    EXPECT_EQ(1, pGroup->SplitIntoConnectedParts());
    ASSERT_EQ(2, Scene().m_Groups.GetSize());
    CPowderGroup* pPiece = Scene().m_Groups[1];
    EXPECT_EQ(2, pGroup->m_Powders.GetSize());
    EXPECT_TRUE(Holds(pGroup, a) && Holds(pGroup, b));
    ASSERT_EQ(1, pPiece->m_Powders.GetSize());
    EXPECT_EQ(c, pPiece->m_Powders[0]);
    EXPECT_EQ(1, pGroup->m_Attachments.GetSize());
    ExpectConsistent(pGroup);
    ExpectConsistent(pPiece);

    EXPECT_EQ(0, pGroup->SplitIntoConnectedParts()) << "one part left";
    EXPECT_EQ(2, Scene().m_Groups.GetSize());
}

TEST_F(SplitTest, TheLargestPartStaysWhereverItStartsInTheList)
{
    // C first in the list, A-B joined after it.
    std::vector<CPowderGroup*> row = Row(2);
    CPowderGroup* pGroup = Body(kBaseX, kBaseY + 40.0f);
    // The powder balls are fetched while each body is still in its own group, before Absorb moves
    // them.
    c = PowderOf(pGroup);
    a = PowderOf(row[0]);
    b = PowderOf(row[1]);
    pGroup->Absorb(row[0]);
    pGroup->Absorb(row[1]);
    // The joint is made last, when both ends are already in the same group, so the list order
    // stays C, A, B.
    Join(a, b);
    ASSERT_EQ(1, pGroup->m_Attachments.GetSize());

    // C is the first part found but has one body against two. It has to leave, although the group
    // was its own to begin with.
    EXPECT_EQ(1, pGroup->SplitIntoConnectedParts());
    EXPECT_TRUE(Holds(pGroup, a) && Holds(pGroup, b));
    EXPECT_FALSE(Holds(pGroup, c));
    EXPECT_NE(pGroup, c->m_pGroup);
}

class PartsState : public SplitTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(PartsState, APieceOfAGroupBurningOutBurnsOutWithIt)
{
    const int nState = GetParam();
    CPowderGroup* pGroup = JoinedPairAndLoosePiece();
    pGroup->m_nState = nState;
    pGroup->m_fStateTime = 1.25f;
    pGroup->m_fNextSpinSound = 1.5f;
    // Differs from the 0.2 expected in the piece, so a plain copy of the group's value would fail.
    pGroup->m_fNextShed = 0.9f;
    pGroup->m_dwNormalPowdersAtEnd = 3;
    ASSERT_EQ(1, pGroup->SplitIntoConnectedParts());
    const CPowderGroup* pPiece = c->m_pGroup;
    EXPECT_EQ(nState, pPiece->m_nState);
    const bool bBurning = nState == GROUP_STATE_AFTER_ACTION;
    // The state itself goes to the piece in both cases; its running times are carried over only
    // while the group is burning out.
    EXPECT_EQ(bBurning ? 1.25f : 0.0f, pPiece->m_fStateTime);
    EXPECT_EQ(bBurning ? 1.5f : 0.0f, pPiece->m_fNextSpinSound);
    if (bBurning)
    {
        EXPECT_EQ(0.2f, pPiece->m_fNextShed);
        // The piece holds C alone, hence 1, while the group keeps the 3 it had counted before the
        // split.
        EXPECT_EQ(1u, pPiece->m_dwNormalPowdersAtEnd) << "its own count of normal pieces";
    }
    EXPECT_EQ(3u, pGroup->m_dwNormalPowdersAtEnd);
}

INSTANTIATE_TEST_SUITE_P(States, PartsState, ::testing::Values(GROUP_STATE_NORMAL, GROUP_STATE_AFTER_ACTION));

struct THandOverCase
{
    const char* pszName;
    // A fourth body joined to C, so the two parts are of equal size.
    bool bTie;
};

class PartsHandOver : public SplitTest, public ::testing::WithParamInterface<THandOverCase>
{
};

TEST_P(PartsHandOver, ThePlayerFollowsTheLargestPartAndTheGroupLosesTies)
{
    CPowderGroup* pGroup = JoinedPairAndLoosePiece();
    if (GetParam().bTie)
    {
        // Placed next to C so that the two can be joined: A-B and C-D are then parts of two bodies
        // each.
        CPowderGroup* pFourth = Body(NextX(kBaseX), kBaseY + 40.0f);
        pGroup->Absorb(pFourth);
        Join(c, PowderOf(pGroup, 3));
        ASSERT_EQ(2, pGroup->m_Attachments.GetSize());
    }
    CPlayerController* pController = Control(pGroup);

    ASSERT_EQ(1, pGroup->SplitIntoConnectedParts());

    // With 2 against 1 the old group is still the largest and the player stays. With 2 against 2
    // the tie goes to the piece, so the player moves to C's new group.
    CPowderGroup* pExpected = GetParam().bTie ? c->m_pGroup : pGroup;
    EXPECT_EQ(pExpected, pController->m_pGroup);
    EXPECT_EQ(GetParam().bTie ? 1 : 0, pController->m_nMoves) << "only a switch to another group is a move";
    EXPECT_GE(pExpected->m_fHighlight, 1.0f) << "the selected group adopts its pieces";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartsHandOver,
                         ::testing::Values(THandOverCase{"LargerPartStays", false},
                                           THandOverCase{"EqualParts", true}),
                         [](const ::testing::TestParamInfo<THandOverCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

// --- Splitting by kind

struct TKindCase
{
    const char* pszName;
    int bBombs;
    // Groups in the scene afterwards, and joints dissolved.
    int nGroups;
    // In the chain D-D-D-B-B a joint goes as soon as one of its ends is taken. Taking the bombs
    // costs D-B and B-B, so 2; taking the Drobbles costs D-D twice and D-B, so 3, and the bombs
    // stay joined.
    int nJointsGone;
};

class SplitByKindCase : public SplitTest, public ::testing::WithParamInterface<TKindCase>
{
};

TEST_P(SplitByKindCase, TheTakenKindLeavesOnePieceAtATime)
{
    // Three Drobble pieces and two bombs in a chain, one group of the Drobble kind, as the editor
    // joins them.
    std::vector<CPowderGroup*> row = Row(3);
    // Row has filled the first three places, so the bombs begin at the fourth.
    float x = NextX(NextX(NextX(kBaseX)));
    for (int i = 0; i < 2; ++i, x = NextX(x))
    {
        CPowderGroup* pBomb = Body(x, kBaseY, JELLY_BOMB);
        // Only the group's kind is changed. The powder ball inside stays a bomb, and the split
        // goes by that.
        pBomb->m_nJellyType = JELLY_DROBBLE;
        row.push_back(pBomb);
    }
    std::vector<CPowderBall*> powders;
    for (CPowderGroup* pBody : row)
        powders.push_back(PowderOf(pBody));
    Scene().MergeTouchingGroupsInEditor();
    CPowderGroup* pGroup = row[0];
    ASSERT_EQ(1, Scene().m_Groups.GetSize());
    // Five bodies in a chain have four joints; the expected losses are counted from here.
    ASSERT_EQ(4, pGroup->m_Attachments.GetSize());
    pGroup->CountPowderKinds();
    // A value other than 1, so that the friction of the pieces afterwards can be told from what
    // they had before.
    for (CBasicBall* pBall : pGroup->m_Balls)
        pBall->m_fFriction = 0.25f;
    const int nSprings = SpringsUsed();
    const int nElements = ElementsUsed();

    const TKindCase& t = GetParam();
    pGroup->SplitByKind(t.bBombs);

    EXPECT_EQ(t.nGroups, Scene().m_Groups.GetSize());
    EXPECT_EQ(nSprings - 2 * t.nJointsGone, SpringsUsed());
    EXPECT_EQ(nElements - 2 * t.nJointsGone, ElementsUsed());
    for (CPowderBall* pPowder : powders)
    {
        // A flag of 1 takes the bombs and 0 takes everything else, so a body is taken when its
        // kind agrees with the flag.
        const bool bTaken = pPowder->IsBomb() == (t.bBombs != 0);
        const CPowderGroup* pHolder = pPowder->m_pGroup;
        EXPECT_EQ(!bTaken, pHolder == pGroup);
        if (!bTaken)
            continue;
        EXPECT_EQ(1, pHolder->m_Powders.GetSize()) << "each taken piece alone";
        // The piece's group takes the kind of the body it holds: a bomb that leaves the Drobble
        // group forms a bomb group again.
        EXPECT_EQ(pPowder->m_nJellyType, pHolder->m_nJellyType);
        EXPECT_EQ(1.0f, pPowder->m_Balls[0]->m_fFriction) << "a piece slides freely";
    }
    EXPECT_EQ(0.25f, pGroup->m_Balls[0]->m_fFriction);
    // The counts have to follow the split: three Drobbles remain when the bombs leave, two bombs
    // when the Drobbles do.
    EXPECT_EQ(t.bBombs ? 3u : 0u, pGroup->m_dwNumNormalPowders);
    EXPECT_EQ(t.bBombs ? 0u : 2u, pGroup->m_dwNumSpecialPowders);
    for (const CPowderGroup* pEach : Scene().m_Groups)
        ExpectConsistent(pEach);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SplitByKindCase,
                         ::testing::Values(TKindCase{"BombsLeave", 1, 3, 2},
                                           TKindCase{"DrobblesLeave", 0, 4, 3}),
                         [](const ::testing::TestParamInfo<TKindCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

} // namespace
