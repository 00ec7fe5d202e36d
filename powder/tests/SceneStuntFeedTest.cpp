/*
 * Checks where stunts and score moves go. An installed feed receives them and no tracker is
 * created; without a feed the first stunt creates the scene's tracker, while a small move alone
 * does not. The last test covers how a score move fills in its points, place and time when
 * constructed.
 */
#include "SceneFixture.h"
#include "powder/Scoring/ScoreCombo.h"
#include "testkit/AssertCatcher.h"
#include "testkit/game/RecordingStuntFeed.h"

#include <gtest/gtest.h>

namespace
{

using SceneStuntFeed = SceneTest;

TEST_F(SceneStuntFeed, AnInstalledFeedTakesStuntsAndMovesAndNoTrackerIsMade)
{
    CRecordingStuntFeed feed;
    scene->m_pStuntFeed = &feed;
    CStunt split(SCORE_SPLIT, 1.0f);
    scene->AddStuntEvent(split);
    CScoreMove move;
    move.m_nMoveType = SCORE_MOVE_50;
    scene->AddScoreMove(move);
    ASSERT_EQ(1u, feed.m_Stunts.size());
    EXPECT_EQ(SCORE_SPLIT, feed.m_Stunts[0].m_nStuntType);
    ASSERT_EQ(1u, feed.m_Moves.size());
    EXPECT_EQ(SCORE_MOVE_50, feed.m_Moves[0].m_nMoveType);
    EXPECT_EQ(nullptr, scene->GetStuntTracker());
    // The feed is a local and the scene outlives it, so the pointer is cleared before the test
    // returns.
    scene->m_pStuntFeed = nullptr;
}

TEST_F(SceneStuntFeed, WithoutATrackerSmallMovesAreDroppedAndTheDisplaySizeIsOne)
{
    CScoreMove move;
    move.m_nMoveType = SCORE_MOVE_50;
    scene->AddScoreMove(move);
    EXPECT_EQ(nullptr, scene->GetStuntTracker());
    EXPECT_FLOAT_EQ(1.0f, scene->GetComboDisplaySize());
}

TEST_F(SceneStuntFeed, AStuntMakesTheTrackerAndGoesToIt)
{
    CStunt split(SCORE_SPLIT, 1.0f);
    scene->AddStuntEvent(split);
    ASSERT_NE(nullptr, scene->GetStuntTracker());
    EXPECT_EQ(1, scene->GetStuntTracker()->m_Stunts.GetSize());
    scene->GetStuntTracker()->m_fDisplaySize = 2.5f;
    EXPECT_FLOAT_EQ(2.5f, scene->GetComboDisplaySize());
}

} // namespace

namespace
{

TEST_F(SceneStuntFeed, AScoreMoveTakesItsPointsByTypeAndItsPlaceFromThePowdersGroup)
{
    scene->m_fSceneTime = 4.5f;
    CPowderGroup* pGroup = NewGroup(JELLY_COIN, GROUP_STATE_NORMAL, D3DXVECTOR2(30.0f, 40.0f));
    CPowderBall* pPowder = NewPowder(JELLY_COIN);
    pPowder->m_pGroup = pGroup;
    const struct
    {
        int nType;
        int nPoints;
    } cases[] = {{SCORE_MOVE_250_A, 250},  {SCORE_MOVE_250_C, 250},      {SCORE_MOVE_50, 50},
                 {SCORE_POD_PICKUP, 1000}, {SCORE_POD_PICKUP + 2, 1000}, {SCORE_MOVE_ZERO, 0}};
    for (const auto& c : cases)
    {
        const CScoreMove move(c.nType, pPowder, 0);
        EXPECT_EQ(c.nPoints, move.m_nPoints) << c.nType;
        // The powder ball was given no position here; the place is that of its group, reached
        // through m_pGroup.
        EXPECT_EQ(D3DXVECTOR2(30.0f, 40.0f), move.m_vPosition);
        EXPECT_FLOAT_EQ(4.5f, move.m_fTime);
    }
    // Without a powder ball there is no group to ask, so the place stays at the origin.
    const CScoreMove loose(SCORE_MOVE_50, nullptr, 0);
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), loose.m_vPosition);
    scene->m_Groups.Resize(0);
}

} // namespace
