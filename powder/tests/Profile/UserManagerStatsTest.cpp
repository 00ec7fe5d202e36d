// The user manager's stats over the local service: one property per board and id, the boards whose
// score is their own property, the clip property, discarding, a board that cannot take its stats
// waiting while the others go, and reads handed out as one block.

#include "ProfileFixture.h"

#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserManagerSteam.h"
#include "powder/Online/OnlineResults.h"
#include "powder/Online/SteamClient.h"

#include <string>
#include <vector>

namespace
{

class UserManagerStatsTest : public ProfileTest
{
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        // The board infos outlive a single test, so they are emptied and built again, before the
        // lookup below takes an id from them.
        ClearLeaderboardInfos();
        InitLeaderboardInfos();
        eventBoard = static_cast<std::uint32_t>(FindLeaderboardInfo(0, 0, 6).nId);
        // Gives the manager and the client pumps to get their boards ready before a test writes or
        // looks up stats.
        Update(12);
    }
    void Update(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            users.Update();
    }
    std::optional<TBoardEntry> Entry(std::uint32_t id, std::uint32_t account = 0)
    {
        // Reads the row from the store itself, past the manager under test: id to the client's
        // board name, name to store board, board and account to row. The id must be one the client
        // knows, since its board is dereferenced unchecked. A missing store board or row gives an
        // empty result.
        COnlineStore& store = *GetRunningOnlineStore();
        const std::optional<TOnlineBoard> board = store.FindBoard(gSteamClient.FindLeaderboard(id)->m_szName);
        // Account 0 stands for the local user; the store's account is the low 32 bits of the user
        // id.
        if (account == 0)
            account = static_cast<std::uint32_t>(users.GetLocalUserId(0));
        return board ? store.FindEntry(board->boardId, account) : std::nullopt;
    }

    CSteamUserManager users;
    std::uint32_t eventBoard = 0;
};

TEST_F(UserManagerStatsTest, OnePropertyPerBoardAndIdAndTheFlushPostsEveryBoard)
{
    users.BeginStatsSession(1);
    users.WriteStat(eventBoard, 0x20000001, 100);
    // Same board and id as the line above, so 1234 replaces 100. Six writes leave five properties.
    users.WriteStat(eventBoard, 0x20000001, 1234);
    users.WriteStat(eventBoard, 0x20000002, 7);
    users.WriteStat(eventBoard, 0x20000009, 0xCAFEF00D);
    // On board 2 this id is the score, and on board 3 the id ending in 3 is. The value also goes
    // to its usual detail slot, so it is expected twice below.
    users.WriteStat(2, 0x20000002, 500);
    users.WriteStat(3, 0x20000003, 9);
    EXPECT_EQ(5u, users.GetPendingPropertyCount());
    users.EndStatsSession(1);
    EXPECT_EQ(0, users.IsStatsSessionOpen());
    Update(4);

    const std::optional<TBoardEntry> event = Entry(eventBoard);
    ASSERT_TRUE(event);
    EXPECT_EQ(1234, event->score);
    EXPECT_EQ(7, event->details[0]);
    // The value does not fit a positive 32-bit integer, so the row holds the same bits as a
    // negative number.
    EXPECT_EQ(static_cast<std::int32_t>(0xCAFEF00D), event->details[4]);
    EXPECT_EQ(-1, event->details[6]) << "no clip: all ones";
    ASSERT_TRUE(Entry(2));
    EXPECT_EQ(500, Entry(2)->score);
    EXPECT_EQ(500, Entry(2)->details[0]);
    EXPECT_EQ(9, Entry(3)->score);
    EXPECT_EQ(9, Entry(3)->details[1]);
}

TEST_F(UserManagerStatsTest, TheClipPropertyIsAttachedAndADiscardedSessionPostsNothing)
{
    std::uint64_t me = users.GetLocalUserId(0);
    COnlineStore& store = *GetRunningOnlineStore();
    // Shared directly in the store, which gives a real handle without running an upload.
    store.WriteCloudFile(static_cast<std::uint32_t>(me), "clip", "c", 1);
    const std::uint64_t clip = store.ShareCloudFile(static_cast<std::uint32_t>(me), "clip", 0)->handle;

    users.BeginStatsSession(1);
    users.WriteStat(eventBoard, 0x20000001, 50);
    // 0 drops what the session wrote, where 1 flushes it.
    users.EndStatsSession(0);
    Update(4);
    EXPECT_FALSE(Entry(eventBoard));

    users.BeginStatsSession(1);
    users.WriteStat(eventBoard, 0x20000001, 60);
    // The handle is written like any stat but ends up in the row's ugc field, not in a score or
    // detail.
    users.WriteStat(eventBoard, kPropertyClip, clip);
    users.EndStatsSession(1);
    Update(4);
    ASSERT_TRUE(Entry(eventBoard));
    EXPECT_EQ(60, Entry(eventBoard)->score);
    EXPECT_EQ(clip, Entry(eventBoard)->ugc);
}

TEST_F(UserManagerStatsTest, ABoardThatCannotTakeItsStatsWaitsWhileTheOthersFlush)
{
    users.BeginStatsSession(1);
    users.WriteStat(99, 0x20000001, 5);
    users.WriteStat(2, 0x20000002, 40);
    users.EndStatsSession(1);
    // Counted before any pump: ending the session has already taken board 2's property and left
    // the one for board 99.
    EXPECT_EQ(1u, users.GetPendingPropertyCount());
    Update(4);
    EXPECT_EQ(40, Entry(2)->score);
    // Board 99 appears in the catalogue later: the waiting stats reach it.
    for (int e = 7; FindLeaderboardInfo(0, 0, e).nId < 99; ++e)
        ASSERT_LT(e, 200);
    // Two separate waits: first for the property to leave the manager, then for the row to reach
    // the store. Both are bounded so that a failure ends the test instead of hanging it.
    for (int i = 0; i < 300 && users.GetPendingPropertyCount() != 0; ++i)
        Update();
    EXPECT_EQ(0u, users.GetPendingPropertyCount());
    for (int i = 0; i < 400 && !Entry(99); ++i)
        Update();
    ASSERT_TRUE(Entry(99));
    EXPECT_EQ(5, Entry(99)->score);
}

TEST_F(UserManagerStatsTest, AReadGivesOneBlockOnceAndAnEmptyBoardOneEmptyView)
{
    TStatsReadResults* results = nullptr;
    std::uint32_t size = 0;
    // With no read started there is nothing to wait for, which is a different answer from a read
    // still under way.
    EXPECT_EQ(kOnlineNothingToReturn, users.GetReadStatsResults(&results, &size));
    ASSERT_EQ(kOnlinePending, users.ReadStatsByRank(eventBoard, 1, 10, 0, nullptr));
    EXPECT_EQ(kOnlinePending, users.GetReadStatsResults(&results, &size));
    Update();
    ASSERT_EQ(kOnlineDone, users.GetReadStatsResults(&results, &size));
    EXPECT_EQ(1u, results->dwViewCount);
    EXPECT_EQ(eventBoard, results->pViews[0].dwViewId);
    EXPECT_EQ(0u, results->pViews[0].dwRowCount);
    EXPECT_EQ(kOnlineNothingToReturn, users.GetReadStatsResults(&results, &size)) << "handed out once";

    COnlineStore& store = *GetRunningOnlineStore();
    const std::int64_t board = store.FindBoard("Total Views")->boardId;
    // Scores fall from 1000 to 881, so player i has rank i + 1.
    for (int i = 0; i < 120; ++i)
        store.UploadScore(board, store.AddUser("Player" + std::to_string(i) + "WithALongName")->accountId,
                          1000 - i, {i, 0, 0, 0x5246, 77, 0, 0, 0}, false);
    ASSERT_EQ(kOnlinePending, users.ReadStatsByRank(1, 1, 100, 0, nullptr));
    Update();
    ASSERT_EQ(kOnlineDone, users.GetReadStatsResults(&results, &size));
    const TStatsReadView& view = results->pViews[0];
    // The total counts the whole board, though the read asked for 100 rows.
    EXPECT_EQ(120u, view.dwTotalRows);
    ASSERT_EQ(100u, view.dwRowCount);
    // Index 99 is player 99, with rank 100 and score 1000 - 99 = 901.
    const TStatsReadRow& last = view.pRows[99];
    EXPECT_EQ(100u, last.dwRank);
    EXPECT_EQ(901, last.nRating);
    // The name is cut to 15 characters.
    EXPECT_STREQ("Player99WithALo", last.szName);
    ASSERT_EQ(8u, last.dwColumnCount);
    EXPECT_EQ(1, last.pColumns[0].wColumnId);
    EXPECT_EQ(99, last.pColumns[0].nValue);
    EXPECT_EQ(5, last.pColumns[4].wColumnId);
    EXPECT_EQ(77, last.pColumns[4].nValue);
    // Column ids are not positions: index 0 has id 1 and index 4 has id 5, but the last one, for
    // the clip, has id 32.
    EXPECT_EQ(32, last.pColumns[7].wColumnId);
    EXPECT_EQ(-1, last.pColumns[7].nValue) << "no clip";
}

TEST_F(UserManagerStatsTest, AReadWaitsABoundedTimeForALostDownloadThenFails)
{
    SetRunningOnlineFailure("downloadscores", EOnlineFailure::NeverDelivered);
    ASSERT_EQ(kOnlinePending, users.ReadStatsByRank(1, 1, 10, 0, nullptr));
    const auto start = std::chrono::steady_clock::now();
    // The second read first waits for the lost one, inside this call, and then gives up without
    // starting.
    EXPECT_EQ(kOnlineFailed, users.ReadStatsFriends(1, 0, nullptr));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(CSteamUserManager::kLongestReadWaitMs));
    // The first read was not dropped by the failed second one; it still counts as under way.
    EXPECT_EQ(kOnlinePending, users.GetReadStatsResults(nullptr, nullptr));
}

} // namespace
