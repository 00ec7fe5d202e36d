// The local service: its states, its configuration from the environment, achievements and their
// store, cloud files, presence and friends, and a damaged database.

#include "LocalServiceFixture.h"

#include "platform/steam/OnlineStore.h"
#include "testkit/ScopedEnvironment.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> gWarnings;

void NoteWarning(int, const char* text)
{
    gWarnings.emplace_back(text);
}

TEST_F(LocalServiceTest, OfflineNothingRunsAndLoggedOffOnlyTheCloudWorks)
{
    config.state = EOnlineState::Offline;
    EXPECT_FALSE(Start());
    EXPECT_NE(std::string::npos, GetLocalServiceProblem().find("offline"));
    EXPECT_EQ(nullptr, SteamUser());
    EXPECT_EQ(nullptr, SteamUserStats());
    EXPECT_EQ(nullptr, SteamRemoteStorage());
    SteamAPI_RunCallbacks();

    config.state = EOnlineState::LoggedOff;
    ASSERT_TRUE(Start());
    EXPECT_FALSE(SteamUser()->BLoggedOn());
    EXPECT_TRUE(SteamUser()->GetSteamID().IsValid());
    EXPECT_FALSE(SteamUserStats()->SetAchievement("ACHIEVEMENT_A"));
    EXPECT_FALSE(SteamUserStats()->StoreStats());
    EXPECT_FALSE(SteamUserStats()->RequestCurrentStats());
    EXPECT_FALSE(SteamFriends()->SetRichPresence("status", "Idle"));
    EXPECT_TRUE(SteamRemoteStorage()->FileWrite("a.dat", "abc", 3));
    EXPECT_EQ(3, SteamRemoteStorage()->GetFileSize("a.dat"));
}

TEST_F(LocalServiceTest, TheEnvironmentConfiguresTheServiceAndABadValueIsRefused)
{
    struct Case
    {
        const char* variable;
        const char* value;
        bool bAccepted;
    };
    const Case cases[] = {
        {"RE_ONLINE_STATE", "loggedoff", true},
        {"RE_ONLINE_STATE", "away", false},
        {"RE_ONLINE_LATENCY", "3", true},
        {"RE_ONLINE_LATENCY", "0", false},
        {"RE_ONLINE_LATENCY", "2x", false},
        {"RE_ONLINE_FAIL", "cloudwrite=io,userstats=never", true},
        {"RE_ONLINE_FAIL", "storestats=bogus", false},
        {"RE_ONLINE_FAIL", "=io", false},
    };
    const testkit::ScopedEnvironment home("RE_ONLINE_ROOT", root.Path().string());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        const testkit::ScopedEnvironment variable(c.variable, c.value);
        TLocalServiceConfig read;
        std::string error;
        EXPECT_EQ(c.bAccepted, ReadLocalServiceConfig(read, error)) << error;
        EXPECT_EQ(c.bAccepted, error.empty());
    }
    const testkit::ScopedEnvironment user("RE_ONLINE_USER", "Rival");
    const testkit::ScopedEnvironment latency("RE_ONLINE_LATENCY", "4");
    const testkit::ScopedEnvironment fail("RE_ONLINE_FAIL", "cloudwrite=io,userstats=never");
    TLocalServiceConfig read;
    std::string error;
    ASSERT_TRUE(ReadLocalServiceConfig(read, error));
    EXPECT_EQ(root.Path().string(), read.root);
    EXPECT_EQ("Rival", read.user);
    EXPECT_EQ(4, read.nLatency);
    EXPECT_EQ(EOnlineFailure::IOFailure, read.failures["cloudwrite"]);
    EXPECT_EQ(EOnlineFailure::NeverDelivered, read.failures["userstats"]);
}

TEST_F(LocalServiceTest, TheFirstUserIsPlayerAndAccountsLastInTheDatabaseFile)
{
    config.bInMemoryDatabase = false;
    ASSERT_TRUE(Start());
    EXPECT_STREQ("Player", SteamFriends()->GetPersonaName());
    const CSteamID player = SteamUser()->GetSteamID();
    config.user = "Rival";
    ASSERT_TRUE(Start());
    EXPECT_STREQ("Rival", SteamFriends()->GetPersonaName());
    EXPECT_NE(player, SteamUser()->GetSteamID());
    EXPECT_STREQ("Player", SteamFriends()->GetFriendPersonaName(player));
    EXPECT_STREQ("[unknown]", SteamFriends()->GetFriendPersonaName(CSteamID(12345)));
    config.user = "player";
    ASSERT_TRUE(Start());
    EXPECT_EQ(player, SteamUser()->GetSteamID()) << "names are matched without regard to case";
    EXPECT_TRUE(std::filesystem::exists(root.Path() / "online" / "online.db"));
}

TEST_F(LocalServiceTest, AchievementsAreStoredTogetherAndOutliveTheService)
{
    config.bInMemoryDatabase = false;
    ASSERT_TRUE(Start());
    ISteamUserStats* stats = SteamUserStats();
    bool achieved = true;
    ASSERT_TRUE(stats->GetAchievement("ACHIEVEMENT_A", &achieved));
    EXPECT_FALSE(achieved);
    ASSERT_TRUE(stats->SetAchievement("ACHIEVEMENT_A"));
    ASSERT_TRUE(stats->SetAchievement("ACHIEVEMENT_B"));
    ASSERT_TRUE(stats->GetAchievement("ACHIEVEMENT_A", &achieved));
    EXPECT_TRUE(achieved) << "a change answers before it is stored";
    EXPECT_FALSE(stats->SetAchievement(""));
    EXPECT_FALSE(stats->SetAchievement(std::string(200, 'X').c_str()));
    ASSERT_TRUE(stats->StoreStats());
    ASSERT_TRUE(stats->ClearAchievement("ACHIEVEMENT_B"));
    ASSERT_TRUE(stats->StoreStats());

    ASSERT_TRUE(Start());
    stats = SteamUserStats();
    ASSERT_TRUE(stats->GetAchievement("ACHIEVEMENT_A", &achieved));
    EXPECT_TRUE(achieved);
    ASSERT_TRUE(stats->GetAchievement("ACHIEVEMENT_B", &achieved));
    EXPECT_FALSE(achieved);
    const auto list = GetRunningOnlineStore()->ListAchievements(SteamUser()->GetSteamID().GetAccountID());
    ASSERT_EQ(2u, list.size());
    EXPECT_GT(list[0].unlockTime, 0);
    EXPECT_EQ(0, list[1].unlockTime);
}

TEST_F(LocalServiceTest, AFailedStoreKeepsOrDropsTheChangesAsItSays)
{
    struct Case
    {
        EOnlineFailure failure;
        bool bReturned;
        bool bStored;
    };
    const Case cases[] = {
        {EOnlineFailure::IOFailure, false, false},
        {EOnlineFailure::NoCall, false, false},
        {EOnlineFailure::BadResult, true, false},
        {EOnlineFailure::NeverDelivered, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.failure));
        config.failures = {{"storestats", c.failure}};
        ASSERT_TRUE(Start());
        ASSERT_TRUE(SteamUserStats()->SetAchievement("ACHIEVEMENT_A"));
        EXPECT_EQ(c.bReturned, SteamUserStats()->StoreStats());
        EXPECT_EQ(c.bStored, GetRunningOnlineStore()->IsAchieved(SteamUser()->GetSteamID().GetAccountID(),
                                                                 "ACHIEVEMENT_A"));
    }
}

TEST_F(LocalServiceTest, CloudFilesAreKeptWholeUnderValidNamesOnly)
{
    ASSERT_TRUE(Start());
    ISteamRemoteStorage* cloud = SteamRemoteStorage();
    ASSERT_TRUE(cloud->FileWrite("savegame.dat", "0123456789", 10));
    EXPECT_TRUE(cloud->FileExists("savegame.dat"));
    EXPECT_EQ(10, cloud->GetFileSize("savegame.dat"));
    char buffer[16] = {};
    EXPECT_EQ(4, cloud->FileRead("savegame.dat", buffer, 4));
    EXPECT_EQ("0123", std::string(buffer, 4));
    EXPECT_EQ(1, cloud->GetFileCount());
    int32 size = 0;
    EXPECT_STREQ("savegame.dat", cloud->GetFileNameAndSize(0, &size));
    EXPECT_EQ(10, size);
    EXPECT_STREQ("", cloud->GetFileNameAndSize(1, &size));
    const std::filesystem::path file = root.Path() / "online" / "users" /
                                       std::to_string(SteamUser()->GetSteamID().GetAccountID()) / "cloud" /
                                       "savegame.dat";
    EXPECT_TRUE(std::filesystem::exists(file));

    for (const std::string& name :
         {std::string(), std::string("../x"), std::string("a/b"), std::string("a\\b"), std::string("x.tmp"),
          std::string("x.undo"), std::string(256, 'n')})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cloud->FileWrite(name.c_str(), "x", 1));
        EXPECT_FALSE(cloud->FileExists(name.c_str()));
    }
    EXPECT_FALSE(cloud->FileWrite(nullptr, "x", 1));
    EXPECT_FALSE(cloud->FileWrite("neg.dat", "x", -1));
    EXPECT_EQ(0, cloud->FileRead("missing.dat", buffer, 4));

    // Renames and the write happen together or not at all.
    const ISteamRemoteStorage::Rename_t missing[] = {{"absent.dat", "savegame.dat.1"}};
    EXPECT_FALSE(cloud->FileWriteAfterRenames("savegame.dat", "new", 3, missing, 1));
    EXPECT_EQ(10, cloud->GetFileSize("savegame.dat"));
    const ISteamRemoteStorage::Rename_t shift[] = {{"savegame.dat", "savegame.dat.1"}};
    ASSERT_TRUE(cloud->FileWriteAfterRenames("savegame.dat", "new", 3, shift, 1));
    EXPECT_EQ(3, cloud->GetFileSize("savegame.dat"));
    EXPECT_EQ(10, cloud->GetFileSize("savegame.dat.1"));

    ASSERT_TRUE(cloud->FileDelete("savegame.dat.1"));
    EXPECT_FALSE(cloud->FileExists("savegame.dat.1"));
    EXPECT_FALSE(cloud->FileDelete("savegame.dat.1"));
}

TEST_F(LocalServiceTest, InjectedCloudFailuresChangeNothing)
{
    config.failures = {{"cloudwrite", EOnlineFailure::IOFailure}, {"cloudread", EOnlineFailure::NoCall}};
    ASSERT_TRUE(Start());
    EXPECT_FALSE(SteamRemoteStorage()->FileWrite("a.dat", "abc", 3));
    EXPECT_FALSE(SteamRemoteStorage()->FileExists("a.dat"));
    config.failures = {};
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("a.dat", "abc", 3));
    config.failures = {{"cloudread", EOnlineFailure::NoCall}};
    ASSERT_TRUE(Start());
    char buffer[4];
    EXPECT_EQ(0, SteamRemoteStorage()->FileRead("a.dat", buffer, 3));
}

TEST_F(LocalServiceTest, PresenceFriendsAndCountry)
{
    ASSERT_TRUE(Start());
    COnlineStore& store = *GetRunningOnlineStore();
    const std::optional<TOnlineUser> rival = store.AddUser("Rival", "FR");
    ASSERT_TRUE(rival);
    EXPECT_FALSE(store.AddUser("RIVAL")) << "taken, whatever the case";
    EXPECT_FALSE(store.AddUser("Bad", "fra"));
    const std::uint32_t self = SteamUser()->GetSteamID().GetAccountID();
    EXPECT_EQ(0, SteamFriends()->GetFriendCount(k_EFriendFlagImmediate));
    ASSERT_TRUE(store.AddFriends(self, rival->accountId));
    EXPECT_EQ(1, SteamFriends()->GetFriendCount(k_EFriendFlagImmediate));
    EXPECT_EQ(CSteamID::FromAccountID(rival->accountId),
              SteamFriends()->GetFriendByIndex(0, k_EFriendFlagImmediate));
    EXPECT_EQ(std::vector<std::uint32_t>{self}, store.ListFriends(rival->accountId))
        << "friendship is mutual";
    EXPECT_FALSE(SteamFriends()->GetFriendByIndex(1, k_EFriendFlagImmediate).IsValid());

    ASSERT_TRUE(SteamFriends()->SetRichPresence("status", "In the Menus"));
    EXPECT_STREQ("In the Menus", SteamFriends()->GetFriendRichPresence(SteamUser()->GetSteamID(), "status"));
    EXPECT_FALSE(SteamFriends()->SetRichPresence("status", std::string(300, 'x').c_str()));
    ASSERT_TRUE(SteamFriends()->SetRichPresence("status", ""));
    EXPECT_STREQ("", SteamFriends()->GetFriendRichPresence(SteamUser()->GetSteamID(), "status"));

    EXPECT_STREQ("US", SteamUtils()->GetIPCountry());
    ASSERT_TRUE(store.SetCountry(self, "GB"));
    EXPECT_EQ("GB", store.FindUser(self)->country);
}

TEST_F(LocalServiceTest, ADamagedDatabaseIsMovedAsideAndANewOneMade)
{
    config.bInMemoryDatabase = false;
    std::filesystem::create_directories(root.Path() / "online");
    {
        std::ofstream garbage(root.Path() / "online" / "online.db", std::ios::binary);
        garbage << std::string(4096, '\x5A');
    }
    gWarnings.clear();
    ASSERT_TRUE(Start()) << GetLocalServiceProblem();
    SteamClient()->SetWarningMessageHook(NoteWarning);
    ASSERT_EQ(1u, gWarnings.size());
    EXPECT_NE(std::string::npos, gWarnings[0].find("moved aside"));
    int damaged = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() / "online"))
        damaged += entry.path().filename().string().rfind("online.db.damaged-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(1, damaged);
    EXPECT_STREQ("Player", SteamFriends()->GetPersonaName());
    ASSERT_TRUE(SteamUserStats()->SetAchievement("ACHIEVEMENT_A"));
    EXPECT_TRUE(SteamUserStats()->StoreStats());
}

} // namespace
