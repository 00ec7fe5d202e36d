// An event's result in the profile: the stars a run earns, the totals, merged stars, the bests a
// commit keeps, the boards a commit posts, the clip metadata and the clip download's bookkeeping.

#include "ProfileFixture.h"

#include "powder/App/GameLevelData.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserManagerSteam.h"
#include "powder/Online/OnlineResults.h"
#include "powder/Online/SteamClient.h"

#include <string>
#include <vector>

namespace
{

// Follows a run from its figures to the stored record, the leaderboards and the shared clip. Most
// tests use Play() to write, load and select one event, put the run's figures into the record's
// Last fields by hand, and then call the profile's steps: evaluating stars, finishing the event,
// merging stars, committing. A commit saves, and with a stats session open it leaves StatsPending
// set; UpdateUGC() later flushes the stats once no upload is in the way. Tests that install their
// own user manager put the previous one back before theirs is destroyed.
class ProfileResultsTest : public ProfileTest
{
protected:
    // One event of the given kind and star targets, selected.
    CUserLevelPerformance& Play(const std::string& attributes)
    {
        // The same event folder is written on each call, so a test may call this again with other
        // attributes and should then use the newly returned record.
        Event(1, 1, 1, attributes);
        Load();
        manager->SelectTheme(0);
        manager->SelectStage(0);
        manager->SelectEvent(0);
        return *Profile().GetCurrentLevelRecord();
    }
};

TEST_F(ProfileResultsTest, TheStarsOfARunFollowTheEventsKindAndTargets)
{
    struct Case
    {
        const char* what;
        int targetType;
        std::uint32_t stunts;
        std::uint32_t score;
        int stars;
    };
    // Type 20 is judged by stunts alone: 4 stunts miss the second target of 5 even with 999999
    // points. Type 50 is judged by score alone: 499 misses 500 despite 99 stunts, and 900 meets
    // the third target exactly, so targets are inclusive. Type 10 gives all three stars for a run
    // with no score and no stunts.
    const Case cases[] = {
        {"Master Shots, 4 stunts", 20, 4, 999999, 1},
        {"Master Shots, 5 stunts", 20, 5, 0, 2},
        {"Master Shots, 8 stunts", 20, 8, 0, 3},
        {"training", 10, 0, 0, 3},
        {"score event below the second target", 50, 99, 499, 1},
        {"score event at the third target", 50, 0, 900, 3},
    };
    for (const Case& c : cases)
    {
        CUserLevelPerformance& level =
            Play("TargetType=\"" + std::to_string(c.targetType) +
                 "\" ScoreTarget_1Stars=\"1\" ScoreTarget_2Stars=\"" + (c.targetType == 20 ? "5" : "500") +
                 "\" ScoreTarget_3Stars=\"" + (c.targetType == 20 ? "8" : "900") + "\"");
        level.LastStunts = c.stunts;
        level.LastScore = c.score;
        // The value -1 is neither of the two possible answers, so a flag left unwritten would fail
        // the checks below.
        int star2 = -1;
        int star3 = -1;
        EXPECT_EQ(c.stars, Profile().EvaluateLevelStars(&star2, &star3)) << c.what;
        EXPECT_EQ(c.stars >= 2 ? 1 : 0, star2) << c.what;
        EXPECT_EQ(c.stars == 3 ? 1 : 0, star3) << c.what;
    }
}

TEST_F(ProfileResultsTest, TotalsHeldStarsAndBestTimes)
{
    CUserLevelPerformance& level = Play("TargetType=\"50\"");
    CUserInformation& profile = Profile();
    CSteamUserManager users;
    IUserManager* previous = SetUserManager(&users);

    // Whole hundreds of the score go into the total and the rest is dropped: 199 adds 1.
    level.LastScore = 199;
    profile.TotalScore = 0;
    // Without a scene the run's figures are those already in the record.
    profile.OnEventFinished();
    EXPECT_EQ(1u, profile.TotalScore);
    // One short of the mark, so that a run of 100 points adds 1 and lands exactly on 10,000,000,
    // where the achievement must be held by the store.
    profile.TotalScore = 9999999;
    level.LastScore = 100;
    profile.OnEventFinished();
    EXPECT_EQ(10000000u, profile.TotalScore);
    std::uint64_t me = 0;
    SteamGetLocalUser(&me);
    EXPECT_TRUE(
        GetRunningOnlineStore()->IsAchieved(static_cast<std::uint32_t>(me), "ACHIEVEMENT_BILLIONAIRE"));
    SetUserManager(previous);

    // The record already holds star 2 and the run earned stars 1 and 2, so only star 1 is new and
    // the total grows by one.
    level.Star2 = 1;
    level.RunStar1 = level.RunStar2 = 1;
    const std::uint32_t stars = profile.TotalStars;
    profile.MergeLevelStars();
    EXPECT_EQ(stars + 1, profile.TotalStars) << "the held second star adds nothing";

    struct Step
    {
        std::uint32_t lastTime;
        std::uint32_t lastScore;
        std::uint32_t bestTime;
        int newBest;
    };
    // Time and score both improve in the first and last rows, and neither does in the two between.
    // An equal score of 300 is no new best, and a time of 0 is not taken as one although it is
    // below 45000.
    const Step steps[] = {
        {45000, 300, 45000, 1}, {50000, 300, 45000, 0}, {0, 200, 45000, 0}, {44000, 301, 44000, 1}};
    for (const Step& step : steps)
    {
        level.LastTime = step.lastTime;
        level.LastScore = step.lastScore;
        EXPECT_EQ(step.newBest, profile.CommitLevelResults(0)) << step.lastTime;
        EXPECT_EQ(step.bestTime, level.BestTime) << step.lastTime;
        EXPECT_EQ(step.newBest, level.NewRecordFlags[4]) << step.lastTime;
    }
}

TEST_F(ProfileResultsTest, ACommitSavesAndPostsTheThreeGlobalBoardsWhenAStatsSessionIsOpen)
{
    CUserLevelPerformance& level = Play("TargetType=\"50\"");
    CSteamUserManager users;
    IUserManager* previous = SetUserManager(&users);
    ClearLeaderboardInfos();
    InitLeaderboardInfos();
    // The user manager does its work in steps, so it gets several updates here before anything is
    // committed, and more after the flush before the store is read.
    for (int i = 0; i < 8; ++i)
        users.Update();
    CUserInformation& profile = Profile();
    profile.TotalScore = 1234;
    profile.TotalStunts = 56;
    level.LastCombo = 7;
    level.LastScore = 10;

    // No stats attempt open: the commit saves and flushes nothing.
    EXPECT_EQ(1, profile.CommitLevelResults(1));
    EXPECT_EQ(0, profile.StatsPending);
    EXPECT_EQ(1u, CloudFiles().count("savegame.dat"));
    EXPECT_EQ(1, level.Complete);

    // The manager's serials and the user manager's session together make an open stats attempt, so
    // the next commit leaves the stats pending where the first one did not.
    manager->m_nStatsSessionSerial = 1;
    manager->m_nPendingAttemptSerial = -1;
    users.BeginStatsSession(1);
    // A score of 20 beats the 10 committed above, so this run is a new best as well.
    level.LastScore = 20;
    profile.CommitLevelResults(1);
    EXPECT_EQ(1, profile.StatsPending);
    // The clip update flushes the stats once no upload is outstanding.
    profile.ReadyToFlush = 1;
    profile.UpdateUGC();
    EXPECT_EQ(0, profile.StatsPending);
    for (int i = 0; i < 6; ++i)
        users.Update();
    COnlineStore& store = *GetRunningOnlineStore();
    // User ids are 64 bits wide, while the store finds its entries by the low 32 bits, which the
    // cast keeps.
    const std::uint32_t me = static_cast<std::uint32_t>(users.GetLocalUserId(0));
    const auto score = [&](const char* board)
    { return store.FindEntry(store.FindBoard(board)->boardId, me)->score; };
    // "Total Views" carries the profile's TotalScore. The combo of 7 was only set as the run's
    // LastCombo, so it reaches its board by way of the commit.
    EXPECT_EQ(1234, score("Total Views"));
    EXPECT_EQ(56, score("Total Stunts"));
    EXPECT_EQ(7, score("Best Combo Ever"));
    SetUserManager(previous);
}

TEST_F(ProfileResultsTest, TheRunsClipIsSharedWhenItCanBeTheBoardsBest)
{
    CUserInformation& profile = Profile();
    struct Case
    {
        const char* what;
        int board;
        std::int32_t best;
        std::uint32_t bestCRC;
        std::uint64_t bestClip;
        std::uint32_t score;
        bool bShare;
    };
    // Stands for a usable handle, which is one that is neither 0 nor kNoHandle.
    constexpr std::uint64_t kClip = 0x1234;
    // The clip is held back when the tracked best is higher, was made on the same level CRC and
    // has a usable handle: 400 against 500 in row one. Each of the next five rows changes one of
    // these and shares. The last two have no best known at all and are still refused, because a
    // board other than the tracked one rules sharing out.
    const Case cases[] = {
        {"a lower score on the same level with a clip", 4, 500, 0xC0DE, kClip, 400, false},
        {"the level's CRC differs", 4, 500, 0xBAD, kClip, 400, true},
        {"no best known", 4, -1, 0xC0DE, kClip, 400, true},
        {"an equal score", 4, 500, 0xC0DE, kClip, 500, true},
        {"the best has handle 0", 4, 500, 0xC0DE, 0, 400, true},
        {"the best has no handle", 4, 500, 0xC0DE, CUserInformation::kNoHandle, 400, true},
        {"the board is not the tracked one", 5, -1, 0xC0DE, kClip, 400, false},
        {"no board", -1, -1, 0xC0DE, kClip, 400, false},
    };
    for (const Case& c : cases)
    {
        // The three TrackedBest values describe the best entry of this board only, number 4.
        profile.m_LBIForCurrentSession.nId = 4;
        profile.TrackedBestScore = c.best;
        profile.TrackedBestLevelCRC = c.bestCRC;
        profile.TrackedBestClip = c.bestClip;
        EXPECT_EQ(c.bShare, profile.ShouldShareRunClip(c.board, c.score, 0xC0DE)) << c.what;
    }
}

TEST_F(ProfileResultsTest, AFailedUpdateIsUploadedAgainAndASignOutAbortsTheUploadButNotTheStats)
{
    CUserInformation& profile = Profile();
    // Result 2: the stats wait for the new upload, which the next update starts (it fails here, with
    // no run to share, and the stats then go without a handle).
    profile.StatsPending = 1;
    profile.ReadyToFlush = 0;
    profile.UploadInProgress = 1;
    profile.UGCIDRequestDone(2);
    EXPECT_EQ(1, profile.RetryAsNewUpload);
    EXPECT_EQ(0, profile.ReadyToFlush);
    EXPECT_EQ(1, profile.StatsPending);
    profile.UpdateUGC();
    EXPECT_EQ(0, profile.RetryAsNewUpload);
    EXPECT_EQ(1, profile.UploadFailed);
    EXPECT_EQ(0, profile.StatsPending) << "flushed without a handle";

    // The second half starts over with an upload still under way, and with a handle report due,
    // when the user is signed out.
    profile.StatsPending = 1;
    profile.ReadyToFlush = 0;
    profile.UploadInProgress = 1;
    profile.UploadFailed = 0;
    profile.HandleToReport = 1;
    // The local service is stopped, given the logged-off state and started again; the fixture's
    // TearDown() shuts down this second start.
    SteamShutdown();
    config.state = EOnlineState::LoggedOff;
    SetLocalServiceConfig(&config);
    ASSERT_EQ(1, SteamInitialize());
    // With the user signed out, the update itself marks the upload as failed and drops the handle
    // report, while the pending stats still go out.
    profile.UpdateUGC();
    EXPECT_EQ(0, profile.UploadInProgress);
    EXPECT_EQ(1, profile.UploadFailed);
    EXPECT_EQ(0, profile.HandleToReport);
    EXPECT_EQ(0, profile.StatsPending) << "flushed without a handle";
}

TEST_F(ProfileResultsTest, TheClipMetadataRecord)
{
    Event(1, 1, 1);
    for (int e = 1; e <= 5; ++e)
        Event(2, 1, e);
    Load();
    // Event() numbers folders from 1 and selection counts from 0, so the fifth event of the second
    // theme is 1, 0, 4.
    manager->SelectTheme(1);
    manager->SelectStage(0);
    manager->SelectEvent(4);
    CUserLevelPerformance& level = *Profile().GetCurrentLevelRecord();
    level.LastScore = 12345;
    level.LastCombo = 7;
    level.LastStunts = 20;
    level.Trophy[0] = 1;
    CMemoryStream record;
    Profile().WriteClipMetadata(record, 1000, 1, 3);
    // Numbers are stored low byte first: E8 03 00 00 is the 1000 passed in, and 39 30 00 00 is
    // 0x3039, the score of 12345. The combo of 7 and the 20 stunts follow as 16-bit values.
    const unsigned char expected[24] = {0xE8, 0x03, 0, 0, 0x1F, 0, 0,  0, 35, 0, 0, 0,
                                        0x39, 0x30, 0, 0, 7,    0, 20, 0, 1,  0, 4, 0};
    ASSERT_EQ(24u, record.GetSize());
    EXPECT_EQ(0, std::memcmp(expected, record.GetData(), 24));
}

TEST_F(ProfileResultsTest, ADownloadIsAskedOnceAndACancelledOneIsNotCreditedToTheNext)
{
    CUserInformation& profile = Profile();
    CMemoryStream raw;
    raw.SetSize(5);
    std::memcpy(raw.GetData(), "clip!", 5);
    std::uint64_t handle = 0;
    // The handle is passed by address and filled in later, so the variable has to outlive the
    // upload.
    ASSERT_EQ(kOnlineDone, SteamUGCUpload(0, "clip", nullptr, &raw, nullptr, &handle, nullptr, 0));
    // Compression must be finished before the update can complete the upload and deliver the
    // handle.
    gSteamClient.WaitForUploadCompression();
    SteamUpdate();
    ASSERT_NE(0u, handle);
    // The buffer can be reused because the first upload has completed. Both clips are five bytes
    // long but differ in content, so the final check can tell which one arrived.
    std::memcpy(raw.GetData(), "other", 5);
    std::uint64_t other = 0;
    ASSERT_EQ(kOnlineDone, SteamUGCUpload(0, "other", nullptr, &raw, nullptr, &other, nullptr, 0));
    gSteamClient.WaitForUploadCompression();
    SteamUpdate();

    // A refused request has to clear RequestedClip, since a request still outstanding blocks the
    // next one.
    EXPECT_EQ(0, profile.RequestClipDownload(0)) << "refused by the service: nothing is left requested";
    EXPECT_EQ(CUserInformation::kNoHandle, profile.RequestedClip);
    ASSERT_EQ(1, profile.RequestClipDownload(handle));
    EXPECT_EQ(0, profile.RequestClipDownload(handle)) << "one at a time";
    // The cancelled request has had no update yet, so its answer may still come in during the
    // updates below. It must not be taken for the second clip's.
    profile.CancelClipDownload();
    ASSERT_EQ(1, profile.RequestClipDownload(other));
    SteamUpdate();
    SteamUpdate();
    ASSERT_NE(nullptr, profile.GetDownloadedClip());
    EXPECT_EQ(other, profile.DownloadedClip);
    EXPECT_EQ("other", std::string(reinterpret_cast<const char*>(profile.GetDownloadedClip()->GetData()), 5));
    profile.ReleaseDownloadedClip();
    EXPECT_EQ(nullptr, profile.GetDownloadedClip());
}

} // namespace
