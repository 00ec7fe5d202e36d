// The local service's leaderboards: finding boards, ranks and ties, the three kinds of download,
// keeping the best against forcing, attached files, injected failures and two connections on one
// root.

#include "CallResultRecorder.h"
#include "LocalServiceFixture.h"

#include "platform/steam/OnlineStore.h"

#include <string>
#include <vector>

namespace
{

class LeaderboardServiceTest : public LocalServiceTest
{
protected:
    SteamLeaderboard_t FindBoard(const char* name)
    {
        CCallResultRecorder<LeaderboardFindResult_t> found;
        found.Set(SteamUserStats()->FindOrCreateLeaderboard(name, k_ELeaderboardSortMethodDescending,
                                                            k_ELeaderboardDisplayTypeNumeric));
        Pump(config.nLatency);
        return found.value && found.value->m_bLeaderboardFound ? found.value->m_hSteamLeaderboard : 0;
    }
    std::optional<LeaderboardScoreUploaded_t>
    Upload(SteamLeaderboard_t board, int32 score, std::vector<int32> details,
           ELeaderboardUploadScoreMethod method = k_ELeaderboardUploadScoreMethodKeepBest)
    {
        CCallResultRecorder<LeaderboardScoreUploaded_t> uploaded;
        uploaded.Set(SteamUserStats()->UploadLeaderboardScore(board, method, score, details.data(),
                                                              static_cast<int>(details.size())));
        Pump(config.nLatency);
        return uploaded.value;
    }
    // The rows of a download as (account, rank, score).
    struct TRow
    {
        std::uint32_t account;
        int32 rank;
        int32 score;
        bool operator==(const TRow&) const = default;
    };
    std::vector<TRow> Download(SteamLeaderboard_t board, ELeaderboardDataRequest kind, int start, int end)
    {
        CCallResultRecorder<LeaderboardScoresDownloaded_t> downloaded;
        downloaded.Set(SteamUserStats()->DownloadLeaderboardEntries(board, kind, start, end));
        Pump(config.nLatency);
        std::vector<TRow> rows;
        if (!downloaded.value)
            return rows;
        for (int i = 0; i < downloaded.value->m_cEntryCount; ++i)
        {
            LeaderboardEntry_t entry{};
            int32 details[8] = {};
            EXPECT_TRUE(SteamUserStats()->GetDownloadedLeaderboardEntry(
                downloaded.value->m_hSteamLeaderboardEntries, i, &entry, details, 8));
            rows.push_back(TRow{entry.m_steamIDUser.GetAccountID(), entry.m_nGlobalRank, entry.m_nScore});
        }
        return rows;
    }
    // `count` other players with scores count, count - 1, ... 1; their accounts in that order.
    std::vector<std::uint32_t> Seed(SteamLeaderboard_t board, int count)
    {
        COnlineStore& store = *GetRunningOnlineStore();
        std::vector<std::uint32_t> accounts;
        for (int i = 0; i < count; ++i)
        {
            const std::uint32_t account = store.AddUser("Seed" + std::to_string(i))->accountId;
            store.UploadScore(static_cast<std::int64_t>(board), account, count - i, {i}, false);
            accounts.push_back(account);
        }
        return accounts;
    }
    std::uint32_t Me() { return SteamUser()->GetSteamID().GetAccountID(); }
};

TEST_F(LeaderboardServiceTest, ABoardIsFoundByNameWithoutRegardToCaseAndKeepsItsHandle)
{
    ASSERT_TRUE(Start());
    const SteamLeaderboard_t board = FindBoard("Part 1 - Stage 1 - Event 7");
    ASSERT_NE(0u, board);
    EXPECT_EQ(board, FindBoard("part 1 - stage 1 - event 7"));
    EXPECT_STREQ("Part 1 - Stage 1 - Event 7", SteamUserStats()->GetLeaderboardName(board));
    EXPECT_NE(board, FindBoard("Total Views"));
    EXPECT_EQ(0u, FindBoard(std::string(128, 'x').c_str()));
    EXPECT_STREQ("", SteamUserStats()->GetLeaderboardName(board + 100));
}

TEST_F(LeaderboardServiceTest, EqualScoresRankTheEarlierFirst)
{
    ASSERT_TRUE(Start());
    const SteamLeaderboard_t board = FindBoard("Ties");
    COnlineStore& store = *GetRunningOnlineStore();
    const std::uint32_t early = store.AddUser("Early")->accountId;
    store.UploadScore(static_cast<std::int64_t>(board), early, 500, {}, false);
    const std::optional<LeaderboardScoreUploaded_t> mine = Upload(board, 500, {1});
    ASSERT_TRUE(mine && mine->m_bSuccess);
    EXPECT_EQ(2, mine->m_nGlobalRankNew);
    const std::uint32_t late = store.AddUser("Late")->accountId;
    store.UploadScore(static_cast<std::int64_t>(board), late, 500, {}, false);
    EXPECT_EQ((std::vector<TRow>{{early, 1, 500}, {Me(), 2, 500}, {late, 3, 500}}),
              Download(board, k_ELeaderboardDataRequestGlobal, 1, 10));
}

TEST_F(LeaderboardServiceTest, DownloadsGiveGlobalRangesTheRanksAroundTheUserAndFriends)
{
    ASSERT_TRUE(Start());
    const SteamLeaderboard_t board = FindBoard("Big");
    const std::vector<std::uint32_t> others = Seed(board, 250);
    EXPECT_EQ(250, SteamUserStats()->GetLeaderboardEntryCount(board));

    const std::vector<TRow> top = Download(board, k_ELeaderboardDataRequestGlobal, 1, 100);
    ASSERT_EQ(100u, top.size());
    EXPECT_EQ((TRow{others[0], 1, 250}), top.front());
    EXPECT_EQ((TRow{others[99], 100, 151}), top.back());
    EXPECT_EQ(1u, Download(board, k_ELeaderboardDataRequestGlobal, 250, 300).size());
    EXPECT_TRUE(Download(board, k_ELeaderboardDataRequestGlobal, 10, 9).empty());

    // Without an entry of the user's, nothing is around it.
    EXPECT_TRUE(Download(board, k_ELeaderboardDataRequestGlobalAroundUser, -4, 5).empty());
    Upload(board, 126, {});
    const std::vector<TRow> around = Download(board, k_ELeaderboardDataRequestGlobalAroundUser, -4, 5);
    ASSERT_EQ(10u, around.size());
    // Equal to the seeded 126, set later: one rank below it.
    EXPECT_EQ(122, around.front().rank);
    EXPECT_EQ((TRow{Me(), 126, 126}), around[4]);
    EXPECT_EQ((std::vector<TRow>{{Me(), 126, 126}}),
              Download(board, k_ELeaderboardDataRequestGlobalAroundUser, 0, 0));
    // Near the top the window moves down to keep its size.
    Upload(board, 1000, {});
    const std::vector<TRow> first = Download(board, k_ELeaderboardDataRequestGlobalAroundUser, -4, 5);
    ASSERT_EQ(10u, first.size());
    EXPECT_EQ((TRow{Me(), 1, 1000}), first.front());

    COnlineStore& store = *GetRunningOnlineStore();
    store.AddFriends(Me(), others[3]);
    store.AddFriends(Me(), others[200]);
    const std::uint32_t noEntry = store.AddUser("NoEntry")->accountId;
    store.AddFriends(Me(), noEntry);
    EXPECT_EQ((std::vector<TRow>{{Me(), 1, 1000}, {others[3], 5, 247}, {others[200], 202, 50}}),
              Download(board, k_ELeaderboardDataRequestFriends, 0, 100));
}

TEST_F(LeaderboardServiceTest, KeepBestKeepsABetterEntryAndForceReplacesItDroppingItsClip)
{
    ASSERT_TRUE(Start());
    const SteamLeaderboard_t board = FindBoard("Keep");
    COnlineStore& store = *GetRunningOnlineStore();
    const auto id = static_cast<std::int64_t>(board);
    ASSERT_TRUE(Upload(board, 300, {1, 2, 3})->m_bScoreChanged);
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("clip", "bytes", 5));
    const std::optional<TSharedFile> clip = store.ShareCloudFile(Me(), "clip", 0);
    ASSERT_TRUE(clip && store.AttachFile(id, Me(), clip->handle));

    struct Case
    {
        int32 score;
        ELeaderboardUploadScoreMethod method;
        bool bChanged;
        int32 storedScore;
        std::uint64_t storedClip;
        std::vector<std::int32_t> storedDetails;
    };
    const Case cases[] = {
        {200, k_ELeaderboardUploadScoreMethodKeepBest, false, 300, clip->handle, {1, 2, 3}},
        {300, k_ELeaderboardUploadScoreMethodKeepBest, false, 300, clip->handle, {1, 2, 3}},
        {200, k_ELeaderboardUploadScoreMethodForceUpdate, true, 200, 0, {200}},
        {250, k_ELeaderboardUploadScoreMethodKeepBest, true, 250, 0, {250}},
    };
    for (const Case& c : cases)
    {
        const std::optional<LeaderboardScoreUploaded_t> uploaded =
            Upload(board, c.score, {c.score}, c.method);
        ASSERT_TRUE(uploaded && uploaded->m_bSuccess) << c.score;
        EXPECT_EQ(c.bChanged, uploaded->m_bScoreChanged != 0) << c.score;
        const std::optional<TBoardEntry> entry = store.FindEntry(id, Me());
        EXPECT_EQ(c.storedScore, entry->score) << c.score;
        EXPECT_EQ(c.storedClip, entry->ugc) << c.score;
        EXPECT_EQ(c.storedDetails, std::vector<std::int32_t>(entry->details.begin(), entry->details.end()))
            << c.score;
    }
}

TEST_F(LeaderboardServiceTest, AClipIsAttachedOnlyToTheUsersOwnEntryWithItsOwnFile)
{
    ASSERT_TRUE(Start());
    const SteamLeaderboard_t board = FindBoard("Attach");
    COnlineStore& store = *GetRunningOnlineStore();
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("clip", "bytes", 5));
    const std::uint64_t mine = store.ShareCloudFile(Me(), "clip", 0)->handle;
    const std::uint32_t other = store.AddUser("Other")->accountId;
    ASSERT_TRUE(store.WriteCloudFile(other, "theirs", "xyz", 3));
    const std::uint64_t theirs = store.ShareCloudFile(other, "theirs", 0)->handle;

    const auto attach = [&](UGCHandle_t handle)
    {
        CCallResultRecorder<LeaderboardUGCSet_t> set;
        set.Set(SteamUserStats()->AttachLeaderboardUGC(board, handle));
        Pump();
        return set.value ? set.value->m_eResult : EResult{};
    };
    EXPECT_EQ(k_EResultFail, attach(mine)) << "no entry yet";
    Upload(board, 10, {});
    EXPECT_EQ(k_EResultAccessDenied, attach(theirs));
    EXPECT_EQ(k_EResultFileNotFound, attach(12345));
    EXPECT_EQ(k_EResultOK, attach(mine));
    EXPECT_EQ(mine, store.FindEntry(static_cast<std::int64_t>(board), Me())->ugc);
}

TEST_F(LeaderboardServiceTest, AnInjectedFailureChangesNothingAndFailsAsItsModeSays)
{
    struct Case
    {
        EOnlineFailure mode;
        bool bCall;
        int results;
        bool bIOFailure;
    };
    const Case cases[] = {
        {EOnlineFailure::NoCall, false, 0, false},
        {EOnlineFailure::IOFailure, true, 1, true},
        {EOnlineFailure::BadResult, true, 1, false},
        {EOnlineFailure::NeverDelivered, true, 0, false},
    };
    for (const Case& c : cases)
    {
        for (const char* kind : {"findboard", "uploadscore", "downloadscores", "attachugc"})
        {
            config.failures = {{kind, c.mode}};
            ASSERT_TRUE(Start());
            const std::string which = std::string(kind) + " mode " + std::to_string(static_cast<int>(c.mode));
            ISteamUserStats& stats = *SteamUserStats();
            COnlineStore& store = *GetRunningOnlineStore();
            const std::int64_t board = store.FindOrCreateBoard("Board", 2, 1)->boardId;
            const auto handle = static_cast<SteamLeaderboard_t>(board);
            store.UploadScore(board, Me(), 5, {}, false);
            SteamAPICall_t call = k_uAPICallInvalid;
            bool bSucceeded = false;
            if (std::string(kind) == "findboard")
            {
                CCallResultRecorder<LeaderboardFindResult_t> r;
                r.Set(call = stats.FindOrCreateLeaderboard("New", k_ELeaderboardSortMethodDescending,
                                                           k_ELeaderboardDisplayTypeNumeric));
                Pump(10);
                EXPECT_EQ(c.results, r.count) << which;
                EXPECT_EQ(c.bIOFailure, r.bIOFailure) << which;
                bSucceeded = r.value && r.value->m_bLeaderboardFound;
                EXPECT_FALSE(store.FindBoard("New")) << which;
            }
            else if (std::string(kind) == "uploadscore")
            {
                CCallResultRecorder<LeaderboardScoreUploaded_t> r;
                r.Set(call = stats.UploadLeaderboardScore(handle, k_ELeaderboardUploadScoreMethodForceUpdate,
                                                          9, nullptr, 0));
                Pump(10);
                EXPECT_EQ(c.results, r.count) << which;
                EXPECT_EQ(c.bIOFailure, r.bIOFailure) << which;
                bSucceeded = r.value && r.value->m_bSuccess;
                EXPECT_EQ(5, store.FindEntry(board, Me())->score) << which;
            }
            else if (std::string(kind) == "downloadscores")
            {
                CCallResultRecorder<LeaderboardScoresDownloaded_t> r;
                r.Set(call =
                          stats.DownloadLeaderboardEntries(handle, k_ELeaderboardDataRequestGlobal, 1, 10));
                Pump(10);
                EXPECT_EQ(c.results, r.count) << which;
                EXPECT_EQ(c.bIOFailure, r.bIOFailure) << which;
                bSucceeded = r.value && r.value->m_cEntryCount > 0;
            }
            else
            {
                ASSERT_TRUE(SteamRemoteStorage()->FileWrite("clip", "bytes", 5));
                const std::uint64_t clip = store.ShareCloudFile(Me(), "clip", 0)->handle;
                CCallResultRecorder<LeaderboardUGCSet_t> r;
                r.Set(call = stats.AttachLeaderboardUGC(handle, clip));
                Pump(10);
                EXPECT_EQ(c.results, r.count) << which;
                EXPECT_EQ(c.bIOFailure, r.bIOFailure) << which;
                bSucceeded = r.value && r.value->m_eResult == k_EResultOK;
                EXPECT_EQ(0u, store.FindEntry(board, Me())->ugc) << which;
            }
            EXPECT_EQ(c.bCall, call != k_uAPICallInvalid) << which;
            EXPECT_FALSE(bSucceeded) << which;
        }
    }
}

TEST_F(LeaderboardServiceTest, LoggedOffNoBoardCallIsMade)
{
    config.state = EOnlineState::LoggedOff;
    ASSERT_TRUE(Start());
    EXPECT_EQ(k_uAPICallInvalid,
              SteamUserStats()->FindOrCreateLeaderboard("B", k_ELeaderboardSortMethodDescending,
                                                        k_ELeaderboardDisplayTypeNumeric));
    EXPECT_EQ(k_uAPICallInvalid,
              SteamUserStats()->DownloadLeaderboardEntries(1, k_ELeaderboardDataRequestGlobal, 1, 1));
    EXPECT_EQ(k_uAPICallInvalid, SteamRemoteStorage()->FileShare("a"));
}

TEST_F(LeaderboardServiceTest, TwoConnectionsOnOneRootShareBoardsAndFiles)
{
    config.bInMemoryDatabase = false;
    ASSERT_TRUE(Start());
    const SteamLeaderboard_t board = FindBoard("Shared");
    Upload(board, 77, {1, 2});
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("clip", "bytes", 5));
    CCallResultRecorder<RemoteStorageFileShareResult_t> shared;
    shared.Set(SteamRemoteStorage()->FileShare("clip"));
    Pump();
    ASSERT_TRUE(shared.value && shared.value->m_eResult == k_EResultOK);

    COnlineStore second;
    std::string error;
    ASSERT_TRUE(second.Open(config.root, false, error)) << error;
    const std::optional<TOnlineBoard> seen = second.FindBoard("shared");
    ASSERT_TRUE(seen);
    const std::vector<TBoardEntry> rows = second.ListEntries(seen->boardId, 1, 10);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(77, rows[0].score);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2}),
              std::vector<std::int32_t>(rows[0].details.begin(), rows[0].details.end()));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(second.ReadSharedFile(*second.FindSharedFile(shared.value->m_hFile), bytes));
    EXPECT_EQ("bytes", std::string(bytes.begin(), bytes.end()));
    // The second one writes while the first holds its connection open.
    const std::uint32_t rival = second.AddUser("Rival")->accountId;
    ASSERT_TRUE(second.UploadScore(seen->boardId, rival, 99, {}, false));
    EXPECT_EQ((std::vector<TRow>{{rival, 1, 99}, {Me(), 2, 77}}),
              Download(board, k_ELeaderboardDataRequestGlobal, 1, 5));
}

} // namespace
