// The profile's model on a catalogue: selection and record names, unlock notices, the star and
// trophy counts, and the achievement gate with the milestones it guards.

#include "ProfileFixture.h"

#include "powder/App/Achievements.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Scene/GameScene.h"

#include <string>
#include <vector>

namespace
{

// Checks the profile's in-memory rules against a recording user service: selection builds records,
// notices are queued and dropped, stars are summed, and counters turn into awards. The tests drive
// a member profile or a fresh local one, both separate from the manager's own m_UserInfo, and read
// the awards back through Sent(). That list belongs to the fixture's services, so the table tests
// clear it before each row. Where the manager must see a test's profile or menu, the test lends it
// a pointer and takes it back before the object goes away.
class ProfileModelTest : public ContentTest
{
protected:
    CUserInformation profile;
    const std::vector<int>& Sent() const { return services.users.m_Achievements; }
};

TEST_F(ProfileModelTest, SelectingPastTheEndMakesTheRecordsAndNamesOnlyTheSelectedOne)
{
    profile.SelectLevel(0);
    EXPECT_EQ(nullptr, profile.CurrentLevelRecord) << "no theme, no stage: nothing is selected";
    // Selection works from the outside in: the stage record is made inside the selected theme, and
    // the level record inside the selected stage.
    profile.SelectTheme(0);
    profile.SelectStage(0);
    profile.SelectLevel(0);
    // Only record 0 exists so far, so selecting index 3 grows the list to four. Records 1 and 2
    // are placeholders and stay unnamed, because the "_<index>" name is given on selection.
    profile.SelectLevel(3);
    const CUserStagePerformance* stage = profile.GetStageRecord(0, 0);
    ASSERT_EQ(4u, stage->m_Levels.size());
    EXPECT_STREQ("_0", stage->m_Levels[0]->m_strName.c_str());
    EXPECT_STREQ("", stage->m_Levels[1]->m_strName.c_str());
    EXPECT_STREQ("", stage->m_Levels[2]->m_strName.c_str());
    EXPECT_STREQ("_3", stage->m_Levels[3]->m_strName.c_str());
    EXPECT_EQ(3, profile.CurrentLevelIndex);
    EXPECT_EQ(stage->m_Levels[3].get(), profile.CurrentLevelRecord);

    String name;
    SetRecordName(name, "_my stage 2");
    EXPECT_STREQ("_my_stage_2", name.c_str());
}

TEST_F(ProfileModelTest, UnlockNoticesAreListedOnceAndRemovedInOrder)
{
    CRecordingGameMenu menu;
    manager->m_pGameMenu = &menu;
    // A pending value is set up front so that the check further down can see it fall back to
    // kNoNotification in the course of the removals.
    menu.m_nPendingNotification = 2;
    profile.AddUnlockEvent(0, 0, 1);
    profile.AddUnlockEvent(1, -1, -1);
    // The repeated notice is dropped and the first one keeps its place, so the list stays in order
    // of first arrival.
    profile.AddUnlockEvent(0, 0, 1);
    profile.AddUnlockEvent(0, 1, 0);
    EXPECT_EQ((std::vector<TUnlockEvent>{{0, 0, 1}, {1, -1, -1}, {0, 1, 0}}), profile.GetUnlockEvents());
    EXPECT_TRUE(profile.HasUnlockEvent({1, -1, -1}));
    EXPECT_TRUE(profile.RemoveUnlockEvent({0, 0, 1}));
    EXPECT_FALSE(profile.RemoveUnlockEvent({0, 0, 1}));
    profile.AddUnlockEvent(3, -1, -1);
    // The first number of a notice is its kind. Kind 0 takes out the remaining {0, 1, 0} whatever
    // its other two numbers are, and kinds 1 and 3 keep their order.
    profile.RemoveUnlockEventsOfType(0);
    EXPECT_EQ((std::vector<TUnlockEvent>{{1, -1, -1}, {3, -1, -1}}), profile.GetUnlockEvents());
    EXPECT_EQ(IGameMenu::kNoNotification, menu.m_nPendingNotification);
    profile.RemoveUnlockEventsOfType(CUserInformation::kEveryUnlockKind);
    EXPECT_TRUE(profile.GetUnlockEvents().empty());
    // The menu is a local, destroyed before the fixture's TearDown runs, so the manager must not
    // keep its address.
    manager->m_pGameMenu = nullptr;
}

TEST_F(ProfileModelTest, StarsAndTrophiesAreCountedPerStageThemeAndInTotal)
{
    Level("W01_T/S01_S/E01_E", "MapName=\"M.XML\" TrophyType_1=\"3\" TrophyType_2=\"5\"");
    Level("W01_T/S01_S/E02_E", "MapName=\"M.XML\"");
    Load();
    // The pointer is switched before LoadCatalogue() so that the catalogue's records are made in
    // this profile; the FindLevelRecord() calls below dereference them unchecked.
    manager->m_pUserInformation = &profile;
    manager->LoadCatalogue();
    CUserLevelPerformance& first = *profile.FindLevelRecord(0, 0, 0);
    CUserLevelPerformance& second = *profile.FindLevelRecord(0, 0, 1);
    // The first level holds only star 2 and the second holds stars 1 and 3, so each kind of star
    // is held by one level: 1 + 1 + 1 = 3 earned out of 2 levels x 3 stars.
    first.Star2 = 1;
    first.Trophy[1] = 1;
    first.Trophy[3] = 1;
    second.Star1 = second.Star3 = 1;
    profile.RecountStars();
    const CUserStagePerformance& stage = *profile.GetStageRecord(0, 0);
    EXPECT_EQ(1u, stage.NumLevelsWith1Star);
    EXPECT_EQ(1u, stage.NumLevelsWith2Star) << "a second star counts without the first";
    EXPECT_EQ(1u, stage.NumLevelsWith3Star);
    EXPECT_EQ(3u, stage.GetStarsEarned());
    EXPECT_EQ(6u, stage.GetStarsPossible());
    // Both possible trophies come from the first event's two TrophyType attributes; the second
    // event offers none.
    EXPECT_EQ(2u, stage.TrophiesPossible);
    EXPECT_EQ(1u, stage.TrophiesWon) << "trophy flags past the third do not count";
    EXPECT_EQ(3u, profile.GetThemeRecord(0)->NumLevelsWith1Star +
                      profile.GetThemeRecord(0)->NumLevelsWith2Star +
                      profile.GetThemeRecord(0)->NumLevelsWith3Star);
    EXPECT_EQ(3u, profile.TotalStars);
    // The profile is a member of the derived fixture and is destroyed before the base's members,
    // so the manager goes back to its own.
    manager->m_pUserInformation = &manager->m_UserInfo;
}

TEST_F(ProfileModelTest, EachAchievementGoesToTheServiceOncePerRunAndNeverInAReplay)
{
    profile.AwardAchievementOnce(3);
    profile.AwardAchievementOnce(3);
    EXPECT_EQ(std::vector<int>{3}, Sent());
    // The per-run flag held back the second call above; clearing the flags lets the same number
    // through again.
    profile.ResetAchievementFlags();
    profile.AwardAchievementOnce(3);
    EXPECT_EQ((std::vector<int>{3, 3}), Sent());

    CGameScene* scene = SceneWithDefaultColours();
    // A replay is staged by a recorder on the scene together with m_bPlaying; clearing m_bPlaying
    // alone ends it.
    scene->m_pRecorder = new CEventRecorder(0, 1);
    scene->m_bPlaying = 1;
    profile.AwardAchievementOnce(9);
    EXPECT_EQ((std::vector<int>{3, 3}), Sent()) << "nothing during a replay";
    scene->m_bPlaying = 0;
    profile.AwardAchievementOnce(9);
    EXPECT_EQ((std::vector<int>{3, 3, 9}), Sent()) << "and no flag was set by it";
    delete scene;
}

// The totals count each stunt and pod as it comes; a milestone counts once the total is at or past
// it, whatever the step that took it there.
TEST_F(ProfileModelTest, MilestonesAreReachedAtOrPastTheirTotals)
{
    struct Case
    {
        std::uint32_t nPodsBefore;
        int nPods;
        std::uint32_t nStuntsBefore;
        int nStunts;
        std::vector<int> sent;
    };
    // Row two steps from 999 to 1001 by way of 1000. Row three ends at 9999 + 1 = 10000 and
    // expects the 1000 award as well, since a total past several milestones counts for each of
    // them. Row one stops at 999 and earns nothing.
    const Case cases[] = {
        {998, 1, 0, 0, {}},
        {999, 2, 0, 0, {kAchievement1000Pods}},
        {9999, 1, 0, 0, {kAchievement1000Pods, kAchievement10000Pods}},
        {0, 0, 499, 1, {kAchievement500Stunts}},
        {0, 0, 4998, 3, {kAchievement500Stunts, kAchievement5000Stunts}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nPodsBefore) + " pods, " + std::to_string(c.nStuntsBefore) + " stunts");
        // A new profile for each row starts without per-run flags; otherwise an award sent for an
        // earlier row would be held back here.
        CUserInformation fresh;
        services.users.m_Achievements.clear();
        fresh.TotalBombs = c.nPodsBefore;
        fresh.TotalStunts = c.nStuntsBefore;
        for (int i = 0; i < c.nPods; ++i)
            fresh.CountPod();
        for (int i = 0; i < c.nStunts; ++i)
            fresh.CountStunt(1);
        fresh.CheckMilestoneAchievements();
        EXPECT_EQ(c.sent, Sent());
    }
}

TEST_F(ProfileModelTest, TheTwentiethMammothAwardsTheTamerOnce)
{
    // The count goes 18, 19, 20, 21: nothing is sent at 19, the award goes out at 20, and 21 does
    // not send it again.
    profile.MammothCount = 18;
    profile.IncrementMammothCount();
    EXPECT_TRUE(Sent().empty());
    profile.IncrementMammothCount();
    profile.IncrementMammothCount();
    EXPECT_EQ(21u, profile.MammothCount);
    EXPECT_EQ(std::vector<int>{kAchievementMammothTamer}, Sent());
}

TEST_F(ProfileModelTest, TheChainsAwardNeedsAHardComboRushPlayedInOneChain)
{
    struct Case
    {
        const char* attributes;
        int bChained;
        bool bAwarded;
    };
    // The award needs target type 50, difficulty 2 or more and a chained run. Each false row
    // breaks just one of these.
    const Case cases[] = {
        {"TargetType=\"50\" Difficulty=\"2\"", 1, true},  {"TargetType=\"50\" Difficulty=\"3\"", 1, true},
        {"TargetType=\"50\" Difficulty=\"1\"", 1, false}, {"TargetType=\"30\" Difficulty=\"3\"", 1, false},
        {"TargetType=\"50\" Difficulty=\"3\"", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + (c.bChained ? " chained" : ""));
        // The previous row's event is removed so that Load() finds only the one written next.
        std::filesystem::remove_all(folder.Path() / "Data/Worlds");
        Level("W01_T/S01_S/E01_E", std::string("MapName=\"M.XML\" ") + c.attributes);
        Load();
        // The fresh profile has no selection of its own: the event's attributes come from the
        // manager's selected event and the chain flag from the scene, so both must be in place
        // before the check.
        manager->SelectTheme(0);
        manager->SelectStage(0);
        manager->SelectEvent(0);
        CGameScene* scene = SceneWithDefaultColours();
        scene->m_bFirstCombo = c.bChained;
        CUserInformation fresh;
        services.users.m_Achievements.clear();
        fresh.CheckChainsAchievement();
        EXPECT_EQ(c.bAwarded ? std::vector<int>{kAchievementChainsAddiction} : std::vector<int>{}, Sent());
        delete scene;
    }
}

} // namespace
