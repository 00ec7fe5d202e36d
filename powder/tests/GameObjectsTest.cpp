/*
 * Checks the starting values and the small rules of the objects a scene plays with: powder balls,
 * groups, stunts, combos, recorder events and rounds. Many tests build an object, change a few
 * fields directly and ask one method for its answer. Tests that need a running scene use the
 * SceneTest fixture, whose scene also supplies the game mode and the stunt tracker that combos and
 * stunts read. FLT_MAX, INT_MAX and their negatives serve as the values of times, positions and
 * counts not yet set.
 */
#include "SceneFixture.h"

#include "powder/Clips/EventRecorder.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Round/GameRound.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>

namespace
{

// --- Powder balls

TEST_F(SceneTest, ResetPowderBallIsANewBody)
{
    CPowderBall* p = NewPowder();
    // Fields are moved off their starting values first, so that the checks below can only pass
    // through Reset. A null entry is enough to give the ball list storage.
    p->m_bRemoved = 1;
    p->m_fPopTime = 3.0f;
    p->m_dwFlags = POWDER_HIT;
    p->m_Balls.Add(nullptr);
    p->Reset();
    EXPECT_EQ(0, p->m_bRemoved);
    EXPECT_EQ(FLT_MAX, p->m_fPopTime);
    EXPECT_EQ(-FLT_MAX, p->m_fLaunchTime);
    EXPECT_EQ(0u, p->m_dwFlags);
    EXPECT_EQ(-1, p->m_nPopShape);
    EXPECT_EQ(1, p->m_nPopSound);
    // Reset gives the storage of the list back; a list that was merely emptied would keep its
    // capacity.
    EXPECT_EQ(0, p->m_Balls.GetCapacity());
    EXPECT_NEAR(1.0f, p->m_vSpinDir.x * p->m_vSpinDir.x + p->m_vSpinDir.y * p->m_vSpinDir.y, 1e-3f);
    // The bomb light starts at most 3 s into its cycle.
    EXPECT_GE(p->m_fPhase, 0.0f);
    EXPECT_LE(p->m_fPhase, 3.0f);
}

TEST_F(SceneTest, CentreOfAnOddBodyAndOfABodyCountingMoreBallsThanItLists)
{
    CPowderBall* p = NewPowder();
    const D3DXVECTOR2 points[] = {D3DXVECTOR2(0, 0), D3DXVECTOR2(2, 0), D3DXVECTOR2(4, 0), D3DXVECTOR2(6, 3),
                                  D3DXVECTOR2(8, 12)};
    for (const D3DXVECTOR2& v : points)
        p->m_Balls.Add(scene->m_pPhysics->CreateBall(v, 2.5f, 1.0f));
    p->m_dwNumBalls = 5;
    // The centre is the mean of the five balls: x is (0 + 2 + 4 + 6 + 8) / 5 = 4 and y is (3 + 12)
    // / 5 = 3.
    p->UpdateCenter();
    EXPECT_FLOAT_EQ(4.0f, p->m_vCenter.x);
    EXPECT_FLOAT_EQ(3.0f, p->m_vCenter.y);
    // The padding behind the list repeats the last ball.
    EXPECT_GE(p->m_Balls.GetCapacity(), 13);
    // Slot 12 lies eight places behind the last listed ball in slot 4, and reading it must still
    // give a valid ball.
    EXPECT_EQ(p->m_Balls[4], p->m_Balls.GetData()[12]);

    // Only what is listed is summed.
    p->m_dwNumBalls = 40;
    p->UpdateCenter();
    EXPECT_FLOAT_EQ(4.0f, p->m_vCenter.x);

    CPowderBall* empty = NewPowder();
    // A body without balls has no mean, so it keeps the centre it had and nothing is divided by
    // zero.
    empty->m_vCenter = D3DXVECTOR2(7, 7);
    empty->UpdateCenter();
    EXPECT_FLOAT_EQ(7.0f, empty->m_vCenter.x);
}

// --- Groups

TEST(PowderGroup, NewGroupHasItsResetState)
{
    CPowderGroup group;
    EXPECT_EQ(JELLY_DROBBLE, group.m_nJellyType);
    ASSERT_EQ(kGroupTrailLength, group.m_Trail.GetSize());
    for (const D3DXVECTOR2& v : group.m_Trail)
        EXPECT_EQ(0.0f, v.x + v.y);
    for (float t : group.m_afLaunchTime)
        EXPECT_EQ(-FLT_MAX, t);
    EXPECT_EQ(FLT_MAX, group.m_avLaunchPos[4].x);
    EXPECT_EQ(-FLT_MAX, group.m_vLaunchPos.x);
    EXPECT_EQ(-INT_MAX, group.m_nLaunchFrame);
    EXPECT_FLOAT_EQ(5.0f, group.m_fStateDuration);
    EXPECT_FLOAT_EQ(1.0f, group.m_vContactNormal.y);
    EXPECT_EQ(-1, group.GetColorID());
    EXPECT_FALSE(group.HoldsAnything());
    group.Release(); // nothing held, nothing to give back
}

TEST(PowderGroup, SlideRecordKeepsTheStrongest)
{
    CPowderGroup group;
    // Amounts arrive as 2, 1 and 3: the weaker 1 is dropped and the stronger 3 replaces the 2. The
    // first argument may be null.
    group.RecordSlide(nullptr, 2.0f);
    group.RecordSlide(nullptr, 1.0f);
    EXPECT_FLOAT_EQ(2.0f, group.m_fSlideAmount);
    group.RecordSlide(nullptr, 3.0f);
    EXPECT_FLOAT_EQ(3.0f, group.m_fSlideAmount);
}

// --- Stunts and combos

TEST(Stunt, BasePointsByTypeAndNoneForUnknownTypes)
{
    struct Case
    {
        int nType;
        int nBase;
        int nPoints;
    };
    // Base points and points are separate: the rainy day and the split have a base of 500 and 800
    // but start with no points. Numbers that name no type, such as 12 and -3, give 0 for both.
    const Case cases[] = {{SCORE_CLEAR_SCREEN, 50, 50},
                          {SCORE_SLIDE, 200, 200},
                          {SCORE_RAINY_DAY, 500, 0},
                          {SCORE_SPLIT, 800, 0},
                          {SCORE_BALLISTIC, 2500, 2500},
                          {SCORE_SPECIAL_STUNT, 0, 0},
                          {12, 0, 0},
                          {-3, 0, 0}};
    for (const Case& c : cases)
    {
        const CStunt stunt(c.nType, 1.0f);
        EXPECT_EQ(c.nBase, stunt.m_nBasePoints) << "type " << c.nType;
        EXPECT_EQ(c.nPoints, stunt.m_nPoints) << "type " << c.nType;
        EXPECT_EQ(SCORE_NONE, stunt.m_nMoveType);
        EXPECT_EQ(INT_MAX, stunt.m_nCount);
    }
}

TEST(Stunt, TargetsKeepTheirStartPositionsInStep)
{
    CPowderBall a;
    CPowderBall b;
    a.m_vCenter = D3DXVECTOR2(1, 2);
    b.m_vCenter = D3DXVECTOR2(3, 4);
    CStunt stunt(SCORE_MAGNET, 1.0f);
    EXPECT_EQ(1, stunt.AddTarget(&a));
    EXPECT_EQ(1, stunt.AddTarget(&b));
    EXPECT_EQ(0, stunt.AddTarget(&a));
    // The last target moves into the freed slot. Ball and start position are one entry, so b must
    // arrive together with its own x of 3, not with the 1 of a.
    stunt.m_Targets.RemoveAtSwap(0);
    ASSERT_EQ(1, stunt.m_Targets.GetSize());
    EXPECT_EQ(&b, stunt.m_Targets[0].pPowder);
    EXPECT_FLOAT_EQ(3.0f, stunt.m_Targets[0].vStart.x);
    EXPECT_EQ(1, stunt.AddActor(&a));
    // By now a is no longer a target but is an actor, and that is enough for it to be refused.
    EXPECT_EQ(0, stunt.AddPowder(&a));
    // Copies are deep.
    CStunt copy = stunt;
    stunt.m_Actors.RemoveAll();
    EXPECT_EQ(1, copy.m_Actors.GetSize());
}

TEST(Stunt, IconNamesStayInsideTheTable)
{
    EXPECT_STREQ("Slide", GetStuntIconName(1));
    EXPECT_STREQ("Target_Success", GetStuntIconName(14));
    // The top byte takes no part in the lookup, so this finds the same name as 1. A number outside
    // the table gives an empty string, not null.
    EXPECT_STREQ("Slide", GetStuntIconName(0x7F000001));
    EXPECT_STREQ("", GetStuntIconName(20));
    EXPECT_STREQ("", GetStuntIconName(0x00FFFFFF));
}

TEST_F(SceneTest, ComboCountIsOneUntilAComboRuns)
{
    CScoreCombo combo;
    EXPECT_EQ(1, combo.GetComboCount());
    combo.m_nComboCount = 5;
    // A stored count of 5 is ignored until the combo is active. Even then the answer never falls
    // below 1, as the count of 0 shows.
    EXPECT_EQ(1, combo.GetComboCount());
    combo.m_bComboActive = 1;
    EXPECT_EQ(5, combo.GetComboCount());
    combo.m_nComboCount = 0;
    EXPECT_EQ(1, combo.GetComboCount());
}

TEST_F(SceneTest, ComboRushMultipliesByTheComboCount)
{
    // The mode must be set before the combo is created, since the combo rush flag is already
    // expected right after construction.
    scene->m_nGameMode = 50;
    scene->m_pStuntTracker = new CScoreCombo();
    EXPECT_EQ(1, scene->m_pStuntTracker->m_bComboRush);
    scene->m_pStuntTracker->m_nComboCount = 3;
    EXPECT_EQ(3, scene->m_pStuntTracker->GetMultiplier());
    const CStunt slide(SCORE_SLIDE, 1.0f);
    // The stunt takes the multiplier from the scene's tracker when it is built: 200 * 3 = 600.
    EXPECT_EQ(600, slide.m_nPoints);

    scene->m_nGameMode = 30;
    CScoreCombo plain;
    plain.m_nComboCount = 3;
    EXPECT_EQ(1, plain.GetMultiplier());
}

// --- Recorder and rounds

TEST(RecorderEvent, WordsAndSnapshotIndex)
{
    CRecorderEvent event(5, 1.5f, -2.0f);
    EXPECT_EQ(5u, event.GetType());
    EXPECT_FLOAT_EQ(1.5f, event.GetFloat(CRecorderEvent::kWordValue0));
    EXPECT_EQ(0u, event.GetKey());

    CEventRecorder recorder(1, 0);
    EXPECT_EQ(1u, recorder.m_bLevelClip);
    EXPECT_EQ(kClipNoLimit, recorder.m_nPlayLimit);
    EXPECT_EQ(0, recorder.GetEventCount());
    recorder.m_Snapshots.Add(new TRecorderSnapshot());
    // The first extra word is the index into the snapshot list. Left at 0 it finds the only entry;
    // 7 is past the end and gives null, as does an event of another type.
    CRecorderEvent snapshot(31, 0u, 0u);
    EXPECT_EQ(recorder.m_Snapshots[0], recorder.GetSnapshot(snapshot));
    snapshot.SetWord(CRecorderEvent::kWordExtra0, 7);
    EXPECT_EQ(nullptr, recorder.GetSnapshot(snapshot));
    EXPECT_EQ(nullptr, recorder.GetSnapshot(event));
}

TEST(GameRound, NewRoundHasItsStartValues)
{
    CGameRound round;
    EXPECT_FLOAT_EQ(30.0f, round.m_fTimeLimit);
    EXPECT_EQ(-1, round.m_nRoundNumber);
    EXPECT_EQ(-1, round.m_anSpawnSlots[3]);
    EXPECT_EQ(-FLT_MAX, round.m_fLastEntryTime);
    EXPECT_EQ(FLT_MAX, round.m_fEntryDelay);
    // A new entry must come with its starting values, not with zeroed memory.
    round.m_Targets.AddNew();
    EXPECT_EQ(FLT_MAX, round.m_Targets[0].m_fCompletionTime);
    EXPECT_EQ(FLT_MAX, round.m_Targets[0].m_fRadius);
    EXPECT_EQ(1, round.HideTargetSprites());
    EXPECT_STREQ("HelpfulNudge", gRoundTargetNames[11]);
}

} // namespace
