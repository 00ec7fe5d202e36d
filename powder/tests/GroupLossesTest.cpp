/*
 * Puts small groups of powder balls into one particular condition, runs the loss bookkeeping and
 * checks what became of them. ProcessLosses handles one group and returns 1 when that pass took it
 * out of the scene, otherwise 0, while ProcessGroupLosses walks the scene's groups. The burst of a
 * struck Drobble takes two steps: one pass breaks the group or splits the struck piece off, and a
 * later pass removes what is broken. Further tests cover the edges of the play area, pickups, the
 * player's hold on an emptied group and strikes that a clip names by index.
 */
#include "LossFixture.h"

#include "powder/Clips/EventRecorder.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "testkit/AssertCatcher.h"
#include "testkit/game/ScriptedVideo.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{

// --- What one pass of the bookkeeping does to a one-powder Drobble group

class LossCaseTest;

// pfnArrange is a plain function pointer, so the table's lambdas must not capture; what they need
// comes in through the two arguments. The other fields are the values expected after a single
// pass.
struct TLossCase
{
    const char* pszName;
    void (*pfnArrange)(LossCaseTest& test, CPowderGroup& group);
    int nResult;
    bool bStaysInScene;
    bool bBroken;
    int nState;
};

class LossCaseTest : public LossTest, public ::testing::WithParamInterface<TLossCase>
{
public:
    // With y = -200 the centre lies under both level edges, 0 and kLevelHeight, so it counts as
    // outside.
    static void MoveBelowTheLevel(CPowderGroup& group) { group.m_vCentre = D3DXVECTOR2(500.0f, -200.0f); }
    void Due(CPowderGroup& group) { HitAndDue(group.m_Powders[0]); }
    float SceneTime() { return Now(); }
};

const TLossCase kLossCases[] = {
    {"InItsEntryFlightOutsideTheLevelItStays",
     [](LossCaseTest&, CPowderGroup& g)
     {
         g.m_nState = GROUP_STATE_ENTRY_FLIGHT;
         LossCaseTest::MoveBelowTheLevel(g);
     },
     0, true, false, GROUP_STATE_ENTRY_FLIGHT},
    {"OutsideTheLevelItIsLostWhole",
     [](LossCaseTest&, CPowderGroup& g) { LossCaseTest::MoveBelowTheLevel(g); }, 1, false, true,
     GROUP_STATE_NORMAL},
    {"APopTimePassedWithoutAHitStrikesNothing",
     [](LossCaseTest& t, CPowderGroup& g) { g.m_Powders[0]->m_fPopTime = t.SceneTime() - 1.0f; }, 0, true,
     false, GROUP_STATE_NORMAL},
    {"APowderBallWithoutBallsIsLostAndTheEmptiedGroupRemoved",
     [](LossCaseTest&, CPowderGroup& g)
     {
         // The loop ends because RemoveBall shortens m_Balls, and index 0 stays valid until the
         // list is empty. m_bBroken stays 0 in this row, so the group goes by losing its last
         // powder ball and not by a burst.
         while (!g.m_Balls.IsEmpty())
             g.RemoveBall(0);
     },
     1, false, false, GROUP_STATE_NORMAL},
    {"AStruckOnePowderGroupBurstsItself", [](LossCaseTest& t, CPowderGroup& g) { t.Due(g); }, 0, true, true,
     GROUP_STATE_NORMAL},
    {"AStruckOnePowderGroupWithTalent11EndsItsAction",
     [](LossCaseTest& t, CPowderGroup& g)
     {
         // Without this flag the same strike bursts the group, as in the row before. With it the
         // group stays whole and changes to GROUP_STATE_AFTER_ACTION.
         g.m_bTalent11Used = 1;
         t.Due(g);
     },
     0, true, false, GROUP_STATE_AFTER_ACTION},
    {"AStruckBigBoomEndsItsAction",
     [](LossCaseTest& t, CPowderGroup& g)
     {
         g.m_nJellyType = JELLY_BIGBOOM;
         t.Due(g);
     },
     0, true, false, GROUP_STATE_AFTER_ACTION},
    {"ABrokenGroupIsRemoved", [](LossCaseTest&, CPowderGroup& g) { g.BreakApart(); }, 1, false, true,
     GROUP_STATE_NORMAL},
    {"TheSpecialBurstRemovesTheGroupInTheSamePass",
     [](LossCaseTest&, CPowderGroup& g) { g.m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR | GROUP_FLAG_STRUCK; }, 1,
     false, true, GROUP_STATE_NORMAL},
};

TEST_P(LossCaseTest, OnePass)
{
    const TLossCase& c = GetParam();
    CPowderGroup* pGroup = Drobble(400.0f);
    // Taken before the pass, because a removed group has an empty m_Powders afterwards. Ball and
    // group are both read after their removal, so the objects have to outlive it.
    CPowderBall* pPowder = pGroup->m_Powders[0];
    c.pfnArrange(*this, *pGroup);

    EXPECT_EQ(c.nResult, pGroup->ProcessLosses());
    EXPECT_EQ(c.bStaysInScene, InScene(pGroup));
    EXPECT_EQ(c.bBroken, pGroup->m_bBroken != 0);
    EXPECT_EQ(c.nState, pGroup->m_nState);
    // The powder ball leaves the scene exactly when its group does, or when its body broke.
    EXPECT_EQ(!c.bStaysInScene || c.bBroken, pPowder->m_bRemoved != 0);
    if (!c.bStaysInScene)
    {
        EXPECT_TRUE(pGroup->m_Powders.IsEmpty());
        EXPECT_TRUE(pGroup->m_Balls.IsEmpty());
    }
}

// gtest builds the test name from pszName, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Losses, LossCaseTest, ::testing::ValuesIn(kLossCases),
                         [](const ::testing::TestParamInfo<TLossCase>& lossCase)
                         { return lossCase.param.pszName; });

TEST_F(LossTest, AStruckOnePowderGroupThatBurstIsRemovedByTheNextPass)
{
    CPowderGroup* pGroup = Drobble(400.0f);
    HitAndDue(pGroup->m_Powders[0]);
    // The first pass breaks the body, scores both stunts and plays sound 83, but returns 0. The
    // second pass finds the broken group and returns 1.
    EXPECT_EQ(0, pGroup->ProcessLosses());
    EXPECT_EQ(1, stunts.CountOf(SCORE_SPLIT));
    EXPECT_EQ(1, stunts.CountOf(SCORE_RAINY_DAY));
    ASSERT_EQ(1, sounds.CountOf(83));
    EXPECT_GE(sounds.Last(83)->fPitch, 0.8f);
    EXPECT_LT(sounds.Last(83)->fPitch, 1.2f);
    EXPECT_EQ(1, pGroup->ProcessLosses());
    EXPECT_FALSE(InScene(pGroup));
}

TEST_F(LossTest, TheSpecialBurstFiresOnce)
{
    CPowderGroup* pGroup = Drobble(400.0f);
    // Setting these two flags is enough for the burst; no ball is hit and no pop time is set.
    pGroup->m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR | GROUP_FLAG_STRUCK;
    Scene().ProcessGroupLosses();
    EXPECT_FALSE(InScene(pGroup));
    EXPECT_NE(0u, pGroup->m_dwFlags & GROUP_FLAG_SPECIAL_BURST);
    EXPECT_EQ((std::vector<int>{20}), manager->user.m_Achievements);
    for (int nSound : {29, 67})
        EXPECT_EQ(1, sounds.CountOf(nSound)) << nSound;
    EXPECT_EQ(2, sounds.CountOf(66));
    Scene().ProcessGroupLosses();
    EXPECT_EQ(1, sounds.CountOf(29)) << "nothing is left to burst again";
}

// A hit piece of a joined pair splits off and bursts; the rest stays with its face placed again, and
// the scene's walk takes the piece out.
TEST_F(LossTest, AStruckPieceLeavesAndTheRestStays)
{
    std::vector<CPowderGroup*> bodies = Row(2);
    Join(PowderOf(bodies[0]), PowderOf(bodies[1]));
    CPowderGroup* pPair = bodies[0];
    ASSERT_EQ(2u, pPair->m_dwNumPowders);
    // Index 1 is the ball that came from bodies[1], since an absorbed body goes behind those
    // already there.
    CPowderBall* pStruck = PowderOf(pPair, 1);
    HitAndDue(pStruck);
    // Counted after the join, so the split-off piece, appended to the end of the list, is found at
    // index nGroups.
    const int nGroups = Scene().m_Groups.GetSize();

    GiveFace(pPair);
    EXPECT_EQ(0, pPair->ProcessLosses());
    pPair->m_pFace = nullptr;
    EXPECT_EQ(1, face.CountOf("placed"));
    ASSERT_EQ(nGroups + 1, Scene().m_Groups.GetSize());
    CPowderGroup* pPiece = Scene().m_Groups[nGroups];
    EXPECT_EQ(pStruck, PowderOf(pPiece));
    EXPECT_EQ(1, pPiece->m_bBroken);
    EXPECT_EQ(0, pPair->m_bBroken);
    ASSERT_EQ(1u, pPair->m_dwNumPowders);
    EXPECT_NE(pStruck, PowderOf(pPair));
    EXPECT_EQ(0u, pPair->m_dwFlags & GROUP_FLAG_STRUCK) << "only an override-coloured group is marked";

    Scene().ProcessGroupLosses();
    EXPECT_EQ(nGroups, Scene().m_Groups.GetSize());
    EXPECT_TRUE(InScene(pPair));
    EXPECT_EQ(1, pStruck->m_bRemoved);
}

// --- Leaving the level

struct TEdgeCase
{
    D3DXVECTOR2 vCentre;
    bool bLost;
};

// The edges themselves belong to the play area: (0, 0) and (1920, 1080) stay, while half a unit
// beyond an edge is lost. Every ordered comparison with NaN is false, so the NaN row fails if the
// check only looks for a centre beyond an edge.
TEST_F(LossTest, AGroupIsLostExactlyWhenItsCentreLeavesThePlayAreaWhicheverWayTheEdgesAreGiven)
{
    const TEdgeCase cases[] = {
        {{960.0f, 540.0f}, false}, {{0.0f, 0.0f}, false},     {{1920.0f, 1080.0f}, false},
        {{-0.5f, 540.0f}, true},   {{1920.5f, 540.0f}, true}, {{960.0f, -0.5f}, true},
        {{960.0f, 1080.5f}, true}, {{NAN, 540.0f}, true},
    };
    for (bool bEdgesSwapped : {false, true})
    {
        Scene().m_fBottom = bEdgesSwapped ? kLevelHeight : 0.0f;
        Scene().m_fTop = bEdgesSwapped ? 0.0f : kLevelHeight;
        for (const TEdgeCase& c : cases)
        {
            SCOPED_TRACE(::testing::Message()
                         << c.vCentre.x << ", " << c.vCentre.y << " swapped " << bEdgesSwapped);
            CPowderGroup* pGroup = Drobble(300.0f);
            pGroup->m_vCentre = c.vCentre;
            EXPECT_EQ(c.bLost ? 1 : 0, pGroup->ProcessLosses());
            EXPECT_EQ(c.bLost, !InScene(pGroup));
        }
    }
}

TEST_F(LossTest, LeavingTheLevelAwardsAndSoundsByKind)
{
    CPowderGroup* pDrobble = Drobble(300.0f);
    CPowderGroup* pBomb = Bomb(600.0f);
    // The order matters for the achievements: the Drobble goes first and earns 23, then the bomb
    // earns 22.
    for (CPowderGroup* pGroup : {pDrobble, pBomb})
    {
        pGroup->m_vCentre.y = -100.0f;
        EXPECT_EQ(1, pGroup->ProcessLosses());
    }
    EXPECT_EQ((std::vector<int>{23, 22}), manager->user.m_Achievements);
    EXPECT_EQ(1, sounds.CountOf(26));
    EXPECT_EQ(1, sounds.CountOf(69));
}

TEST(GameSceneDefaults, ThePlayAreaHasItsBottomBelowItsTop)
{
    CGameScene scene;
    EXPECT_LT(scene.m_fBottom, scene.m_fTop);
    EXPECT_LT(scene.m_fLeft, scene.m_fRight);
    EXPECT_EQ(1, scene.IsInPlayArea(D3DXVECTOR2(10.0f, 10.0f)));
}

// --- Pickups

TEST_F(LossTest, AHitPickupIsCollectedPoppedAndRemovedInOnePass)
{
    CPowderGroup* pCoin = Coin(300.0f);
    // The hit flag alone is enough for a pickup; no pop time is set here.
    pCoin->m_Powders[0]->m_dwFlags |= POWDER_HIT;
    EXPECT_EQ(1, pCoin->ProcessLosses());
    EXPECT_FALSE(InScene(pCoin));
    EXPECT_EQ(1, Scene().m_nCollectedPickups);
    EXPECT_EQ(1, Scene().m_nCollectedPickups2);
    EXPECT_EQ(500, Scene().m_nScore);
    EXPECT_EQ(1, sounds.CountOf(1));
    EXPECT_EQ(1, sounds.CountOf(81)) << "the pickup's burst";
}

TEST_F(LossTest, OnlyOnePickupSoundPlaysPerFrame)
{
    CPowderGroup* pFirst = Coin(300.0f);
    CPowderGroup* pSecond = Coin(400.0f);
    CPowderGroup* pThird = Coin(500.0f);
    // Both hits fall in one frame: two pickups are counted, but sound 1 plays once. After
    // AdvanceClock the third coin sounds again, which brings the total to 2.
    pFirst->m_Powders[0]->m_dwFlags |= POWDER_HIT;
    pSecond->m_Powders[0]->m_dwFlags |= POWDER_HIT;
    Scene().ProcessGroupLosses();
    EXPECT_EQ(1, sounds.CountOf(1));
    EXPECT_EQ(2, Scene().m_nCollectedPickups);

    Scene().AdvanceClock();
    pThird->m_Powders[0]->m_dwFlags |= POWDER_HIT;
    Scene().ProcessGroupLosses();
    EXPECT_EQ(2, sounds.CountOf(1));
}

TEST_F(LossTest, TheTargetMarkerOfACollectedPickupIsOnlyForThePickupHunt)
{
    for (int nMode :
         {GAME_MODE_TRAINING, GAME_MODE_FREESTYLE, GAME_MODE_COMBO_RUSH, GAME_MODE_PRO_QUALIFICATION})
    {
        Scene().m_nGameMode = nMode;
        Scene().ShowMode40TargetMarker();
    }
    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    // Without a clip for the current target there is nothing to mark.
    Scene().ShowMode40TargetMarker();
    EXPECT_EQ(0, sounds.CountOf(55));
    // The game's clips are only handed on: a stand-in, which the manager owns, marks the target.
    manager->m_aTargetVideos.Add(nullptr);
    // Slot 0 stays null and the clip sits in slot 1, so the marker appears only if the collected
    // count of 1 selects slot 1.
    manager->m_aTargetVideos.Add(new CScriptedVideo("Target_1.zvd", 1.0f));
    Scene().m_nCollectedPickups2 = 1;
    Scene().ShowMode40TargetMarker();
    EXPECT_EQ(1, sounds.CountOf(55));
    // The clip is still there, so a count that stays at 1 shows that the mode decides and not the
    // lack of a clip.
    for (int nMode : {GAME_MODE_TRAINING, GAME_MODE_COMBO_RUSH})
    {
        Scene().m_nGameMode = nMode;
        Scene().ShowMode40TargetMarker();
    }
    EXPECT_EQ(1, sounds.CountOf(55));
}

TEST_F(LossTest, AGroupLeftEmptyLetsThePlayerGoAndStampsTheInput)
{
    CPowderGroup* pGroup = Drobble(300.0f);
    auto* pController = new CPlayerController(0, 0);
    Scene().m_apControllers[0] = pController;
    Scene().m_nControllers = 1;
    pController->m_pGroup = pGroup;
    Scene().m_fRealTime = 12.5f;
    pGroup->BreakApart();
    EXPECT_EQ(1, pGroup->ProcessLosses());
    EXPECT_EQ(nullptr, pController->m_pGroup);
    EXPECT_EQ(12.5f, pController->m_fLastInputTime);
}

// --- A strike a clip recorded

struct TRecordedIndexCase
{
    float fIndex;
    bool bStrikes;
};

// The fraction is cut off, so 1.75 names ball 1, and 2.0 is the first index past a pair. Cutting
// -0.5 would give 0, a valid ball, so the sign has to be checked before the conversion. Converting
// NaN, an infinity or 1e30 to an integer is undefined in C++, so those have to be refused
// beforehand too.
TEST_F(LossTest, ARecordedStrikeIndexMustNameAPowderBallOfTheGroup)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const TRecordedIndexCase cases[] = {
        {0.0f, true}, {1.75f, true}, {2.0f, false},  {-1.0f, false}, {-0.5f, false},
        {NAN, false}, {kInf, false}, {-kInf, false}, {1e30f, false},
    };
    Scene().m_pRecorder = new CEventRecorder(0, 0);
    // Mode 40 scores no pickup move for a bomb (the move is not built yet).
    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    for (const TRecordedIndexCase& c : cases)
    {
        SCOPED_TRACE(c.fIndex);
        std::vector<CPowderGroup*> bodies = Row(2, JELLY_BOMB);
        Join(PowderOf(bodies[0]), PowderOf(bodies[1]));
        CPowderGroup* pPair = bodies[0];
        ASSERT_EQ(2u, pPair->m_dwNumPowders);
        Scene().m_pRecorder->m_bDesync = 0;
        pPair->StrikeRecordedPowder(c.fIndex, 0);
        EXPECT_EQ(c.bStrikes ? 0u : 1u, Scene().m_pRecorder->m_bDesync);
        // A strike splits one ball off and leaves 1 of 2; a refused index leaves the pair whole
        // and raises m_bDesync.
        EXPECT_EQ(c.bStrikes ? 1u : 2u, pPair->m_dwNumPowders);
        Scene().RemovePowderGroup(pPair);
    }
}

} // namespace
