// The game's client of the online service and its user manager, over the local service: the client's
// bounds and conversions with the leaderboard catalogue in one table, the service's states, the
// overlay, achievements by number and the rich presence.

#include "ProfileFixture.h"

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "platform/win32/SystemTime.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserManagerSteam.h"
#include "powder/Online/SteamClient.h"

#include <functional>
#include <string>

namespace
{

// Exercises the online client's free functions and CSteamUserManager against a service that runs
// locally and is set up through the fixture's config. A changed config is applied by shutting the
// service down, setting the config and starting it again, in that order. Results are judged by
// return values, by the running store's contents and by counting lines in debug.txt, which is
// restarted where old lines would disturb the count. The last test covers the answers IUserManager
// itself gives when nothing overrides them.
class SteamClientTest : public ProfileTest
{
protected:
    // Writes straight to the storage interface and not through SteamWriteCloudFile, so the size
    // limit under test is the one applied when reading.
    bool WriteCloud(const char* name, std::size_t size)
    {
        const std::string bytes(size, 'b');
        return SteamRemoteStorage()->FileWrite(name, bytes.data(), static_cast<int32>(size));
    }
    std::string Log() { return testkit::ReadWholeFile(folder.Path() / "debug.txt"); }
    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        // The search resumes one character after each hit, so overlapping matches count too; the
        // log phrases used here cannot overlap themselves.
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

TEST_F(SteamClientTest, BoundsConversionsAndTheLeaderboardCatalogue)
{
    constexpr std::size_t k16MB = 16 * 1024 * 1024;
    CMemoryStream stream;
    char hex[64];
    // The remaining 22 bytes are zero, which is why the encoded text starts with AB0100.
    const unsigned char bytes24[24] = {0xAB, 0x01};
    struct Case
    {
        const char* what;
        std::function<bool()> holds;
    };
    // The cases run in order and share state. The leaderboard cases at the end build on one table:
    // it grows to four rows, then five, and the later ones rely on that.
    const Case cases[] = {
        {"a cloud file of exactly 16 MB is read whole",
         [&]
         {
             return WriteCloud("big.bin", k16MB) && SteamReadCloudFile("big.bin", &stream) &&
                    stream.GetSize() == k16MB;
         }},
        {"one byte more is refused",
         [&] { return WriteCloud("big.bin", k16MB + 1) && !SteamReadCloudFile("big.bin", &stream); }},
        {"an existing empty file is refused",
         [&] {
             return SteamRemoteStorage()->FileWrite("empty.bin", "", 0) &&
                    !SteamReadCloudFile("empty.bin", &stream);
         }},
        {"a missing file is refused", [&] { return !SteamReadCloudFile("missing.bin", &stream); }},
        {"an empty stream is not written",
         [&]
         {
             CMemoryStream empty;
             return !SteamWriteCloudFile("never.bin", &empty) &&
                    !SteamRemoteStorage()->FileExists("never.bin");
         }},
        {"24 bytes need 49 characters to be written in hexadecimal",
         [&]
         {
             // 24 bytes make 48 digits plus the terminator. With room for 48 the buffer must be
             // left as it was, not filled with a shortened text.
             std::strcpy(hex, "untouched");
             HexEncode(bytes24, 24, hex, 48);
             const bool untouched = std::string(hex) == "untouched";
             HexEncode(bytes24, 24, hex, 49);
             return untouched && std::string(hex).substr(0, 6) == "AB0100" && std::strlen(hex) == 48;
         }},
        {"hexadecimal of odd length or with a stray character decodes to nothing",
         [&]
         {
             // Output that does not fit is refused whole: three bytes into a buffer of two give 0,
             // not 2.
             unsigned char out[4];
             return HexDecode("ABC", out, 4) == 0 && HexDecode("0G", out, 4) == 0 &&
                    HexDecode("aB0f", out, 4) == 2 && out[0] == 0xAB && out[1] == 0x0F &&
                    HexDecode("AABBCC", out, 2) == 0;
         }},
        {"a date of 2040 survives seconds as 64 bits",
         [&]
         {
             // The third field is the day of the week, so this is 1 June 2040, 12:34:56. Its
             // 2222166896 seconds exceed the signed 32-bit limit of 2147483647 but still fit the
             // low word of the pair, leaving the high word 0.
             const SYSTEMTIME date = {2040, 6, 5, 1, 12, 34, 56, 0};
             std::uint32_t pair[2] = {};
             const std::int64_t seconds = SystemTimeToUnixTime(&date, pair);
             SYSTEMTIME back{};
             return seconds == 2222166896ll && pair[0] == 2222166896u && pair[1] == 0 &&
                    UnixTimeToSystemTime(seconds, &back) && back.wYear == 2040 && back.wMonth == 6 &&
                    back.wDay == 1 && back.wHour == 12 && back.wSecond == 56;
         }},
        {"a GUID string fits its buffer",
         [&]
         {
             // 38 characters and the terminator fill the 39 bytes exactly; a buffer of 10 gets the
             // first 9 characters and is still terminated.
             char guid[39];
             SteamMakeGuidString(sizeof guid, guid);
             char cut[10];
             SteamMakeGuidString(sizeof cut, cut);
             return std::strlen(guid) == 38 && guid[0] == '{' && std::strlen(cut) == 9;
         }},
        {"the first lookup makes the three global rows, even for an event",
         [&]
         {
             // Starting from an empty table, the lookup adds the three global rows first, so the
             // event becomes the fourth row with id 4. The arguments count from 0 and the name
             // from 1: (0, 1, 2) reads as Part 1, Stage 2, Event 3.
             ClearLeaderboardInfos();
             const LBInfo row = FindLeaderboardInfo(0, 1, 2);
             return gLeaderboardInfos.GetSize() == 4 &&
                    std::wstring(gLeaderboardInfos[0].szName) == L"Total Views" &&
                    std::wstring(gLeaderboardInfos[2].szName) == L"Best Combo Ever" && row.nId == 4 &&
                    std::wstring(row.szName) == L"Part 1 - Stage 2 - Event 3";
         }},
        {"an event asked again keeps its id; a new one gets the row count + 1",
         [&]
         {
             // Ids are one more than the row's index: id 4 sits at index 3.
             return FindLeaderboardInfo(0, 1, 2).nId == 4 && FindLeaderboardInfo(1, 0, 0).nId == 5 &&
                    FindLeaderboardIndex(0, 1, 2) == 3;
         }},
        {"board names compare without regard to case",
         [&]
         {
             // The row with id 5 is renamed in capitals. Asking for (8, 8, 8) must find it by
             // name; a comparison that minded case would add a sixth row.
             wcscpy(gLeaderboardInfos[4].szName, L"PART 9 - STAGE 9 - EVENT 9");
             return FindLeaderboardInfo(8, 8, 8).nId == 5 && gLeaderboardInfos.GetSize() == 5;
         }},
        {"an index past the end gives a fresh row without growing the table",
         [&]
         {
             // With five rows, 5 is the first index past the end. The answer is marked by -1 ids
             // and an empty name.
             const LBInfo row = GetLeaderboardInfo(5);
             return row.nId == -1 && row.nPart == -1 && row.szName[0] == 0 &&
                    gLeaderboardInfos.GetSize() == 5 && GetLeaderboardInfo(1).nId == 2;
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds()) << c.what;
}

// Offline the service never starts: no warning hook is installed on it, and every call gives its
// failure value. A second start while it runs starts nothing new.
TEST_F(SteamClientTest, OfflineEveryCallFailsAndASecondStartDoesNothing)
{
    // The fixture has already started the service, so the second start is judged by whether this
    // count grows.
    const std::size_t starts = Count(Log(), "Initializing steam...");
    EXPECT_EQ(1, SteamInitialize());
    EXPECT_EQ(starts, Count(Log(), "Initializing steam...")) << "already running";
    SteamShutdown();
    // The service must be down while its state is changed, and the log is restarted so the counts
    // below belong to this start alone.
    config.state = EOnlineState::Offline;
    SetLocalServiceConfig(&config);
    RestartDebugLogFile();
    EXPECT_EQ(0, SteamInitialize());
    const std::string text = Log();
    EXPECT_EQ(1u, Count(text, "Initializing steam..."));
    EXPECT_EQ(0u, Count(text, "Steam API initialized!"));
    CMemoryStream stream;
    stream.SetSize(4);
    // A nonzero start value shows that the failing call writes 0 to the id and does not merely
    // leave it alone.
    std::uint64_t id = 99;
    EXPECT_EQ(0, SteamUpdate());
    EXPECT_EQ(0, SteamGetLocalUser(&id));
    EXPECT_EQ(0u, id);
    EXPECT_STREQ("!!", SteamGetIPCountry());
    EXPECT_EQ(nullptr, SteamGetFriendName(1));
    EXPECT_EQ(0, SteamAwardAchievement("ACHIEVEMENT_500_STUNTS"));
    EXPECT_EQ(0, SteamReadCloudFile("savegame.dat", &stream));
    EXPECT_EQ(0, SteamWriteCloudFile("savegame.dat", &stream));
    EXPECT_EQ(0, SteamSetRichPresence("status", "Idle"));
    EXPECT_EQ(0, SteamIsOverlayActive());

    CSteamUserManager users;
    users.Update();
    EXPECT_EQ(0, users.IsSignedIn());
    EXPECT_STREQ("SteamUser", users.GetUserName());
    // Seeded with 7 for the same reason. The total is still answered offline, while the achieved
    // count falls to 0.
    std::uint32_t achieved = 7;
    std::uint32_t total = 0;
    users.GetAchievementCounts(&achieved, &total);
    EXPECT_EQ(0u, achieved);
    EXPECT_EQ(23u, total);
}

TEST_F(SteamClientTest, TheUserManagerFollowsTheOverlayAndTheUserAfterTheConfiguredPumps)
{
    SteamShutdown();
    // Three pumps pass before a change made in the service reaches the client; the update counts
    // below follow from this number.
    config.nLatency = 3;
    config.user = "Małgorzata Wiśniewska";
    SetLocalServiceConfig(&config);
    ASSERT_EQ(1, SteamInitialize());
    RestartDebugLogFile();
    CSteamUserManager users;
    users.Update();
    EXPECT_EQ(1, users.IsSignedIn());
    EXPECT_NE(0u, users.GetLocalUserId(0));
    // The ł takes two bytes, so the text up to "Wi" is 14 bytes long. The ś would need bytes 15
    // and 16, and is dropped whole.
    EXPECT_STREQ("Małgorzata Wi", users.GetUserName()) << "at most 15 bytes, cut before a split character";
    ASSERT_TRUE(SetRunningOverlayActive(true));
    users.Update();
    users.Update();
    EXPECT_EQ(0, users.IsOverlayActive()) << "not before its pump";
    // The third update delivers the change, but after that update has copied the flag, so a fourth
    // is needed before the manager reports it.
    users.Update();
    users.Update();
    EXPECT_EQ(1, users.IsOverlayActive()) << "the flag is copied at the start of the next update";
    ASSERT_TRUE(SetRunningOverlayActive(false));
    // Again three pumps for the delivery and one more update for the copy.
    for (int i = 0; i < 4; ++i)
        users.Update();
    EXPECT_EQ(0, users.IsOverlayActive());
    const std::string text = Log();
    EXPECT_EQ(1u, Count(text, "Steam overlay now active"));
    EXPECT_EQ(1u, Count(text, "Steam overlay now inactive"));
}

TEST_F(SteamClientTest, AchievementsByNumberAndTheRichPresence)
{
    RestartDebugLogFile();
    CSteamUserManager users;
    users.Update();
    // Achievements are numbered from 1 and there are 23 of them, so 0 and 24 are the nearest
    // numbers outside the range. They must be dropped before the log line is written.
    users.AwardAchievement(0);
    users.AwardAchievement(24);
    users.AwardAchievement(-1);
    EXPECT_EQ(0u, Count(Log(), "Awarding achievement"));
    users.AwardAchievement(21);
    EXPECT_EQ(1, SteamGetAchievement("ACHIEVEMENT_HIGH_FLYER"));
    std::uint32_t achieved = 0;
    std::uint32_t total = 0;
    users.GetAchievementCounts(&achieved, &total);
    EXPECT_EQ(1u, achieved);
    users.ClearAllAchievements();
    users.GetAchievementCounts(&achieved, &total);
    EXPECT_EQ(0u, achieved);

    users.SetUserPresence(7, 0, 0);
    // The store keys its users by account, which is the low 32 bits of the full user id.
    const std::uint32_t account = static_cast<std::uint32_t>(users.GetLocalUserId(0));
    EXPECT_EQ("Having a blast", GetRunningOnlineStore()->GetPresence(account, "status"));
    users.SetUserPresence(1, 0, 0);
    EXPECT_EQ("In the Menus", GetRunningOnlineStore()->GetPresence(account, "status"));
    EXPECT_EQ(1u, Count(Log(), "Rich Presence: Having a blast"));
    // The valid mode is set first, so that ignoring 9 can be told from resetting to a default.
    users.SetPresenceMode(2);
    users.SetPresenceMode(9);
    EXPECT_EQ(2, users.GetPresenceMode()) << "a mode outside 0..3 is ignored";
}

// The default reader of the interface fakes a board after its delay, on the game's clock.
TEST_F(SteamClientTest, TheDefaultReaderAnswersAfterItsDelay)
{
    IUserManager reader;
    TStatsReadResults* results = nullptr;
    std::uint32_t size = 0;
    // In this test 12 means there is no result to give and 997 means the answer is still pending.
    EXPECT_EQ(12, reader.GetReadStatsResults(&results, &size)) << "nothing asked";
    const std::uint16_t columns[2] = {1, 2};
    // Ten rows are asked for from rank 359999, one before the end of the board, so two come back.
    EXPECT_EQ(997, reader.ReadStatsByRank(4, 359999, 10, 2, columns));
    int pending = 0;
    // Polling is what moves the delay forward: 1.5 s at 60 polls a second is 90 calls, of which
    // the last one delivers and 89 are pending.
    while (reader.GetReadStatsResults(&results, &size) == 997)
        ++pending;
    EXPECT_NEAR(89, pending, 1) << "1.5 s of 1/60 s updates";
    ASSERT_NE(nullptr, results);
    const TStatsReadView& view = results->pViews[0];
    EXPECT_EQ(4u, view.dwViewId);
    ASSERT_EQ(2u, view.dwRowCount) << "the board ends at rank 360,000";
    EXPECT_EQ(360000u, view.pRows[1].dwRank);
    EXPECT_STREQ("US_359999", view.pRows[0].szName);
    // The rating follows from the rank: 15000000 + 2 * 359999 = 15719998.
    EXPECT_EQ(15000000 + 2 * 359999ll, view.pRows[0].nRating);
    EXPECT_EQ(20, view.pRows[1].pColumns[1].nValue);
    EXPECT_EQ(2, view.pRows[1].pColumns[1].wColumnId);
    // The expected size is computed with empty names although the rows returned have names, so it
    // depends on the row and column counts and not on the text.
    EXPECT_EQ(
        CStatsReadBlock::SizeFor(std::vector<TStatsRowValues>(2, TStatsRowValues{0, 0, 0, "", {{}, {}}})),
        size);
    EXPECT_EQ(12, reader.GetReadStatsResults(&results, &size)) << "each block is handed out once";

    EXPECT_EQ(997, reader.ReadStatsAroundUser(4, 0, 0, nullptr));
    // The body is empty because the poll in the condition advances the delay by itself.
    while (reader.GetReadStatsResults(&results, &size) == 997)
    {
    }
    ASSERT_EQ(1u, results->pViews[0].dwRowCount);
    EXPECT_EQ(3u, results->pViews[0].pRows[0].dwRank);
    EXPECT_EQ(1234u, reader.GetLocalUserId(0));
    EXPECT_EQ(1, reader.IsSignedIn());
}

} // namespace
