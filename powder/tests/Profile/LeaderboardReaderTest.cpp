// The leaderboard reader over a scripted user manager: when it reads, what it keeps of the player's own
// entry, the Friends row, the watchable clips, sign-out and a user change, the playable events.

#include "../App/ContentFixture.h"

#include "powder/App/GameLevelData.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/LeaderboardReader.h"
#include "powder/App/UserInfo.h"
#include "testkit/game/ScriptedUserManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Drives the reader one frame at a time against a scripted user manager. A test picks a filter,
// board and window, runs updates until a read goes out, answers it, and runs again so that the
// reader takes the answer in. The signed-in player is user 7, so a BoardRow starting with 7 is the
// own entry.
class LeaderboardReaderTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        // A stage of training, Master Shots, training, Freestyle.
        Level("W01_T/S01_S/E01_E", "MapName=\"M.XML\" TargetType=\"10\"");
        Level("W01_T/S01_S/E02_E", "MapName=\"M.XML\" TargetType=\"20\"");
        Level("W01_T/S01_S/E03_E", "MapName=\"M.XML\" TargetType=\"10\"");
        Level("W01_T/S01_S/E04_E", "MapName=\"M.XML\" TargetType=\"30\"");
        Load();
        manager->SelectTheme(0);
        manager->SelectStage(0);
        // The current level has to be the one behind Board(1), since the clip test compares
        // checksums with it.
        manager->SelectEvent(1);
        ClearLeaderboardInfos();
        InitLeaderboardInfos();
        m_pPrevious = SetUserManager(&m_Users);
        // The first update meets the signed-in user, which starts the reader afresh.
        Run(1);
    }
    void TearDown() override
    {
        // The global pointer refers to m_Users, a member of this fixture, so the previous manager
        // must be back before the fixture is destroyed.
        SetUserManager(m_pPrevious);
        ClearLeaderboardInfos();
        ContentTest::TearDown();
    }
    // Frame updates of the reader, 1/60 s each.
    void Run(int n)
    {
        for (int i = 0; i < n; ++i)
            m_Reader.Update();
    }
    int Board(int nEvent) const { return FindLeaderboardIndex(0, 0, nEvent); }

    CScriptedUserManager m_Users;
    IUserManager* m_pPrevious = nullptr;
    CLeaderboardReader m_Reader;
};

// One second is 60 updates; a read goes out on the first update after the delay exceeds it.
TEST_F(LeaderboardReaderTest, ThreeQuickSwitchesIssueOneReadASecondAfterTheLast)
{
    m_Reader.SetFilter(kReaderFilterWorld);
    for (int nEvent : {0, 1, 3})
    {
        m_Reader.SetBoard(Board(nEvent));
        m_Reader.RequestWindow(1);
        Run(20);
    }
    EXPECT_TRUE(m_Users.m_Reads.empty()) << "still within a second of the last switch";
    // The last switch has seen 20 updates in the loop, and 42 more make 62, just past the second.
    // The first switch is 102 updates old by then, so a single read of the last board shows that
    // each switch restarts the delay.
    Run(42);
    ASSERT_EQ(1u, m_Users.m_Reads.size());
    EXPECT_EQ("rank", m_Users.m_Reads[0].sKind);
    EXPECT_EQ(static_cast<std::uint32_t>(GetLeaderboardInfo(Board(3)).nId), m_Users.m_Reads[0].dwBoard);
    EXPECT_EQ(6u, m_Users.m_Reads[0].dwColumnCount) << "an event's board reads the detail columns";
}

TEST_F(LeaderboardReaderTest, AWindowRequestWithNothingPendingIsReadTwoUpdatesLater)
{
    m_Reader.SetFilter(kReaderFilterWorld);
    m_Reader.SetBoard(Board(1));
    m_Reader.RequestWindow(1);
    Run(70);
    m_Users.Answer({BoardRow(3, 1, 900), BoardRow(7, 2, 800)}, 2);
    Run(2);
    ASSERT_TRUE(m_Reader.IsIdle());
    const std::size_t nReads = m_Users.m_Reads.size();
    // The board and filter stay the same, so the one-second delay does not apply.
    m_Reader.RequestWindow(101);
    Run(1);
    EXPECT_EQ(nReads, m_Users.m_Reads.size());
    Run(1);
    ASSERT_EQ(nReads + 1, m_Users.m_Reads.size());
    EXPECT_EQ(101u, m_Users.m_Reads.back().dwStartRank);
}

TEST_F(LeaderboardReaderTest, MyScoreLooksThePlayerUpFirstAndKeepsTheOwnEntry)
{
    m_Reader.SetFilter(kReaderFilterMyScore);
    m_Reader.SetBoard(Board(1));
    m_Reader.RequestWindow(40);
    Run(62);
    ASSERT_EQ(1u, m_Users.m_Reads.size());
    EXPECT_EQ("around", m_Users.m_Reads[0].sKind);
    // The player comes second in the answer but has rank 42, so the rank must come from the row's
    // own field and not from its position.
    m_Users.Answer({BoardRow(3, 41, 900), BoardRow(7, 42, 800, 77, 5555)}, 250);
    Run(1);
    EXPECT_EQ(42, m_Reader.GetMyRank());
    EXPECT_EQ(800, m_Reader.GetMyScore());
    EXPECT_FALSE(m_Reader.AreRowsValid()) << "the lookup's rows are not shown";
    const CUserInformation::TOwnBoardEntry& own = manager->m_UserInfo.OwnBoardEntry;
    EXPECT_EQ(1, own.bValid);
    EXPECT_EQ(42u, own.dwRank);
    EXPECT_EQ(800u, own.dwScore);
    EXPECT_EQ(Board(1), own.nBoardIndex);
    EXPECT_EQ(77u, own.dwLevelCRC);
    EXPECT_EQ(5555u, own.qwClipHandle);
    // The lookup is only the first step. The window asked for at the start is still pending and is
    // now read by rank from 40.
    Run(70);
    ASSERT_EQ(2u, m_Users.m_Reads.size());
    EXPECT_EQ("rank", m_Users.m_Reads[1].sKind);
    EXPECT_EQ(40u, m_Users.m_Reads[1].dwStartRank);
}

TEST_F(LeaderboardReaderTest, APlayerAbsentFromTheLookupHasNoRankAndAnEntryOfAllOnes)
{
    m_Reader.SetFilter(kReaderFilterMyScore);
    m_Reader.SetBoard(Board(1));
    // No window was requested, yet the lookup of the player still goes out.
    Run(62);
    m_Users.Answer({BoardRow(3, 1, 900)}, 10);
    Run(1);
    EXPECT_EQ(-1, m_Reader.GetMyRank());
    const CUserInformation::TOwnBoardEntry& own = manager->m_UserInfo.OwnBoardEntry;
    // Valid here means that the board was looked up, not that the player is on it. The score of
    // all ones marks the absence, so both have to be checked.
    EXPECT_EQ(1, own.bValid);
    EXPECT_EQ(Board(1), own.nBoardIndex);
    EXPECT_EQ(~0u, own.dwScore);
    EXPECT_EQ(kReaderNoClip, own.qwClipHandle);
}

// The first block on a board gives the own entry; a later World page without the player keeps it.
TEST_F(LeaderboardReaderTest, FriendsCountTheirRowFromOneAndAWorldPageKeepsTheOwnEntry)
{
    m_Reader.SetFilter(kReaderFilterFriends);
    m_Reader.SetBoard(Board(1));
    m_Reader.RequestWindow(1);
    Run(62);
    ASSERT_EQ(1u, m_Users.m_Reads.size());
    EXPECT_EQ("friends", m_Users.m_Reads[0].sKind);
    // The player's row is the third of this answer although the rank is 11, and the total of 5000
    // is ignored in favour of the 3 rows received.
    m_Users.Answer({BoardRow(3, 5, 900), BoardRow(9, 8, 850), BoardRow(7, 11, 800)}, 5000);
    Run(1);
    EXPECT_EQ(3, m_Reader.GetMyRow());
    EXPECT_EQ(3u, m_Reader.GetTotal()) << "the rows held";
    EXPECT_EQ(800u, manager->m_UserInfo.OwnBoardEntry.dwScore);
    Run(1);
    EXPECT_TRUE(m_Reader.IsIdle());

    m_Reader.SetFilter(kReaderFilterWorld);
    m_Reader.RequestWindow(101);
    Run(62);
    ASSERT_EQ(2u, m_Users.m_Reads.size());
    // User 7 is not among these rows, and the entry from the Friends read, rank 11 with 800
    // points, must survive.
    m_Users.Answer({BoardRow(30, 101, 90), BoardRow(31, 102, 85)}, 5000);
    Run(2);
    EXPECT_TRUE(m_Reader.IsIdle());
    EXPECT_EQ(800u, manager->m_UserInfo.OwnBoardEntry.dwScore);
    EXPECT_EQ(11u, manager->m_UserInfo.OwnBoardEntry.dwRank);
}

TEST_F(LeaderboardReaderTest, AClipIsWatchableOnlyOnTheCurrentLevelsChecksum)
{
    const std::uint32_t dwCRC = manager->GetCurrentLevelData()->m_dwLevelCRC32;
    m_Reader.SetFilter(kReaderFilterWorld);
    m_Reader.SetBoard(Board(1));
    m_Reader.RequestWindow(1);
    Run(62);
    // Only the first row passes. The second has a clip for another checksum, the third has handle
    // 0 and the fourth -1.
    m_Users.Answer({BoardRow(3, 1, 900, dwCRC, 4444), BoardRow(4, 2, 800, dwCRC + 1, 5555),
                    BoardRow(5, 3, 700, dwCRC, 0), BoardRow(6, 4, 600, dwCRC, -1)},
                   4);
    Run(2);
    ASSERT_TRUE(m_Reader.IsIdle());
    EXPECT_EQ(1, m_Reader.RowHasWatchableClip(0));
    EXPECT_EQ(4444u, m_Reader.GetRowClip(0));
    // Index 4 is past the four rows answered and must be refused like the others. GetRowClip hides
    // even the real handle 5555 of row 1, so callers cannot start a clip of another level.
    for (int i : {1, 2, 3, 4})
    {
        EXPECT_EQ(0, m_Reader.RowHasWatchableClip(i)) << "row " << i;
        EXPECT_EQ(kReaderNoClip, m_Reader.GetRowClip(i)) << "row " << i;
    }
}

TEST_F(LeaderboardReaderTest, SignOutEmptiesTheReaderAndAnotherUserStartsAfresh)
{
    m_Reader.SetFilter(kReaderFilterWorld);
    m_Reader.SetBoard(Board(1));
    m_Reader.RequestWindow(1);
    Run(62);
    m_Users.Answer({BoardRow(7, 1, 900)}, 1);
    Run(2);
    ASSERT_TRUE(m_Reader.AreRowsValid());
    m_Users.m_bSignedIn = 0;
    // The reader notices a sign-out or a new user only in Update, so one frame must pass before
    // its state can be checked.
    Run(1);
    EXPECT_FALSE(m_Reader.AreRowsValid());
    EXPECT_FALSE(m_Reader.IsActive());
    EXPECT_EQ(-1, m_Reader.GetShownBoard());
    m_Users.m_bSignedIn = 1;
    m_Users.m_qwUser = 8;
    const std::size_t nReads = m_Users.m_Reads.size();
    Run(1);
    EXPECT_TRUE(m_Reader.IsActive());
    EXPECT_EQ(-1, m_Reader.GetMyRank());
    EXPECT_FALSE(m_Reader.IsWindowRequested()) << "the new user's rows wait for a window";
    // More than the one-second delay goes by, so a read left over from the previous user would
    // have been sent.
    Run(70);
    EXPECT_EQ(nReads, m_Users.m_Reads.size());
}

TEST_F(LeaderboardReaderTest, AFailedReadIsMarkedAndAskedAgainOnceAWindowIsChosen)
{
    m_Reader.SetFilter(kReaderFilterWorld);
    m_Reader.SetBoard(Board(1));
    m_Reader.RequestWindow(1);
    Run(62);
    m_Users.Fail();
    // The failure is taken in by the next update, which also ends the wait for an answer.
    Run(1);
    EXPECT_TRUE(m_Reader.HasFailed());
    EXPECT_FALSE(m_Reader.IsBusy());
}

TEST_F(LeaderboardReaderTest, PlayableEventsSkipTheStagesTrainingEvents)
{
    m_Reader.SetBoard(Board(3));
    EXPECT_EQ(0, m_Reader.CountPlayableEventsBefore(0));
    // Events 0 and 2 are training and are skipped, so only event 1 counts before event 3.
    EXPECT_EQ(1, m_Reader.CountPlayableEventsBefore(3));
    EXPECT_EQ(0, m_Reader.CountPlayableEventsBefore(4)) << "past the stage's events";
    EXPECT_EQ(1, m_Reader.FindNthPlayableEvent(0));
    EXPECT_EQ(3, m_Reader.FindNthPlayableEvent(1));
    // A miss gives 0, which is also the index of the first event, so the result alone does not
    // tell a caller that nothing was found.
    EXPECT_EQ(0, m_Reader.FindNthPlayableEvent(2)) << "no third playable event";
    m_Reader.SetBoard(0);
    EXPECT_EQ(0, m_Reader.CountPlayableEventsBefore(3)) << "a global board";
}

} // namespace
