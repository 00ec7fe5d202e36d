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
    // The tracker's own intake is built with the scoring rules.
    CStunt split(SCORE_SPLIT, 1.0f);
    EXPECT_RUNTIME_ASSERT(scene->AddStuntEvent(split), "CScoreCombo::AddStunt");
    ASSERT_NE(nullptr, scene->GetStuntTracker());
    scene->GetStuntTracker()->m_fDisplaySize = 2.5f;
    EXPECT_FLOAT_EQ(2.5f, scene->GetComboDisplaySize());
}

} // namespace
