#include "powder/tests/LiveGroupFixture.h"

#include "powder/Player/PlayerController.h"
#include "powder/Scoring/ScoreCombo.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr float kPressed = 1000.0f;

// The first player's Drobble and a bomb apart in open space. Nothing is stepped unless a test says
// so: the tests set the pressure matrix, the bomb's motion and the scene time, and run the rule once.
class NudgeTest : public LiveGroupTest
{
protected:
    void SetUp() override
    {
        LiveGroupTest::SetUp();
        pusher = world->AddDrobble(D3DXVECTOR2(300.0f, 600.0f));
        bomb = world->AddBomb(D3DXVECTOR2(600.0f, 600.0f));
        for (CPowderGroup* pGroup : {pusher, bomb})
        {
            pGroup->UpdateCenterAndVelocity();
            // As the player's selection leaves every group.
            pGroup->RestartNudgeWatch();
        }
        controller = new CPlayerController(0, -1);
        controller->m_pGroup = pusher;
        Scene().m_apControllers[0] = controller;
        Scene().m_nControllers = 1;
    }

    // This step's pressure between the player's group and the bomb, all else zero.
    void Press(float fPressure, bool bTakenByBomb = false)
    {
        Scene().UpdateGroupPressure(1);
        const int n = Scene().m_GroupPressure.GetGroupCount();
        const CPowderGroup* pRow = bTakenByBomb ? bomb : pusher;
        const CPowderGroup* pColumn = bTakenByBomb ? pusher : bomb;
        if (fPressure > 0.0f)
            Scene().m_GroupPressure.Add(pRow->m_nSceneIndex * n + pColumn->m_nSceneIndex, fPressure);
    }
    // Moves the bomb's centre by d from its nudge snapshot, at a speed that differs from it by dv.
    void Shove(const D3DXVECTOR2& d, float dv = 0.0f)
    {
        bomb->m_vCentre = bomb->m_vNudgeCentre + d;
        bomb->m_vVelocity = bomb->m_vNudgeVelocity + D3DXVECTOR2(dv, 0.0f);
    }
    void Later(float fSeconds) { Scene().m_fSceneTime += fSeconds; }
    void Detect() { Scene().DetectNudges(); }
    int Nudges() const { return stunts.CountOf(SCORE_HELPFUL_NUDGE); }

    // Owned by the scene.
    CPlayerController* controller = nullptr;
    CPowderGroup* pusher = nullptr;
    CPowderGroup* bomb = nullptr;
};

TEST_F(NudgeTest, EachNudgeStateMovesOnByPressureAndShove)
{
    struct Case
    {
        const char* pszName;
        int nBefore;
        float fPressure;
        D3DXVECTOR2 vShift;
        float fSpeedChange;
        float fSinceContact;
        int nAfter;
        int nNudges;
        bool bNewSnapshot;
    };
    const Case cases[] = {
        {"free, untouched: snapshot follows",
         NUDGE_FREE,
         0.0f,
         {10.0f, 0.0f},
         0.0f,
         0.0f,
         NUDGE_FREE,
         0,
         true},
        {"free, a trace below 1e-6 is no touch",
         NUDGE_FREE,
         0.9e-6f,
         {10.0f, 0.0f},
         0.0f,
         0.0f,
         NUDGE_FREE,
         0,
         true},
        {"free, touched: pressed, snapshot kept",
         NUDGE_FREE,
         kPressed,
         {10.0f, 0.0f},
         0.0f,
         0.0f,
         NUDGE_PRESSED,
         0,
         false},
        {"pressed, moved 51", NUDGE_PRESSED, kPressed, {0.0f, 51.0f}, 0.0f, 0.0f, NUDGE_NUDGED, 1, false},
        {"pressed, moved 50 only",
         NUDGE_PRESSED,
         kPressed,
         {50.0f, 0.0f},
         0.0f,
         0.0f,
         NUDGE_PRESSED,
         0,
         false},
        {"pressed, moved 26 and 401 faster",
         NUDGE_PRESSED,
         kPressed,
         {26.0f, 0.0f},
         401.0f,
         0.0f,
         NUDGE_NUDGED,
         1,
         false},
        {"pressed, moved 26 and 400 faster",
         NUDGE_PRESSED,
         kPressed,
         {26.0f, 0.0f},
         400.0f,
         0.0f,
         NUDGE_PRESSED,
         0,
         false},
        {"pressed, moved 25 however fast",
         NUDGE_PRESSED,
         kPressed,
         {25.0f, 0.0f},
         5000.0f,
         0.0f,
         NUDGE_PRESSED,
         0,
         false},
        {"pressed, the bomb's own pressure counts",
         NUDGE_PRESSED,
         -kPressed,
         {60.0f, 0.0f},
         0.0f,
         0.0f,
         NUDGE_NUDGED,
         1,
         false},
        {"pressed, rolling on after the touch",
         NUDGE_PRESSED,
         0.0f,
         {60.0f, 0.0f},
         0.0f,
         0.4f,
         NUDGE_NUDGED,
         1,
         false},
        {"pressed, untouched for 0.6 s: free",
         NUDGE_PRESSED,
         0.0f,
         {10.0f, 0.0f},
         0.0f,
         0.6f,
         NUDGE_FREE,
         0,
         false},
        {"pressed, untouched for 0.4 s: still pressed",
         NUDGE_PRESSED,
         0.0f,
         {10.0f, 0.0f},
         0.0f,
         0.4f,
         NUDGE_PRESSED,
         0,
         false},
        {"nudged, still pushed: snapshot follows",
         NUDGE_NUDGED,
         kPressed,
         {80.0f, 0.0f},
         0.0f,
         0.0f,
         NUDGE_NUDGED,
         0,
         true},
        {"nudged, let go: free", NUDGE_NUDGED, 0.0f, {80.0f, 0.0f}, 0.0f, 0.0f, NUDGE_FREE, 0, true},
        {"a shed piece is left alone",
         NUDGE_SHED_PIECE,
         kPressed,
         {80.0f, 0.0f},
         0.0f,
         0.0f,
         NUDGE_SHED_PIECE,
         0,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        stunts.m_Stunts.clear();
        bomb->RestartNudgeWatch();
        const D3DXVECTOR2 vSnapshot = bomb->m_vNudgeCentre;
        bomb->m_nSelection = c.nBefore;
        bomb->m_fNudgeContactTime = Scene().m_fSceneTime - c.fSinceContact;
        Press(std::fabs(c.fPressure), c.fPressure < 0.0f);
        Shove(c.vShift, c.fSpeedChange);

        Detect();

        EXPECT_EQ(c.nAfter, bomb->m_nSelection);
        EXPECT_EQ(c.nNudges, Nudges());
        EXPECT_EQ(c.bNewSnapshot ? bomb->m_vCentre : vSnapshot, bomb->m_vNudgeCentre);
        bomb->m_vCentre = vSnapshot;
    }
}

TEST_F(NudgeTest, AWatchedPressKeepsNotingTheContactTime)
{
    bomb->m_nSelection = NUDGE_PRESSED;
    Press(kPressed);
    Later(2.0f);
    Detect();
    EXPECT_EQ(Scene().m_fSceneTime, bomb->m_fNudgeContactTime);
}

// One nudge per contact: a bomb shoved on and on scores once; after the contact has ended it can be
// nudged again. A press survives gaps of up to 0.5 s, so the short touches of one shove add up.
TEST_F(NudgeTest, OneNudgePerContactAndShortGapsAreOneContact)
{
    const D3DXVECTOR2 vStart = bomb->m_vCentre;
    Press(kPressed);
    Detect();
    ASSERT_EQ(NUDGE_PRESSED, bomb->m_nSelection);
    bomb->m_vCentre = vStart + D3DXVECTOR2(30.0f, 0.0f);
    Detect();
    Press(0.0f);
    Later(0.4f);
    Detect();
    EXPECT_EQ(NUDGE_PRESSED, bomb->m_nSelection) << "a gap of 0.4 s";
    Press(kPressed);
    bomb->m_vCentre = vStart + D3DXVECTOR2(51.0f, 0.0f);
    Detect();
    EXPECT_EQ(1, Nudges()) << "30 and 21 more units of one shove";

    bomb->m_vCentre = vStart + D3DXVECTOR2(200.0f, 0.0f);
    Detect();
    EXPECT_EQ(1, Nudges()) << "still the same contact";
    Press(0.0f);
    Detect();
    EXPECT_EQ(NUDGE_FREE, bomb->m_nSelection);

    Press(kPressed);
    Detect();
    bomb->m_vCentre += D3DXVECTOR2(51.0f, 0.0f);
    Detect();
    EXPECT_EQ(2, Nudges()) << "a new contact";
}

TEST_F(NudgeTest, AGapOfMoreThanHalfASecondStartsTheMeasureAfresh)
{
    const D3DXVECTOR2 vStart = bomb->m_vCentre;
    Press(kPressed);
    Detect();
    bomb->m_vCentre = vStart + D3DXVECTOR2(30.0f, 0.0f);
    Detect();
    Press(0.0f);
    Later(0.6f);
    Detect();
    EXPECT_EQ(NUDGE_FREE, bomb->m_nSelection);
    Detect();
    Press(kPressed);
    Detect();
    bomb->m_vCentre = vStart + D3DXVECTOR2(51.0f, 0.0f);
    Detect();
    EXPECT_EQ(0, Nudges()) << "only 21 units since the new snapshot";
}

// The stunt's balls are the bomb's unlit bombs; its helpers are the player's group, pieces that call
// it home, and every resting group that has not acted. Every piece of the bomb group was set moving.
TEST_F(NudgeTest, TheStuntNamesTheUnlitBombsAndEveryHelper)
{
    CPowderGroup* pLitDonor = world->AddBomb(D3DXVECTOR2(700.0f, 600.0f));
    CPowderBall* pLit = pLitDonor->m_Powders[0];
    bomb->AddPowderBall(pLit);
    Scene().m_Groups.Remove(pLitDonor);
    pLit->m_fPopTime = 5.0f;
    CPowderGroup* pResting = world->AddDrobble(D3DXVECTOR2(100.0f, 600.0f));
    CPowderGroup* pActed = world->AddDrobble(D3DXVECTOR2(150.0f, 600.0f));
    pActed->m_bActed = 1;
    CPowderGroup* pSpent = world->AddDrobble(D3DXVECTOR2(200.0f, 600.0f));
    pSpent->m_nState = GROUP_STATE_AFTER_ACTION;
    CPowderGroup* pPiece = world->AddDrobble(D3DXVECTOR2(250.0f, 600.0f));
    pPiece->m_bActed = 1;
    pPiece->m_Powders[0]->m_pHomeGroup = pusher;
    Later(3.0f);

    bomb->m_nSelection = NUDGE_PRESSED;
    Press(kPressed);
    Shove(D3DXVECTOR2(60.0f, 0.0f));
    Detect();

    ASSERT_EQ(1u, stunts.m_Stunts.size());
    const CStunt& stunt = stunts.m_Stunts[0];
    EXPECT_EQ(SCORE_HELPFUL_NUDGE, stunt.m_nStuntType);
    EXPECT_EQ(2.0f, stunt.m_fTimeLeft);
    ASSERT_EQ(1, stunt.m_Targets.GetSize());
    EXPECT_EQ(bomb->m_Powders[0], stunt.m_Targets[0].pPowder);
    std::vector<CPowderBall*> actors(stunt.m_Actors.begin(), stunt.m_Actors.end());
    std::sort(actors.begin(), actors.end());
    std::vector<CPowderBall*> expected = {pusher->m_Powders[0], pResting->m_Powders[0], pPiece->m_Powders[0]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, actors);
    for (const CPowderBall* pPowder : bomb->m_Powders)
        EXPECT_EQ(Scene().m_fSceneTime, pPowder->m_fLaunchTime);
}

TEST_F(NudgeTest, ABombGroupWithOnlyLitBombsScoresNothingButIsSetMoving)
{
    bomb->m_Powders[0]->m_fPopTime = 5.0f;
    bomb->m_nSelection = NUDGE_PRESSED;
    Press(kPressed);
    Shove(D3DXVECTOR2(60.0f, 0.0f));
    Detect();
    EXPECT_EQ(0, Nudges());
    EXPECT_EQ(NUDGE_PRESSED, bomb->m_nSelection);
    EXPECT_EQ(Scene().m_fSceneTime, bomb->m_Powders[0]->m_fLaunchTime);
}

// Other kinds are always free and their snapshot follows them, so that a group that turns into a
// bomb group is measured from where it is.
TEST_F(NudgeTest, GroupsOtherThanBombsAreKeptFree)
{
    CPowderGroup* pOther = world->AddDrobble(D3DXVECTOR2(900.0f, 600.0f));
    pOther->m_nSelection = NUDGE_NUDGED;
    pOther->m_vCentre = D3DXVECTOR2(950.0f, 600.0f);
    Detect();
    EXPECT_EQ(NUDGE_FREE, pOther->m_nSelection);
    EXPECT_EQ(pOther->m_vCentre, pOther->m_vNudgeCentre);
}

TEST_F(NudgeTest, NothingWithoutThePlayersGroupOrAPressureRow)
{
    struct Case
    {
        const char* pszName;
        std::function<void()> fnBreak;
    };
    const Case cases[] = {
        {"no controller", [&] { Scene().m_nControllers = 0; }},
        {"no group", [&] { controller->m_pGroup = nullptr; }},
        {"bomb unnumbered", [&] { bomb->m_nSceneIndex = -1; }},
        {"player unnumbered", [&] { pusher->m_nSceneIndex = -1; }},
        {"bomb newer than the matrix",
         [&] { bomb->m_nSceneIndex = Scene().m_GroupPressure.GetGroupCount(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        bomb->m_nSelection = NUDGE_PRESSED;
        Press(kPressed);
        Shove(D3DXVECTOR2(60.0f, 0.0f));
        c.fnBreak();
        Detect();
        EXPECT_EQ(NUDGE_PRESSED, bomb->m_nSelection);
        EXPECT_EQ(0, Nudges());
        Scene().m_nControllers = 1;
        controller->m_pGroup = pusher;
    }
}

// While the bomb is still pushed, the tracker's running nudge stunt is asked for and follows it.
TEST_F(NudgeTest, ANudgedBombStillPushedAsksTheTrackerForItsStunt)
{
    Scene().m_pStuntTracker = new CScoreCombo();
    bomb->m_nSelection = NUDGE_NUDGED;
    Press(0.0f);
    Detect();
    EXPECT_EQ(NUDGE_FREE, bomb->m_nSelection) << "let go: nothing to follow";
    bomb->m_nSelection = NUDGE_NUDGED;
    Press(kPressed);
    CStunt nudge(SCORE_HELPFUL_NUDGE, 1.0f);
    nudge.AddTarget(bomb->m_Powders[0]);
    Scene().m_pStuntTracker->m_Stunts.Add(nudge);
    Detect();
    EXPECT_EQ(bomb->m_vCentre, Scene().m_pStuntTracker->m_Stunts[0].m_vPosition)
        << "the stunt follows the bomb";
}

// The Drobble slides into a bomb on a frictionless floor and shoves it away: one nudge, as the
// physics step runs the rule. Caught up with again, the bomb is nudged a second time. (The fixture's
// own bodies fall past the floor's end.)
TEST_F(NudgeTest, ADrobbleShovingABombAlongTheFloorNudgesItOncePerShove)
{
    constexpr float kFloorY = 100.0f;
    world->AddFloor(700.0f, 1960.0f, kFloorY, CCollisionScene::kSlide);
    CPowderGroup* pDrobble = world->AddDrobble(D3DXVECTOR2(800.0f, kFloorY + 9.0f));
    CPowderGroup* pBomb = world->AddBomb(D3DXVECTOR2(1100.0f, kFloorY + 7.0f));
    controller->m_pGroup = nullptr;
    world->RunFor(1.0f);
    ASSERT_NEAR(1100.0f, pBomb->m_vCentre.x, 1.0f) << "both settled on the floor";

    controller->m_pGroup = pDrobble;
    auto shove = [&](float fSpeed)
    {
        for (CBasicBall* pBall : pDrobble->m_Balls)
            pBall->m_vVel = D3DXVECTOR2(fSpeed, 0.0f);
        world->RunFor(1.0f);
    };
    shove(500.0f);
    ASSERT_EQ(1, Nudges());
    EXPECT_EQ(pBomb->m_Powders[0], stunts.m_Stunts[0].m_Targets[0].pPowder);
    EXPECT_GT(pBomb->m_vCentre.x, 1150.0f);
    EXPECT_EQ(NUDGE_FREE, pBomb->m_nSelection) << "the bomb slid away from the Drobble";

    shove(900.0f);
    EXPECT_EQ(2, Nudges());
    EXPECT_LT(pBomb->m_vCentre.x, 1960.0f) << "still on the floor";
}

} // namespace
