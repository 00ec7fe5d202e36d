/*
 * Checks the scene's questions about its rounds: how many stunts, Drobbles, coins and bombs there
 * are, which bodies are leftovers and whether the round's targets are met. The helpers build
 * round, stunt and target records by hand, so no round file is loaded and no physics runs. Some
 * queries only read, while CountRoundCreatures, FlagLeftovers and UpdateRoundTargets store their
 * results in the scene or its objects.
 */
#include "SceneFixture.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/Scoring/Stunt.h"

#include <gtest/gtest.h>

namespace
{
class RoundQueryTest : public SceneTest
{
protected:
    // The current round points into m_Rounds, so it is cleared before the rounds are deleted, and
    // both happen while the scene still exists.
    void TearDown() override
    {
        scene->m_pCurrentRound = nullptr;
        scene->m_Rounds.DeleteAll();
        SceneTest::TearDown();
    }

    // The list holds pointers, so the returned reference stays valid when further rounds are
    // added.
    CGameRound& AddRound()
    {
        auto* pRound = new CGameRound();
        scene->m_Rounds.Add(pRound);
        return *pRound;
    }

    static void AddPowderRecord(CGameRound& round, int nJellyType)
    {
        PowderLoadInfo powder;
        powder.m_nJellyType = nJellyType;
        round.m_Powders.Add(powder);
    }

    // Returns the stored copy, not the local one. Adding another group record may move the array,
    // so finish with the reference before the next call.
    static GroupLoadInfo& AddGroupRecord(CGameRound& round, int nJellyType)
    {
        GroupLoadInfo group;
        group.m_nJellyType = nJellyType;
        round.m_Groups.Add(group);
        return round.m_Groups[round.m_Groups.GetSize() - 1];
    }

    static void AddAttachment(GroupLoadInfo& group, int nFirstPowder)
    {
        AttachmentLoadInfo attachment;
        attachment.Powder0 = nFirstPowder;
        group.m_Attachments.Add(attachment);
    }

    // The number of splits is kept in m_nHits, which CountStunts adds up for SCORE_SPLIT and
    // ignores for other types.
    static CStunt StuntRecord(int nType, int nPoints, int nSplits = 0)
    {
        CStunt stunt(nType, 1.0f);
        stunt.m_nPoints = nPoints;
        stunt.m_nHits = nSplits;
        return stunt;
    }

    static CRoundTarget Target(int nCount, int nProgress)
    {
        CRoundTarget target;
        target.m_nCount = nCount;
        target.m_nProgress = nProgress;
        return target;
    }
};

TEST_F(RoundQueryTest, StuntsCountOverFinishedAndCurrentTrackersOnlyWhenScored)
{
    EXPECT_EQ(0u, scene->CountStunts(SCORE_SPLIT));

    auto* pFinished = new CScoreCombo();
    pFinished->m_Stunts.Add(StuntRecord(SCORE_SPLIT, 800, 3));
    pFinished->m_Stunts.Add(StuntRecord(SCORE_SLIDE, 200));
    pFinished->m_Stunts.Add(StuntRecord(SCORE_SLIDE, 0));
    scene->m_FinishedCombos.Add(pFinished);

    scene->m_pStuntTracker = new CScoreCombo();
    scene->m_pStuntTracker->m_Stunts.Add(StuntRecord(SCORE_SPLIT, 0, 5));
    scene->m_pStuntTracker->m_Stunts.Add(StuntRecord(SCORE_SPLIT, 1600, 2));
    scene->m_pStuntTracker->m_Stunts.Add(StuntRecord(SCORE_SLIDE, 400));
    // Not a split: its hits must not weigh in.
    scene->m_pStuntTracker->m_Stunts.Add(StuntRecord(SCORE_MAGNET, 300, 7));

    // Splits add their hits: 3 from the finished combo and 2 from the current one, while the split
    // worth 0 points and its 5 hits are left out. Other stunts count one each if they scored, so
    // the slides give 2 and the magnet gives 1 despite its 7 hits.
    EXPECT_EQ(5u, scene->CountStunts(SCORE_SPLIT));
    EXPECT_EQ(2u, scene->CountStunts(SCORE_SLIDE));
    EXPECT_EQ(1u, scene->CountStunts(SCORE_MAGNET));
    EXPECT_EQ(0u, scene->CountStunts(SCORE_BIRDY));
}

TEST_F(RoundQueryTest, ActiveDrobblesLeaveOutMarkedGroupsAndOtherKinds)
{
    EXPECT_EQ(0u, scene->CountActiveDrobbles());
    NewGroup(JELLY_DROBBLE);
    NewGroup(JELLY_DROBBLE);
    NewGroup(JELLY_DROBBLE)->m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR;
    NewGroup(JELLY_COIN);
    NewGroup(JELLY_BOMB);
    // Of the five groups, the marked Drobble, the coin and the bomb drop out.
    EXPECT_EQ(2u, scene->CountActiveDrobbles());
}

TEST_F(RoundQueryTest, RoundRecordsAreCountedOverEveryRound)
{
    EXPECT_EQ(0u, scene->CountRoundDrobbles());

    CGameRound& first = AddRound();
    AddPowderRecord(first, JELLY_DROBBLE); // powder 0
    AddPowderRecord(first, JELLY_BOMB);    // powder 1
    AddPowderRecord(first, JELLY_COIN);
    GroupLoadInfo& drobble = AddGroupRecord(first, JELLY_DROBBLE);
    // Powder 0 is a Drobble, so this attachment must not be counted; the next one names powder 1,
    // a bomb, and is.
    AddAttachment(drobble, 0);
    AddAttachment(drobble, 1); // hangs from a bomb
    AddGroupRecord(first, JELLY_COIN);

    CGameRound& second = AddRound();
    AddPowderRecord(second, JELLY_COIN);
    AddPowderRecord(second, JELLY_COIN);
    AddPowderRecord(second, JELLY_BOMB);
    AddGroupRecord(second, JELLY_DROBBLE);
    AddGroupRecord(second, JELLY_OVERRIDE_COLOR);

    // A slot whose round file failed to reload is passed over, not followed.
    scene->m_Rounds.Add(nullptr);

    // Drobbles are counted from the group records, one in each round; the Drobble among the powder
    // records would otherwise make it 3.
    EXPECT_EQ(2u, scene->CountRoundDrobbles());
    scene->CountRoundCreatures();
    // Coins come from the powder records, 1 and 2; the coin group is not added.
    EXPECT_EQ(3u, scene->m_nLevelCoins);
    EXPECT_EQ(2u, scene->m_nRoundBombs);
    EXPECT_EQ(1u, scene->m_nRoundAttachments);

    // A recount starts from nothing.
    first.m_Powders.RemoveAll();
    scene->CountRoundCreatures();
    EXPECT_EQ(2u, scene->m_nLevelCoins);
    EXPECT_EQ(1u, scene->m_nRoundBombs);
}

TEST_F(RoundQueryTest, LeftoversAreOnlyBombsAndCoins)
{
    CPowderBall* pDrobble = NewPowder(JELLY_DROBBLE);
    CPowderBall* pBomb = NewPowder(JELLY_BOMB);
    CPowderBall* pCoin = NewPowder(JELLY_COIN);
    CPowderBall* pFlaggedDrobble = NewPowder(JELLY_DROBBLE);
    // Set beforehand to show that FlagLeftovers only sets the flag and does not clear it on other
    // kinds.
    pFlaggedDrobble->m_bLeftover = 1;
    for (CPowderBall* pPowder : {pDrobble, pBomb, pCoin, pFlaggedDrobble})
        scene->m_Powders.Add(pPowder);

    scene->FlagLeftovers();

    EXPECT_EQ(0, pDrobble->m_bLeftover);
    EXPECT_EQ(1, pBomb->m_bLeftover);
    EXPECT_EQ(1, pCoin->m_bLeftover);
    EXPECT_EQ(1, pFlaggedDrobble->m_bLeftover);
}

TEST_F(RoundQueryTest, WithoutACurrentRoundTargetsCountAsMet)
{
    EXPECT_EQ(1, scene->AreRoundTargetsMet());
    EXPECT_EQ(1, scene->UpdateRoundTargets());
}

TEST_F(RoundQueryTest, UpdateChecksEveryTargetEvenBehindAnUnmetOne)
{
    CGameRound& round = AddRound();
    scene->m_pCurrentRound = &round;
    scene->m_fSceneTime = 5.0f;
    // Stands at 1 of 2, so it is unmet and comes before the finished one.
    round.m_Targets.Add(Target(2, 1));
    round.m_Targets.Add(Target(1, 1));

    // Reached but never checked: the target has not noticed its completion yet.
    EXPECT_EQ(0, scene->AreRoundTargetsMet());
    EXPECT_EQ(0, round.m_Targets[1].IsMet());

    // The result is 0 because of the first target, yet the loop must go on: stopping there would
    // leave the second without its completion time.
    EXPECT_EQ(0, scene->UpdateRoundTargets());
    EXPECT_FLOAT_EQ(5.0f, round.m_Targets[1].m_fCompletionTime);
    EXPECT_EQ(1, round.m_Targets[1].IsMet());
    EXPECT_EQ(0, scene->AreRoundTargetsMet());

    round.m_Targets[0].m_nProgress = 2;
    // Progress alone is not enough here either; the target counts as met once UpdateRoundTargets
    // has checked it.
    EXPECT_EQ(0, scene->AreRoundTargetsMet());
    EXPECT_EQ(1, scene->UpdateRoundTargets());
    EXPECT_EQ(1, scene->AreRoundTargetsMet());
}

TEST_F(RoundQueryTest, ARoundWithoutTargetsIsMet)
{
    scene->m_pCurrentRound = &AddRound();
    EXPECT_EQ(1, scene->AreRoundTargetsMet());
    EXPECT_EQ(1, scene->UpdateRoundTargets());
}
} // namespace
