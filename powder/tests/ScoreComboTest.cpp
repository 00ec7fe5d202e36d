/*
 * Exercises the scoring rules on a scene whose bodies are placed by hand. Stunt events and score
 * moves enter through the scene, pops go straight to the tracker, and the tests then compare
 * stored stunts, score totals and recorded sounds. Both routes meet in the scene's current
 * tracker, which Tracker() creates when there is none and which retiring replaces, so a reference
 * taken before a retire refers to the archived combo. The tests write the scene clock, the game
 * mode and body positions directly, and they do so before building the event or tracker that
 * depends on them.
 */
#include "ScoringFixture.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scoring/ScoreMove.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// --- The combo rule

struct TMultiplierCase
{
    int nCount;
    int nGameMode;
    int nMultiplier;
};

TEST_F(ScoringTest, AComboStepReturnsTheMultiplierOfItsCount)
{
    // The mode 30 rows fit half the count, rounded down and held between 1 and 10: 19 gives 9, 20
    // gives 10 and 75 still gives 10. The mode 50 rows fit the count itself with a floor of 1 and
    // no cap within the table, so 75 gives 75.
    const TMultiplierCase cases[] = {{0, 30, 1},  {1, 30, 1},   {2, 30, 1},   {3, 30, 1}, {4, 30, 2},
                                     {19, 30, 9}, {20, 30, 10}, {75, 30, 10}, {0, 50, 1}, {1, 50, 1},
                                     {3, 50, 3},  {19, 50, 19}, {75, 50, 75}};
    for (const TMultiplierCase& c : cases)
    {
        // The mode has to be set before the tracker is constructed, because the tracker's starting
        // mode affects its multiplier, as the last part of this test shows.
        scene->m_nGameMode = c.nGameMode;
        CScoreCombo tracker;
        tracker.m_nComboCount = c.nCount;
        EXPECT_EQ(c.nMultiplier, tracker.BumpCombo(0.0f)) << c.nCount << " in mode " << c.nGameMode;
        EXPECT_EQ(c.nCount, tracker.m_nComboCount) << "a zero step never counts";
        // The displayed size follows the square root of the multiplier plus 2, so a multiplier of
        // 9 gives 5 and a multiplier of 1 gives 3.
        EXPECT_FLOAT_EQ(std::sqrt(static_cast<float>(c.nMultiplier)) + 2.0f, tracker.m_fDisplaySize);
    }
    // A Combo Rush multiplier needs a tracker begun in Combo Rush.
    scene->m_nGameMode = GAME_MODE_FREESTYLE;
    CScoreCombo elsewhere;
    elsewhere.m_nComboCount = 7;
    scene->m_nGameMode = GAME_MODE_COMBO_RUSH;
    // With a count of 7 the answer is still 1: switching the scene's mode afterwards does not give
    // an older tracker the Combo Rush multiplier.
    EXPECT_EQ(1, elsewhere.BumpCombo(0.0f));
}

TEST_F(ScoringTest, TheComboWindowNarrowsWithTheCountAndOutlivesItsTracker)
{
    CScoreCombo& tracker = Tracker();
    tracker.BumpCombo(0.0f);
    // A step this small is treated like zero, so rounding noise in a step can neither raise the
    // count nor narrow the window.
    tracker.BumpCombo(1e-7f);
    EXPECT_EQ(0, tracker.m_nComboCount);
    EXPECT_FLOAT_EQ(5.0f, gComboWindow) << "no counted step yet";
    for (int n = 1; n <= 61; ++n)
    {
        tracker.BumpCombo(1.0f);
        // The window shrinks linearly from 4.5 to 3.0 seconds over 60 counted steps: step 1 gives
        // 4.475, step 30 gives 3.75 and step 60 gives 3.0. Step 61 checks that it stays there.
        const float fExpected = 4.5f - 1.5f * static_cast<float>(std::min(n, 60)) / 60.0f;
        ASSERT_NEAR(fExpected, gComboWindow, 1e-5f) << n;
    }
    tracker.Retire();
    EXPECT_NEAR(3.0f, gComboWindow, 1e-5f) << "a new tracker keeps the window";
    // The count belongs to the tracker while the window is a global, so after a retire the count
    // starts again at 0 but the window stays narrow. The fixture restores the window around each
    // test for that reason.
    EXPECT_EQ(0, scene->m_pStuntTracker->m_nComboCount);
}

TEST_F(ScoringTest, TheFirstCountedStepOfTheFirstRoundMarksTheFirstCombo)
{
    Tracker().BumpCombo(0.0f);
    EXPECT_EQ(0, scene->m_bFirstCombo);
    Tracker().BumpCombo(1.0f);
    EXPECT_EQ(1, scene->m_bFirstCombo);
    // Retiring archives the combo and clears the mark. The tracker is fetched again for the next
    // step because the scene now holds another one, and with a finished combo on record its first
    // counted step leaves the mark at 0.
    Tracker().Retire();
    EXPECT_EQ(0, scene->m_bFirstCombo);
    Tracker().BumpCombo(1.0f);
    EXPECT_EQ(0, scene->m_bFirstCombo) << "a combo has finished";
}

// --- Stunt intake

struct TIntakeRow
{
    const char* pszRule;
    int nType;
    bool bShareActor;
    bool bSameSurface;
    // Distance along x between the two events, whose first one is at (500, 500). The bodies stand
    // elsewhere, so a rule that measures nearness must use the event positions.
    float fApart;
    float fSecondsLater;
    int nStored;
    // Each performance is worth 2500, so 5000 means both events performed and 2500 means only the
    // first did. Kinds that wait for a pop leave 0 here even when two stunts are stored.
    int nScore;
};

// Sends two events of one kind per row and reads the rule off the number stored and the score. A
// merge and a drop both leave one stunt, so this table alone does not tell them apart; the test
// after it looks at what a merge changes.
TEST_F(ScoringTest, StuntEventsMergeDropOrStandAloneByTheirKindsRule)
{
    const TIntakeRow rows[] = {
        {"a slide on another surface is new", SCORE_SLIDE, true, false, 0.0f, 0.1f, 2, 5000},
        {"a slide on the same surface merges", SCORE_SLIDE, true, true, 0.0f, 0.1f, 1, 2500},
        {"a split sharing an actor is dropped", SCORE_SPLIT, true, false, 1000.0f, 2.0f, 1, 0},
        {"a split nearby at once is dropped", SCORE_SPLIT, false, false, 100.0f, 0.2f, 1, 0},
        {"a split far away is new", SCORE_SPLIT, false, false, 1000.0f, 0.2f, 2, 0},
        {"a rainy day near and soon merges", SCORE_RAINY_DAY, false, false, 100.0f, 0.5f, 1, 0},
        {"a rainy day a second later is new", SCORE_RAINY_DAY, false, false, 100.0f, 1.5f, 2, 0},
        {"a birdy within 500 merges without performing", SCORE_BIRDY, false, false, 400.0f, 0.1f, 1, 2500},
        {"a birdy farther is new", SCORE_BIRDY, false, false, 600.0f, 0.1f, 2, 5000},
        {"snipers never merge", SCORE_SNIPER, true, true, 0.0f, 0.1f, 2, 5000},
        {"a magnet is stored new", SCORE_MAGNET, true, true, 0.0f, 0.1f, 2, 0},
    };
    // The two ints serve only as two distinct addresses for the surface pointer; their values are
    // never read here.
    int nSurface = 0;
    int nOtherSurface = 0;
    CPowderBall* pShared = Body(D3DXVECTOR2(100.0f, 100.0f));
    CPowderBall* pOther = Body(D3DXVECTOR2(900.0f, 100.0f));
    for (const TIntakeRow& row : rows)
    {
        SCOPED_TRACE(row.pszRule);
        // Each row starts without a tracker, so stunts of the row before cannot absorb the new
        // events. The pointer must be cleared after the delete, since both the scene and Tracker()
        // look at it.
        delete scene->m_pStuntTracker;
        scene->m_pStuntTracker = nullptr;
        scene->m_nScore = 0;
        scene->m_fSceneTime = 10.0f;
        CStunt first = Event(row.nType, D3DXVECTOR2(500.0f, 500.0f));
        first.AddActor(pShared);
        first.m_pSurface = &nSurface;
        scene->AddStuntEvent(first);
        // The clock moves before the second event is built, so the gap between the two events is
        // exactly the row's value.
        scene->m_fSceneTime += row.fSecondsLater;
        CStunt second = Event(row.nType, D3DXVECTOR2(500.0f + row.fApart, 500.0f));
        second.AddActor(row.bShareActor ? pShared : pOther);
        second.m_pSurface = row.bSameSurface ? &nSurface : &nOtherSurface;
        scene->AddStuntEvent(second);
        EXPECT_EQ(row.nStored, Tracker().m_Stunts.GetSize());
        EXPECT_EQ(row.nScore, scene->m_nScore);
    }
}

TEST_F(ScoringTest, AMergeTakesTheNewBodiesTimeAndPlace)
{
    CPowderBall* pA = Body(D3DXVECTOR2(100.0f, 100.0f));
    CPowderBall* pB = Body(D3DXVECTOR2(200.0f, 100.0f));
    CStunt first = Event(SCORE_HELPFUL_NUDGE, D3DXVECTOR2(300.0f, 300.0f));
    first.AddTarget(pA);
    scene->AddStuntEvent(first);
    scene->m_fSceneTime = 2.0f;
    CStunt second = Event(SCORE_HELPFUL_NUDGE, D3DXVECTOR2(400.0f, 300.0f));
    // pA is already a target of the stored stunt, so the merged list must be a union: pA and pB
    // give 2 entries, not 3.
    second.AddTarget(pA);
    second.AddTarget(pB);
    second.AddPartner(pB);
    second.m_nHits = 2;
    scene->AddStuntEvent(second);
    ASSERT_EQ(1, Tracker().m_Stunts.GetSize());
    const CStunt& merged = Tracker().m_Stunts[0];
    EXPECT_EQ(2, merged.m_Targets.GetSize());
    EXPECT_EQ(1, merged.m_Partners.GetSize());
    EXPECT_EQ(2, merged.m_nHits);
    // Time and place come from the later event, which is 100 units and 2 seconds on from the
    // first, rather than from an average or the older record.
    EXPECT_EQ(2.0f, merged.m_fTime);
    EXPECT_EQ(D3DXVECTOR2(400.0f, 300.0f), merged.m_vPosition);
    EXPECT_EQ(0, merged.m_nPoints) << "a merge never performs";
}

// A target may be held by one open magnet at a time. The newer magnet takes pTarget, which leaves
// the older one stored with pOther alone instead of being merged or removed.
TEST_F(ScoringTest, ANewMagnetTakesItsTargetsFromOlderOpenMagnets)
{
    CPowderBall* pTarget = Body(D3DXVECTOR2(100.0f, 100.0f));
    CPowderBall* pOther = Body(D3DXVECTOR2(300.0f, 100.0f));
    CStunt older = Event(SCORE_MAGNET, D3DXVECTOR2(50.0f, 50.0f));
    older.AddTarget(pTarget);
    older.AddTarget(pOther);
    scene->AddStuntEvent(older);
    CStunt newer = Event(SCORE_MAGNET, D3DXVECTOR2(50.0f, 50.0f));
    newer.AddTarget(pTarget);
    scene->AddStuntEvent(newer);
    ASSERT_EQ(2, Tracker().m_Stunts.GetSize());
    const CStunt& kept = Tracker().m_Stunts[0];
    ASSERT_EQ(1, kept.m_Targets.GetSize());
    EXPECT_EQ(pOther, kept.m_Targets[0].pPowder);
    // The start was recorded from the body's centre when the target was added, and it has to move
    // together with its entry when an earlier entry is taken out of the list.
    EXPECT_EQ(D3DXVECTOR2(300.0f, 100.0f), kept.m_Targets[0].vStart) << "a target keeps its own start";
}

TEST_F(ScoringTest, EventsAreDroppedWhenLockedAfterTheEventEndOrOutsideThePickupHuntsKinds)
{
    struct TDrop
    {
        const char* pszRule;
        int nType;
        int nGameMode;
        bool bLocked;
        bool bEnded;
        int nStored;
    } drops[] = {
        {"a locked type", SCORE_SLIDE, GAME_MODE_FREESTYLE, true, false, 0},
        {"after the event end", SCORE_SLIDE, GAME_MODE_FREESTYLE, false, true, 0},
        {"a rainy day in the pickup hunt", SCORE_RAINY_DAY, GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, false, false, 0},
        {"a slide in the pickup hunt", SCORE_SLIDE, GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, false, false, 1},
        {"an air strike in the pickup hunt", SCORE_AIR_STRIKE, GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, false, false,
         1},
        {"a slide unlocked in play", SCORE_SLIDE, GAME_MODE_FREESTYLE, false, false, 1},
    };
    for (const TDrop& d : drops)
    {
        SCOPED_TRACE(d.pszRule);
        delete scene->m_pStuntTracker;
        scene->m_pStuntTracker = nullptr;
        scene->m_nGameMode = d.nGameMode;
        // FLT_MAX leaves the event open, while a finite end time makes the scene refuse new
        // stunts.
        scene->m_fEventEndTime = d.bEnded ? 1.0f : FLT_MAX;
        // The locked set lives in the user profile and outlasts the tracker, so it is emptied for
        // each row or the first row's lock would also stop the later slides.
        manager->user.m_LockedStunts.clear();
        if (d.bLocked)
            manager->user.m_LockedStunts.insert(d.nType);
        scene->AddStuntEvent(Event(d.nType, D3DXVECTOR2(10.0f, 10.0f)));
        EXPECT_EQ(d.nStored, Tracker().m_Stunts.GetSize());
    }
}

TEST_F(ScoringTest, AnEventAtTheOriginTakesItsBodiesMeanAndARainyDaySitsLower)
{
    // Built directly instead of through Event(), because only a position left at (0, 0) asks for
    // the mean. The bodies average to (200, 300), and the Rainy Day then sits 50 lower, at (200,
    // 250).
    CStunt rain(SCORE_RAINY_DAY, 5.0f);
    rain.AddActor(Body(D3DXVECTOR2(100.0f, 200.0f)));
    rain.AddTarget(Body(D3DXVECTOR2(300.0f, 400.0f)));
    scene->AddStuntEvent(rain);
    EXPECT_EQ(D3DXVECTOR2(200.0f, 250.0f), Tracker().m_Stunts[0].m_vPosition);
    // Nothing to take a mean of: the origin stays.
    scene->AddStuntEvent(CStunt(SCORE_SPLIT, 5.0f));
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), Tracker().m_Stunts[1].m_vPosition);
}

// --- Pops and score moves

TEST_F(ScoringTest, ASplitPairsOnlyBeyond300AndPerformsForEveryPair)
{
    CPowderBall* pA = Body(D3DXVECTOR2(0.0f, 0.0f));
    CPowderBall* pB = Body(D3DXVECTOR2(300.0f, 0.0f));
    CPowderBall* pC = Body(D3DXVECTOR2(1000.0f, 0.0f));
    CStunt split = Event(SCORE_SPLIT, D3DXVECTOR2(1.0f, 1.0f));
    for (CPowderBall* pPart : {pA, pB, pC})
        split.AddTarget(pPart);
    scene->AddStuntEvent(split);
    // The first pop pairs with the parts beyond 300 only: C, not B at exactly 300.
    Pop(pA);
    const CStunt& stunt = Tracker().m_Stunts[0];
    EXPECT_EQ(1, stunt.m_nHits);
    EXPECT_EQ(800, stunt.m_nPoints);
    EXPECT_EQ(2500, scene->m_nScore);
    // Both ends of the first pair are kept as split points, the partner C first and the popped A
    // second. Later pops are measured against these stored places.
    ASSERT_EQ(2, stunt.m_SplitPoints.GetSize());
    EXPECT_EQ(D3DXVECTOR2(1000.0f, 0.0f), stunt.m_SplitPoints[0]);
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), stunt.m_SplitPoints[1]);
    EXPECT_EQ(D3DXVECTOR2(1.0f, 0.0f), stunt.m_vDirection) << "normalised after the show";
    // Later pops pair with a split point beyond 300, unless one is within it.
    Pop(pB);
    // B is 700 from C's point, which would be far enough, but exactly 300 from A's. One split
    // point that is not beyond 300 is enough to refuse the pair.
    EXPECT_EQ(1, stunt.m_nHits) << "a split point exactly 300 away";
    pB->m_vCenter.x = 301.0f;
    Pop(pB);
    EXPECT_EQ(2, stunt.m_nHits);
    EXPECT_EQ(1600, stunt.m_nPoints);
    EXPECT_EQ(5000, scene->m_nScore) << "performed again for the second pair";
    EXPECT_EQ(2u, scene->CountStunts(SCORE_SPLIT));
    // At x = 301 both points are beyond 300, 699 to C and 301 to A, and the pair is made with
    // index 1, A's point. The stunt's position becomes the middle of that pair, 301 / 2 = 150.5.
    EXPECT_EQ(1, stunt.m_nSplitIndex) << "paired with the split point at the origin";
    EXPECT_EQ(D3DXVECTOR2(150.5f, 0.0f), stunt.m_vPosition);
}

TEST_F(ScoringTest, AMagnetScoresOnlyOnceItsTargetWasPulledOver20)
{
    CPowderBall* pMagnet = Body(D3DXVECTOR2(500.0f, 500.0f));
    CPowderBall* pTarget = Body(D3DXVECTOR2(0.0f, 0.0f));
    CPowderBall* pStranger = Body(D3DXVECTOR2(900.0f, 0.0f));
    CStunt magnet = Event(SCORE_MAGNET, D3DXVECTOR2(10.0f, 10.0f));
    magnet.AddActor(pMagnet);
    magnet.AddTarget(pTarget);
    scene->AddStuntEvent(magnet);
    // The target's start was recorded at x = 0, so its new x is the distance it was pulled.
    // Exactly 20 does not count and 20.5 does.
    pTarget->m_vCenter.x = 20.0f;
    Pop(pTarget, pMagnet);
    EXPECT_EQ(0, scene->m_nScore);
    // Reached through its actor, a body it never targeted has no start: not moved.
    Pop(pStranger, pMagnet);
    EXPECT_EQ(0, scene->m_nScore);
    pTarget->m_vCenter.x = 20.5f;
    Pop(pTarget, pMagnet);
    EXPECT_EQ(2500, scene->m_nScore);
    EXPECT_EQ(1, pMagnet->m_pHomeGroup->m_abStuntFlags[SCORE_MAGNET]) << "the hitter's group is credited";
}

TEST_F(ScoringTest, APartnerNeverScoresTheStuntItHelped)
{
    CPowderBall* pBomb = Body(D3DXVECTOR2(0.0f, 0.0f));
    CPowderBall* pPusher = Body(D3DXVECTOR2(100.0f, 0.0f));
    CStunt nudge = Event(SCORE_HELPFUL_NUDGE, D3DXVECTOR2(10.0f, 10.0f));
    nudge.AddTarget(pBomb);
    nudge.AddPartner(pPusher);
    scene->AddStuntEvent(nudge);
    // The same bomb popped by the partner scores nothing and leaves the stunt open, so the later
    // pop without a hitter can still perform it.
    Pop(pBomb, pPusher);
    EXPECT_EQ(0, scene->m_nScore);
    Pop(pBomb, nullptr);
    EXPECT_EQ(2500, scene->m_nScore);
}

TEST_F(ScoringTest, EveryFifthCountedPopSoundsWhileThePoppedBodyMaySound)
{
    CPowderBall* pBody = Body(D3DXVECTOR2(0.0f, 0.0f));
    for (int i = 0; i < 10; ++i)
        Pop(pBody);
    // Ten counted pops sound at the 5th and the 10th.
    EXPECT_EQ(2, sounds.CountOf(110));
    pBody->m_bNoCount = 1;
    for (int i = 0; i < 5; ++i)
        Pop(pBody);
    EXPECT_EQ(10, Tracker().m_nPops) << "excluded pops are not counted";
    pBody->m_bNoCount = 0;
    pBody->m_bPopSound = 0;
    for (int i = 0; i < 5; ++i)
        Pop(pBody);
    // These five pops carry the count from 10 to 15, where a third sound would be due, but the
    // body's own flag keeps it silent. The scene totals are 15 because the five excluded pops are
    // missing from them as well.
    EXPECT_EQ(2, sounds.CountOf(110));
    EXPECT_EQ(15, scene->m_nPops);
    EXPECT_EQ(15, scene->m_nPops2);
}

TEST_F(ScoringTest, PopsCountForThePlayersPodTotalOnlyInLivePlay)
{
    CPowderBall* pBody = Body(D3DXVECTOR2(0.0f, 0.0f));
    Pop(pBody);
    EXPECT_EQ(0, manager->user.m_nPodsTotal) << "no event is being played";
    // Puts the program into the playing state until the end of this scope, so the pop above falls
    // outside it and the one below inside.
    CScopedFrontEndState playing;
    Pop(pBody);
    EXPECT_EQ(1, manager->user.m_nPodsTotal);
    EXPECT_EQ(1, manager->user.m_nMilestoneChecks);
}

TEST_F(ScoringTest, PodPickupsInQuickSuccessionAddUpInOneMove)
{
    CPowderBall* pPod = Body(D3DXVECTOR2(100.0f, 100.0f));
    CScoreMove first(SCORE_POD_PICKUP, pPod, 0);
    scene->AddScoreMove(first);
    scene->m_fSceneTime = 0.3f;
    // The group's centre is moved while the body's own centre stays at (100, 100), which shows
    // that a move takes its position from the group. It must change before the move is built.
    pPod->m_pGroup->m_vCentre = D3DXVECTOR2(200.0f, 100.0f);
    CScoreMove second(SCORE_POD_PICKUP, pPod, 0);
    scene->AddScoreMove(second);
    ASSERT_EQ(1, Tracker().m_ScoreMoves.GetSize());
    const CScoreMove& stored = Tracker().m_ScoreMoves[0];
    EXPECT_EQ(2, stored.m_nCount);
    EXPECT_EQ(2000, stored.m_nPoints);
    // At 0.3 seconds the pickup is added to the count and points but the move stays where it was.
    // The pickup at 0.8 seconds also carries it to the new place.
    EXPECT_EQ(D3DXVECTOR2(100.0f, 100.0f), stored.m_vPosition);
    scene->m_fSceneTime = 0.8f;
    pPod->m_pGroup->m_vCentre = D3DXVECTOR2(300.0f, 100.0f);
    CScoreMove third(SCORE_POD_PICKUP, pPod, 0);
    scene->AddScoreMove(third);
    EXPECT_EQ(3, stored.m_nCount);
    EXPECT_EQ(3000, stored.m_nPoints);
    EXPECT_EQ(D3DXVECTOR2(300.0f, 100.0f), stored.m_vPosition);
    // Another colour is a move of its own; the 50-point move is kept once.
    CScoreMove other(SCORE_POD_PICKUP + 1, pPod, 0);
    scene->AddScoreMove(other);
    for (int i = 0; i < 2; ++i)
    {
        CScoreMove small(SCORE_MOVE_50, pPod, 0);
        scene->AddScoreMove(small);
    }
    EXPECT_EQ(3, Tracker().m_ScoreMoves.GetSize());
    // The total takes a move's points when the move is first stored: 1000 for each colour and 50
    // for the small one. The two pickups that were added to the first move, and the repeated 50,
    // do not raise it.
    EXPECT_EQ(1000 + 1000 + 50, Tracker().m_nMovePoints);
}

TEST_F(ScoringTest, AnUnknownScoreMoveIsWorthNothing)
{
    CScoreMove unknown(99, nullptr, 0);
    EXPECT_EQ(0, unknown.m_nPoints);
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), unknown.m_vPosition);
}

// --- The update

TEST_F(ScoringTest, OutsideComboRushACombosBarNeverRunsDown)
{
    scene->m_nGameMode = GAME_MODE_FREESTYLE;
    CScoreCombo& tracker = Tracker();
    // The flag is set by hand because EndCombo does nothing while no combo is active, and the test
    // would then pass without trying the bar.
    tracker.m_bComboActive = 1;
    tracker.BumpCombo(1.0f);
    for (int i = 0; i < 1000; ++i)
    {
        scene->m_fSceneTime += 0.1f;
        tracker.Update();
        // The updates cover 100 seconds, far more than the window, yet the bar stops half a second
        // below full. With the 4.475 second window of one counted step that floor is about 0.888.
        ASSERT_GE(tracker.m_fComboBar, 1.0f - 0.5f / gComboWindow - 1e-6f);
    }
    EXPECT_EQ(&tracker, scene->m_pStuntTracker);
    EXPECT_EQ(0, sounds.CountOf(56));
}

TEST_F(ScoringTest, AComboRushComboWarnsThenRunsOutAndRetires)
{
    scene->m_nGameMode = GAME_MODE_COMBO_RUSH;
    CScoreCombo* pTracker = &Tracker();
    pTracker->m_bComboActive = 1;
    pTracker->BumpCombo(1.0f);
    const float fWindow = gComboWindow;
    // One counted step gives a window of 4.475 seconds. The three times leave 1.1 seconds, leave
    // 0.9 seconds and pass the end by 0.1, so the warning has to begin at about one second left.
    scene->m_fSceneTime = fWindow - 1.1f;
    pTracker->Update();
    EXPECT_EQ(0, sounds.CountOf(57));
    scene->m_fSceneTime = fWindow - 0.9f;
    pTracker->Update();
    pTracker->Update();
    EXPECT_EQ(1, sounds.CountOf(57)) << "warned once";
    scene->m_fSceneTime = fWindow + 0.1f;
    pTracker->Update();
    EXPECT_EQ((std::vector<int>{57, 56}), sounds.PlayedIds());
    EXPECT_EQ(1u, hud->m_StuntIcons.size());
    ASSERT_EQ(1, scene->m_FinishedCombos.GetSize());
    // Running out archives the tracker instead of deleting it, which is why the pointer can still
    // be compared after the update.
    EXPECT_EQ(pTracker, scene->m_FinishedCombos[0]);
    EXPECT_NE(pTracker, scene->m_pStuntTracker);
}

TEST_F(ScoringTest, StuntsFinishWhenTheirBodiesAreGoneAndWaitWhileTheirGroupIsSpent)
{
    CPowderBall* pActor = Body(D3DXVECTOR2(0.0f, 0.0f));
    CPowderBall* pTarget = Body(D3DXVECTOR2(100.0f, 0.0f));
    CStunt rain = Event(SCORE_RAINY_DAY, D3DXVECTOR2(5.0f, 5.0f), 0.05f);
    rain.AddActor(pActor);
    CStunt birdy = Event(SCORE_BIRDY, D3DXVECTOR2(900.0f, 5.0f), 1.0f);
    birdy.m_nPoints = 0;
    birdy.AddTarget(pTarget);
    // Adding to the tracker's list directly bypasses the merge, drop and perform rules of
    // AddStuntEvent, so both stunts start with exactly the state given here.
    Tracker().m_Stunts.Add(rain);
    Tracker().m_Stunts.Add(birdy);
    pActor->m_pGroup->m_nState = GROUP_STATE_AFTER_ACTION;
    for (int i = 0; i < 10; ++i)
        Tracker().Update();
    EXPECT_GE(Tracker().m_Stunts[0].m_fTimeLeft, 0.0f) << "paused while the group is spent";
    pActor->m_pGroup->m_nState = GROUP_STATE_NORMAL;
    pActor->m_bKeepOpen = 1;
    // Removal alone does not finish the stunt while the body is kept open. Clearing that flag
    // below, with the body still removed, lets the next update finish it.
    pActor->m_bRemoved = 1;
    Tracker().Update();
    EXPECT_GE(Tracker().m_Stunts[0].m_fTimeLeft, 0.0f) << "kept open";
    pActor->m_bKeepOpen = 0;
    pTarget->m_bRemoved = 1;
    Tracker().Update();
    EXPECT_LT(Tracker().m_Stunts[0].m_fTimeLeft, 0.0f);
    EXPECT_GE(Tracker().m_Stunts[1].m_fTimeLeft, 0.0f) << "a Birdy outlives its targets";
}

// A popped body an open stunt still reads is not handed out again until no stunt reads it.
TEST_F(ScoringTest, ARemovedBodyAStuntStillReadsIsNotRecycled)
{
    CPowderBall* pActor = Body(D3DXVECTOR2(0.0f, 0.0f));
    CStunt slide = Event(SCORE_SLIDE, D3DXVECTOR2(5.0f, 5.0f));
    slide.m_nPoints = 0;
    slide.AddActor(pActor);
    Tracker().m_Stunts.Add(slide);
    const int nUsed = scene->m_PowderPool.GetUsedCount();
    // The body's group broke apart: it left the scene.
    pActor->m_pGroup->m_Powders.Resize(0);
    scene->RemovePowderBall(pActor);
    // The update has to run before recycling, since it is the update that notes which bodies the
    // open stunts read. This one still reads the actor and finishes the stunt; the next one no
    // longer reads it, and only then does the pool get the record back.
    Tracker().Update();
    scene->RecycleRemovedPowders();
    EXPECT_EQ(nUsed, scene->m_PowderPool.GetUsedCount()) << "read by the stunt this update";
    EXPECT_LT(Tracker().m_Stunts[0].m_fTimeLeft, 0.0f) << "its only actor is gone";
    Tracker().Update();
    scene->RecycleRemovedPowders();
    EXPECT_EQ(nUsed - 1, scene->m_PowderPool.GetUsedCount());
    // The record goes to a new body; the finished stunt never reads it again.
    CPowderBall* pNew = Body(D3DXVECTOR2(50.0f, 50.0f));
    Pop(pNew);
    Tracker().Update();
    EXPECT_EQ(0, scene->m_nScore);
}

TEST_F(ScoringTest, FindingAStuntLooksAtTargetsForBombsAndAtActorsOtherwise)
{
    CPowderBall* pDrobble = Body(D3DXVECTOR2(0.0f, 0.0f));
    CPowderBall* pBomb = Body(D3DXVECTOR2(10.0f, 0.0f));
    // The type of the body searched for decides which list is examined. The stunt first holds the
    // bomb as actor and the other body as target, the wrong way round for both, so neither search
    // finds it.
    pBomb->m_nJellyType = JELLY_BOMB;
    CStunt nudge = Event(SCORE_HELPFUL_NUDGE, D3DXVECTOR2(5.0f, 5.0f), -1.0f);
    nudge.AddActor(pBomb);
    nudge.AddTarget(pDrobble);
    Tracker().m_Stunts.Add(nudge);
    DynArray<CPowderBall*> bombs;
    bombs.Add(pBomb);
    DynArray<CPowderBall*> drobbles;
    drobbles.Add(pDrobble);
    EXPECT_EQ(nullptr, Tracker().FindStuntWithBalls(SCORE_HELPFUL_NUDGE, bombs))
        << "a bomb is looked for as target";
    EXPECT_EQ(nullptr, Tracker().FindStuntWithBalls(SCORE_HELPFUL_NUDGE, drobbles));
    Tracker().m_Stunts[0].AddTarget(pBomb);
    EXPECT_EQ(&Tracker().m_Stunts[0], Tracker().FindStuntWithBalls(SCORE_HELPFUL_NUDGE, bombs))
        << "finished too";
    EXPECT_EQ(nullptr, Tracker().FindStuntWithBalls(SCORE_SLIDE, bombs));
}

TEST_F(ScoringTest, RetiringTellsTheRoundsComboTargetsAndOnlyTheCurrentTrackerRetires)
{
    CScoreCombo stray;
    // A tracker that is not the scene's current one must leave the archive alone. This one lives
    // on the stack, and archiving it would leave a dangling pointer in the scene.
    stray.Retire();
    EXPECT_EQ(0, scene->m_FinishedCombos.GetSize()) << "not the scene's: nothing to archive";
    CScoreCombo& tracker = Tracker();
    tracker.EndCombo();
    EXPECT_EQ(&tracker, scene->m_pStuntTracker) << "no combo runs";
    tracker.m_bComboActive = 1;
    tracker.EndCombo();
    EXPECT_EQ(1, sounds.CountOf(56));
    EXPECT_EQ(1, scene->m_FinishedCombos.GetSize());
}

} // namespace
