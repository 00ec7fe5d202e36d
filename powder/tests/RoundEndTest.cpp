// The edges of an event: its end, the checkpoint a passed round leaves, the restart request and the
// objects that hold the scene paused.

#include "ScoringFixture.h"
#include "powder/Effects/ConfettiCannon.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/RoundFlowServices.h"
#include "testkit/AssertCatcher.h"
#include "testkit/game/RecordingRoundFlowServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace
{

class RoundEndTest : public ScoringTest
{
protected:
    // A finished combo with the multiplier's worth of stunts counted.
    CScoreCombo* FinishedCombo(int nComboCount)
    {
        // Handed over to the scene's finished list, which frees it on a restore or restart, so a
        // test must not delete it.
        auto* pCombo = new CScoreCombo();
        pCombo->m_nComboCount = nComboCount;
        scene->m_FinishedCombos.Add(pCombo);
        return pCombo;
    }
    int CountSound(int nSound) const
    {
        // Counts from the start of the test. The sounds are not cleared between steps, so a test
        // that ends several events has to compare before and after.
        const std::vector<int> ids = sounds.PlayedIds();
        return static_cast<int>(std::count(ids.begin(), ids.end(), nSound));
    }

    // Records the star evaluations and sprites the scene asks for, and gives it the stars, pause
    // and menu state that a test sets.
    CRecordingRoundFlowServices services;
};

TEST_F(RoundEndTest, TheEventEndsOnceAndASecondCallOnlyClearsTheRoundFailTime)
{
    scene->m_nGameMode = GAME_MODE_FREESTYLE;
    scene->m_fRealTime = 12.0f;
    Tracker().m_nComboCount = 2;
    scene->EndRound();
    // The end time is the real time of the call. FLT_MAX in this field means the event has not
    // ended.
    EXPECT_EQ(12.0f, scene->m_fEventEndTime);
    EXPECT_EQ(1, services.CountOf("stars"));
    EXPECT_EQ(1, services.CountOf("sprite 3"));
    EXPECT_EQ(1, CountSound(42));

    scene->m_fRealTime = 20.0f;
    // A value for the second call to clear. Real time has moved on to 20 as well, so a second end
    // would show as a changed end time.
    scene->m_fRoundFailTime = 5.0f;
    scene->EndRound();
    EXPECT_EQ(12.0f, scene->m_fEventEndTime);
    EXPECT_EQ(FLT_MAX, scene->m_fRoundFailTime);
    EXPECT_EQ(1, services.CountOf("stars")) << "the stars are judged once";
    EXPECT_EQ(1, CountSound(42));
}

TEST_F(RoundEndTest, TheJingleFollowsTheStarEvaluationAndTrainingShowsSegmentThree)
{
    struct Case
    {
        int nGameMode;
        int bBetter, bNewBest;
        int nSound;
        int nSegment;
        bool bCrowd;
    };
    // Better stars raise the jingle from 42 to 43, and a new best on top of that to 44. Training
    // plays 42 whatever the stars say, and leaves the crowd's scores alone.
    const Case cases[] = {
        {GAME_MODE_FREESTYLE, 0, 0, 42, 1, true},
        {GAME_MODE_FREESTYLE, 1, 0, 43, 1, true},
        {GAME_MODE_FREESTYLE, 1, 1, 44, 1, true},
        {GAME_MODE_TRAINING, 1, 1, 42, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nSound);
        scene->m_nGameMode = c.nGameMode;
        // Opens the event again; without this the cases after the first would take the path of a
        // second call and play nothing.
        scene->m_fEventEndTime = FLT_MAX;
        services.m_Sprites.clear();
        services.m_Stars = TStarEvaluation{2, c.bBetter, c.bNewBest};
        manager->crowd.m_Scores.clear();
        // Sound 42 is expected in two cases, so the check is for one more than before, not for a
        // total.
        const int nBefore = CountSound(c.nSound);
        scene->EndRound();
        EXPECT_EQ(nBefore + 1, CountSound(c.nSound));
        // Stops the test before the first sprite is indexed in an empty list.
        ASSERT_EQ(1u, services.m_Sprites.size());
        EXPECT_EQ(c.nSegment, services.m_Sprites[0].nSegment);
        EXPECT_EQ(c.bCrowd, !manager->crowd.m_Scores.empty());
    }
}

TEST_F(RoundEndTest, ARestoreDeletesExactlyTheCombosFinishedSinceTheCheckpoint)
{
    scene->m_nGameMode = GAME_MODE_FREESTYLE;
    CScoreCombo* pKept = FinishedCombo(1);
    Tracker().m_nComboCount = 4;
    scene->m_nScore = 300;
    // From here the checkpoint stands for one finished combo, score 300 and a running combo of 4.
    scene->SaveCheckpoint();

    // The list now holds three combos, and the restore has to cut it back to one.
    FinishedCombo(2);
    FinishedCombo(3);
    scene->m_nScore = 900;
    Tracker().m_nComboCount = 7;
    scene->RestoreCheckpoint();

    ASSERT_EQ(1, scene->m_FinishedCombos.GetSize()) << "the two later combos are gone (and freed)";
    // The same object, not an equal copy: a restore leaves earlier combos where they are.
    EXPECT_EQ(pKept, scene->m_FinishedCombos[0]);
    EXPECT_EQ(300, scene->m_nScore);
    EXPECT_EQ(4, Tracker().m_nComboCount) << "the running combo is the copy's";

    // A second failure goes back to the same checkpoint.
    FinishedCombo(5);
    // Works a second time because a restore does not use up the checkpoint.
    scene->RestoreCheckpoint();
    EXPECT_EQ(1, scene->m_FinishedCombos.GetSize());
}

TEST_F(RoundEndTest, InTheComboModeTheCheckpointComboJoinsTheFinishedListOnce)
{
    scene->m_nGameMode = GAME_MODE_COMBO_RUSH;
    // The test rests on this rule of the mode, so it stops here if the rule changes.
    ASSERT_TRUE(GetGameModeRules(scene->m_nGameMode).bCheckpointFinishesCombo);
    Tracker().m_nComboCount = 3;
    scene->SaveCheckpoint();
    // The list was empty at the checkpoint. The restore adds the combo that was running then,
    // which is why one with count 3 is found below.
    scene->RestoreCheckpoint();
    ASSERT_EQ(1, scene->m_FinishedCombos.GetSize());
    EXPECT_EQ(3, scene->m_FinishedCombos[0]->m_nComboCount);
    scene->RestoreCheckpoint();
    EXPECT_EQ(1, scene->m_FinishedCombos.GetSize()) << "a second retry does not add it again";
}

TEST_F(RoundEndTest, ARestartRequestIsTakenOnlyWhilePlayingAndUnpaused)
{
    struct Case
    {
        int nPending;
        int bPaused;
        int bRequest;
    };
    // Each row breaks one condition: another menu state pending, the game paused, or no request
    // made. The accepted request is covered by the restart test at the end.
    const Case refused[] = {{kMenuStateScore, 0, 1}, {kMenuStatePlaying, 1, 1}, {kMenuStatePlaying, 0, 0}};
    for (const Case& c : refused)
    {
        services.m_nPendingMenuState = c.nPending;
        services.m_bPaused = c.bPaused;
        scene->m_bRestartRequest = c.bRequest;
        EXPECT_EQ(0, scene->HandleRestartRequest());
        EXPECT_EQ(c.bRequest, scene->m_bRestartRequest) << "the request stays pending";
    }
}

TEST_F(RoundEndTest, PauseHoldersAreCountedOnceAndTheLastFillsAFreedSlot)
{
    int a = 0;
    int b = 0;
    int c = 0;
    // Adding answers with the slot taken, or -1 for an object that already holds the pause, so one
    // object cannot count twice.
    EXPECT_EQ(0, scene->SetPauseHolder(&a, 1));
    EXPECT_EQ(-1, scene->SetPauseHolder(&a, 1));
    EXPECT_EQ(1, scene->SetPauseHolder(&b, 1));
    EXPECT_EQ(2, scene->SetPauseHolder(&c, 1));
    // Removing answers 1 when the object was a holder and 0 when it was not.
    EXPECT_EQ(1, scene->SetPauseHolder(&b, 0));
    EXPECT_EQ(0, scene->SetPauseHolder(&b, 0)) << "no longer a holder";
    // c moved from slot 2 to the slot b left, so a slot number from an earlier call must not be
    // kept.
    EXPECT_EQ(1, scene->m_PauseHolders.Find(&c));
    // Two holders are left; the pause ends when the last one lets go.
    EXPECT_EQ(1, scene->IsPaused());
    scene->SetPauseHolder(&a, 0);
    scene->SetPauseHolder(&c, 0);
    EXPECT_EQ(0, scene->IsPaused());
}

TEST_F(RoundEndTest, ARestartClearsTheAttemptAndGivesANewTracker)
{
    // Everything the restart should clear gets a value that differs from its cleared one, so a
    // forgotten field shows below.
    scene->m_nScore = 4200;
    scene->m_nStuntsPerformed = 7;
    scene->m_anAttemptCounters[0] = 3;
    scene->m_nRetryCount = 2;
    scene->m_fEventEndTime = 30.0f;
    scene->m_bRoundEndAcknowledged = 1;
    scene->m_bRestartRequest = 1;
    Tracker().m_nComboCount = 5;
    FinishedCombo(2);
    // Saved so that the restart has a checkpoint combo to drop.
    scene->SaveCheckpoint();
    CConfettiCannonManager::GetInstance().FirePattern(kCannonBurst);
    {
        // The colour files and the recording that a restart reads and begins are not part of this
        // build yet: their seams report themselves, after the attempt has been cleared.
        testkit::AssertCatcher catcher;
        try
        {
            // This comparison is reached when the restart runs to its end; a seam that reports
            // itself throws out of the call and lands in the catch below.
            EXPECT_EQ(1, scene->HandleRestartRequest());
        }
        catch (const testkit::AssertionFired& fired)
        {
            // A different assertion is a real failure, so the expression is checked and not just
            // swallowed.
            EXPECT_TRUE(fired.expression == "CGameScene::ParseColorFile" ||
                        fired.expression == "CGameScene::StartRoundRecording")
                << fired.expression;
        }
    }
    EXPECT_EQ(0, scene->m_nScore);
    EXPECT_EQ(0, scene->m_nStuntsPerformed);
    EXPECT_EQ(0, scene->m_anAttemptCounters[0]);
    EXPECT_EQ(0, scene->m_nRetryCount);
    EXPECT_EQ(0, scene->m_nCurrentRound);
    EXPECT_EQ(nullptr, scene->m_pCurrentRound);
    // Back to the value for an event that has not ended, so that EndRound can end the new attempt.
    EXPECT_EQ(FLT_MAX, scene->m_fEventEndTime);
    EXPECT_EQ(0, scene->m_bRoundEndAcknowledged);
    EXPECT_EQ(0, scene->m_bRestartRequest);
    EXPECT_EQ(0, scene->m_FinishedCombos.GetSize());
    EXPECT_EQ(nullptr, scene->m_Checkpoint.pCombo);
    // Stops the test before the new tracker is read. Its count of 0, not 5, shows that the old
    // combo did not carry over.
    ASSERT_NE(nullptr, scene->m_pStuntTracker);
    EXPECT_EQ(0, scene->m_pStuntTracker->m_nComboCount);
    for (int i = 0; i < 2; ++i)
    {
        const CConfettiCannon& cannon = CConfettiCannonManager::GetInstance().Cannon(i);
        EXPECT_EQ(0, cannon.m_bActive) << "the cannons are reset";
        EXPECT_EQ(kCannonNone, cannon.m_nPattern);
    }
}

} // namespace
